// The monthly standard cost calculation of a period p in a cost version v. Cost objects are the
// production ones of the batch map (iVouchType 0, ca_batchmap) and the outsourced ones
// (iVouchType 1, pl_CO_OMCOReal). Every step is set-based SQL over the work tables; the run's
// state between steps lives in them, never in memory.
//
// Output
//   Sp_CO_CalPrepare (@iPeriod, @dMinDate, @dMaxDate, @COVersion): the objects of p into
//     pl_co_temp_maincoreal with their bill, order quantity, closed flag, receipts between the
//     dates (completed), receipts up to the last date, the work-in-process quantity of p
//     (ca_enmop.iOnPdtAmo) and the output below, taken with the stored bCalDifOnClosed option and
//     the latest results before p, so that the fee standards of the month have their basis.
//     Then the month's finished quantities, which the month-end close carries into the orders'
//     history and its restore takes back: for each production object and batch of p's batch map
//     (cppid = the object as text, cbatch = the map's, a Null batch as '') its completed quantity
//     becomes ifinqua of every CA_AmoCt row of p, object and batch (a row of cAmotype '1', cAmoID
//     '' is added where there is none, with the order quantity as iQua), and icurqua of its
//     ca_pronb row (added where the order has none: the year and month of the order line's start,
//     or of dMinDate without one, the order quantity, no history). The writes replace, so a new
//     run counts nothing twice; a period already closed for costing (up to the last gl_mend month
//     with bflag_ca) gets none of them, since its close has carried them and its restore takes
//     back what CA_AmoCt held then.
//   Sp_CO_CalOutput (@iPeriod, @iLastPeriod, @COVersion, @bCalDifOnClosed), for the level's objects:
//     in process = ca_enmop's quantity of p, else order quantity - receipts to date (not below 0;
//     0 for a closed line with bCalDifOnClosed); in process at the start = OnLineQuan of the
//     object's head of @iLastPeriod (period 0 holds the opening); basis = completed + in process -
//     in process at the start.
//   Sp_CO_FillCurLevelMainCoreal (@iLevel): marks the objects of the level.
// Material
//   Sp_CO_CollectMabsw (@iPeriod): the period's issues per object and item (ca_mabsw, pl_CO_OmBSW).
//   Sp_CO_GatherCurUseMat (@iPeriod, @CoVersion, @iCyFtMethod, @bCalDifOnClosed): per object of the
//     level and item of its bill in v or of its issues: quantity per unit (BaseQty), the item's
//     unit standard cost in v as price, standard use = basis x BaseQty, material left in process =
//     in process x BaseQty, actual use and money.
//   Sp_CO_MoveLastUseMat (@iPeriod, @CoVersion, @OldCoVersion, ...): the material in process at the
//     start (the closing in-process quantity of the object's latest lines before p, stdQuanED; the
//     opening balance of period 0 holds it in stdQuanES) and, when the
//     version changed since (OldCoVersion not empty and not v), its revaluation: quantity x
//     (price in v - price in OldCoVersion).
//     An outsourced object's material is what was sent to the contractor, not its order at
//     standard: in process at the start = the closing in-process quantity of the latest earlier
//     result of any outsourced object of the same order line (each period's object of a line has
//     its own id); in process at the end, while the line is open (received to date below the
//     ordered quantity, not closed) = in process at the start + sent in p - received in p x
//     BaseQty, not below 0, and 0 once it is received in full or closed; standard use = received
//     x BaseQty + in process at the end - in process at the start. So material sent and not yet
//     used is in process, not a variance, until the line ends.
//   Sp_CO_CalMatDif (same parameters): QuanDifE = (actual - standard) quantity x price, prcDifE =
//     actual money - actual quantity x price, both to 2 decimals; under the option (@iCyFtMethod)
//     prcDifE also takes the component's variance rate of p (pl_co_invdif.fRate) x actual quantity
//     x price, so the variances of the parts and of the purchases reach their consumers. An object
//     that used more than its standard of some item gets warning 1019 (one per object).
// Labour and overhead
//   Sp_CO_SiStCcCostRate (@BeginDate, @EndDate, @iperiod, @COVersion, @QuanDec, @PriceDec,
//     @MoneyDec): standard per production object, centre and expense item = basis x the bill's
//     own-level amount of the item in v (pl_CO_bom_AmoCosts, labour as item 0) into
//     pl_co_temp_feerealcost; the centre's fRate of p = real cost / sum of standards (0 without a
//     standard). Expense items match as numbers ('0' = '', '01' = '1').
//   Sp_CO_CalFeeRealCost (@iPeriod): each object's share = standard x fRate, to 2 decimals.
//   Sp_CO_HandleFeeRealCostWeicha (@cDeptId, @cAmoId, @fWeicha): the rounding rest of a centre's
//     item goes onto its largest share (ties: lower kind, lower object id).
//   Sp_CO_CalFeeDif (@iPeriod, @CoVersion, @OldCoVersion, ...): rate variance = share - standard for
//     the level's objects; efficiency variance 0 (no actual hours under the standard system).
// Outsourcing
//   Sp_Co_CalOmJustDif (@iPeriod, @iCyFtmethod): per outsourced object: standard fee = received
//     quantity x fOmCostB of the item in the period's version (pl_CO_CalOption), real fee =
//     pl_CO_OmCost.fRelCost, variance = real - standard; a variance other than 0 gives warning 1023.
//     The option changes nothing here: the variance reaches the stock through the object's result.
// Results
//   Sp_CO_SumToCalResult: for the level's objects a pl_CO_CalResult head (OnLineQuan = in process),
//     material lines (pl_CO_CalResults) and expense lines (pl_CO_CalResultCost; outsourcing fee as
//     item '-1'); the head's columns are the sums of its lines. Then the month's closing work in
//     process of the level's production objects at standard, which the month-end close reconciles
//     with the ledger and carries over: the object's (first) batch in CA_AmoCt, labour as kind '1'
//     without an item and each overhead as kind '3' with its item, ionptotalamo = in process x the
//     item's own-level unit standard (pl_CO_bom_AmoCosts in the period's version), itotalamo =
//     (completed + in process) x it, OnpRation = in process / (completed + in process) (rows added
//     where missing, other rows of the object's period set to nothing in process); its materials
//     in CA_enmom, one row per item left in process (quantity = in process x BaseQty, price = the
//     item's unit standard cost), replacing the object's rows of the period. Outsourced objects
//     write none: their material at the contractor's is not production cost. A period already
//     closed for costing is left as its close saw it.
// Clearing and quantities
//   Sp_CO_ClearCalData (@iPeriod): p's results, its pending (unbuilt) voucher lines, the work rows
//     and the findings the calculation itself writes (1004, 1019, 1023, 1024, 1033). The finished
//     quantities of CA_AmoCt and ca_pronb stay: a closed month's restore needs them, and the next
//     Sp_CO_CalPrepare of an open month replaces them.
//   Sp_CO_SumInventoryNum (@iPeriod): quantities of p per item and warehouse (dimension 1, the
//     closing stock of IA_Summary) and per item, warehouse and receipt-dispatch type (dimension 2,
//     received - issued in IA_Subsidiary).
//   Sp_CO_GetInStockRdCode: item, warehouse and receipt type of the receipt documents of the period
//     being calculated (the pl_CO_CalOption row whose result is still open; its month) into
//     pl_co_temp_instock_rdcode.
//   Sp_CO_CheckOutInQty (@iPeriod, @iQtyDigit): warning 1004 per item, warehouse and receipt type
//     whose document quantity of the month and inventory accounting's quantity of p differ at
//     @iQtyDigit decimals; cMemo holds the warehouse.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/calc_common.h"
#include "platform/db/types.h"


namespace {

using dbcalc::Binds;
using dbcalc::MoneySum;
using dbcalc::Run;

// In process, in process at the start and basis of the rows of pl_co_temp_maincoreal that `where`
// selects; `closed` is a condition (true: a closed line keeps nothing in process) and `lastPeriod`
// the period whose result heads hold the quantity in process at the start.
void ApplyOutput(db::ProcedureContext& ctx, const std::string& where, const std::string& closed,
                 const std::string& lastPeriod, const Binds& binds) {
  Run(ctx,
      "UPDATE pl_co_temp_maincoreal SET "
      "fOnLineQua = CASE WHEN fEnmopQua IS NOT NULL THEN fEnmopQua "
      "WHEN bClosed = 1 AND " + closed + " THEN 0 "
      "WHEN ifnull(fOrderQua, 0) > fRecToDate THEN ifnull(fOrderQua, 0) - fRecToDate ELSE 0 END, "
      "fLastOnLineQua = ifnull((SELECT sum(h.OnLineQuan) FROM pl_CO_CalResult h WHERE h.iPeriod = " + lastPeriod +
          " AND h.Vouchtype = pl_co_temp_maincoreal.iVouchType AND h.iRealCOID = pl_co_temp_maincoreal.iRealCoId), 0) "
          "WHERE " + where,
      binds);
  Run(ctx, "UPDATE pl_co_temp_maincoreal SET fBaseQua = fFinQua + fOnLineQua - fLastOnLineQua WHERE " + where, binds);
}

// The stored option bCalDifOnClosed as 1 or 0: a number text is true when not zero, the words
// true and false count as such, anything else as false.
constexpr const char* kStoredCalDifOnClosed =
    "(SELECT CASE WHEN lower(trim(ifnull(cValue, ''))) = 'true' THEN 1 "
    "WHEN lower(trim(ifnull(cValue, ''))) = 'false' THEN 0 "
    "WHEN trim(ifnull(cValue, '')) GLOB '*[0-9]*' THEN CAST(trim(cValue) AS REAL) <> 0 ELSE 0 END "
    "FROM accinformation WHERE cSysID = 'ca' AND cName = 'bCalDifOnClosed' LIMIT 1)";

void ClearCalData(db::ProcedureContext& ctx) {
  const Binds p{{":p", ctx.Param("iPeriod")}};
  Run(ctx, "DELETE FROM pl_CO_CalResults WHERE iPeriod = :p", p);
  Run(ctx, "DELETE FROM pl_CO_CalResultCost WHERE iPeriod = :p", p);
  Run(ctx, "DELETE FROM pl_CO_CalResult WHERE iPeriod = :p", p);
  Run(ctx, "DELETE FROM pl_CO_CA_SPDf WHERE iPeriod = :p AND ifnull(bbuild, 0) = 0", p);
  for (const char* table : {"pl_co_temp_maincoreal", "pl_co_temp_mabsw", "pl_co_temp_usemat", "pl_co_temp_feerealcost",
                            "pl_co_temp_omdif", "pl_co_temp_instock_rdcode", "ca_costbom_inv"})
    Run(ctx, std::string("DELETE FROM ") + table, {});
  for (const char* table : {"pl_co_invdif", "pl_co_invdif_details", "pl_co_temp_issuedif", "pl_co_temp_sacost"})
    Run(ctx, std::string("DELETE FROM ") + table + " WHERE iPeriod = :p", p);
  Run(ctx, "DELETE FROM pl_co_ErrDetails WHERE iErrorCode IN (1004, 1019, 1023, 1024, 1033)", {});
}

void SumInventoryNum(db::ProcedureContext& ctx) {
  const Binds p{{":p", ctx.Param("iPeriod")}};
  Run(ctx, "DELETE FROM pl_co_inventorynum_details WHERE iPeriod = :p", p);
  Run(ctx,
      "INSERT INTO pl_co_inventorynum_details (iPeriod, cInvCode, iDimension, cWarhouse, cRdCode, iNum) "
      "SELECT :p, cInvCode, 1, cWhCode, NULL, sum(ifnull(iNum, 0)) FROM IA_Summary WHERE iMonth = :p "
      "GROUP BY cInvCode, cWhCode",
      p);
  Run(ctx,
      "INSERT INTO pl_co_inventorynum_details (iPeriod, cInvCode, iDimension, cWarhouse, cRdCode, iNum) "
      "SELECT :p, cInvCode, 2, cWhCode, cRdCode, sum(ifnull(iInQuantity, 0)) - sum(ifnull(iOutQuantity, 0)) "
      "FROM IA_Subsidiary WHERE iMonth = :p AND cRdCode IS NOT NULL GROUP BY cInvCode, cWhCode, cRdCode",
      p);
}

void GetInStockRdCode(db::ProcedureContext& ctx) {
  Run(ctx, "DELETE FROM pl_co_temp_instock_rdcode", {});
  Run(ctx,
      "INSERT INTO pl_co_temp_instock_rdcode (cInvCode, cWhCode, cRdCode) "
      "SELECT DISTINCT l.cInvCode, ifnull(h.cWhCode, ''), h.cRdCode FROM rdrecords l JOIN rdrecord h ON h.ID = l.ID "
      "WHERE h.bRdFlag = 1 AND CAST(strftime('%m', h.dDate) AS integer) = " +
          std::string(dbcalc::kRunningPeriod),
      {});
}

void CheckOutInQty(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}, {":d", ctx.Param("iQtyDigit")}};
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, cRdCode, cMemo) "
      "SELECT 1004, cInvCode, cRdCode, cWhCode FROM ("
      " SELECT cInvCode, cWhCode, cRdCode, sum(fDoc) AS fDoc, sum(fAcc) AS fAcc FROM ("
      "  SELECT l.cInvCode, h.cWhCode, h.cRdCode, l.iQuantity AS fDoc, 0 AS fAcc FROM rdrecords l "
      "  JOIN rdrecord h ON h.ID = l.ID WHERE CAST(strftime('%m', h.dDate) AS integer) = :p"
      "  UNION ALL SELECT cInvCode, cWhCode, cRdCode, 0, ifnull(iInQuantity, 0) + ifnull(iOutQuantity, 0) "
      "  FROM IA_Subsidiary WHERE iMonth = :p) GROUP BY cInvCode, cWhCode, cRdCode) "
      "WHERE tsql_round(fDoc, :d) <> tsql_round(fAcc, :d) ORDER BY cInvCode, cWhCode, cRdCode",
      b);
}

// The finished quantities of p's production objects and batches (rule in the header), from the
// objects' completed receipts that CalPrepare has just put into pl_co_temp_maincoreal.
void WriteFinishedQuantities(db::ProcedureContext& ctx, const Binds& b) {
  const std::string finished =
      "(SELECT CAST(m.iRealCOID AS text) AS cppid, ifnull(m.cbatch, '') AS cbatch, m.iRealCOID, "
      "max(ifnull(t.fFinQua, 0)) AS fFinQua, max(ifnull(t.fOrderQua, 0)) AS fOrderQua "
      "FROM ca_batchmap m JOIN pl_co_temp_maincoreal t ON t.iVouchType = 0 AND t.iRealCoId = m.iRealCOID "
      "WHERE m.iPeriod = :p AND :p > (SELECT ifnull(max(iperiod), 0) FROM gl_mend WHERE bflag_ca = 1) "
      "GROUP BY m.iRealCOID, ifnull(m.cbatch, '') COLLATE SQLSRV) f";
  // The batch compared as the column compares it, a Null one as ''.
  auto sameBatch = [](const std::string& table) {
    return "ifnull(" + table + ".cbatch, '') COLLATE SQLSRV = f.cbatch";
  };
  Run(ctx,
      "UPDATE CA_AmoCt SET ifinqua = f.fFinQua FROM " + finished +
          " WHERE CA_AmoCt.iperiod = :p AND CA_AmoCt.cppid = f.cppid AND " + sameBatch("CA_AmoCt"),
      b);
  Run(ctx,
      "INSERT INTO CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, iQua, ifinqua) "
      "SELECT :p, f.cppid, f.cbatch, '1', '', f.fOrderQua, f.fFinQua FROM " + finished +
          " WHERE NOT EXISTS (SELECT 1 FROM CA_AmoCt a WHERE a.iperiod = :p AND a.cppid = f.cppid AND " +
          sameBatch("a") + " AND a.cAmotype = '1' AND ifnull(a.cAmoID, '') = '') ORDER BY f.iRealCOID, f.cbatch",
      b);
  Run(ctx,
      "UPDATE ca_pronb SET icurqua = f.fFinQua FROM " + finished + " WHERE ca_pronb.cPPid = f.cppid AND " +
          sameBatch("ca_pronb"),
      b);
  Run(ctx,
      "INSERT INTO ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark) "
      "SELECT f.cppid, f.cbatch, CAST(strftime('%Y', s.dStart) AS integer), CAST(strftime('%m', s.dStart) AS integer), "
      "f.fOrderQua, 0, f.fFinQua, 0 FROM " + finished +
          " JOIN (SELECT m.iRealCOID, ifnull((SELECT min(d.StartDate) FROM ca_coreal c JOIN mom_orderdetail d "
          "ON d.MoDId = c.Modid WHERE c.iRealCOID = m.iRealCOID), date(:d1)) AS dStart "
          "FROM ca_batchmap m WHERE m.iPeriod = :p GROUP BY m.iRealCOID) s ON s.iRealCOID = f.iRealCOID "
          "WHERE NOT EXISTS (SELECT 1 FROM ca_pronb o WHERE o.cPPid = f.cppid AND " + sameBatch("o") +
          ") ORDER BY f.iRealCOID, f.cbatch",
      b);
}

void CalPrepare(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}, {":d1", ctx.Param("dMinDate")}, {":d2", ctx.Param("dMaxDate")},
                {":v", ctx.Param("COVersion")}};
  Run(ctx, "DELETE FROM pl_co_temp_maincoreal", {});
  // The receipts come from the documents up to the last date (by the receipt headers' index of
  // their day), not from each object's lines of every date: each object's row meets its
  // receipt lines in a window partitioned by the object's key (an order line, its code compared as
  // the column compares it; an outsourcing order line), where the lines are summed in the order of
  // document, quantity and line, as a lookup by the key sums them. A line without a key matches no
  // object. The objects go in by kind, then by object (as the period's index of the batch map
  // gives them), then in the order of their table.
  const std::string sums =
      "SELECT x.*, sum(x.fIn) OVER w AS fFin, sum(x.fQua) OVER w AS fToDate FROM (";
  const std::string window =
      ") x WINDOW w AS (PARTITION BY x.k1, x.k2 ORDER BY x.iDoc, x.fQua, x.iLine "
      "ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)";
  // A receipt line: its document, quantity, line and quantity in the period, after the object's
  // columns (all Null).
  const std::string line =
      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, h.ID, l.iQuantity, l.AutoID, "
      "CASE WHEN date(h.dDate) >= date(:d1) THEN l.iQuantity END";
  const std::string toDate = " FROM rdrecord h JOIN rdrecords l ON l.ID = h.ID WHERE h.bRdFlag = 1 AND "
                             "date(h.dDate) <= date(:d2) AND ";
  Run(ctx,
      "INSERT INTO pl_co_temp_maincoreal (iCalPeriod, iVouchType, iRealCoId, cInvCode, cCoDeptID, iCoBomId, iCoModId, "
      "iLevel, bCurLevel, fOrderQua, bClosed, fFinQua, fRecToDate, fEnmopQua) "
      "SELECT :p, iVouchType, iRealCOID, cInvCode, cDeptID, iBomId, iModId, 1, 0, fOrderQua, bClosed, "
      "ifnull(fFin, 0), ifnull(fToDate, 0), fEnmopQua FROM (" + sums +
      "SELECT b.cMOCode COLLATE SQLSRV AS k1, b.iMOSubSN AS k2, 0 AS iVouchType, b.iRealCOID AS iOrder, b.AutoId AS iTie, b.iRealCOID, "
      "b.InvCode AS cInvCode, b.cDeptID, c.bomid AS iBomId, c.Modid AS iModId, d.Qty AS fOrderQua, "
      "ifnull(d.Status, 3) = 4 AS bClosed, "
      "(SELECT sum(e.iOnPdtAmo) FROM ca_enmop e WHERE e.iperiod = :p AND e.cPPID = CAST(b.iRealCOID AS text)) AS fEnmopQua, "
      "NULL AS iDoc, NULL AS fQua, NULL AS iLine, NULL AS fIn "
      "FROM ca_batchmap b LEFT JOIN ca_coreal c ON c.iRealCOID = b.iRealCOID "
      "LEFT JOIN mom_orderdetail d ON d.MoDId = c.Modid WHERE b.iPeriod = :p "
      "UNION ALL SELECT l.cmocode, l.imoseq, " + line + toDate +
      "h.cVouchType = '10' AND l.cmocode IS NOT NULL AND l.imoseq IS NOT NULL" + window +
      " UNION ALL " + sums +
      "SELECT o.MODetailsID AS k1, NULL AS k2, 1 AS iVouchType, o.iRealCOID AS iOrder, NULL AS iTie, o.iRealCOID, o.cInvCode, "
      "o.cDeptID, (SELECT min(bp.BomId) FROM bas_part pt JOIN bom_parent bp ON bp.ParentId = pt.PartId "
      " JOIN bom_bom bb ON bb.BomId = bp.BomId WHERE pt.InvCode = o.cInvCode AND (o.cBOMVer IS NULL OR bb.Version = o.cBOMVer)) "
      "AS iBomId, NULL AS iModId, m.iQuantity AS fOrderQua, "
      "ifnull(date(m.dCloseDate) <= date(:d2), 0) AS bClosed, NULL AS fEnmopQua, NULL AS iDoc, NULL AS fQua, "
      "NULL AS iLine, NULL AS fIn "
      "FROM pl_CO_OMCOReal o LEFT JOIN OM_MODetails m ON m.MODetailsID = o.MODetailsID WHERE o.iPeriod = :p "
      "UNION ALL SELECT l.iOMoDID, NULL, " + line + toDate + "l.iOMoDID IS NOT NULL" + window +
      ") WHERE iLine IS NULL ORDER BY iVouchType, iOrder, iTie",
      b);
  ApplyOutput(ctx, "1 = 1", std::string("ifnull(") + kStoredCalDifOnClosed + ", 0) = 1",
                      "(SELECT ifnull(max(iPeriod), 0) FROM pl_CO_CalResult WHERE iPeriod < :p)", b);
  WriteFinishedQuantities(ctx, b);
}

void FillCurLevelMainCoreal(db::ProcedureContext& ctx) {
  Run(ctx, "UPDATE pl_co_temp_maincoreal SET bCurLevel = CASE WHEN iLevel = :l THEN 1 ELSE 0 END",
      {{":l", ctx.Param("iLevel")}});
}

void CalOutput(db::ProcedureContext& ctx) {
  const Binds b{{":last", ctx.Param("iLastPeriod")},
                {":closed", com::Variant(static_cast<int32_t>(ctx.Param("bCalDifOnClosed").ToBool() ? 1 : 0))}};
  ApplyOutput(ctx, "bCurLevel = 1", ":closed = 1", ":last", b);
}

void CollectMabsw(db::ProcedureContext& ctx) {
  Run(ctx, "DELETE FROM pl_co_temp_mabsw", {});
  Run(ctx,
      "INSERT INTO pl_co_temp_mabsw (iVouchType, iRealCoId, cInvCode, fQua, fMoney) "
      "SELECT 0, iRealCOID, cInvCode, sum(ifnull(iQua, 0)), " + MoneySum("ifnull(iMoney, 0)") + " FROM ca_mabsw WHERE iPeriod = :p "
      "GROUP BY iRealCOID, cInvCode "
      "UNION ALL SELECT 1, iRealCOID, cInvCode, sum(ifnull(iOutQua, 0)), " + MoneySum("ifnull(iOutMoney, 0)") + " FROM pl_CO_OmBSW "
      "WHERE iPeriod = :p GROUP BY iRealCOID, cInvCode",
      {{":p", ctx.Param("iPeriod")}});
}

// The level's objects, for "(iVouchType, iRealCoId) IN".
constexpr const char* kLevelObjects =
    "(SELECT iVouchType, iRealCoId FROM pl_co_temp_maincoreal WHERE bCurLevel = 1)";

// Unit standard cost of an item in the version bound to :v.
std::string PriceIn(const std::string& version, const std::string& item) {
  return "(SELECT max(s.fInvStdCost) FROM pl_CO_InvStdPrice s WHERE s.COVersion = " + version +
         " AND s.cInvCode = " + item + ")";
}

void GatherCurUseMat(db::ProcedureContext& ctx) {
  const Binds v{{":v", ctx.Param("CoVersion")}};
  Run(ctx, std::string("DELETE FROM pl_co_temp_usemat WHERE (iVouchType, iRealCoId) IN ") + kLevelObjects, {});
  // The work table first, then each object's bill, then the bill's parts by key (CROSS JOIN keeps
  // that order): the work table has no statistics, and an engine that starts from the items and
  // probes the objects for each runs items x objects. Likewise the level's objects before their
  // issues, found by object, rather than every object's issues once per level.
  Run(ctx,
      "INSERT INTO pl_co_temp_usemat (iVouchType, iRealCoId, cInvCode, fBaseQty, fActQua, fActMoney) "
      "SELECT iVouchType, iRealCoId, cInvCode, sum(q), sum(aq), sum(am) FROM ("
      " SELECT t.iVouchType, t.iRealCoId, pt.InvCode AS cInvCode, ifnull(o.BaseQty, 0) AS q, 0 AS aq, 0 AS am "
      " FROM pl_co_temp_maincoreal t CROSS JOIN pl_CO_bom_opcomponent o ON o.bomid = t.iCoBomId AND o.COVersion = :v "
      " AND ifnull(o.ByproductFlag, 0) = 0 CROSS JOIN bas_part pt ON pt.PartId = o.ComponentId WHERE t.bCurLevel = 1 "
      " UNION ALL SELECT m.iVouchType, m.iRealCoId, m.cInvCode, 0, m.fQua, m.fMoney FROM pl_co_temp_maincoreal t "
      " CROSS JOIN pl_co_temp_mabsw m ON m.iVouchType = t.iVouchType AND m.iRealCoId = t.iRealCoId WHERE t.bCurLevel = 1"
      ") GROUP BY iVouchType, iRealCoId, cInvCode",
      v);
  Run(ctx,
      "UPDATE pl_co_temp_usemat SET fPrice = ifnull(" + PriceIn(":v", "pl_co_temp_usemat.cInvCode") + ", 0), "
      "fStdQua = fBaseQty * (SELECT t.fBaseQua FROM pl_co_temp_maincoreal t WHERE t.iVouchType = pl_co_temp_usemat.iVouchType "
      " AND t.iRealCoId = pl_co_temp_usemat.iRealCoId), "
      "fEndQua = fBaseQty * (SELECT t.fOnLineQua FROM pl_co_temp_maincoreal t WHERE t.iVouchType = pl_co_temp_usemat.iVouchType "
      " AND t.iRealCoId = pl_co_temp_usemat.iRealCoId) "
      "WHERE (iVouchType, iRealCoId) IN " + kLevelObjects,
      v);
}

// The outsourced objects of the level (rule in the header): an order line's history is that of
// every outsourced object of the line, since each period's object of a line has its own id.
void OutsourcedMaterialInProcess(db::ProcedureContext& ctx) {
  const std::string line = "(SELECT o.MODetailsID FROM pl_CO_OMCOReal o WHERE o.iRealCOID = pl_co_temp_usemat.iRealCoId)";
  Run(ctx,
      "UPDATE pl_co_temp_usemat SET fLastQua = ifnull((SELECT sum(CASE WHEN h.iPeriod = 0 THEN ifnull(l.stdQuanES, 0) "
      "ELSE ifnull(l.stdQuanED, 0) END) FROM pl_CO_CalResult h JOIN pl_CO_CalResults l ON l.ID = h.ID "
      "JOIN pl_CO_OMCOReal o ON o.iRealCOID = h.iRealCOID WHERE h.Vouchtype = 1 AND o.MODetailsID = " + line +
          " AND l.cInvCode = pl_co_temp_usemat.cInvCode AND h.iPeriod = (SELECT max(h2.iPeriod) FROM pl_CO_CalResult h2 "
          " JOIN pl_CO_OMCOReal o2 ON o2.iRealCOID = h2.iRealCOID WHERE h2.Vouchtype = 1 AND o2.MODetailsID = o.MODetailsID "
          " AND h2.iPeriod < (SELECT max(iCalPeriod) FROM pl_co_temp_maincoreal))), 0) "
          "WHERE iVouchType = 1 AND (iVouchType, iRealCoId) IN " + std::string(kLevelObjects),
      {});
  // Left at the contractor's: what was there and was sent, less what the receipts used at standard,
  // while the line is open; nothing once it is received in full or closed.
  const std::string left =
      "CASE WHEN t.bClosed = 0 AND t.fRecToDate < ifnull(t.fOrderQua, 0) "
      "THEN max(0, pl_co_temp_usemat.fLastQua + pl_co_temp_usemat.fActQua - pl_co_temp_usemat.fBaseQty * t.fFinQua) "
      "ELSE 0 END";
  Run(ctx,
      "UPDATE pl_co_temp_usemat SET fEndQua = " + left + ", fStdQua = pl_co_temp_usemat.fBaseQty * t.fFinQua + " + left +
          " - pl_co_temp_usemat.fLastQua FROM pl_co_temp_maincoreal t WHERE t.bCurLevel = 1 AND t.iVouchType = 1 "
          "AND pl_co_temp_usemat.iVouchType = 1 AND pl_co_temp_usemat.iRealCoId = t.iRealCoId",
      {});
}

void MoveLastUseMat(db::ProcedureContext& ctx) {
  const Binds b{{":v", ctx.Param("CoVersion")}, {":old", ctx.Param("OldCoVersion")}};
  // The object's latest lines before the period being calculated.
  const std::string last =
      "SELECT h.Vouchtype AS iVouchType, h.iRealCOID AS iRealCoId, l.cInvCode, "
      "sum(CASE WHEN h.iPeriod = 0 THEN ifnull(l.stdQuanES, 0) ELSE ifnull(l.stdQuanED, 0) END) AS q "
      "FROM pl_CO_CalResult h JOIN pl_CO_CalResults l ON l.ID = h.ID "
      "JOIN pl_co_temp_maincoreal t ON t.bCurLevel = 1 AND t.iVouchType = h.Vouchtype AND t.iRealCoId = h.iRealCOID "
      "WHERE h.iPeriod = (SELECT max(h2.iPeriod) FROM pl_CO_CalResult h2 WHERE h2.Vouchtype = h.Vouchtype "
      " AND h2.iRealCOID = h.iRealCOID AND h2.iPeriod < t.iCalPeriod) "
      "GROUP BY h.Vouchtype, h.iRealCOID, l.cInvCode";
  Run(ctx,
      "INSERT INTO pl_co_temp_usemat (iVouchType, iRealCoId, cInvCode, fPrice) "
      "SELECT x.iVouchType, x.iRealCoId, x.cInvCode, ifnull(" + PriceIn(":v", "x.cInvCode") + ", 0) FROM (" + last +
          ") x WHERE NOT EXISTS (SELECT 1 FROM pl_co_temp_usemat u WHERE u.iVouchType = x.iVouchType "
          "AND u.iRealCoId = x.iRealCoId AND u.cInvCode = x.cInvCode)",
      b);
  Run(ctx,
      "UPDATE pl_co_temp_usemat SET fLastQua = ifnull((SELECT x.q FROM (" + last +
          ") x WHERE x.iVouchType = pl_co_temp_usemat.iVouchType AND x.iRealCoId = pl_co_temp_usemat.iRealCoId "
          "AND x.cInvCode = pl_co_temp_usemat.cInvCode), 0) WHERE (iVouchType, iRealCoId) IN " +
          kLevelObjects,
      b);
  OutsourcedMaterialInProcess(ctx);
  Run(ctx,
      "UPDATE pl_co_temp_usemat SET fVerDif = CASE WHEN ifnull(:old, '') = '' OR :old = :v THEN 0 "
      "ELSE tsql_round(fLastQua * (fPrice - ifnull(" + PriceIn(":old", "pl_co_temp_usemat.cInvCode") + ", fPrice)), 2) END "
      "WHERE (iVouchType, iRealCoId) IN " + kLevelObjects,
      b);
}

void CalMatDif(db::ProcedureContext& ctx) {
  const Binds b{{":opt", com::Variant(static_cast<int32_t>(ctx.Param("iCyFtMethod").ToBool() ? 1 : 0))}};
  Run(ctx,
      "UPDATE pl_co_temp_usemat SET fQuanDif = tsql_round((fActQua - fStdQua) * fPrice, 2), "
      "fPrcDif = tsql_round(fActMoney - fActQua * fPrice + CASE WHEN :opt = 1 THEN fActQua * fPrice * "
      "ifnull((SELECT d.fRate FROM pl_co_invdif d WHERE d.iPeriod = (SELECT max(iCalPeriod) FROM pl_co_temp_maincoreal) "
      " AND d.cInvCode = pl_co_temp_usemat.cInvCode), 0) ELSE 0 END, 2) "
      "WHERE (iVouchType, iRealCoId) IN " + std::string(kLevelObjects),
      b);
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, iVouchType, iRealCOID, cDeptID) "
      "SELECT 1019, t.cInvCode, t.iVouchType, t.iRealCoId, t.cCoDeptID FROM pl_co_temp_maincoreal t WHERE t.bCurLevel = 1 "
      "AND EXISTS (SELECT 1 FROM pl_co_temp_usemat u WHERE u.iVouchType = t.iVouchType AND u.iRealCoId = t.iRealCoId "
      "AND round(u.fActQua - u.fStdQua, 6) > 0) ORDER BY t.iVouchType, t.iRealCoId",
      {});
}

void SiStCcCostRate(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iperiod")}, {":v", ctx.Param("COVersion")}, {":m", ctx.Param("MoneyDec")}};
  Run(ctx, "DELETE FROM pl_co_temp_feerealcost", {});
  Run(ctx,
      "INSERT INTO pl_co_temp_feerealcost (cDeptID, cAmoID, iVouchType, iRealCoId, fStdCost, fRlCost) "
      "SELECT t.cCoDeptID, ifnull((SELECT min(r.cAmoId) FROM pl_CO_CcCostRate r WHERE r.iPeriod = :p "
      " AND r.cDeptId = t.cCoDeptID AND CAST(r.cAmoId AS integer) = CAST(a.cAmoID AS integer)), a.cAmoID), "
      "t.iVouchType, t.iRealCoId, tsql_round(t.fBaseQua * a.fStdCostB, :m), 0 "
      "FROM pl_co_temp_maincoreal t JOIN pl_CO_bom_AmoCosts a ON a.bomid = t.iCoBomId AND a.COVersion = :v "
      "WHERE t.iVouchType = 0 AND ifnull(a.cAmoID, '') <> '-1'",
      b);
  // The standards summed once per centre and item: a sum for each centre's row would read every
  // object's standards once per centre.
  Run(ctx, "UPDATE pl_CO_CcCostRate SET fRate = 0 WHERE iPeriod = :p", b);
  Run(ctx,
      "UPDATE pl_CO_CcCostRate SET fRate = ifnull(CASE WHEN s.fStd <> 0 THEN pl_CO_CcCostRate.fRlCost * 1.0 / s.fStd END, 0) "
      "FROM (SELECT cDeptID, CAST(cAmoID AS integer) AS iAmo, sum(fStdCost) AS fStd FROM pl_co_temp_feerealcost "
      " GROUP BY cDeptID, CAST(cAmoID AS integer)) s "
      "WHERE pl_CO_CcCostRate.iPeriod = :p AND s.cDeptID = pl_CO_CcCostRate.cDeptId "
      "AND s.iAmo = CAST(pl_CO_CcCostRate.cAmoId AS integer)",
      b);
}

void CalFeeRealCost(db::ProcedureContext& ctx) {
  Run(ctx,
      "UPDATE pl_co_temp_feerealcost SET fRlCost = tsql_round(fStdCost * ifnull((SELECT max(r.fRate) FROM pl_CO_CcCostRate r "
      "WHERE r.iPeriod = :p AND r.cDeptId = pl_co_temp_feerealcost.cDeptID "
      "AND CAST(r.cAmoId AS integer) = CAST(pl_co_temp_feerealcost.cAmoID AS integer)), 0), 2)",
      {{":p", ctx.Param("iPeriod")}});
}

void HandleFeeRealCostWeicha(db::ProcedureContext& ctx) {
  Run(ctx,
      "UPDATE pl_co_temp_feerealcost SET fRlCost = tsql_round(fRlCost + :w, 2) WHERE rowid = ("
      "SELECT rowid FROM pl_co_temp_feerealcost WHERE cDeptID = :d AND CAST(cAmoID AS integer) = :a "
      "ORDER BY abs(fRlCost) DESC, iVouchType, iRealCoId LIMIT 1)",
      {{":d", ctx.Param("cDeptId")}, {":a", ctx.Param("cAmoId")}, {":w", ctx.Param("fWeicha")}});
}

void CalFeeDif(db::ProcedureContext& ctx) {
  Run(ctx,
      "UPDATE pl_co_temp_feerealcost SET fPriceDif = tsql_round(fRlCost - fStdCost, 2) "
      "WHERE (iVouchType, iRealCoId) IN " + std::string(kLevelObjects),
      {});
}

void CalOmJustDif(db::ProcedureContext& ctx) {
  Run(ctx, "DELETE FROM pl_co_temp_omdif", {});
  Run(ctx,
      "INSERT INTO pl_co_temp_omdif (iRealCoId, fRecQua, fOmPrice, fStdFee, fRelFee, fDif) "
      "SELECT t.iRealCoId, t.fFinQua, ifnull(s.fOmCostB, 0), tsql_round(t.fFinQua * ifnull(s.fOmCostB, 0), 2), "
      "ifnull(c.fRelCost, 0), tsql_round(ifnull(c.fRelCost, 0) - t.fFinQua * ifnull(s.fOmCostB, 0), 2) "
      "FROM pl_co_temp_maincoreal t "
      "LEFT JOIN (SELECT iRealCOID, " + MoneySum("ifnull(fRelCost, 0)") + " AS fRelCost FROM pl_CO_OmCost WHERE iPeriod = :p "
      " GROUP BY iRealCOID) c ON c.iRealCOID = t.iRealCoId "
      "LEFT JOIN (SELECT cInvCode, max(fOmCostB) AS fOmCostB FROM pl_CO_InvStdPrice "
      " WHERE COVersion = (SELECT sVersion FROM pl_CO_CalOption WHERE iPeriod = :p) GROUP BY cInvCode) s "
      " ON s.cInvCode = t.cInvCode "
      "WHERE t.iVouchType = 1",
      {{":p", ctx.Param("iPeriod")}});
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, iVouchType, iRealCOID, cDeptID, cMemo) "
      "SELECT 1023, t.cInvCode, 1, t.iRealCoId, t.cCoDeptID, CAST(d.fDif AS text) FROM pl_co_temp_omdif d "
      "JOIN pl_co_temp_maincoreal t ON t.iVouchType = 1 AND t.iRealCoId = d.iRealCoId WHERE d.fDif <> 0 "
      "ORDER BY d.iRealCoId",
      {});
}

void WriteWorkInProcess(db::ProcedureContext& ctx);

void SumToCalResult(db::ProcedureContext& ctx) {
  const std::string heads = "(SELECT h.ID FROM pl_CO_CalResult h JOIN pl_co_temp_maincoreal t ON t.bCurLevel = 1 "
                            "AND h.iPeriod = t.iCalPeriod AND h.Vouchtype = t.iVouchType AND h.iRealCOID = t.iRealCoId)";
  Run(ctx, "DELETE FROM pl_CO_CalResults WHERE ID IN " + heads, {});
  Run(ctx, "DELETE FROM pl_CO_CalResultCost WHERE ID IN " + heads, {});
  Run(ctx, "DELETE FROM pl_CO_CalResult WHERE ID IN " + heads, {});
  Run(ctx,
      "INSERT INTO pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, Modid, bomid, OnLineQuan) "
      "SELECT iCalPeriod, iVouchType, iRealCoId, cCoDeptID, iCoModId, iCoBomId, fOnLineQua FROM pl_co_temp_maincoreal "
      "WHERE bCurLevel = 1 ORDER BY iVouchType, iRealCoId",
      {});
  const std::string head = "JOIN pl_co_temp_maincoreal t ON t.bCurLevel = 1 AND t.iVouchType = x.iVouchType AND t.iRealCoId = x.iRealCoId "
                           "JOIN pl_CO_CalResult h ON h.iPeriod = t.iCalPeriod AND h.Vouchtype = t.iVouchType AND h.iRealCOID = t.iRealCoId";
  Run(ctx,
      "INSERT INTO pl_CO_CalResults (ID, iPeriod, cInvCode, stdQuanES, stdQuanED, StdCostE, QuanDifE, quanDifLE, prcDifE, fVerDifE) "
      "SELECT h.ID, h.iPeriod, x.cInvCode, x.fStdQua, x.fEndQua, tsql_round(x.fStdQua * x.fPrice, 2), x.fQuanDif, 0, x.fPrcDif, "
      "x.fVerDif FROM pl_co_temp_usemat x " + head + " ORDER BY h.ID, x.cInvCode",
      {});
  Run(ctx,
      "INSERT INTO pl_CO_CalResultCost (ID, iPeriod, cAmoID, fStdCostE, fPriceDifE, fQuanDifE, iAttribute, Modid) "
      "SELECT h.ID, h.iPeriod, x.cAmoID, x.fStdCost, x.fPriceDif, 0, "
      "(SELECT CAST(min(c.iAttribute) AS text) FROM CA_CostCD c WHERE c.cDeptID = x.cDeptID "
      " AND CAST(c.cAmoID AS integer) = CAST(x.cAmoID AS integer) AND ifnull(c.cAmoType, '') <> '1'), h.Modid "
      "FROM pl_co_temp_feerealcost x " + head +
          " UNION ALL SELECT h.ID, h.iPeriod, '-1', x.fStdFee, x.fDif, 0, NULL, h.Modid FROM "
          "(SELECT 1 AS iVouchType, iRealCoId, fStdFee, fDif FROM pl_co_temp_omdif) x " + head,
      {});
  // A head is the sum of its lines: material from the material lines, labour (item 0), fixed (1)
  // and variable (0) overhead and the outsourcing fee ('-1') from the expense lines. Each head's
  // lines are summed in one pass, in the order of their head's index as a look-up per head would
  // read them, so that the sums of floats come out the same to the last bit.
  auto material = [](const char* column) { return std::string("sum(l.") + column + ")"; };
  auto cost = [](const char* column, const char* which) {
    return std::string("sum(CASE WHEN ") + which + " THEN c." + column + " END)";
  };
  const char* labour = "c.cAmoID <> '-1' AND CAST(c.cAmoID AS integer) = 0";
  const char* fixed = "c.cAmoID <> '-1' AND CAST(c.cAmoID AS integer) <> 0 AND c.iAttribute = '1'";
  const char* variable = "c.cAmoID <> '-1' AND CAST(c.cAmoID AS integer) <> 0 AND ifnull(c.iAttribute, '0') <> '1'";
  const char* fee = "c.cAmoID = '-1'";
  const std::vector<std::pair<const char*, std::string>> materialSums = {
      {"fInvStdCostE", material("StdCostE")}, {"fInvQuanDifE", material("QuanDifE")},
      {"fInvPriceDifE", material("prcDifE")}, {"fInvVerDifE", material("fVerDifE")}};
  const std::vector<std::pair<const char*, std::string>> costSums = {
      {"fLaborStdCostE", cost("fStdCostE", labour)},     {"fLaborPriceDifE", cost("fPriceDifE", labour)},
      {"fLaborQuanDifE", cost("fQuanDifE", labour)},     {"fManuFixStdCostE", cost("fStdCostE", fixed)},
      {"fManuFixPriceDifE", cost("fPriceDifE", fixed)},  {"fManuFixQuanDifE", cost("fQuanDifE", fixed)},
      {"fManuVarStdCostE", cost("fStdCostE", variable)}, {"fManuVarPriceDifE", cost("fPriceDifE", variable)},
      {"fManuVarQuanDifE", cost("fQuanDifE", variable)}, {"fOmCostE", cost("fStdCostE", fee)},
      {"fOmCostDifE", cost("fPriceDifE", fee)}};
  // Each head's column takes its sum (0 without a line): the sums of the lines of either kind.
  std::string set, columns, materialSelect, costSelect;
  for (const auto& [sums, select] : {std::pair{&materialSums, &materialSelect}, std::pair{&costSums, &costSelect}})
    for (const auto& [column, sum] : *sums) {
      set += std::string(set.empty() ? "" : ", ") + column + " = ifnull(x." + column + ", 0)";
      columns += std::string(", ") + column;
      *select += ", " + sum + " AS " + column;
    }
  Run(ctx,
      "UPDATE pl_CO_CalResult SET " + set + " FROM (SELECT h.ID" + columns + " FROM " + heads + " h "
          "LEFT JOIN (SELECT l.ID" + materialSelect + " FROM pl_CO_CalResults l WHERE l.ID IN " + heads +
          " GROUP BY l.ID) m ON m.ID = h.ID "
          "LEFT JOIN (SELECT c.ID" + costSelect + " FROM pl_CO_CalResultCost c WHERE c.ID IN " + heads +
          " GROUP BY c.ID) c ON c.ID = h.ID) x WHERE pl_CO_CalResult.ID = x.ID",
      {});
  WriteWorkInProcess(ctx);
}

// The closing work in process of the level's production objects (rule in the header). The objects
// and their amounts are worked out once into work tables of the session (no declared type, so that
// each value stays as computed), which the statements that replace the rows read.
void WriteWorkInProcess(db::ProcedureContext& ctx) {
  Run(ctx,
      "CREATE TEMP TABLE IF NOT EXISTS wip_object (iPeriod, iRealCoId, cppid, cCoDeptID, iCoBomId, fOnLineQua, fFinQua, "
      "fOrderQua, cbatch);"
      "CREATE TEMP TABLE IF NOT EXISTS wip_amount (iPeriod, cppid, cbatch, fOrderQua, fFinQua, fOnLineQua, cAmotype, "
      "cAmoID, fUnit);"
      "DELETE FROM wip_object; DELETE FROM wip_amount",
      {});
  Run(ctx,
      "INSERT INTO wip_object SELECT t.iCalPeriod, t.iRealCoId, CAST(t.iRealCoId AS text), t.cCoDeptID, t.iCoBomId, "
      "t.fOnLineQua, t.fFinQua, ifnull(t.fOrderQua, 0), "
      "ifnull((SELECT min(ifnull(m.cbatch, '')) FROM ca_batchmap m WHERE m.iPeriod = t.iCalPeriod "
      " AND m.iRealCOID = t.iRealCoId), '') "
      "FROM pl_co_temp_maincoreal t WHERE t.bCurLevel = 1 AND t.iVouchType = 0 "
      "AND t.iCalPeriod > (SELECT ifnull(max(iperiod), 0) FROM gl_mend WHERE bflag_ca = 1)",
      {});
  Run(ctx,
      "UPDATE CA_AmoCt SET ionptotalamo = 0, OnpRation = 0 FROM wip_object o "
      "WHERE CA_AmoCt.iperiod = o.iPeriod AND CA_AmoCt.cppid = o.cppid",
      {});
  Run(ctx, "DELETE FROM CA_enmom WHERE (iperiod, cPPID) IN (SELECT o.iPeriod, o.cppid FROM wip_object o)", {});
  // Labour (item 0) as kind '1' without an item, each overhead as kind '3' with its item: the
  // own-level standard of the item for each unit in process.
  Run(ctx,
      "INSERT INTO wip_amount SELECT o.iPeriod, o.cppid, o.cbatch, o.fOrderQua, o.fFinQua, o.fOnLineQua, "
      "CASE WHEN CAST(a.cAmoID AS integer) = 0 THEN '1' ELSE '3' END, "
      "CASE WHEN CAST(a.cAmoID AS integer) = 0 THEN '' ELSE a.cAmoID END, "
      "sum(ifnull(a.fStdCostB, 0)) FROM wip_object o "
      "JOIN pl_CO_bom_AmoCosts a ON a.bomid = o.iCoBomId AND a.COVersion = (SELECT sVersion FROM pl_CO_CalOption "
      " WHERE iPeriod = o.iPeriod) WHERE ifnull(a.cAmoID, '') <> '-1' "
      "GROUP BY o.iPeriod, o.cppid, o.cbatch, CAST(a.cAmoID AS integer)",
      {});
  Run(ctx,
      "UPDATE CA_AmoCt SET ionptotalamo = tsql_round(x.fOnLineQua * x.fUnit, 2), "
      "itotalamo = tsql_round((x.fFinQua + x.fOnLineQua) * x.fUnit, 2), ifinpdtunitamo = x.fUnit, "
      "OnpRation = CASE WHEN x.fFinQua + x.fOnLineQua <> 0 THEN x.fOnLineQua / (x.fFinQua + x.fOnLineQua) ELSE 0 END "
      "FROM wip_amount x WHERE CA_AmoCt.iperiod = x.iPeriod AND CA_AmoCt.cppid = x.cppid "
      "AND ifnull(CA_AmoCt.cbatch, '') COLLATE SQLSRV = x.cbatch AND CA_AmoCt.cAmotype = x.cAmotype "
      "AND CAST(ifnull(CA_AmoCt.cAmoID, '0') AS integer) = CAST(CASE WHEN x.cAmoID = '' THEN '0' ELSE x.cAmoID END AS integer)",
      {});
  Run(ctx,
      "INSERT INTO CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, iQua, ifinqua, itotalamo, ionptotalamo, "
      "ifinpdtunitamo, OnpRation) SELECT x.iPeriod, x.cppid, x.cbatch, x.cAmotype, x.cAmoID, x.fOrderQua, x.fFinQua, "
      "tsql_round((x.fFinQua + x.fOnLineQua) * x.fUnit, 2), tsql_round(x.fOnLineQua * x.fUnit, 2), x.fUnit, "
      "CASE WHEN x.fFinQua + x.fOnLineQua <> 0 THEN x.fOnLineQua / (x.fFinQua + x.fOnLineQua) ELSE 0 END FROM wip_amount"
      " x WHERE x.fOnLineQua <> 0 AND NOT EXISTS (SELECT 1 FROM CA_AmoCt c WHERE c.iperiod = x.iPeriod "
      "AND c.cppid = x.cppid AND ifnull(c.cbatch, '') COLLATE SQLSRV = x.cbatch AND c.cAmotype = x.cAmotype "
      "AND CAST(ifnull(c.cAmoID, '0') AS integer) = CAST(CASE WHEN x.cAmoID = '' THEN '0' ELSE x.cAmoID END AS integer)) "
      "ORDER BY x.cppid, x.cAmotype, x.cAmoID",
      {});
  Run(ctx,
      "INSERT INTO CA_enmom (iperiod, cPPID, cDeptID, cBatch, cMatID, cUnit, iRdCode, irestqua, iprice) "
      "SELECT o.iPeriod, o.cppid, o.cCoDeptID, o.cbatch, u.cInvCode, (SELECT i.cComUnitCode FROM inventory i "
      " WHERE i.cInvCode = u.cInvCode), '0', u.fEndQua, u.fPrice FROM wip_object o JOIN pl_co_temp_usemat u "
      " ON u.iVouchType = 0 AND u.iRealCoId = o.iRealCoId WHERE u.fEndQua <> 0 ORDER BY o.iRealCoId, u.cInvCode",
      {});
}

using dbcalc::Param;

const bool kCalcMonthRegistered = [] {
  using db::adBoolean;
  using db::adDate;
  using db::adDouble;
  using db::adInteger;
  using db::adSmallInt;
  using db::adVarChar;
  db::RegisterProcedure("Sp_CO_ClearCalData", {Param("iPeriod", adInteger)}, ClearCalData);
  db::RegisterProcedure("Sp_CO_SumInventoryNum", {Param("iPeriod", adInteger)}, SumInventoryNum);
  db::RegisterProcedure("Sp_CO_CalPrepare",
                        {Param("iPeriod", adInteger), Param("dMinDate", adDate), Param("dMaxDate", adDate),
                         Param("COVersion", adVarChar, 20)},
                        CalPrepare);
  db::RegisterProcedure("Sp_CO_CollectMabsw", {Param("iPeriod", adInteger)}, CollectMabsw);
  db::RegisterProcedure("Sp_CO_CheckOutInQty", {Param("iPeriod", adInteger), Param("iQtyDigit", adSmallInt)},
                        CheckOutInQty);
  db::RegisterProcedure("Sp_CO_GetInStockRdCode", {}, GetInStockRdCode);
  db::RegisterProcedure("Sp_CO_SiStCcCostRate",
                        {Param("BeginDate", adVarChar, 10), Param("EndDate", adVarChar, 10), Param("iperiod", adInteger),
                         Param("COVersion", adVarChar, 20), Param("QuanDec", adInteger), Param("PriceDec", adInteger),
                         Param("MoneyDec", adInteger)},
                        SiStCcCostRate);
  db::RegisterProcedure("Sp_CO_CalFeeRealCost", {Param("iPeriod", adInteger)}, CalFeeRealCost);
  db::RegisterProcedure("Sp_CO_HandleFeeRealCostWeicha",
                        {Param("cDeptId", adVarChar, 20), Param("cAmoId", adInteger), Param("fWeicha", adDouble)},
                        HandleFeeRealCostWeicha);
  db::RegisterProcedure("Sp_Co_CalOmJustDif", {Param("iPeriod", adInteger), Param("iCyFtmethod", adInteger)},
                        CalOmJustDif);
  db::RegisterProcedure("Sp_CO_FillCurLevelMainCoreal", {Param("iLevel", adInteger)}, FillCurLevelMainCoreal);
  db::RegisterProcedure("Sp_CO_CalOutput",
                        {Param("iPeriod", adInteger), Param("iLastPeriod", adInteger), Param("COVersion", adVarChar, 20),
                         Param("bCalDifOnClosed", adBoolean)},
                        CalOutput);
  db::RegisterProcedure("Sp_CO_GatherCurUseMat",
                        {Param("iPeriod", adInteger), Param("CoVersion", adVarChar, 20), Param("iCyFtMethod", adBoolean),
                         Param("bCalDifOnClosed", adBoolean)},
                        GatherCurUseMat);
  const std::vector<db::ProcedureParameter> levelStep{Param("iPeriod", adInteger), Param("CoVersion", adVarChar, 20),
                                                      Param("OldCoVersion", adVarChar, 20),
                                                      Param("iCyFtMethod", adBoolean), Param("bCalDifOnClosed", adBoolean)};
  db::RegisterProcedure("Sp_CO_MoveLastUseMat", levelStep, MoveLastUseMat);
  db::RegisterProcedure("Sp_CO_CalMatDif", levelStep, CalMatDif);
  db::RegisterProcedure("Sp_CO_CalFeeDif", levelStep, CalFeeDif);
  db::RegisterProcedure("Sp_CO_SumToCalResult", {}, SumToCalResult);
  return true;
}();

}  // namespace
