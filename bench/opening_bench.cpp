// The opening balance listing of 40,000 generated heads (more than a 16-bit row counter holds; ten
// times them with MORVANE_BENCH_TIMES=10): the form's listing into its grid, and the listing's query
// read through the data layer, against the same query run directly through the SQLite C API. The
// listing's counter bytes_per_line: the heap the form and its first listing took per head, apart from
// SQLite's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "opening/frmstcostinit.h"
#include "platform/com/variant.h"
#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "heap_use.h"
#include "started_demo.h"
#include "reference_db.h"
#include "smoke_mode.h"

namespace {

const int kHeads = bench::Sized(40000, 500);

// The listing's query written for the C API, doing the module's work: a cost object's batch-map
// rows of the first period alone, each once.
constexpr const char* kRawSql =
    "select C.ID,C.iRealCOID,C.cDeptId,C.Modid,C.bomid,C.OnLineQuan,"
    "C.fInvStdCostE,C.fInvPriceDifE,C.fInvQuanDifE,C.fInvQuanDifLE,"
    "C.fLaborStdCostE,C.fLaborPriceDifE,C.fLaborQuanDifE,C.fLaborPriceDifLE,C.fLaborQuanDifLE,"
    "C.fManuFixStdCostE,C.fManuFixPriceDifE,C.fManuFixQuanDifE,C.fManuFixPriceDifLE,"
    "C.fManuFixQuanDifLE,C.fManuVarStdCostE,C.fManuVarPriceDifE,C.fManuVarQuanDifE,"
    "C.fManuVarPriceDifLE,C.fManuVarQuanDifLE,W.cDepName,W.MoCode,W.SortSeq,I.cInvCode,"
    "I.cInvName,I.cInvStd,ComputationUnit.cComUnitName,"
    "ifnull(R.fOmCostE,0)+ifnull(C.fOmCostDifLE,0) as fOmCostAE "
    "from pl_CO_CalResult C "
    "left join (select ID,sum(ifnull(fQuanDifE,0)+ifnull(fPriceDifE,0)) fOmCostE from "
    "pl_CO_CalResultCost where cAmoID='-1' group by ID) R on R.ID=C.ID "
    "inner join (select distinct iRealCOID,cDepName,cMOCode as MoCode,iMOSubSN as SortSeq,"
    "InvCode as cInvCode from ca_batchmap B where 1 = 1 and iPeriod=(select min(iPeriod) from ca_batchmap)) W "
    "on C.iRealCOID=W.iRealCOID "
    "inner join inventory I on I.cInvCode=W.cInvCode "
    "left join ComputationUnit on I.cComUnitCode=ComputationUnit.cComUnitCode "
    "where C.iPeriod=0 and C.Vouchtype=0 order by C.cDeptId";

// The demo company with 40,000 opening heads, started once as the portal starts it.
struct Company {
  bench::StartedDemo demo{"opening-bench", [](db::Connection& c) {
    c.Execute("delete from pl_CO_CalResult");
    c.Run("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kHeads) +
              ") insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId, Modid, bomid, "
              "OnLineQuan, fInvStdCostE, fLaborStdCostE, fManuFixStdCostE, fManuVarStdCostE) "
              "select 0, 0, 1 + i % 8, '06', 1 + i % 8, 3, i % 50, i * 0.37, 8, 1.6, 0.8 from n",
          {});
  }};
  std::shared_ptr<ca::FrmStCostInit> form;

  Company() {
    form = std::make_shared<ca::FrmStCostInit>();
    form->strCommon = " where 1 = 1";
    const bench::HeapGrowth growth;
    form->Show();  // lists the heads
    bytesPerLine = growth.OutsideTheEngine() / kHeads;
    ui::Interactions().Reset();
  }
  double bytesPerLine = 0;  // the heap the form and its first listing took per head, apart from SQLite's
};

Company& Demo() {
  static Company& company = bench::Keep(std::make_unique<Company>());
  return company;
}

// A listed row as both sides give it: numbers in ten-thousandths (a money value is read to its
// four places), texts as they stand, by the head's ID (the order among heads of one department is
// the engine's).
using Row = std::vector<std::string>;

std::string NumberKey(double d) { return "n" + std::to_string(std::llround(d * 10000.0)); }

std::map<long long, Row> LayerRows(const std::string& sql) {
  std::map<long long, Row> rows;
  auto rs = ca::G().gServerData->OpenX(sql);
  const long fields = rs->FieldCount();
  for (; !rs->Eof(); rs->MoveNext()) {
    Row row;
    for (long i = 0; i < fields; ++i) {
      const com::Variant v = rs->GetField(i).Value();
      row.push_back(v.IsNull() ? "null" : v.IsNumber() ? NumberKey(v.NumRaw()) : "t" + v.ToString());
    }
    rows.emplace(static_cast<long long>(rs->GetField(0L).Value().NumRaw()), std::move(row));
  }
  return rows;
}

std::map<long long, Row> ReferenceRows(sqlite3* db) {
  std::map<long long, Row> rows;
  sqlite3_stmt* st = bench::Prepare(db, kRawSql);
  const int fields = sqlite3_column_count(st);
  while (bench::Step(st)) {
    Row row;
    for (int i = 0; i < fields; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: row.push_back("null"); break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: row.push_back(NumberKey(sqlite3_column_double(st, i))); break;
        default: row.push_back("t" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
      }
    }
    rows.emplace(sqlite3_column_int64(st, 0), std::move(row));
  }
  bench::Finalize(st);
  return rows;
}

void BM_ListingIntoTheGrid(benchmark::State& state) {
  auto& c = Demo();
  for (auto _ : state) {
    c.form->ListVersionData();
    benchmark::DoNotOptimize(c.form->SuperGridVouch.Rows());
  }
  if (c.form->SuperGridVouch.Rows() != kHeads + 1) state.SkipWithError("not every head was listed");
  state.counters["bytes_per_line"] = c.bytesPerLine;
}

void BM_ListingQueryThroughTheLayer(benchmark::State& state) {
  Demo();
  const std::string sql = ca::OpeningListSql(" where 1 = 1");
  for (auto _ : state) {
    auto rs = ca::G().gServerData->OpenX(sql);
    long fields = rs->FieldCount(), rows = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++rows)
      for (long i = 0; i < fields; ++i) benchmark::DoNotOptimize(rs->GetField(i).Value());
    if (rows != kHeads) state.SkipWithError("wrong row count");
  }
  // Outside the timing: the layer's rows are the reference's, value for value.
  sqlite3* db = bench::OpenLikeTheLayer((Demo().demo.Folder() / "cadata_001.db").string(), SQLITE_OPEN_READONLY);
  const auto reference = ReferenceRows(db);
  bench::Close(db);
  const auto layer = LayerRows(sql);
  if (reference.size() != static_cast<size_t>(kHeads)) state.SkipWithError("the reference lists another number of heads");
  if (layer != reference) state.SkipWithError("the layer's rows differ from the reference's");
}

void BM_ListingQuerySqliteApi(benchmark::State& state) {
  auto& c = Demo();
  sqlite3* db = bench::OpenLikeTheLayer((c.demo.Folder() / "cadata_001.db").string(), SQLITE_OPEN_READONLY);
  for (auto _ : state) {
    sqlite3_stmt* st = bench::Prepare(db, kRawSql);
    long rows = 0;
    const int fields = sqlite3_column_count(st);
    while (bench::Step(st)) {
      ++rows;
      for (int i = 0; i < fields; ++i) {
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, i)); break;
          case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, i)); break;
          case SQLITE_TEXT:
            benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            break;
          default: break;
        }
      }
    }
    bench::Finalize(st);
    if (rows != kHeads) state.SkipWithError("wrong row count");
  }
  bench::Close(db);
}

BENCHMARK(BM_ListingIntoTheGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListingQueryThroughTheLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListingQuerySqliteApi)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
