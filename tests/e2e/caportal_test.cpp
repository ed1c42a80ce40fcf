// The portal program as a user runs it: what its command line refuses and how it exits, a
// company folder kept whole across killed sessions, scratch files that do not outlive their run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hugepages.h"
#include "support/spawn.h"
#include "platform/db/collation.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int exit = -1;
  std::string out, err;
};

using spawn::ReadAll;

fs::path ScratchFolderOf(pid_t pid) {
  return fs::temp_directory_path() / ("caportal-" + std::to_string(::getuid())) /
         std::to_string(pid);
}

class Portal : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir_ = fs::temp_directory_path() /
           ("morvane-portal-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Company() const { return dir_ / "co"; }

  // Starts caportal in the test's folder with `args`, its input from `input` (a descriptor the
  // child reads), its output into files of the folder named after `tag`.
  pid_t Spawn(const std::vector<std::string>& args, int input, const std::string& tag, bool otherUser = false) {
    return spawn::Start(CAPORTAL, dir_, args, tag, input, otherUser);
  }

  // Runs caportal to its end with `input` as its terminal (as "nobody" when `otherUser`, see
  // spawn::Start).
  Result Run(const std::vector<std::string>& args, const std::string& input = "", bool otherUser = false) {
    fs::path in = dir_ / "input.txt";
    std::ofstream(in) << input;
    int fd = open(in.c_str(), O_RDONLY);
    pid_t pid = Spawn(args, fd, "run", otherUser);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(dir_ / "run.out");
    r.err = ReadAll(dir_ / "run.err");
    return r;
  }

  fs::path Script(const std::string& text) {
    static int n = 0;
    fs::path file = dir_ / ("script" + std::to_string(++n) + ".cas");
    std::ofstream(file) << text;
    return file;
  }

  // The company in Company(), with a mark in the account database to tell it from a new one.
  void MarkedCompany() {
    Result made = Run({"--db", Company().string(), "--init", "--script",
                       Script("sql update inventory set cInvName = 'MARK' where cInvCode = 'F001'\n")
                           .string()});
    ASSERT_EQ(made.exit, 0) << made.out << made.err;
  }
  // The value the mark query reads in a company folder, through the portal.
  std::string Mark(const fs::path& company) {
    Result r = Run({"--db", company.string(), "--script",
                    Script("sql select cInvName from inventory where cInvCode = 'F001'\n").string()});
    EXPECT_EQ(r.exit, 0) << r.out << r.err;
    return r.out.find("MARK") != std::string::npos ? "MARK" : "new";
  }

  std::vector<fs::path> Backups() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("co.backup-", 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
};

TEST_F(Portal, CommandLineRefusalsAndExitCodes) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::string> args;  // "CO" stands for the company folder
    const char* script;             // nullptr: none
    int exit;
    std::vector<std::string> says;  // in the output or the error output
    bool companyAfter;              // the folder holds a company afterwards
    std::function<void()> after = nullptr;  // what else must hold afterwards
  };
  auto company = [this] { MarkedCompany(); };
  auto spoil = [this](const char* file) {
    return [this, file] {
      MarkedCompany();
      std::ofstream(Company() / file) << std::string(8192, 'x');
    };
  };
  // A statement on a database of the company, as a tool outside the portal writes it.
  auto write = [this](const char* file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((Company() / file).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  // Control characters (an escape, a bell, a C1 one) a file holds.
  const std::string controls = "' || char(27) || '[2J' || char(7) || char(133) || '";
  const Case cases[] = {
      {"help", nullptr, {"--help"}, nullptr, 0, {"--replace", "Commands:", "expect error"}, false},
      {"no folder given", nullptr, {}, nullptr, 2, {"no company folder", "--db DIR --init"}, false},
      {"no company there", nullptr, {"--db", "CO"}, nullptr, 1, {"no company in", "--init"}, false},
      {"unknown option", nullptr, {"--db", "CO", "--fast"}, nullptr, 2, {"unknown option --fast"},
       false},
      {"replace alone", nullptr, {"--db", "CO", "--replace"}, nullptr, 2, {"goes with --init"}, false},
      {"no such day", nullptr, {"--db", "CO", "--init", "--date", "2026-02-30"}, nullptr, 2,
       {"not a day of the calendar"}, false},
      {"trailing text", nullptr, {"--db", "CO", "--init", "--date", "2026-03-15abc"}, nullptr, 2,
       {"not a day of the calendar"}, false},
      {"year too large", nullptr, {"--db", "CO", "--init", "--date", "99999-01-01"}, nullptr, 2,
       {"not a day of the calendar"}, false},
      {"unknown language", nullptr, {"--db", "CO", "--init", "--lang", "fr-FR"}, nullptr, 2,
       {"unknown language fr-FR", "zh-CN"}, false},
      {"script is a folder", nullptr, {"--db", "CO", "--init", "--script", "."}, nullptr, 2,
       {"that is a folder"}, false},
      {"no such script", nullptr, {"--db", "CO", "--init", "--script", "none.cas"}, nullptr, 2,
       {"no script file none.cas"}, false},
      {"company there", company, {"--db", "CO", "--init"}, nullptr, 1,
       {"already holds a company", "--replace"}, true,
       [this] { EXPECT_EQ(Mark(Company()), "MARK"); }},
      {"other files there",
       [this] {
         fs::create_directories(Company());
         std::ofstream(Company() / "notes.txt") << "mine";
       },
       {"--db", "CO", "--init"}, nullptr, 1, {"not empty"}, false,
       [this] { EXPECT_TRUE(fs::exists(Company() / "notes.txt")); }},
      {"damaged account database", spoil("cadata_001.db"), {"--db", "CO"}, "start\n", 1,
       {"cannot open the company", "cadata_001.db"}, true},
      {"damaged temp database", spoil("tempdb.db"), {"--db", "CO"}, "start\n", 1,
       {"cannot open the company", "tempdb.db"}, true},
      // The engine's refusal quotes the damaged schema's own text: its control characters are not
      // printed as they are.
      {"damaged schema with control characters",
       [&] {
         MarkedCompany();
         write("cadata_001.db", "PRAGMA writable_schema = ON; update sqlite_master set sql = 'CREATE TABLE ca_sysdate "
                                "(dDate datetime" + controls + ")' where name = 'ca_sysdate'");
       },
       {"--db", "CO"}, "start\n", 1, {"cannot open the company", "malformed database schema (ca_sysdate)", "\\x1B"},
       true},
      // Nor are those of a lock row's texts in the list of lock rows.
      {"lock rows with control characters",
       [&] {
         const std::string held = "' + char(27) + '[2J' + char(7) + char(133) + '";
         Result made = Run({"--db", Company().string(), "--init", "--script",
                            Script("sql insert into kitosystem..ua_task (cAcc_Id, iYear, cTaskCode, cUser_Id, cStation) "
                                   "values ('001', 2026, 'CA0390', 'x" + held + "y', 'PC-9" + held + "#1')\n")
                                .string()});
         ASSERT_EQ(made.exit, 0) << made.out << made.err;
       },
       {"--db", "CO", "--locks"}, nullptr, 0, {"x\\x1B[2J\\x07\\xC2\\x85y", "PC-9\\x1B[2J\\x07\\xC2\\x85"}, true},
      // Refused by name and left as it is: opening it would write a database into it.
      {"empty account database",
       [this] {
         MarkedCompany();
         fs::resize_file(Company() / "cadata_001.db", 0);
       },
       {"--db", "CO"}, "start\n", 1, {"cannot open the company", "cadata_001.db is empty"}, true,
       [this] { EXPECT_EQ(fs::file_size(Company() / "cadata_001.db"), 0u); }},
      // An expect in a modal block checks what the body's command before it printed: its own echo,
      // or the echo of an earlier command, is no output.
      {"expect in a block", nullptr, {"--db", "CO", "--init"},
       "modal frmVersionManage {\nshow\nexpect 版本号\nexpect 核算版本变更 nowhere\nset chkDisplayCurYear 1\n"
       "expect chkDisplayCurYear\nclick Command1\n}\nmenu CA0412\n",
       1, {"EXPECT FAILED: 核算版本变更 nowhere", "EXPECT FAILED: chkDisplayCurYear", "2 expectation(s) failed"}, true},
      // Of two answers queued, the box asked takes the first: the one never asked for is named by
      // its own line, not by the line of the answer that was used.
      {"answer left after one used", nullptr, {"--db", "CO", "--init"},
       "menu CA010901\ntab SSTab1 1\nkey 116\ncell Grid1 3 2 0101\nanswer Cancel\nanswer No\nclose\n", 1,
       {"-> Cancel", "Error: queued and never used: line 6: answer No", "1 queued answer(s) never used"}, true},
      // A quit over a typed row asks what closing its form asks; unanswered, the script fails as
      // for any box nobody scripted.
      {"quit over an unanswered question", nullptr, {"--db", "CO", "--init"},
       "#! --date 2026-01-31\nfilter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\ncell sgdData 2 6 160\nquit\n", 1,
       {"[box] \"委外材料耗用表\" 委外材料耗用表有未保存的修改。", "UNSCRIPTED (no answer queued)",
        "1 box(es) or window(s) nobody scripted"},
       true},
      {"--locks with a script", nullptr, {"--db", "CO", "--locks", "--script", "none.cas"}, nullptr, 2,
       {"--locks and --free-lock go alone with --db"}, false},
      {"start-up raises", nullptr, {"--db", "CO", "--init", "--module", FAILING_MODULE},
       "start\nsql select 1 as one\n", 1, {"Error 3709", "start-up failed"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Company());
    if (c.setUp) c.setUp();
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(a == "CO" ? Company().string() : a);
    if (c.script) {
      args.push_back("--script");
      args.push_back(Script(c.script).string());
    }
    Result r = Run(args);
    EXPECT_EQ(r.exit, c.exit) << r.out << r.err;
    // Whatever a file holds, the terminal is given no control character but the line break.
    for (const std::string* out : {&r.out, &r.err})
      EXPECT_EQ(std::count_if(out->begin(), out->end(),
                              [](char ch) { return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7f; }),
                0)
          << *out;
    for (const auto& text : c.says)
      EXPECT_NE((r.out + r.err).find(text), std::string::npos) << text << "\n" << r.out << r.err;
    // A refused run runs no command.
    if (c.exit != 0) {
      EXPECT_EQ(r.out.find("> sql"), std::string::npos) << r.out;
    }
    EXPECT_EQ(fs::exists(Company() / "cadata_001.db"), c.companyAfter);
    if (c.after) c.after();
    EXPECT_TRUE(Backups().empty());
  }
}

// A script is any file the portal may read, or its input ("-").
TEST_F(Portal, ScriptsFromAnyReadableFile) {
  MarkedCompany();
  struct Case {
    const char* script;
    const char* input;
    std::vector<std::string> says;
  } cases[] = {
      {"/dev/null", "", {"start-up: user demo"}},
      {"-", "sql select cInvName from inventory where cInvCode = 'F001'\nexpect MARK\n",
       {"> sql select cInvName", "MARK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Result r = Run({"--db", Company().string(), "--script", c.script}, c.input);
    EXPECT_EQ(r.exit, 0) << r.out << r.err;
    for (const auto& text : c.says) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(r.out.find("caportal> "), std::string::npos) << "not a script run\n" << r.out;
  }
}

// A script's login lines: the first gives the login where the command line does not; each later
// one logs in again on the company with the command line's options and its own, and runs as a
// portal of its own (its start-up shows the new date); line numbers are the script's; a failing
// login ends the run; a line with anything but login options is refused before anything runs.
TEST_F(Portal, ScriptLoginLines) {
  MarkedCompany();
  const std::string twoLogins =
      "#! --date 2026-01-31\n"
      "sql update inventory set cInvName = 'JAN' where cInvCode = 'F001'\n"
      "#! --date 2026-02-28 --lang en-US\n"
      "sql select cInvName from inventory where cInvCode = 'F001'\n"
      "expect JAN\n"
      "modal frmFind {\n"
      "}\n";
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> args;  // besides --db and --script
    int exit;
    std::vector<std::string> says;     // in the output or the error output, in this order
    std::vector<std::string> saysNot;
  } cases[] = {
      {"the first line's login", "#! --date 2026-01-31 --user wage\nstart\n", {}, 0,
       {"start-up: user wage, date 2026-01-31, language zh-CN"}, {"#! "}},
      {"the command line wins", "#! --date 2026-01-31 --user wage\nstart\n", {"--date", "2026-02-10"}, 0,
       {"start-up: user wage, date 2026-02-10"}, {"2026-01-31"}},
      // The block queued in the second login and never used fails it, named by its line in the script.
      {"a login at each later line", twoLogins, {"--user", "wage"}, 1,
       {"> sql update inventory", "start-up: user wage, date 2026-01-31, language zh-CN",
        "#! --date 2026-02-28 --lang en-US", "> sql select cInvName", "JAN",
        "start-up: user wage, date 2026-02-28, language en-US", "queued and never used: line 7: modal frmFind"},
       {"2026-03-15"}},
      {"a failing login ends the run", "#! --date 2026-01-31\nexpect nothing printed this\n#! --date 2026-02-28\nstart\n",
       {}, 1, {"EXPECT FAILED: nothing printed this"}, {"2026-02-28"}},
      {"only login options", "#! --date 2026-01-31\nstart\n#! --db elsewhere\nstart\n", {}, 2,
       {"line 3 of the script", "--user, --date and --lang only, not --db"}, {"start-up"}},
      {"a day of the calendar", "#! --date 2026-02-30\nstart\n", {}, 2, {"line 1 of the script", "2026-02-30"},
       {"start-up"}},
      // A wrong value of the command line is blamed on it, not on the line it wins over.
      {"the command line's day", "#! --date 2026-01-31\nstart\n", {"--date", "2026-02-30"}, 2,
       {"caportal: the command line, for the login of line 1 of the script: --date 2026-02-30 is not a day"},
       {"line 1 of the script, \"#!", "start-up"}},
      {"the command line's day, no login line", "start\n", {"--date", "2026-13-01"}, 2,
       {"the command line, for the login of line 1 of the script: --date 2026-13-01 is not a day"}, {"\"#!", "start-up"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--db", Company().string(), "--script", Script(c.script).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    EXPECT_EQ(r.exit, c.exit) << r.out << r.err;
    // Whatever a file holds, the terminal is given no control character but the line break.
    for (const std::string* out : {&r.out, &r.err})
      EXPECT_EQ(std::count_if(out->begin(), out->end(),
                              [](char ch) { return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7f; }),
                0)
          << *out;
    const std::string all = r.out + r.err;
    size_t at = 0;
    for (const auto& text : c.says) {
      at = all.find(text, at);
      EXPECT_NE(at, std::string::npos) << text << "\n" << all;
      if (at == std::string::npos) break;
    }
    for (const auto& text : c.saysNot) EXPECT_EQ(all.find(text), std::string::npos) << text << "\n" << all;
  }
}

// A script of several logins runs each in a process of its own: killed (kill -9 of the program the
// user started), the run ends whole. The login's process, held here on the company's write lock,
// ends with it and writes nothing once the lock is let go.
TEST_F(Portal, ALoginEndsWithTheRunThatStartedIt) {
  MarkedCompany();
  sqlite3* lock = nullptr;
  ASSERT_EQ(sqlite3_open((Company() / "cadata_001.db").c_str(), &lock), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(lock, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  const pid_t runner = Spawn({"--db", Company().string(), "--script",
                              Script("#! --date 2026-01-31\n"
                                     "sql update inventory set cInvName = 'LOGIN' where cInvCode = 'F001'\n"
                                     "#! --date 2026-02-28\n"
                                     "start\n")
                                  .string()},
                             -1, "runner");
  // The first login's process, once it runs the portal (after the restart that sets its allocator).
  const std::string children = "/proc/" + std::to_string(runner) + "/task/" + std::to_string(runner) + "/children";
  pid_t login = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    login = static_cast<pid_t>(std::atoi(ReadAll(children).c_str()));
    std::error_code ec;
    if (login > 0 && fs::read_symlink("/proc/" + std::to_string(login) + "/exe", ec) == fs::canonical(CAPORTAL)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(login, 0) << ReadAll(dir_ / "runner.out") << ReadAll(dir_ / "runner.err");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into its update, waiting for the lock
  ASSERT_EQ(kill(runner, SIGKILL), 0);
  waitpid(runner, nullptr, 0);
  // Gone (or a zombie nobody reaped yet) at once, not when its work is done.
  auto ended = [&] {
    const std::string stat = ReadAll("/proc/" + std::to_string(login) + "/stat");
    const size_t paren = stat.rfind(')');
    return stat.empty() || (paren != std::string::npos && stat.compare(paren + 1, 3, " Z ") == 0);
  };
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(ended()) << "the login's process " << login << " outlived its run";
  sqlite3_exec(lock, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(lock);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Mark(Company()), "MARK");
  if (!ended()) kill(login, SIGKILL);
}

// A company folder whose path a connection string cannot name (a ';') or that is no UTF-8 text is
// refused with that reason: at --init, before anything is made, and at start-up, for a company
// moved there, before anything is opened.
TEST_F(Portal, AFolderPathNoConnectionCanNameIsRefused) {
  MarkedCompany();
  const struct {
    const char* name;
    std::string folder;
    std::string says;
  } cases[] = {
      {"a ';'", "co;x", "holds a ';', which ends a part of the connection string"},
      {"a byte that is no UTF-8", std::string("co\xff" "x"), "co\\xFFx holds bytes that are not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.folder;
    Result made = Run({"--db", folder.string(), "--init", "--script", Script("start\n").string()});
    EXPECT_EQ(made.exit, 1) << made.out << made.err;
    EXPECT_NE(made.err.find("as a company folder: the folder's path"), std::string::npos) << made.err;
    EXPECT_NE(made.err.find(c.says), std::string::npos) << made.err;
    EXPECT_EQ(made.out.find("start-up"), std::string::npos) << made.out;
    EXPECT_FALSE(fs::exists(folder));
    // A company moved to such a path is refused at start-up with the same reason, and left as it is.
    fs::rename(Company(), folder);
    Result opened = Run({"--db", folder.string(), "--script", Script("start\n").string()});
    EXPECT_EQ(opened.exit, 1) << opened.out << opened.err;
    EXPECT_NE(opened.err.find(c.says), std::string::npos) << opened.err;
    EXPECT_EQ(opened.out.find("start-up"), std::string::npos) << opened.out;
    fs::rename(folder, Company());
    EXPECT_EQ(Mark(Company()), "MARK");
  }
}

// A company folder the user may not write is refused with its path and the reason, before
// anything runs.
TEST_F(Portal, ReadOnlyCompanyIsRefusedByItsPath) {
  MarkedCompany();
  fs::permissions(Company(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  Result r = Run({"--db", Company().string(), "--script", Script("start\n").string()}, "", true);
  fs::permissions(Company(), fs::perms::owner_all, fs::perm_options::add);
  if (r.exit == spawn::kNoOtherUser) GTEST_SKIP() << "cannot run the portal as another user";
  EXPECT_EQ(r.exit, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("cannot write in " + Company().string() + ": Permission denied"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("start-up"), std::string::npos) << r.out;
}

// A start-up that stops (here: no start date of the module) shows why; the session goes on, but no
// menu code or other function is passed to the module, which has not made what they use.
TEST_F(Portal, RefusedStartUpOpensNoFunction) {
  MarkedCompany();
  Result r = Run({"--db", Company().string(), "--script",
                  Script("sql update accinformation set cValue = NULL where cSysID = 'CA' and cName = 'dStartDate'\n"
                         "answer OK\nstart\n"
                         "menu CA0620\nexpect error the module refused to start\n"
                         "menu CA0311\nexpect error the module refused to start\n"
                         "hsmethod\nexpect error the module refused to start\n"
                         "sql select cInvName from inventory where cInvCode = 'F001'\nexpect MARK\n")
                      .string()});
  EXPECT_EQ(r.exit, 0) << r.out << r.err;
  for (const char* text : {"start-up refused: 标准成本系统尚未设置启用日期", "menu CA0620 is not opened",
                           "menu CA0311 is not opened", "cost accounting system is not opened"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  EXPECT_EQ(r.out.find("Error 91"), std::string::npos) << r.out;
}

// The terminal session: help, a prompt that shows an open block, and a block that quit ends.
TEST_F(Portal, InteractiveSession) {
  MarkedCompany();
  Result r = Run({"--db", Company().string()},
                 "help\nmenu CA9999\nmodal frmFind {\nclick cmdOK\nquit\nforms\n");
  EXPECT_EQ(r.exit, 0) << r.err;
  for (const char* text : {"help lists the commands", "caportal> ", "menu CODE", "expand TREE KEY", "CA0410",
                           "unknown menu code \"CA9999\"", "...> ",
                           "opened at line 3 is not closed with } before quit"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  EXPECT_EQ(r.out.find("(no open forms)"), std::string::npos) << "ran past quit\n" << r.out;
}

// Quitting at the terminal over a typed row asks there what closing the form asks: Cancel keeps
// the session and the form, No then drops the row; the quit leaves no lock row behind.
TEST_F(Portal, QuitAtTheTerminalAsksAsClosingTheFormDoes) {
  MarkedCompany();
  Result r = Run({"--db", Company().string(), "--date", "2026-01-31"},
                 "filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\ncell sgdData 2 6 160\nquit\nCancel\nforms\n"
                 "quit\nNo\nforms\n");
  EXPECT_EQ(r.exit, 0) << r.out << r.err;
  for (const char* text : {"委外材料耗用表有未保存的修改。", "answer (Yes/No/Cancel): ", "-> Cancel",
                           "quit: frmOmBSW stays open; the session goes on", "caportal> frmOmBSW\n", "-> No"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  // Ended at the second quit: the last command was not run.
  EXPECT_EQ(r.out.find("(no open forms)"), std::string::npos) << r.out;
  Result after = Run({"--db", Company().string(), "--script",
                      Script("#! --date 2026-01-31\nsql select iOutQua from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001\n"
                             "expect 150\nsql select count(*) as locks from kitosystem..ua_task\nexpect 0\n")
                          .string()});
  EXPECT_EQ(after.exit, 0) << after.out;
}

// A session killed while it holds the company (as closing its terminal does) leaves its journal
// and its scratch folder. While it runs the company cannot be replaced; once it is gone,
// --init --replace keeps its work in the backup and the new company opens cleanly.
TEST_F(Portal, ReplaceAfterAKilledSession) {
  MarkedCompany();
  int pipeIn[2];
  ASSERT_EQ(pipe(pipeIn), 0);
  pid_t holder = Spawn({"--db", Company().string()}, pipeIn[0], "holder");
  close(pipeIn[0]);
  const std::string work = "sql update inventory set cInvName = 'MARK' where cInvCode = 'F001'\n";
  ASSERT_EQ(write(pipeIn[1], work.data(), work.size()), static_cast<ssize_t>(work.size()));
  // Its second prompt: the update has run, on the module's connection still open.
  auto prompts = [this] {
    std::string out = ReadAll(dir_ / "holder.out");
    size_t n = 0;
    for (size_t at = out.find("caportal> "); at != std::string::npos; at = out.find("caportal> ", at + 1))
      ++n;
    return n;
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (prompts() < 2) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << ReadAll(dir_ / "holder.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(fs::exists(ScratchFolderOf(holder)));

  Result busy = Run({"--db", Company().string(), "--init", "--replace"});
  EXPECT_EQ(busy.exit, 1);
  EXPECT_NE(busy.err.find("in use by another process"), std::string::npos) << busy.err;
  EXPECT_TRUE(Backups().empty());

  kill(holder, SIGKILL);
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(holder), &info, WEXITED | WNOWAIT);  // a zombie, not reaped
  Result fresh = Run({"--db", Company().string(), "--init", "--replace", "--script",
                      Script("start\nsql select count(*) as items from inventory\nexpect 20\n")
                          .string()});
  EXPECT_EQ(fresh.exit, 0) << fresh.out << fresh.err;
  EXPECT_EQ(fresh.out.find("Error"), std::string::npos) << fresh.out;
  EXPECT_FALSE(fs::exists(ScratchFolderOf(holder)));
  waitpid(holder, nullptr, 0);
  close(pipeIn[1]);

  auto backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_NE(fresh.err.find(backups[0].string()), std::string::npos) << fresh.err;
  EXPECT_EQ(Mark(Company()), "new");
  EXPECT_EQ(Mark(backups[0]), "MARK");
  for (const auto& e : fs::directory_iterator(Company()))
    EXPECT_EQ(e.path().string().find("-wal"), std::string::npos) << e.path();
  // Nothing of the runs is left in their current folder.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind("pl_CO_", 0), std::string::npos) << e.path();
}

// The portal runs once, as it was started: it does not start itself again with settings of its own
// for glibc's malloc (that cost a start-up twice over, and no run on the performance page was faster
// for it); a caller's setting is kept as it was given.
TEST_F(Portal, RunsOnceWithTheCallersAllocatorSettings) {
  struct Case {
    const char* name;
    const char* value;  // nullptr: unset
  };
  const Case cases[] = {
      {"GLIBC_TUNABLES", nullptr},
      {"GLIBC_TUNABLES", "glibc.pthread.mutex_spin_count=50"},
      {"GLIBC_TUNABLES", "glibc.malloc.hugetlb=0"},
      {"MALLOC_TRIM_THRESHOLD_", "1048576"},
  };
  const char* own = std::getenv("GLIBC_TUNABLES");
  const std::string kept = own ? own : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + (c.value ? c.value : "(unset)"));
    unsetenv("GLIBC_TUNABLES");
    if (c.value) setenv(c.name, c.value, 1);
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);  // its end of writing not left open in the portal
    const pid_t pid = Spawn({"--db", Company().string(), "--script", "-"}, input[0], "tuned");
    close(input[0]);
    unsetenv(c.name);
    // Once it reads its script from the pipe it has started for good (read, on its input).
    const std::string proc = "/proc/" + std::to_string(pid);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadAll(proc + "/syscall").rfind("0 0x0 ", 0) != 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A program started again would have its new environment here: the C library ends each
    // setting it read with a zero in place, the settings after the first following as pieces.
    std::vector<std::string> entries;
    std::istringstream environ(ReadAll(proc + "/environ"));
    for (std::string entry; std::getline(environ, entry, '\0');) entries.push_back(entry);
    std::string tunables;
    bool found = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].rfind("GLIBC_TUNABLES=", 0) != 0) continue;
      found = true;
      tunables = entries[i].substr(15);
      while (i + 1 < entries.size() && entries[i + 1].rfind("glibc.", 0) == 0) tunables += ":" + entries[++i];
    }
    const bool given = c.value && std::string(c.name) == "GLIBC_TUNABLES";
    EXPECT_EQ(found, given);
    EXPECT_EQ(tunables, given ? c.value : "");
    EXPECT_EQ(tunables.find(startup::kHugePagesTunables), std::string::npos);
    EXPECT_EQ(fs::read_symlink(proc + "/exe"), fs::canonical(CAPORTAL));
    EXPECT_EQ(ReadAll(proc + "/comm"), "caportal\n");
    close(input[1]);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  if (own) setenv("GLIBC_TUNABLES", kept.c_str(), 1);
}

// A start and quit writes only what changed: on a company the portal has started on before, a
// second start and quit leaves every file of the folder as it was (its databases, the module's
// settings, the registry of its library), and leaves nothing new behind.
TEST_F(Portal, AStartOnAnUnchangedCompanyWritesNothing) {
  const fs::path startQuit = Script("start\nquit\n");
  Result first = Run({"--db", Company().string(), "--init", "--script", startQuit.string()});
  ASSERT_EQ(first.exit, 0) << first.out << first.err;
  Result settled = Run({"--db", Company().string(), "--script", startQuit.string()});
  ASSERT_EQ(settled.exit, 0) << settled.out << settled.err;
  // Each file's identity, size and time of its last change.
  auto files = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Company())) {
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) != 0) continue;
      out.push_back(fs::relative(e.path(), Company()).string() + " " + std::to_string(st.st_ino) + " " +
                    std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto before = files();
  Result again = Run({"--db", Company().string(), "--script", startQuit.string()});
  ASSERT_EQ(again.exit, 0) << again.out << again.err;
  EXPECT_EQ(files(), before);
}

// A company made by the release before the table of the pending lines' changes and the lines'
// calculated amounts: January of the month's cycle (the calculation, the voucher lines' and the
// vouchers' saves, the close) runs on it as on a new company, its first start having added both.
TEST_F(Portal, ACompanyOfTheReleaseBeforeRunsItsMonth) {
  Result made = Run({"--db", Company().string(), "--init", "--script", Script("start\nquit\n").string()});
  ASSERT_EQ(made.exit, 0) << made.out << made.err;
  sqlite3* db = nullptr;
  auto run = [&](const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  };
  auto count = [&](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const int n = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  };
  ASSERT_EQ(sqlite3_open((Company() / "cadata_001.db").c_str(), &db), SQLITE_OK);
  db::RegisterCollation(db);
  run("DROP TABLE CA_LineChange; ALTER TABLE pl_CO_CA_SPDf DROP COLUMN iCalAmo");
  sqlite3_close(db);

  // The cycle's January, up to its second login.
  std::ifstream cycle(E2E_CASES "/month_cycle.cas");
  std::string january, line;
  for (int n = 0; std::getline(cycle, line); ++n) {
    if (n > 0 && line.rfind("#! ", 0) == 0) break;
    january += line + "\n";
  }
  ASSERT_NE(january.find("menu CA0615"), std::string::npos);
  Result month = Run({"--db", Company().string(), "--script", Script(january).string()});
  EXPECT_EQ(month.exit, 0) << month.out << month.err;
  EXPECT_EQ(month.out.find("EXPECT FAILED"), std::string::npos) << month.out;

  ASSERT_EQ(sqlite3_open((Company() / "cadata_001.db").c_str(), &db), SQLITE_OK);
  db::RegisterCollation(db);
  // The month's saves recorded who wrote January's lines; the calculation kept its own amounts.
  EXPECT_EQ(count("select count(*) from CA_LineChange where iPeriod = 1 and cWriter = 'demo'"), 1);
  EXPECT_GT(count("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and iCalAmo is not null"), 0);
  sqlite3_close(db);
}

}  // namespace
