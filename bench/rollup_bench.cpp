// The full unit standard cost roll-up of a generated bill of materials (ten levels, four
// components a parent, routings and rates: see month_generator.h) as the roll-up window runs it:
// the procedure before, clsUnitStCost's level step from the deepest level up, the procedure after,
// in one transaction on gConn. Against it, in the same iterations and on another copy of the same
// data, the roll-up written by hand as set-based SQL (hand_costing.h) on a connection with the
// data layer's settings. Each size reports the module's time; the counters say the hand-written
// time, vs_hand (module / hand) and, at ten times the items and objects, growth10 (module time at
// 10x / at 1x, the 1x run taken in the same iterations). The bench fails when the two versions'
// unit costs differ or the module's break the rule on sampled parents.
//
// BM_RollUpWindow times the same roll-up as a user meets it: the dialog (CA0410) through the
// portal, start-up, form and check included (bench/rollup.cas on the month written as a company),
// against the same hand-written roll-up, with the same counters and the same comparison.
//
//   morvane_rollup_bench [benchmark flags]   MORVANE_BENCH_SMOKE=1: the smallest sizes, once
//   morvane_rollup_bench --company DIR [--times N]   writes the bench's month (N times the
//     items and objects) as a company folder that caportal opens, and exits
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "hand_costing.h"
#include "month_generator.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/server/server.h"
#include "stdcost/versions/clsunitstcost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kVersion = "202602001";
constexpr const char* kDate = "2026-02-26";
constexpr int kPriceDec = 4;

bench::MonthSize Size(int factor) {
  bench::MonthSize s = bench::RollUpSize();
  if (bench::Smoke()) {
    s.items = 500;
    s.boughtItems = 50;
    s.costObjects = 10;
    s.issueLines = 40;
    s.outsourced = 2;
    s.salesLines = 2;
  }
  return bench::Times(s, factor);
}

bench::GeneratedMonth& Generated(int factor) { return bench::Generated("rollup-bench", factor, Size, MORVANE_DB_DIR); }

void Globals(const fs::path& folder) {
  ca::ResetGlobals();
  auto& g = ca::G();
  g.gConn = db::OpenConnection(server::ConnectionString(folder));
  g.gMoneyDec = 2;
  g.gPriceDec = std::to_string(kPriceDec);
  g.gQuanDec = 2;
  g.gRateDec = 4;
}

// The roll-up as the window runs it; false when a level refused.
bool RollUp() {
  db::Connection& conn = *ca::G().gConn;
  bool ok = true;
  db::InTransaction(conn, [&] {
    conn.Execute(std::string("exec Sp_CO_SiUnitStCostCalBefore N'") + kVersion + "', N'" + kDate + "', 0");
    auto top = conn.Run("SELECT max(llc) FROM pl_co_temp_ParentToCal", {}).rows.rows.at(0).at(0);
    std::string scratch = "########";
    for (long llc = top.IsNull() ? -1 : top.ToLong(); ok && llc >= 0; --llc)
      ok = ca::UnitStCost().CalUnitStCost(kVersion, "bench", kDate, scratch, "1", static_cast<int16_t>(llc), false);
    if (ok)
      conn.Execute(std::string("exec Sp_CO_SiUnitStCostCalAfter N'") + kVersion + "', N'bench', N'" + kDate + "', N'1', 0");
  });
  return ok;
}

double Value(db::Connection& c, const std::string& sql) {
  auto rows = c.Run(sql, {}).rows.rows;
  if (rows.empty() || rows[0][0].IsNull()) return 0;
  return rows[0][0].ToDouble();
}

// The rule, worked out here from the inputs for every 50th made part: unit cost = the sum over its
// bill's components of quantity (N / D, scrap added) x the component's unit cost in the new
// version, plus its own labour (run time x resource rate), its overhead (run time x the resource's
// rate of each overhead item of its work centre's cost centre) and a contractor's "BAS" fee, to the
// price decimals. Empty when every sampled parent follows it, else the first that does not.
std::string CheckRule(const fs::path& folder) {
  db::Connection c;
  c.Open(server::ConnectionString(folder));
  const std::string v = kVersion;
  if (Value(c, "SELECT count(*) FROM pl_CO_CoVersion WHERE CoVersion = '" + v + "'") != 1) return "version not recorded";
  auto parents = c.Run("SELECT p.PartId, i.bProxyForeign FROM bas_part p JOIN inventory i ON i.cInvCode = p.InvCode "
                       "WHERE i.bSelf = 1 OR i.bProxyForeign = 1 ORDER BY p.PartId", {}).rows.rows;
  int checked = 0;
  for (size_t n = 0; n < parents.size(); n += 50) {
    const std::string id = parents[n][0].ToString();
    double expected = 0;
    auto comps = c.Run("SELECT ComponentId, BaseQtyN, BaseQtyD, CompScrap FROM bom_opcomponent WHERE BomId = " + id, {})
                     .rows.rows;
    for (const auto& r : comps) {
      const double q = r[1].ToDouble() / r[2].ToDouble() * (1 + r[3].ToDouble() / 100);
      expected += q * Value(c, "SELECT fInvStdCost FROM pl_CO_InvStdPrice WHERE COVersion = '" + v +
                                   "' AND PartId = " + r[0].ToString());
    }
    auto steps = c.Run("SELECT d.RunTime, s.CostRate, s.ResId, w.DeptCode FROM sfc_proutingdetail d "
                       "JOIN sfc_resource s ON s.ResId = d.ResId JOIN sfc_workcenter w ON w.WcId = s.WcId "
                       "WHERE d.PRoutingId = " + id, {}).rows.rows;
    for (const auto& st : steps) {
      expected += st[0].ToDouble() * st[1].ToDouble();
      expected += st[0].ToDouble() *
                  Value(c, "SELECT sum(a.fResCostRate) FROM pl_CO_AmoResRate a JOIN CA_CostCD k ON k.cAmoID = a.cAmoID "
                           "AND k.cAmoType = '3' AND k.cDeptID = '" + st[3].ToString() + "' WHERE a.ResId = " +
                               st[2].ToString());
    }
    if (!parents[n][1].IsNull() && parents[n][1].ToDouble() != 0)
      expected += Value(c, "SELECT fStdOmNum FROM pl_CO_InvStdPrice WHERE COVersion = 'BAS' AND PartId = " + id);
    const double scale = std::pow(10.0, kPriceDec);
    expected = std::round(expected * scale) / scale;
    const double stored = Value(c, "SELECT fInvStdCost FROM pl_CO_InvStdPrice WHERE COVersion = '" + v + "' AND PartId = " + id);
    if (comps.empty() || std::fabs(stored - expected) > 1.5 / scale)
      return "part " + id + ": unit cost " + std::to_string(stored) + ", by the rule " + std::to_string(expected);
    ++checked;
  }
  return checked < (bench::Smoke() ? 5 : 50) ? "too few parents sampled" : "";
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The module's roll-up on a fresh copy of the bill at `factor`; its seconds, -1 when a level refused.
double Module(int factor, fs::path& copy, bool profile) {
  copy = Generated(factor).FreshCopy(1);
  Globals(copy);
  if (profile) bench::ProfileSlowStatements();
  auto start = Clock::now();
  const bool ok = RollUp();
  const double seconds = Seconds(start);
  if (profile) bench::StopProfile();
  ca::ResetGlobals();
  return ok ? seconds : -1;
}

// The hand-written roll-up on `copy`; its seconds, "" or what failed in `failed`. `untilClosed`
// counts the closing of its connection too (the write-ahead log written back into the database),
// as a run whose process ends with its work does.
double Hand(const fs::path& copy, std::string& failed, bool untilClosed) {
  sqlite3* db = bench::OpenLikeTheLayer(copy);
  auto start = Clock::now();
  failed = db ? bench::HandRollUp(db, kVersion, "bench", kDate, kPriceDec) : "cannot open";
  double seconds = Seconds(start);
  sqlite3_close(db);
  if (untilClosed) seconds = Seconds(start);
  return seconds;
}

// The iterations of a roll-up against the hand-written one: each runs `module` on a copy of the
// data at `factor` (its seconds, or -1 with what failed), at ten times the data also at 1x, in turn
// with the larger runs, for growth10; then the hand-written roll-up on `handCopy()`. The
// iteration's time is the module's. Afterwards the module's version is compared with the
// reference's, then put to `check` ("" when it passes).
void AgainstHand(benchmark::State& state, const std::function<double(int, fs::path&, std::string&)>& module,
                 const std::function<fs::path()>& handCopy, const std::function<std::string(const fs::path&)>& check,
                 bool untilClosed = false) {
  const int factor = static_cast<int>(state.range(0));
  double moduleSeconds = 0, hand = 0, moduleAt1 = 0;
  fs::path moduleCopy, handAt, small;
  std::string fault;
  for (auto _ : state) {
    const double at1 = factor != 1 ? module(1, small, fault) : 0;
    const double m = at1 < 0 ? -1 : module(factor, moduleCopy, fault);
    if (m < 0) {
      bench::Fail(state, fault);
      return;
    }
    handAt = handCopy();
    hand += Hand(handAt, fault, untilClosed);
    if (!fault.empty()) {
      bench::Fail(state, "the hand-written roll-up failed: " + fault);
      return;
    }
    moduleSeconds += m;
    moduleAt1 += at1;
    state.SetIterationTime(m);
  }
  bench::CountAgainstHand(state, moduleSeconds, hand, moduleAt1);
  state.counters["items"] = Size(factor).items;
  fault = bench::CompareCopies(moduleCopy, handAt, [](sqlite3* a, sqlite3* b) { return bench::SameVersion(a, b, kVersion); });
  if (fault.empty()) fault = check(moduleCopy);
  if (!fault.empty()) bench::Fail(state, "module against hand-written: " + fault);
}

void BM_RollUp(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  auto& bom = Generated(factor);
  if (factor != 1) Generated(1);
  AgainstHand(
      state,
      [factor](int at, fs::path& copy, std::string& fault) {
        const double seconds = Module(at, copy, at == factor);
        if (seconds < 0) fault = "a level refused the roll-up";
        return seconds;
      },
      [&bom] { return bom.FreshCopy(2); }, CheckRule);
}

BENCHMARK(BM_RollUp)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::Smoke() ? 1 : 3);

#ifdef MORVANE_PORTAL
// The bench's month at `factor` as a company the portal opens (written once, kept pristine), and a
// fresh copy of it in `slot`; the folders go at exit.
class Companies {
 public:
  ~Companies() {
    std::error_code ec;
    for (const auto& f : folders_) fs::remove_all(f, ec);
  }
  fs::path Copy(int factor, int slot) {
    fs::path& pristine = pristine_[factor];
    if (pristine.empty()) {
      pristine = fs::temp_directory_path() / ("morvane-rollup-window-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(factor));
      folders_.push_back(pristine);
      fs::remove_all(pristine);
      bench::WriteCompany(pristine, MORVANE_DB_DIR, Size(factor));
    }
    fs::path copy = pristine;
    copy += "-" + std::to_string(slot);
    if (std::find(folders_.begin(), folders_.end(), copy) == folders_.end()) folders_.push_back(copy);
    fs::remove_all(copy);
    fs::copy(pristine, copy, fs::copy_options::recursive);
    return copy;
  }

 private:
  std::map<int, fs::path> pristine_;
  std::vector<fs::path> folders_;
};

Companies& TheCompanies() {
  static Companies companies;
  return companies;
}

// The roll-up dialog (CA0410) as a user runs it, through the portal on a fresh copy of the company
// at `factor`: the portal's start-up, the form, the check and the full roll-up (bench/rollup.cas).
// Its seconds, or -1 with `fault` set when the portal failed or its version lacks items.
double Window(int factor, fs::path& copy, std::string& fault) {
  copy = TheCompanies().Copy(factor, 1);
  const fs::path out = copy / "portal.out";
  const std::string command = std::string("'") + MORVANE_PORTAL + "' --db '" + copy.string() +
                              "' --date " + kDate + " --script '" + MORVANE_ROLLUP_SCRIPT + "' > '" + out.string() +
                              "' 2>&1";
  auto start = Clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = Seconds(start);
  std::ifstream in(out);
  const std::string transcript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rc != 0 || transcript.find("\nitems\n" + std::to_string(Size(factor).items) + "\n") == std::string::npos) {
    fault = "the portal's roll-up (" + std::to_string(rc) + "):\n" + transcript.substr(0, 2000);
    return -1;
  }
  return seconds;
}

// The dialog through the portal against the hand-written roll-up alone: what a user waits for
// against the least the work can take. The portal's time ends with its process, its database
// closed; so does the reference's.
void BM_RollUpWindow(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  AgainstHand(
      state, Window, [factor] { return TheCompanies().Copy(factor, 2); },
      [](const fs::path&) { return std::string(); }, true);
}

BENCHMARK(BM_RollUpWindow)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::Smoke() ? 1 : 3);
#endif

}  // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv, "morvane_rollup_bench", Size, MORVANE_DB_DIR); }
