// Re-opening the lines of reversed vouchers: what a copy carries, which reversals count, the
// "clear" lock, and the one transaction.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fixture.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "portal/handle.h"
#include "vouchers/common/dberror.h"
#include "vouchers/common/reopen.h"

namespace vouchers_test {
namespace {

using ca::ReopenResult;
using ca::ReversalFlags;

// Every column a copy keeps from its line (all but the key, the number, the period and the build
// state).
constexpr const char* kKept =
    "AutoId, cType, iamo, ccomments, cZwVoucherType, cborsjtid, cbordepid, cboriteid, cboriteclsid, "
    "cborcusid, cborvenid, cborperid, cledsjtid, cleddepid, clediteid, clediteclsid, cledcusid, cledvenid, "
    "cledperid, cPPid, cUsePPID, COVersion, cprocedureid, csevid, cAmoID, cDeptID, cRdCode, cBusDepCode, "
    "cInvCode, cSBVCode, iSBVSubSN, iJDFlag, iOrder, cVouchType, cVouchCode";
constexpr const char* kBuild = "cnum, iPeriod, bbuild, bdel, cuser, copernum, cbordepart, cleddepart, ddate";

class Reopen : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    // Only the vouchers below: the demo company's own reversed voucher is left out.
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    // Voucher V-1 (two lines, one of period 1 and one of period 5) and V'2 (one line) are built;
    // V-3 too, but its reversal is not posted.
    v1a_ = Built("V-1", "'A100'", 1, "结转销售成本差异", "'S-7', 2, 11, 'F001', '201', 'ZP', 'C1'");
    v1b_ = Built("V-1", "NULL", 5, "结转产品入库差异", "NULL, NULL, 12, NULL, '102', NULL, NULL");
    v2_ = Built("V'2", "'L9'", 2, "结转本期发生人工费用", "NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    v3_ = Built("V-3", "'B3'", 2, "结转存货更新差异", "NULL, NULL, NULL, 'M001', NULL, NULL, NULL");
    Reversal("V-1", "'demo'", "NULL");
    Reversal("V-1", "'demo'", "NULL");  // a second entry row of the same reversal
    Reversal("V'2", "'demo'", "2");
    Reversal("V-3", "NULL", "NULL");
    Reversal("V-1", "'demo'", "1");  // a deleted one counts never
  }

  long Built(const std::string& voucher, const std::string& cnum, int period, const std::string& kind,
             const std::string& origin) {
    return AddLine(
        "cnum, cType, iPeriod, iamo, ccomments, cZwVoucherType, cborsjtid, cbordepid, cledsjtid, cledperid, "
        "cPPid, cUsePPID, COVersion, cprocedureid, csevid, cAmoID, cSBVCode, iSBVSubSN, AutoId, cInvCode, "
        "cRdCode, cBusDepCode, cVouchCode, iJDFlag, iOrder, bbuild, bdel, cuser, copernum, cbordepart, "
        "cleddepart, ddate",
        cnum + ", N'" + kind + "', " + std::to_string(period) +
            ", 12.5, N'结转', '记', '6401', '05', '1405', 'P01', 3, 1, '202601', 'P0501', 'P0601', '03', " + origin +
            ", 1, 4, 1, 0, 'demo', N'" + Sql(voucher) + "', 'BA100', 'LA100', '2026-02-01'");
  }
  void Reversal(const std::string& voucher, const std::string& book, const std::string& flag) {
    Exec("insert into GL_accvouch (iperiod, csign, ino_id, cbook, iflag, coutsysname, coutsign, coutno_id, "
         "ioutperiod, md) values (2, '记', 9, " + book + ", " + flag + ", 'CA', N'冲销凭证', N'" + Sql(voucher) +
         "', 2, -12.5)");
  }
  static std::string Sql(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\'' ? "''" : std::string(1, c);
    return out;
  }
  std::vector<std::string> Table() { return Rows("select * from pl_CO_CA_SPDf order by ID"); }
  std::vector<std::string> Locks() { return Rows("select csource, cuser from CA_control order by csource"); }
  ReopenResult Run(ReversalFlags flags, const ca::StepRunner& run = {}) {
    ca::handle lock;
    return ca::ReopenReversedVoucherLines(lock, flags, run);
  }

  long v1a_ = 0, v1b_ = 0, v2_ = 0, v3_ = 0;
};

TEST_F(Reopen, CopiesCarryEveryColumnAndStartPending) {
  const auto keptBefore = Rows(std::string("select ") + kKept + " from pl_CO_CA_SPDf where copernum = 'V-1' order by ID");
  const long last = std::stol(Scalar("select max(ID) from pl_CO_CA_SPDf"));
  EXPECT_EQ(Run(ReversalFlags::Null), ReopenResult::Done);

  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'V-1'"), "0");
  EXPECT_EQ(Rows(std::string("select ") + kKept + " from pl_CO_CA_SPDf where ID > " + std::to_string(last) +
                 " order by ID"),
            keptBefore);
  // Period 1 rises to the login period 3, period 5 stays; the number is the old one's first
  // character and the copy's own key; no holder, voucher or ledger entries.
  const std::string a = std::to_string(last + 1), b = std::to_string(last + 2);
  EXPECT_EQ(Rows(std::string("select ") + kBuild + " from pl_CO_CA_SPDf where ID > " + std::to_string(last) +
                 " order by ID"),
            (std::vector<std::string>{"A" + a + "|3|False|False||NULL|NULL|NULL|NULL",
                                      b + "|5|False|False||NULL|NULL|NULL|NULL"}));
  // The other vouchers are left alone; the lock is given back.
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum in ('V''2', 'V-3')"), "2");
  EXPECT_TRUE(Locks().empty());

  // A second run finds the reversal again but nothing left to copy.
  const auto after = Table();
  EXPECT_EQ(Run(ReversalFlags::Null), ReopenResult::Done);
  EXPECT_EQ(Table(), after);
}

// No closed period is written: with the login period closed, the copies go to the current costing
// period (a later line keeps its own); with every period of the year closed, nothing moves.
TEST_F(Reopen, TheCopiesGoToAnOpenPeriod) {
  struct Case {
    int curPeriod;                    // the current costing period (the login period is 3)
    std::vector<std::string> copies;  // the periods of V-1's copies, once copied
  } cases[] = {
      {2, {"3", "5"}},
      {4, {"4", "5"}},
      {6, {"6", "6"}},
      {13, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curPeriod);
    TearDown();
    SetUp();
    const long last = std::stol(Scalar("select max(ID) from pl_CO_CA_SPDf"));
    ca::G().gCurPeriod = c.curPeriod;
    EXPECT_EQ(Run(ReversalFlags::Null), ReopenResult::Done);
    EXPECT_EQ(Rows("select iPeriod from pl_CO_CA_SPDf where ID > " + std::to_string(last) + " order by ID"), c.copies);
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'V-1'"), c.copies.empty() ? "2" : "0");
    EXPECT_TRUE(Locks().empty());
  }
}

TEST_F(Reopen, WhichReversalsCount) {
  struct Case {
    ReversalFlags flags;
    std::vector<std::string> left;  // vouchers whose built lines remain
    const char* reopened;           // pending lines made
  } cases[] = {
      {ReversalFlags::Null, {"V'2", "V-3"}, "2"},
      {ReversalFlags::NullOr2, {"V-3"}, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    TearDown();
    SetUp();
    EXPECT_EQ(Run(c.flags), ReopenResult::Done);
    EXPECT_EQ(Rows("select distinct copernum from pl_CO_CA_SPDf where bbuild = 1 order by copernum"), c.left);
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where bbuild = 0 and copernum is null"), c.reopened);
  }
}

TEST_F(Reopen, ARefusedLockSkipsTheStep) {
  for (const char* holder : {"clear", "create"}) {
    SCOPED_TRACE(holder);
    Exec(std::string("insert into CA_control (csource, cuser, ccomputer, cauth) values ('") + holder +
         "', 'other', 'PC9', '0')");
    const auto before = Table();
    EXPECT_EQ(Run(ReversalFlags::NullOr2), ReopenResult::LockRefused);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(Locks(), std::vector<std::string>{std::string(holder) + "|other"});
    Exec("delete from CA_control");
  }
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Reopen, AFailureInTheSecondCopyLeavesEverythingAsItWas) {
  const auto before = Table();
  // Not retried: the error reaches the caller after the roll-back.
  db::AddFault(db::Fault("insert into \"pl_CO_CA_SPDf\"", 2));
  EXPECT_THROW(Run(ReversalFlags::NullOr2), com::Error);
  EXPECT_EQ(Table(), before);
  EXPECT_TRUE(Locks().empty());

  // Given up by the caller's runner: the same.
  db::AddFault(db::Fault("insert into \"pl_CO_CA_SPDf\"", 2));
  int failures = 0;
  auto giveUp = [&](const std::function<void()>& step) {
    try {
      step();
      return true;
    } catch (const com::Error&) {
      ++failures;
      return false;
    }
  };
  EXPECT_EQ(Run(ReversalFlags::NullOr2, giveUp), ReopenResult::GivenUp);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(Table(), before);
  EXPECT_TRUE(Locks().empty());

  // Retried: the failed statement runs again and the run completes, each line copied once.
  db::AddFault(db::Fault("insert into \"pl_CO_CA_SPDf\"", 2));
  auto retry = [&](const std::function<void()>& step) {
    for (;;) {
      try {
        step();
        return true;
      } catch (const com::Error&) {
      }
    }
  };
  EXPECT_EQ(Run(ReversalFlags::NullOr2, retry), ReopenResult::Done);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum is null and bbuild = 0"), "3");
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf"), std::to_string(before.size()));
}

// Another session writes while the voucher windows re-open lines, as a second portal opening
// at the same moment does. Its write waits for the re-opening (which reads before it writes and
// must find its reads still true at its writes), and a re-opening that finds the other's write
// going on begins once that has ended: the runner's retry succeeds, nothing is retried for good.
TEST_F(Reopen, AnotherSessionsWriteNeitherSpoilsNorBlocksTheRetry) {
  auto other = db::OpenConnection(ConnectionString());
  other->SetBusyTimeout(20);
  auto& own = *ca::G().gSuiteDb->AdoConnection();
  own.SetBusyTimeout(20);
  auto otherWrites = [&] {
    try {
      other->Execute("update CA_cbsys set iStep = iStep");
      return true;
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), db::kErrRecordLocked);
      return false;
    }
  };

  // Between every two steps of the re-opening the other session tries to write: it is kept out.
  int steps = 0, othersWrote = 0;
  auto between = [&](const std::function<void()>& step) {
    step();
    ++steps;
    if (otherWrites()) ++othersWrote;
    return true;
  };
  EXPECT_EQ(Run(ReversalFlags::Null, between), ReopenResult::Done);
  EXPECT_GT(steps, 6);
  EXPECT_EQ(othersWrote, 2);  // before the transaction, and once it committed
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum is null and bbuild = 0"), "2");

  // The other session's transaction opens once the re-opening holds its "clear" lock, before its
  // transaction begins: the start is refused as the table in use, the handler pauses, the other
  // commits meanwhile, and the retry runs on.
  TearDown();
  SetUp();
  other = db::OpenConnection(ConnectionString());
  ca::G().gSuiteDb->AdoConnection()->SetBusyTimeout(20);
  int pauses = 0;
  ca::DbErrorHandler handler({[&](std::chrono::microseconds) {
                                ++pauses;
                                if (other->TransactionLevel() > 0) other->CommitTrans();
                              },
                              [] { return 0.0; }});
  bool first = true;
  auto run = [&](const std::function<void()>& step) {
    const bool ran = handler.RunStep(step, "T");
    if (std::exchange(first, false)) {
      other->BeginTrans();
      other->Execute("update CA_cbsys set iStep = iStep");
    }
    return ran;
  };
  EXPECT_EQ(Run(ReversalFlags::NullOr2, run), ReopenResult::Done);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(other->TransactionLevel(), 0);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum is null and bbuild = 0"), "3");
  EXPECT_TRUE(Locks().empty());
  EXPECT_TRUE(Boxes().empty());
}

// The demo company's reversed labour voucher of January comes back as two pending lines of the
// login period, numbered by their new keys.
using DemoCompany = Started;
TEST_F(DemoCompany, ItsReversedVoucherIsReopened) {
  ca::handle lock;
  EXPECT_EQ(ca::ReopenReversedVoucherLines(lock, ReversalFlags::Null), ReopenResult::Done);
  EXPECT_EQ(Rows("select case when cnum = '9' + convert(nvarchar(20), ID) then 1 else 0 end, cType, iPeriod, iamo, cledsjtid, cDeptID, "
                 "COVersion, bbuild, copernum from pl_CO_CA_SPDf order by ID"),
            (std::vector<std::string>{"1|结转本期发生人工费用|3|1200|500102|05|202601001|False|NULL",
                                      "1|结转本期发生人工费用|3|800|500102|06|202601001|False|NULL"}));
}

}  // namespace
}  // namespace vouchers_test
