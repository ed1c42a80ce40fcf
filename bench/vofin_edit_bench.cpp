// The voucher line form's sales cost tab on 50,000 pending lines of January: the grid loaded through
// GRIDshow against the same selection read through the SQLite C API, and every line's amount saved
// through the editing flow (row change, line lock, re-read, compare and write in one transaction,
// total row, lock released) against the same statements run through the SQLite C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "platform/com/vb.h"
#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/ui/interactions.h"
#include "started_demo.h"
#include "vouchers/lines/frmvofin.h"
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
              "cRdCode, iamo, cborsjtid, cledsjtid, ccomments, cZwVoucherType, bbuild, bdel) "
              "select '结转销售成本差异', 1, 'S' || (i / 10), i % 10, 1, i, case i % 2 when 0 then 'F001' else "
              "'S001' end, '201', i * 0.5 + 1, '140401', '1405', '销售差异', '转', 0, 0 from n",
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

sqlite3* OpenDirect(Company& c) {
  return bench::OpenLikeTheLayer((c.demo.Folder() / "cadata_001.db").string());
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

void BM_LoadThroughGRIDshow(benchmark::State& state) {
  auto& c = Demo();
  for (auto _ : state) {
    c.form->GRIDshow(10);
    benchmark::DoNotOptimize(c.form->SGD7.Rows());
  }
  if (c.form->SGD7.Rows() != kLines + 2) state.SkipWithError("not every line was loaded");
}

void BM_LoadSelectionSqliteApi(benchmark::State& state) {
  auto& c = Demo();
  sqlite3* db = OpenDirect(c);
  const char* sql =
      "SELECT DISTINCT S.crdcode, R.crdName, ifnull(S.iSBVSubSN, 0), ifnull(S.cSBVCode, ''), ifnull(S.AutoId, 0), "
      "ifnull(S.iOrder, 0), ifnull(S.cType, ''), case S.cuseppid when 0 then '生产订单' when 1 then '委外订单' end, "
      "ifnull(S.cInvCode, ''), ifnull(I.cInvName, ''), ifnull(I.cInvStd, ''), ifnull(S.iamo, 0), "
      "ifnull(S.cborsjtid, ''), ifnull(S.cledsjtid, ''), ifnull(S.czwvouchertype, ''), ifnull(S.id, 0), "
      "ifnull(S.bdel, 0), ifnull(S.cuser, ''), ifnull(S.ccomments, '') FROM pl_CO_CA_SPDf S LEFT JOIN Inventory I "
      "ON S.cInvCode = I.cInvCode LEFT JOIN Rd_Style R ON S.crdcode = R.crdcode WHERE S.iperiod = 1 AND "
      "S.cType = '结转销售成本差异' AND S.bbuild = 0 ORDER BY S.cSBVCode, S.iSBVSubSN, S.iOrder";
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      ReadRow(st);
    }
    sqlite3_finalize(st);
    if (rows != kLines) state.SkipWithError("wrong row count");
  }
  sqlite3_close(db);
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
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select ID from pl_CO_CA_SPDf where iPeriod = 1 order by cSBVCode, iSBVSubSN, iOrder", -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
  }
  auto prepare = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return st;
  };
  sqlite3_stmt* locks = prepare("select * from CA_control");
  sqlite3_stmt* lock = prepare("insert into CA_control (csource, cuser, cID, ccomputer) values ('sheet', 'demo', ?, 'PC')");
  sqlite3_stmt* unlock = prepare("delete from CA_control where rowid = ?");
  sqlite3_stmt* save = prepare("update pl_CO_CA_SPDf set iamo = ? where rowid = ? and iamo = ?");
  auto run = [](sqlite3_stmt* st) {
    while (sqlite3_step(st) == SQLITE_ROW) ReadRow(st);
    sqlite3_reset(st);
  };
  // The line's three queries (the row change's, the begin's, the write's) are the module's texts.
  // `literal`: each with the line's id written in, prepared once per line; else with the id as
  // their parameter, prepared once, as the data layer runs texts that differ only by that literal.
  const char* texts[3] = {"select cuser from pl_CO_CA_SPDf where ID=",
                          "select iamo, cborsjtid, cledsjtid, ccomments from pl_CO_CA_SPDf where ID=",
                          "select * from pl_CO_CA_SPDf where ID="};
  sqlite3_stmt* lines[3] = {};
  auto prepareLines = [&](const std::string& id) {
    for (int k = 0; k < 3; ++k) lines[k] = prepare((texts[k] + id).c_str());
  };
  auto finalizeLines = [&] {
    for (sqlite3_stmt*& st : lines) sqlite3_finalize(st);
  };
  if (!literal) prepareLines("?");
  int amountCol = 0;
  auto readLine = [&](int k, double* amount) {
    sqlite3_stmt* line = lines[k];
    if (amount)
      for (int c = 0; c < sqlite3_column_count(line); ++c)
        if (std::string(sqlite3_column_name(line, c)) == "iamo") amountCol = c;
    while (sqlite3_step(line) == SQLITE_ROW) {
      ReadRow(line);
      if (amount) *amount = sqlite3_column_double(line, amountCol);
    }
    sqlite3_reset(line);
  };
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (size_t i = 0; i < ids.size(); ++i) {
      const sqlite3_int64 id = ids[i];
      if (literal)
        prepareLines(std::to_string(id));
      else
        for (sqlite3_stmt* st : lines) sqlite3_bind_int64(st, 1, id);
      readLine(0, nullptr);  // the row change
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      run(locks);
      sqlite3_bind_text(lock, 1, std::to_string(id).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(lock);
      sqlite3_reset(lock);
      const sqlite3_int64 lockRow = sqlite3_last_insert_rowid(db);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      readLine(1, nullptr);  // the begin's re-read
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      double old = 0;
      readLine(2, &old);
      sqlite3_bind_double(save, 1, static_cast<double>(i + 1 + round) + 0.25);
      sqlite3_bind_int64(save, 2, id);
      sqlite3_bind_double(save, 3, old);
      sqlite3_step(save);
      sqlite3_reset(save);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      run(locks);
      sqlite3_bind_int64(unlock, 1, lockRow);
      sqlite3_step(unlock);
      sqlite3_reset(unlock);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      if (literal) finalizeLines();
    }
  }
  if (!literal) finalizeLines();
  for (sqlite3_stmt* st : {locks, lock, unlock, save}) sqlite3_finalize(st);
  sqlite3_close(db);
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
