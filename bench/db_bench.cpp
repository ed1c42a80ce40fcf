// The data access layer against the same work done with the SQLite C API directly: 100,000 rows
// inserted through a prepared command in one transaction (also into money and decimal columns),
// and read back into a recordset.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/db/collation.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/types.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kTable =
    "CREATE TABLE t (id int, cName nvarchar(40) COLLATE SQLSRV, fQty float, dDate datetime)";
constexpr double kFirstDay = 46023;  // 2026-01-01

struct Folder {
  std::string path;
  Folder() {
    std::random_device rd;
    path = (std::filesystem::temp_directory_path() / ("morvane-bench-" + std::to_string(rd()))).string();
    std::filesystem::create_directories(path);
    db::CreateDatabase(path, "bench");
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string ConnStr() const { return "Data Source=" + path + ";Initial Catalog=bench"; }
  std::string File() const { return path + "/bench.db"; }
};

std::string Name(int i) { return "Item " + std::to_string(i); }

sqlite3* OpenRaw(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  db::RegisterCollation(db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return db;
}

void Fill(sqlite3* db) {
  sqlite3_exec(db, "DROP TABLE IF EXISTS t", nullptr, nullptr, nullptr);
  sqlite3_exec(db, kTable, nullptr, nullptr, nullptr);
}

// A table of the insert benchmarks: id, cName, its number columns, dDate.
struct Table {
  const char* name;
  const char* ddl;
  std::vector<std::string> numbers;
  double (*number)(int row, size_t column);
  std::string Columns() const {
    std::string c = "id, cName";
    for (auto& n : numbers) c += ", " + n;
    return c + ", dDate";
  }
  std::string Marks() const {
    std::string m = "?, ?";
    for (size_t k = 0; k < numbers.size(); ++k) m += ", ?";
    return m + ", ?";
  }
};

const Table kPlain{"t", kTable, {"fQty"}, [](int i, size_t) { return i * 0.5; }};
// Money and decimal columns: every value is stored as its declared type holds it (rounded to four
// and two decimals), against the C API storing the values as given.
const Table kMoney{"mt",
                   "CREATE TABLE mt (id int, cName nvarchar(40) COLLATE SQLSRV, mAmount money, fRate decimal(18,2), "
                   "dDate datetime)",
                   {"mAmount", "fRate"},
                   [](int i, size_t k) { return k == 0 ? i * 1.234567 : i * 0.015; }};

void InsertCommand(benchmark::State& state, const Table& table) {
  Folder folder;
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    state.PauseTiming();
    conn->Run(std::string("DROP TABLE IF EXISTS ") + table.name, {});
    conn->Run(table.ddl, {});
    state.ResumeTiming();
    db::Command cmd;
    cmd.ActiveConnection = conn;
    cmd.CommandText = std::string("insert into ") + table.name + " (" + table.Columns() + ") values (" + table.Marks() + ")";
    cmd.Prepared = true;
    auto& ps = cmd.GetParameters();
    ps.Append(cmd.CreateParameter("id", db::adInteger));
    ps.Append(cmd.CreateParameter("name", db::adVarWChar, db::adParamInput, 40));
    for (auto& n : table.numbers) ps.Append(cmd.CreateParameter(n, db::adDouble));
    ps.Append(cmd.CreateParameter("date", db::adDBTimeStamp));
    long last = ps.Count() - 1;
    conn->BeginTrans();
    for (int i = 0; i < kRows; ++i) {
      ps(0L).Value = com::Variant(i);
      ps(1L).Value = com::Variant(Name(i));
      for (size_t k = 0; k < table.numbers.size(); ++k) ps(static_cast<long>(k) + 2).Value = com::Variant(table.number(i, k));
      ps(last).Value = com::Variant::FromDate(kFirstDay + i % 365);
      cmd.Execute(nullptr, db::adExecuteNoRecords);
    }
    conn->CommitTrans();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void InsertSqliteApi(benchmark::State& state, const Table& table) {
  Folder folder;
  sqlite3* db = OpenRaw(folder.File());
  std::string insert = std::string("INSERT INTO ") + table.name + " (" + table.Columns() + ") VALUES (" + table.Marks() + ")";
  int last = static_cast<int>(table.numbers.size()) + 3;
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(db, (std::string("DROP TABLE IF EXISTS ") + table.name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, table.ddl, nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) {
      std::string name = Name(i);
      std::string date = db::DateText(kFirstDay + i % 365);
      sqlite3_bind_int(stmt, 1, i);
      sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      for (size_t k = 0; k < table.numbers.size(); ++k) sqlite3_bind_double(stmt, static_cast<int>(k) + 3, table.number(i, k));
      sqlite3_bind_text(stmt, last, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertCommand(benchmark::State& state) { InsertCommand(state, kPlain); }
void BM_InsertSqliteApi(benchmark::State& state) { InsertSqliteApi(state, kPlain); }
void BM_InsertMoneyCommand(benchmark::State& state) { InsertCommand(state, kMoney); }
void BM_InsertMoneySqliteApi(benchmark::State& state) { InsertSqliteApi(state, kMoney); }

void Prefill(const Folder& folder) {
  sqlite3* db = OpenRaw(folder.File());
  Fill(db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRows; ++i) {
    std::string name = Name(i);
    std::string date = db::DateText(kFirstDay + i % 365);
    sqlite3_bind_int(stmt, 1, i);
    sqlite3_bind_text(stmt, 2, name.data(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 3, i * 0.5);
    sqlite3_bind_text(stmt, 4, date.data(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
}

void BM_ReadRecordset(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    auto rs = std::make_shared<db::Recordset>();
    rs->Open("select id, cName, fQty, dDate from t", conn, db::adOpenStatic, db::adLockReadOnly);
    if (rs->RecordCount() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rs);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// What a C programmer keeps of each row: the values, the date read back as a day number.
struct RawRow {
  int id;
  std::string name;
  double qty;
  double date;
};

void BM_ReadSqliteApi(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  sqlite3* db = OpenRaw(folder.File());
  for (auto _ : state) {
    std::vector<RawRow> rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, cName, fQty, dDate FROM t", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      RawRow r;
      r.id = sqlite3_column_int(stmt, 0);
      r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
      r.qty = sqlite3_column_double(stmt, 2);
      db::ParseDateText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)), &r.date);
      rows.push_back(std::move(r));
    }
    sqlite3_finalize(stmt);
    if (rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_close_v2(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_InsertCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMoneyCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMoneySqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSqliteApi)->Unit(benchmark::kMillisecond);

// 10,000 selects whose texts differ by a literal, as the module builds them: each is translated
// and prepared once, through an updatable Recordset.Open.
constexpr int kSelects = 10000;

void BM_DistinctSelectsRecordset(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    for (int i = 0; i < kSelects; ++i) {
      auto rs = std::make_shared<db::Recordset>();
      rs->Open("select id, cName, fQty from t where rowid = " + std::to_string(i + 1), conn, db::adOpenStatic,
               db::adLockOptimistic);
      benchmark::DoNotOptimize(rs->Fields("cName").Value());
    }
  }
  state.SetItemsProcessed(state.iterations() * kSelects);
}

void BM_DistinctSelectsSqliteApi(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  sqlite3* db = OpenRaw(folder.File());
  for (auto _ : state) {
    for (int i = 0; i < kSelects; ++i) {
      std::string sql = "SELECT id, cName, fQty FROM t WHERE rowid = " + std::to_string(i + 1);
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
      std::string name;
      if (sqlite3_step(stmt) == SQLITE_ROW) name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      sqlite3_finalize(stmt);
      benchmark::DoNotOptimize(name);
    }
  }
  sqlite3_close_v2(db);
  state.SetItemsProcessed(state.iterations() * kSelects);
}

// Edit and Update of 10,000 rows in one transaction (the layer checks each row against the values
// it read); the C API updates by row id.
constexpr int kEdits = 10000;

void BM_EditUpdateRecordset(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    state.PauseTiming();
    auto rs = std::make_shared<db::Recordset>();
    rs->Open("select id, fQty from t where id < " + std::to_string(kEdits), conn, db::adOpenStatic,
             db::adLockOptimistic);
    state.ResumeTiming();
    conn->BeginTrans();
    for (; !rs->Eof(); rs->MoveNext()) {
      rs->Fields("fQty") = com::Variant(rs->Fields("fQty").Value().NumRaw() + 1);
      rs->Update();
    }
    conn->CommitTrans();
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_EditUpdateSqliteApi(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  sqlite3* db = OpenRaw(folder.File());
  for (auto _ : state) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, fQty FROM t WHERE id < ?", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE t SET fQty = ? WHERE rowid = ?", -1, &write, nullptr);
    sqlite3_bind_int(read, 1, kEdits);
    std::vector<std::pair<sqlite3_int64, double>> rows;
    while (sqlite3_step(read) == SQLITE_ROW) rows.emplace_back(sqlite3_column_int64(read, 0), sqlite3_column_double(read, 1));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (auto& [rowid, qty] : rows) {
      sqlite3_bind_double(write, 1, qty + 1);
      sqlite3_bind_int64(write, 2, rowid);
      sqlite3_step(write);
      sqlite3_reset(write);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
  }
  sqlite3_close_v2(db);
  state.SetItemsProcessed(state.iterations() * kEdits);
}

// select … into a temporary table, 100,000 rows.
void BM_SelectIntoExecute(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    conn->Execute("select id, cName, fQty * 2 as q, dDate into #t from t");
    state.PauseTiming();
    conn->Execute("drop table #t");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SelectIntoSqliteApi(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  sqlite3* db = OpenRaw(folder.File());
  for (auto _ : state) {
    sqlite3_exec(db, "CREATE TEMP TABLE x (id int, cName nvarchar(40) COLLATE SQLSRV, q float, dDate datetime);"
                     "INSERT INTO x SELECT id, cName, fQty * 2, dDate FROM t", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(db, "DROP TABLE x", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  sqlite3_close_v2(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Reading through Connection::Execute, the same rows as BM_ReadRecordset.
void BM_ReadExecute(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    auto rs = conn->Execute("select id, cName, fQty, dDate from t");
    if (rs->RecordCount() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rs);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Sort of 100,000 rows on a text column, against std::stable_sort of the same texts by the
// collation's comparison.
void BM_SortRecordset(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  auto conn = db::OpenConnection(folder.ConnStr());
  auto rs = std::make_shared<db::Recordset>();
  rs->Open("select id, cName from t", conn, db::adOpenStatic, db::adLockReadOnly);
  for (auto _ : state) {
    rs->SetSort("cName DESC");
    state.PauseTiming();
    rs->SetSort("");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortStd(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kRows; ++i) names.push_back(Name(i));
  for (auto _ : state) {
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return db::CollateCompare(names[b].data(), static_cast<int>(names[b].size()), names[a].data(),
                                static_cast<int>(names[a].size())) < 0;
    });
    benchmark::DoNotOptimize(order);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_DistinctSelectsRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctSelectsSqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditUpdateRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditUpdateSqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectIntoExecute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectIntoSqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExecute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortStd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
