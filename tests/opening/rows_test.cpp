// The opening listing, the generation of the missing heads and the standard data ("取数") on the
// demo company: the December order line's eight kits in process on 2026-01-01.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixture.h"

namespace {

using opening_test::OpeningFixture;

class Listing : public OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    Start();
  }
  std::string HeadCount() { return Value("select count(*) from pl_CO_CalResult where iPeriod = 0"); }
};

TEST_F(Listing, DecemberHeadIsListedWithItsTotalAndGreyKeyColumns) {
  auto& f = Open();
  ASSERT_EQ(DataRows(), 1);
  EXPECT_EQ(f.SuperGridVouch.TextMatrix(1, 0), "1");
  EXPECT_EQ(Cell(1, "cDeptId"), "06");
  EXPECT_EQ(Cell(1, "cInvCode"), "F003");
  EXPECT_EQ(Cell(1, "MoCode"), "MO2025120001");
  EXPECT_EQ(Cell(1, "SortSeq"), "1");  // the order line's number reaches its column
  EXPECT_EQ(Cell(1, "OnLineQuan"), "8");
  EXPECT_EQ(Cell(1, "fInvStdCostE"), "440.00");
  EXPECT_EQ(Cell(1, "fLaborStdCostE"), "64.00");
  EXPECT_EQ(Cell(1, "fManuFixStdCostE"), "12.80");
  EXPECT_EQ(Cell(1, "fManuVarStdCostE"), "6.40");
  EXPECT_EQ(Cell(1, "fTotalCost"), "523.20");
  EXPECT_EQ(Cell(1, "ID"), Value("select ID from pl_CO_CalResult where iPeriod = 0"));
  f.SuperGridVouch.SetRow(1);
  f.SuperGridVouch.SetCol(f.FieldCol("MoCode"));
  EXPECT_EQ(f.SuperGridVouch.CellBackColor(), 0xEEEFEF);
  f.SuperGridVouch.SetCol(f.FieldCol("OnLineQuan"));
  EXPECT_NE(f.SuperGridVouch.CellBackColor(), 0xEEEFEF);
  EXPECT_TRUE(Boxes().empty());
}

// The listing's joins: a head is listed only when its cost object has a batch-map row that
// passes the filter and its product is an item; opening heads only.
TEST_F(Listing, ListingJoinsAndFilter) {
  Exec("insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId) "
       "select 0, 0, iRealCOID, cDeptID from ca_coreal where iRealCOID <> 8");
  struct Case {
    const char* name;
    const char* change;
    const char* undo;
    const char* filter;
    int rows;
  } cases[] = {
      {"all eight", "", "", " where 1 = 1", 8},
      {"filter on the order", "", "", " where 1 = 1 and cMOCode = N'MO2026010001'", 4},
      {"no batch-map row", "update ca_batchmap set iRealCOID = -1 where iRealCOID = 1",
       "update ca_batchmap set iRealCOID = 1 where iRealCOID = -1", " where 1 = 1", 7},
      {"product not an item", "update ca_batchmap set InvCode = 'X999' where iRealCOID = 2",
       "update ca_batchmap set InvCode = 'S002' where iRealCOID = 2", " where 1 = 1", 7},
      {"a calculated month's row", "update pl_CO_CalResult set iPeriod = 1 where iRealCOID = 3",
       "update pl_CO_CalResult set iPeriod = 0 where iRealCOID = 3", " where 1 = 1", 7},
      {"another voucher type", "update pl_CO_CalResult set Vouchtype = 1 where iRealCOID = 4",
       "update pl_CO_CalResult set Vouchtype = 0 where iRealCOID = 4", " where 1 = 1", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.change) Exec(c.change);
    Open(c.filter);
    EXPECT_EQ(DataRows(), c.rows);
    for (int r = 1; r <= DataRows(); ++r) EXPECT_EQ(form_->SuperGridVouch.TextMatrix(r, 0), std::to_string(r));
    if (*c.undo) Exec(c.undo);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Listing, RefreshAddsOneHeadPerQualifyingCostObjectOnce) {
  auto& f = Open();
  Key("refresh1");
  // A head for each of January's eight cost objects, the first period's batch map; February's five
  // orders, already in the company, had nothing in process when costing began.
  EXPECT_EQ(HeadCount(), "8");
  EXPECT_EQ(DataRows(), 8);
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResult where iPeriod = 0 and Vouchtype = 0 "
                  "and Modid = iRealCOID and bomid is not null"),
            "8");
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResult where iPeriod = 0 and iRealCOID not in "
                  "(select iRealCOID from ca_batchmap where iPeriod = 1)"),
            "0");
  Key("refresh1");
  EXPECT_EQ(HeadCount(), "8");
  EXPECT_EQ(f.State(), "brow");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Listing, RefreshLeavesOutCostObjectsThatDoNotQualify) {
  struct Case {
    const char* name;
    const char* change;
    const char* undo;
  } cases[] = {
      {"document status 1", "update ca_coreal set docstatus = 1 where iRealCOID = 1",
       "update ca_coreal set docstatus = 0 where iRealCOID = 1"},
      {"product type other than 0", "update ca_coreal set producttype = 1 where iRealCOID = 1",
       "update ca_coreal set producttype = 0 where iRealCOID = 1"},
      {"base cost object -1", "update ca_coreal set iBaseCOID = -1 where iRealCOID = 1",
       "update ca_coreal set iBaseCOID = 1 where iRealCOID = 1"},
      {"no matching order line", "update ca_coreal set iMOSubSN = 9 where iRealCOID = 1",
       "update ca_coreal set iMOSubSN = 1 where iRealCOID = 1"},
      {"disabled", "update ca_coreal set disableflag = 1 where iRealCOID = 1",
       "update ca_coreal set disableflag = 0 where iRealCOID = 1"},
      {"not in the first period's batch map", "update ca_batchmap set iPeriod = 2 where iRealCOID = 1",
       "update ca_batchmap set iPeriod = 1 where iRealCOID = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.change);
    Open();
    Key("refresh1");
    EXPECT_EQ(HeadCount(), "7");
    EXPECT_EQ(Value("select count(*) from pl_CO_CalResult where iRealCOID = 1"), "0");
    Exec(c.undo);
    Exec("delete from pl_CO_CalResult where iRealCOID <> 8");
  }
}

// From February on the batch map holds two periods: January's order still in process has a row in
// each, and February's orders have rows of their own (and, in a company whose January refresh
// wrote them, opening heads of nothing). The list shows each opening head once, and none of a
// later order, whatever the filter.
TEST_F(Listing, EachOpeningHeadListedOnceFromTheFirstPeriod) {
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cDepName, cMOCode, iMOSubSN, iMORouteSN, InvCode, "
       "cInvName, cInvStd, Version, cbatch, docstatus) select 2, c.iRealCOID, c.cDeptID, c.cDepName, c.cMOCode, "
       "c.iMOSubSN, 0, c.InvCode, c.cInvName, c.cInvStd, c.Version, c.cMOCode + '-' + cast(c.iMOSubSN as nvarchar(10)), 0 "
       "from caq_coreal c where c.cMOCode in ('MO2026010002', 'MO2026020001', 'MO2026020002')");
  // January's order twice in its own period (a second batch): still one row.
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cDepName, cMOCode, iMOSubSN, iMORouteSN, InvCode, "
       "cInvName, cInvStd, Version, cbatch, docstatus) select iPeriod, iRealCOID, cDeptID, cDepName, cMOCode, "
       "iMOSubSN, iMORouteSN, InvCode, cInvName, cInvStd, Version, cbatch + 'B', docstatus from ca_batchmap "
       "where iPeriod = 1 and cMOCode = 'MO2026010002'");
  Exec("insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId) "
       "select 0, 0, iRealCOID, cDeptID from ca_coreal where iRealCOID <> 8");
  struct Case {
    const char* filter;
    int rows;
  } cases[] = {{" where 1 = 1", 8},
               {" where 1 = 1 and cMOCode = N'MO2026010002'", 3},
               {" where 1 = 1 and cMOCode = N'MO2026020001'", 0},
               {" where 1 = 1 and iPeriod = 2", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    Open(c.filter);
    ASSERT_EQ(DataRows(), c.rows);
    std::set<std::string> ids;
    for (int r = 1; r <= DataRows(); ++r) {
      EXPECT_TRUE(ids.insert(Cell(r, "ID")).second) << "listed twice: " << Cell(r, "MoCode");
      EXPECT_EQ(Cell(r, "MoCode").rfind("MO202602", 0), std::string::npos) << Cell(r, "MoCode");
    }
  }
  EXPECT_EQ(RowOf("MO2026010002"), 0);  // the last filter lists nothing
  Open();
  EXPECT_GT(RowOf("MO2026010002"), 0);
  EXPECT_GT(RowOf("MO2025120001"), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Listing, RefreshOnlyListsOncePosted) {
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  auto& f = Open();
  EXPECT_EQ(f.State(), "post");
  Key("refresh1");
  EXPECT_EQ(HeadCount(), "1");
  EXPECT_EQ(DataRows(), 1);
}

TEST_F(Listing, StandardDataRebuildTheLinesFromTheBaseVersion) {
  const std::string id = Value("select ID from pl_CO_CalResult where iPeriod = 0");
  // Entered before: variances on the lines, a material outside the bill, a stale standard.
  Exec("update pl_CO_CalResults set prcDifE = 3, quanDifLE = 2, StdCostE = 1, stdQuanES = 1 "
       "where cInvCode = 'P001'");
  Exec("insert into pl_CO_CalResults (ID, iPeriod, cInvCode, stdQuanES, StdCostE, prcDifE) values (" +
       id + ", 0, 'M002', 5, 25, 1.5)");
  Exec("update pl_CO_CalResultCost set fPriceDifE = 7, fQuanDifE = 8");
  auto& f = Open();
  Key("refresh1");
  Key("getdata");
  EXPECT_TRUE(Boxes().empty());
  // Eight kits: each component's base quantity and cost per kit, times eight.
  EXPECT_EQ(Rows("select l.cInvCode, l.stdQuanES, l.stdQuanED, l.StdCostE, l.QuanDifE, l.prcDifE, l.quanDifLE "
                 "from pl_CO_CalResults l where l.ID = " + id + " order by l.cInvCode"),
            (std::vector<std::string>{"M002|5|0|25|0|1.5|0", "P001|16|0|192|0|3|2", "P003|16|0|48|0|0|0",
                                      "P008|8|0|200|0|0|0"}));
  // Lines of the version's costs; the variances entered on them are gone.
  EXPECT_EQ(Rows("select cAmoID, fStdCostE, fPriceDifE, fQuanDifE, isnull(iAttribute, 'null') "
                 "from pl_CO_CalResultCost where ID = " + id + " order by cAmoID"),
            (std::vector<std::string>{"-1|0|0|0|null", "0|64|0|0|null", "01|12.8|0|0|1", "02|6.4|0|0|0"}));
  // Every head has a labour line, of 0 where the head has no quantity.
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResult h where h.iPeriod = 0 and not exists "
                  "(select 1 from pl_CO_CalResultCost l where l.ID = h.ID and l.cAmoID = '0')"),
            "0");
  // The head sums, material from all lines (the one outside the bill too).
  EXPECT_EQ(Value("select fInvStdCostE, fInvPriceDifE, fInvQuanDifLE, fLaborStdCostE, fLaborPriceDifE, "
                  "fManuFixStdCostE, fManuVarStdCostE from pl_CO_CalResult where ID = " + id),
            "465|4.5|2|64|0|12.8|6.4");
  int r = RowOf("MO2025120001");
  ASSERT_GT(r, 0);
  EXPECT_EQ(Cell(r, "fTotalCost"), "548.20");
  EXPECT_EQ(f.State(), "brow");
}

// A head without a quantity gets standard quantities and costs of 0; a material that two
// components use with different quantities gives a new head one line per value set, once.
TEST_F(Listing, StandardDataForNullQuantityAndRepeatedMaterial) {
  Exec("insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, Modid, bomid, OnLineQuan) "
       "values (0, 0, 7, '06', 7, 3, NULL)");
  Exec("insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, Modid, bomid, OnLineQuan) "
       "values (0, 0, 6, '06', 6, 3, 2)");
  Exec("insert into pl_CO_bom_opcomponent (bomid, OpComponentId, ComponentId, COVersion, BaseQty, "
       "ByproductFlag, fInvStdCost) select bomid, 999, ComponentId, COVersion, 3, 0, 36 "
       "from pl_CO_bom_opcomponent where bomid = 3 and ComponentId = "
       "(select PartId from bas_part where InvCode = 'P001') and COVersion = '202601001'");
  Open();
  Key("getdata");
  EXPECT_TRUE(Boxes().empty());
  const std::string nullHead = Value("select ID from pl_CO_CalResult where iRealCOID = 7");
  EXPECT_EQ(Rows("select cInvCode, stdQuanES, StdCostE from pl_CO_CalResults where ID = " + nullHead +
                 " order by cInvCode, stdQuanES"),
            (std::vector<std::string>{"P001|0|0", "P003|0|0", "P008|0|0"}));
  EXPECT_EQ(Value("select fLaborStdCostE, fInvStdCostE from pl_CO_CalResult where ID = " + nullHead), "0|0");
  const std::string twoKits = Value("select ID from pl_CO_CalResult where iRealCOID = 6");
  const std::string p001 = "select stdQuanES, StdCostE from pl_CO_CalResults where cInvCode = 'P001' and ID = " +
                           twoKits + " order by stdQuanES";
  EXPECT_EQ(Rows(p001), (std::vector<std::string>{"4|48", "6|72"}));
  Key("getdata");
  EXPECT_EQ(Rows(p001).size(), 2u);
}

TEST_F(Listing, HeadWithoutComponentsKeepsItsMaterialAmounts) {
  Exec("insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, Modid, bomid, OnLineQuan, "
       "fInvStdCostE, fInvPriceDifE) values (0, 0, 7, '06', 7, 99, 2, 50, 4)");
  Open();
  Key("getdata");
  EXPECT_EQ(Value("select fInvStdCostE, fInvPriceDifE, fLaborStdCostE from pl_CO_CalResult where iRealCOID = 7"),
            "50|4|0");
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResults l join pl_CO_CalResult h on h.ID = l.ID "
                  "where h.iRealCOID = 7"),
            "0");
}

// A failure late in the standard data leaves every line and sum as it was, and the message names
// it; the grid is not listed again.
TEST_F(Listing, FailureInTheStandardDataChangesNothing) {
  Exec("update pl_CO_CalResultCost set fPriceDifE = 7");
  Exec("update pl_CO_CalResult set OnLineQuan = 10");
  auto& f = Open();
  const auto before = OpeningSnapshot();
  const std::string shown = Cell(1, "fTotalCost");
  // The labour lines' insert: the second insert into the cost lines.
  db::AddFault(db::Fault("insert\\s+into\\s+\"?pl_CO_CalResultCost", 2));
  Key("getdata");
  EXPECT_EQ(db::PendingFaults(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].prompt.rfind("执行操作时发生异常！Injected fault", 0), 0u) << Boxes()[0].prompt;
  EXPECT_EQ(OpeningSnapshot(), before);
  EXPECT_EQ(Cell(1, "fTotalCost"), shown);
  // The next run starts clean and completes.
  Key("getdata");
  EXPECT_EQ(Value("select fLaborStdCostE from pl_CO_CalResult where iRealCOID = 8"), "80");
  EXPECT_EQ(f.State(), "brow");
}

// With the difference-handling option on, the nine variance columns count into the total.
TEST_F(Listing, TotalAddsTheVariancesWithTheOption) {
  Exec("update pl_CO_CalResult set fInvPriceDifE = 1, fInvQuanDifE = 2, fLaborPriceDifE = 3, "
       "fLaborQuanDifE = 4, fManuFixPriceDifE = 5, fManuFixQuanDifE = 6, fManuVarQuanDifE = 7, "
       "fManuVarPriceDifE = 8, fOmCostDifLE = 9, fInvQuanDifLE = 100");
  Open();
  EXPECT_EQ(Cell(1, "fTotalCost"), "523.20");
  form_.reset();
  ca::G().gICYFTMethod = 1;
  Open();
  EXPECT_EQ(Cell(1, "fTotalCost"), "568.20");
  EXPECT_EQ(Cell(1, "cOmCostDifE"), "9");
  EXPECT_EQ(Cell(1, "fLaborPriceDifBE"), "3");
}

// Each cell shows its own head's value, whatever the rows above it showed: a column's value
// repeated, changed, back again, and Null beside 0 (an as-read column shows Null blank, a number
// column 0, an amount blank; the total counts a blank as 0). One head a department, so that the
// rows come in this order.
TEST_F(Listing, EachCellShowsItsOwnHeadsValueWhateverTheRowsAboveShowed) {
  Exec("insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId) "
       "select 0, 0, iRealCOID, cDeptID from ca_coreal where iRealCOID between 1 and 7");
  struct Head {
    const char* invPriceDif;  // fInvPriceDifE: shown as read
    const char* laborPriceDif;  // fLaborPriceDifE: shown as a number
    const char* invStd;  // fInvStdCostE: an amount, counted into the total
    const char* shownInvPriceDif;
    const char* shownLaborPriceDif;
    const char* shownInvStd;
    const char* shownTotal;
  } heads[] = {
      {"null", "null", "10", "", "0", "10.00", "10.00"},
      {"0", "null", "10", "0", "0", "10.00", "10.00"},
      {"0", "0", "0", "0", "0", "0.00", "0.00"},
      {"2.5", "0", "null", "2.5", "0", "", "0.00"},
      {"2.5", "3", "10", "2.5", "3", "10.00", "10.00"},
      {"null", "null", "0.0001", "", "0", "0.0001", "0.0001"},
      {"0", "3", "0.0001", "0", "3", "0.0001", "0.0001"},
      {"-1.25", "-3", "-10", "-1.25", "-3", "-10.00", "-10.00"},
  };
  for (int k = 1; k <= 8; ++k) {
    const Head& h = heads[k - 1];
    Exec("update pl_CO_CalResult set cDeptId = '0" + std::to_string(k) + "', fInvPriceDifE = " + h.invPriceDif +
         ", fLaborPriceDifE = " + h.laborPriceDif + ", fInvStdCostE = " + h.invStd +
         ", fLaborStdCostE = 0, fManuFixStdCostE = 0, fManuVarStdCostE = 0 where iPeriod = 0 and iRealCOID = " +
         std::to_string(k));
  }
  Open();
  ASSERT_EQ(DataRows(), 8);
  for (int r = 1; r <= 8; ++r) {
    SCOPED_TRACE(r);
    const Head& h = heads[r - 1];
    EXPECT_EQ(Cell(r, "cDeptId"), "0" + std::to_string(r));
    EXPECT_EQ(Cell(r, "fInvPriceDifE"), h.shownInvPriceDif);
    EXPECT_EQ(Cell(r, "fLaborPriceDifE"), h.shownLaborPriceDif);
    EXPECT_EQ(Cell(r, "fInvStdCostE"), h.shownInvStd);
    EXPECT_EQ(Cell(r, "fTotalCost"), h.shownTotal);
    EXPECT_EQ(Cell(r, "fManuVarStdCostE"), "0.00");
  }
  EXPECT_TRUE(Boxes().empty());
}

// Past the range of a 16-bit counter.
TEST_F(Listing, ListsMoreRowsThanA16BitCounterHolds) {
  ExecSqlite("with recursive n(i) as (select 1 union all select i + 1 from n where i < 32800) "
       "insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, OnLineQuan, fInvStdCostE) "
       "select 0, 0, 8, '06', 1, 1 from n");
  Open();
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(DataRows(), 32801);
  EXPECT_EQ(form_->SuperGridVouch.TextMatrix(32801, 0), "32801");
}

}  // namespace
