#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "portal/templates.h"
#include "stdcost/calculation/clsstcost.h"

namespace {

using stdcost_test::StdCostDb;

class ChecksTest : public StdCostDb {
 protected:
  void Run(const std::string& sql) { ca::G().gConn->Execute(sql); }
};

// Every check of the roll-up (version date 2026-01-31) and of January's calculation against the
// base version, as the windows call them.
const char* const kRollUpChecks[] = {
    "exec Sp_CO_CheckIaSummary 'UnitSTCAL'",
    "exec Sp_CO_CheckInvBom '2026-01-31'",
    "exec Sp_CO_CheckLoopRef",
    "exec Sp_CO_CheckInvRouting '2026-01-31'",
    "exec Sp_CO_CheckInvLowCode",
    "exec Sp_CO_CheckOMCost",
    "exec Sp_CO_CheckInputLFCost '2026-01-31'",
    "exec Sp_CO_CheckAmoResRate",
    "exec Sp_Co_CheckVersionChg '202601'",
    "exec Sp_Co_CheckQcAccounting",
    "exec Sp_CO_CheckInvPriceSame 'UnitSTCAL', '202601001', 4",
};
const char* const kCalculationChecks[] = {
    "exec Sp_CO_CheckIaSummary 'STCAL'",
    "exec Sp_CO_CheckUnitCost 1, '202601001'",
    "exec Sp_CO_CheckInvPriceSame 'STCAL', '202601001', 4",
    "exec Sp_CO_CheckInputFee 1",
    "exec Sp_CO_CheckCoRealWr '202601001', '2026-01-01', '2026-01-31'",
    "exec Sp_CO_CheckSpDf 1",
};

TEST_F(ChecksTest, TheDemoCompanyPassesEveryCheck) {
  for (const char* check : kRollUpChecks) Run(check);
  for (const char* check : kCalculationChecks) Run(check);
  EXPECT_TRUE(Findings().empty()) << Findings()[0];
  EXPECT_EQ(db::ProcedureCalls().size(), std::size(kRollUpChecks) + std::size(kCalculationChecks));
}

// One planted fault each gives exactly its finding, with the columns its layout shows
// ("code|item|kind|cost object|department|expense item|memo").
TEST_F(ChecksTest, EachCheckFindsItsPlantedFault) {
  struct Case {
    const char* fault;
    const char* check;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"delete from IA_Subsidiary where iMonth = 0", "exec Sp_CO_CheckIaSummary 'UnitSTCAL'", {"1||||||"}},
      {"update gl_mend set bflag_ia = 0 where iperiod = 1", "exec Sp_CO_CheckIaSummary 'STCAL'", {"1001||||||"}},
      // The outsourced box's bill ends before the version date.
      {"update bom_bom set VersionEndDate = '2026-01-15' where BomId = 7", "exec Sp_CO_CheckInvBom '2026-01-31'",
       {"2|S004|||||"}},
      // The product under one of its own parts: one loop, named by its smallest item.
      {"insert into bom_opcomponent (BomId, SortSeq, OpSeq, ComponentId, BaseQtyN, BaseQtyD) "
       "select 4, 90, '0010', PartId, 1, 1 from bas_part where InvCode = 'F001'",
       "exec Sp_CO_CheckLoopRef", {"3|F001|||||"}},
      // Two loops: two parts under each other, and a product under one of its parts.
      {"insert into bom_opcomponent (BomId, SortSeq, OpSeq, ComponentId, BaseQtyN, BaseQtyD) "
       "select 8, 90, '0010', PartId, 1, 1 from bas_part where InvCode = 'S001' union all "
       "select 4, 90, '0010', PartId, 1, 1 from bas_part where InvCode = 'S005' union all "
       "select 5, 90, '0010', PartId, 1, 1 from bas_part where InvCode = 'F002'",
       "exec Sp_CO_CheckLoopRef", {"3|F002|||||", "3|S001|||||"}},
      // A part under itself, with no low-level code anywhere: the search does not lean on the codes.
      {"update bas_part set LLC = null; "
       "insert into bom_opcomponent (BomId, SortSeq, OpSeq, ComponentId, BaseQtyN, BaseQtyD) "
       "select bp.BomId, 90, '0010', bp.ParentId, 1, 1 from bom_parent bp join bas_part p on p.PartId = bp.ParentId "
       "where p.InvCode = 'S005'",
       "exec Sp_CO_CheckLoopRef", {"3|S005|||||"}},
      {"delete from sfc_proutingpart where PRoutingId = 4", "exec Sp_CO_CheckInvRouting '2026-01-31'",
       {"4|S005|||||"}},
      {"update bas_part set LLC = 1 where InvCode = 'M004'", "exec Sp_CO_CheckInvLowCode", {"5|M004|||||"}},
      {"update pl_CO_InvStdPrice set fStdOmNum = 0 where COVersion = 'BAS' and cInvCode = 'S004'",
       "exec Sp_CO_CheckOMCost", {"6|S004|||||"}},
      // The milling resource serves two routings: one finding.
      {"update sfc_resource set CostRate = null where ResId = 2", "exec Sp_CO_CheckInputLFCost '2026-01-31'",
       {"7||||05||R02"}},
      {"delete from pl_CO_AmoResRate where cAmoID = '03' and ResId = 2", "exec Sp_CO_CheckAmoResRate",
       {"8||||05|03|R02"}},
      {"insert into pl_CO_CoVerStDif (OldVersion, NewVersion, dDate, cType, cInvCode, fInvQuan, fStDif) values "
       "('202601001', '202601002', '2026-01-20', '1', 'M001', 100, 50), "
       "('202601001', '202601002', '2026-01-20', '2', 'S001', 10, 0), "
       "('202601001', '202601002', '2026-02-03', '1', 'M002', 10, 5)",
       "exec Sp_Co_CheckVersionChg '202601'", {"12|M001|||||"}},
      {"update pl_CO_InitPost set isPosted = '1' where Item = 'MO'", "exec Sp_Co_CheckQcAccounting", {"10||||||"}},
      {"update inventory set iInvRCost = 6.6 where cInvCode = 'M001'",
       "exec Sp_CO_CheckInvPriceSame 'UnitSTCAL', '202601001', 4", {"13|M001|||||"}},
      // The dearer-steel version against the item master's reference cost.
      {"", "exec Sp_CO_CheckInvPriceSame 'UnitSTCAL', '202601002', 4", {"13|M001|||||"}},
      {"update IA_Subsidiary set iOutCost = 6.6 where cInvCode = 'M001' and iMonth = 1 and bRdFlag = 0",
       "exec Sp_CO_CheckInvPriceSame 'STCAL', '202601001', 4", {"1002|M001|||||"}},
      {"delete from pl_CO_InvStdPrice where COVersion = '202601001' and cInvCode = 'F003'",
       // Both kit orders: January's and December's.
       "exec Sp_CO_CheckUnitCost 1, '202601001'", {"1003|F003|0|7|||", "1003|F003|0|8|||"}},
      {"update pl_CO_InvStdPrice set fInvStdCost = 0 where COVersion = '202601001' and cInvCode = 'S004'",
       "exec Sp_CO_CheckUnitCost 1, '202601001'", {"1003|S004|1|1001|||", "1003|S004|1|1002|||"}},
      {"update pl_CO_CcCostRate set fRlCost = 0 where cDeptId = '06' and cAmoId = '0'",
       "exec Sp_CO_CheckInputFee 1", {"1005||||06||"}},
      {"delete from pl_CO_CcCostRate where cDeptId = '06' and cAmoId = '02'", "exec Sp_CO_CheckInputFee 1",
       {"1006||||06|02|"}},
      {"delete from pl_CO_bom_bom where COVersion = '202601001' and bomid = 3",
       "exec Sp_CO_CheckCoRealWr '202601001', '2026-01-01', '2026-01-31'", {"1010||0|7|||", "1010||0|8|||"}},
      {"delete from pl_CO_bom_bom where COVersion = '202601001' and bomid = 7",
       "exec Sp_CO_CheckCoRealWr '202601001', '2026-01-01', '2026-01-31'", {"1010||1|1001|||", "1010||1|1002|||"}},
      {"delete from rdrecords where cmocode = 'MO2026010002' and imoseq = 3",
       "exec Sp_CO_CheckCoRealWr '202601001', '2026-01-01', '2026-01-31'", {"1011||0|7|||"}},
      // Receipts and issues outside the dates count for nothing.
      {"update rdrecord set dDate = '2026-02-02' where ID in (5, 7)",
       "exec Sp_CO_CheckCoRealWr '202601001', '2026-01-01', '2026-01-31'", {"1011||1|1001|||"}},
      // Built vouchers: one without reversal, one whose reversal is posted, one whose reversal is not.
      {"insert into pl_CO_CA_SPDf (iPeriod, cType, iamo, bbuild, copernum) values "
       "(1, 'a', 1, 1, 'CA0001'), (1, 'a', 2, 1, 'CA0001'), (1, 'a', 3, 1, 'CA0002'), (1, 'a', 4, 1, 'CA0003'), "
       "(1, 'a', 5, 0, NULL), (2, 'a', 6, 1, 'CA0004'); "
       "insert into GL_accvouch (iperiod, ino_id, inid, md, mc, ccode, cbook, coutsysname, coutsign, coutno_id) values "
       "(1, 9, 1, 0, 0, '1001', 'demo', 'CA', '冲销凭证', 'CA0002'), "
       "(1, 10, 1, 0, 0, '1001', NULL, 'CA', '冲销凭证', 'CA0003')",
       "exec Sp_CO_CheckSpDf 1", {"1031||||||CA0001", "1031||||||CA0003"}},
  };
  for (const auto& c : cases) {
    ca::G().gConn->BeginTrans();
    if (*c.fault) Run(c.fault);
    Run(c.check);
    auto findings = Findings();
    std::sort(findings.begin(), findings.end());
    EXPECT_EQ(findings, c.findings) << c.fault << " / " << c.check;
    ca::G().gConn->RollbackTrans();
  }
  EXPECT_TRUE(Findings().empty());
}

TEST_F(ChecksTest, ShareChecksRefuseAnUnknownRun) {
  EXPECT_THROW(Run("exec Sp_CO_CheckIaSummary 'CALC'"), com::Error);
  EXPECT_THROW(Run("exec Sp_CO_CheckInvPriceSame '', '202601001', 4"), com::Error);
  EXPECT_TRUE(Findings().empty());
}

// Findings count by the catalogue's level; a code the catalogue lacks counts nowhere, and the bare
// row the roll-up check writes for a month whose inventory accounting already booked documents is
// a warning.
TEST_F(ChecksTest, FindingsCountAtTheirCataloguedLevel) {
  // Each run counts its own codes only: the roll-up's (1 to 13) and the calculation's (1001 on).
  struct Case {
    const char* rows;
    int32_t rollUpWarnings, rollUpErrors, calcWarnings, calcErrors;
  };
  const Case cases[] = {
      {"insert into pl_co_errdetails(iErrorCode) values(11)", 1, -1, -1, -1},
      {"insert into pl_co_errdetails(iErrorCode) values(99999)", -1, -1, -1, -1},
      {"insert into pl_co_errdetails(iErrorCode) values(13); insert into pl_co_errdetails(iErrorCode) values(1031)",
       -1, 1, -1, 1},
      {"insert into pl_co_errdetails(iErrorCode) values(1003); insert into pl_co_errdetails(iErrorCode) values(1005); "
       "insert into pl_co_errdetails(iErrorCode) values(1006); insert into pl_co_errdetails(iErrorCode) values(3)",
       -1, 1, 3, -1},
  };
  for (const auto& c : cases) {
    Exec("delete from pl_co_errdetails");
    Exec(c.rows);
    int32_t warnings = -1, errors = -1;
    ca::CountCheckErrors(ca::kRollUpRun, warnings, errors);
    EXPECT_EQ(warnings, c.rollUpWarnings) << c.rows;
    EXPECT_EQ(errors, c.rollUpErrors) << c.rows;
    warnings = errors = -1;
    ca::CountCheckErrors(ca::kCalculationRun, warnings, errors);
    EXPECT_EQ(warnings, c.calcWarnings) << c.rows;
    EXPECT_EQ(errors, c.calcErrors) << c.rows;
  }
}

}  // namespace
