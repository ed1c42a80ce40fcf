// Months redone: any order of restores and closes after January and February were closed leaves
// the production orders, the cost rows and the closed state exactly as the straight run left them.
#include <string>
#include <vector>

#include "fixture.h"
#include "monthend/frmoff.h"
#include "monthend/monthstate.h"
#include "platform/db/diagnostics.h"

namespace monthend_test {
namespace {

class Redo : public MonthEnd {
 public:
  // The straight run: January closed by a login of January, February by one of February, March
  // calculated and open. What each order finished in a month, as that month's calculation
  // recorded it in CA_AmoCt (cPPid names the case, all of 2026 but 'earlier year'):
  //   across        January order of 100: 95 in January, 5 in February; complete in February.
  //   feb only      January order of 10 that January's batch map missed: 10 in February.
  //   none in jan   January order of 50: 0 in January (a row of its own), 50 in February.
  //   january       January order of 30: 30 in January; complete in January.
  //   february      February order of 40: 20 in February, 10 in March (the open month).
  //   earlier year  November 2025 order of 20: 5 in January, 5 in February; open.
  // The history is the sum of the closed months; the current quantity is March's; an order is
  // complete in the period of the close that made its history reach its quantity.
  void SetUp() override {
    MonthEnd::SetUp();
    Exec("delete from ca_pronb");
    Exec("delete from CA_AmoCt");
    Exec("insert into ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark, icompperiod, "
         "iEndYear) values "
         "('across', 'B', 2026, 1, 100, 100, 0, 1, 2, 2026), "
         "('feb only', 'B', 2026, 1, 10, 10, 0, 1, 2, 2026), "
         "('none in jan', 'B', 2026, 1, 50, 50, 0, 1, 2, 2026), "
         "('january', 'B', 2026, 1, 30, 30, 0, 1, 1, 2026), "
         "('february', 'B', 2026, 2, 40, 20, 10, 0, NULL, NULL), "
         "('earlier year', 'B', 2025, 11, 20, 10, 0, 0, NULL, NULL)");
    // Every row of a month, object and batch carries the quantity; an expense item's row too.
    Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ifinqua) values "
         "(1, 'across', 'B', '1', '', 95), (1, 'across', 'B', '3', '01', 95), (1, 'none in jan', 'B', '1', '', 0), "
         "(1, 'january', 'B', '1', '', 30), (1, 'earlier year', 'B', '1', '', 5), "
         "(2, 'across', 'B', '1', '', 5), (2, 'feb only', 'B', '1', '', 10), (2, 'none in jan', 'B', '1', '', 50), "
         "(2, 'february', 'B', '1', '', 20), (2, 'earlier year', 'B', '1', '', 5), "
         "(3, 'february', 'B', '1', '', 10)");
    Exec("update CA_cbsys set iEndMonth = 2, icalculate = 2");
    Exec("update gl_mend set bflag_ca = case when iperiod <= 2 then 1 else 0 end");
    // Payroll and fixed-asset data not taken: the restore offers the last closed month.
    Exec("update accinformation set cValue = '0' where cSysID = 'CA' and cID in ('01', '03')");
    ca::G().gCurPeriod = 3;
  }

  std::vector<std::string> Books() {
    std::vector<std::string> out = Orders();
    for (const char* sql : {"select iperiod, cppid, cbatch, cAmotype, cAmoID, ifinqua from CA_AmoCt order by rowid",
                            "select iEndMonth, icalculate from CA_cbsys",
                            "select iperiod from gl_mend where bflag_ca = 1 order by iperiod"})
      for (auto& r : Rows(sql)) out.push_back(r);
    return out;
  }
  std::vector<std::string> Orders() {
    return Rows("select cPPid, ihisqua, icurqua, bcompmark, isnull(icompperiod, 0) from ca_pronb order by cPPid");
  }

  // A close by a login of the month closed, as the straight run's.
  void Close(int month) {
    auto& db = *ca::G().gSuiteDb;
    ca::CloseCostingMonth(db, ca::ReadMonthState(db), month, 2026, month);
  }
  // The restore through its form; the month it offers must be `month`. False when it failed.
  bool Restore(int month) {
    auto f = std::make_shared<ca::frmoff>();
    f->Load();
    EXPECT_TRUE(f->gOpen);
    if (!f->gOpen) return false;
    f->Show();
    EXPECT_EQ(f->mRestoreMonth, month);
    EXPECT_TRUE(f->RestoresClosedMonth());
    f->Command3.Click();
    f->Command3.Click();
    const bool done = f->Label4.Caption() == T("frmoff.01663");
    f->Unload();
    return done;
  }
  // Steps written "R2" (restore February), "C1" (close January).
  void Run(const std::string& step) {
    const int month = step[1] - '0';
    if (step[0] == 'R') {
      EXPECT_TRUE(Restore(month)) << step;
    } else {
      Close(month);
    }
  }
};

TEST_F(Redo, EveryOrderOfRestoresAndClosesEndsAsTheStraightRun) {
  const auto straight = Books();
  const std::vector<std::vector<std::string>> sequences = {
      {"R2", "C2"},
      {"R2", "R1", "C1", "C2"},
      {"R2", "R1", "C1", "R1", "C1", "C2"},
      {"R2", "C2", "R2", "R1", "C1", "C2"},
  };
  for (const auto& steps : sequences) {
    std::string name;
    for (const auto& s : steps) name += s + " ";
    SCOPED_TRACE(name);
    for (const auto& s : steps) Run(s);
    EXPECT_EQ(Books(), straight);
  }
  EXPECT_TRUE(Prompts().empty());
}

// Both months open again: each order holds what it finished in January (0 where January's
// calculation did not record it) and nothing in its history; the February order keeps February's.
// Closing January then makes February's quantities the current ones.
TEST_F(Redo, WithBothMonthsOpenTheCurrentQuantityIsTheOpenMonths) {
  Run("R2");
  Run("R1");
  EXPECT_EQ(Orders(), (std::vector<std::string>{
                          "across|0|95|False|2",  // the completion period stays as the close set it
                          "earlier year|0|5|False|0",
                          "feb only|0|0|False|2",
                          "february|0|20|False|0",
                          "january|0|30|False|1",
                          "none in jan|0|0|False|2",
                      }));
  Run("C1");
  EXPECT_EQ(Orders(), (std::vector<std::string>{
                          "across|95|5|False|2",
                          "earlier year|5|5|False|0",
                          "feb only|0|10|False|2",
                          "february|0|20|False|0",
                          "january|30|0|True|1",
                          "none in jan|0|50|False|2",
                      }));
}

// A restore or a close that fails leaves the books as they were before it; done again, it goes on
// to the straight run's books.
TEST_F(Redo, AFailedStepLeavesItsBooksAndTheRedoStillEndsRight) {
  const auto straight = Books();
  const std::vector<std::string> steps = {"R2", "R1", "C1", "C2"};
  struct Case {
    size_t step;  // the step that fails once
    const char* fault;
  } cases[] = {
      {0, "^update\\b.*gl_mend"},
      {1, "^update\\b.*ca_pronb"},
      {2, "^update\\b.*ca_pronb"},
      {2, "^COMMIT"},
      {3, "^update\\b.*CA_cbsys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(steps[c.step] + " " + c.fault);
    TearDown();
    SetUp();
    for (size_t i = 0; i < steps.size(); ++i) {
      if (i != c.step) {
        Run(steps[i]);
        continue;
      }
      const auto before = Books();
      db::AddFault(db::Fault(c.fault, 1));
      if (steps[i][0] == 'R') {
        EXPECT_FALSE(Restore(steps[i][1] - '0'));
        ASSERT_EQ(Prompts().size(), 1u);
      } else {
        EXPECT_THROW(Close(steps[i][1] - '0'), com::Error);
      }
      EXPECT_EQ(db::PendingFaults(), 0);
      EXPECT_EQ(Books(), before);
      Run(steps[i]);
    }
    EXPECT_EQ(Books(), straight);
  }
}

}  // namespace
}  // namespace monthend_test
