// The module's queries reach their rows through indexes. Every SQLite statement that the corpus of
// the module's SQL texts runs on the demo company is planned again with EXPLAIN QUERY PLAN: no plan
// may build an automatic index (a key the schema should index), and no inner loop of a join or
// correlated subquery may scan a whole table of the inventory, production or costing groups.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "corpus.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/server/server.h"

namespace fs = std::filesystem;

namespace {

// Tables declared by the schema files of the inventory/production and costing groups.
std::set<std::string> GroupTables() {
  std::set<std::string> tables;
  std::regex create(R"(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?\[?(\w+))", std::regex::icase);
  for (const char* file : {"40_suite_inventory.sql", "60_module_costing.sql"}) {
    std::ifstream in(fs::path(MORVANE_DB_DIR) / "schema/account" / file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, create)) tables.insert(com::AsciiLower(m[1].str()));
  }
  return tables;
}

struct PlanRow {
  int id = 0;
  int parent = 0;
  std::string detail;
};

std::vector<PlanRow> Plan(sqlite3* db, const std::string& sql) {
  std::vector<PlanRow> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) return rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const char* d = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
    rows.push_back({sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1), d ? d : ""});
  }
  sqlite3_finalize(stmt);
  return rows;
}

// The base table a plan's name stands for: itself, or the table the statement gives that alias.
std::string TableOf(const std::string& name, const std::string& sql, const std::set<std::string>& tables) {
  std::string low = com::AsciiLower(name);
  if (tables.count(low)) return low;
  std::regex alias(R"(["\[]?(\w+)["\]]?\s+(?:AS\s+)?["\[]?)" + low + R"(["\]]?(?=[\s,)]|$))", std::regex::icase);
  for (auto it = std::sregex_iterator(sql.begin(), sql.end(), alias); it != std::sregex_iterator(); ++it) {
    std::string t = com::AsciiLower((*it)[1].str());
    if (tables.count(t)) return t;
  }
  return "";
}

// What is wrong with a plan, "" when nothing.
std::string Fault(const std::vector<PlanRow>& plan, const std::string& sql, const std::set<std::string>& tables) {
  std::map<int, const PlanRow*> byId;
  for (const auto& r : plan) byId[r.id] = &r;
  auto correlated = [&](const PlanRow& r) {
    for (int p = r.parent; byId.count(p); p = byId[p]->parent)
      if (byId[p]->detail.rfind("CORRELATED", 0) == 0) return true;
    return false;
  };
  std::map<int, int> loopsSeen;  // parent -> loops before this one
  for (const auto& r : plan) {
    if (r.detail.find("AUTOMATIC") != std::string::npos) return r.detail;
    bool scan = r.detail.rfind("SCAN ", 0) == 0;
    bool loop = scan || r.detail.rfind("SEARCH ", 0) == 0;
    if (!loop) continue;
    bool inner = loopsSeen[r.parent]++ > 0 || correlated(r);
    if (!scan || !inner) continue;
    std::string name = r.detail.substr(5, r.detail.find(' ', 5) == std::string::npos ? std::string::npos : r.detail.find(' ', 5) - 5);
    std::string table = TableOf(name, sql, tables);
    if (!table.empty()) return r.detail + " (" + table + ", an inner loop)";
  }
  return "";
}

struct ServerFolder {
  fs::path dir;
  ServerFolder() {
    dir = fs::temp_directory_path() / ("morvane-plan-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    server::ServerOptions options;
    options.dbDir = MORVANE_DB_DIR;
    server::CreateServerFolder(dir, options);
  }
  ~ServerFolder() { fs::remove_all(dir); }
};

TEST(IndexPlan, TheModuleTextsNeedNoAutomaticIndexAndNoInnerScan) {
  ServerFolder folder;
  std::set<std::string> tables = GroupTables();
  ASSERT_TRUE(tables.count("rdrecords") && tables.count("pl_co_calresult"));
  auto conn = db::OpenConnection(server::ConnectionString(folder.dir));
  std::vector<std::string> faults;
  std::set<std::string> planned;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.errorNumber != 0 || !planned.insert(e.statement).second) return;
    std::string fault = Fault(Plan(conn->Handle(), e.statement), e.statement, tables);
    if (!fault.empty()) faults.push_back(fault + "\n  " + e.statement);
  });
  size_t ran = 0;
  for (const auto& entry : db::tsql::testing::ReadCorpus()) {
    if (entry.translateOnly) continue;
    try {
      conn->ExecuteBatch(entry.text);
    } catch (const com::Error&) {
      // the corpus test holds the texts to their results; here only their plans count
    }
    ++ran;
  }
  db::SetTrace(nullptr);
  EXPECT_GT(ran, 100u);
  EXPECT_GT(planned.size(), 100u);
  for (const auto& f : faults) ADD_FAILURE() << f;
}

// The keys the module looks rows up by, one lookup each: the plan searches by an index.
TEST(IndexPlan, KeyedLookupsSearchAnIndex) {
  ServerFolder folder;
  auto conn = db::OpenConnection(server::ConnectionString(folder.dir));
  const char* cases[] = {
      "SELECT * FROM rdrecords WHERE ID = 1",
      "SELECT * FROM rdrecords WHERE cmocode = 'MO1'",
      "SELECT * FROM rdrecord WHERE cCode = 'R1'",
      "SELECT * FROM pl_co_bom_parent WHERE ParentId = 1 AND CoVersion = 1",
      "SELECT * FROM ca_costbom_inv WHERE cInvCode = 'A'",
      "SELECT * FROM pl_co_calresult WHERE iPeriod = 1 AND iRealCOID = 1",
  };
  for (const char* sql : cases) {
    std::vector<PlanRow> plan = Plan(conn->Handle(), sql);
    ASSERT_FALSE(plan.empty()) << sql << ": " << sqlite3_errmsg(conn->Handle());
    EXPECT_EQ(plan[0].detail.rfind("SEARCH ", 0), 0u) << sql << ": " << plan[0].detail;
  }
}

}  // namespace

// The calculation reads the period's documents through the headers' indexes of day and month: the
// receipts up to the last date, the receipt types of the month. Reading each cost object's lines
// of every date, or every header, grows with the whole year's documents.
TEST(IndexPlan, TheCalculationReadsThePeriodsDocuments) {
  ServerFolder folder;
  auto conn = db::OpenConnection(server::ConnectionString(folder.dir));
  std::vector<std::string> statements;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.errorNumber == 0 && e.statement.find("rdrecord") != std::string::npos) statements.push_back(e.statement);
  });
  conn->ExecuteBatch(
      "insert into pl_CO_CalOption (iPeriod, sVersion, bCalOk) values (1, '202601001', NULL)\n"
      "exec Sp_CO_CalPrepare @iPeriod = 1, @dMinDate = '2026-01-01', @dMaxDate = '2026-01-31', "
      "@COVersion = '202601001'\n"
      "exec Sp_CO_GetInStockRdCode");
  db::SetTrace(nullptr);
  ASSERT_EQ(statements.size(), 2u);
  const std::pair<const char*, std::vector<std::string>> expected[] = {
      {"Sp_CO_CalPrepare", {"SEARCH h USING COVERING INDEX rdrecord_receipt_day (<expr><?)"}},
      {"Sp_CO_GetInStockRdCode", {"SEARCH h USING COVERING INDEX rdrecord_receipt_month (<expr>=?)"}},
  };
  for (size_t i = 0; i < statements.size(); ++i) {
    std::string plan;
    for (const auto& row : Plan(conn->Handle(), statements[i])) plan += row.detail + "\n";
    for (const auto& step : expected[i].second)
      EXPECT_NE(plan.find(step), std::string::npos) << expected[i].first << ": " << step << "\n" << plan;
    for (const char* avoided : {"rdrecords_order_line", "rdrecords_outsourcing_line", "SCAN h\n"})
      EXPECT_EQ(plan.find(avoided), std::string::npos) << expected[i].first << ": " << avoided << "\n" << plan;
  }
}
