// The two procedures of a change of base version. Set-based: one statement over every item.
//
//   Sp_CO_GatherParentLLC (@iPeriod, @NewVersion, @OldVersion)
//     Empties pl_co_temp_ParentInfo_LLC and fills it with every parent part of either version
//     (pl_CO_Bom_Parent of @NewVersion or @OldVersion), once each, with its item code and its
//     low-level code (bas_part.LLC, 0 when missing). @iPeriod takes no part: the parents of a
//     version do not depend on the month.
//
//   Sp_CO_CoVerChgInfo (@NewVersion, @OldVersion, @cChgMan, @dDate)
//     The update variances of the change, keyed (@OldVersion, @NewVersion, @dDate): the rows of
//     that key are replaced. The stock of an item is its receipts less its issues in inventory
//     accounting (IA_Subsidiary iInQuantity - iOutQuantity) of the months up to the accounting
//     period that holds @dDate (kitosystem's ua_period), the opening month 0 included. For every
//     item with a price row in either version (pl_CO_InvStdPrice) and a stock other than 0, five
//     rows, cType '1' to '5', each with fOldPrice and fNewPrice the item's unit cost fInvStdCost in
//     the old and the new version (0 where a version lacks the item), fInvQuan the stock and
//     fStDif = stock x (new - old) of the kind's cost element, rounded to 2 decimals:
//     1 fMatStdCost, 2 fLaborStdCost, 3 fManuFixCost, 4 fManuVarCost, 5 fOmCost (Null counts 0).
//     A unit cost is the sum of its five elements, so the kinds add up to the change of the
//     stock's value. A variance beyond an amount's bound (moneyrange.h) is refused, error 8115
//     naming the first such item and kind, before any row is replaced. A date that is no date, or that no accounting period holds, is an error.
#include <string>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/moneyrange.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/checks.h"
#include "platform/db/types.h"

namespace {

using db::checks::Binds;
using db::checks::Run;

constexpr const char* kChangeInfo = "Sp_CO_CoVerChgInfo";
// SQL Server's number of an arithmetic overflow, for a variance no amount holds.
constexpr long kErrVarianceBeyond = 8115;

void GatherParentLLC(db::ProcedureContext& ctx) {
  const Binds b{{":n", ctx.Param("NewVersion")}, {":o", ctx.Param("OldVersion")}};
  Run(ctx, "DELETE FROM pl_co_temp_ParentInfo_LLC");
  Run(ctx,
      "INSERT INTO pl_co_temp_ParentInfo_LLC (ParentId, cInvCode, llc) "
      "SELECT v.ParentId, p.InvCode, ifnull(p.LLC, 0) "
      "FROM (SELECT DISTINCT ParentId FROM pl_CO_Bom_Parent WHERE CoVersion IN (:n, :o)) v "
      "JOIN bas_part p ON p.PartId = v.ParentId",
      b);
}

com::Variant FirstValue(db::ProcedureContext& ctx, const std::string& sql, const Binds& b) {
  db::StatementResult r = ctx.GetConnection().Run(sql, b);
  if (r.rows.rows.empty() || r.rows.rows[0].empty()) return com::Variant::Null();
  return r.rows.rows[0][0];
}

// Each kind's cost element.
constexpr const char* kElementOfKind =
    "CASE k.kind WHEN 1 THEN {v}.mat WHEN 2 THEN {v}.lab WHEN 3 THEN {v}.fix WHEN 4 THEN {v}.var ELSE {v}.om END";

std::string Element(const std::string& alias) {
  std::string s = kElementOfKind;
  for (size_t at; (at = s.find("{v}")) != std::string::npos;) s.replace(at, 3, alias);
  return s;
}

void CoVerChgInfo(db::ProcedureContext& ctx) {
  const com::Variant& date = ctx.Param("dDate");
  Binds b{{":n", ctx.Param("NewVersion")}, {":o", ctx.Param("OldVersion")}, {":u", ctx.Param("cChgMan")},
          {":d", date}};
  const com::Variant day = FirstValue(ctx, "SELECT date(:d)", b);
  if (day.IsNull())
    com::Raise(50000, std::string(kChangeInfo) + ": @dDate '" + (date.IsNull() ? "" : date.ToString()) + "' is no date",
               kChangeInfo);
  const com::Variant period = FirstValue(
      ctx, "SELECT min(iId) FROM kitosystem.ua_period WHERE date(dBegin) <= date(:d) AND date(dEnd) >= date(:d)", b);
  if (period.IsNull())
    com::Raise(50000, std::string(kChangeInfo) + ": no accounting period holds " + day.ToString(), kChangeInfo);
  b.push_back({":p", period});
  const std::string costs =
      "SELECT cInvCode, max(ifnull(fInvStdCost, 0)) AS inv, max(ifnull(fMatStdCost, 0)) AS mat, "
      " max(ifnull(fLaborStdCost, 0)) AS lab, max(ifnull(fManuFixCost, 0)) AS fix, "
      " max(ifnull(fManuVarCost, 0)) AS var, max(ifnull(fOmCost, 0)) AS om "
      "FROM pl_CO_InvStdPrice WHERE COVersion = ";
  const std::string variances =
      "WITH stock AS (SELECT cInvCode, sum(ifnull(iInQuantity, 0)) - sum(ifnull(iOutQuantity, 0)) AS qty "
      "  FROM IA_Subsidiary WHERE iMonth <= :p GROUP BY cInvCode), "
      " ov AS (" + costs + ":o GROUP BY cInvCode), "
      " nv AS (" + costs + ":n GROUP BY cInvCode), "
      " items AS (SELECT cInvCode FROM ov UNION SELECT cInvCode FROM nv), "
      " kinds(kind) AS (VALUES (1), (2), (3), (4), (5)) "
      "SELECT :o, :n, date(:d), :u, CAST(k.kind AS TEXT) AS kind, i.cInvCode AS item, s.qty, ifnull(o.inv, 0), "
      " ifnull(n.inv, 0), "
      " tsql_round(s.qty * (ifnull(" + Element("n") + ", 0) - ifnull(" + Element("o") + ", 0)), 2) AS dif "
      "FROM items i JOIN stock s ON s.cInvCode = i.cInvCode "
      "LEFT JOIN ov o ON o.cInvCode = i.cInvCode LEFT JOIN nv n ON n.cInvCode = i.cInvCode "
      "CROSS JOIN kinds k WHERE round(s.qty, 6) <> 0 ";
  // A variance no amount holds is refused before anything is written, naming the item, the kind
  // and the figure (the store's overflow would name none of them).
  db::StatementResult beyond = ctx.GetConnection().Run(
      "SELECT item, kind, dif FROM (" + variances + ") WHERE abs(dif) > " + std::string(com::kLargestAmountText) +
          " ORDER BY item, kind LIMIT 1",
      b);
  if (!beyond.rows.rows.empty()) {
    const auto& row = beyond.rows.rows[0];
    com::Raise(kErrVarianceBeyond,
               com::Message("Norv.db.verchg.beyond",
                            "the update variance of item {0} (variance kind {1}) would be {2}, beyond the largest "
                            "amount {3}. Check the item's standard cost in the new version and its stock, then "
                            "change the version again.",
                            {row[0].ToString(), row[1].ToString(), com::BeyondAmountText(row[2].ToDouble()),
                             std::string(com::kLargestAmountText)}),
               kChangeInfo);
  }
  Run(ctx, "DELETE FROM pl_CO_CoVerStDif WHERE OldVersion = :o AND NewVersion = :n AND date(dDate) = date(:d)", b);
  Run(ctx,
      "INSERT INTO pl_CO_CoVerStDif (OldVersion, NewVersion, dDate, cChgMan, cType, cInvCode, fInvQuan, "
      " fOldPrice, fNewPrice, fStDif) " + variances + "ORDER BY i.cInvCode, k.kind",
      b);
}

using db::checks::Text;

const bool kVerChgRegistered = [] {
  db::RegisterProcedure("Sp_CO_GatherParentLLC",
                        {{"iPeriod", db::adInteger, db::adParamInput, 0, com::Variant()}, Text("NewVersion", 20),
                         Text("OldVersion", 20)},
                        GatherParentLLC);
  db::RegisterProcedure(kChangeInfo,
                        {Text("NewVersion", 20), Text("OldVersion", 20), Text("cChgMan", 20), Text("dDate", 10)},
                        CoVerChgInfo);
  return true;
}();

}  // namespace
