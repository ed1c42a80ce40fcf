// The end of the monthly calculation: cost of sales at standard and the period's pending
// carry-forward voucher lines.
//
//   Sp_CO_SaCostCal (@BeginDate, @EndDate, @iperiod, @COVersion, @iCyFtMethod, @QuanDec, @PriceDec,
//     @MoneyDec): every sales invoice line dated between the two dates, its quantity (to @QuanDec
//     decimals) at the item's unit standard cost in the version (to @PriceDec) as cost of sales
//     (to @MoneyDec), into pl_co_temp_sacost.
//   Sp_Co_CheckJcCostDif: warning 1024 for an item of the running period that keeps a closing
//     variance without closing stock.
//   Sp_CO_GenSpDf (@iPeriod, @cDefaultSign): the pending lines of p in pl_CO_CA_SPDf, each with the
//     summary "<kind>(<p>期)", the voucher type @cDefaultSign (Null when empty), the period's
//     version, iJDFlag 0 and cnum = its own ID; a line whose amount rounds to 0.00 is not written.
//     A line must be one that the voucher line form lists on its kind's tab and that voucher
//     generation can take once complete (both accounts, voucher type, summary, amount other than
//     0), so each kind carries the columns its tab selects by. Accounts come from the account
//     settings: per inventory class in pl_CO_InvCCode (the row of the longest class code that
//     begins the item's class; tab '1' the variance accounts, tab '4' the production accounts of
//     production, cInvType '0', or outsourcing, '1'), per cost centre and expense item in
//     pl_CO_CA_CostCDCode (items compared as numbers, the fee item '-1' apart). An account the
//     settings do not give (no row, Null or '') stays Null for the user to complete.
//     A cost object is an own production object (cPPid its iRealCOID, cUsePPID 0, listed through
//     Caq_COReal) or an outsourced one (cUsePPID 1, through pl_CO_OMCOReal_Cur_v); the tabs of
//     these kinds filter by the name of the object's cost centre.
//       结转产品入库差异: per cost object and element of its result: material quantity and price
//         variance (cAmoID '', debit the class's tab-1 quantity or price variance account, credit
//         the tab-4 standard material account cInvCode of production or outsourcing, where the
//         material was charged), each expense item's variance (rate + efficiency; cAmoID the item; debit the tab-1
//         rate variance account of labour, fixed or variable overhead, credit the tab-4 production
//         account of that element) and the processing fee variance (cAmoID '-1', debit the fee
//         variance account, credit the fee production account). An overhead item is fixed when
//         iAttribute is '1' on its cost line. iOrder: 1 quantity, 2 price, 3 labour, 4 fixed,
//         5 variable overhead, 6 fee.
//       结转本期发生人工费用 / 结转本期发生制造费用: per cost object and expense item (labour is
//         item 0, overhead every other item but the fee) its real cost of the period, standard +
//         rate + efficiency variance of its cost line; cAmoID the item, cDeptID the object's cost
//         centre; debit the tab-4 production account of the element for the object's class and kind
//         (cLbrCode; cManFixCode for a fixed item, else cManVarCode), credit the item's account of
//         the object's cost centre.
//       结转本期发生加工费: per outsourced object its real processing fee (item '-1'); cAmoID '-1',
//         cDeptID its cost centre; debit the tab-4 fee account of outsourcing, credit the fee
//         item's account of its cost centre.
//       结转在产更新差异: per cost object the revaluation of its opening material to the version;
//         debit the class's tab-1 material update variance account, no credit.
//       结转存货更新差异: per item the cost adjustment vouchers dated in month p (base-version
//         changes), cInvCode the item, no cost object (the tab lists the period's lines whatever
//         their department); debit the class's material update variance account, credit the
//         class's tab-1 inventory account.
//       Under the option only: 结转产品出库差异 per item, the variance share of its production and
//         other issues (cInvCode the item, no cost object and no cost centre: the tab lists them
//         under its empty department; credit the class's price variance account); 结转销售成本差异
//         per sales line, its variance share (cSBVCode, iSBVSubSN, AutoId and cInvCode of the line;
//         debit the class's price variance account).
//     Departments: a side whose account is kept by department in the ledger (code.bdept = 1)
//       carries, in cbordepid (cleddepid), the department of the line's cost centre: cDeptID,
//       else its cost object's centre (ca_coreal, or pl_CO_OMCOReal when outsourced), mapped
//       through ca_costcentermap (cCostCenterCode to cDepCode; the smallest code when a centre
//       has several): dbo.CaF_LineCostCenter and dbo.CaF_CostCenterDept. A centre without a map
//       row gives no department, nor does a line without a centre; a side whose account is not
//       kept by department (or has none yet) carries none. Either way the user completes it in
//       the voucher line form, and a voucher with such an entry is refused before it is written.
//       Each centre of the new lines that has a side kept by department and maps to no
//       department is warning 1033 (cDeptID the centre).
//     Each line keeps its amount as calculated in iCalAmo as well: an amount stored over it in the
//       voucher line form differs from it, and the next calculation names what it replaces.
//     The writes are one unit: the procedure runs inside its own savepoint, so a failure leaves
//     none of the period's new lines.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/procedures.h"
#include "platform/db/procedures/calc_common.h"
#include "platform/db/procedures/costcenterdept.h"
#include "platform/db/types.h"

namespace {

using dbcalc::Binds;
using dbcalc::MoneySum;
using dbcalc::Run;

void SaCostCal(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iperiod")}, {":b", ctx.Param("BeginDate")}, {":e", ctx.Param("EndDate")},
                {":v", ctx.Param("COVersion")}, {":q", ctx.Param("QuanDec")}, {":pd", ctx.Param("PriceDec")},
                {":m", ctx.Param("MoneyDec")}};
  Run(ctx, "DELETE FROM pl_co_temp_sacost WHERE iPeriod = :p", b);
  Run(ctx,
      "INSERT INTO pl_co_temp_sacost (iPeriod, AutoId, cSBVCode, iSBVSubSN, cInvCode, cWhCode, fQua, fStdPrice, fStdCost) "
      "SELECT :p, s.AutoID, h.cSBVCode, s.iSBVSubSN, s.cInvCode, s.cWhCode, tsql_round(ifnull(s.iQuantity, 0), :q), "
      "tsql_round(ifnull(c.fInvStdCost, 0), :pd), "
      "tsql_round(tsql_round(ifnull(s.iQuantity, 0), :q) * tsql_round(ifnull(c.fInvStdCost, 0), :pd), :m) "
      "FROM SaleBillVouchs s JOIN SaleBillVouch h ON h.SBVID = s.SBVID "
      "LEFT JOIN (SELECT cInvCode, max(fInvStdCost) AS fInvStdCost FROM pl_CO_InvStdPrice WHERE COVersion = :v "
      " GROUP BY cInvCode) c ON c.cInvCode = s.cInvCode "
      "WHERE date(h.dDate) BETWEEN date(replace(:b, '/', '-')) AND date(replace(:e, '/', '-')) ORDER BY s.AutoID",
      b);
}

void CheckJcCostDif(db::ProcedureContext& ctx) {
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, cMemo) "
      "SELECT 1024, cInvCode, CAST(fCloseDif AS text) FROM pl_co_invdif WHERE iPeriod = " +
          std::string(dbcalc::kRunningPeriod) + " AND fCloseDif <> 0 AND round(fCloseQua, 6) = 0 ORDER BY cInvCode",
      {});
}

// The pl_CO_InvCCode row of tab `tab` (and production or outsourcing `kind`) for the item `item`.
std::string ClassRow(const std::string& tab, const std::string& item, const std::string& kind = "") {
  return "(SELECT r.AutoId FROM pl_CO_InvCCode r JOIN inventory inv ON inv.cInvCode = " + item +
         " WHERE r.cType = '" + tab + "' AND inv.cInvCCode LIKE r.cInvCCode || '%'" +
         (kind.empty() ? "" : " AND ifnull(r.cInvType, '0') = " + kind) +
         " ORDER BY length(r.cInvCCode) DESC LIMIT 1)";
}

// An account of the settings: an empty one is none.
std::string Account(const std::string& column) { return "nullif(" + column + ", '')"; }

// The account of the expense item `item` of the cost centre `centre` (the fee item '-1' only as
// itself: as a number it would be no other item).
std::string CentreAccount(const std::string& centre, const std::string& item) {
  return "(SELECT min(nullif(a.cCode, '')) FROM pl_CO_CA_CostCDCode a WHERE a.cDeptID = " + centre +
         " AND ((" + item + " = '-1' AND a.cAmoID = '-1') OR (" + item +
         " <> '-1' AND a.cAmoID <> '-1' AND CAST(a.cAmoID AS integer) = CAST(" + item + " AS integer))))";
}

constexpr const char* kLineColumns =
    "INSERT INTO pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cledsjtid, cPPid, cUsePPID, "
    "COVersion, cAmoID, cDeptID, cInvCode, cSBVCode, iSBVSubSN, AutoId, iJDFlag, iOrder, bbuild, bdel) ";

// The item of each cost object of either kind.
constexpr const char* kObjectItems =
    "(SELECT 0 AS iVouchType, c.iRealCOID, pt.InvCode AS cInvCode FROM ca_coreal c JOIN bas_part pt ON pt.PartId = c.iPartID "
    " UNION ALL SELECT 1, iRealCOID, cInvCode FROM pl_CO_OMCOReal)";

// What a cost object's expense line cost in the period.
constexpr const char* kRealCost = "ifnull(c.fStdCostE, 0) + ifnull(c.fPriceDifE, 0) + ifnull(c.fQuanDifE, 0)";

void GenSpDf(db::ProcedureContext& ctx) {
  const Binds b{{":p", ctx.Param("iPeriod")}, {":sign", ctx.Param("cDefaultSign")}};
  const std::string common = "nullif(:sign, ''), ";
  const std::string version = "(SELECT sVersion FROM pl_CO_CalOption WHERE iPeriod = :p)";
  auto summary = [](const char* kind) { return std::string("'") + kind + "(' || :p || '期)'"; };
  // Each cost object's rows of the account settings, looked up once per object rather than once
  // for each of its lines.
  Run(ctx,
      "CREATE TEMP TABLE IF NOT EXISTS spdf_object (iVouchType int, iRealCOID int, r1 int, r4 int);"
      "CREATE INDEX IF NOT EXISTS temp.spdf_object_key ON spdf_object (iRealCOID, iVouchType);"
      "DELETE FROM spdf_object",
      {});
  Run(ctx,
      "INSERT INTO spdf_object (iVouchType, iRealCOID, r1, r4) SELECT i.iVouchType, i.iRealCOID, " +
          ClassRow("1", "i.cInvCode") + ", " + ClassRow("4", "i.cInvCode", "CAST(i.iVouchType AS text)") + " FROM " +
          kObjectItems + " i",
      {});
  // The period's expense lines of every cost object, with the object's production accounts.
  const std::string expenseLines =
      "FROM pl_CO_CalResultCost c JOIN pl_CO_CalResult h ON h.ID = c.ID "
      "LEFT JOIN spdf_object i ON i.iVouchType = h.Vouchtype AND i.iRealCOID = h.iRealCOID "
      "LEFT JOIN pl_CO_InvCCode r4 ON r4.AutoId = i.r4 WHERE h.iPeriod = :p ";

  // Receipt variances per object and element; e is the element (1 material quantity, 2 material
  // price, 3 labour, 4 fixed overhead, 5 variable overhead, 6 processing fee).
  const std::string elements =
      "SELECT h.Vouchtype AS v, h.iRealCOID AS o, 1 AS e, '' AS a, h.fInvQuanDifE AS amo FROM pl_CO_CalResult h WHERE h.iPeriod = :p "
      "UNION ALL SELECT h.Vouchtype, h.iRealCOID, 2, '', h.fInvPriceDifE FROM pl_CO_CalResult h WHERE h.iPeriod = :p "
      "UNION ALL SELECT h.Vouchtype, h.iRealCOID, CASE WHEN c.cAmoID = '-1' THEN 6 WHEN CAST(c.cAmoID AS integer) = 0 THEN 3 "
      " WHEN c.iAttribute = '1' THEN 4 ELSE 5 END, c.cAmoID, ifnull(c.fPriceDifE, 0) + ifnull(c.fQuanDifE, 0) "
      " FROM pl_CO_CalResultCost c JOIN pl_CO_CalResult h ON h.ID = c.ID WHERE h.iPeriod = :p";
  Run(ctx,
      std::string(kLineColumns) + "SELECT '结转产品入库差异', :p, x.amo, " + summary("结转产品入库差异") + ", " + common +
          Account("CASE x.e WHEN 1 THEN r1.cInvQanDifCode WHEN 2 THEN r1.cInvPrcDifCode WHEN 3 THEN r1.cLbrPrcDifCode "
                  " WHEN 4 THEN r1.cManFixPrcDifCode WHEN 5 THEN r1.cManVarPrcDifCode ELSE r1.cOMCostDifCode END") + ", " +
          Account("CASE x.e WHEN 1 THEN r4.cInvCode WHEN 2 THEN r4.cInvCode WHEN 3 THEN r4.cLbrCode "
                  " WHEN 4 THEN r4.cManFixCode WHEN 5 THEN r4.cManVarCode "
                  " WHEN 6 THEN r4.cOMCostCode END") + ", "
          "x.o, x.v, " + version + ", x.a, NULL, NULL, NULL, NULL, NULL, 0, x.e, 0, 0 "
          "FROM (" + elements + ") x LEFT JOIN spdf_object i ON i.iVouchType = x.v AND i.iRealCOID = x.o "
          "LEFT JOIN pl_CO_InvCCode r1 ON r1.AutoId = i.r1 LEFT JOIN pl_CO_InvCCode r4 ON r4.AutoId = i.r4 "
          "WHERE tsql_round(x.amo, 2) <> 0 ORDER BY x.v, x.o, x.e, x.a",
      b);

  // The period's labour and overhead per cost object and expense item: from the object's cost
  // centre (credit) into the object's production (debit).
  for (const auto& [kind, which, debit] :
       {std::tuple<const char*, const char*, const char*>{"结转本期发生人工费用", "= 0", "r4.cLbrCode"},
        std::tuple<const char*, const char*, const char*>{
            "结转本期发生制造费用", "<> 0", "CASE WHEN c.iAttribute = '1' THEN r4.cManFixCode ELSE r4.cManVarCode END"}}) {
    Run(ctx,
        std::string(kLineColumns) + "SELECT '" + kind + "', :p, " + kRealCost + ", " + summary(kind) + ", " + common +
            Account(debit) + ", " + CentreAccount("h.cDeptId", "c.cAmoID") + ", h.iRealCOID, h.Vouchtype, " + version +
            ", c.cAmoID, h.cDeptId, NULL, NULL, NULL, NULL, 0, 0, 0, 0 " + expenseLines +
            "AND c.cAmoID <> '-1' AND CAST(c.cAmoID AS integer) " + which + " AND tsql_round(" + kRealCost +
            ", 2) <> 0 ORDER BY h.Vouchtype, h.iRealCOID, c.cAmoID",
        b);
  }

  Run(ctx,
      std::string(kLineColumns) + "SELECT '结转本期发生加工费', :p, " + kRealCost + ", " + summary("结转本期发生加工费") +
          ", " + common + Account("r4.cOMCostCode") + ", " + CentreAccount("h.cDeptId", "c.cAmoID") +
          ", h.iRealCOID, 1, " + version + ", '-1', h.cDeptId, NULL, NULL, NULL, NULL, 0, 0, 0, 0 " + expenseLines +
          "AND h.Vouchtype = 1 AND c.cAmoID = '-1' AND tsql_round(" + kRealCost + ", 2) <> 0 ORDER BY h.iRealCOID",
      b);

  Run(ctx,
      std::string(kLineColumns) + "SELECT '结转在产更新差异', :p, h.fInvVerDifE, " + summary("结转在产更新差异") + ", " + common +
          Account("r1.cInvVerDifCode") + ", NULL, h.iRealCOID, h.Vouchtype, " + version +
          ", '', NULL, NULL, NULL, NULL, NULL, 0, 0, 0, 0 FROM pl_CO_CalResult h "
          "LEFT JOIN spdf_object i ON i.iVouchType = h.Vouchtype AND i.iRealCOID = h.iRealCOID "
          "LEFT JOIN pl_CO_InvCCode r1 ON r1.AutoId = i.r1 "
          "WHERE h.iPeriod = :p AND tsql_round(ifnull(h.fInvVerDifE, 0), 2) <> 0 ORDER BY h.Vouchtype, h.iRealCOID",
      b);

  Run(ctx,
      std::string(kLineColumns) + "SELECT '结转存货更新差异', :p, x.amo, " + summary("结转存货更新差异") + ", " + common +
          Account("r1.cInvVerDifCode") + ", " + Account("r1.cInvCode") + ", NULL, 0, " + version +
          ", '', NULL, x.cInvCode, NULL, NULL, NULL, 0, 0, 0, 0 FROM ("
          "SELECT l.cInvCode, " + MoneySum("ifnull(l.iPrice, 0)") + " AS amo FROM CostJustVouchs l JOIN CostJustVouch h ON h.ID = l.ID "
          "WHERE CAST(strftime('%m', h.dCJVDate) AS integer) = :p GROUP BY l.cInvCode) x "
          "LEFT JOIN pl_CO_InvCCode r1 ON r1.AutoId = " + ClassRow("1", "x.cInvCode") +
          " WHERE tsql_round(x.amo, 2) <> 0 ORDER BY x.cInvCode",
      b);

  Run(ctx,
      std::string(kLineColumns) + "SELECT '结转产品出库差异', :p, d.fUseDif + d.fOtherDif, " + summary("结转产品出库差异") + ", " +
          common + "NULL, " + Account("r1.cInvPrcDifCode") + ", NULL, 0, " + version +
          ", '', NULL, d.cInvCode, NULL, NULL, NULL, 0, 0, 0, 0 FROM pl_co_invdif d "
          "LEFT JOIN pl_CO_InvCCode r1 ON r1.AutoId = " + ClassRow("1", "d.cInvCode") +
          " WHERE d.iPeriod = :p AND tsql_round(d.fUseDif + d.fOtherDif, 2) <> 0 ORDER BY d.cInvCode",
      b);

  Run(ctx,
      std::string(kLineColumns) + "SELECT '结转销售成本差异', :p, s.fDifCost, " + summary("结转销售成本差异") + ", " + common +
          Account("r1.cInvPrcDifCode") + ", NULL, NULL, 0, " + version +
          ", '', NULL, s.cInvCode, s.cSBVCode, s.iSBVSubSN, s.AutoId, 0, 0, 0, 0 FROM pl_co_temp_sacost s "
          "LEFT JOIN pl_CO_InvCCode r1 ON r1.AutoId = " + ClassRow("1", "s.cInvCode") +
          " WHERE s.iPeriod = :p AND tsql_round(s.fDifCost, 2) <> 0 ORDER BY s.AutoId",
      b);

  // The new lines (no cnum yet) take the departments their accounts ask for, by the one rule of
  // costcenterdept.h that the voucher line form's account dialog proposes too: its expressions
  // inline, so that the engine looks each line's centre up by key instead of calling a function
  // that runs a statement of its own for each line. Each new line's centre and whether each side
  // is kept by department are worked out once, and each centre's department once, into work tables
  // of the session that the warning and the lines' update below both read.
  const std::string centre = dbcalc::LineCostCenterExpr("l.cDeptID", "l.cUsePPID", "l.cPPid");
  auto byDepartment = [](const char* account) {
    return std::string("EXISTS (SELECT 1 FROM code a WHERE a.ccode = l.") + account + " AND a.bdept = 1)";
  };
  Run(ctx,
      "CREATE TEMP TABLE IF NOT EXISTS spdf_line (ID INTEGER PRIMARY KEY, centre, bor, led);"
      "CREATE TEMP TABLE IF NOT EXISTS spdf_centre (centre PRIMARY KEY, dep);"
      "DELETE FROM spdf_line; DELETE FROM spdf_centre",
      {});
  Run(ctx,
      "INSERT INTO spdf_line (ID, centre, bor, led) SELECT l.ID, " + centre + ", " + byDepartment("cborsjtid") + ", " +
          byDepartment("cledsjtid") + " FROM pl_CO_CA_SPDf l WHERE l.iPeriod = :p AND l.cnum IS NULL",
      b);
  Run(ctx,
      "INSERT INTO spdf_centre (centre, dep) SELECT x.centre, " + dbcalc::CentreDepartmentExpr("x.centre") +
          " FROM (SELECT DISTINCT centre FROM spdf_line WHERE centre IS NOT NULL) x",
      {});
  // Warning 1033 per cost centre whose new lines post to an account kept by department and that maps
  // to no department: the user maps it and calculates again, instead of completing each line.
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cDeptID) SELECT DISTINCT 1033, x.centre FROM spdf_line x "
      "JOIN spdf_centre c ON c.centre = x.centre WHERE (x.bor OR x.led) AND c.dep IS NULL ORDER BY x.centre",
      {});
  // Then the departments, the line numbers and the lines' own figures (iCalAmo, beside which an
  // amount a user stores shows as the user's), in one pass over the new lines.
  Run(ctx,
      "UPDATE pl_CO_CA_SPDf AS l SET cbordepid = CASE WHEN x.bor THEN c.dep END, "
      "cleddepid = CASE WHEN x.led THEN c.dep END, cnum = CAST(l.ID AS text), iCalAmo = l.iamo "
      "FROM spdf_line x LEFT JOIN spdf_centre c ON c.centre = x.centre "
      "WHERE l.iPeriod = :p AND l.cnum IS NULL AND l.ID = x.ID",
      b);
}

using dbcalc::Param;

const bool kCalcVouchersRegistered = [] {
  std::vector<db::ProcedureParameter> salesCost{
      Param("BeginDate", db::adVarChar, 10), Param("EndDate", db::adVarChar, 10), Param("iperiod", db::adInteger),
      Param("COVersion", db::adVarChar, 20), Param("iCyFtMethod", db::adInteger), Param("QuanDec", db::adInteger),
      Param("PriceDec", db::adInteger), Param("MoneyDec", db::adInteger)};
  db::RegisterProcedure("Sp_CO_SaCostCal", salesCost, SaCostCal);
  db::RegisterProcedure("Sp_Co_CheckJcCostDif", {}, CheckJcCostDif);
  db::RegisterProcedure("Sp_CO_GenSpDf", {Param("iPeriod", db::adInteger), Param("cDefaultSign", db::adVarChar, 10)},
                        GenSpDf);
  return true;
}();

}  // namespace
