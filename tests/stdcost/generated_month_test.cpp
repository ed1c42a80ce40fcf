// The roll-up and the monthly calculation, without and with the variances allocated by level, on a
// generated month (the benches' generator, small) against the same work written by hand as
// set-based SQL: the same unit costs, the same results. And the material of the cost objects as the
// statement gathered it before its joins were ordered, and the plans of the allocation's statements.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../bench/hand_costing.h"
#include "../../bench/month_generator.h"
#include "core/globals.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/server/server.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/versions/clsunitstcost.h"
#include "vouchers/common/kinds.h"
#include "support/query_plan.h"

namespace {

namespace fs = std::filesystem;

bench::MonthSize Small() {
  bench::MonthSize s;
  s.items = 400;
  s.boughtItems = 60;
  s.costObjects = 80;
  s.issueLines = 960;
  s.outsourced = 12;
  s.salesLines = 20;
  s.rollUpInputs = true;
  return s;
}

bench::GeneratedMonth& Month() {
  static bench::GeneratedMonth month("generated-month-test", MORVANE_DB_DIR, Small());
  return month;
}

class GeneratedMonthTest : public ::testing::Test {
 protected:
  void TearDown() override { ca::ResetGlobals(); }

  static void Open(const fs::path& folder) {
    ca::ResetGlobals();
    auto& g = ca::G();
    g.gConn = db::OpenConnection(server::ConnectionString(folder));
    g.gMoneyDec = 2;
    g.gPriceDec = "4";
    g.gQuanDec = 2;
    g.gRateDec = 4;
    g.gCalPeriod = 1;
    g.gCalPrevPeriod = 0;
    g.gCalBeginDate = com::DateSerial(2026, 1, 1);
    g.gCalEndDate = com::DateSerial(2026, 1, 31);
    g.gICYFTMethod = 0;
  }

  // Both copies' databases for a comparison.
  static std::string Compare(const fs::path& a, const fs::path& b,
                             std::string (*same)(sqlite3*, sqlite3*, const std::string&), const std::string& version) {
    sqlite3* x = bench::OpenLikeTheLayer(a);
    sqlite3* y = bench::OpenLikeTheLayer(b);
    std::string out = x && y ? same(x, y, version) : "cannot open";
    sqlite3_close(x);
    sqlite3_close(y);
    return out;
  }
};

TEST_F(GeneratedMonthTest, RollUpGivesTheHandWrittenUnitCosts) {
  const fs::path module = Month().FreshCopy(1), hand = Month().FreshCopy(2);
  Open(module);
  db::Connection& conn = *ca::G().gConn;
  std::vector<std::string> sums;
  db::SetTrace([&](const db::TraceEvent& e) {
    const bool perParent = e.statement.find("WHERE c.ParentId") != std::string::npos ||
                           e.statement.find("FROM rollup_own o") != std::string::npos;
    if (e.statement.rfind("UPDATE rollup_parent SET", 0) == 0 && perParent && sums.size() < 3) sums.push_back(e.expanded);
  });
  bool ok = true;
  db::InTransaction(conn, [&] {
    conn.Execute("exec Sp_CO_SiUnitStCostCalBefore N'202602001', N'2026-02-26', 0");
    const long top = conn.Run("SELECT max(llc) FROM pl_co_temp_ParentToCal", {}).rows.rows.at(0).at(0).ToLong();
    std::string scratch = "########";
    for (long llc = top; ok && llc >= 0; --llc)
      ok = ca::UnitStCost().CalUnitStCost("202602001", "t", "2026-02-26", scratch, "1", static_cast<int16_t>(llc), false);
    conn.Execute("exec Sp_CO_SiUnitStCostCalAfter N'202602001', N't', N'2026-02-26', N'1', 0");
  });
  db::SetTrace({});
  ASSERT_TRUE(ok);
  // Each parent's sums find its own rows of the work tables by key, never by reading them whole.
  ASSERT_EQ(sums.size(), 3u);
  for (const auto& sql : sums) {
    std::string plan;
    for (const auto& row : conn.Run("EXPLAIN QUERY PLAN " + sql, {}).rows.rows) plan += row.back().ToString() + "\n";
    EXPECT_EQ(plan.find("SCAN c"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN o"), std::string::npos) << plan;
  }
  ca::ResetGlobals();
  sqlite3* db = bench::OpenLikeTheLayer(hand);
  ASSERT_EQ(bench::HandRollUp(db, "202602001", "t", "2026-02-26", 4), "");
  sqlite3_close(db);
  EXPECT_EQ(Compare(module, hand, bench::SameVersion, "202602001"), "");
}

TEST_F(GeneratedMonthTest, CalculationGivesTheHandWrittenResults) {
  const fs::path module = Month().FreshCopy(1), hand = Month().FreshCopy(2);
  Open(module);
  std::string gather;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.statement.rfind("INSERT INTO pl_co_temp_usemat (iVouchType, iRealCoId, cInvCode, fBaseQty", 0) == 0)
      gather = e.expanded;
  });
  ca::clsStCost().CalStCost("202601001");
  db::SetTrace({});
  // Every centre the month's pending voucher lines are charged to has its ledger department, as the
  // generation asks before it makes a voucher: the month can be vouched as it is.
  std::vector<std::string> unmapped;
  for (auto rs = ca::G().gConn->Execute(
           "select distinct dbo.CaF_LineCostCenter(cDeptID, cUsePPID, cPPid) from pl_CO_CA_SPDf where iPeriod = 1 "
           "and dbo.CaF_LineCostCenter(cDeptID, cUsePPID, cPPid) is not null and " +
           ca::LineDepartmentSql("cDeptID", "cUsePPID", "cPPid") + " is null");
       !rs->Eof(); rs->MoveNext())
    unmapped.push_back(rs->Fields(0L).Value().ToString());
  EXPECT_EQ(unmapped, std::vector<std::string>{});
  EXPECT_GT(ca::G().gConn->Execute("select count(*) from pl_CO_CA_SPDf where iPeriod = 1")->Fields(0L).Value().ToLong(),
            0);
  // Whatever the statistics, the objects of the work table are read first and their bills' parts
  // found by key: no plan that reads the parts or the bills whole.
  ASSERT_FALSE(gather.empty());
  std::string plan;
  for (const auto& row : ca::G().gConn->Run("EXPLAIN QUERY PLAN " + gather, {}).rows.rows)
    plan += row.back().ToString() + "\n";
  EXPECT_EQ(plan.find("SCAN pt"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN o"), std::string::npos) << plan;
  EXPECT_LT(plan.find("SCAN t"), plan.find("SEARCH o")) << plan;
  // The material of the objects as the statement gathered it with the items scanned first.
  auto old = ca::G().gConn->Run(
      "SELECT count(*), sum(a.q), sum(a.aq), sum(a.am), sum(abs(a.q - u.fBaseQty) + abs(a.aq - u.fActQua) "
      " + abs(a.am - u.fActMoney)) FROM (SELECT iVouchType, iRealCoId, cInvCode, sum(q) AS q, sum(aq) AS aq, sum(am) AS am "
      "FROM (SELECT t.iVouchType, t.iRealCoId, pt.InvCode AS cInvCode, ifnull(o.BaseQty, 0) AS q, 0 AS aq, 0 AS am "
      " FROM pl_co_temp_maincoreal t JOIN pl_CO_bom_opcomponent o ON o.bomid = t.iCoBomId AND o.COVersion = '202601001' "
      " AND ifnull(o.ByproductFlag, 0) = 0 JOIN bas_part pt ON pt.PartId = o.ComponentId WHERE t.bCurLevel = 1 "
      " UNION ALL SELECT m.iVouchType, m.iRealCoId, m.cInvCode, 0, m.fQua, m.fMoney FROM pl_co_temp_mabsw m "
      " JOIN pl_co_temp_maincoreal t ON t.iVouchType = m.iVouchType AND t.iRealCoId = m.iRealCoId WHERE t.bCurLevel = 1"
      ") GROUP BY iVouchType, iRealCoId, cInvCode) a JOIN pl_co_temp_usemat u ON u.iVouchType = a.iVouchType "
      " AND u.iRealCoId = a.iRealCoId AND u.cInvCode = a.cInvCode", {}).rows.rows.at(0);
  const long rows = ca::G().gConn->Run("SELECT count(*) FROM pl_co_temp_usemat", {}).rows.rows.at(0).at(0).ToLong();
  EXPECT_EQ(old[0].ToLong(), rows);
  EXPECT_GT(rows, 4 * 80);
  EXPECT_NEAR(old[4].ToDouble(), 0, 1e-6);
  ca::ResetGlobals();

  sqlite3* db = bench::OpenLikeTheLayer(hand);
  ASSERT_EQ(bench::HandCalculation(db, "202601001"), "");
  sqlite3_close(db);
  EXPECT_EQ(Compare(module, hand, [](sqlite3* a, sqlite3* b, const std::string&) { return bench::SameResults(a, b); }, ""),
            "");
}

// The variances allocated by level (option ICYFTMethod 1): ten levels of bills, purchases with a
// price variance, issues to production and elsewhere, sales. Every statement that works on the
// inventory variances or their work rows reaches the rows of an item through an index (no whole
// work table read per item, no index built for the run), and the results are the hand-written ones:
// the objects' material price variances with their components' rates, the items' variances
// received, issued and kept, per warehouse too, and their voucher lines.
TEST_F(GeneratedMonthTest, CalculationAllocatingByLevelUsesIndexesAndGivesTheHandWrittenResults) {
  const fs::path module = Month().FreshCopy(1), hand = Month().FreshCopy(2);
  Open(module);
  ca::G().gICYFTMethod = 1;
  // The allocation's statements: those on the variances and their work rows (the sales lines'
  // shares, not their cost at standard, which both options write).
  std::set<std::string> statements;
  db::SetTrace([&](const db::TraceEvent& e) {
    for (const char* table : {"pl_co_invdif", "ca_costbom_inv", "costbom_edge", "pl_co_temp_issuedif", "UPDATE pl_co_temp_sacost"})
      if (e.errorNumber == 0 && e.statement.find(table) != std::string::npos) statements.insert(e.statement);
  });
  ca::clsStCost().CalStCost("202601001");
  db::SetTrace({});
  const auto tables = support::GroupTables(MORVANE_DB_DIR);
  ASSERT_TRUE(tables.count("pl_co_temp_usemat") && tables.count("pl_co_temp_maincoreal"));
  EXPECT_GT(statements.size(), 20u);
  for (const auto& sql : statements) {
    EXPECT_EQ(support::PlanFault(support::Plan(ca::G().gConn->Handle(), sql), sql, tables), "") << sql;
  }
  // The month carries variances up the levels: made items above the lowest receive some, and
  // some consumers' price variances take a rate.
  auto figure = [&](const std::string& sql) { return ca::G().gConn->Run(sql, {}).rows.rows.at(0).at(0).ToDouble(); };
  EXPECT_GT(figure("SELECT count(*) FROM pl_co_invdif d JOIN ca_costbom_inv c ON c.cInvCode = d.cInvCode "
                   "WHERE d.iPeriod = 1 AND c.iLevel >= 2 AND d.fInDif <> 0 AND d.fRate <> 0"), 10);
  EXPECT_GT(figure("SELECT max(iLevel) FROM ca_costbom_inv"), 5);
  EXPECT_GT(figure("SELECT count(*) FROM pl_co_invdif WHERE iPeriod = 1 AND fUseDif <> 0"), 10);
  EXPECT_GT(figure("SELECT count(*) FROM pl_co_invdif_details WHERE iPeriod = 1 AND fCloseDif <> 0"), 10);
  ca::ResetGlobals();

  sqlite3* db = bench::OpenLikeTheLayer(hand);
  ASSERT_EQ(bench::HandCalculation(db, "202601001", true), "");
  sqlite3_close(db);
  EXPECT_EQ(Compare(module, hand, [](sqlite3* a, sqlite3* b, const std::string&) { return bench::SameResults(a, b); }, ""),
            "");
}

}  // namespace
