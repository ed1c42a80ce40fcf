// The restore of one month: the opening's choice of the month and the kind of restore, its
// refusals, and the restore itself in one transaction.
#include <string>
#include <vector>

#include "fixture.h"
#include "monthend/frmoff.h"
#include "monthend/monthstate.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/html.h"

namespace monthend_test {
namespace {

class Restore : public MonthEnd {
 public:
  // Months 1..e closed for costing, the calculation marker at c; options 01/11 and 03/12 as given.
  void State(int e, int c, const std::string& payroll = "", const std::string& assets = "") {
    Exec("update CA_cbsys set iEndMonth = " + std::to_string(e) + ", icalculate = " + std::to_string(c));
    Exec("update gl_mend set bflag_ca = case when iperiod <= " + std::to_string(e) + " then 1 else 0 end");
    ca::G().gCurPeriod = e + 1;
    Exec("update accinformation set cValue = '" + std::string(payroll.empty() ? "0" : "1") +
         "' where cSysID = 'CA' and cID = '01'");
    Exec("update accinformation set cValue = '" + payroll + "' where cSysID = 'CA' and cID = '11'");
    Exec("update accinformation set cValue = '" + std::string(assets.empty() ? "0" : "1") +
         "' where cSysID = 'CA' and cID = '03'");
    Exec("update accinformation set cValue = '" + assets + "' where cSysID = 'CA' and cID = '12'");
  }
  std::shared_ptr<ca::frmoff> OpenOff() {
    auto f = std::make_shared<ca::frmoff>();
    f->Load();
    if (f->gOpen) f->Show();
    return f;
  }
  static std::string Column(ca::frmoff& f, int col) {
    std::string out;
    for (int r = 1; r < f.MSFlexGrid1.Rows(); ++r)
      if (f.MSFlexGrid1.TextMatrix(r, col) == "Y") out += (out.empty() ? "" : ",") + f.MSFlexGrid1.TextMatrix(r, 0).substr(5);
    return out;
  }
  std::vector<std::string> All() {
    auto out = Tables();
    for (auto& r : Rows("select cID, cValue from accinformation where cSysID = 'CA' and cID in ('11', '12') order by cID"))
      out.push_back(r);
    return out;
  }
};

TEST_F(Restore, TheOpeningChoosesTheMonthAndTheKind) {
  struct Case {
    int e, c;
    const char* payroll;  // option 11 ("" payroll data not used)
    const char* assets;   // option 12
    const char* inUse;    // grid column 1
    const char* closed;   // grid column 2
    int month;
    bool closedMonth;
  } cases[] = {
      {5, 5, "", "", "1,2,3,4,5", "1,2,3,4,5", 5, true},
      {5, 5, "6", "", "1,2,3,4,5,6", "1,2,3,4,5", 6, false},
      {5, 5, "", "6", "1,2,3,4,5,6", "1,2,3,4,5", 6, false},
      {5, 5, "4", "3", "1,2,3,4,5", "1,2,3,4,5", 5, true},  // a month other than 6 changes nothing
      {5, 6, "", "", "1,2,3,4,5,6", "1,2,3,4,5", 6, false},
      {1, 1, "", "", "1", "1", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.e) + "/" + std::to_string(c.c) + "/" + c.payroll + "/" + c.assets);
    State(c.e, c.c, c.payroll, c.assets);
    const auto before = All();
    auto f = OpenOff();
    ASSERT_TRUE(f->gOpen);
    EXPECT_EQ(Column(*f, 1), c.inUse);
    EXPECT_EQ(Column(*f, 2), c.closed);
    EXPECT_EQ(f->mRestoreMonth, c.month);
    EXPECT_EQ(f->RestoresClosedMonth(), c.closedMonth);
    EXPECT_EQ(f->MSFlexGrid1.Row(), c.month);
    EXPECT_EQ(f->MSFlexGrid1.Col(), 2);
    // The grid stays on the month to restore; Cancel writes nothing.
    f->MSFlexGrid1.ClickCell(c.month == 1 ? 2 : 1, 0);
    EXPECT_EQ(f->MSFlexGrid1.Row(), c.month);
    f->Command2.Click();
    EXPECT_FALSE(f->Loaded());
    EXPECT_EQ(All(), before);
  }
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Restore, TheOpeningsRefusals) {
  struct Case {
    const char* name;
    std::vector<const char*> sql;
    std::string prompt;
    long flags;
    std::vector<std::string> stateAfter;
  } cases[] = {
      {"no state row", {"delete from CA_cbsys"}, T("frmoff.01666"), 64, {}},
      {"month above 12", {"update CA_cbsys set iEndMonth = 13, icalculate = 0"}, T("frmoff.01668"), 64, {"13|0"}},
      {"marker of 13 or more: corrected", {"update CA_cbsys set iEndMonth = 4, icalculate = 13"}, T("frmoff.01671"), 64,
       {"4|4"}},
      {"marker beyond the month after the last close",
       {"update CA_cbsys set iEndMonth = 5, icalculate = 8"}, ca::GetText("Norv.ca.tekvar.frmoff.calcbeyond", 8, 5), 64,
       {"5|8"}},
      {"no start date", {"update CA_cbsys set iEndMonth = 1, icalculate = 1", "update accinformation set cValue = null "
                         "where cSysID = 'CA' and cID = '07'"}, T("frmoff.01674"), 64, {"1|1"}},
      {"options not confirmed", {"update CA_cbsys set iEndMonth = 1, icalculate = 1", "update accinformation set "
                                 "cValue = '0' where cSysID = 'CA' and cID = '09'"}, T("frmoff.01660"), 48, {"1|1"}},
      {"nothing closed", {"update CA_cbsys set iEndMonth = 0, icalculate = 0"}, T("frmoff.01666"), 48, {"0|0"}},
      {"a month before the start month",
       {"update CA_cbsys set iEndMonth = 2, icalculate = 2", "update accinformation set cValue = '2026-04-01' "
        "where cSysID = 'CA' and cID = '07'", "update accinformation set cValue = '1' where cSysID = 'CA' and cID = '01'",
        "update accinformation set cValue = '3' where cSysID = 'CA' and cID = '11'"}, ca::GetText("Norv.ca.tekvar.frmoff.norow", 3), 48, {"2|2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    seen_ = 0;
    for (const char* sql : c.sql) Exec(sql);
    auto f = OpenOff();
    EXPECT_FALSE(f->gOpen);
    EXPECT_EQ(Prompts(), std::vector<std::string>{c.prompt});
    EXPECT_EQ(Boxes().back().flags, c.flags);
    EXPECT_EQ(Boxes().back().target, T("frmoff.01665"));
    EXPECT_EQ(Rows("select iEndMonth, icalculate from CA_cbsys"), c.stateAfter);
  }
}

TEST_F(Restore, TheStartMonthBeginsTheGrid) {
  State(4, 4);
  Exec("update accinformation set cValue = '2025-07-01' where cSysID = 'CA' and cID = '07'");
  auto f = OpenOff();
  EXPECT_EQ(f->mStartMonth, 1);
  EXPECT_EQ(f->MSFlexGrid1.Rows(), 13);
  f->Unload();
  Exec("update accinformation set cValue = '2026-04-01' where cSysID = 'CA' and cID = '07'");
  f = OpenOff();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(f->mStartMonth, 4);
  EXPECT_EQ(f->MSFlexGrid1.Rows(), 10);
  EXPECT_EQ(f->MSFlexGrid1.TextMatrix(1, 0), "2026.4");
  EXPECT_EQ(f->MSFlexGrid1.Row(), 1);
  EXPECT_EQ(Column(*f, 2), "4");
}

class RestoreRun : public Restore {
 public:
  void SetUp() override {
    Restore::SetUp();
    Exec("delete from ca_pronb");
    Exec("delete from CA_AmoCt");
    // Month 3 closed (the login period is 3); cPPid names the case.
    Exec("insert into ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark, icompperiod, "
         "iEndYear) values "
         "('falls short', 'B', 2026, 3, 100, 100, 0, 1, 3, 2026), "
         "('negative', 'B', 2026, 2, 10, 5, 0, 1, 3, 2026), "
         "('still reaches', 'B', 2026, 1, 50, 80, 0, 1, 3, 2026), "
         "('no cost row', 'B', 2026, 3, 40, 40, 0, 1, 3, 2026), "
         "('earlier year', 'B', 2025, 12, 20, 20, 0, 1, 3, 2026), "
         "('later month', 'B', 2026, 4, 20, 20, 0, 1, 3, 2026)");
    Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ifinqua) values "
         "(3, 'falls short', 'B', '1', '', 30), (3, 'falls short', 'B', '3', '01', 30), (3, 'negative', 'B', '1', '', 8), "
         "(3, 'still reaches', 'B', '1', '', 20), (3, 'earlier year', 'B', '1', '', 20), "
         "(3, 'later month', 'B', '1', '', 20), (2, 'no cost row', 'B', '1', '', 40)");
  }
  std::vector<std::string> Orders() {
    return Rows("select cPPid, ihisqua, icurqua, bcompmark, icompperiod from ca_pronb order by cPPid");
  }
  // Opens on the month and clicks through the confirmation page to the restore.
  std::shared_ptr<ca::frmoff> RestoreIt() {
    auto f = OpenOff();
    EXPECT_TRUE(f->gOpen);
    f->Command3.Click();
    EXPECT_EQ(f->mStep, 3);
    f->Command3.Click();
    return f;
  }
};

TEST_F(RestoreRun, AClosedMonthComesBack) {
  State(3, 3, "3", "2");
  auto f = OpenOff();
  f->Command3.Click();
  EXPECT_EQ(f->Label3.Caption(), T("frmoff.01640"));
  EXPECT_EQ(f->Command3.Caption(), T("frmdefclass.00931"));
  EXPECT_TRUE(f->Frame1.Visible());
  // The confirmation page takes the place of the grid and the panel: nothing lies on it.
  EXPECT_FALSE(f->MSFlexGrid1.EffectiveVisible());
  for (const auto& [a, b] : ui::OverlappingControls(*f)) ADD_FAILURE() << a << " lies on " << b;
  f->Command3.Click();
  EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
  EXPECT_FALSE(f->Command3.Visible());
  EXPECT_EQ(f->Command2.Caption(), T("frmzzdy3.00526"));
  EXPECT_EQ(Orders(), (std::vector<std::string>{
                          "earlier year|0|20|False|3",  // included whatever its year
                          "falls short|70|30|False|3",
                          "later month|20|0|True|3",  // produced after the month: untouched
                          "negative|0|8|False|3",     // 5 - 8 below zero: 0
                          "no cost row|40|0|True|3",
                          "still reaches|60|20|True|3",
                      }));
  EXPECT_EQ(Rows("select iEndMonth, icalculate from CA_cbsys"), std::vector<std::string>{"2|2"});
  EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1 order by iperiod"),
            (std::vector<std::string>{"1", "2"}));
  // Option 11 named the month and steps back; option 12 named another and stays.
  EXPECT_EQ(Rows("select cID, cValue from accinformation where cSysID = 'CA' and cID in ('11', '12') order by cID"),
            (std::vector<std::string>{"11|2", "12|2"}));
  EXPECT_EQ(Rows("select iModiPeriod from kitosystem..ua_account_sub where cSub_Id = 'CA'"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(ca::G().gCurPeriod, 3);
  EXPECT_TRUE(Prompts().empty());
}

// Option 12 is looked at whatever option 01 holds, when 03 says fixed-asset data is used.
TEST_F(RestoreRun, TheFixedAssetMonthStepsBackWithoutPayroll) {
  State(3, 3, "", "3");
  RestoreIt();
  EXPECT_EQ(Rows("select cValue from accinformation where cSysID = 'CA' and cID = '12'"), std::vector<std::string>{"2"});
}

TEST_F(RestoreRun, RefusalsWriteNothing) {
  State(3, 3, "3", "");
  const auto before = All();
  Exec("update gl_mend set bflag = 1 where iperiod = 3");
  auto f = RestoreIt();
  EXPECT_EQ(f->Label4.Caption(), ca::GetText("Norv.ca.tekvar.frmoff.01656", 3, 3));
  EXPECT_FALSE(f->Command3.Visible());
  Exec("update gl_mend set bflag = 0 where iperiod = 3");
  EXPECT_EQ(All(), before);
  f->Unload();

  // The ledger's flag does not count while it is not in use; the options turned unconfirmed do.
  ca::G().gGLInUse = false;
  Exec("update gl_mend set bflag = 1 where iperiod = 3");
  f = OpenOff();
  f->Command3.Click();
  EXPECT_EQ(f->Label3.Caption(), T("frmoff.01650"));
  Exec("update accinformation set cValue = '0' where cSysID = 'CA' and cID = '09'");
  f->Command3.Click();
  EXPECT_EQ(f->Label4.Caption(), T("frmoff.01660"));
  Exec("update gl_mend set bflag = 0 where iperiod = 3");
  EXPECT_EQ(All(), before);
  EXPECT_TRUE(Prompts().empty());
}

// A closed month whose row the ledger lost: the restore says what is missing and what to do, once,
// and writes nothing.
TEST_F(RestoreRun, AClosedMonthWithoutItsLedgerRowIsRefusedOnce) {
  State(3, 3, "3", "2");
  Exec("delete from gl_mend where iperiod = 3");
  const auto before = All();
  auto f = RestoreIt();
  EXPECT_EQ(f->Label4.Caption(), "总账的月末结账表（gl_mend）中没有第 3 期的记录，成本的结账标志无处清除，该月没有恢复。"
                                 "请先在总账中补齐本年度的会计期间，再恢复。");
  EXPECT_FALSE(f->Command3.Visible());
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(All(), before);
}

TEST_F(RestoreRun, AnOpenMonth) {
  // The marker at the month: it goes back, the orders keep the month's quantity as their current
  // one without losing it from a history that never received it; the closed month, gl_mend and
  // the login stay.
  State(2, 3);
  const auto notices = Rows("select * from kitosystem..ua_account_sub");
  auto f = RestoreIt();
  EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
  EXPECT_EQ(Rows("select iEndMonth, icalculate from CA_cbsys"), std::vector<std::string>{"2|2"});
  EXPECT_EQ(Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb where cPPid = 'falls short'"),
            std::vector<std::string>{"falls short|100|30|True"});
  EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1 order by iperiod"),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Rows("select * from kitosystem..ua_account_sub"), notices);
  EXPECT_EQ(ca::G().gCurPeriod, 3);
  f->Unload();

  // Payroll data of the month with the marker below it: only the option steps back.
  TearDown();
  SetUp();
  State(2, 2, "3");
  const auto orders = Orders();
  RestoreIt();
  EXPECT_EQ(Rows("select cValue from accinformation where cSysID = 'CA' and cID = '11'"), std::vector<std::string>{"2"});
  EXPECT_EQ(Rows("select iEndMonth, icalculate from CA_cbsys"), std::vector<std::string>{"2|2"});
  EXPECT_EQ(Orders(), orders);
}

// Each mode gives back exactly what the close of its month did. The orders as the calculation of
// month 3 left them (its finished quantity current, the history without it): a closed month 3 is
// closed from here and restored, an open month 3 (the marker at it) only restored. Either way the
// orders end as they started; the open month's history used to lose a quantity it never got.
TEST_F(RestoreRun, EachModeUndoesWhatTheCloseOfItsMonthDid) {
  const char* before[] = {
      "('falls short', 'B', 2026, 3, 100, 70, 30, 0)",    // the close completes it
      "('stays open', 'B', 2026, 2, 100, 40, 50, 0)",     // carried, still short
      "('earlier year', 'B', 2025, 12, 20, 0, 20, 0)",    // any month of an earlier year
      "('done before', 'B', 2026, 1, 50, 50, 0, 1)",      // completed in an earlier month
      "('later month', 'B', 2026, 4, 20, 0, 0, 0)",       // not produced yet in month 3
  };
  struct Case {
    const char* name;
    bool closeFirst;  // month 3 closed (then restored as the last closed month)
    int e, c;         // the state the restore opens on
  } cases[] = {{"closed month", true, 3, 3}, {"open month", false, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Exec("delete from ca_pronb");
    Exec("delete from CA_AmoCt");
    for (const char* order : before)
      Exec(std::string("insert into ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark) "
                       "values ") + order);
    Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ifinqua) values "
         "(3, 'falls short', 'B', '1', '', 30), (3, 'stays open', 'B', '1', '', 50), (3, 'earlier year', 'B', '1', '', 20), "
         "(2, 'done before', 'B', '1', '', 50)");
    const auto orders = Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb order by cPPid");
    if (c.closeFirst) {
      State(2, 2);
      ca::CloseCostingMonth(*ca::G().gSuiteDb, ca::ReadMonthState(*ca::G().gSuiteDb), 3, 2026, 3);
      EXPECT_NE(Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb order by cPPid"), orders);
    } else {
      State(c.e, c.c);
    }
    auto f = OpenOff();
    ASSERT_TRUE(f->gOpen);
    EXPECT_EQ(f->RestoresClosedMonth(), c.closeFirst);
    f->Command3.Click();
    f->Command3.Click();
    EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
    EXPECT_EQ(Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb order by cPPid"), orders);
    EXPECT_EQ(Rows("select iEndMonth, icalculate from CA_cbsys"), std::vector<std::string>{"2|2"});
    EXPECT_TRUE(Prompts().empty());
  }
}

// A failure in the transaction, in the middle of the orders' rollback or after it, leaves the
// options, the orders and the state as they were, in either mode; the button stays, and a second
// click restores the month once.
TEST_F(RestoreRun, AFailureRollsTheWholeRestoreBack) {
  struct Case {
    const char* name;
    int e, c;
    const char* fault;  // the statement that fails
    int nth;
    const char* fallsShort;  // the order after the second click
    std::vector<std::string> earlierYear;
  } cases[] = {
      {"closed month, the flag", 3, 3, "^update\\b.*gl_mend", 1, "falls short|70|30|False", {"earlier year|0|20|False"}},
      {"closed month, the orders' rollback", 3, 3, "^update\\b.*ca_pronb", 1, "falls short|70|30|False",
       {"earlier year|0|20|False"}},
      {"open month, the orders' rollback", 2, 3, "^update\\b.*ca_pronb", 1, "falls short|100|30|True",
       {"earlier year|20|20|True"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    State(c.e, c.c, "3", "");
    auto f = OpenOff();
    f->Command3.Click();
    const auto before = All();
    db::AddFault(db::Fault(c.fault, c.nth));
    f->Command3.Click();
    EXPECT_EQ(db::PendingFaults(), 0);
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].rfind("Injected fault", 0), 0u);
    EXPECT_EQ(Boxes().back().target, T("frmoff.01665"));
    EXPECT_EQ(All(), before);
    EXPECT_TRUE(f->Command3.Visible());
    EXPECT_EQ(f->mStep, 3);
    EXPECT_EQ(ca::G().gCurPeriod, c.e + 1);
    f->Command3.Click();
    EXPECT_EQ(Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb where cPPid = 'falls short'"),
              std::vector<std::string>{c.fallsShort});
    EXPECT_EQ(Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb where cPPid = 'earlier year'"), c.earlierYear);
    EXPECT_EQ(Rows("select iEndMonth, icalculate from CA_cbsys"), std::vector<std::string>{"2|2"});
    EXPECT_EQ(Rows("select cValue from accinformation where cSysID = 'CA' and cID = '11'"), std::vector<std::string>{"2"});
    EXPECT_EQ(ca::G().gCurPeriod, 3);
  }
}

}  // namespace
}  // namespace monthend_test

namespace monthend_test {
namespace {

// The text dialog: the trimmed text goes in; a confirmed edit comes back into Text1, a cancelled
// one leaves it.
TEST_F(Restore, TheTextDialogEditsText1) {
  ca::frmoff f;
  f.Text1.SetText("  摘要  ");
  ui::Interactions().Queue({"texteditor", "", com::Variant("新的摘要"), nullptr});
  f.EditText1();
  EXPECT_EQ(f.Text1.Text(), "新的摘要");
  EXPECT_EQ(ui::Interactions().Records().back().prompt, "摘要");
  ui::Interactions().Queue({"texteditor", "", com::Variant(false), nullptr});
  f.EditText1();
  EXPECT_EQ(f.Text1.Text(), "新的摘要");
}

}  // namespace
}  // namespace monthend_test
