// Forms opened by their real openers: the toolkit keeps a modeless form after its opener returned,
// its close runs its Unload, and a form written as the toolkit's sample gets its public members.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/taskgate.h"
#include "core/registry.h"
#include "fakes.h"
#include "host/clsinterface.h"
#include "host/openers.h"
#include "interfaces/portal.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"

namespace {

using host_test::FakeHost;

// The voucher query as far as its lock goes: taken on load, given back on unload.
class LockingForm : public ui::Form {
 public:
  explicit LockingForm(std::string name) : ui::Form(std::move(name)) {
    OnLoad = [this] { locked = ca::ApplyTask("CA0603"); };
    OnUnload = [this](int&) {
      if (locked) ca::ReleaseTask("CA0603");
    };
  }
  bool locked = false;
};

ui::Form* Loaded(const std::string& name) {
  for (ui::Form* f : ui::LoadedForms()) {
    if (f->Name() == name) return f;
  }
  return nullptr;
}

TEST(OwnedForms, VoucherQueryWithoutPortalStaysLoadedAndItsCloseReleasesTheLock) {
  FakeHost h;
  ui::Interactions().Reset();
  ca::ScopedRegistry scope;
  std::weak_ptr<ui::Form> made;
  ca::Registry().AddForm("frmvodel", [&made] {
    auto f = std::make_shared<LockingForm>("frmvodel");
    made = f;
    return f;
  });
  ca::ShowVoDel();
  ui::Form* form = Loaded("frmvodel");
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(made.expired());
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(ca::G().gRunningFuncs->Exists(com::Variant("CA0603")));

  EXPECT_TRUE(form->Close());
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(com::Variant("CA0603")));
  EXPECT_EQ(h.login->gateCalls.back(), "CA0603/0/0");
  EXPECT_TRUE(made.expired());
  EXPECT_EQ(Loaded("frmvodel"), nullptr);
}

// The voucher definition written as the toolkit's sample: public members declared once.
class frmvofin : public ui::Form {
 public:
  std::string copernum = "unset";
  std::string sIDs = "unset";
  bool gOpen = false;
  int loads = 0;
  frmvofin() : ui::Form("frmvofin") {
    Expose("copernum", copernum);
    Expose("sIDs", sIDs);
    Expose("gOpen", gOpen);
    OnLoad = [this] { Form_Load(); };
  }

 private:
  void Form_Load() {
    ++loads;
    gOpen = true;
  }
};

class RecordingPortal : public iface::PortalObject {
 public:
  com::Variant CreateFormEnv(const std::string&, ui::Form*) override { return com::Variant(1); }
  void ShowForm(ui::Form* form, const std::string&, const std::string& key, bool, bool,
                const com::Variant&) override {
    shown.push_back(key);
    held.push_back(std::static_pointer_cast<ui::Form>(form->weak_from_this().lock()));
  }
  void closeform(const std::string&, ui::Form*) override {}
  std::string CreatePortalToolbarTag(const std::string&, const std::string&,
                                     const std::string&) override {
    return "";
  }
  std::vector<std::string> shown;
  std::vector<std::shared_ptr<ui::Form>> held;
};

TEST(OwnedForms, SamplePatternFormOpenedByItsOpenerGetsItsMembers) {
  FakeHost h;
  h.ModuleStarted();
  ui::Interactions().Reset();
  ca::ScopedRegistry scope;
  ca::Registry().AddForm("frmvofin", [] { return std::make_shared<frmvofin>(); });
  auto portal = std::make_shared<RecordingPortal>();
  ca::G().gBusiness = com::Variant(std::static_pointer_cast<com::Object>(portal));
  ca::clsInterface module;
  module.MenuOnCommand("CA0619", "", "");
  ASSERT_EQ(portal->shown, std::vector<std::string>{"定义凭证frmvofin"});
  auto* form = dynamic_cast<frmvofin*>(portal->held.at(0).get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->copernum, "");
  EXPECT_EQ(form->sIDs, "");
  EXPECT_EQ(form->loads, 1);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(ca::G().gRunningFuncs->Exists(com::Variant("CA0601")));
  form->Close();
  portal->held.clear();
  ca::ReleaseTask("CA0601");
}

}  // namespace
