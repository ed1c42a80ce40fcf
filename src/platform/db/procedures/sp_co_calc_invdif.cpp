// The monthly calculation's steps of variance allocation (option ICYFTMethod): the variances of
// the inventory are carried per item (pl_co_invdif) and per item and warehouse
// (pl_co_invdif_details), laid on what leaves the stock at one rate per item, and rolled up the bill
// of materials level by level.
//
//   Cap_CostBom (@iPeriod, @iOption): ca_costbom_inv holds the items of the period's cost objects
//     and all their components in the period's version, at their level: an item without a bill 0,
//     a made item one above its deepest component. A bill that contains itself fails the step.
//   Sp_CO_MoveInvDif (@iPrePeriod, @iCurPeriod, @iCyFtMethod): the opening of every item with stock
//     or variance: quantity = what inventory accounting received less issued before the period,
//     standard = quantity x unit standard cost of the period's version, variance = the closing
//     variance of @iPrePeriod (period 0: the opening variances of pl_CO_InvPriceDif).
//   Sp_CO_MoveInvDif_Details (same): the opening per warehouse: quantity as above by warehouse,
//     variance the previous closing per warehouse (none in the first period).
//   Sp_CO_InitWareHouseQcDif (@iPeriod): an item's opening variance that its warehouses do not
//     carry yet is spread over them by opening quantity, to 2 decimals, the rest on the largest.
//   Sp_CO_CalPurchasePriceDifRate (@iPeriod, @dBeginDate, @dEndDate): purchase receipts between the
//     dates at standard (iAInPrice) and their variance (iDebitDifCost) per item; rate =
//     (opening variance + received variance) / (opening standard + received standard).
//   Sp_CO_CalPurchasePriceDifRate_Details (same): the purchases per item and warehouse.
//   Sp_CO_CalInStockDif (@iPeriod, @iLevel): for the made items of the level: received at standard
//     = completed quantity x unit standard cost, received variance = the whole variance of their
//     cost objects' results of the period; then the rate of every item of the level as above.
//   Sp_CO_HandleOrtherOutMat (@iPeriod): the share of the other issues (neither production, nor
//     outsourcing, nor sales) = issued at standard x rate, per document line; the shares of the
//     production issues per item (what the material variances took); both into pl_co_invdif.
//   Sp_CO_SaCostCal_Details (as Sp_CO_SaCostCal): each sales line's share = its standard cost x rate.
//   Sp_CO_CalJCDifDetails (@iPeriod, @CoVersion): closing quantity from inventory accounting up to
//     the period; closing variance = opening + received - the shares of production, other issues
//     and sales; per warehouse spread by closing quantity.
// Shares are rounded to 2 decimals each. Money is held as whole numbers where it has no fraction, so
// every division is made in floating point.
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/calc_common.h"
#include "platform/db/types.h"

namespace {

using dbcalc::Binds;
using dbcalc::MoneySum;
using dbcalc::Run;

constexpr const char* kPeriodVersion = "(SELECT sVersion FROM pl_CO_CalOption WHERE iPeriod = :p)";

// Parent and component items of the bills of the period's version.
constexpr const char* kEdges =
    "SELECT pp.InvCode AS parent, pc.InvCode AS comp FROM pl_CO_bom_opcomponent o "
    "JOIN pl_CO_Bom_Parent bp ON bp.bomid = o.bomid AND bp.CoVersion = o.COVersion "
    "JOIN bas_part pp ON pp.PartId = bp.ParentId JOIN bas_part pc ON pc.PartId = o.ComponentId "
    "WHERE o.COVersion = (SELECT sVersion FROM pl_CO_CalOption WHERE iPeriod = :p)";

void CostBom(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}};
  // The edges once, by parent and by component: the levels below walk them both ways.
  Run(ctx,
      "CREATE TEMP TABLE IF NOT EXISTS costbom_edge (parent nvarchar(20) COLLATE SQLSRV, comp nvarchar(20) COLLATE SQLSRV);"
      "CREATE INDEX IF NOT EXISTS temp.costbom_edge_parent ON costbom_edge (parent, comp);"
      "CREATE INDEX IF NOT EXISTS temp.costbom_edge_comp ON costbom_edge (comp, parent);"
      "DELETE FROM costbom_edge",
      {});
  Run(ctx, std::string("INSERT INTO costbom_edge (parent, comp) ") + kEdges, b);
  Run(ctx, "DELETE FROM ca_costbom_inv", {});
  Run(ctx,
      "INSERT INTO ca_costbom_inv (cInvCode, iLevel) WITH RECURSIVE r(item) AS (SELECT cInvCode FROM pl_co_temp_maincoreal "
      "UNION SELECT e.comp FROM costbom_edge e JOIN r ON e.parent = r.item) SELECT item, 0 FROM r",
      {});
  const long long items = ctx.GetConnection().Run("SELECT count(*) FROM ca_costbom_inv", {}).rows.rows.at(0).at(0).ToLong();
  // Level by level from 0: whatever uses an item of the level is at least one above it, so that each
  // item ends one above its deepest component. Only the parents of the level just reached are
  // read; a level that raises nothing is the last. A bill deeper than the number of items has a
  // loop.
  const std::string raise =
      "UPDATE ca_costbom_inv SET iLevel = :next WHERE iLevel < :next AND cInvCode IN (SELECT e.parent FROM ca_costbom_inv c "
      "JOIN costbom_edge e ON e.comp = c.cInvCode WHERE c.iLevel = :level)";
  for (long long level = 0;; ++level) {
    if (level > items) com::Raise(50000, "物料清单存在循环引用，不能计算成本阶层！", "Cap_CostBom");
    const Binds at{{":level", com::Variant(static_cast<int32_t>(level))}, {":next", com::Variant(static_cast<int32_t>(level + 1))}};
    if (ctx.GetConnection().Run(raise, at).rowsAffected <= 0) break;
  }
}

void MoveInvDif(db::ProcedureContext& ctx) {
  const Binds b{{":pre", ctx.Param("iPrePeriod")}, {":p", ctx.Param("iCurPeriod")}};
  Run(ctx, "DELETE FROM pl_co_invdif WHERE iPeriod = :p", b);
  Run(ctx,
      "INSERT INTO pl_co_invdif (iPeriod, cInvCode, fOpenQua, fOpenStd, fOpenDif) "
      "SELECT :p, x.cInvCode, sum(x.q), 0, sum(x.d) FROM ("
      " SELECT cInvCode, ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0) AS q, 0 AS d FROM IA_Subsidiary WHERE iMonth < :p "
      " UNION ALL SELECT cInvCode, 0, fCloseDif FROM pl_co_invdif WHERE :pre > 0 AND iPeriod = :pre "
      " UNION ALL SELECT cInvCode, 0, ifnull(fInvPriceDifE, 0) + ifnull(fInvQuanDifE, 0) + ifnull(fLaborPriceDifE, 0) "
      "  + ifnull(fLaborQuanDifE, 0) + ifnull(fManuFixPriceDifE, 0) + ifnull(fManuFixQuanDifE, 0) "
      "  + ifnull(fManuVarPriceDifE, 0) + ifnull(fManuVarQuanDifE, 0) FROM pl_CO_InvPriceDif WHERE :pre = 0 AND iPeriod = 0"
      ") x GROUP BY x.cInvCode",
      b);
  Run(ctx,
      std::string("UPDATE pl_co_invdif SET fOpenStd = tsql_round(fOpenQua * ifnull((SELECT max(s.fInvStdCost) FROM pl_CO_InvStdPrice s "
                  "WHERE s.COVersion = ") + kPeriodVersion + " AND s.cInvCode = pl_co_invdif.cInvCode), 0), 2) WHERE iPeriod = :p",
      b);
}

void MoveInvDifDetails(db::ProcedureContext& ctx) {
  const Binds b{{":pre", ctx.Param("iPrePeriod")}, {":p", ctx.Param("iCurPeriod")}};
  Run(ctx, "DELETE FROM pl_co_invdif_details WHERE iPeriod = :p", b);
  Run(ctx,
      "INSERT INTO pl_co_invdif_details (iPeriod, cInvCode, cWhCode, fOpenQua, fOpenDif) "
      "SELECT :p, x.cInvCode, x.cWhCode, sum(x.q), sum(x.d) FROM ("
      " SELECT cInvCode, cWhCode, ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0) AS q, 0 AS d FROM IA_Subsidiary WHERE iMonth < :p "
      " UNION ALL SELECT cInvCode, cWhCode, 0, fCloseDif FROM pl_co_invdif_details WHERE :pre > 0 AND iPeriod = :pre"
      ") x GROUP BY x.cInvCode, x.cWhCode",
      b);
}

// Spreads pl_co_invdif.<source> of the items that `where` selects over their warehouses in
// pl_co_invdif_details.<target> by <weight>, to 2 decimals, the rest on the largest weight.
void Spread(db::ProcedureContext& ctx, const Binds& b, const std::string& source, const std::string& target,
            const std::string& weight, const std::string& where) {
  const std::string item = "d.iPeriod = pl_co_invdif_details.iPeriod AND d.cInvCode = pl_co_invdif_details.cInvCode";
  const std::string total = "(SELECT sum(w." + weight + ") FROM pl_co_invdif_details w WHERE w.iPeriod = pl_co_invdif_details.iPeriod "
                            "AND w.cInvCode = pl_co_invdif_details.cInvCode)";
  Run(ctx,
      "UPDATE pl_co_invdif_details SET " + target + " = ifnull((SELECT CASE WHEN " + total + " <> 0 THEN tsql_round(d." +
          source + " * pl_co_invdif_details." + weight + " * 1.0 / " + total + ", 2) ELSE 0 END FROM pl_co_invdif d WHERE " +
          item + "), 0) "
          "WHERE iPeriod = :p AND cInvCode IN (SELECT d.cInvCode FROM pl_co_invdif d WHERE d.iPeriod = :p AND " + where + ")",
      b);
  Run(ctx,
      "UPDATE pl_co_invdif_details SET " + target + " = " + target + " + (SELECT d." + source + " FROM pl_co_invdif d WHERE " +
          item + ") - (SELECT sum(w." + target + ") FROM pl_co_invdif_details w WHERE w.iPeriod = pl_co_invdif_details.iPeriod "
          "AND w.cInvCode = pl_co_invdif_details.cInvCode) "
          "WHERE iPeriod = :p AND rowid IN (SELECT (SELECT w.rowid FROM pl_co_invdif_details w WHERE w.iPeriod = :p "
          "AND w.cInvCode = d.cInvCode ORDER BY abs(w." + weight + ") DESC, w.cWhCode LIMIT 1) "
          "FROM pl_co_invdif d WHERE d.iPeriod = :p AND " + where + ")",
      b);
}

void InitWareHouseQcDif(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}};
  Spread(ctx, b, "fOpenDif", "fOpenDif", "fOpenQua",
         "d.fOpenDif <> 0 AND NOT EXISTS (SELECT 1 FROM pl_co_invdif_details w WHERE w.iPeriod = :p "
         "AND w.cInvCode = d.cInvCode AND w.fOpenDif <> 0)");
}

// (opening variance + received variance) / (opening standard + received standard) of the rows
// that `where` selects.
void Rates(db::ProcedureContext& ctx, const Binds& b, const std::string& where) {
  Run(ctx,
      "UPDATE pl_co_invdif SET fRate = CASE WHEN fOpenStd + fInStd <> 0 THEN (fOpenDif + fInDif) * 1.0 / (fOpenStd + fInStd) "
      "ELSE 0 END WHERE iPeriod = :p AND " + where,
      b);
}

const std::string kPurchases =
    "FROM IA_Subsidiary WHERE bRdFlag = 1 AND cVouType = '01' AND date(dVouDate) BETWEEN date(:d1) AND date(:d2)";

void CalPurchasePriceDifRate(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}, {":d1", ctx.Param("dBeginDate")}, {":d2", ctx.Param("dEndDate")}};
  Run(ctx,
      "INSERT INTO pl_co_invdif (iPeriod, cInvCode) SELECT DISTINCT :p, cInvCode " + kPurchases +
          " AND cInvCode NOT IN (SELECT cInvCode FROM pl_co_invdif WHERE iPeriod = :p)",
      b);
  Run(ctx,
      "UPDATE pl_co_invdif SET (fInStd, fInDif) = (SELECT ifnull(" + MoneySum("ifnull(iAInPrice, 0)") + ", 0), "
      "ifnull(" + MoneySum("ifnull(iDebitDifCost, 0)") + ", 0) " + kPurchases + " AND cInvCode = pl_co_invdif.cInvCode) WHERE iPeriod = :p",
      b);
  Rates(ctx, b, "1 = 1");
}

void CalPurchasePriceDifRateDetails(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}, {":d1", ctx.Param("dBeginDate")}, {":d2", ctx.Param("dEndDate")}};
  Run(ctx,
      "INSERT INTO pl_co_invdif_details (iPeriod, cInvCode, cWhCode) SELECT DISTINCT :p, cInvCode, cWhCode " + kPurchases +
          " AND NOT EXISTS (SELECT 1 FROM pl_co_invdif_details w WHERE w.iPeriod = :p AND w.cInvCode = IA_Subsidiary.cInvCode "
          "AND w.cWhCode = IA_Subsidiary.cWhCode)",
      b);
  Run(ctx,
      "UPDATE pl_co_invdif_details SET (fInStd, fInDif) = (SELECT ifnull(" + MoneySum("ifnull(iAInPrice, 0)") + ", 0), "
      "ifnull(" + MoneySum("ifnull(iDebitDifCost, 0)") + ", 0) " + kPurchases +
          " AND cInvCode = pl_co_invdif_details.cInvCode AND cWhCode = pl_co_invdif_details.cWhCode) WHERE iPeriod = :p",
      b);
}

void CalInStockDif(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}, {":l", ctx.Param("iLevel")}};
  const std::string made = "cInvCode IN (SELECT cInvCode FROM pl_co_temp_maincoreal WHERE iLevel = :l)";
  Run(ctx,
      "INSERT INTO pl_co_invdif (iPeriod, cInvCode) SELECT DISTINCT :p, cInvCode FROM pl_co_temp_maincoreal WHERE iLevel = :l "
      "AND cInvCode NOT IN (SELECT cInvCode FROM pl_co_invdif WHERE iPeriod = :p)",
      b);
  const std::string objects = "FROM pl_co_temp_maincoreal t JOIN pl_CO_CalResult h ON h.iPeriod = :p AND h.Vouchtype = t.iVouchType "
                              "AND h.iRealCOID = t.iRealCoId WHERE t.iLevel = :l AND t.cInvCode = pl_co_invdif.cInvCode";
  Run(ctx,
      std::string("UPDATE pl_co_invdif SET fInStd = ifnull((SELECT tsql_round(sum(t.fFinQua) * ifnull((SELECT max(s.fInvStdCost) "
                  "FROM pl_CO_InvStdPrice s WHERE s.COVersion = ") + kPeriodVersion +
          " AND s.cInvCode = pl_co_invdif.cInvCode), 0), 2) FROM pl_co_temp_maincoreal t WHERE t.iLevel = :l "
          "AND t.cInvCode = pl_co_invdif.cInvCode), 0), "
          "fInDif = ifnull((SELECT sum(h.fInvQuanDifE + h.fInvPriceDifE + h.fInvVerDifE + h.fLaborPriceDifE + h.fLaborQuanDifE "
          "+ h.fManuFixPriceDifE + h.fManuFixQuanDifE + h.fManuVarPriceDifE + h.fManuVarQuanDifE + h.fOmCostDifE) " +
          objects + "), 0) WHERE iPeriod = :p AND " + made,
      b);
  Rates(ctx, b, "cInvCode IN (SELECT cInvCode FROM ca_costbom_inv WHERE iLevel = :l)");
}

void HandleOrtherOutMat(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}};
  Run(ctx, "DELETE FROM pl_co_temp_issuedif WHERE iPeriod = :p", b);
  Run(ctx,
      "INSERT INTO pl_co_temp_issuedif (iPeriod, AutoID, cInvCode, cWhCode, cRdCode, cDepCode, fStd, fDif) "
      "SELECT :p, a.AutoID, a.cInvCode, a.cWhCode, a.cRdCode, a.cDepCode, ifnull(a.iAOutPrice, 0), "
      "tsql_round(ifnull(a.iAOutPrice, 0) * ifnull(d.fRate, 0), 2) FROM IA_Subsidiary a "
      "LEFT JOIN pl_co_invdif d ON d.iPeriod = :p AND d.cInvCode = a.cInvCode "
      "WHERE a.iMonth = :p AND a.bRdFlag = 0 AND ifnull(a.bSale, 0) = 0 AND ifnull(a.cVouType, '') <> '32' "
      "AND ifnull(a.cRdCode, '') NOT IN (SELECT cOutID FROM CA_IDMAC WHERE bType = 0) ORDER BY a.AutoID",
      b);
  Run(ctx,
      "UPDATE pl_co_invdif SET "
      "(fOtherStd, fOtherDif) = (SELECT ifnull(sum(i.fStd), 0), ifnull(sum(i.fDif), 0) FROM pl_co_temp_issuedif i "
      " WHERE i.iPeriod = :p AND i.cInvCode = pl_co_invdif.cInvCode), "
      "(fUseStd, fUseDif) = (SELECT ifnull(tsql_round(sum(u.fActQua * u.fPrice), 2), 0), "
      " ifnull(sum(tsql_round(u.fActQua * u.fPrice * pl_co_invdif.fRate, 2)), 0) FROM pl_co_temp_usemat u "
      " WHERE u.cInvCode = pl_co_invdif.cInvCode) WHERE iPeriod = :p",
      b);
}

void SaCostCalDetails(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iperiod")}, {":m", ctx.Param("MoneyDec")}};
  Run(ctx,
      "UPDATE pl_co_temp_sacost SET fDifCost = tsql_round(fStdCost * ifnull((SELECT d.fRate FROM pl_co_invdif d "
      "WHERE d.iPeriod = :p AND d.cInvCode = pl_co_temp_sacost.cInvCode), 0), :m) WHERE iPeriod = :p",
      b);
  Run(ctx,
      "UPDATE pl_co_invdif SET (fSaleStd, fSaleDif) = (SELECT ifnull(sum(s.fStdCost), 0), ifnull(sum(s.fDifCost), 0) "
      "FROM pl_co_temp_sacost s WHERE s.iPeriod = :p AND s.cInvCode = pl_co_invdif.cInvCode) WHERE iPeriod = :p",
      b);
}

void CalJCDifDetails(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}};
  Run(ctx,
      "UPDATE pl_co_invdif SET fCloseQua = ifnull((SELECT sum(ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0)) "
      "FROM IA_Subsidiary a WHERE a.iMonth <= :p AND a.cInvCode = pl_co_invdif.cInvCode), 0), "
      "fCloseDif = tsql_round(fOpenDif + fInDif - fUseDif - fOtherDif - fSaleDif, 2) WHERE iPeriod = :p",
      b);
  Run(ctx,
      "INSERT INTO pl_co_invdif_details (iPeriod, cInvCode, cWhCode) SELECT DISTINCT :p, a.cInvCode, a.cWhCode "
      "FROM IA_Subsidiary a WHERE a.iMonth <= :p AND a.cInvCode IN (SELECT cInvCode FROM pl_co_invdif WHERE iPeriod = :p) "
      "AND NOT EXISTS (SELECT 1 FROM pl_co_invdif_details w WHERE w.iPeriod = :p AND w.cInvCode = a.cInvCode "
      "AND w.cWhCode = a.cWhCode)",
      b);
  Run(ctx,
      "UPDATE pl_co_invdif_details SET fCloseQua = ifnull((SELECT sum(ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0)) "
      "FROM IA_Subsidiary a WHERE a.iMonth <= :p AND a.cInvCode = pl_co_invdif_details.cInvCode "
      "AND a.cWhCode = pl_co_invdif_details.cWhCode), 0) WHERE iPeriod = :p",
      b);
  Spread(ctx, b, "fCloseDif", "fCloseDif", "fCloseQua", "1 = 1");
}

using dbcalc::Param;

const bool kInvDifRegistered = [] {
  using db::adBoolean;
  using db::adDate;
  using db::adInteger;
  using db::adVarChar;
  db::RegisterProcedure("Cap_CostBom", {Param("iPeriod", adInteger), Param("iOption", adInteger)}, CostBom);
  const std::vector<db::ProcedureParameter> move{Param("iPrePeriod", adInteger), Param("iCurPeriod", adInteger),
                                                 Param("iCyFtMethod", adBoolean)};
  db::RegisterProcedure("Sp_CO_MoveInvDif", move, MoveInvDif);
  db::RegisterProcedure("Sp_CO_MoveInvDif_Details", move, MoveInvDifDetails);
  db::RegisterProcedure("Sp_CO_InitWareHouseQcDif", {Param("iPeriod", adInteger)}, InitWareHouseQcDif);
  const std::vector<db::ProcedureParameter> purchase{Param("iPeriod", adInteger), Param("dBeginDate", adDate),
                                                     Param("dEndDate", adDate)};
  db::RegisterProcedure("Sp_CO_CalPurchasePriceDifRate", purchase, CalPurchasePriceDifRate);
  db::RegisterProcedure("Sp_CO_CalPurchasePriceDifRate_Details", purchase, CalPurchasePriceDifRateDetails);
  db::RegisterProcedure("Sp_CO_CalInStockDif", {Param("iPeriod", adInteger), Param("iLevel", adInteger)}, CalInStockDif);
  db::RegisterProcedure("Sp_CO_HandleOrtherOutMat", {Param("iPeriod", adInteger)}, HandleOrtherOutMat);
  db::RegisterProcedure("Sp_CO_SaCostCal_Details",
                        {Param("BeginDate", adVarChar, 10), Param("EndDate", adVarChar, 10), Param("iperiod", adInteger),
                         Param("COVersion", adVarChar, 20), Param("iCyFtMethod", adInteger), Param("QuanDec", adInteger),
                         Param("PriceDec", adInteger), Param("MoneyDec", adInteger)},
                        SaCostCalDetails);
  db::RegisterProcedure("Sp_CO_CalJCDifDetails", {Param("iPeriod", adInteger), Param("CoVersion", adVarChar, 20)},
                        CalJCDifDetails);
  return true;
}();

}  // namespace
