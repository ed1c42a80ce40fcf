// The voucher generation (CA0618) with its ledger window open, in a real portal of its own (in a
// browser, driven over HTTP as the page drives it), beside other users' portals. A portal killed
// there (kill -9 or TERM) leaves its run kept, its lines numbered and claimed, its interface rows;
// whoever meets the run next gives it back as Cancel would and is told once. While the run's portal
// lives, the voucher line form (CA0619) of another user says who holds a line and where, and gives
// the true refusal; a line lock names the function and computer that hold it; the batch summary
// counts the lines a voucher being made keeps; an edit that meets lines built since the tab was
// shown loads the tab again and says how many left.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/process.h"
#include "platform/db/connection.h"
#include "support/january.h"
#include "support/rows.h"
#include "support/spawn.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kDate = "2026-01-31";
// January calculated; the demo's reversed voucher's lines back (the first opening of CA0618 says
// so, once).
const std::string kPrepare = std::string(testsupport::kCalculateJanuary) + "answer OK\nfilter *\nmenu CA0618\nclose\n";
// What the next one who meets an ended run is told (the run, its user and the lines are the text's
// own values).
constexpr const char* kGivenBack = "次凭证生成已经结束，它的凭证没有保存：其 ";
// A line form that read the lines before a run numbered or built them is told so at its next use.
constexpr const char* kChangedByRun =
    "第 1 期的凭证行在本窗口读取之后，已被用户 demo 的自动生成凭证（CA0618）改变：各页已重新读取，"
    "现在显示的是保存的数据。请核对后再修改。";
// The columns a run writes on a line, its claim and state, of every line.
constexpr const char* kLines =
    "select ID, isnull(copernum, 'null'), isnull(czwvouchertype, 'null'), isnull(cbordepart, 'null'), "
    "isnull(cleddepart, 'null'), isnull(convert(varchar(10), ddate, 120), 'null'), isnull(cuser, 'null'), "
    "cast(bbuild as int) from pl_CO_CA_SPDf order by ID";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class EndedRun : public ::testing::Test {
 protected:
  // A portal in a browser: its process, address and token.
  struct Web {
    pid_t pid = -1;
    int port = 0;
    std::string token;
  };

  void SetUp() override {
    static int n = 0;
    dir_ = fs::temp_directory_path() / ("morvane-endedrun-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    reader_ = testsupport::CompanyReader(Company());
    const auto made = Run("prepare", "demo", kPrepare, true);
    ASSERT_EQ(made.first, 0) << made.second;
    reader_.Close();
    fs::rename(Company(), dir_ / "ready");
  }
  void TearDown() override {
    for (pid_t p : running_) End(p, SIGKILL);
    reader_.Close();
    fs::remove_all(dir_);
  }

  fs::path Company() const { return dir_ / "co"; }
  // The prepared company afresh.
  void Fresh() {
    reader_.Close();
    fs::remove_all(Company());
    fs::copy(dir_ / "ready", Company(), fs::copy_options::recursive);
  }

  // A scripted portal run to its end: its exit and transcript.
  std::pair<int, std::string> Run(const std::string& tag, const std::string& user, const std::string& script,
                                  bool init = false) {
    const fs::path file = dir_ / (tag + ".cas");
    std::ofstream(file) << script;
    std::vector<std::string> args{"--db", Company().string(), "--date", kDate, "--user", user, "--script", file.string()};
    if (init) args.push_back("--init");
    const pid_t pid = spawn::Start(CAPORTAL, dir_, args, tag);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            spawn::ReadAll(dir_ / (tag + ".out")) + spawn::ReadAll(dir_ / (tag + ".err"))};
  }

  // A portal in a browser for `user` on the company; its address once it has printed it.
  Web StartWeb(const std::string& tag, const std::string& user) {
    Web w;
    w.pid = spawn::Start(CAPORTAL, dir_,
                         {"--db", Company().string(), "--date", kDate, "--user", user, "--web", "--port", "0"}, tag);
    running_.push_back(w.pid);
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))");
    for (int i = 0; i < 300 && w.port == 0; ++i) {
      std::smatch m;
      const std::string out = spawn::ReadAll(dir_ / (tag + ".out"));
      if (std::regex_search(out, m, address)) {
        w.port = std::stoi(m[1]);
        w.token = m[2];
      } else {
        std::this_thread::sleep_for(100ms);
      }
    }
    EXPECT_NE(w.port, 0) << spawn::ReadAll(dir_ / (tag + ".out")) << spawn::ReadAll(dir_ / (tag + ".err"));
    return w;
  }
  // A command as the page sends it; the page that follows.
  std::string Post(const Web& w, const std::string& line) {
    httplib::Client c("127.0.0.1", w.port);
    c.set_read_timeout(60, 0);
    auto r = c.Post("/command", httplib::Headers{{"X-Caportal-Token", w.token}}, line, "text/plain");
    EXPECT_TRUE(r && r->status == 200) << line << ": " << (r ? r->body : "no answer");
    return r ? r->body : "";
  }
  static bool Asks(const std::string& page, const char* kind) {
    return page.find(std::string("data-kind=\"") + kind + "\"") != std::string::npos;
  }
  // The generation of every complete line in `w`, up to the ledger's window, which stays open.
  void RunToTheWindow(const Web& w) {
    EXPECT_TRUE(Asks(Post(w, "menu CA0618"), "filter"));
    Post(w, "filter *");
    // Select all names the two lines the settings leave without a credit account.
    EXPECT_TRUE(Asks(Post(w, "toolbar KITOToolbar1 deselall"), "msgbox"));
    Post(w, "answer OK");
    EXPECT_TRUE(Asks(Post(w, "toolbar KITOToolbar1 vouch"), "voucher"));
  }
  // Ends a portal by `signal` and waits for it.
  void End(pid_t pid, int signal) {
    ::kill(pid, signal);
    ::waitpid(pid, nullptr, 0);
    std::erase(running_, pid);
  }

  db::Connection& Db() { return reader_.Db(); }
  std::vector<std::string> Rows(const std::string& sql) { return reader_.Rows(sql); }
  std::string Scalar(const std::string& sql) { return reader_.Scalar(sql); }
  // The module's rows waiting in the ledger's interface tables.
  std::string Waiting() {
    long n = 0;
    for (const std::string& table : Rows("select name from sqlite_master where name like 'GL_CAInterface_%'"))
      n += std::stol(Scalar("select count(*) from " + table + " where coutsysname = 'CA'"));
    return std::to_string(n);
  }

  fs::path dir_;
  std::vector<pid_t> running_;
  testsupport::CompanyReader reader_{fs::path()};
};

// A portal ended (kill -9 or TERM) at the ledger's window, and the next to meet its run: another
// user's voucher line form or generation form, a click on a held line in a line form shown while the
// run lived, an edit in a line form shown before the run, or the same user's generation form. Its lines are as before
// the run, its interface rows gone, the run no longer kept; the one who met it was told once, with
// the run, its user and the lines; an edit of a line that was in the run is stored.
TEST_F(EndedRun, AKilledPortalsRunIsGivenBackByWhoeverMeetsItNext) {
  enum How { Script, ClickInLineForm, EditInLineForm };
  struct Round {
    const char* name;
    int signal;
    How how;
    const char* user;    // who meets it
    std::string script;  // the meeting, scripted
  } rounds[] = {
      {"another user's voucher line form, then an edit", SIGKILL, Script, "cost",
       "answer OK\nmenu CA0619\ncell SGD2 1 8 -1290\nclose\n"},
      {"another user's generation form", SIGTERM, Script, "cost", "answer OK\nfilter *\nmenu CA0618\nclose\n"},
      {"the same user's generation form", SIGKILL, Script, "demo", "answer OK\nfilter *\nmenu CA0618\nclose\n"},
      {"a click on a held line in another user's line form shown while the run lived", SIGTERM, ClickInLineForm,
       "cost", ""},
      {"an edit in another user's line form shown before the run", SIGKILL, EditInLineForm, "cost", ""},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.name);
    // Each portal's output under a tag of its own: a tag's file holds the last portal's address.
    const std::string n = std::to_string(&r - rounds);
    Fresh();
    const auto before = Rows(kLines);
    Web other;
    if (r.how == EditInLineForm) {
      other = StartWeb("other" + n, r.user);
      Post(other, "menu CA0619");
    }
    const Web maker = StartWeb("maker" + n, "demo");
    RunToTheWindow(maker);
    if (r.how == ClickInLineForm) {
      other = StartWeb("other" + n, r.user);
      EXPECT_EQ(Post(other, "menu CA0619").find(kGivenBack), std::string::npos);
    }
    const std::string run = Scalar("select iRun from CA_GenRun");
    ASSERT_FALSE(run.empty());
    End(maker.pid, r.signal);
    // What the ended portal left: its run kept, its lines numbered into the run's voucher and
    // claimed, its rows waiting in the interface.
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = '" + run + "' and cuser = 'demo'"), "58");
    EXPECT_EQ(Waiting(), "116");

    std::string told;
    if (r.how == Script) {
      const auto met = Run("met" + n, r.user, r.script);
      EXPECT_EQ(met.first, 0) << met.second;
      told = met.second;
    } else if (r.how == ClickInLineForm) {
      told = Post(other, "goto SGD2 1 8");
      Post(other, "answer OK");
    } else {
      // The form read the lines before the run changed them: the edit is told so and the tab read
      // again, its lines now grey; the next click meets the ended run.
      const std::string changed = Post(other, "cell SGD2 1 8 -1290");
      EXPECT_NE(changed.find(kChangedByRun), std::string::npos) << changed;
      Post(other, "answer OK");
      told = Post(other, "cell SGD2 1 8 -1290");
      Post(other, "answer OK");
      Post(other, "cell SGD2 1 8 -1290");
    }
    EXPECT_EQ(Count(told, kGivenBack), 1u) << told;
    EXPECT_NE(told.find("用户 demo 在 " + com::HostName() + " 上的第 " + run + " 次凭证生成"), std::string::npos) << told;
    EXPECT_NE(told.find("其 58 条凭证行已退回"), std::string::npos) << told;
    if (other.pid > 0) End(other.pid, SIGTERM);

    auto after = Rows(kLines);
    if (r.how == EditInLineForm || r.script.find("cell SGD2") != std::string::npos) {
      // The edit went through on a line that was in the run.
      EXPECT_EQ(Scalar("select isnull(copernum, 'null') + '|' + cast(cast(bbuild as int) as varchar(1)) from "
                       "pl_CO_CA_SPDf where iamo = -1290"),
                "null|0");
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(Waiting(), "0");
    EXPECT_EQ(Scalar("select count(*) from CA_GenRun") + "|" + Scalar("select count(*) from CA_GenRunLine"), "0|0");
    // Told once: the next one meets nothing.
    const auto again = Run("again" + n, "cost", "filter *\nmenu CA0618\nclose\n");
    EXPECT_EQ(again.first, 0) << again.second;
    EXPECT_EQ(again.second.find(kGivenBack), std::string::npos) << again.second;
  }
}

// The ledger's window saves the run's voucher, and its portal is killed before the run is released
// (its record still kept, seen from outside): the ledger holds the voucher, and its lines are built
// or, killed before the window's save marked them, not yet. Whoever meets the run next is told
// that its voucher is saved, by its number in the ledger, never that its lines went back; the
// lines are built, in the voucher the ledger holds, and the run's record and interface rows go.
// The portal goes on a millisecond at a time from the save on and is looked at stopped; rounds are
// played until one was killed before its lines were marked built.
TEST_F(EndedRun, ARunKilledAfterTheLedgerSavedItsVoucherIsToldAsSaved) {
  bool beforeMarked = false;
  for (int round = 1; round <= 20 && !beforeMarked; ++round) {
    const std::string n = std::to_string(round);
    SCOPED_TRACE("round " + n);
    Fresh();
    const Web maker = StartWeb("saver" + n, "demo");
    RunToTheWindow(maker);
    const std::string run = Scalar("select iRun from CA_GenRun");
    ASSERT_FALSE(run.empty());
    const auto numbers = Rows("select distinct cNumber from CA_GenRunLine where iRun = " + run + " and cNumber is not null");
    ASSERT_EQ(numbers.size(), 1u);
    const std::string inLedger = "select count(*) from GL_accvouch where coutsysname = 'CA' and coutno_id = '" + numbers[0] + "'";
    const std::string built = "select count(*) from pl_CO_CA_SPDf where bbuild = 1 and copernum = '" + numbers[0] + "'";
    // The voucher saved as the page saves it.
    std::thread save([&] {
      httplib::Client c("127.0.0.1", maker.port);
      c.set_read_timeout(60, 0);
      c.Post("/command", httplib::Headers{{"X-Caportal-Token", maker.token}}, "pick voucher CA0602 *", "text/plain");
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    bool between = false, stopped = spawn::Stop(maker.pid);
    while (stopped && std::chrono::steady_clock::now() < deadline) {
      const bool kept = Scalar("select count(*) from CA_GenRun") == "1";
      if (kept && Scalar(inLedger) != "0") {
        between = true;
        beforeMarked = Scalar(built) == "0";
        break;
      }
      if (!kept) break;
      ::kill(maker.pid, SIGCONT);
      std::this_thread::sleep_for(1ms);
      stopped = spawn::Stop(maker.pid);
    }
    End(maker.pid, SIGKILL);
    save.join();
    if (!between) continue;

    const std::string ledger = Scalar("select max(csign) + '-' + right('0000' + cast(max(ino_id) as varchar(10)), 4) "
                                      "from GL_accvouch where coutsysname = 'CA' and coutno_id = '" + numbers[0] + "'");
    ASSERT_EQ(ledger.size(), std::string("记-0001").size()) << ledger;
    const auto met = Run("met" + n, "cost", "answer OK\nfilter *\nmenu CA0618\nclose\n");
    EXPECT_EQ(met.first, 0) << met.second;
    EXPECT_NE(met.second.find("用户 demo 在 " + com::HostName() + " 上的第 " + run +
                              " 次凭证生成已经结束，它的凭证已经保存在总账中：" + ledger + "。"),
              std::string::npos)
        << met.second;
    EXPECT_EQ(met.second.find(kGivenBack), std::string::npos) << met.second;
    EXPECT_EQ(Scalar(built), "58");
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = '" + numbers[0] + "' and isnull(cuser, '') <> ''"),
              "0");
    EXPECT_EQ(Scalar("select count(*) from CA_GenRun") + "|" + Scalar("select count(*) from CA_GenRunLine"), "0|0");
    EXPECT_EQ(Waiting(), "0");
  }
  EXPECT_TRUE(beforeMarked) << "no round was killed between the ledger's save and the marking of its lines";
}

// Another user's voucher line form beside the generation of every complete line, its window open
// in a portal that lives, and after it. An edit holding a line keeps it out of select all, which
// names the editor's function and computer; on a grid filled before the run, "…" gives the true
// refusal (a voucher being made, where to save or cancel it, and whose); once the vouchers are
// saved, an edit on that grid loads the tab again and says how many lines left it. In a form opened
// while a run lives, a click on a grey line says who holds it and where, and the batch summary
// counts the lines a voucher being made keeps from it. Every box the form adds is under its own
// title.
TEST_F(EndedRun, TheLineFormBesideALiveRunSaysWhoHoldsItsLinesAndWhere) {
  Fresh();
  const std::string host = com::HostName();
  const std::string first = Scalar("select ID from pl_CO_CA_SPDf where iamo = -1295.45");
  ASSERT_FALSE(first.empty());
  const Web before = StartWeb("before", "cost");
  Post(before, "menu CA0619");

  // An edit waiting at its question holds its line: select all leaves it out, naming where.
  Db().Execute("update pl_CO_CA_SPDf set iamo = -1295.4 where ID = " + first);
  EXPECT_TRUE(Asks(Post(before, "cell SGD2 1 8 -1290"), "msgbox"));
  const Web maker = StartWeb("maker", "demo");
  EXPECT_TRUE(Asks(Post(maker, "menu CA0618"), "filter"));
  Post(maker, "filter *");
  const std::string selected = Post(maker, "toolbar KITOToolbar1 deselall");
  EXPECT_NE(selected.find("单据正被用户 cost 在 " + host + " 上的定义凭证（CA0619）中使用"), std::string::npos) << selected;
  Post(maker, "answer OK");
  Post(before, "answer Cancel");
  Db().Execute("update pl_CO_CA_SPDf set iamo = -1295.45 where ID = " + first);
  // Cleared and selected again, now that the line is free; up to the ledger's window.
  Post(maker, "toolbar KITOToolbar1 deselall");
  EXPECT_TRUE(Asks(Post(maker, "toolbar KITOToolbar1 deselall"), "msgbox"));
  Post(maker, "answer OK");
  EXPECT_TRUE(Asks(Post(maker, "toolbar KITOToolbar1 vouch"), "voucher"));
  const std::string run = Scalar("select iRun from CA_GenRun");
  ASSERT_FALSE(run.empty());

  // "…" on the grid filled before the run: the run's change is told first and the tab read again;
  // then the line, grey now, says the voucher being made, whose, and where.
  const std::string browsed = Post(before, "browse SGD2 1 9");
  EXPECT_NE(browsed.find(kChangedByRun), std::string::npos) << browsed;
  Post(before, "answer OK");
  const std::string held = Post(before, "browse SGD2 1 9");
  EXPECT_NE(held.find("<div class=\"title\">定义凭证</div><div class=\"prompt\">此凭证行正被用户 demo 在 " + host +
                      " 上的自动生成凭证（CA0618）中编入凭证 " + run + "："),
            std::string::npos)
      << held;
  Post(before, "answer OK");

  // The vouchers saved: the grid filled before still lists their lines. The next edit is told of the
  // save and the tab read again without them; nothing typed is stored.
  Post(maker, "pick voucher CA0602 *");
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where bbuild = 1 and copernum = '" + run + "'"), "58");
  End(maker.pid, SIGTERM);
  const std::string edited = Post(before, "cell SGD2 2 8 -5");
  EXPECT_NE(edited.find(kChangedByRun), std::string::npos) << edited;
  const std::string reread = Post(before, "answer OK");
  // The first line went into the voucher: the tab lists it no more.
  EXPECT_NE(edited.find(">-1295.45</td>"), std::string::npos) << edited;
  EXPECT_EQ(reread.find("-1295.45"), std::string::npos) << reread;
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where iamo = -5"), "0");
  End(before.pid, SIGTERM);

  // Another run at its window; a line form opened now shows its lines grey.
  Fresh();
  const Web again = StartWeb("again", "demo");
  RunToTheWindow(again);
  const std::string second = Scalar("select iRun from CA_GenRun");
  const auto clicked = Run("clicked", "cost", "menu CA0619\ngoto SGD2 1 8\nclose\n");
  EXPECT_NE(clicked.second.find("[box] \"定义凭证\" 此凭证行正被用户 demo 在 " + host +
                                " 上的自动生成凭证（CA0618）中编入凭证 " + second + "："),
            std::string::npos)
      << clicked.second;
  const auto batch = Run("batch", "cost",
                         "menu CA0619\ntab SSTab1 3\nmodal frmBatchModify {\n  select Combo1 结转本期发生人工费用\n"
                         "  set Edit1 新摘要\n  click BtnOK\n}\n"
                         "toolbar KITOToolbar1 batchModify batchMoComment\nclose\n");
  EXPECT_NE(batch.second.find("[box] \"定义凭证\" 没有修改任何凭证行。"), std::string::npos) << batch.second;
  EXPECT_NE(batch.second.find("9 行“结转本期发生人工费用”的待生成凭证行编在用户 demo 正在生成的凭证中，没有修改"),
            std::string::npos)
      << batch.second;
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where ccomments = N'新摘要'"), "0");
}

}  // namespace
