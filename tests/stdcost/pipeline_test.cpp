// The monthly calculation on the demo company's January: the order and parameters of its steps,
// and the figures its procedures compute, checked against the stated rules worked out by hand on
// the demo data (the expected values below come with their arithmetic).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "stdcost/calculation/clsstcost.h"

namespace {

using stdcost_test::StdCostDb;

class ProgressProbe : public ca::clsStCost {
 public:
  std::vector<float> points;

 protected:
  void SetProgress(float value) override {
    points.push_back(value);
    clsStCost::SetProgress(value);
  }
};

class PipelineTest : public StdCostDb {
 protected:
  // The names of the recorded calls, in order.
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& call : db::ProcedureCalls()) out.push_back(call.name);
    return out;
  }
  // One call's parameters as "name=value" (dates "yyyy-mm-dd"), the first call of that name.
  static std::string Params(const std::string& name) {
    for (const auto& call : db::ProcedureCalls()) {
      if (call.name != name) continue;
      std::string s;
      for (const auto& [param, value] : call.parameters) {
        std::string text = value.IsNull() ? "Null" : value.ToString();
        if (value.Type() == com::VarType::Date) text = com::Format(value, "yyyy-mm-dd").ToString();
        s += (s.empty() ? "" : ",") + param + "=" + text;
      }
      return s;
    }
    return "(not called)";
  }
  double Num(const std::string& sql) {
    com::Variant v = Scalar(sql);
    return v.IsNull() ? 0.0 : v.ToDouble();
  }
  // Sum of a result head column of the object that makes `item` in January.
  double Head(const std::string& item, const std::string& column) {
    return Num("select sum(h." + column + ") from pl_CO_CalResult h join pl_co_temp_maincoreal t on t.iVouchType = h.Vouchtype "
               "and t.iRealCoId = h.iRealCOID where h.iPeriod = 1 and t.cInvCode = '" + item + "'");
  }
  void Option(int on) {
    ca::G().gICYFTMethod = static_cast<int16_t>(on);
  }
  ProgressProbe cost_;
};

const std::vector<std::string> kCommonStart = {
    "Sp_CO_ClearCalData", "Sp_CO_SumInventoryNum", "Sp_CO_CalPrepare", "Sp_CO_CollectMabsw", "Sp_CO_CheckOutInQty",
    "Sp_CO_GetInStockRdCode", "Sp_CO_SiStCcCostRate", "Sp_CO_CalFeeRealCost"};
const std::vector<std::string> kLevel = {"Sp_CO_FillCurLevelMainCoreal", "Sp_CO_CalOutput", "Sp_CO_GatherCurUseMat",
                                         "Sp_CO_MoveLastUseMat", "Sp_CO_CalMatDif", "Sp_CO_CalFeeDif",
                                         "Sp_CO_SumToCalResult"};

std::vector<std::string> Weicha(int times) { return std::vector<std::string>(times, "Sp_CO_HandleFeeRealCostWeicha"); }

TEST_F(PipelineTest, OrderParametersAndProgressWithoutTheOption) {
  Option(0);
  cost_.CalStCost("202601001");
  // Five rounding rests on the demo (worked out in SharesAndRoundingRests): five Weicha calls.
  std::vector<std::string> expected = kCommonStart;
  for (const auto& n : Weicha(5)) expected.push_back(n);
  expected.push_back("Sp_Co_CalOmJustDif");
  for (const auto& n : kLevel) expected.push_back(n);
  for (const char* n : {"Sp_CO_SaCostCal", "Sp_Co_CheckJcCostDif", "Sp_CO_GenSpDf"}) expected.push_back(n);
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(cost_.points, (std::vector<float>{1, 2, 3, 4, 5, 21, 37, 53, 69, 85, 90, 99, 100}));

  // Parameters by name and order, 16-bit values and texts as passed.
  EXPECT_EQ(Params("Sp_CO_CalPrepare"), "iPeriod=1,dMinDate=2026-01-01,dMaxDate=2026-01-31,COVersion=202601001");
  EXPECT_EQ(Params("Sp_CO_CheckOutInQty"), "iPeriod=1,iQtyDigit=2");
  EXPECT_EQ(Params("Sp_CO_CalOutput"), "iPeriod=1,iLastPeriod=0,COVersion=202601001,bCalDifOnClosed=False");
  EXPECT_EQ(Params("Sp_CO_MoveLastUseMat"),
            "iPeriod=1,CoVersion=202601001,OldCoVersion=,iCyFtMethod=False,bCalDifOnClosed=False");
  EXPECT_EQ(Params("Sp_Co_CalOmJustDif"), "iPeriod=1,iCyFtmethod=0");
  EXPECT_EQ(Params("Sp_CO_FillCurLevelMainCoreal"), "iLevel=1");
  EXPECT_EQ(Params("Sp_CO_GenSpDf"), "iPeriod=1,cDefaultSign=记");
  const std::string sales = Params("Sp_CO_SaCostCal");
  EXPECT_NE(sales.find(",iperiod=1,COVersion=202601001,iCyFtMethod=0,QuanDec=2,PriceDec=4,MoneyDec=2"), std::string::npos)
      << sales;

  // The values as the procedures receive them: the dates as ten-character texts, the price
  // decimals' text as a number.
  EXPECT_EQ(Params("Sp_CO_SiStCcCostRate"),
            "BeginDate=2026-01-01,EndDate=2026-01-31,iperiod=1,COVersion=202601001,QuanDec=2,PriceDec=4,MoneyDec=2");
  for (const auto& call : db::ProcedureCalls()) {
    if (call.name != "Sp_CO_SiStCcCostRate") continue;
    EXPECT_EQ(call.parameters[0].second.Type(), com::VarType::String);
    EXPECT_EQ(call.parameters[5].second.Type(), com::VarType::Long);
  }
  // Every object at level 1; the result ids reached the work table; one option row, run's version.
  EXPECT_EQ(Rows("select distinct iLevel from pl_co_temp_maincoreal"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows("select count(*) from pl_co_temp_maincoreal where ID is null"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows("select iPeriod, sVersion, bCalOk from pl_CO_CalOption"), (std::vector<std::string>{"1|202601001|"}));
}

TEST_F(PipelineTest, TheOptionAddsItsStepsAndRunsTheLevelsInOrder) {
  Option(1);
  cost_.CalStCost("202601001");
  // Levels of the demo: bought items 0; the parts and the kit of bought parts F003 1; the reducers 2.
  EXPECT_EQ(Rows("select iLevel, count(*) from ca_costbom_inv group by iLevel order by iLevel"),
            (std::vector<std::string>{"0|12", "1|6", "2|2"}));
  std::vector<std::string> expected = kCommonStart;
  for (const auto& n : Weicha(5)) expected.push_back(n);
  for (const char* n : {"Sp_CO_MoveInvDif", "Sp_CO_MoveInvDif_Details", "Sp_CO_InitWareHouseQcDif",
                        "Sp_CO_CalPurchasePriceDifRate", "Sp_CO_CalPurchasePriceDifRate_Details", "Sp_Co_CalOmJustDif",
                        "Cap_CostBom", "Sp_CO_CalInStockDif"})
    expected.push_back(n);
  for (int level = 0; level < 3; ++level) {
    for (const auto& n : kLevel) expected.push_back(n);
    expected.push_back("Sp_CO_CalInStockDif");
  }
  for (const char* n : {"Sp_CO_HandleOrtherOutMat", "Sp_CO_SaCostCal", "Sp_CO_SaCostCal_Details", "Sp_CO_CalJCDifDetails",
                        "Sp_Co_CheckJcCostDif", "Sp_CO_GenSpDf"})
    expected.push_back(n);
  EXPECT_EQ(Names(), expected);
  // Three levels: 5..32, 32..58, 58..85.
  EXPECT_EQ(cost_.points, (std::vector<float>{1, 2, 3, 4, 5, 10, 16, 21, 27, 32, 37, 42, 48, 53, 58, 63, 69, 74, 80, 85,
                                              90, 99, 100}));
  std::vector<std::string> levelParams;
  for (const auto& call : db::ProcedureCalls())
    if (call.name == "Sp_CO_FillCurLevelMainCoreal" || call.name == "Sp_CO_CalInStockDif")
      levelParams.push_back(call.name.substr(6) + ":" + call.parameters.back().second.ToString());
  EXPECT_EQ(levelParams, (std::vector<std::string>{"CalInStockDif:0", "FillCurLevelMainCoreal:0", "CalInStockDif:0",
                                                   "FillCurLevelMainCoreal:1", "CalInStockDif:1",
                                                   "FillCurLevelMainCoreal:2", "CalInStockDif:2"}));
  EXPECT_EQ(Params("Sp_CO_MoveInvDif"), "iPrePeriod=0,iCurPeriod=1,iCyFtMethod=True");
  EXPECT_EQ(Params("Cap_CostBom"), "iPeriod=1,iOption=1");
}

TEST_F(PipelineTest, MaterialVariancesAndOverUse) {
  Option(0);
  cost_.CalStCost("202601001");
  // Basis = completed + in process - in process at the start. F001: 95 received, 5 in process
  // (ca_enmop) = 100; its bill wants 8 bolts (P004, 0.30) and 0.5 oil (P007, 15.00) a piece: 805
  // and 52 issued give (805 - 800) x 0.30 + (52 - 50) x 15 = 1.50 + 30.00. S005: 300 made, bill
  // 0.5 plate (M002, 5.20) and 0.2 bar (M004, 28): 152 and 61 issued give 2 x 5.2 + 1 x 28.
  // F003: 80 made, issues exactly 2, 2 and 1 a piece.
  // The December line (object 8) finished its eight opening kits: 8 completed + 0 in process - 8
  // at the start leaves nothing to take standards on.
  struct Case {
    int object;
    double quantity;  // material quantity variance
    double basis;
    double onLine;
  } cases[] = {{5, 31.50, 100, 5}, {4, 38.40, 300, 0}, {7, 0, 80, 0}, {6, 1.50, 50, 0}, {1001, 0, 150, 0}, {8, 0, 0, 0}};
  for (const auto& c : cases) {
    const std::string object = std::to_string(c.object);
    SCOPED_TRACE(object);
    auto column = [&](const char* name) { return Num("select " + std::string(name) + " from pl_CO_CalResult where iPeriod = 1 and iRealCOID = " + object); };
    EXPECT_NEAR(column("fInvQuanDifE"), c.quantity, 1e-9);
    EXPECT_NEAR(column("fInvPriceDifE"), 0, 1e-9);  // issues are at standard price
    EXPECT_NEAR(column("OnLineQuan"), c.onLine, 1e-9);
    EXPECT_NEAR(Num("select fBaseQua from pl_co_temp_maincoreal where iRealCoId = " + object), c.basis, 1e-9);
  }
  EXPECT_EQ(Rows("select l.cInvCode, l.stdQuanES, l.QuanDifE from pl_CO_CalResults l join pl_CO_CalResult h on h.ID = l.ID "
                 "where h.iRealCOID = 5 and l.QuanDifE <> 0 order by l.cInvCode"),
            (std::vector<std::string>{"P004|800|1.5", "P007|50|30"}));
  // F001's five in process keep 40 bolts for February.
  EXPECT_EQ(Rows("select l.stdQuanED from pl_CO_CalResults l join pl_CO_CalResult h on h.ID = l.ID "
                 "where h.iRealCOID = 5 and l.cInvCode = 'P004'"),
            (std::vector<std::string>{"40"}));

  // Over-use: S001 185 > 180, S002 230 > 225, S003 325 > 320, S005, F001, F002 (405 > 400): one
  // warning per object, six in all; the outsourced box (150 castings for 150) has none.
  EXPECT_EQ(Rows("select cInvCode from pl_co_ErrDetails where iErrorCode = 1019 order by cInvCode"),
            (std::vector<std::string>{"F001", "F002", "S001", "S002", "S003", "S005"}));
}

TEST_F(PipelineTest, SharesAndRoundingRests) {
  Option(0);
  cost_.CalStCost("202601001");
  // Centre 05's labour: standards S001 150 x 30, S002 150 x 36, S003 400 x 46.5, S005 300 x 15 =
  // 33,000 against 23,500 real: 3204.55 + 3845.45 + 13245.45 + 3204.55 = 23,500.00 exactly.
  EXPECT_EQ(Rows("select iRealCoId, fStdCost, fRlCost from pl_co_temp_feerealcost where cDeptID = '05' and cAmoID = '0' "
                 "order by iRealCoId"),
            (std::vector<std::string>{"1|4500|3204.55", "2|5400|3845.45", "3|18600|13245.45", "4|4500|3204.55"}));
  // Centre 06's labour: F001 8,000, F002 5,000, F003 640 standard for 12,300: the rounded shares
  // 7214.08 + 4508.80 + 577.13 make 12,300.01; the Weicha step takes the cent off the largest. The
  // December line has no standard left (its kits were in process at the start) and no share.
  EXPECT_EQ(Rows("select iRealCoId, fRlCost from pl_co_temp_feerealcost where cDeptID = '06' and cAmoID = '0' "
                 "order by iRealCoId"),
            (std::vector<std::string>{"5|7214.07", "6|4508.8", "7|577.13", "8|0"}));
  // The rounding rests handed over, one call per centre and item (05's overheads lack a cent each,
  // 06's labour and depreciation have one too many).
  std::multiset<std::string> rests;
  for (const auto& call : db::ProcedureCalls())
    if (call.name == "Sp_CO_HandleFeeRealCostWeicha")
      rests.insert(call.parameters[0].second.ToString() + "/" + call.parameters[1].second.ToString() + "/" +
                   com::Format(call.parameters[2].second, "0.00").ToString());
  EXPECT_EQ(rests, (std::multiset<std::string>{"05/1/0.01", "05/2/0.01", "05/3/0.01", "06/0/-0.01", "06/1/-0.01"}));
  // Afterwards every centre's shares sum to its real cost, and its rate variance to real - standard.
  EXPECT_EQ(Rows("select r.cDeptId, r.cAmoId from pl_CO_CcCostRate r where r.iPeriod = 1 and r.cDeptId <> '07' and "
                 "abs(r.fRlCost - (select sum(c.fStdCostE + c.fPriceDifE) from pl_CO_CalResultCost c join pl_CO_CalResult h "
                 "on h.ID = c.ID where h.iPeriod = 1 and h.cDeptId = r.cDeptId and cast(c.cAmoID as int) = cast(r.cAmoId as int) "
                 "and c.cAmoID <> '-1')) > 0.001"),
            std::vector<std::string>{});
  EXPECT_NEAR(Head("F001", "fLaborPriceDifE"), 7214.07 - 8000, 1e-6);
  EXPECT_NEAR(Head("F001", "fLaborQuanDifE"), 0, 1e-9);
}

TEST_F(PipelineTest, OutsourcingFeeVariance) {
  Option(0);
  cost_.CalStCost("202601001");
  // 9,300 invoiced for 150 boxes received at a standard fee of 60: 300 variance, warning 1023.
  EXPECT_NEAR(Head("S004", "fOmCostE"), 9000, 1e-9);
  EXPECT_NEAR(Head("S004", "fOmCostDifE"), 300, 1e-9);
  EXPECT_EQ(Rows("select iErrorCode, cInvCode, iVouchType, iRealCOID from pl_co_ErrDetails where iErrorCode = 1023"),
            (std::vector<std::string>{"1023|S004|1|1001"}));
}

// The work table's received quantities: an order line's product receipts ("10") and an outsourcing
// order line's receipts of any kind, in the period and up to its last day. The demo gives the first
// order's lines 150, 150, 400 and 300 (document 6), the second order's 95, 50 and 80 (document 10),
// December's order 8 (document 15) and outsourcing order line 1 150 (document 7); the documents added
// here fall on either side of the rule.
TEST_F(PipelineTest, ReceivedQuantitiesInThePeriodAndToDate) {
  Exec("INSERT INTO rdrecord (ID, bRdFlag, cVouchType, dDate, cCode) VALUES "
       "(901, 1, '10', '2026-01-20', 'T901'), (902, 1, '10', '2025-12-20', 'T902'), "
       "(903, 1, '10', '2026-02-02', 'T903'), (904, 1, '10', '2026-01-31 18:30:00', 'T904'), "
       "(905, 0, '11', '2026-01-20', 'T905'), (906, 1, '01', '2026-01-20', 'T906'), "
       "(907, 1, '10', '2026-01-20', 'T907'), (908, 1, '01', '2026-01-21', 'T908'), "
       "(909, 1, '01', '2025-12-30', 'T909')");
  Exec("INSERT INTO rdrecords (ID, cInvCode, iQuantity, cmocode, imoseq, iOMoDID) VALUES "
       "(901, 'S001', 7, 'mo2026010001  ', 1, NULL), "  // the code as the column compares it: counted
       "(902, 'S001', 3, 'MO2026010001', 1, NULL), "    // before the period: to date only
       "(903, 'S001', 11, 'MO2026010001', 1, NULL), "   // after the period: not at all
       "(904, 'S001', 2, 'MO2026010001', 1, NULL), "    // the last day, in the evening: counted
       "(905, 'S001', 13, 'MO2026010001', 1, NULL), "   // an issue
       "(906, 'S001', 17, 'MO2026010001', 1, NULL), "   // a receipt of another kind
       "(907, 'S001', 19, NULL, 1, NULL), (907, 'S001', 23, 'MO2026010001', NULL, NULL), "  // half a key
       "(908, 'S004', 5, NULL, NULL, 2), (909, 'S004', 4, NULL, NULL, 2)");
  // A second object on the first order line gets the same; an object of February none of it.
  Exec("INSERT INTO ca_batchmap (iPeriod, iRealCOID, cMOCode, iMOSubSN, InvCode) VALUES "
       "(1, 9, 'MO2026010001', 1, 'S001'), (2, 10, 'MO2026010001', 1, 'S001')");
  ca::G().gConn->Execute("exec Sp_CO_CalPrepare 1, '2026-01-01', '2026-01-31', '202601001'");
  // In the order they were written: production objects by object, then the outsourced ones.
  EXPECT_EQ(Rows("select iVouchType, iRealCoId, fFinQua, fRecToDate from pl_co_temp_maincoreal"),
            (std::vector<std::string>{"0|1|159|162",  // 150 + 7 + 2, and 3 before the period
                                      "0|2|150|150", "0|3|400|400", "0|4|300|300", "0|5|95|95", "0|6|50|50", "0|7|80|80",
                                      "0|8|8|8", "0|9|159|162",
                                      "1|1001|150|150",
                                      "1|1002|5|9"}));  // 5 in the period, 4 in December
}

TEST_F(PipelineTest, HeadsAreTheirLinesAndVoucherLinesTheResults) {
  Option(0);
  cost_.CalStCost("202601001");
  EXPECT_EQ(Rows("select h.ID from pl_CO_CalResult h where h.iPeriod = 1 and ("
                 "abs(h.fInvStdCostE - isnull((select sum(StdCostE) from pl_CO_CalResults l where l.ID = h.ID), 0)) > 0.001 or "
                 "abs(h.fInvQuanDifE - isnull((select sum(QuanDifE) from pl_CO_CalResults l where l.ID = h.ID), 0)) > 0.001 or "
                 "abs(h.fLaborStdCostE + h.fManuFixStdCostE + h.fManuVarStdCostE + h.fOmCostE - "
                 " isnull((select sum(fStdCostE) from pl_CO_CalResultCost c where c.ID = h.ID), 0)) > 0.001 or "
                 "abs(h.fLaborPriceDifE + h.fManuFixPriceDifE + h.fManuVarPriceDifE + h.fOmCostDifE - "
                 " isnull((select sum(fPriceDifE) from pl_CO_CalResultCost c where c.ID = h.ID), 0)) > 0.001)"),
            std::vector<std::string>{});
  // Eight production cost objects and the two outsourced ones.
  EXPECT_EQ(Rows("select count(*) from pl_CO_CalResult where iPeriod = 1"), (std::vector<std::string>{"10"}));

  // January's pending lines: receipt variances, labour, overhead and processing fee.
  EXPECT_EQ(Rows("select distinct cType from pl_CO_CA_SPDf where iPeriod = 1 order by cType"),
            (std::vector<std::string>{"结转产品入库差异", "结转本期发生人工费用", "结转本期发生制造费用", "结转本期发生加工费"}));
  auto sum = [&](const std::string& kind) {
    return Num("select sum(iamo) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and cType = '" + kind + "'");
  };
  const double variances = Num("select sum(fInvQuanDifE + fInvPriceDifE + fLaborPriceDifE + fLaborQuanDifE + fManuFixPriceDifE "
                               "+ fManuFixQuanDifE + fManuVarPriceDifE + fManuVarQuanDifE + fOmCostDifE) from pl_CO_CalResult "
                               "where iPeriod = 1");
  EXPECT_NEAR(sum("结转产品入库差异"), variances, 0.001);
  EXPECT_NEAR(sum("结转本期发生人工费用"), 23500 + 12300, 0.001);  // centre 07 has no cost objects
  EXPECT_NEAR(sum("结转本期发生制造费用"), 8200 + 2650 + 1480 + 2050 + 1010, 0.001);
  EXPECT_NEAR(sum("结转本期发生加工费"), 9300, 0.001);
  // Each line can become a voucher line: summary, voucher type of dSign, its number, accounts.
  EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and copernum is null and (ccomments is null or cZwVoucherType <> '记' "
                 "or cnum <> cast(ID as text) or bbuild <> 0 or COVersion <> '202601001')"),
            (std::vector<std::string>{"0"}));
  // Labour by cost object (the shares of SharesAndRoundingRests), each from its cost centre's
  // labour account, where the payroll posts the shops' wages; the December line has no share and
  // no line.
  EXPECT_EQ(Rows("select cPPid, cDeptID, ccomments, cledsjtid, iamo from pl_CO_CA_SPDf where cType = '结转本期发生人工费用' "
                 "and bbuild = 0 order by cPPid"),
            (std::vector<std::string>{"1|05|结转本期发生人工费用(1期)|510103|3204.55", "2|05|结转本期发生人工费用(1期)|510103|3845.45",
                                      "3|05|结转本期发生人工费用(1期)|510103|13245.45", "4|05|结转本期发生人工费用(1期)|510103|3204.55",
                                      "5|06|结转本期发生人工费用(1期)|510103|7214.07", "6|06|结转本期发生人工费用(1期)|510103|4508.8",
                                      "7|06|结转本期发生人工费用(1期)|510103|577.13"}));
  EXPECT_EQ(Rows("select cPPid, cUsePPID, cborsjtid, iamo from pl_CO_CA_SPDf where cType = '结转本期发生加工费'"),
            (std::vector<std::string>{"1001|1|500104|9300"}));
  // F001's receipt variance lines: material quantity to the product class's variance account.
  EXPECT_EQ(Rows("select iOrder, cAmoID, cborsjtid, isnull(cledsjtid, ''), iamo from pl_CO_CA_SPDf where cType = '结转产品入库差异' "
                 "and cPPid = 5 and iOrder in (1, 3) order by iOrder"),
            (std::vector<std::string>{"1||640102||31.5", "3|0|640102|500102|-785.93"}));
}

TEST_F(PipelineTest, WithTheOptionVariancesRollUpAndLeaveIssueAndSalesLines) {
  Option(1);
  cost_.CalStCost("202601001");
  // The purchase variances of the bought items give their rates: M002 bought 300 at 5.00 against
  // 5.20 standard (-60 on 1,560) with 100 in stock at the start (520): rate -60 / 2,080.
  EXPECT_NEAR(Num("select fRate from pl_co_invdif where iPeriod = 1 and cInvCode = 'M002'"), -60.0 / 2080, 1e-12);
  // The part S005 consumes 152 M002 at 5.20: its price variance takes their share.
  const double m002 = 152 * 5.2 * (-60.0 / 2080);
  const double m004 = 61 * 28 * Num("select fRate from pl_co_invdif where iPeriod = 1 and cInvCode = 'M004'");
  EXPECT_NEAR(Head("S005", "fInvPriceDifE"), std::round(m002 * 100) / 100 + std::round(m004 * 100) / 100, 0.001);
  // S005's variances reach F001 through the parts it consumes: F001 takes 200 S005 at the rate of
  // S005's received variance over its standard receipts.
  const double s005Rate = Num("select fRate from pl_co_invdif where iPeriod = 1 and cInvCode = 'S005'");
  EXPECT_NE(s005Rate, 0);
  EXPECT_NEAR(Num("select l.prcDifE from pl_CO_CalResults l join pl_CO_CalResult h on h.ID = l.ID where h.iRealCOID = 5 "
                  "and l.cInvCode = 'S005'"),
              std::round(200 * Num("select fInvStdCost from pl_CO_InvStdPrice where COVersion = '202601001' and cInvCode = 'S005'") *
                         s005Rate * 100) / 100,
              0.001);
  // Kinds 1 and 10 join the others; sales lines carry their variance share.
  EXPECT_EQ(Rows("select distinct cType from pl_CO_CA_SPDf where iPeriod = 1 and cType in ('结转产品出库差异', '结转销售成本差异') "
                 "order by cType"),
            (std::vector<std::string>{"结转产品出库差异", "结转销售成本差异"}));
  EXPECT_EQ(Rows("select cSBVCode, iSBVSubSN, cInvCode from pl_CO_CA_SPDf where cType = '结转销售成本差异' order by cSBVCode"),
            (std::vector<std::string>{"FP0001|1|F001", "FP0002|1|F002", "FP0003|1|F003"}));
  // The closing variance is what came in less what went out, per item.
  EXPECT_EQ(Rows("select cInvCode from pl_co_invdif where iPeriod = 1 and "
                 "abs(fCloseDif - (fOpenDif + fInDif - fUseDif - fOtherDif - fSaleDif)) > 0.001"),
            std::vector<std::string>{});
  // Warehouses carry the item's closing variance between them.
  EXPECT_EQ(Rows("select d.cInvCode from pl_co_invdif d where d.iPeriod = 1 and abs(d.fCloseDif - isnull((select sum(w.fCloseDif) "
                 "from pl_co_invdif_details w where w.iPeriod = 1 and w.cInvCode = d.cInvCode), 0)) > 0.001 "
                 "and exists (select 1 from pl_co_invdif_details w where w.iPeriod = 1 and w.cInvCode = d.cInvCode)"),
            std::vector<std::string>{});
}

TEST_F(PipelineTest, AFaultInTheMaterialVarianceStopsTheRunAndANewRunStartsClean) {
  Option(0);
  cost_.CalStCost("202601001");
  const auto heads = Rows("select Vouchtype, iRealCOID, fInvQuanDifE, fLaborPriceDifE, fOmCostDifE from pl_CO_CalResult "
                          "where iPeriod = 1 order by Vouchtype, iRealCOID");
  const auto lines = Rows("select cType, cPPid, cDeptID, cAmoID, iOrder, iamo from pl_CO_CA_SPDf order by cType, cPPid, cDeptID, cAmoID, iOrder");
  const auto findings = Rows("select iErrorCode, iRealCOID from pl_co_ErrDetails order by iErrorCode, iRealCOID");

  const auto usemat = Rows("select iVouchType, iRealCoId, cInvCode, fQuanDif from pl_co_temp_usemat "
                           "order by iVouchType, iRealCoId, cInvCode");

  // The over-use warning statement of the material step fails: nothing after it runs, and the whole
  // run goes back, the work tables too: the month keeps the first run's results.
  db::AddFault(db::Fault("INSERT INTO pl_co_ErrDetails .*1019", 1, 50000, "material variance failed"));
  db::ClearProcedureCalls();
  com::ErrInfo e = com::Try([&] { cost_.CalStCost("202601001"); });
  db::ClearFaults();
  EXPECT_EQ(e.Number, 50000);
  EXPECT_NE(e.Description.find("material variance failed"), std::string::npos);
  EXPECT_EQ(Names().back(), "Sp_CO_CalMatDif");
  EXPECT_EQ(cost_.points.back(), 37);
  EXPECT_EQ(Rows("select iVouchType, iRealCoId, cInvCode, fQuanDif from pl_co_temp_usemat "
                 "order by iVouchType, iRealCoId, cInvCode"),
            usemat);
  EXPECT_EQ(Rows("select Vouchtype, iRealCOID, fInvQuanDifE, fLaborPriceDifE, fOmCostDifE from pl_CO_CalResult "
                 "where iPeriod = 1 order by Vouchtype, iRealCOID"),
            heads);
  EXPECT_EQ(Rows("select cType, cPPid, cDeptID, cAmoID, iOrder, iamo from pl_CO_CA_SPDf order by cType, cPPid, cDeptID, cAmoID, iOrder"), lines);
  EXPECT_EQ(Rows("select iErrorCode, iRealCOID from pl_co_ErrDetails order by iErrorCode, iRealCOID"), findings);

  cost_.CalStCost("202601001");
  EXPECT_EQ(Rows("select Vouchtype, iRealCOID, fInvQuanDifE, fLaborPriceDifE, fOmCostDifE from pl_CO_CalResult "
                 "where iPeriod = 1 order by Vouchtype, iRealCOID"),
            heads);
  EXPECT_EQ(Rows("select cType, cPPid, cDeptID, cAmoID, iOrder, iamo from pl_CO_CA_SPDf order by cType, cPPid, cDeptID, cAmoID, iOrder"), lines);
  EXPECT_EQ(Rows("select iErrorCode, iRealCOID from pl_co_ErrDetails order by iErrorCode, iRealCOID"), findings);
}

TEST_F(PipelineTest, OptionReadingVersionsAndDefaultVoucherType) {
  Option(0);
  struct Case {
    const char* setup;     // SQL before the run ("" none)
    const char* onClosed;  // expected bCalDifOnClosed, or "error"
    const char* oldVersion;
    const char* sign;
  } cases[] = {
      {"", "False", "", "记"},
      {"insert into accinformation (cSysID, cID, cName, cValue) values ('CA', 'x1', 'bCalDifOnClosed', '1')", "True", "", "记"},
      {"insert into accinformation (cSysID, cID, cName, cValue) values ('CA', 'x1', 'bCalDifOnClosed', 'False')", "False", "", "记"},
      {"insert into accinformation (cSysID, cID, cName, cValue) values ('CA', 'x1', 'bCalDifOnClosed', 'yes')", "error", "", ""},
      {"insert into accinformation (cSysID, cID, cName, cValue) values ('CA', 'x1', 'bCalDifOnClosed', null)", "error", "", ""},
      // Lines of the previous calculated period (0 in the first) give the voucher type, even empty.
      {"insert into pl_CO_CA_SPDf (iPeriod, cType, cZwVoucherType) values (0, 'x', '转'), (0, 'x', '记')", "False", "", "转"},
      {"insert into pl_CO_CA_SPDf (iPeriod, cType, cZwVoucherType) values (0, 'x', '')", "False", "", ""},
      {"update dSign set iAdjustFlag = 1", "False", "", ""},
      {"update dSign set isignseq = 5 where csign = '记'", "False", "", "转"},
      // The previous period's calculated version is the old one the level steps revalue from.
      {"insert into pl_CO_CalOption (iPeriod, sVersion, bCalOk) values (0, '202512003', 1)", "False", "202512003", "记"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    Exec("delete from accinformation where cName = 'bCalDifOnClosed'");
    Exec("delete from pl_CO_CA_SPDf where cType = 'x'");
    Exec("delete from pl_CO_CalOption where iPeriod = 0");
    Exec("update dSign set iAdjustFlag = case csign when '调' then 1 else 0 end, isignseq = case csign when '记' then 1 "
         "when '转' then 2 else 3 end");
    if (*c.setup) Exec(c.setup);
    db::ClearProcedureCalls();
    com::ErrInfo e = com::Try([&] { cost_.CalStCost("202601001"); });
    if (std::string(c.onClosed) == "error") {
      EXPECT_TRUE(e);
      EXPECT_EQ(Names(), (std::vector<std::string>{"Sp_CO_ClearCalData"}));
      continue;
    }
    ASSERT_FALSE(e) << e.Description;
    EXPECT_NE(Params("Sp_CO_CalOutput").find("bCalDifOnClosed=" + std::string(c.onClosed)), std::string::npos);
    EXPECT_EQ(Params("Sp_CO_GenSpDf"), "iPeriod=1,cDefaultSign=" + std::string(c.sign));
    EXPECT_NE(Params("Sp_CO_MoveLastUseMat").find(",OldCoVersion=" + std::string(c.oldVersion) + ","), std::string::npos)
        << Params("Sp_CO_MoveLastUseMat");
  }
}

TEST_F(PipelineTest, RunsAgainReplaceTheOptionRowAndKeepTheVersionTextWhole) {
  Option(0);
  ca::G().gCalPeriod = 2;
  ca::G().gCalPrevPeriod = 1;
  ca::G().gCalBeginDate = com::DateSerial(2026, 2, 1);
  ca::G().gCalEndDate = com::DateSerial(2026, 2, 28);
  Exec("insert into pl_CO_CalOption (iPeriod, sVersion, bCalOk) values (1, '202601002', 1)");
  cost_.CalStCost("202601001");
  EXPECT_EQ(Params("Sp_CO_MoveLastUseMat").rfind("iPeriod=2,CoVersion=202601001,OldCoVersion=202601002,", 0), 0u);
  // A quote in the version stays inside the text.
  cost_.CalStCost("2026'01");
  EXPECT_EQ(Rows("select iPeriod, sVersion from pl_CO_CalOption order by iPeriod"),
            (std::vector<std::string>{"1|202601002", "2|2026'01"}));
}

TEST_F(PipelineTest, OpeningMaterialInProcessIsRevaluedToTheNewVersion) {
  Option(0);
  // January ran in the base version; February in the version with dearer steel takes S003's
  // opening material (20 gears in process at January's end: 16 kg of steel) at 0.50 more a kg.
  Exec("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo) values (1, '3', 'MO2026010001-3', '05', 20)");
  cost_.CalStCost("202601001");
  EXPECT_EQ(Rows("select l.stdQuanED from pl_CO_CalResults l join pl_CO_CalResult h on h.ID = l.ID where h.iPeriod = 1 "
                 "and h.iRealCOID = 3"),
            (std::vector<std::string>{"16"}));
  StartFebruaryWith(3);
  cost_.CalStCost("202601002");
  // The 20 in process at the start come off the basis (nothing was made in February).
  EXPECT_NEAR(Num("select fLastOnLineQua from pl_co_temp_maincoreal where iRealCoId = 3"), 20, 1e-9);
  EXPECT_NEAR(Num("select fInvVerDifE from pl_CO_CalResult where iPeriod = 2 and iRealCOID = 3"), 16 * 0.5, 1e-9);
  EXPECT_EQ(Rows("select cPPid, iamo, cborsjtid from pl_CO_CA_SPDf where iPeriod = 2 and cType = '结转在产更新差异'"),
            (std::vector<std::string>{"3|8|140401"}));
}

TEST_F(PipelineTest, ProgressGoesToTheDialogsBar) {
  ui::Form form("frmStCost");
  ui::ProgressBar bar(&form, "ProgBar");
  bar.SetMax(10);
  ca::clsStCost cost;
  cost.SetProgressBar(&bar);
  cost.CalStCost("202601001");
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Value(), 100);
}

// The bill's levels that the option's calculation goes through: a bought item at 0, a made one
// one above its deepest component; a bill that contains itself stops the step with its message.
TEST_F(PipelineTest, TheBillsLevelsAndABillThatContainsItself) {
  Option(1);
  cost_.CalStCost("202601001");
  // The demo's bills: F003 of packaging P001, P003, P008 (bought); the parts S001-S005 of materials
  // M001-M004 (bought); F001 and F002 of the parts and packaging.
  EXPECT_EQ(Rows("select cInvCode, iLevel from ca_costbom_inv order by iLevel, cInvCode"),
            (std::vector<std::string>{"M001|0", "M002|0", "M003|0", "M004|0", "P001|0", "P002|0", "P003|0", "P004|0",
                                      "P005|0", "P006|0", "P007|0", "P008|0", "F003|1", "S001|1", "S002|1", "S003|1",
                                      "S004|1", "S005|1", "F001|2", "F002|2"}));
  // S005 made of F001 in the version: F001 -> S005 -> F001.
  ca::G().gConn->Execute("insert into pl_CO_bom_opcomponent (bomid, OpComponentId, ComponentId, COVersion, BaseQty, ByproductFlag) "
                         "select 8, 999, PartId, '202601001', 1, 0 from bas_part where InvCode = 'F001'");
  try {
    ca::G().gConn->Execute("exec Cap_CostBom 1, 1");
    ADD_FAILURE() << "a bill that contains itself was given levels";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 50000);
    EXPECT_NE(e.Description().find("物料清单存在循环引用"), std::string::npos) << e.Description();
  }
}

}  // namespace
