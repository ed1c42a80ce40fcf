/*
 * Keeps the tables through which the host part reaches forms, classes and services built beside
 * it. Subsystems register factories by name, and openers later create instances from them; portal
 * services are picked up from weakly linked functions instead. Whatever was not supplied stays
 * empty, and asking for such a form or class raises the not-available error with the caller's
 * function code.
 */
#include "host/services.h"

#include <map>

#include "common/outsourced.h"
#include "platform/com/error.h"
#include "platform/com/ascii.h"

namespace ca {

namespace {
// A local static is built on first use, so registration works even from another file's static
// initialisers.
std::map<std::string, FormFactory>& Forms() {
  static std::map<std::string, FormFactory> forms;
  return forms;
}
std::map<std::string, com::Factory>& Classes() {
  static std::map<std::string, com::Factory> classes;
  return classes;
}
}  // namespace

ModuleCalls& Calls() {
  static ModuleCalls calls;
  return calls;
}

// The opening-post test of the common helpers, referenced weakly like the portal services.
bool IsMOOpeningPosted(const std::string& unused) __attribute__((weak));

namespace {
// A weak function that was not linked in has a null address, so each test leaves its entry empty
// instead of wrapping a null call.
PortalServices Linked() {
  PortalServices p;
  if (ApplyFunction) p.applyFunction = ApplyFunction;
  if (ReleaseFunction) p.releaseFunction = ReleaseFunction;
  if (ShowPortalForm)
    p.showPortalForm = [](std::shared_ptr<ui::Form> f, bool modal, bool display) {
      ShowPortalForm(std::move(f), modal, display, 0);
    };
  if (ClosePortalForm) p.closePortalForm = ClosePortalForm;
  if (ShowInfo) p.showInfo = ShowInfo;
  if (GetVoucherTypeFilter) p.getVoucherTypeFilter = GetVoucherTypeFilter;
  if (IsMOOpeningPosted) p.isMOOpeningPosted = [] { return IsMOOpeningPosted(""); };
  return p;
}
}  // namespace

// Linking is looked up once, on the first call; replaced entries then stay until
// ResetPortalServices.
PortalServices& Portal() {
  static PortalServices services = Linked();
  return services;
}

void ResetPortalServices() { Portal() = Linked(); }

std::string NotAvailableText(const std::string& code) {
  return "function " + code + " is not available in this build";
}

void NotAvailable(const std::string& code) {
  com::Raise(kNotAvailableError, NotAvailableText(code), "clsInterface");
}

// Names are upper-cased here and on lookup, so case does not matter; registering a name again
// replaces its factory.
void RegisterModuleForm(const std::string& name, FormFactory factory) {
  Forms()[com::AsciiUpper(name)] = std::move(factory);
}

bool IsModuleFormAvailable(const std::string& name) { return Forms().count(com::AsciiUpper(name)) > 0; }

std::shared_ptr<ui::Form> NewModuleForm(const std::string& name, const std::string& code) {
  auto it = Forms().find(com::AsciiUpper(name));
  // NotAvailable does not return, so the iterator is valid below.
  if (it == Forms().end() || !it->second) NotAvailable(code);
  return it->second();
}

void RegisterModuleClass(const std::string& name, com::Factory factory) {
  Classes()[com::AsciiUpper(name)] = std::move(factory);
}

com::ObjectPtr NewModuleClass(const std::string& name, const std::string& code) {
  auto it = Classes().find(com::AsciiUpper(name));
  if (it == Classes().end() || !it->second) NotAvailable(code);
  return it->second();
}

}  // namespace ca
