// The module's registry as a program sees it that links the static module library as any program
// does: every area's services, classes, ProgIDs and actions are there, and "available" means a
// non-null entry everywhere.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "platform/com/error.h"
#include "platform/ui/form.h"

namespace {

using S = ca::ModuleServices;

TEST(Registry, EveryBuiltAreaIsRegisteredWithoutWholeArchiveLinking) {
  ca::ResetRegistry();
  const auto& s = ca::Registry().services;
  struct Service {
    const char* name;
    bool present;
  } services[] = {
      {"applyFunction", static_cast<bool>(s.applyFunction)},
      {"releaseFunction", static_cast<bool>(s.releaseFunction)},
      {"showPortalForm", static_cast<bool>(s.showPortalForm)},
      {"closePortalForm", static_cast<bool>(s.closePortalForm)},
      {"showInfo", static_cast<bool>(s.showInfo)},
      {"getVoucherTypeFilter", static_cast<bool>(s.getVoucherTypeFilter)},
      {"isMOOpeningPosted", static_cast<bool>(s.isMOOpeningPosted)},
      {"createCAHelper", static_cast<bool>(s.createCAHelper)},
      {"changeOption", static_cast<bool>(s.changeOption)},
      {"getRowData", static_cast<bool>(s.getRowData)},
      {"getCAConfig", static_cast<bool>(s.getCAConfig)},
      {"showWnd", static_cast<bool>(s.showWnd)},
  };
  for (const auto& service : services) EXPECT_TRUE(service.present) << service.name;

  EXPECT_EQ(ca::Registry().NewClass("FilterCallback", "CA0413")->ClassName(), "FilterCallback");
  for (const char* progId : {"Morvane.clsInterface", "Morvane.FilterCallback", "Morvane.Resizer",
                             "NorvCALogic.LogicFactory", "NorvCAPageSupport.DBPageFactory"}) {
    EXPECT_TRUE(com::CreateObject(progId)) << progId;
  }
  EXPECT_NE(ca::Registry().FindAction("ca0391", "CheckFilter"), nullptr);
  EXPECT_NE(ca::Registry().FindFunction("ca0410"), nullptr);
}

TEST(Registry, NullEntriesAreAbsentEverywhere) {
  ca::ScopedRegistry scope;
  auto& r = ca::Registry();
  r.AddForm("frmSample", nullptr);
  r.AddClass("clsSample", nullptr);
  r.AddAction("*", "sample", nullptr);
  r.AddFunction({"CA9901", {"frmSample"}, nullptr, [](const std::string&) {}});
  EXPECT_FALSE(r.HasForm("frmsample"));
  EXPECT_FALSE(r.HasClass("clsSample"));
  EXPECT_EQ(r.FindAction("any", "sample"), nullptr);
  EXPECT_FALSE(r.Available(*r.FindFunction("ca9901")));
  for (auto attempt : std::vector<std::function<void()>>{
           [&] { r.NewForm("frmSample", "CA9901"); }, [&] { r.NewClass("clsSample", "CA9901"); },
           [&] { r.Require("ca9901"); }}) {
    try {
      attempt();
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), ca::kNotAvailableError);
      EXPECT_EQ(e.Description(), "function CA9901 is not available in this build");
    }
  }
  r.AddForm("FRMSAMPLE", [] { return std::make_shared<ui::Form>("frmSample"); });
  EXPECT_TRUE(r.Available(*r.FindFunction("CA9901")));
  EXPECT_NO_THROW(r.Require("CA9901"));
}

TEST(Registry, AFunctionNeedsEveryServiceItNames) {
  ca::ScopedRegistry scope;
  auto& r = ca::Registry();
  r.AddFunction({"CA9902", {}, ca::Uses(&S::showInfo, &S::existAmoItems), [](const std::string&) {}});
  r.services.showInfo = [](const std::string&) {};
  r.services.existAmoItems = nullptr;
  EXPECT_FALSE(r.Available(*r.FindFunction("CA9902")));
  r.services.existAmoItems = [] { return true; };
  EXPECT_TRUE(r.Available(*r.FindFunction("CA9902")));
  // Declared again: replaced in place, not added.
  size_t count = r.Functions().size();
  r.AddFunction({"ca9902", {"frmAbsent"}, nullptr, [](const std::string&) {}});
  EXPECT_EQ(r.Functions().size(), count);
  EXPECT_FALSE(r.Available(*r.FindFunction("CA9902")));
}

TEST(Registry, ActionsOfAFunctionBeforeTheSharedOnes) {
  ca::ScopedRegistry scope;
  auto& r = ca::Registry();
  r.AddAction("*", "Save", [](com::Dictionary&) { return com::Variant("shared"); });
  r.AddAction("CA0391", "save", [](com::Dictionary&) { return com::Variant("own"); });
  com::Dictionary request;
  EXPECT_EQ((*r.FindAction("ca0391", "SAVE"))(request).ToString(), "own");
  EXPECT_EQ((*r.FindAction("ca0115", "save"))(request).ToString(), "shared");
  EXPECT_EQ(r.FindAction("ca0115", "delete"), nullptr);
}

TEST(Registry, AScopeGivesBackWhatItFound) {
  ASSERT_TRUE(ca::Registry().services.showInfo);
  size_t functions = ca::Registry().Functions().size();
  {
    ca::ScopedRegistry scope;
    ca::Registry().services.showInfo = nullptr;
    ca::Registry().AddForm("frmScoped", [] { return std::make_shared<ui::Form>("frmScoped"); });
    ca::Registry().AddFunction({"CA9903", {}, nullptr, [](const std::string&) {}});
  }
  EXPECT_TRUE(ca::Registry().services.showInfo);
  EXPECT_FALSE(ca::Registry().HasForm("frmScoped"));
  EXPECT_EQ(ca::Registry().Functions().size(), functions);
}

}  // namespace
