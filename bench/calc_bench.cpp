// The monthly calculation on a generated month (see month_generator.h), without and with the
// variance allocation by level, against the same SQL run through the SQLite C API: the statements
// a traced run made, with their bound values written in, replayed on a fresh copy of the month.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "month_generator.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/server/server.h"
#include "stdcost/calculation/clsstcost.h"

namespace {

namespace fs = std::filesystem;

bench::GeneratedMonth& Generated() {
  static bench::GeneratedMonth month("calc-bench", MORVANE_DB_DIR, bench::MonthSize());
  return month;
}

void Globals(const fs::path& folder, int option) {
  ca::ResetGlobals();
  auto& g = ca::G();
  g.gConn = db::OpenConnection(server::ConnectionString(folder));
  g.gCalPeriod = 1;
  g.gCalPrevPeriod = 0;
  g.gCalBeginDate = com::DateSerial(2026, 1, 1);
  g.gCalEndDate = com::DateSerial(2026, 1, 31);
  g.gMoneyDec = 2;
  g.gPriceDec.assign(1, '4');
  g.gQuanDec = 2;
  g.gICYFTMethod = static_cast<int16_t>(option);
}

long long Results(const fs::path& folder) {
  db::Connection c;
  c.Open(server::ConnectionString(folder));
  return c.Run("SELECT count(*) FROM pl_CO_CalResult WHERE iPeriod = 1", {}).rows.rows.at(0).at(0).ToLong();
}

void BM_CalStCost(benchmark::State& state) {
  auto& m = Generated();
  const int option = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    m.Fresh();
    Globals(m.Work(), option);
    ca::clsStCost cost;
    state.ResumeTiming();
    cost.CalStCost("202601001");
    state.PauseTiming();
    ca::ResetGlobals();
    state.ResumeTiming();
  }
  if (Results(m.Work()) != 2100) state.SkipWithError("not every cost object has its result");
}

// The statements of one traced run, as SQLite ran them with their values.
std::vector<std::string> Statements(int option) {
  auto& m = Generated();
  m.Fresh();
  Globals(m.Work(), option);
  auto out = bench::TraceStatements([] { ca::clsStCost().CalStCost("202601001"); }, false);
  ca::ResetGlobals();
  return out;
}

void BM_SameSqlSqliteApi(benchmark::State& state) {
  auto& m = Generated();
  const std::vector<std::string> statements = Statements(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    m.Fresh();
    sqlite3* db = bench::OpenAccount(m.Work());
    state.ResumeTiming();
    const std::string failed = bench::RunStatements(db, statements);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
      break;
    }
  }
  state.counters["statements"] = static_cast<double>(statements.size());
  if (!state.error_occurred() && Results(m.Work()) != 2100) state.SkipWithError("the replay left other results");
}

BENCHMARK(BM_CalStCost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SameSqlSqliteApi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
