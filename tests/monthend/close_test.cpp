// The month close on the wizard's last step: the production orders carried, CA_cbsys and gl_mend
// set in one transaction, the login's notice and gCurPeriod after the commit.
#include <string>
#include <vector>

#include "fixture.h"
#include "monthend/monthstate.h"
#include "platform/db/diagnostics.h"

namespace monthend_test {
namespace {

class Close : public MonthEnd {
 public:
  void SetUp() override {
    MonthEnd::SetUp();
    Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
    Exec("delete from ca_pronb");
    // cPPid names the case; the login year is 2026, the month closed January, the login period 3.
    Exec("insert into ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark, icompperiod, "
         "iEndYear) values "
         "('reaches', 'B', 2026, 1, 100, 40, 60, 0, NULL, NULL), "
         "('stays open', 'B', 2026, 1, 100, 40, 50, 0, NULL, NULL), "
         "('later month', 'B', 2026, 2, 100, 40, 60, 0, NULL, NULL), "
         "('earlier year', 'B', 2025, 11, 10, 0, 12, 0, NULL, NULL), "
         "('complete', 'B', 2026, 1, 100, 100, 5, 1, 1, 2026)");
  }
  std::vector<std::string> Orders() {
    return Rows("select cPPid, ihisqua, icurqua, bcompmark, isnull(icompperiod, 0), isnull(iEndYear, 0) from ca_pronb "
                "order by cPPid");
  }
};

TEST_F(Close, ClosesJanuaryAndCarriesTheOrders) {
  auto f = AtTheClose();
  f->Command3.Click();
  EXPECT_FALSE(f->Loaded());
  // The close says that the month is closed, and nothing else.
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], ca::GetText("Norv.ca.tekvar.frmchout.closed", com::Variant::Integer(1)));
  EXPECT_NE(prompts[0].find('1'), std::string::npos);
  EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
  EXPECT_EQ(Orders(), (std::vector<std::string>{
                          "complete|100|5|True|1|2026",     // never touched
                          "earlier year|12|0|True|3|2026",  // whatever its month
                          "later month|40|60|False|0|0",    // not yet
                          "reaches|100|0|True|3|2026",      // completed in the login period
                          "stays open|90|0|False|0|0",
                      }));
  EXPECT_EQ(Rows("select iStep, icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{"0|1|1"});
  EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1"), std::vector<std::string>{"1"});
  EXPECT_EQ(ca::G().gCurPeriod, 2);
  EXPECT_EQ(Rows("select iModiPeriod from kitosystem..ua_account_sub where cSub_Id = 'CA'"),
            std::vector<std::string>{"1"});
  // The next opening offers February.
  auto next = Open();
  EXPECT_EQ(next->gCloseMonth, 2);
}

// A failure anywhere in the close leaves the month open and every table as it was; the step stays
// and a second click closes the month once.
TEST_F(Close, AFailureRollsTheWholeCloseBack) {
  for (const char* pattern : {"^update\\b.*gl_mend", "^COMMIT", "^update\\b.*CA_cbsys"}) {
    SCOPED_TRACE(pattern);
    auto f = AtTheClose();
    const auto before = Tables();
    const auto notices = Rows("select * from kitosystem..ua_account_sub");
    db::AddFault(db::Fault(pattern, 1));
    f->Command3.Click();
    EXPECT_EQ(db::PendingFaults(), 0);
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].rfind("Injected fault", 0), 0u);
    EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
    EXPECT_EQ(Tables(), before);
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(f->gStep, 6);
    EXPECT_EQ(ca::G().gCurPeriod, 1);
    EXPECT_EQ(Rows("select * from kitosystem..ua_account_sub"), notices);
    f->Command3.Click();
    EXPECT_FALSE(f->Loaded());
    EXPECT_EQ(Rows("select cPPid, ihisqua from ca_pronb where cPPid = 'stays open'"),
              std::vector<std::string>{"stays open|90"});
    EXPECT_EQ(ca::G().gCurPeriod, 2);
    TearDown();
    SetUp();
    seen_ = 0;
  }
}

// The row gone after the check: the close says what changed, what is missing and what to do, and
// writes nothing.
TEST_F(Close, AMonthWithoutItsLedgerRowStaysOpen) {
  auto f = AtTheClose();
  Exec("delete from gl_mend where iperiod = 1");
  const auto before = Tables();
  f->Command3.Click();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"系统检查之后 1 月的情况已改变：总账的月末结账表（gl_mend）中没有第 1 期的记录，"
                                                "成本的结账标志无处记录，本月没有结账。请先在总账中补齐本年度的会计期间，再结账。"
                                                "本次结账没有执行，没有写入任何数据。请处理后回到系统检查重新检查，再结账。"});
  EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
  EXPECT_EQ(Tables(), before);
  EXPECT_TRUE(f->Loaded());
}

TEST_F(Close, TheOrdersStatementSelectsByYearAndMonth) {
  EXPECT_EQ(ca::CarryOrdersSql(2026, 3, 5).substr(ca::CarryOrdersSql(2026, 3, 5).rfind(" where ")),
            " where bcompmark = 0 and ((iyear<2026) or (iyear=2026 and iproductmonth<=3))");
  // Closing March while logged in to period 5: completed orders take period 5.
  Exec("update ca_pronb set iproductmonth = 3 where cPPid = 'later month'");
  Exec(ca::CarryOrdersSql(2026, 3, 5));
  EXPECT_EQ(Rows("select cPPid, icompperiod from ca_pronb where cPPid in ('reaches', 'later month') order by cPPid"),
            (std::vector<std::string>{"later month|5", "reaches|5"}));
}

}  // namespace
}  // namespace monthend_test
