// Cost of the dialect: translating the module's corpus cold (no cache) and warm (cached), and a
// cached lookup against SQLite's own prepare of the same statements. The aim: a cached lookup
// costs under 5% of the prepare.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/error.h"
#include "platform/db/collation.h"
#include "platform/db/tsql/translate.h"
#include "platform/db/tsql/tsql.h"
#include "platform/server/server.h"
#include "bench_main.h"
#include "reference_db.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    fs::path dir = fs::path(MORVANE_SOURCE_DIR) / "tests/platform/db/tsql/corpus";
    for (auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".sql") continue;
      std::ifstream in(e.path());
      std::string line, cur;
      while (std::getline(in, line)) {
        if (line == "====") {
          if (!cur.empty()) out.push_back(cur);
          cur.clear();
        } else if (!(cur.empty() && !line.empty() && line[0] == '#')) {
          cur += line + "\r\n";
        }
      }
      if (!cur.empty()) out.push_back(cur);
    }
    return out;
  }();
  return texts;
}

void BM_TranslateCorpusCold(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& t : Corpus()) benchmark::DoNotOptimize(db::tsql::TranslateBatch(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(Corpus().size()));
}
BENCHMARK(BM_TranslateCorpusCold);

void BM_TranslateCorpusWarm(benchmark::State& state) {
  for (const auto& t : Corpus()) db::tsql::CachedTranslation(t);
  for (auto _ : state) {
    for (const auto& t : Corpus()) benchmark::DoNotOptimize(db::tsql::CachedTranslation(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(Corpus().size()));
}
BENCHMARK(BM_TranslateCorpusWarm);

// The plain queries of the corpus with their SQLite text, on the account database's schema.
struct Prepared {
  sqlite3* db = nullptr;
  std::vector<std::pair<std::string, std::string>> queries;  // T-SQL, SQLite
  fs::path dir;
  Prepared() {
    dir = fs::temp_directory_path() / ("morvane-tsql-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    server::ServerOptions options;
    options.dbDir = MORVANE_DB_DIR;
    options.demo = false;
    server::CreateServerFolder(dir, options);
    db = bench::OpenLikeTheLayer((dir / (std::string(server::kAccountCatalog) + ".db")).string(), SQLITE_OPEN_READWRITE,
                                 true);
    for (const auto& t : Corpus()) {
      auto program = db::tsql::CachedTranslation(t);
      if (program->size() != 1 || (*program)[0].kind != db::tsql::Step::Kind::Sql) continue;
      // Only the texts that prepare on this schema are timed (a query of a table the module makes
      // as it runs does not).
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, (*program)[0].sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        queries.push_back({t, (*program)[0].sql});
      }
      bench::Finalize(st);
    }
  }
  ~Prepared() {
    bench::Close(db);
    fs::remove_all(dir);
  }
};
Prepared& Fixture() {
  static Prepared p;
  return p;
}

void BM_CachedLookup(benchmark::State& state) {
  auto& p = Fixture();
  for (auto _ : state) {
    for (const auto& q : p.queries) benchmark::DoNotOptimize(db::tsql::CachedTranslation(q.first));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(p.queries.size()));
}
BENCHMARK(BM_CachedLookup);

void BM_SqlitePrepare(benchmark::State& state) {
  auto& p = Fixture();
  for (auto _ : state) {
    for (const auto& q : p.queries) {
      bench::Finalize(bench::Prepare(p.db, q.second));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(p.queries.size()));
}
BENCHMARK(BM_SqlitePrepare);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarkMain(argc, argv); }
