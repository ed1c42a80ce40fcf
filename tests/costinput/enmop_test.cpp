// The work-in-process table on the demo company, opened by its menu code: January's assembly cost
// objects above (rows 2 to 5, the blank row 6), the chosen one's materials below; the lock rules
// of both grids, the routing-step test, the import request, the standard-cost layout and the
// actions the option dialog and the options save run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/cahelper.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmenmopnew.h"
#include "fixture.h"
#include "formservice/clscahelper.h"
#include "formservice/frmgetoption.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"

namespace costinput_test {
namespace {

using V = com::Variant;

// Grid columns of the cost-object set (entry k is column k).
constexpr int kFuncId = 1, kMoCode = 4, kOnp = 9, kFin = 11, kFinAux = 12, kLabour = 13, kRate = 17, kEditable = 18;
// Rows: 8 (MO2025120001-1), 5 (MO2026010002-1), 6 (-2), 7 (-3), blank.
constexpr int kOld = 2, kTypeA = 3, kTypeB = 4, kTypeC = 5, kBlank = 6;

class Enmop : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    // A user of assembly and maintenance only: machining's cost objects are not his.
    Exec("delete from CA_ManuDepts where cDepCode = '05'");
  }
  ca::frmEnmopNew* Open(bool actualCost = true, int period = 1) {
    ca::G().gRLOrST = !actualCost;
    suite::QueueFilter("CA[__]ca_query_ed0311", {{"A.iperiod", V(std::to_string(period))}});
    ca::Registry().FindFunction("CA0311")->run("CA0311");
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<ca::frmEnmopNew*>(f)) return form;
    return nullptr;
  }
  // February's table after January's close, its batch map continuing two of January's cost
  // objects (5 and 7) and adding nothing else.
  ca::frmEnmopNew* OpenFebruary() {
    Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
    Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cDepName, cMOCode, iMOSubSN, iMORouteSN, InvCode, "
         "cbatch) select 2, iRealCOID, cDeptID, cDepName, cMOCode, iMOSubSN, iMORouteSN, InvCode, cbatch from "
         "ca_batchmap where iPeriod = 1 and iRealCOID in (5, 7)");
    return Open(true, 2);
  }
  static bool Locked(ca::frmEnmopNew& f, int row, int col) {
    f.sgdCO.ClickCell(row, col);
    return f.sgdCO.EditLock();
  }
  static bool MaterialLocked(ca::frmEnmopNew& f, int row, int col) {
    f.sgdData.ClickCell(row, col);
    return f.sgdData.EditLock();
  }
  void Materials() {
    Exec("insert into CA_enmom (iperiod, cPPID, cDeptID, cBatch, cMatID, cUnit, iRdCode, irestqua) values "
         "(1, '7', '06', 'MO2026010002-3', 'S001', '件', '0', 3), (1, '7', '06', 'MO2026010002-3', 'S003', '件', '1', 4)");
  }
};

TEST_F(Enmop, CostObjectCellsFollowTheLockRules) {
  auto* f = Open();
  ASSERT_TRUE(f);
  ASSERT_EQ(f->sgdCO.Rows(), 7);
  EXPECT_EQ(f->sgdCO.TextMatrix(kTypeA, kMoCode), "MO2026010002");
  struct Case {
    const char* why;
    int row, col;
    bool locked;
  };
  const std::vector<Case> cases = {
      {"(c) the blank row", kBlank, kOnp, true},
      {"(f) not editable by the column formats", kTypeA, kMoCode, true},
      {"(f) editable quantity", kTypeA, kOnp, false},
      {"(f) editable hours", kTypeA, kLabour, false},
      {"(e) assembly's rate may not be changed", kTypeA, kRate, true},
      {"(g) finished while not costing by routing step", kTypeA, kFin, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Locked(*f, c.row, c.col), c.locked) << c.why;
  // (e) a department that allows it.
  f->sgdCO.SetTextMatrix(kTypeB, kEditable, "1");
  EXPECT_FALSE(Locked(*f, kTypeB, kRate));
  // (g) by routing step, type A is before the last step of its line: both finished cells locked,
  // the quantity in process and the hours stay open.
  Exec("update Ca_tempCO set iMORouteSN = 2 where cMOCode = 'MO2026010002' and iMOSubSN = 1");
  ca::G().gOption = 2;
  EXPECT_TRUE(Locked(*f, kTypeA, kFin));
  EXPECT_TRUE(Locked(*f, kTypeA, kFinAux));
  EXPECT_FALSE(Locked(*f, kTypeA, kOnp));
  EXPECT_FALSE(Locked(*f, kTypeB, kFin));
  ca::G().gOption = 1;
  EXPECT_FALSE(Locked(*f, kTypeA, kFin));
  // (d) a department the user may only read: its row and the materials of its cost object.
  Materials();
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("refresh"));
  ASSERT_TRUE(f->sgdCO.ClickCell(kTypeC, kOnp));
  ASSERT_EQ(f->sgdData.Rows(), 4);
  f->sgdCO.SetTextMatrix(kTypeC, kFuncId, "r");
  EXPECT_TRUE(MaterialLocked(*f, 2, 5));
  f->sgdCO.SetTextMatrix(kTypeC, kFuncId, "R");
  EXPECT_TRUE(Locked(*f, kTypeC, kLabour));
  EXPECT_TRUE(Locked(*f, kTypeC, kOnp));
}

TEST_F(Enmop, MaterialCellsFollowTheirColumnFormatsAndAClosedPeriodLocksAll) {
  Materials();
  auto* f = Open();
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->sgdCO.ClickCell(kTypeC, kOnp));
  ASSERT_EQ(f->sgdData.Rows(), 4);
  EXPECT_EQ(f->sgdData.TextMatrix(3, 6), "Y");  // the rework mark
  const std::vector<std::pair<int, bool>> columns = {{2, false}, {4, true}, {5, false}, {6, false}};
  for (const auto& [col, locked] : columns) EXPECT_EQ(MaterialLocked(*f, 2, col), locked) << col;
  f->Unload();
  // (b) a closed January is history: nothing may be typed, lines are refused.
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
  f = Open();
  ASSERT_TRUE(f);
  EXPECT_TRUE(Locked(*f, kTypeA, kOnp));
  ASSERT_TRUE(f->sgdCO.ClickCell(kTypeC, kOnp));
  EXPECT_TRUE(MaterialLocked(*f, 2, 5));
  ui::Interactions().QueueAnswer(1);
  f->AddMaterialRow();
  EXPECT_EQ(f->sgdData.Rows(), 4);
}

// A quantity is taken as its column keeps it (eleven digits, four places) and shown as stored, at
// least at the quantity format's two places: a longer text reaches the check whole (never cut to the
// cell and the cut value saved), a fifth place is refused naming the row and the field, and
// separators are read as every number cell reads them.
TEST_F(Enmop, AQuantityIsTakenAsItsColumnKeepsItAndShownAsStored) {
  auto* f = Open();
  ASSERT_TRUE(f);
  Prompts();
  const std::string stored = "select iOnPdtAmo from ca_enmop where iperiod = 1 and cPPID = '5'";
  const std::string places = "第2行“在产数量”：输入的数字小数部分最多4位，请重新输入！";
  struct Case {
    const char* typed;
    const char* refusal;  // "" when taken
    const char* stored;
    const char* shown;
  } cases[] = {
      {"12345678.123456789", places.c_str(), "5", "5.00"},
      {"0.00005", places.c_str(), "5", "5.00"},
      {"1,000.5", "", "1000.5", "1000.50"},
      {"12.3456", "", "12.3456", "12.3456"},
      {"000000000099999999999.9999", "", "99999999999.9999", "99999999999.9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const int result = f->sgdCO.EditCell(kTypeA, kOnp, c.typed);
    if (*c.refusal) {
      EXPECT_EQ(Prompts(), (std::vector<std::string>{c.refusal}));
      if (result == ui::kEditPending) f->sgdCO.CancelEdit();
    } else {
      EXPECT_EQ(result, ui::kEditEnded);
      EXPECT_TRUE(Prompts().empty());
    }
    // The row is saved as it is left.
    f->sgdCO.ClickCell(kTypeB, kOnp);
    EXPECT_EQ(Scalar(stored), c.stored);
    EXPECT_EQ(f->sgdCO.ShownText(kTypeA, kOnp), c.shown);
  }
}

TEST_F(Enmop, RoutingStepTestCountsBatchMapRowsBeforeTheLastStep) {
  Exec("update Ca_tempCO set iMORouteSN = 2 where cMOCode = 'MO2026010002' and iMOSubSN = 1");
  Exec("delete from Ca_tempCO where cMOCode = 'MO2026010002' and iMOSubSN = 3");
  struct Case {
    const char* id;
    bool last;
  };
  const std::vector<Case> cases = {
      {"5", false},                  // step 0 below the line's step 2
      {"6", true},                   // on its line's only step
      {"7", true},                   // its line has no row in Ca_tempCO
      {"", true},                    // the blank row
      {"5' or '1' = '1", true},      // quoted: no cost object of that id
  };
  for (const auto& c : cases) EXPECT_EQ(ca::frmEnmopNew::IsLastRoutingStep(c.id), c.last) << c.id;
}

TEST_F(Enmop, ImportRequestNamesTheCostingPeriodAndTheLoginPeriod) {
  auto& g = ca::G();
  g.gCurPeriod = 5;
  g.gLoginPeriodBegin = V::FromDate(suite::SerialFromYmd(2026, 5, 1));
  g.gLoginPeriodEnd = V::FromDate(suite::SerialFromYmd(2026, 5, 31));
  EXPECT_EQ(ca::frmEnmopNew::ImportRequest(),
            "<Data> <MaxCurPeriod> 5</MaxCurPeriod> <BeginDate>2026-05-01</BeginDate><EndDate>2026-05-31</EndDate> </Data>");
  EXPECT_EQ(ca::frmEnmopNew::CloseDateText("1900-01-01"), "");
  EXPECT_EQ(ca::frmEnmopNew::CloseDateText("no date"), "");
  EXPECT_EQ(ca::frmEnmopNew::CloseDateText("2026-01-31"), "2026-01-31");
}

TEST_F(Enmop, StandardCostShowsTheCostObjectsAlone) {
  auto* f = Open(false);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->sgdData.Visible());
  for (const char* key : {"addline", "deleteline", "deleteall"}) EXPECT_FALSE(f->tlbTool.Buttons(key).Visible()) << key;
  EXPECT_TRUE(f->tlbTool.Buttons("getdata").Visible());
  for (int col : {kFin, kFinAux, 13, 14, 15, 16}) EXPECT_EQ(f->sgdCO.ColWidth(col), 0) << col;
  EXPECT_GT(f->sgdCO.ColWidth(kOnp), 0);
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("help"));
  EXPECT_EQ(f->HelpContextID(), 323001);
}

TEST_F(Enmop, AssistUnitOptionRecomputesTheAuxiliaryQuantitiesOfTheCurrentPeriod) {
  Exec("drop view caq_InvRate");
  Exec("create view caq_InvRate as select 'F001' as cinvcode, 4 as iRate, 0 as bEditable");
  auto& helper = ca::EnsureCAHelper();
  helper.ExecuteActionEx("ca0311", "changeassopt");
  EXPECT_EQ(Rows("select cPPID + ':' + cast(iOnPdtAmo_auxi as nvarchar(20)) + '/' + cast(iFinPdtAmo_auxi as "
                 "nvarchar(20)) from ca_enmop where iperiod = 1 order by cPPID"),
            (std::vector<std::string>{"5:1.25/23.75", "8:0/8"}));
  // The tables without auxiliary quantities here answer without writing.
  for (const char* table : {"ca0309", "ca0312", "ca0313"}) EXPECT_NO_THROW(helper.ExecuteActionEx(table, "changeassopt"));
}

// The option commands through the action-runner dialog, all departments chosen.
void Confirm() {
  ui::Interactions().QueueModalAs<ca::frmGetOption>("frmGetOption", [](ca::frmGetOption& d) {
    ui::Interactions().QueueAnswer(1);
    d.ScriptClick("cmdOK");
    d.ScriptClick("cmdCancel");
  });
}

TEST_F(Enmop, CopyGivesTheMaterialsToTheSameItemsCostObjectsWithoutAny) {
  Materials();
  auto* f = Open();
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->sgdCO.ClickCell(kTypeC, kOnp));
  Confirm();
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("copy"));
  // The December kits are F003 too; the reducers of types A and B are other items.
  EXPECT_EQ(Rows("select cPPID + ':' + cMatID + ':' + cast(irestqua as nvarchar(20)) + ':' + iRdCode from CA_enmom "
                 "order by cPPID, cMatID"),
            (std::vector<std::string>{"7:S001:3:0", "7:S003:4:1", "8:S001:3:0", "8:S003:4:1"}));
  // A second copy finds no cost object without materials.
  Confirm();
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("copy"));
  EXPECT_EQ(Scalar("select count(*) from CA_enmom"), "4");
}

TEST_F(Enmop, LastPeriodCarriesTheRowsOfTheCostObjectsThatContinue) {
  Materials();
  Exec("update ca_enmop set iLaborHour = 6, irate = 0.4 where iperiod = 1 and cPPID = '5'");
  ca::frmEnmopNew* f = OpenFebruary();
  ASSERT_TRUE(f);
  Confirm();
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("lastperiod"));
  EXPECT_EQ(Rows("select cPPID + ':' + cast(iOnPdtAmo as nvarchar(20)) + ':' + cast(iFinPdtAmo as nvarchar(20)) + ':' + "
                 "cast(iLaborHour as nvarchar(20)) + ':' + cast(irate as nvarchar(20)) from ca_enmop where iperiod = 2 "
                 "order by cPPID"),
            (std::vector<std::string>{"5:5:0:6:0.4"}));
  EXPECT_EQ(Rows("select cPPID + ':' + cMatID + ':' + cast(irestqua as nvarchar(20)) from CA_enmom where iperiod = 2 "
                 "order by cMatID"),
            (std::vector<std::string>{"7:S001:3", "7:S003:4"}));
}

// Each save of several statements is one transaction: a failure midway (the fault planned on a
// statement after the first write) leaves both tables as they were; the same save without the
// fault writes. The faults name statements as run (quoted names), not the module's texts.
TEST_F(Enmop, AFailureMidwayThroughASaveLeavesNothingWritten) {
  struct Case {
    const char* name;
    std::function<ca::frmEnmopNew*()> open;
    std::function<void(ca::frmEnmopNew&)> save;
    db::Fault fault;
  };
  auto january = [this] { return Open(); };
  const std::vector<Case> cases = {
      // The quantities of every chosen cost object: the second cost object's update fails after
      // the first one's was written.
      {"taking the quantities", january,
       [](ca::frmEnmopNew& f) {
         Confirm();
         f.tlbTool_ButtonClick(f.tlbTool.Buttons("getdata"));
       },
       db::Fault("UPDATE \"ca_enmop\"", 2)},
      // The quantities carried into February are written, then the materials' copy fails.
      {"carrying the previous period",
       [this] { return OpenFebruary(); },
       [](ca::frmEnmopNew& f) {
         Confirm();
         f.tlbTool_ButtonClick(f.tlbTool.Buttons("lastperiod"));
       },
       db::Fault("INSERT INTO \"CA_enmom\"")},
      // A new material line: inserted, then the read of its key fails.
      {"a new material line", january,
       [](ca::frmEnmopNew& f) {
         ASSERT_TRUE(f.sgdCO.ClickCell(kTypeC, kOnp));
         f.tlbTool_ButtonClick(f.tlbTool.Buttons("addline"));
         const int row = f.sgdData.Rows() - 1;
         f.sgdData.EditCell(row, 2, "M001");
         f.sgdData.EditCell(row, 5, "3");
         f.sgdData.ClickCell(2, 5);  // leaving the line stores it
       },
       db::Fault("SELECT \"AutoId\"( AS \"AutoId\")? FROM \"CA_enmom\"")},
  };
  auto stored = [this] {
    auto rows = Rows("select * from ca_enmop order by iperiod, cPPID, cBatch");
    for (const auto& row : Rows("select * from CA_enmom order by AutoId")) rows.push_back(row);
    return rows;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Materials();
    // Quantities that taking them again changes.
    Exec("update ca_enmop set iFinPdtAmo = 99, iOnPdtAmo = 99 where iperiod = 1");
    auto* f = c.open();
    ASSERT_TRUE(f);
    const auto before = stored();
    db::AddFault(c.fault);
    c.save(*f);
    EXPECT_EQ(db::PendingFaults(), 0) << "the fault did not fire";
    db::ClearFaults();
    EXPECT_EQ(stored(), before);
    c.save(*f);
    EXPECT_NE(stored(), before) << "the save writes nothing without the fault";
    for (ui::Form* form : ui::LoadedForms()) form->Unload();
    Exec("delete from CA_enmom");
    Exec("delete from ca_enmop where iperiod = 2");
    Exec("delete from ca_batchmap where iPeriod = 2");
    Exec("update gl_mend set bflag_ca = 0 where iperiod = 1");
  }
}

}  // namespace
}  // namespace costinput_test
