// A generated month for the benchmarks of the costing procedures: a bill of materials ten levels
// deep over 5,000 items (2,000 bought, 3,000 made, each made item with four components, one of them
// from the level just below), its cost version 202601001, 20 cost centres with 5 expense items
// each, 2,000 production cost objects of January with their receipts and 50,000 issue lines, 100
// outsourced objects, purchases, opening stock and sales in inventory accounting.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Creates `folder` as a server folder without the demo company and fills its account database.
void GenerateMonth(const std::filesystem::path& folder, const std::filesystem::path& dbDir,
                   const MonthSize& size = MonthSize());

// A generated month kept pristine in a temporary folder, with a work copy each run starts from.
class GeneratedMonth {
 public:
  GeneratedMonth(const std::string& name, const std::filesystem::path& dbDir, const MonthSize& size);
  ~GeneratedMonth();
  GeneratedMonth(const GeneratedMonth&) = delete;
  GeneratedMonth& operator=(const GeneratedMonth&) = delete;
  // The work copy made again from the pristine month.
  void Fresh();
  const std::filesystem::path& Work() const { return work_; }

 private:
  std::filesystem::path pristine_, work_;
};

// The statements `run` made on the account database, as SQLite ran them with their values written
// in, without the procedure calls (traced before the statements of their bodies); without the
// transactions' own statements too when the replay runs in a transaction of its own.
std::vector<std::string> TraceStatements(const std::function<void()>& run, bool withoutTransactions);

// The account database of a server folder through the SQLite C API, with the collation and the
// dialect's runtime functions the module's SQL needs.
sqlite3* OpenAccount(const std::filesystem::path& folder);
// Runs each text (a text of several statements whole), reading every row; "" or the first failure.
std::string RunStatements(sqlite3* db, const std::vector<std::string>& statements);
// The benchmark's loop over the statements in one transaction on the account database of the
// folder `prepare` readies (untimed) before each iteration; false, with the state's error, when
// a statement failed.
bool ReplayInTransaction(benchmark::State& state, const std::vector<std::string>& statements,
                         const std::function<std::filesystem::path()>& prepare);

}  // namespace bench
