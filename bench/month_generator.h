// A generated month for the benchmarks of the costing procedures: a bill of materials ten levels
// deep over 5,000 items (2,000 bought, 3,000 made, each made item with four components, one of them
// from the level just below), its cost version 202601001, 20 cost centres with 5 expense items
// each, 2,000 production cost objects of January with their receipts and 50,000 issue lines, 100
// outsourced objects, purchases, opening stock and sales in inventory accounting; the ledger's
// accounts of the settings, the expense accounts kept by department, and the centres' departments.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "smoke_mode.h"

struct sqlite3;
namespace benchmark {
class State;
}

namespace bench {

struct MonthSize {
  int items = 5000;
  int boughtItems = 2000;
  int levels = 10;  // bought items are level 0
  int costObjects = 2000;
  int issueLines = 50000;
  int centres = 20;
  int outsourced = 100;
  int salesLines = 1000;
  // Also the inputs of the unit standard cost roll-up: the bills in force with their quantities
  // (a two-for-one quantity and a scrap rate among them), every tenth made item made by a
  // contractor for its "BAS" fee, the purchased items' "BAS" prices, and a routing of two steps
  // per made item on resources of the cost centres' work centres, with their labour and overhead
  // rates.
  bool rollUpInputs = false;
};

// The size the roll-up bench works on: ten levels of 500 items, the bought ones at the bottom,
// and a small month around them.
inline MonthSize RollUpSize() {
  MonthSize s;
  s.items = 5000;
  s.boughtItems = 500;
  s.levels = 10;
  s.costObjects = 100;
  s.issueLines = 400;
  s.outsourced = 10;
  s.salesLines = 10;
  s.rollUpInputs = true;
  return s;
}

// `s` with its items and objects (bought, made, production and outsourced objects, issue and sales
// lines) `factor` times as many; the levels and the cost centres stay.
MonthSize Times(MonthSize s, int factor);

// Ends the benchmark with `message` and marks the run failed: the bench's main then exits 1, so
// that a smoke run sees it.
void Fail(benchmark::State& state, const std::string& message);
bool Failed();

// Against the hand-written reference: the counters hand_ms, vs_hand (module / hand, both summed
// over the iterations) and, when the iterations also ran the module on the data at 1x
// (`moduleAt1Seconds` other than 0, taken in turn with the larger runs, so that both meet the same
// load), growth10 (the module's time over its time at 1x).
void CountAgainstHand(benchmark::State& state, double moduleSeconds, double handSeconds, double moduleAt1Seconds = 0);
// What `compare` finds between the account databases of two folders (each opened as the layer
// opens it); "" when they agree.
std::string CompareCopies(const std::filesystem::path& a, const std::filesystem::path& b,
                          const std::function<std::string(sqlite3*, sqlite3*)>& compare);
// MORVANE_BENCH_PROFILE=MS: the statements over MS milliseconds go to the error output while the
// module runs (a no-op without it). StopProfile ends it; with MORVANE_BENCH_PROFILE_TOTALS=N it
// then prints the N statements of the largest total time over all their runs (a statement run per
// level or per row as one), to compare the steps at two sizes.
void ProfileSlowStatements();
void StopProfile();

// A bench's main: "--company DIR [--times N] [--option NAME=VALUE]..." writes the generated month of
// `size(N)` as a company (see WriteCompany) with the module's options given, and ends; anything
// else runs the benchmarks. 1 when a run failed.
int Main(int argc, char** argv, const char* name, const std::function<MonthSize(int)>& size,
         const std::filesystem::path& dbDir);

// Creates `folder` as a server folder without the demo company and fills its account database.
void GenerateMonth(const std::filesystem::path& folder, const std::filesystem::path& dbDir,
                   const MonthSize& size = MonthSize());

// The generated month as a company that caportal opens: account set 001 of 2026 with the demo's
// logins and periods, the module started in January, its opening balances posted and inventory
// accounting's January closed, and the module's `options` (its accinformation rows by name, e.g.
// ICYFTMethod = 1) set; for timing the roll-up (CA0410) and the calculation (CA0411) through their
// menu codes (bench/calculation.cas).
void WriteCompany(const std::filesystem::path& folder, const std::filesystem::path& dbDir,
                  const MonthSize& size = MonthSize(), const std::map<std::string, std::string>& options = {});

// A generated month kept pristine in a temporary folder, with a work copy each run starts from.
class GeneratedMonth {
 public:
  // `company`: the month written as a company that the module starts on (WriteCompany).
  GeneratedMonth(const std::string& name, const std::filesystem::path& dbDir, const MonthSize& size,
                 bool company = false);
  ~GeneratedMonth();
  GeneratedMonth(const GeneratedMonth&) = delete;
  GeneratedMonth& operator=(const GeneratedMonth&) = delete;
  // The work copy made again from the pristine month.
  void Fresh();
  const std::filesystem::path& Work() const { return work_; }
  // Another work copy, `slot` (1, 2, ...), made again from the pristine month: for a second run on
  // the same data beside the first.
  std::filesystem::path FreshCopy(int slot);

 private:
  std::filesystem::path pristine_, work_;
  std::vector<std::filesystem::path> copies_;
};

// The generated month `name`-`factor` of `size(factor)` (as a company when `company`), made once
// per process and kept.
GeneratedMonth& Generated(const std::string& name, int factor, const std::function<MonthSize(int)>& size,
                          const std::filesystem::path& dbDir, bool company = false);

// The statements `run` made on the account database, as SQLite ran them with their values written
// in, without the procedure calls (traced before the statements of their bodies); without the
// transactions' own statements too when the replay runs in a transaction of its own.
std::vector<std::string> TraceStatements(const std::function<void()>& run, bool withoutTransactions);

// The account database of a server folder as the data layer opens it (reference_db.h), with the
// dialect's runtime functions; null on failure.
sqlite3* OpenLikeTheLayer(const std::filesystem::path& folder);
// Runs each text (a text of several statements whole), reading every row; a statement that fails
// stops the bench (Check, reference_db.h).
void RunStatements(sqlite3* db, const std::vector<std::string>& statements);

}  // namespace bench
