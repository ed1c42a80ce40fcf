/*
 * Checks how cost versions are numbered, looked up and counted, and when a period counts as
 * closed, against the demo company's tables. Each database test plants or changes rows with Exec,
 * calls the service through UnitStCost() (the closed-period test also through StCost()), and
 * compares the answer with the message boxes the fixture collects. Ordinary answers must leave
 * that list empty, while a malformed row or a dropped table must give a fallback answer and one
 * message, or an exception from the count. Tables are dropped only after the ordinary cases,
 * because those still query them.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/versions/clsunitstcost.h"

namespace {

using stdcost_test::StdCostDb;

class VersionsTest : public StdCostDb {};

// The demo company has the versions 202601001 (the base) and 202601002 in both the cost bills and
// the version table.
TEST_F(VersionsTest, NewVersionNumberFollowsTheMonthsLargestNumber) {
  struct Case {
    const char* name;
    const char* setup;  // run before the proposal, removed after it
    const char* month;
    const char* proposal;
  };
  // The proposal is the month as passed plus the largest sequence found plus one, in three digits:
  // 202603001 and 202603005 give 202603006, not the free 002. In '20260:999' the colon is the
  // character after '9', so a range ending at the month's last character plus one must leave it
  // out; 202609012 then gives 013. For '2026051.5' the sequence 1.5 counts as 1 and gives 002.
  const Case cases[] = {
      {"no version in the month", "", "202603", "202603001"},
      {"two versions: after the larger one", "", "202601", "202601003"},
      {"gaps: after the largest",
       "insert into pl_CO_bom_bom (bomid, COVersion) values (1, '202603001'), (1, '202603005')", "202603",
       "202603006"},
      {"a version recorded without cost bills counts",
       "insert into pl_CO_CoVersion (CoMonth, CoVersion, DefaultVer) values ('202603', '202603007', '0')", "202603",
       "202603008"},
      {"other months and pseudo-versions are ignored",
       "insert into pl_CO_bom_bom (bomid, COVersion) values (1, 'BAS'), (1, '########'), (1, '202604009'), "
       "(1, '202602009')",
       "202603", "202603001"},
      {"the month is trimmed for the query, kept as passed in front", "", "202601 ", "202601 003"},
      {"a quote in the month is a text", "", "2026'1", "2026'1001"},
      {"a month ending in 9 finds its own versions only",
       "insert into pl_CO_bom_bom (bomid, COVersion) values (1, '202609012'), (1, '20260:999'), (1, '202610099')",
       "202609", "202609013"},
      {"a fraction in the sequence is dropped",
       "insert into pl_CO_bom_bom (bomid, COVersion) values (1, '2026051.5')", "202605", "202605002"},
  };
  for (const auto& c : cases) {
    if (*c.setup) Exec(c.setup);
    std::string month = c.month;
    EXPECT_EQ(ca::UnitStCost().GetNewVerNo(month), c.proposal) << c.name;
    EXPECT_EQ(month, c.month) << c.name;
    EXPECT_TRUE(texts->boxes.empty()) << c.name;
    // Back to the January rows alone, or the versions planted by one case would raise the number
    // proposed in a later one.
    Exec("delete from pl_CO_bom_bom where COVersion not like '202601%'");
    Exec("delete from pl_CO_CoVersion where CoMonth <> '202601'");
  }
}

TEST_F(VersionsTest, NewVersionNumberAfterAMalformedOneFailsWithItsMessage) {
  Exec("insert into pl_CO_bom_bom (bomid, COVersion) values (1, '202601abc')");
  std::string month = "202601";
  EXPECT_EQ(ca::UnitStCost().GetNewVerNo(month), "");
  ASSERT_EQ(texts->boxes.size(), 1u);
  // Position 0 makes this a prefix test: only the fixed opening of the message is pinned, not the
  // error text after it.
  EXPECT_EQ(texts->boxes[0].prompt.rfind("获取单位标准成本版本信息时发生异常：", 0), 0u) << texts->boxes[0].prompt;
  EXPECT_EQ(texts->boxes[0].flags, 64);
  EXPECT_EQ(texts->boxes[0].title, "标准成本           ");
}

TEST_F(VersionsTest, BaseVersionOfAMonth) {
  struct Case {
    const char* setup;
    const char* month;
    bool rolledUpInMonth;
  };
  // The setups add up, as nothing is undone between cases. The last one makes 202601002 the
  // default but moves it to 202602, so January keeps only 202601001 with '0': a default in another
  // month does not count. The quoted month must be compared as text and match nothing.
  const Case cases[] = {
      {"", "202601", true},
      {"", "202602", false},
      {"", "202601' or '1'='1", false},
      {"update pl_CO_CoVersion set DefaultVer = '0'", "202601", false},
      {"update pl_CO_CoVersion set DefaultVer = case CoVersion when '202601001' then '0' else '1' end, "
       "CoMonth = case CoVersion when '202601002' then '202602' else CoMonth end",
       "202601", false},
  };
  for (const auto& c : cases) {
    if (*c.setup) Exec(c.setup);
    std::string month = c.month;
    EXPECT_EQ(ca::UnitStCost().CheckCoVersion(month), c.rolledUpInMonth) << c.setup << " / " << c.month;
  }
  EXPECT_TRUE(texts->boxes.empty());
  Exec("drop table pl_CO_CoVersion");
  std::string month = "202601";
  EXPECT_FALSE(ca::UnitStCost().CheckCoVersion(month));
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Prompts()[0].rfind("检查基础核算版本时发生异常：", 0), 0u);
}

TEST_F(VersionsTest, CurrentVersionOfAMonthAndTheVersionCount) {
  // The description is filled only when a version is found; "kept" shows that a month without one
  // leaves the caller's text alone.
  std::string month = "202601", description = "kept";
  EXPECT_EQ(ca::UnitStCost().GetCurVerNo(month, description), "202601001");
  EXPECT_EQ(description, "2026年1月基础版本");
  month = "202603";
  description = "kept";
  EXPECT_EQ(ca::UnitStCost().GetCurVerNo(month, description), "");
  EXPECT_EQ(description, "kept");

  EXPECT_EQ(ca::UnitStCost().GetVerCount(), 2);
  // A February row raises the count from 2 to 3, so it is not limited to one month.
  Exec("insert into pl_CO_CoVersion (CoMonth, CoVersion, DefaultVer) values ('202602', '202602001', '0')");
  EXPECT_EQ(ca::UnitStCost().GetVerCount(), 3);
  EXPECT_TRUE(texts->boxes.empty());

  Exec("drop table pl_CO_bom_bom");
  EXPECT_EQ(ca::UnitStCost().GetCurVerNo(month, description), "");
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Prompts()[0].rfind("获取单位标准成本版本信息时发生异常：", 0), 0u);
  // The count reports nothing itself: its failure goes to the caller.
  Exec("drop table pl_CO_CoVersion");
  EXPECT_THROW(ca::UnitStCost().GetVerCount(), com::Error);
  // Still the one message from GetCurVerNo, so the failed count added none.
  EXPECT_EQ(Prompts().size(), 1u);
}

TEST_F(VersionsTest, MaterialQuantitiesLeftByAVersionChangeOnADate) {
  Exec("insert into pl_CO_CoVerStDif (OldVersion, NewVersion, dDate, cType, cInvCode, fInvQuan, fStDif) values "
       "('202601001', '202601002', '2026-01-20', '1', 'M001', 100, 50), "
       "('202601001', '202601002', '2026-01-21', '1', 'M001', 0.00004, 1), "
       "('202601001', '202601002', '2026-01-22', '2', 'S001', 10, 1)");
  struct Case {
    int day;
    bool found;
  };
  // Day 20 has 100 left. On day 21 the 0.00004 is too small to count, day 22 has only a row of
  // cType '2', and day 23 has no row.
  for (const Case c : {Case{20, true}, Case{21, false}, Case{22, false}, Case{23, false}}) {
    // "x" and "y" match neither version of the planted rows, yet day 20 is found: the date
    // decides, not the version arguments.
    EXPECT_EQ(ca::UnitStCost().CheckExistVerDif(com::DateSerial(2026, 1, c.day), "x", "y"), c.found) << c.day;
  }
  EXPECT_TRUE(texts->boxes.empty());
}

// The closed-period test of both services: the version service takes "YYYYMM", the calculation the
// period itself. A failing test answers closed, after its message.
TEST_F(VersionsTest, ClosedForCosting) {
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 3");
  // A null flag must read as open, the same as 0.
  Exec("update gl_mend set bflag_ca = null where iperiod = 4");
  struct Case {
    const char* month;
    const char* period;
    bool closed;
  };
  const Case cases[] = {
      {"202603", "3", true}, {"202602", "2", false}, {"202604", "4", false}, {"202613", "13", false},
  };
  for (const auto& c : cases) {
    std::string month = c.month;
    EXPECT_EQ(ca::UnitStCost().CheckiPeriod(month), c.closed) << c.month;
    EXPECT_EQ(ca::StCost().CheckiPeriod(c.period), c.closed) << c.period;
  }
  EXPECT_TRUE(texts->boxes.empty());

  Exec("drop table gl_mend");
  std::string month = "202602";
  EXPECT_TRUE(ca::UnitStCost().CheckiPeriod(month));
  EXPECT_TRUE(ca::StCost().CheckiPeriod("2"));
  ASSERT_EQ(Prompts().size(), 2u);
  for (const auto& p : Prompts()) EXPECT_EQ(p.rfind("检查成本管理是否结帐时发生异常：", 0), 0u) << p;
}

TEST_F(VersionsTest, OneSharedInstanceEach) {
  // Has to come before the first UnitStCost() call, which creates the instance; later calls return
  // the same object.
  EXPECT_EQ(ca::G().gUnitStCost, nullptr);
  ca::clsUnitStCost* first = &ca::UnitStCost();
  EXPECT_EQ(first, ca::G().gUnitStCost.get());
  EXPECT_EQ(first, &ca::UnitStCost());
  ca::clsStCost* calc = &ca::StCost();
  EXPECT_EQ(calc, ca::G().gStCost.get());
  EXPECT_EQ(calc, &ca::StCost());
}

}  // namespace
