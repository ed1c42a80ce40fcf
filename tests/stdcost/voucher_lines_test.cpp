// The pending voucher lines the monthly calculation leaves for the demo company's January: the
// labour, overhead and processing fee lines by cost object with the accounts of the settings,
// every written line on its tab of the voucher line form, and a failure while writing them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "stdcost/calculation/clsstcost.h"
#include "vouchers/lines/gridloader.h"

namespace {

using stdcost_test::StdCostDb;

class VoucherLinesTest : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    // Settings whose two sides differ (the demo's books labour and overhead on one account each):
    // wages payable and vendors pay the centres' labour and fees; production takes fixed and
    // variable overhead into 500103, the finished class (03) has no variable account; centre 06's
    // power (item 02) has an empty account; the outsourcing rows of tab 4 use 1408 for everything,
    // so that an own object that took them would show it.
    Exec("update pl_CO_CA_CostCDCode set cCode = '2211' where cAmoID = '0'");
    Exec("update pl_CO_CA_CostCDCode set cCode = '2202' where cAmoID = '-1'");
    Exec("update pl_CO_CA_CostCDCode set cCode = '' where cDeptID = '06' and cAmoID = '02'");
    Exec("update pl_CO_InvCCode set cManFixCode = '500103', cManVarCode = '500103' where cType = '4'");
    Exec("update pl_CO_InvCCode set cManVarCode = null where cType = '4' and cInvCCode = '03'");
    Exec("update pl_CO_InvCCode set cLbrCode = '1408', cManFixCode = '1408', cManVarCode = '1408', "
         "cOMCostCode = '1408' where cType = '4' and cInvType = '1'");
  }

  // The ids a tab's loader lists for the pending lines of `period`, over the department names the
  // query `depts` gives.
  std::set<std::string> Listed(std::string (*sql)(const ca::LoadSelection&), const std::string& depts,
                               const std::string& period = "1") {
    std::set<std::string> ids;
    for (const std::string& dept : Rows(depts)) {
      ca::LoadSelection s;
      s.period = period;
      s.dept = dept;
      auto rs = ca::G().gSuiteDb->Query(sql(s));
      for (; !rs->Eof(); rs->MoveNext()) ids.insert((*rs)("id").ToString());
    }
    return ids;
  }
  std::set<std::string> Written(const std::string& kind, const std::string& period = "1") {
    const auto rows = Rows("select ID from pl_CO_CA_SPDf where iPeriod = " + period + " and bbuild = 0 and cType = N'" +
                           kind + "'");
    return {rows.begin(), rows.end()};
  }

  ca::clsStCost cost_;
};

constexpr const char* kLineColumns =
    "select cPPid, cUsePPID, cAmoID, cDeptID, iamo, cborsjtid, cledsjtid from pl_CO_CA_SPDf where iPeriod = 1 and "
    "bbuild = 0 and cType = ";

TEST_F(VoucherLinesTest, LabourOverheadAndFeeGoByCostObjectWithTheAccountsOfTheSettings) {
  ca::G().gICYFTMethod = 0;
  cost_.CalStCost("202601001");

  // Labour: each object's share of its centre's real labour by standard (the standards are basis x
  // the bill's labour a piece). Centre 05: 23,500 on S001 150 x 30 = 4,500, S002 150 x 36 = 5,400,
  // S003 400 x 46.5 = 18,600, S005 300 x 15 = 4,500 (33,000): 23,500 x 4,500 / 33,000 = 3,204.545
  // gives 3,204.55, x 5,400 / 33,000 = 3,845.45, x 18,600 / 33,000 = 13,245.45, and 3,204.55 again,
  // 23,500.00 in all. Centre 06: 12,300 on F001 100 x 80 = 8,000, F002 50 x 100 = 5,000, F003
  // 80 x 8 = 640 (13,640): 7,214.08, 4,508.80 and 577.13 make 12,300.01, the cent comes off the
  // largest: 7,214.07. The December line (object 8) had no standard and gets no line. Debit the
  // production labour account of the object's class (500102), credit the centre's labour (2211).
  EXPECT_EQ(Rows(std::string(kLineColumns) + "N'结转本期发生人工费用' order by cPPid"),
            (std::vector<std::string>{"1|0|0|05|3204.55|500102|2211", "2|0|0|05|3845.45|500102|2211",
                                      "3|0|0|05|13245.45|500102|2211", "4|0|0|05|3204.55|500102|2211",
                                      "5|0|0|06|7214.07|500102|2211", "6|0|0|06|4508.8|500102|2211",
                                      "7|0|0|06|577.13|500102|2211"}));

  // Overhead of centre 06 by object and item. Fixed (01, depreciation) 2,050 on F001 100 x 16 =
  // 1,600, F002 50 x 20 = 1,000, F003 80 x 1.6 = 128 (2,728): 1,202.35 + 751.47 + 96.19 =
  // 2,050.01, the largest gives the cent back: 1,202.34. Variable (02, power) 1,010 on 800, 500 and
  // 64 (1,364): 592.375 gives 592.38, 370.23, 47.39 = 1,010.00. Fixed debits 500103 and credits the
  // centre's depreciation account 510101; the finished class has no variable production account
  // and the centre's power account is empty: both sides stay open.
  EXPECT_EQ(Rows(std::string(kLineColumns) + "N'结转本期发生制造费用' and cDeptID = '06' order by cPPid, cAmoID"),
            (std::vector<std::string>{"5|0|01|06|1202.34|500103|510101", "5|0|02|06|592.38||",
                                      "6|0|01|06|751.47|500103|510101", "6|0|02|06|370.23||",
                                      "7|0|01|06|96.19|500103|510101", "7|0|02|06|47.39||"}));
  // Every centre's item is spread in full over its four (05) or three (06) objects, at the
  // centre's real cost of January: 05 depreciation 8,200, power 2,650, consumables 1,480; 06
  // depreciation 2,050, power 1,010. One debit and one credit account per centre and item.
  EXPECT_EQ(Rows("select cDeptID, cAmoID, count(*), sum(iamo), min(cborsjtid), max(cborsjtid), min(cledsjtid), "
                 "max(cledsjtid) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and cType = N'结转本期发生制造费用' "
                 "group by cDeptID, cAmoID order by cDeptID, cAmoID"),
            (std::vector<std::string>{"05|01|4|8200|500103|500103|510101|510101", "05|02|4|2650|500103|500103|510102|510102",
                                      "05|03|4|1480|500103|500103|510102|510102", "06|01|3|2050|500103|500103|510101|510101",
                                      "06|02|3|1010||||"}));

  // The outsourced box (object 1001 of centre 05): 150 at 60 standard and 300 variance, 9,300;
  // the fee account of the outsourcing row (1408, not the production row's 500104) against the
  // centre's fee account.
  EXPECT_EQ(Rows(std::string(kLineColumns) + "N'结转本期发生加工费'"),
            (std::vector<std::string>{"1001|1|-1|05|9300|1408|2202"}));
}

TEST_F(VoucherLinesTest, ASideKeptByDepartmentCarriesItsCentresMappedDepartment) {
  // Machining (05) maps to two departments, the smaller taken; assembly (06) has no map row; the
  // materials at the contractor's (1408, the outsourcing rows' account here) are kept by
  // department, so that an outsourced object's line shows its centre too.
  Exec("update ca_costcentermap set cDepCode = '04' where cCostCenterCode = '05'");
  Exec("insert into ca_costcentermap (cCostCenterCode, cDepCode) values ('05', '02')");
  Exec("delete from ca_costcentermap where cCostCenterCode = '06'");
  Exec("update code set bdept = 1 where ccode = '1408'");
  ca::G().gICYFTMethod = 0;
  cost_.CalStCost("202601001");

  const struct Case {
    const char* kind;
    const char* object;
    const char* item;
    const char* sides;  // debit account|its department|credit account|its department
  } cases[] = {
      // The line's own centre: production labour by department, wages payable (2211) not.
      {"结转本期发生人工费用", "1", "0", "500102|02|2211|"},
      // A centre without a map row gives no department.
      {"结转本期发生人工费用", "5", "0", "500102||2211|"},
      // Both sides kept by department.
      {"结转本期发生制造费用", "1", "01", "500103|02|510101|02"},
      // No account yet: nothing to keep a department for.
      {"结转本期发生制造费用", "5", "02", "|||"},
      // No centre on the line: its cost object's (ca_coreal), for the side kept by department.
      {"结转产品入库差异", "1", "0", "140402||500102|02"},
      {"结转产品入库差异", "5", "0", "640102||500102|"},
      // An outsourced object's centre (pl_CO_OMCOReal).
      {"结转产品入库差异", "1001", "-1", "140404||1408|02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.object + " " + c.item);
    EXPECT_EQ(Rows("select isnull(cborsjtid, ''), isnull(cbordepid, ''), isnull(cledsjtid, ''), isnull(cleddepid, '') "
                   "from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and cType = N'" + std::string(c.kind) +
                   "' and cPPid = " + c.object + " and cAmoID = '" + c.item + "'"),
              (std::vector<std::string>{c.sides}));
  }
  // No side of an account not kept by department carries one.
  EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf l where iPeriod = 1 and bbuild = 0 and ("
                 "(cbordepid is not null and not exists (select 1 from code where ccode = l.cborsjtid and bdept = 1)) or "
                 "(cleddepid is not null and not exists (select 1 from code where ccode = l.cledsjtid and bdept = 1)))"),
            (std::vector<std::string>{"0"}));
  // The centre without a map row is named once, a warning of the catalogue; the mapped one is not.
  EXPECT_EQ(Rows("select d.iErrorCode, d.cDeptID, h.iErrLevel, h.iColumnID from pl_co_ErrDetails d "
                 "join pl_co_Error_Hint h on h.iErrorCode = d.iErrorCode where d.iErrorCode = 1033"),
            (std::vector<std::string>{"1033|06|0|4"}));
  const std::string unfilled =
      "select count(*) from pl_CO_CA_SPDf l where iPeriod = 1 and bbuild = 0 and ("
      "(cbordepid is null and exists (select 1 from code where ccode = l.cborsjtid and bdept = 1)) or "
      "(cleddepid is null and exists (select 1 from code where ccode = l.cledsjtid and bdept = 1)))";
  EXPECT_NE(Rows(unfilled), (std::vector<std::string>{"0"}));

  // Mapping the centre and calculating again fills every line; the warning is gone.
  Exec("insert into ca_costcentermap (cCostCenterCode, cDepCode) values ('06', '03')");
  cost_.CalStCost("202601001");
  EXPECT_EQ(Rows("select count(*) from pl_co_ErrDetails where iErrorCode = 1033"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows(unfilled), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows("select distinct cbordepid from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and "
                 "cType = N'结转本期发生人工费用' and cPPid = 5"),
            (std::vector<std::string>{"03"}));
}

// The one rule of a centre's department, as the calculation, the account dialog and the voucher
// writer call it: the smallest mapped code; a line's own centre, else its cost object's.
TEST_F(VoucherLinesTest, TheCentresDepartmentRule) {
  Exec("insert into ca_costcentermap (cCostCenterCode, cDepCode) values ('05', '01')");
  Exec("update ca_coreal set disableflag = 1 where iRealCOID = 5");
  const struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"dbo.CaF_CostCenterDept('05')", "01"},
      {"dbo.CaF_CostCenterDept('05 ')", "01"},
      {"dbo.CaF_CostCenterDept('99')", "NULL"},
      {"dbo.CaF_CostCenterDept('')", "NULL"},
      {"dbo.CaF_CostCenterDept(NULL)", "NULL"},
      {"dbo.CaF_LineCostCenter('06', 0, 1)", "06"},
      {"dbo.CaF_LineCostCenter('', 0, 1)", "05"},
      {"dbo.CaF_LineCostCenter(NULL, NULL, 5)", "06"},  // a disabled object keeps its centre
      {"dbo.CaF_LineCostCenter(NULL, 1, 1001)", "05"},
      {"dbo.CaF_LineCostCenter(NULL, 0, NULL)", "NULL"},
      {"dbo.CaF_LineCostCenter(NULL, 0, 999)", "NULL"},
      // A line's own centre is taken as it is written; its department is found as the map
      // compares codes (the calculation composes the two the same way).
      {"dbo.CaF_LineCostCenter(' ', 0, 1)", " "},
      {"dbo.CaF_CostCenterDept(dbo.CaF_LineCostCenter('05 ', 0, NULL))", "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    auto rs = ca::G().gConn->Execute(std::string("select isnull(") + c.call + ", 'NULL') as v");
    EXPECT_EQ(rs->Value("v").ToString(), c.expected);
  }
}

TEST_F(VoucherLinesTest, EveryWrittenLineIsListedOnItsTab) {
  // The option adds the issue and sales lines; a cost adjustment of January the inventory update
  // line (S001, class 02: its update variance account 140401 against the class's stock 1405).
  ca::G().gICYFTMethod = 1;
  Exec("insert into CostJustVouch (ID, dCJVDate) values (77, '2026-01-15')");
  Exec("insert into CostJustVouchs (ID, cInvCode, iPrice) values (77, 'S001', 12.5)");
  cost_.CalStCost("202601001");
  EXPECT_EQ(Rows("select cInvCode, iamo, cborsjtid, cledsjtid, isnull(cPPid, 0) from pl_CO_CA_SPDf where iPeriod = 1 "
                 "and cType = N'结转存货更新差异'"),
            (std::vector<std::string>{"S001|12.5|140401|1405|0"}));

  // Each tab with the department names its lists offer: labour the production cost centres, the
  // issue lines by order the base centres and the empty name, the tabs without a department none.
  const std::string all = "select cDepName from caq_costcenter";
  const std::string production = "select cDepName from caq_costcenter where cProperty = 1";
  const std::string none = "select ''";
  const struct Tab {
    const char* kind;
    std::string (*sql)(const ca::LoadSelection&);
    std::string depts;
  } tabs[] = {
      {"结转产品出库差异", ca::ProductIssueLinesSql, production + " union select ''"},
      {"结转产品入库差异", ca::ProductReceiptLinesSql, all},
      {"结转本期发生人工费用", ca::LabourLinesSql, production},
      {"结转本期发生制造费用", ca::OverheadLinesSql, all},
      {"结转本期发生加工费", ca::OmCostLinesSql, all},
      {"结转销售成本差异", ca::SalesCostLinesSql, none},
      {"结转存货更新差异", ca::InventoryUpdateLinesSql, none},
  };
  for (const Tab& t : tabs) {
    SCOPED_TRACE(t.kind);
    const std::set<std::string> written = Written(t.kind);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(Listed(t.sql, t.depts), written);
  }
  // Lines of the other kinds never stand on these tabs: every pending line is counted once.
  EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0 and cType not in "
                 "(N'结转产品出库差异', N'结转产品入库差异', N'结转本期发生人工费用', N'结转本期发生制造费用', "
                 "N'结转本期发生加工费', N'结转销售成本差异', N'结转存货更新差异')"),
            (std::vector<std::string>{"0"}));
}

TEST_F(VoucherLinesTest, TheWorkInProcessUpdateLineIsListedOnItsTab) {
  // February in a version with dearer steel revalues S003's opening material in process (16 kg
  // at 0.50 more: 8.00, object 3 of the machining shop).
  ca::G().gICYFTMethod = 0;
  Exec("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo) values (1, '3', 'MO2026010001-3', '05', 20)");
  cost_.CalStCost("202601001");
  StartFebruaryWith(3);
  cost_.CalStCost("202601002");
  const std::set<std::string> written = Written("结转在产更新差异", "2");
  EXPECT_EQ(written.size(), 1u);
  EXPECT_EQ(Listed(ca::WipUpdateLinesSql, "select cDepName from caq_costcenter", "2"), written);
}

TEST_F(VoucherLinesTest, AFailureWhileWritingLeavesNoneOfThePeriodsNewLines) {
  ca::G().gICYFTMethod = 0;
  cost_.CalStCost("202601001");
  const auto lines = Rows("select cType, cPPid, cAmoID, iamo from pl_CO_CA_SPDf order by ID");
  // The demo's built labour voucher of January stays whatever the run does.
  const auto kept = Rows("select ID, cType, iamo, copernum from pl_CO_CA_SPDf where bbuild = 1 order by ID");
  ASSERT_FALSE(kept.empty());

  // The third kind's statement (overhead) fails after the receipt variances and the labour are
  // written: the run stops with its error, and January keeps the first run's lines, none of the
  // new ones.
  db::AddFault(db::Fault("INSERT INTO pl_CO_CA_SPDf", 3, 50001, "voucher lines failed"));
  const auto ids = Rows("select ID, cType, cPPid, cAmoID, iamo from pl_CO_CA_SPDf order by ID");
  com::ErrInfo e = com::Try([&] { cost_.CalStCost("202601001"); });
  const int pending = db::PendingFaults();
  db::ClearFaults();
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(e.Number, 50001);
  EXPECT_NE(e.Description.find("voucher lines failed"), std::string::npos);
  EXPECT_EQ(Rows("select ID, cType, cPPid, cAmoID, iamo from pl_CO_CA_SPDf order by ID"), ids);
  EXPECT_EQ(Rows("select ID, cType, iamo, copernum from pl_CO_CA_SPDf where bbuild = 1 order by ID"), kept);

  // A new run writes them all again.
  cost_.CalStCost("202601001");
  EXPECT_EQ(Rows("select cType, cPPid, cAmoID, iamo from pl_CO_CA_SPDf order by ID"), lines);
}

}  // namespace
