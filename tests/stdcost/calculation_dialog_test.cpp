// The calculation dialog on the demo company's January: load, the check step, the calculation
// step, its failure path and what must not act while the calculation runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/diagnostics.h"
#include "portal/templates.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/calculation/frmstcost.h"
#include "support/save_texts.h"
#include "vouchers/common/reopen.h"

namespace {


constexpr const char* kClean = "检查通过,符合计算条件。";
constexpr const char* kRefused = "检查不通过,不符合计算条件,详细请查看检查报告！";
constexpr const char* kEntry = "202601001 | 2026年1月基础版本";
constexpr const char* kFailed = "成本计算失败，本次计算的结果一概没有保留，本月的数据与计算前相同。\r\n";
// A statement the database refused: the run is given up as a whole, the engine's words a detail.
constexpr const char* kDbRefused =
    "成本计算失败：数据库拒绝了这次计算的写入。本次计算的结果一概没有保留，本月的数据与计算前相同。请排除下面所说的"
    "原因（例如释放磁盘空间）后重新计算；如果原因不明或仍然出错，请把详细信息告诉系统管理员。\r\n详细信息：";

// The refusal naming the month to close before `period`, and the one naming the vouchers.
std::string CloseFirst(int month, int period) {
  const std::string m = std::to_string(month);
  return m + "月尚未结账：请先在月末处理（CA0615）中结账" + m + "月，再计算" + std::to_string(period) + "月。";
}
std::string VouchersFirst(const std::string& vouchers) {
  return "本月已由成本计算生成凭证（" + vouchers +
         "）：请先在凭证查询（CA0617）中删除这些凭证（已记账的凭证请冲销，并将冲销凭证记账），再重新计算。";
}

class CalculationDialogTest : public stdcost_test::CalculationDb {
 protected:
  void TearDown() override {
    db::ClearFaults();
    if (form && form->Loaded()) form->Unload();
    form.reset();
    CalculationDb::TearDown();
  }
  ca::frmStCost& Open() {
    form = std::make_shared<ca::frmStCost>();
    form->Show();
    return *form;
  }
  // What a run writes of the month: its status, results, lines, findings (by set), the inputs it
  // read, the finished quantities, and the locks held.
  std::vector<std::string> Month() {
    std::vector<std::string> out;
    for (const char* sql : {"select iPeriod, sVersion, cast(bCalOk as int) from pl_co_caloption",
                            "select iRealCOID, fInvQuanDifE, fLaborPriceDifE from pl_CO_CalResult order by ID",
                            "select ID, cType, iamo from pl_CO_CA_SPDf order by ID",
                            "select iErrorCode, iRealCOID, isnull(iKeptPeriod, 0) from pl_co_ErrDetails order by AutoId",
                            "select iPeriod, cFunction, cDigest from pl_CO_CalInputs order by iPeriod, cFunction",
                            "select cPPid, icurqua from ca_pronb order by cPPid",
                            "select csource, cuser, cID from CA_control order by cID"})
      for (auto& r : Rows(sql)) out.push_back(r);
    return out;
  }
  // January checked and calculated through the dialog on a fresh company, the dialog closed.
  void CalculatedOnAFreshCompany() {
    TearDown();
    SetUp();
    Open();
    form->ChkCmd.Click();
    form->CmpCmd.Click();
    form->Unload();
  }
  // The last box's text.
  std::string LastBox() { return texts->boxes.empty() ? "" : texts->boxes.back().prompt; }
  std::string Buttons() {
    return std::string(form->ChkCmd.Enabled() ? "K" : "-") + (form->CmpCmd.Enabled() ? "P" : "-") +
           (form->CancelCmd.Enabled() ? "X" : "-");
  }

  std::shared_ptr<ca::frmStCost> form;
};

TEST_F(CalculationDialogTest, LoadShowsTheBaseVersionTheStepsAndTheStatus) {
  struct Case {
    const char* setup;
    const char* list;
    const char* buttons;
    const char* status;
  } cases[] = {
      {"", kEntry, "K-X", ""},
      // No base version: the list stays empty, both steps blocked, the recorded status still shown.
      {"update pl_CO_CoVersion set DefaultVer = '0'; insert into pl_co_caloption(iPeriod, sVersion, bCalOk) "
       "values(1, '202601001', 0)",
       "", "--X", "计算失败"},
      // The period closed for costing: blocked although the version is listed.
      {"update gl_mend set bflag_ca = 1 where iperiod = 1; insert into pl_co_caloption(iPeriod, sVersion, bCalOk) "
       "values(1, '202601001', 1)",
       kEntry, "--X", "计算成功"},
      // A calculation begun and never finished has no result.
      {"insert into pl_co_caloption(iPeriod, sVersion) values(1, '202601001')", kEntry, "K-X", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    Exec("delete from pl_co_caloption");
    if (*c.setup) Exec(c.setup);
    Open();
    EXPECT_EQ(form->ComboSelVer.Text(), c.list);
    EXPECT_EQ(form->ComboSelVer.ListCount(), *c.list ? 1 : 0);
    EXPECT_EQ(Buttons(), c.buttons);
    EXPECT_EQ(form->lblCalculated.Caption(), c.status);
    EXPECT_EQ(form->LabelTitle.Caption(), "步骤一：成本计算前检查");
    EXPECT_EQ(form->HelpContextID(), 333001);
    form->Unload();
    Exec("update gl_mend set bflag_ca = 0; update pl_CO_CoVersion set DefaultVer = '1' where CoVersion = '202601001'");
  }
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(CalculationDialogTest, AFailingLoadOpensTheDialogBlocked) {
  Exec("drop table pl_co_caloption");
  Open();
  EXPECT_TRUE(form->Loaded());
  EXPECT_EQ(Buttons(), "--X");
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_NE(LastBox().find("pl_co_caloption"), std::string::npos) << LastBox();
  EXPECT_EQ(texts->boxes[0].title, "标准成本           ");
  form->CancelCmd.Click();
  EXPECT_FALSE(form->Loaded());
  EXPECT_EQ(gate->gates, (std::vector<std::string>{"CA0411:0"}));
}

TEST_F(CalculationDialogTest, TheCheckStepCountsItsFindings) {
  Open();
  // Clean: only the first sentence; the calculation step opens; the bar goes back to 0.
  form->ChkCmd.Click();
  EXPECT_EQ(LastBox(), kClean);
  EXPECT_EQ(texts->boxes.back().flags, 64);
  EXPECT_EQ(texts->boxes.back().title, "标准成本");
  EXPECT_EQ(Buttons(), "KPX");
  EXPECT_EQ(form->ProgBar.Value(), 0);
  EXPECT_EQ(form->ProgBar.Max(), 100);
  EXPECT_EQ(Rows("select iErrorCode from pl_co_ErrDetails"), std::vector<std::string>{});

  // Two warnings (a centre without labour cost, an overhead item without a cost row).
  Exec("update pl_CO_CcCostRate set fRlCost = 0 where cDeptId = '06' and cAmoId = '0'; "
       "delete from pl_CO_CcCostRate where cDeptId = '06' and cAmoId = '02'");
  form->ChkCmd.Click();
  EXPECT_EQ(LastBox(), std::string(kClean) + "但是发现有 2 个警告,详细请查看检查报告！");
  EXPECT_EQ(Buttons(), "KPX");

  // An error after a clean run closes the calculation step again; a stale finding is gone first.
  Exec("insert into pl_co_ErrDetails(iErrorCode) values(1031)");
  Exec("update IA_Subsidiary set iOutCost = 6.6 where cInvCode = 'M001' and iMonth = 1 and bRdFlag = 0");
  form->ChkCmd.Click();
  EXPECT_EQ(LastBox(), kRefused + ca::CheckReportHint());
  EXPECT_EQ(Buttons(), "K-X");
  EXPECT_EQ(Rows("select iErrorCode from pl_co_ErrDetails order by iErrorCode"),
            (std::vector<std::string>{"1002", "1005", "1006"}));

  // The checks run in their order with the list's version and the calculation's menu code.
  std::vector<std::string> names;
  for (const auto& call : db::ProcedureCalls()) names.push_back(call.name);
  names.resize(6);
  EXPECT_EQ(names, (std::vector<std::string>{"Sp_CO_CheckIaSummary", "Sp_CO_CheckUnitCost", "Sp_CO_CheckInvPriceSame",
                                             "Sp_CO_CheckInputFee", "Sp_CO_CheckCoRealWr", "Sp_CO_CheckSpDf"}));
  const auto calls = db::ProcedureCalls();  // a copy: the parameters below must outlive the call
  const auto& price = calls[2].parameters;
  ASSERT_EQ(price.size(), 3u);
  EXPECT_EQ(price[0].second.ToString() + "," + price[1].second.ToString() + "," + price[2].second.ToString(),
            "STCAL,202601001,4");
  EXPECT_EQ(cost->Version(), "202601001");

  // In English the pointer to the report is a sentence of its own after the refusal's.
  UseLanguage("en-US");
  form->ChkCmd.Click();
  EXPECT_EQ(LastBox(),
            "The checks failed: the month cannot be calculated. See the check report for details. The findings are in the "
            "Calculation check error report (menu CA0413).");
}

TEST_F(CalculationDialogTest, AFailingCheckShowsItsErrorAndBlocksBothSteps) {
  Open();
  form->ChkCmd.Click();
  ASSERT_EQ(Buttons(), "KPX");
  db::AddFault(db::Fault("EXEC Sp_CO_CheckInputFee", 1, 50000, "fee check failed"));
  form->ChkCmd.Click();
  EXPECT_NE(LastBox().find("fee check failed"), std::string::npos) << LastBox();
  EXPECT_EQ(texts->boxes.back().title, "标准成本           ");
  EXPECT_EQ(Buttons(), "--X");
  EXPECT_TRUE(form->Loaded());
}

TEST_F(CalculationDialogTest, TheCalculationRecordsItsResult) {
  Open();
  form->ChkCmd.Click();
  form->CmpCmd.Click();
  // January's base version asks nothing; the calculation's seven warnings: six over-uses, one fee.
  ASSERT_EQ(texts->boxes.size(), 2u);
  EXPECT_EQ(LastBox(), "计算成功！但是发现有 7 个警告,详细请查看检查报告！");
  EXPECT_EQ(texts->boxes.back().title, "标准成本           ");
  EXPECT_EQ(form->lblCalculated.Caption(), "计算成功");
  EXPECT_EQ(Buttons(), "K-X");
  EXPECT_EQ(form->ProgBar.Value(), 0);
  EXPECT_EQ(Rows("select iPeriod, sVersion, cast(bCalOk as int) from pl_co_caloption"),
            (std::vector<std::string>{"1|202601001|1"}));
  form->Unload();

  // Reopened, the dialog shows the period's status; a new clean check opens the step again.
  Open();
  EXPECT_EQ(form->lblCalculated.Caption(), "计算成功");
  form->ChkCmd.Click();
  EXPECT_EQ(Buttons(), "KPX");

  // A calculation that leaves errors among its findings fails: three errors, one more warning.
  // (Written as the run's own procedures write, on its connection: the run holds the database.)
  cost->hook = [&](float value) {
    if (value == 99)
      ca::G().gConn->Execute("insert into pl_co_ErrDetails(iErrorCode) values(1031); insert into pl_co_ErrDetails(iErrorCode) "
                             "values(1031); insert into pl_co_ErrDetails(iErrorCode) values(1015); "
                             "insert into pl_co_ErrDetails(iErrorCode) values(1030)");
  };
  form->CmpCmd.Click();
  // The refusal says where the findings are.
  EXPECT_EQ(LastBox(), "计算失败！发现有 3 个错误,详细请查看检查报告！" + ca::CheckReportHint());
  EXPECT_EQ(form->lblCalculated.Caption(), "计算失败");
  EXPECT_EQ(Buttons(), "K-X");
  EXPECT_EQ(Rows("select cast(bCalOk as int) from pl_co_caloption where iPeriod = 1"), (std::vector<std::string>{"0"}));
}

// The demo's reversed labour voucher comes back as two pending lines of January, as a voucher
// window's load leaves them; a new calculation of January replaces them with its own lines and its
// result names them. A run with none says nothing more.
TEST_F(CalculationDialogTest, ARecalculationNamesTheReopenedLinesItReplaced) {
  const long long last = std::stoll(Rows("select max(ID) from pl_CO_CA_SPDf").front());
  Exec(ca::CopyReversedLines("CA2026010001", 1));
  Exec(ca::NumberCopiedLines(last));
  Exec(ca::DeleteReversedLines("CA2026010001"));
  const std::string reopened =
      "select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and iamo in (1200, 800) and "
      "cType = N'结转本期发生人工费用'";
  ASSERT_EQ(Rows(reopened), (std::vector<std::string>{"2"}));
  Open();
  form->ChkCmd.Click();
  form->CmpCmd.Click();
  auto money = [](double v) { return com::CStr(com::Format(com::Variant(v), ca::G().gMoneyFormat)); };
  EXPECT_EQ(LastBox(), std::string("计算成功！但是发现有 7 个警告,详细请查看检查报告！") + "\r\n" +
                           ca::GetText("Norv.ca.tekvar.reopen.Replaced", 2) + "\r\n结转本期发生人工费用 机加工车间 " +
                           money(1200) + "\r\n结转本期发生人工费用 装配车间 " + money(800));
  EXPECT_EQ(Rows(reopened), (std::vector<std::string>{"0"}));
  form->ChkCmd.Click();
  form->CmpCmd.Click();
  EXPECT_EQ(LastBox(), "计算成功！但是发现有 7 个警告,详细请查看检查报告！");
}

// Amounts another user stored over the calculation's own figures (two labour lines of January):
// a new calculation of the month replaces them and its result names each, with the amount stored,
// what replaced it and what the calculation before gave; a line the new calculation makes no more
// is named as gone. The next calculation, with none stored, names none.
TEST_F(CalculationDialogTest, ARecalculationNamesTheStoredAmountsItReplaced) {
  Open();
  form->ChkCmd.Click();
  form->CmpCmd.Click();
  const std::string labour = "select ID from pl_CO_CA_SPDf where iPeriod = 1 and cType = N'结转本期发生人工费用' and iamo = ";
  const std::string kept = Rows(labour + "3845.45").front(), gone = Rows(labour + "13245.45").front();
  // Another session: one amount stored over its figure, and one line that no cost object of the
  // month stands behind any more.
  Exec("update pl_CO_CA_SPDf set iamo = 23000 where ID = " + kept);
  Exec("update pl_CO_CA_SPDf set iamo = 13000, cPPid = 9999 where ID = " + gone);
  form->ChkCmd.Click();
  form->CmpCmd.Click();
  auto money = [](double v) { return com::CStr(com::Format(com::Variant(v), ca::G().gMoneyFormat)); };
  EXPECT_EQ(LastBox(), std::string("计算成功！但是发现有 7 个警告,详细请查看检查报告！") + "\r\n" +
                           ca::GetText("Norv.ca.tekvar.linestate.editsreplaced", 2) + "\r\n" +
                           ca::GetText("Norv.ca.tekvar.linestate.editreplaced", "结转本期发生人工费用 MO2026010001-2 S002 机加工车间",
                                       money(23000), money(3845.45), money(3845.45)) +
                           "\r\n" +
                           ca::GetText("Norv.ca.tekvar.linestate.editgone", "结转本期发生人工费用 机加工车间", money(13000), "",
                                       money(13245.45)));
  EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and (iamo in (23000, 13000) or cPPid = 9999)"),
            (std::vector<std::string>{"0"}));
  form->ChkCmd.Click();
  form->CmpCmd.Click();
  EXPECT_EQ(LastBox(), "计算成功！但是发现有 7 个警告,详细请查看检查报告！");
}

TEST_F(CalculationDialogTest, ABaseVersionOfAnotherPeriodAsksFirst) {
  struct Case {
    const char* month;
    bool asks;
  } cases[] = {{"202601", false}, {"202512", true}, {"202602", true}, {"202701", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    Exec(std::string("update pl_CO_CoVersion set CoMonth = '") + c.month + "' where CoVersion = '202601001'");
    Open();
    form->ChkCmd.Click();
    texts->boxes.clear();
    db::ClearProcedureCalls();
    texts->answers = {7};
    form->CmpCmd.Click();
    if (c.asks) {
      ASSERT_EQ(texts->boxes.size(), 1u);
      EXPECT_EQ(LastBox(), "当前单位标准成本的基础核算版本不是本期间的核算版本,是否继续?");
      EXPECT_EQ(texts->boxes[0].flags, 36);
      EXPECT_EQ(texts->boxes[0].title, "标准成本计算");
      // No: nothing ran and the step stays open.
      EXPECT_TRUE(db::ProcedureCalls().empty());
      EXPECT_EQ(Buttons(), "KPX");
      EXPECT_EQ(Rows("select count(*) from pl_co_caloption"), (std::vector<std::string>{"0"}));
    } else {
      EXPECT_EQ(LastBox().rfind("计算成功！", 0), 0u) << LastBox();
      EXPECT_FALSE(db::ProcedureCalls().empty());
    }
    texts->answers.clear();
    form->Unload();
    Exec("delete from pl_co_caloption");
  }
}

// A run that fails keeps nothing: the month keeps the results, the lines, the findings and the
// status of the run before it, and the box says so before the engine's own message. It fails in a
// procedure, in the recording of its result, or on a result out of range.
TEST_F(CalculationDialogTest, AFailedRunLeavesTheMonthAsItWas) {
  struct Case {
    const char* fault;  // a statement that fails, or ""
    bool diskFull;      // it fails as a full disk does
    const char* entry;  // an entry changed after the first run, or ""
    std::string box;
    bool beginsWith = false;  // the box begins with `box`
  } cases[] = {
      {"EXEC Sp_CO_CalMatDif", false, "", kDbRefused + std::string("the step failed")},
      {"^UPDATE \"pl_co_caloption\" SET", false, "", kDbRefused + std::string("the step failed")},
      // The disk fills while the results are written: the full disk is the detail, in the login's
      // words, and says what to do.
      {"^INSERT INTO \"?pl_CO_CA_SPDf", true, "",
       kDbRefused + testsupport::kDiskFull},
      // The digests of its inputs fail after the earlier run's were deleted and the first written
      // (a table not counted: the counted ones, not written since, are not digested again).
      {"FROM pl_CO_OmBSW t WHERE", false, "", kDbRefused + std::string("the step failed")},
      // The most in process a quantity takes, at the reducer's material standard: an amount beyond the
      // bound (the box begins with it; the figure is the run's).
      {"", false, "update ca_enmop set iOnPdtAmo = 99999999999 where iperiod = 1 and cPPID = '5'",
       kFailed + std::string("计算结果超出范围：生产订单 MO2026010002 第 1 行（产品 F001 减速机）的材料标准成本为 "),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    TearDown();
    SetUp();
    // The data layer's own texts in the login's language, as a login installs them.
    stdcost_test::PlatformMessages platform("zh-CN");
    Open();
    form->ChkCmd.Click();
    form->CmpCmd.Click();
    if (*c.entry) {
      Exec("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo) select 1, '5', "
           "'MO2026010002-1', '06', 5, 95 where not exists (select 1 from ca_enmop where iperiod = 1 and cPPID = '5')");
      Exec(c.entry);
    }
    form->ChkCmd.Click();
    const auto before = Month();
    ASSERT_EQ(before.front(), "1|202601001|1");
    std::vector<float> points;
    cost->hook = [&](float value) { points.push_back(value); };
    if (*c.fault)
      db::AddFault(c.diskFull ? db::Fault::DiskFull(c.fault) : db::Fault(c.fault, 1, 50000, "the step failed"));
    const size_t shown = texts->boxes.size();
    form->CmpCmd.Click();
    EXPECT_EQ(db::PendingFaults(), 0);
    // One box, titled as the dialog's others.
    ASSERT_EQ(texts->boxes.size(), shown + 1);
    EXPECT_EQ(c.beginsWith ? LastBox().substr(0, c.box.size()) : LastBox(), c.box);
    EXPECT_EQ(texts->boxes.back().flags, 64);
    EXPECT_EQ(texts->boxes.back().title, "标准成本           ");
    EXPECT_EQ(Month(), before);
    // The first run's result stands, stale where its work in process changed since.
    EXPECT_EQ(form->lblCalculated.Caption(), *c.entry ? "计算后 CA0311 的数据已修改，请重新计算" : "计算成功");
    EXPECT_EQ(Buttons(), "K-X");
    // The run got under way before it failed, and the bar is back at the start, not half-way.
    ASSERT_FALSE(points.empty());
    EXPECT_GT(points.back(), 0);
    EXPECT_EQ(form->ProgBar.Value(), 0);
  }
}

// A full disk that stops the run is told once: closing the dialog, whose release of the function
// meets the same full disk, adds no second box.
TEST_F(CalculationDialogTest, AFullDiskIsToldOnce) {
  stdcost_test::PlatformMessages platform("zh-CN");
  Open();
  form->ChkCmd.Click();
  db::AddFault(db::Fault::DiskFull("^INSERT INTO \"?pl_CO_CA_SPDf"));
  const size_t shown = texts->boxes.size();
  form->CmpCmd.Click();
  ASSERT_EQ(texts->boxes.size(), shown + 1);
  EXPECT_EQ(LastBox(), kDbRefused + testsupport::kDiskFull);
  gate->releaseFailure = std::make_shared<com::Error>(db::kErrProvider, testsupport::kDiskFull, db::kSource);
  form->CancelCmd.Click();
  EXPECT_FALSE(form->Loaded());
  EXPECT_EQ(gate->gates.back(), "CA0411:0");
  EXPECT_EQ(texts->boxes.size(), shown + 1);
}

// A quantity the run would read beyond what a quantity holds (the work in process, an order's
// quantity, a receipt's, the opening balance's quantity in process) is refused before anything is written,
// named as the user knows it, with the limit and where to correct it; the bar stays at the start.
// In Simplified Chinese and in English.
TEST_F(CalculationDialogTest, AQuantityOutOfRangeIsRefusedBeforeTheRun) {
  struct Case {
    const char* change;
    const char* zh;
    const char* en;
  } cases[] = {
      {"update ca_enmop set iOnPdtAmo = 1e11 where iperiod = 1 and cPPID = '5'",
       "数量超出范围：生产订单 MO2026010002 第 1 行（产品 F001 减速机）的在产品数量为 100000000000，超出了数量能容纳的范围"
       "（整数部分最多11位）。请在在产品处理表（CA0311）中改正后重新计算。",
       "A quantity is out of range: the quantity in process of production order MO2026010002 line 1 (product F001 "
       "减速机) is 100000000000, beyond what a quantity can hold (at most 11 digits before the point). Correct it in the work "
       "in process (CA0311) and calculate again."},
      {"update mom_orderdetail set Qty = 1e16 where MoDId = (select Modid from ca_coreal where iRealCOID = 5)",
       "数量超出范围：生产订单 MO2026010002 第 1 行（产品 F001 减速机）的订单数量为 1e+16，超出了数量能容纳的范围"
       "（整数部分最多11位）。请在生产订单系统的生产订单中改正后重新计算。",
       "A quantity is out of range: the order quantity of production order MO2026010002 line 1 (product F001 减速机) "
       "is 1e+16, beyond what a quantity can hold (at most 11 digits before the point). Correct it in the production "
       "order, in production orders and calculate again."},
      {"update rdrecords set iQuantity = 1e16 where cmocode = 'MO2026010002' and imoseq = 1",
       "数量超出范围：生产订单 MO2026010002 第 1 行（产品 F001 减速机）的出入库数量为 1e+16，超出了数量能容纳的范围"
       "（整数部分最多11位）。请在库存管理的出入库单中改正后重新计算。",
       "A quantity is out of range: the quantity received or issued of production order MO2026010002 line 1 (product "
       "F001 减速机) is 1e+16, beyond what a quantity can hold (at most 11 digits before the point). Correct it in the "
       "receipt or issue, in inventory and calculate again."},
      {"update pl_CO_CalResult set OnLineQuan = -1e16 where iPeriod = 0 and iRealCOID = 8",
       "数量超出范围：生产订单 MO2025120001 第 1 行（产品 F003 备件包）的在产品数量为 -1e+16，超出了数量能容纳的范围"
       "（整数部分最多11位）。请在建账期初余额（CA0155）中改正后重新计算。",
       "A quantity is out of range: the quantity in process of production order MO2025120001 line 1 (product F003 "
       "备件包) is -1e+16, beyond what a quantity can hold (at most 11 digits before the point). Correct it in the "
       "opening balances (CA0155) and calculate again."},
  };
  const std::map<std::string, std::string> failed = {
      {"zh-CN", kFailed},
      {"en-US", "The calculation failed: nothing of this run was kept, and the month's data are as they were before "
                "it.\r\n"}};
  for (const char* language : {"zh-CN", "en-US"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.change);
      TearDown();
      SetUp();
      UseLanguage(language);
      stdcost_test::PlatformMessages messages(language);
      Exec(c.change);
      Open();
      form->ChkCmd.Click();
      const auto before = Rows("select count(*) from pl_CO_CalResult where iPeriod = 1");
      db::ClearProcedureCalls();
      std::vector<float> points;
      cost->hook = [&](float value) { points.push_back(value); };
      form->CmpCmd.Click();
      EXPECT_EQ(LastBox(), failed.at(language) + (std::string(language) == "zh-CN" ? c.zh : c.en));
      // Refused before the run: no procedure ran, no result, no status, the bar at the start.
      EXPECT_TRUE(db::ProcedureCalls().empty());
      EXPECT_EQ(Rows("select count(*) from pl_CO_CalResult where iPeriod = 1"), before);
      EXPECT_EQ(Rows("select count(*) from pl_co_caloption"), std::vector<std::string>{"0"});
      EXPECT_TRUE(points.empty());
      EXPECT_EQ(form->ProgBar.Value(), 0);
      EXPECT_EQ(Buttons(), "K-X");
    }
  }
}

// The calculation's last step, reached as the class itself reaches it.
class RangeCheckedStCost : public ca::clsStCost {
 public:
  using clsStCost::CheckResultsInRange;
};

// A number out of range in January's results is named as the user knows its row: the order line
// and product, the material or expense item or kind of line, the field's caption; never a column
// or a table. In Simplified Chinese and in English.
TEST_F(CalculationDialogTest, AResultOutOfRangeIsNamedInTheUsersWords) {
  const std::string head5 = "(select ID from pl_CO_CalResult where iPeriod = 1 and Vouchtype = 0 and iRealCOID = 5)";
  struct Case {
    std::string change;
    const char* zh;
    const char* en;
  } cases[] = {
      {"update pl_CO_CalResult set OnLineQuan = 1e308 where iPeriod = 1 and Vouchtype = 0 and iRealCOID = 5",
       "生产订单 MO2026010002 第 1 行（产品 F001 减速机）的在产品数量为 1e+308",
       "the quantity in process of production order MO2026010002 line 1 (product F001 减速机) is 1e+308"},
      {"update pl_CO_CalResults set stdQuanED = -1e300 where cInvCode = 'P006' and ID = " + head5,
       "生产订单 MO2026010002 第 1 行（产品 F001 减速机）的材料 P006 电机的期末在产品材料数量为 -1e+300",
       "the material quantity in process at the end of production order MO2026010002 line 1 (product F001 减速机), "
       "material P006 电机 is -1e+300"},
      {"update pl_CO_CalResult set OnLineQuan = 1e300 where iPeriod = 1 and Vouchtype = 1 and iRealCOID = 1001",
       "委外订单 OM2026010001 第 1 行（产品 S004 箱体）的在产品数量为 1e+300",
       "the quantity in process of outsourcing order OM2026010001 line 1 (product S004 箱体) is 1e+300"},
      // Not finite: as the user would read it.
      {"update pl_CO_CalResults set stdQuanES = 9e999 where cInvCode = 'P006' and ID = " + head5,
       "生产订单 MO2026010002 第 1 行（产品 F001 减速机）的材料 P006 电机的标准用量为 +∞",
       "the standard quantity used of production order MO2026010002 line 1 (product F001 减速机), material P006 电机 is "
       "+∞"},
  };
  // January calculated, its results in range.
  Open();
  form->ChkCmd.Click();
  form->CmpCmd.Click();
  ASSERT_EQ(LastBox().rfind("计算成功", 0), 0u) << LastBox();
  form->Unload();
  RangeCheckedStCost cost;
  for (const char* language : {"zh-CN", "en-US"}) {
    UseLanguage(language);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.change);
      auto& conn = *ca::G().gConn;
      conn.BeginTrans();
      conn.Execute(c.change);
      try {
        cost.CheckResultsInRange();
        ADD_FAILURE() << "not refused";
      } catch (const com::Error& e) {
        EXPECT_EQ(e.Number(), 6);
        const std::string said = std::string(language) == "zh-CN" ? c.zh : c.en;
        EXPECT_NE(e.Description().find(said), std::string::npos) << e.Description();
        for (const char* internal : {"pl_CO_", "OnLineQuan", "stdQuanED", "stdQuanES", "iRealCOID"})
          EXPECT_EQ(e.Description().find(internal), std::string::npos) << e.Description();
      }
      conn.RollbackTrans();
    }
  }
  UseLanguage("zh-CN");
  cost.CheckResultsInRange();  // January's own results are in range
}

// A month after one still open is refused, naming the month to close first; vouchers already made
// from the month's lines are named with where to delete them, as the ledger numbers them where it
// holds them (CA9 is the ledger's 记-0005), else by their run number. Each line follows the refusal.
TEST_F(CalculationDialogTest, TheCheckSaysWhichMonthToCloseAndWhichVouchersToDeleteFirst) {
  struct Case {
    int closed;           // months 1..closed closed for costing
    int period;           // the month calculated
    const char* vouchers;  // built lines of the month, by voucher ("" none)
    std::vector<std::string> memos;  // the findings 1032 and 1031
    std::string steps;    // what the box adds after the refusal ("" not refused by these two)
  } cases[] = {
      {0, 1, "", {}, ""},
      {0, 2, "", {"1032|1"}, "\r\n" + CloseFirst(1, 2)},
      {1, 2, "", {}, ""},
      {0, 3, "", {"1032|1"}, "\r\n" + CloseFirst(1, 3)},
      {1, 3, "", {"1032|2"}, "\r\n" + CloseFirst(2, 3)},
      {0, 1, "CA7,CA8", {"1031|CA7", "1031|CA8"}, "\r\n" + VouchersFirst("CA7, CA8")},
      {0, 2, "CA9", {"1031|CA9", "1032|1"}, "\r\n" + CloseFirst(1, 2) + "\r\n" + VouchersFirst("记-0005")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.closed) + " closed, calculating " + std::to_string(c.period) + " " + c.vouchers);
    TearDown();
    SetUp();
    auto& g = ca::G();
    gate->month = c.period;
    gate->loginDate = com::DateSerial(2026, c.period + 1, 0);
    g.gCalPeriod = static_cast<int16_t>(c.period);
    g.gCalBeginDate = com::DateSerial(2026, c.period, 1);
    g.gCalEndDate = com::DateSerial(2026, c.period + 1, 0);
    Exec("update gl_mend set bflag_ca = case when iperiod <= " + std::to_string(c.closed) + " then 1 else 0 end, "
         "bflag_ia = 1");
    std::string list = c.vouchers;
    for (size_t at = 0; !list.empty(); list = at == std::string::npos ? "" : list.substr(at + 1)) {
      at = list.find(',');
      Exec("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, bbuild, bdel, copernum) values ('结转本期发生人工费用', " +
           std::to_string(c.period) + ", 100, 1, 0, '" + list.substr(0, at) + "')");
    }
    Exec("insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, ccode, md, mc, coutsysname, "
         "ioutperiod, coutsign, coutno_id) values (2, N'记', 1, 5, 1, '2026-02-28', '500102', 100, 0, 'CA', 2, "
         "N'标准成本结转', 'CA9')");
    Open();
    form->ChkCmd.Click();
    EXPECT_EQ(Rows("select iErrorCode, cMemo from pl_co_ErrDetails where iErrorCode in (1031, 1032) "
                   "order by iErrorCode, cMemo"),
              c.memos);
    if (!c.steps.empty()) {
      EXPECT_EQ(LastBox(), kRefused + ca::CheckReportHint() + c.steps);
      EXPECT_EQ(Buttons(), "K-X");
    } else {
      // Neither remedy is named.
      EXPECT_EQ(LastBox().find("CA0615"), std::string::npos) << LastBox();
      EXPECT_EQ(LastBox().find("CA0617"), std::string::npos) << LastBox();
    }
    form->Unload();
  }
}

TEST_F(CalculationDialogTest, NothingElseActsWhileTheCalculationRuns) {
  Open();
  form->ChkCmd.Click();
  int probes = 0;
  cost->hook = [&](float value) {
    if (value != 5) return;
    ++probes;
    EXPECT_TRUE(form->Calculating());
    // A user's click on the check or the list, and the close box: refused, the findings and the
    // function lock stay.
    EXPECT_THROW(form->ChkCmd.Click(), com::Error);
    EXPECT_THROW(form->ComboSelVer.SelectItem(0), com::Error);
    EXPECT_THROW(form->CancelCmd.Click(), com::Error);
    EXPECT_FALSE(form->Close());
    EXPECT_TRUE(form->Loaded());
    // The run holds the gate's lock of a running calculation, and the function lock is kept.
    EXPECT_EQ(gate->gates, (std::vector<std::string>{"CA041101:-1"}));
  };
  form->CmpCmd.Click();
  EXPECT_EQ(probes, 1);
  EXPECT_FALSE(form->Calculating());
  EXPECT_EQ(LastBox(), "计算成功！但是发现有 7 个警告,详细请查看检查报告！");
  EXPECT_TRUE(form->ChkCmd.Enabled());
  EXPECT_TRUE(form->ComboSelVer.Enabled());
  // Afterwards the close box closes and gives the function back once; the run's lock went with it.
  EXPECT_TRUE(form->Close());
  EXPECT_EQ(gate->gates, (std::vector<std::string>{"CA041101:-1", "CA041101:0", "CA0411:0"}));
}

// The findings by set (0: the latest check's; else the period whose stored results keep them) and
// code, with their count.
constexpr const char* kFindingSets =
    "select isnull(iKeptPeriod, 0), iErrorCode, count(*) from pl_co_ErrDetails group by isnull(iKeptPeriod, 0), "
    "iErrorCode order by 1, 2";
// Another session's change of base version to January's second one.
constexpr const char* kMakeBase202601002 =
    "update pl_CO_CoVersion set DefaultVer = '0'; update pl_CO_CoVersion set DefaultVer = '1' where CoVersion = "
    "'202601002'";
constexpr const char* kKeptIds = "select AutoId from pl_co_ErrDetails where iKeptPeriod is not null order by AutoId";

// The findings that explain the month's stored results stay with them until a run that replaces
// those results commits. A check after them writes its own beside them; a run that fails or is
// refused, and a check that fails halfway, take none of them away; a run that commits keeps its
// check's findings and its own in their place.
TEST_F(CalculationDialogTest, TheFindingsOfTheStoredResultsStayUntilARunReplacesThem) {
  const std::vector<std::string> kept{"1|1019|6", "1|1023|1"};
  Open();
  form->ChkCmd.Click();
  EXPECT_EQ(Rows(kFindingSets), std::vector<std::string>{});
  form->CmpCmd.Click();
  ASSERT_EQ(Rows(kFindingSets), kept);
  const auto first = Rows(kKeptIds);
  {
    SCOPED_TRACE("a check that finds nothing, then a run that fails");
    form->ChkCmd.Click();
    EXPECT_EQ(LastBox(), kClean);
    db::AddFault(db::Fault("EXEC Sp_CO_CalMatDif", 1, 50000, "the step failed"));
    form->CmpCmd.Click();
    EXPECT_EQ(LastBox(), kDbRefused + std::string("the step failed"));
    EXPECT_EQ(Rows(kFindingSets), kept);
    EXPECT_EQ(Rows(kKeptIds), first);
  }
  {
    SCOPED_TRACE("a check refused on a voucher of the month");
    Exec("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, bbuild, bdel, copernum) values "
         "('结转本期发生人工费用', 1, 100, 1, 0, 'CA7')");
    form->ChkCmd.Click();
    EXPECT_EQ(LastBox(), kRefused + ca::CheckReportHint() + "\r\n" + VouchersFirst("CA7"));
    EXPECT_EQ(Rows(kFindingSets), (std::vector<std::string>{"0|1031|1", "1|1019|6", "1|1023|1"}));
  }
  {
    SCOPED_TRACE("a check that fails halfway keeps the check before it");
    Exec("delete from pl_CO_CA_SPDf where copernum = 'CA7'");
    db::AddFault(db::Fault("EXEC Sp_CO_CheckCoRealWr", 1, 50000, "check failed"));
    form->ChkCmd.Click();
    EXPECT_NE(LastBox().find("check failed"), std::string::npos) << LastBox();
    EXPECT_EQ(Rows(kFindingSets), (std::vector<std::string>{"0|1031|1", "1|1019|6", "1|1023|1"}));
  }
  {
    SCOPED_TRACE("a run refused: another session made 202601002 the base since the check");
    form->Unload();
    Open();
    form->ChkCmd.Click();
    EXPECT_EQ(Rows(kFindingSets), kept);
    Exec(kMakeBase202601002);
    form->CmpCmd.Click();
    EXPECT_EQ(Rows(kFindingSets), kept);
    EXPECT_EQ(Rows(kKeptIds), first);
    Exec("update pl_CO_CoVersion set DefaultVer = '0'; update pl_CO_CoVersion set DefaultVer = '1' where CoVersion = "
         "'202601001'");
  }
  {
    SCOPED_TRACE("a run that commits keeps its own");
    form->Unload();
    Open();
    form->ChkCmd.Click();
    form->CmpCmd.Click();
    EXPECT_EQ(LastBox(), "计算成功！但是发现有 7 个警告,详细请查看检查报告！");
    EXPECT_EQ(Rows(kFindingSets), kept);
    EXPECT_NE(Rows(kKeptIds), first);
  }
}

// A run is refused before it writes anything when what its check passed on is no longer so, or
// when another session holds what it would replace: the base version changed after the check (or
// before it, the dialog listing the old one), the month closed (naming who closed it), inventory
// accounting's close of the month taken back, the opening balances unposted, another calculation
// runs, a pending line of the month is in another user's hands. Each refusal names what changed or
// who holds it; the month keeps its results, lines, findings and status, which a change of the
// base version makes stale; after a base-version refusal the dialog lists the new base, and a new
// check calculates with it. The other session writes on connections of its own, as a second portal
// does, so the run meets its work only by reading again inside its own transaction.
TEST_F(CalculationDialogTest, ARunRefusedForAnotherSessionsWorkKeepsTheMonth) {
  constexpr const char* kBaseChanged = "计算后 CA0412 的数据已修改，请重新计算";
  struct Case {
    const char* name;
    const char* beforeCheck;  // another session's change before the check ("" none)
    const char* afterCheck;   // and after it
    const char* runHeld;      // the gate's reason of another session's running calculation
    std::string box;
    const char* listed;       // the dialog's version list afterwards
    const char* status = "计算成功";
  } cases[] = {
      {"the base version changed after the check", "",
       kMakeBase202601002, "",
       kFailed + std::string("检查之后基础核算版本已由 202601001 变更为 202601002：本次计算没有进行。请重新检查后再计算。"),
       "202601002 | 2026年1月圆钢调价版本", kBaseChanged},
      {"the base version changed before the check, the dialog open",
       kMakeBase202601002, "", "",
       kFailed + std::string("检查之后基础核算版本已由 202601001 变更为 202601002：本次计算没有进行。请重新检查后再计算。"),
       "202601002 | 2026年1月圆钢调价版本", kBaseChanged},
      {"the base version cleared", "", "update pl_CO_CoVersion set DefaultVer = '0'", "",
       kFailed + std::string("检查之后基础核算版本已由 202601001 变更为 （无基础核算版本）：本次计算没有进行。请重新检查后再计算。"),
       "", kBaseChanged},
      {"another calculation runs", "", "", "功能 CA041101 正被用户 wang（王会计）在 PC-B 上使用。",
       kFailed + std::string("另一次成本计算正在进行：功能 CA0411 正被用户 wang（王会计）在 PC-B 上使用。请在它结束后再计算。"),
       kEntry},
      {"another session closed January after the check", "",
       "update gl_mend set bflag_ca = 1 where iperiod = 1; update CA_cbsys set icalculate = 1, iEndMonth = 1, "
       "cStepUser = 'wang', cStepComputer = 'PC-B'",
       "",
       kFailed + std::string("检查之后，计算机 PC-B 上的用户 wang 已对 1 月结账：本次计算没有进行，没有写入任何数据。请重新检查，"
                             "按检查的结果处理后再计算。"),
       kEntry},
      {"January closed before the check, the dialog open", "update gl_mend set bflag_ca = 1 where iperiod = 1; "
       "update gl_mend set bflag_ia = 1 where iperiod = 2; "
       "update CA_cbsys set icalculate = 1, iEndMonth = 1, cStepUser = 'wang', cStepComputer = 'PC-B'",
       "", "",
       kFailed + std::string("计算机 PC-B 上的用户 wang 已对 1 月结账：已结账的月份不能计算。本次计算没有进行，没有写入任何数据。"
                             "要重新计算该月，请先在恢复月初（CA0616）中恢复该月。"),
       kEntry},
      {"inventory accounting took its January close back after the check", "",
       "update gl_mend set bflag_ia = 0 where iperiod = 1", "",
       kFailed + std::string("检查之后存货核算已取消 1 月的结账：本次计算没有进行，没有写入任何数据。请在存货核算中结账 1 月后再"
                             "检查、计算。"),
       kEntry},
      {"the opening balances unposted after the check", "", "update pl_CO_InitPost set isPosted = '0' where Item = 'MO'",
       "",
       kFailed + std::string("检查之后期初数据（CA0155）已恢复为未记账：本次计算没有进行，没有写入任何数据。请在期初数据中记账后"
                             "再检查、计算。"),
       kEntry},
      {"another user made a voucher of a January line after the check", "",
       "update pl_CO_CA_SPDf set bbuild = 1, copernum = N'R9' where iPeriod = 1 and cType = N'结转本期发生加工费'; "
       "insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, ccode, md, mc, coutsysname, "
       "ioutperiod, coutsign, coutno_id) values (1, N'记', 1, 7, 1, '2026-01-31', '500102', 100, 0, 'CA', 1, "
       "N'标准成本结转', 'R9')",
       "",
       // Named as the ledger names it, not by the run number its lines carry.
       kFailed + ca::GetText("Norv.ca.tekvar.frmStCost.vouchersmade", 1, "记-0007"), kEntry},
      {"a pending line held in another user's edit", "",
       "insert into CA_control (csource, cuser, cID, ccomputer) select 'sheet', 'wang', cast(ID as nvarchar(20)), 'PC-B' "
       "from pl_CO_CA_SPDf where iPeriod = 1 and cType = N'结转本期发生加工费'",
       "",
       kFailed + std::string("1月有 1 行待生成凭证行正被其他用户在定义凭证（CA0619）或生成凭证（CA0618）中使用。计算要替换本月全部待生成"
                             "凭证行，因此没有进行，没有删除任何一行：\r\n结转本期发生加工费 机加工车间 ") +
           com::CStr(com::Format(com::Variant(9300.0), ca::G().gMoneyFormat)) +
           ": 单据正在被用户 wang 使用，请稍后再试！\r\n请等这些行保存或取消后再计算。",
       kEntry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CalculatedOnAFreshCompany();
    Open();
    if (*c.beforeCheck) Elsewhere([&] { Exec(c.beforeCheck); });
    form->ChkCmd.Click();
    ASSERT_EQ(LastBox(), kClean);
    if (*c.afterCheck) Elsewhere([&] { Exec(c.afterCheck); });
    if (*c.runHeld) gate->heldElsewhere["CA041101"] = c.runHeld;
    const auto before = Month();
    const size_t shown = texts->boxes.size();
    form->CmpCmd.Click();
    ASSERT_EQ(texts->boxes.size(), shown + 1);
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(Month(), before);
    EXPECT_EQ(form->lblCalculated.Caption(), c.status);
    EXPECT_EQ(form->ComboSelVer.Text(), c.listed);
    EXPECT_EQ(Buttons(), "K-X");
  }
  {
    SCOPED_TRACE("checked again, the run takes the new base version");
    TearDown();
    SetUp();
    // Inventory accounting has not accounted January yet (so its prices differ from no version's).
    Exec("delete from IA_Subsidiary where iMonth = 1");
    Open();
    form->ChkCmd.Click();
    Exec(kMakeBase202601002);
    form->CmpCmd.Click();
    ASSERT_EQ(form->ComboSelVer.Text(), "202601002 | 2026年1月圆钢调价版本");
    form->ChkCmd.Click();
    ASSERT_EQ(LastBox().rfind(kClean, 0), 0u) << LastBox();
    form->CmpCmd.Click();
    EXPECT_EQ(LastBox().rfind("计算成功！", 0), 0u) << LastBox();
    EXPECT_EQ(Rows("select iPeriod, sVersion, cast(bCalOk as int) from pl_co_caloption"),
              std::vector<std::string>{"1|202601002|1"});
    // Its lines' locks went back with the run.
    EXPECT_EQ(Rows("select count(*) from CA_control"), std::vector<std::string>{"0"});
  }
}

// Another user's close holds January's pending lines by the period's lock (as a calculation
// would): the run is refused naming each line with the close and its holder, and takes nothing.
TEST_F(CalculationDialogTest, LinesHeldWholeByAnotherUsersCloseRefuseTheRun) {
  CalculatedOnAFreshCompany();
  Open();
  form->ChkCmd.Click();
  ASSERT_EQ(LastBox(), kClean);
  Exec("insert into CA_control (csource, cuser, cID, ccomputer, cFunction) values ('sheet', 'wang', N'period 1', "
       "'PC-B', 'CA0615')");
  const std::string pending = Rows("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0").at(0);
  ASSERT_NE(pending, "0");
  const auto before = Month();
  form->CmpCmd.Click();
  const std::string box = LastBox();
  EXPECT_EQ(box.rfind(kFailed + std::string("1月有 ") + pending + " 行待生成凭证行正被其他用户", 0), 0u) << box;
  // Each line shown (the first twenty) named with the close that holds it.
  const std::string held = ": 单据正被用户 wang 在 PC-B 上的月末处理（CA0615）中使用，请等该用户放开后再试！\r\n";
  size_t named = 0;
  for (size_t at = box.find(held); at != std::string::npos; at = box.find(held, at + 1)) ++named;
  EXPECT_EQ(named, std::min<size_t>(std::stoul(pending), ca::CutList::kShown)) << box;
  EXPECT_NE(box.find("\r\n结转产品入库差异 "), std::string::npos) << box;
  EXPECT_EQ(Month(), before);
  EXPECT_EQ(Rows("select cuser, cID from CA_control"), std::vector<std::string>{"wang|period 1"});
}

// Each cost input the calculation reads, stored for the month after its run, makes the dialog say
// that the result is stale and by which function; the same value stored back, or another month's
// rows, do not; a new run stands on the inputs again.
TEST_F(CalculationDialogTest, AnInputStoredAfterTheRunMakesItStale) {
  struct Case {
    const char* change;
    const char* undo;  // "" keeps the change
    const char* status;
  } cases[] = {
      {"update pl_CO_OmBSW set iOutQua = 190 where iPeriod = 1 and iRealCOID = 1001", "",
       "计算后 CA0390 的数据已修改，请重新计算"},
      {"update pl_CO_OmBSW set iOutQua = 190 where iPeriod = 1 and iRealCOID = 1001",
       "update pl_CO_OmBSW set iOutQua = 150 where iPeriod = 1 and iRealCOID = 1001", "计算成功"},
      {"update pl_CO_OmCost set fRelCost = fRelCost + 1 where iPeriod = 1", "", "计算后 CA0391 的数据已修改，请重新计算"},
      {"insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo) values (1, '5', 'B', '06', 5, 95)",
       "", "计算后 CA0311 的数据已修改，请重新计算"},
      {"update pl_CO_OMCOReal set cDeptID = case cDeptID when '05' then '06' else '05' end where iPeriod = 1; "
       "delete from ca_enmop where iperiod = 1",
       "",
       "计算后 CA0115, CA0311 的数据已修改，请重新计算"},
      {"insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo) values (2, '5', 'B', '06', 5, 95)",
       "", "计算成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    CalculatedOnAFreshCompany();
    Exec(c.change);
    if (*c.undo) Exec(c.undo);
    Open();
    EXPECT_EQ(form->lblCalculated.Caption(), c.status);
    form->ChkCmd.Click();
    form->CmpCmd.Click();
    EXPECT_EQ(form->lblCalculated.Caption(), "计算成功");
  }
}

}  // namespace
