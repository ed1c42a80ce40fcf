// Two portals on one company, as two users at two terminals: the same function started at once
// never waits for good, the second is refused clearly or runs after the first, and the vouchers
// balance; a portal killed while it holds a lock leaves nothing that locks anyone out, while a live
// holder's lock still refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/process.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "support/january.h"
#include "support/rows.h"
#include "support/spawn.h"
#include "support/webportal.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kDate = "2026-01-31";
// The function gate's refusal: another portal has the function open. It names the holder (the
// login's words, in the session's language: the portals run in Chinese) and what to do, whether
// the gate refused at its check or when the other portal took the function in between.
constexpr const char* kFunctionInUse = "请等该用户退出此功能后再打开。";
constexpr const char* kTakenMeanwhile = " 正被用户 demo（";
// What a wait for a lock that never ends, or a lock error, shows: none of it may appear.
const char* const kLockFaults[] = {"数据库记录被锁定", "Error 3260", "Error 3261", "Error 3262", "locked",
                                   "start-up failed"};

// January calculated; the complete lines with a negative amount set aside, so that every generated
// voucher can be reversed; a sales cost line without debit account or summary, which no run takes
// and the voucher line form edits.
const std::string kPrepare = std::string(testsupport::kCalculateJanuary) +
                             "sql update pl_CO_CA_SPDf set bdel = 1 where iamo < 0\n"
                             "sql insert into pl_CO_CA_SPDf (cType, iPeriod, cSBVCode, iSBVSubSN, iOrder, AutoId, "
                             "cInvCode, cRdCode, iamo, cborsjtid, cledsjtid, ccomments, cZwVoucherType, bdel, bbuild) "
                             "values (N'结转销售成本差异', 1, 'S-1', 1, 1, 11, 'F001', '201', 100.5, NULL, '1405', NULL, "
                             "N'转', 0, 0)\n";

// Every complete pending line into one voucher (select all tells which lines it left out: the
// sales cost line and the lines the settings leave incomplete); the ledger saves it.
constexpr const char* kGenerate = R"(filter *
menu CA0618
answer OK
toolbar KITOToolbar1 deselall
pick voucher CA0602 *
toolbar KITOToolbar1 vouch
close
)";
// The vouchers the ledger posted and the query reversed are voided once their lines came back, so
// that the query lists the newest voucher alone.
// CA0390's "取数": the period's issues to the outsourcing orders.
constexpr const char* kTakeOutsourcedMaterial =
    "filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\nmodal frmGetOption {\nanswer OK 执行完毕！\nclick cmdOK\n"
    "click cmdCancel\n}\ntoolbar CTBCtrl1 getdata\nclose frmOmBSW\n";
// January's close (CA0615) at its wizard: the module check, the voucher lines, the reconciliation
// on 5001, the close; then its cancel when `cancel` (the close refused, or at a terminal stopped at
// its question about the incomplete sales line, the cancel once it has answered).
std::string CloseWizard(bool cancel) {
  return std::string("modal frmchout {\nclick Command3\nclick Command1\nclick Command3\nclick Command1\n"
                     "set Text1 5001\nclick Command3\nclick Command3\n") +
         (cancel ? "click Command2\n" : "") + "}\nmenu CA0615\n";
}
// The calculation dialog opened and cancelled: `show` prints its status label.
constexpr const char* kCalculationStatus = "modal frmStCost {\nshow\nclick CancelCmd\n}\nmenu CA0411\n";
// Whether a portal's output shows the calculation dialog's status `text`.
bool ShowsCalculationStatus(const std::string& out, const std::string& text) {
  return out.find("lblCalculated KITOLabel: \"" + text + "\"") != std::string::npos;
}
// The dialog's status for a result that `functions` changed since.
std::string StaleStatus(const std::string& functions) { return "计算后 " + functions + " 的数据已修改，请重新计算"; }
constexpr const char* kVoidPosted = "sql update GL_accvouch set iflag = 1 where coutsysname = N'CA' and cbook is not null\n";
constexpr const char* kPost =
    "sql update GL_accvouch set cbook = N'demo' where coutsysname = N'CA' and cbook is null and iflag is null\n";

constexpr const char* kDelete =
    "menu CA0617\ngoto SGD1 1 1\ntoolbar KITOToolbar1 delete1\nclose\n";
// The reversal of the posted voucher, which the ledger then posts: the next opening of a voucher
// window (the line form, the close, the generation) re-opens the voucher's lines, a write that
// meets the other portal's.
constexpr const char* kReverse =
    "menu CA0617\ngoto SGD1 1 1\npick voucher CA0603 *\ntoolbar KITOToolbar1 cx\n"
    "close\n";

struct Round {
  const char* name;
  std::string script;
  std::vector<std::string> menus;  // the functions it opens
};

const std::vector<Round>& Rounds() {
  static const std::vector<Round> rounds = {
      {"generation, then the query deletes the voucher", std::string(kGenerate) + kVoidPosted + kDelete,
       {"CA0618", "CA0617"}},
      {"generation, the ledger posts, the query reverses and the ledger posts the reversal",
       std::string(kGenerate) + kVoidPosted + kPost + kReverse + kPost, {"CA0618", "CA0617"}},
      {"the voucher line form edits an amount",
       "menu CA0619\ntab SSTab1 6\ncell SGD7 1 7 123.45\ncell SGD7 1 7 100.5\nclose\n",
       {"CA0619"}},
      {"generation, the ledger posts, the query reverses and the ledger posts the reversal",
       std::string(kGenerate) + kVoidPosted + kPost + kReverse + kPost, {"CA0618", "CA0617"}},
      {"the month-end close checks and is cancelled",
       "modal frmchout {\n  click Command3\n  click Command2\n}\nmenu CA0615\n", {"CA0615"}},
  };
  return rounds;
}

struct Ended {
  int exit = -1;        // 128 + signal when killed
  bool hung = false;    // still running at the limit (then killed)
  std::string out;
};

class PortalLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir_ = fs::temp_directory_path() / ("morvane-locks-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    reader_ = testsupport::CompanyReader(Company());
  }
  void TearDown() override {
    for (pid_t p : running_) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
    reader_.Close();
    fs::remove_all(dir_);
  }

  fs::path Company() const { return dir_ / "co"; }
  // Which run of this test's own process id a row names when the id was used before, by a process
  // of this boot that has ended: the boot's id and an earlier start.
  static std::string EarlierRun() {
    const std::string run = com::ProcessTag(::getpid());
    return run.substr(0, run.find(' ')) + " 1";
  }

  fs::path Script(const std::string& text) {
    static int n = 0;
    fs::path file = dir_ / ("script" + std::to_string(++n) + ".cas");
    std::ofstream(file) << text;
    return file;
  }

  // A portal on the company logged in as `user`: scripted when `script` is given, else reading its
  // terminal from `input` (a descriptor).
  pid_t Start(const std::string& tag, const std::string& user, const std::string& script, int input = -1,
              bool init = false, const std::string& date = kDate) {
    std::vector<std::string> args{"--db", Company().string(), "--date", date, "--user", user};
    if (init) args.push_back("--init");
    if (!script.empty()) {
      args.push_back("--script");
      args.push_back(Script(script).string());
    }
    pid_t pid = spawn::Start(CAPORTAL, dir_, args, tag, input);
    running_.push_back(pid);
    return pid;
  }
  Ended Wait(pid_t pid, const std::string& tag, std::chrono::seconds limit = 30s) {
    Ended e;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        e.hung = true;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    std::erase(running_, pid);
    e.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    e.out = spawn::ReadAll(dir_ / (tag + ".out")) + spawn::ReadAll(dir_ / (tag + ".err"));
    return e;
  }
  Ended Run(const std::string& tag, const std::string& user, const std::string& script) {
    return Wait(Start(tag, user, script), tag);
  }

  // A portal reading its terminal from a pipe, as a user typing at it: Type writes to the pipe,
  // EndInput closes it.
  struct Terminal {
    pid_t pid = -1;
    int input = -1;
    void Type(const std::string& text) const {
      EXPECT_EQ(::write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void EndInput() {
      ::close(input);
      input = -1;
    }
  };
  Terminal StartAtTerminal(const std::string& tag, const std::string& user, const std::string& date = kDate) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    Terminal t;
    t.pid = Start(tag, user, "", fds[0], false, date);
    ::close(fds[0]);
    t.input = fds[1];
    return t;
  }

  void Prepare() {
    Ended made = Wait(Start("prepare", "demo", kPrepare, -1, true), "prepare", 60s);
    ASSERT_EQ(made.exit, 0) << made.out;
  }

  // The account database, read as the test's own session.
  db::Connection& Db() { return reader_.Db(); }
  std::vector<std::string> Rows(const std::string& sql) { return reader_.Rows(sql); }
  std::string Scalar(const std::string& sql) { return reader_.Scalar(sql); }
  // Vouchers of the module in the ledger whose debit and credit differ.
  std::vector<std::string> Unbalanced() {
    return Rows("select iperiod, csign, ino_id, sum(md), sum(mc) from GL_accvouch where coutsysname = N'CA' "
                "group by iperiod, csign, ino_id having abs(sum(md) - sum(mc)) > 0.005");
  }

  // The transcript's output of the command `menu CODE` (up to the next command).
  static std::string Opening(const std::string& out, const std::string& code) {
    const std::string command = "> menu " + code + "\n";
    const auto at = out.find(command);
    if (at == std::string::npos) return "(not run)";
    const auto from = at + command.size();
    const auto next = out.find("\n> ", from - 1);
    return out.substr(from, next == std::string::npos ? std::string::npos : next + 1 - from);
  }
  // The gate refuses at its check, or at its taking when the other portal took the function in
  // between (then with the login's own words).
  static bool Refused(const std::string& opening) {
    return opening.find(kFunctionInUse) != std::string::npos || opening.find(kTakenMeanwhile) != std::string::npos;
  }
  // A box that tells of a reversed voucher's lines re-opened is the opening's own word, not a fault.
  static bool OpenedCleanly(const std::string& opening) {
    size_t boxes = 0, told = 0;
    for (size_t at = 0; (at = opening.find("[box]", at)) != std::string::npos; ++at) {
      ++boxes;
      if (opening.substr(at, opening.find(" (flags ", at) - at).find("已在总账冲销") != std::string::npos) ++told;
    }
    return boxes == told && opening.find("Error") == std::string::npos;
  }

  // Waits until the terminal portal's output holds `text` `times` times.
  bool WaitForOutput(const std::string& tag, const std::string& text, size_t times = 1,
                     std::chrono::seconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const std::string out = spawn::ReadAll(dir_ / (tag + ".out"));
      size_t n = 0;
      for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
      if (n >= times) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

  // A portal of `user` in a page's place.
  webportal::Address StartInPage(const std::string& tag, const std::string& user) {
    running_.push_back(spawn::Start(CAPORTAL, dir_,
                                    {"--db", Company().string(), "--date", kDate, "--user", user, "--web", "--port", "0"},
                                    tag));
    const auto at = webportal::WaitForAddress(dir_ / (tag + ".out"));
    EXPECT_TRUE(at) << spawn::ReadAll(dir_ / (tag + ".out")) << spawn::ReadAll(dir_ / (tag + ".err"));
    return at.value_or(webportal::Address{});
  }
  // `line` sent from the page, each box that follows answered OK; the page once none waits.
  static std::string Do(const webportal::Address& at, const std::string& line) {
    std::string page = webportal::Command(at, line);
    for (int boxes = 0; boxes < 5 && webportal::Waiting(page) == "msgbox"; ++boxes) page = webportal::Command(at, "answer OK");
    return page;
  }

  // The voucher line form (user demo) holding the edit of the sales cost line S-1: its amount changed
  // under the form, so that the edit waits at its question with the line's lock held.
  Terminal EditingSalesLine(const std::string& tag) {
    Terminal editor = StartAtTerminal(tag, "demo");
    editor.Type("menu CA0619\ntab SSTab1 6\n");
    EXPECT_TRUE(WaitForOutput(tag, "caportal> ", 3)) << spawn::ReadAll(dir_ / (tag + ".out"));
    Db().Execute("update pl_CO_CA_SPDf set iamo = 77 where cSBVCode = 'S-1'");
    editor.Type("cell SGD7 1 7 55\n");
    EXPECT_TRUE(WaitForOutput(tag, "answer (")) << spawn::ReadAll(dir_ / (tag + ".out"));
    EXPECT_EQ(Scalar("select count(*) from CA_control where csource = 'sheet' and cuser = 'demo'"), "1");
    return editor;
  }

  fs::path dir_;
  std::vector<pid_t> running_;
  testsupport::CompanyReader reader_{fs::path()};
};

// Twenty rounds of two portals started together on the same function, while a third session
// commits a small write every few milliseconds (users at work elsewhere in the suite): neither
// portal waits for good; each opening is refused with the function gate's text or opens cleanly,
// and at least one opens; afterwards no lock is left and every voucher balances.
TEST_F(PortalLocks, TwoPortalsDoTheSameFunctionAtOnce) {
  const auto started = std::chrono::steady_clock::now();
  Prepare();
  std::atomic<bool> stop{false};
  std::thread elsewhere([&] {
    auto conn = db::OpenConnection("Provider=SQLOLEDB;Data Source=" + Company().string() +
                                   ";Initial Catalog=cadata_001;User ID=sa;Busy Timeout=20");
    while (!stop) {
      try {
        conn->Execute("update CA_cbsys set iStep = iStep");
      } catch (const com::Error&) {
      }
      std::this_thread::sleep_for(3ms);
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& t;
    ~Join() {
      stop = true;
      t.join();
    }
  } join{stop, elsewhere};
  int refusals = 0, bothOpened = 0;
  for (int r = 0; r < 20; ++r) {
    const Round& round = Rounds()[static_cast<size_t>(r) % Rounds().size()];
    SCOPED_TRACE("round " + std::to_string(r) + ": " + round.name);
    const std::string a = "a" + std::to_string(r), b = "b" + std::to_string(r);
    // The second starts a little later from round to round, so that the two meet at other steps.
    const pid_t pa = Start(a, "demo", round.script);
    std::this_thread::sleep_for(std::chrono::milliseconds(r * 37 % 200));
    const pid_t pb = Start(b, "demo", round.script);
    const Ended ea = Wait(pa, a), eb = Wait(pb, b);
    for (const Ended* e : {&ea, &eb}) {
      EXPECT_FALSE(e->hung) << e->out;
      EXPECT_TRUE(e->exit == 0 || e->exit == 1) << e->exit << "\n" << e->out;
      for (const char* fault : kLockFaults) EXPECT_EQ(e->out.find(fault), std::string::npos) << fault << "\n" << e->out;
    }
    for (const std::string& code : round.menus) {
      const std::string oa = Opening(ea.out, code), ob = Opening(eb.out, code);
      EXPECT_TRUE(Refused(oa) || OpenedCleanly(oa)) << code << "\n" << ea.out;
      EXPECT_TRUE(Refused(ob) || OpenedCleanly(ob)) << code << "\n" << eb.out;
      EXPECT_FALSE(Refused(oa) && Refused(ob)) << code << "\n" << ea.out << eb.out;
      refusals += Refused(oa) + Refused(ob);
      bothOpened += !Refused(oa) && !Refused(ob);
    }
    EXPECT_EQ(Rows("select csource, cuser, ccomputer from CA_control"), std::vector<std::string>{});
    EXPECT_EQ(Scalar("select count(*) from kitosystem..ua_task"), "0");
    EXPECT_EQ(Unbalanced(), std::vector<std::string>{});
    if (HasFailure()) break;
  }
  // The rounds met each other and did their work: generated vouchers were deleted (voided
  // unposted) and reversed, the reversed lines came back, and the line form stored its edits.
  EXPECT_GT(refusals, 0);
  EXPECT_GT(bothOpened, 0);
  EXPECT_NE(Scalar("select count(*) from GL_accvouch where coutsysname = N'CA' and iflag = 1 and cbook is null"), "0");
  EXPECT_NE(Scalar("select count(*) from GL_accvouch where coutsysname = N'CA' and coutsign = N'冲销凭证'"), "0");
  EXPECT_EQ(Scalar("select iamo from pl_CO_CA_SPDf where cSBVCode = 'S-1' and iSBVSubSN = 1"), "100.5");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 100s);
}

// A portal killed while a locking form holds its lock, and the same function opened afterwards by
// the same user and by another: it opens, and the work the killed one held goes through. While the
// holder lives, the function is refused; a lock held by a live process of this machine refuses.
TEST_F(PortalLocks, AKilledPortalsLocksFreeAndALiveHoldersLockRefuses) {
  Prepare();
  // The ledger's interface table exists once a voucher was generated.
  // The first opening re-opens the demo's reversed voucher and says so.
  ASSERT_EQ(Run("first", "demo", std::string("answer OK\n") + kGenerate).exit, 0);
  const std::string table = Scalar("select name from sqlite_master where name like 'GL_CAInterface_%'");
  ASSERT_FALSE(table.empty());
  // A write into the interface table fails while this trigger is there: the run or the reversal
  // shows the failure in a box, which the terminal portal asks about, holding its locks.
  const std::string hold = "CREATE TRIGGER hold_for_test BEFORE INSERT ON \"" + table +
                           "\" BEGIN SELECT RAISE(ABORT, 'held for the test'); END";
  // The generated vouchers voided and their lines pending again.
  const std::string regenerate =
      "sql update GL_accvouch set iflag = 1 where coutsysname = N'CA' and coutno_id not like 'CA%'\n"
      "sql update pl_CO_CA_SPDf set copernum = NULL, bbuild = 0, cuser = '' where bbuild = 1 and bdel = 0 and "
      "copernum not like 'CA%'\n";
  // A posted voucher, the only one the query lists.
  const std::string posted = regenerate + kGenerate + kVoidPosted + kPost;
  // The last reversal posted: its voucher's lines come back at the next opening and go into a new
  // voucher, which the ledger posts; the query lists it alone.
  const std::string repost = std::string(kPost) + "answer OK\n" + kGenerate + kVoidPosted + kPost;
  const std::string reverse = std::string(kReverse);

  struct Case {
    const char* name;
    std::string before;    // a script that gives the holder its work
    bool trigger;          // the interface table refuses its rows while the holder waits
    std::string commands;  // typed at the holder's terminal
    std::string change;    // a statement of another session before the last command ("" none)
    std::string waitFor;   // the output that shows the holder waits holding its locks
    size_t times;
    std::vector<std::string> held;       // the lock kinds it holds then
    std::string prepare[2];              // a script before the work of "demo", then of "cost"
    std::string again;                   // the same work, scripted
    std::string done;                    // what its transcript shows once the work went through
    std::string menu;                    // the function the refusal names
  };
  const Case cases[] = {
      {"the generation form open", "", false, "filter *\nmenu CA0618\n", "", "caportal> ", 3, {"auto"},
       {regenerate, regenerate}, kGenerate, "[voucher] CA0602 -> ", "CA0618"},
      {"a generation run", regenerate, true,
       "filter *\nmenu CA0618\nanswer OK\ntoolbar KITOToolbar1 deselall\npick voucher CA0602 *\n"
       "toolbar KITOToolbar1 vouch\n", "",
       "answer (", 1, {"auto", "create"}, {"", regenerate}, kGenerate, "[voucher] CA0602 -> ", "CA0618"},
      {"a reversal in the voucher query", posted, true, "menu CA0617\ngoto SGD1 1 1\npick voucher CA0603 *\n"
       "toolbar KITOToolbar1 cx\n", "", "answer (", 1, {"edit"}, {"", repost}, reverse, "[voucher] CA0603 -> ",
       "CA0617"},
      {"an edit in the voucher line form", "", false, "menu CA0619\ntab SSTab1 6\ncell SGD7 1 7 55\n",
       "update pl_CO_CA_SPDf set iamo = 77 where cSBVCode = 'S-1' and iSBVSubSN = 1", "answer (", 1, {"sheet"},
       {"", ""}, "menu CA0619\ntab SSTab1 6\ncell SGD7 1 7 66\nshow\nclose\n", "66.00", "CA0619"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = "held" + std::to_string(&c - cases);
    if (!c.before.empty()) {
      Ended before = Run(tag + "-before", "demo", c.before);
      ASSERT_EQ(before.exit, 0) << before.out;
    }
    if (c.trigger) Db().Run(hold, {});
    Terminal terminal = StartAtTerminal(tag, "demo");
    const pid_t holder = terminal.pid;
    auto type = [&](const std::string& text) { terminal.Type(text); };
    if (!c.change.empty()) {
      // The form opens first; another session changes the line; then the edit meets the change.
      const auto last = c.commands.rfind('\n', c.commands.size() - 2) + 1;
      type(c.commands.substr(0, last));
      ASSERT_TRUE(WaitForOutput(tag, "caportal> ", 3)) << spawn::ReadAll(dir_ / (tag + ".out"));
      Db().Execute(c.change);
      type(c.commands.substr(last));
    } else {
      type(c.commands);
    }
    ASSERT_TRUE(WaitForOutput(tag, c.waitFor, c.times)) << spawn::ReadAll(dir_ / (tag + ".out"));
    const std::string pid = std::to_string(holder);
    for (const std::string& kind : c.held)
      EXPECT_EQ(Scalar("select count(*) from CA_control where csource = '" + kind + "' and iProcessId = " + pid), "1")
          << kind;
    // A generation run holds the record lock of each of its lines besides.
    const bool run = std::find(c.held.begin(), c.held.end(), "create") != c.held.end();
    const std::string holding = Scalar("select count(*) from CA_control where iProcessId = " + pid);
    if (run) {
      EXPECT_EQ(Scalar("select count(*) from CA_control where csource = 'sheet' and iProcessId = " + pid),
                std::to_string(std::stoi(holding) - static_cast<int>(c.held.size())));
      EXPECT_GT(std::stoi(holding), static_cast<int>(c.held.size()));
    } else {
      EXPECT_EQ(holding, std::to_string(c.held.size()));
    }
    Ended refused = Run(tag + "-refused", "cost", c.again);
    EXPECT_NE(refused.out.find(kFunctionInUse), std::string::npos) << refused.out;
    // Who holds it and where, the function named by the menu code the other user opened.
    EXPECT_NE(refused.out.find(" 正被用户 demo（演示）在 " + com::HostName() + " 上使用。"), std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("功能 " + c.menu + " 正被"), std::string::npos) << refused.out;

    ::kill(holder, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(holder), &info, WEXITED | WNOWAIT);  // a zombie, not reaped
    terminal.EndInput();
    if (c.trigger) Db().Run("DROP TRIGGER hold_for_test", {});
    EXPECT_EQ(Scalar("select count(*) from CA_control where iProcessId = " + pid), holding);

    for (int u = 0; u < 2; ++u) {
      const char* user = u == 0 ? "demo" : "cost";
      SCOPED_TRACE(user);
      if (!c.prepare[u].empty()) {
        Ended prepared = Run(tag + "-prepare-" + user, "demo", c.prepare[u]);
        ASSERT_EQ(prepared.exit, 0) << prepared.out;
      }
      Ended e = Run(tag + "-" + user, user, c.again);
      EXPECT_FALSE(e.hung);
      // No box but select-all's report of the lines it left out.
      const std::string leftOut = "[box] \"生成凭证\" 以下 ";
      auto box = e.out.find("[box]");
      if (box != std::string::npos && e.out.compare(box, leftOut.size(), leftOut) == 0) box = e.out.find("[box]", box + 1);
      EXPECT_EQ(box, std::string::npos) << e.out;
      EXPECT_EQ(e.out.find("Error"), std::string::npos) << e.out;
      EXPECT_NE(e.out.find(c.done), std::string::npos) << e.out;
      EXPECT_EQ(Rows("select csource, cuser, iProcessId from CA_control"), std::vector<std::string>{});
    }
    ::waitpid(holder, nullptr, 0);
    std::erase(running_, holder);
    EXPECT_EQ(Unbalanced(), std::vector<std::string>{});
  }

  // A lock row held by a live process of this machine (this test's own) refuses each kind.
  const std::string self = std::to_string(::getpid()), host = com::HostName(), run = com::ProcessTag(::getpid());
  auto plant = [&](const std::string& kind, const std::string& id) {
    Db().Execute("insert into CA_control (csource, cID, cuser, ccomputer, cauth, cHost, iProcessId, cProcessTag) "
                 "select '" + kind + "', " + id + ", 'demo', 'PC-LIVE', '0', '" + host + "', " + self + ", '" + run +
                 "'");
  };
  struct Live {
    const char* kind;
    std::string id;      // SQL value
    std::string before;  // a script that gives the work
    const char* user;
    std::string work;
    const char* refusal;
  };
  const Live live[] = {
      {"auto", "NULL", "", "demo", kGenerate, "您（用户 demo）已在计算机 PC-LIVE 上打开了生成凭证窗口！"},
      {"create", "NULL", regenerate, "demo", kGenerate, "计算机 PC-LIVE 正在生成凭证，请稍后再试！"},
      {"edit", "(select top 1 coutno_id + coutsign from GL_accvouch where coutsysname = N'CA' and iflag is null)",
       regenerate + kGenerate + kVoidPosted + kPost, "cost", reverse, "记录正在被用户 demo 编辑，请稍后再试！"},
      {"sheet", "(select cast(ID as nvarchar(20)) from pl_CO_CA_SPDf where cSBVCode = 'S-1' and iSBVSubSN = 1)", "",
       "cost", "menu CA0619\ntab SSTab1 6\ncell SGD7 1 7 88\nclose\n",
       "单据正在被用户 demo 使用，请稍后再试！"},
  };
  for (const Live& l : live) {
    SCOPED_TRACE(l.kind);
    Db().Execute("delete from CA_control");
    if (!l.before.empty()) {
      Ended before = Run(std::string("live-before-") + l.kind, "demo", l.before);
      ASSERT_EQ(before.exit, 0) << before.out;
    }
    plant(l.kind, l.id);
    Ended refused = Run(std::string("live-") + l.kind, l.user, l.work);
    EXPECT_FALSE(refused.hung);
    EXPECT_NE(refused.out.find(l.refusal), std::string::npos) << refused.out;
    EXPECT_EQ(Scalar("select count(*) from CA_control where iProcessId = " + self), "1");
  }
  EXPECT_EQ(Scalar("select iamo from pl_CO_CA_SPDf where cSBVCode = 'S-1' and iSBVSubSN = 1"), "66");
  EXPECT_EQ(Unbalanced(), std::vector<std::string>{});
}

// A February close in one portal and January's restore in another, as two accountants at once: the
// close's checks pass and it waits at a box of its reconciliation page; meanwhile the other portal
// restores January. The close then refuses, naming the restore and its user, and writes nothing:
// February is not closed over an open January.
TEST_F(PortalLocks, ACloseRefusesWhenAnotherPortalRestoredTheMonthBefore) {
  const char* date = "2026-03-15";
  ASSERT_EQ(Wait(Start("made", "demo", "sql select 1\n", -1, true, date), "made", 60s).exit, 0);
  // January closed for costing; the reversed demo voucher voided, so that no line re-opens.
  Db().Execute("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  Db().Execute("update CA_cbsys set iEndMonth = 1, icalculate = 1");
  Db().Execute("update gl_mend set bflag_ca = case when iperiod = 1 then 1 else 0 end");
  Db().Execute("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");

  // The wizard's checks, then Next on the reconciliation page without an account: its box waits
  // at the terminal.
  Terminal closer = StartAtTerminal("closer", "demo", date);
  auto type = [&](const std::string& text) { closer.Type(text); };
  type("modal frmchout {\nclick Command3\nclick Command1\nclick Command3\nclick Command1\nclick Command3\n"
       "set Text1 5001\nclick Command3\nclick Command3\nshow\nclick Command2\n}\nmenu CA0615\n");
  ASSERT_TRUE(WaitForOutput("closer", "answer (")) << spawn::ReadAll(dir_ / "closer.out");

  Ended restored = Wait(Start("restorer", "cost",
                              "modal frmoff { click Command3; click Command3; show; click Command2 }\nmenu CA0616\n", -1,
                              false, date),
                        "restorer");
  ASSERT_EQ(restored.exit, 0) << restored.out;
  EXPECT_EQ(Rows("select icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{"0|0"});

  // The box answered, the account given, the close runs: refused, in the login's language.
  type("OK\n");
  ASSERT_TRUE(WaitForOutput("closer", "answer (", 2)) << spawn::ReadAll(dir_ / "closer.out");
  type("OK\nquit\n");
  closer.EndInput();
  Ended closed = Wait(closer.pid, "closer");
  EXPECT_FALSE(closed.hung);
  EXPECT_NE(closed.out.find("计算机 " + com::HostName() + " 上的用户 cost 已恢复 1 月（取消了该月的结账）"), std::string::npos)
      << closed.out;
  EXPECT_EQ(closed.out.find("2 月已结账"), std::string::npos) << closed.out;
  // Nothing written: January stays restored and February open.
  EXPECT_EQ(Rows("select icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{"0|0"});
  EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1"), std::vector<std::string>{});
  EXPECT_EQ(Rows("select csource, cuser from CA_control"), std::vector<std::string>{});
}

// January's close in one portal and the deletion of January's voucher in another, as two
// accountants at once: the close's checks pass (every complete line of January is in the voucher)
// and it waits at a box of its reconciliation page; meanwhile the other portal deletes the voucher
// in the voucher query, which voids its entries and leaves its lines to be vouched again. The
// close then refuses, naming the period whose lines came back, and writes nothing: January is not
// closed with its lines unvouched.
TEST_F(PortalLocks, ACloseRefusesWhenAnotherPortalDeletedTheMonthsVoucher) {
  Prepare();
  const Ended generated = Run("generate", "demo", std::string("answer OK\n") + kGenerate + kVoidPosted);
  ASSERT_EQ(generated.exit, 0) << generated.out;
  const std::string built = "select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 1 and bdel = 0";
  const std::string entries = "select count(*) from GL_accvouch where coutsysname = N'CA' and iflag is null";
  const std::string lines = Scalar(built), voucherEntries = Scalar(entries);
  ASSERT_NE(lines, "0");
  ASSERT_NE(voucherEntries, "0");

  // The checks (Yes to closing without the incomplete lines), then Next on the reconciliation page
  // without an account: its box waits at the terminal.
  Terminal closer = StartAtTerminal("closer", "demo");
  auto type = [&](const std::string& text) { closer.Type(text); };
  type("modal frmchout {\nclick Command3\nclick Command1\nanswer Yes\nclick Command3\nclick Command1\n"
       "click Command3\nset Text1 5001\nclick Command3\nclick Command3\nshow\nclick Command2\n}\nmenu CA0615\n");
  ASSERT_TRUE(WaitForOutput("closer", "answer (")) << spawn::ReadAll(dir_ / "closer.out");
  // The box that waits is the reconciliation's: the checks passed.
  EXPECT_NE(spawn::ReadAll(dir_ / "closer.out").find("请输入对账科目"), std::string::npos)
      << spawn::ReadAll(dir_ / "closer.out");

  const Ended deleted = Run("deleter", "cost", kDelete);
  ASSERT_EQ(deleted.exit, 0) << deleted.out;
  // The lines are January's again and unvouched, the voucher's entries void.
  EXPECT_EQ(Scalar(built), "0");
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and bdel = 0 and "
                   "isnull(copernum, '') = '' and isnull(cborsjtid, '') <> '' and isnull(cledsjtid, '') <> ''"),
            lines);
  EXPECT_EQ(Scalar(entries), "0");
  auto stored = [&] {
    auto out = Rows("select icalculate, iEndMonth from CA_cbsys");
    for (const char* sql : {"select iperiod, bflag_ca from gl_mend order by iperiod",
                            "select ID, iPeriod, bbuild, copernum from pl_CO_CA_SPDf order by ID",
                            "select i_id, iflag from GL_accvouch where coutsysname = N'CA' order by i_id",
                            "select cPPid, ihisqua, icurqua, bcompmark from ca_pronb order by cPPid"})
      for (auto& r : Rows(sql)) out.push_back(r);
    return out;
  };
  const auto before = stored();

  // The box answered, the account given, the close runs: refused, in the login's language.
  type("OK\n");
  ASSERT_TRUE(WaitForOutput("closer", "answer (", 2)) << spawn::ReadAll(dir_ / "closer.out");
  type("OK\nquit\n");
  closer.EndInput();
  const Ended closed = Wait(closer.pid, "closer");
  EXPECT_FALSE(closed.hung);
  // What changed, as the close's check found it, and who changed it: the voucher of the lines
  // deleted by user cost, not guessed at.
  EXPECT_NE(closed.out.find("凭证检查之后，计算机 " + com::HostName() + " 上的用户 cost 改动了凭证行：第 1 期有 " + lines +
                            " 行凭证行的凭证已被删除或冲销，这些行又等待生成凭证。1 月没有结账，没有写入任何数据。"),
            std::string::npos)
      << closed.out;
  EXPECT_EQ(closed.out.find("可能"), std::string::npos) << closed.out;
  EXPECT_EQ(closed.out.find("1 月已结账"), std::string::npos) << closed.out;
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1"), std::vector<std::string>{});
  EXPECT_EQ(Rows("select csource, cuser from CA_control"), std::vector<std::string>{});
}

// Another program holds the company's system database (a write it keeps open, as a database tool
// does): the function gate (CA0620, the configured form CA0314) and the task gate (the options,
// CA010101) refuse in the login's words, naming the system database and its company and saying to
// try again, never in the engine's nor as a full disk; once the other program lets go, the function
// opens.
TEST_F(PortalLocks, AGateOfAHeldCompanySaysSoInTheLoginsWords) {
  Ended made = Wait(Start("made", "demo", "start\n", -1, true), "made", 60s);
  ASSERT_EQ(made.exit, 0) << made.out;
  auto system = db::OpenConnection("Provider=SQLOLEDB;Data Source=" + Company().string() +
                                   ";Initial Catalog=kitosystem;User ID=sa");
  system->BeginTrans(db::TransactionMode::Write);
  const struct {
    const char* login;
    const char* held;
  } languages[] = {
      {"#! --lang zh-CN\n",
       "账套 001（莫尔凡精密机械）的系统数据库 kitosystem（登录和功能锁所在的数据库）正被另一个程序占用（另一个门户、数据库"
       "工具等），没有改动任何数据。请稍后再试"},
      {"#! --lang en-US\n",
       "the system database kitosystem of the company 001 (莫尔凡精密机械), which keeps the logins and the function locks, is "
       "held by another program (another portal, a database tool). Nothing was changed. Try again"},
  };
  const char* const functions[] = {
      "answer OK\nmenu CA0620\n",
      "answer OK\nmenu CA0314\n",
      "answer OK\nmenu CA010101\n",
  };
  for (const auto& l : languages) {
    for (const char* f : functions) {
      SCOPED_TRACE(std::string(l.login) + f);
      Ended run = Run("held", "demo", std::string(l.login) + f + "forms\n");
      EXPECT_EQ(run.exit, 0) << run.out;
      EXPECT_NE(run.out.find(l.held), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("locked"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("disk"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("磁盘"), std::string::npos) << run.out;
    }
  }
  system->RollbackTrans();
  Ended opened = Run("opened", "demo", "menu CA0620\nforms\n");
  EXPECT_EQ(opened.exit, 0) << opened.out;
  EXPECT_NE(opened.out.find("FrmInvStDif"), std::string::npos) << opened.out;
}

// Two accountants on January's lines: one edits a line in the voucher line form (CA0619) while the
// other makes vouchers (CA0618). A line whose edit is open is neither marked by select all nor
// taken by the run, whichever comes first, and is named with its holder; the edit then stores.
// A line changed after the generation list showed it is named with both figures, and posted only
// when its user says so: Yes posts the stored figure, No posts nothing.
TEST_F(PortalLocks, TheGenerationLeavesOutAnotherPortalsEditAndShowsItsChange) {
  Prepare();
  // The sales cost line completed, so that a run takes it; the first opening's word on the demo's
  // reversed voucher said.
  Db().Execute("update pl_CO_CA_SPDf set cborsjtid = '140401', ccomments = N'销售差异' where cSBVCode = 'S-1'");
  ASSERT_EQ(Run("opened", "demo", "answer OK\nfilter *\nmenu CA0618\nclose\n").exit, 0);
  const std::string line = "select iamo, isnull(copernum, '') as n, cast(bbuild as int) from pl_CO_CA_SPDf "
                           "where cSBVCode = 'S-1'";
  // The editor's lock names where the line is in use: the function and the computer.
  const std::string held = "单据正被用户 demo 在 " + com::HostName() + " 上的定义凭证（CA0619）中使用";
  // The editor's edit waits at its question (the line changed meanwhile), holding the line's lock.
  auto startEdit = [&](const std::string& tag) { return EditingSalesLine(tag); };
  // The generation form at a terminal, every line marked (select all's word on the incomplete
  // lines answered).
  auto selectAll = [&](const std::string& tag) {
    Terminal maker = StartAtTerminal(tag, "cost");
    maker.Type("filter *\nmenu CA0618\ntoolbar KITOToolbar1 deselall\n");
    EXPECT_TRUE(WaitForOutput(tag, "answer (")) << spawn::ReadAll(dir_ / (tag + ".out"));
    maker.Type("ok\n");
    EXPECT_TRUE(WaitForOutput(tag, "caportal> ", 4)) << spawn::ReadAll(dir_ / (tag + ".out"));
    return maker;
  };
  auto endEdit = [&](Terminal& editor, const std::string& tag) {
    editor.Type("yes\nclose\nquit\n");
    editor.EndInput();
    Ended e = Wait(editor.pid, tag);
    EXPECT_FALSE(e.hung) << e.out;
    EXPECT_EQ(Rows(line), std::vector<std::string>{"55||0"});
  };

  {
    SCOPED_TRACE("the edit opens before select all");
    Terminal editor = startEdit("editor1");
    Ended run = Run("maker1", "cost",
                    "filter *\nmenu CA0618\nanswer OK\ntoolbar KITOToolbar1 deselall\npick voucher CA0602 *\n"
                    "toolbar KITOToolbar1 vouch\nclose\n");
    EXPECT_EQ(run.exit, 0) << run.out;
    const auto named = run.out.find("结转销售成本差异");
    ASSERT_NE(named, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(held, named), std::string::npos) << run.out;
    // The other lines went into the vouchers; the edited line did not.
    EXPECT_NE(Scalar("select count(*) from GL_accvouch where coutsysname = N'CA' and coutno_id = '1'"), "0");
    EXPECT_EQ(Rows(line), std::vector<std::string>{"77||0"});
    endEdit(editor, "editor1");
  }
  {
    SCOPED_TRACE("the edit opens between select all and the run");
    Terminal maker = selectAll("maker2");
    Terminal editor = startEdit("editor2");
    maker.Type("pick voucher CA0602 *\ntoolbar KITOToolbar1 vouch\n");
    ASSERT_TRUE(WaitForOutput("maker2", "answer (", 2)) << spawn::ReadAll(dir_ / "maker2.out");
    maker.Type("ok\nclose\nquit\n");
    maker.EndInput();
    Ended run = Wait(maker.pid, "maker2");
    const auto named = run.out.find("未放入本次凭证");
    ASSERT_NE(named, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(held, named), std::string::npos) << run.out;
    EXPECT_EQ(Rows(line), std::vector<std::string>{"77||0"});
    endEdit(editor, "editor2");
  }
  struct Choice {
    const char* answer;
    const char* typed;   // the other portal's new amount
    const char* named;   // what the question shows
    const char* after;   // the line afterwards
  } choices[] = {{"no", "100", "55.00 -> 100.00", "100||0"}, {"yes", "120", "100.00 -> 120.00", "120|2|1"}};
  for (const Choice& c : choices) {
    SCOPED_TRACE(std::string("changed after it was shown, answered ") + c.answer);
    const std::string tag = std::string("maker-") + c.answer;
    Terminal maker = selectAll(tag);
    Ended edited = Run(tag + "-editor", "demo", "menu CA0619\ntab SSTab1 6\ncell SGD7 1 7 " + std::string(c.typed) + "\nclose\n");
    ASSERT_EQ(edited.exit, 0) << edited.out;
    maker.Type("pick voucher CA0602 *\ntoolbar KITOToolbar1 vouch\n");
    ASSERT_TRUE(WaitForOutput(tag, "answer (Yes/No)")) << spawn::ReadAll(dir_ / (tag + ".out"));
    maker.Type(std::string(c.answer) + "\nclose\nquit\n");
    maker.EndInput();
    Ended run = Wait(maker.pid, tag);
    EXPECT_NE(run.out.find(c.named), std::string::npos) << run.out;
    EXPECT_EQ(Rows(line), std::vector<std::string>{c.after});
  }
  EXPECT_EQ(Rows("select csource, cuser from CA_control"), std::vector<std::string>{});
  EXPECT_EQ(Unbalanced(), std::vector<std::string>{});
}

// A function another user holds (a lock of a live process of this machine: this test's own) is
// refused naming who holds it and where, by the menu code the user opened even where the lock's
// code is another (a function no menu has, by its window's caption), and saying what to do; never
// guessing at rights.
TEST_F(PortalLocks, AGateRefusalNamesTheHolderByTheMenuCode) {
  ASSERT_EQ(Wait(Start("made", "demo", "start\n", -1, true), "made", 60s).exit, 0);
  const struct {
    const char* lock;
    const char* open;   // the command that opens the function
    const char* named;  // what the refusal names it by
  } held[] = {{"CA01551", "menu CA0155", "CA0155"},
              {"CA08", "menu CA0616", "CA0616"},
              {"CA0603", "menu CA0617", "CA0617"},
              {"CA010101", "menu CA010101", "CA010101"},
              {"CA0180", "hsmethod", "“成本核算体系选择”"}};
  for (const auto& h : held) {
    SCOPED_TRACE(h.open);
    Db().Execute("delete from kitosystem..ua_task");
    Db().Execute(std::string("insert into kitosystem..ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, "
                             "iProcessId) values ('001', 2026, '") +
                 h.lock + "', 'CA', 'demo', 'PC-LIVE#1', " + std::to_string(::getpid()) + ")");
    Ended refused = Run(std::string("refused-") + h.lock, "cost", std::string("answer OK\n") + h.open + "\nforms\n");
    EXPECT_FALSE(refused.hung);
    EXPECT_NE(refused.out.find(std::string("功能 ") + h.named +
                               " 正被用户 demo（演示）在 PC-LIVE 上使用。请等该用户退出此功能后再打开。"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(refused.out.find("没有使用此功能的权限"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("(no open forms)"), std::string::npos) << refused.out;
    EXPECT_EQ(Rows("select cTaskCode, cUser_Id from kitosystem..ua_task"),
              std::vector<std::string>{std::string(h.lock) + "|demo"});
  }
}

// The message box line of the transcript that holds `text` (up to its flags), "" without one.
std::string BoxWith(const std::string& out, const std::string& text) {
  for (size_t at = out.find("[box] "); at != std::string::npos; at = out.find("[box] ", at + 1)) {
    const std::string line = out.substr(at, out.find(" (flags ", at) - at);
    if (line.find(text) != std::string::npos) return line;
  }
  return "";
}

// A function another user holds is refused in a box of one title, whichever gate refused it: the
// voucher generation's and the voucher lines' task gate (CA0618, CA0619) and the configured cost
// input's function gate (CA0314) alike, in each language.
TEST_F(PortalLocks, EveryLockRefusalOfAFunctionHasOneTitle) {
  ASSERT_EQ(Wait(Start("made", "demo", "start\n", -1, true), "made", 60s).exit, 0);
  const struct {
    const char* login;
    const char* title;
    const char* held;
  } languages[] = {{"#! --lang zh-CN\n", "[box] \"标准成本   \" ", "正被用户 demo"},
                   {"#! --lang en-US\n", "[box] \"Standard Cost\" ", "is in use by user demo"}};
  const struct {
    const char* lock;
    const char* menu;
  } held[] = {{"CA0602", "CA0618"}, {"CA0601", "CA0619"}, {"CA0314", "CA0314"}};
  for (const auto& l : languages)
    for (const auto& h : held) {
      SCOPED_TRACE(std::string(l.login) + h.menu);
      Db().Execute("delete from kitosystem..ua_task");
      Db().Execute(std::string("insert into kitosystem..ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, "
                               "iProcessId) values ('001', 2026, '") +
                   h.lock + "', 'CA', 'demo', 'PC-LIVE#1', " + std::to_string(::getpid()) + ")");
      Ended refused = Run(std::string("title-") + h.menu, "cost", std::string(l.login) + "answer OK\nmenu " + h.menu + "\n");
      EXPECT_FALSE(refused.hung);
      const std::string box = BoxWith(refused.out, l.held);
      ASSERT_NE(box, "") << refused.out;
      EXPECT_EQ(box.rfind(l.title, 0), 0u) << box;
    }
  Db().Execute("delete from kitosystem..ua_task");
}

// The check report's tree as the portal shows it lists a run's group by its caption.
constexpr const char* kRollUpGroup = "    - 单位标准成本计算\n";
constexpr const char* kCalculationGroup = "    - 标准成本计算\n";

// The calculation (CA0411) and the roll-up (CA0410) in two portals of two users, under their own
// locks: each check keeps and counts its own findings, whichever runs first. January's roll-up
// check refuses on a finding of its own (a self-made item without a bill); the calculation, its
// check passed before the roll-up's or after it, succeeds as it does alone and records the month
// as calculated, and each user's check report lists that user's run alone.
TEST_F(PortalLocks, TheCalculationAndTheRollUpCountTheirOwnFindings) {
  Ended made = Wait(Start("made", "demo",
                          "sql update pl_CO_InitPost set isPosted = '1' where Item = 'MO'\n"
                          "sql insert into inventory (cInvCode, cInvName, bSelf) values ('Z901', N'无清单自制件', 1)\n",
                          -1, true),
                    "made", 60s);
  ASSERT_EQ(made.exit, 0) << made.out;
  const std::string calculate = "modal frmStCost {\nclick ChkCmd\nclick CmpCmd\nclick CancelCmd\n}\nmenu CA0411\n";
  const std::string report = "menu CA0413\nshow frmReport\nclose frmReport\n";
  const std::string rollUpCheck =
      "modal frmUnitStCost { answer OK; click ChkCmd; click CancelCmd }\nmenu CA0410\n" + report;
  const std::string calcOk = "select cast(bCalOk as int) from pl_co_caloption where iPeriod = 1";
  const std::string rollUpFinding = "select count(*) from pl_co_ErrDetails where iErrorCode = 2";

  // Alone: the calculation's verdict, which neither order below may change.
  const Ended alone = Run("alone", "demo", "answer OK\nanswer OK\n" + calculate + report);
  ASSERT_EQ(alone.exit, 0) << alone.out;
  const std::string verdict = BoxWith(alone.out, "计算成功！");
  ASSERT_NE(verdict, "") << alone.out;
  ASSERT_NE(verdict.find("个警告"), std::string::npos) << verdict;
  ASSERT_EQ(Scalar(calcOk), "1");
  const auto findings = Rows("select e.iErrorCode, count(*) from pl_co_ErrDetails e join pl_co_Error_Hint h on "
                             "h.iErrorCode = e.iErrorCode where h.cMenu = 'STCAL' group by e.iErrorCode");
  ASSERT_FALSE(findings.empty());
  EXPECT_NE(alone.out.find(kCalculationGroup), std::string::npos) << alone.out;

  auto rolledUpCheckRefused = [&](const Ended& b) {
    EXPECT_EQ(b.exit, 0) << b.out;
    EXPECT_NE(BoxWith(b.out, "检查不通过"), "") << b.out;
    EXPECT_NE(b.out.find("自制存货没有物料清单"), std::string::npos) << b.out;
    EXPECT_NE(b.out.find(kRollUpGroup), std::string::npos) << b.out;
    EXPECT_EQ(b.out.find(kCalculationGroup), std::string::npos) << b.out;
  };
  auto calculated = [&](const Ended& a) {
    EXPECT_FALSE(a.hung);
    EXPECT_NE(BoxWith(a.out, "检查通过,符合计算条件。"), "") << a.out;
    EXPECT_EQ(BoxWith(a.out, "计算成功！"), verdict) << a.out;
    EXPECT_EQ(BoxWith(a.out, "计算失败"), "") << a.out;
    EXPECT_EQ(Scalar(calcOk), "1");
    // Its report lists the calculation's findings, not the roll-up user's.
    EXPECT_NE(a.out.find(kCalculationGroup), std::string::npos) << a.out;
    EXPECT_EQ(a.out.find(kRollUpGroup), std::string::npos) << a.out;
    EXPECT_EQ(a.out.find("自制存货没有物料清单"), std::string::npos) << a.out;
    // Both runs' findings are stored side by side.
    EXPECT_EQ(Rows("select e.iErrorCode, count(*) from pl_co_ErrDetails e join pl_co_Error_Hint h on "
                   "h.iErrorCode = e.iErrorCode where h.cMenu = 'STCAL' group by e.iErrorCode"),
              findings);
    EXPECT_EQ(Scalar(rollUpFinding), "1");
  };

  {
    SCOPED_TRACE("the roll-up checks while the calculation waits at its check's box");
    Terminal a = StartAtTerminal("a1", "demo");
    a.Type(calculate);
    ASSERT_TRUE(WaitForOutput("a1", "answer (")) << spawn::ReadAll(dir_ / "a1.out");
    rolledUpCheckRefused(Run("b1", "cost", rollUpCheck));
    a.Type("OK\n");
    ASSERT_TRUE(WaitForOutput("a1", "answer (", 2)) << spawn::ReadAll(dir_ / "a1.out");
    a.Type("OK\n" + report + "quit\n");
    a.EndInput();
    calculated(Wait(a.pid, "a1"));
  }
  {
    SCOPED_TRACE("the roll-up's check refused before the calculation checks");
    rolledUpCheckRefused(Run("b2", "cost", rollUpCheck));
    calculated(Run("a2", "demo", "answer OK\nanswer OK\n" + calculate + report));
  }
  EXPECT_EQ(Rows("select cTaskCode from kitosystem..ua_task"), std::vector<std::string>{});
}

// February's roll-up waits at its question while another user's calculation check is refused
// (January not closed), or after that refusal: either way the roll-up counts its own findings and
// writes its version, 202602001, then 202602002.
TEST_F(PortalLocks, TheRollUpIsNotStoppedByTheCalculationsFindings) {
  const char* date = "2026-02-26";
  Ended made = Wait(Start("made", "demo", "sql update pl_CO_InitPost set isPosted = '1' where Item = 'MO'\n", -1,
                          true, date),
                    "made", 60s);
  ASSERT_EQ(made.exit, 0) << made.out;
  const std::string rollUp = "modal frmUnitStCost {\nclick ChkCmd\nset EditVersionDesc 二月版本\nclick CmpCmd\n"
                             "click CancelCmd\n}\nmenu CA0410\n";
  const std::string calcCheck = "modal frmStCost { answer OK; click ChkCmd; click CancelCmd }\nmenu CA0411\n";
  auto calcCheckRefused = [&](const Ended& b) {
    EXPECT_EQ(b.exit, 0) << b.out;
    EXPECT_NE(BoxWith(b.out, "检查不通过"), "") << b.out;
    EXPECT_NE(BoxWith(b.out, "1月尚未结账"), "") << b.out;
  };
  auto rolledUp = [&](const Ended& a, const std::vector<std::string>& versions) {
    EXPECT_FALSE(a.hung);
    EXPECT_EQ(BoxWith(a.out, "计算出错"), "") << a.out;
    EXPECT_EQ(Rows("select CoVersion from pl_CO_CoVersion where CoVersion like '202602%' order by CoVersion"),
              versions);
    EXPECT_EQ(Scalar("select count(*) from pl_co_ErrDetails where iErrorCode = 1032"), "1");
  };
  {
    SCOPED_TRACE("the calculation checks while the roll-up waits at its question");
    Terminal a = StartAtTerminal("a1", "demo", date);
    a.Type(rollUp);
    ASSERT_TRUE(WaitForOutput("a1", "answer (")) << spawn::ReadAll(dir_ / "a1.out");
    a.Type("OK\n");
    ASSERT_TRUE(WaitForOutput("a1", "answer (", 2)) << spawn::ReadAll(dir_ / "a1.out");
    calcCheckRefused(Wait(Start("b1", "cost", calcCheck, -1, false, date), "b1"));
    a.Type("Yes\n");
    ASSERT_TRUE(WaitForOutput("a1", "answer (", 3)) << spawn::ReadAll(dir_ / "a1.out");
    a.Type("OK\nquit\n");
    a.EndInput();
    rolledUp(Wait(a.pid, "a1"), {"202602001"});
  }
  {
    SCOPED_TRACE("the calculation's check refused before the roll-up checks");
    calcCheckRefused(Wait(Start("b2", "cost", calcCheck, -1, false, date), "b2"));
    rolledUp(Wait(Start("a2", "demo", "answer OK\nanswer Yes\nanswer OK\n" + rollUp, -1, false, date), "a2"),
             {"202602001", "202602002"});
  }
}

// A portal killed (SIGKILL, or SIGTERM) with a row typed into CA0390 and the opening balances in
// their edit: the next start of the same user tells, once, that the ended session held both
// functions (by menu code and caption) and that what was typed there is lost. It is told whether
// the rows were still there or another user's opening of CA0390 had cleared them meanwhile; the
// other user is told nothing of it, and a session that quit leaves nothing to tell.
TEST_F(PortalLocks, TheNextStartTellsWhatAKilledSessionHeld) {
  ASSERT_EQ(Wait(Start("made", "demo", "start\n", -1, true), "made", 60s).exit, 0);
  const std::string told = "未经退出就结束了，当时打开着：CA0390 委外材料耗用表、CA0155 建账期初余额。"
                           "在这些功能中输入而未保存的内容已丢失。";
  const struct {
    int signal;
    bool otherUserFirst;  // another user opens CA0390 before the same user starts again
  } cases[] = {{SIGKILL, false}, {SIGTERM, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal == SIGKILL ? "SIGKILL" : "SIGTERM");
    const std::string tag = "held" + std::to_string(c.signal);
    Terminal terminal = StartAtTerminal(tag, "demo");
    terminal.Type("filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\ncell sgdData 2 6 160\n"
                  "filter CA[__]ca_query_initleft\nmenu CA0155\ntoolbar CTBCtrl1 refresh1\ntoolbar CTBCtrl1 Modi\n"
                  "cell SuperGridVouch 8 9 12\n");
    ASSERT_TRUE(WaitForOutput(tag, "caportal> ", 9)) << spawn::ReadAll(dir_ / (tag + ".out"));
    const std::string pid = std::to_string(terminal.pid);
    EXPECT_EQ(Rows("select cTaskCode from kitosystem..ua_task where iProcessId = " + pid + " order by cTaskCode"),
              (std::vector<std::string>{"CA01551", "CA0390"}));
    ::kill(terminal.pid, c.signal);
    ::waitpid(terminal.pid, nullptr, 0);
    std::erase(running_, terminal.pid);
    terminal.EndInput();

    if (c.otherUserFirst) {
      Ended other = Run(tag + "-cost", "cost", "filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\nclose\n");
      EXPECT_EQ(other.exit, 0) << other.out;
      EXPECT_EQ(other.out.find("[notice]"), std::string::npos) << other.out;
      EXPECT_EQ(Scalar("select count(*) from kitosystem..ua_task"), "0");
    }
    Ended again = Run(tag + "-again", "demo", "start\n");
    EXPECT_EQ(again.exit, 0) << again.out;
    EXPECT_NE(again.out.find("[notice] demo -> 您在计算机 " + com::HostName() + " 上的会话（进程 " + pid + "）" + told),
              std::string::npos)
        << again.out;
    // Lost indeed: neither the materials' 160 nor the kits' 12 was stored.
    EXPECT_EQ(Scalar("select iOutQua from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001"), "150");
    EXPECT_EQ(Scalar("select OnLineQuan from pl_CO_CalResult where iPeriod = 0 and iRealCOID = 8"), "8");
    EXPECT_EQ(Scalar("select count(*) from kitosystem..ua_task"), "0");
    // Told once.
    Ended third = Run(tag + "-third", "demo", "start\n");
    EXPECT_EQ(third.out.find("[notice]"), std::string::npos) << third.out;
  }
  // A session that quits over an open function leaves nothing for the next start to tell.
  Ended quit = Run("quit", "demo", "filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\nquit\n");
  EXPECT_EQ(quit.exit, 0) << quit.out;
  EXPECT_EQ(Scalar("select count(*) from kitosystem..ua_task"), "0");
  Ended after = Run("after-quit", "demo", "start\n");
  EXPECT_EQ(after.out.find("[notice]"), std::string::npos) << after.out;
}

// The company's lock rows, listed and freed by hand (caportal --locks, --free-lock): rows of
// another computer and rows that name no process, which nothing else frees, go once shown; a row
// of a process of this computer that still runs (this test's own) is refused and stays; a row of a
// process that ended is listed as such and may go too, and so is one whose process id now names
// another process (this test's own id under an earlier start). Function rows (F) and record rows
// (R) alike; an id that names no row, the empty one too, is refused.
TEST_F(PortalLocks, LockRowsAreListedAndFreedByHand) {
  ASSERT_EQ(Wait(Start("made", "demo", "start\n", -1, true), "made", 60s).exit, 0);
  // A process of this computer that has ended: a child reaped.
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string host = com::HostName(), self = std::to_string(::getpid()), ended = std::to_string(gone);
  Db().Execute("delete from kitosystem..ua_task");
  Db().Execute("delete from CA_control");
  Db().Execute("insert into kitosystem..ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, iProcessId, "
               "dStart) values ('001', 2026, 'CA0390', 'CA', 'cost', 'PC-OTHER#1', 4242, '2026-03-01 08:00:00'), "
               "('001', 2026, 'CA0314', 'CA', 'demo', 'PC-OLD#2', NULL, NULL), "
               "('001', 2026, 'CA0311', 'CA', 'demo', '" + host + "#1', " + self + ", '2026-03-02 09:30:00'), "
               "('001', 2026, 'CA0155', 'CA', 'demo', '" + host + "#3', " + ended + ", '2026-03-03 10:00:00')");
  // The test's own process id under an earlier start: a session that ended, whose id is used again.
  Db().Execute("insert into kitosystem..ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, iProcessId, "
               "cProcessTag, dStart) values ('001', 2026, 'CA0620', 'CA', 'cost', '" + host + "#5', " + self + ", '" +
               EarlierRun() + "', '2026-03-04 11:00:00')");
  Db().Execute("insert into CA_control (csource, cID, cuser, ccomputer, cHost, iProcessId, cProcessTag) values "
               "('sheet', '57', 'cost', 'PC-OTHER', 'other-host', 77, 'x'), "
               "('auto', NULL, 'demo', 'PC-OLD', NULL, NULL, NULL), "
               "('edit', 'V1', 'demo', 'PC-LIVE', '" + host + "', " + self + ", '" + com::ProcessTag(::getpid()) + "')");
  auto rowid = [&](const std::string& sql) { return Scalar(sql); };
  const std::string other = "F" + rowid("select rowid from kitosystem..ua_task where cTaskCode = 'CA0390'");
  const std::string none = "F" + rowid("select rowid from kitosystem..ua_task where cTaskCode = 'CA0314'");
  const std::string live = "F" + rowid("select rowid from kitosystem..ua_task where cTaskCode = 'CA0311'");
  const std::string dead = "F" + rowid("select rowid from kitosystem..ua_task where cTaskCode = 'CA0155'");
  const std::string reused = "F" + rowid("select rowid from kitosystem..ua_task where cTaskCode = 'CA0620'");
  const std::string sheet = "R" + rowid("select rowid from CA_control where csource = 'sheet'");
  const std::string autoRow = "R" + rowid("select rowid from CA_control where csource = 'auto'");
  const std::string edit = "R" + rowid("select rowid from CA_control where csource = 'edit'");
  reader_.Close();

  auto tool = [&](const std::string& tag, std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", Company().string()});
    Ended e = Wait(spawn::Start(CAPORTAL, dir_, args, tag), tag);
    return e;
  };
  // Each row on its line: its id, kind, what it holds, whose, where, its process and since when.
  Ended listed = tool("list", {"--locks"});
  EXPECT_EQ(listed.exit, 0) << listed.out;
  auto line = [&](const std::string& out, const std::string& id) {
    for (size_t at = out.find("\n" + id + " "); at != std::string::npos;)
      return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    return std::string();
  };
  const struct {
    std::string id;
    std::vector<std::string> says;
  } rows[] = {
      {other, {"function", "CA0390 (2026)", "cost", "PC-OTHER", "4242 (another computer's)", "2026-03-01 08:00:00"}},
      {none, {"function", "CA0314 (2026)", "demo", "PC-OLD", "(no process named)", " -"}},
      {live, {"function", "CA0311 (2026)", host, self + " (running)", "2026-03-02 09:30:00"}},
      {dead, {"function", "CA0155 (2026)", host, ended + " (ended)"}},
      {reused, {"function", "CA0620 (2026)", "cost", host, self + " (ended)", "2026-03-04 11:00:00"}},
      {sheet, {"record", "sheet 57", "cost", "PC-OTHER", "77 (another computer's)"}},
      {autoRow, {"record", "auto", "demo", "PC-OLD", "(no process named)"}},
      {edit, {"record", "edit V1", "PC-LIVE", self + " (running)", "20"}},
  };
  EXPECT_NE(listed.out.find("Lock rows of the company in " + Company().string() + ": 8"), std::string::npos) << listed.out;
  for (const auto& r : rows) {
    const std::string l = line(listed.out, r.id);
    for (const auto& s : r.says) EXPECT_NE(l.find(s), std::string::npos) << r.id << ": " << s << "\n" << listed.out;
  }

  // Freed once shown: another computer's, none named, an ended one; the running ones refused.
  const struct {
    std::string id;
    int exit;
    std::string says;
  } frees[] = {
      {other, 0, "freed: " + other},
      {none, 0, "freed: " + none},
      {dead, 0, "freed: " + dead},
      {reused, 0, "freed: " + reused},
      {sheet, 0, "freed: " + sheet},
      {autoRow, 0, "freed: " + autoRow},
      {live, 1, "is held by process " + self + " of this computer, which still runs"},
      {edit, 1, "is held by process " + self + " of this computer, which still runs"},
      {other, 1, "there is no lock row " + other},
      {"X1", 1, "\"X1\" names no lock row"},
      // An empty id is a bad id too, never a session started instead.
      {"", 1, "\"\" names no lock row"},
  };
  for (const auto& f : frees) {
    SCOPED_TRACE(f.id);
    Ended e = tool("free-" + f.id, {"--free-lock", f.id});
    EXPECT_FALSE(e.hung) << e.out;
    EXPECT_EQ(e.exit, f.exit) << e.out;
    EXPECT_EQ(e.out.find("start-up"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find(f.says), std::string::npos) << e.out;
    if (f.exit == 0) {
      EXPECT_NE(e.out.find(line(listed.out, f.id)), std::string::npos) << "the row is shown\n" << e.out;
    }
  }
  EXPECT_EQ(Rows("select cTaskCode, iProcessId from kitosystem..ua_task"), std::vector<std::string>{"CA0311|" + self});
  EXPECT_EQ(Rows("select csource, cID from CA_control"), std::vector<std::string>{"edit|V1"});
  // The option goes alone with the company.
  Ended mixed = tool("mixed", {"--locks", "--script", "x.cas"});
  EXPECT_EQ(mixed.exit, 2) << mixed.out;
  EXPECT_NE(mixed.out.find("go alone with --db"), std::string::npos) << mixed.out;
}

// A function row left by a session that ended, whose process id now names another process that
// runs (this test's own id, the row of an earlier start of it): it holds nothing. Its own user
// opens the function and is told, once, what the ended session held; another user opens it too.
TEST_F(PortalLocks, AFunctionRowWhoseProcessIdNamesAnotherProcessHoldsNothing) {
  ASSERT_EQ(Wait(Start("made", "demo", "start\n", -1, true), "made", 60s).exit, 0);
  const std::string host = com::HostName(), self = std::to_string(::getpid());
  auto leave = [&](const char* user) {
    Db().Execute("insert into kitosystem..ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, iProcessId, "
                 "cProcessTag, iPeriod, dStart) values ('001', 2026, 'CA0390', 'CA', '" + std::string(user) + "', '" +
                 host + "#1', " + self + ", '" + EarlierRun() + "', 1, '2026-01-31 09:00:00')");
  };
  const std::string open = "filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\nforms\nclose\n";
  const std::string told = "[notice] demo -> 您在计算机 " + host + " 上的会话（进程 " + self +
                           "）未经退出就结束了，当时打开着：CA0390 委外材料耗用表。在这些功能中输入而未保存的内容已丢失。";
  for (const char* user : {"demo", "cost"}) {
    SCOPED_TRACE(user);
    leave("demo");
    Ended opened = Run(std::string("opened-") + user, user, open);
    EXPECT_EQ(opened.exit, 0) << opened.out;
    EXPECT_EQ(opened.out.find("请等该用户退出此功能后再打开"), std::string::npos) << opened.out;
    EXPECT_NE(opened.out.find("frmOmBSW"), std::string::npos) << opened.out;
    // Only its own user is told, whether the row was still there or another user's gate cleared it.
    EXPECT_EQ(opened.out.find("[notice]") != std::string::npos, std::string(user) == "demo") << opened.out;
    if (std::string(user) == "cost") {
      Ended again = Run("again", "demo", "start\n");
      EXPECT_NE(again.out.find(told), std::string::npos) << again.out;
    } else {
      EXPECT_NE(opened.out.find(told), std::string::npos) << opened.out;
    }
    EXPECT_EQ(Scalar("select count(*) from kitosystem..ua_task"), "0");
    Ended once = Run("once", "demo", "start\n");
    EXPECT_EQ(once.out.find("[notice]"), std::string::npos) << once.out;
  }
}

// The generation form of a user open on another computer (a row of its own, whose process this
// computer cannot judge): a second one is refused saying who and where, and how the row is listed
// and freed when that computer can no longer close it, in each language; freed as the refusal
// says, the form opens.
TEST_F(PortalLocks, ASecondGenerationFormSaysWhereTheFirstIsAndHowToFreeIt) {
  ASSERT_EQ(Wait(Start("made", "demo", "start\n", -1, true), "made", 60s).exit, 0);
  Db().Execute("insert into CA_control (csource, cuser, ccomputer, cHost, iProcessId, cProcessTag) values "
               "('auto', 'demo', 'OTHER-PC', 'other-host', 4242, 'x')");
  const std::string row = "R" + Scalar("select rowid from CA_control where csource = 'auto'");
  const struct {
    const char* login;
    std::vector<std::string> says;
  } languages[] = {
      {"#! --lang zh-CN\n",
       {"您（用户 demo）已在计算机 OTHER-PC 上打开了生成凭证窗口！", "caportal --locks",
        "caportal --free-lock " + row + " 释放这一行"}},
      {"#! --lang zh-TW\n",
       {"您（使用者 demo）已在電腦 OTHER-PC 上打開了生成憑證窗口！", "caportal --locks",
        "caportal --free-lock " + row + " 釋放這一列"}},
      {"#! --lang en-US\n",
       {"You (user demo) already have the voucher generation window open on computer OTHER-PC.", "caportal --locks",
        "caportal --free-lock " + row + " frees this one"}},
  };
  for (const auto& l : languages) {
    SCOPED_TRACE(l.login);
    Ended refused = Run("refused", "demo", std::string(l.login) + "answer OK\nfilter *\nmenu CA0618\nforms\n");
    EXPECT_EQ(refused.exit, 0) << refused.out;
    for (const auto& said : l.says) EXPECT_NE(refused.out.find(said), std::string::npos) << said << "\n" << refused.out;
    EXPECT_NE(refused.out.find("(no open forms)"), std::string::npos) << refused.out;
  }
  reader_.Close();
  Ended freed = Wait(spawn::Start(CAPORTAL, dir_, {"--db", Company().string(), "--free-lock", row}, "free"), "free");
  EXPECT_EQ(freed.exit, 0) << freed.out;
  EXPECT_NE(freed.out.find("freed: " + row), std::string::npos) << freed.out;
  Ended opened = Run("opened", "demo", "answer OK\nfilter *\nmenu CA0618\nforms\nclose\n");
  EXPECT_EQ(opened.exit, 0) << opened.out;
  EXPECT_NE(opened.out.find("frmvocre"), std::string::npos) << opened.out;
  EXPECT_EQ(Scalar("select count(*) from CA_control"), "0");
}

// A portal killed with functions open, and what its user's next start says of each, named by its
// code and caption: the generation form whose mode choices were clicked (stored as they were
// clicked); the month-end close killed at a box before it stored anything, or at its last box,
// January stored as closed (the lines the generation re-opens into March set aside first: the
// voucher check covers the login period); the choice of the cost accounting system (a function no menu has, by
// its window's caption), with what was typed there lost. Each is told once.
TEST_F(PortalLocks, TheNextStartSaysWhatIsTrueOfEachFunctionAKilledSessionHeld) {
  const char* date = "2026-03-15";
  ASSERT_EQ(Wait(Start("made", "demo",
                       "filter CA[__]ca_query_initleft\nmenu CA0155\ntoolbar CTBCtrl1 refresh1\nanswer Yes\n"
                       "toolbar CTBCtrl1 Post\nclose FrmStCostInit\n",
                       -1, true),
                 "made", 60s)
                .exit,
            0);
  // The close of January up to its reconciliation page, given the account or not.
  const std::string toReconciliation =
      "modal frmchout {\nclick Command3\nclick Command1\nclick Command3\nclick Command1\n";
  const std::string host = com::HostName();
  const struct {
    const char* name;
    std::string typed;     // at the terminal, up to the box it is killed at
    size_t boxes;          // the boxes asked by then
    std::string held;      // the functions named
    std::string truth;     // what is true of them
  } rounds[] = {
      {"the close killed before it stored anything",
       "filter *\nmenu CA0618\nOK\ngoto SGD1 1 1\nrowsel SGD1 2\ntoolbar KITOToolbar1 delete\nclose frmvocre\n" +
           toReconciliation + "click Command3\nclick Command3\n}\nmenu CA0615\n",
       2, "CA0615 月末处理",
       "CA0615 月末处理：结账和取消结账都只会整个保存或整个不保存；现在还没有结账的月份。"},
      {"the generation's mode choices, then the close killed at its last box",
       "filter *\nmenu CA0618\nmodal frmsc {\nclick Option1\nclick Check2\nclick Command2\n}\n"
       "toolbar KITOToolbar1 setup\n" +
           toReconciliation + "set Text1 5001\nclick Command3\nclick Command3\n}\nmenu CA0615\n",
       1, "CA0618 自动生成凭证、CA0615 月末处理",
       "CA0618 自动生成凭证：结束之前在生成方式中点选的选项已经保存；没有在总账中保存的凭证，其凭证行会在下次打开自动生成凭证"
       "或定义凭证时退回。CA0615 月末处理：结账和取消结账都只会整个保存或整个不保存；现在最后结账的月份是 1 月。"},
      {"the choice of the cost accounting system at its box",
       "modal frmHSMethodSetup {\nclick radMethodSetup(1)\nclick cmdOK\n}\nhsmethod\n", 1, "CA0180 成本核算体系选择",
       "在这些功能中输入而未保存的内容已丢失。"},
  };
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.name);
    const std::string tag = "held" + std::to_string(&r - rounds);
    Terminal t = StartAtTerminal(tag, "demo", date);
    t.Type(r.typed);
    ASSERT_TRUE(WaitForOutput(tag, "answer (", r.boxes)) << spawn::ReadAll(dir_ / (tag + ".out"));
    ::kill(t.pid, SIGKILL);
    ::waitpid(t.pid, nullptr, 0);
    std::erase(running_, t.pid);
    t.EndInput();
    const Ended again = Run("again", "demo", "start\n");
    EXPECT_EQ(again.exit, 0) << again.out;
    EXPECT_NE(again.out.find("[notice] demo -> 您在计算机 " + host + " 上的会话（进程 " + std::to_string(t.pid) +
                             "）未经退出就结束了，当时打开着：" + r.held + "。" + r.truth + "\n"),
              std::string::npos)
        << again.out;
    const Ended once = Run("once", "demo", "start\n");
    EXPECT_EQ(once.out.find("[notice]"), std::string::npos) << once.out;
  }
  // As the notices said: the merge box's click stored, January closed.
  EXPECT_EQ(Scalar("select cValue from accinformation where csysid = 'ca' and cID = '8512'"), "1");
  EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1"), std::vector<std::string>{"1"});
}

// Two users on one month's calculation, its check report, the base version, the voucher lines
// and the close: a run never mixes what another user changes under it, and what it keeps stands on
// what it read.
class CalculationSessions : public PortalLocks {
 protected:
  // January's check and calculation at a terminal: the boxes are answered as they come.
  static constexpr const char* kCalculate = "modal frmStCost {\nclick ChkCmd\nclick CmpCmd\nclick CancelCmd\n}\nmenu CA0411\n";
  // The same from a script, both boxes answered OK.
  static std::string Calculate() { return std::string("answer OK\nanswer OK\n") + kCalculate; }
  // The check report and the dialog's status, as a user reads them.
  static constexpr const char* kReport = "menu CA0413\nshow frmReport\nclose frmReport\n"
                                         "modal frmStCost {\nshow\nclick CancelCmd\n}\nmenu CA0411\n";
  // January's 202601002 made the base version in the version window (CA0412).
  static constexpr const char* kChangeVersion =
      "modal frmVersionManage {\ndblclick SuperGridVouch 2 1\nclick VerChangeCmd\nclick Command1\n}\nmenu CA0412\n";
  // The period's lines a run replaces, their results and status; and the findings by code and set.
  static constexpr const char* kLines = "select count(*), sum(iamo) from pl_CO_CA_SPDf where iPeriod = 1";
  static constexpr const char* kStatus = "select sVersion, cast(bCalOk as int) from pl_co_caloption where iPeriod = 1";
  static constexpr const char* kFindings =
      "select iErrorCode, count(*), isnull(iKeptPeriod, 0) from pl_co_ErrDetails group by iErrorCode, iKeptPeriod "
      "order by iErrorCode";

  bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  // A running calculation holds the gate's lock of a run, taken before it writes anything.
  bool Running() { return Scalar("select count(*) from kitosystem..ua_task where cTaskCode = 'CA041101'") == "1"; }
  db::ConnectionPtr Account() {
    return db::OpenConnection("Provider=SQLOLEDB;Data Source=" + Company().string() +
                              ";Initial Catalog=cadata_001;User ID=sa");
  }
  // Another session holds the account database's write lock (a run's transaction is open).
  bool WriteHeld() {
    auto probe = Account();
    probe->SetBusyTimeout(0);
    const com::ErrInfo e = com::Try([&] { probe->LockTable("pl_CO_CalResult"); });
    return e && e.Number == db::kErrTableInUse;
  }
  // The calculation of terminal `t` (its check's box on screen) let go and held at the start of its
  // run: the test's own write transaction keeps the run from beginning until the gate shows it
  // running, and the portal is stopped there. The run goes on once it is continued.
  void RunStoppedAtItsStart(Terminal& t, const std::string& tag) {
    auto writer = Account();
    writer->BeginTrans(db::TransactionMode::Write);
    t.Type("OK\n");
    EXPECT_TRUE(WaitUntil([&] { return Running(); })) << spawn::ReadAll(dir_ / (tag + ".out"));
    EXPECT_TRUE(spawn::Stop(t.pid));
    writer->RollbackTrans();
  }
  // Terminal `t`'s calculation let go from its check's box, and left stopped inside its
  // transaction, past the locks of the month's pending lines. A run of the demo's month is short:
  // seen from outside as it runs, it could open and commit between two looks. So it goes on a
  // millisecond at a time and is stopped while the test looks. False when it ended in one of those
  // (its next box is out) before it was seen there.
  bool RunPastItsLineLocks(Terminal& t, const std::string& tag, const std::string& user) {
    t.Type(kCalculate);
    if (!WaitForOutput(tag, "answer (")) {
      ADD_FAILURE() << spawn::ReadAll(dir_ / (tag + ".out"));
      return false;
    }
    RunStoppedAtItsStart(t, tag);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
      // The month's pending lines are held by one lock on January as a whole.
      if (Scalar("select count(*) from CA_control where csource = 'sheet' and cID = 'period 1' and cuser = " +
                 SqlText(user)) == "1" &&
          WriteHeld())
        return true;
      if (WaitForOutput(tag, "answer (", 2, 0s)) return false;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the run was never seen inside its transaction\n" << spawn::ReadAll(dir_ / (tag + ".out"));
        return false;
      }
      ::kill(t.pid, SIGCONT);
      std::this_thread::sleep_for(1ms);
      if (!spawn::Stop(t.pid)) {
        ADD_FAILURE() << "the portal ended\n" << spawn::ReadAll(dir_ / (tag + ".out"));
        return false;
      }
    }
  }
  // Terminal `t`'s run, stopped inside its transaction, let go a moment after another session's write
  // began (which then waits for the run), and finished: what it printed.
  Ended FinishStoppedRun(Terminal& t, const std::string& tag) {
    std::this_thread::sleep_for(300ms);
    ::kill(t.pid, SIGCONT);
    EXPECT_TRUE(WaitForOutput(tag, "answer (", 2)) << spawn::ReadAll(dir_ / (tag + ".out"));
    return Finish(t, tag, "OK\n");
  }
  static std::string SqlText(const std::string& text) { return "'" + text + "'"; }
  // Where `show frmvofin` prints the voucher line form.
  static constexpr const char* kLineFormShown = "== 定义凭证 (frmvofin)";
  // Another user stores CA0390's quantity of January's castings sent to the contractor (150 as
  // the month's issues give it), an input the calculation read.
  void StoreOmQuantity(const std::string& tag, const char* quantity) {
    const Ended e = Run(tag, "cost",
                        std::string("filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\ncell sgdData 2 6 ") + quantity +
                            "\ntoolbar CTBCtrl1 refresh\nclose frmOmBSW\n");
    EXPECT_EQ(e.exit, 0) << e.out;
    EXPECT_EQ(Scalar("select iOutQua from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001"), quantity);
  }
  // The demo company before inventory accounting accounted January: a change of the base version
  // is allowed in the month.
  void PrepareForAVersionChange() {
    const Ended made = Wait(Start("made", "demo",
                                  "sql update pl_CO_InitPost set isPosted = '1' where Item = 'MO'\n"
                                  "sql delete from IA_Subsidiary where iMonth = 1\n",
                                  -1, true),
                            "made", 60s);
    ASSERT_EQ(made.exit, 0) << made.out;
  }
  // The first opening of a voucher window re-opens the demo's reversed voucher and says so.
  void OpenedOnce() { ASSERT_EQ(Run("opened", "demo", "answer OK\nfilter *\nmenu CA0618\nclose\n").exit, 0); }
  // A terminal's session ended by its last answers.
  Ended Finish(Terminal& t, const std::string& tag, const std::string& typed) {
    t.Type(typed + "quit\n");
    t.EndInput();
    return Wait(t.pid, tag);
  }
};

// January calculated with its seven warnings. A re-check and a run refused over another user's
// edit, then a re-check and a run whose portal is killed halfway: the findings of the results the
// month keeps stay, and the next user's check report lists them while the dialog says calculated.
TEST_F(CalculationSessions, TheMonthsFindingsOutliveARefusedOrKilledRun) {
  Prepare();
  OpenedOnce();
  const std::vector<std::string> kept{"1019|6|1", "1023|1|1"};
  ASSERT_EQ(Rows(kFindings), kept);
  // The run's own lines (the sales line S-1 is the editor's).
  const std::string ownLines =
      "select ID, iamo from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and cSBVCode is null order by ID";
  auto lines = Rows(ownLines);
  const std::string resultRows = "select ID, fInvQuanDifE from pl_CO_CalResult where iPeriod = 1 order by ID";
  auto results = Rows(resultRows);
  auto readsKept = [&](const Ended& e) {
    EXPECT_NE(e.out.find("          生产订单材料耗用异常\n"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("          委外订单加工费异常\n"), std::string::npos) << e.out;
    EXPECT_TRUE(ShowsCalculationStatus(e.out, "计算成功")) << e.out;
  };
  {
    SCOPED_TRACE("a re-check, then a run refused over another user's edit");
    Terminal editor = EditingSalesLine("editor");
    const Ended a = Run("refused", "cost", Calculate() + kReport);
    EXPECT_EQ(a.exit, 0) << a.out;
    EXPECT_NE(BoxWith(a.out, "检查通过,符合计算条件。"), "") << a.out;
    EXPECT_NE(BoxWith(a.out, "没有删除任何一行"), "") << a.out;
    readsKept(a);
    EXPECT_EQ(Rows(kFindings), kept);
    EXPECT_EQ(Finish(editor, "editor", "yes\nclose\n").exit, 0);
  }
  {
    SCOPED_TRACE("a re-check, then a run killed halfway");
    // The run under way: its gate lock taken, the month's lines locked, then its transaction open.
    // When the run ended within one of its slices before it was seen inside its transaction (its
    // results stored), the kill fell after it, and the round is played again on what it stored.
    bool killedInside = false;
    pid_t killedPid = 0;
    for (int round = 1; round <= 5 && !killedInside; ++round) {
      const std::string tag = "killed" + std::to_string(round);
      Terminal a = StartAtTerminal(tag, "cost");
      killedInside = RunPastItsLineLocks(a, tag, "cost") && Rows(resultRows) == results;
      killedPid = a.pid;
      ::kill(a.pid, SIGKILL);
      const Ended killed = Wait(a.pid, tag);
      EXPECT_EQ(killed.exit, 128 + SIGKILL);
      if (!killedInside) {
        results = Rows(resultRows);
        lines = Rows(ownLines);
        continue;
      }
      EXPECT_EQ(BoxWith(killed.out, "计算成功！"), "") << killed.out;
      EXPECT_EQ(Rows(kFindings), kept);
      EXPECT_EQ(Rows(resultRows), results);
    }
    EXPECT_TRUE(killedInside) << "every run ended before it was killed";
    const Ended next = Run("next", "demo", kReport);
    EXPECT_EQ(next.exit, 0) << next.out;
    readsKept(next);
    // The killed run's user is told that it kept nothing, and the month as it stands.
    const Ended told = Run("told", "cost", "start\n");
    EXPECT_NE(told.out.find("（进程 " + std::to_string(killedPid) +
                            "）未经退出就结束了，当时打开着：CA0411 标准成本计算。CA0411 标准成本计算：计算在中途结束，没有"
                            "保存任何结果，1 月仍是计算之前的样子：已计算。\n"),
              std::string::npos)
        << told.out;
    EXPECT_EQ(next.out.find("[notice]"), std::string::npos) << next.out;
  }
  EXPECT_EQ(Rows(ownLines), lines);
}

// The base version 202601001 -> 202601002 in CA0412 beside a calculation of January in CA0411.
// While the run goes, the change is refused naming its holder, and the run stores version 1's
// figures (60 lines, 47,186.90); a change made while the calculation waits at its check's box
// refuses the run, naming both versions, and nothing of it is stored; checked again, the run
// stores version 2's (68 lines, 46,711.40). Never a result of both.
TEST_F(CalculationSessions, TheCalculationAndTheVersionChangeNeverInterleave) {
  ASSERT_NO_FATAL_FAILURE(PrepareForAVersionChange());
  const std::string base = "select CoVersion from pl_CO_CoVersion where DefaultVer = '1'";
  Terminal b = StartAtTerminal("b", "cost");
  ASSERT_TRUE(WaitForOutput("b", "caportal> ")) << spawn::ReadAll(dir_ / "b.out");
  {
    SCOPED_TRACE("the change while the run goes");
    Terminal a = StartAtTerminal("a1", "demo");
    a.Type(kCalculate);
    ASSERT_TRUE(WaitForOutput("a1", "answer (")) << spawn::ReadAll(dir_ / "a1.out");
    RunStoppedAtItsStart(a, "a1");
    b.Type(kChangeVersion);
    ASSERT_TRUE(WaitForOutput("b", "answer (")) << spawn::ReadAll(dir_ / "b.out");
    b.Type("OK\n");
    ASSERT_TRUE(WaitForOutput("b", "caportal> ", 3)) << spawn::ReadAll(dir_ / "b.out");
    const std::string refusal = BoxWith(spawn::ReadAll(dir_ / "b.out"), "成本计算正在进行");
    ASSERT_NE(refusal, "") << spawn::ReadAll(dir_ / "b.out");
    EXPECT_NE(refusal.find("功能 CA0411 正被用户 demo（演示）在 "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("计算结束之前不能变更基础核算版本"), std::string::npos) << refusal;
    EXPECT_EQ(Scalar(base), "202601001");
    ::kill(a.pid, SIGCONT);
    ASSERT_TRUE(WaitForOutput("a1", "answer (", 2)) << spawn::ReadAll(dir_ / "a1.out");
    const Ended done = Finish(a, "a1", "OK\n");
    EXPECT_NE(BoxWith(done.out, "计算成功！"), "") << done.out;
    EXPECT_EQ(Rows(kLines), std::vector<std::string>{"60|47186.9"});
    EXPECT_EQ(Rows(kStatus), std::vector<std::string>{"202601001|1"});
  }
  {
    SCOPED_TRACE("the change while the calculation waits at its check's box");
    Terminal a = StartAtTerminal("a2", "demo");
    a.Type(kCalculate);
    ASSERT_TRUE(WaitForOutput("a2", "answer (")) << spawn::ReadAll(dir_ / "a2.out");
    b.Type(kChangeVersion);
    ASSERT_TRUE(WaitForOutput("b", "answer (", 2)) << spawn::ReadAll(dir_ / "b.out");
    b.Type("Yes\n");
    ASSERT_TRUE(WaitForOutput("b", "answer (", 3)) << spawn::ReadAll(dir_ / "b.out");
    b.Type("OK\n");
    ASSERT_TRUE(WaitForOutput("b", "caportal> ", 5)) << spawn::ReadAll(dir_ / "b.out");
    EXPECT_NE(BoxWith(spawn::ReadAll(dir_ / "b.out"), "变更基础核算版本完成!"), "");
    EXPECT_EQ(Scalar(base), "202601002");
    a.Type("OK\n");
    ASSERT_TRUE(WaitForOutput("a2", "answer (", 2)) << spawn::ReadAll(dir_ / "a2.out");
    const Ended refused = Finish(a, "a2", "OK\n");
    EXPECT_NE(BoxWith(refused.out, "检查之后基础核算版本已由 202601001 变更为 202601002：本次计算没有进行。请重新检查后再计算。"),
              "")
        << refused.out;
    EXPECT_EQ(Rows(kLines), std::vector<std::string>{"60|47186.9"});
    EXPECT_EQ(Rows(kStatus), std::vector<std::string>{"202601001|1"});
  }
  {
    SCOPED_TRACE("checked again after the change");
    const Ended a = Run("a3", "demo", Calculate());
    EXPECT_EQ(a.exit, 0) << a.out;
    EXPECT_EQ(Rows(kLines), std::vector<std::string>{"68|46711.4"});
    EXPECT_EQ(Rows(kStatus), std::vector<std::string>{"202601002|1"});
  }
  EXPECT_EQ(Finish(b, "b", "").exit, 0);
  EXPECT_EQ(Rows("select cTaskCode from kitosystem..ua_task"), std::vector<std::string>{});
}

// A pending line of January in another user's edit (CA0619) when the calculation starts: the run is
// refused naming the line, its holder and where, and deletes nothing; the edit then stores, and the
// next run replaces the month's lines. The other order: the run holds the month's lines, and an
// edit that begins meanwhile is refused (the line held, or gone once the run has replaced it).
TEST_F(CalculationSessions, TheCalculationHonoursTheMonthsLineLocks) {
  Prepare();
  OpenedOnce();
  const std::string pending = "select ID, iamo from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 order by ID";
  const std::string status = "select iPeriod, sVersion, cast(bCalOk as int) from pl_co_caloption";
  {
    SCOPED_TRACE("the edit first");
    Terminal editor = EditingSalesLine("editor1");
    const auto before = Rows(pending);
    const auto calculated = Rows(status);
    const Ended run = Run("calc1", "cost", Calculate());
    EXPECT_EQ(run.exit, 0) << run.out;
    const std::string refusal = BoxWith(run.out, "没有删除任何一行");
    EXPECT_NE(refusal.find("1月有 1 行待生成凭证行正被其他用户在定义凭证（CA0619）或生成凭证（CA0618）中使用"),
              std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("结转销售成本差异 F001 77.00: 单据正被用户 demo 在 " + com::HostName() + " 上的定义凭证（CA0619）中使用"),
              std::string::npos)
        << refusal;
    EXPECT_EQ(Rows(pending), before);
    EXPECT_EQ(Rows(status), calculated);
    // Only the editor's lock is left: the run gave back all it had taken.
    EXPECT_EQ(Rows("select cuser from CA_control"), std::vector<std::string>{"demo"});
    EXPECT_EQ(Finish(editor, "editor1", "yes\nclose\n").exit, 0);
    EXPECT_EQ(Rows("select iamo from pl_CO_CA_SPDf where cSBVCode = 'S-1'"), std::vector<std::string>{"55"});
    const Ended again = Run("calc2", "cost", Calculate());
    EXPECT_NE(BoxWith(again.out, "计算成功！"), "") << again.out;
    EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf where cSBVCode = 'S-1'"), std::vector<std::string>{"0"});
  }
  // What a run of January writes alone.
  const auto alone = Rows(kLines);
  {
    SCOPED_TRACE("the run first");
    Db().Execute("insert into pl_CO_CA_SPDf (cType, iPeriod, cSBVCode, iSBVSubSN, iOrder, AutoId, cInvCode, cRdCode, "
                 "iamo, cborsjtid, cledsjtid, ccomments, cZwVoucherType, bdel, bbuild) values (N'结转销售成本差异', 1, "
                 "'S-1', 1, 1, 11, 'F001', '201', 100.5, NULL, '1405', NULL, N'转', 0, 0)");
    Terminal editor = StartAtTerminal("editor2", "demo");
    editor.Type("menu CA0619\ntab SSTab1 6\n");
    ASSERT_TRUE(WaitForOutput("editor2", "caportal> ", 3)) << spawn::ReadAll(dir_ / "editor2.out");
    Terminal run = StartAtTerminal("calc3", "cost");
    ASSERT_TRUE(RunPastItsLineLocks(run, "calc3", "cost"));
    editor.Type("cell SGD7 1 7 66\n");
    const Ended calculated = FinishStoppedRun(run, "calc3");
    EXPECT_NE(BoxWith(calculated.out, "计算成功！"), "") << calculated.out;
    ASSERT_TRUE(WaitForOutput("editor2", "answer (")) << spawn::ReadAll(dir_ / "editor2.out");
    const Ended edited = Finish(editor, "editor2", "OK\nclose\n");
    const std::string out = edited.out;
    EXPECT_TRUE(BoxWith(out, "单据正被用户 cost 在 " + com::HostName() + " 上的标准成本计算（CA0411）中使用") != "" ||
                BoxWith(out, "已被删除") != "")
        << out;
    EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf where iamo = 66 or cSBVCode = 'S-1'"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows(kLines), alone);
  }
  EXPECT_EQ(Rows("select csource, cuser from CA_control"), std::vector<std::string>{});
}

// What another user does after January's calculation, while the close stands at its question.
// CA0390's data taken again with the figures it holds (new rows), CA0391 opened (a row of 0 for
// the object without a fee), the opening balances unposted and posted again: nothing the
// calculation read changed, and the close goes through.
TEST_F(CalculationSessions, WorkThatChangesNoFigureLeavesTheCloseStanding) {
  Prepare();
  // CA0390's data as taken from the issues (the ten castings sent for assembly besides machining's
  // 150), and January calculated on it.
  ASSERT_EQ(Run("taken", "cost", kTakeOutsourcedMaterial).exit, 0);
  ASSERT_EQ(Run("recalculated", "demo", Calculate()).exit, 0);
  OpenedOnce();
  ASSERT_EQ(Run("vouched", "cost", kGenerate).exit, 0);
  Terminal a = StartAtTerminal("close", "demo");
  a.Type(CloseWizard(true));
  ASSERT_TRUE(WaitForOutput("close", "answer (Yes/No)")) << spawn::ReadAll(dir_ / "close.out");
  const Ended b = Run("again", "cost",
                      std::string(kTakeOutsourcedMaterial) +
                          "filter CA[__]ca_query_ca0391 A.iperiod=1\nmenu CA0391\nclose frmOmPrcData\n");
  ASSERT_EQ(b.exit, 0) << b.out;
  EXPECT_EQ(Rows("select iRealCOID, iOutQua from pl_CO_OmBSW where iPeriod = 1 order by iRealCOID"),
            (std::vector<std::string>{"1001|150", "1002|10"}));
  // The opening balances unposted and posted again unchanged (by the account's supervisor).
  const Ended c = Run("reposted", "demo",
                      "filter CA[__]ca_query_initleft\nmenu CA0155\nanswer OK\ntoolbar CTBCtrl1 UnPost\n"
                      "answer Yes\ntoolbar CTBCtrl1 Post\nclose FrmStCostInit\n");
  ASSERT_EQ(c.exit, 0) << c.out;
  a.Type("yes\n");
  ASSERT_TRUE(WaitForOutput("close", "answer (", 2)) << spawn::ReadAll(dir_ / "close.out");
  const Ended e = Finish(a, "close", "OK\n");
  EXPECT_NE(BoxWith(e.out, "1 月已结账！"), "") << e.out;
  EXPECT_EQ(Scalar("select cast(bflag_ca as int) from gl_mend where iperiod = 1"), "1");
}

// What another user does after January's calculation (vouched), while the close stands at its
// question. Each changes figures the calculation read: the close refuses, naming the function, and
// the calculation dialog says the results are stale.
class ChangedBeforeTheClose : public CalculationSessions {
 protected:
  // January calculated and vouched, the close at a terminal up to its question, `other` done by
  // `user` in another session meanwhile, then the close answered. False when a step failed.
  bool CloseAfter(const std::string& other, const std::string& user = "cost") {
    Prepare();
    OpenedOnce();
    if (Run("vouched", "cost", kGenerate).exit != 0) return false;
    Terminal a = StartAtTerminal("close", "demo");
    a.Type(CloseWizard(true));
    if (!WaitForOutput("close", "answer (Yes/No)")) {
      ADD_FAILURE() << spawn::ReadAll(dir_ / "close.out");
      return false;
    }
    const Ended b = Run("other", user, other);
    EXPECT_EQ(b.exit, 0) << b.out;
    a.Type("yes\n");
    if (!WaitForOutput("close", "answer (", 2)) {
      ADD_FAILURE() << spawn::ReadAll(dir_ / "close.out");
      return false;
    }
    closed_ = Finish(a, "close", "OK\n");
    return true;
  }
  // The close refused, naming `function`; the calculation dialog says it changed.
  void ExpectRefusedFor(const std::string& function) {
    EXPECT_NE(BoxWith(closed_.out, function + "（1月）的数据在成本计算之后已修改：请重新计算（CA0411）后再结账。"), "")
        << closed_.out;
    EXPECT_EQ(BoxWith(closed_.out, "1 月已结账！"), "") << closed_.out;
    EXPECT_EQ(Scalar("select cast(bflag_ca as int) from gl_mend where iperiod = 1"), "0");
    const Ended status = Run("status", "demo", kCalculationStatus);
    EXPECT_TRUE(ShowsCalculationStatus(status.out, StaleStatus(function)))
        << status.out;
  }
  Ended closed_;
};

// An incremental roll-up of the base version (CA0410): the end cover S005 takes 0.6 kg of plate
// from 20 January (the bills are another module's), and its unit cost and its users' change.
TEST_F(ChangedBeforeTheClose, AnotherUsersRollUp) {
  ASSERT_TRUE(CloseAfter(
      "sql insert into bom_bom (BomId, BomType, Version, VersionDesc, VersionEffDate, VersionEndDate, RelsDate, Status, "
      "CreateUser) values (9, 1, '2.0', N'加厚', '2026-01-20', '2099-12-31', '2026-01-20', 3, 'demo')\n"
      "sql insert into bom_parent (BomId, ParentId) select 9, PartId from bas_part where InvCode = 'S005'\n"
      "sql insert into bom_opcomponent (BomId, SortSeq, OpSeq, ComponentId, EffBegDate, EffEndDate, BaseQtyN, BaseQtyD, "
      "CompScrap, WIPType, cWhCode) select 9, case InvCode when 'M002' then 10 else 20 end, '0010', PartId, "
      "'2026-01-20', '2099-12-31', case InvCode when 'M002' then 0.6 else 0.2 end, 1, 0, 3, '01' from bas_part "
      "where InvCode in ('M002', 'M004')\n"
      "modal frmUnitStCost {\nanswer OK\nclick ChkCmd\nanswer Yes\nanswer Yes\nanswer OK 增量计算完成!\n"
      "click CmpAddCmd\nclick CancelCmd\n}\nmenu CA0410\n"));
  ExpectRefusedFor("CA0410");
}

// An account setting (CA010901): machining's consumables (item 03) from variable to fixed overhead.
TEST_F(ChangedBeforeTheClose, AnotherUsersAccountSetting) {
  ASSERT_TRUE(CloseAfter("menu CA010901\nkey 119\ncell Grid0 5 2 510101\nanswer OK 保存成功!\nkey 117\nclose frmKMSet\n"));
  EXPECT_EQ(Scalar("select cCode from pl_CO_CA_CostCDCode where cDeptID = '05' and cAmoID = '03'"), "510101");
  ExpectRefusedFor("CA010901");
}

// The options (CA010101): of the dispatch types counted as material use only 领料出库 is kept.
TEST_F(ChangedBeforeTheClose, AnotherUsersOptions) {
  ASSERT_TRUE(CloseAfter("modal frmProperty {\nclick Command1\ntab sstbProp 1\nclick cmdOperate(3)\n"
                         "set lstOutType 领料出库\nclick cmdOperate(0)\nclick cmdOk\n}\nmenu CA010101\n"));
  ExpectRefusedFor("CA010101");
}

// The opening balances (CA0155) unposted (only the account's supervisor may: a session of its own),
// edited (ten of December's kits still in process) and posted again.
TEST_F(ChangedBeforeTheClose, AnotherUsersOpeningBalances) {
  ASSERT_TRUE(CloseAfter("filter CA[__]ca_query_initleft\nmenu CA0155\nanswer OK\ntoolbar CTBCtrl1 UnPost\n"
                         "toolbar CTBCtrl1 Modi\ncell SuperGridVouch 1 9 10\ntoolbar CTBCtrl1 Save\n"
                         "answer Yes\ntoolbar CTBCtrl1 Post\nclose FrmStCostInit\n",
                         "demo"));
  EXPECT_EQ(Scalar("select OnLineQuan from pl_CO_CalResult where iPeriod = 0 and iRealCOID = 8"), "10");
  ExpectRefusedFor("CA0155");
}

// The base version changed in CA0412 by another user after January was calculated in the old one:
// the calculation dialog says the results are stale, naming the change and inventory accounting
// (the change's cost adjustment enters its books); calculated again, they stand.
TEST_F(CalculationSessions, AnotherUsersVersionChangeMakesTheCalculationStale) {
  ASSERT_NO_FATAL_FAILURE(PrepareForAVersionChange());
  const Ended a = Run("a", "demo", Calculate());
  ASSERT_EQ(a.exit, 0) << a.out;
  ASSERT_EQ(Rows(kStatus), std::vector<std::string>{"202601001|1"});
  const Ended b = Run("b", "cost", std::string("answer Yes\nanswer OK 变更基础核算版本完成!\n") + kChangeVersion);
  ASSERT_EQ(b.exit, 0) << b.out;
  const std::string status = kCalculationStatus;
  const Ended stale = Run("stale", "demo", status);
  EXPECT_TRUE(ShowsCalculationStatus(stale.out, StaleStatus("CA0412, 存货核算")))
      << stale.out;
  ASSERT_EQ(Run("again", "demo", Calculate()).exit, 0);
  EXPECT_EQ(Rows(kStatus), std::vector<std::string>{"202601002|1"});
  const Ended fresh = Run("fresh", "demo", status);
  EXPECT_TRUE(ShowsCalculationStatus(fresh.out, "计算成功")) << fresh.out;
}

// January calculated and vouched; CA0390's quantity 150 stored as 190 by another user. Stored while
// the close waits at its question (its module check passed), the close refuses where it writes;
// stored before, the module check refuses and the calculation dialog says the result is stale;
// stored back as 150, January closes.
TEST_F(CalculationSessions, TheCloseRefusesACalculationItsInputsNoLongerMatch) {
  Prepare();
  OpenedOnce();
  ASSERT_EQ(Run("vouched", "cost", kGenerate).exit, 0);
  const std::string closed = "select cast(bflag_ca as int) from gl_mend where iperiod = 1";
  const std::string stale = "CA0390（1月）的数据在成本计算之后已修改：请重新计算（CA0411）后再结账。";
  {
    SCOPED_TRACE("stored while the close stood at its question");
    Terminal a = StartAtTerminal("close1", "demo");
    a.Type(CloseWizard(true));
    ASSERT_TRUE(WaitForOutput("close1", "answer (Yes/No)")) << spawn::ReadAll(dir_ / "close1.out");
    StoreOmQuantity("store1", "190");
    a.Type("yes\n");
    ASSERT_TRUE(WaitForOutput("close1", "answer (", 2)) << spawn::ReadAll(dir_ / "close1.out");
    const Ended e = Finish(a, "close1", "OK\n");
    EXPECT_NE(BoxWith(e.out, stale), "") << e.out;
    EXPECT_EQ(BoxWith(e.out, "1 月已结账！"), "") << e.out;
    EXPECT_EQ(Scalar(closed), "0");
  }
  {
    SCOPED_TRACE("stored before the close");
    const Ended e = Run("close2", "demo",
                        "modal frmchout {\nclick Command3\nshow\nclick Command2\n}\nmenu CA0615\n"
                        "modal frmStCost {\nshow\nclick CancelCmd\n}\nmenu CA0411\n");
    EXPECT_EQ(e.exit, 0) << e.out;
    EXPECT_NE(e.out.find(stale), std::string::npos) << e.out;
    EXPECT_TRUE(ShowsCalculationStatus(e.out, StaleStatus("CA0390"))) << e.out;
    EXPECT_EQ(Scalar(closed), "0");
  }
  {
    SCOPED_TRACE("stored back as it was");
    StoreOmQuantity("store3", "150");
    const Ended e = Run("close3", "demo", "answer Yes\nanswer OK 1 月已结账！\n" + CloseWizard(false));
    EXPECT_EQ(e.exit, 0) << e.out;
    EXPECT_EQ(Scalar(closed), "1");
  }
}

// January calculated; CA0390's quantity stored as 190 by another user, so that the calculation no
// longer stands on its inputs. The voucher run refuses where it writes, naming the input and to
// calculate again, and writes nothing; stored while the ledger's window of a run waits, the
// window's save is refused in the same words and nothing is kept; stored back as 150, the run
// makes and saves its voucher.
TEST_F(CalculationSessions, TheVoucherRunAndItsSaveRefuseACalculationItsInputsNoLongerMatch) {
  Prepare();
  OpenedOnce();
  const std::string vouchers =
      "select count(distinct coutno_id) from GL_accvouch where coutsysname = N'CA' and iflag is null";
  const std::string taken = "select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and (bbuild = 1 or copernum is not null)";
  const std::string made = Scalar(vouchers);
  ASSERT_EQ(Scalar(taken), "0");
  const std::string stale = "1月的成本计算之后，CA0390 的数据已修改，凭证行已不是该月现在的计算结果";
  auto nothingKept = [&] {
    EXPECT_EQ(Scalar(vouchers), made);
    EXPECT_EQ(Scalar(taken), "0");
    EXPECT_EQ(Scalar("select count(*) from CA_GenRun"), "0");
    for (const std::string& table : Rows("select name from sqlite_master where name like 'GL_CAInterface_%'"))
      EXPECT_EQ(Scalar("select count(*) from " + table), "0") << table;
  };
  {
    SCOPED_TRACE("stored before the run");
    StoreOmQuantity("store1", "190");
    const Ended run = Run("run1", "demo",
                          "filter *\nmenu CA0618\nanswer OK\ntoolbar KITOToolbar1 deselall\nanswer OK\n"
                          "toolbar KITOToolbar1 vouch\nclose\n");
    EXPECT_EQ(run.exit, 0) << run.out;
    EXPECT_NE(BoxWith(run.out, stale + "：凭证没有生成，什么也没有写入。请先重新计算1月（CA0411），再生成凭证。"), "")
        << run.out;
    nothingKept();
  }
  {
    SCOPED_TRACE("stored while the ledger's window waits");
    StoreOmQuantity("store2", "150");
    const auto maker = StartInPage("maker", "demo");
    std::string page;
    for (const char* line : {"menu CA0618", "filter *", "toolbar KITOToolbar1 deselall", "toolbar KITOToolbar1 vouch"})
      page = Do(maker, line);
    ASSERT_EQ(webportal::Waiting(page), "voucher") << page;
    StoreOmQuantity("store3", "190");
    page = webportal::Command(maker, "pick voucher CA0602 *");
    EXPECT_EQ(webportal::Waiting(page), "msgbox") << page;
    EXPECT_NE(page.find("没有保存：" + stale + "。凭证没有记入总账，它的凭证行恢复为生成之前的样子。请先重新计算1月（CA0411），再生成凭证。"),
              std::string::npos)
        << page;
    // The voucher as the ledger's window numbered it.
    EXPECT_TRUE(std::regex_search(page, std::regex("凭证 [^ <]+-[0-9]{4} 没有保存："))) << page;
    Do(maker, "answer OK");
    Do(maker, "close");
    nothingKept();
  }
  {
    SCOPED_TRACE("stored back as it was");
    StoreOmQuantity("store4", "150");
    const Ended run = Run("run2", "demo", kGenerate);
    EXPECT_EQ(run.exit, 0) << run.out;
    EXPECT_EQ(std::stoi(Scalar(vouchers)), std::stoi(made) + 1);
    EXPECT_NE(Scalar(taken), "0");
  }
  EXPECT_EQ(Unbalanced(), std::vector<std::string>{});
}

// January calculated and vouched, its sales cost line left incomplete (no voucher takes it). The
// close honours the month's line locks: an edit of that line held open in the voucher line form
// refuses it, naming the line and its holder, and the edit then stores. An edit begun after the
// close, in a grid read before it, is refused in words naming the month and that it was closed
// meanwhile, and the cell shows what is stored.
TEST_F(CalculationSessions, AClosedMonthsLinesStayAsTheCloseLeftThem) {
  Prepare();
  OpenedOnce();
  ASSERT_EQ(Run("vouched", "cost", kGenerate).exit, 0);
  const std::string closed = "select cast(bflag_ca as int) from gl_mend where iperiod = 1";
  const std::string line = "select iamo from pl_CO_CA_SPDf where cSBVCode = 'S-1'";
  // The close by another user, Yes to closing without the incomplete line; a refused close is then
  // cancelled.
  auto close = [](bool refused) { return "answer Yes\nanswer OK\n" + CloseWizard(refused); };
  {
    SCOPED_TRACE("an edit held open over the close");
    Terminal editor = EditingSalesLine("editor1");
    const Ended refused = Run("close1", "cost", close(true));
    EXPECT_EQ(refused.exit, 0) << refused.out;
    const std::string refusal = BoxWith(refused.out, "月末结账没有进行");
    EXPECT_NE(refusal.find("1月有 1 行待生成凭证行正被其他用户在定义凭证（CA0619）或生成凭证（CA0618）中使用"),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refusal.find("结转销售成本差异 F001 77.00: 单据正被用户 demo 在 " + com::HostName() +
                           " 上的定义凭证（CA0619）中使用"),
              std::string::npos)
        << refusal;
    EXPECT_EQ(BoxWith(refused.out, "1 月已结账！"), "") << refused.out;
    EXPECT_EQ(Scalar(closed), "0");
    EXPECT_EQ(Finish(editor, "editor1", "yes\nclose\n").exit, 0);
    EXPECT_EQ(Scalar(line), "55");
  }
  {
    SCOPED_TRACE("an edit begun after the close, in a grid read before it");
    Terminal editor = StartAtTerminal("editor2", "demo");
    editor.Type("menu CA0619\ntab SSTab1 6\n");
    ASSERT_TRUE(WaitForOutput("editor2", "caportal> ", 3)) << spawn::ReadAll(dir_ / "editor2.out");
    const Ended closing = Run("close2", "cost", close(false));
    EXPECT_NE(BoxWith(closing.out, "1 月已结账！"), "") << closing.out;
    EXPECT_EQ(Scalar(closed), "1");
    editor.Type("cell SGD7 1 7 1400\n");
    ASSERT_TRUE(WaitForOutput("editor2", "answer (")) << spawn::ReadAll(dir_ / "editor2.out");
    const Ended edited = Finish(editor, "editor2", "OK\nshow frmvofin\nclose\n");
    EXPECT_NE(BoxWith(edited.out, "1月已由其他用户结账（在本窗口读取凭证行之后）：修改没有保存，单元格显示的是保存的数据。"), "")
        << edited.out;
    EXPECT_EQ(Scalar(line), "55");
    const std::string shown = edited.out.substr(edited.out.rfind(kLineFormShown));
    EXPECT_NE(shown.find(" 55.00 "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("1400"), std::string::npos) << shown;
  }
  EXPECT_EQ(Rows("select csource, cuser from CA_control"), std::vector<std::string>{});
}

// A stores 23,000 on a labour line of January in the voucher line form and keeps the form open. B
// recalculates the month: B's box names A's amount and what replaced it. A's grid says so the next
// time A uses it, a click, before any edit, and shows the month's lines as stored; so it does after
// B's voucher run (a key) and B's deletion of that voucher (the toolbar).
TEST_F(CalculationSessions, AnotherUsersCalculationRunOrDeletionIsToldToAnOpenLineForm) {
  Prepare();
  OpenedOnce();
  Terminal a = StartAtTerminal("a", "demo");
  a.Type("menu CA0619\ntab SSTab1 3\ncell SGD4 3 8 23000\n");
  ASSERT_TRUE(WaitForOutput("a", "caportal> ", 4)) << spawn::ReadAll(dir_ / "a.out");
  ASSERT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and iamo = 23000"), "1");

  const Ended b = Run("calc", "cost", Calculate());
  const std::string replaced = BoxWith(b.out, "本次计算替换了 1 行凭证行上用户手工保存的金额：");
  EXPECT_NE(replaced.find("结转本期发生人工费用 MO2026010001-2 S002 机加工车间：手工保存的 23000.00 换成了计算的 "
                          "3845.45（上次计算为 3845.45）"),
            std::string::npos)
      << b.out;
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and iamo = 23000"), "0");

  const struct {
    const char* name;
    std::string other;  // B's work
    const char* use;    // A's next use of the form
    const char* by;     // how A is told of B's work
  } uses[] = {
      {"a click after the calculation", "", "goto SGD4 3 8", "标准成本计算（CA0411）"},
      {"a key after the voucher run", kGenerate, "key 13", "自动生成凭证（CA0618）"},
      {"the toolbar after the deletion", std::string(kVoidPosted) + kDelete, "toolbar KITOToolbar1 Add",
       "凭证查询（CA0617）"},
  };
  size_t asked = 0, prompts = 4;
  for (const auto& u : uses) {
    SCOPED_TRACE(u.name);
    if (!u.other.empty()) {
      ASSERT_EQ(Run("other" + std::to_string(asked), "cost", u.other).exit, 0);
    }
    a.Type(std::string(u.use) + "\n");
    ASSERT_TRUE(WaitForOutput("a", "answer (", ++asked)) << spawn::ReadAll(dir_ / "a.out");
    a.Type("OK\nshow frmvofin\n");
    prompts += 2;
    ASSERT_TRUE(WaitForOutput("a", "caportal> ", prompts)) << spawn::ReadAll(dir_ / "a.out");
    const std::string out = spawn::ReadAll(dir_ / "a.out");
    EXPECT_NE(out.find(std::string("第 1 期的凭证行在本窗口读取之后，已被用户 cost 的") + u.by +
                       "改变：各页已重新读取，现在显示的是保存的数据。请核对后再修改。"),
              std::string::npos)
        << out;
    // The grid as stored: after the calculation its own labour lines of the machining shop (the
    // re-opened line it replaced gone), and their total.
    const std::string shown = out.substr(out.rfind(kLineFormShown));
    EXPECT_EQ(shown.find("23000"), std::string::npos) << shown;
    if (std::string(u.by).find("CA0411") != std::string::npos) {
      EXPECT_NE(shown.find("3845.45"), std::string::npos) << shown;
      EXPECT_NE(shown.find("23500.00"), std::string::npos) << shown;
    }
  }
  // Nothing was edited by the uses that were told.
  EXPECT_EQ(Finish(a, "a", "close\n").exit, 0);
  EXPECT_EQ(Rows("select csource, cuser from CA_control"), std::vector<std::string>{});
}

// February's calculation beside January's restore, as two accountants at once. January is
// calculated, vouched and closed; February's inputs are taken. The calculation reads which months
// are closed where it writes, and the restore gives no month back while a calculation runs: a
// restore between the check and the run refuses the run, naming who restored; a restore while the
// run goes is refused, naming who calculates. Either way the order the reducers of type A made in
// both months (cost object 5: 95 in January, 5 in February) keeps January's 95 in its history once
// January is closed again.
class MonthSessions : public CalculationSessions {
 protected:
  static constexpr const char* kFebruary = "2026-02-28";
  // January's close: the check's question about the incomplete lines answered Yes.
  static constexpr const char* kCloseJanuary =
      "answer Yes\nanswer OK 1 月已结账！\nmodal frmchout {\nclick Command3\nclick Command1\nclick Command3\n"
      "click Command1\nset Text1 5001\nclick Command3\nclick Command3\n}\nmenu CA0615\n";
  // The restore of the last closed month, confirmed; and the same refused in a box.
  static constexpr const char* kRestore =
      "modal frmoff {\nclick Command3\nclick Command3\nshow\nclick Command2\n}\nmenu CA0616\n";
  static constexpr const char* kRestoreRefused =
      "modal frmoff {\nclick Command3\nanswer OK\nclick Command3\nshow\nclick Command2\n}\nmenu CA0616\n";
  // Cost object 5's quantities, and what each month's calculation recorded it finished.
  static constexpr const char* kOrder = "select cPPid, iQua, ihisqua, icurqua, cast(bcompmark as int) from ca_pronb "
                                        "where cPPid = '5'";
  static constexpr const char* kFinished = "select iperiod, ifinqua from CA_AmoCt where cppid = '5' and cAmotype = '1' "
                                           "and isnull(cAmoID, '') = '' order by iperiod";
  static constexpr const char* kClosed = "select iperiod from gl_mend where bflag_ca = 1 order by iperiod";

  ::testing::AssertionResult JanuaryClosedFebruaryReady() {
    Prepare();
    OpenedOnce();
    const struct {
      const char* tag;
      const char* user;
      std::string script;
      const char* date;
    } steps[] = {{"vouched", "cost", kGenerate, kDate},
          {"closed", "demo", kCloseJanuary, kDate},
          // Inventory accounting closes February (its act in the suite); February's outsourced
          // cost objects, outsourced material, processing fee and work in process are taken.
          {"february", "demo",
           "sql update gl_mend set bflag_ia = 1 where iperiod = 2\n"
           "filter CA[__]ca_query_OmCaObj A.iperiod=2 cotype=委外成本对象\nmenu CA0115\ntoolbar CTBCtrl1 refresh\n"
           "close frmOmCaObj\n"
           "filter CA[__]pl_query_mabsw A.iperiod=2\nmenu CA0390\n"
           "modal frmGetOption { answer OK 执行完毕！; click cmdOK; click cmdCancel }\ntoolbar CTBCtrl1 getdata\n"
           "close frmOmBSW\n"
           "filter CA[__]ca_query_ca0391 A.iperiod=2\nmenu CA0391\n"
           "modal frmGetOption { answer OK 执行完毕！; click cmdOK; click cmdCancel }\ntoolbar CTBCtrl1 getdata\n"
           "close frmOmPrcData\n"
           "filter CA[__]ca_query_ed0311 A.iperiod=2\nmenu CA0311\n"
           "modal frmGetOption { answer OK 执行完毕！; click cmdOK; click cmdCancel }\ntoolbar CTBCtrl1 getdata\n"
           "close frmenmopnew\n",
           kFebruary}};
    for (const auto& step : steps) {
      const Ended e = Wait(Start(step.tag, step.user, step.script, -1, false, step.date), step.tag, 60s);
      if (e.exit != 0) return ::testing::AssertionFailure() << step.tag << "\n" << e.out;
    }
    if (Rows(kClosed) != std::vector<std::string>{"1"}) return ::testing::AssertionFailure() << "January is not closed";
    if (Rows(kOrder) != std::vector<std::string>{"5|100|95|0|0"})
      return ::testing::AssertionFailure() << "January's close carried " << Rows(kOrder).at(0);
    return ::testing::AssertionSuccess();
  }
  // February's calculation at terminal `t` (user demo), waiting at its check's box.
  Terminal CheckedFebruary(const std::string& tag) {
    Terminal t = StartAtTerminal(tag, "demo", kFebruary);
    t.Type(kCalculate);
    EXPECT_TRUE(WaitForOutput(tag, "answer (")) << spawn::ReadAll(dir_ / (tag + ".out"));
    EXPECT_NE(spawn::ReadAll(dir_ / (tag + ".out")).find("检查通过"), std::string::npos)
        << spawn::ReadAll(dir_ / (tag + ".out"));
    return t;
  }
  // January closed again by demo, and what cost object 5 then holds.
  void ClosedAgain(const std::vector<std::string>& order) {
    const Ended e = Run("again", "demo", kCloseJanuary);
    EXPECT_EQ(e.exit, 0) << e.out;
    EXPECT_EQ(Rows(kClosed), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows(kOrder), order);
  }
};

TEST_F(MonthSessions, ARestoreBetweenTheCheckAndTheRunRefusesTheRun) {
  ASSERT_TRUE(JanuaryClosedFebruaryReady());
  Terminal a = CheckedFebruary("a");
  const Ended restored = Wait(Start("restore", "cost", kRestore, -1, false, kFebruary), "restore");
  ASSERT_EQ(restored.exit, 0) << restored.out;
  EXPECT_NE(restored.out.find("恢复月初完成。"), std::string::npos) << restored.out;
  EXPECT_EQ(Rows(kClosed), std::vector<std::string>{});
  // The check's box answered, the question of the version's month too: the run is refused.
  a.Type("OK\n");
  ASSERT_TRUE(WaitForOutput("a", "answer (", 2)) << spawn::ReadAll(dir_ / "a.out");
  a.Type("Yes\n");
  ASSERT_TRUE(WaitForOutput("a", "answer (", 3)) << spawn::ReadAll(dir_ / "a.out");
  const Ended run = Finish(a, "a", "OK\n");
  EXPECT_NE(BoxWith(run.out, "检查之后，计算机 " + com::HostName() + " 上的用户 cost 已恢复 1 月（取消了该月的结账）：本次计算没有"
                             "进行，没有写入任何数据。请重新检查，按检查的结果处理后再计算。"),
            "")
      << run.out;
  EXPECT_EQ(Rows("select count(*) from pl_CO_CalResult where iPeriod = 2"), std::vector<std::string>{"0"});
  EXPECT_EQ(Rows("select count(*) from pl_co_caloption where iPeriod = 2"), std::vector<std::string>{"0"});
  // January's 95 come back into its history; nothing of February is current.
  ClosedAgain({"5|100|95|0|0"});
  EXPECT_EQ(Rows(kFinished), std::vector<std::string>{"1|95"});
}

TEST_F(MonthSessions, ARestoreWhileTheRunGoesIsRefused) {
  ASSERT_TRUE(JanuaryClosedFebruaryReady());
  Terminal a = CheckedFebruary("a");
  a.Type("OK\n");
  ASSERT_TRUE(WaitForOutput("a", "answer (", 2)) << spawn::ReadAll(dir_ / "a.out");
  // The run let go from the question and held at its start, its run's lock taken.
  {
    auto writer = Account();
    writer->BeginTrans(db::TransactionMode::Write);
    a.Type("Yes\n");
    EXPECT_TRUE(WaitUntil([&] { return Running(); })) << spawn::ReadAll(dir_ / "a.out");
    EXPECT_TRUE(spawn::Stop(a.pid));
    writer->RollbackTrans();
  }
  const Ended refused = Wait(Start("restore", "cost", kRestoreRefused, -1, false, kFebruary), "restore");
  EXPECT_EQ(refused.exit, 0) << refused.out;
  EXPECT_NE(BoxWith(refused.out, "成本计算正在进行：功能 CA0411 正被用户 demo（演示）在 " + com::HostName() +
                                     " 上使用。计算要读取各月的结账状态，计算结束之前不能恢复月初。本次恢复没有执行，没有写入"
                                     "任何数据。请在计算结束后再恢复。"),
            "")
      << refused.out;
  EXPECT_EQ(Rows(kClosed), std::vector<std::string>{"1"});
  ::kill(a.pid, SIGCONT);
  ASSERT_TRUE(WaitForOutput("a", "answer (", 3)) << spawn::ReadAll(dir_ / "a.out");
  const Ended run = Finish(a, "a", "OK\n");
  EXPECT_NE(BoxWith(run.out, "计算成功！"), "") << run.out;
  // February calculated on a closed January: its reducers' last five are current.
  EXPECT_EQ(Rows(kOrder), std::vector<std::string>{"5|100|95|5|0"});
  // Restored now, January gives its 95 back to the current quantity; closed again, it carries
  // them into the history once more, and February's five are current again.
  const Ended restored = Run("restore2", "cost", kRestore);
  EXPECT_NE(restored.out.find("恢复月初完成。"), std::string::npos) << restored.out;
  EXPECT_EQ(Rows(kOrder), std::vector<std::string>{"5|100|0|95|0"});
  ClosedAgain({"5|100|95|5|0"});
  EXPECT_EQ(Rows(kFinished), (std::vector<std::string>{"1|95", "2|5"}));
}

// One user stores a CA0390 quantity while another user's calculation of January runs: the save never
// lands inside the run. Its transaction waits for the run's; it stores after it, and the calculation
// dialog then says that CA0390 changed since (the close refuses such a result); or, should the run
// outlast the wait, the save is refused in words and the row shows what is stored. Either way the
// run's result is what it read.
TEST_F(CalculationSessions, ACostInputStoredWhileTheCalculationRunsLandsAfterIt) {
  Prepare();
  OpenedOnce();
  const std::string quantity = "select iOutQua from pl_CO_OmBSW where iPeriod = 1 and iRealCOID = 1001";
  ASSERT_EQ(Scalar(quantity), "150");
  Terminal input = StartAtTerminal("input", "demo");
  input.Type("filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\ncell sgdData 2 6 190\n");
  ASSERT_TRUE(WaitForOutput("input", "caportal> ", 4)) << spawn::ReadAll(dir_ / "input.out");
  Terminal run = StartAtTerminal("calc", "cost");
  ASSERT_TRUE(RunPastItsLineLocks(run, "calc", "cost"));
  input.Type("toolbar CTBCtrl1 refresh\nshow frmOmBSW\n");
  const Ended calculated = FinishStoppedRun(run, "calc");
  EXPECT_NE(BoxWith(calculated.out, "计算成功！"), "") << calculated.out;
  ASSERT_TRUE(WaitForOutput("input", "caportal> ", 6)) << spawn::ReadAll(dir_ / "input.out");
  const Ended stored = Finish(input, "input", "close frmOmBSW\n");
  EXPECT_EQ(stored.exit, 0) << stored.out;
  const Ended status = Run("status", "cost", kCalculationStatus);
  if (Scalar(quantity) == "190") {
    EXPECT_TRUE(ShowsCalculationStatus(status.out, StaleStatus("CA0390")))
        << status.out;
  } else {
    EXPECT_EQ(Scalar(quantity), "150");
    EXPECT_NE(BoxWith(stored.out, "行的修改没有保存，这一行已恢复为已保存的数据"), "") << stored.out;
    EXPECT_TRUE(ShowsCalculationStatus(status.out, "计算成功")) << status.out;
  }
}

// A's check of January passes and its box waits; B's voucher run (CA0618) makes a voucher of the
// month's lines meanwhile. A's run reads the month's vouchers where it writes: refused naming B's
// voucher, nothing stored, the lines as B's run left them. Run over them, the month's costs would
// be carried twice: once in B's voucher, once in the lines written again.
TEST_F(CalculationSessions, AVoucherRunBetweenTheCheckAndTheRunRefusesTheRun) {
  Prepare();
  OpenedOnce();
  const std::string lines =
      "select ID, iamo, cast(isnull(bbuild, 0) as int), isnull(copernum, '') from pl_CO_CA_SPDf where iPeriod = 1 "
      "order by ID";
  Terminal a = StartAtTerminal("a", "cost");
  a.Type(kCalculate);
  ASSERT_TRUE(WaitForOutput("a", "answer (")) << spawn::ReadAll(dir_ / "a.out");
  ASSERT_NE(spawn::ReadAll(dir_ / "a.out").find("检查通过,符合计算条件。"), std::string::npos) << spawn::ReadAll(dir_ / "a.out");
  const Ended b = Run("b", "demo", kGenerate);
  ASSERT_EQ(b.exit, 0) << b.out;
  const std::string runs =
      Scalar("select min(copernum) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 1 and copernum not like 'CA%'");
  ASSERT_NE(runs, "");
  // Named as the ledger names the voucher: its type and its four-digit number.
  const std::string named = Scalar(
      "select max(csign) + '-' + right('000' + cast(max(ino_id) as varchar(10)), 4) from GL_accvouch where "
      "coutsysname = N'CA' and coutno_id = N'" + runs + "' and isnull(coutsign, '') <> N'冲销凭证'");
  ASSERT_NE(named, "");
  const auto vouched = Rows(lines);
  const auto results = Rows(kStatus);
  a.Type("OK\n");
  ASSERT_TRUE(WaitForOutput("a", "answer (", 2)) << spawn::ReadAll(dir_ / "a.out");
  const Ended refused = Finish(a, "a", "OK\n");
  EXPECT_NE(BoxWith(refused.out, "检查之后，其他用户已用 1 月的凭证行生成了凭证（" + named + "）：本次计算没有进行"), "")
      << refused.out;
  EXPECT_EQ(BoxWith(refused.out, "计算成功！"), "") << refused.out;
  EXPECT_EQ(Rows(lines), vouched);
  EXPECT_EQ(Rows(kStatus), results);
  EXPECT_EQ(Unbalanced(), std::vector<std::string>{});
}

// January's opening balances unposted and nothing of January accounted in inventory, so that a
// full roll-up in January (the start period) makes its version the base. The post (CA0155) and
// that roll-up (CA0410) stand on each other: the balances are valued at the base. Each waits at its
// question while the other goes through; each then reads the other's work where it writes and is
// refused, writing nothing. B's post over A's new base, and A's new base over B's posted
// balances, would leave the balances posted at a base the month no longer has.
TEST_F(CalculationSessions, ThePostAndTheRollUpInTheStartPeriodNeverInterleave) {
  const Ended made = Wait(Start("made", "demo", "sql delete from IA_Subsidiary where iMonth = 1\n", -1, true), "made", 60s);
  ASSERT_EQ(made.exit, 0) << made.out;
  const std::string base = "select CoVersion from pl_CO_CoVersion where DefaultVer = '1'";
  const std::string posted = "select isPosted from pl_CO_InitPost where Item = 'MO'";
  const std::string versions = "select count(*) from pl_CO_CoVersion";
  // The full roll-up through its check to its question; scripted, its answers queued.
  const std::string rollUp = "modal frmUnitStCost {\nclick ChkCmd\nset EditVersionDesc 重算\nclick CmpCmd\n"
                             "click CancelCmd\n}\nmenu CA0410\n";
  const std::string post = "filter CA[__]ca_query_initleft\nmenu CA0155\ntoolbar CTBCtrl1 Post\n";
  {
    SCOPED_TRACE("the roll-up while the post's question waits");
    Terminal b = StartAtTerminal("b1", "demo");
    b.Type(post);
    ASSERT_TRUE(WaitForOutput("b1", "answer (")) << spawn::ReadAll(dir_ / "b1.out");
    const Ended a = Run("a1", "cost", "answer OK\nanswer Yes\nanswer OK\n" + rollUp);
    EXPECT_EQ(a.exit, 0) << a.out;
    EXPECT_NE(BoxWith(a.out, "计算完成"), "") << a.out;
    ASSERT_EQ(Scalar(base), "202601003");
    b.Type("Yes\n");
    ASSERT_TRUE(WaitForOutput("b1", "answer (", 2)) << spawn::ReadAll(dir_ / "b1.out");
    const Ended refused = Finish(b, "b1", "OK\nclose FrmStCostInit\n");
    EXPECT_NE(BoxWith(refused.out, "列出期初数据之后基础核算版本已由 202601001 变更为 202601003"), "") << refused.out;
    EXPECT_EQ(Scalar(posted), "0");
  }
  {
    SCOPED_TRACE("the post while the roll-up's question waits");
    const std::string before = Scalar(versions);
    Terminal a = StartAtTerminal("a2", "cost");
    a.Type("answer OK\n" + rollUp);
    ASSERT_TRUE(WaitForOutput("a2", "answer (")) << spawn::ReadAll(dir_ / "a2.out");
    const Ended b = Run("b2", "demo", "answer Yes\n" + post + "close FrmStCostInit\n");
    EXPECT_EQ(b.exit, 0) << b.out;
    ASSERT_EQ(Scalar(posted), "1") << b.out;
    a.Type("Yes\n");
    ASSERT_TRUE(WaitForOutput("a2", "answer (", 2)) << spawn::ReadAll(dir_ / "a2.out");
    const Ended refused = Finish(a, "a2", "OK\n");
    EXPECT_NE(BoxWith(refused.out, "计算出错,详细请查看检查报告！"), "") << refused.out;
    EXPECT_EQ(Scalar(base), "202601003");
    EXPECT_EQ(Scalar(versions), before);
  }
}

// February's roll-up recorded 202602001 early in February, January closed for costing. A's change of
// base to 202602001 (CA0412), or A's second full roll-up of February (CA0410), waits at its question
// while B restores January (CA0616). Each reads the month state where it writes: refused, naming
// B's restore, nothing written. A base changed or a version rolled up under a restore would stand
// on a state its check never saw.
TEST_F(CalculationSessions, AVersionChangeAndARollUpStandOnTheMonthsTheirWindowRead) {
  const char* date = "2026-02-26";
  const struct {
    const char* name;
    std::string typed;     // at A's terminal, up to the question
    std::string question;
    std::string refusal;   // the start of the refusal, after "计算机 <host> 上的用户 cost 已恢复 1 月"
  } cases[] = {
      {"the change of base version",
       "modal frmVersionManage {\ndblclick SuperGridVouch 3 1\nclick VerChangeCmd\nclick Command1\n}\nmenu CA0412\n",
       "是否将 [202602001] 变更为基础核算版本?", "基础核算版本没有变更，没有写入任何数据：检查之后，"},
      {"a second full roll-up of February",
       "modal frmUnitStCost {\nanswer OK\nclick ChkCmd\nset EditVersionDesc 重算\nclick CmpCmd\nclick CancelCmd\n}\n"
       "menu CA0410\n",
       "请确认是否开始计算?", "本窗口打开之后，"},
  };
  const std::string base = "select CoVersion from pl_CO_CoVersion where DefaultVer = '1'";
  const std::string written =
      "select (select count(*) from pl_CO_CoVersion), (select count(*) from CostJustVouch), "
      "(select count(*) from pl_CO_CoVerStDif), (select sum(iInvRCost) from inventory)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Ended made = Wait(
        Start("made", "demo",
              "sql delete from IA_Subsidiary where iMonth = 2\n"
              "sql update IA_Summary set iNum = iNum - iINum + iONum, iMoney = round(iMoney - iIMoney + iOMoney, 2), "
              "iDif = round(iDif - iIDif + iODif, 2), iINum = 0, iIMoney = 0, iONum = 0, iOMoney = 0, iIDif = 0, "
              "iODif = 0 where iMonth = 2\n"
              "modal frmUnitStCost {\nanswer OK\nclick ChkCmd\nset EditVersionDesc 二月版本\nanswer Yes\nanswer OK\n"
              "click CmpCmd\nclick CancelCmd\n}\nmenu CA0410\n",
              -1, true, date),
        "made", 60s);
    ASSERT_EQ(made.exit, 0) << made.out;
    ASSERT_EQ(Scalar("select count(*) from pl_CO_CoVersion where CoVersion = '202602001'"), "1") << made.out;
    // January closed for costing; the reversed demo voucher voided, so that no line re-opens.
    Db().Execute("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
    Db().Execute("update CA_cbsys set iEndMonth = 1, icalculate = 1");
    Db().Execute("update gl_mend set bflag_ca = case when iperiod = 1 then 1 else 0 end");
    Db().Execute("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
    const auto before = Rows(written);
    Terminal a = StartAtTerminal("a", "demo", date);
    a.Type(c.typed);
    ASSERT_TRUE(WaitForOutput("a", "answer (")) << spawn::ReadAll(dir_ / "a.out");
    ASSERT_NE(spawn::ReadAll(dir_ / "a.out").find(c.question), std::string::npos) << spawn::ReadAll(dir_ / "a.out");
    const Ended restored = Wait(Start("b", "cost", "modal frmoff { click Command3; click Command3; show; click Command2 }\n"
                                                   "menu CA0616\n", -1, false, date),
                                "b");
    ASSERT_EQ(restored.exit, 0) << restored.out;
    ASSERT_EQ(Rows("select icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{"0|0"});
    a.Type("Yes\n");
    ASSERT_TRUE(WaitForOutput("a", "answer (", 2)) << spawn::ReadAll(dir_ / "a.out");
    const Ended refused = Finish(a, "a", "OK\n");
    EXPECT_NE(BoxWith(refused.out, c.refusal + "计算机 " + com::HostName() + " 上的用户 cost 已恢复 1 月"), "")
        << refused.out;
    EXPECT_EQ(Scalar(base), "202601001");
    EXPECT_EQ(Rows(written), before);
  }
}

// January calculated and vouched by one user; another user then opens every cost-input function on
// January and closes it unchanged. Opening stores nothing (the processing fees list assembly's
// housings, which have no fee stored, at 0): the calculation stays current, the first user's
// calculation dialog says so, and January closes.
TEST_F(CalculationSessions, OpeningEveryCostInputAfterTheCalculationKeepsItCurrent) {
  Prepare();
  OpenedOnce();
  ASSERT_EQ(Run("vouched", "cost", kGenerate).exit, 0);
  const std::string fees = "select iRealCOID, fRelCost from pl_CO_OmCost where iPeriod = 1 order by iRealCOID";
  ASSERT_EQ(Rows(fees), std::vector<std::string>{"1001|9300"});
  const Ended opened = Run("opened", "cost",
                           "filter CA[__]ca_query_OmCaObj A.iperiod=1 cotype=委外成本对象\nmenu CA0115\nclose\n"
                           "menu CA0116\nclose\n"
                           "filter CA[__]ca_query_ed0311 A.iperiod=1\nmenu CA0311\nclose\n"
                           "filter CA[__]ca_query_ed0314 A.iperiod=1 distrtype=按计件工资分配\nmenu CA0314\nclose\n"
                           "filter CA[__]pl_query_mabsw A.iperiod=1\nmenu CA0390\nclose\n"
                           "filter CA[__]ca_query_ca0391 A.iperiod=1\nmenu CA0391\nshow\nclose\n");
  EXPECT_EQ(opened.exit, 0) << opened.out;
  EXPECT_NE(opened.out.find("| 06       | 装配车间   | OM2026010002 | 1    | S004     | 箱体     | 0.00    |"),
            std::string::npos)
      << opened.out;
  EXPECT_EQ(Rows(fees), std::vector<std::string>{"1001|9300"});
  const Ended e = Run("close", "demo",
                      "modal frmStCost {\nshow\nclick CancelCmd\n}\nmenu CA0411\n"
                      "answer Yes\nanswer OK 1 月已结账！\nmodal frmchout {\nclick Command3\nclick Command1\n"
                      "click Command3\nclick Command1\nset Text1 5001\nclick Command3\nclick Command3\n}\nmenu CA0615\n");
  EXPECT_EQ(e.exit, 0) << e.out;
  EXPECT_TRUE(ShowsCalculationStatus(e.out, "计算成功")) << e.out;
  EXPECT_EQ(e.out.find("在成本计算之后已修改"), std::string::npos) << e.out;
  EXPECT_EQ(Scalar("select cast(bflag_ca as int) from gl_mend where iperiod = 1"), "1");
}

// Two users at one computer: the ledger's interface table is the computer's, and a window one of
// them holds in the page waits there while the other works.
class SharedComputer : public PortalLocks {
 protected:
  // January calculated, its vouchers made (number 1) and posted; the sales cost line completed,
  // the one line left to make a voucher of.
  ::testing::AssertionResult PostTheFirstVoucher() {
    Prepare();
    Ended made = Run("first", "demo", std::string("answer OK\n") + kGenerate + kPost);
    if (made.exit != 0) return ::testing::AssertionFailure() << made.out;
    Db().Execute("update pl_CO_CA_SPDf set cborsjtid = '140401', ccomments = N'销售差异' where cSBVCode = 'S-1'");
    table_ = Scalar("select name from sqlite_master where name like 'GL_CAInterface_%'");
    if (table_.empty()) return ::testing::AssertionFailure() << "no interface table";
    return ::testing::AssertionSuccess();
  }
  std::string InTable(const std::string& number) {
    return Scalar("select count(*) from " + table_ + " where coutno_id = '" + number + "'");
  }
  std::string table_;
};

// One user holds the ledger's window of a generation run (CA0618) or of a reversal (CA0617) in the
// page; another user of the same computer reverses in CA0617 or makes vouchers in CA0618 meanwhile.
// Neither empties the other's rows from the computer's interface table; the other's window shows
// and saves its own voucher alone; the held window then saves its voucher and says so.
TEST_F(SharedComputer, EachLedgerWindowKeepsItsOwnVouchersWhileAnotherUserWorks) {
  const struct {
    const char* name;
    std::vector<std::string> hold;  // sent from the holder's page, its window left open
    const char* save;               // the holder's answer to its window
    std::string other;              // the other user's script
    const char* held;               // the holder's voucher: number and kind in the ledger
    const char* theirs;             // the other's
  } cases[] = {
      {"the holder makes a voucher, the other reverses",
       {"menu CA0618", "filter *", "toolbar KITOToolbar1 deselall", "toolbar KITOToolbar1 vouch"},
       "pick voucher CA0602 *", kReverse, "2|结转标准及差异", "1|冲销凭证"},
      {"the holder reverses, the other makes a voucher",
       {"menu CA0617", "goto SGD1 1 1", "toolbar KITOToolbar1 cx"}, "pick voucher CA0603 *", kGenerate,
       "1|冲销凭证", "2|结转标准及差异"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(PostTheFirstVoucher());
    const std::string held = std::string(c.held).substr(0, 1), theirs = std::string(c.theirs).substr(0, 1);
    const auto holder = StartInPage("holder", "demo");
    std::string page;
    for (const std::string& line : c.hold) page = Do(holder, line);
    ASSERT_EQ(webportal::Waiting(page), "voucher") << page;
    const std::string rows = InTable(held);
    ASSERT_NE(rows, "0");

    Ended other = Run("other", "cost", c.other);
    EXPECT_EQ(other.exit, 0) << other.out;
    // The other's window showed and saved its own voucher alone.
    EXPECT_NE(other.out.find(std::string("-> ") + theirs + "\n"), std::string::npos) << other.out;
    EXPECT_EQ(other.out.find("未保存"), std::string::npos) << other.out;
    EXPECT_EQ(InTable(held), rows);

    page = Do(holder, c.save);
    EXPECT_NE(page.find("凭证已保存到总账："), std::string::npos) << page;
    EXPECT_EQ(page.find("未保存"), std::string::npos) << page;
    for (const char* voucher : {c.held, c.theirs})
      EXPECT_EQ(Scalar("select count(*) > 0 from GL_accvouch where coutsysname = N'CA' and coutno_id + '|' + "
                       "coutsign = N'" + std::string(voucher) + "' and iflag is null"),
                "1")
          << voucher;
    EXPECT_EQ(Scalar("select count(*) from " + table_), "0");
    EXPECT_EQ(Unbalanced(), std::vector<std::string>{});
  }
}

// With CA0411 and CA0390 configured as excluding each other, one user holds one of them and another
// user opens the other, in both orders: the refusal names the function held, and its holder.
TEST_F(PortalLocks, AnExclusionRefusalNamesTheFunctionHeldAndItsHolder) {
  Ended made = Wait(Start("made", "demo", "sql update pl_CO_InitPost set isPosted = '1' where Item = 'MO'\n", -1, true),
                    "made", 60s);
  ASSERT_EQ(made.exit, 0) << made.out;
  Db().Execute("insert into kitosystem..ua_task_exclusive (cTaskCode, cExclusive) values ('CA0411', 'CA0390')");
  const struct {
    const char* held;
    std::string hold;     // typed at the holder's terminal; it then waits holding the function
    std::string waitFor;  // what shows that it does
    size_t times;
    const char* opened;
  } cases[] = {
      {"CA0390", "filter *\nmenu CA0390\n", "caportal> ", 3, "CA0411"},
      {"CA0411", "modal frmStCost {\nclick ChkCmd\n}\nmenu CA0411\n", "answer (", 1, "CA0390"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    const std::string tag = std::string("holder-") + c.held;
    Terminal holder = StartAtTerminal(tag, "demo");
    holder.Type(c.hold);
    ASSERT_TRUE(WaitForOutput(tag, c.waitFor, c.times)) << spawn::ReadAll(dir_ / (tag + ".out"));
    ASSERT_EQ(Scalar("select count(*) from kitosystem..ua_task where cTaskCode = '" + std::string(c.held) + "'"), "1");
    Ended refused = Run(std::string("refused-") + c.opened, "cost", std::string("menu ") + c.opened + "\nforms\n");
    EXPECT_FALSE(refused.hung);
    EXPECT_NE(refused.out.find(std::string("功能 ") + c.held + "（与 " + c.opened + " 互斥）正被用户 demo（演示）在 " +
                               com::HostName() + " 上使用。请等该用户退出此功能后再打开。"),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("(no open forms)"), std::string::npos) << refused.out;
    ::kill(holder.pid, SIGKILL);
    Wait(holder.pid, tag);
    holder.EndInput();
  }
}

}  // namespace
