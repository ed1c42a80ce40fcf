// The checks before a unit standard cost roll-up, and the two checks that the roll-up and the
// monthly calculation share (their @cMenu tells whose check runs: 'UnitSTCAL' or 'STCAL'). Each
// writes one row of pl_co_ErrDetails per finding, with a code of the catalogue pl_co_Error_Hint
// and the columns that code's layout shows; one set-based statement per check, no loop per item.
//
//   Sp_CO_CheckIaSummary (@cMenu)
//     'UnitSTCAL', code 1: inventory accounting holds no opening balance (no ledger row of month 0).
//     'STCAL', code 1001: the current costing period is not closed in inventory accounting
//     (gl_mend.bflag_ia).
//   Sp_CO_CheckInvBom (@date), code 2: a self-made or outsourced item none of whose parts has a
//     bill of materials in force on the date (VersionEffDate <= date <= VersionEndDate).
//   Sp_CO_CheckLoopRef, code 3: parts reachable from themselves through the bills of materials;
//     one row per loop (a set of parts that reach each other), named by its smallest item code.
//   Sp_CO_CheckInvRouting (@date), code 4: a self-made item none of whose parts has a routing in
//     force on the date.
//   Sp_CO_CheckInvLowCode, code 5: a component whose low-level code (bas_part.LLC) is not above
//     its parent's.
//   Sp_CO_CheckOMCost, code 6: an outsourced item without a standard processing fee (the
//     fStdOmNum of its "BAS" price row is missing or 0).
//   Sp_CO_CheckInputLFCost (@date), code 7: a resource of a step of a routing in force on the date
//     without labour rate (sfc_resource.CostRate missing or 0); the row names the department of
//     the step's work centre, cMemo the resource.
//   Sp_CO_CheckAmoResRate, code 8: a resource of a routing step without a rate in
//     pl_CO_AmoResRate for an overhead item (CA_CostCD.cAmoType '3') of its work centre's
//     department; the row names department and item, cMemo the resource.
//   Sp_Co_CheckVersionChg (@CoMonth), code 12: items with update variances (fStDif not 0) of a
//     change of base version dated in the month ("YYYYMM").
//   Sp_Co_CheckQcAccounting, code 10: opening balances already posted (pl_CO_InitPost), which a
//     new base version would leave valued at the old one.
//   Sp_CO_CheckInvPriceSame (@cMenu, @CoVersion, @PriceDec), rounded to @PriceDec decimals:
//     'UnitSTCAL', code 13: a purchased item (neither self-made nor outsourced) whose reference
//     cost differs from its price in the version.
//     'STCAL', code 1002: an item moved in the current costing period (inventory accounting rows
//     other than cost adjustments, '22') at a unit cost other than its unit standard cost in the
//     version.
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/procedures/checks.h"
#include "platform/db/procedures.h"
#include "platform/db/types.h"

namespace {

using db::checks::Binds;
using db::checks::InForce;
using db::checks::kCurrentPeriod;
using db::checks::Run;

enum class Menu { RollUp, Calculation };

Menu MenuOf(db::ProcedureContext& ctx, const char* procedure) {
  const com::Variant& v = ctx.Param("cMenu");
  const std::string menu = com::AsciiLower(v.IsNull() || v.IsEmpty() ? "" : v.ToString());
  if (menu == "unitstcal") return Menu::RollUp;
  if (menu == "stcal") return Menu::Calculation;
  com::Raise(5, std::string(procedure) + ": @cMenu must be 'UnitSTCAL' or 'STCAL'", procedure);
}

void CheckIaSummary(db::ProcedureContext& ctx) {
  if (MenuOf(ctx, "Sp_CO_CheckIaSummary") == Menu::RollUp) {
    Run(ctx, "INSERT INTO pl_co_ErrDetails (iErrorCode) SELECT 1 "
             "WHERE NOT EXISTS (SELECT 1 FROM IA_Subsidiary WHERE iMonth = 0)");
  } else {
    Run(ctx, std::string("INSERT INTO pl_co_ErrDetails (iErrorCode) SELECT 1001 "
                         "WHERE NOT EXISTS (SELECT 1 FROM gl_mend WHERE bflag_ia = 1 AND iperiod = ") +
                 kCurrentPeriod + ")");
  }
}

void CheckInvBom(db::ProcedureContext& ctx) {
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
      "SELECT 2, i.cInvCode FROM inventory i WHERE (i.bSelf = 1 OR i.bProxyForeign = 1) "
      "AND NOT EXISTS (SELECT 1 FROM bas_part p JOIN bom_parent bp ON bp.ParentId = p.PartId "
      "JOIN bom_bom b ON b.BomId = bp.BomId WHERE p.InvCode = i.cInvCode AND " + InForce("b") + ")",
      {{":d", ctx.Param("date")}});
}

void CheckLoopRef(db::ProcedureContext& ctx) {
  // Along a loop the low-level codes cannot rise at every step back to where they started, so a
  // loop has an edge whose component's code is not above its parent's. Without such an edge there
  // is no loop, whatever the codes are worth, and the search below has nothing to find.
  db::Connection& conn = ctx.GetConnection();
  // The parent is joined before the components, so that it is read once a bill, not once a component.
  if (conn.Run("SELECT EXISTS (SELECT 1 FROM bom_parent bp LEFT JOIN bas_part p ON p.PartId = bp.ParentId "
               "JOIN bom_opcomponent o ON o.BomId = bp.BomId LEFT JOIN bas_part c ON c.PartId = o.ComponentId "
               "WHERE ifnull(c.LLC, 0) <= ifnull(p.LLC, 0))",
               {}).rows.rows.at(0).at(0).ToLong() == 0)
    return;
  // Only the bill's edges between parts that have both a parent and a component can lie on a loop:
  // the others are peeled off, a layer a pass, before the parts' reach is worked out. The whole
  // reach of a deep bill grows with items x the parts below each; a bill without a loop peels to
  // nothing. A pass that peels nothing ends it (at most one pass per edge).
  Run(ctx,
      "CREATE TEMP TABLE IF NOT EXISTS loop_edge (parent int, child int);"
      "CREATE INDEX IF NOT EXISTS temp.loop_edge_parent ON loop_edge (parent);"
      "CREATE INDEX IF NOT EXISTS temp.loop_edge_child ON loop_edge (child);"
      "DELETE FROM loop_edge;"
      "INSERT INTO loop_edge SELECT DISTINCT bp.ParentId, o.ComponentId FROM bom_parent bp "
      " JOIN bom_opcomponent o ON o.BomId = bp.BomId");
  const long long edges = conn.Run("SELECT count(*) FROM loop_edge", {}).rows.rows.at(0).at(0).ToLong();
  for (long long pass = 0; pass <= edges; ++pass)
    if (conn.Run("DELETE FROM loop_edge WHERE NOT EXISTS (SELECT 1 FROM loop_edge c WHERE c.parent = loop_edge.child) "
                 "OR NOT EXISTS (SELECT 1 FROM loop_edge p WHERE p.child = loop_edge.parent)",
                 {}).rowsAffected <= 0)
      break;
  // reach(a, b): part b lies somewhere below part a. A part on a loop reaches itself; the parts of
  // one loop reach each other, and the loop is reported once, by its smallest item code.
  Run(ctx,
      "WITH RECURSIVE edge(parent, child) AS (SELECT parent, child FROM loop_edge),"
      " reach(a, b) AS (SELECT parent, child FROM edge UNION SELECT r.a, e.child FROM reach r JOIN edge e ON e.parent = r.b),"
      " looped(part, code) AS (SELECT r.a, p.InvCode FROM reach r JOIN bas_part p ON p.PartId = r.a WHERE r.a = r.b) "
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
      "SELECT 3, l.code FROM looped l WHERE NOT EXISTS (SELECT 1 FROM looped m "
      "  JOIN reach down ON down.a = l.part AND down.b = m.part JOIN reach up ON up.a = m.part AND up.b = l.part "
      "  WHERE m.code < l.code OR (m.code = l.code AND m.part < l.part))");
}

void CheckInvRouting(db::ProcedureContext& ctx) {
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
      "SELECT 4, i.cInvCode FROM inventory i WHERE i.bSelf = 1 "
      "AND NOT EXISTS (SELECT 1 FROM bas_part p JOIN sfc_proutingpart rp ON rp.PartId = p.PartId "
      "JOIN sfc_prouting r ON r.PRoutingId = rp.PRoutingId WHERE p.InvCode = i.cInvCode AND " + InForce("r") + ")",
      {{":d", ctx.Param("date")}});
}

void CheckInvLowCode(db::ProcedureContext& ctx) {
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
      "SELECT DISTINCT 5, c.InvCode FROM bom_parent bp JOIN bom_opcomponent o ON o.BomId = bp.BomId "
      "JOIN bas_part p ON p.PartId = bp.ParentId JOIN bas_part c ON c.PartId = o.ComponentId "
      "WHERE ifnull(c.LLC, 0) <= ifnull(p.LLC, 0)");
}

void CheckOMCost(db::ProcedureContext& ctx) {
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
      "SELECT 6, i.cInvCode FROM inventory i WHERE i.bProxyForeign = 1 "
      "AND NOT EXISTS (SELECT 1 FROM pl_CO_InvStdPrice s WHERE s.COVersion = 'BAS' "
      "AND s.cInvCode = i.cInvCode AND ifnull(s.fStdOmNum, 0) <> 0)");
}

// Resources of routing steps with the department of their work centre (the resource's own work
// centre first, else the step's).
constexpr const char* kStepResources =
    "FROM sfc_prouting r JOIN sfc_proutingdetail d ON d.PRoutingId = r.PRoutingId "
    "JOIN sfc_resource s ON s.ResId = d.ResId "
    "LEFT JOIN sfc_workcenter w ON w.WcId = coalesce(s.WcId, d.WcId) ";

void CheckInputLFCost(db::ProcedureContext& ctx) {
  Run(ctx,
      std::string("INSERT INTO pl_co_ErrDetails (iErrorCode, cDeptID, cMemo) "
                  "SELECT DISTINCT 7, w.DeptCode, s.ResCode ") +
          kStepResources + "WHERE ifnull(s.CostRate, 0) = 0 AND " + InForce("r"),
      {{":d", ctx.Param("date")}});
}

void CheckAmoResRate(db::ProcedureContext& ctx) {
  Run(ctx, std::string("INSERT INTO pl_co_ErrDetails (iErrorCode, cDeptID, cAmoid, cMemo) "
                       "SELECT DISTINCT 8, w.DeptCode, c.cAmoID, s.ResCode ") +
               kStepResources +
               "JOIN CA_CostCD c ON c.cDeptID = w.DeptCode AND c.cAmoType = '3' "
               "WHERE NOT EXISTS (SELECT 1 FROM pl_CO_AmoResRate a WHERE a.cAmoID = c.cAmoID "
               "AND a.ResId = s.ResId AND a.fResCostRate IS NOT NULL)");
}

void CheckVersionChg(db::ProcedureContext& ctx) {
  Run(ctx,
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
      "SELECT DISTINCT 12, cInvCode FROM pl_CO_CoVerStDif "
      "WHERE strftime('%Y%m', dDate) = trim(:m) AND round(ifnull(fStDif, 0), 2) <> 0 AND cInvCode IS NOT NULL",
      {{":m", ctx.Param("CoMonth")}});
}

void CheckQcAccounting(db::ProcedureContext& ctx) {
  Run(ctx, "INSERT INTO pl_co_ErrDetails (iErrorCode) SELECT 10 "
           "WHERE EXISTS (SELECT 1 FROM pl_CO_InitPost WHERE isPosted = '1')");
}

void CheckInvPriceSame(db::ProcedureContext& ctx) {
  Binds binds{{":v", ctx.Param("CoVersion")}, {":dec", ctx.Param("PriceDec")}};
  if (MenuOf(ctx, "Sp_CO_CheckInvPriceSame") == Menu::RollUp) {
    Run(ctx,
        "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
        "SELECT DISTINCT 13, i.cInvCode FROM inventory i "
        "JOIN pl_CO_InvStdPrice s ON s.cInvCode = i.cInvCode AND s.COVersion = :v "
        "WHERE i.bPurchase = 1 AND ifnull(i.bSelf, 0) <> 1 AND ifnull(i.bProxyForeign, 0) <> 1 "
        "AND tsql_round(ifnull(i.iInvRCost, 0), :dec) <> tsql_round(coalesce(s.fStdPrice, s.fInvStdCost, 0), :dec)",
        binds);
  } else {
    Run(ctx,
        std::string("INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode) "
                    "SELECT DISTINCT 1002, a.cInvCode FROM IA_Subsidiary a "
                    "JOIN pl_CO_InvStdPrice s ON s.cInvCode = a.cInvCode AND s.COVersion = :v "
                    "WHERE a.iMonth = ") +
            kCurrentPeriod +
            " AND ifnull(a.cVouType, '') <> '22' "
            "AND CASE WHEN a.bRdFlag = 1 THEN a.iInCost ELSE a.iOutCost END IS NOT NULL "
            "AND tsql_round(CASE WHEN a.bRdFlag = 1 THEN a.iInCost ELSE a.iOutCost END, :dec) "
            "<> tsql_round(ifnull(s.fInvStdCost, 0), :dec)",
            binds);
  }
}

db::ProcedureParameter Date(const char* name) { return {name, db::adDate, db::adParamInput, 0, com::Variant()}; }
using db::checks::Text;

const bool kRollupChecksRegistered = [] {
  db::RegisterProcedure("Sp_CO_CheckIaSummary", {Text("cMenu", 10)}, CheckIaSummary);
  db::RegisterProcedure("Sp_CO_CheckInvBom", {Date("date")}, CheckInvBom);
  db::RegisterProcedure("Sp_CO_CheckLoopRef", {}, CheckLoopRef);
  db::RegisterProcedure("Sp_CO_CheckInvRouting", {Date("date")}, CheckInvRouting);
  db::RegisterProcedure("Sp_CO_CheckInvLowCode", {}, CheckInvLowCode);
  db::RegisterProcedure("Sp_CO_CheckOMCost", {}, CheckOMCost);
  db::RegisterProcedure("Sp_CO_CheckInputLFCost", {Date("date")}, CheckInputLFCost);
  db::RegisterProcedure("Sp_CO_CheckAmoResRate", {}, CheckAmoResRate);
  db::RegisterProcedure("Sp_Co_CheckVersionChg", {Text("CoMonth", 10)}, CheckVersionChg);
  db::RegisterProcedure("Sp_Co_CheckQcAccounting", {}, CheckQcAccounting);
  db::RegisterProcedure("Sp_CO_CheckInvPriceSame",
                        {Text("cMenu", 10), Text("CoVersion", 20),
                         {"PriceDec", db::adSmallInt, db::adParamInput, 0, com::Variant()}},
                        CheckInvPriceSame);
  return true;
}();

}  // namespace
