// What the host part of the module needs of subsystems that are built beside it: the helper
// service, the module's forms, and the portal services (function gate, portal hosting, information
// box, voucher-type filter, filter callback).
//
// These are declared here and defined by the subsystem that owns them. Until that subsystem is
// part of the build, the declaration resolves to nothing and the caller raises
// `NotAvailable(code)`: "function CODE is not available in this build".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ui {
class Form;
}

namespace ca {

class clsCAHelper;

class clsUnitStCost;

// Operations of the module's own services that the host part calls. Each subsystem fills in its
// entries when it registers; an empty entry means the subsystem is not part of the build.
struct ModuleCalls {
  // The helper service (configuration-driven forms); its creation and option change are the
  // common helpers' hooks (common/cahelper_hooks.h).
  std::function<void(clsCAHelper&)> resetGlobal;
  // Shows the filter of function `id`, then the registered form `formName` with the filter.
  std::function<void(clsCAHelper&, const std::string& id, const std::string& formName)> showWnd;
  // The unit standard cost service.
  std::function<std::shared_ptr<clsUnitStCost>()> newUnitStCost;
  std::function<bool(clsUnitStCost&, const std::string& yyyymm)> checkiPeriod;
  // clsAmoResRate.ExistAmoItems on a new instance.
  std::function<bool()> existAmoItems;
};
ModuleCalls& Calls();

// The module's forms by class name ("frmStCost", "FrmMutiRpt", ...). Each subsystem registers
// the forms it builds. Openers create them here, set their public variables by name
// (com::LetProperty on the form) and read back `gOpen` the same way.
using FormFactory = std::function<std::shared_ptr<ui::Form>()>;
void RegisterModuleForm(const std::string& name, FormFactory factory);
bool IsModuleFormAvailable(const std::string& name);
// A new instance; error "function CODE is not available in this build" when none is registered.
std::shared_ptr<ui::Form> NewModuleForm(const std::string& name, const std::string& code);

// The module's own classes by name ("clsAmoResRate", "clsUnitStCost", "FilterCallback", ...).
void RegisterModuleClass(const std::string& name, com::Factory factory);
com::ObjectPtr NewModuleClass(const std::string& name, const std::string& code);

[[noreturn]] void NotAvailable(const std::string& code);
std::string NotAvailableText(const std::string& code);
inline constexpr long kNotAvailableError = 32100;  // vbObjectError-free number of this build

// Services of the portal integration (function gate, form hosting, information box and the
// voucher-type filter). Declared weak: null until their subsystem is linked in.
bool ApplyFunction(const std::string& code) __attribute__((weak));
bool ReleaseFunction(const std::string& code) __attribute__((weak));
void ShowPortalForm(std::shared_ptr<ui::Form> form, bool modal, bool display, long unused)
    __attribute__((weak));
void ClosePortalForm(std::shared_ptr<ui::Form> form, bool force) __attribute__((weak));
void ShowInfo(const std::string& text) __attribute__((weak));
std::string GetVoucherTypeFilter() __attribute__((weak));

// The same services as the host part calls them: filled from the definitions above when they are
// linked in; an empty entry means "not available". Tests may replace entries.
struct PortalServices {
  std::function<bool(const std::string&)> applyFunction;
  std::function<bool(const std::string&)> releaseFunction;
  std::function<void(std::shared_ptr<ui::Form>, bool modal, bool display)> showPortalForm;
  std::function<void(std::shared_ptr<ui::Form>, bool force)> closePortalForm;
  std::function<void(const std::string&)> showInfo;
  std::function<std::string()> getVoucherTypeFilter;
  // Of the common helpers: the work-in-process opening balances are posted.
  std::function<bool()> isMOOpeningPosted;
};
PortalServices& Portal();
template <class F>
bool Has(const std::function<F>& f) {
  return static_cast<bool>(f);
}
// Back to what the build links in (tests call it after replacing entries).
void ResetPortalServices();

}  // namespace ca
