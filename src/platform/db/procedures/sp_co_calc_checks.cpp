// The checks before a monthly standard cost calculation. Each writes one row of pl_co_ErrDetails
// per finding, with a code of the catalogue pl_co_Error_Hint and the columns its layout shows; one
// set-based statement per check, no loop per cost object. Cost objects are the production ones of
// the batch map (iVouchType 0) and the outsourced ones (iVouchType 1).
//
//   Sp_CO_CheckUnitCost (@iPeriod, @CoVersion), code 1003: a cost object of the period whose
//     product has no unit standard cost (missing, or not above 0) in the version.
//   Sp_CO_CheckInputFee (@iPeriod)
//     code 1005: a cost centre with production cost objects in the period but no real labour
//     cost (pl_CO_CcCostRate, item '0') for it;
//     code 1006: an overhead item with a standard rate in the base version (pl_co_wcmanurate) for
//     a cost centre with cost objects in the period, but no real cost for it in the period.
//   Sp_CO_CheckCoRealWr (@CoVersion, @dMinDate, @dMaxDate), over the cost objects of the current
//     costing period:
//     code 1010: one whose bill of materials has no cost bill in the version (an outsourced one:
//     the bill of its item with the order line's bill version);
//     code 1011: one without any receipt or issue dated between the two dates (a production one by
//     its order and line, an outsourced one by its order line).
//   Sp_CO_CheckSpDf (@iPeriod), code 1031: a voucher built from pending lines of the period that
//     has no posted reversing voucher in the ledger ("冲销凭证" under the same external number);
//     cMemo holds the voucher's number.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/procedures/checks.h"
#include "platform/db/procedures.h"
#include "platform/db/types.h"

namespace {

using db::checks::Binds;
using db::checks::kCurrentPeriod;
using db::checks::Run;

void CheckUnitCost(db::ProcedureContext& ctx) {
  const std::string noCost =
      " AND NOT EXISTS (SELECT 1 FROM pl_CO_InvStdPrice s WHERE s.COVersion = :v AND s.cInvCode = ";
  const std::string positive = " AND ifnull(s.fInvStdCost, 0) > 0)";
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, iVouchType, iRealCOID) "
      "SELECT DISTINCT 1003, b.InvCode, 0, b.iRealCOID FROM ca_batchmap b WHERE b.iPeriod = :p" +
          noCost + "b.InvCode" + positive +
          " UNION ALL SELECT 1003, o.cInvCode, 1, o.iRealCOID FROM pl_CO_OMCOReal o WHERE o.iPeriod = :p" +
          noCost + "o.cInvCode" + positive,
      {{":p", ctx.Param("iPeriod")}, {":v", ctx.Param("CoVersion")}});
}

void CheckInputFee(db::ProcedureContext& ctx) {
  const Binds binds{{":p", ctx.Param("iPeriod")}};
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cDeptID) "
      "SELECT DISTINCT 1005, b.cDeptID FROM ca_batchmap b WHERE b.iPeriod = :p "
      "AND NOT EXISTS (SELECT 1 FROM pl_CO_CcCostRate r WHERE r.iPeriod = :p AND r.cDeptId = b.cDeptID "
      "AND ifnull(r.cAmoId, '') IN ('0', '') AND ifnull(r.fRlCost, 0) <> 0)",
      binds);
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cDeptID, cAmoid) "
      "SELECT DISTINCT 1006, m.cDeptID, m.cAmoID FROM pl_co_wcmanurate m "
      "WHERE m.COVersion = (SELECT CoVersion FROM pl_CO_CoVersion WHERE DefaultVer = '1') "
      "AND ifnull(m.fRate, 0) <> 0 "
      "AND m.cDeptID IN (SELECT cDeptID FROM ca_batchmap WHERE iPeriod = :p) "
      "AND NOT EXISTS (SELECT 1 FROM pl_CO_CcCostRate r WHERE r.iPeriod = :p AND r.cDeptId = m.cDeptID "
      "AND r.cAmoId = m.cAmoID AND ifnull(r.fRlCost, 0) <> 0)",
      binds);
}

void CheckCoRealWr(db::ProcedureContext& ctx) {
  const Binds binds{{":v", ctx.Param("CoVersion")}, {":d1", ctx.Param("dMinDate")}, {":d2", ctx.Param("dMaxDate")}};
  const std::string current = kCurrentPeriod;
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, iVouchType, iRealCOID) "
      "SELECT DISTINCT 1010, 0, m.iRealCOID FROM ca_batchmap m LEFT JOIN ca_coreal c ON c.iRealCOID = m.iRealCOID "
      "WHERE m.iPeriod = " + current +
          " AND NOT EXISTS (SELECT 1 FROM pl_CO_bom_bom cb WHERE cb.bomid = c.bomid AND cb.COVersion = :v) "
          "UNION ALL SELECT 1010, 1, o.iRealCOID FROM pl_CO_OMCOReal o WHERE o.iPeriod = " + current +
          " AND NOT EXISTS (SELECT 1 FROM bas_part p JOIN bom_parent bp ON bp.ParentId = p.PartId "
          "JOIN bom_bom b ON b.BomId = bp.BomId JOIN pl_CO_bom_bom cb ON cb.bomid = b.BomId AND cb.COVersion = :v "
          "WHERE p.InvCode = o.cInvCode AND (o.cBOMVer IS NULL OR b.Version = o.cBOMVer))",
      binds);
  const std::string inDates = " AND date(h.dDate) BETWEEN date(:d1) AND date(:d2))";
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, iVouchType, iRealCOID) "
      "SELECT DISTINCT 1011, 0, m.iRealCOID FROM ca_batchmap m WHERE m.iPeriod = " + current +
          " AND NOT EXISTS (SELECT 1 FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID "
          "WHERE l.cmocode = m.cMOCode AND l.imoseq = m.iMOSubSN" + inDates +
          " UNION ALL SELECT 1011, 1, o.iRealCOID FROM pl_CO_OMCOReal o WHERE o.iPeriod = " + current +
          " AND NOT EXISTS (SELECT 1 FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID "
          "WHERE l.iOMoDID = o.MODetailsID" + inDates,
      binds);
}

void CheckSpDf(db::ProcedureContext& ctx) {
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cMemo) "
      "SELECT DISTINCT 1031, s.copernum FROM pl_CO_CA_SPDf s WHERE s.iPeriod = :p AND s.bbuild = 1 "
      "AND NOT EXISTS (SELECT 1 FROM GL_accvouch g WHERE g.coutsysname = 'CA' AND g.coutno_id = s.copernum "
      "AND g.coutsign = '冲销凭证' AND g.cbook IS NOT NULL AND (g.iflag IS NULL OR g.iflag = 2))",
      {{":p", ctx.Param("iPeriod")}});
}

using db::checks::Param;

const bool kCalcChecksRegistered = [] {
  db::RegisterProcedure("Sp_CO_CheckUnitCost",
                        {Param("iPeriod", db::adInteger), Param("CoVersion", db::adVarChar, 20)}, CheckUnitCost);
  db::RegisterProcedure("Sp_CO_CheckInputFee", {Param("iPeriod", db::adInteger)}, CheckInputFee);
  db::RegisterProcedure("Sp_CO_CheckCoRealWr",
                        {Param("CoVersion", db::adVarChar, 20), Param("dMinDate", db::adDate),
                         Param("dMaxDate", db::adDate)},
                        CheckCoRealWr);
  db::RegisterProcedure("Sp_CO_CheckSpDf", {Param("iPeriod", db::adInteger)}, CheckSpDf);
  return true;
}();

}  // namespace
