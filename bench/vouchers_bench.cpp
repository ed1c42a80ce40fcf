// The generation run (CreateVouchers) on 10,000 marked pending lines of five kinds, one voucher per
// kind, without and with the merge of rows of one account: the run's transaction through the
// module (claims, numbers, the ledger's interface rows, the lines' vouchers, the balance check),
// against the statements of a traced run replayed through the SQLite C API in one transaction, on a
// connection with the module's settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "interfaces/gl.h"
#include "month_generator.h"
#include "reference_db.h"
#include "platform/db/connection.h"
#include "platform/db/procedures/costcenterdept.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/ui/interactions.h"
#include "started_demo.h"
#include "vouchers/generation/frmvocre.h"
#include "smoke_mode.h"

namespace ca {
// The private run of the form, for the bench.
class VocreProbe {
 public:
  static bool Create(frmvocre& f, bool merge) { return f.CreateVouchers(merge); }
};
}  // namespace ca

namespace {

// The ledger department of a voucher line's cost centre, as the account database's functions give
// it (CaF_LineCostCenter, CaF_CostCenterDept): their queries on the C API, for the replay's connection.
void FirstValue(sqlite3_context* ctx, const char* sql, sqlite3_value* bound) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), sql, -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_result_error(ctx, sqlite3_errmsg(sqlite3_context_db_handle(ctx)), -1);
    return;
  }
  sqlite3_bind_value(st, 1, bound);
  if (sqlite3_step(st) == SQLITE_ROW) sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
  else sqlite3_result_null(ctx);
  sqlite3_finalize(st);
}

bool Blank(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL || sqlite3_value_bytes(v) == 0; }

void CostCenterDept(sqlite3_context* ctx, int, sqlite3_value** args) {
  if (Blank(args[0])) return sqlite3_result_null(ctx);
  FirstValue(ctx, dbcalc::kCentreDepartmentSql, args[0]);
}

void LineCostCenter(sqlite3_context* ctx, int, sqlite3_value** args) {
  if (!Blank(args[0])) return sqlite3_result_value(ctx, args[0]);
  if (Blank(args[2])) return sqlite3_result_null(ctx);
  const bool outsourced = sqlite3_value_type(args[1]) != SQLITE_NULL && sqlite3_value_int(args[1]) == 1;
  FirstValue(ctx,
             outsourced ? dbcalc::kOutsourcedObjectCentreSql : dbcalc::kProductionObjectCentreSql,
             args[2]);
}

void RegisterDepartmentRule(sqlite3* db) {
  bench::Check(db, sqlite3_create_function_v2(db, "CaF_CostCenterDept", 1, SQLITE_UTF8, nullptr, CostCenterDept, nullptr,
                                              nullptr, nullptr));
  bench::Check(db, sqlite3_create_function_v2(db, "CaF_LineCostCenter", 3, SQLITE_UTF8, nullptr, LineCostCenter, nullptr,
                                              nullptr, nullptr));
}

const int kLines = bench::Sized(10000, 200);
// Lines share their line number (cnum) twenty at a time, each number within one kind, with two
// debit accounts: merged, a number gives two debit rows and one credit row.
const int kNumbers = bench::Sized(500, 10);

std::string Rows(bool merge) { return std::to_string(merge ? 3 * kNumbers : 2 * kLines); }

// The demo company with 10,000 complete pending lines of January (production labour by department)
// and the generation form listing them, all marked, one voucher per kind.
struct Company : bench::DemoForm<ca::frmvocre> {
  Company() : DemoForm("vouchers-bench", [](db::Connection& c) {
    c.Execute("delete from pl_CO_CA_SPDf");
    c.Run("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kLines) +
              "), k(k, name) as (values (0, '结转产品出库差异'), (1, '结转产品入库差异'), (2, '结转本期发生人工费用'), "
              "(3, '结转本期发生制造费用'), (4, '结转销售成本差异')) "
              "insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, cnum, ccomments, cborsjtid, cledsjtid, cleddepid, "
              "cZwVoucherType, cDeptID, iOrder, bbuild, bdel, cuser) "
              "select k.name, 1, i * 0.5 + 1, 'N' || (i % " + std::to_string(kNumbers) + "), '结转', "
              "case (i / " + std::to_string(kNumbers) + ") % 2 when 0 then '140402' else '140401' end, '500102', "
              "'05', '转', '05', i, 0, 0, '' from n join k on k.k = i % 5",
          {});
  }) {
    form->Load();
    form->gAutoCard = true;
    form->gDeppart = false;
    // Every line marked as select all marks a free complete line (without its look at each line,
    // which the bench does not measure).
    for (int r = 1; r < form->SGD1.Rows(); ++r) form->SGD1.SetTextMatrix(r, ca::vocre::kMark, "Y");
    const std::string named = ca::G().gGLService->InterfaceTableName();
    table = named.substr(named.find("..") + 2);
    ui::Interactions().Reset();
  }
  // The interface table emptied, as the command does before each run.
  void Empty() { ca::G().gTempDb->Execute("DELETE from " + ca::G().gGLService->InterfaceTableName()); }
  // "" when the table holds the run's rows: five vouchers, balanced, of the expected count.
  std::string Check(bool merge) {
    db::Connection c;
    c.Open(server::ConnectionString(demo.Folder()));
    auto rs = c.Execute("select count(*), count(distinct coutno_id), sum(md) - sum(mc) from " + table);
    const std::string got = rs->GetField(0L).Value().ToString() + " rows, " + rs->GetField(1L).Value().ToString() +
                            " vouchers, off by " + rs->GetField(2L).Value().ToString();
    const std::string want = Rows(merge) + " rows, 5 vouchers, off by 0";
    return got == want ? "" : got + " (wanted " + want + ")";
  }
  std::string table;  // the interface table's own name in the account database
};

Company& Demo() {
  static Company& company = bench::Keep(std::make_unique<Company>());
  return company;
}

void BM_CreateVouchersThroughTheModule(benchmark::State& state) {
  auto& c = Demo();
  const bool merge = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.Empty();
    ui::Interactions().Reset();
    state.ResumeTiming();
    if (!ca::VocreProbe::Create(*c.form, merge) || !ui::Interactions().MessageBoxes().empty()) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  const std::string fault = c.Check(merge);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

void BM_SameSqlSqliteApi(benchmark::State& state) {
  auto& c = Demo();
  const bool merge = state.range(0) != 0;
  c.Empty();
  std::vector<std::string> statements =
      bench::TraceStatements([&] { ca::VocreProbe::Create(*c.form, merge); }, true);
  // The layer drops a work table it knows to exist; on the replay's fresh connection the engine
  // checks.
  const std::string drop = "DROP TABLE ";
  for (auto& sql : statements)
    if (sql.rfind(drop, 0) == 0) sql.insert(drop.size(), "IF EXISTS ");
  // Replayed in one transaction on a connection opened as the module's own is (its synchronous
  // mode and cache among them), opened and closed outside the timing.
  const std::string file = (c.demo.Folder() / "cadata_001.db").string();
  for (auto _ : state) {
    state.PauseTiming();
    c.Empty();
    sqlite3* db = bench::OpenLikeTheLayer(file, SQLITE_OPEN_READWRITE, true);
    RegisterDepartmentRule(db);
    state.ResumeTiming();
    bench::Exec(db, "BEGIN");
    bench::RunStatements(db, statements);
    bench::Exec(db, "COMMIT");
    state.PauseTiming();
    bench::Close(db);
    state.ResumeTiming();
  }
  state.counters["statements"] = static_cast<double>(statements.size());
  const std::string fault = c.Check(merge);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

BENCHMARK(BM_CreateVouchersThroughTheModule)->ArgName("merge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameSqlSqliteApi)->ArgName("merge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
