// The voucher generation form's list of 10,000 generated pending lines (the four kinds in turn; ten
// times them with MORVANE_BENCH_TIMES=10): the form's fill of its grid, and its two statements (the
// gathering into a work table, the read of that table) through the data layer, against the same
// statements written for the SQLite C API. The list's counter bytes_per_line: the heap the form and
// its first list took per line, apart from SQLite's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "core/globals.h"
#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "heap_use.h"
#include "started_demo.h"
#include "vouchers/generation/frmvocre.h"
#include "reference_db.h"
#include "smoke_mode.h"

namespace {

const int kLines = bench::Sized(10000, 200);

// The gathering statement as SQLite runs it, and the read of its table.
std::string RawGather() {
  const std::string cols = "S.*, T.cDepName as BusDepName, R.cRdName, ";
  const std::string joins =
      " left join Rd_Style R on S.cRdCode = R.crdcode left join department T on T.cDepCode = S.cBusDepCode ";
  const std::string pending = " where S.iperiod <= 1 and S.bbuild = 0 and S.iamo <> 0 ";
  return "create temp table work as select * from ("
         "select " + cols + "ifnull(C.cdepname, '') as cdepname, ifnull(C.cMOCode, '') as cMOCode, "
         "ifnull(C.iMOSubSN, '') as iMOSubSN from Caq_COReal C join pl_CO_CA_SPDf S on S.cppid = C.iRealCOID" +
         joins + pending + "and S.cUsePPID = 0 union "
         "select " + cols + "ifnull(C.cdepname, ''), ifnull(C.cMOCode, ''), ifnull(C.iMOSubSN, '') "
         "from pl_CO_OMCOReal_Cur_v C join pl_CO_CA_SPDf S on S.cppid = C.iRealCOID" +
         joins + pending + "and S.cUsePPID = 1 union "
         "select " + cols + "CC.cdepName, '', '' from pl_CO_CA_SPDf S left join Caq_CostCenter CC on CC.cDeptID = "
         "S.cdeptid" + joins + pending +
         "and ifnull(S.cppid, 0) = 0 and ifnull(S.cUsePPID, 0) = 0 and ifnull(S.iSBVSubSN, 0) = 0 union "
         "select " + cols + "'', S.cSBVCode, S.iSBVSubSN from pl_CO_CA_SPDf S left join Caq_CostCenter CC on "
         "CC.cDeptID = S.cdeptid" + joins + pending +
         "and ifnull(S.cppid, 0) = 0 and ifnull(S.cUsePPID, 0) = 0 and ifnull(S.iSBVSubSN, 0) <> 0"
         ") order by cMOCode, iMOSubSN, cSBVCode, iSBVSubSN, iOrder";
}

// The demo company with `lines` pending lines of January, started once as the portal starts it.
struct Company : bench::DemoForm<ca::frmvocre> {
  explicit Company(int lines) : DemoForm("vocre-bench-" + std::to_string(lines), [lines](db::Connection& c) {
    c.Execute("delete from pl_CO_CA_SPDf");
    const std::string own = c.Execute("select min(iRealCOID) from Caq_COReal")->GetField(0L).Value().ToString();
    const std::string om =
        c.Execute("select min(iRealCOID) from pl_CO_OMCOReal_Cur_v")->GetField(0L).Value().ToString();
    // Kind by i % 4: a cost centre's line, an own cost object's, an outsourced one's, a sales order's.
    c.Run("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(lines) +
              ") insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, "
              "cZwVoucherType, cDeptID, cppid, cUsePPID, cSBVCode, iSBVSubSN, iOrder, bbuild, bdel) "
              "select '结转本期发生人工费用', 1, i * 0.5 + 1, '人工', '140402', '500102', '转', '05', "
              "case i % 4 when 1 then " + own + " when 2 then " + om + " else null end, "
              "case i % 4 when 2 then 1 when 1 then 0 else null end, "
              "case i % 4 when 3 then 'SO' || i else null end, case i % 4 when 3 then 1 + i % 9 else null end, "
              "i, 0, 0 from n",
          {});
  }) {
    const bench::HeapGrowth growth;
    form->Load();  // lists the lines
    bytesPerLine = growth.OutsideTheEngine() / lines;
    ui::Interactions().Reset();
  }
  double bytesPerLine = 0;  // the heap the form and its first list took per line, apart from SQLite's
};

Company& Demo() {
  static Company& company = bench::Keep(std::make_unique<Company>(kLines));
  return company;
}

void BM_ListIntoTheGrid(benchmark::State& state) {
  auto& c = Demo();
  for (auto _ : state) {
    c.form->subshow();
    benchmark::DoNotOptimize(c.form->SGD1.Rows());
  }
  if (c.form->SGD1.Rows() != kLines + 1) state.SkipWithError("not every line was listed");
  state.counters["bytes_per_line"] = c.bytesPerLine;
}

void BM_ListStatementsThroughTheLayer(benchmark::State& state) {
  Demo();
  const std::string table = "#TempTableBench";
  for (auto _ : state) {
    auto& suiteDb = *ca::G().gSuiteDb;
    suiteDb.Execute(ca::frmvocre::GatherStatement(table, 1));
    auto rs = suiteDb.Query(ca::frmvocre::ListQuery(table, ""), com::Variant(), com::Variant(),
                            com::Variant(static_cast<long>(db::adLockReadOnly)));
    auto ado = rs->AdoRecordset();
    long fields = ado->FieldCount(), rows = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++rows)
      for (long i = 0; i < fields; ++i) benchmark::DoNotOptimize(ado->GetField(i).Value());
    rs->Close();
    suiteDb.Execute("DROP TABLE " + table);
    if (rows != kLines) state.SkipWithError("wrong row count");
  }
}

void BM_ListStatementsSqliteApi(benchmark::State& state) {
  auto& c = Demo();
  sqlite3* db = bench::OpenLikeTheLayer((c.demo.Folder() / "cadata_001.db").string());
  const std::string gather = RawGather();
  for (auto _ : state) {
    bench::Exec(db, gather);
    sqlite3_stmt* st = bench::Prepare(db, "select * from work");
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
    bench::Exec(db, "drop table work");
    if (rows != kLines) state.SkipWithError("wrong row count");
  }
  bench::Close(db);
}

BENCHMARK(BM_ListIntoTheGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListStatementsThroughTheLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListStatementsSqliteApi)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
