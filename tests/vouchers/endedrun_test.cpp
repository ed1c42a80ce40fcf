// A generation run whose portal ended while the ledger's voucher window was open: its run kept, its
// lines numbered into its vouchers and claimed, its rows in the interface table. Whoever meets it
// next (the generation form or the voucher line form opened, select all, a mark, an edit, the
// batch summary) gives it back as Cancel in the window does, in one transaction, and is told once
// with the run, its user and the lines given back; a run whose portal lives is left alone. A
// give-back the database refuses, at any of its statements, changes nothing, says so, and is done
// by the next one who meets the run. The portal's end is played below the portal: the window's
// question stops the run where a kill would, the run's process is then one that has ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "platform/com/process.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"
#include "vocre_fixture.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/common/linestate.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmvofin.h"

namespace vouchers_test {
namespace {

namespace col = ca::vocre;
constexpr const char* kSales = "结转销售成本差异";
constexpr int kSalesTab = 6;
const std::vector<std::string> kAsBefore = {"10|摘要", "20|摘要"};

// The run stopped at the ledger's window, as its portal's end stops it there.
struct EndedAtTheWindow {};

class EndedRun : public VocreForm {
 public:
  void TearDown() override {
    ui::Interactions().SetAsker(nullptr);
    VocreForm::TearDown();
  }
  std::vector<std::string> Boxes() { return Started::Boxes(); }
  std::string Title(const char* key) { return ca::GetText(key); }
  std::string InVocre(const std::string& text) { return "64 " + Title("Norv.ca.tekvar.frmvocre.04509") + ": " + text; }
  std::string InVofin(const std::string& text) { return "64 " + Title("Norv.ca.tekvar.frmvofin.01913") + ": " + text; }
  // The columns a run writes on each line, its claim (unless `claim` is false) and state.
  std::vector<std::string> Lines(bool claim = true) {
    return Rows(std::string("select ID, isnull(copernum, 'null'), isnull(czwvouchertype, 'null'), "
                            "isnull(cbordepart, 'null'), isnull(cleddepart, 'null'), "
                            "isnull(convert(varchar(10), ddate, 120), 'null'), ") +
                (claim ? "isnull(cuser, 'null')" : "''") + ", cast(bbuild as int) from pl_CO_CA_SPDf order by ID");
  }
  // What a user edits on each line.
  std::vector<std::string> Edited() { return Rows("select iamo, ccomments from pl_CO_CA_SPDf order by ID"); }
  std::string Kept() {
    return Scalar("select count(*) from CA_GenRun") + "|" + Scalar("select count(*) from CA_GenRunLine");
  }
  // A process that has ended, and one that lives until Reap.
  static pid_t Ended() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }
  static pid_t Living() {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::pause();
      ::_exit(0);
    }
    return pid;
  }
  static void Reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // The lines `ids` made into one voucher by a form of their own, stopped at the ledger's window;
  // then the portal's end: its locks and its window gone, the run's process `process` (by default
  // one that has ended). The run's number.
  std::string LeaveRunAtTheWindow(const std::vector<long>& ids, pid_t process = Ended()) {
    {
      auto f = Open();
      f->gAutoCard = false;
      for (long id : ids) f->SGD1.SetTextMatrix(RowOf(*f, id), col::kMark, "Y");
      ui::Interactions().SetAsker([](const ui::InteractionLog::Question& q) {
        if (q.kind == "voucher") throw EndedAtTheWindow{};
      });
      try {
        Press(*f, "vouch");
        ADD_FAILURE() << "the ledger's window did not open";
      } catch (const EndedAtTheWindow&) {
      }
      ui::Interactions().SetAsker(nullptr);
      Exec("delete from CA_control");
      ca::G().gRunsInWindow.clear();
    }
    Exec("update CA_GenRun set iProcessId = " + std::to_string(process) + ", cProcessTag = N'" +
         com::ProcessTag(process) + "'");
    Boxes();
    return Scalar("select iRun from CA_GenRun");
  }
  // The run of form `f`'s marked lines, its ledger window answered with what `answer` gives when the
  // window opens (which may look at the run first: "cancel", "*", a voucher's number), `fault`
  // planned for what follows: the run's number ("" when it is not kept).
  std::string RunWithAFaultAfterTheWindow(ca::frmvocre& f, const db::Fault& fault,
                                          const std::function<std::string()>& answer) {
    ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
      if (q.kind != "voucher") return;
      const std::string said = answer();
      db::AddFault(fault);
      ui::Interactions().Queue({"voucher", "CA0602", com::Variant(said), nullptr});
    });
    Press(f, "vouch");
    ui::Interactions().SetAsker(nullptr);
    EXPECT_EQ(db::PendingFaults(), 0);
    db::ClearFaults();
    return Scalar("select iRun from CA_GenRun");
  }
  // The voucher `number` as the ledger numbers it ("记-0003").
  std::string LedgerName(const std::string& number) {
    const std::string name = Scalar("select max(csign) + '-' + right('0000' + cast(max(ino_id) as varchar(10)), 4) "
                                    "from GL_accvouch where coutsysname = 'CA' and coutno_id = '" + number + "'");
    EXPECT_EQ(name.size(), std::string("记-0001").size()) << name;
    return name;
  }
  std::string GivenBack(const std::string& run, long lines) {
    return ca::GivenBackRunsMessage({{std::stoi(run), userId_, ca::G().gGLService->ComputerName(), lines, {}}});
  }
  // The voucher line form on the sales cost tab.
  std::shared_ptr<ca::frmvofin> LineForm() {
    auto v = Started::Open();
    v->SSTab1.ClickTab(kSalesTab);
    return v;
  }
  static int AmountColumn(ca::frmvofin& v) { return ca::ColumnsOf(v.SGD7, *ca::ProfileOfGrid("SGD7")).amount; }
};

// Whoever meets the run next gives it back and is told, once: its lines are as before the run,
// claim included, its interface rows and its record are gone, and what the meeting does with the
// lines goes through.
TEST_F(EndedRun, WhoeverMeetsItNextGivesItBackAndIsToldOnce) {
  // When the meeting's form was opened: not before the meeting, before the run, or while the run's
  // portal lived (its lines then shown held).
  enum When { AtTheMeeting, BeforeTheRun, WhileItLived };
  struct Meeting {
    const char* name;
    bool lineForm;  // the voucher line form (else the generation form)
    When opened;
    std::function<void(EndedRun&, std::shared_ptr<ca::frmvocre>&, std::shared_ptr<ca::frmvofin>&, long)> meet;
    std::vector<std::string> edited;  // the lines' amounts and summaries afterwards
    const char* alsoTold;             // the meeting's own box after the give-back's ("" none)
  } meetings[] = {
      {"the generation form opened", false, AtTheMeeting, [](EndedRun& t, auto& f, auto&, long) { f = t.Open(); },
       kAsBefore, ""},
      {"the voucher line form opened", true, AtTheMeeting,
       [](EndedRun& t, auto&, auto& v, long) { v = t.LineForm(); }, kAsBefore, ""},
      {"select all in a list shown while the run lived", false, WhileItLived,
       [](EndedRun&, auto& f, auto&, long) { Press(*f, "deselall"); }, kAsBefore, ""},
      {"a mark in a list shown while the run lived", false, WhileItLived,
       [](EndedRun&, auto& f, auto&, long id) { f->SGD1.ClickCell(RowOf(*f, id), col::kMark); }, kAsBefore, ""},
      // The run changed the lines the form showed: the first edit is told so, and the lines read
      // anew show held by the run; a click on one gives the run back, and the edit then stores.
      {"an edit of a line form shown before the run", true, BeforeTheRun,
       [](EndedRun&, auto&, auto& v, long) {
         EXPECT_EQ(v->SGD7.EditCell(1, AmountColumn(*v), "55"), ui::kEditNotBegun);
         EXPECT_TRUE(ca::ShownHeld(v->SGD7, ca::ColumnsOf(v->SGD7, *ca::ProfileOfGrid("SGD7")), 1));
         EXPECT_EQ(v->SGD7.EditCell(1, AmountColumn(*v), "55"), ui::kEditNotBegun);
         EXPECT_EQ(v->SGD7.EditCell(1, AmountColumn(*v), "55"), ui::kEditEnded);
       },
       {"55|摘要", "20|摘要"}, ""},
      {"a click on a held line of a line form shown while the run lived", true, WhileItLived,
       [](EndedRun&, auto&, auto& v, long) { v->SGD7.ClickCell(1, AmountColumn(*v)); }, kAsBefore, ""},
      {"the batch summary of a line form shown before the run", true, BeforeTheRun,
       [](EndedRun&, auto&, auto& v, long) {
         ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [](ca::frmBatchModify& d) {
           d.Edit1.SetText("改");
           d.BtnOK.Click();
         });
         v->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
       },
       {"10|改", "20|改"}, "已修改 2 行凭证行的摘要。"},
  };
  for (const Meeting& m : meetings) {
    SCOPED_TRACE(m.name);
    Exec("delete from pl_CO_CA_SPDf");
    const long a = Line(kSales, 10, "cZwVoucherType = N'记', cbordepart = 'B0', ddate = '2026-03-01'");
    const long b = Line(kSales, 20);
    const auto before = Lines();
    std::shared_ptr<ca::frmvocre> f;
    std::shared_ptr<ca::frmvofin> v;
    auto open = [&] {
      if (m.lineForm) v = LineForm();
      else f = Open();
    };
    if (m.opened == BeforeTheRun) open();
    const pid_t portal = Living();
    const std::string run = LeaveRunAtTheWindow({a, b}, portal);
    // What the run left: its lines numbered into its voucher and claimed, its rows waiting.
    EXPECT_EQ(Line(a, "copernum") + "|" + Line(b, "copernum"), run + "|" + run);
    EXPECT_EQ(Line(a, "cuser"), userId_);
    EXPECT_EQ(Interface("coutno_id").size(), 4u);
    EXPECT_EQ(Kept(), "1|2");
    if (m.opened == WhileItLived) {
      open();
      // The run's portal lives: nothing is given back yet.
      EXPECT_EQ(Boxes(), std::vector<std::string>{});
      EXPECT_EQ(Kept(), "1|2");
    }
    Reap(portal);

    m.meet(*this, f, v, a);
    const std::string title = m.lineForm ? InVofin(GivenBack(run, 2)) : InVocre(GivenBack(run, 2));
    std::vector<std::string> told{title};
    // A line form that read the lines before the run says first that the run changed them.
    if (m.lineForm && m.opened == BeforeTheRun)
      told.insert(told.begin(), InVofin(ca::LinesChangedText(3, {1, "CA0618", userId_})));
    if (*m.alsoTold) told.push_back(InVofin(m.alsoTold));
    EXPECT_EQ(Boxes(), told);
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(Edited(), m.edited);
    EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
    EXPECT_EQ(Kept(), "0|0");
    // Told once: the next one meets nothing.
    if (f && f->Loaded()) f->Unload();
    if (v && v->Loaded()) v->Unload();
    auto again = Open();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    again->Unload();
  }
}

// While the run's window is open in this session the run is not given back: the voucher line form
// opened meanwhile shows its lines held, and Cancel then gives the run back itself, unannounced.
TEST_F(EndedRun, ARunWhoseWindowIsOpenIsNotGivenBack) {
  const long a = Line(kSales, 10), b = Line(kSales, 20);
  const auto before = Lines();
  auto f = Open();
  f->gAutoCard = false;
  Mark(*f, {a, b});
  std::shared_ptr<ca::frmvofin> v;
  std::string kept, held;
  ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
    if (q.kind != "voucher" || v) return;
    v = LineForm();
    kept = Kept();
    held = ca::ShownHeld(v->SGD7, ca::ColumnsOf(v->SGD7, *ca::ProfileOfGrid("SGD7")), 1) ? "held" : "free";
    ui::Interactions().Queue({"voucher", "CA0602", com::Variant("cancel"), nullptr});
  });
  Press(*f, "vouch");
  ui::Interactions().SetAsker(nullptr);
  EXPECT_EQ(kept, "1|2");
  EXPECT_EQ(held, "held");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  EXPECT_EQ(Kept(), "0|0");
  v->Unload();
  f->Unload();
}

// The give-back of Cancel refused by the database at each of its statements, the commit included:
// nothing of it is written (the run's lines stay numbered as the window left them, its interface
// rows wait, the run is kept), the user is told that the lines were not given back and when they
// will be, and the next one who meets the run (select all in the same list, its window closed)
// gives it back and is told.
TEST_F(EndedRun, ARefusedGiveBackChangesNothingSaysSoAndIsDoneByTheNextWhoMeetsIt) {
  const char* const statements[] = {
      "\"cInterface\" FROM \"CA_GenRun\"", "\"GL_accvouch\" AS \"g\"", "SET \"cuser\" = \"B\"\\.\"cuser\"",
      "SET \"cuser\" = '' FROM", "DELETE FROM main\\.\"GL_CAInterface_", "DELETE FROM \"CA_GenRunLine\"",
      "DELETE FROM \"CA_GenRun\" ", "^COMMIT"};
  for (const char* at : statements) {
    SCOPED_TRACE(at);
    Exec("delete from pl_CO_CA_SPDf");
    const long a = Line(kSales, 10, "cZwVoucherType = N'记', cbordepart = 'B0', ddate = '2026-03-01'");
    const long b = Line(kSales, 20);
    const auto before = Lines();
    auto f = Open();
    f->gAutoCard = false;
    Mark(*f, {a, b});
    std::vector<std::string> lines, rows;
    const std::string run = RunWithAFaultAfterTheWindow(*f, db::Fault(at, 1, db::kErrProvider, "disk I/O error"), [&] {
      lines = Lines(false);
      rows = Interface("coutno_id, cCode, md, mc");
      return std::string("cancel");
    });
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"48 " + Title("Norv.ca.tekvar.frmvocre.04509") + ": " +
                                                ca::GetText("Norv.ca.tekvar.genrun.NotGivenBack", std::stoi(run),
                                                            userId_, std::string("disk I/O error"))});
    // As the window left them (the end of the command lets the claims go, as it always did).
    EXPECT_EQ(Lines(false), lines);
    EXPECT_EQ(Line(a, "copernum"), run);
    EXPECT_EQ(Interface("coutno_id, cCode, md, mc"), rows);
    EXPECT_EQ(Kept(), "1|2");

    Press(*f, "deselall");
    EXPECT_EQ(Boxes(), std::vector<std::string>{InVocre(GivenBack(run, 2))});
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
    EXPECT_EQ(Kept(), "0|0");
    f->Unload();
  }
}

// The ledger's window saved the run's voucher, and the run's release then failed on a full disk (at
// either of its deletes): the user is told that the voucher is saved, by its number
// in the ledger, and that only the run's record waits; whoever meets the run next clears the record
// and is told the same, never that the run's lines went back. The lines stay built, in the voucher
// the ledger holds.
TEST_F(EndedRun, ARunWhoseVouchersTheLedgerSavedIsToldAsSaved) {
  for (const char* at : {"DELETE FROM \"CA_GenRunLine\"", "DELETE FROM \"CA_GenRun\" "}) {
    SCOPED_TRACE(at);
    Exec("delete from pl_CO_CA_SPDf");
    const long a = Line(kSales, 10, "cZwVoucherType = N'记'");
    const long b = Line(kSales, 20);
    auto f = Open();
    f->gAutoCard = false;
    Mark(*f, {a, b});
    const std::string run = RunWithAFaultAfterTheWindow(*f, db::Fault::DiskFull(at), [] { return std::string("*"); });
    ASSERT_FALSE(run.empty());
    const std::string number = Line(a, "copernum"), ledger = LedgerName(number);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string refused = ca::GetText("Norv.ca.tekvar.genrun.NotClearedSaved", std::stoi(run), userId_,
                                            std::string("DETAIL"), ledger);
    EXPECT_EQ(boxes[0].substr(0, boxes[0].find("\r\n")),
              "48 " + Title("Norv.ca.tekvar.frmvocre.04509") + ": " + refused.substr(0, refused.find("\r\n")));
    EXPECT_EQ(Kept(), "1|2");
    EXPECT_EQ(Line(a, "cast(bbuild as int)") + Line(b, "cast(bbuild as int)"), "11");
    f->Unload();

    auto again = Open();
    EXPECT_EQ(Boxes(), std::vector<std::string>{InVocre(ca::GetText("Norv.ca.tekvar.genrun.Saved", std::stoi(run), userId_,
                                                                     ca::G().gGLService->ComputerName(), ledger))});
    EXPECT_EQ(Kept(), "0|0");
    EXPECT_EQ(Line(a, "copernum + '|' + cast(cast(bbuild as int) as varchar(1))"), number + "|1");
    EXPECT_EQ(Line(b, "copernum + '|' + cast(cast(bbuild as int) as varchar(1))"), number + "|1");
    EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
    again->Unload();
  }
}

// A run's vouchers as the ledger holds them, read from the run's lines: each number once however
// many lines carry it, named by its highest type and number in the ledger (a reversal of it is not
// it), in the ledger's order; a number the ledger lacks is unsaved; a line without a number, another
// run's lines and another system's rows count for nothing.
TEST_F(EndedRun, EachVoucherOfARunIsReadOnceAsTheLedgerHoldsIt) {
  Exec("insert into CA_GenRunLine (iRun, ID, cNumber) values (7, 1, N'A'), (7, 2, N'A'), (7, 3, N'A'), "
       "(7, 4, N'B'), (7, 5, N'B'), (7, 6, N'C'), (7, 7, null), (8, 8, N'D')");
  Exec("insert into GL_accvouch (iperiod, csign, ino_id, coutsysname, coutno_id, coutsign) values "
       "(1, N'记', 7, N'CA', N'A', null), (1, N'记', 8, N'CA', N'A', N'结转'), (1, N'记', 7, N'CA', N'A', ''), "
       "(1, N'记', 9, N'CA', N'A', N'冲销凭证'), (1, N'记', 3, N'CA', N'B', null), (1, N'记', 4, N'GL', N'C', null), "
       "(1, N'记', 5, N'CA', N'D', null)");
  const ca::RunVouchers vouchers = ca::VouchersOfRun(ca::CurrentConn(), 7);
  EXPECT_EQ(vouchers.saved, (std::vector<std::string>{"记-0003", "记-0008"}));
  EXPECT_EQ(vouchers.unsaved, 1);
  EXPECT_EQ(ca::VouchersOfRun(ca::CurrentConn(), 9).saved, std::vector<std::string>{});
}

// Of a run's two vouchers the ledger's window saved one, and the run's release failed on a full
// disk. Whoever meets the run next is told which voucher is saved, by its ledger number, and that
// the line of the other went back; that line is as before the run, the saved one stays built.
TEST_F(EndedRun, APartlySavedRunIsToldAsItStands) {
  const long a = Line(kSales, 10, "cZwVoucherType = N'记'");
  const long b = Line("结转本期发生人工费用", 20);
  const auto before = Lines();
  auto f = Open();
  f->gAutoCard = true;  // a voucher per kind
  Mark(*f, {a, b});
  std::string saved;
  const std::string run = RunWithAFaultAfterTheWindow(*f, db::Fault::DiskFull("DELETE FROM \"CA_GenRun\" "), [&] {
    return saved = Line(a, "copernum");
  });
  ASSERT_FALSE(run.empty());
  Boxes();
  f->Unload();
  const std::string ledger = LedgerName(saved);

  auto again = Open();
  EXPECT_EQ(Boxes(), std::vector<std::string>{InVocre(ca::GetCountText(
                         "Norv.ca.tekvar.genrun.PartlySavedOne", "Norv.ca.tekvar.genrun.PartlySaved", 1, std::stoi(run),
                         userId_, ca::G().gGLService->ComputerName(), ledger))});
  EXPECT_EQ(Kept(), "0|0");
  EXPECT_EQ(Line(a, "copernum + '|' + cast(cast(bbuild as int) as varchar(1))"), saved + "|1");
  const auto after = Lines();
  EXPECT_EQ(after.at(1), before.at(1));
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  again->Unload();
}

// Another session builds two of the three lines a loaded tab shows into a voucher: the edit of
// one of them is refused for what is true of it, naming the voucher as the ledger does, and the tab
// is loaded again, once, the user told that two lines left it; the line left is edited as before.
TEST_F(EndedRun, AnEditThatMeetsBuiltLinesLoadsTheTabAgainAndSaysHowManyLeft) {
  const long a = Line(kSales, 10), b = Line(kSales, 20), c = Line(kSales, 30);
  auto v = LineForm();
  ASSERT_EQ(v->SGD7.Rows(), 5);  // the header, three lines, the total
  Boxes();
  Exec("update pl_CO_CA_SPDf set bbuild = 1, copernum = N'7' where ID in (" + std::to_string(a) + ", " +
       std::to_string(b) + ")");
  // The voucher in the ledger, as the ledger numbers it (its reversal is another voucher).
  Exec("insert into GL_accvouch (coutsysname, coutno_id, csign, ino_id, iperiod) values (N'CA', N'7', N'记', 3, 1)");
  Exec("insert into GL_accvouch (coutsysname, coutno_id, csign, ino_id, iperiod, coutsign) values (N'CA', N'7', N'记', 9, "
       "1, N'冲销凭证')");
  v->SGD7.EditCell(1, AmountColumn(*v), "55");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"48 " + Title("Norv.ca.tekvar.frmvofin.01913") + ": " +
                                              ca::GetText("Norv.ca.tekvar.frmvofin.LineBuilt", "记-0003") + "\r\n" +
                                              ca::GetText("Norv.ca.tekvar.frmvofin.TabReloaded", 2L)});
  ASSERT_EQ(v->SGD7.Rows(), 3);
  const int id = ca::ColumnsOf(v->SGD7, *ca::ProfileOfGrid("SGD7")).id;
  EXPECT_EQ(v->SGD7.TextMatrix(1, id), std::to_string(c));
  EXPECT_EQ(Edited(), (std::vector<std::string>{"10|摘要", "20|摘要", "30|摘要"}));
  EXPECT_EQ(v->SGD7.EditCell(1, AmountColumn(*v), "35"), ui::kEditEnded);
  EXPECT_EQ(Line(c, "iamo"), "35");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  v->Unload();
}

}  // namespace
}  // namespace vouchers_test
