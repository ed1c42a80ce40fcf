// System initialisation, the cost-centre lists, the start-up options and the department rights on
// the demo company.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/demo.h"
#include "core/globals.h"
#include "host/deptrights.h"
#include "host/initsys.h"
#include "host/startup.h"
#include "interfaces/helpers.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace {

using host_test::Day;
using host_test::DemoFolder;

using StartUpDemo = DemoFolder;

std::string Ymd(const com::Variant& v) { return com::Format(v, "yyyy-mm-dd").ToString(); }

TEST_F(StartUpDemo, SetInitParamsWithoutDictionaryDoesNothing) {
  com::Variant none = com::Nothing();
  EXPECT_FALSE(module_.SetInitParams(none));
  EXPECT_FALSE(ca::G().gTextService);
  EXPECT_FALSE(ca::G().gLogin);
}

TEST_F(StartUpDemo, SetInitParamsWithoutLoginMakesTheTextServiceThenFails) {
  Wire();
  auto dict = com::NewDictionary();
  com::Variant arg(std::static_pointer_cast<com::Object>(dict));
  try {
    module_.SetInitParams(arg);
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 91);
  }
  EXPECT_TRUE(ca::G().gTextService);
  EXPECT_FALSE(ca::G().gConn);
  EXPECT_FALSE(ca::G().gSuiteDb);  // start-up did not run
}

TEST_F(StartUpDemo, SetInitParamsWithOnlyTheLoginKeepsNoPortal) {
  auto s = Wire();
  EXPECT_FALSE(Start(s, false));
  EXPECT_TRUE(ca::G().gBusiness.IsEmpty());
  EXPECT_EQ(ca::G().gLogin, s.login);
  ASSERT_TRUE(ca::G().gConn);
  EXPECT_EQ(ca::G().gHoldConn, ca::G().gConn);
  EXPECT_EQ(ca::G().gToolbarStyle.ToLong(), 0);
  EXPECT_EQ(ca::G().gLanguage, 0);
  // A second call with the portal: the portal is kept, the first held connection stays.
  auto first = ca::G().gConn;
  EXPECT_FALSE(Start(s, true));
  EXPECT_TRUE(ca::G().gBusiness.IsObject());
  EXPECT_NE(ca::G().gConn, first);
  EXPECT_EQ(ca::G().gHoldConn, first);
}

TEST_F(StartUpDemo, InitSystemBuildsTheGlobalState) {
  Login();
  ca::InitSystem();
  auto& g = ca::G();
  EXPECT_EQ(g.gLoginPeriod, 3);
  EXPECT_EQ(Ymd(g.gLoginPeriodBegin), "2026-03-01");
  EXPECT_EQ(Ymd(g.gLoginPeriodEnd), "2026-03-31");
  ASSERT_TRUE(g.gSuiteDb);
  EXPECT_TRUE(g.gSuiteDb->IsOpen());
  ASSERT_TRUE(g.gTempDb);
  EXPECT_TRUE(g.gTempDb->IsOpen());
  ASSERT_TRUE(g.gRunningFuncs);
  EXPECT_EQ(g.gRunningFuncs->Count(), 0);
  EXPECT_EQ(g.gCAStartMonth, 1);
  EXPECT_EQ(g.gMoneyDec, 2);
  EXPECT_EQ(g.gRateDec, 6);
  EXPECT_EQ(g.gMoneyFormat, "############0.00");
  EXPECT_EQ(g.gRatioFormat, "0.0000");
  EXPECT_EQ(g.gPriceDec, "4");
  EXPECT_TRUE(g.gIAInUse);
  EXPECT_TRUE(g.gGLInUse);
  EXPECT_FALSE(g.gWAInUse);
  EXPECT_FALSE(g.gFAInUse);
  EXPECT_NE(g.gHelpFile.find("zh-CN"), std::string::npos);
  EXPECT_TRUE(Boxes().empty());
  // The scratch print database of this process, afresh, with its three tables: made at its first
  // use, a file of an earlier process of the same id gone at the start.
  EXPECT_FALSE(g.gScratchDb);
  EXPECT_FALSE(std::filesystem::exists(ca::ScratchDbFileName()));
  auto& scratch = ca::CurrentScratchDb();
  EXPECT_EQ(&scratch, g.gScratchDb.get());
  EXPECT_EQ(scratch.Name(), ca::ScratchDbFileName());
  auto tables = scratch.TableNames();
  for (const char* t : {"RepTitle", "RepTail", "DynTemplet"})
    EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
  scratch.Execute("INSERT INTO RepTitle (FIELD0) VALUES ('kept')");
  EXPECT_EQ(&ca::CurrentScratchDb(), &scratch);
  EXPECT_EQ(scratch.OpenRecordset("RepTitle")->RecordCount(), 1);
}

// A scratch file that a process of the same id left is not taken for this one's.
TEST_F(StartUpDemo, TheScratchDatabaseIsMadeAfresh) {
  {
    std::ofstream stale(ca::ScratchDbFileName(), std::ios::binary);
    stale << "not a database";
  }
  Login();
  ca::InitSystem();
  EXPECT_FALSE(std::filesystem::exists(ca::ScratchDbFileName()));
  auto& scratch = ca::CurrentScratchDb();
  EXPECT_EQ(scratch.OpenRecordset("RepTitle")->RecordCount(), 0);
}

// The database object works on the module's connection when that is open on the login's database;
// otherwise it opens its own.
TEST_F(StartUpDemo, TheDatabaseObjectSharesTheModuleConnection) {
  Login();
  ca::InitSystem();
  auto& g = ca::G();
  EXPECT_EQ(g.gSuiteDb->AdoConnection(), g.gConn);
  EXPECT_NE(g.gTempDb->AdoConnection(), g.gConn);
  struct Case {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"no module connection", [&] { g.gConn.reset(); }},
      {"module connection closed", [&] { g.gConn->Close(); }},
      {"module connection on another database",
       [&] { g.gConn = db::OpenConnection(ca::TempDbConnectionString(g.gLogin->ConnectionString())); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Login();
    c.spoil();
    ca::InitSystem();
    ASSERT_TRUE(g.gSuiteDb->IsOpen());
    EXPECT_NE(g.gSuiteDb->AdoConnection(), g.gConn);
    EXPECT_EQ(g.gSuiteDb->AdoConnection()->Catalog(), "cadata_001");
    EXPECT_EQ(g.gCAStartMonth, 1);
  }
}

TEST_F(StartUpDemo, StaleScratchDatabaseIsReplacedByAnEmptyOne) {
  Login();
  ca::InitSystem();
  ca::CurrentScratchDb().Execute("insert into RepTitle (FIELD0) values ('old')");
  ca::InitSystem();
  auto rs = ca::CurrentScratchDb().OpenRecordset("select count(*) from RepTitle");
  EXPECT_EQ(rs->GetField(0L).Value().ToLong(), 0);
}

TEST_F(StartUpDemo, DigitAndFormatOptions) {
  struct Case {
    const char* currency;  // NULL row value for nullptr
    int16_t want;
  } cases[] = {{"3", 3}, {"", 4}, {"abc", 4}, {"2.5", 2}, {"99999", 4}};
  Login();
  for (const auto& c : cases) {
    Exec(std::string("update accinformation set cValue = '") + c.currency +
         "' where cSysID = 'CA' and cName = 'iCurrencyDigits'");
    ca::InitSystem();
    EXPECT_EQ(ca::G().gCurrencyDigits, c.want) << c.currency;
  }
  struct Flag {
    const char* value;
    bool want;
  } flags[] = {{"1", true}, {"0", false}, {"", false}, {"x", false}};
  for (const auto& f : flags) {
    Exec(std::string("update accinformation set cValue = '") + f.value +
         "' where cSysID = 'CA' and cName = 'bRLOrST'");
    ca::InitSystem();
    EXPECT_EQ(ca::G().gRLOrST, f.want) << f.value;
  }
  // Stock digits: 3 quantity decimals make the quantity format.
  Exec("update accinformation set cValue = '3' where cSysID = 'aa' and cName = 'iStrsQuanDecDgt'");
  ca::InitSystem();
  EXPECT_EQ(ca::G().gQuanDec, 3);
  EXPECT_EQ(ca::G().gQuanFormat, "##############0.000");
}

TEST_F(StartUpDemo, MissingStartDateRowKeepsTheStartMonth) {
  Login();
  ca::G().gCAStartMonth = 7;
  Exec("delete from accinformation where cSysID = 'CA' and cName = 'dStartDate'");
  ca::InitSystem();
  EXPECT_EQ(ca::G().gCAStartMonth, 7);
}

TEST_F(StartUpDemo, LoginDateInNoPeriod) {
  Login("demo", Day(2025, 6, 1));
  ca::InitSystem();
  EXPECT_EQ(ca::G().gLoginPeriod, 0);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 48);
  EXPECT_EQ(boxes[0].prompt, ca::G().gTextService->Lookup("Norv.ca.tekvar.mdlinitsys.05158"));
  EXPECT_EQ(boxes[0].target, ca::G().gTextService->Lookup("Norv.ca.tekvar.mdlinitsys.05159"));
}

TEST_F(StartUpDemo, HelpFileOnlyForTheThreeLanguages) {
  Login("demo", Day(2026, 3, 15), "en-US");
  ca::InitSystem();
  std::string english = ca::G().gHelpFile;
  EXPECT_NE(english.find("en-US"), std::string::npos);
  Login("demo", Day(2026, 3, 15), "fr-FR");
  ca::InitSystem();
  EXPECT_EQ(ca::G().gHelpFile, english);
}

TEST_F(StartUpDemo, CurrentCostingPeriodFromClosedMonths) {
  Login();
  ca::InitSystem();
  EXPECT_EQ(ca::ReadCurPeriod(), 1);
  Exec("update gl_mend set bflag_ca = 1 where iperiod <= 2");
  EXPECT_EQ(ca::ReadCurPeriod(), 3);
  Exec("update gl_mend set bflag_ca = 1 where iperiod = 5");
  EXPECT_EQ(ca::ReadCurPeriod(), 6);
  Exec("drop table gl_mend");
  EXPECT_EQ(ca::ReadCurPeriod(), 1);
}

TEST_F(StartUpDemo, OptionOneOrZero) {
  Login();
  ca::InitSystem();
  struct Case {
    const char* sql;
    int16_t want;
  } cases[] = {
      {"update accinformation set cValue = '0' where cSysID = 'CA' and cName = 'ICYFTMethod'", 0},
      {"update accinformation set cValue = '1' where cSysID = 'CA' and cName = 'ICYFTMethod'", 1},
      {"update accinformation set cValue = NULL where cSysID = 'CA' and cName = 'ICYFTMethod'", 1},
      {"delete from accinformation where cSysID = 'CA' and cName = 'ICYFTMethod'", 0},
  };
  for (const auto& c : cases) {
    Exec(c.sql);
    EXPECT_EQ(ca::OptionOneOrZero("ICYFTMethod"), c.want) << c.sql;
  }
}

TEST_F(StartUpDemo, CostCentreLists) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  Login();
  ca::InitSystem();
  ca::InitDepts();
  auto& g = ca::G();
  EXPECT_EQ(g.gDeptsAll->Count(), 5);
  EXPECT_EQ(g.gDeptsProp1->Count(), 4);
  EXPECT_EQ(g.gDeptsProp2->Count(), 1);
  EXPECT_FALSE(g.gDeptsAll->Item("05")->bIsWCid());
  EXPECT_TRUE(g.gDeptsAll->Item("WC0501")->bIsWCid());
  EXPECT_EQ(g.gDeptsAll->Item("06")->Name(), "装配车间");
  EXPECT_EQ(g.gDeptsProp2->Item("07")->Property(), "2");
  // Run again: refilled, not doubled.
  ca::InitDepts();
  EXPECT_EQ(g.gDeptsAll->Count(), 5);
}

// Department rights under control.
void RightsControl(DemoFolder& f) {
  f.Exec("delete from aa_busobject where cBusObId = 'department'");
  f.Exec("insert into aa_busobject (cBusObId, cBusObName, iAuthType, bAuthControl) values "
         "('department', '部门', 0, 1)");
}

const std::vector<std::string> kAllRows = {"06|装配车间|1|RW|", "07|机修车间|2|RW|",
                                           "WC0501|车削中心|1|RW|", "WC0502|铣削中心|1|RW|"};

// Machining (05) has two work centres that are cost centres: they take its place, and their own
// rows as cost centres are not written twice.
TEST_F(StartUpDemo, AdministratorGetsEveryCostCentreWithWorkCentresInPlace) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  Login("demo");
  ca::InitSystem();
  ca::InitDeptRights();
  EXPECT_EQ(Rows("select * from CA_ManuDepts order by 1"), kAllRows);
  ASSERT_TRUE(ca::G().gDeptRight);
  EXPECT_EQ(ca::G().gDeptRight->UserId(), "demo");
  EXPECT_TRUE(ca::G().gDeptRight->IsAdmin());
  auto deps = ca::G().gDeptRight->Departments();
  EXPECT_EQ(deps->Count(), 4);
  EXPECT_EQ(deps->Item("WC0501")->Value().ToLong(), 1);
  EXPECT_EQ(deps->Item("07")->Value().ToString(), "2");
  EXPECT_FALSE(deps->Exists("05"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartUpDemo, UserWithoutRightsControlGetsTheSameRows) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  Login("cost");
  ca::InitSystem();
  ca::InitDeptRights();
  EXPECT_EQ(Rows("select * from CA_ManuDepts order by 1"), kAllRows);
  EXPECT_FALSE(ca::G().gDeptRight->IsAdmin());
}

TEST_F(StartUpDemo, RightsControlTakesThePropertyOfTheCostCentreRow) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  RightsControl(*this);
  Exec("update ca_depdf set cProperty = 1 where cDeptID = '07'");
  Login("demo");
  ca::InitSystem();
  ca::InitDeptRights();
  // The property comes from ca_depdf under rights control.
  EXPECT_EQ(Rows("select * from CA_ManuDepts order by 1"),
            (std::vector<std::string>{"06|装配车间|1|RW|", "07|机修车间|1|RW|",
                                      "WC0501|车削中心|1|RW|", "WC0502|铣削中心|1|RW|"}));
}

TEST_F(StartUpDemo, RightsControlForAUserByHisRights) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  RightsControl(*this);
  Exec("insert into aa_holdauth (cACCode, cBusObId, cUserId, cFuncID) values "
       "('05', 'department', 'cost', 'W'), ('06', 'department', 'cost', 'R'), "
       "('06', 'department', 'cost', 'W'), ('02', 'department', 'cost', 'W'), "
       "('07', 'department', 'cost', 'R'), ('03', 'department', 'demo', 'W')");
  Login("cost");
  ca::InitSystem();
  ca::InitDeptRights();
  // 02 has no cost centre row and is left out; 06 comes twice, its higher right first; 05 is
  // replaced by its work centres with its rights.
  EXPECT_EQ(Rows("select * from CA_ManuDepts order by 1"),
            (std::vector<std::string>{"06|装配车间|1|W|", "07|机修车间|2|R|",
                                      "WC0501|车削中心|1|W|", "WC0502|铣削中心|1|W|"}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartUpDemo, NamesWithApostrophesAreWritten) {
  AddMachiningWorkCentres();  // the cost centres this test was written for
  Exec("update department set cDepName = 'O''Neil''s shop' where cDepCode = '07'");
  Login("demo");
  ca::InitSystem();
  ca::InitDeptRights();
  auto rows = Rows("select * from CA_ManuDepts order by 1");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "07|O'Neil's shop|2|RW|");
  EXPECT_TRUE(Boxes().empty());
}

// A department's work centres are found by its code as stored, an apostrophe in it too; a department
// without work centres of its own keeps its place.
TEST_F(StartUpDemo, WorkCentresAreFoundByADepartmentCodeWithAnApostrophe) {
  AddMachiningWorkCentres();
  Exec("insert into department (cDepCode, cDepName) values ('O''8', 'shop ''8''')");
  Exec("insert into sfc_workcenter (WcCode, Description, DeptCode) values ('WC''81', 'press', 'O''8')");
  Exec("insert into ca_depdf (cDeptID, cProperty, bIsWCid, bIsBaseDep) values ('O''8', 1, 0, 1), "
       "('WC''81', 1, 1, 1)");
  Login("demo");
  ca::InitSystem();
  ca::InitDeptRights();
  auto rows = kAllRows;
  rows.push_back("WC'81|press|1|RW|");
  std::sort(rows.begin(), rows.end());
  auto held = Rows("select * from CA_ManuDepts order by 1");
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, rows);
  EXPECT_FALSE(ca::G().gDeptRight->Departments()->Exists("O'8"));
  EXPECT_TRUE(Boxes().empty());
}

// Each start-up comes here: rows that stand as they would be written are not written again (a
// write would make the company's log to be written back at the session's end); rows that changed
// are rewritten whole, in one transaction, so that a failure half-way leaves them as they were.
TEST_F(StartUpDemo, TheCostCentreRowsAreWrittenOnlyWhenTheyChangeAndWhole) {
  AddMachiningWorkCentres();
  Login("demo");
  ca::InitSystem();
  ca::InitDeptRights();
  ASSERT_EQ(Rows("select * from CA_ManuDepts order by 1"), kAllRows);
  std::vector<std::string> writes;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.statement.find("CA_ManuDepts") != std::string::npos && e.statement.rfind("SELECT", 0) != 0)
      writes.push_back(e.statement);
  });
  ca::InitDeptRights();
  EXPECT_TRUE(writes.empty()) << writes.front();
  EXPECT_EQ(Rows("select * from CA_ManuDepts order by 1"), kAllRows);

  // A row of another text (a name changed, a row of the cost inputs' dialog) rewrites them all.
  for (const char* change : {"update CA_ManuDepts set cDepName = 'old' where cDepCode = '06'",
                             "insert into CA_ManuDepts values ('X', 'chosen', '1', 'RW', '')",
                             "update CA_ManuDepts set cMemo = NULL where cDepCode = '07'"}) {
    SCOPED_TRACE(change);
    Exec(change);
    writes.clear();
    ca::InitDeptRights();
    EXPECT_FALSE(writes.empty());
    EXPECT_EQ(Rows("select * from CA_ManuDepts order by 1"), kAllRows);
  }

  // The third row's insert fails: the rows stay as they were, the failure is told once.
  Exec("update CA_ManuDepts set cDepName = 'old' where cDepCode = '06'");
  const auto before = Rows("select * from CA_ManuDepts order by 1");
  db::AddFault(db::Fault("^INSERT INTO \"?CA_ManuDepts", 3));
  ca::InitDeptRights();
  db::SetTrace(nullptr);
  EXPECT_EQ(db::PendingFaults(), 0);
  db::ClearFaults();
  EXPECT_EQ(Rows("select * from CA_ManuDepts order by 1"), before);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(StartUpDemo, RefusedSystemValue120ShowsOneMessageAndWritesNothing) {
  Exec("insert into CA_ManuDepts values ('X', 'kept', '1', 'RW', '')");
  Login("cost");
  ExecSystem("delete from ua_user where cUser_Id = 'cost'");
  ca::InitSystem();
  ca::InitDeptRights();
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].flags, 16);
  EXPECT_EQ(boxes[0].prompt, ca::G().gTextService->Lookup("Norv.ca.tekvar.mdlinitsys.05162"));
  EXPECT_EQ(Rows("select count(*) from CA_ManuDepts"), (std::vector<std::string>{"1"}));
  EXPECT_FALSE(ca::G().gDeptRight);
}

}  // namespace
