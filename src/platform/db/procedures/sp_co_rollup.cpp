// The unit standard cost roll-up: three procedures that the roll-up dialog runs in one transaction,
// the first and last as "exec" texts, the middle one once per low-level code from the deepest up.
// Everything is set-based: each level is a handful of statements over all of its parents.
//
//   Sp_CO_SiUnitStCostCalBefore (@Version, @curDate, @bAddCal)
//     Full (@bAddCal 0): a number already recorded (version row or rows of its own) is an error, so
//     the caller's transaction rolls everything back; empties the scratch version '########' in
//     every version-keyed table (what an earlier step left there goes, as it always has), copies
//     the "BAS" prices of the purchased items (neither bSelf nor bProxyForeign) under @Version
//     with the price as their unit and material cost, and fills pl_co_temp_ParentToCal with every
//     self- or proxy-made part that has a bill in force on @curDate (the newest in force: latest
//     VersionEffDate, then the highest BomId), its bomid and llc = bas_part.LLC.
//     Incremental (@bAddCal 1, @Version an existing version): the same parents, narrowed to those
//     whose bill in force differs from the version's, whose bill was released after the version's
//     date, or which the version lacks, and to every parent above them through the bills in force.
//     The version's bAddFlag is reset to 0, and purchased items the version has no price for get
//     their "BAS" price, so that a new component is not costed at nothing.
//
//   Sp_CO_SiUnitStCostCal (@Version, @VersionDesc, @curDate, @COVersion, @QuanDec, @MoneyDec,
//                          @PriceDec, @RateDec, @UseScrap, @bAddCal, @LLC)
//     Rolls up the parents of pl_co_temp_ParentToCal with llc = @LLC under @Version (the window
//     passes the scratch number as @COVersion in a full roll-up; the rows are written under their
//     final number at once, so that no step renames them afterwards):
//       quantity q = BaseQtyN / BaseQtyD, times (1 + CompScrap / 100) when @UseScrap is '1', of
//         each component of the bill in force on @curDate; a by-product counts negative;
//       own level ("B"): labour = sum of RunTime x the resource's CostRate over the steps of the
//         part's routing in force (newest first, as for bills); each overhead item = sum of
//         RunTime x the resource's rate in pl_CO_AmoResRate, for the overhead items (cAmoType
//         '3') of the department of the resource's work centre, fixed when CA_CostCD.iAttribute
//         is 1, else variable; a proxy-made part's processing fee is its "BAS" fStdOmNum;
//       each cost item's whole = own + sum of q x the component's whole under @Version (a
//         purchased component has none), fMatStdCost = sum of q x the component's fMatStdCost
//         (a purchased item's is its price), unit cost = sum of q x the component's unit cost +
//         the own level. Amounts are rounded to @PriceDec.
//     Writes, replacing the version's rows of these parents (in place in an incremental roll-up,
//     with bAddFlag 1): pl_CO_InvStdPrice, pl_CO_Bom_Parent, pl_CO_bom_opcomponent (q and q x unit
//     cost per component), pl_CO_bom_AmoCosts (labour as '0' and each overhead item of the own
//     level, fStdCost = fStdCostB), pl_CO_bom_bom. pl_co_temp_CheckLFResult holds afterwards
//     exactly the level's parents with a by-product and a negative cost item, flagged per item.
//
//   Sp_CO_SiUnitStCostCalAfter (@Version, @VersionDesc, @curDate, @UseScrap, @bAddCal)
//     Full: pl_CO_CoVersion records @Version (CoMonth its first six characters, CoVersionDate
//     @curDate, DefaultVer '0'); its rows already carry @VersionDesc. Incremental: the version's
//     recalculated rows carry @VersionDesc.
#include <string>

#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/checks.h"
#include "platform/db/types.h"

namespace {

using db::checks::Binds;
using db::checks::InForce;
using db::checks::Run;

constexpr const char* kScratch = "########";

// The version-keyed tables and their version column.
struct VersionTable {
  const char* table;
  const char* version;
};
constexpr VersionTable kVersionTables[] = {
    {"pl_CO_InvStdPrice", "COVersion"},  {"pl_CO_Bom_Parent", "CoVersion"}, {"pl_CO_bom_opcomponent", "COVersion"},
    {"pl_CO_bom_AmoCosts", "COVersion"}, {"pl_CO_bom_bom", "COVersion"},
};

bool Flag(const com::Variant& v) { return !v.IsNull() && !v.IsEmpty() && v.ToDouble() != 0; }

bool Exists(db::ProcedureContext& ctx, const std::string& sql, const Binds& b) {
  auto found = ctx.GetConnection().Run("SELECT EXISTS (" + sql + ")", b);
  return !found.rows.rows.empty() && Flag(found.rows.rows[0][0]);
}

// Self- or proxy-made parts with the bill in force on :d, newest first: one row each.
std::string MadePartsWithBill() {
  return "SELECT ParentId, BomId, InvCode, LLC FROM ("
         " SELECT bp.ParentId, b.BomId, p.InvCode, ifnull(p.LLC, 0) AS LLC, row_number() OVER ("
         "  PARTITION BY bp.ParentId ORDER BY date(b.VersionEffDate) DESC, b.BomId DESC) AS rn"
         " FROM bom_parent bp JOIN bom_bom b ON b.BomId = bp.BomId"
         " JOIN bas_part p ON p.PartId = bp.ParentId JOIN inventory i ON i.cInvCode = p.InvCode"
         " WHERE (i.bSelf = 1 OR i.bProxyForeign = 1) AND " + InForce("b") + ") WHERE rn = 1";
}

// "BAS" prices of purchased items as unit and material cost under :v, for the parts :v lacks.
constexpr const char* kCopyBasePrices =
    "INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, "
    "fStdPrice, fStdLaborCost, fStdFinCost, fStdOmNum) "
    "SELECT s.PartId, p.InvCode, NULL, :v, ifnull(s.fStdPrice, 0), ifnull(s.fStdPrice, 0), "
    "s.fStdPrice, s.fStdLaborCost, s.fStdFinCost, s.fStdOmNum "
    "FROM pl_CO_InvStdPrice s JOIN bas_part p ON p.PartId = s.PartId "
    "JOIN inventory i ON i.cInvCode = p.InvCode "
    "WHERE s.COVersion = 'BAS' AND ifnull(i.bSelf, 0) <> 1 AND ifnull(i.bProxyForeign, 0) <> 1 "
    "AND NOT EXISTS (SELECT 1 FROM pl_CO_InvStdPrice x WHERE x.COVersion = :v AND x.PartId = s.PartId)";

// A full roll-up makes a new version: one recorded, or with rows of its own, is refused.
void RefuseExistingVersion(db::ProcedureContext& ctx, const com::Variant& version) {
  std::string rows = "SELECT 1 FROM pl_CO_CoVersion WHERE CoVersion = :v";
  for (const auto& t : kVersionTables)
    rows += std::string(" UNION ALL SELECT 1 FROM ") + t.table + " WHERE " + t.version + " = :v";
  if (Exists(ctx, rows, {{":v", version}}))
    com::Raise(50000, "成本版本[" + version.ToString() + "]已经存在,不能重复计算!", "Sp_CO_SiUnitStCostCalBefore");
}

void Before(db::ProcedureContext& ctx) {
  const bool incremental = Flag(ctx.Param("bAddCal"));
  const com::Variant& version = ctx.Param("Version");
  const Binds b{{":v", version}, {":d", ctx.Param("curDate")}, {":s", com::Variant(kScratch)}};
  if (!incremental) {
    RefuseExistingVersion(ctx, version);
    for (const auto& t : kVersionTables)
      Run(ctx, std::string("DELETE FROM ") + t.table + " WHERE " + t.version + " = :s", b);
  }
  Run(ctx, kCopyBasePrices, b);
  Run(ctx, "DELETE FROM pl_co_temp_ParentToCal");
  Run(ctx, "INSERT INTO pl_co_temp_ParentToCal (ParentId, bomid, cInvCode, llc) " + MadePartsWithBill(), b);
  if (!incremental) return;
  // Changed parents, then whatever uses them, up to the top.
  Run(ctx,
      "WITH RECURSIVE changed(ParentId) AS ("
      " SELECT t.ParentId FROM pl_co_temp_ParentToCal t"
      " WHERE NOT EXISTS (SELECT 1 FROM pl_CO_Bom_Parent v WHERE v.CoVersion = :v"
      "   AND v.ParentId = t.ParentId AND v.bomid = t.bomid)"
      " OR EXISTS (SELECT 1 FROM bom_bom m JOIN pl_CO_CoVersion c ON c.CoVersion = :v"
      "   WHERE m.BomId = t.bomid AND date(m.RelsDate) > date(c.CoVersionDate))"
      " UNION"
      " SELECT t.ParentId FROM changed c JOIN bom_opcomponent o ON o.ComponentId = c.ParentId"
      " JOIN pl_co_temp_ParentToCal t ON t.bomid = o.BomId) "
      "DELETE FROM pl_co_temp_ParentToCal WHERE ParentId NOT IN (SELECT ParentId FROM changed)",
      b);
  Run(ctx, "UPDATE pl_CO_Bom_Parent SET bAddFlag = 0 WHERE CoVersion = :v AND bAddFlag <> 0", b);
}

// Work tables of one level, private to the connection.
constexpr const char* kLevelTables =
    "CREATE TEMP TABLE IF NOT EXISTS rollup_parent (ParentId int PRIMARY KEY, bomid int, cInvCode text, "
    " proxy int, byproduct int, inv float, mat float, lab float, fix float, var float, om float, "
    " labB float, fixB float, varB float, omB float);"
    "CREATE TEMP TABLE IF NOT EXISTS rollup_component (ParentId int, bomid int, OpComponentId int, "
    " ComponentId int, qty float, byproduct int, cost float);"
    "CREATE TEMP TABLE IF NOT EXISTS rollup_own (ParentId int, cAmoID text, kind int, amount float);"
    "CREATE TEMP TABLE IF NOT EXISTS rollup_route (PartId int PRIMARY KEY, PRoutingId int);"
    "CREATE TEMP TABLE IF NOT EXISTS rollup_oldbill (bomid int);"
    // Each parent's sums find its own rows: without these a level costs parents x rows.
    "CREATE INDEX IF NOT EXISTS temp.rollup_component_parent ON rollup_component (ParentId);"
    "CREATE INDEX IF NOT EXISTS temp.rollup_own_parent ON rollup_own (ParentId, kind);"
    "DELETE FROM rollup_parent; DELETE FROM rollup_component; DELETE FROM rollup_own; DELETE FROM rollup_route; "
    "DELETE FROM rollup_oldbill;";

void Level(db::ProcedureContext& ctx) {
  const Binds b{{":v", ctx.Param("Version")},     {":d", ctx.Param("curDate")},
                {":llc", ctx.Param("LLC")},        {":pd", ctx.Param("PriceDec")},
                {":desc", ctx.Param("VersionDesc")}, {":add", com::Variant(Flag(ctx.Param("bAddCal")) ? 1 : 0)},
                {":scrap", ctx.Param("UseScrap")}};
  Run(ctx, kLevelTables);
  Run(ctx, "DELETE FROM pl_co_temp_CheckLFResult");
  Run(ctx,
      "INSERT INTO rollup_parent (ParentId, bomid, cInvCode, proxy) "
      "SELECT t.ParentId, t.bomid, t.cInvCode, ifnull(i.bProxyForeign, 0) FROM pl_co_temp_ParentToCal t "
      "LEFT JOIN inventory i ON i.cInvCode = t.cInvCode WHERE t.llc = :llc",
      b);
  // The components in force on the date with their quantity, and their cost under the version.
  Run(ctx,
      "INSERT INTO rollup_component (ParentId, bomid, OpComponentId, ComponentId, qty, byproduct, cost) "
      "SELECT r.ParentId, r.bomid, o.OpComponentId, o.ComponentId, "
      " o.BaseQtyN / o.BaseQtyD * CASE WHEN :scrap = '1' THEN 1 + ifnull(o.CompScrap, 0) / 100.0 ELSE 1 END, "
      " ifnull(o.ByproductFlag, 0), 0 "
      "FROM rollup_parent r JOIN bom_opcomponent o ON o.BomId = r.bomid "
      "WHERE ifnull(o.BaseQtyD, 0) <> 0 AND date(ifnull(o.EffBegDate, '1900-01-01')) <= date(:d) "
      " AND date(ifnull(o.EffEndDate, '9999-12-31')) >= date(:d)",
      b);
  Run(ctx,
      "UPDATE rollup_parent SET "
      " byproduct = ifnull((SELECT max(c.byproduct) FROM rollup_component c WHERE c.ParentId = rollup_parent.ParentId), 0)",
      b);
  // Sums over the components (by-products negative), one pass over their price rows.
  Run(ctx,
      "UPDATE rollup_parent SET (inv, mat, lab, fix, var, om) = (SELECT "
      " sum(c.qty * s.fInvStdCost * (1 - 2 * c.byproduct)), sum(c.qty * ifnull(s.fMatStdCost, 0) * (1 - 2 * c.byproduct)), "
      " sum(c.qty * ifnull(s.fLaborStdCost, 0) * (1 - 2 * c.byproduct)), sum(c.qty * ifnull(s.fManuFixCost, 0) * (1 - 2 * c.byproduct)), "
      " sum(c.qty * ifnull(s.fManuVarCost, 0) * (1 - 2 * c.byproduct)), sum(c.qty * ifnull(s.fOmCost, 0) * (1 - 2 * c.byproduct)) "
      " FROM rollup_component c JOIN pl_CO_InvStdPrice s ON s.PartId = c.ComponentId AND s.COVersion = :v "
      " WHERE c.ParentId = rollup_parent.ParentId)",
      b);
  Run(ctx,
      "UPDATE rollup_component SET cost = tsql_round(qty * ifnull((SELECT s.fInvStdCost FROM pl_CO_InvStdPrice s "
      " WHERE s.PartId = rollup_component.ComponentId AND s.COVersion = :v), 0), :pd)",
      b);
  // Own level from the routing in force (found once for both sums): labour ('0') and the overhead
  // items with their kind. The level's routings first, then each step's rows by key (CROSS JOIN
  // keeps that order): the work table has no statistics, and a plan that starts from the rates
  // reads every routing step once per rate.
  Run(ctx,
      "INSERT INTO rollup_route (PartId, PRoutingId) SELECT PartId, PRoutingId FROM (SELECT rp.PartId, r.PRoutingId, "
      " row_number() OVER (PARTITION BY rp.PartId ORDER BY date(r.VersionEffDate) DESC, r.PRoutingId DESC) AS rn"
      " FROM rollup_parent x JOIN sfc_proutingpart rp ON rp.PartId = x.ParentId"
      " JOIN sfc_prouting r ON r.PRoutingId = rp.PRoutingId WHERE " + InForce("r") + ") WHERE rn = 1",
      b);
  Run(ctx,
      "INSERT INTO rollup_own (ParentId, cAmoID, kind, amount) "
      "SELECT route.PartId, '0', 0, sum(ifnull(d.RunTime, 0) * ifnull(s.CostRate, 0)) "
      "FROM rollup_route route CROSS JOIN sfc_proutingdetail d ON d.PRoutingId = route.PRoutingId "
      "CROSS JOIN sfc_resource s ON s.ResId = d.ResId GROUP BY route.PartId",
      b);
  Run(ctx,
      "INSERT INTO rollup_own (ParentId, cAmoID, kind, amount) "
      "SELECT route.PartId, a.cAmoID, CASE WHEN c.iAttribute = 1 THEN 1 ELSE 2 END, "
      " sum(ifnull(d.RunTime, 0) * ifnull(a.fResCostRate, 0)) "
      "FROM rollup_route route CROSS JOIN sfc_proutingdetail d ON d.PRoutingId = route.PRoutingId "
      "CROSS JOIN sfc_resource s ON s.ResId = d.ResId "
      "CROSS JOIN sfc_workcenter w ON w.WcId = coalesce(s.WcId, d.WcId) "
      "CROSS JOIN pl_CO_AmoResRate a ON a.ResId = d.ResId "
      "CROSS JOIN CA_CostCD c ON c.cDeptID = w.DeptCode AND c.cAmoID = a.cAmoID AND c.cAmoType = '3' "
      "GROUP BY route.PartId, a.cAmoID, CASE WHEN c.iAttribute = 1 THEN 1 ELSE 2 END",
      b);
  Run(ctx,
      "UPDATE rollup_parent SET "
      " labB = ifnull((SELECT sum(amount) FROM rollup_own o WHERE o.ParentId = rollup_parent.ParentId AND o.kind = 0), 0), "
      " fixB = ifnull((SELECT sum(amount) FROM rollup_own o WHERE o.ParentId = rollup_parent.ParentId AND o.kind = 1), 0), "
      " varB = ifnull((SELECT sum(amount) FROM rollup_own o WHERE o.ParentId = rollup_parent.ParentId AND o.kind = 2), 0), "
      " omB = CASE WHEN proxy = 1 THEN ifnull((SELECT s.fStdOmNum FROM pl_CO_InvStdPrice s "
      "  WHERE s.COVersion = 'BAS' AND s.PartId = rollup_parent.ParentId), 0) ELSE 0 END",
      b);
  Run(ctx,
      "UPDATE rollup_parent SET inv = tsql_round(ifnull(inv, 0) + labB + fixB + varB + omB, :pd), "
      " mat = tsql_round(ifnull(mat, 0), :pd), lab = tsql_round(ifnull(lab, 0) + labB, :pd), "
      " fix = tsql_round(ifnull(fix, 0) + fixB, :pd), var = tsql_round(ifnull(var, 0) + varB, :pd), "
      " om = tsql_round(ifnull(om, 0) + omB, :pd), labB = tsql_round(labB, :pd), fixB = tsql_round(fixB, :pd), "
      " varB = tsql_round(varB, :pd), omB = tsql_round(omB, :pd)",
      b);

  // The version's rows of these parents give way to the new ones (a bill another parent of the
  // version still uses keeps its rows). The bills are found once for the three tables, each by its
  // own rows of the version: not by every parent the version holds, which grows level by level.
  Run(ctx,
      "INSERT INTO rollup_oldbill (bomid) SELECT c.bomid FROM (SELECT bomid FROM rollup_parent UNION "
      " SELECT v.bomid FROM pl_CO_Bom_Parent v JOIN rollup_parent r ON r.ParentId = v.ParentId WHERE v.CoVersion = :v) c "
      "WHERE NOT EXISTS (SELECT 1 FROM pl_CO_Bom_Parent u WHERE u.bomid = c.bomid AND u.CoVersion = :v "
      " AND u.ParentId NOT IN (SELECT ParentId FROM rollup_parent))",
      b);
  const std::string oldBills = "(SELECT bomid FROM rollup_oldbill)";
  Run(ctx, "DELETE FROM pl_CO_bom_opcomponent WHERE COVersion = :v AND bomid IN " + oldBills, b);
  Run(ctx, "DELETE FROM pl_CO_bom_AmoCosts WHERE COVersion = :v AND bomid IN " + oldBills, b);
  Run(ctx, "DELETE FROM pl_CO_bom_bom WHERE COVersion = :v AND bomid IN " + oldBills, b);
  Run(ctx, "DELETE FROM pl_CO_Bom_Parent WHERE CoVersion = :v AND ParentId IN (SELECT ParentId FROM rollup_parent)", b);
  Run(ctx, "DELETE FROM pl_CO_InvStdPrice WHERE COVersion = :v AND PartId IN (SELECT ParentId FROM rollup_parent)", b);

  Run(ctx,
      "INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, "
      " fLaborStdCost, fLaborStdCostB, fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, "
      " fOmCost, fOmCostB, fManuCost, fManuCostB) "
      "SELECT ParentId, cInvCode, bomid, :v, inv, mat, lab, labB, var, varB, fix, fixB, om, omB, "
      " tsql_round(fix + var, :pd), tsql_round(fixB + varB, :pd) FROM rollup_parent",
      b);
  Run(ctx,
      "INSERT INTO pl_CO_Bom_Parent (ParentId, bomid, CoVersion, CoVersionDesc, fInvStdCost, "
      " fLaborStdCost, fLaborStdCostB, fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, "
      " fOmCost, fOmCostB, bAddFlag) "
      "SELECT ParentId, bomid, :v, :desc, inv, lab, labB, var, varB, fix, fixB, om, omB, :add FROM rollup_parent",
      b);
  Run(ctx,
      "INSERT INTO pl_CO_bom_opcomponent (bomid, OpComponentId, ComponentId, COVersion, BaseQty, ByproductFlag, fInvStdCost) "
      "SELECT bomid, OpComponentId, ComponentId, :v, qty, byproduct, cost FROM rollup_component",
      b);
  Run(ctx,
      "INSERT INTO pl_CO_bom_AmoCosts (bomid, COVersion, cAmoID, fStdCostB, fStdCost) "
      "SELECT r.bomid, :v, o.cAmoID, tsql_round(sum(o.amount), :pd), tsql_round(sum(o.amount), :pd) "
      "FROM rollup_own o JOIN rollup_parent r ON r.ParentId = o.ParentId "
      "GROUP BY r.bomid, o.cAmoID HAVING tsql_round(sum(o.amount), :pd) <> 0",
      b);
  Run(ctx,
      "INSERT INTO pl_CO_bom_bom (bomid, COVersion, COVersionDesc, Version, RelsDate) "
      "SELECT DISTINCT r.bomid, :v, :desc, m.Version, m.RelsDate FROM rollup_parent r JOIN bom_bom m ON m.BomId = r.bomid",
      b);
  // A by-product can make a cost item negative; the caller refuses such a level.
  Run(ctx,
      "INSERT INTO pl_co_temp_CheckLFResult (cInvCode, bomid, bLabor, bManu, bManuFix, bManuVar, bOmCost, "
      " bLaborB, bManuFixB, bManuVarB, bOmCostB) "
      "SELECT cInvCode, bomid, lab < 0, fix + var < 0, fix < 0, var < 0, om < 0, labB < 0, fixB < 0, varB < 0, omB < 0 "
      "FROM rollup_parent WHERE byproduct = 1 "
      " AND (lab < 0 OR fix + var < 0 OR fix < 0 OR var < 0 OR om < 0 OR labB < 0 OR fixB < 0 OR varB < 0 OR omB < 0)",
      b);
}

void After(db::ProcedureContext& ctx) {
  const com::Variant& version = ctx.Param("Version");
  const Binds b{{":v", version}, {":desc", ctx.Param("VersionDesc")}, {":d", ctx.Param("curDate")}};
  if (Flag(ctx.Param("bAddCal"))) {
    // An incremental roll-up works on a version in place: one never recorded has nothing to keep.
    if (!Exists(ctx, "SELECT 1 FROM pl_CO_CoVersion WHERE CoVersion = :v", b))
      com::Raise(50000, "成本版本[" + version.ToString() + "]不存在,不能增量计算!", "Sp_CO_SiUnitStCostCalAfter");
    Run(ctx, "UPDATE pl_CO_Bom_Parent SET CoVersionDesc = :desc WHERE CoVersion = :v AND bAddFlag = 1", b);
    return;
  }
  Run(ctx,
      "INSERT INTO pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer) "
      "VALUES (substr(:v, 1, 6), :v, :desc, date(:d), '0')",
      b);
}

using db::checks::Text;
db::ProcedureParameter Tiny(const char* name) { return {name, db::adTinyInt, db::adParamInput, 0, com::Variant()}; }

const bool kRollupRegistered = [] {
  db::RegisterProcedure("Sp_CO_SiUnitStCostCalBefore", {Text("Version", 20), Text("curDate", 10), Tiny("bAddCal")},
                        Before);
  db::RegisterProcedure("Sp_CO_SiUnitStCostCal",
                        {Text("Version", 20), Text("VersionDesc", 100), Text("curDate", 10), Text("COVersion", 20),
                         Tiny("QuanDec"), Tiny("MoneyDec"), Tiny("PriceDec"), Tiny("RateDec"), Text("UseScrap", 1),
                         Tiny("bAddCal"), {"LLC", db::adInteger, db::adParamInput, 0, com::Variant()}},
                        Level);
  db::RegisterProcedure("Sp_CO_SiUnitStCostCalAfter",
                        {Text("Version", 20), Text("VersionDesc", 100), Text("curDate", 10), Text("UseScrap", 1),
                         Tiny("bAddCal")},
                        After);
  return true;
}();

}  // namespace
