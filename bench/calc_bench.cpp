// The monthly calculation of a generated month (see month_generator.h) through clsStCost, with each
// value of the option that changes its statements (ICYFTMethod 0, and 1: the inventory variances
// allocated by level). Against it, in the same iterations and on another copy of the same data, the
// calculation written by hand as set-based SQL (hand_costing.h) on a connection with the data
// layer's settings. Each size reports the module's time on its thread's CPU clock; the counters say
// the hand-written time, vs_hand (module / hand) and, at ten times the items and objects, growth10
// (module time at 10x / at 1x, the 1x run taken in the same iterations), and the same on the wall
// clock (wall_ms, vs_hand_wall, growth10_wall); then what recording the digests of the run's
// inputs and checking them once cost (inputs_record_ms, inputs_check_ms, and inputs_share, the two
// over the run). The bench fails when the results of the two differ, or when the month is stale
// right after its run.
//
// BM_ReCalStCost: a month already calculated, calculated again after a correction, as a user does:
// the month written as a company, the module started on it as the portal starts it, CA0411 run
// through its dialog (the check, then the run) once, one material issue of the month corrected,
// then checked and run again; the second run (the run's locks, its transaction, the calculation,
// what it records) is timed. Against it, on another copy, the hand-written calculation run once,
// the same correction, and run again: its statements delete the month's results before they
// calculate them. Counters as above, and vs_first: the second run over the first in the same
// iteration; inputs: what the run records of its inputs (their digests, after a correction as the
// second run records them) and the check that reads them back later, timed alone on the same
// session after the second run (the correction and the record in a transaction given back), over
// the second run.
//
//   morvane_calc_bench [benchmark flags]   MORVANE_BENCH_SMOKE=1: the smallest sizes, once
//   morvane_calc_bench --company DIR [--times N]   writes the bench's month (N times the items
//     and objects) as a company folder that caportal opens, and exits
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "hand_costing.h"
#include "month_generator.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/server/server.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"
#include "started_demo.h"
#include "stdcost/calculation/calcinputs.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/calculation/frmstcost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kVersion = "202601001";

bench::MonthSize Size(int factor) {
  bench::MonthSize s;
  if (bench::Smoke()) {
    s.items = 500;
    s.boughtItems = 200;
    s.costObjects = 100;
    s.issueLines = 2500;
    s.outsourced = 10;
    s.salesLines = 100;
  }
  return bench::Times(s, factor);
}

bench::GeneratedMonth& Generated(int factor) { return bench::Generated("calc-bench", factor, Size, MORVANE_DB_DIR); }

void Globals(const fs::path& folder, int option) {
  ca::ResetGlobals();
  auto& g = ca::G();
  g.gConn = db::OpenConnection(server::ConnectionString(folder));
  g.gCalPeriod = 1;
  g.gCalPrevPeriod = 0;
  g.gCalBeginDate = com::DateSerial(2026, 1, 1);
  g.gCalEndDate = com::DateSerial(2026, 1, 31);
  g.gMoneyDec = 2;
  g.gPriceDec.assign(1, '4');
  g.gQuanDec = 2;
  g.gICYFTMethod = static_cast<int16_t>(option);
}

long long Count(const fs::path& folder, const char* sql) {
  db::Connection c;
  c.Open(server::ConnectionString(folder));
  return c.Run(sql, {}).rows.rows.at(0).at(0).ToLong();
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The CPU time of the calling thread, which runs all of a calculation (SQLite runs no thread of its
// own here): unlike the wall clock, it does not count the time the thread waits for a processor
// while other work shares the machine.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A run's time on the thread's CPU clock and on the wall clock.
struct Times {
  double cpu = 0, wall = 0;
  Times& operator+=(const Times& o) {
    cpu += o.cpu;
    wall += o.wall;
    return *this;
  }
};

template <typename Work>
Times Timed(Work&& work) {
  const double cpu = ThreadSeconds();
  const auto wall = Clock::now();
  work();
  return {ThreadSeconds() - cpu, Seconds(wall)};
}

// A run's times: the calculation, and after it the digests of its inputs recorded (as the dialog
// records them inside the run's transaction) and checked (as the dialog and the close check them).
struct RunTimes {
  Times run, record, check;
  bool stale = false;  // the check found an input changed right after the run
};

// The module's calculation on a fresh copy of the month at `factor` with the option; its times.
RunTimes Module(int factor, int option, fs::path& copy, bool profile) {
  copy = Generated(factor).FreshCopy(1);
  Globals(copy, option);
  if (profile) bench::ProfileSlowStatements();
  RunTimes times;
  {
    ca::clsStCost cost;
    times.run = Timed([&] { cost.CalStCost(kVersion); });
  }
  if (profile) bench::StopProfile();
  db::Connection& conn = *ca::G().gConn;
  times.record = Timed([&] { ca::RecordCalculationInputs(conn, 1); });
  times.check = Timed([&] { times.stale = !ca::ChangedCalculationInputs(conn, 1).empty(); });
  ca::ResetGlobals();
  return times;
}

// Each iteration: the module on one copy, then the hand-written calculation on another; at ten
// times the data also the module at 1x, in turn with the larger runs, for growth10. The
// iteration's time is the module's. The option ICYFTMethod (0, or 1: the variances allocated by
// level) is the second argument: it changes the calculation's statements.
void BM_CalStCost(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0)), option = static_cast<int>(state.range(1));
  auto& m = Generated(factor);
  if (factor != 1) Generated(1);
  Times module, hand, moduleAt1, record, check;
  fs::path moduleCopy, handCopy, small;
  for (auto _ : state) {
    if (factor != 1) moduleAt1 += Module(1, option, small, false).run;
    const RunTimes run = Module(factor, option, moduleCopy, true);
    if (run.stale) {
      bench::Fail(state, "the month is stale right after its calculation");
      return;
    }
    module += run.run;
    record += run.record;
    check += run.check;
    state.SetIterationTime(run.run.cpu);
    handCopy = m.FreshCopy(2);
    sqlite3* db = bench::OpenLikeTheLayer(handCopy);
    std::string failed = "cannot open";
    if (db) hand += Timed([&] { failed = bench::HandCalculation(db, kVersion, option == 1); });
    sqlite3_close(db);
    if (!failed.empty()) {
      bench::Fail(state, "the hand-written calculation failed: " + failed);
      return;
    }
  }
  // The figures on the thread's CPU clock; the wall clock's beside them, which a loaded machine
  // stretches by the time the runs wait for a processor.
  bench::CountAgainstHand(state, module.cpu, hand.cpu, moduleAt1.cpu);
  const double n = static_cast<double>(state.iterations());
  state.counters["wall_ms"] = 1000 * module.wall / n;
  state.counters["vs_hand_wall"] = module.wall / hand.wall;
  if (moduleAt1.wall > 0) state.counters["growth10_wall"] = module.wall / moduleAt1.wall;
  // What the digests of the run's inputs cost beside the run: recorded once, checked once.
  state.counters["inputs_record_ms"] = 1000 * record.cpu / n;
  state.counters["inputs_check_ms"] = 1000 * check.cpu / n;
  state.counters["inputs_share"] = (record.cpu + check.cpu) / module.cpu;
  const auto size = Size(factor);
  state.counters["objects"] = size.costObjects + size.outsourced;
  if (Count(moduleCopy, "SELECT count(*) FROM pl_CO_CalResult WHERE iPeriod = 1") != size.costObjects + size.outsourced) {
    bench::Fail(state, "not every cost object has its result");
    return;
  }
  // The lines' departments are compared below: the month must give some.
  if (Count(moduleCopy, "SELECT count(*) FROM pl_CO_CA_SPDf WHERE iPeriod = 1 AND cbordepid IS NOT NULL") == 0 ||
      Count(moduleCopy, "SELECT count(*) FROM pl_CO_CA_SPDf WHERE iPeriod = 1 AND cleddepid IS NOT NULL") == 0) {
    bench::Fail(state, "no voucher line carries a department");
    return;
  }
  const std::string fault = bench::CompareCopies(moduleCopy, handCopy, bench::SameResults);
  if (!fault.empty()) bench::Fail(state, "module against hand-written: " + fault);
}

// CA0411 through its dialog on the started company, as bench/calculation.cas runs it: the check and
// its box, the run and its box, the dialog closed. The run's click timed (its statements profiled
// when `profile`); "" or what went wrong.
std::string RunThroughTheDialog(bench::StartedDemo& session, Times& run, bool profile) {
  auto& boxes = ui::Interactions();
  boxes.Reset();
  size_t before = 0;
  boxes.QueueModalAs<ca::frmStCost>("frmStCost", [&](ca::frmStCost& f) {
    boxes.QueueAnswer(1);
    f.ChkCmd.Click();
    boxes.QueueAnswer(1);
    before = boxes.MessageBoxes().size();
    if (profile) bench::ProfileSlowStatements();
    run = Timed([&] { f.CmpCmd.Click(); });
    if (profile) bench::StopProfile();
    f.CancelCmd.Click();
  });
  session.Module().MenuOnCommand("CA0411", "", "");
  const auto said = boxes.MessageBoxes();
  const std::string succeeded = ca::GetText("Norv.ca.tekvar.frmStCost.succeeded");
  if (said.size() != before + 1 || said.back().prompt.rfind(succeeded, 0) != 0)
    return said.size() > before ? "the run said: " + said.back().prompt : "the run did not end";
  return "";
}

// A company month at `factor`, written once for the process.
bench::GeneratedMonth& GeneratedCompany(int factor) {
  return bench::Generated("recalc-bench", factor, Size, MORVANE_DB_DIR, true);
}

// A user's correction of the month's inputs: one material issue, a unit more at a little more money.
constexpr const char* kCorrection =
    "UPDATE ca_mabsw SET iQua = iQua + 1, iMoney = iMoney + 10 "
    "WHERE rowid = (SELECT min(rowid) FROM ca_mabsw WHERE iPeriod = 1)";

// Each iteration: the module's first run and its second on one copy of the company, then the
// hand-written calculation's on another. The iteration's time is the module's second run.
void BM_ReCalStCost(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  auto& company = GeneratedCompany(factor);
  Times first, again, hand, inputs;
  fs::path moduleCopy, handCopy;
  for (auto _ : state) {
    moduleCopy = company.FreshCopy(1);
    {
      bench::StartedDemo session(moduleCopy, suite::SerialFromYmd(2026, 1, 31));
      Times one, two;
      std::string failed = RunThroughTheDialog(session, one, false);
      if (failed.empty()) {
        ca::CurrentConn().Run(kCorrection, {});
        failed = RunThroughTheDialog(session, two, true);
      }
      if (!failed.empty()) {
        bench::Fail(state, "CA0411 on the company: " + failed);
        return;
      }
      first += one;
      again += two;
      state.SetIterationTime(two.cpu);
      // January's inputs recorded as the run records them, and checked as the dialog and the
      // month-end close check them.
      db::Connection& conn = ca::CurrentConn();
      conn.BeginTrans(db::TransactionMode::Write);
      conn.Run(kCorrection, {});
      inputs += Timed([&] { ca::RecordCalculationInputs(conn, 1); });
      conn.RollbackTrans();
      std::vector<std::string> changed;
      inputs += Timed([&] { changed = ca::ChangedCalculationInputs(conn, 1); });
      if (!changed.empty()) {
        bench::Fail(state, "the inputs read as changed right after the run: " + ca::InputFunctionList(changed));
        return;
      }
    }
    handCopy = company.FreshCopy(2);
    sqlite3* db = bench::OpenLikeTheLayer(handCopy);
    std::string failed = db ? bench::HandCalculation(db, kVersion) : "cannot open";
    if (failed.empty() && sqlite3_exec(db, kCorrection, nullptr, nullptr, nullptr) != SQLITE_OK)
      failed = std::string("the correction: ") + sqlite3_errmsg(db);
    if (failed.empty()) hand += Timed([&] { failed = bench::HandCalculation(db, kVersion); });
    sqlite3_close(db);
    if (!failed.empty()) {
      bench::Fail(state, "the hand-written calculation failed: " + failed);
      return;
    }
  }
  bench::CountAgainstHand(state, again.cpu, hand.cpu);
  state.counters["vs_first"] = again.cpu / first.cpu;
  state.counters["inputs"] = inputs.cpu / again.cpu;
  const double n = static_cast<double>(state.iterations());
  state.counters["first_ms"] = 1000 * first.cpu / n;
  state.counters["wall_ms"] = 1000 * again.wall / n;
  state.counters["vs_hand_wall"] = again.wall / hand.wall;
  const std::string fault = bench::CompareCopies(moduleCopy, handCopy, bench::SameResults);
  if (!fault.empty()) bench::Fail(state, "module against hand-written: " + fault);
}

// A smoke run calculates its small month again at 1x only: the 10x company adds nothing it checks.
BENCHMARK(BM_ReCalStCost)
    ->ArgNames({"times"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      b->Args({1});
      if (!bench::Smoke()) b->Args({10});
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_CalStCost)
    ->ArgNames({"times", "ICYFTMethod"})
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);  // a run of the month is long: the page's repetitions are its runs

}  // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv, "morvane_calc_bench", Size, MORVANE_DB_DIR); }
