// A calculation is all or nothing: a run that fails at any of its stages, that finds a result out
// of range, or whose process is killed halfway, leaves the account database exactly as the run
// found it (the month's results, lines, findings, finished quantities and work tables alike).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "stdcost/calculation/clsstcost.h"

namespace {

using stdcost_test::StdCostDb;
using Hooked = stdcost_test::HookedStCost;

class AtomicTest : public StdCostDb {
 protected:
  // Every row of every table of the account database, read by a connection of its own (so only
  // what is committed), each value as text.
  std::vector<std::string> Everything() {
    db::Connection conn;
    conn.Open(server::ConnectionString(dir_, server::kAccountCatalog));
    std::vector<std::string> out;
    auto tables = conn.Run("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name",
                           {});
    for (const auto& t : tables.rows.rows) {
      const std::string name = t[0].ToString();
      auto rows = conn.Run("SELECT * FROM \"" + name + "\" ORDER BY rowid", {});
      for (const auto& row : rows.rows.rows) {
        std::string line = name;
        for (const auto& v : row) line += "|" + (v.IsNull() ? std::string("NULL") : v.ToString());
        out.push_back(line);
      }
    }
    return out;
  }
  // January calculated once; then its labour and a receipt changed, so that a second run would
  // write other figures than the first everywhere it gets to.
  void CalculatedOnceThenChanged() {
    Hooked first;
    first.CalStCost("202601001");
    first.UpdateCalStatus(true);
    Exec("update pl_CO_CcCostRate set fRlCost = fRlCost + 1000 where iPeriod = 1");
    Exec("update rdrecords set iQuantity = iQuantity - 1 where AutoID = (select min(l.AutoID) from rdrecords l "
         "join rdrecord h on h.ID = l.ID where h.bRdFlag = 1 and h.cVouchType = '10')");
  }
};

// A failure at each stage of the run: before it, at each procedure, at the engine's own statements
// and at the commit. The month stays as the first run left it; a run afterwards goes through.
TEST_F(AtomicTest, AFailureAtAnyStageLeavesTheDatabaseAsItWas) {
  struct Case {
    int option;         // the variance option (gICYFTMethod)
    const char* fault;  // the statement that fails
  } cases[] = {
      {0, "EXEC Sp_CO_ClearCalData"},
      {0, "EXEC Sp_CO_SumInventoryNum"},
      {0, "EXEC Sp_CO_CollectMabsw"},
      {0, "t2\\.cInvCode is null"},
      {0, "EXEC Sp_CO_CalFeeRealCost"},
      {0, "EXEC Sp_CO_HandleFeeRealCostWeicha"},
      {0, "EXEC Sp_Co_CalOmJustDif"},
      {0, "EXEC Sp_CO_CalMatDif"},
      {0, "EXEC Sp_CO_SumToCalResult"},
      {0, "EXEC Sp_CO_SaCostCal"},
      {0, "EXEC Sp_Co_CheckJcCostDif"},
      {0, "EXEC Sp_CO_GenSpDf"},
      {0, "AS \"iamo\" FROM \"pl_CO_CA_SPDf\""},  // the engine's range check of the pending lines
      {0, "^COMMIT"},
      {1, "EXEC Sp_CO_MoveInvDif"},
      {1, "EXEC Cap_CostBom"},
      {1, "EXEC Sp_CO_CalInStockDif"},
      {1, "EXEC Sp_CO_CalJCDifDetails"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TearDown();
    SetUp();
    ca::G().gICYFTMethod = static_cast<int16_t>(c.option);
    CalculatedOnceThenChanged();
    const auto before = Everything();
    db::AddFault(db::Fault(c.fault, 1, 50000, "stage failed"));
    Hooked run;
    com::ErrInfo e = com::Try([&] { run.CalStCost("202601001"); });
    EXPECT_EQ(db::PendingFaults(), 0);
    EXPECT_EQ(e.Number, 50000);
    EXPECT_EQ(Everything(), before);
    run.CalStCost("202601001");
    EXPECT_NE(Everything(), before);
  }
}

// Numbers no book can hold: an in-process quantity of 1e308 is no quantity and is refused before
// the run; 5e10 in process (a quantity within the bound), or an issue of 1e20, makes amounts beyond
// the largest. The run fails
// naming the first of them as the user knows it and keeps nothing.
TEST_F(AtomicTest, AResultOutOfRangeFailsTheRunNamingIt) {
  struct Case {
    const char* entry;
    const char* error;
  } cases[] = {
      {"update ca_enmop set iOnPdtAmo = 1e308 where iperiod = 1 and cPPID = '5'",
       "数量超出范围：生产订单 MO2026010002 第 1 行（产品 F001 减速机）的在产品数量为 1e+308，"},
      // Finite, but beyond the largest amount: 5e10 in process, at the reducer's material standard.
      {"update ca_enmop set iOnPdtAmo = 5e10 where iperiod = 1 and cPPID = '5'",
       "计算结果超出范围：生产订单 MO2026010002 第 1 行（产品 F001 减速机）的材料标准成本为 "},
      // An issue of 1e20 kilograms of steel: its price variance passes it before any other figure.
      {"update ca_mabsw set iQua = 1e20 where iPeriod = 1 and iRealCOID = 5 and cInvCode = 'S001'",
       "计算结果超出范围：生产订单 MO2026010002 第 1 行（产品 F001 减速机）的材料价差为 -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TearDown();
    SetUp();
    ca::G().gICYFTMethod = 0;
    CalculatedOnceThenChanged();
    Exec("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo) "
         "select 1, '5', 'MO2026010002-1', '06', 5, 95 where not exists (select 1 from ca_enmop where iperiod = 1 "
         "and cPPID = '5')");
    Exec(c.entry);
    const auto before = Everything();
    Hooked run;
    com::ErrInfo e = com::Try([&] { run.CalStCost("202601001"); });
    EXPECT_EQ(e.Number, 6);
    EXPECT_EQ(e.Description.rfind(c.error, 0), 0u) << e.Description;
    EXPECT_EQ(Everything(), before);
  }
}

// The killed run: the test program runs itself again as the calculation's process (the test
// below, disabled in a normal run), which kills itself at a progress point with the run's
// transaction open, as a user ending the program would. The next reader finds the first run's
// month.
TEST_F(AtomicTest, AKilledRunLeavesTheDatabaseAsItWas) {
  ca::G().gICYFTMethod = 0;
  CalculatedOnceThenChanged();
  const auto before = Everything();
  for (const char* at : {"1", "37", "99"}) {
    SCOPED_TRACE(at);
    const pid_t child = fork();
    if (child == 0) {
      setenv("MORVANE_KILLED_RUN_DIR", dir_.c_str(), 1);
      setenv("MORVANE_KILLED_RUN_AT", at, 1);
      execl("/proc/self/exe", "atomic-child", "--gtest_filter=AtomicChild.DISABLED_TheRunThatIsKilled",
            "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
      _exit(121);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed: exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Everything(), before);
  }
  // The month takes a new run.
  Hooked run;
  run.CalStCost("202601001");
  EXPECT_NE(Everything(), before);
}

TEST(AtomicChild, DISABLED_TheRunThatIsKilled) {
  const char* dir = std::getenv("MORVANE_KILLED_RUN_DIR");
  const char* at = std::getenv("MORVANE_KILLED_RUN_AT");
  if (!dir || !at) GTEST_SKIP() << "run by AtomicTest.AKilledRunLeavesTheDatabaseAsItWas";
  // The module's connection on the folder of the test that started this process, and the period
  // and decimals of the fixture's January.
  auto& g = ca::G();
  g.gConn = db::OpenConnection(server::ConnectionString(dir));
  stdcost_test::CalculateJanuary();
  g.gCalPrevPeriod = 0;
  g.gICYFTMethod = 0;
  const float point = static_cast<float>(std::atof(at));
  Hooked run;
  run.hook = [point](float value) {
    if (value == point) raise(SIGKILL);
  };
  run.CalStCost("202601001");
  _exit(3);  // the run ended without reaching its point
}

}  // namespace
