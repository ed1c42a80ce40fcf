// Start-up past the option reload on the demo company: the module's configuration installed in the
// login's base path, the server data helper, the login month, the ledger service, a second start-up
// and the recomputed period values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/demo.h"
#include "formservice/caconfig.h"
#include "host/clsinterface.h"
#include "host/menu.h"
#include "host/startup.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "platform/ui/form.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/versions/clsunitstcost.h"

namespace {

using host_test::DemoFolder;

class CompleteStartUp : public DemoFolder {
 public:
  // The login with the module's configuration in its base path, as the portal leaves the folder.
  suite::StandIns Installed() {
    auto s = Wire();
    EXPECT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s.login->BasePath()));
    return s;
  }
  // Leaves a task error on the login, so that a later ClearTaskState shows.
  static void DirtyTaskState(suite::StandIns& s) {
    EXPECT_FALSE(s.login->TaskGate("", 1, 0));
    ASSERT_FALSE(s.login->LastError().empty());
  }
  std::string DefaultTitle() { return ca::G().gTextService->Lookup("Norv.ca.tekvar.frmabout.00935"); }
};

TEST_F(CompleteStartUp, DemoCompanyStartsCompletelyAndSetInitParamsStillAnswersFalse) {
  auto s = Installed();
  DirtyTaskState(s);
  int made = 0;
  ca::SetServerDataFactory([&] {
    ++made;
    return std::make_shared<db::ServerDataHelper>();
  });
  EXPECT_FALSE(Start(s));
  auto& g = ca::G();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(s.login->LastError().empty());  // success does not clear the task state
  ASSERT_TRUE(g.gCAHelper);
  EXPECT_EQ(made, 1);
  ASSERT_TRUE(g.gServerData);
  EXPECT_TRUE(g.gServerData->Status());
  // The helper is connected to the login's company.
  auto rs = g.gServerData->OpenX("select count(*) from caq_costcenter");
  EXPECT_EQ(rs->GetField(0L).Value().ToLong(), 3);
  EXPECT_EQ(g.gLoginMonth, "202603");
  EXPECT_TRUE(g.gGLService);
  EXPECT_EQ(g.gCurPeriod, 1);
  EXPECT_EQ(g.gPeriodStartDate, "2026-03-01");
  EXPECT_EQ(g.gPeriodEndDate, "2026-03-31");
  ASSERT_TRUE(g.gDeptsAll);
  EXPECT_EQ(g.gDeptsAll->Count(), 3);
  EXPECT_TRUE(g.gDeptRight);
  // The host asks the library whether start-up completed.
  EXPECT_TRUE(ca::StartUpComplete());
  EXPECT_EQ(morvane_startup_complete(), 1);
}

// Every shared service through its own accessor: the object start-up set in its member, and error 91
// with the runtime's text and the caller's name once that member is empty, whatever the others hold.
// An accessor answering a neighbour's member would read or write the wrong database.
TEST_F(CompleteStartUp, EachServiceIsReachedThroughItsOwnAccessor) {
  auto s = Installed();
  ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
  EXPECT_FALSE(Start(s));
  ASSERT_TRUE(ca::StartUpComplete());
  ca::StCost();  // the calculation's and the versions' instances are made on first use
  ca::UnitStCost();
  ca::CurrentScratchDb();  // and the scratch print database, as start-up set it to be made
  struct Case {
    const char* member;
    std::function<const void*()> held;
    std::function<const void*()> reached;
    std::function<void(std::string_view)> reachedFor;
    std::function<void()> drop;
  };
#define SERVICE(member, accessor)                                                      \
  Case {                                                                               \
    #member, [] { return static_cast<const void*>(ca::G().member.get()); },            \
        [] { return static_cast<const void*>(&ca::accessor()); },                      \
        [](std::string_view source) { ca::accessor(source); }, [] { ca::G().member.reset(); } \
  }
  const Case cases[] = {
      SERVICE(gLogin, CurrentLogin),           SERVICE(gConn, CurrentConn),
      SERVICE(gHoldConn, CurrentHoldConn),     SERVICE(gSuiteDb, CurrentSuiteDb),
      SERVICE(gTempDb, CurrentTempDb),         SERVICE(gGLService, CurrentLedger),
      SERVICE(gTextService, CurrentTextService), SERVICE(gScratchDb, CurrentScratchDb),
      SERVICE(gServerData, CurrentServerData), SERVICE(gRunningFuncs, CurrentRunningFuncs),
      SERVICE(gCAHelper, CurrentCAHelper),     SERVICE(gStCost, CurrentStCost),
      SERVICE(gUnitStCost, CurrentUnitStCost),
  };
#undef SERVICE
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    ASSERT_TRUE(c.held());
    EXPECT_EQ(c.reached(), c.held());
  }
  // One member empty at a time, every other one as start-up left it.
  const ca::Globals started = ca::G();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    ca::G() = started;
    c.drop();
    ca::G().gScratchMaker = nullptr;  // else the emptied scratch database would be made again
    const std::string text = com::StandardErrorText(91);  // as a hand guard with the runtime's text said it
    for (const std::string& source : {std::string(c.member), std::string("frmKMSet")}) {
      try {
        if (source == c.member) c.reached();
        else c.reachedFor(source);
        ADD_FAILURE() << "no error";
      } catch (const com::Error& e) {
        EXPECT_EQ(e.Number(), 91);
        EXPECT_EQ(e.Description(), text);
        EXPECT_EQ(e.Source(), source);
      }
    }
  }
}

// A start-up that stopped, early or at its last steps: the library tells the host, and every menu
// code fails with "object not set" before an opener takes a lock or loads a form that would use
// what start-up did not make.
TEST_F(CompleteStartUp, AStoppedStartUpOpensNoFunction) {
  struct Case {
    const char* name;
    const char* change;      // a statement before start-up; nullptr: none
    bool serverDataHelper;   // the factory gives one
  } cases[] = {
      {"no start date of the module",
       "update accinformation set cValue = NULL where cSysID = 'CA' and cName = 'dStartDate'", true},
      {"no server data helper (the helper service made)", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ca::ResetGlobals();
    ui::Interactions().Reset();
    if (c.change) Exec(c.change);
    auto s = Installed();
    ca::SetServerDataFactory([&]() -> std::shared_ptr<db::ServerDataHelper> {
      if (!c.serverDataHelper) return nullptr;
      return std::make_shared<db::ServerDataHelper>();
    });
    EXPECT_FALSE(Start(s, true));
    EXPECT_EQ(static_cast<bool>(ca::G().gCAHelper), !c.serverDataHelper);
    EXPECT_FALSE(ca::StartUpComplete());
    EXPECT_EQ(morvane_startup_complete(), 0);
    for (const auto& code : ca::MenuCodes()) {
      SCOPED_TRACE(code);
      try {
        module_.MenuOnCommand(code, "", "");
        ADD_FAILURE() << "no error";
      } catch (const com::Error& e) {
        EXPECT_EQ(e.Number(), 91) << e.Description();
      }
      EXPECT_TRUE(ui::LoadedForms().empty());
    }
    EXPECT_TRUE(Locks().empty());
    if (c.change) Exec("update accinformation set cValue = '2026-01-01' where cSysID = 'CA' and cName = 'dStartDate'");
  }
  // A complete start-up afterwards opens them again.
  ca::ResetGlobals();
  auto s = Installed();
  ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
  EXPECT_FALSE(Start(s, true));
  EXPECT_TRUE(ca::StartUpComplete());
  EXPECT_NO_THROW(module_.MenuOnCommand("CA0620", "", ""));
  EXPECT_EQ(ui::LoadedForms().size(), 1u);
  for (ui::Form* f : ui::LoadedForms()) f->Unload();
}

// Without the configuration the option reload fails: the error box, and nothing after it runs.
TEST_F(CompleteStartUp, WithoutTheConfigurationStartUpStopsAtTheOptionReload) {
  auto s = Wire();
  EXPECT_FALSE(Start(s));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 0);
  EXPECT_EQ(boxes[0].target, "ERROR");
  EXPECT_EQ(boxes[0].prompt.rfind("Error ", 0), 0u) << boxes[0].prompt;
  EXPECT_FALSE(ca::G().gServerData);
  EXPECT_TRUE(ca::G().gLoginMonth.empty());
  EXPECT_FALSE(ca::G().gGLService);
}

// The warning about the login date is the only message: nothing after it reads the missing period.
TEST_F(CompleteStartUp, LoginDateInNoPeriodStopsAfterItsWarning) {
  auto s = Wire("demo", host_test::Day(2025, 6, 1));
  EXPECT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s.login->BasePath()));
  DirtyTaskState(s);
  EXPECT_FALSE(Start(s));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 48);
  EXPECT_EQ(boxes[0].prompt, ca::G().gTextService->Lookup("Norv.ca.tekvar.mdlinitsys.05158"));
  EXPECT_TRUE(s.login->LastError().empty());  // ClearTaskState ran
  EXPECT_FALSE(ca::G().gCAHelper);
  EXPECT_TRUE(ca::G().gPeriodStartDate.empty());
}

TEST_F(CompleteStartUp, ServerDataHelperFailuresStopWithAnInformationBox) {
  struct Case {
    const char* name;
    bool noObject;  // the factory gives no object; otherwise the helper cannot connect
    const char* prompt;
  } cases[] = {
      {"no object", true, "没有找到连接数据库的动态库！"},
      {"not connected", false, "请检查数据库连接！\r\n数据库连接失败！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ca::ResetGlobals();
    ui::Interactions().Reset();
    auto s = Installed();
    DirtyTaskState(s);
    // The folder is moved away while the helper is made: its own connection cannot be opened,
    // the module's open connections go on.
    auto away = dir_.string() + "-away";
    ca::SetServerDataFactory([&]() -> std::shared_ptr<db::ServerDataHelper> {
      if (c.noObject) return nullptr;
      std::filesystem::rename(dir_, away);
      return std::make_shared<db::ServerDataHelper>();
    });
    EXPECT_FALSE(Start(s));
    if (!c.noObject) std::filesystem::rename(away, dir_);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, c.prompt);
    EXPECT_EQ(boxes[0].flags, 64);
    EXPECT_EQ(boxes[0].target, DefaultTitle());
    EXPECT_TRUE(s.login->LastError().empty());  // ClearTaskState ran
    // Stopped before the login month and the ledger service.
    EXPECT_TRUE(ca::G().gLoginMonth.empty());
    EXPECT_FALSE(ca::G().gGLService);
    EXPECT_EQ(static_cast<bool>(ca::G().gServerData), !c.noObject);
  }
}

TEST_F(CompleteStartUp, SecondSetInitParamsKeepsTheServerDataHelperAndTheLedgerService) {
  auto s = Installed();
  int made = 0;
  ca::SetServerDataFactory([&] {
    ++made;
    return std::make_shared<db::ServerDataHelper>();
  });
  EXPECT_FALSE(Start(s));
  auto helper = ca::G().gServerData;
  auto gl = ca::G().gGLService;
  ASSERT_TRUE(helper);
  ASSERT_TRUE(gl);
  // A helper that lost its connection is not tested again: start-up completes all the same.
  helper->GetConnection()->Close();
  ASSERT_FALSE(helper->Status());
  ca::G().gLoginMonth.clear();
  Exec("update gl_mend set bflag_ca = 1 where iperiod <= 1");
  EXPECT_FALSE(Start(s, true));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(ca::G().gServerData, helper);
  EXPECT_EQ(ca::G().gGLService, gl);
  EXPECT_TRUE(Boxes().empty());
  // The rest is set again.
  EXPECT_EQ(ca::G().gLoginMonth, "202603");
  EXPECT_EQ(ca::G().gCurPeriod, 2);
}

TEST_F(CompleteStartUp, ResetGlobalRecomputesTheCurrentPeriodAfterAMonthIsClosed) {
  auto s = Installed();
  EXPECT_FALSE(Start(s));
  auto& g = ca::G();
  ASSERT_EQ(g.gCurPeriod, 1);
  Exec("update gl_mend set bflag_ca = 1 where iperiod <= 2");
  module_.ResetGlobal();
  EXPECT_EQ(g.gCurPeriod, 3);
  EXPECT_EQ(g.gPeriodStartDateMax, "2026-03-01");
  EXPECT_EQ(g.gPeriodEndDateMax, "2026-03-31");
  EXPECT_EQ(g.gPeriodStartDate, "2026-03-01");
  // Reopening the months goes back.
  Exec("update gl_mend set bflag_ca = 0");
  module_.ResetGlobal();
  EXPECT_EQ(g.gCurPeriod, 1);
  EXPECT_EQ(g.gPeriodStartDateMax, "2026-01-01");
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
