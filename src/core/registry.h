// The module's one registry: its forms by class name, its classes, the ProgIDs it serves, its menu
// functions with what they need, the business actions of the configured functions, and the
// services one area offers another that cannot include it (the portal's gate and hosting for the
// host's openers, the helper service for the common helpers, the later subsystems' services).
//
// Every area fills it from one function, `void Register<Area>(ModuleRegistry&)` in the area's
// register.cpp; the build calls them all (RegisterModule, generated from the folders present) the
// first time `Registry()` is used. "Available" means a non-null entry: a form, class or service
// registered as null is absent. Tests change entries inside a `ScopedRegistry` or call
// `ResetRegistry()`; either way the next test sees the module as registered.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ui {
class Form;
class Control;
}  // namespace ui

namespace ca {

class clsCAHelper;
class clsUnitStCost;
class clsCheckResult;

// "function CODE is not available in this build", as error kNotAvailableError.
inline constexpr long kNotAvailableError = 32100;
std::string NotAvailableText(const std::string& code);
[[noreturn]] void NotAvailable(const std::string& code);

using FormFactory = std::function<std::shared_ptr<ui::Form>()>;

// The body of a business action: the request dictionary in (keys added stay there), the result out
// (Nothing or a dictionary). Failures raise com::Error with a text key or a text.
using ActionBody = std::function<com::Variant(com::Dictionary& request)>;

// Services an area offers to areas below it or beside it. Empty: the area is not part of the build.
struct ModuleServices {
  // The portal: function gate, hosting a form, the information box, the voucher-type filter.
  std::function<bool(const std::string& code)> applyFunction;
  std::function<bool(const std::string& code)> releaseFunction;
  std::function<void(std::shared_ptr<ui::Form>, bool modal, bool display)> showPortalForm;
  std::function<void(std::shared_ptr<ui::Form>, bool force)> closePortalForm;
  std::function<void(const std::string& text)> showInfo;
  std::function<std::string()> getVoucherTypeFilter;

  // The host's start-up: the cost-centre lists filled again from caq_costcenter.
  std::function<void()> initDepts;
  // The voucher line form on the lines built into a voucher (its number; "" for every line).
  std::function<void(const std::string& copernum)> showVoFin;

  // The common helpers: the work-in-process opening balances are posted.
  std::function<bool()> isMOOpeningPosted;

  // The helper service of the configured functions: its creation (configuration and components
  // loaded), an option change (changed flag, previous gOption, previous gBatchMode), the row
  // object of a grid's current row, the configuration document, and the filter then form of a
  // configured function (`id`, registered form `formName`).
  std::function<std::shared_ptr<clsCAHelper>()> createCAHelper;
  std::function<void(clsCAHelper&, bool changed, int16_t option, int16_t batchMode)> changeOption;
  std::function<com::Variant(clsCAHelper&, const std::string& funcId, com::Variant& columns,
                             ui::Control& grid)>
      getRowData;
  std::function<com::Variant(clsCAHelper&)> getCAConfig;
  std::function<void(clsCAHelper&, const std::string& id, const std::string& formName)> showWnd;

  // The unit standard cost service: a new instance, and whether a month (YYYYMM) is closed.
  std::function<std::shared_ptr<clsUnitStCost>()> newUnitStCost;
  std::function<bool(clsUnitStCost&, const std::string& yyyymm)> checkiPeriod;
  // Expense items are defined (clsAmoResRate.ExistAmoItems on a new instance).
  std::function<bool()> existAmoItems;

  // The check-result viewer: a new instance (for gCheckResult), and its modal display of a text.
  std::function<std::shared_ptr<clsCheckResult>()> newCheckResult;
  std::function<void(clsCheckResult&, std::string& text)> showCheckResult;
};

// The services a function needs, named by member: Uses(&ModuleServices::applyFunction, ...).
using ServiceCheck = std::function<bool(const ModuleServices&)>;
template <class... F>
ServiceCheck Uses(F ModuleServices::*... members) {
  return [=](const ModuleServices& s) { return (static_cast<bool>(s.*members) && ...); };
}

// A function of the module as the host opens it: its code, the forms it opens and the services it
// calls (both checked before it runs, and listed as "not available" while any is missing), and
// what it does with the code as it was received.
struct ModuleFunction {
  std::string code;  // upper case
  std::vector<std::string> forms;
  ServiceCheck services;  // empty: the function needs no service
  std::function<void(const std::string& received)> run;
  bool onMenu = true;  // false: opened by its own entry point, not by a menu code
};

// A function lock whose code is not the code by which the user knows its function. `function`: the
// code of the function that takes it, its menu code where it has one; a function no menu has is
// named by its window's caption, the text of `caption` ("" for a function on a menu). `opens`:
// its opener takes it when the function opens; else its window takes it later, while it edits.
struct FunctionLock {
  std::string lock;
  std::string function;
  bool opens = true;
  std::string caption;
};

class ModuleRegistry {
 public:
  // Forms by class name (without regard to case).
  void AddForm(const std::string& name, FormFactory factory);
  bool HasForm(const std::string& name) const;
  // The names of every form registered (upper case, in order).
  std::vector<std::string> FormNames() const;
  // A new instance; "not available" naming `code` when none is registered.
  std::shared_ptr<ui::Form> NewForm(const std::string& name, const std::string& code) const;

  // The module's own classes by name ("FilterCallback", "clsAmoResRate", ...).
  void AddClass(const std::string& name, com::Factory factory);
  bool HasClass(const std::string& name) const;
  com::ObjectPtr NewClass(const std::string& name, const std::string& code) const;

  // Classes created by ProgID, by the host or by the configuration ("Morvane.clsInterface").
  // They reach the process's ProgID registry when the registry is built or reset.
  void AddProgId(const std::string& progId, com::Factory factory);
  const std::vector<std::pair<std::string, com::Factory>>& ProgIds() const { return progIds_; }

  // Functions in the order they were added; a code added again replaces its entry in place.
  void AddFunction(ModuleFunction function);
  const ModuleFunction* FindFunction(const std::string& code) const;  // any case; null if none
  const std::vector<ModuleFunction>& Functions() const { return functions_; }
  // Every form registered and every service present.
  bool Available(const ModuleFunction& function) const;
  // "not available" naming `code` unless the function of `code` is available.
  void Require(const std::string& code) const;

  // Business actions by function id and action (without regard to case); "*" as function id
  // serves every id that has no body of its own.
  void AddAction(const std::string& funcId, const std::string& action, ActionBody body);
  const ActionBody* FindAction(const std::string& funcId, const std::string& action) const;

  ModuleServices services;
  // The locks the windows take and give back by these codes, and the user is told of by the
  // function's code (see common/taskgate.h).
  std::vector<FunctionLock> functionLocks;

 private:
  std::map<std::string, FormFactory> forms_;
  std::map<std::string, com::Factory> classes_;
  std::vector<std::pair<std::string, com::Factory>> progIds_;
  std::vector<ModuleFunction> functions_;
  std::map<std::pair<std::string, std::string>, ActionBody> actions_;
};

// The module's registry, registered by every area on first use.
ModuleRegistry& Registry();
// Back to what the areas register (tests call it after changing entries).
void ResetRegistry();

// Keeps the registry as it was on construction and puts it back on destruction.
class ScopedRegistry {
 public:
  ScopedRegistry();
  ~ScopedRegistry();
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;
  ModuleRegistry* operator->() { return &Registry(); }

 private:
  ModuleRegistry saved_;
};

// Calls every area's Register function; generated by the build from the module folders present.
void RegisterModule(ModuleRegistry& registry);

}  // namespace ca
