// The generation's whole run (CA0618) on 10,000 pending lines of five kinds, one voucher per kind,
// without and with the merge of rows of one account, as a user makes it: select all, "vouch" (the
// run's transaction through the module: claims, numbers, the ledger's interface rows, the lines'
// vouchers, the balance check), every voucher picked in the ledger's voucher window and saved to
// the ledger (its rows in one transaction each, the lines marked built), the list shown again.
// Against the same by hand on the SQLite C API: the module's statements of a traced run replayed,
// and each voucher saved by a prepared insert of its rows, on a connection with the module's
// settings. Each run on a fresh company, made outside the timing and written to the disk before
// it, its folder in use as the portal has it. The counter peak_mb: the process's peak resident
// memory during the run; user_s, sys_s, reads and writes: what the run cost the system. Beside
// it, the give-back of a run the window did not save: Cancel's, and that of a run whose portal
// ended at the window, by the next one who meets it, against the same statements by hand, each
// timed alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "interfaces/gl.h"
#include "month_generator.h"
#include "reference_db.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/procedures/costcenterdept.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/ui/interactions.h"
#include "started_demo.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/generation/frmvocre.h"
#include "smoke_mode.h"

namespace ca {
// The private run of the form, for the bench.
class VocreProbe {
 public:
  static void SelectAll(frmvocre& f) { f.SelectAllLines(); }
  static void Vouch(frmvocre& f) { f.Vouch(); }
  // The run up to the ledger's window and back (the window answered as queued), without the
  // give-back that follows it; then the give-back of the vouchers the window did not save.
  static bool RunToWindow(frmvocre& f) { return f.CreateVouchers(f.gKMunit); }
  static void GiveBack(frmvocre& f) { f.UndoUnsavedVouchers(); }
  // The run's window gone without its give-back, as the end of its portal leaves it: the run is kept
  // and has ended.
  static void EndWithoutGivingBack(frmvocre& f) {
    f.m_RunWindow.reset();
    f.m_Run = 0;
  }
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

// The process's peak resident memory: reset to what it holds now, and read (MB).
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// What the timed parts of a run cost the system: the thread's user and system time (s), and the
// process's read and write calls (/proc/self/io), a page the engine did not hold being a read.
// Rounds of one code move by more than a side's whole system time, so a ratio is read with these.
struct SystemCost {
  double user = 0, sys = 0, reads = 0, writes = 0;
  void Start() {
    getrusage(RUSAGE_THREAD, &at_);
    Calls(readsAt_, writesAt_);
  }
  void Stop() {
    double r = 0, w = 0;
    Calls(r, w);
    reads += r - readsAt_;
    writes += w - writesAt_;
    rusage now{};
    getrusage(RUSAGE_THREAD, &now);
    user += Seconds(now.ru_utime) - Seconds(at_.ru_utime);
    sys += Seconds(now.ru_stime) - Seconds(at_.ru_stime);
  }
  void Report(benchmark::State& state) const {
    state.counters["user_s"] = user;
    state.counters["sys_s"] = sys;
    state.counters["reads"] = reads;
    state.counters["writes"] = writes;
  }

 private:
  static double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }
  static void Calls(double& reads, double& writes) {
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);) {
      if (line.rfind("syscr:", 0) == 0) reads = std::stod(line.substr(6));
      if (line.rfind("syscw:", 0) == 0) writes = std::stod(line.substr(6));
    }
  }
  rusage at_{};
  double readsAt_ = 0, writesAt_ = 0;
};

const int kLines = bench::Sized(10000, 200);
// Lines share their line number (cnum) twenty at a time, each number within one kind, with two
// debit accounts: merged, a number gives two debit rows and one credit row.
const int kNumbers = bench::Sized(500, 10);

int Rows(bool merge) { return merge ? 3 * kNumbers : 2 * kLines; }

// The company's folder in use as the portal has it before its login: every database checked and
// its connection kept for the module's first connection to the file, which lends it to the suite's
// stores between its own statements, as in the portal. Taken after the fill, whose own connection
// would otherwise take them; it ends with the company.
std::unique_ptr<server::FolderUse>& FolderInUse() {
  static std::unique_ptr<server::FolderUse> use;
  return use;
}

// The demo company with 10,000 complete pending lines of January (production labour by department)
// and the generation form listing them, one voucher per kind, rows merged or not.
struct Company : bench::DemoForm<ca::frmvocre> {
  explicit Company(bool merge) : DemoForm("vouchers-bench", [](db::Connection& c) {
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
    FolderInUse() = std::make_unique<server::FolderUse>(c.Folder());
  }) {
    form->Load();
    form->gAutoCard = true;
    form->gDeppart = false;
    form->gKMunit = merge;
    const std::string named = ca::G().gGLService->InterfaceTableName();
    table = named.substr(named.find("..") + 2);
    ui::Interactions().Reset();
  }
  // The voucher window answered as a user does: every voucher picked, and saved.
  static void PickEveryVoucher() { ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), {}}); }
  // "" when the ledger holds the run's rows and the lines are built: five vouchers, balanced, of the
  // expected count, none left in the interface.
  std::string Check(bool merge) {
    db::Connection c;
    c.Open(server::ConnectionString(demo.Folder()));
    auto value = [&](const std::string& sql) { return c.Execute(sql)->GetField(0L).Value().ToString(); };
    const std::string run = " from GL_accvouch where coutsysname = 'CA' and coutno_id in (select copernum from "
                            "pl_CO_CA_SPDf)";
    const std::string got = value("select count(*)" + run) + " rows, " + value("select count(distinct coutno_id)" + run) +
                            " vouchers, off by " + value("select sum(md) - sum(mc)" + run) + ", " +
                            value("select count(*) from " + table) + " waiting, " +
                            value("select count(*) from pl_CO_CA_SPDf where bbuild = 1") + " lines built";
    const std::string want = std::to_string(Rows(merge)) + " rows, 5 vouchers, off by 0, 0 waiting, " +
                             std::to_string(kLines) + " lines built";
    return got == want ? "" : got + " (wanted " + want + ")";
  }
  ~Company() { FolderInUse().reset(); }
  std::string table;  // the interface table's own name in the account database
};

// The company's files written to the disk: a run's first sync of the database would otherwise write
// back (and allocate) what the copy and the fill left in the system's cache, and charge it to
// whichever side meets it.
void WriteToDisk(const Company& c) {
  const int fd = ::open(c.demo.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) ::sync();
  if (fd >= 0) ::close(fd);
}

void BM_CreateVouchersThroughTheModule(benchmark::State& state) {
  const bool merge = state.range(0) != 0;
  std::unique_ptr<Company> c;
  double peak = 0;
  SystemCost cost;
  for (auto _ : state) {
    state.PauseTiming();
    c.reset();
    c = std::make_unique<Company>(merge);
    Company::PickEveryVoucher();
    WriteToDisk(*c);
    ResetPeakMemory();
    state.ResumeTiming();
    cost.Start();
    ca::VocreProbe::SelectAll(*c->form);
    ca::VocreProbe::Vouch(*c->form);
    cost.Stop();
    state.PauseTiming();
    peak = std::max(peak, PeakMemoryMb());
    const auto boxes = ui::Interactions().MessageBoxes();
    if (!boxes.empty()) {
      state.SkipWithError(("the run said: " + boxes.front().prompt).c_str());
      return;
    }
    state.ResumeTiming();
  }
  const std::string fault = c->Check(merge);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
  state.counters["peak_mb"] = peak;
  cost.Report(state);
}

// A run of every line up to the ledger's window, its window answered Cancel, on a fresh company;
// then, when `ended`, the window gone without the give-back, as a portal's end leaves it.
std::unique_ptr<Company> RunToTheWindow(benchmark::State& state, bool ended) {
  auto c = std::make_unique<Company>(false);
  ui::Interactions().Queue({"voucher", "CA0602", com::Variant("cancel"), {}});
  ca::VocreProbe::SelectAll(*c->form);
  if (!ca::VocreProbe::RunToWindow(*c->form)) state.SkipWithError("the run did not reach the window");
  if (ended) ca::VocreProbe::EndWithoutGivingBack(*c->form);
  return c;
}

// "" when every line of the run is back as before it: no line numbered or claimed, no interface
// row, no run kept.
std::string GivenBackWhole(Company& c) {
  db::Connection conn;
  conn.Open(server::ConnectionString(c.demo.Folder()));
  auto value = [&](const std::string& sql) { return conn.Execute(sql)->GetField(0L).Value().ToString(); };
  const std::string left = value("select count(*) from pl_CO_CA_SPDf where copernum is not null or cuser <> ''") +
                           " lines taken, " + value("select count(*) from " + c.table) + " rows waiting, " +
                           value("select count(*) from CA_GenRunLine") + " kept";
  return left == "0 lines taken, 0 rows waiting, 0 kept" ? "" : left;
}

// Cancel in the ledger's window: the run's lines get back what they held before it and its
// interface rows go, timed alone.
void BM_CancelGiveBackThroughTheModule(benchmark::State& state) {
  std::unique_ptr<Company> c;
  for (auto _ : state) {
    state.PauseTiming();
    c.reset();
    c = RunToTheWindow(state, false);
    state.ResumeTiming();
    ca::VocreProbe::GiveBack(*c->form);
  }
  if (const std::string fault = GivenBackWhole(*c); !fault.empty()) state.SkipWithError(fault.c_str());
}

// A run whose portal ended at the ledger's window, given back by the next one who meets it: the
// kept runs read, the ended one given back as Cancel gives it back, the user told.
void BM_EndedRunGiveBackThroughTheModule(benchmark::State& state) {
  std::unique_ptr<Company> c;
  for (auto _ : state) {
    state.PauseTiming();
    c.reset();
    c = RunToTheWindow(state, true);
    state.ResumeTiming();
    ca::GiveBackEndedRuns({}, "");
  }
  if (ui::Interactions().MessageBoxes().size() != 1) state.SkipWithError("the give-back was not told once");
  if (const std::string fault = GivenBackWhole(*c); !fault.empty()) state.SkipWithError(fault.c_str());
}

// The same give-back by hand on the SQLite C API: the run and its vouchers read, its lines' columns
// written back and its claims let go from its kept lines, its interface rows and its records
// deleted, one transaction.
void BM_GiveBackSqliteApi(benchmark::State& state) {
  std::unique_ptr<Company> c;
  for (auto _ : state) {
    state.PauseTiming();
    c.reset();
    c = RunToTheWindow(state, true);
    sqlite3* db = bench::OpenLikeTheLayer((c->demo.Folder() / "cadata_001.db").string(), SQLITE_OPEN_READWRITE, true);
    state.ResumeTiming();
    bench::Exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* run = bench::Prepare(db, "select iRun, cuser from CA_GenRun");
    bench::Step(run);
    const int number = sqlite3_column_int(run, 0);
    const std::string user = reinterpret_cast<const char*>(sqlite3_column_text(run, 1));
    bench::Finalize(run);
    std::string vouchers;
    sqlite3_stmt* numbers =
        bench::Prepare(db, "select distinct cNumber from CA_GenRunLine where iRun = ?1 and cNumber is not null");
    bench::Check(db, sqlite3_bind_int(numbers, 1, number));
    while (bench::Step(numbers))
      vouchers += std::string(vouchers.empty() ? "'" : ",'") + reinterpret_cast<const char*>(sqlite3_column_text(numbers, 0)) +
                  "'";
    bench::Finalize(numbers);
    const char* const statements[] = {
        "update pl_CO_CA_SPDf set cuser = B.cuser, copernum = B.copernum, czwvouchertype = B.czwvouchertype, "
        "cbordepart = B.cbordepart, cleddepart = B.cleddepart, ddate = B.ddate from CA_GenRunLine B where B.iRun = ?1 "
        "and pl_CO_CA_SPDf.ID = B.ID and pl_CO_CA_SPDf.bbuild = 0 and pl_CO_CA_SPDf.copernum = B.cNumber",
        "update pl_CO_CA_SPDf set cuser = '' from CA_GenRunLine B where B.iRun = ?1 and pl_CO_CA_SPDf.ID = B.ID and "
        "pl_CO_CA_SPDf.cuser = ?2 and (pl_CO_CA_SPDf.copernum = B.cNumber or B.cNumber is null and "
        "ifnull(pl_CO_CA_SPDf.copernum, '') = ifnull(B.copernum, ''))",
        "delete from CA_GenRunLine where iRun = ?1", "delete from CA_GenRun where iRun = ?1"};
    for (const char* sql : statements) {
      sqlite3_stmt* st = bench::Prepare(db, sql);
      bench::Check(db, sqlite3_bind_int(st, 1, number));
      if (sqlite3_bind_parameter_count(st) > 1)
        bench::Check(db, sqlite3_bind_text(st, 2, user.c_str(), -1, SQLITE_TRANSIENT));
      bench::Step(st);
      bench::Finalize(st);
    }
    bench::Exec(db, "delete from " + c->table + " where coutsysname = 'CA' and coutno_id in (" + vouchers + ")");
    bench::Exec(db, "COMMIT");
    state.PauseTiming();
    bench::Close(db);
    state.ResumeTiming();
  }
  if (const std::string fault = GivenBackWhole(*c); !fault.empty()) state.SkipWithError(fault.c_str());
}

// A statement of the module's run, and for the update that marks a saved voucher's lines built the
// voucher it follows (the ledger's save comes first).
struct Traced {
  std::string sql;
  std::string savedVoucher;
};

// The module's statements of one whole run, on a company of their own.
std::vector<Traced> TraceRun(bool merge) {
  Company c(merge);
  Company::PickEveryVoucher();
  std::vector<Traced> out;
  const std::string built = "update pl_CO_CA_SPDf set bBuild = '1'";
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.errorNumber != 0 || e.database != "cadata_001" || e.statement.rfind("EXEC ", 0) == 0) return;
    std::string sql = e.expanded.empty() ? e.statement : e.expanded;
    for (const char* word : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE"})
      if (sql.rfind(word, 0) == 0) return;
    std::string voucher;
    if (e.original.rfind(built, 0) == 0) {
      const auto from = e.original.find("copernum =N'") + 12;
      voucher = e.original.substr(from, e.original.find('\'', from) - from);
    }
    // The layer drops a work table it knows to exist; on the replay's fresh connection the engine
    // checks.
    const std::string drop = "DROP TABLE ";
    if (sql.rfind(drop, 0) == 0) sql.insert(drop.size(), "IF EXISTS ");
    out.push_back({std::move(sql), std::move(voucher)});
  });
  ca::VocreProbe::SelectAll(*c.form);
  ca::VocreProbe::Vouch(*c.form);
  db::SetTrace({});
  return out;
}

// A voucher of the interface table saved to the ledger as the ledger's window saves it, by hand:
// its number, its rows inserted by one prepared statement, the interface rows gone, one transaction.
void SaveByHand(sqlite3* db, const std::string& table, const std::string& voucher) {
  bench::Exec(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* head = bench::Prepare(
      db, "select d.csign, d.isignseq, i.ioutperiod, sum(ifnull(i.md, 0)) - sum(ifnull(i.mc, 0)) from " + table +
              " i join dSign d on d.csign = i.csign where i.coutno_id = ?");
  bench::Check(db, sqlite3_bind_text(head, 1, voucher.c_str(), -1, SQLITE_STATIC));
  bench::Step(head);
  if (sqlite3_column_double(head, 3) > 0.005 || sqlite3_column_double(head, 3) < -0.005) {
    std::fprintf(stderr, "voucher %s does not balance\n", voucher.c_str());
    std::exit(EXIT_FAILURE);
  }
  sqlite3_stmt* number =
      bench::Prepare(db, "select ifnull(max(ino_id), 0) + 1 from GL_accvouch where iperiod = ? and isignseq = ?");
  bench::Check(db, sqlite3_bind_value(number, 1, sqlite3_column_value(head, 2)));
  bench::Check(db, sqlite3_bind_value(number, 2, sqlite3_column_value(head, 1)));
  bench::Step(number);
  sqlite3_stmt* rows = bench::Prepare(
      db, "select ifnull(doutbilldate, doutdate), idoc, case when ifnull(cbill, '') = '' then 'demo' else cbill end, "
          "cdigest, cCode, md, mc, md_f, mc_f, nfrat, nd_s, nc_s, cdept_id, cperson_id, ccus_id, csup_id, citem_id, "
          "citem_class, coutaccset, ioutyear, coutsysname, coutsysver, doutbilldate, coutsign, doutdate, coutid, "
          "ioutyear from " + table + " where coutno_id = ? order by rowid");
  bench::Check(db, sqlite3_bind_text(rows, 1, voucher.c_str(), -1, SQLITE_STATIC));
  sqlite3_stmt* insert = bench::Prepare(
      db, "insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, cdigest, ccode, "
          "md, mc, md_f, mc_f, nfrat, nd_s, nc_s, cdept_id, cperson_id, ccus_id, csup_id, citem_id, citem_class, "
          "coutaccset, ioutyear, coutsysname, coutsysver, doutbilldate, ioutperiod, coutsign, coutno_id, doutdate, "
          "coutid, iyear) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?, ?, ?, ?)");
  for (int line = 1; bench::Step(rows); ++line) {
    bench::Check(db, sqlite3_bind_value(insert, 1, sqlite3_column_value(head, 2)));
    bench::Check(db, sqlite3_bind_value(insert, 2, sqlite3_column_value(head, 0)));
    bench::Check(db, sqlite3_bind_value(insert, 3, sqlite3_column_value(head, 1)));
    bench::Check(db, sqlite3_bind_value(insert, 4, sqlite3_column_value(number, 0)));
    bench::Check(db, sqlite3_bind_int(insert, 5, line));
    for (int i = 0; i < 23; ++i) bench::Check(db, sqlite3_bind_value(insert, 6 + i, sqlite3_column_value(rows, i)));
    bench::Check(db, sqlite3_bind_value(insert, 29, sqlite3_column_value(head, 2)));
    bench::Check(db, sqlite3_bind_value(insert, 30, sqlite3_column_value(rows, 23)));
    bench::Check(db, sqlite3_bind_text(insert, 31, voucher.c_str(), -1, SQLITE_STATIC));
    for (int i = 24; i < 27; ++i) bench::Check(db, sqlite3_bind_value(insert, 8 + i, sqlite3_column_value(rows, i)));
    bench::Step(insert);
    bench::Reset(insert);
  }
  bench::Finalize(insert);
  bench::Finalize(rows);
  bench::Finalize(number);
  bench::Finalize(head);
  sqlite3_stmt* done = bench::Prepare(db, "delete from " + table + " where coutno_id = ?");
  bench::Check(db, sqlite3_bind_text(done, 1, voucher.c_str(), -1, SQLITE_STATIC));
  bench::Step(done);
  bench::Finalize(done);
  bench::Exec(db, "COMMIT");
}

void BM_SameSqlSqliteApi(benchmark::State& state) {
  const bool merge = state.range(0) != 0;
  // Traced once for each setting in the process: the rounds run this benchmark again.
  static std::vector<Traced> traced[2];
  if (traced[merge].empty()) traced[merge] = TraceRun(merge);
  const std::vector<Traced>& statements = traced[merge];
  std::unique_ptr<Company> c;
  double peak = 0;
  SystemCost cost;
  for (auto _ : state) {
    state.PauseTiming();
    c.reset();
    c = std::make_unique<Company>(merge);
    // Opened and closed outside the timing, as the module's own connection is.
    sqlite3* db = bench::OpenLikeTheLayer((c->demo.Folder() / "cadata_001.db").string(), SQLITE_OPEN_READWRITE, true);
    RegisterDepartmentRule(db);
    WriteToDisk(*c);
    ResetPeakMemory();
    state.ResumeTiming();
    cost.Start();
    // The run's own statements in one transaction, up to the first voucher saved; then each voucher
    // saved before the statement that marks its lines built, and the rest as they came.
    size_t at = 0;
    bench::Exec(db, "BEGIN");
    for (; at < statements.size() && statements[at].savedVoucher.empty(); ++at)
      bench::RunStatements(db, {statements[at].sql});
    bench::Exec(db, "COMMIT");
    for (; at < statements.size(); ++at) {
      if (!statements[at].savedVoucher.empty()) SaveByHand(db, c->table, statements[at].savedVoucher);
      bench::RunStatements(db, {statements[at].sql});
    }
    cost.Stop();
    state.PauseTiming();
    peak = std::max(peak, PeakMemoryMb());
    bench::Close(db);
    state.ResumeTiming();
  }
  state.counters["statements"] = static_cast<double>(statements.size());
  state.counters["peak_mb"] = peak;
  cost.Report(state);
  const std::string fault = c->Check(merge);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

BENCHMARK(BM_CancelGiveBackThroughTheModule)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EndedRunGiveBackThroughTheModule)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GiveBackSqliteApi)->Unit(benchmark::kMillisecond)->Iterations(1);
// One run each time: a run needs a fresh company, and the page takes its figures from rounds.
BENCHMARK(BM_CreateVouchersThroughTheModule)->ArgName("merge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SameSqlSqliteApi)->ArgName("merge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
