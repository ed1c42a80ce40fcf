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
#include "support/query_plan.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/server/server.h"

namespace fs = std::filesystem;

namespace {

using support::GroupTables;
using support::Plan;
using support::PlanRow;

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
  std::set<std::string> tables = GroupTables(MORVANE_DB_DIR);
  ASSERT_TRUE(tables.count("rdrecords") && tables.count("pl_co_calresult"));
  auto conn = db::OpenConnection(server::ConnectionString(folder.dir));
  std::vector<std::string> faults;
  std::set<std::string> planned;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.errorNumber != 0 || !planned.insert(e.statement).second) return;
    std::string fault = support::PlanFault(Plan(conn->Handle(), e.statement), e.statement, tables);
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
