// A close and a restore by two sessions at once: each decided on the month state it read when it
// opened, and another session's close or restore in between, or its change of what the close's
// checks passed, makes its write refuse, nothing written, naming what changed.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/texts.h"
#include "common/textutil.h"
#include "fixture.h"
#include "interfaces/login.h"
#include "monthend/frmoff.h"
#include "monthend/monthstate.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/query/frmvodel.h"
#include "platform/com/process.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/ui/interactions.h"
#include "stdcost/calculation/calcinputs.h"
#include "support/othersession.h"
#include "vouchers/common/linestate.h"

namespace monthend_test {
namespace {

struct Case {
  const char* name;
  bool otherRestores;  // else the other session closes February
  const char* step;    // what the refusal says it did ("Norv.ca.tekvar.monthstate.<step>")
  int month;           // the month it names
  const char* cbsys;   // icalculate|iEndMonth the other session left
  std::vector<std::string> closed;  // the months gl_mend then flags
};
const Case kCases[] = {
    {"the other session restores January", true, "restored", 1, "0|0", {}},
    {"the other session closes February", false, "closed", 2, "2|2", {"1", "2"}},
};

// The refusal of `form` ("frmchout", "frmoff") of a case: the other session's step, the month and
// who did it (the other session logs in as demo on this computer), then what to do.
std::string Refusal(const char* form, const Case& c) {
  const std::string who = "计算机 " + com::HostName() + " 上的用户 demo";
  return ca::GetText(std::string("Norv.ca.tekvar.") + form + ".statechanged",
                     ca::GetText(std::string("Norv.ca.tekvar.monthstate.") + c.step, c.month, who));
}

class OtherSession : public MonthEnd {
 public:
  void SetUp() override {
    MonthEnd::SetUp();
    Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
    // January closed for costing; February is the month to close and January the one to restore.
    Exec("update CA_cbsys set iEndMonth = 1, icalculate = 1");
    Exec("update gl_mend set bflag_ca = case when iperiod = 1 then 1 else 0 end");
    ca::G().gCurPeriod = 2;
    Exec("delete from ca_pronb");
    Exec("delete from CA_AmoCt");
    // An order January completed; a restore of January takes its finished quantity back.
    Exec("insert into ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark, icompperiod, "
         "iEndYear) values ('jan', 'B', 2026, 1, 100, 100, 0, 1, 1, 2026), ('feb', 'B', 2026, 2, 10, 0, 4, 0, NULL, NULL)");
    Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ifinqua) values (1, 'jan', 'B', '1', '', 60)");
  }

  // The other session (a second portal's connections), logged in to `loginPeriod` (0: this
  // session's).
  void Elsewhere(const std::function<void()>& step, int loginPeriod = 0) {
    testsupport::Elsewhere(s_.login->ConnectionString(), step, loginPeriod);
  }
  // Its restore of January through the form, or its close of February as the wizard commits it.
  void RestoreJanuary() {
    Elsewhere([&] {
      auto f = std::make_shared<ca::frmoff>();
      f->Load();
      ASSERT_TRUE(f->gOpen);
      f->Show();
      ASSERT_EQ(f->mRestoreMonth, 1);
      f->Command3.Click();
      f->Command3.Click();
      EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
      f->Unload();
    });
  }
  void CloseFebruary() {
    Elsewhere([&] {
      auto& db = *ca::G().gSuiteDb;
      ca::CloseCostingMonth(db, ca::ReadMonthState(db), 2, 2026, 3);
    });
  }

  // A fresh company for the next case.
  void Fresh() {
    TearDown();
    SetUp();
    seen_ = 0;
  }
  // The other session's step of the case; the state it left, read back.
  std::vector<std::string> OtherSessionDoes(const Case& c) {
    if (c.otherRestores)
      RestoreJanuary();
    else
      CloseFebruary();
    EXPECT_EQ(Rows("select icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{c.cbsys});
    EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1 order by iperiod"), c.closed);
    return State();
  }
  std::shared_ptr<ca::frmoff> RestoreConfirmed() {
    auto f = std::make_shared<ca::frmoff>();
    f->Load();
    EXPECT_TRUE(f->gOpen);
    f->Show();
    EXPECT_EQ(f->mRestoreMonth, 1);
    f->Command3.Click();
    return f;
  }
  std::vector<std::string> State() {
    auto out = Rows("select icalculate, iEndMonth from CA_cbsys");
    for (auto& r : Rows("select iperiod, bflag_ca from gl_mend order by iperiod")) out.push_back(r);
    for (auto& r : Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb order by cPPid")) out.push_back(r);
    return out;
  }
};

// The close's checks passed, then the other session changed the month state: the close refuses
// in a box, writes nothing, and stays on its step; without the other session it would have closed
// February over an open January.
TEST_F(OtherSession, TheCloseRefusesAStateChangedSinceItsChecks) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    auto f = AtTheClose();
    ASSERT_TRUE(Prompts().empty());
    ASSERT_EQ(f->gCloseMonth, 2);
    const auto after = OtherSessionDoes(c);
    f->Command3.Click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{Refusal("frmchout", c)});
    EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
    EXPECT_EQ(State(), after);
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(f->gStep, 6);
    EXPECT_EQ(ca::G().gCurPeriod, 2);
  }
}

TEST_F(OtherSession, TheRestoreRefusesAStateChangedSinceItsOpening) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    auto f = RestoreConfirmed();
    const auto after = OtherSessionDoes(c);
    f->Command3.Click();
    EXPECT_EQ(f->Label4.Caption(), Refusal("frmoff", c));
    EXPECT_FALSE(f->Command3.Visible());
    EXPECT_TRUE(Prompts().empty());
    // A second restore of January would have taken the order's quantity back twice.
    EXPECT_EQ(State(), after);
  }
}

// Another session's calculation runs (the gate's row of its run, on another computer) when the
// restore of January is confirmed: the restore is refused naming it, nothing written, and the
// button stays; once the calculation has ended the same restore goes through. The calculation
// reads which months are closed where it writes: a January restored under it would leave its
// February standing on an open January.
TEST_F(OtherSession, TheRestoreWaitsForARunningCalculation) {
  auto system = [&](const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_, server::kSystemCatalog));
    c.Execute(sql);
  };
  system("insert into ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, iProcessId, dStart) values "
         "('001', 2026, 'CA041101', 'CA', 'cost', 'PC-B#1', 4242, '2026-03-15 10:00:00')");
  auto f = RestoreConfirmed();
  const auto before = State();
  f->Command3.Click();
  EXPECT_EQ(Prompts(), std::vector<std::string>{
                           "成本计算正在进行：功能 CA0411 正被用户 cost（成本会计）在 PC-B 上使用。计算要读取各月的结账状态，"
                           "计算结束之前不能恢复月初。本次恢复没有执行，没有写入任何数据。请在计算结束后再恢复。"});
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(f->Command3.Visible());
  system("delete from ua_task where cTaskCode = 'CA041101'");
  f->Command3.Click();
  EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
  EXPECT_EQ(Rows("select icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{"0|0"});
  // Who restored it is kept for the refusals of others.
  EXPECT_EQ(Rows("select cStepUser, cStepComputer from CA_cbsys"),
            std::vector<std::string>{"demo|" + com::HostName()});
}

// A company whose state table was made before it kept who closed or restored: a close by a
// program that records nobody is named as another session's; the first restore here adds the
// columns where it writes and records its user.
TEST_F(OtherSession, WithNobodyRecordedTheRefusalNamesAnotherSession) {
  ExecSqlite("ALTER TABLE CA_cbsys DROP COLUMN cStepUser");
  ExecSqlite("ALTER TABLE CA_cbsys DROP COLUMN cStepComputer");
  auto f = RestoreConfirmed();
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 2");
  Exec("update CA_cbsys set icalculate = 2, iEndMonth = 2");
  f->Command3.Click();
  EXPECT_EQ(f->Label4.Caption(), "另一会话 已对 2 月结账，月份状态已不是本窗口打开时的状态。本次恢复没有执行，没有写入任何数据。"
                                 "请关闭本窗口，再重新打开恢复月初。");
  f->Unload();
  f = std::make_shared<ca::frmoff>();
  f->Load();
  f->Show();
  ASSERT_EQ(f->mRestoreMonth, 2);
  f->Command3.Click();
  f->Command3.Click();
  EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
  EXPECT_EQ(Rows("select icalculate, iEndMonth, cStepUser from CA_cbsys"), std::vector<std::string>{"1|1|demo"});
}

// February's voucher V1 of two complete lines, unposted, in the ledger; the month's lines all
// built, so that the voucher check passes.
void FebruaryVoucher(OtherSession& t) {
  t.Exec("delete from pl_CO_CA_SPDf");
  for (int i = 1; i <= 2; ++i)
    t.Exec("insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, cbill, ccode, md, mc, "
           "coutsysname, ioutperiod, iyear, ioutyear, doutdate, doutbilldate, coutsign, coutno_id, coutid) values "
           "(2, N'转', 2, 7, " + std::to_string(i) + ", '2026-02-28', N'demo', '" + (i == 1 ? "140402" : "500102") +
           "', " + (i == 1 ? "100, 0" : "0, 100") + ", 'CA', 2, 2026, 2026, '2026-02-28', '2026-02-28', "
           "N'标准成本结转', N'V1', 'B" + std::to_string(i) + "')");
  t.Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, "
         "bbuild, bdel, copernum, cuser) values "
         "('7', N'结转本期发生人工费用', 2, 60, N'人工', '140402', '500102', N'转', 1, 0, N'V1', 'demo'), "
         "('7', N'结转本期发生人工费用', 2, 40, N'人工', '140402', '500102', N'转', 1, 0, N'V1', 'demo')");
}

// February's voucher and a third line of February the voucher check finds incomplete (without
// credit account), which the user closes without; or a third complete line, set aside.
void WithIncompleteLine(OtherSession& t) {
  FebruaryVoucher(t);
  t.Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, "
         "bbuild, bdel) values ('7', N'结转本期发生人工费用', 2, 25, N'人工', '140402', NULL, N'转', 0, 0)");
}
// February's voucher and an incomplete line of March, the login period, which the close does not
// ask about.
void WithIncompleteMarchLine(OtherSession& t) {
  FebruaryVoucher(t);
  t.Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, "
         "bbuild, bdel) values ('7', N'结转本期发生人工费用', 3, 25, N'人工', '140402', NULL, N'转', 0, 0)");
}
void WithSetAsideLine(OtherSession& t) {
  FebruaryVoucher(t);
  t.Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, "
         "bbuild, bdel) values ('7', N'结转本期发生人工费用', 2, 25, N'人工', '140402', '500102', N'转', 0, 1)");
}

// The close's refusal of February naming, cause by cause, the lines of `period` that changed
// since its check, and who changed them: the other session logs in as demo on this computer; a
// change written past the module leaves no one to name.
std::string Changed(const std::vector<std::pair<const char*, int>>& causes, const char* period = "2",
                    bool byModule = false) {
  std::string what;
  for (const auto& [cause, lines] : causes)
    what += ca::GetText(std::string("Norv.ca.tekvar.frmchout.") + cause, period, lines);
  const std::string who = byModule ? "计算机 " + com::HostName() + " 上的用户 demo"
                                   : ca::GetText("Norv.ca.tekvar.monthstate.byother");
  return ca::GetText("Norv.ca.tekvar.frmchout.lineschanged", what, 2, who);
}

// February's voucher and a third line of February without a summary, which the batch summary of
// the voucher line form completes.
void WithLineWithoutSummary(OtherSession& t) {
  FebruaryVoucher(t);
  t.Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, "
         "bbuild, bdel) values ('7', N'结转本期发生人工费用', 2, 25, NULL, '140402', '500102', N'转', 0, 0)");
}

// What the close's checks read and what it writes: the month state, the orders, the lines and
// the ledger's entries of the module.
std::vector<std::string> Stored(OtherSession& t) {
  auto out = t.State();
  for (auto& r : t.Rows("select iPeriod, bbuild, isnull(copernum, '-') from pl_CO_CA_SPDf order by ID"))
    out.push_back(r);
  for (auto& r : t.Rows("select coutno_id, isnull(iflag, -1) from GL_accvouch where coutsysname = 'CA' order by i_id"))
    out.push_back(r);
  return out;
}

// The wizard passed its checks for February; then another session changed what they checked:
// the voucher of February's lines deleted in the voucher query by a user logged in to February,
// or the payroll or the ledger changed February's flags. The close refuses under its lock, naming
// what changed in the login's language, and writes nothing; without the check again it closed
// February with its lines unvouched.
TEST_F(OtherSession, TheCloseChecksAgainWhatItsChecksPassed) {
  struct Change {
    const char* name;
    std::function<void(OtherSession&)> before;  // the state the checks pass on
    std::function<void(OtherSession&)> other;   // the other session's step
    std::function<std::string()> refusal;
    std::string names = "";  // who the refusal names, when the other session's function wrote
  };
  auto flags = [](const char* failure) {
    return [failure] {
      return ca::GetText("Norv.ca.tekvar.frmchout.flagschanged", T(failure), 2);
    };
  };
  const Change changes[] = {
      {"the voucher deleted in the voucher query", FebruaryVoucher,
       [](OtherSession& t) {
         t.Elsewhere([&] {
           auto q = std::make_shared<ca::frmvodel>();
           q->Load();
           ASSERT_TRUE(q->gOpen);
           q->Show();
           ASSERT_EQ(q->SGD1.TextMatrix(1, ca::vodel::kNumber), "V1");
           q->SGD1.SetRow(1);
           q->SGD1_AfterClick();
           q->Toolbar3_ButtonClick(q->Toolbar3.Buttons(ca::vodel::kDelete));
           q->Unload();
         }, 2);
         EXPECT_EQ(t.Rows("select iPeriod, bbuild from pl_CO_CA_SPDf"),
                   (std::vector<std::string>{"2|False", "2|False"}));
         EXPECT_EQ(t.Rows("select distinct iflag from GL_accvouch where coutno_id = N'V1'"),
                   std::vector<std::string>{"1"});
       },
       [] { return Changed({{"linesunvouched", 2}}, "2", true); }, "计算机 " + com::HostName() + " 上的用户 demo"},
      {"a line without a summary completed by the batch summary of the voucher line form", WithLineWithoutSummary,
       [](OtherSession& t) {
         t.Elsewhere([&] {
           auto lines = std::make_shared<ca::frmvofin>();
           lines->Load();
           ASSERT_TRUE(lines->gOpen);
           lines->Show();
           ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [](ca::frmBatchModify& d) {
             d.Edit1.SetText("人工");
             d.BtnOK.Click();
           });
           lines->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
           lines->Unload();
         }, 2);
         EXPECT_EQ(t.Rows("select ccomments from pl_CO_CA_SPDf where bbuild = 0"), std::vector<std::string>{"人工"});
         EXPECT_EQ(t.Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmvofin.BatchSummaryDone", 1L)});
       },
       [] { return Changed({{"linescompleted", 1}}, "2", true); }, "计算机 " + com::HostName() + " 上的用户 demo"},
      {"a line left out as incomplete completed in the voucher line form", WithIncompleteLine,
       [](OtherSession& t) {
         t.Exec("update pl_CO_CA_SPDf set cledsjtid = '500102' where cledsjtid is null");
       },
       [] { return Changed({{"linescompleted", 1}}); }},
      // The login period's lines count as the voucher check counted them, past the month closed:
      // a line of March completed in the voucher line form meanwhile.
      {"a line of the login period completed", WithIncompleteMarchLine,
       [](OtherSession& t) {
         t.Exec("update pl_CO_CA_SPDf set cledsjtid = '500102' where cledsjtid is null");
       },
       [] { return Changed({{"linescompleted", 1}}, "3"); }},
      {"a line set aside taken back", WithSetAsideLine,
       [](OtherSession& t) { t.Exec("update pl_CO_CA_SPDf set bdel = 0 where bdel = 1"); },
       [] { return Changed({{"linestakenback", 1}}); }},
      {"a line completed and two new lines written", WithIncompleteLine,
       [](OtherSession& t) {
         t.Exec("update pl_CO_CA_SPDf set cledsjtid = '500102' where cledsjtid is null");
         t.Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, "
                "cZwVoucherType, bbuild, bdel) values "
                "('7', N'结转本期发生人工费用', 2, 5, N'人工', '140402', '500102', N'转', 0, 0), "
                "('7', N'结转本期发生人工费用', 2, 6, N'人工', '140402', '500102', N'转', 0, 0)");
       },
       [] { return Changed({{"linescompleted", 1}, {"linesadded", 2}}); }},
      {"the payroll opens February again",
       [](OtherSession& t) {
         t.Exec("update accinformation set cValue = '1' where cSysID = 'CA' and cID = '01'");
         t.Exec("update gl_mend set bflag_wa = 1 where iperiod = 2");
       },
       [](OtherSession& t) { t.Exec("update gl_mend set bflag_wa = 0 where iperiod = 2"); }, flags("frmchout.04282")},
      {"the ledger closes February", [](OtherSession&) {},
       [](OtherSession& t) { t.Exec("update gl_mend set bFlag = 1 where iperiod = 2"); }, flags("frmchout.04285")},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.before(*this);
    // February's incomplete line is asked about: the user closes without it.
    const bool asks =
        !Rows("select ID from pl_CO_CA_SPDf where (cledsjtid is null or ccomments is null) and iPeriod = 2").empty();
    if (asks) ui::Interactions().QueueAnswer(ca::vbYes);
    auto f = AtTheClose();
    if (asks) {
      EXPECT_EQ(Prompts().size(), 1u);
    }
    ASSERT_TRUE(Prompts().empty());
    ASSERT_EQ(f->gCloseMonth, 2);
    c.other(*this);
    const auto after = Stored(*this);
    f->Command3.Click();
    const auto prompts = Prompts();
    EXPECT_EQ(prompts, std::vector<std::string>{c.refusal()});
    if (!c.names.empty()) {
      ASSERT_EQ(prompts.size(), 1u);
      EXPECT_NE(prompts[0].find(c.names), std::string::npos) << prompts[0];
    }
    EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
    EXPECT_EQ(Stored(*this), after);
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(f->gStep, 6);
    EXPECT_EQ(ca::G().gCurPeriod, 2);
  }
}

// Another user's calculation of February holds its pending lines by the period's lock, taken
// after the close's checks: the close is refused naming each pending line with the calculation
// that holds it, and writes nothing.
TEST_F(OtherSession, AMonthsLinesHeldByACalculationRefuseTheClose) {
  WithSetAsideLine(*this);
  auto f = AtTheClose();
  ASSERT_TRUE(Prompts().empty());
  ASSERT_EQ(f->gCloseMonth, 2);
  Exec("insert into CA_control (csource, cuser, cID, ccomputer, cFunction) values ('sheet', 'wang', N'period 2', "
       "'PC-B', 'CA0411')");
  const auto after = Stored(*this);
  f->Command3.Click();
  const std::string id = Rows("select ID from pl_CO_CA_SPDf where bbuild = 0").at(0);
  const auto label = ca::LineLabels(*ca::G().gSuiteDb->AdoConnection(), {id});
  const std::string held = ca::GetText("Norv.ca.tekvar.handle.heldin", "wang", "PC-B",
                                       ca::GetText("Norv.ca.menu.CA0411"), "CA0411");
  EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetCountText("Norv.ca.tekvar.frmchout.lineinuse",
                                                                 "Norv.ca.tekvar.frmchout.linesinuse", 1, 2,
                                                                 ca::kCrLf + label.at(id) + ": " + held)});
  EXPECT_EQ(Stored(*this), after);
  EXPECT_EQ(Rows("select cuser, cID from CA_control"), std::vector<std::string>{"wang|period 2"});
  EXPECT_TRUE(f->Loaded());
  EXPECT_EQ(f->gStep, 6);
  EXPECT_EQ(ca::G().gCurPeriod, 2);
}

// A session logged in with January closed (its period 2); another session restores January;
// then the first opens the close: it reads the closed months as they are now, offers January and
// closes it, February staying open.
TEST_F(OtherSession, TheWizardOffersTheMonthAnotherSessionRestored) {
  RestoreJanuary();
  ASSERT_EQ(ca::G().gCurPeriod, 2);
  auto f = AtTheClose();
  EXPECT_EQ(f->gCloseMonth, 1);
  EXPECT_EQ(f->Label1.Caption(), "月末结账 2026.1");
  ASSERT_TRUE(Prompts().empty());
  f->Command3.Click();
  EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmchout.closed", 1)});
  EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1 order by iperiod"), std::vector<std::string>{"1"});
  EXPECT_EQ(Rows("select icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{"1|1"});
}

// After such a state (January closed over lines of its own still unvouched), February's voucher
// check names the periods that hold the lines, up to the login period (March), none after it; the
// system check refuses a month whose earlier month the ledger holds open.
TEST_F(OtherSession, TheChecksNameThePeriodsThatStopTheClose) {
  struct Case {
    const char* name;
    std::vector<std::string> state;
    std::string module;  // the system check's failure, "" when it passes
    std::string lines;   // the voucher check's page
  } cases[] = {
      {"lines of January",
       {"insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZWVoucherType, cborsjtid, cledsjtid, bbuild, "
        "bdel) values (N'结转本期发生人工费用', 1, 10, N'摘要', N'转', '140402', '500102', 0, 0)"},
       "", ca::GetText("Norv.ca.tekvar.frmchout.pendinglines", "1")},
      {"lines of January and February",
       {"insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZWVoucherType, cborsjtid, cledsjtid, bbuild, "
        "bdel) values (N'结转本期发生人工费用', 2, 10, N'摘要', N'转', '140402', '500102', 0, 0), "
        "(N'结转本期发生人工费用', 1, 5, N'摘要', N'转', '140402', '500102', 0, 0), "
        "(N'结转本期发生人工费用', 3, 5, N'摘要', N'转', '140402', '500102', 0, 0)"},
       "", ca::GetText("Norv.ca.tekvar.frmchout.pendinglines", "1, 2, 3")},
      {"lines of March, the login period",
       {"insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZWVoucherType, cborsjtid, cledsjtid, bbuild, "
        "bdel) values (N'结转本期发生人工费用', 3, 5, N'摘要', N'转', '140402', '500102', 0, 0), "
        "(N'结转本期发生人工费用', 4, 5, N'摘要', N'转', '140402', '500102', 0, 0)"},
       "", ca::GetText("Norv.ca.tekvar.frmchout.pendinglines", "3")},
      {"January open in the ledger", {"update gl_mend set bflag_ca = 0"},
       ca::GetText("Norv.ca.tekvar.frmchout.earlieropen", 1, 2), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    for (const auto& sql : c.state) Exec(sql);
    const auto before = Stored(*this);
    auto f = AfterTheSystemCheck(c.module);
    ASSERT_EQ(f->gCloseMonth, 2);
    if (c.module.empty()) {
      f->Command1.Click();
      f->Command3.Click();
      EXPECT_EQ(f->Label8.Caption(), c.lines);
      EXPECT_EQ(Page(*f), "step 4 | back | 208 209 216 217");
    }
    EXPECT_EQ(Stored(*this), before);
    f->Unload();
  }
}

// What the close stands on beside the month state: February's calculation must still stand on its
// cost inputs, and with "不可以结账" chosen its work in process must still agree with the ledger.
// The module check (for the inputs) and the reconciliation refuse what changed before them; what
// another session changes after they passed refuses the close where it writes, naming it, and
// nothing is written. An input stored back as it was, or a difference the user allowed, closes.
TEST_F(OtherSession, TheCloseStandsOnTheCalculationAndTheReconciliationItPassed) {
  const std::string ombsw = "insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney) "
                            "values (2, 1001, 'M003', 40, 180, 7200)";
  const std::string posted = "insert into GL_accvouch (iperiod, csign, ino_id, ccode, md, mc) values "
                             "(2, N'记', 91, '1405', 100, 0)";
  const std::string stale = ca::GetText("Norv.ca.tekvar.frmchout.inputschanged", "CA0390", 2);
  struct Case {
    const char* name;
    std::string before;    // another session's step before the wizard's checks ("" none)
    std::string after;     // and after them, before the close
    bool refuseIfDiffer;   // "不可以结账"
    std::string module;    // the module check's refusal ("" it passes)
    bool reconciled;       // the reconciliation passes
    std::string refusal;   // the close's ("" it closes)
  };
  const Case cases[] = {
      {"CA0390 stored after the calculation, before the check", ombsw, "", true, stale, false, ""},
      {"CA0390 stored while the close stood at its last step", "", ombsw, true, "", true, stale},
      {"CA0311 stored and CA0390 stored back as it was", "",
       ombsw + "; delete from pl_CO_OmBSW where iPeriod = 2; insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, "
               "iOnPdtAmo) values (2, '5', 'B', '06', 3)",
       true, "", true, ca::GetText("Norv.ca.tekvar.frmchout.inputschanged", "CA0311", 2)},
      {"CA0390 stored and stored back", "", ombsw + "; delete from pl_CO_OmBSW where iPeriod = 2", true, "", true, ""},
      {"100.00 posted to the account after the reconciliation, 不可以结账", "", posted, true, "", true,
       ca::GetText("Norv.ca.tekvar.frmchout.reconchanged", "1234.50", "1405", "1334.50", 2)},
      {"100.00 posted after the reconciliation, 可以结账", "", posted, false, "", true, ""},
      {"100.00 posted before the reconciliation, 不可以结账", posted, "", true, "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    FebruaryVoucher(*this);
    // February calculated: its work in process of 1234.50 and the inputs its run read; the ledger's
    // work-in-process account holds as much.
    Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ionptotalamo) values "
         "(2, '5', 'B', '1', '', 1234.5)");
    Exec("delete from GL_accvouch where ccode = '1405'");
    Exec("insert into GL_accvouch (iperiod, csign, ino_id, ccode, md, mc) values (2, N'记', 90, '1405', 1234.5, 0)");
    ca::RecordCalculationInputs(*ca::G().gSuiteDb->AdoConnection(), 2);
    if (!c.before.empty()) Elsewhere([&] { Exec(c.before); });
    auto f = AfterTheSystemCheck(c.module);
    ASSERT_EQ(f->gCloseMonth, 2);
    if (!c.module.empty()) {
      EXPECT_EQ(Rows("select bflag_ca from gl_mend where iperiod = 2"), std::vector<std::string>{"False"});
      f->Unload();
      continue;
    }
    f->Command1.Click();
    f->Command3.Click();
    f->Command1.Click();
    f->Text1.SetText("1405");
    f->Option2.SetValue(c.refuseIfDiffer);
    if (!c.refuseIfDiffer) f->Option1.SetValue(true);
    f->Command3.Click();
    ASSERT_EQ(f->Command3.Visible(), c.reconciled);
    if (!c.reconciled) {
      EXPECT_EQ(f->Label16.Caption(), T("frmchout.04299"));
      f->Unload();
      continue;
    }
    // The other session's step, on a connection of its own.
    if (!c.after.empty()) Elsewhere([&] { Exec(c.after); });
    const auto after = Stored(*this);
    f->Command3.Click();
    if (c.refusal.empty()) {
      EXPECT_EQ(Rows("select bflag_ca from gl_mend where iperiod = 2"), std::vector<std::string>{"True"});
      EXPECT_FALSE(f->Loaded());
    } else {
      EXPECT_EQ(Prompts(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(Stored(*this), after);
      EXPECT_TRUE(f->Loaded());
      EXPECT_EQ(f->gStep, 6);
      f->Unload();
    }
  }
}

}  // namespace
}  // namespace monthend_test
