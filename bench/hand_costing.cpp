/*
 * Calculates a standard cost version and the variance costing of period 1 (January 2026) in SQL on
 * an SQLite connection, and compares two databases that hold such figures. HandRollUp carries unit
 * costs up the bills of materials into a version; HandCalculation then costs the period's objects
 * against that version, so the version has to be there first. The steps pass their figures on
 * through temp tables named h_..., which makes their order matter. Each of the two runs in one
 * transaction and returns "" or a failure text. SameVersion and SameResults return the first
 * difference they meet, or "".
 */
#include "hand_costing.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "reference_db.h"

namespace bench {

namespace {

// Writes `text` as an SQL string literal: a quote inside is doubled, so 5' rail becomes '5'' rail'
// and an empty text becomes ''. The result already carries its outer quotes, which is why the
// functions below paste it into their statements without adding others.
std::string Q(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// MORVANE_BENCH_PROFILE=MS: each step that takes longer than MS milliseconds is told on the error
// output, as the module's statements are (month_generator.h).
const char* const profile = std::getenv("MORVANE_BENCH_PROFILE");
// A value that is not a number reads as 0, and then any step that takes measurable time is told.
// Without the variable the 0 has no effect, because RunText tests `profile` before it compares
// times. The line has to stay below `profile`, since variables of one source file are initialised
// in the order they stand in.
const double profileMs = profile ? std::atof(profile) : 0;

// Runs a text of statements; "" or the failure with the start of the statement.
std::string RunText(sqlite3* db, const std::string& sql) {
  // SQLite allocates this text only when a statement fails. That is why the early return on
  // SQLITE_OK frees nothing, and why the failure path copies the text into `out` before it frees
  // it.
  char* message = nullptr;
  const auto start = std::chrono::steady_clock::now();
  // sqlite3_exec runs the statements of the text one after the other and stops at the first that
  // fails. What ran before the failure stays done, so undoing it is left to the ROLLBACK at the
  // end of HandRollUp and HandCalculation.
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The time is that of the whole text, not of one statement in it. To find the slow one among
  // several joined by semicolons, split the text into separate steps.
  if (profile && ms > profileMs) std::cerr << "hand " << static_cast<long>(ms) << " ms: " << sql.substr(0, 160) << "\n";
  if (rc == SQLITE_OK) return "";
  // The excerpt is the start of the whole text. When a later statement of it fails, SQLite's
  // message tells what went wrong, while the excerpt only tells which step it was.
  std::string out = std::string(message ? message : "failed") + ": " + sql.substr(0, 200);
  sqlite3_free(message);
  return out;
}

using Rows = std::map<std::string, std::vector<double>>;

// The rows of `sql` keyed by their first column (as text), the others as numbers (Null as 0).
Rows Keyed(sqlite3* db, const std::string& sql, std::string& error) {
  Rows rows;
  sqlite3_stmt* st = nullptr;
  // `error` is written here and nowhere else in the function, so a caller can pass one string to
  // several calls and look at it once. A failed query also gives an empty map, so the error has to
  // be looked at before the map is taken for an empty table.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return rows;
  }
  while (Step(st)) {
    const unsigned char* key = sqlite3_column_text(st, 0);
    // The key is copied into the map before the next step, because the text pointer SQLite hands
    // out does not outlive it. Rows with a Null key are gathered under "". A key that comes a
    // second time appends its numbers to the same vector instead of replacing them.
    auto& values = rows[key ? reinterpret_cast<const char*>(key) : ""];
    // Column 1 of the query becomes values[0]. Text is read by its leading number: an account code
    // '1404' is compared as 1404, and a text that begins with no number as 0. Whatever must be
    // compared as text therefore belongs in the key column.
    for (int i = 1, n = sqlite3_column_count(st); i < n; ++i) values.push_back(sqlite3_column_double(st, i));
  }
  Finalize(st);
  return rows;
}

// The first key whose values differ by more than float noise between the two queries' rows.
std::string FirstDifference(sqlite3* a, sqlite3* b, const std::string& sql, const char* what) {
  // Both queries report into one string. The left one runs first, so when both fail the message of
  // the right one is returned.
  std::string error;
  const Rows left = Keyed(a, sql, error), right = Keyed(b, sql, error);
  if (!error.empty()) return error;
  // Two empty sides are not taken as equal, so a comparison cannot pass because neither
  // calculation wrote anything. Where no rows at all is a proper outcome, the caller has to count
  // them first, as SameResults does with Count.
  if (left.empty()) return std::string("no ") + what;
  // With equal counts it is enough to walk the left side: if each of its keys is also on the
  // right, the right can have no key of its own. Without this test, rows that exist only on the
  // right would go unnoticed.
  if (left.size() != right.size())
    return std::string(what) + ": " + std::to_string(left.size()) + " against " + std::to_string(right.size());
  for (const auto& [key, values] : left) {
    auto other = right.find(key);
    if (other == right.end()) return std::string(what) + " " + key + " only on one side";
    // The tolerance is 1e-7 for figures up to 1 and grows with the left figure beyond that: at
    // 20000 it is 0.002, so a difference of 0.01 is still reported. The number in the message
    // counts the query's columns from 1 after the key, so "figure 2" is the third column selected.
    for (size_t i = 0; i < values.size(); ++i)
      if (std::fabs(values[i] - other->second[i]) > 1e-7 * std::max(1.0, std::fabs(values[i])))
        return std::string(what) + " " + key + ", figure " + std::to_string(i + 1) + ": " + std::to_string(values[i]) +
               " against " + std::to_string(other->second[i]);
  }
  return "";
}


// A sum of a money column as SQL Server adds money: exactly, in whole ten-thousandths.
std::string ExactMoneySum(const std::string& column) {
  // With 0.1 and 0.2 the sum is 1000 + 2000 = 3000 whole units, and 3000 / 10000.0 gives 0.3,
  // where adding the floats would leave a trace of noise. The round comes before the CAST because
  // CAST cuts off: a product that lands just below a whole number would otherwise lose one
  // ten-thousandth. Null amounts count as 0.
  return "(sum(CAST(round(ifnull(" + column + ", 0) * 10000) AS INTEGER)) / 10000.0)";
}

// One number of the first row of `sql`; -1 when there is none.
long long Number(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = Prepare(db, sql);
  long long out = -1;
  // An aggregate over no rows still gives one row, holding Null, so the type is tested as well as
  // the step. Thus max() over an empty table gives -1 too, and the loops that run up to or down
  // from such a maximum do not start.
  if (Step(st) && sqlite3_column_type(st, 0) != SQLITE_NULL) out = sqlite3_column_int64(st, 0);
  Finalize(st);
  return out;
}

// The period's item variances of `source` laid on the item's warehouses (target) by `weight`, to
// 2 decimals, the rest on the warehouse of the largest weight (then the lowest code), for the items
// of pl_co_invdif that `items` selects (a condition on d).
std::string SpreadOverWarehouses(const std::string& source, const std::string& target, const std::string& weight,
                                 const std::string& items) {
  // The first statement gives each warehouse row source * weight / total weight, rounded to 2
  // decimals, or 0 when the weights add up to 0. The second adds what rounding left over to one
  // row per item. A variance of 10.00 over three equal weights gives 3.33 each, together 9.99, and
  // the missing 0.01 makes the lowest warehouse code 3.34. The largest weight is chosen by its
  // absolute value, so a negative quantity can win. With total weight 0 the shares are all 0 and
  // the whole variance is that rest.
  return "UPDATE pl_co_invdif_details SET " + target + " = x.share FROM (SELECT w.rowid AS rid, "
         " ifnull(CASE WHEN t.total <> 0 THEN tsql_round(d." + source + " * w." + weight + " * 1.0 / t.total, 2) ELSE 0 END, 0) "
         " AS share FROM pl_co_invdif_details w JOIN pl_co_invdif d ON d.iPeriod = 1 AND d.cInvCode = w.cInvCode "
         " JOIN (SELECT cInvCode, sum(" + weight + ") AS total FROM pl_co_invdif_details WHERE iPeriod = 1 GROUP BY cInvCode) t "
         "  ON t.cInvCode = w.cInvCode WHERE w.iPeriod = 1 AND " + items + ") x WHERE pl_co_invdif_details.rowid = x.rid; "
         "UPDATE pl_co_invdif_details SET " + target + " = " + target + " + x.source - x.total FROM (SELECT f.rid, d." +
         source + " AS source, f.total FROM (SELECT rowid AS rid, cInvCode, sum(" + target + ") OVER (PARTITION BY cInvCode) "
         " AS total, row_number() OVER (PARTITION BY cInvCode ORDER BY abs(" + weight + ") DESC, cWhCode) AS rn "
         " FROM pl_co_invdif_details WHERE iPeriod = 1) f JOIN pl_co_invdif d ON d.iPeriod = 1 AND d.cInvCode = f.cInvCode "
         " WHERE f.rn = 1 AND " + items + ") x WHERE pl_co_invdif_details.rowid = x.rid";
}

// The shared tail of the four statements that put purchases on the items and on the warehouses, so
// that both take the same receipts and their totals agree. It ends inside its WHERE clause,
// because the callers go on with EXCEPT or GROUP BY. The month is chosen by document date here,
// while the other queries on this table go by iMonth.
constexpr const char* kPurchases =
    "FROM IA_Subsidiary WHERE bRdFlag = 1 AND cVouType = '01' AND date(dVouDate) BETWEEN '2026-01-01' AND '2026-01-31'";

// The variance allocation by level (option ICYFTMethod 1), from the opening to the last level: the
// items' opening stock and variance (no earlier period: the opening variances of
// pl_CO_InvPriceDif), per warehouse too; the purchases of the month at standard and their
// variance; each item's level (0 without a bill in the version, else one above its deepest
// component); then from the lowest level up, the price variance of the level's objects takes the
// component's rate x what they used at standard, and the made items of the level receive their
// objects' completed quantity at standard and all their variances. Rate = (opening + received
// variance) / (opening + received standard). Works on the hand calculation's objects (h_obj,
// h_mat, h_fee, h_om).
std::string AllocateByLevel(sqlite3* db, const std::string& v) {
  // The steps build on each other. Opening quantities and opening variances come from different
  // tables and are joined by UNION ALL, so an item found in only one of them still gets its row.
  // fOpenStd stays 0 for an item without a unit cost in the version. Purchases add the missing
  // rows through EXCEPT before they fill fInStd and fInDif. Then each item gets a first rate:
  // opening 1000 at standard with variance 50, and purchases of 500 with 25, give 75 / 1500 =
  // 0.05. Items that no level recalculates keep that rate.
  const std::vector<std::string> opening = {
      "DELETE FROM pl_co_invdif WHERE iPeriod = 1; DELETE FROM pl_co_invdif_details WHERE iPeriod = 1; "
      "INSERT INTO pl_co_invdif (iPeriod, cInvCode, fOpenQua, fOpenStd, fOpenDif) "
      "SELECT 1, x.item, sum(x.q), 0, sum(x.d) FROM (SELECT cInvCode AS item, ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0) "
      " AS q, 0 AS d FROM IA_Subsidiary WHERE iMonth < 1 UNION ALL SELECT cInvCode, 0, ifnull(fInvPriceDifE, 0) "
      " + ifnull(fInvQuanDifE, 0) + ifnull(fLaborPriceDifE, 0) + ifnull(fLaborQuanDifE, 0) + ifnull(fManuFixPriceDifE, 0) "
      " + ifnull(fManuFixQuanDifE, 0) + ifnull(fManuVarPriceDifE, 0) + ifnull(fManuVarQuanDifE, 0) FROM pl_CO_InvPriceDif "
      " WHERE iPeriod = 0) x GROUP BY x.item; "
      "UPDATE pl_co_invdif SET fOpenStd = tsql_round(fOpenQua * p.price, 2) FROM (SELECT cInvCode, max(fInvStdCost) AS price "
      " FROM pl_CO_InvStdPrice WHERE COVersion = " + v + " GROUP BY cInvCode) p WHERE iPeriod = 1 "
      " AND p.cInvCode = pl_co_invdif.cInvCode AND p.price IS NOT NULL",
      "INSERT INTO pl_co_invdif_details (iPeriod, cInvCode, cWhCode, fOpenQua, fOpenDif) "
      "SELECT 1, cInvCode, cWhCode, sum(ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0)), 0 FROM IA_Subsidiary "
      "WHERE iMonth < 1 GROUP BY cInvCode, cWhCode",
      SpreadOverWarehouses("fOpenDif", "fOpenDif", "fOpenQua",
                           "d.fOpenDif <> 0 AND NOT EXISTS (SELECT 1 FROM pl_co_invdif_details o WHERE o.iPeriod = 1 "
                           "AND o.cInvCode = d.cInvCode AND o.fOpenDif <> 0)"),
      std::string("INSERT INTO pl_co_invdif (iPeriod, cInvCode) SELECT DISTINCT 1, cInvCode ") + kPurchases +
          " EXCEPT SELECT 1, cInvCode FROM pl_co_invdif WHERE iPeriod = 1; "
          "UPDATE pl_co_invdif SET fInStd = x.std, fInDif = x.dif FROM (SELECT cInvCode, " + ExactMoneySum("iAInPrice") + " AS std, "
          " " + ExactMoneySum("iDebitDifCost") + " AS dif " + kPurchases + " GROUP BY cInvCode) x "
          "WHERE iPeriod = 1 AND x.cInvCode = pl_co_invdif.cInvCode; "
          "UPDATE pl_co_invdif SET fRate = CASE WHEN fOpenStd + fInStd <> 0 THEN (fOpenDif + fInDif) * 1.0 / (fOpenStd + fInStd) "
          " ELSE 0 END WHERE iPeriod = 1",
      std::string("INSERT INTO pl_co_invdif_details (iPeriod, cInvCode, cWhCode) SELECT DISTINCT 1, cInvCode, cWhCode ") +
          kPurchases + " EXCEPT SELECT 1, cInvCode, cWhCode FROM pl_co_invdif_details WHERE iPeriod = 1; "
          "UPDATE pl_co_invdif_details SET fInStd = x.std, fInDif = x.dif FROM (SELECT cInvCode, cWhCode, "
          " " + ExactMoneySum("iAInPrice") + " AS std, " + ExactMoneySum("iDebitDifCost") + " AS dif " + kPurchases + " GROUP BY cInvCode, cWhCode) x "
          "WHERE iPeriod = 1 AND x.cInvCode = pl_co_invdif_details.cInvCode AND x.cWhCode = pl_co_invdif_details.cWhCode",
      // The items of the objects and all their components in the version, each at level 0.
      "CREATE TEMP TABLE IF NOT EXISTS h_edge (parent text, comp text); "
      "CREATE INDEX IF NOT EXISTS temp.h_edge_parent ON h_edge (parent, comp); "
      "CREATE TEMP TABLE IF NOT EXISTS h_level (item text PRIMARY KEY, lvl int); "
      "CREATE INDEX IF NOT EXISTS temp.h_level_level ON h_level (lvl, item); DELETE FROM h_edge; DELETE FROM h_level; "
      "INSERT INTO h_edge SELECT pp.InvCode, pc.InvCode FROM pl_CO_bom_opcomponent o JOIN pl_CO_Bom_Parent bp "
      " ON bp.bomid = o.bomid AND bp.CoVersion = o.COVersion JOIN bas_part pp ON pp.PartId = bp.ParentId "
      " JOIN bas_part pc ON pc.PartId = o.ComponentId WHERE o.COVersion = " + v + "; "
      "INSERT INTO h_level WITH RECURSIVE r(item) AS (SELECT item FROM h_obj UNION SELECT e.comp FROM h_edge e "
      " JOIN r ON e.parent = r.item) SELECT item, 0 FROM r",
  };
  std::string failed;
  // Stops at the first failing step. The rows of pl_co_invdif have to be there before the opening
  // variances are spread, and h_edge before the recursive query that fills h_level. That query
  // uses UNION rather than UNION ALL, so a component shared by several parents is listed once and
  // a loop in the bills cannot keep the recursion running.
  for (size_t i = 0; failed.empty() && i < opening.size(); ++i) failed = RunText(db, opening[i]);
  if (!failed.empty()) return failed;
  // Level by level from 0: the parents of the level just reached rise one above it, so that each
  // item ends one above its deepest component; a level that raises nothing is the last, and a bill
  // deeper than its items loops.
  failed = RunText(db, "CREATE INDEX IF NOT EXISTS temp.h_edge_comp ON h_edge (comp, parent)");
  // The bound for the loop below. Without a loop in the bills, a chain of n different items
  // reaches level n - 1 at most, so the pass over that level raises nothing and ends the climb.
  const long long items = Number(db, "SELECT count(*) FROM h_level");
  // Suppose A uses B and C, and B uses C. All start at 0. The pass for level 0 raises A and B to
  // 1, since both have a component at 0. The pass for level 1 raises A to 2, since B is at 1. The
  // pass for level 2 changes nothing and the loop ends with C at 0, B at 1 and A at 2.
  for (long long level = 0; failed.empty(); ++level) {
    if (level > items) return "the bill of materials has a loop";
    const std::string l = std::to_string(level), next = std::to_string(level + 1);
    // The condition lvl < next leaves out parents that are already at the next level, so the
    // number of changed rows tells exactly whether the pass raised something. The inner query
    // walks from component to parent, the direction that h_edge_comp was created for just above.
    failed = RunText(db, "UPDATE h_level SET lvl = " + next + " WHERE lvl < " + next + " AND item IN (SELECT e.parent "
                         "FROM h_level c JOIN h_edge e ON e.comp = c.item WHERE c.lvl = " + l + ")");
    // sqlite3_changes speaks of the last INSERT, UPDATE or DELETE on the connection, so no such
    // statement may come between the UPDATE and this test.
    if (sqlite3_changes(db) == 0) break;
  }
  // Each object's level and the variances of its expense lines, which the levels do not change.
  failed = RunText(
      db,
      "CREATE TEMP TABLE IF NOT EXISTS h_objlevel (kind int, id int, item text, lvl int, fin REAL, lab REAL, fix REAL, "
      " var REAL, om REAL); CREATE INDEX IF NOT EXISTS temp.h_objlevel_level ON h_objlevel (lvl, item); DELETE FROM h_objlevel; "
      "INSERT INTO h_objlevel SELECT o.kind, o.id, o.item, l.lvl, o.fin, f.lab, f.fix, f.var, om.dif FROM h_obj o "
      "JOIN h_level l ON l.item = o.item "
      "LEFT JOIN (SELECT f.id, sum(CASE WHEN f.amoNo = 0 THEN f.dif END) AS lab, "
      " sum(CASE WHEN f.amoNo <> 0 AND k.attr = '1' THEN f.dif END) AS fix, "
      " sum(CASE WHEN f.amoNo <> 0 AND ifnull(k.attr, '0') <> '1' THEN f.dif END) AS var FROM h_fee f "
      " LEFT JOIN (SELECT cDeptID, CAST(cAmoID AS integer) AS amoNo, CAST(min(iAttribute) AS text) AS attr FROM CA_CostCD "
      " WHERE ifnull(cAmoType, '') <> '1' GROUP BY 1, 2) k ON k.cDeptID = f.dept AND k.amoNo = f.amoNo GROUP BY f.id) f "
      " ON o.kind = 0 AND f.id = o.id "
      "LEFT JOIN h_om om ON o.kind = 1 AND om.id = o.id");
  // Each level touches only its own items' rows of pl_co_invdif (the IN over h_objlevel_level), not
  // the whole period's once per level.
  const long long top = Number(db, "SELECT max(lvl) FROM h_level");
  // The levels have to go upwards. The rate of a bill's component is read while its parent's
  // materials are priced, and it is final only once the component's own level is done. With no
  // items in h_level, `top` is -1 and nothing runs.
  for (long long level = 0; failed.empty() && level <= top; ++level) {
    const std::string l = std::to_string(level);
    // An object of the level that used 10 units at price 5 and was charged 50 has no price
    // variance of its own; with a component rate of 0.05 its pdif becomes 50 - 50 + 50 * 0.05 =
    // 2.5. If that is the only variance and 4 pieces at standard 20 were finished, the made item
    // receives 80 at standard with 2.5 of variance, and without an opening its rate is 2.5 / 80 =
    // 0.03125. The next levels take that rate for this item. The item's row is inserted first if
    // it is missing, since an UPDATE alone would pass it over.
    failed = RunText(
        db,
        "UPDATE h_mat SET pdif = tsql_round(am - aq * price + aq * price * ifnull((SELECT d.fRate FROM pl_co_invdif d "
        " WHERE d.iPeriod = 1 AND d.cInvCode = h_mat.item), 0), 2) FROM h_objlevel o "
        "WHERE o.lvl = " + l + " AND h_mat.kind = o.kind AND h_mat.id = o.id; "
        "INSERT INTO pl_co_invdif (iPeriod, cInvCode) SELECT DISTINCT 1, item FROM h_objlevel WHERE lvl = " + l +
        " EXCEPT SELECT 1, cInvCode FROM pl_co_invdif WHERE iPeriod = 1 AND cInvCode IN (SELECT item FROM h_objlevel "
        " WHERE lvl = " + l + "); "
        "UPDATE pl_co_invdif SET fInStd = x.std, fInDif = x.dif FROM (SELECT o.item, tsql_round(sum(o.fin) * ifnull((SELECT "
        " max(s.fInvStdCost) FROM pl_CO_InvStdPrice s WHERE s.COVersion = " + v + " AND s.cInvCode = o.item), 0), 2) AS std, "
        " ifnull(sum(ifnull(m.qdif, 0) + ifnull(m.pdif, 0) + 0 + ifnull(o.lab, 0) + 0 + ifnull(o.fix, 0) + 0 + ifnull(o.var, 0) "
        " + 0 + ifnull(o.om, 0)), 0) AS dif FROM h_objlevel o "
        " LEFT JOIN (SELECT m.kind, m.id, sum(m.qdif) AS qdif, sum(m.pdif) AS pdif FROM h_objlevel o JOIN h_mat m "
        "  ON m.kind = o.kind AND m.id = o.id WHERE o.lvl = " + l + " GROUP BY m.kind, m.id) m ON m.kind = o.kind AND m.id = o.id "
        " WHERE o.lvl = " + l + " GROUP BY o.item) x "
        "WHERE iPeriod = 1 AND pl_co_invdif.cInvCode = x.item AND pl_co_invdif.cInvCode IN (SELECT item FROM h_objlevel "
        " WHERE lvl = " + l + "); "
        "UPDATE pl_co_invdif SET fRate = CASE WHEN fOpenStd + fInStd <> 0 THEN (fOpenDif + fInDif) * 1.0 / (fOpenStd + fInStd) "
        " ELSE 0 END WHERE iPeriod = 1 AND cInvCode IN (SELECT item FROM h_level WHERE lvl = " + l + ")");
  }
  return failed;
}

// The variances that leave the stock and what stays (option ICYFTMethod 1), once the levels are
// done and the cost of sales is at standard: each other issue's share (neither production, nor
// outsourcing, nor sales) and each sales line's share = standard x the item's rate; the
// production's shares per item from the objects' use at standard; the closing = opening +
// received - the shares, per warehouse by closing quantity; the items that keep a variance
// without stock (finding 1024), and the voucher lines of the issue and sales variances.
std::string InTheStock(sqlite3* db, const std::string& sign, const std::string& v) {
  // A piece of SQL with a placeholder for the outer query's item column, so that issues and sales
  // lines look up the rate in one way. An item without a row in pl_co_invdif for the period gets
  // rate 0, hence a share of 0 and not Null.
  const std::string rateOf = "ifnull((SELECT d.fRate FROM pl_co_invdif d WHERE d.iPeriod = 1 AND d.cInvCode = %s), 0)";
  auto rate = [&](const std::string& item) {
    std::string s = rateOf;
    return s.replace(s.find("%s"), 2, item);
  };
  // The price variance account of the item's class: among the class codes that begin the item's
  // class, the longest wins. For an item of class 0102 with settings for 01 and 0102, the account
  // of 0102 is taken, and that of 01 serves 0101 if 0101 has no setting of its own.
  const std::string priceClass =
      "(SELECT r.cInvPrcDifCode FROM pl_CO_InvCCode r JOIN inventory i ON i.cInvCode = %s WHERE r.cType = '1' "
      "AND i.cInvCCode LIKE r.cInvCCode || '%' ORDER BY length(r.cInvCCode) DESC LIMIT 1)";
  // Replaces the first %s with the item column; the '%' of the LIKE pattern stands behind it and
  // is not touched. An empty account code becomes Null, the same as when no class fits.
  auto account = [&](const std::string& item) {
    std::string s = priceClass;
    return "nullif(" + s.replace(s.find("%s"), 2, item) + ", '')";
  };
  // The three groups of shares leave the item before the closing is struck: opening 50 + received
  // 25 - production 30 - other issues 5 - sales 20 leaves 20. The share columns are set to 0
  // first, because the updates behind reach only items that have such issues, and one Null in the
  // subtraction would make the closing Null. Warehouse rows are then completed from the stock
  // movements, so that the closing variance can be spread by closing quantity. Finding 1024
  // compares that quantity at 6 decimals, which keeps float noise from passing for stock.
  const std::vector<std::string> steps = {
      "DELETE FROM pl_co_temp_issuedif WHERE iPeriod = 1; "
      "INSERT INTO pl_co_temp_issuedif (iPeriod, AutoID, cInvCode, cWhCode, cRdCode, cDepCode, fStd, fDif) "
      "SELECT 1, a.AutoID, a.cInvCode, a.cWhCode, a.cRdCode, a.cDepCode, ifnull(a.iAOutPrice, 0), "
      " tsql_round(ifnull(a.iAOutPrice, 0) * " + rate("a.cInvCode") + ", 2) FROM IA_Subsidiary a "
      "WHERE a.iMonth = 1 AND a.bRdFlag = 0 AND ifnull(a.bSale, 0) = 0 AND ifnull(a.cVouType, '') <> '32' "
      " AND ifnull(a.cRdCode, '') NOT IN (SELECT cOutID FROM CA_IDMAC WHERE bType = 0)",
      "UPDATE pl_co_temp_sacost SET fDifCost = tsql_round(fStdCost * " + rate("pl_co_temp_sacost.cInvCode") +
          ", 2) WHERE iPeriod = 1",
      "UPDATE pl_co_invdif SET fOtherStd = 0, fOtherDif = 0, fUseStd = 0, fUseDif = 0, fSaleStd = 0, fSaleDif = 0, "
      " fCloseQua = 0 WHERE iPeriod = 1; "
      "UPDATE pl_co_invdif SET fOtherStd = x.std, fOtherDif = x.dif FROM (SELECT cInvCode, sum(fStd) AS std, sum(fDif) AS dif "
      " FROM pl_co_temp_issuedif WHERE iPeriod = 1 GROUP BY cInvCode) x WHERE iPeriod = 1 AND pl_co_invdif.cInvCode = x.cInvCode; "
      "UPDATE pl_co_invdif SET fUseStd = x.std, fUseDif = x.dif FROM (SELECT d.rowid AS rid, "
      " ifnull(tsql_round(sum(m.aq * m.price), 2), 0) AS std, ifnull(sum(tsql_round(m.aq * m.price * d.fRate, 2)), 0) AS dif "
      " FROM pl_co_invdif d JOIN h_mat m ON m.item = d.cInvCode WHERE d.iPeriod = 1 GROUP BY d.rowid) x "
      "WHERE pl_co_invdif.rowid = x.rid; "
      "UPDATE pl_co_invdif SET fSaleStd = x.std, fSaleDif = x.dif FROM (SELECT cInvCode, sum(fStdCost) AS std, "
      " sum(fDifCost) AS dif FROM pl_co_temp_sacost WHERE iPeriod = 1 GROUP BY cInvCode) x "
      "WHERE iPeriod = 1 AND pl_co_invdif.cInvCode = x.cInvCode; "
      "UPDATE pl_co_invdif SET fCloseQua = x.q FROM (SELECT cInvCode, sum(ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0)) AS q "
      " FROM IA_Subsidiary WHERE iMonth <= 1 GROUP BY cInvCode) x WHERE iPeriod = 1 AND pl_co_invdif.cInvCode = x.cInvCode; "
      "UPDATE pl_co_invdif SET fCloseDif = tsql_round(fOpenDif + fInDif - fUseDif - fOtherDif - fSaleDif, 2) WHERE iPeriod = 1",
      "INSERT INTO pl_co_invdif_details (iPeriod, cInvCode, cWhCode) SELECT DISTINCT 1, a.cInvCode, a.cWhCode FROM IA_Subsidiary a "
      " JOIN pl_co_invdif d ON d.iPeriod = 1 AND d.cInvCode = a.cInvCode WHERE a.iMonth <= 1 "
      " EXCEPT SELECT 1, cInvCode, cWhCode FROM pl_co_invdif_details WHERE iPeriod = 1; "
      "UPDATE pl_co_invdif_details SET fCloseQua = 0 WHERE iPeriod = 1; "
      "UPDATE pl_co_invdif_details SET fCloseQua = x.q FROM (SELECT cInvCode, cWhCode, "
      " sum(ifnull(iInQuantity, 0) - ifnull(iOutQuantity, 0)) AS q FROM IA_Subsidiary WHERE iMonth <= 1 GROUP BY cInvCode, cWhCode) x "
      "WHERE iPeriod = 1 AND pl_co_invdif_details.cInvCode = x.cInvCode AND pl_co_invdif_details.cWhCode = x.cWhCode",
      SpreadOverWarehouses("fCloseDif", "fCloseDif", "fCloseQua", "1 = 1"),
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, cMemo) SELECT 1024, cInvCode, CAST(fCloseDif AS text) "
      "FROM pl_co_invdif WHERE iPeriod = 1 AND fCloseDif <> 0 AND round(fCloseQua, 6) = 0",
      "INSERT INTO pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cledsjtid, cPPid, cUsePPID, "
      " COVersion, cAmoID, cDeptID, cInvCode, cSBVCode, iSBVSubSN, AutoId, iJDFlag, iOrder, bbuild, bdel) "
      "SELECT '结转产品出库差异', 1, fUseDif + fOtherDif, '结转产品出库差异(1期)', nullif(" + sign + ", ''), NULL, " +
          account("d.cInvCode") + ", NULL, 0, " + v + ", '', NULL, d.cInvCode, NULL, NULL, NULL, 0, 0, 0, 0 "
          "FROM pl_co_invdif d WHERE d.iPeriod = 1 AND tsql_round(fUseDif + fOtherDif, 2) <> 0; "
          "INSERT INTO pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cledsjtid, cPPid, cUsePPID, "
          " COVersion, cAmoID, cDeptID, cInvCode, cSBVCode, iSBVSubSN, AutoId, iJDFlag, iOrder, bbuild, bdel) "
          "SELECT '结转销售成本差异', 1, s.fDifCost, '结转销售成本差异(1期)', nullif(" + sign + ", ''), " + account("s.cInvCode") +
          ", NULL, NULL, 0, " + v + ", '', NULL, s.cInvCode, s.cSBVCode, s.iSBVSubSN, s.AutoId, 0, 0, 0, 0 "
          "FROM pl_co_temp_sacost s WHERE s.iPeriod = 1 AND tsql_round(s.fDifCost, 2) <> 0; "
          "UPDATE pl_CO_CA_SPDf SET cnum = CAST(ID AS text) WHERE iPeriod = 1 AND cnum IS NULL",
  };
  std::string failed;
  // The order is part of the calculation: the item totals add up the issue and sales shares
  // written by the first two steps, the spread needs fCloseDif and the warehouse quantities, and
  // the voucher lines read the finished totals. The sales step only updates pl_co_temp_sacost, so
  // the period's sales lines must already be in it.
  for (size_t i = 0; failed.empty() && i < steps.size(); ++i) failed = RunText(db, steps[i]);
  return failed;
}
}  // namespace

// Writes cost version `version` from the 'BAS' prices, the bills and the routings in force on
// `date`, with money rounded to `priceDec` decimals. It returns "" or the first failure, and after
// a failure nothing of the version stays. The version's rows are inserted without deleting older
// ones, so the name should be new to the database. No transaction may be open on `db`, because
// BEGIN fails inside one. The statements call tsql_round, which SQLite does not have of itself, so
// the connection needs it registered.
std::string HandRollUp(sqlite3* db, const std::string& version, const std::string& description,
                       const std::string& date, int priceDec) {
  // These are pieces of SQL, not plain values: `v` is quoted, `d` is a date() call and `pd` is the
  // number of decimals. The last insert takes the first six characters of the version as its
  // month, so a version '202601A' is filed under '202601'.
  const std::string v = Q(version), d = "date(" + Q(date) + ")", pd = std::to_string(priceDec);
  // Both ends count as in force, and a missing end date means open-ended. A row without a start
  // date is not chosen, because the comparison with Null is not true.
  auto inForce = [&](const char* t) {
    return std::string("date(") + t + ".VersionEffDate) <= " + d + " AND date(ifnull(" + t +
           ".VersionEndDate, '9999-12-31')) >= " + d;
  };
  // h_part holds the parts that get a cost. Purchased parts come in with level -1, no bill and a
  // finished price; made or outsourced parts come in with their newest bill and costs of 0. The
  // flags bSelf and bProxyForeign part the two groups, so the primary key PartId is not hit twice.
  // A bill line's quantity contains its scrap: 2 per 1 with 5 percent scrap is 2.1. Lines outside
  // their dates or with a zero base quantity are left out. The columns ending in B hold the own
  // level only.
  std::vector<std::string> steps = {
      "CREATE TEMP TABLE IF NOT EXISTS h_part (PartId INTEGER PRIMARY KEY, cInvCode text, bomid int, llc int, "
      " proxy int, inv REAL DEFAULT 0, mat REAL DEFAULT 0, lab REAL DEFAULT 0, fix REAL DEFAULT 0, var REAL DEFAULT 0, "
      " om REAL DEFAULT 0, labB REAL DEFAULT 0, fixB REAL DEFAULT 0, varB REAL DEFAULT 0, omB REAL DEFAULT 0); "
      "CREATE TEMP TABLE IF NOT EXISTS h_comp (llc int, parent int, bomid int, opc int, comp int, qty REAL, bp int, "
      " cost REAL); "
      "CREATE TEMP TABLE IF NOT EXISTS h_own (PartId int, cAmoID text, kind int, amount REAL); "
      "CREATE INDEX IF NOT EXISTS temp.h_comp_level ON h_comp (llc, parent); "
      "DELETE FROM h_part; DELETE FROM h_comp; DELETE FROM h_own",
      // Purchased items at their "BAS" price.
      "INSERT INTO h_part (PartId, cInvCode, llc, proxy, inv, mat) "
      "SELECT s.PartId, p.InvCode, -1, 0, ifnull(s.fStdPrice, 0), ifnull(s.fStdPrice, 0) "
      "FROM pl_CO_InvStdPrice s JOIN bas_part p ON p.PartId = s.PartId JOIN inventory i ON i.cInvCode = p.InvCode "
      "WHERE s.COVersion = 'BAS' AND ifnull(i.bSelf, 0) <> 1 AND ifnull(i.bProxyForeign, 0) <> 1",
      // Made parts with their newest bill in force.
      "INSERT INTO h_part (PartId, cInvCode, bomid, llc, proxy) "
      "SELECT ParentId, InvCode, BomId, LLC, proxy FROM (SELECT bp.ParentId, p.InvCode, b.BomId, ifnull(p.LLC, 0) AS LLC, "
      " ifnull(i.bProxyForeign, 0) AS proxy, row_number() OVER (PARTITION BY bp.ParentId "
      " ORDER BY date(b.VersionEffDate) DESC, b.BomId DESC) AS rn "
      " FROM bom_parent bp JOIN bom_bom b ON b.BomId = bp.BomId JOIN bas_part p ON p.PartId = bp.ParentId "
      " JOIN inventory i ON i.cInvCode = p.InvCode WHERE (i.bSelf = 1 OR i.bProxyForeign = 1) AND " + inForce("b") +
          ") WHERE rn = 1",
      "INSERT INTO h_comp (llc, parent, bomid, opc, comp, qty, bp) "
      "SELECT h.llc, h.PartId, h.bomid, o.OpComponentId, o.ComponentId, "
      " o.BaseQtyN / o.BaseQtyD * (1 + ifnull(o.CompScrap, 0) / 100.0), ifnull(o.ByproductFlag, 0) "
      "FROM h_part h JOIN bom_opcomponent o ON o.BomId = h.bomid WHERE h.bomid IS NOT NULL AND ifnull(o.BaseQtyD, 0) <> 0 "
      " AND date(ifnull(o.EffBegDate, '1900-01-01')) <= " + d + " AND date(ifnull(o.EffEndDate, '9999-12-31')) >= " + d,
      // The own level: labour and overheads over the newest routing in force.
      "CREATE TEMP TABLE IF NOT EXISTS h_route (PartId INTEGER PRIMARY KEY, PRoutingId int); "
      "CREATE TEMP TABLE IF NOT EXISTS h_step (PartId int, ResId int, t REAL, rate REAL, wc int); "
      "DELETE FROM h_route; DELETE FROM h_step; "
      "INSERT INTO h_route SELECT PartId, PRoutingId FROM (SELECT rp.PartId, r.PRoutingId, row_number() OVER ("
      " PARTITION BY rp.PartId ORDER BY date(r.VersionEffDate) DESC, r.PRoutingId DESC) AS rn "
      " FROM h_part h JOIN sfc_proutingpart rp ON rp.PartId = h.PartId JOIN sfc_prouting r ON r.PRoutingId = rp.PRoutingId "
      " WHERE h.bomid IS NOT NULL AND " + inForce("r") + ") WHERE rn = 1; "
      "INSERT INTO h_step SELECT route.PartId, d.ResId, ifnull(d.RunTime, 0), ifnull(s.CostRate, 0), "
      " coalesce(s.WcId, d.WcId) FROM h_route route JOIN sfc_proutingdetail d ON d.PRoutingId = route.PRoutingId "
      " JOIN sfc_resource s ON s.ResId = d.ResId",
      // Each resource's overhead rates in each work centre's cost centre, once.
      "CREATE TEMP TABLE IF NOT EXISTS h_rate (ResId int, wc int, cAmoID text, kind int, rate REAL); "
      "CREATE INDEX IF NOT EXISTS temp.h_rate_resource ON h_rate (ResId, wc); DELETE FROM h_rate; "
      "INSERT INTO h_rate SELECT a.ResId, w.WcId, a.cAmoID, CASE WHEN c.iAttribute = 1 THEN 1 ELSE 2 END, "
      " ifnull(a.fResCostRate, 0) FROM pl_CO_AmoResRate a "
      " JOIN CA_CostCD c ON c.cAmoID = a.cAmoID AND c.cAmoType = '3' JOIN sfc_workcenter w ON w.DeptCode = c.cDeptID",
      "INSERT INTO h_own (PartId, cAmoID, kind, amount) "
      "SELECT PartId, '0', 0, sum(t * rate) FROM h_step GROUP BY PartId "
      "UNION ALL SELECT step.PartId, r.cAmoID, r.kind, sum(step.t * r.rate) FROM h_step step "
      " JOIN h_rate r ON r.ResId = step.ResId AND r.wc = step.wc GROUP BY step.PartId, r.cAmoID, r.kind",
      "UPDATE h_part SET labB = x.labB, fixB = x.fixB, varB = x.varB FROM (SELECT PartId, "
      " sum(CASE WHEN kind = 0 THEN amount ELSE 0 END) AS labB, sum(CASE WHEN kind = 1 THEN amount ELSE 0 END) AS fixB, "
      " sum(CASE WHEN kind = 2 THEN amount ELSE 0 END) AS varB FROM h_own GROUP BY PartId) x WHERE h_part.PartId = x.PartId",
      "UPDATE h_part SET omB = ifnull((SELECT s.fStdOmNum FROM pl_CO_InvStdPrice s WHERE s.COVersion = 'BAS' "
      " AND s.PartId = h_part.PartId), 0) WHERE proxy = 1 AND bomid IS NOT NULL",
  };
  // Level by level from the deepest: the components' sums, then the own level, to the places.
  std::string failed = RunText(db, "BEGIN");
  // The steps feed each other: h_comp and h_route need the chosen bills in h_part, h_step needs
  // the routings, and h_own joins h_step with h_rate. In h_own, kind 0 is labour (run time * the
  // resource's rate, under cost item '0'), kind 1 is the overhead whose iAttribute is 1, and kind
  // 2 is the other overhead. The outsourcing fee comes from the 'BAS' row and goes only to parts
  // flagged bProxyForeign.
  for (size_t i = 0; failed.empty() && i < steps.size(); ++i) failed = RunText(db, steps[i]);
  // The deepest level among the parts with a bill. It is -1 after a failure and also when no part
  // has a bill, and in both cases the loop below does not start.
  const int top = failed.empty() ? static_cast<int>(Number(db, "SELECT max(llc) FROM h_part WHERE bomid IS NOT NULL")) : -1;
  // Runs from the largest level down to 0, so that a component is finished before a parent reads
  // it. This rests on the LLC stored in bas_part being larger for a component than for its parent.
  // Purchased parts, at -1, stay outside the loop because their cost is already there.
  for (int llc = top; failed.empty() && llc >= 0; --llc) {
    const std::string l = std::to_string(llc);
    // First the components' costs are summed into the parent, then the own level is added and
    // rounded. The factor 1 - 2 * bp is 1 for a normal line and -1 for a by-product, which so
    // lowers the cost. With 2.1 of a component at 10, a by-product of 0.5 at 3 and own labour of
    // 4, inv is 21 - 1.5 + 4 = 23.5. The elements are rounded one by one, so they need not add up
    // exactly to inv. An UPDATE reads the old column values on its right side, so inv is built
    // from the unrounded own-level amounts.
    failed = RunText(db,
                  "UPDATE h_part SET inv = x.inv, mat = x.mat, lab = x.lab, fix = x.fix, var = x.var, om = x.om FROM ("
                  "SELECT c.parent, sum(c.qty * k.inv * (1 - 2 * c.bp)) AS inv, sum(c.qty * k.mat * (1 - 2 * c.bp)) AS mat, "
                  " sum(c.qty * k.lab * (1 - 2 * c.bp)) AS lab, sum(c.qty * k.fix * (1 - 2 * c.bp)) AS fix, "
                  " sum(c.qty * k.var * (1 - 2 * c.bp)) AS var, sum(c.qty * k.om * (1 - 2 * c.bp)) AS om "
                  "FROM h_comp c JOIN h_part k ON k.PartId = c.comp WHERE c.llc = " + l + " GROUP BY c.parent) x "
                  "WHERE h_part.PartId = x.parent; "
                  "UPDATE h_part SET inv = tsql_round(inv + labB + fixB + varB + omB, " + pd + "), mat = tsql_round(mat, " + pd +
                      "), lab = tsql_round(lab + labB, " + pd + "), fix = tsql_round(fix + fixB, " + pd + "), var = tsql_round(var + varB, " +
                      pd + "), om = tsql_round(om + omB, " + pd + "), labB = tsql_round(labB, " + pd + "), fixB = tsql_round(fixB, " + pd +
                      "), varB = tsql_round(varB, " + pd + "), omB = tsql_round(omB, " + pd + ") WHERE llc = " + l +
                      " AND bomid IS NOT NULL");
  }
  // The results are written once the levels are finished, because a bill line's cost is its
  // quantity times the component's final inv; a component that is not in h_part costs 0. Purchased
  // parts carry over their figures from the 'BAS' row and keep a Null bomid, while made parts get
  // their elements from h_part. pl_CO_bom_AmoCosts receives the own-level amounts per cost item,
  // without those that round to 0. HandCalculation takes its labour and overhead standards from
  // that table.
  const std::vector<std::string> write = {
      "UPDATE h_comp SET cost = tsql_round(qty * ifnull((SELECT k.inv FROM h_part k WHERE k.PartId = h_comp.comp), 0), " + pd + ")",
      "INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, fStdPrice, "
      " fStdLaborCost, fStdFinCost, fStdOmNum) "
      "SELECT s.PartId, h.cInvCode, NULL, " + v + ", h.inv, h.mat, s.fStdPrice, s.fStdLaborCost, s.fStdFinCost, s.fStdOmNum "
      "FROM h_part h JOIN pl_CO_InvStdPrice s ON s.PartId = h.PartId AND s.COVersion = 'BAS' WHERE h.bomid IS NULL",
      "INSERT INTO pl_CO_InvStdPrice (PartId, cInvCode, bomid, COVersion, fInvStdCost, fMatStdCost, fLaborStdCost, "
      " fLaborStdCostB, fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, fOmCost, fOmCostB, fManuCost, fManuCostB) "
      "SELECT PartId, cInvCode, bomid, " + v + ", inv, mat, lab, labB, var, varB, fix, fixB, om, omB, tsql_round(fix + var, " + pd +
          "), tsql_round(fixB + varB, " + pd + ") FROM h_part WHERE bomid IS NOT NULL",
      "INSERT INTO pl_CO_Bom_Parent (ParentId, bomid, CoVersion, CoVersionDesc, fInvStdCost, fLaborStdCost, fLaborStdCostB, "
      " fManuVarCost, fManuVarCostB, fManuFixCost, fManuFixCostB, fOmCost, fOmCostB, bAddFlag) "
      "SELECT PartId, bomid, " + v + ", " + Q(description) + ", inv, lab, labB, var, varB, fix, fixB, om, omB, 0 "
      "FROM h_part WHERE bomid IS NOT NULL",
      "INSERT INTO pl_CO_bom_opcomponent (bomid, OpComponentId, ComponentId, COVersion, BaseQty, ByproductFlag, fInvStdCost) "
      "SELECT bomid, opc, comp, " + v + ", qty, bp, cost FROM h_comp",
      "INSERT INTO pl_CO_bom_AmoCosts (bomid, COVersion, cAmoID, fStdCostB, fStdCost) "
      "SELECT h.bomid, " + v + ", o.cAmoID, tsql_round(sum(o.amount), " + pd + "), tsql_round(sum(o.amount), " + pd + ") "
      "FROM h_own o JOIN h_part h ON h.PartId = o.PartId GROUP BY h.bomid, o.cAmoID HAVING tsql_round(sum(o.amount), " + pd +
          ") <> 0",
      "INSERT INTO pl_CO_bom_bom (bomid, COVersion, COVersionDesc, Version, RelsDate) "
      "SELECT DISTINCT h.bomid, " + v + ", " + Q(description) + ", m.Version, m.RelsDate FROM h_part h "
      "JOIN bom_bom m ON m.BomId = h.bomid",
      "INSERT INTO pl_CO_CoVersion (CoMonth, CoVersion, CoVersionDesc, CoVersionDate, DefaultVer) "
      "VALUES (substr(" + v + ", 1, 6), " + v + ", " + Q(description) + ", " + d + ", '0')",
  };
  for (size_t i = 0; failed.empty() && i < write.size(); ++i) failed = RunText(db, write[i]);
  // `failed` still holds the text of the step that failed, since the steps behind it were skipped,
  // so the caller gets the cause and not the outcome of the ROLLBACK.
  RunText(db, failed.empty() ? "COMMIT" : "ROLLBACK");
  return failed;
}

// Compares one cost version in two databases: unit costs first, then bill lines, then cost items
// per bill. The later comparisons run only while the earlier ones agree, so the message names the
// first kind of figure that differs. All three must have rows for the version in `a`; a version
// without cost items is answered with "no cost item".
std::string SameVersion(sqlite3* a, sqlite3* b, const std::string& version) {
  const std::string v = Q(version);
  // Rows are matched by PartId, and the bill number is compared as a figure, so two sides that
  // chose different bills differ even at the same cost. A missing bill is shown as -1, because a
  // plain Null would be read as 0.
  std::string diff = FirstDifference(
      a, b,
      "SELECT PartId, fInvStdCost, fMatStdCost, fLaborStdCost, fLaborStdCostB, fManuFixCost, fManuFixCostB, fManuVarCost, "
      "fManuVarCostB, fManuCost, fManuCostB, fOmCost, fOmCostB, ifnull(bomid, -1) FROM pl_CO_InvStdPrice WHERE COVersion = " + v,
      "unit cost of part");
  // A component can stand in one bill more than once, so the line number OpComponentId is part of
  // the key. Comparing BaseQty next to the cost tells a wrong quantity or scrap from a wrong
  // component price.
  if (diff.empty())
    diff = FirstDifference(a, b,
                           "SELECT bomid || '/' || ComponentId || '/' || OpComponentId, BaseQty, fInvStdCost "
                           "FROM pl_CO_bom_opcomponent WHERE COVersion = " + v,
                           "component");
  // The cost items are matched as text, so the same item written '1' on one side and '01' on the
  // other is reported as missing.
  if (diff.empty())
    diff = FirstDifference(a, b,
                           "SELECT bomid || '/' || cAmoID, fStdCostB, fStdCost FROM pl_CO_bom_AmoCosts WHERE COVersion = " + v,
                           "cost item");
  return diff;
}

// Calculates period 1 against the cost version `version` and replaces the period's earlier
// results; period 0 is read only for what was in process or in stock before. `objects` collects
// the cost objects with their materials, labour, overheads and fees, and `results` writes them to
// the result tables. With `byLevel` the variances are also carried through the bills and the
// stock. An object has kind 0 for production and 1 for outsourcing, and since the two number their
// ids separately, kind and id have to be used together. As in HandRollUp, no transaction may be
// open on `db`.
std::string HandCalculation(sqlite3* db, const std::string& version, bool byLevel) {
  const std::string v = Q(version);
  // Receipts of a document up to the month's last day, those of the month apart.
  const std::string receipts =
      "SELECT %KEY% AS k1, %KEY2% AS k2, sum(CASE WHEN date(h.dDate) >= date('2026-01-01') THEN l.iQuantity END) AS fin, "
      "sum(l.iQuantity) AS todate FROM rdrecord h JOIN rdrecords l ON l.ID = h.ID "
      "WHERE h.bRdFlag = 1 AND date(h.dDate) <= date('2026-01-31') AND %WHERE% GROUP BY 1, 2";
  // Makes the receipts query for one kind of document. With 30 received in December and 20 in
  // January, fin is 20 and todate is 50; with receipts in December only, fin is Null, which the
  // users of the query turn into 0. The numbers 5, 6 and 7 are the lengths of the placeholders and
  // have to change with them. An outsourcing line has one key, so it passes NULL as the second and
  // still gets one group per line.
  auto fill = [&](std::string key, std::string key2, std::string where) {
    std::string s = receipts;
    s.replace(s.find("%KEY%"), 5, key);
    s.replace(s.find("%KEY2%"), 6, key2);
    s.replace(s.find("%WHERE%"), 7, where);
    return s;
  };
  // Reads the option as text: 'true' counts as 1, 'false' as 0, a text containing a digit by
  // whether its number differs from 0, and anything else as 0. So ' 1 ' switches it on and 'yes'
  // does not. Without the option's row the expression is Null, which its user turns into 0.
  const std::string closedKeepsNothing =
      "(SELECT CASE WHEN lower(trim(ifnull(cValue, ''))) = 'true' THEN 1 WHEN lower(trim(ifnull(cValue, ''))) = 'false' "
      "THEN 0 WHEN trim(ifnull(cValue, '')) GLOB '*[0-9]*' THEN CAST(trim(cValue) AS REAL) <> 0 ELSE 0 END "
      "FROM accinformation WHERE cSysID = 'ca' AND cName = 'bCalDifOnClosed' LIMIT 1)";
  // The first voucher sign by sequence. It is put inside nullif where it is used, so an empty sign
  // and a missing one are both stored as Null.
  const std::string sign = "(SELECT csign FROM dSign ORDER BY isignseq LIMIT 1)";
  // `basis` is the output the month answers for: finished + still in process - in process before.
  // An order of 100 with 60 finished, all this month, has 40 in process and a basis of 100. A
  // counted quantity in ca_enmop goes before the calculated one. With 2 per piece in the bill, std
  // is 200; 210 used at price 5 and charged at 1092 give qdif (210 - 200) * 5 = 50 and pdif 1092 -
  // 1050 = 42. Bill and issues are joined by UNION ALL, so materials used outside the bill and
  // bill lines not issued both appear.
  const std::vector<std::string> objects = {
      "CREATE TEMP TABLE IF NOT EXISTS h_obj (kind int, id int, item text, dept text, bom int, modid int, batch text, "
      " ord REAL, closed int, fin REAL, todate REAL, enmop REAL, online REAL, last REAL, basis REAL, PRIMARY KEY (kind, id)); "
      "CREATE TEMP TABLE IF NOT EXISTS h_mat (kind int, id int, item text, bq REAL, aq REAL, am REAL, price REAL, std REAL, "
      " endq REAL, qdif REAL, pdif REAL); "
      "CREATE TEMP TABLE IF NOT EXISTS h_fee (dept text, amo text, amoNo int, id int, std REAL, share REAL, dif REAL); "
      "CREATE TEMP TABLE IF NOT EXISTS h_om (id int PRIMARY KEY, item text, dept text, fin REAL, price REAL, std REAL, "
      " real REAL, dif REAL); "
      "CREATE INDEX IF NOT EXISTS temp.h_mat_object ON h_mat (kind, id); "
      "CREATE INDEX IF NOT EXISTS temp.h_fee_centre ON h_fee (dept, amoNo); "
      "DELETE FROM h_obj; DELETE FROM h_mat; DELETE FROM h_fee; DELETE FROM h_om",
      // The period's results start afresh.
      "DELETE FROM pl_CO_CalResults WHERE iPeriod = 1; DELETE FROM pl_CO_CalResultCost WHERE iPeriod = 1; "
      "DELETE FROM pl_CO_CalResult WHERE iPeriod = 1; DELETE FROM pl_co_ErrDetails WHERE iErrorCode IN (1019, 1023, 1024); "
      "DELETE FROM pl_CO_CalOption WHERE iPeriod = 1; "
      "INSERT INTO pl_CO_CalOption (iPeriod, sVersion) VALUES (1, " + v + ")",
      // The cost objects with their output.
      "INSERT INTO h_obj (kind, id, item, dept, bom, modid, batch, ord, closed, fin, todate, enmop) "
      "SELECT 0, b.iRealCOID, b.InvCode, b.cDeptID, c.bomid, c.Modid, ifnull(b.cbatch, ''), d.Qty, ifnull(d.Status, 3) = 4, "
      " ifnull(r.fin, 0), ifnull(r.todate, 0), e.q "
      "FROM ca_batchmap b LEFT JOIN ca_coreal c ON c.iRealCOID = b.iRealCOID LEFT JOIN mom_orderdetail d ON d.MoDId = c.Modid "
      "LEFT JOIN (" + fill("l.cmocode", "l.imoseq", "h.cVouchType = '10' AND l.cmocode IS NOT NULL") +
          ") r ON r.k1 = b.cMOCode AND r.k2 = b.iMOSubSN "
          "LEFT JOIN (SELECT cPPID, sum(iOnPdtAmo) AS q FROM ca_enmop WHERE iperiod = 1 GROUP BY cPPID) e "
          " ON e.cPPID = CAST(b.iRealCOID AS text) WHERE b.iPeriod = 1",
      "INSERT INTO h_obj (kind, id, item, dept, bom, ord, closed, fin, todate) "
      "SELECT 1, o.iRealCOID, o.cInvCode, o.cDeptID, (SELECT min(bp.BomId) FROM bas_part pt JOIN bom_parent bp "
      " ON bp.ParentId = pt.PartId JOIN bom_bom bb ON bb.BomId = bp.BomId WHERE pt.InvCode = o.cInvCode "
      " AND (o.cBOMVer IS NULL OR bb.Version = o.cBOMVer)), m.iQuantity, ifnull(date(m.dCloseDate) <= date('2026-01-31'), 0), "
      " ifnull(r.fin, 0), ifnull(r.todate, 0) "
      "FROM pl_CO_OMCOReal o LEFT JOIN OM_MODetails m ON m.MODetailsID = o.MODetailsID "
      "LEFT JOIN (" + fill("l.iOMoDID", "NULL", "l.iOMoDID IS NOT NULL") + ") r ON r.k1 = o.MODetailsID WHERE o.iPeriod = 1",
      "UPDATE h_obj SET online = CASE WHEN enmop IS NOT NULL THEN enmop WHEN closed = 1 AND ifnull(" + closedKeepsNothing +
          ", 0) = 1 THEN 0 WHEN ifnull(ord, 0) > todate THEN ifnull(ord, 0) - todate ELSE 0 END, "
          "last = ifnull((SELECT sum(r.OnLineQuan) FROM pl_CO_CalResult r WHERE r.iPeriod = 0 AND r.Vouchtype = h_obj.kind "
          " AND r.iRealCOID = h_obj.id), 0); "
          "UPDATE h_obj SET basis = fin + online - last",
      // Material: the bill's quantity per unit and the issues, at the item's unit cost.
      "INSERT INTO h_mat (kind, id, item, bq, aq, am) SELECT kind, id, item, sum(bq), sum(aq), " + ExactMoneySum("am") + " FROM ("
      " SELECT o.kind, o.id, p.InvCode AS item, ifnull(c.BaseQty, 0) AS bq, 0 AS aq, 0 AS am FROM h_obj o "
      " JOIN pl_CO_bom_opcomponent c ON c.bomid = o.bom AND c.COVersion = " + v +
          " AND ifnull(c.ByproductFlag, 0) = 0 JOIN bas_part p ON p.PartId = c.ComponentId "
          " UNION ALL SELECT 0, m.iRealCOID, m.cInvCode, 0, ifnull(m.iQua, 0), ifnull(m.iMoney, 0) FROM ca_mabsw m "
          " JOIN h_obj o ON o.kind = 0 AND o.id = m.iRealCOID WHERE m.iPeriod = 1 "
          " UNION ALL SELECT 1, m.iRealCOID, m.cInvCode, 0, ifnull(m.iOutQua, 0), ifnull(m.iOutMoney, 0) FROM pl_CO_OmBSW m "
          " JOIN h_obj o ON o.kind = 1 AND o.id = m.iRealCOID WHERE m.iPeriod = 1"
          ") GROUP BY kind, id, item",
      "UPDATE h_mat SET price = ifnull(p.price, 0) FROM (SELECT cInvCode, max(fInvStdCost) AS price FROM pl_CO_InvStdPrice "
      " WHERE COVersion = " + v + " GROUP BY cInvCode) p WHERE p.cInvCode = h_mat.item; "
      "UPDATE h_mat SET price = ifnull(price, 0), std = bq * o.basis, endq = bq * o.online FROM h_obj o "
      " WHERE o.kind = h_mat.kind AND o.id = h_mat.id; "
      // An outsourced object keeps in process what was sent and not used by its receipts, while its
      // line is open (the first month: nothing was there before).
      "UPDATE h_mat SET endq = CASE WHEN o.closed = 0 AND o.todate < ifnull(o.ord, 0) THEN max(0, h_mat.aq - h_mat.bq * o.fin) "
      " ELSE 0 END, std = h_mat.bq * o.fin + CASE WHEN o.closed = 0 AND o.todate < ifnull(o.ord, 0) "
      " THEN max(0, h_mat.aq - h_mat.bq * o.fin) ELSE 0 END FROM h_obj o WHERE o.kind = 1 AND h_mat.kind = 1 AND o.id = h_mat.id; "
      "UPDATE h_mat SET qdif = tsql_round((aq - std) * price, 2), pdif = tsql_round(am - aq * price, 2)",
      // Labour and overheads: each production object's standard, the centre's rate, the shares.
      "INSERT INTO h_fee (dept, amo, amoNo, id, std) "
      "SELECT o.dept, ifnull(r.cAmoId, a.cAmoID), CAST(a.cAmoID AS integer), o.id, tsql_round(o.basis * a.fStdCostB, 2) "
      "FROM h_obj o JOIN pl_CO_bom_AmoCosts a ON a.bomid = o.bom AND a.COVersion = " + v +
          " LEFT JOIN (SELECT cDeptId, CAST(cAmoId AS integer) AS amoNo, min(cAmoId) AS cAmoId FROM pl_CO_CcCostRate "
          " WHERE iPeriod = 1 GROUP BY 1, 2) r ON r.cDeptId = o.dept AND r.amoNo = CAST(a.cAmoID AS integer) "
          "WHERE o.kind = 0 AND ifnull(a.cAmoID, '') <> '-1'",
      // h_fee is read whole in its own order (NOT INDEXED) and sorted: walking it in the order of
      // h_fee_centre costs a row lookup per entry, which grows faster than the table.
      "UPDATE pl_CO_CcCostRate SET fRate = ifnull(CASE WHEN s.std <> 0 THEN pl_CO_CcCostRate.fRlCost * 1.0 / s.std END, 0) "
      "FROM (SELECT dept, amoNo, sum(std) AS std FROM h_fee NOT INDEXED GROUP BY dept, amoNo) s "
      "WHERE pl_CO_CcCostRate.iPeriod = 1 AND s.dept = pl_CO_CcCostRate.cDeptId "
      " AND s.amoNo = CAST(pl_CO_CcCostRate.cAmoId AS integer); "
      "UPDATE pl_CO_CcCostRate SET fRate = 0 WHERE iPeriod = 1 AND NOT EXISTS (SELECT 1 FROM h_fee f "
      " WHERE f.dept = pl_CO_CcCostRate.cDeptId AND f.amoNo = CAST(pl_CO_CcCostRate.cAmoId AS integer))",
      "UPDATE h_fee SET share = tsql_round(std * ifnull(r.fRate, 0), 2) FROM (SELECT cDeptId, CAST(cAmoId AS integer) AS amoNo, "
      " max(fRate) AS fRate FROM pl_CO_CcCostRate WHERE iPeriod = 1 GROUP BY 1, 2) r "
      "WHERE r.cDeptId = h_fee.dept AND r.amoNo = h_fee.amoNo; "
      "UPDATE h_fee SET share = 0 WHERE share IS NULL",
      // A centre's rounding rest onto its largest share.
      "UPDATE h_fee SET share = tsql_round(share + x.rest, 2) FROM (SELECT f.rowid AS rid, c.fRlCost - s.total AS rest FROM "
      " (SELECT dept, amo, sum(share) AS total FROM h_fee NOT INDEXED GROUP BY dept, amo) s "
      " JOIN pl_CO_CcCostRate c ON c.iPeriod = 1 AND c.cDeptId = s.dept AND c.cAmoId = s.amo "
      " JOIN (SELECT rowid, dept, amoNo, row_number() OVER (PARTITION BY dept, amoNo ORDER BY abs(share) DESC, id) AS rn "
      "  FROM h_fee NOT INDEXED) f ON f.dept = s.dept AND f.amoNo = CAST(s.amo AS integer) AND f.rn = 1 "
      " WHERE c.fRlCost - s.total <> 0) x WHERE h_fee.rowid = x.rid; "
      "UPDATE h_fee SET dif = tsql_round(share - std, 2)",
      // Outsourcing fees.
      "INSERT INTO h_om (id, item, dept, fin, price, real) "
      "SELECT o.id, o.item, o.dept, o.fin, ifnull(s.fee, 0), ifnull(c.fee, 0) FROM h_obj o "
      "LEFT JOIN (SELECT iRealCOID, " + ExactMoneySum("fRelCost") + " AS fee FROM pl_CO_OmCost WHERE iPeriod = 1 GROUP BY iRealCOID) c "
      " ON c.iRealCOID = o.id "
      "LEFT JOIN (SELECT cInvCode, max(fOmCostB) AS fee FROM pl_CO_InvStdPrice WHERE COVersion = " + v +
          " GROUP BY cInvCode) s ON s.cInvCode = o.item WHERE o.kind = 1; "
          "UPDATE h_om SET std = tsql_round(fin * price, 2), dif = tsql_round(real - fin * price, 2)",
  };
  // The heads in pl_CO_CalResult are written before their lines, because the lines look up the
  // head's ID by period, kind and object. Work in process first updates rows that exist in
  // CA_AmoCt and then inserts only those still missing. With a standard of 4 per piece, 60
  // finished and 40 in process, ionptotalamo is 160, itotalamo 400 and OnpRation 0.4. Sales lines
  // are priced at the version's unit cost, rounded to 4 decimals before it is multiplied. Of the
  // voucher lines only those with bbuild 0 or Null are deleted, so built ones stay. bCalOk is set
  // by the last step.
  const std::vector<std::string> results = {
      // Findings: objects over their material standard, outsourcing fees off standard.
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, iVouchType, iRealCOID, cDeptID) "
      "SELECT 1019, o.item, o.kind, o.id, o.dept FROM h_obj o WHERE EXISTS (SELECT 1 FROM h_mat m "
      " WHERE m.kind = o.kind AND m.id = o.id AND round(m.aq - m.std, 6) > 0) ORDER BY o.kind, o.id; "
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, iVouchType, iRealCOID, cDeptID, cMemo) "
      "SELECT 1023, item, 1, id, dept, CAST(dif AS text) FROM h_om WHERE dif <> 0 ORDER BY id",
      // The month's finished quantities of the production objects.
      "DELETE FROM CA_AmoCt WHERE iperiod = 1 AND cAmotype = '1' AND ifnull(cAmoID, '') = ''; "
      "INSERT INTO CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, iQua, ifinqua) "
      "SELECT 1, CAST(id AS text), batch, '1', '', ifnull(ord, 0), fin FROM h_obj WHERE kind = 0 ORDER BY id; "
      "DELETE FROM ca_pronb WHERE cPPid IN (SELECT CAST(id AS text) FROM h_obj WHERE kind = 0); "
      "INSERT INTO ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark) "
      "SELECT CAST(o.id AS text), o.batch, CAST(strftime('%Y', s.d) AS integer), CAST(strftime('%m', s.d) AS integer), "
      " ifnull(o.ord, 0), 0, o.fin, 0 FROM h_obj o JOIN (SELECT o.id, ifnull(min(d.StartDate), '2026-01-01') AS d "
      " FROM h_obj o LEFT JOIN mom_orderdetail d ON d.MoDId = o.modid WHERE o.kind = 0 GROUP BY o.id) s ON s.id = o.id "
      "WHERE o.kind = 0 ORDER BY o.id",
      // Result heads with their sums, then their lines.
      "INSERT INTO pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, Modid, bomid, OnLineQuan, fInvStdCostE, "
      " fInvQuanDifE, fInvPriceDifE, fInvVerDifE, fLaborStdCostE, fLaborPriceDifE, fLaborQuanDifE, fManuFixStdCostE, "
      " fManuFixPriceDifE, fManuFixQuanDifE, fManuVarStdCostE, fManuVarPriceDifE, fManuVarQuanDifE, fOmCostE, fOmCostDifE) "
      "SELECT 1, o.kind, o.id, o.dept, o.modid, o.bom, o.online, ifnull(m.std, 0), ifnull(m.qdif, 0), ifnull(m.pdif, 0), 0, "
      " ifnull(f.labS, 0), ifnull(f.labD, 0), 0, ifnull(f.fixS, 0), ifnull(f.fixD, 0), 0, ifnull(f.varS, 0), "
      " ifnull(f.varD, 0), 0, ifnull(om.std, 0), ifnull(om.dif, 0) FROM h_obj o "
      "LEFT JOIN (SELECT kind, id, sum(tsql_round(std * price, 2)) AS std, sum(qdif) AS qdif, sum(pdif) AS pdif FROM h_mat "
      " GROUP BY kind, id) m ON m.kind = o.kind AND m.id = o.id "
      "LEFT JOIN (SELECT f.id, sum(CASE WHEN f.amoNo = 0 THEN f.std END) AS labS, sum(CASE WHEN f.amoNo = 0 THEN f.dif END) AS labD, "
      " sum(CASE WHEN f.amoNo <> 0 AND k.attr = '1' THEN f.std END) AS fixS, "
      " sum(CASE WHEN f.amoNo <> 0 AND k.attr = '1' THEN f.dif END) AS fixD, "
      " sum(CASE WHEN f.amoNo <> 0 AND ifnull(k.attr, '0') <> '1' THEN f.std END) AS varS, "
      " sum(CASE WHEN f.amoNo <> 0 AND ifnull(k.attr, '0') <> '1' THEN f.dif END) AS varD "
      " FROM h_fee f LEFT JOIN (SELECT cDeptID, CAST(cAmoID AS integer) AS amoNo, CAST(min(iAttribute) AS text) AS attr "
      "  FROM CA_CostCD WHERE ifnull(cAmoType, '') <> '1' GROUP BY 1, 2) k ON k.cDeptID = f.dept AND k.amoNo = f.amoNo "
      " GROUP BY f.id) f ON o.kind = 0 AND f.id = o.id "
      "LEFT JOIN h_om om ON o.kind = 1 AND om.id = o.id ORDER BY o.kind, o.id",
      "INSERT INTO pl_CO_CalResults (ID, iPeriod, cInvCode, stdQuanES, stdQuanED, StdCostE, QuanDifE, quanDifLE, prcDifE, "
      " fVerDifE) SELECT r.ID, 1, m.item, m.std, m.endq, tsql_round(m.std * m.price, 2), m.qdif, 0, m.pdif, 0 FROM h_mat m "
      "JOIN pl_CO_CalResult r ON r.iPeriod = 1 AND r.Vouchtype = m.kind AND r.iRealCOID = m.id ORDER BY r.ID, m.item",
      "INSERT INTO pl_CO_CalResultCost (ID, iPeriod, cAmoID, fStdCostE, fPriceDifE, fQuanDifE, iAttribute, Modid) "
      "SELECT r.ID, 1, f.amo, f.std, f.dif, 0, k.attr, r.Modid FROM h_fee f "
      "CROSS JOIN pl_CO_CalResult r ON r.iPeriod = 1 AND r.Vouchtype = 0 AND r.iRealCOID = f.id "
      "LEFT JOIN (SELECT cDeptID, CAST(cAmoID AS integer) AS amoNo, CAST(min(iAttribute) AS text) AS attr FROM CA_CostCD "
      " WHERE ifnull(cAmoType, '') <> '1' GROUP BY 1, 2) k ON k.cDeptID = f.dept AND k.amoNo = f.amoNo "
      "UNION ALL SELECT r.ID, 1, '-1', om.std, om.dif, 0, NULL, r.Modid FROM h_om om "
      "CROSS JOIN pl_CO_CalResult r ON r.iPeriod = 1 AND r.Vouchtype = 1 AND r.iRealCOID = om.id",
      // The closing work in process of the production objects: labour and each overhead item at the
      // bill's own-level standard per unit in process, the materials left in process at their price.
      "CREATE TEMP TABLE IF NOT EXISTS h_wip (id text, batch text, kind text, amo text, amoNo int, ord REAL, fin REAL, "
      " online REAL, unit REAL); DELETE FROM h_wip; "
      "INSERT INTO h_wip SELECT CAST(o.id AS text), o.batch, CASE WHEN CAST(a.cAmoID AS integer) = 0 THEN '1' ELSE '3' END, "
      " CASE WHEN CAST(a.cAmoID AS integer) = 0 THEN '' ELSE a.cAmoID END, CAST(a.cAmoID AS integer), ifnull(o.ord, 0), "
      " o.fin, o.online, sum(ifnull(a.fStdCostB, 0)) FROM h_obj o JOIN pl_CO_bom_AmoCosts a ON a.bomid = o.bom "
      " AND a.COVersion = " + v + " WHERE o.kind = 0 AND ifnull(a.cAmoID, '') <> '-1' GROUP BY o.id, CAST(a.cAmoID AS integer); "
      "UPDATE CA_AmoCt SET ionptotalamo = 0, OnpRation = 0 WHERE iperiod = 1 "
      " AND cppid IN (SELECT CAST(id AS text) FROM h_obj WHERE kind = 0); "
      "UPDATE CA_AmoCt SET ionptotalamo = tsql_round(w.online * w.unit, 2), itotalamo = tsql_round((w.fin + w.online) * w.unit, 2), "
      " ifinpdtunitamo = w.unit, OnpRation = CASE WHEN w.fin + w.online <> 0 THEN w.online / (w.fin + w.online) ELSE 0 END "
      " FROM h_wip w WHERE CA_AmoCt.iperiod = 1 AND CA_AmoCt.cppid = w.id AND ifnull(CA_AmoCt.cbatch, '') = w.batch "
      " AND CA_AmoCt.cAmotype = w.kind AND CAST(ifnull(CA_AmoCt.cAmoID, '0') AS integer) = w.amoNo; "
      "INSERT INTO CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, iQua, ifinqua, itotalamo, ionptotalamo, ifinpdtunitamo, "
      " OnpRation) SELECT 1, w.id, w.batch, w.kind, w.amo, w.ord, w.fin, tsql_round((w.fin + w.online) * w.unit, 2), "
      " tsql_round(w.online * w.unit, 2), w.unit, CASE WHEN w.fin + w.online <> 0 THEN w.online / (w.fin + w.online) ELSE 0 END "
      " FROM h_wip w WHERE w.online <> 0 AND NOT EXISTS (SELECT 1 FROM CA_AmoCt c WHERE c.iperiod = 1 AND c.cppid = w.id "
      " AND ifnull(c.cbatch, '') = w.batch AND c.cAmotype = w.kind AND CAST(ifnull(c.cAmoID, '0') AS integer) = w.amoNo); "
      "DELETE FROM CA_enmom WHERE iperiod = 1 AND cPPID IN (SELECT CAST(id AS text) FROM h_obj WHERE kind = 0); "
      "INSERT INTO CA_enmom (iperiod, cPPID, cDeptID, cBatch, cMatID, cUnit, iRdCode, irestqua, iprice) "
      "SELECT 1, CAST(o.id AS text), o.dept, o.batch, m.item, i.cComUnitCode, '0', m.endq, m.price FROM h_mat m "
      " JOIN h_obj o ON o.kind = 0 AND o.id = m.id LEFT JOIN inventory i ON i.cInvCode = m.item "
      " WHERE m.kind = 0 AND m.endq <> 0 ORDER BY o.id, m.item",
      // The period's quantities per item and warehouse, and documents against inventory accounting.
      "DELETE FROM pl_co_inventorynum_details WHERE iPeriod = 1; "
      "INSERT INTO pl_co_inventorynum_details (iPeriod, cInvCode, iDimension, cWarhouse, cRdCode, iNum) "
      "SELECT 1, cInvCode, 1, cWhCode, NULL, sum(ifnull(iNum, 0)) FROM IA_Summary WHERE iMonth = 1 GROUP BY cInvCode, cWhCode; "
      "INSERT INTO pl_co_inventorynum_details (iPeriod, cInvCode, iDimension, cWarhouse, cRdCode, iNum) "
      "SELECT 1, cInvCode, 2, cWhCode, cRdCode, sum(ifnull(iInQuantity, 0)) - sum(ifnull(iOutQuantity, 0)) FROM IA_Subsidiary "
      "WHERE iMonth = 1 AND cRdCode IS NOT NULL GROUP BY cInvCode, cWhCode, cRdCode; "
      // Items received this month that inventory accounting has not, with nothing.
      "INSERT INTO pl_co_inventorynum_details (iPeriod, cInvCode, iDimension, cWarhouse, cRdCode, iNum) "
      "SELECT 1, i, 2, w, r, 0 FROM (SELECT l.cInvCode AS i, h.cWhCode AS w, h.cRdCode AS r FROM rdrecord h "
      " JOIN rdrecords l ON l.ID = h.ID WHERE h.bRdFlag = 1 AND h.dDate >= '2026-01-01' AND h.dDate < '2026-02-01' "
      " AND ifnull(h.cWhCode, '') <> '' EXCEPT SELECT cInvCode, cWarhouse, cRdCode FROM pl_co_inventorynum_details "
      " WHERE iPeriod = 1 AND iDimension = 2)",
      "DELETE FROM pl_co_ErrDetails WHERE iErrorCode = 1004; "
      "INSERT INTO pl_co_ErrDetails (iErrorCode, cInvCode, cRdCode, cMemo) SELECT 1004, cInvCode, cRdCode, cWhCode FROM ("
      " SELECT cInvCode, cWhCode, cRdCode, sum(doc) AS doc, sum(acc) AS acc FROM ("
      "  SELECT l.cInvCode, h.cWhCode, h.cRdCode, l.iQuantity AS doc, 0 AS acc FROM rdrecord h JOIN rdrecords l ON l.ID = h.ID "
      "  WHERE h.dDate >= '2026-01-01' AND h.dDate < '2026-02-01' "
      "  UNION ALL SELECT cInvCode, cWhCode, cRdCode, 0, ifnull(iInQuantity, 0) + ifnull(iOutQuantity, 0) FROM IA_Subsidiary "
      "  WHERE iMonth = 1) GROUP BY cInvCode, cWhCode, cRdCode) WHERE tsql_round(doc, 2) <> tsql_round(acc, 2) "
      "ORDER BY cInvCode, cWhCode, cRdCode",
      // Cost of sales at standard.
      "DELETE FROM pl_co_temp_sacost WHERE iPeriod = 1; "
      "INSERT INTO pl_co_temp_sacost (iPeriod, AutoId, cSBVCode, iSBVSubSN, cInvCode, cWhCode, fQua, fStdPrice, fStdCost) "
      "SELECT 1, s.AutoID, h.cSBVCode, s.iSBVSubSN, s.cInvCode, s.cWhCode, tsql_round(ifnull(s.iQuantity, 0), 2), "
      " tsql_round(ifnull(p.price, 0), 4), tsql_round(tsql_round(ifnull(s.iQuantity, 0), 2) * tsql_round(ifnull(p.price, 0), 4), 2) "
      "FROM SaleBillVouch h JOIN SaleBillVouchs s ON s.SBVID = h.SBVID LEFT JOIN (SELECT cInvCode, max(fInvStdCost) AS price "
      " FROM pl_CO_InvStdPrice WHERE COVersion = " + v + " GROUP BY cInvCode) p ON p.cInvCode = s.cInvCode "
      "WHERE date(h.dDate) BETWEEN '2026-01-01' AND '2026-01-31' ORDER BY s.AutoID",
      // The pending voucher lines: each object's class rows of the account settings (the longest
      // class code that begins the item's class), then its receipt variances per element, its labour
      // and overheads per expense item and its processing fee.
      "CREATE TEMP TABLE IF NOT EXISTS h_class (kind int, id int, r1 int, r4 int, PRIMARY KEY (kind, id)); "
      "DELETE FROM h_class; "
      "WITH cls AS (SELECT DISTINCT i.cInvCCode AS cls, o.kind FROM h_obj o JOIN inventory i ON i.cInvCode = o.item), "
      "best AS (SELECT c.cls, c.kind, (SELECT r.AutoId FROM pl_CO_InvCCode r WHERE r.cType = '1' AND c.cls LIKE r.cInvCCode || '%' "
      "  ORDER BY length(r.cInvCCode) DESC LIMIT 1) AS r1, (SELECT r.AutoId FROM pl_CO_InvCCode r WHERE r.cType = '4' "
      "  AND c.cls LIKE r.cInvCCode || '%' AND ifnull(r.cInvType, '0') = CAST(c.kind AS text) "
      "  ORDER BY length(r.cInvCCode) DESC LIMIT 1) AS r4 FROM cls c) "
      "INSERT INTO h_class SELECT o.kind, o.id, b.r1, b.r4 FROM h_obj o JOIN inventory i ON i.cInvCode = o.item "
      "JOIN best b ON b.cls = i.cInvCCode AND b.kind = o.kind",
      "DELETE FROM pl_CO_CA_SPDf WHERE iPeriod = 1 AND ifnull(bbuild, 0) = 0; "
      "CREATE TEMP TABLE IF NOT EXISTS h_line (kind int, id int, e int, amo text, amount REAL, dept text); DELETE FROM h_line; "
      "INSERT INTO h_line SELECT 0, m.id, 1, '', sum(m.qdif), NULL FROM h_mat m WHERE m.kind = 0 GROUP BY m.id "
      "UNION ALL SELECT 1, m.id, 1, '', sum(m.qdif), NULL FROM h_mat m WHERE m.kind = 1 GROUP BY m.id "
      "UNION ALL SELECT m.kind, m.id, 2, '', sum(m.pdif), NULL FROM h_mat m GROUP BY m.kind, m.id "
      "UNION ALL SELECT 0, f.id, CASE WHEN f.amoNo = 0 THEN 3 WHEN k.attr = '1' THEN 4 ELSE 5 END, f.amo, f.dif, f.dept "
      " FROM h_fee f LEFT JOIN (SELECT cDeptID, CAST(cAmoID AS integer) AS amoNo, CAST(min(iAttribute) AS text) AS attr "
      " FROM CA_CostCD WHERE ifnull(cAmoType, '') <> '1' GROUP BY 1, 2) k ON k.cDeptID = f.dept AND k.amoNo = f.amoNo "
      "UNION ALL SELECT 1, id, 6, '-1', dif, dept FROM h_om",
      "INSERT INTO pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cledsjtid, cPPid, cUsePPID, "
      " COVersion, cAmoID, cDeptID, cInvCode, cSBVCode, iSBVSubSN, AutoId, iJDFlag, iOrder, bbuild, bdel) "
      "SELECT '结转产品入库差异', 1, x.amount, '结转产品入库差异(1期)', nullif(" + sign + ", ''), "
      " nullif(CASE x.e WHEN 1 THEN r1.cInvQanDifCode WHEN 2 THEN r1.cInvPrcDifCode WHEN 3 THEN r1.cLbrPrcDifCode "
      "  WHEN 4 THEN r1.cManFixPrcDifCode WHEN 5 THEN r1.cManVarPrcDifCode ELSE r1.cOMCostDifCode END, ''), "
      " nullif(CASE x.e WHEN 1 THEN r4.cInvCode WHEN 2 THEN r4.cInvCode WHEN 3 THEN r4.cLbrCode WHEN 4 THEN r4.cManFixCode "
      "  WHEN 5 THEN r4.cManVarCode WHEN 6 THEN r4.cOMCostCode END, ''), x.id, x.kind, " + v + ", x.amo, NULL, NULL, NULL, NULL, NULL, 0, x.e, 0, 0 "
      "FROM h_line x LEFT JOIN h_class c ON c.kind = x.kind AND c.id = x.id LEFT JOIN pl_CO_InvCCode r1 ON r1.AutoId = c.r1 "
      "LEFT JOIN pl_CO_InvCCode r4 ON r4.AutoId = c.r4 WHERE tsql_round(x.amount, 2) <> 0 ORDER BY x.kind, x.id, x.e, x.amo",
      "CREATE TEMP TABLE IF NOT EXISTS h_centre (dept text, amoNo int, fee int, code text); DELETE FROM h_centre; "
      "INSERT INTO h_centre SELECT cDeptID, CASE WHEN cAmoID = '-1' THEN NULL ELSE CAST(cAmoID AS integer) END, "
      " cAmoID = '-1', min(nullif(cCode, '')) FROM pl_CO_CA_CostCDCode GROUP BY 1, 2, 3; "
      "INSERT INTO pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cledsjtid, cPPid, cUsePPID, "
      " COVersion, cAmoID, cDeptID, cInvCode, cSBVCode, iSBVSubSN, AutoId, iJDFlag, iOrder, bbuild, bdel) "
      "SELECT CASE WHEN x.e = 3 THEN '结转本期发生人工费用' WHEN x.e = 6 THEN '结转本期发生加工费' ELSE '结转本期发生制造费用' END, "
      " 1, x.amount, CASE WHEN x.e = 3 THEN '结转本期发生人工费用(1期)' WHEN x.e = 6 THEN '结转本期发生加工费(1期)' "
      " ELSE '结转本期发生制造费用(1期)' END, nullif(" + sign + ", ''), "
      " nullif(CASE x.e WHEN 3 THEN r4.cLbrCode WHEN 4 THEN r4.cManFixCode WHEN 5 THEN r4.cManVarCode ELSE r4.cOMCostCode END, ''), "
      " a.code, x.id, x.kind, " + v + ", x.amo, x.dept, NULL, NULL, NULL, NULL, 0, 0, 0, 0 FROM ("
      " SELECT 0 AS kind, f.id, l.e, f.amo, f.share AS amount, f.dept, f.amoNo, 0 AS fee FROM h_fee f "
      " JOIN h_line l ON l.kind = 0 AND l.id = f.id AND l.amo = f.amo AND l.e BETWEEN 3 AND 5 "
      " UNION ALL SELECT 1, id, 6, '-1', real, dept, NULL, 1 FROM h_om) x "
      "LEFT JOIN h_class c ON c.kind = x.kind AND c.id = x.id LEFT JOIN pl_CO_InvCCode r4 ON r4.AutoId = c.r4 "
      "LEFT JOIN h_centre a ON a.dept = x.dept AND a.fee = x.fee AND (x.fee = 1 OR a.amoNo = x.amoNo) "
      "WHERE tsql_round(x.amount, 2) <> 0 ORDER BY x.e = 6, x.e <> 3, x.kind, x.id, x.amo; "
      "UPDATE pl_CO_CA_SPDf SET cnum = CAST(ID AS text) WHERE iPeriod = 1 AND cnum IS NULL",
      "UPDATE pl_CO_CalOption SET bCalOk = 1 WHERE iPeriod = 1",
  };
  // Everything from here to the COMMIT or ROLLBACK is one unit, the deletion of the old results
  // included, so after a failure the earlier results of the period are still there. The temp
  // tables stay on the connection after a COMMIT, which is why they are created with IF NOT EXISTS
  // and emptied before use.
  std::string failed = RunText(db, "BEGIN");
  // The fee steps share each centre's real cost over its objects by their standard. A real cost of
  // 100 over three objects of 30 gives rate 100 / 90 and shares of 33.33, together 99.99; the rest
  // of 0.01 goes to the largest share, here the lowest id, which ends at 33.34 with a variance of
  // 3.34. An open outsourcing line keeps its unused material in process: 25 sent, 2 per piece and
  // 10 received leave 5 in process and no quantity variance. Once it is closed, those 5 count as
  // overuse.
  for (size_t i = 0; failed.empty() && i < objects.size(); ++i) failed = RunText(db, objects[i]);
  // Has to run between the two lists. It reads h_mat, h_fee and h_om, which `objects` filled, and
  // it writes the component variances into h_mat.pdif. `results` copies that column into the
  // heads, the lines and the vouchers, so at a later place those would carry only the objects' own
  // price variances.
  if (failed.empty() && byLevel) failed = AllocateByLevel(db, v);
  // The voucher steps lean on h_line, which numbers the variance elements: 1 material quantity, 2
  // material price, 3 labour, 4 overhead with attribute '1', 5 other overhead, 6 processing fee.
  // The first set of vouchers books these variances. The second books the real labour, overheads
  // and fees, and takes the element of a fee line from h_line, so h_line must be filled before it.
  // Amounts that round to 0 get no line. h_class finds an object's accounts by the longest class
  // code that fits, as InTheStock does.
  for (size_t i = 0; failed.empty() && i < results.size(); ++i) failed = RunText(db, results[i]);
  // Has to come after `results`, which fills pl_co_temp_sacost with the sales lines whose variance
  // is set here. `results` also deletes the period's unbuilt voucher lines, so lines written
  // before it would be lost. The department step below then reaches the lines of both.
  if (failed.empty() && byLevel) failed = InTheStock(db, sign, v);
  // The new lines' departments: a side whose account is kept by department takes the department
  // of the line's cost centre (else its object's), the smallest one a centre is mapped to.
  if (failed.empty())
    failed = RunText(
        db,
        "CREATE TEMP TABLE IF NOT EXISTS h_deptmap (centre text COLLATE SQLSRV PRIMARY KEY, dep text); DELETE FROM h_deptmap; "
        "INSERT INTO h_deptmap SELECT cCostCenterCode, min(cDepCode) FROM ca_costcentermap GROUP BY cCostCenterCode; "
        "UPDATE pl_CO_CA_SPDf SET cbordepid = x.bd, cleddepid = x.ld FROM (SELECT l.ID, CASE WHEN b.bdept = 1 THEN m.dep END "
        " AS bd, CASE WHEN c.bdept = 1 THEN m.dep END AS ld FROM pl_CO_CA_SPDf l "
        " LEFT JOIN code b ON b.ccode = l.cborsjtid LEFT JOIN code c ON c.ccode = l.cledsjtid "
        " LEFT JOIN h_obj o ON o.kind = l.cUsePPID AND o.id = l.cPPid "
        " LEFT JOIN h_deptmap m ON m.centre = coalesce(nullif(l.cDeptID, ''), o.dept) "
        " WHERE l.iPeriod = 1 AND ifnull(l.bbuild, 0) = 0 AND (b.bdept = 1 OR c.bdept = 1)) x "
        "WHERE pl_CO_CA_SPDf.ID = x.ID");
  // The department step above belongs to the same transaction, so voucher lines without their
  // departments are not committed when that step fails.
  RunText(db, failed.empty() ? "COMMIT" : "ROLLBACK");
  return failed;
}

namespace {

// The rows of `sql`.
long long Count(sqlite3* db, const std::string& sql) { return Number(db, "SELECT count(*) FROM (" + sql + ")"); }

}  // namespace

// Compares period 1 of two databases, from the object results through rates, findings and work in
// process to vouchers, sales, quantities and item variances, and returns the first difference. A
// kind compared without counting first must have rows in `a`, else the answer is "no ..." followed
// by its name. The keys are built from business columns and not from generated IDs, so the two
// calculations may write their rows in a different order.
std::string SameResults(sqlite3* a, sqlite3* b) {
  // Besides the sums of a head, this compares how many material and cost lines hang on it and the
  // total of their quantities. A lost or doubled line so shows here under its object, though the
  // lines are not compared one by one.
  std::string diff = FirstDifference(
      a, b,
      "SELECT Vouchtype || '/' || iRealCOID, OnLineQuan, fInvStdCostE, fInvQuanDifE, fInvPriceDifE, fInvVerDifE, "
      "fLaborStdCostE, fLaborPriceDifE, fManuFixStdCostE, fManuFixPriceDifE, fManuVarStdCostE, fManuVarPriceDifE, fOmCostE, "
      "fOmCostDifE, bomid, (SELECT count(*) FROM pl_CO_CalResults l WHERE l.ID = h.ID), "
      "(SELECT sum(l.stdQuanES) + sum(l.stdQuanED) FROM pl_CO_CalResults l WHERE l.ID = h.ID), "
      "(SELECT count(*) FROM pl_CO_CalResultCost c WHERE c.ID = h.ID) FROM pl_CO_CalResult h WHERE iPeriod = 1",
      "result of object");
  // The rates come next because the labour and overhead shares follow from them. They are ratios
  // and are not rounded to cents, so the comparison rests on the tolerance in FirstDifference.
  if (diff.empty())
    diff = FirstDifference(a, b, "SELECT cDeptId || '/' || cAmoId, fRate FROM pl_CO_CcCostRate WHERE iPeriod = 1",
                           "rate of centre");
  // Findings can repeat for one key, for example 1004 for the same item and receipt code in two
  // warehouses, so they are grouped and compared by number and by the sum of their memo. The memo
  // holds an amount for 1023 and 1024; for 1004 it holds the warehouse code, whose leading number
  // is summed.
  if (diff.empty())
    diff = FirstDifference(a, b,
                           "SELECT iErrorCode || '/' || ifnull(iVouchType, '') || '/' || ifnull(iRealCOID, '') || '/' || "
                           "ifnull(cInvCode, '') || '/' || ifnull(cRdCode, ''), count(*), sum(CAST(cMemo AS REAL)) "
                           "FROM pl_co_ErrDetails WHERE iErrorCode IN (1004, 1019, 1023, 1024) GROUP BY 1",
                           "finding");
  // The finished quantities and the work in process share this table and are told apart by
  // cAmotype: '1' holds finished quantities and labour, '3' the overheads. Columns that are Null
  // on one side and 0 on the other count as equal.
  if (diff.empty())
    diff = FirstDifference(a, b,
                           "SELECT cppid || '/' || cbatch || '/' || cAmotype || '/' || ifnull(cAmoID, ''), iQua, ifinqua, "
                           "ionptotalamo, itotalamo FROM CA_AmoCt WHERE iperiod = 1",
                           "finished quantity and work in process");
  // Rows are matched by object and material. HandCalculation writes a row only where something is
  // left in process, so a quantity of 0 on one side is no row at all and shows up in the row
  // counts.
  if (diff.empty())
    diff = FirstDifference(a, b, "SELECT cPPID || '/' || cMatID, irestqua, iprice FROM CA_enmom WHERE iperiod = 1",
                           "material in process");
  // The departments stand in the key, so they are matched as text and a missing one, shown as '-',
  // differs from any other code. The accounts are compared as numbers, with a missing account read
  // as 0. Lines without an object are left to the next query.
  if (diff.empty())
    diff = FirstDifference(a, b,
                           "SELECT cType || '/' || cUsePPID || '/' || cPPid || '/' || cAmoID || '/' || iOrder || '/' "
                           "|| ifnull(cbordepid, '-') || '/' || ifnull(cleddepid, '-'), iamo, cborsjtid, cledsjtid "
                           "FROM pl_CO_CA_SPDf WHERE iPeriod = 1 AND cPPid IS NOT NULL",
                           "voucher line");
  // The lines of items (inventory variances): none on either side without the allocation by level.
  const char* itemLines =
      "SELECT cType || '/' || ifnull(cInvCode, '') || '/' || ifnull(AutoId, ''), count(*), sum(iamo), "
      "max(ifnull(cborsjtid, '')), max(ifnull(cledsjtid, '')) FROM pl_CO_CA_SPDf WHERE iPeriod = 1 AND cPPid IS NULL GROUP BY 1";
  // Without the allocation by level neither side has such lines, and FirstDifference would call
  // that a difference. The comparison therefore runs when at least one side has some; if only one
  // side has them, the empty side is reported.
  if (diff.empty() && Count(a, itemLines) + Count(b, itemLines) > 0)
    diff = FirstDifference(a, b, itemLines, "voucher line of item");
  // The lines are matched by the AutoId of the sales line they came from. Without the allocation
  // by level HandCalculation leaves fDifCost unset, and since Null is read as 0 it equals a 0 on
  // the other side.
  if (diff.empty())
    diff = FirstDifference(a, b, "SELECT AutoId, fQua, fStdPrice, fStdCost, fDifCost FROM pl_co_temp_sacost WHERE iPeriod = 1",
                           "cost of sales of line");
  // Dimension 1 is the quantity of the period's summary per warehouse and has no receipt code;
  // dimension 2 is the movement per receipt code. The dimension leads the key so that the two do
  // not meet under one key.
  if (diff.empty())
    diff = FirstDifference(a, b,
                           "SELECT iDimension || '/' || cInvCode || '/' || cWarhouse || '/' || ifnull(cRdCode, ''), iNum "
                           "FROM pl_co_inventorynum_details WHERE iPeriod = 1",
                           "quantity of item");
  // Grouped by item with a row count, so an item written twice is noticed through the count, while
  // the sums give one number per column to compare. The columns follow the flow from opening to
  // closing, and the first figure reported is the earliest stage that differs.
  const char* variances =
      "SELECT cInvCode, count(*), sum(fOpenQua), sum(fOpenStd), sum(fOpenDif), sum(fInStd), sum(fInDif), sum(fRate), "
      "sum(fUseStd), sum(fUseDif), sum(fOtherStd), sum(fOtherDif), sum(fSaleStd), sum(fSaleDif), sum(fCloseQua), "
      "sum(fCloseDif) FROM pl_co_invdif WHERE iPeriod = 1 GROUP BY cInvCode";
  // Counted first for the same reason as the voucher lines of items: without the allocation by
  // level HandCalculation writes no rows here.
  if (diff.empty() && Count(a, variances) + Count(b, variances) > 0)
    diff = FirstDifference(a, b, variances, "inventory variance of item");
  // The warehouse rows have no rate and no shares of use or sales, because the allocation sets
  // only opening, receipts and closing per warehouse. They are compared last, since a wrong item
  // total would also show up in its warehouses; a difference found only here points to the
  // spreading or to the warehouse quantities.
  const char* warehouses =
      "SELECT cInvCode || '/' || cWhCode, count(*), sum(fOpenQua), sum(fOpenDif), sum(fInStd), sum(fInDif), sum(fCloseQua), "
      "sum(fCloseDif) FROM pl_co_invdif_details WHERE iPeriod = 1 GROUP BY 1";
  if (diff.empty() && Count(a, warehouses) + Count(b, warehouses) > 0)
    diff = FirstDifference(a, b, warehouses, "inventory variance of item and warehouse");
  return diff;
}

}  // namespace bench
