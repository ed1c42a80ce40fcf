// The data access layer against the same work done with the SQLite C API directly: 100,000 rows
// inserted through a prepared command in one transaction (also into money and decimal columns),
// and read back into a recordset; an exact sum over a million money rows and ten times that.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/moneyrange.h"
#include "platform/db/collation.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/types.h"
#include "bench_main.h"
#include "heap_use.h"
#include "reference_db.h"
#include "smoke_mode.h"

namespace {

const int kRows = bench::Sized(100000, 2000);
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

sqlite3* OpenRaw(const std::string& file) { return bench::OpenLikeTheLayer(file); }

void Fill(sqlite3* db) {
  bench::Exec(db, "DROP TABLE IF EXISTS t");
  bench::Exec(db, kTable);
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

// `rounded`: each number goes in as SQL Server stores it in its declared column, written here in C:
// rounded half away from zero on the decimal the binary value stands for (money to four places,
// decimal(18,2) to two) and refused beyond the column's range. What that guarantee costs on its own.
struct ColumnPlaces {
  int places;
  double limit;  // the largest amount a money column takes; a decimal(18,2) stays below 10^16
  bool inclusive;
};
constexpr ColumnPlaces kMoneyPlaces[] = {{4, com::kLargestAmount, true}, {2, 1e16, false}};

void InsertSqliteApi(benchmark::State& state, const Table& table, bool rounded = false) {
  Folder folder;
  sqlite3* db = OpenRaw(folder.File());
  std::string insert = std::string("INSERT INTO ") + table.name + " (" + table.Columns() + ") VALUES (" + table.Marks() + ")";
  int last = static_cast<int>(table.numbers.size()) + 3;
  for (auto _ : state) {
    state.PauseTiming();
    bench::Exec(db, std::string("DROP TABLE IF EXISTS ") + table.name);
    bench::Exec(db, table.ddl);
    state.ResumeTiming();
    sqlite3_stmt* stmt = bench::Prepare(db, insert);
    bench::Exec(db, "BEGIN");
    for (int i = 0; i < kRows; ++i) {
      std::string name = Name(i);
      std::string date = db::DateText(kFirstDay + i % 365);
      bench::Check(stmt, sqlite3_bind_int(stmt, 1, i));
      bench::Check(stmt, sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT));
      for (size_t k = 0; k < table.numbers.size(); ++k) {
        double value = table.number(i, k);
        if (rounded) {
          const ColumnPlaces& c = kMoneyPlaces[k];
          value = db::tsql::RoundDecimal(value, c.places, false);
          if (c.inclusive ? !(std::fabs(value) <= c.limit) : !(std::fabs(value) < c.limit))
            state.SkipWithError("arithmetic overflow");
        }
        bench::Check(stmt, sqlite3_bind_double(stmt, static_cast<int>(k) + 3, value));
      }
      bench::Check(stmt, sqlite3_bind_text(stmt, last, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT));
      bench::Step(stmt);
      bench::Reset(stmt);
    }
    bench::Exec(db, "COMMIT");
    bench::Finalize(stmt);
  }
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertCommand(benchmark::State& state) { InsertCommand(state, kPlain); }
void BM_InsertSqliteApi(benchmark::State& state) { InsertSqliteApi(state, kPlain); }
void BM_InsertMoneyCommand(benchmark::State& state) { InsertCommand(state, kMoney); }
void BM_InsertMoneySqliteApi(benchmark::State& state) { InsertSqliteApi(state, kMoney); }
void BM_InsertMoneySqliteApiRounded(benchmark::State& state) { InsertSqliteApi(state, kMoney, true); }

void Prefill(const Folder& folder, int rows = kRows) {
  sqlite3* db = OpenRaw(folder.File());
  Fill(db);
  sqlite3_stmt* stmt = bench::Prepare(db, "INSERT INTO t VALUES (?, ?, ?, ?)");
  bench::Exec(db, "BEGIN");
  for (int i = 0; i < rows; ++i) {
    std::string name = Name(i);
    std::string date = db::DateText(kFirstDay + i % 365);
    bench::Check(stmt, sqlite3_bind_int(stmt, 1, i));
    bench::Check(stmt, sqlite3_bind_text(stmt, 2, name.data(), -1, SQLITE_TRANSIENT));
    bench::Check(stmt, sqlite3_bind_double(stmt, 3, i * 0.5));
    bench::Check(stmt, sqlite3_bind_text(stmt, 4, date.data(), -1, SQLITE_TRANSIENT));
    bench::Step(stmt);
    bench::Reset(stmt);
  }
  bench::Exec(db, "COMMIT");
  bench::Finalize(stmt);
  bench::Close(db);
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
    sqlite3_stmt* stmt = bench::Prepare(db, "SELECT id, cName, fQty, dDate FROM t");
    while (bench::Step(stmt)) {
      RawRow r;
      r.id = sqlite3_column_int(stmt, 0);
      r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
      r.qty = sqlite3_column_double(stmt, 2);
      db::ParseDateText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)), &r.date);
      rows.push_back(std::move(r));
    }
    bench::Finalize(stmt);
    if (rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_InsertCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMoneyCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMoneySqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMoneySqliteApiRounded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSqliteApi)->Unit(benchmark::kMillisecond);

// 10,000 selects whose texts differ by a literal, as the module builds them: each is translated
// and prepared once, through an updatable Recordset.Open.
const int kSelects = bench::Sized(10000, 200);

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
      sqlite3_stmt* stmt = bench::Prepare(db, sql);
      std::string name;
      if (bench::Step(stmt)) name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      bench::Finalize(stmt);
      benchmark::DoNotOptimize(name);
    }
  }
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * kSelects);
}

// The read of 10,000 rows and the Edit and Update of each in one transaction (the layer checks each
// row against the values it read); the C API reads the same rows and updates them by row id. Both
// sides time the read and the writes.
const int kEdits = bench::Sized(10000, 200);

void BM_EditUpdateRecordset(benchmark::State& state) {
  Folder folder;
  Prefill(folder);
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    auto rs = std::make_shared<db::Recordset>();
    rs->Open("select id, fQty from t where id < " + std::to_string(kEdits), conn, db::adOpenStatic,
             db::adLockOptimistic);
    conn->BeginTrans();
    for (; !rs->Eof(); rs->MoveNext()) {
      rs->Fields("fQty") = com::Variant(rs->Fields("fQty").Value().NumRaw() + 1);
      rs->Update();
    }
    conn->CommitTrans();
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}

// `checked`: each update also finds the row as it was read (every column read, compared in the
// WHERE clause) and counts the row it changed, as the layer's check against a lost update does:
// what that guarantee costs on its own.
void EditUpdateSqliteApi(benchmark::State& state, bool checked) {
  Folder folder;
  Prefill(folder);
  sqlite3* db = OpenRaw(folder.File());
  for (auto _ : state) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    read = bench::Prepare(db, "SELECT rowid, fQty, id FROM t WHERE id < ?");
    write = bench::Prepare(db, checked ? "UPDATE t SET fQty = ? WHERE rowid = ? AND fQty IS ? AND id IS ?"
                                       : "UPDATE t SET fQty = ? WHERE rowid = ?");
    bench::Check(read, sqlite3_bind_int(read, 1, kEdits));
    struct Row {
      sqlite3_int64 rowid;
      double qty;
      int id;
    };
    std::vector<Row> rows;
    while (bench::Step(read))
      rows.push_back({sqlite3_column_int64(read, 0), sqlite3_column_double(read, 1), sqlite3_column_int(read, 2)});
    bench::Exec(db, "BEGIN");
    for (auto& row : rows) {
      bench::Check(write, sqlite3_bind_double(write, 1, row.qty + 1));
      bench::Check(write, sqlite3_bind_int64(write, 2, row.rowid));
      if (checked) {
        bench::Check(write, sqlite3_bind_double(write, 3, row.qty));
        bench::Check(write, sqlite3_bind_int(write, 4, row.id));
      }
      bench::Step(write);
      if (checked && sqlite3_changes(db) != 1) state.SkipWithError("a row changed since it was read");
      bench::Reset(write);
    }
    bench::Exec(db, "COMMIT");
    bench::Finalize(read);
    bench::Finalize(write);
  }
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_EditUpdateSqliteApi(benchmark::State& state) { EditUpdateSqliteApi(state, false); }
void BM_EditUpdateSqliteApiChecked(benchmark::State& state) { EditUpdateSqliteApi(state, true); }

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
    bench::Exec(db, "CREATE TEMP TABLE x (id int, cName nvarchar(40) COLLATE SQLSRV, q float, dDate datetime);"
                    "INSERT INTO x SELECT id, cName, fQty * 2, dDate FROM t");
    state.PauseTiming();
    bench::Exec(db, "DROP TABLE x");
    state.ResumeTiming();
  }
  bench::Close(db);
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
BENCHMARK(BM_EditUpdateSqliteApiChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectIntoExecute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectIntoSqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExecute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortStd)->Unit(benchmark::kMillisecond);

// A T-SQL batch of 20,000 iterations in one transaction: a WHILE loop whose body asks IF EXISTS
// and then updates the row or inserts it (5,000 keys, so each is inserted once and updated three
// times). The C API does the same with three prepared statements in a C loop.
const int kLoops = bench::Sized(20000, 400);
constexpr const char* kCounters = "CREATE TABLE k (id int PRIMARY KEY, n int)";

void BM_WhileBatchExecute(benchmark::State& state) {
  Folder folder;
  auto conn = db::OpenConnection(folder.ConnStr());
  conn->Execute(kCounters);
  const std::string batch =
      "declare @i int, @k int\n"
      "set @i = 0\n"
      "while @i < " + std::to_string(kLoops) + "\n"
      "begin\n"
      "  set @k = @i % 5000\n"
      "  if exists (select 1 from k where id = @k)\n"
      "    update k set n = n + 1 where id = @k\n"
      "  else\n"
      "    insert into k (id, n) values (@k, 1)\n"
      "  set @i = @i + 1\n"
      "end";
  for (auto _ : state) {
    conn->BeginTrans();
    conn->Execute(batch);
    conn->CommitTrans();
    state.PauseTiming();
    auto check = conn->Execute("select sum(n) as s from k");
    if (check->Fields("s").Value().NumRaw() != kLoops) state.SkipWithError("wrong counts");
    conn->Execute("delete from k");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLoops);
}

// An int as SQL Server stores it: a value beyond int's range is an error, not a wider number.
void CheckedInt(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  sqlite3_int64 v = sqlite3_value_int64(argv[0]);
  if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER || v < -2147483648LL || v > 2147483647LL)
    return sqlite3_result_error(context, "Arithmetic overflow error converting expression to data type int.", -1);
  sqlite3_result_int64(context, v);
}

// `checked`: each value written goes through a C function that refuses what an int column of
// SQL Server would (the dialect checks every value it stores and every sum of ints the same
// way): what those checks cost on their own.
void WhileBatchSqliteApi(benchmark::State& state, bool checked) {
  Folder folder;
  sqlite3* db = OpenRaw(folder.File());
  bench::Exec(db, kCounters);
  if (checked)
    bench::Check(db, sqlite3_create_function_v2(db, "checked_int", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                &CheckedInt, nullptr, nullptr, nullptr));
  for (auto _ : state) {
    sqlite3_stmt *exists = nullptr, *update = nullptr, *insert = nullptr;
    exists = bench::Prepare(db, "SELECT 1 FROM k WHERE id = ?");
    update = bench::Prepare(db, checked ? "UPDATE k SET n = checked_int(n + 1) WHERE id = ?"
                                        : "UPDATE k SET n = n + 1 WHERE id = ?");
    insert = bench::Prepare(db, checked ? "INSERT INTO k (id, n) VALUES (checked_int(?), checked_int(1))"
                                        : "INSERT INTO k (id, n) VALUES (?, 1)");
    bench::Exec(db, "BEGIN");
    for (int i = 0; i < kLoops; ++i) {
      int k = i % 5000;
      bench::Check(exists, sqlite3_bind_int(exists, 1, k));
      bool found = bench::Step(exists);
      bench::Reset(exists);
      sqlite3_stmt* write = found ? update : insert;
      bench::Check(write, sqlite3_bind_int(write, 1, k));
      bench::Step(write);
      bench::Reset(write);
    }
    bench::Exec(db, "COMMIT");
    bench::Finalize(exists);
    bench::Finalize(update);
    bench::Finalize(insert);
    state.PauseTiming();
    bench::Exec(db, "DELETE FROM k");
    state.ResumeTiming();
  }
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * kLoops);
}

void BM_WhileBatchSqliteApi(benchmark::State& state) { WhileBatchSqliteApi(state, false); }
void BM_WhileBatchSqliteApiChecked(benchmark::State& state) { WhileBatchSqliteApi(state, true); }

// AddNew of 10,000 voucher lines into the module's pending voucher line table (its own schema,
// indexes included), ten fields a line, in one transaction; the layer reads back each new line's
// identity as ADO does. The C API inserts the same ten values through one prepared statement.
const int kLines = bench::Sized(10000, 200);

std::string VoucherLineTable() {
  std::ifstream in(std::string(MORVANE_DB_DIR) + "/schema/account/60_module_costing.sql");
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  size_t from = all.find("CREATE TABLE pl_CO_CA_SPDf (");
  size_t to = all.find("\n\n", from);
  if (from == std::string::npos || to == std::string::npos) return "";
  return all.substr(from, to - from);
}

void BM_AddNewVoucherLinesRecordset(benchmark::State& state) {
  Folder folder;
  std::string ddl = VoucherLineTable();
  if (ddl.empty()) {
    state.SkipWithError("no voucher line table in the schema");
    return;
  }
  sqlite3* raw = OpenRaw(folder.File());
  bench::Exec(raw, ddl);
  bench::Close(raw);
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    auto rs = std::make_shared<db::Recordset>();
    rs->Open("select * from pl_CO_CA_SPDf where 1=0", conn, db::adOpenKeyset, db::adLockOptimistic);
    conn->BeginTrans();
    for (int i = 0; i < kLines; ++i) {
      rs->AddNew();
      rs->Fields("cnum") = com::Variant("A" + std::to_string(i));
      rs->Fields("cType") = com::Variant("Cost centre");
      rs->Fields("iPeriod") = com::Variant(1);
      rs->Fields("iamo") = com::Variant::Currency(i * 1.25);
      rs->Fields("ccomments") = com::Variant("Material cost of the period");
      rs->Fields("cZwVoucherType") = com::Variant("01");
      rs->Fields("cDeptID") = com::Variant("D" + std::to_string(i % 20));
      rs->Fields("cInvCode") = com::Variant("I" + std::to_string(i % 5000));
      rs->Fields("cuser") = com::Variant("demo");
      rs->Fields("ddate") = com::Variant::FromDate(kFirstDay + 30);
      rs->Update();
    }
    conn->CommitTrans();
    state.PauseTiming();
    if (rs->RecordCount() != kLines) state.SkipWithError("wrong line count");
    rs->Close();
    conn->Execute("delete from pl_CO_CA_SPDf");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_AddNewVoucherLinesSqliteApi(benchmark::State& state) {
  Folder folder;
  std::string ddl = VoucherLineTable();
  sqlite3* db = OpenRaw(folder.File());
  bench::Exec(db, ddl);
  std::string date = db::DateText(kFirstDay + 30);
  for (auto _ : state) {
    sqlite3_stmt* insert = bench::Prepare(db,
                            "INSERT INTO pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cZwVoucherType, "
                            "cDeptID, cInvCode, cuser, ddate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::vector<sqlite3_int64> ids;
    bench::Exec(db, "BEGIN");
    for (int i = 0; i < kLines; ++i) {
      std::string cnum = "A" + std::to_string(i), dept = "D" + std::to_string(i % 20),
                  inv = "I" + std::to_string(i % 5000);
      bench::Check(insert, sqlite3_bind_text(insert, 1, cnum.data(), -1, SQLITE_TRANSIENT));
      bench::Check(insert, sqlite3_bind_text(insert, 2, "Cost centre", -1, SQLITE_STATIC));
      bench::Check(insert, sqlite3_bind_int(insert, 3, 1));
      bench::Check(insert, sqlite3_bind_double(insert, 4, i * 1.25));
      bench::Check(insert, sqlite3_bind_text(insert, 5, "Material cost of the period", -1, SQLITE_STATIC));
      bench::Check(insert, sqlite3_bind_text(insert, 6, "01", -1, SQLITE_STATIC));
      bench::Check(insert, sqlite3_bind_text(insert, 7, dept.data(), -1, SQLITE_TRANSIENT));
      bench::Check(insert, sqlite3_bind_text(insert, 8, inv.data(), -1, SQLITE_TRANSIENT));
      bench::Check(insert, sqlite3_bind_text(insert, 9, "demo", -1, SQLITE_STATIC));
      bench::Check(insert, sqlite3_bind_text(insert, 10, date.data(), -1, SQLITE_TRANSIENT));
      bench::Step(insert);
      bench::Reset(insert);
      ids.push_back(sqlite3_last_insert_rowid(db));
    }
    bench::Exec(db, "COMMIT");
    bench::Finalize(insert);
    benchmark::DoNotOptimize(ids);
    state.PauseTiming();
    bench::Exec(db, "DELETE FROM pl_CO_CA_SPDf");
    state.ResumeTiming();
  }
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_WhileBatchExecute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhileBatchSqliteApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhileBatchSqliteApiChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNewVoucherLinesRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNewVoucherLinesSqliteApi)->Unit(benchmark::kMillisecond);

// 1,000,000 rows of the four columns read at once, and the memory the result holds: bytes in
// use on the heap while the result lives, against the bytes of its values (4 an int, 8 a float
// or date, a text's length), as counters "MB" and "x_values".
const int kMillion = bench::Sized(1000000, 2000);

const Folder& MillionRows() {
  static Folder folder;  // removed at exit
  static const bool filled = (Prefill(folder, kMillion), true);
  (void)filled;
  return folder;
}

double ValueBytes() {
  double bytes = 0;
  for (int i = 0; i < kMillion; ++i) bytes += 4 + Name(i).size() + 8 + 8;
  return bytes;
}

void Memory(benchmark::State& state, size_t before, size_t after) {
  static const double values = ValueBytes();
  double used = after > before ? static_cast<double>(after - before) : 0;
  state.counters["MB"] = used / 1e6;
  state.counters["x_values"] = used / values;
}

void ReadMillion(benchmark::State& state, long lockType, bool execute) {
  const Folder& folder = MillionRows();
  auto conn = db::OpenConnection(folder.ConnStr());
  for (auto _ : state) {
    size_t before = bench::HeapInUse();
    db::RecordsetPtr rs;
    if (execute) {
      rs = conn->Execute("select id, cName, fQty, dDate from t");
    } else {
      rs = std::make_shared<db::Recordset>();
      rs->Open("select id, cName, fQty, dDate from t", conn, db::adOpenStatic, lockType);
    }
    state.PauseTiming();
    Memory(state, before, bench::HeapInUse());
    if (rs->RecordCount() != kMillion) state.SkipWithError("wrong row count");
    rs.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMillion);
}

void BM_Read1MRecordsetReadOnly(benchmark::State& state) { ReadMillion(state, db::adLockReadOnly, false); }
void BM_Read1MRecordsetUpdatable(benchmark::State& state) { ReadMillion(state, db::adLockOptimistic, false); }
void BM_Read1MExecute(benchmark::State& state) { ReadMillion(state, db::adLockReadOnly, true); }

void BM_Read1MSqliteApi(benchmark::State& state) {
  const Folder& folder = MillionRows();
  sqlite3* db = OpenRaw(folder.File());
  for (auto _ : state) {
    size_t before = bench::HeapInUse();
    auto rows = std::make_unique<std::vector<RawRow>>();
    sqlite3_stmt* stmt = bench::Prepare(db, "SELECT id, cName, fQty, dDate FROM t");
    while (bench::Step(stmt)) {
      RawRow r;
      r.id = sqlite3_column_int(stmt, 0);
      r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
      r.qty = sqlite3_column_double(stmt, 2);
      db::ParseDateText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)), &r.date);
      rows->push_back(std::move(r));
    }
    bench::Finalize(stmt);
    state.PauseTiming();
    Memory(state, before, bench::HeapInUse());
    if (rows->size() != static_cast<size_t>(kMillion)) state.SkipWithError("wrong row count");
    rows.reset();
    state.ResumeTiming();
  }
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * kMillion);
}

BENCHMARK(BM_Read1MRecordsetReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read1MRecordsetUpdatable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read1MExecute)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read1MSqliteApi)->Unit(benchmark::kMillisecond)->Iterations(3);

// The exact sum over a money column and over an expression of one (sum(isnull(m, 0))), and of the
// products of two money columns (sum(a * b), each product rounded to money's four places), through
// the dialect, against SQLite's own (inexact) sum of the same rows and against an exact sum made as
// fast as the C API makes it: inside SQLite, set-based, by an aggregate function in C that adds
// whole ten-thousandths; at 1,000,000 rows and ten times that (the products at 1,000,000). Every
// side's total is compared with the one the rows were made to have.
//
// Each side sums once before it is timed: a connection's first sum also reads the table into its
// page cache, which takes as long again and varies with the kernel's handing out of memory, and a
// benchmark of about half a second runs one iteration or two by how long its first took, so that a
// cold sum could be set against a warm one. Timed, every sum reads its rows from the cache where
// they fit in it (10,000,000 rows do); 100,000,000 rows do not, and are read through the file on
// both sides.
struct MoneyRows {
  Folder folder;
  long long units = 0;  // the rows' total in ten-thousandths
};

// `products`: the table mp (a money, b money) of amounts of two places, whose products have four;
// else ms (m money) of amounts of up to four places below 10,000, as an account's lines hold them.
const MoneyRows& MoneyRowsOf(int rows, bool products = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<MoneyRows>> made;
  auto& slot = made[{rows, products}];
  if (!slot) {
    slot = std::make_unique<MoneyRows>();
    sqlite3* db = OpenRaw(slot->folder.File());
    const std::string numbers =
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(rows) + ") ";
    if (products) {
      bench::Exec(db, "CREATE TABLE mp (a money, b money)");
      bench::Exec(db, numbers + "INSERT INTO mp SELECT ((i * 7919) % 1000000) / 100.0, ((i * 104729) % 100000) / 100.0 "
                                "FROM c");
      for (long long i = 1; i <= rows; ++i) slot->units += ((i * 7919) % 1000000) * ((i * 104729) % 100000);
    } else {
      bench::Exec(db, "CREATE TABLE ms (m money)");
      bench::Exec(db, numbers + "INSERT INTO ms SELECT ((i * 7919) % 100000000) / 10000.0 FROM c");
      for (long long i = 1; i <= rows; ++i) slot->units += (i * 7919) % 100000000;
    }
    bench::Close(db);
  }
  return *slot;
}

int MoneyRowCount(const benchmark::State& state) {
  return bench::Sized(static_cast<int>(state.range(0)), static_cast<int>(state.range(0) / 500));
}

void MoneySumExecute(benchmark::State& state, const char* sql, bool products = false) {
  const MoneyRows& rows = MoneyRowsOf(MoneyRowCount(state), products);
  auto conn = db::OpenConnection(rows.folder.ConnStr());
  const double want = com::ScaledValue(rows.units, 4);
  const auto sum = [&] {
    auto rs = conn->Execute(sql);
    if (rs->Fields("s").Value().NumRaw() != want) state.SkipWithError("the dialect's sum is not exact");
  };
  sum();  // untimed: fills the connection's page cache (see MoneyRows)
  for (auto _ : state) sum();
  state.SetItemsProcessed(state.iterations() * MoneyRowCount(state));
}
void BM_MoneySumExecute(benchmark::State& state) { MoneySumExecute(state, "select sum(m) as s from ms"); }
void BM_MoneySumExprExecute(benchmark::State& state) { MoneySumExecute(state, "select sum(isnull(m, 0)) as s from ms"); }
void BM_MoneyProductSumExecute(benchmark::State& state) {
  MoneySumExecute(state, "select sum(a * b) as s from mp", true);
}

// The exact sums in C, inside SQLite: each value (or product) in whole ten-thousandths, rounded to
// the nearest, added in 64 bits (every total of these rows fits them).
void HandSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* units = static_cast<long long*>(sqlite3_aggregate_context(ctx, sizeof(long long)));
  if (units && sqlite3_value_type(argv[0]) != SQLITE_NULL) *units += std::llround(sqlite3_value_double(argv[0]) * 1e4);
}
void HandProductSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* units = static_cast<long long*>(sqlite3_aggregate_context(ctx, sizeof(long long)));
  if (units && sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_type(argv[1]) != SQLITE_NULL)
    *units += std::llround(sqlite3_value_double(argv[0]) * sqlite3_value_double(argv[1]) * 1e4);
}
void HandSumFinal(sqlite3_context* ctx) {
  const auto* units = static_cast<const long long*>(sqlite3_aggregate_context(ctx, 0));
  sqlite3_result_int64(ctx, units ? *units : 0);
}

// `exact`: the aggregate in C above, else SQLite's own sum.
void MoneySumSqliteApi(benchmark::State& state, bool exact, bool products = false) {
  const MoneyRows& rows = MoneyRowsOf(MoneyRowCount(state), products);
  sqlite3* db = OpenRaw(rows.folder.File());
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  bench::Check(db, sqlite3_create_function(db, "hand_sum", 1, flags, nullptr, nullptr, HandSumStep, HandSumFinal));
  bench::Check(db, sqlite3_create_function(db, "hand_product_sum", 2, flags, nullptr, nullptr, HandProductSumStep,
                                           HandSumFinal));
  const double want = com::ScaledValue(rows.units, 4);
  const char* sql = exact ? (products ? "SELECT hand_product_sum(a, b) FROM mp" : "SELECT hand_sum(m) FROM ms")
                          : (products ? "SELECT sum(a * b) FROM mp" : "SELECT sum(m) FROM ms");
  const auto sum = [&] {
    sqlite3_stmt* stmt = bench::Prepare(db, sql);
    bench::Step(stmt);
    if (exact) {
      if (sqlite3_column_int64(stmt, 0) != rows.units) state.SkipWithError("the hand-written exact sum is not exact");
    } else {
      // SQLite's sum of doubles gathers binary rounding: near the total, not on it
      const double total = sqlite3_column_double(stmt, 0);
      if (std::fabs(total - want) > 1e-6 * std::max(1.0, std::fabs(want))) state.SkipWithError("SQLite's sum is off");
    }
    bench::Finalize(stmt);
  };
  sum();  // untimed, as the dialect's side
  for (auto _ : state) sum();
  bench::Close(db);
  state.SetItemsProcessed(state.iterations() * MoneyRowCount(state));
}
void BM_MoneySumSqliteApi(benchmark::State& state) { MoneySumSqliteApi(state, false); }
void BM_MoneySumSqliteApiExact(benchmark::State& state) { MoneySumSqliteApi(state, true); }
void BM_MoneyProductSumSqliteApi(benchmark::State& state) { MoneySumSqliteApi(state, false, true); }
void BM_MoneyProductSumSqliteApiExact(benchmark::State& state) { MoneySumSqliteApi(state, true, true); }

BENCHMARK(BM_MoneySumExecute)->Unit(benchmark::kMillisecond)->Arg(1000000)->Arg(10000000);
BENCHMARK(BM_MoneySumExprExecute)->Unit(benchmark::kMillisecond)->Arg(1000000)->Arg(10000000);
BENCHMARK(BM_MoneySumSqliteApi)->Unit(benchmark::kMillisecond)->Arg(1000000)->Arg(10000000);
BENCHMARK(BM_MoneySumSqliteApiExact)->Unit(benchmark::kMillisecond)->Arg(1000000)->Arg(10000000);
BENCHMARK(BM_MoneyProductSumExecute)->Unit(benchmark::kMillisecond)->Arg(1000000);
BENCHMARK(BM_MoneyProductSumSqliteApi)->Unit(benchmark::kMillisecond)->Arg(1000000);
BENCHMARK(BM_MoneyProductSumSqliteApiExact)->Unit(benchmark::kMillisecond)->Arg(1000000);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarkMain(argc, argv); }
