// The growth of the module's typical queries over the inventory lines, on the scale fixture (see
// scale_fill.h) at 100,000 and 1,000,000 lines, on both of its fills: the documents' ids in the
// order of their dates, as a company enters them ("entered"), and each month's documents scattered
// over the year's ids ("scattered"). Each query as the module runs it, through its data layer (a
// read-only recordset read to the end, or a procedure through a command); a benchmark is named
// BM_<query>/<fill>/<lines>.
//
//   morvane_scale_bench [--scale_lines=100000,1000000] [--scale_cache_kb=N] [benchmark flags]
//                       the timings; --scale_cache_kb gives the timed connection an engine page
//                       cache of N kilobytes instead of the one the data layer leaves it
//   morvane_scale_bench --fill FOLDER LINES [scattered]   fills a server folder (kept) to LINES
//                                              lines, entered (or scattered)
//   morvane_scale_bench --check LINES          runs each query once on both fills of LINES lines
//                                              and fails when one finds no rows
//   morvane_scale_bench --plans FOLDER         runs each query once on a filled folder and prints
//                                              the engine's plan of every statement it ran
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "costinput/actions/actions.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/types.h"
#include "platform/server/server.h"
#include "bench_main.h"
#include "hugepages.h"
#include "reference_db.h"
#include "scale_fill.h"
#include "smoke_mode.h"

namespace {

namespace fs = std::filesystem;

struct Argument {
  std::string name;
  int type;
  long size;
  com::Variant value;
};

struct Query {
  std::string name;
  std::string text;                 // a statement read through a recordset, or a procedure's name
  std::vector<Argument> arguments;  // a procedure's (none for a statement)
  bool procedure = false;
  std::string setup;                // run before the procedure, in the transaction it runs in
  std::string result;               // counts the rows the procedure wrote
  bool rowsExpected = true;         // the fill gives it rows (a check finds none on sound data)
};

std::string Departments() {
  std::string out;
  for (int i = 1; i <= 20; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "N'C%02d'", i);
    out += (out.empty() ? "" : ", ") + std::string(code);
  }
  return out;
}

Query Statement(const std::string& name, const std::string& text) {
  Query q;
  q.name = name;
  q.text = text;
  return q;
}

Query Procedure(const std::string& name, const std::string& procedure, std::vector<Argument> arguments,
                const std::string& result, bool rowsExpected, const std::string& setup = "") {
  Query q;
  q.name = name;
  q.text = procedure;
  q.arguments = std::move(arguments);
  q.procedure = true;
  q.setup = setup;
  q.result = result;
  q.rowsExpected = rowsExpected;
  return q;
}

// The code of a product receipt a quarter into a fill of `lines` lines.
std::string MiddleReceipt(long lines) {
  const std::string number = std::to_string(lines / bench::kScaleLinesPerDocument / 4 / 5 * 5);
  return "CP" + std::string(number.size() < 7 ? 7 - number.size() : 0, '0') + number;
}

std::vector<Query> Queries(long lines) {
  const std::string received =
      "select sum(l.iQuantity) from rdrecords l join rdrecord h on h.ID = l.ID where h.bRdFlag = 1 and h.cBusType = "
      "N'成品入库' and l.cmocode = b.cMOCode and l.imoseq = b.iMOSubSN and h.dDate <= '2026-01-31'";
  const com::Variant period(int32_t{1}), version(std::string("202601001"));
  const com::Variant first = com::DateSerial(2026, 1, 1), last = com::DateSerial(2026, 1, 31);
  return {
      Statement("DocumentLinesByCode",
                "select h.cCode, h.dDate, h.cWhCode, l.AutoID, l.cInvCode, l.iQuantity, l.iPrice from rdrecord h "
                "inner join rdrecords l on l.ID = h.ID where h.cCode = N'" + MiddleReceipt(lines) + "' order by l.AutoID"),
      // The work in process dialog's finished and in-process quantities per cost object.
      Statement("ReceiptsByCostObject",
                "select b.iRealCOID, b.cbatch, b.cDeptID, b.InvCode, isnull((" + received +
                    " and h.dDate >= '2026-01-01'), 0), isnull((select sum(d.Qty) from mom_orderdetail d join mom_order "
                    "m on m.MoId = d.MoId where m.MoCode = b.cMOCode and d.SortSeq = b.iMOSubSN), 0) - isnull((" +
                    received + "), 0) from ca_batchmap b where b.iPeriod = 1 and b.cDeptID in (" + Departments() +
                    ") and exists (select 1 from CA_ManuDepts d where d.cDepCode = b.cDeptID) and not exists (select 1 "
                    "from CA_ManuDepts d where d.cDepCode = b.cDeptID and upper(d.cFuncID) = 'R') "
                    "order by b.iRealCOID, b.cbatch"),
      // The outsourced consumption's issues to the outsourcing orders of the period.
      Statement("OutsourcingIssues", ca::OutsourcingIssuesQuery(1, "2026-01-01", "2026-01-31")),
      // The calculation: its cost objects with their receipts, and its checks over the documents.
      Procedure("CalPrepare", "Sp_CO_CalPrepare",
                {{"iPeriod", db::adInteger, 0, period},
                 {"dMinDate", db::adDate, 0, first},
                 {"dMaxDate", db::adDate, 0, last},
                 {"COVersion", db::adVarChar, 20, version}},
                "select count(*) from pl_co_temp_maincoreal", true),
      Procedure("CheckCoRealWr", "Sp_CO_CheckCoRealWr",
                {{"CoVersion", db::adVarChar, 20, version},
                 {"dMinDate", db::adDate, 0, first},
                 {"dMaxDate", db::adDate, 0, last}},
                "select count(*) from pl_co_ErrDetails where iErrorCode in (1010, 1011)", false),
      Procedure("GetInStockRdCode", "Sp_CO_GetInStockRdCode", {}, "select count(*) from pl_co_temp_instock_rdcode",
                true, "insert into pl_CO_CalOption (iPeriod, sVersion, bCalOk) values (1, '202601001', NULL)"),
      Procedure("CheckOutInQty", "Sp_CO_CheckOutInQty",
                {{"iPeriod", db::adInteger, 0, period}, {"iQtyDigit", db::adSmallInt, 0, com::Variant(int16_t{2})}},
                "select count(*) from pl_co_ErrDetails where iErrorCode = 1004", false),
  };
}

// Runs the query once; the rows it read or wrote. A procedure runs in a transaction rolled back
// after its rows are counted (so that every run starts from the fill); `beforeRollback` runs as
// soon as the procedure is done.
long RunOnce(const db::ConnectionPtr& conn, const Query& q, const std::function<void()>& beforeRollback = {}) {
  if (!q.procedure) {
    auto rs = std::make_shared<db::Recordset>();
    rs->Open(q.text, conn, db::adOpenStatic, db::adLockReadOnly);
    long rows = 0;
    for (const long width = rs->FieldCount(); !rs->Eof(); rs->MoveNext(), ++rows)
      for (long i = 0; i < width; ++i) benchmark::DoNotOptimize(rs->Fields(i).Value());
    rs->Close();
    return rows;
  }
  conn->BeginTrans();
  if (!q.setup.empty()) conn->Execute(q.setup, nullptr, db::adExecuteNoRecords);
  db::Command cmd;
  cmd.ActiveConnection = conn;
  cmd.CommandTimeout = 0;
  cmd.CommandType = db::adCmdTypeStoredProc;
  cmd.CommandText = q.text;
  cmd.Prepared = true;
  auto& params = cmd.GetParameters();
  for (const auto& a : q.arguments) params.Append(cmd.CreateParameter(a.name, a.type, db::adParamInput, a.size));
  for (const auto& a : q.arguments) params(a.name).Value = a.value;
  cmd.Execute();
  if (beforeRollback) beforeRollback();
  long rows = 0;
  if (!q.result.empty()) rows = conn->Execute(q.result)->Fields(0L).Value().ToLong();
  conn->RollbackTrans();
  return rows;
}

fs::path TempFolder(long lines) {
  std::random_device rd;
  return fs::temp_directory_path() / ("morvane-scale-" + std::to_string(lines) + "-" + std::to_string(rd()));
}

// The fills of the run, made on first use and removed at exit.
class Fills {
 public:
  ~Fills() {
    std::error_code ec;
    for (const auto& [key, folder] : folders_) fs::remove_all(folder, ec);
  }
  const fs::path& Of(bench::ScaleOrder order, long lines) {
    const auto key = std::make_pair(order, lines);
    auto it = folders_.find(key);
    if (it != folders_.end()) return it->second;
    const fs::path folder = TempFolder(lines);
    bench::FillScale(folder, MORVANE_DB_DIR, lines, order);
    return folders_.emplace(key, folder).first->second;
  }

 private:
  std::map<std::pair<bench::ScaleOrder, long>, fs::path> folders_;
};

Fills& TheFills() {
  static Fills fills;
  return fills;
}

// The engine's page cache of the timed connection, in kilobytes (0: as the data layer leaves it).
long cacheKb = 0;

void Time(benchmark::State& state, size_t index, bench::ScaleOrder order) {
  const Query q = Queries(state.range(0)).at(index);
  const fs::path& folder = TheFills().Of(order, state.range(0));
  auto conn = db::OpenConnection(server::ConnectionString(folder));
  if (cacheKb > 0)
    bench::Exec(conn->Handle(), "PRAGMA cache_size = -" + std::to_string(cacheKb));
  long rows = 0;
  // The pages the engine reached for (from its cache or the file): the work, apart from how fast
  // the machine's memory serves it.
  int pages = 0, unused = 0, hits = 0, misses = 0;
  sqlite3_db_status(conn->Handle(), SQLITE_DBSTATUS_CACHE_HIT, &hits, &unused, 1);
  sqlite3_db_status(conn->Handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &unused, 1);
  for (auto _ : state) {
    if (q.procedure)
      rows = RunOnce(conn, q, [&] { state.PauseTiming(); });
    else
      rows = RunOnce(conn, q);
    sqlite3_db_status(conn->Handle(), SQLITE_DBSTATUS_CACHE_HIT, &hits, &unused, 1);
    sqlite3_db_status(conn->Handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &unused, 1);
    pages = hits + misses;
    if (q.procedure) state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["pages"] = static_cast<double>(pages);
  if (rows == 0 && q.rowsExpected) state.SkipWithError("the query found no rows");
}

constexpr bench::ScaleOrder kOrders[] = {bench::ScaleOrder::kEntered, bench::ScaleOrder::kScattered};

// Each query on both fills of `lines` lines: rows found by every query that should find some, and
// January holding a twelfth of the documents on either fill (the fills differ only in which ids the
// month's documents have; a query's rows, grouped by what the month's lines name, may differ).
int Check(long lines) {
  int failures = 0;
  for (const bench::ScaleOrder order : kOrders) {
    const fs::path folder = TempFolder(lines);
    bench::FillScale(folder, MORVANE_DB_DIR, lines, order);
    {
      auto conn = db::OpenConnection(server::ConnectionString(folder));
      const long total = conn->Execute("select count(*) from rdrecords")->Fields(0L).Value().ToLong();
      const long items = conn->Execute("select count(*) from inventory")->Fields(0L).Value().ToLong();
      const long documents = conn->Execute("select count(*) from rdrecord")->Fields(0L).Value().ToLong();
      const long january = conn->Execute("select count(*) from rdrecord where dDate <= '2026-01-31'")->Fields(0L).Value().ToLong();
      std::printf("%s: %ld inventory lines, %ld items, %ld of %ld documents in January\n", bench::ScaleOrderName(order),
                  total, items, january, documents);
      if (total < lines || items != 5000) ++failures;
      // A twelfth of the documents, give or take a document of each kind and the generated month's own.
      if (std::labs(january - documents / 12) > documents / 50 + 10) {
        std::printf("January holds %ld documents, not a twelfth of %ld\n", january, documents);
        ++failures;
      }
      for (const auto& q : Queries(lines)) {
        const long rows = RunOnce(conn, q);
        std::printf("%-22s %ld rows\n", q.name.c_str(), rows);
        if (rows == 0 && q.rowsExpected) ++failures;
      }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  return failures == 0 ? 0 : 1;
}

// The plan of each statement a query runs, as EXPLAIN QUERY PLAN gives it (one line a step,
// indented under its parent).
int Plans(const fs::path& folder) {
  auto conn = db::OpenConnection(server::ConnectionString(folder));
  for (const auto& q : Queries(conn->Execute("select count(*) from rdrecords")->Fields(0L).Value().ToLong())) {
    std::vector<std::string> statements;
    db::SetTrace([&](const db::TraceEvent& e) {
      if (e.errorNumber == 0 && e.statement.rfind("EXEC ", 0) != 0) statements.push_back(e.statement);
    });
    const long rows = RunOnce(conn, q);
    db::SetTrace(nullptr);
    std::printf("== %s (%ld rows)\n", q.name.c_str(), rows);
    for (const auto& sql : statements) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(conn->Handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        continue;
      std::map<int, int> depth;
      for (bool first = true; bench::Step(stmt); first = false) {
        if (first) std::printf("%s\n", sql.c_str());  // a statement without a plan is transaction control
        const int level = depth[sqlite3_column_int(stmt, 0)] = depth[sqlite3_column_int(stmt, 1)] + 1;
        std::printf("%*s%s\n", 2 * level, "", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
      }
      bench::Finalize(stmt);
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  startup::RunWithHugePages(argv);
  db::KeepFreedResultMemory();
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--fill") {
    const bool scattered = argc == 5 && std::string(argv[4]) == bench::ScaleOrderName(bench::ScaleOrder::kScattered);
    if (argc == 5 && !scattered) {
      std::fprintf(stderr, "morvane_scale_bench: --fill FOLDER LINES [scattered]\n");
      return 2;
    }
    bench::FillScale(argv[2], MORVANE_DB_DIR, std::atol(argv[3]),
                     scattered ? bench::ScaleOrder::kScattered : bench::ScaleOrder::kEntered);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--check") return Check(std::atol(argv[2]));
  if (argc == 3 && std::string(argv[1]) == "--plans") return Plans(argv[2]);
  std::vector<long> sizes = bench::Smoke() ? std::vector<long>{3000} : std::vector<long>{100000, 1000000};
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--scale_cache_kb=", 0) == 0) {
      cacheKb = std::atol(a.c_str() + 17);
    } else if (a.rfind("--scale_lines=", 0) == 0) {
      sizes.clear();
      std::istringstream in(a.substr(14));
      for (std::string n; std::getline(in, n, ',');) sizes.push_back(std::atol(n.c_str()));
    } else {
      rest.push_back(argv[i]);
    }
  }
  const int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);  // ends the arguments, as main's do
  const std::vector<Query> queries = Queries(0);
  for (const bench::ScaleOrder order : kOrders) {
    for (size_t i = 0; i < queries.size(); ++i) {
      auto* b = benchmark::RegisterBenchmark(("BM_" + queries[i].name + "/" + bench::ScaleOrderName(order)).c_str(),
                                             Time, i, order);
      for (long n : sizes) b->Arg(n);
      b->Unit(benchmark::kMillisecond);
    }
  }
  return bench::RunBenchmarkMain(restCount, rest.data());
}
