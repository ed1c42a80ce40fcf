#include <gtest/gtest.h>

#include "common/periods.h"
#include "demodb.h"

using com::Variant;

namespace {

class PeriodsTest : public catest::DemoDb {
 protected:
  void ExecSys(const std::string& sql) { ca::G().gSuiteDb->Execute(sql); }
};

TEST_F(PeriodsTest, GetPeriodDate) {
  EXPECT_EQ(ca::GetPeriodDate(Variant(1), true), "2026-01-01");
  EXPECT_EQ(ca::GetPeriodDate(Variant(2), false), "2026-02-28");
  EXPECT_EQ(ca::GetPeriodDate(Variant("12"), false), "2026-12-31");
  // Period 13 is the day after period 12, for the first and the last day alike.
  EXPECT_EQ(ca::GetPeriodDate(Variant(13), true), "2027-01-01");
  EXPECT_EQ(ca::GetPeriodDate(Variant(13), false), "2027-01-01");
  // A period without a row fails to the caller.
  login->accountId = "999";
  EXPECT_THROW(ca::GetPeriodDate(Variant(3), true), com::Error);
  EXPECT_EQ(ca::GetPeriodDate(Variant(13), true), "");
  // An account id holding a quote is quoted, not pasted into the statement.
  login->accountId = "0'01";
  EXPECT_THROW(ca::GetPeriodDate(Variant(3), true), com::Error);
  EXPECT_EQ(ca::GetPeriodDate(Variant(13), true), "");
}

TEST_F(PeriodsTest, Period13WithoutPeriod12) {
  ExecSys("delete from kitosystem..ua_period where iId = 12");
  EXPECT_EQ(ca::GetPeriodDate(Variant(13), true), "");
}

TEST_F(PeriodsTest, IsBeforeCurPeriod) {
  ca::G().gPeriodStartDateMax = "2026-03-15";
  login->loginDate = com::DateSerial(2026, 3, 15);
  EXPECT_FALSE(ca::IsBeforeCurPeriod());
  login->loginDate = com::DateSerial(2026, 3, 14);
  EXPECT_TRUE(ca::IsBeforeCurPeriod());
  login->loginDate = com::DateSerial(2026, 4, 1);
  EXPECT_FALSE(ca::IsBeforeCurPeriod());
  ca::G().gPeriodStartDateMax = "";
  EXPECT_THROW(ca::IsBeforeCurPeriod(), com::Error);
}

TEST_F(PeriodsTest, IsCAStartInYear) {
  struct {
    const char* start;
    bool expected;
  } cases[] = {{"2026-01-01", true}, {"2026-12-31", true}, {"2026-06-15", true},
               {"2025-12-31", false}, {"2027-01-01", false}};
  for (auto& c : cases) {
    Exec(std::string("update accinformation set cValue='") + c.start +
         "' where cSysID='CA' and cName='dCAStartDate'");
    ca::G().gCAStartCache = com::Variant::FromDate(0);
    EXPECT_EQ(ca::IsCAStartInYear(), c.expected) << c.start;
  }
  // The date is kept once read: a later change is not seen.
  Exec("update accinformation set cValue='2026-05-05' where cSysID='CA' and cName='dCAStartDate'");
  EXPECT_FALSE(ca::IsCAStartInYear());
  // A null date is read again each time.
  Exec("update accinformation set cValue=null where cSysID='CA' and cName='dCAStartDate'");
  ca::G().gCAStartCache = com::Variant::FromDate(0);
  EXPECT_FALSE(ca::IsCAStartInYear());
  Exec("update accinformation set cValue='2026-05-05' where cSysID='CA' and cName='dCAStartDate'");
  EXPECT_TRUE(ca::IsCAStartInYear());
}

TEST_F(PeriodsTest, IsCAStartInYearWithoutTheOptionRowIsFalse) {
  Exec("delete from accinformation where cSysID='CA' and cName='dCAStartDate'");
  EXPECT_FALSE(ca::IsCAStartInYear());
  EXPECT_TRUE(texts->boxes.empty());
}

}  // namespace
