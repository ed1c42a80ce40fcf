// What the portal integration offers the rest of the module.
#include "core/registry.h"
#include "portal/filtercallback.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

void RegisterPortal(ModuleRegistry& registry) {
  auto& s = registry.services;
  s.applyFunction = [](const std::string& code) { return ApplyFunction(code); };
  s.releaseFunction = [](const std::string& code) { return ReleaseFunction(code); };
  s.showPortalForm = [](std::shared_ptr<ui::Form> form, bool modal, bool display) {
    ShowPortalForm(std::move(form), modal, display, 0);
  };
  s.closePortalForm = [](std::shared_ptr<ui::Form> form, bool force) {
    ClosePortalForm(std::move(form), force);
  };
  s.showInfo = [](const std::string& text) { ShowInfo(text); };
  s.getVoucherTypeFilter = [] { return GetVoucherTypeFilter(); };
  // The openers and the helper service create the callback by its class name, the suite's filter
  // dialog by its ProgID.
  registry.AddClass("FilterCallback", NewFilterCallback);
  registry.AddProgId(kFilterCallbackProgId, NewFilterCallback);
}

}  // namespace ca
