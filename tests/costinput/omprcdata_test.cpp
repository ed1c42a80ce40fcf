// The outsourced processing cost table on the demo company, opened by its menu code: January's
// two outsourced cost objects (machining with its invoiced 9,300, assembly without a cost), the
// cell-by-cell save, the department summary, the costs fetched from the outsourcing orders and
// carried from the last period; and the batch map the options ask for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmomprcdata.h"
#include "costinput/frmpdtinfo.h"
#include "fixture.h"
#include "formservice/clscahelper.h"
#include "formservice/components/adoconnection.h"
#include "formservice/frmgetoption.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"
#include "platform/xml/dom.h"
#include "portal/gate.h"

namespace costinput_test {
namespace {

using V = com::Variant;

constexpr int kCost = 9;  // the grid column of "A.fRelCost"

class OmPrcData : public Started {
 public:
  // The menu code with the filter confirmed for `period`; the form it opened, or null.
  ca::frmOmPrcData* Open(const std::string& period = "1") {
    suite::QueueFilter("CA[__]ca_query_ca0391", {{"A.iperiod", V(period)}});
    ca::Registry().FindFunction("CA0391")->run("CA0391");
    for (ui::Form* f : ui::LoadedForms())
      if (auto* form = dynamic_cast<ca::frmOmPrcData*>(f)) return form;
    return nullptr;
  }
  // A grid row as "department|order|line|item|cost".
  static std::string Row(ca::frmOmPrcData& f, int r) {
    std::string out;
    for (int c : {3, 5, 6, 7, kCost}) out += (out.empty() ? "" : "|") + f.sgdData.TextMatrix(r, c);
    return out;
  }
  std::string Cost(const std::string& object, const std::string& period = "1") {
    return Scalar("select fRelCost from pl_CO_OmCost where iPeriod = " + period + " and iRealCOID = " + object);
  }
};

TEST_F(OmPrcData, OpensOnThePeriodsCostObjectsWithTheirTotals) {
  auto* f = Open();
  ASSERT_TRUE(f);
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Locks(), (std::vector<std::string>{"CA0391"}));
  // Opening stores nothing: assembly's cost object, without a stored cost, shows one of 0.
  EXPECT_EQ(Scalar("select count(*) from pl_CO_OmCost where iRealCOID = 1002"), "0");
  ASSERT_EQ(f->sgdData.Rows(), 2 + 2 + 1);
  EXPECT_EQ(Row(*f, 2), "05|OM2026010001|1|S004|9300");
  EXPECT_EQ(Row(*f, 3), "06|OM2026010002|1|S004|0");
  EXPECT_EQ(f->sgdData.TextMatrix(2, 0), "1");
  EXPECT_EQ(f->sgdData.TextMatrix(1, kCost), "9300.00");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kCost), "9300.00");
  EXPECT_EQ(f->lbInfo.Caption(), "会计期间 : 1");
  EXPECT_EQ(f->HelpContextID(), 324501);
  // Only the cost is editable, and not in the empty row.
  ASSERT_TRUE(f->sgdData.ClickCell(3, 4));
  EXPECT_TRUE(f->sgdData.EditLock());
  ASSERT_TRUE(f->sgdData.ClickCell(4, kCost));
  EXPECT_TRUE(f->sgdData.EditLock());
  ASSERT_TRUE(f->sgdData.ClickCell(3, kCost));
  EXPECT_FALSE(f->sgdData.EditLock());
  f->Unload();
  EXPECT_TRUE(Locks().empty());
}

TEST_F(OmPrcData, CancellingTheFilterLeavesNoFormAndNoLock) {
  suite::QueueCancel("filter");
  ca::Registry().FindFunction("CA0391")->run("CA0391");
  for (ui::Form* f : ui::LoadedForms()) EXPECT_FALSE(dynamic_cast<ca::frmOmPrcData*>(f));
  EXPECT_TRUE(Locks().empty());
}

// Each cell is saved at once. A text that is no number, or one the cost column cannot hold, is
// refused before anything is written, naming the row and the field.
TEST_F(OmPrcData, EachCostIsSavedAtOnceAndANonNumberIsRefused) {
  auto* f = Open();
  ASSERT_TRUE(f);
  Prompts();
  EXPECT_EQ(f->sgdData.EditCell(3, kCost, "2400.5"), ui::kEditEnded);
  EXPECT_EQ(Cost("1002"), "2400.5");
  EXPECT_EQ(f->sgdData.TextMatrix(3, kCost), "2400.5");
  EXPECT_EQ(f->sgdData.TextMatrix(1, kCost), "11700.5");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kCost), "11700.5");
  // A cost is an amount: one that the store cannot keep as typed (beyond the bound, a fifth place)
  // gets the one refusal of an amount; a text that is no number (an empty one too) the one "not a
  // number" of every cost-input column; below 0, the form's refusal of a negative, as the other
  // cost-input forms refuse one.
  const std::string amount = "第1行“加工费”：金额应为数字，整数部分最多11位、小数部分最多4位（绝对值不超过99999999999.9999），请重新输入！";
  const std::string notNumber = "第1行“加工费”：输入的数据不是数字，请重新输入！";
  const std::string negative = "第1行“加工费”：加工费不能小于零！";
  const struct {
    const char* typed;
    std::string prompt;
  } refused[] = {
      {"12x", notNumber},
      {"abc", notNumber},
      {"", notNumber},
      {"1e308", amount},
      {"999999999999999", amount},
      {"100000000000", amount},
      // One hundred-thousandth past the end, though as a double it is the end itself.
      {"99999999999.99991", amount},
      {"12.34567", amount},
      {"-0.01", negative},
      {"-5", negative},
      {"-100000000000", negative},
  };
  for (const auto& [text, prompt] : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(f->sgdData.EditCell(2, kCost, text), ui::kEditPending);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{prompt}));
    EXPECT_EQ(Cost("1001"), "9300");
    f->sgdData.CancelEdit();
    EXPECT_EQ(f->sgdData.TextMatrixTotal(kCost), "11700.5");
  }
  // The largest amount is stored as typed, and the total follows it exactly.
  EXPECT_EQ(f->sgdData.EditCell(2, kCost, "99999999999.9999"), ui::kEditEnded);
  EXPECT_EQ(Cost("1001"), "99999999999.9999");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kCost), "100000002400.4999");
  // Typed with leading zeros, twenty characters, an amount reaches the check whole: no cell cuts an
  // amount (cut to the column's eighteen, its last two places would have gone).
  EXPECT_EQ(f->sgdData.EditCell(2, kCost, "000099999999999.9998"), ui::kEditEnded);
  EXPECT_EQ(Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Cost("1001"), "99999999999.9998");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kCost), "100000002400.4998");
  // Shown as stored: at least the money format's two places, and every further place kept, in the
  // cell, the page's total and the grand total alike (not 0.00, 100000000000.00 and 2400.50).
  EXPECT_EQ(f->sgdData.ShownText(2, kCost), "99999999999.9998");
  EXPECT_EQ(f->sgdData.ShownText(1, kCost), "100000002400.4998");
  EXPECT_EQ(f->sgdData.EditCell(2, kCost, "0.0049"), ui::kEditEnded);
  EXPECT_EQ(Cost("1001"), "0.0049");
  EXPECT_EQ(f->sgdData.ShownText(2, kCost), "0.0049");
  EXPECT_EQ(f->sgdData.ShownText(3, kCost), "2400.50");
  EXPECT_EQ(f->sgdData.ShownText(1, kCost), "2400.5049");
  EXPECT_EQ(f->sgdData.ShownTotal(kCost), "2400.5049");
  EXPECT_EQ(f->sgdData.EditCell(2, kCost, "1,000.5"), ui::kEditEnded);
  EXPECT_EQ(Cost("1001"), "1000.5");
  EXPECT_EQ(f->sgdData.ShownTotal(kCost), "3401.00");
  // A closed period is history: every cell is read-only.
  f->Unload();
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
  f = Open("1");
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Option()->Exists(V("history")));
  ASSERT_TRUE(f->sgdData.ClickCell(2, kCost));
  EXPECT_TRUE(f->sgdData.EditLock());
}

// A total is the exact sum of the stored costs, shown as its cells are: on opening, after a
// refresh, in the printed and exported table and in the department summary. Rounding each cost to
// the money places before adding would show 1.00 under a cell of 1.0049 and 0.02 under two of 0.005.
// A list of no cost objects (only the empty row below its page) has nothing to print, export or
// find: each command says so and opens nothing.
TEST_F(OmPrcData, PrintingOrFindingAListWithoutRowsSaysSo) {
  auto* f = Open("2");
  ASSERT_TRUE(f);
  for (const char* key : {"print", "preview", "output", "locate"}) {
    SCOPED_TRACE(key);
    ui::Interactions().Reset();
    f->tlbTool_ButtonClick(f->tlbTool.Buttons(key));
    ASSERT_EQ(ui::Interactions().Records().size(), 1u);
    EXPECT_EQ(ui::Interactions().Records()[0].prompt, ca::GetText("Norv.ca.tekvar.portal.nodata"));
  }
  ui::Interactions().Reset();
}

TEST_F(OmPrcData, TotalsAreTheExactSumOfTheStoredCosts) {
  struct Case {
    const char* machining;
    const char* assembly;
    const char* total;
  };
  const std::vector<Case> cases = {{"1.0049", "0", "1.0049"}, {"0.005", "0.005", "0.01"}, {"9300", "0.5", "9300.50"}};
  Exec("insert into pl_CO_OmCost (iPeriod, iRealCOID, fRelCost, fStdCost) values (1, 1002, 0, 0)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    Exec(std::string("update pl_CO_OmCost set fRelCost = ") + c.machining + " where iPeriod = 1 and iRealCOID = 1001");
    Exec(std::string("update pl_CO_OmCost set fRelCost = ") + c.assembly + " where iPeriod = 1 and iRealCOID = 1002");
    auto* f = Open();
    ASSERT_TRUE(f);
    auto totals = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(f->sgdData.ShownText(1, kCost), c.total);
      EXPECT_EQ(f->sgdData.ShownTotal(kCost), c.total);
    };
    totals("opened");
    f->tlbTool_ButtonClick(f->tlbTool.Buttons("refresh"));
    totals("refreshed");
    for (const char* kind : {"print", "output"}) {
      SCOPED_TRACE(kind);
      suite::ClearPrintJobs();
      if (std::string(kind) == "output")
        ui::Interactions().Queue({"savefile", "", V((dir_ / (std::string(c.total) + ".csv")).string()), nullptr});
      f->tlbTool_ButtonClick(f->tlbTool.Buttons(kind));
      ASSERT_EQ(suite::PrintJobs().size(), 1u);
      std::ifstream in(suite::PrintJobs()[0].file);
      const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(printed.find(c.total), std::string::npos) << printed;
    }
    totals("printed");
    std::vector<std::string> listed;
    ui::Interactions().QueueModalAs<ca::frmPdtInfo>("frmPdtInfo", [&](ca::frmPdtInfo& d) {
      for (int r = 1; r < d.sgdData.Rows(); ++r) listed.push_back(d.sgdData.TextMatrix(r, 3));
      d.ScriptClick("cmdOk");
    });
    f->tlbTool_ButtonClick(f->tlbTool.Buttons("collect"));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back(), c.total);
    f->Unload();
  }
}

TEST_F(OmPrcData, TheSummaryListsTheDepartmentsOfAPeriodWithCosts) {
  auto* f = Open();
  ASSERT_TRUE(f);
  std::vector<std::string> listed;
  ui::Interactions().QueueModalAs<ca::frmPdtInfo>("frmPdtInfo", [&](ca::frmPdtInfo& d) {
    listed.push_back(d.lbInfo.Caption());
    for (int r = 1; r < d.sgdData.Rows(); ++r)
      listed.push_back(d.sgdData.TextMatrix(r, 1) + "|" + d.sgdData.TextMatrix(r, 2) + "|" + d.sgdData.TextMatrix(r, 3));
    d.ScriptClick("cmdOk");
  });
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("collect"));
  // The sums are decimals of the money format's places, shown with them. Assembly has no cost
  // stored: it has no line.
  EXPECT_EQ(listed, (std::vector<std::string>{"第1期委外加工费用部门汇总", "05|机加工车间|9300.00", "合计||9300.00"}));
  EXPECT_NE(ca::frmOmPrcData::PdtInfoSql().find("data.iperiod=1 and dept.iperiod=1"), std::string::npos);
  f->Unload();
  // A period without cost rows, or one that is no whole number, has nothing to sum. The filter
  // window refuses the latter; one that reaches the form all the same is not read.
  EXPECT_FALSE(Open("1 or 1=1"));
  for (const char* period : {"2", "1 or 1=1", "x"}) {
    SCOPED_TRACE(period);
    Prompts();
    const bool number = std::string(period) == "2";
    f = Open(number ? period : "1");
    ASSERT_TRUE(f);
    if (!number) f->Filter()->Items()->Item("A.iperiod")->Value = V(period);
    Prompts();
    f->tlbTool_ButtonClick(f->tlbTool.Buttons("collect"));
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"本期没有委外加工费用数据！"}));
    f->Unload();
  }
}

// The cost taken is what the contractor charges for the month's work: the housings received
// against the line in the period at the line's price. Assembly's line (60 a housing) has ten back
// on 25 January and five more on 2 February: 10 x 60 = 600 for January.
TEST_F(OmPrcData, GetDataTakesTheOrderLinesAmountsForTheChosenDepartments) {
  Exec("update pl_CO_OmCost set fRelCost = 1 where iRealCOID = 1001");
  Exec("insert into rdrecord (bRdFlag, cVouchType, cBusType, cWhCode, cCode, dDate) values "
       "(1, '01', N'委外加工', '02', 'WW9001', '2026-01-25'), (1, '01', N'委外加工', '02', 'WW9002', '2026-02-02')");
  Exec("insert into rdrecords (ID, cInvCode, iQuantity, iOMoDID) select ID, 'S004', case cCode when 'WW9001' then 10 "
       "else 5 end, 2 from rdrecord where cCode in ('WW9001', 'WW9002')");
  auto* f = Open();
  ASSERT_TRUE(f);
  // Only assembly chosen: machining keeps its cost.
  ui::Interactions().QueueModalAs<ca::frmGetOption>("frmGetOption", [](ca::frmGetOption& d) {
    ASSERT_EQ(d.sgdRange.Rows(), 3);
    EXPECT_EQ(d.sgdRange.TextMatrix(1, 2), "05");
    d.sgdRange.SetTextMatrix(1, 1, "");
    ui::Interactions().QueueAnswer(1);
    d.ScriptClick("cmdOK");
    d.ScriptClick("cmdCancel");
  });
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("getdata"));
  EXPECT_EQ(Cost("1001"), "1");
  EXPECT_EQ(Cost("1002"), "600");
  // The page shows what the action wrote.
  EXPECT_EQ(Row(*f, 3), "06|OM2026010002|1|S004|600");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kCost), "601.00");
}

// February continues January's first outsourcing line and starts a new one: "lastperiod" carries
// the 9,300 to the one that continues.
TEST_F(OmPrcData, LastPeriodCarriesTheCostsToTheCostObjectsThatContinue) {
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
  Exec("insert into OM_MODetails (MODetailsID, MOID, ivouchrowno, cInvCode, iQuantity, iUnitPrice, iMoney, cBomVer) "
       "values (3, 2, 2, 'S004', 10, 60, 600, '1.0')");
  Exec("insert into pl_CO_OMCOReal (iRealCOID, iPeriod, cDeptID, cInvCode, cBOMVer, cOmCode, iOmSubSN, MODetailsID, cVenCode) "
       "values (2001, 2, '05', 'S004', '1.0', 'OM2026010001', 1, 1, 'V003'), "
       "(2002, 2, '06', 'S004', '1.0', 'OM2026010002', 2, 3, 'V003')");
  auto* f = Open("2");
  ASSERT_TRUE(f);
  EXPECT_EQ(Cost("2001", "2"), "");
  ui::Interactions().QueueModalAs<ca::frmGetOption>("frmGetOption", [](ca::frmGetOption& d) {
    ui::Interactions().QueueAnswer(1);
    d.ScriptClick("cmdOK");
    d.ScriptClick("cmdCancel");
  });
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("lastperiod"));
  EXPECT_EQ(Cost("2001", "2"), "9300");
  EXPECT_EQ(Cost("2002", "2"), "");
  EXPECT_EQ(Cost("1001"), "9300");
  EXPECT_EQ(f->sgdData.TextMatrixTotal(kCost), "9300.00");
}

// "栏目": the column-set dialog of set 1; a hidden column is listed again at width 0, a cancelled
// dialog changes nothing.
TEST_F(OmPrcData, TheColumnSetDialogListsTheRowsAgain) {
  auto* f = Open();
  ASSERT_TRUE(f);
  ASSERT_GT(f->sgdData.ColWidth(8), 0);
  auto hide = com::NewDictionary();
  hide->Set(V("D.cInvName"), V(false));
  ui::Interactions().Queue(ui::Scripted{"columnset", "CA_CA0391", V(com::ObjectPtr(hide)), {}});
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("colset"));
  EXPECT_EQ(f->sgdData.ColWidth(8), 0);
  EXPECT_EQ(Row(*f, 2), "05|OM2026010001|1|S004|9300");
  suite::QueueCancel("columnset");
  f->tlbTool_ButtonClick(f->tlbTool.Buttons("colset"));
  EXPECT_EQ(f->sgdData.ColWidth(8), 0);
  EXPECT_EQ(f->sgdData.Rows(), 5);
}

// What "savedata" refuses, and that a refusal writes nothing.
TEST_F(OmPrcData, SaveDataRefusesWhatItMayNotWrite) {
  struct Case {
    const char* what;
    const char* field;
    const char* period;
    const char* object;
    const char* value;
    const char* message;
  } cases[] = {
      {"a column that is not editable", "B.cDeptID", "1", "1001", "1", "栏目不能在此修改！"},
      {"a column the action does not write", "D.cInvName", "1", "1001", "1", "栏目不能在此修改！"},
      {"a period that is no whole number", "A.fRelCost", "1 or 1=1", "1001", "1", "会计期间不正确！"},
      {"a cost object that is no whole number", "A.fRelCost", "1", "1001; delete from pl_CO_OmCost", "1",
       "会计期间不正确！"},
      {"a value that is no number", "A.fRelCost", "1", "1001", "1); delete from pl_CO_OmCost; --",
       "输入的数据不是数字，请重新输入！"},
      {"a fee below 0", "A.fRelCost", "1", "1001", "-1", "加工费不能小于零！"},
      {"a closed period", "A.fRelCost", "1", "1001", "5", "1月已在您登录之后结账：已结账期间的数据不能修改！要修改，须先在恢复月初（CA0616）中取消1月的结账。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "a closed period") Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
    auto vo = std::make_shared<ca::RowObject>();
    vo->SetValue("A.iPeriod", c.period);
    vo->SetValue("B.iRealCOID", c.object);
    vo->SetValue(c.field, c.value);
    try {
      ca::G().gCAHelper->ExecuteActionEx("ca0391", "savedata",
                                         {V("vo"), V(com::ObjectPtr(vo)), V("fld"), V(c.field)});
      ADD_FAILURE() << "saved";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 8888);
      EXPECT_EQ(e.Description(), c.message);
    }
    EXPECT_EQ(Rows("select iPeriod, iRealCOID, fRelCost from pl_CO_OmCost order by iRealCOID"),
              (std::vector<std::string>{"1|1001|9300"}));
  }
}

// A department id of the dialog's range goes into the statements quoted.
TEST_F(OmPrcData, GetDataQuotesTheChosenDepartments) {
  auto filter = std::make_shared<suite::Filter>();
  auto item = std::make_shared<iface::FilterItem>();
  item->Key = "A.iperiod";
  item->Value = V("1");
  filter->Items()->Add(item);
  xml::Document range;
  range.LoadXml("<rangedef><dept id=\"06') or ('1'='1\" selected=\"1\"/></rangedef>");
  auto result = ca::G().gCAHelper->ExecuteActionEx(
      "ca0391", "getdata",
      {V("filter"), V(com::ObjectPtr(filter)), V("rangedef"), xml::ToVariant(range.DocumentElement())});
  ASSERT_TRUE(result);
  EXPECT_EQ(Rows("select iRealCOID, fRelCost from pl_CO_OmCost order by iRealCOID"),
            (std::vector<std::string>{"1001|9300"}));
  EXPECT_EQ(range.DocumentElement().SelectSingleNode("dept").GetAttribute("result"),
            "Norv.ca.tekvar.frmomprcdata.deptdone");
}

class BatchMap : public Started {
 public:
  std::vector<std::string> Map(int period) {
    return Rows("select iRealCOID, cDeptID, cMOCode, iMOSubSN, cbatch "
                "from ca_batchmap where iPeriod = " + std::to_string(period) + " order by iRealCOID");
  }
  void Refresh() { ca::G().gCAHelper->RefreshBatchmap(false); }
  // The action for a period given, as the start-up of a later month runs it.
  void Build(int period) {
    ca::G().gCAHelper->ExecuteActionEx(
        "proc", "refreshbatchmap",
        {V("@Period"), V::Long(period), V("objcon"), ca::WrapConnection(ca::G().gSuiteDb->AdoConnection())});
  }
  std::vector<std::string> Objects(int period) {
    return Rows("select iRealCOID from ca_batchmap where iPeriod = " + std::to_string(period) + " order by iRealCOID");
  }
};

TEST_F(BatchMap, IsRebuiltFromThePeriodsCostObjectsAlone) {
  const auto january = Map(1);
  ASSERT_EQ(january.size(), 8u);
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID) values (1, 99, '05'), (2, 5, '06')");
  Exec("update ca_coreal set dCreateDate = '2026-02-03' where iRealCOID = 7");
  Refresh();
  // Order line 7 begins in February; the stray row is gone; February's row stays.
  auto expected = january;
  expected.erase(expected.begin() + 6);
  EXPECT_EQ(Map(1), expected);
  EXPECT_EQ(expected[0], "1|05|MO2026010001|1|MO2026010001-1");
  EXPECT_EQ(Map(2), (std::vector<std::string>{"5|06|NULL|NULL|NULL"}));
}

// January closed as the month end leaves it: the seven batches that reached their quantity are
// complete in period 1; MO2026010002-1 (95 of 100) is not.
TEST_F(BatchMap, BatchesCompletedInAnEarlierPeriodAreLeftOut) {
  Exec("update ca_pronb set bcompmark = 1, icompperiod = 1, iEndYear = 2026, ihisqua = ihisqua + icurqua, icurqua = 0 "
       "where iproductmonth = 1 and ihisqua + icurqua >= iQua");
  Exec("update ca_pronb set ihisqua = ihisqua + icurqua, icurqua = 0 where iproductmonth = 1 and bcompmark = 0");
  Build(2);
  // February: the unfinished reducers and February's five order lines.
  EXPECT_EQ(Objects(2), (std::vector<std::string>{"5", "9", "10", "11", "12", "13"}));
  EXPECT_EQ(Rows("select cbatch, InvCode from ca_batchmap where iPeriod = 2 and iRealCOID = 5"),
            (std::vector<std::string>{"MO2026010002-1|F001"}));
  // In the period of its completion a batch is still there.
  Build(1);
  EXPECT_EQ(Objects(1).size(), 8u);
  // A batch completed in an earlier year is gone whatever its period, and so is one whose
  // completion lacks its period; a batch open again is back.
  Exec("update ca_pronb set iEndYear = 2025, icompperiod = 12 where cPPid = '1'");
  Exec("update ca_pronb set icompperiod = null where cPPid = '2'");
  Exec("update ca_pronb set bcompmark = 0 where cPPid = '3'");
  Build(1);
  EXPECT_EQ(Objects(1), (std::vector<std::string>{"3", "4", "5", "6", "7", "8"}));
  Build(2);
  EXPECT_EQ(Objects(2), (std::vector<std::string>{"3", "5", "9", "10", "11", "12", "13"}));
}

TEST_F(BatchMap, AFailingInsertLeavesTheMapAsItWas) {
  const auto january = Map(1);
  db::AddFault(db::Fault("insert into ca_batchmap", 1));
  EXPECT_THROW(Refresh(), com::Error);
  EXPECT_EQ(Map(1), january);
}

TEST_F(BatchMap, AnOptionsChangeThatAsksForItNowSucceeds) {
  Exec("delete from ca_batchmap");
  auto& g = ca::G();
  const int16_t option = g.gOption;
  g.gOption = 0;
  g.gBatchMode = 1;
  ca::G().gCAHelper->ChangeOption(true, 2, 1);
  EXPECT_EQ(Map(1).size(), 8u);
  g.gOption = option;
}

}  // namespace
}  // namespace costinput_test
