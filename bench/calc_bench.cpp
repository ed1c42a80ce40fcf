// The monthly calculation on a generated month (see month_generator.h), without and with the
// variance allocation by level, against the same SQL run through the SQLite C API: the statements
// a traced run made, with their bound values written in, replayed on a fresh copy of the month.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/globals.h"
#include "month_generator.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/tsql.h"
#include "platform/server/server.h"
#include "stdcost/calculation/clsstcost.h"

namespace {

namespace fs = std::filesystem;

struct Month {
  fs::path pristine, work;
  Month() {
    std::random_device rd;
    const std::string tag = std::to_string(rd());
    pristine = fs::temp_directory_path() / ("morvane-calc-bench-" + tag);
    work = fs::temp_directory_path() / ("morvane-calc-bench-work-" + tag);
    bench::GenerateMonth(pristine, MORVANE_DB_DIR);
  }
  ~Month() {
    std::error_code ec;
    fs::remove_all(pristine, ec);
    fs::remove_all(work, ec);
  }
  void Fresh() {
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::copy(pristine, work, fs::copy_options::recursive);
  }
};

Month& Generated() {
  static Month month;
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
    Globals(m.work, option);
    ca::clsStCost cost;
    state.ResumeTiming();
    cost.CalStCost("202601001");
    state.PauseTiming();
    ca::ResetGlobals();
    state.ResumeTiming();
  }
  if (Results(m.work) != 2100) state.SkipWithError("not every cost object has its result");
}

// The statements of one traced run, as SQLite ran them with their values.
std::vector<std::string> Statements(int option) {
  auto& m = Generated();
  m.Fresh();
  Globals(m.work, option);
  std::vector<std::string> out;
  db::SetTrace([&](const db::TraceEvent& e) {
    // A procedure call is traced as "EXEC name" before the statements of its body.
    if (e.errorNumber != 0 || e.database != "cadata_001" || e.statement.rfind("EXEC ", 0) == 0) return;
    out.push_back(e.expanded.empty() ? e.statement : e.expanded);
  });
  ca::clsStCost cost;
  cost.CalStCost("202601001");
  db::SetTrace({});
  ca::ResetGlobals();
  return out;
}

void BM_SameSqlSqliteApi(benchmark::State& state) {
  auto& m = Generated();
  const std::vector<std::string> statements = Statements(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    m.Fresh();
    sqlite3* db = nullptr;
    sqlite3_open_v2((m.work / "cadata_001.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    db::RegisterCollation(db);
    db::tsql::RegisterRuntime(db);
    state.ResumeTiming();
    std::string failed;
    for (const auto& sql : statements) {
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
      if (rc == SQLITE_OK && st) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
          for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) benchmark::DoNotOptimize(sqlite3_column_value(st, i));
      } else if (rc == SQLITE_OK) {
        rc = SQLITE_DONE;
      }
      if (rc != SQLITE_DONE && failed.empty()) failed = std::string(sqlite3_errmsg(db)) + ": " + sql.substr(0, 300);
      sqlite3_finalize(st);
    }
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
      break;
    }
  }
  state.counters["statements"] = static_cast<double>(statements.size());
  if (!state.error_occurred() && Results(m.work) != 2100) state.SkipWithError("the replay left other results");
}

BENCHMARK(BM_CalStCost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SameSqlSqliteApi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
