// The close wizard's opening: the closed-month state read and seeded, the month to close, the
// grid, the stage markers, the re-opening of reversed voucher lines, and the refusals.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/db/diagnostics.h"

namespace monthend_test {
namespace {

using Load = MonthEnd;

std::vector<std::string> Marks(ca::frmchout& f) {
  std::vector<std::string> out;
  for (int m = 1; m <= 12; ++m) out.push_back(f.MSFlexGrid1.TextMatrix(m, 1));
  return out;
}

TEST_F(Load, TheMonthStateChoosesTheMonthToClose) {
  struct Case {
    const char* name;
    const char* state;      // CA_Cbsys rows after deleting the demo's
    int closedInLedger;     // months 1..n closed for costing in gl_mend (gCurPeriod n + 1)
    bool opens;
    int month;              // gCloseMonth when opened
    std::vector<std::string> stateAfter;
  } cases[] = {
      {"no row: seeded from gCurPeriod", "", 0, true, 1, {"0|0|0"}},
      {"one row at 0: seeded from gCurPeriod", "(0, 0, 0)", 4, true, 5, {"0|0|4"}},
      {"several rows: read, nothing written", "(0, 0, 0), (0, 2, 3)", 4, true, 1, {"0|0|0", "0|2|3"}},
      {"a non-zero month is not compared with gl_mend", "(0, 6, 6)", 2, true, 7, {"0|6|6"}},
      {"month 11: December opens", "(0, 11, 11)", 0, true, 12, {"0|11|11"}},
      {"month 12: the year is closed", "(0, 12, 12)", 0, false, 0, {"0|12|12"}},
  };
  // The demo's reversal set aside: nothing re-opened, nothing told.
  Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from CA_cbsys");
    if (*c.state) Exec(std::string("insert into CA_cbsys (iStep, icalculate, iEndMonth) values ") + c.state);
    Exec("update gl_mend set bflag_ca = case when iperiod <= " + std::to_string(c.closedInLedger) + " then 1 else 0 end");
    ca::G().gCurPeriod = c.closedInLedger + 1;
    auto f = Open();
    EXPECT_EQ(f->gOpen, c.opens);
    EXPECT_EQ(Rows("select iStep, isnull(icalculate, 0), iEndMonth from CA_cbsys order by iEndMonth"), c.stateAfter);
    if (c.opens) {
      EXPECT_EQ(f->gCloseMonth, c.month);
      EXPECT_EQ(f->gStep, 1);
      std::vector<std::string> marks;
      for (int m = 1; m <= 12; ++m) marks.push_back(m < c.month ? "Y" : "");
      EXPECT_EQ(Marks(*f), marks);
      EXPECT_EQ(f->MSFlexGrid1.Row(), c.month);
      EXPECT_EQ(f->MSFlexGrid1.Col(), 1);
      EXPECT_EQ(f->Label1.Caption(), "月末结账 2026." + std::to_string(c.month));
      EXPECT_TRUE(Prompts().empty());
      f->Unload();
    } else {
      EXPECT_EQ(Prompts(), std::vector<std::string>{T("frmchout.04322")});
      EXPECT_EQ(Boxes().back().target, T("frmchout.04323"));
      EXPECT_EQ(Boxes().back().flags, 64);
    }
  }
}

TEST_F(Load, TheFirstPageAndItsGrid) {
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(Page(*f), "step 1 | next3 | 207 215 216 217");
  EXPECT_TRUE(f->Frame2.Visible());
  EXPECT_FALSE(f->Frame3.Visible());
  EXPECT_FALSE(f->Frame4.Visible());
  EXPECT_EQ(f->MSFlexGrid1.TextMatrix(0, 0), T("module1.00853"));
  EXPECT_EQ(f->MSFlexGrid1.TextMatrix(0, 1), T("frmProperty.13797"));
  EXPECT_EQ(f->MSFlexGrid1.TextMatrix(12, 0), "2026.12");
  EXPECT_EQ(f->Label17.Caption(), T("frmchout.04324"));
  // The instruction names the button the page shows, as the page after Back does.
  EXPECT_EQ(f->Command3.Caption(), T("frmchout.04281"));
  EXPECT_NE(f->Label17.Caption().find(f->Command3.Caption()), std::string::npos) << f->Label17.Caption();
  EXPECT_EQ(f->Combo1.ListCount(), 1);
  EXPECT_EQ(f->Combo1.ListIndex(), 0);
  EXPECT_EQ(f->Combo1.List(0), T("frmzzdy2.00491"));
  EXPECT_EQ(f->Line2.Y1(), f->Line1.Y1() + 15);
  EXPECT_EQ(f->Line1.X2(), f->Frame2.Width() - 20);
  EXPECT_EQ(f->HelpContextID(), 333501);
  EXPECT_EQ(f->MousePointer(), 0);
  // Another month chosen in the grid: it stands on the month to close again.
  f->MSFlexGrid1.ClickCell(5, 0);
  EXPECT_EQ(f->MSFlexGrid1.Row(), 1);
}

TEST_F(Load, WithoutTheLedgerThreeMarkersNumberedOneToThree) {
  ca::G().gGLInUse = false;
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(Page(*f), "step 1 | next3 | 207 215 - 216");
  EXPECT_FALSE(f->Label4.Visible());
  EXPECT_EQ(f->Picture1.Top(), 920);
  EXPECT_EQ(f->Picture2.Top(), 2080);
  EXPECT_EQ(f->Picture4.Top(), 3280);
  EXPECT_EQ(f->label2.Top(), 1070);
  EXPECT_EQ(f->Label3.Top(), 2230);
  EXPECT_EQ(f->Label5.Top(), 3430);
}

// The demo's reversed labour voucher (iflag Null) and a second one whose reversal the ledger marks
// with iflag 2 come back as pending lines, in the login period, and the form says which and
// where; a deleted reversal (iflag 1) does not, and a second opening has nothing to tell.
TEST_F(Load, ReversedVoucherLinesAreReopenedOnce) {
  Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cledsjtid, bbuild, "
       "bdel, copernum) values ('X1', N'结转本期发生人工费用', 1, 5, N'摘要', N'转', '140402', '500102', 1, 0, 'V-2'), "
       "('X2', N'结转本期发生人工费用', 1, 7, N'摘要', N'转', '140402', '500102', 1, 0, 'V-3')");
  Exec("insert into GL_accvouch (iperiod, csign, ino_id, cbook, iflag, coutsysname, coutsign, coutno_id, ioutperiod, md) "
       "values (2, N'转', 20, 'demo', 2, 'CA', N'冲销凭证', 'V-2', 2, -5), (2, N'转', 21, 'demo', 1, 'CA', N'冲销凭证', 'V-3', 2, -7)");
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(Rows("select iamo, iPeriod, bbuild, isnull(copernum, '-') from pl_CO_CA_SPDf order by bbuild desc, iamo"),
            (std::vector<std::string>{"7|1|True|V-3", "5|3|False|-", "800|3|False|-", "1200|3|False|-"}));
  const auto told = Prompts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
  const std::string labour = ca::GetText("enum:enum_ca_ctype:结转本期发生人工费用");
  EXPECT_EQ(told[0].rfind(ca::GetText("Norv.ca.tekvar.reopen.Header", 3), 0), 0u) << told[0];
  for (const std::string& line :
       {ca::GetText("Norv.ca.tekvar.reopen.LineMoved", "V-2", labour + " 5.00", 3, 1),
        ca::GetText("Norv.ca.tekvar.reopen.LineMoved", "CA2026010001", labour + " 机加工车间 1200.00", 3, 1),
        ca::GetText("Norv.ca.tekvar.reopen.LineMoved", "CA2026010001", labour + " 装配车间 800.00", 3, 1),
        ca::GetText("Norv.ca.tekvar.reopen.Where")})
    EXPECT_NE(told[0].find("\r\n" + line), std::string::npos) << line;
  f->Unload();
  const auto once = Rows("select * from pl_CO_CA_SPDf order by ID");
  auto again = Open();
  EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), once);
  EXPECT_TRUE(Prompts().empty());
  // The "clear" lock was given back each time.
  EXPECT_TRUE(Rows("select * from CA_control").empty());
}

TEST_F(Load, AnotherUsersClearLockSkipsTheReopeningSilently) {
  Exec("insert into CA_control (csource, cuser, ccomputer, cauth) values ('clear', 'other', 'PC9', '0')");
  const auto before = Rows("select * from pl_CO_CA_SPDf order by ID");
  auto f = Open();
  EXPECT_TRUE(f->gOpen);
  EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Load, AFailureWhileReopeningLeavesNoLineAndDoesNotOpen) {
  const auto before = Rows("select * from pl_CO_CA_SPDf order by ID");
  db::AddFault(db::Fault("insert into \"pl_CO_CA_SPDf\"", 1));
  auto f = Open();
  EXPECT_FALSE(f->gOpen);
  EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].rfind("Injected fault", 0), 0u);
  EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
  EXPECT_EQ(Boxes().back().flags, 48);
  EXPECT_EQ(f->MousePointer(), 0);
}

TEST_F(Load, AMonthWithoutValueStopsTheLoadWithTheErrorBox) {
  Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
  Exec("update CA_cbsys set iEndMonth = null");
  auto f = Open();
  EXPECT_FALSE(f->gOpen);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
}

// The opener: a year closed shows its box and the form is not shown; the function lock is given
// back either way.
TEST_F(Load, TheOpenerReleasesItsLockWhetherTheFormOpensOrNot) {
  Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  Exec("update CA_cbsys set iEndMonth = 12");
  module_.MenuOnCommand("CA0615", "", "");
  EXPECT_EQ(Prompts(), std::vector<std::string>{T("frmchout.04322")});
  EXPECT_TRUE(ui::LoadedForms().empty());
  EXPECT_TRUE(Locks().empty());

  Exec("update CA_cbsys set iEndMonth = 0");
  bool shown = false;
  ui::Interactions().QueueModal("frmchout", [&](ui::Form& form) {
    shown = true;
    EXPECT_EQ(Locks(), std::vector<std::string>{"CA07"});
    static_cast<ca::frmchout&>(form).Command2.Click();
  });
  module_.MenuOnCommand("CA0615", "", "");
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ui::LoadedForms().empty());
  EXPECT_TRUE(Locks().empty());
}

// The opener refuses a month with cost objects and no calculation, and opens a month calculated or
// without objects. It asks the database whether they exist: no statement of its checks brings back
// more than one row, whatever the month holds (a large month's objects and results were read whole
// only to be counted).
TEST_F(Load, TheOpenerAsksWhetherTheMonthHasObjectsAndResults) {
  Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  Exec("delete from ca_batchmap_bak where iPeriod = 3");
  Exec("delete from pl_CO_OMCOReal where iPeriod = 3");
  Exec("delete from pl_CO_CalResult where iPeriod = 3");
  struct Case {
    const char* name;
    const char* fill;  // a row inserted forty times before the opener ("#": its number)
    bool opens;
  } cases[] = {
      {"no object: opens", "", true},
      {"production objects, no calculation: refused",
       "insert into ca_batchmap_bak (iPeriod, iRealCOID) values (3, 900#)", false},
      {"outsourced objects only, no calculation: refused",
       "insert into pl_CO_OMCOReal (iPeriod, cDeptID) values (3, 'D#')", false},
      {"objects calculated: opens", "insert into pl_CO_CalResult (iPeriod, iRealCOID) values (3, 900#)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 10; *c.fill && i < 50; ++i) {
      std::string row = c.fill;
      row.replace(row.find('#'), 1, std::to_string(i));
      Exec(row);
    }
    std::vector<std::string> wide;
    db::SetTrace([&](const db::TraceEvent& e) {
      for (const char* table : {"ca_batchmap_bak", "pl_CO_OMCOReal", "pl_co_calresult"})
        if (e.original.find(table) != std::string::npos && e.rows > 1) wide.push_back(e.original);
    });
    Prompts();
    bool shown = false;
    if (c.opens)
      ui::Interactions().QueueModal("frmchout", [&](ui::Form& form) {
        shown = true;
        static_cast<ca::frmchout&>(form).Command2.Click();
      });
    module_.MenuOnCommand("CA0615", "", "");
    db::SetTrace({});
    EXPECT_EQ(wide, std::vector<std::string>{});
    EXPECT_EQ(shown, c.opens);
    EXPECT_EQ(Prompts(), c.opens ? std::vector<std::string>{} : std::vector<std::string>{T("host.closenocalc")});
    EXPECT_TRUE(ui::LoadedForms().empty());
    EXPECT_TRUE(Locks().empty());
  }
}

}  // namespace
}  // namespace monthend_test
