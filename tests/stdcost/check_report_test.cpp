// The check report on the demo company: the tree of the codes found, each column layout on one
// finding, paging and printing, the drill-down into the orders' cost report, and the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fixture.h"
#include "interfaces/portal.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/ui/interactions.h"
#include "portal/templates.h"
#include "stdcost/calculation/frmreport.h"

namespace {

using stdcost_test::GateLogin;
using stdcost_test::StdCostDb;

// The row-number heading in a Chinese login.
const std::string kRowNoHeading = "序号";

// What the services were asked.
struct Log {
  std::vector<std::string> printed;  // "<mode>:<data rows of the grid>"
  std::vector<std::string> printerSetUp;
  bool filterAnswer = true;
  std::vector<std::string> filters;  // the definition ids shown
  std::shared_ptr<iface::FilterItems> items;
  std::vector<std::string> reports;  // "<id>:<flag>:<filter given>"
};
Log& TheLog() {
  static Log log;
  return log;
}

class FakePrint : public iface::PrintService {
 public:
  ui::FlexGrid* grid = nullptr;
  void Init(db::Connection*, ui::Label* title, ui::FlexGrid* g, const com::Variant&, const com::Variant&) override {
    grid = g;
    TheLog().printerSetUp.push_back("Init:" + title->Caption() + ":" + g->Name());
  }
  void AddData(const com::Variant&, const com::Variant&) override {}
  void SetFormName(const std::string& n) override { TheLog().printerSetUp.push_back("Form:" + n); }
  void Prepare() override { TheLog().printerSetUp.push_back("Prepare"); }
  long Preview() override { return Done("preview"); }
  long Print() override { return Done("print"); }
  long Output() override { return Done("output"); }

 private:
  long Done(const std::string& mode) {
    TheLog().printed.push_back(mode + ":" + std::to_string(grid->Rows() - 1));
    TheLog().printerSetUp.push_back(UnitCaption + "=" + UnitName + "|" + MakerCaption + "=" + MakerName + "|" +
                                    DateCaption);
    return 0;
  }
};

class FakeFilter : public iface::FilterService {
 public:
  std::shared_ptr<iface::FilterItems> items = std::make_shared<iface::FilterItems>();
  void SetCallback(com::ObjectPtr) override {}
  bool Show(iface::LoginPtr, const std::string& id, const std::string&, const std::string& sys, const std::string&,
            int16_t& flag) override {
    TheLog().filters.push_back(id + ":" + sys + ":" + std::to_string(flag));
    TheLog().items = items;
    return TheLog().filterAnswer;
  }
  std::string Condition() const override { return ""; }
  std::string FilterId() const override { return ""; }
  iface::FilterItemsPtr Items() override { return items; }
  std::string ItemValue(const std::string&) const override { return ""; }
  void SetItemProperty(const std::string&, bool&) override {}
  void SetItemRefer(const std::string&, std::string&, std::string&) override {}
};

class FakeReports : public iface::ReportService {
 public:
  void OpenReport(const std::string& id, iface::LoginPtr&, const std::string&, const com::Variant& filter,
                  bool flag) override {
    TheLog().reports.push_back(id + ":" + (flag ? "1" : "0") + ":" + (filter.IsObject() ? "filter" : "none"));
  }
};

class CheckReportTest : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    TheLog() = Log();
    gate = std::make_shared<GateLogin>();
    gate->connectionString = login->connectionString;
    gate->month = 1;
    gate->loginDate = com::DateSerial(2026, 1, 31);
    ca::G().gLogin = gate;
    ca::G().gLoginPeriod = 1;
    saved = iface::Services();
    iface::SuiteServices s = saved;
    s.printService = [] { return std::make_shared<FakePrint>(); };
    s.filterService = [] { return std::make_shared<FakeFilter>(); };
    s.reportService = [] { return std::make_shared<FakeReports>(); };
    iface::InstallServices(s);
    Exec("delete from pl_co_ErrDetails");
  }
  void TearDown() override {
    if (form && form->Loaded()) form->Unload();
    form.reset();
    iface::InstallServices(saved);
    StdCostDb::TearDown();
  }
  ca::frmReport& Open() {
    form = std::make_shared<ca::frmReport>();
    form->Show();
    return *form;
  }
  // The tree as "parent/key:caption" lines in order of addition.
  std::vector<std::string> Tree() {
    std::vector<std::string> out;
    for (int i = 1; i <= form->treErrPos.GetNodes().Count(); ++i) {
      ui::Node& n = form->treErrPos.GetNodes().Item(i);
      out.push_back((n.Parent() ? n.Parent()->Key() + "/" : "") + n.Key() + ":" + n.Text());
    }
    return out;
  }
  // A grid row joined by "|".
  std::string GridRow(int r) {
    std::string s;
    for (int c = 0; c < form->sgdData.Cols(); ++c) s += (c ? "|" : "") + form->sgdData.TextMatrix(r, c);
    return s;
  }
  bool QueryEnabled() { return form->tlbMain.Buttons("query").Enabled(); }

  std::shared_ptr<GateLogin> gate;
  std::shared_ptr<ca::frmReport> form;
  iface::SuiteServices saved;
};

TEST_F(CheckReportTest, TheTreeHoldsTheGroupsThatHaveFindings) {
  struct Case {
    const char* findings;
    std::vector<std::string> tree;
  } cases[] = {
      // The roll-up's checks only: its root with both groups, no calculation root.
      {"insert into pl_co_ErrDetails(iErrorCode, cInvCode) values(2, 'S004'); "
       "insert into pl_co_ErrDetails(iErrorCode, cInvCode) values(6, 'S004'); "
       "insert into pl_co_ErrDetails(iErrorCode, cInvCode) values(6, 'S001')",
       {"UnitSTCAL:单位标准成本计算", "UnitSTCAL/UnitSTHint:提示", "UnitSTCAL/UnitSTError:错误",
        "UnitSTHint/6:委外存货没有标准加工费", "UnitSTError/2:自制存货没有物料清单"}},
      // Hints of the calculation only: the hint group alone.
      {"insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 5); "
       "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1023, 1, 1001)",
       {"STCAL:标准成本计算", "STCAL/STHint:提示", "STHint/1019:生产订单材料耗用异常",
        "STHint/1023:委外订单加工费异常"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.findings);
    Exec("delete from pl_co_ErrDetails");
    if (*c.findings) Exec(c.findings);
    Open();
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_EQ(form->SelectedKey(), "error");
    EXPECT_EQ(form->LastRow(), -1);
    EXPECT_EQ(GridRow(0), kRowNoHeading);
    EXPECT_FALSE(QueryEnabled());
    EXPECT_EQ(form->Caption(), "计算检查错误报告");
    // The solution label takes its text from the fifth character ("错误原因解决方案").
    EXPECT_EQ(form->lbSolution.Caption(), "解决方案:");
    EXPECT_EQ(form->lbReason.Caption(), "错误原因:");
    form->Unload();
  }
  // Every unload gave the function back, also without any use.
  EXPECT_EQ(gate->gates, (std::vector<std::string>{"CA0413:0", "CA0413:0", "CA0413:0"}));
}

// Another user's roll-up check left its finding; this session's calculation check starts: it
// empties its own run's findings (and codes the catalogue lacks) only, and the report then lists
// this session's run alone. A session that checked nothing lists every run's findings, each under
// its run; one whose last check was the roll-up's lists the roll-up's.
TEST_F(CheckReportTest, ASessionsReportListsTheRunItChecked) {
  Exec("insert into pl_co_ErrDetails(iErrorCode, cInvCode) values(2, 'S004'); "
       "insert into pl_co_ErrDetails(iErrorCode) values(1032); insert into pl_co_ErrDetails(iErrorCode) values(99999)");
  ca::G().gCheckRun.clear();
  Open();
  EXPECT_EQ(Tree(), (std::vector<std::string>{"UnitSTCAL:单位标准成本计算", "UnitSTCAL/UnitSTError:错误",
                                              "STCAL:标准成本计算", "STCAL/STError:错误",
                                              "UnitSTError/2:自制存货没有物料清单", "STError/1032:前面的月份尚未结账"}));
  form->Unload();

  ca::ClearCheckErrors(ca::kCalculationRun);
  EXPECT_EQ(ca::G().gCheckRun, "STCAL");
  EXPECT_EQ(Rows("select iErrorCode from pl_co_ErrDetails order by iErrorCode"), std::vector<std::string>{"2"});
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 5)");
  Open();
  EXPECT_EQ(Tree(), (std::vector<std::string>{"STCAL:标准成本计算", "STCAL/STHint:提示",
                                              "STHint/1019:生产订单材料耗用异常"}));
  form->Unload();

  ca::ClearCheckErrors(ca::kRollUpRun);
  EXPECT_EQ(Rows("select iErrorCode from pl_co_ErrDetails order by iErrorCode"), std::vector<std::string>{"1019"});
  Open();
  EXPECT_EQ(Tree(), std::vector<std::string>{});
  form->Unload();
  ca::G().gCheckRun.clear();
}

// The calculation's findings come in two sets: those kept with the month's stored results (their
// period) and those of a check since, not yet calculated on. One set alone is listed as findings
// always were; both at once each under its own heading, a code in both twice, each node listing
// only its own set's findings, in the grid and in the drill-down.
TEST_F(CheckReportTest, TheStoredResultsFindingsAndTheLatestChecksAreToldApart) {
  const char* const kept =
      "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID, iKeptPeriod) values(1019, 0, 5, 1); "
      "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID, iKeptPeriod) values(1019, 0, 6, 1); "
      "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID, iKeptPeriod) values(1023, 1, 1001, 1)";
  const char* const latest =
      "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 6); "
      "insert into pl_co_ErrDetails(iErrorCode, cMemo) values(1031, 'CA7')";
  const std::vector<std::string> oneSet{"STCAL:标准成本计算", "STCAL/STHint:提示", "STHint/1019:生产订单材料耗用异常",
                                        "STHint/1023:委外订单加工费异常"};
  ca::G().gCheckRun = "STCAL";
  for (const char* findings : {kept, ""}) {
    Exec("delete from pl_co_ErrDetails");
    Exec(*findings ? findings : "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 5); "
                                "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 6); "
                                "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1023, 1, 1001)");
    Open();
    EXPECT_EQ(Tree(), oneSet);
    form->treErrPos.ClickNode("1019");
    EXPECT_EQ(form->sgdData.Rows(), 3);
    form->Unload();
  }

  Exec("delete from pl_co_ErrDetails");
  Exec(kept);
  Exec(latest);
  Open();
  EXPECT_EQ(Tree(), (std::vector<std::string>{
                        "STCAL:标准成本计算", "STCAL/STCheck:最近一次检查的发现（尚未据此计算）", "STCheck/STHint:提示",
                        "STCheck/STError:错误", "STCAL/STKept:1月已保存计算结果的检查发现", "STKept/STKeptHint:提示",
                        "STHint/1019:生产订单材料耗用异常", "STKeptHint/K1019:生产订单材料耗用异常",
                        "STKeptHint/K1023:委外订单加工费异常", "STError/1031:本期已生成成本凭证"}));
  // Each node of 1019 lists its own set's order lines, and the drill-down presets those.
  form->treErrPos.ClickNode("1019");
  ASSERT_EQ(form->sgdData.Rows(), 2);
  EXPECT_EQ(form->sgdData.TextMatrix(1, 1), "6");
  form->CTBCtrl1.ClickButton("query");
  ASSERT_TRUE(TheLog().items);
  EXPECT_EQ(TheLog().items->Item("iRealCOID")->Value.ToString(), "0-6");
  form->treErrPos.ClickNode("K1019");
  ASSERT_EQ(form->sgdData.Rows(), 3);
  EXPECT_EQ(form->sgdData.TextMatrix(1, 1), "5");
  EXPECT_EQ(form->sgdData.TextMatrix(2, 1), "6");
  EXPECT_EQ(form->edtReason.Text(), Rows("select cErrorReason from pl_co_Error_Hint where iErrorCode = 1019")[0]);
  form->CTBCtrl1.ClickButton("query");
  EXPECT_EQ(TheLog().items->Item("iRealCOID")->Value.ToString(), "0-5\t0-6");
  EXPECT_EQ(ca::frmReport::GetErrorObjectIds("1019", ca::frmReport::FindingSet::Kept), "0-5\t0-6");
  EXPECT_EQ(ca::frmReport::GetErrorObjectIds("1019", ca::frmReport::FindingSet::LatestCheck), "0-6");
  EXPECT_EQ(ca::frmReport::GetErrorObjectIds("1019"), "0-5\t0-6\t0-6");
  // A code with its findings of one set only lists them under that set.
  form->treErrPos.ClickNode("1031");
  EXPECT_EQ(form->sgdData.Rows(), 2);
  form->treErrPos.ClickNode("K1023");
  EXPECT_EQ(form->sgdData.Rows(), 2);
  // A key that names no code of either set is refused as any other.
  form->treErrPos.ClickNode("STKept");
  EXPECT_EQ(form->SelectedKey(), "STKept");
  form->Unload();
  // In English the kept set names its period.
  UseLanguage("en-US");
  Open();
  const auto english = Tree();
  EXPECT_NE(std::find(english.begin(), english.end(), "STCAL/STKept:Findings of the stored results of period 1"),
            english.end());
  ca::G().gCheckRun.clear();
}

// Each layout on one finding: the headings, the row, and whether the drill-down is offered.
TEST_F(CheckReportTest, EachLayoutShowsItsColumns) {
  struct Case {
    int code;
    int layout;  // the catalogue row is pointed at it
    const char* finding;
    std::string heading;
    const char* row;
  } cases[] = {
      {2, 0, "cInvCode) values(2, 'S004')", kRowNoHeading + "|存货编码|存货名称|错误类型", "1|S004|箱体|自制存货没有物料清单"},
      {1003, 1, "cInvCode, iVouchType, iRealCOID) values(1003, 'F003', 0, 5)",
       kRowNoHeading + "|存货编码|存货名称|存货代码|规格型号|成本版本|错误类型", "1|F001|减速机|JSJA|A型 i=10|1.0|存货没有单位标准成本"},
      {1003, 2, "cInvCode, iVouchType, iRealCOID) values(1003, 'S004', 1, 1001)",
       kRowNoHeading + "|存货编码|存货名称|存货代码|规格型号|错误类型", "1|S004|箱体|XT|A-04|存货没有单位标准成本"},
      {1019, 3, "cInvCode, iVouchType, iRealCOID) values(1019, 'F002', 0, 6)",
       kRowNoHeading + "|成本对象|成本中心编码|成本中心名称|订单类型|订单号|订单行号|存货编码|存货名称|存货代码|错误类型",
       "1|6|06|装配车间|生产订单|MO2026010002|2|F002|减速机|JSJB|生产订单材料耗用异常"},
      {1023, 3, "cInvCode, iVouchType, iRealCOID) values(1023, 'S004', 1, 1001)",
       kRowNoHeading + "|成本对象|成本中心编码|成本中心名称|订单类型|订单号|订单行号|存货编码|存货名称|存货代码|错误类型",
       "1|1001|05|机加工车间|委外订单|OM2026010001|1|S004|箱体|XT|委外订单加工费异常"},
      {1005, 4, "cDeptID) values(1005, '06')", kRowNoHeading + "|成本中心编码|成本中心名称|错误类型", "1|06|装配车间|本期人工费用未录入"},
      {1015, 5, "cInvCCode, cCodeField) values(1015, '0101', 'cInvCode')",
       kRowNoHeading + "|存货分类编码|存货分类名称|科目项目|错误类型", "1|0101|钢材铸件|存货科目|存货分类科目未设置"},
      {1016, 6, "cRdCode, cInvCCode, cCodeField) values(1016, '202', '02', 'cInvCode')",
       kRowNoHeading + "|收发类别编码|收发类别名称|存货分类编码|存货分类名称|科目项目|错误类型",
       "1|202|领料出库|02|半成品|存货科目|收发类别科目未设置"},
      {1031, 7, "cMemo) values(1031, 'CA0001')", kRowNoHeading + "|错误类型", "1|本期已生成成本凭证"},
      // The labour item is '0' in a finding and the empty id in the list of expense items.
      {1012, 8, "iVouchType, iRealCOID, cAmoid) values(1012, 0, 5, '0')",
       kRowNoHeading + "|成本对象|成本中心编码|成本中心名称|订单号|订单行号|存货编码|存货名称|存货代码|费用项目|错误类型",
       "1|5|06|装配车间|MO2026010002|1|F001|减速机|JSJA|直接人工|成本对象费用项目缺少标准"},
      {1006, 9, "cDeptID, cAmoid) values(1006, '06', '02')", kRowNoHeading + "|成本中心编码|成本中心名称|费用项目|错误类型",
       "1|06|装配车间|水电费|费用项目没有实际费用"},
      // The bare row of code 11: the joins give nothing but the catalogue's text.
      {11, 3, ") values(11)",
       kRowNoHeading + "|成本对象|成本中心编码|成本中心名称|订单类型|订单号|订单行号|存货编码|存货名称|存货代码|错误类型",
       "1||||委外订单||||||本月存货核算已有单据记账"},
      {11, 7, ") values(11)", kRowNoHeading + "|错误类型", "1|本月存货核算已有单据记账"},
  };
  for (const auto& c : cases) {
    const std::string code = std::to_string(c.code);
    SCOPED_TRACE(code + " in layout " + std::to_string(c.layout));
    ca::G().gSuiteDb->BeginTrans();
    Exec("update pl_co_Error_Hint set iColumnID = " + std::to_string(c.layout) + " where iErrorCode = " + code);
    Exec(std::string("insert into pl_co_ErrDetails(iErrorCode") + (c.finding[0] == ')' ? "" : ", ") + c.finding);
    Open();
    form->treErrPos.ClickNode(code);
    EXPECT_EQ(form->ColumnId(), std::to_string(c.layout));
    EXPECT_EQ(GridRow(0), c.heading);
    ASSERT_EQ(form->sgdData.Rows(), 2);
    EXPECT_EQ(GridRow(1), c.row);
    EXPECT_EQ(QueryEnabled(), c.layout == 3);
    EXPECT_EQ(form->edtReason.Text(), Rows("select cErrorReason from pl_co_Error_Hint where iErrorCode = " + code)[0]);
    EXPECT_EQ(form->edtSolution.Text(),
              Rows("select cErrorSolution from pl_co_Error_Hint where iErrorCode = " + code)[0]);
    form->Unload();
    ca::G().gSuiteDb->Rollback();
  }
}

TEST_F(CheckReportTest, CodesWithoutALayoutOrWithFewerWidths) {
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 5); "
       "insert into pl_co_ErrDetails(iErrorCode, cDeptID) values(1005, '06'); "
       "update pl_co_Error_Hint set iColumnID = 99 where iErrorCode = 1005; "
       "update pl_CO_ErrColumnsDic set ColumnWidth = '800,900' where iColumnID = 4; "
       "update pl_co_Error_Hint set iColumnID = 4 where iErrorCode = 1023; "
       "insert into pl_co_ErrDetails(iErrorCode, cDeptID) values(1023, '05')");
  Open();
  form->treErrPos.ClickNode("1019");
  EXPECT_TRUE(QueryEnabled());
  // A code without a layout row: only the row-number column, no rows, no layout kept, no
  // drill-down; its reason still shows.
  form->treErrPos.ClickNode("1005");
  EXPECT_EQ(form->ColumnId(), "");
  EXPECT_FALSE(QueryEnabled());
  EXPECT_EQ(form->sgdData.Cols(), 1);
  EXPECT_EQ(form->sgdData.Rows(), 1);
  EXPECT_EQ(form->edtReason.Text(), "有成本对象的成本中心本期没有录入人工费用。");
  // A group node leaves everything as it was.
  form->treErrPos.ClickNode("STHint");
  EXPECT_EQ(form->SelectedKey(), "STHint");
  EXPECT_EQ(form->edtReason.Text(), "有成本对象的成本中心本期没有录入人工费用。");
  // Three headings, two widths: the third column takes 1000.
  form->treErrPos.ClickNode("1023");
  EXPECT_EQ(form->sgdData.ColWidth(1), 800);
  EXPECT_EQ(form->sgdData.ColWidth(2), 900);
  EXPECT_EQ(form->sgdData.ColWidth(3), 1000);
  EXPECT_EQ(GridRow(1), "1|05|机加工车间|委外订单加工费异常");
  EXPECT_EQ(form->LastRow(), 0);
}

TEST_F(CheckReportTest, AFailingReadIsShownAndTheWindowKeepsItsState) {
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 5); "
       "insert into pl_co_ErrDetails(iErrorCode, cDeptID) values(1005, '06')");
  Open();
  form->treErrPos.ClickNode("1019");
  Exec("drop table pl_CO_ErrColumnsDic");
  form->treErrPos.ClickNode("1005");
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_NE(texts->boxes[0].prompt.find("pl_CO_ErrColumnsDic"), std::string::npos) << texts->boxes[0].prompt;
  EXPECT_TRUE(form->Loaded());
  EXPECT_EQ(form->ColumnId(), "3");
  EXPECT_TRUE(QueryEnabled());
  EXPECT_EQ(GridRow(1).substr(0, 7), "1|5|06|");
}

TEST_F(CheckReportTest, PagesPrintingAndThePrintAllQuestion) {
  // 45 findings: pages of 20, 20 and 5.
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 5)");
  for (int i = 0; i < 44; ++i)
    Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, " + std::to_string(1 + i % 8) +
         ")");
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1023, 1, 1001)");
  Open();
  // Nothing to print yet: nothing is printed, and the user is told so.
  form->CTBCtrl1.ClickButton("print");
  EXPECT_TRUE(TheLog().printed.empty());
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "没有数据！");
  texts->boxes.clear();
  form->treErrPos.ClickNode("1019");
  ASSERT_EQ(form->sgdData.Rows(), 21);
  EXPECT_EQ(GridRow(1).substr(0, 4), "1|5|");
  form->pageCtrl.GoToPage(2);
  EXPECT_EQ(form->sgdData.Rows(), 21);
  EXPECT_EQ(form->sgdData.TextMatrix(1, 0), "1");
  EXPECT_EQ(form->sgdData.TextMatrix(20, 0), "20");
  form->pageCtrl.GoToPage(3);
  EXPECT_EQ(form->sgdData.Rows(), 6);

  // No: this page only.
  texts->answers = {7};
  form->CTBCtrl1.ClickButton("print");
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "要打印全部页的数据吗？");
  EXPECT_EQ(texts->boxes[0].flags, 4);
  EXPECT_EQ(texts->boxes[0].title, "");
  // Yes: every row, kept on one page afterwards.
  texts->answers = {6};
  form->CTBCtrl1.ClickButton("output");
  EXPECT_EQ(TheLog().printed, (std::vector<std::string>{"print:5", "output:45"}));
  EXPECT_EQ(form->sgdData.Rows(), 46);
  EXPECT_EQ(form->sgdData.TextMatrix(45, 0), "45");
  // One page now: no question.
  form->CTBCtrl1.ClickButton("preview");
  EXPECT_EQ(texts->boxes.size(), 2u);
  EXPECT_EQ(TheLog().printed.back(), "preview:45");
  // The printer was set up once, with the window's title and the login's values.
  EXPECT_EQ(TheLog().printerSetUp[0], "Init:计算检查错误报告:sgdData");
  EXPECT_EQ(TheLog().printerSetUp[1], "Form:frmReport");
  EXPECT_EQ(TheLog().printerSetUp[3], "单位=莫尔凡精密机械有限公司|制表人=演示|打印日期");
  EXPECT_EQ(std::count(TheLog().printerSetUp.begin(), TheLog().printerSetUp.end(), "Prepare"), 1);
  // Another code starts again in pages of 20.
  form->treErrPos.ClickNode("1023");
  form->treErrPos.ClickNode("1019");
  EXPECT_EQ(form->sgdData.Rows(), 21);
}

TEST_F(CheckReportTest, TheDrillDownPresetsTheOrdersCostReport) {
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 12); "
       "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 1, 7); "
       "insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1011, 0, 5)");
  EXPECT_EQ(ca::frmReport::GetErrorObjectIds("1019"), "0-12\t1-7");
  EXPECT_EQ(ca::frmReport::GetErrorObjectIds("1023"), "");
  Open();
  // Without layout 3 the double click does nothing.
  form->sgdData.DoubleClickCell(0, 0);
  EXPECT_TRUE(TheLog().filters.empty());

  form->treErrPos.ClickNode("1019");
  form->CTBCtrl1.ClickButton("query");
  ASSERT_EQ(TheLog().filters.size(), 1u);
  EXPECT_EQ(TheLog().filters[0], "A70F0229-B954-4966-934C-24B7EA670593:CA:-1");
  auto items = TheLog().items;
  EXPECT_EQ(items->Item("iperiod")->Value.ToString() + ".." + items->Item("iperiod")->Value2.ToString(), "1..1");
  EXPECT_EQ(items->Item("sDimen")->Value.ToString(), "4");
  EXPECT_EQ(items->Item("iRealCOID")->Value.ToString(), "0-12\t1-7");
  EXPECT_EQ(TheLog().reports, (std::vector<std::string>{"CA[__]24c7201f-aa58-4fd4-8412-352bc98deb33:1:filter"}));

  // Another order code leaves the dimension alone; the double click drills down too.
  form->treErrPos.ClickNode("1011");
  form->sgdData.DoubleClickCell(1, 1);
  items = TheLog().items;
  EXPECT_TRUE(items->Item("sDimen")->Value.IsEmpty());
  EXPECT_EQ(items->Item("iRealCOID")->Value.ToString(), "0-5");
  // A filter that is not confirmed presets nothing; the report opens all the same.
  TheLog().filterAnswer = false;
  form->CTBCtrl1.ClickButton("query");
  EXPECT_EQ(TheLog().items->Count(), 0);
  EXPECT_EQ(TheLog().reports.size(), 3u);
  EXPECT_TRUE(form->Loaded());
}

// Where the suite offers no report service (this system holds none), the drill-down says so
// before it asks for the report's filter, and the check report stays as it was.
TEST_F(CheckReportTest, TheDrillDownWithoutAReportServiceSaysSo) {
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 12)");
  iface::SuiteServices s = iface::Services();
  s.reportService = nullptr;
  iface::InstallServices(s);
  Open();
  form->treErrPos.ClickNode("1019");
  ui::Interactions().Reset();
  texts->boxes.clear();
  const std::string row = GridRow(1);
  form->CTBCtrl1.ClickButton("query");
  form->sgdData.DoubleClickCell(1, 1);
  EXPECT_TRUE(TheLog().filters.empty());
  EXPECT_TRUE(TheLog().reports.empty());
  ASSERT_EQ(texts->boxes.size(), 2u);
  for (const auto& box : texts->boxes) {
    EXPECT_EQ(box.title, "生产订单成本报表");
    EXPECT_EQ(box.flags, 64);
    EXPECT_EQ(box.prompt.rfind("“生产订单成本报表”是系统报表服务中的报表。", 0), 0u) << box.prompt;
  }
  EXPECT_EQ(GridRow(1), row);
  EXPECT_TRUE(form->Loaded());
}

TEST_F(CheckReportTest, ToolbarKeysOfThePortalToolbar) {
  Exec("insert into pl_co_ErrDetails(iErrorCode, iVouchType, iRealCOID) values(1019, 0, 5)");
  Open();
  // Before a code of the order layout is shown the drill-down is off, from the portal's keys too.
  form->CTBCtrl1.SendKey(0, "query");
  EXPECT_TRUE(TheLog().filters.empty());
  form->treErrPos.ClickNode("1019");
  // A menu entry's key (first argument 1) does nothing.
  form->CTBCtrl1.SendKey(1, "query");
  form->CTBCtrl1.SendKey(1, "print");
  EXPECT_TRUE(TheLog().filters.empty());
  EXPECT_TRUE(TheLog().printed.empty());
  form->CTBCtrl1.SendKey(0, "help");
  EXPECT_EQ(ui::Interactions().SentKeys().back(), "{F1}");
  EXPECT_EQ(form->HelpContextID(), 333002);
  form->CTBCtrl1.SendKey(0, "print");
  EXPECT_EQ(TheLog().printed, (std::vector<std::string>{"print:1"}));
}

// The portal: tags are "action|group|type".
class FakePortal : public iface::PortalObject {
 public:
  com::Variant CreateFormEnv(const std::string&, ui::Form*) override { return {}; }
  void ShowForm(ui::Form*, const std::string&, const std::string&, bool, bool, const com::Variant&) override {}
  void closeform(const std::string&, ui::Form*) override {}
  std::string CreatePortalToolbarTag(const std::string& a, const std::string& g, const std::string& t) override {
    return a + "|" + g + "|" + t;
  }
};

TEST_F(CheckReportTest, PortalTagsOnlyWithAPortal) {
  Open();
  EXPECT_EQ(form->tlbMain.Buttons("print").Tag(), "");
  EXPECT_EQ(form->CTBCtrl1.Business(), nullptr);
  form->Unload();
  auto portal = std::make_shared<FakePortal>();
  ca::G().gBusiness = com::Variant(std::static_pointer_cast<com::Object>(portal));
  Open();
  std::vector<std::string> tags;
  for (const char* key : {"print", "preview", "output", "query", "help"}) tags.push_back(form->tlbMain.Buttons(key).Tag());
  EXPECT_EQ(tags, (std::vector<std::string>{"print|ICOMMON|PortalToolbar", "Print preview|ICOMMON|PortalToolbar",
                                            "output|ICOMMON|PortalToolbar", "search|ICOMMON|PortalToolbar",
                                            "help|ICOMMON|PortalToolbar"}));
  EXPECT_EQ(form->CTBCtrl1.Business(), portal);
  form->Unload();
  // Unloaded, the portal toolbar lets go of the portal.
  EXPECT_EQ(form->CTBCtrl1.Business(), nullptr);
}

TEST_F(CheckReportTest, ResizeAndSplitterArithmetic) {
  Open();
  form->SetWidth(12000);
  form->SetHeight(8000);
  const long sw = form->ScaleWidth(), sh = form->ScaleHeight();
  EXPECT_EQ(form->splitBar.UpperBound(), sw - 300);
  EXPECT_EQ(form->splitBar.LowerBound(), 300);
  const long tree = form->treErrPos.Width(), bar = form->splitBar.Width();
  EXPECT_EQ(form->sgdData.Width(), sw - tree - bar - 200);
  EXPECT_EQ(form->pageCtrl.Width(), sw - bar - 200);
  const long pageTop = sh - 200 - form->pageCtrl.Height();
  EXPECT_EQ(form->pageCtrl.Top(), pageTop);
  // The tree and the grid run from their top to 200 twips above the page control, never over it.
  const long top = form->sgdData.Top();
  EXPECT_EQ(form->sgdData.Top(), form->treErrPos.Top());
  EXPECT_EQ(form->treErrPos.Height(), pageTop - 200 - top);
  EXPECT_LE(form->treErrPos.Top() + form->treErrPos.Height(), form->pageCtrl.Top());
  EXPECT_EQ(form->CTBCtrl1.Width(), sw);
  EXPECT_EQ(form->edtSolution.Top(), pageTop - form->edtSolution.Height() - 50);
  EXPECT_EQ(form->lbSolution.Top(), form->edtSolution.Top() - form->lbSolution.Height() - 50);
  EXPECT_EQ(form->edtReason.Top(), form->lbSolution.Top() - form->edtReason.Height() - 100);
  EXPECT_EQ(form->lbReason.Top(), form->edtReason.Top() - form->lbReason.Height() - 50);
  EXPECT_EQ(form->sgdData.Height(), pageTop - 200 - top - (form->edtReason.Height() + form->lbReason.Height() +
                                                           form->lbSolution.Height() + form->edtSolution.Height() + 250));
  EXPECT_LE(form->sgdData.Top() + form->sgdData.Height(), form->lbReason.Top());

  struct Case {
    long drag, left;
  } cases[] = {{100, 300}, {sw, sw - 300}, {4000, 4000}};
  for (const auto& c : cases) {
    form->splitBar.Press();
    form->splitBar.DragTo(c.drag);
    EXPECT_EQ(form->splitBar.Left(), c.left);
    EXPECT_EQ(form->treErrPos.Width(), c.left - 120);
    EXPECT_EQ(form->sgdData.Left(), c.left + 50);
    EXPECT_EQ(form->sgdData.Width(), sw - (c.left - 120) - 200);
    EXPECT_EQ(form->edtSolution.Width(), sw - (c.left - 120) - 200);
    EXPECT_EQ(form->edtReason.Width(), sw - (c.left - 120) - 100);
    for (ui::Control* ctl : std::initializer_list<ui::Control*>{&form->edtSolution, &form->lbSolution, &form->lbReason,
                                                                 &form->edtReason})
      EXPECT_EQ(ctl->Left(), c.left + 50);
  }
  EXPECT_EQ(form->splitBar.ZOrderPosition(), 0);
}

}  // namespace
