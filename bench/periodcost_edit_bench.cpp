// The amount edit of the labour grid (SGD4) on 50,000 pending labour lines of January, loaded by
// the form: per edit the row change, the line's lock, its re-read, the compared update, the total
// row and the release, through the grid editor; against the statements of traced edits replayed
// through the SQLite C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "month_generator.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/server/server.h"
#include "platform/ui/interactions.h"
#include "started_demo.h"
#include "vouchers/lines/frmvofin.h"
#include "reference_db.h"
#include "smoke_mode.h"

namespace {

const int kLines = bench::Sized(50000, 1000);
const int kEdits = bench::Sized(2000, 40);  // per iteration, spread over the grid
constexpr int kAmountCol = 8;

// The demo company with 50,000 labour lines of the machining shop's production order 1 (amount i),
// and the voucher line form showing them on its labour tab.
struct Company : bench::DemoForm<ca::frmvofin> {
  Company() : DemoForm("periodcost-bench", [](db::Connection& c) {
    c.Execute("delete from pl_CO_CA_SPDf");
    c.Execute("delete from CA_control");
    c.Run("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kLines) +
              ") insert into pl_CO_CA_SPDf (cType, iPeriod, cPPid, cUsePPID, iamo, cborsjtid, cledsjtid, ccomments, "
              "cZwVoucherType, bbuild, bdel, camoid, COVersion) "
              "select '结转本期发生人工费用', 1, 1, 0, i, '500102', '2211', '人工', '记', 0, 0, '', '202601001' from n",
          {});
  }) {
    form->Load();
    form->Show();
    form->SSTab1.OnClick = nullptr;
    form->SSTab1.SetTab(3);
    form->GRIDshow(4);
    form->SGD4.SetVisible(true);
    ui::Interactions().Reset();
  }
  ui::SuperGrid& Grid() { return form->SGD4; }
  // Edit k of a pass: a row spread over the grid and a value that differs from the last pass's.
  static int Row(int k) { return 1 + (k * (kLines / kEdits)) % kLines; }
  static std::string Amount(int pass, int k) { return std::to_string(pass % 7 + 1) + "." + std::to_string(k % 100); }
  void EditPass(int pass) {
    for (int k = 0; k < kEdits; ++k) Grid().EditCell(Row(k), kAmountCol, Amount(pass, k));
  }
  // "" when the last pass is stored, the total row is the full sum, no lock is left and no box
  // was shown.
  std::string Check(int pass) {
    if (Grid().Rows() != kLines + 2) return "the grid holds " + std::to_string(Grid().Rows()) + " rows";
    db::Connection c;
    c.Open(server::ConnectionString(demo.Folder()));
    for (int k : {0, kEdits / 2, kEdits - 1}) {
      const std::string id = Grid().TextMatrix(Row(k), Grid().Cols() - 1);
      const std::string stored = c.Execute("select iamo from pl_CO_CA_SPDf where ID = " + id)->GetField(0L).Value().ToString();
      if (std::stod(stored) != std::stod(Amount(pass, k))) return "line " + id + " holds " + stored;
    }
    const std::string sum = c.Execute("select sum(iamo) from pl_CO_CA_SPDf")->GetField(0L).Value().ToString();
    const std::string total = Grid().TextMatrix(kLines + 1, kAmountCol);
    if (std::abs(std::stod(total) - std::stod(sum)) > 0.005) return "the total shows " + total + ", the lines sum " + sum;
    if (c.Execute("select count(*) from CA_control")->GetField(0L).Value().ToLong() != 0) return "a lock was left";
    if (!ui::Interactions().MessageBoxes().empty()) return "a box: " + ui::Interactions().MessageBoxes().front().prompt;
    return "";
  }
};

Company& Demo() {
  static Company& company = bench::Keep(std::make_unique<Company>());
  return company;
}

int pass = 0;

void BM_AmountEditsThroughTheEditor(benchmark::State& state) {
  auto& c = Demo();
  for (auto _ : state) c.EditPass(++pass);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEdits);
  const std::string fault = c.Check(pass);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

void BM_SameStatementsSqliteApi(benchmark::State& state) {
  auto& c = Demo();
  const int traced = ++pass;
  std::vector<std::string> statements = bench::TraceStatements([&] { c.EditPass(traced); }, false);
  // The settings of the module's own connection: each edit commits as it does there.
  sqlite3* db = bench::OpenLikeTheLayer((c.demo.Folder() / "cadata_001.db").string(), SQLITE_OPEN_READWRITE, true);
  for (auto _ : state) bench::RunStatements(db, statements);
  bench::Close(db);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEdits);
  state.counters["statements per edit"] = static_cast<double>(statements.size()) / kEdits;
  const std::string fault = c.Check(traced);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

BENCHMARK(BM_AmountEditsThroughTheEditor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameStatementsSqliteApi)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
