// The work-in-process import of 5,000 cost-object rows from a generated .xlsx: reading the workbook
// alone, the whole import through the suite's ExcelImport (reading, the checks of every row, the
// writes in one transaction), and the same work by hand: the workbook read with liborcus, the same
// SQL (the cost objects of the period read, each row's update or insert in one transaction) through
// the SQLite C API.
#include <benchmark/benchmark.h>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demo_wiring.h"
#include "interfaces/services.h"
#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/excelimport.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"
#include "bench_main.h"
#include "reference_db.h"
#include "smoke_mode.h"
#include "support/xlsxbook.h"

namespace {

// Times three routes over one shared demo company, which is built once on first use together with
// its workbook. Both importing benchmarks empty the period before an iteration with the clock
// paused, so their rows take the insert path, and both count the stored rows after the loop
// through Company::Imported. In the hand-written route liborcus calls into HandBook, whose sheets
// keep numbers directly and texts as positions in HandStrings. The rows are then matched by cost
// object id with what the query returned, and written.
const int kRows = bench::Sized(5000, 200);
// Ids run from 100001 and must stay six digits long, because Imported counts only rows whose cPPID
// has length 6. With 5,000 rows the last one is 105000.
constexpr int kFirstId = 100001;

// %g keeps six significant digits, which is enough for the figures below to be written without
// loss: 96.5 gives "96.5" and 3.75 gives "3.75".
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A row's figures: in process, finished, labour hours.
double InProcess(int i) { return i % 97 + 0.5; }
// Row 100 gets 3.5 in process, 100 % 13 = 9 finished and (100 % 7) * 1.25 = 2.5 hours. The figures
// depend on the index alone, so each run writes the same workbook.
double Finished(int i) { return i % 13; }
double Labour(int i) { return (i % 7) * 1.25; }

// The demo company with 5,000 cost objects of January in a department the login may write, and a
// workbook of their quantities.
struct Company {
  // The workbook lies inside the company's folder, so removing the folder removes both.
  std::filesystem::path dir, book;
  suite::StandIns stand;

  Company() {
    std::random_device rd;
    // The random suffix keeps two runs on one machine out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("morvane-wip-bench-" + std::to_string(rd()));
    server::ServerOptions o;
    o.dbDir = MORVANE_DB_DIR;
    server::CreateServerFolder(dir, o);
    {
      // The block ends this connection's life before the services are wired to the same folder.
      db::Connection c;
      c.Open(server::ConnectionString(dir));
      // The recursion yields i from 0 to kRows - 1. For i = 7 the row has id 100008, order MOB7
      // and batch MOB7-1.
      c.Run("with recursive n(i) as (select 0 union all select i + 1 from n where i < " + std::to_string(kRows - 1) +
                ") insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cMOCode, iMOSubSN, iMORouteSN, InvCode, cbatch) "
                "select 1, " + std::to_string(kFirstId) + " + i, '05', 'MOB' || i, 1, 0, 'F001', 'MOB' || i || '-1' from n",
            {});
      // The department is deleted first so that exactly one row for '05' remains. Its right is
      // 'RW', so the query's count of rows with the right 'R' alone stays 0 for it.
      c.Execute("delete from CA_ManuDepts where cDepCode = '05'");
      c.Execute("insert into CA_ManuDepts (cDepCode, cDepName, cFuncID) values ('05', '机加工车间', 'RW')");
    }
    book = dir / "wip.xlsx";
    // The heading is a row of its own, which is why the readers are checked against kRows + 1
    // rows.
    books::SheetRows sheet{"在产品", {{"成本对象", "在产数量", "完工数量", "人工工时"}}};
    // Sheet ids follow the same kFirstId + i as the seeded ca_batchmap rows, so each sheet row
    // finds its cost object.
    for (int i = 0; i < kRows; ++i)
      sheet.rows.push_back({std::to_string(kFirstId + i), Number(InProcess(i)), Number(Finished(i)), Number(Labour(i))});
    books::WriteXlsx(book.string(), {sheet});
    // The login date, 20 January, lies within the period that the import is later given.
    stand = suite::Wire(bench::DemoWiring(dir, suite::SerialFromYmd(2026, 1, 20)));
  }
  // The services go first, so that they no longer use the folder when it is deleted. The
  // error_code overload reports a failed removal without throwing out of the destructor.
  ~Company() {
    stand = {};
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Starts each run from a period without work in process.
  void Clear() { stand.context->Account().Execute("delete from ca_enmop where iperiod = 1"); }
  // Counts what reached the table, whichever route wrote it; an empty result counts as 0.
  long Imported() {
    auto rs = stand.context->Account().Query("select count(*) from ca_enmop where iperiod = 1 and length(cPPID) = 6");
    return rs.rows.empty() ? 0 : rs.rows[0][0].ToLong();
  }
};

// The sheet as a hand-written liborcus reader keeps it: numbers as numbers, texts by their index
// in the shared strings, every other kind of cell left out.
namespace ss = orcus::spreadsheet;
// A cell that no callback touched reads as the number 0, since text stays -1.
struct HandCell {
  double number = 0;
  long text = -1;  // index into the shared strings, -1 for a number
};
struct HandSheet : ss::iface::import_sheet {
  std::vector<std::vector<HandCell>> rows;
  // Grows the sheet just far enough for the cell: At(2, 3) on an empty sheet makes three rows, the
  // last with four cells and the others empty. The reference holds only until a later call grows
  // the vectors again.
  HandCell& At(ss::row_t r, ss::col_t c) {
    if (rows.size() <= static_cast<size_t>(r)) rows.resize(static_cast<size_t>(r) + 1);
    auto& row = rows[static_cast<size_t>(r)];
    if (row.size() <= static_cast<size_t>(c)) row.resize(static_cast<size_t>(c) + 1);
    return row[static_cast<size_t>(c)];
  }
  void set_auto(ss::row_t, ss::col_t, std::string_view) override {}
  void set_string(ss::row_t r, ss::col_t c, ss::string_id_t id) override { At(r, c).text = static_cast<long>(id); }
  void set_value(ss::row_t r, ss::col_t c, double v) override { At(r, c).number = v; }
  void set_bool(ss::row_t, ss::col_t, bool) override {}
  void set_date_time(ss::row_t, ss::col_t, int, int, int, int, int, double) override {}
  void set_format(ss::row_t, ss::col_t, size_t) override {}
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
  ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }
};
// Cells refer to shared strings by position, so the order of entries must match the order in which
// they arrive.
struct HandStrings : ss::iface::import_shared_strings {
  std::vector<std::string> all;
  // A repeated text still gets its own entry; merging duplicates would shift the ids of the
  // strings after it.
  size_t append(std::string_view s) override {
    all.emplace_back(s);
    return all.size() - 1;
  }
  size_t add(std::string_view s) override { return append(s); }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view s) override { segment += s; }
  // Formatted text arrives in pieces: "ab" and "c" are stored as the one entry "abc". The buffer
  // is emptied so that the next string does not begin with this one.
  size_t commit_segments() override {
    const size_t id = append(segment);
    segment.clear();
    return id;
  }
  std::string segment;
};
// Cell addresses ("B7", "A1:C5"): liborcus asks for the sheet's dimension.
struct HandResolver : ss::iface::import_reference_resolver {
  // Letters count in base 26 with A as 1, and results are zero-based: "B7" gives row 6, column 1,
  // and "AA10" gives row 9, column 26. Other characters, such as "$", are passed over.
  ss::src_address_t resolve_address(std::string_view text) override {
    ss::src_address_t a{0, 0, 0};
    long col = 0, row = 0;
    for (char ch : text) {
      if (ch >= 'A' && ch <= 'Z') col = col * 26 + (ch - 'A' + 1);
      else if (ch >= '0' && ch <= '9') row = row * 10 + (ch - '0');
    }
    a.row = static_cast<ss::row_t>(row - 1);
    a.column = static_cast<ss::col_t>(col - 1);
    return a;
  }
  // Without a colon both ends are the same cell; substr with npos as its length takes the whole
  // text.
  ss::src_range_t resolve_range(std::string_view text) override {
    const auto colon = text.find(':');
    ss::src_range_t r;
    r.first = resolve_address(text.substr(0, colon));
    r.last = colon == std::string_view::npos ? r.first : resolve_address(text.substr(colon + 1));
    return r;
  }
};

struct HandBook : ss::iface::import_factory {
  HandStrings strings;
  HandResolver resolver;
  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
    return &resolver;
  }
  // Held by pointer so that the addresses handed to liborcus stay valid when the vector grows.
  std::vector<std::unique_ptr<HandSheet>> sheets;
  ss::iface::import_shared_strings* get_shared_strings() override { return &strings; }
  // Runs parallel to sheets: names[i] belongs to sheets[i].
  std::vector<std::string> names;
  // Fills gaps up to the index: index 2 on an empty book creates three sheets, the first two with
  // empty names.
  ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override {
    while (sheets.size() <= static_cast<size_t>(index)) {
      sheets.push_back(std::make_unique<HandSheet>());
      names.emplace_back();
    }
    names[static_cast<size_t>(index)] = std::string(name);
    return sheets[static_cast<size_t>(index)].get();
  }
  ss::iface::import_sheet* get_sheet(std::string_view name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return sheets[i].get();
    return nullptr;
  }
  // A negative index turns into a huge size_t and so gives null like one past the end.
  ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
    return static_cast<size_t>(index) < sheets.size() ? sheets[static_cast<size_t>(index)].get() : nullptr;
  }
  void finalize() override {}
};

// The static is built by the first benchmark that asks, ahead of its timed loop, and its
// destructor removes the folder at exit.
Company& Demo() {
  static Company company;
  return company;
}

void BM_ReadWorkbook(benchmark::State& state) {
  auto& c = Demo();
  for (auto _ : state) {
    auto sheets = suite::ReadWorkbook(c.book.string());
    if (sheets.empty() || sheets[0].rows.size() != static_cast<size_t>(kRows) + 1) state.SkipWithError("not every row was read");
    benchmark::DoNotOptimize(sheets);
  }
}

void BM_ImportThroughExcelImport(benchmark::State& state) {
  auto& c = Demo();
  for (auto _ : state) {
    state.PauseTiming();
    c.Clear();
    // Answers left from an earlier iteration are dropped, then one message box answer of 1 (OK) is
    // queued for this one.
    ui::Interactions().Reset();
    ui::Interactions().Queue({"msgbox", "", com::Variant(1L), nullptr});
    std::shared_ptr<iface::LoginObject> login = c.stand.login;
    state.ResumeTiming();
    iface::Make(iface::Services().excelImport, "ExcelImport")
        ->Show(login, c.book.string(), 1,
               "<Data><MaxCurPeriod>1</MaxCurPeriod><BeginDate>2026-01-01</BeginDate><EndDate>2026-01-31</EndDate></Data>");
  }
  // Each iteration clears the period first, so this checks the rows of the last one.
  if (c.Imported() != kRows) state.SkipWithError("not every row was imported");
}

// The import's SQL written for the C API: the period's cost objects read with the same query, then
// per row the update, and the insert where it changed nothing, in one transaction. The table's
// checks of its text lengths call the dialect's function, so the connection has the runtime.
void BM_SameSqlSqliteApi(benchmark::State& state) {
  auto& c = Demo();
  sqlite3* db = bench::OpenLikeTheLayer((c.dir / "cadata_001.db").string(), SQLITE_OPEN_READWRITE, true);
  // Of the nine columns only 0, 1 and 5 are kept; columns 6 to 8 are counts that are fetched for
  // their cost.
  const char* lines =
      "select b.iRealCOID, b.cbatch, b.cMOCode, b.iMOSubSN, b.iMORouteSN, b.cDeptID, (select count(*) from "
      "CA_ManuDepts d where d.cDepCode = b.cDeptID and upper(d.cFuncID) = 'R'), (select count(*) from "
      "CA_ManuDepts d where d.cDepCode = b.cDeptID), (select count(*) from ca_batchmap a inner join (select "
      "cmocode, imosubsn, max(imoroutesn) as maxroutesn from ca_tempco group by cmocode, imosubsn) t on "
      "a.cMOCode = t.cmocode and a.iMOSubSN = t.imosubsn and a.iMORouteSN < t.maxroutesn where a.iPeriod = 1"
      " and a.iRealCOID = b.iRealCOID) from ca_batchmap b where b.iPeriod = 1";
  sqlite3_stmt* read = bench::Prepare(db, lines);
  // ?1 to ?5 mean the same in the update and the insert, so one loop can bind both. ?6, the
  // department, exists only in the insert.
  sqlite3_stmt* update = bench::Prepare(db,
                          "update ca_enmop set iOnPdtAmo = ?1, iFinPdtAmo = ?2, iLaborHour = ?3 where iperiod = 1 and "
                          "cPPID = ?4 and cBatch = ?5");
  sqlite3_stmt* insert = bench::Prepare(db,
                          "insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo, iLaborHour) "
                          "values (1, ?4, ?5, ?6, ?1, ?2, ?3)");
  // Holds copies, because the text SQLite returns for a column is valid only until the statement
  // moves on.
  struct Line {
    std::string id, batch, dept;
  };
  for (auto _ : state) {
    state.PauseTiming();
    c.Clear();
    state.ResumeTiming();
    HandBook book;
    orcus::orcus_xlsx reader(&book);
    reader.read_file(c.book.string());
    // The break is needed: a range-based loop over the state does not stop by itself after
    // SkipWithError.
    if (book.sheets.empty() || book.sheets[0]->rows.size() != static_cast<size_t>(kRows) + 1) {
      state.SkipWithError("the workbook was not read");
      break;
    }
    std::map<std::string, Line> found;  // by cost object id, as the import finds a row's
    while (bench::Step(read)) {
      Line l;
      l.id = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
      l.batch = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      l.dept = reinterpret_cast<const char*>(sqlite3_column_text(read, 5));
      for (int col = 6; col < 9; ++col) benchmark::DoNotOptimize(sqlite3_column_int(read, col));
      found[l.id] = l;
    }
    bench::Reset(read);
    // Checked before the writes, since a missing cost object would make found.at throw further
    // down.
    if (found.size() < static_cast<size_t>(kRows)) {
      state.SkipWithError("the cost objects were not read");
      break;
    }
    bench::Exec(db, "BEGIN");
    const auto& rows = book.sheets[0]->rows;
    // Row 0 is the heading.
    for (size_t r = 1; r < rows.size(); ++r) {
      const auto& cells = rows[r];
      // Cells 0 to 3 are read below, so a shorter row must not get past this.
      if (cells.size() < 4) {
        state.SkipWithError("a row without its figures");
        break;
      }
      // The cost object as the sheet holds it: a whole number, or a text.
      const std::string id = cells[0].text < 0 ? std::to_string(static_cast<long long>(cells[0].number))
                                               : book.strings.all[static_cast<size_t>(cells[0].text)];
      const Line& l = found.at(id);
      for (sqlite3_stmt* s : {update, insert}) {
        bench::Check(s, sqlite3_bind_double(s, 1, cells[1].number));
        bench::Check(s, sqlite3_bind_double(s, 2, cells[2].number));
        bench::Check(s, sqlite3_bind_double(s, 3, cells[3].number));
        // SQLITE_STATIC makes SQLite read the string in place. That holds because l refers to an
        // entry of found, which stays unchanged until the steps are done.
        bench::Check(s, sqlite3_bind_text(s, 4, l.id.c_str(), -1, SQLITE_STATIC));
        bench::Check(s, sqlite3_bind_text(s, 5, l.batch.c_str(), -1, SQLITE_STATIC));
      }
      bench::Check(insert, sqlite3_bind_text(insert, 6, l.dept.c_str(), -1, SQLITE_STATIC));
      bench::Step(update);
      bench::Reset(update);
      // sqlite3_changes reports on the latest completed write, so it must be read after the update
      // and before the insert. 0 means that no row had this id and batch.
      if (sqlite3_changes(db) == 0) {
        bench::Step(insert);
        bench::Reset(insert);
      }
    }
    bench::Exec(db, "COMMIT");
  }
  // Statements are finalized before the connection, because SQLite does not fully close one that
  // still has statements.
  for (sqlite3_stmt* s : {read, update, insert}) bench::Finalize(s);
  bench::Close(db);
  const long written = c.Imported();
  if (written != kRows) state.SkipWithError(("not every row was written: " + std::to_string(written)).c_str());
}

BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportThroughExcelImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameSqlSqliteApi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarkMain(argc, argv); }
