// The helper service's members that no window calls (loop check, clean-up after a calculation,
// write rights, the logic object, the opening without filter) with the configured actions they
// run, the period flag of every request, and the pageable's reload and one-page flags.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "fixture.h"
#include "formservice/components/adoconnection.h"
#include "formservice/components/logicfactory.h"
#include "formservice/components/pageable.h"
#include "platform/com/error.h"
#include "platform/ui/form.h"

namespace {

using com::Variant;
using fstest::FakeFilter;

// Adds two shorthands to the demo fixture: the suite's connection wrapped as the variant the
// helper's members take, and a row count.
class Members : public fstest::Demo {
 protected:
  Variant Con() { return ca::WrapConnection(ca::G().gSuiteDb->AdoConnection()); }
  // The text is pasted in after "from", so it may carry a where clause as well as a table name.
  long Count(const std::string& from) { return Scalar("select count(*) from " + from).ToLong(); }
};

// The login month is March. Closing months 1 to 3 makes period 4 current, which lies after the
// login month, and the flag is 0. Closing January gives period 2 and closing nothing gives period
// 1; the flag is 1 for both.
TEST_F(Members, EveryRequestCarriesTheCurrentPeriodFlagAsZeroOrOne) {
  struct Case {
    const char* closed;  // months closed for costing (login 2026-03-15)
    long flag;
  };
  for (const Case& c : {Case{"iperiod <= 3", 0}, Case{"iperiod <= 1", 1}, Case{"1 = 0", 1}}) {
    SCOPED_TRACE(c.closed);
    // The cases share the database and the second closes fewer months than the first, so the flags
    // are cleared before each.
    Exec("update gl_mend set bflag_ca = 0");
    Exec(std::string("update gl_mend set bflag_ca = 1 where ") + c.closed);
    // Made after the months are set, because creation is where the current period is worked out.
    auto helper = std::make_shared<ca::clsCAHelper>();
    Variant seen;
    // The lambda refers to this pass's variable, so the action is registered anew each time; the
    // one from the pass before refers to a variable that is gone.
    ca::Registry().AddAction("proc", "probe", [&](com::Dictionary& r) {
      seen = r.Get(Variant("iscurperiod"));
      return com::Nothing();
    });
    helper->ExecuteActionEx("proc", "probe");
    // The type counts as well as the value: a COM Boolean that is true converts to -1, not to 1.
    EXPECT_EQ(seen.Type(), com::VarType::Long);
    EXPECT_EQ(seen.ToLong(), c.flag);
  }
}

// The chain 901, 902, 903 passes. Leading 903 back to 901 closes a loop, and so does a product
// that uses itself; both raise 8888. With bCal false a result row is written besides the error,
// with bCal true there is the error alone.
TEST_F(Members, LoopOfProductsIsFoundNamedAndReported) {
  struct Case {
    const char* pairs;  // cppid, cuseppid rows of ca_propu (batch 'B')
    bool bCal;
    bool loop;
    long hints;
  };
  const Case cases[] = {
      {"('901','902'),('902','903')", false, false, 0},
      {"('901','902'),('902','903'),('903','901')", false, true, 1},
      {"('901','902'),('902','903'),('903','901')", true, true, 0},
      {"('901','901')", false, true, 1},
  };
  // Gives the three ids a code and a name in batch B of period 1, so that the report can name
  // products and not just ids.
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, InvCode, cInvName, cbatch) values "
       "(1, 901, 'P901', 'Frame', 'B'), (1, 902, 'P902', 'Wheel', 'B'), (1, 903, 'P903', 'Hub', 'B')");
  auto helper = std::make_shared<ca::clsCAHelper>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    Exec("delete from ca_propu; delete from ca_tmpresult");
    std::string rows = c.pairs;
    Exec("insert into ca_propu (cppid, cuseppid) values " + rows);
    // The case strings carry only the two ids. Batch and period are filled in for the whole table,
    // which holds nothing but this case's rows, and must agree with ca_batchmap above.
    Exec("update ca_propu set cbatch = 'B', iperiod = 1");
    if (!c.loop) {
      EXPECT_FALSE(helper->IsLoopRef(Con(), c.bCal));
    } else {
      try {
        helper->IsLoopRef(Con(), c.bCal);
        // ADD_FAILURE notes the missing error and goes on, so the checks below still run; FAIL
        // would leave the test.
        ADD_FAILURE() << "no error";
      } catch (const com::Error& e) {
        EXPECT_EQ(e.Number(), 8888);
        EXPECT_NE(e.Description().find("Norv.Ca.CalCheck.clsmanudept.00432"), std::string::npos);
      }
      EXPECT_EQ(Count("Ca_tmpCheckLoop_001"), 1);
    }
    // The check fills ca_tmpRef with one row per pair, whether or not it finds a loop.
    EXPECT_EQ(Count("ca_tmpRef"), Count("ca_propu"));
    EXPECT_EQ(Count("ca_tmpresult where errsublevel = 20012 and errlevel = 0"), c.hints);
    if (c.hints) {
      // P90 is the part shared by P901 to P903, so the check holds whichever product of the loop
      // is named.
      EXPECT_NE(Scalar("select errparams from ca_tmpresult").ToString().find("P90"), std::string::npos);
    }
  }
}

TEST_F(Members, AfterCalculationAddsNonCostProductsAndHintsOfClosedOrders) {
  // Cost objects 911 (finished, no cost row: gets one), 912 (has its row), 913 (work in process
  // on an order closed in the period: a hint), 914 (same, closed after the period: none).
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, InvCode, cInvName, cbatch, cMOCode, iMOSubSN) values "
       "(1, 911, 'P911', 'Seat', '', 'MO911', 1), (1, 912, 'P912', 'Bell', '', 'MO911', 2), "
       "(1, 913, 'P913', 'Fork', '', 'MO913', 1), (1, 914, 'P914', 'Lamp', '', 'MO914', 1)");
  // 911 has 5 finished and no row in ca_amoct, so it gets one with quantity 5 and amount 0. 912
  // has 3 finished but also has its row below, and 913 has nothing finished.
  Exec("insert into ca_equioutput (iperiod, cppid, cbatch, fburfinqua) values "
       "(1, '911', '', 5), (1, '912', '', 3), (1, '913', '', 0)");
  Exec("insert into ca_amoct (iperiod, cppid, cbatch, cAmotype, cAmoID, itotalamo, ionptotalamo) values "
       "(1, '912', '', '1', '', 10, 0), (1, '913', '', '1', '', 20, 7.5), (1, '914', '', '1', '', 20, 4)");
  Exec("insert into mom_order (MoCode) values ('MO913'), ('MO914')");
  // MoId is selected back through the order code, so the test need not know the ids. January 20
  // falls inside period 1 and February 3 after its end.
  Exec("insert into mom_orderdetail (MoId, SortSeq, Status, CloseDate) select MoId, 1, 4, "
       "case MoCode when 'MO913' then '2026-01-20' else '2026-02-03' end from mom_order "
       "where MoCode in ('MO913', 'MO914')");
  // A leftover row, so that the empty ca_tmpRef checked below is the work of the clean-up.
  Exec("insert into ca_tmpRef values ('x', 'y')");
  auto helper = std::make_shared<ca::clsCAHelper>();
  helper->AfterCalulate(Con(), false, false);
  EXPECT_EQ(Count("ca_amoct where cppid = '911' and iperiod = 1 and ifinqua = 5 and itotalamo = 0"), 1);
  EXPECT_EQ(Count("ca_amoct where cppid = '912'"), 1);
  EXPECT_EQ(Count("ca_tmpresult where errSubLevel = 40019"), 1);
  // The hint holds code and name with a space between them and an @ at the end. 914 has an amount
  // in process too, but its later closing date keeps it out.
  EXPECT_EQ(Scalar("select errParams from ca_tmpresult").ToString(), "P913 Fork@");
  EXPECT_EQ(Count("ca_tmpRef"), 0);
  // Run again: nothing is added twice but the hint of the run.
  helper->AfterCalulate(Con(), true, false);
  // The second run meets the row that the first one added for 911 and must not add another.
  EXPECT_EQ(Count("ca_amoct where cppid = '911'"), 1);
  EXPECT_EQ(Count("ca_tmpresult"), 1);
}

TEST_F(Members, AfterCalculationRunsItsActionsInOrder) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  std::vector<std::string> calls;
  // Builds an action that logs its name and those of the four keys found in the request, always in
  // the same order. The name is copied into the lambda because the argument is gone by the time
  // the action runs.
  auto record = [&](const std::string& name) {
    return [&calls, name](com::Dictionary& r) {
      std::string entry = name;
      for (const char* k : {"bcal", "brollup", "@period", "@iPeriod"})
        if (r.Exists(Variant(k))) entry += std::string(" ") + k + "=" + r.Get(Variant(k)).ToString();
      calls.push_back(entry);
      return com::Nothing();
    };
  };
  ca::Registry().AddAction("cajunkmanage", "writejunkfee", record("junk"));
  ca::Registry().AddAction("carework", "merge", record("merge"));
  ca::Registry().AddAction("proc", "shrinkcaldata", record("shrink"));
  ca::Registry().AddAction("proc", "preparerevertdata", record("revert"));
  // With bcal on, merge runs between junk and shrink and is told both flags. The second call turns
  // bcal off and the roll-up flag on: merge drops out and the rest keep their order.
  helper->AfterCalulate(Con(), true, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"junk", "merge bcal=1 brollup=0", "shrink @period=1",
                                             "revert @iPeriod=1"}));
  calls.clear();
  helper->AfterCalulate(Con(), false, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"junk", "shrink @period=1", "revert @iPeriod=1"}));
}

// In dept mode the value is itself the department code. In co mode it is a cost object whose
// department is found through ca_batchmap: 921 leads to D1, which CA_ManuDepts holds, and 922 to
// D2, which it does not. An empty value is allowed in both modes, and a quote in the value must
// give a refusal, not an SQL error.
TEST_F(Members, WriteRightsFollowTheUsersDepartments) {
  Exec("insert into CA_ManuDepts (cDepCode, cDepName, cProperty) values ('D1', 'Assembly', '1')");
  Exec("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cbatch) values (1, 921, 'D1', ''), "
       "(1, 922, 'D2', '')");
  auto helper = std::make_shared<ca::clsCAHelper>();
  struct Case {
    const char *value, *mode;
    bool auth;
  };
  const Case cases[] = {{"", "dept", true},    {"D1", "dept", true},  {"D2", "dept", false},
                        {"921", "co", true},   {"922", "co", false},  {"O'Neil", "dept", false},
                        {"", "co", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(helper->HasWriteAuth(c.value, c.mode), c.auth) << c.value << " " << c.mode;
  }
}

TEST_F(Members, LateBoundMembersAnswerAndTheLogicObjectHandsOutActions) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  std::vector<Variant> none;
  EXPECT_NO_THROW(helper->Invoke("LogInfo", com::CallKind::Method, none));
  std::vector<Variant> args{Variant(""), Variant("dept")};
  EXPECT_TRUE(helper->Invoke("HasWriteAuth", com::CallKind::Method, args).ToBool());
  bool ran = false;
  ca::Registry().AddAction("ca0391", "probe", [&](com::Dictionary&) {
    ran = true;
    return com::Nothing();
  });
  // The logic object is bound to one function key; GetAction picks an action by name and Execute
  // hands it the request.
  Variant logic = helper->GetLogic(Variant("ca0391"));
  Variant action = com::CallMethod(logic, "GetAction", {Variant("probe")});
  auto request = com::NewDictionary();
  com::CallMethod(action, "Execute", {Variant(com::ObjectPtr(request))});
  EXPECT_TRUE(ran);
  // An unknown name fails in GetAction already, before there is an action to execute.
  EXPECT_THROW(com::CallMethod(logic, "GetAction", {Variant("nosuch")}), com::Error);
}

// Counts the Init calls and still passes them on, so the form behaves like its base.
class PlainForm : public ui::Form {
 public:
  PlainForm() : ui::Form("frmPlain") {}
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override {
    if (name == "Init") ++inits;
    return ui::Form::Invoke(name, kind, args);
  }
  int inits = 0;
};

// ShowWndDirect enters the lock itself, under CA0311 for ED0311, and shows the form with neither a
// filter dialog nor an Init call. The second key in lower case must meet the same lock.
TEST_F(Members, DirectOpeningTakesTheMenuLockAndShowsWithoutFilter) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  ca::G().gRunningFuncs = com::NewDictionary();
  auto form = std::make_shared<PlainForm>();
  helper->ShowWndDirect("ED0311", *form);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->inits, 0);
  EXPECT_EQ(FakeFilter::Shown(), 0);
  EXPECT_TRUE(ca::G().gRunningFuncs->Exists(Variant("CA0311")));
  // The lock held already: the second window stays closed.
  auto second = std::make_shared<PlainForm>();
  helper->ShowWndDirect("ed0311", *second);
  EXPECT_FALSE(second->Loaded());
}

// The table starts with 12 rows and grows to 25 behind the pageable's back. Without autoreload the
// count stays at 12; with it the count becomes 25, spread over two pages, or kept on one if
// unpageable is set.
TEST_F(Members, PageableReloadsAndKeepsOnePageAsAsked) {
  ca::ResetRegistry();
  com::ObjectPtr factory = com::CreateObject(ca::kPageFactoryProgId);
  struct Case {
    int autoreload, unpageable;
    long countAfterInsert, pageCount;
  };
  Exec("create table t_pages (n int)");
  for (const Case& c : {Case{0, 0, 12, 1}, Case{1, 0, 25, 2}, Case{0, 1, 12, 1}, Case{1, 1, 25, 1}}) {
    SCOPED_TRACE(std::to_string(c.autoreload) + std::to_string(c.unpageable));
    Exec("delete from t_pages; insert into t_pages select iperiod from gl_mend");
    auto request = com::NewDictionary();
    request->Set(Variant("query"), Variant("select n from t_pages"));
    request->Set(Variant("datasource"), Con());
    request->Set(Variant("autoreload"), Variant(c.autoreload));
    request->Set(Variant("unpageable"), Variant(c.unpageable));
    Variant pageable = com::CallMethod(Variant(factory), "CreatePageable", {Variant(com::ObjectPtr(request))});
    Variant pager = com::GetProperty(pageable, "Pager");
    EXPECT_EQ(com::GetProperty(pager, "RecordCount").ToLong(), 12);
    // The limit of 13 lets the 12 rows of gl_mend through; with the single row after it that makes
    // 13 more.
    Exec("insert into t_pages select iperiod + 100 from gl_mend where iperiod <= 13");
    Exec("insert into t_pages values (200)");
    // Setting the page, even to page 1, is the moment at which autoreload runs the query again.
    com::CallMethod(pager, "SetPage", {Variant(1)});
    EXPECT_EQ(com::GetProperty(pager, "RecordCount").ToLong(), c.countAfterInsert);
    EXPECT_EQ(com::GetProperty(pager, "PageCount").ToLong(), c.pageCount);
  }
}

}  // namespace
