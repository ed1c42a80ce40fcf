// Runs the dialect's case files: each file is a script of T-SQL batches with the rows or the error
// each must give (see cases/README).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/error.h"
#include "test_executor.h"

namespace db::tsql::testing {
namespace {

namespace fs = std::filesystem;

fs::path CasesDir() { return fs::path(MORVANE_SOURCE_DIR) / "tests/platform/db/tsql/cases"; }

void AddTestProcedures(SqliteExecutor& ex) {
  // Gives back its arguments as one row: a way to see what "exec" passed.
  ex.AddProcedure("Sp_Echo", [](std::vector<std::pair<std::string, com::Variant>>& args) {
    StatementResult r;
    r.hasRows = true;
    std::vector<com::Variant> row;
    for (size_t i = 0; i < args.size(); ++i) {
      ColumnInfo c;
      c.name = args[i].first.empty() ? "arg" + std::to_string(i + 1) : args[i].first;
      r.rows.columns.push_back(c);
      row.push_back(args[i].second);
    }
    r.rows.rows.push_back(row);
    return r;
  });
  // Doubles its first argument into its second (an output argument).
  ex.AddProcedure("Sp_Double", [](std::vector<std::pair<std::string, com::Variant>>& args) {
    if (args.size() >= 2) args[1].second = com::Variant(args[0].second.ToDouble() * 2);
    return StatementResult{};
  });
  // Scalar functions of the database are SQLite functions of the connection.
  sqlite3_create_function(
      ex.Handle(), "caf_getcurperiod", 0, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 5); }, nullptr, nullptr);
  sqlite3_create_function(
      ex.Handle(), "CaF_IsFirstCal", 1, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        sqlite3_result_int(ctx, sqlite3_value_int(argv[0]) == 5 ? 1 : 0);
      },
      nullptr, nullptr);
}

std::string Render(const std::vector<StatementResult>& results) {
  std::string out;
  bool first = true;
  for (auto& r : results) {
    if (!r.hasRows) continue;
    if (!first) out += "~~\n";
    first = false;
    std::string header;
    for (size_t i = 0; i < r.rows.columns.size(); ++i) header += (i ? "\t" : "") + r.rows.columns[i].name;
    out += header + "\n";
    for (auto& row : r.rows.rows) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "\t" : "") + FormatValue(row[i]);
      out += line + "\n";
    }
  }
  return out;
}

struct Case {
  std::string kind;  // "statement", "query", "error"
  int line = 0;
  std::string sql;
  std::string expected;
};

std::vector<Case> ReadCases(const fs::path& file) {
  std::ifstream in(file);
  std::vector<Case> cases;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    Case c;
    c.line = number;
    c.kind = line.substr(0, line.find(' '));
    if (c.kind != "statement" && c.kind != "query" && c.kind != "error") {
      ADD_FAILURE() << file << ":" << number << ": unknown directive " << line;
      continue;
    }
    bool inExpected = false;
    while (std::getline(in, line)) {
      ++number;
      if (line.empty()) break;
      if (line == "----") {
        inExpected = true;
        continue;
      }
      (inExpected ? c.expected : c.sql) += line + "\n";
    }
    cases.push_back(c);
  }
  return cases;
}

class CaseFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseFile, GivesTheExpectedRowsAndErrors) {
  fs::path file = CasesDir() / GetParam();
  SqliteExecutor ex;
  AddTestProcedures(ex);
  Session session(ex);
  for (const Case& c : ReadCases(file)) {
    std::string where = file.filename().string() + ":" + std::to_string(c.line);
    std::vector<StatementResult> results;
    std::string error;
    try {
      results = session.Execute(c.sql);
    } catch (const com::Error& e) {
      error = std::to_string(e.Number()) + ": " + e.Description();
    }
    if (c.kind == "error") {
      std::string want = c.expected;
      while (!want.empty() && want.back() == '\n') want.pop_back();
      EXPECT_FALSE(error.empty()) << where << ": expected an error, got rows\n" << Render(results);
      EXPECT_NE(error.find(want), std::string::npos) << where << ": expected error containing\n  " << want
                                                     << "\ngot\n  " << error;
      continue;
    }
    if (!error.empty()) {
      ADD_FAILURE() << where << ": " << error;
      continue;
    }
    if (c.kind == "query") {
      EXPECT_EQ(c.expected, Render(results)) << where << "\n" << c.sql;
    }
  }
}

// Chains far longer than a case file holds: a 200,000-term sum of numbers and texts folds left to
// right; 5,000 OR'ed conditions parse; ten times the terms take about ten times as long, not a
// hundred (the time of the run is not stated: the machine may be busy, so the thread's own CPU time
// is compared, not the wall clock, which other processes stretch at random).
TEST(LongChains, RunOnSqliteInLinearTime) {
  SqliteExecutor ex;
  Session session(ex);
  auto sum = [](int terms) {
    std::string s = "select 1";
    for (int i = 1; i < terms; ++i) s += "+1";
    return s + " as n";
  };
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  auto seconds = [&](const std::string& sql, const char* want) {
    double started = cpu();
    auto results = session.Execute(sql);
    EXPECT_EQ(want, FormatValue(results.at(0).rows.rows.at(0).at(0))) << sql.substr(0, 40);
    return cpu() - started;
  };
  double small = seconds(sum(20000), "20000"), large = seconds(sum(200000), "200000");
  EXPECT_LT(large, 30 * std::max(small, 0.005));
  // '1' + '1' joins texts: "11"; each of the other 199,998 terms adds 1
  std::string mixed = "select '1'";
  for (int i = 1; i < 200000; ++i) mixed += i % 2 ? "+'1'" : "+1";
  seconds(mixed + " as n", "200009");
  session.Execute("create table t (k int)\ninsert into t values (4999), (5000)");
  std::string ors = "select count(*) as n from t where k = 0";
  for (int i = 1; i < 5000; ++i) ors += " or k = " + std::to_string(i);
  seconds(ors, "1");
}

std::vector<std::string> CaseFiles() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(CasesDir())) {
    if (e.path().extension() == ".test") names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Dialect, CaseFile, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(0, info.param.size() - 5);
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace db::tsql::testing
