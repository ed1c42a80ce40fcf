// The monthly calculation of the demo company's second month. January is calculated and closed as
// the month end leaves it; February's batch map comes from the start-up component as the first
// login into February builds it, its outsourced cost object from the outsourcing orders of the
// month, and its work in process, outsourced material and processing fee as the cost-input tables'
// "取数" write them. The expected figures are worked out by hand from the demo's February (the
// arithmetic comes with them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "stdcost/calculation/clsstcost.h"

namespace {

using stdcost_test::StdCostDb;

class FebruaryTest : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    auto& g = ca::G();
    g.gICYFTMethod = 0;
    // January's outsourced material as CA0390 takes it from the issues: the ten castings sent for
    // assembly's housings besides machining's 150.
    Exec("insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) "
         "values (1, 1002, 'M003', 10, 180, 1800, 0, 0)");
    ca::clsStCost january;
    january.CalStCost("202601001");
    january.UpdateCalStatus(true);
    om_ = CloseJanuaryAndTakeFebruary();
    db::ClearProcedureCalls();
    ca::clsStCost february;
    february.CalStCost("202601001");
  }
  // A column of the object's February result head.
  std::string Head(const std::string& object, const std::string& columns) {
    auto rows = Rows("select " + columns + " from pl_CO_CalResult where iPeriod = 2 and iRealCOID = " + object);
    return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " heads)";
  }
  std::string om_;
};

// Basis = completed + in process - in process at the start (the object's January head).
TEST_F(FebruaryTest, CostObjectsAndTheirQuantities) {
  EXPECT_EQ(Rows("select iPeriod, iRealCOID from ca_batchmap where iPeriod = 2 order by iRealCOID"),
            (std::vector<std::string>{"2|5", "2|9", "2|10", "2|11", "2|12", "2|13"}));
  // February's own outsourcing order first, then January's two still open when February began
  // (assembly's 40 housings, none received; the 20 ordered on the 27th); machining's 150 of
  // January were all received and stay behind.
  EXPECT_EQ(Rows("select iRealCOID, cOmCode, MODetailsID from pl_CO_OMCOReal where iPeriod = 2 order by iRealCOID"),
            (std::vector<std::string>{"1003|OM2026020001|10", "1004|OM2026010002|2", "1005|OM2026010003|9"}));
  // January's reducers: their last 5 received, 5 in process at the start: nothing left to cost.
  // The parts: 100, 100, 200 (+ 50 in process, 250 ordered) and 200 received. February's reducers:
  // 90 received, 10 in process. The housings: 100 received from the contractor; the open orders
  // nothing received, their ordered quantity in process.
  EXPECT_EQ(Rows("select iVouchType, iRealCoId, fFinQua, fOnLineQua, fLastOnLineQua, fBaseQua from pl_co_temp_maincoreal "
                 "order by iVouchType, iRealCoId"),
            (std::vector<std::string>{"0|5|5|0|5|0", "0|9|100|0|0|100", "0|10|100|0|0|100", "0|11|200|50|0|250",
                                      "0|12|200|0|0|200", "0|13|90|10|0|100", "1|1003|100|0|0|100", "1|1004|0|40|0|40",
                                      "1|1005|0|20|0|20"}));
  EXPECT_EQ(Rows("select Vouchtype, iRealCOID, OnLineQuan from pl_CO_CalResult where iPeriod = 2 order by Vouchtype, iRealCOID"),
            (std::vector<std::string>{"0|5|0", "0|9|0", "0|10|0", "0|11|50", "0|12|0", "0|13|10", "1|1003|0", "1|1004|40",
                                      "1|1005|20"}));
}

// An outsourced object carries the material sent, not its order at standard. Assembly's order
// (40 housings of one casting each, 10 castings sent on 22 January, nothing received): January's
// object 1002 keeps the 10 castings in process (0 + 10 sent - 0 received x 1), so its standard use
// is 0 + 10 - 0 = 10 and its quantity variance (10 - 10) x 180 = 0, where the order at standard
// would have given (10 - 40) x 180 = -5,400. In February the line is carried (object 1004) with
// those 10 castings at the start; it is closed on 20 February with nothing received: nothing is
// left in process, standard use = 0 + 0 - 10 = -10, and the castings never turned into housings
// are a variance of (0 - -10) x 180 = 1,800, with the over-use warning. The 20 ordered on the
// 27th got no castings: no material at all.
TEST_F(FebruaryTest, OutsourcedMaterialInProcessIsWhatWasSentUntilTheLineEnds) {
  EXPECT_EQ(Rows("select h.iPeriod, h.iRealCOID, l.cInvCode, l.stdQuanES, l.stdQuanED, l.StdCostE, l.QuanDifE "
                 "from pl_CO_CalResults l join pl_CO_CalResult h on h.ID = l.ID where h.Vouchtype = 1 "
                 "and h.iRealCOID in (1002, 1004, 1005) order by h.iPeriod, h.iRealCOID, l.cInvCode"),
            (std::vector<std::string>{"1|1002|M003|10|10|1800|0", "2|1004|M003|-10|0|-1800|1800",
                                      "2|1005|M003|0|0|0|0"}));
  EXPECT_EQ(Head("1004", "fInvStdCostE, fInvQuanDifE"), "-1800|1800");
  EXPECT_EQ(Head("1005", "fInvStdCostE, fInvQuanDifE, fOmCostE"), "0|0|0");
  // The variance line: the semi-finished class's quantity variance account against the materials
  // at the contractor's, where the castings were charged.
  EXPECT_EQ(Rows("select cPPid, iamo, cborsjtid, cledsjtid from pl_CO_CA_SPDf where iPeriod = 2 and cUsePPID = 1 "
                 "and cType = '结转产品入库差异' and iOrder = 1"),
            std::vector<std::string>{"1004|1800|140401|1408"});
}

TEST_F(FebruaryTest, MaterialAtStandardAndItsVariances) {
  // Standard = basis x the bill's quantity x the component's unit standard cost:
  // S001 100 x 1.2 x 6.50 = 780; S002 100 x 1.5 x 6.50 = 975 (152 bars issued for 150: 2 x 6.50 =
  // 13.00 quantity variance); S003 250 x 0.8 x 6.50 = 1,300; S005 200 x (0.5 x 5.20 + 0.2 x 28) =
  // 1,640; the reducers 100 x 1,088.05 (the components at their full standard cost) = 108,805 with
  // 805 bolts for 800 (5 x 0.30 = 1.50); the housings 100 castings x 180 = 18,000. Issues are at
  // standard: no price variance.
  EXPECT_EQ(Head("5", "fInvStdCostE, fInvQuanDifE, fInvPriceDifE"), "0|0|0");
  EXPECT_EQ(Head("9", "fInvStdCostE, fInvQuanDifE, fInvPriceDifE"), "780|0|0");
  EXPECT_EQ(Head("10", "fInvStdCostE, fInvQuanDifE, fInvPriceDifE"), "975|13|0");
  EXPECT_EQ(Head("11", "fInvStdCostE, fInvQuanDifE, fInvPriceDifE"), "1300|0|0");
  EXPECT_EQ(Head("12", "fInvStdCostE, fInvQuanDifE, fInvPriceDifE"), "1640|0|0");
  EXPECT_EQ(Head("13", "fInvStdCostE, fInvQuanDifE, fInvPriceDifE"), "108805|1.5|0");
  EXPECT_EQ(Head("1003", "fInvStdCostE, fInvQuanDifE, fInvPriceDifE"), "18000|0|0");
  // The gears' 50 in process keep 40 bars; the reducers' 10 keep 80 bolts.
  EXPECT_EQ(Rows("select h.iRealCOID, l.cInvCode, l.stdQuanES, l.stdQuanED from pl_CO_CalResults l join pl_CO_CalResult h "
                 "on h.ID = l.ID where h.iPeriod = 2 and ((h.iRealCOID = 11) or (h.iRealCOID = 13 and l.cInvCode = 'P004')) "
                 "order by h.iRealCOID"),
            (std::vector<std::string>{"11|M001|200|40", "13|P004|800|80"}));
  // Over-use warnings for the shafts, the reducers and the closed outsourcing order (below), the
  // fee warning for the housings; nothing else: the documents agree with inventory accounting, every object has February documents.
  EXPECT_EQ(Rows("select iErrorCode, cInvCode, iVouchType, iRealCOID, cMemo from pl_co_ErrDetails order by iErrorCode, iRealCOID"),
            (std::vector<std::string>{"1019|S002|0|10|", "1019|F001|0|13|", "1019|S004|1|1004|",
                                      "1023|S004|1|1003|100"}));
}

TEST_F(FebruaryTest, LabourAndOverheadSharedByStandard) {
  // Machining's standards (basis x the bill's own amount): labour 100 x 30 + 100 x 36 + 250 x 46.5 +
  // 200 x 15 = 21,225 against 21,800 real; depreciation 1,000 + 1,200 + 3,800 + 960 = 6,960 against
  // 8,200; utilities 300 + 360 + 1,200 + 320 = 2,180 against 2,400; consumables 200 + 240 + 700 +
  // 160 = 1,300 against 1,350. Each share is standard x real / standards to the cent; depreciation's
  // and consumables' shares miss a cent, which the gears' share (the largest) takes.
  EXPECT_EQ(Rows("select iRealCoId, cAmoID, fStdCost, fRlCost from pl_co_temp_feerealcost where cDeptID = '05' "
                 "order by cAmoID, iRealCoId"),
            (std::vector<std::string>{"9|0|3000|3081.27", "10|0|3600|3697.53", "11|0|11625|11939.93", "12|0|3000|3081.27",
                                      "9|01|1000|1178.16", "10|01|1200|1413.79", "11|01|3800|4477.02", "12|01|960|1131.03",
                                      "9|02|300|330.28", "10|02|360|396.33", "11|02|1200|1321.1", "12|02|320|352.29",
                                      "9|03|200|207.69", "10|03|240|249.23", "11|03|700|726.93", "12|03|160|166.15"}));
  // Assembly: only February's reducers carry a standard (100 x 80, 16 and 8); they take the whole
  // 8,600, 2,050 and 900. January's reducers take nothing.
  EXPECT_EQ(Rows("select iRealCoId, cAmoID, fStdCost, fRlCost from pl_co_temp_feerealcost where cDeptID = '06' "
                 "order by cAmoID, iRealCoId"),
            (std::vector<std::string>{"5|0|0|0", "13|0|8000|8600", "5|01|0|0", "13|01|1600|2050", "5|02|0|0",
                                      "13|02|800|900"}));
  // The heads: labour, fixed (depreciation) and variable (utilities and consumables) overhead at
  // standard with their rate variances.
  const char* fees = "fLaborStdCostE, fLaborPriceDifE, fManuFixStdCostE, fManuFixPriceDifE, fManuVarStdCostE, fManuVarPriceDifE";
  EXPECT_EQ(Head("9", fees), "3000|81.27|1000|178.16|500|37.97");
  EXPECT_EQ(Head("10", fees), "3600|97.53|1200|213.79|600|45.56");
  EXPECT_EQ(Head("11", fees), "11625|314.93|3800|677.02|1900|148.03");
  EXPECT_EQ(Head("12", fees), "3000|81.27|960|171.03|480|38.44");
  EXPECT_EQ(Head("13", fees), "8000|600|1600|450|800|100");
  EXPECT_EQ(Head("5", fees), "0|0|0|0|0|0");
  // The housings: 100 x the standard fee of 60 against the 6,100 charged.
  EXPECT_EQ(Head("1003", "fOmCostE, fOmCostDifE"), "6000|100");
  // The repair shop has no cost object: its real costs stay unshared.
  EXPECT_EQ(Rows("select cAmoId, fRate from pl_CO_CcCostRate where iPeriod = 2 and cDeptId = '07' order by cAmoId"),
            (std::vector<std::string>{"0|0", "02|0"}));
}

}  // namespace

namespace {

// The closing work in process at standard, which the month-end close reconciles with production
// cost: per production object its units in process at the bill's own-level standard per item
// (labour as kind 1, each overhead as kind 3 with its item) and its materials left in process at
// their unit standard cost. January: the five reducers of type A, each 2 assembly hours at 40
// (labour 80), 8 (depreciation) and 4 (utilities): 400, 80 and 40, with their components at
// 1,088.05 a reducer, 5,440.25. February: they are finished and hold nothing; the gears keep 50
// in process (46.50 labour, 15.20, 4.80 and 2.80 overhead, 0.8 kg of steel at 6.50 each: 2,325,
// 760, 240, 140 and 260); February's reducers 10 (800, 160, 80 and 10,880.50). The close reads
// them as W = sum(ionptotalamo) + sum(irestqua x iprice): 5,960.25 and 15,645.50.
TEST_F(FebruaryTest, TheClosingWorkInProcessIsWrittenForTheClose) {
  EXPECT_EQ(Rows("select iperiod, cppid, cAmotype, isnull(cAmoID, ''), ionptotalamo from CA_AmoCt where ionptotalamo <> 0 "
                 "order by iperiod, cast(cppid as int), cAmotype, cAmoID"),
            (std::vector<std::string>{"1|5|1||400", "1|5|3|01|80", "1|5|3|02|40", "2|11|1||2325", "2|11|3|01|760",
                                      "2|11|3|02|240", "2|11|3|03|140", "2|13|1||800", "2|13|3|01|160", "2|13|3|02|80"}));
  EXPECT_EQ(Rows("select iperiod, cPPID, count(*), round(sum(irestqua * iprice), 2) from CA_enmom group by iperiod, cPPID "
                 "order by iperiod, cast(cPPID as int)"),
            (std::vector<std::string>{"1|5|13|5440.25", "2|11|1|260", "2|13|13|10880.5"}));
  for (const char* p : {"1", "2"}) {
    SCOPED_TRACE(p);
    const std::string w = Rows(std::string("select round((select isnull(sum(ionptotalamo), 0) from CA_amoct where iperiod = ") +
                                p + ") + (select isnull(sum(irestqua*iprice), 0) from CA_enmom where iperiod = " + p + "), 2)")[0];
    EXPECT_EQ(w, std::string(p) == "1" ? "5960.25" : "15645.5");
  }
  // The finished quantities the close carries keep to every row of an object's period.
  EXPECT_EQ(Rows("select distinct cppid, ifinqua from CA_AmoCt where iperiod = 2 and cppid in ('11', '13') order by cppid"),
            (std::vector<std::string>{"11|200", "13|90"}));
}

}  // namespace
