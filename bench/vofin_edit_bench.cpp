// The voucher line form's sales cost tab on 50,000 pending lines of January: the grid loaded through
// GRIDshow against the same selection and the lines' departments read through the SQLite C API (the
// grid's lines and departments compared with the reference's), and every line's amount saved
// through the editing flow (row change, line lock, re-read, compare and write in one transaction,
// total row, lock released) against the same statements run through the SQLite C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/globals.h"
#include "platform/com/vb.h"
#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/ui/interactions.h"
#include "started_demo.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/grideditor.h"
#include "reference_db.h"
#include "smoke_mode.h"

namespace {

const int kLines = bench::Sized(50000, 500);

// The demo company with 50,000 sales cost variance lines of January, the form shown on their tab.
struct Company : bench::DemoForm<ca::frmvofin> {
  Company() : DemoForm("vofin-bench", [](db::Connection& c) {
    c.Execute("delete from pl_CO_CA_SPDf");
    c.Run("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kLines) +
              ") insert into pl_CO_CA_SPDf (cType, iPeriod, cSBVCode, iSBVSubSN, iOrder, AutoId, cInvCode, "
              "cRdCode, iamo, cborsjtid, cledsjtid, cbordepid, cleddepid, ccomments, cZwVoucherType, bbuild, bdel) "
              "select '结转销售成本差异', 1, 'S' || (i / 10), i % 10, 1, i, case i % 2 when 0 then 'F001' else "
              "'S001' end, '201', i * 0.5 + 1, '140401', '1405', case i % 3 when 0 then '05' when 1 then '06' end, "
              "case i % 4 when 0 then '07' when 1 then 'X9' end, '销售差异', '转', 0, 0 from n",
          {});
  }) {
    for (ui::Control* c : form->Controls())
      if (auto* list = dynamic_cast<ui::SuiteComboBox*>(c)) list->OnSelChange = nullptr;
    form->OnLoad = nullptr;
    form->SSTab1.OnClick = nullptr;
    form->SetupSGD7Header();
    for (int p = 1; p <= 12; ++p) form->Combo3.AddItem(std::to_string(p));
    form->Combo3.SetListIndex(0);
    form->KITOComboBox3.AddItem("转 转账凭证");
    form->KITOComboBox3.SetListIndex(0);
    form->SSTab1.SetTab(6);
    form->Show();
    form->SGD7.SetVisible(true);
    ui::Interactions().Reset();
  }
};

Company& Demo() {
  static Company& company = bench::Keep(std::make_unique<Company>());
  return company;
}

// With the dialect's functions, as the layer's connection has them: the lines' and the locks'
// tables check their texts' lengths with one of them.
sqlite3* OpenDirect(Company& c) {
  return bench::OpenLikeTheLayer((c.demo.Folder() / "cadata_001.db").string(), SQLITE_OPEN_READWRITE, true);
}

// Every column of the current row read as the layer reads it.
void ReadRow(sqlite3_stmt* st) {
  const int fields = sqlite3_column_count(st);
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

// A loaded line's id and its two departments as the ledger names them ("" for none).
struct LineDepartments {
  std::string id, debit, credit;
  bool operator==(const LineDepartments&) const = default;
};

// The grid's work by hand: the lines in the grid's order, every field read, then the lines'
// departments by name (the code where the ledger has no such department) laid on them by id.
std::vector<LineDepartments> LoadSelection(sqlite3* db) {
  static const char* const lines =
      "SELECT DISTINCT S.crdcode, R.crdName, ifnull(S.iSBVSubSN, 0), ifnull(S.cSBVCode, ''), ifnull(S.AutoId, 0), "
      "ifnull(S.iOrder, 0), ifnull(S.cType, ''), case S.cuseppid when 0 then '生产订单' when 1 then '委外订单' end, "
      "ifnull(S.cInvCode, ''), ifnull(I.cInvName, ''), ifnull(I.cInvStd, ''), ifnull(S.iamo, 0), "
      "ifnull(S.cborsjtid, ''), ifnull(S.cledsjtid, ''), ifnull(S.czwvouchertype, ''), ifnull(S.id, 0), "
      "ifnull(S.bdel, 0), ifnull(S.cuser, ''), ifnull(S.ccomments, '') FROM pl_CO_CA_SPDf S LEFT JOIN Inventory I "
      "ON S.cInvCode = I.cInvCode LEFT JOIN Rd_Style R ON S.crdcode = R.crdcode WHERE S.iperiod = 1 AND "
      "S.cType = '结转销售成本差异' AND S.bbuild = 0 ORDER BY S.cSBVCode, S.iSBVSubSN, S.iOrder";
  static const char* const departments =
      "SELECT l.ID, ifnull(b.cDepName, l.cbordepid), ifnull(d.cDepName, l.cleddepid) FROM pl_CO_CA_SPDf l "
      "LEFT JOIN department b ON b.cDepCode = l.cbordepid LEFT JOIN department d ON d.cDepCode = l.cleddepid "
      "WHERE l.iperiod = 1 AND l.cType = '结转销售成本差异' AND (l.cbordepid IS NOT NULL OR l.cleddepid IS NOT NULL)";
  auto text = [](sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  std::vector<LineDepartments> out;
  std::unordered_map<sqlite3_int64, size_t> byId;
  sqlite3_stmt* st = bench::Prepare(db, lines);
  while (bench::Step(st)) {
    ReadRow(st);
    byId.emplace(sqlite3_column_int64(st, 15), out.size());
    out.push_back({text(st, 15), "", ""});
  }
  bench::Finalize(st);
  st = bench::Prepare(db, departments);
  while (bench::Step(st)) {
    auto found = byId.find(sqlite3_column_int64(st, 0));
    if (found == byId.end()) continue;
    out[found->second].debit = text(st, 1);
    out[found->second].credit = text(st, 2);
  }
  bench::Finalize(st);
  return out;
}

void BM_LoadThroughGRIDshow(benchmark::State& state) {
  auto& c = Demo();
  for (auto _ : state) {
    c.form->GRIDshow(10);
    benchmark::DoNotOptimize(c.form->SGD7.Rows());
  }
  ui::SuperGrid& g = c.form->SGD7;
  if (g.Rows() != kLines + 2) return state.SkipWithError("not every line was loaded");
  // The grid's lines and departments against the reference's.
  sqlite3* db = OpenDirect(c);
  const std::vector<LineDepartments> expected = LoadSelection(db);
  bench::Close(db);
  const ca::LineColumns col = ca::ColumnsOf(g, *ca::KindByGrid("SGD7"));
  std::vector<LineDepartments> shown;
  for (int r = g.FixedRows(); r < g.FixedRows() + kLines; ++r)
    shown.push_back({g.TextMatrix(r, col.id), g.TextMatrix(r, col.debitDept), g.TextMatrix(r, col.creditDept)});
  if (shown != expected) state.SkipWithError("the grid's lines or departments differ from the reference's");
}

void BM_LoadSelectionSqliteApi(benchmark::State& state) {
  auto& c = Demo();
  sqlite3* db = OpenDirect(c);
  for (auto _ : state) {
    const std::vector<LineDepartments> lines = LoadSelection(db);
    if (lines.size() != static_cast<size_t>(kLines)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(lines.data());
  }
  bench::Close(db);
}

// Every line's amount typed over in the grid: the row change reads the line, the begin takes its
// lock and reads it afresh, the check compares and writes it in one transaction and moves the
// total, the end releases the lock.
void BM_SaveEveryAmountThroughTheEditor(benchmark::State& state) {
  auto& c = Demo();
  c.form->GRIDshow(10);
  ui::SuperGrid& g = c.form->SGD7;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int r = 1; r <= kLines; ++r) {
      g.SetTopRow(r);  // scrolled to the line, as the user would be
      g.EditCell(r, 7, std::to_string(r + round) + ".25");
    }
  }
  if (!ui::Interactions().MessageBoxes().empty()) state.SkipWithError("a message was shown");
  double sum = 0;
  for (int r = 1; r <= kLines; ++r) sum += com::Val(com::Variant(g.TextMatrix(r, 7)));
  if (com::CStr(com::Format(com::Variant(sum), ca::G().gMoneyFormat)) != g.TextMatrix(kLines + 1, 7))
    state.SkipWithError("the total row is not the sum of the lines");
}

// The same statements per line through the SQLite C API.
void SaveEveryAmountSqliteApi(benchmark::State& state, bool literal) {
  auto& c = Demo();
  sqlite3* db = OpenDirect(c);
  std::vector<sqlite3_int64> ids;
  {
    sqlite3_stmt* st =
        bench::Prepare(db, "select ID from pl_CO_CA_SPDf where iPeriod = 1 order by cSBVCode, iSBVSubSN, iOrder");
    while (bench::Step(st)) ids.push_back(sqlite3_column_int64(st, 0));
    bench::Finalize(st);
  }
  sqlite3_stmt* locks = bench::Prepare(db, "select * from CA_control");
  sqlite3_stmt* lock =
      bench::Prepare(db, "insert into CA_control (csource, cuser, cID, ccomputer) values ('sheet', 'demo', ?, 'PC')");
  sqlite3_stmt* unlock = bench::Prepare(db, "delete from CA_control where rowid = ?");
  sqlite3_stmt* save = bench::Prepare(db, "update pl_CO_CA_SPDf set iamo = ? where rowid = ? and iamo = ?");
  // Each write does its row, as the editor's does: one that finds none did not do the work.
  auto oneRow = [&](const char* what) {
    if (sqlite3_changes(db) != 1) state.SkipWithError(what);
  };
  auto run = [](sqlite3_stmt* st) {
    while (bench::Step(st)) ReadRow(st);
    bench::Reset(st);
  };
  // The line's three queries (the row change's, the begin's, the write's) are the module's texts.
  // `literal`: each with the line's id written in, prepared once per line; else with the id as
  // their parameter, prepared once, as the data layer runs texts that differ only by that literal.
  // The begin's re-read takes the line's departments' names with it, as the editor's does.
  const char* texts[3] = {"select cuser from pl_CO_CA_SPDf where ID=",
                          "select iamo, cborsjtid, cledsjtid, ccomments, bbuild, copernum, cbordepid, cleddepid, "
                          "(select cDepName from department where cDepCode = pl_CO_CA_SPDf.cbordepid), "
                          "(select cDepName from department where cDepCode = pl_CO_CA_SPDf.cleddepid) "
                          "from pl_CO_CA_SPDf where ID=",
                          "select * from pl_CO_CA_SPDf where ID="};
  sqlite3_stmt* lines[3] = {};
  auto prepareLines = [&](const std::string& id) {
    for (int k = 0; k < 3; ++k) lines[k] = bench::Prepare(db, texts[k] + id);
  };
  auto finalizeLines = [&] {
    for (sqlite3_stmt*& st : lines) bench::Finalize(st);
  };
  if (!literal) prepareLines("?");
  int amountCol = 0;
  auto readLine = [&](int k, double* amount) {
    sqlite3_stmt* line = lines[k];
    if (amount)
      for (int c = 0; c < sqlite3_column_count(line); ++c)
        if (std::string(sqlite3_column_name(line, c)) == "iamo") amountCol = c;
    while (bench::Step(line)) {
      ReadRow(line);
      if (amount) *amount = sqlite3_column_double(line, amountCol);
    }
    bench::Reset(line);
  };
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (size_t i = 0; i < ids.size(); ++i) {
      const sqlite3_int64 id = ids[i];
      if (literal)
        prepareLines(std::to_string(id));
      else
        for (sqlite3_stmt* st : lines) bench::Check(st, sqlite3_bind_int64(st, 1, id));
      readLine(0, nullptr);  // the row change
      bench::Exec(db, "BEGIN IMMEDIATE");
      run(locks);
      bench::Check(lock, sqlite3_bind_text(lock, 1, std::to_string(id).c_str(), -1, SQLITE_TRANSIENT));
      bench::Step(lock);
      bench::Reset(lock);
      oneRow("a lock was not taken");
      const sqlite3_int64 lockRow = sqlite3_last_insert_rowid(db);
      bench::Exec(db, "COMMIT");
      readLine(1, nullptr);  // the begin's re-read
      bench::Exec(db, "BEGIN");
      double old = 0;
      readLine(2, &old);
      bench::Check(save, sqlite3_bind_double(save, 1, static_cast<double>(i + 1 + round) + 0.25));
      bench::Check(save, sqlite3_bind_int64(save, 2, id));
      bench::Check(save, sqlite3_bind_double(save, 3, old));
      bench::Step(save);
      bench::Reset(save);
      oneRow("a line was not saved");
      bench::Exec(db, "COMMIT");
      bench::Exec(db, "BEGIN IMMEDIATE");
      run(locks);
      bench::Check(unlock, sqlite3_bind_int64(unlock, 1, lockRow));
      bench::Step(unlock);
      bench::Reset(unlock);
      oneRow("a lock was not released");
      bench::Exec(db, "COMMIT");
      if (literal) finalizeLines();
    }
  }
  if (!literal) finalizeLines();
  for (sqlite3_stmt* st : {locks, lock, unlock, save}) bench::Finalize(st);
  bench::Close(db);
}

void BM_SaveEveryAmountSqliteApi(benchmark::State& state) { SaveEveryAmountSqliteApi(state, false); }
void BM_SaveEveryAmountSqliteApiTextPerLine(benchmark::State& state) { SaveEveryAmountSqliteApi(state, true); }

BENCHMARK(BM_LoadThroughGRIDshow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadSelectionSqliteApi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveEveryAmountThroughTheEditor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveEveryAmountSqliteApi)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveEveryAmountSqliteApiTextPerLine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
