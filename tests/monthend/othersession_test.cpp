// A close and a restore by two sessions at once: each decided on the month state it read when it
// opened, and another session's close or restore in between makes its write refuse, nothing
// written, naming the other step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/hostdb.h"
#include "interfaces/login.h"
#include "monthend/frmoff.h"
#include "monthend/monthstate.h"
#include "platform/db/suite.h"

namespace monthend_test {
namespace {

struct Case {
  const char* name;
  bool otherRestores;  // else the other session closes February
  const char* key;     // the refusal
  int month;           // the month it names
  const char* cbsys;   // icalculate|iEndMonth the other session left
  std::vector<std::string> closed;  // the months gl_mend then flags
};
const Case kCases[] = {
    {"the other session restores January", true, "restoredelsewhere", 1, "0|0", {}},
    {"the other session closes February", false, "closedelsewhere", 2, "2|2", {"1", "2"}},
};

class OtherSession : public MonthEnd {
 public:
  void SetUp() override {
    MonthEnd::SetUp();
    Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
    // January closed for costing; February is the month to close and January the one to restore.
    Exec("update CA_cbsys set iEndMonth = 1, icalculate = 1");
    Exec("update gl_mend set bflag_ca = case when iperiod = 1 then 1 else 0 end");
    ca::G().gCurPeriod = 2;
    Exec("delete from ca_pronb");
    Exec("delete from CA_AmoCt");
    // An order January completed; a restore of January takes its finished quantity back.
    Exec("insert into ca_pronb (cPPid, cbatch, iyear, iproductmonth, iQua, ihisqua, icurqua, bcompmark, icompperiod, "
         "iEndYear) values ('jan', 'B', 2026, 1, 100, 100, 0, 1, 1, 2026), ('feb', 'B', 2026, 2, 10, 0, 4, 0, NULL, NULL)");
    Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ifinqua) values (1, 'jan', 'B', '1', '', 60)");
  }

  // The other session: the module's suite database on a connection of its own while `step` runs,
  // as a second portal has; this session's period is kept.
  void Elsewhere(const std::function<void()>& step) {
    auto& g = ca::G();
    auto mine = g.gSuiteDb;
    const auto period = g.gCurPeriod;
    auto other = ca::hostdb::NewSuiteDatabase();
    ca::hostdb::OpenSuiteDatabase(*other, s_.login->ConnectionString());
    g.gSuiteDb = other;
    step();
    g.gSuiteDb = mine;
    g.gCurPeriod = period;
  }
  // Its restore of January through the form, or its close of February as the wizard commits it.
  void RestoreJanuary() {
    Elsewhere([&] {
      auto f = std::make_shared<ca::frmoff>();
      f->Load();
      ASSERT_TRUE(f->gOpen);
      f->Show();
      ASSERT_EQ(f->mRestoreMonth, 1);
      f->Command3.Click();
      f->Command3.Click();
      EXPECT_EQ(f->Label4.Caption(), T("frmoff.01663"));
      f->Unload();
    });
  }
  void CloseFebruary() {
    Elsewhere([&] {
      auto& db = *ca::G().gSuiteDb;
      ca::CloseCostingMonth(db, ca::ReadMonthState(db), 2, 2026, 3);
    });
  }

  // A fresh company for the next case.
  void Fresh() {
    TearDown();
    SetUp();
    seen_ = 0;
  }
  // The other session's step of the case; the state it left, read back.
  std::vector<std::string> OtherSessionDoes(const Case& c) {
    if (c.otherRestores)
      RestoreJanuary();
    else
      CloseFebruary();
    EXPECT_EQ(Rows("select icalculate, iEndMonth from CA_cbsys"), std::vector<std::string>{c.cbsys});
    EXPECT_EQ(Rows("select iperiod from gl_mend where bflag_ca = 1 order by iperiod"), c.closed);
    return State();
  }
  std::shared_ptr<ca::frmoff> RestoreConfirmed() {
    auto f = std::make_shared<ca::frmoff>();
    f->Load();
    EXPECT_TRUE(f->gOpen);
    f->Show();
    EXPECT_EQ(f->mRestoreMonth, 1);
    f->Command3.Click();
    return f;
  }
  std::vector<std::string> State() {
    auto out = Rows("select icalculate, iEndMonth from CA_cbsys");
    for (auto& r : Rows("select iperiod, bflag_ca from gl_mend order by iperiod")) out.push_back(r);
    for (auto& r : Rows("select cPPid, ihisqua, icurqua, bcompmark from ca_pronb order by cPPid")) out.push_back(r);
    return out;
  }
};

// The close's checks passed, then the other session changed the month state: the close refuses
// in a box, writes nothing, and stays on its step; without the other session it would have closed
// February over an open January.
TEST_F(OtherSession, TheCloseRefusesAStateChangedSinceItsChecks) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    auto f = AtTheClose();
    ASSERT_TRUE(Prompts().empty());
    ASSERT_EQ(f->gCloseMonth, 2);
    const auto after = OtherSessionDoes(c);
    f->Command3.Click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText(std::string("Norv.ca.tekvar.frmchout.") + c.key, c.month)});
    EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
    EXPECT_EQ(State(), after);
    EXPECT_TRUE(f->Loaded());
    EXPECT_EQ(f->gStep, 6);
    EXPECT_EQ(ca::G().gCurPeriod, 2);
  }
}

TEST_F(OtherSession, TheRestoreRefusesAStateChangedSinceItsOpening) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    auto f = RestoreConfirmed();
    const auto after = OtherSessionDoes(c);
    f->Command3.Click();
    EXPECT_EQ(f->Label4.Caption(), ca::GetText(std::string("Norv.ca.tekvar.frmoff.") + c.key, c.month));
    EXPECT_FALSE(f->Command3.Visible());
    EXPECT_TRUE(Prompts().empty());
    // A second restore of January would have taken the order's quantity back twice.
    EXPECT_EQ(State(), after);
  }
}

}  // namespace
}  // namespace monthend_test
