// The full unit standard cost roll-up of a generated bill of materials (ten levels of 500 items,
// four components a parent, routings and rates: see month_generator.h) as the roll-up window runs
// it: the procedure before, clsUnitStCost's level step from the deepest level up, the procedure
// after, in one transaction on gConn. Against it, the statements a traced run made (with their
// bound values written in) replayed through the SQLite C API in one transaction on a fresh copy.
// Both check the rule on sampled parents of the new version.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "month_generator.h"
#include "platform/db/connection.h"
#include "platform/server/server.h"
#include "stdcost/versions/clsunitstcost.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVersion = "202602001";
constexpr const char* kDate = "2026-02-26";
constexpr int kPriceDec = 4;

bench::GeneratedMonth& Generated() {
  static bench::GeneratedMonth bom("rollup-bench", MORVANE_DB_DIR, bench::RollUpSize());
  return bom;
}

void Globals(const fs::path& folder) {
  ca::ResetGlobals();
  auto& g = ca::G();
  g.gConn = db::OpenConnection(server::ConnectionString(folder));
  g.gMoneyDec = 2;
  g.gPriceDec = std::to_string(kPriceDec);
  g.gQuanDec = 2;
  g.gRateDec = 4;
}

// The roll-up as the window runs it; false when a level refused.
bool RollUp() {
  db::Connection& conn = *ca::G().gConn;
  bool ok = true;
  db::InTransaction(conn, [&] {
    conn.Execute(std::string("exec Sp_CO_SiUnitStCostCalBefore N'") + kVersion + "', N'" + kDate + "', 0");
    auto top = conn.Run("SELECT max(llc) FROM pl_co_temp_ParentToCal", {}).rows.rows.at(0).at(0);
    std::string scratch = "########";
    for (long llc = top.IsNull() ? -1 : top.ToLong(); ok && llc >= 0; --llc)
      ok = ca::UnitStCost().CalUnitStCost(kVersion, "bench", kDate, scratch, "1", static_cast<int16_t>(llc), false);
    if (ok)
      conn.Execute(std::string("exec Sp_CO_SiUnitStCostCalAfter N'") + kVersion + "', N'bench', N'" + kDate + "', N'1', 0");
  });
  return ok;
}

double Value(db::Connection& c, const std::string& sql) {
  auto rows = c.Run(sql, {}).rows.rows;
  if (rows.empty() || rows[0][0].IsNull()) return 0;
  return rows[0][0].ToDouble();
}

// The rule, worked out here from the inputs for every 50th made part: unit cost = the sum over its
// bill's components of quantity (N / D, scrap added) x the component's unit cost in the new
// version, plus its own labour (run time x resource rate), its overhead (run time x the resource's
// rate of each overhead item of its work centre's cost centre) and a contractor's "BAS" fee, to the
// price decimals. Empty when every sampled parent follows it, else the first that does not.
std::string CheckRule(const fs::path& folder) {
  db::Connection c;
  c.Open(server::ConnectionString(folder));
  const std::string v = kVersion;
  if (Value(c, "SELECT count(*) FROM pl_CO_CoVersion WHERE CoVersion = '" + v + "'") != 1) return "version not recorded";
  auto parents = c.Run("SELECT p.PartId, i.bProxyForeign FROM bas_part p JOIN inventory i ON i.cInvCode = p.InvCode "
                       "WHERE i.bSelf = 1 OR i.bProxyForeign = 1 ORDER BY p.PartId", {}).rows.rows;
  int checked = 0;
  for (size_t n = 0; n < parents.size(); n += 50) {
    const std::string id = parents[n][0].ToString();
    double expected = 0;
    auto comps = c.Run("SELECT ComponentId, BaseQtyN, BaseQtyD, CompScrap FROM bom_opcomponent WHERE BomId = " + id, {})
                     .rows.rows;
    for (const auto& r : comps) {
      const double q = r[1].ToDouble() / r[2].ToDouble() * (1 + r[3].ToDouble() / 100);
      expected += q * Value(c, "SELECT fInvStdCost FROM pl_CO_InvStdPrice WHERE COVersion = '" + v +
                                   "' AND PartId = " + r[0].ToString());
    }
    auto steps = c.Run("SELECT d.RunTime, s.CostRate, s.ResId, w.DeptCode FROM sfc_proutingdetail d "
                       "JOIN sfc_resource s ON s.ResId = d.ResId JOIN sfc_workcenter w ON w.WcId = s.WcId "
                       "WHERE d.PRoutingId = " + id, {}).rows.rows;
    for (const auto& st : steps) {
      expected += st[0].ToDouble() * st[1].ToDouble();
      expected += st[0].ToDouble() *
                  Value(c, "SELECT sum(a.fResCostRate) FROM pl_CO_AmoResRate a JOIN CA_CostCD k ON k.cAmoID = a.cAmoID "
                           "AND k.cAmoType = '3' AND k.cDeptID = '" + st[3].ToString() + "' WHERE a.ResId = " +
                               st[2].ToString());
    }
    if (!parents[n][1].IsNull() && parents[n][1].ToDouble() != 0)
      expected += Value(c, "SELECT fStdOmNum FROM pl_CO_InvStdPrice WHERE COVersion = 'BAS' AND PartId = " + id);
    const double scale = std::pow(10.0, kPriceDec);
    expected = std::round(expected * scale) / scale;
    const double stored = Value(c, "SELECT fInvStdCost FROM pl_CO_InvStdPrice WHERE COVersion = '" + v + "' AND PartId = " + id);
    if (comps.empty() || std::fabs(stored - expected) > 1.5 / scale)
      return "part " + id + ": unit cost " + std::to_string(stored) + ", by the rule " + std::to_string(expected);
    ++checked;
  }
  return checked < 50 ? "too few parents sampled" : "";
}

void BM_RollUpThroughTheModule(benchmark::State& state) {
  auto& bom = Generated();
  for (auto _ : state) {
    state.PauseTiming();
    bom.Fresh();
    Globals(bom.Work());
    state.ResumeTiming();
    const bool ok = RollUp();
    state.PauseTiming();
    ca::ResetGlobals();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("a level refused the roll-up");
      return;
    }
  }
  const std::string fault = CheckRule(bom.Work());
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

// The statements of one traced roll-up, as SQLite ran them with their values.
std::vector<std::string> Statements() {
  auto& bom = Generated();
  bom.Fresh();
  Globals(bom.Work());
  auto out = bench::TraceStatements([] { RollUp(); }, true);
  ca::ResetGlobals();
  return out;
}

void BM_SameSqlSqliteApi(benchmark::State& state) {
  auto& bom = Generated();
  const std::vector<std::string> statements = Statements();
  if (!bench::ReplayInTransaction(state, statements, [&] {
        bom.Fresh();
        return bom.Work();
      }))
    return;
  state.counters["statements"] = static_cast<double>(statements.size());
  const std::string fault = CheckRule(bom.Work());
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

BENCHMARK(BM_RollUpThroughTheModule)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameSqlSqliteApi)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
