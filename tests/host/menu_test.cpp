// The menu dispatch: every code with its lock and window, case and blanks, the preconditions of
// "CA0116" and "CA0411", the report codes, and the codes that cannot open in this build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "common/taskgate.h"
#include "core/registry.h"
#include "fakes.h"
#include "host/clsinterface.h"
#include "host/deps.h"
#include "host/menu.h"
#include "interfaces/output.h"
#include "interfaces/services.h"
#include "platform/suite/text.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"

namespace {

using host_test::FakeHost;

// A window of a later subsystem as the openers see it: public variables by name, gOpen, and the
// way it was shown.
class StandInForm : public ui::Form {
 public:
  explicit StandInForm(std::string name) : ui::Form(std::move(name)) {}
  // Openers reach a window by member name, so this override decides what they can see. A name not
  // handled here goes on to the base form, which keeps the ordinary form members working.
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override {
    // In a property assignment the new value is the last argument, so args.back() is what gets
    // stored. The store comes before the name checks: assigning "gOpen" by name lands in vars and
    // leaves the gOpen member as it was.
    if (kind == com::CallKind::PropertyLet && !args.empty()) {
      vars[name] = args.back();
      return com::Variant();
    }
    if (name == "gOpen") return com::Variant(gOpen);
    if (name == "ReLoadData") return com::Variant();
    if (name == "ZOrder") return com::Variant();
    return ui::Form::Invoke(name, kind, args);
  }
  std::map<std::string, com::Variant> vars;
  // Read back by name after the window is loaded. A test sets it to false to play a window whose
  // load failed, which the opener then has to close.
  bool gOpen = true;
};

// One showing of a window. The entry comes either from the portal service set in SetUp or from the
// form's own activation, and "how" tells the two routes apart.
struct Shown {
  std::string form;
  std::string how;  // "modal", "modeless", "portal-modal", "portal"
};

// Replaces the registry's services and window factories with recorders, so that a dispatched code
// leaves its trace in calls_ and shown_. The task gate is not recorded here: its calls are read
// from the FakeHost login's gateCalls.
class Dispatch : public ::testing::Test {
 protected:
  // Some tests call this again by hand for each pass of a loop. It empties the two logs and
  // installs the services anew, but leaves forms_ and the three flags grant_, posted_ and
  // amoItems_ as they are.
  void SetUp() override {
    ui::Interactions().Reset();
    calls_.clear();
    shown_.clear();
    auto& p = ca::Registry().services;
    // The request is logged before the answer is given, so a refused lock still shows as "apply"
    // in calls_.
    p.applyFunction = [this](const std::string& c) {
      calls_.push_back("apply " + c);
      return grant_;
    };
    p.releaseFunction = [this](const std::string& c) {
      calls_.push_back("release " + c);
      return true;
    };
    // The form is noted and not shown, so its OnActivate does not add a second entry for the same
    // opening.
    p.showPortalForm = [this](std::shared_ptr<ui::Form> f, bool modal, bool) {
      shown_.push_back({f->Name(), modal ? "portal-modal" : "portal"});
    };
    // The unload matters as much as the log entry: it runs the form's OnUnload, where a window may
    // give back its own task code.
    p.closePortalForm = [this](std::shared_ptr<ui::Form> f, bool) {
      calls_.push_back("close " + f->Name());
      f->Unload();
    };
    p.showInfo = [this](const std::string& t) { calls_.push_back("info " + t); };
    p.getVoucherTypeFilter = [] { return std::string(" and 1=1"); };
    p.isMOOpeningPosted = [this] { return posted_; };
    // The same services object as p above, under a second name.
    auto& m = ca::Registry().services;
    // Windows opened through the helper end here. No factory runs for them, so shown_ stays empty
    // and the id and form name in calls_ are the evidence.
    m.showWnd = [this](ca::clsCAHelper&, const std::string& id, const std::string& form) {
      calls_.push_back("showwnd " + id + " " + form);
    };
    m.existAmoItems = [this] { return amoItems_; };
    for (const char* f : kForms) {
      // The factory runs when an opener asks for the window, not now. An opening that stops
      // earlier therefore leaves forms_ empty as well as shown_.
      ca::Registry().AddForm(f, [this, name = std::string(f)] {
        auto form = std::make_shared<StandInForm>(name);
        // The callback holds a raw pointer because it is stored in the form itself; a shared
        // pointer here would make the form own itself and never be freed.
        form->OnActivate = [this, raw = form.get()] {
          shown_.push_back({raw->Name(), raw->Modal() ? "modal" : "modeless"});
        };
        // Keeps the form alive after its opener lets go of it, so that a test can read its
        // variables and TearDown can unload it.
        forms_.push_back(form);
        return form;
      });
    }
    // The helper service exists; these tests never look inside it.
    ca::G().gCAHelper = host_test::StandIn<ca::clsCAHelper>();
  }
  void TearDown() override {
    // Forms are unloaded while the fixture's services are still installed, since an unload may run
    // code that uses them. Those a test or closePortalForm has already unloaded are passed over.
    for (auto& f : forms_) {
      if (f->Loaded()) f->Unload();
    }
    forms_.clear();
    ca::ResetRegistry();
    ui::Interactions().Reset();
  }

  // The windows SetUp registers. A test that needs another one, such as "frmHSMethodSetup", or one
  // that behaves differently, registers its own factory under that name.
  static constexpr const char* kForms[] = {
      "frmProperty", "frmOmCaObj",    "frmAmoResRate", "frmenmopnew", "frmOnpceNew",
      "frmOmBSW",    "frmOmPrcData",  "frmUnitStCost", "frmVersionManage", "frmReport",
      "FrmStCostInit", "FrmMutiRpt",  "FrmInvStDif",   "frmchout",    "frmoff",
      "frmvodel",    "frmvocre",      "frmvofin",      "frmKMSet",    "frmStCost"};

  // One log for locks, messages, helper windows and portal closings, so comparing it also checks
  // their order relative to one another.
  std::vector<std::string> calls_;
  std::vector<Shown> shown_;
  // In order of creation, so back() is the window made last.
  std::vector<std::shared_ptr<StandInForm>> forms_;
  // The answer of the function gate; false plays a function that is refused.
  bool grant_ = true;
  bool posted_ = true;
  bool amoItems_ = true;
};

// Runs each row twice, with the code as written and in lower case. The lock code need not be the
// menu code: "CA010901" locks "CA018101", and "CA0616" goes through the task gate as "CA08".
TEST_F(Dispatch, EveryCodeOpensItsWindowUnderItsLock) {
  struct Case {
    const char* code;
    std::vector<std::string> calls;  // function gate and helper calls, in order
    // Each entry is the task code followed by two numbers. A last entry with 0 in the middle is
    // the code being given back, which a modal dialog has reached by the time the command returns.
    std::vector<std::string> gate;   // task gate calls at the login
    // Null for windows opened through the helper, which are checked by the "showwnd" entry in
    // calls and must leave shown_ empty.
    const char* form;
    const char* how;
  } cases[] = {
      {"CA010101", {}, {"CA010101/1/0", "CA010101/-1/0", "CA010101/0/0"}, "frmProperty", "portal-modal"},
      {"CA0115", {"apply CA0115", "showwnd CA0115 frmOmCaObj"}, {}, nullptr, nullptr},
      {"CA0116", {"apply CA0116"}, {}, "frmAmoResRate", "modeless"},
      {"CA0311", {"apply CA0311", "showwnd ed0311 frmenmopnew"}, {}, nullptr, nullptr},
      {"CA0314", {"apply CA0314", "showwnd ed0314 frmOnpceNew"}, {}, nullptr, nullptr},
      {"CA0390", {"apply CA0390", "showwnd CA0390 frmOmBSW"}, {}, nullptr, nullptr},
      {"CA0391", {"apply CA0391", "showwnd CA0391 frmOmPrcData"}, {}, nullptr, nullptr},
      {"CA0410", {"apply CA0410"}, {}, "frmUnitStCost", "modal"},
      {"CA0412", {"apply CA0412"}, {}, "frmVersionManage", "modal"},
      {"CA0413", {"apply CA0413"}, {}, "frmReport", "modeless"},
      {"CA0620", {"apply CA0620"}, {}, "FrmInvStDif", "modeless"},
      {"CA0616", {}, {"CA08/1/0", "CA08/-1/0", "CA08/0/0"}, "frmoff", "modal"},
      {"CA0617", {}, {}, "frmvodel", "modeless"},
      {"CA0618", {}, {}, "frmvocre", "modeless"},
      {"CA0619", {}, {}, "frmvofin", "modeless"},
      {"CA010901", {"apply CA018101"}, {}, "frmKMSet", "modeless"},
  };
  for (const auto& c : cases) {
    for (std::string code : {std::string(c.code), ca::Lower(c.code)}) {
      FakeHost h;
      h.ModuleStarted();
      // Needed in each pass because the TearDown at the loop's end resets the registry. Coming
      // after ModuleStarted, it also clears whatever the start-up logged.
      SetUp();
      ca::G().gCAHelper = host_test::StandIn<ca::clsCAHelper>();
      ca::clsInterface module;
      module.MenuOnCommand(code, "", "");
      // The configured forms get the code as received.
      std::vector<std::string> want = c.calls;
      // The configured forms and the resource rates get the code as received.
      bool asReceived = std::string(c.code) == "CA0116" ||
                        (!want.empty() && want.back().rfind("showwnd", 0) == 0);
      // Rewrites this pass's copy of the expected calls for the lower-case code. For "ca0412"
      // nothing changes, since the lock is still taken as "CA0412"; for "ca0115" both entries
      // change.
      for (auto& w : want) {
        if (!asReceived) break;
        if (w == "apply " + std::string(c.code) && code != c.code) w = "apply " + code;
        // "showwnd " is 8 characters long, so the replacement starts at the id: "showwnd CA0115
        // frmOmCaObj" becomes "showwnd ca0115 frmOmCaObj". The id "ed0311" does not begin with the
        // menu code, so that entry stays as it is.
        if (w.rfind("showwnd " + std::string(c.code), 0) == 0 && code != c.code)
          w.replace(8, code.size(), code);
      }
      EXPECT_EQ(calls_, want) << code;
      EXPECT_EQ(h.login->gateCalls, c.gate) << code;
      if (c.form) {
        // Stops the test here when nothing was shown, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(shown_.empty()) << code;
        EXPECT_EQ(shown_.front().form, c.form) << code;
        EXPECT_EQ(shown_.front().how, c.how) << code;
      } else {
        EXPECT_TRUE(shown_.empty()) << code;
      }
      TearDown();
    }
  }
}

TEST_F(Dispatch, BlanksEmptyAndUnknownCodesOpenNothing) {
  FakeHost h;
  ca::clsInterface module;
  // The match is on the whole code, with neither trimming nor prefixes: "CA04100" is not taken for
  // "CA0410". No start-up is run in this test, yet such a code must return quietly, not raise an
  // error.
  for (const char* code : {" CA0410", "CA0410 ", "", "CA04100", "CA9999", "CA0 410"}) {
    module.MenuOnCommand(code, "", "");
    EXPECT_FALSE(ca::IsMenuCode(code)) << code;
  }
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(h.login->gateCalls.empty());
}

// Before a start-up has made the helper service, the suite's server data helper and the ledger
// service (the last thing it makes), every code fails with "object not set": no lock is taken,
// no precondition asked, no window loaded.
TEST_F(Dispatch, EveryCodeBeforeACompletedStartUpIsObjectNotSet) {
  struct Case {
    const char* missing;
    // A plain function pointer suffices because the lambdas below capture nothing; they work on
    // the global state.
    void (*unset)();
  } cases[] = {
      {"helper service", [] { ca::G().gCAHelper.reset(); }},
      {"server data helper", [] { ca::G().gServerData.reset(); }},
      {"ledger service", [] { ca::G().gGLService.reset(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    FakeHost h;
    h.ModuleStarted();
    // Takes away one object after a full start-up, so each pass shows that this one alone is
    // enough to stop every code.
    c.unset();
    ca::clsInterface module;
    for (const auto& code : ca::MenuCodes()) {
      try {
        module.MenuOnCommand(code, "", "");
        ADD_FAILURE() << code << " ran";
      } catch (const com::Error& e) {
        // 91 is the Visual Basic run-time error "Object variable or With block variable not set".
        EXPECT_EQ(e.Number(), 91) << code;
      }
    }
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(shown_.empty());
    // Stricter than the check on shown_: not even a factory may have run.
    EXPECT_TRUE(forms_.empty());
    EXPECT_TRUE(h.login->gateCalls.empty());
  }
}

TEST_F(Dispatch, RefusedFunctionGateIsReleasedAndOpensNothing) {
  FakeHost h;
  h.ModuleStarted();
  ca::G().gCAHelper = host_test::StandIn<ca::clsCAHelper>();
  // From here the gate refuses. The two codes cover both ways of opening: "ca0412" through a
  // registered window and "CA0311" through the helper.
  grant_ = false;
  ca::clsInterface module;
  module.MenuOnCommand("ca0412", "", "");
  module.MenuOnCommand("CA0311", "", "");
  // A refused lock is followed by a release all the same, and neither a window nor a "showwnd"
  // entry comes between the two.
  EXPECT_EQ(calls_, (std::vector<std::string>{"apply CA0412", "release CA0412", "apply CA0311",
                                              "release CA0311"}));
  EXPECT_TRUE(shown_.empty());
}

TEST_F(Dispatch, ResourceRatesNeedExpenseItemsBeforeAnyLock) {
  FakeHost h;
  h.ModuleStarted();
  amoItems_ = false;
  ca::clsInterface module;
  module.MenuOnCommand("CA0116", "", "");
  // The whole log is compared, so the message standing alone proves that no lock was applied for.
  EXPECT_EQ(calls_, (std::vector<std::string>{
                        "info <Norv.ca.tekvar.host.noamoitems>"}));
  EXPECT_TRUE(shown_.empty());
}

TEST_F(Dispatch, CalculationNeedsPostedOpeningBalancesBeforeAnyLock) {
  FakeHost h;
  h.ModuleStarted();
  posted_ = false;
  ca::clsInterface module;
  module.MenuOnCommand("CA0411", "", "");
  // Same rule as for the resource rates: the message is the whole log, with no "apply CA0411"
  // before it and no release after it.
  EXPECT_EQ(calls_, (std::vector<std::string>{"info <Norv.ca.tekvar.host.calcopening>"}));
  EXPECT_TRUE(shown_.empty());
}

TEST_F(Dispatch, CalculationWithAFailingPeriodStepReleasesAndOpensNothing) {
  FakeHost h;  // no database: the first-calculation query fails
  h.ModuleStarted();
  ca::clsInterface module;
  module.MenuOnCommand("CA0411", "", "");
  // Makes sure that front and back below are two different entries. What is logged between the
  // lock and its release is left open.
  ASSERT_GE(calls_.size(), 2u);
  EXPECT_EQ(calls_.front(), "apply CA0411");
  EXPECT_EQ(calls_.back(), "release CA0411");
  EXPECT_TRUE(shown_.empty());
  ASSERT_EQ(h.texts->boxes.size(), 1u);
  EXPECT_EQ(h.texts->boxes[0].flags, 48);
}

TEST_F(Dispatch, OpeningBalancesWithoutBaseVersionReleaseWithoutFilter) {
  FakeHost h;  // no database: no base version can be read
  h.ModuleStarted();
  ca::clsInterface module;
  module.MenuOnCommand("CA0155", "", "");
  // The lock is "CA01551", not the menu code. Here it is taken before the check, unlike the
  // preconditions of "CA0116" and "CA0411", so the message must be followed by a release.
  EXPECT_EQ(calls_, (std::vector<std::string>{"apply CA01551",
                                              "info <Norv.ca.tekvar.host.nounitcost>",
                                              "release CA01551"}));
  EXPECT_TRUE(shown_.empty());
}

TEST_F(Dispatch, MonthEndDialogWhoseLoadFailsIsClosedAndReleased) {
  FakeHost h;
  h.ModuleStarted();
  // Takes the place of the factory SetUp registered under the same name.
  ca::Registry().AddForm("frmoff", [this] {
    auto f = std::make_shared<StandInForm>("frmoff");
    f->gOpen = false;
    forms_.push_back(f);
    return f;
  });
  ca::clsInterface module;
  module.MenuOnCommand("CA0616", "", "");
  EXPECT_EQ(calls_, (std::vector<std::string>{"close frmoff"}));
  // The failed load still goes through the full sequence of the task gate, ending with the entry
  // that gives "CA08" back.
  EXPECT_EQ(h.login->gateCalls, (std::vector<std::string>{"CA08/1/0", "CA08/-1/0", "CA08/0/0"}));
  // The running functions are recorded apart from the login's gate; an entry left here would
  // outlast the closed dialog.
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA08")));
}

TEST_F(Dispatch, OpenerFailingAfterItsLockGivesItBack) {
  FakeHost h;
  h.ModuleStarted();
  // The return type is written out because the body returns nothing from which it could be
  // deduced.
  ca::Registry().AddForm("frmVersionManage", []() -> std::shared_ptr<ui::Form> {
    com::Raise(7, "Out of memory");
  });
  ca::clsInterface module;
  // Both halves matter: the error must reach the caller, and the lock must have been given back on
  // the way.
  EXPECT_THROW(module.MenuOnCommand("CA0412", "", ""), com::Error);
  EXPECT_EQ(calls_, (std::vector<std::string>{"apply CA0412", "release CA0412"}));
}

TEST_F(Dispatch, ReportCodesAndTheirIds) {
  EXPECT_EQ(ca::ReportIdOf("CA0253"), "CA[__]a585f178-ba18-4b6e-933c-8f7fa2d9b31c");
  EXPECT_EQ(ca::ReportIdOf("ca0254"), "CA[__]a1fae6ff-c5e9-476b-9705-e11baecf338d");
  EXPECT_EQ(ca::ReportIdOf("CA451"), "CA[__]796124a9-a6de-4f54-8e52-f91c784831da");
  EXPECT_EQ(ca::ReportIdOf("CA460"), "CA[__]ba713b6d-92b8-4500-8a02-c5e6e607d25c");
  // Two codes may share one report, so an id cannot be turned back into a single code.
  EXPECT_EQ(ca::ReportIdOf("CA461"), ca::ReportIdOf("CA457"));
  // An empty id means that the code has no report. That holds for "CA462", just past the range,
  // and for "CA0410", which is a menu code but opens a window.
  EXPECT_EQ(ca::ReportIdOf("CA462"), "");
  EXPECT_EQ(ca::ReportIdOf("CA0410"), "");
  for (int n = 451; n <= 461; ++n) EXPECT_TRUE(ca::IsMenuCode("CA" + std::to_string(n)));
}

// The report codes open their report through the suite's report service with the login; the
// login the service hands back replaces the module's, an empty one does not.
class Reports : public iface::ReportService {
 public:
  // Checks the arguments on the spot and then overwrites login. It is passed by reference, so the
  // caller sees the replacement.
  void OpenReport(const std::string& id, iface::LoginPtr& login, const std::string& text,
                  const com::Variant& filter, bool flag) override {
    opened.push_back(id);
    EXPECT_TRUE(login);
    EXPECT_EQ(text, "");
    // The filter must be an object value that holds no object, which is not the same as an empty
    // value.
    EXPECT_TRUE(filter.IsObject() && !filter.Obj());
    EXPECT_FALSE(flag);
    login = handBack;
  }
  std::vector<std::string> opened;
  // The login OpenReport leaves behind; null plays a service that hands back none.
  iface::LoginPtr handBack;
};

TEST_F(Dispatch, ReportCodesOpenTheirReportWithTheLogin) {
  FakeHost h;
  h.ModuleStarted();
  auto reports = std::make_shared<Reports>();
  auto services = iface::Services();
  // The services are global, so the set in use is kept here and put back at the end for the tests
  // that follow.
  auto saved = services;
  services.reportService = [reports] { return reports; };
  iface::InstallServices(services);
  auto other = std::make_shared<host_test::FakeLogin>();
  reports->handBack = other;
  ca::clsInterface module;
  module.MenuOnCommand("ca461", "", "");
  EXPECT_EQ(reports->opened, (std::vector<std::string>{"CA[__]20c60440-a3da-49c8-b63c-c9007b09ff1d"}));
  EXPECT_EQ(ca::G().gLogin, other);
  // The second report is opened with nothing handed back, so the module must keep the login it got
  // from the first.
  reports->handBack = nullptr;
  module.MenuOnCommand("CA0253", "", "");
  EXPECT_EQ(ca::G().gLogin, other);
  EXPECT_EQ(reports->opened.back(), "CA[__]a585f178-ba18-4b6e-933c-8f7fa2d9b31c");
  // Reports take neither a function lock nor a task code.
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(h.login->gateCalls.empty());
  iface::InstallServices(saved);
}

TEST_F(Dispatch, AccountingSystemChoiceReleasesItsCodeAlways) {
  FakeHost h;
  h.ModuleStarted();
  ca::Registry().AddForm("frmHSMethodSetup", [this] {
    auto f = std::make_shared<StandInForm>("frmHSMethodSetup");
    f->OnActivate = [this, raw = f.get()] { shown_.push_back({raw->Name(), "modal"}); };
    forms_.push_back(f);
    return f;
  });
  ca::clsInterface module;
  grant_ = false;
  module.ShowHSMethodSetup();
  // The release follows even when the lock was refused; the granted call below leaves the same two
  // entries, and the window in shown_ is the difference.
  EXPECT_EQ(calls_, (std::vector<std::string>{"apply CA0180", "release CA0180"}));
  EXPECT_TRUE(shown_.empty());
  calls_.clear();
  grant_ = true;
  module.ShowHSMethodSetup();
  EXPECT_EQ(calls_, (std::vector<std::string>{"apply CA0180", "release CA0180"}));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].form, "frmHSMethodSetup");
  ca::Registry().AddForm("frmHSMethodSetup", nullptr);
}

TEST_F(Dispatch, ResetGlobalWithoutTheHelperServiceIsObjectNotSet) {
  FakeHost h;
  ca::clsInterface module;
  try {
    module.ResetGlobal();
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 91);
  }
}

class FakePortal : public iface::PortalObject {
 public:
  // Logged apart from ShowForm so the test can check that the environment is created before the
  // window is shown, with the same key.
  com::Variant CreateFormEnv(const std::string& key, ui::Form*) override {
    log.push_back("env " + key);
    return com::Variant(1);
  }
  // Writes the call down and shows nothing, so the visibility the test checks later is not the
  // work of this fake.
  void ShowForm(ui::Form* form, const std::string& sys, const std::string& key, bool modal,
                bool flag, const com::Variant&) override {
    log.push_back("show " + form->Name() + " " + sys + " " + key + (modal ? " modal" : "") +
                  (flag ? " display" : ""));
  }
  void closeform(const std::string& key, ui::Form*) override { log.push_back("close " + key); }
  std::string CreatePortalToolbarTag(const std::string&, const std::string&,
                                     const std::string&) override {
    return "";
  }
  std::vector<std::string> log;
};

TEST_F(Dispatch, VoucherWindowsInThePortalUnderTheTaskGate) {
  FakeHost h;
  h.ModuleStarted();
  auto portal = std::make_shared<FakePortal>();
  // With a portal object set, the voucher windows go through it and under the task gate. In the
  // table test above, which sets none, "CA0619" leaves no gate call.
  ca::G().gBusiness = com::Variant(std::static_pointer_cast<com::Object>(portal));
  ca::clsInterface module;

  module.MenuOnCommand("CA0619", "", "");
  // No entry with 0 follows, because the window is still open and keeps its code.
  EXPECT_EQ(h.login->gateCalls, (std::vector<std::string>{"CA0601/1/0", "CA0601/-1/0"}));
  EXPECT_EQ(portal->log, (std::vector<std::string>{"env 定义凭证frmvofin",
                                                   "show frmvofin CA 定义凭证frmvofin display"}));
  ASSERT_FALSE(forms_.empty());
  EXPECT_EQ(forms_.back()->vars["copernum"].ToString(), "");
  EXPECT_EQ(forms_.back()->vars["sIDs"].ToString(), "");
  EXPECT_TRUE(forms_.back()->Visible());
  // Opened again while open: the code is still recorded, nothing happens.
  size_t before = forms_.size();
  module.MenuOnCommand("CA0619", "", "");
  // No second window is created; the size is compared because any new form would have been added
  // to forms_.
  EXPECT_EQ(forms_.size(), before);
  EXPECT_TRUE(h.texts->boxes.empty());

  // Generation with the voucher-type filter cancelled: the code goes back, no window.
  ca::Registry().services.getVoucherTypeFilter = [] {
    // The cancel is told by this global flag, with an empty filter returned beside it.
    ca::G().gFilterCancelled = true;
    return std::string();
  };
  before = forms_.size();
  module.MenuOnCommand("CA0618", "", "");
  EXPECT_EQ(h.login->gateCalls.back(), "CA0602/0/0");
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA0602")));
  // A form may have been created before the filter was asked for; what counts is that none of them
  // is left loaded.
  for (size_t i = before; i < forms_.size(); ++i) EXPECT_FALSE(forms_[i]->Loaded());

  // The voucher query whose load fails is closed at once; its unload gives the code back, once.
  ca::Registry().AddForm("frmvodel", [this] {
    auto f = std::make_shared<StandInForm>("frmvodel");
    f->gOpen = false;
    // The window gives back its own task code when it unloads, and closePortalForm unloads it.
    f->OnUnload = [](int&) { ca::ReleaseTask("CA0603"); };
    forms_.push_back(f);
    return f;
  });
  module.MenuOnCommand("CA0617", "", "");
  EXPECT_EQ(calls_.back(), "close frmvodel");
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA0603")));
  // Exactly one release: if the opener gave the code back as well as the unload, this count would
  // be 2.
  EXPECT_EQ(std::count(h.login->gateCalls.begin(), h.login->gateCalls.end(), "CA0603/0/0"), 1);
}

// The preconditions speak before the window is required: a build without the window still
// shows why the function cannot open now.
TEST_F(Dispatch, PreconditionMessagesComeBeforeTheWindowIsRequired) {
  struct Case {
    const char* code;
    const char* form;
    bool itemsMissing;  // else: opening balances not posted
    std::string info;
    bool metOpensNext;  // met, the next step is requiring the window
  };
  const Case cases[] = {
      {"CA0116", "frmAmoResRate", true,
       "info <Norv.ca.tekvar.host.noamoitems>", true},
      {"CA0411", "frmStCost", false, "info <Norv.ca.tekvar.host.calcopening>", true},
      {"CA0615", "frmchout", false, "info <Norv.ca.tekvar.host.closeopening>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakeHost h;
    h.ModuleStarted();
    SetUp();
    ca::Registry().services.newUnitStCost = [] { return std::shared_ptr<ca::clsUnitStCost>(); };
    ca::Registry().services.checkiPeriod = [](ca::clsUnitStCost&, const std::string&) { return false; };
    ca::G().gUnitStCost = host_test::StandIn<ca::clsUnitStCost>();
    // A null factory plays a build that lacks the window; requiring it then raises an error.
    ca::Registry().AddForm(c.form, nullptr);
    (c.itemsMissing ? amoItems_ : posted_) = false;
    ca::clsInterface module;
    // An unmet precondition ends the command with its message. An error here would mean the window
    // was required first.
    EXPECT_NO_THROW(module.MenuOnCommand(c.code, "", ""));
    EXPECT_EQ(calls_, (std::vector<std::string>{c.info}));
    if (c.metOpensNext) {
      // Met, the missing window is what the user hears of.
      posted_ = amoItems_ = true;
      calls_.clear();
      EXPECT_THROW(module.MenuOnCommand(c.code, "", ""), com::Error);
      // The missing window is noticed before the lock is applied for, so there is nothing to give
      // back.
      EXPECT_TRUE(calls_.empty());
    }
    // The fixture's TearDown resets the registry but not this global, so it is cleared here before
    // the next pass.
    ca::G().gUnitStCost.reset();
    TearDown();
  }
}

TEST(MenuCodes, TheTableOfTheDispatch) {
  std::vector<std::string> want = {
      "CA010101", "CA0115", "CA0116", "CA0311", "CA0314", "CA0390", "CA0391", "CA0410",
      "CA0412",   "CA0413", "CA0155", "CA0621", "CA0620", "CA0615", "CA0616", "CA0617",
      "CA0618",   "CA0619", "CA010901", "CA0411", "CA0253", "CA0254", "CA451", "CA452",
      "CA453",    "CA454",  "CA455",  "CA456",  "CA457",  "CA458",  "CA459",  "CA460", "CA461"};
  // Compared as a list, so the order of the codes is checked along with their presence.
  EXPECT_EQ(ca::MenuCodes(), want);
}

// The portal's menu shows each function's code with its caption: every code of the dispatch has
// one, not blank, in every language the texts are shipped in.
TEST(MenuCodes, EveryCodeHasACaptionInEveryLanguage) {
  std::vector<std::string> languages;
  for (const auto& f : std::filesystem::directory_iterator(MORVANE_RES_DIR)) {
    const std::string name = f.path().filename().string();
    // The language is what stands between "texts." (6 characters) and ".tsv" (4):
    // "texts.en-US.tsv" has 15 characters, and 15 - 10 leaves the 5 of "en-US".
    if (name.rfind("texts.", 0) == 0 && f.path().extension() == ".tsv")
      languages.push_back(name.substr(6, name.size() - 10));
  }
  // A directory is listed in no set order, so the names are sorted before they are compared.
  std::sort(languages.begin(), languages.end());
  EXPECT_EQ(languages, (std::vector<std::string>{"en-US", "zh-CN", "zh-TW"}));
  for (const auto& language : languages) {
    suite::Texts texts(MORVANE_RES_DIR, language);
    for (const auto& code : ca::MenuCodes()) {
      const std::string key = suite::MenuCaptionKey(code);
      EXPECT_TRUE(texts.Has(key)) << language << " has no caption for " << code;
      const std::string caption = texts.Lookup(key);
      // A lookup that yields the key itself counts as no caption, as does one made up of blanks.
      EXPECT_FALSE(caption.empty() || caption == key || caption.find_first_not_of(' ') == std::string::npos)
          << language << " " << code;
    }
  }
  // The function's own caption, as its form shows it.
  EXPECT_EQ(suite::Texts(MORVANE_RES_DIR, "zh-CN").Lookup(suite::MenuCaptionKey("CA0311")), "在产品处理表");
  EXPECT_EQ(suite::Texts(MORVANE_RES_DIR, "en-US").Lookup(suite::MenuCaptionKey("CA0311")), "Work in process");
}

// The functions whose windows or services are not part of this build yet. Each raises "function
// CODE is not available in this build"; a subsystem that lands takes its codes off this list.
TEST(MenuCodes, NotYetAvailableInThisBuild) {
  // This test has no fixture, so it puts the registry into its initial state itself.
  ca::ResetRegistry();
  std::vector<std::string> pending = ca::UnavailableMenuCodes();
  // The comparison is exact: a change in which codes are unavailable needs the same change here.
  std::vector<std::string> want = {};
  EXPECT_EQ(pending, want);
  FakeHost h;
  ca::clsInterface module;
  // Without a database the preconditions of these are not met: their message comes first.
  const std::vector<std::string> preconditionFirst = {"CA0411"};
  for (const auto& code : pending) {
    // Such a code must return after its message without raising, while any other pending code must
    // raise the error checked below.
    bool first = std::find(preconditionFirst.begin(), preconditionFirst.end(), code) !=
                 preconditionFirst.end();
    try {
      module.MenuOnCommand(code, "", "");
      if (!first) ADD_FAILURE() << code << " opened";
    } catch (const com::Error& e) {
      EXPECT_FALSE(first) << code;
      EXPECT_EQ(e.Description(), "function " + code + " is not available in this build");
    }
  }
  EXPECT_TRUE(h.login->gateCalls.empty());
}

}  // namespace
