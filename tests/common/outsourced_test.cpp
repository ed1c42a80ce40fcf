/*
 * Checks the refresh of outsourced cost objects, the opening-posted question and three database
 * functions on the demo company. A refresh drops old work tables, then runs a stored procedure for
 * the login's period, so the tests look at the recorded procedure calls, the resulting rows and
 * the message boxes. The database functions are called straight through SQL after their source
 * rows are changed.
 */
#include <gtest/gtest.h>

#include "common/outsourced.h"
#include "common/texts.h"
#include "demodb.h"
#include "platform/db/diagnostics.h"
#include "platform/db/procedures.h"

using com::Variant;

namespace {

class OutsourcedTest : public catest::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    ca::G().gGLService = std::make_shared<catest::FakeGl>();
    // The call list outlives a test, so it is emptied for the counts below to cover this test
    // only.
    db::ClearProcedureCalls();
  }
  long Count(const std::string& sql) { return Scalar(sql).ToLong(); }
};

TEST_F(OutsourcedTest, RefreshRunsTheProcedureWithIsoDates) {
  // WW001 falls in the login period, March. WW002 is dated April and must not turn up among the
  // cost objects.
  Exec("insert into OM_MOMain (cCode, dDate, cVenCode, cDepCode) values ('WW001', '2026-03-10', '02', '05')");
  Exec("insert into OM_MODetails (MOID, ivouchrowno, cInvCode, iQuantity, cBomVer) "
       "select MOID, 1, 'A01', 5, '1' from OM_MOMain where cCode='WW001'");
  Exec("insert into OM_MOMain (cCode, dDate, cVenCode, cDepCode) values ('WW002', '2026-04-02', '02', '05')");
  Exec("insert into OM_MODetails (MOID, ivouchrowno, cInvCode, iQuantity) "
       "select MOID, 1, 'A02', 5 from OM_MOMain where cCode='WW002'");
  int16_t opt = 1;
  ca::RefreshOutsourcedCostObjects(opt);
  // The text after << is built only when the check fails, and then a first box exists.
  EXPECT_TRUE(texts->boxes.empty()) << texts->boxes[0].prompt;
  auto calls = db::ProcedureCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "CaP_RefreshCO_OM");
  ASSERT_EQ(calls[0].parameters.size(), 4u);
  // In order: the option passed in, the period, and its first and last day as ISO text.
  EXPECT_EQ(calls[0].parameters[0].second.ToLong(), 1);
  EXPECT_EQ(calls[0].parameters[1].second.ToLong(), 3);
  EXPECT_EQ(calls[0].parameters[2].second.ToString(), "2026-03-01");
  EXPECT_EQ(calls[0].parameters[3].second.ToString(), "2026-03-31");
  // The period's outsourced cost objects are the lines of the period's orders, then the lines of
  // earlier orders still open when it begins: the demo's 20 housings ordered on 27 January, none
  // received (February's were received in full, assembly's 40 closed on 20 February).
  const std::vector<std::string> objects{"WW001|1", "OM2026010003|1"};
  // Sorting by the id shows the order in which the objects were made.
  EXPECT_EQ(Rows("select cOmCode, iOmSubSN from pl_CO_OMCOReal where iPeriod=3 order by iRealCOID"), objects);
  // Again: nothing doubles.
  ca::RefreshOutsourcedCostObjects(opt);
  // Rows of the period are replaced by a second run, and they come out in the same order.
  EXPECT_EQ(Rows("select cOmCode, iOmSubSN from pl_CO_OMCOReal where iPeriod=3 order by iRealCOID"), objects);
}

// Dropping the work tables of an earlier run may only fail because they are not there.
TEST_F(OutsourcedTest, OtherFailureDroppingTheWorkTablesStopsBeforeTheProcedure) {
  // The 2 puts the fault on the second drop, so the refresh gets partway before it stops.
  db::AddFault(db::Fault("drop table", 2, db::kErrProvider, "disk I/O error"));
  int16_t opt = 1;
  ca::RefreshOutsourcedCostObjects(opt);
  // Cleared at once, so that no armed fault can reach a later statement.
  db::ClearFaults();
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_NE(texts->boxes[0].prompt.find("disk I/O error"), std::string::npos) << texts->boxes[0].prompt;
  EXPECT_TRUE(db::ProcedureCalls().empty());
}

// A failure shows one box under the function's title, in the login's words (nothing changed, what
// to do), the cause as its detail.
TEST_F(OutsourcedTest, ProcedureFailureShowsOneMessage) {
  login->month = 14;  // a period the calendar does not have
  int16_t opt = 2;
  ca::RefreshOutsourcedCostObjects(opt);
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].flags, ca::vbExclamation);
  EXPECT_EQ(texts->boxes[0].title, "<Norv.ca.menu.CA0115>");
  // rfind with position 0 tests the beginning of the text. The cause follows inside the
  // parentheses.
  EXPECT_EQ(texts->boxes[0].prompt.rfind("<Norv.ca.tekvar.common.refreshcofailed>(", 0), 0u) << texts->boxes[0].prompt;
  EXPECT_NE(texts->boxes[0].prompt.find("has no dates"), std::string::npos) << texts->boxes[0].prompt;

  texts->boxes.clear();
  // The month is valid again, so the next failure can only come from the dropped table.
  login->month = 3;
  Exec("drop table pl_CO_OMCOReal");
  ca::RefreshOutsourcedCostObjects(opt);
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_NE(texts->boxes[0].prompt.find("pl_CO_OMCOReal"), std::string::npos) << texts->boxes[0].prompt;
}

TEST_F(OutsourcedTest, IsMOOpeningPosted) {
  Exec("delete from pl_CO_InitPost");
  // No row, '0' and null all mean not posted; only '1' answers true.
  EXPECT_FALSE(ca::IsMOOpeningPosted(""));
  Exec("insert into pl_CO_InitPost (Item, isPosted) values ('MO', '0')");
  EXPECT_FALSE(ca::IsMOOpeningPosted(""));
  Exec("update pl_CO_InitPost set isPosted = null where Item = 'MO'");
  EXPECT_FALSE(ca::IsMOOpeningPosted(""));
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  EXPECT_TRUE(ca::IsMOOpeningPosted(""));
  EXPECT_TRUE(texts->boxes.empty());
  Exec("drop table pl_CO_InitPost");
  // A failed query answers false as well, but unlike the cases above it shows a box.
  EXPECT_FALSE(ca::IsMOOpeningPosted(""));
  ASSERT_EQ(texts->boxes.size(), 1u);
  // The failure by its key with the provider's description, under the module's title unpadded.
  EXPECT_EQ(texts->boxes[0].prompt.rfind("<Norv.ca.tekvar.common.postfailed>(", 0), 0u) << texts->boxes[0].prompt;
  // Longer than the key with empty parentheses, so some description is there. The provider's
  // wording is left open.
  EXPECT_GT(texts->boxes[0].prompt.size(), std::string("<Norv.ca.tekvar.common.postfailed>()").size());
  EXPECT_EQ(texts->boxes[0].title, "<Norv.ca.tekvar.frmabout.00935>");
  EXPECT_EQ(texts->boxes[0].flags, 64);
}

TEST_F(OutsourcedTest, IsFirstCalFunction) {
  // A period is a first calculation until an earlier period has bCalOk = 1. An unfinished row (0)
  // does not count.
  Exec("delete from pl_CO_CalOption");
  EXPECT_EQ(Scalar("select bfirst=dbo.CaF_IsFirstCal(3)").ToLong(), 1);
  Exec("insert into pl_CO_CalOption (iPeriod, sVersion, bCalOk) values (2, 'v1', 0)");
  EXPECT_EQ(Scalar("select bfirst=dbo.CaF_IsFirstCal(3)").ToLong(), 1);
  Exec("update pl_CO_CalOption set bCalOk = 1 where iPeriod = 2");
  EXPECT_EQ(Scalar("select bfirst=dbo.CaF_IsFirstCal(3)").ToLong(), 0);
  // Period 2's own finished row does not count for period 2, only for later ones.
  EXPECT_EQ(Scalar("select bfirst=dbo.CaF_IsFirstCal(2)").ToLong(), 1);
}

TEST_F(OutsourcedTest, CurrentPeriodAndFirstYearFunctions) {
  // With no period closed the current one is 1. After periods 1 and 2 are closed it is 3.
  Exec("update gl_mend set bflag_ca = 0");
  EXPECT_EQ(Scalar("select dbo.caf_getcurperiod() as p").ToLong(), 1);
  Exec("update gl_mend set bflag_ca = 1 where iperiod <= 2");
  EXPECT_EQ(Scalar("select p = dbo.caf_getcurperiod()").ToLong(), 3);
  // The function must also work inside a subquery, where it picks exactly one calendar row.
  EXPECT_EQ(Scalar("select count(*) as n from gl_mend where iperiod = (select dbo.caf_getcurperiod())").ToLong(), 1);
  EXPECT_EQ(Scalar("Select dbo.caf_IsFirstYear() as f").ToLong(), 1);  // the demo started in 2026
  Exec("update accinformation set cValue = '2025-01-01' where cSysID = 'CA' and cName = 'dCAStartDate'");
  EXPECT_EQ(Scalar("Select dbo.caf_IsFirstYear() as f").ToLong(), 0);
  // A null start date gives null, neither 0 nor 1, so callers have to expect a third answer.
  Exec("update accinformation set cValue = null where cSysID = 'CA' and cName = 'dCAStartDate'");
  EXPECT_TRUE(Scalar("Select dbo.caf_IsFirstYear() as f").IsNull());
}

}  // namespace
