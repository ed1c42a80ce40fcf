/*
 * Keeps the tables of forms, classes, ProgIDs, functions and actions, matching their keys without
 * regard to case. Registry() builds the single instance on first use: RegisterModule fills it,
 * then its ProgIDs go to the process's own registry. ResetRegistry and ScopedRegistry later
 * replace the contents of that same object. A null entry counts as absent in the lookups.
 */
#include "core/registry.h"

#include "platform/com/ascii.h"
#include "platform/com/error.h"

namespace ca {

std::string NotAvailableText(const std::string& code) {
  return "function " + code + " is not available in this build";
}

void NotAvailable(const std::string& code) {
  com::Raise(kNotAvailableError, NotAvailableText(code), "clsInterface");
}

void ModuleRegistry::AddForm(const std::string& name, FormFactory factory) {
  forms_[com::AsciiUpper(name)] = std::move(factory);
}

std::vector<std::string> ModuleRegistry::FormNames() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : forms_)
    if (factory) names.push_back(name);
  return names;
}

bool ModuleRegistry::HasForm(const std::string& name) const {
  auto it = forms_.find(com::AsciiUpper(name));
  return it != forms_.end() && it->second;
}

std::shared_ptr<ui::Form> ModuleRegistry::NewForm(const std::string& name,
                                                  const std::string& code) const {
  auto it = forms_.find(com::AsciiUpper(name));
  if (it == forms_.end() || !it->second) NotAvailable(code);
  return it->second();
}

void ModuleRegistry::AddClass(const std::string& name, com::Factory factory) {
  classes_[com::AsciiUpper(name)] = std::move(factory);
}

bool ModuleRegistry::HasClass(const std::string& name) const {
  auto it = classes_.find(com::AsciiUpper(name));
  return it != classes_.end() && it->second;
}

com::ObjectPtr ModuleRegistry::NewClass(const std::string& name, const std::string& code) const {
  auto it = classes_.find(com::AsciiUpper(name));
  if (it == classes_.end() || !it->second) NotAvailable(code);
  return it->second();
}

void ModuleRegistry::AddProgId(const std::string& progId, com::Factory factory) {
  // Replacing an entry keeps its position and the spelling first registered; only the factory
  // changes.
  for (auto& [id, f] : progIds_) {
    if (com::AsciiUpper(id) == com::AsciiUpper(progId)) {
      f = std::move(factory);
      return;
    }
  }
  progIds_.emplace_back(progId, std::move(factory));
}

void ModuleRegistry::AddFunction(ModuleFunction function) {
  function.code = com::AsciiUpper(function.code);
  for (auto& f : functions_) {
    if (f.code == function.code) {
      f = std::move(function);
      return;
    }
  }
  functions_.push_back(std::move(function));
}

// The pointer refers into functions_: adding a new code can move the vector's storage, and a reset
// replaces it, so look the function up again afterwards.
const ModuleFunction* ModuleRegistry::FindFunction(const std::string& code) const {
  std::string c = com::AsciiUpper(code);
  for (const auto& f : functions_) {
    if (f.code == c) return &f;
  }
  return nullptr;
}

bool ModuleRegistry::Available(const ModuleFunction& function) const {
  if (!function.run) return false;
  // An empty check means no service is needed. A set one reads this registry's current services,
  // so emptying a needed member makes the function unavailable at once.
  if (function.services && !function.services(services)) return false;
  for (const auto& form : function.forms) {
    if (!HasForm(form)) return false;
  }
  return true;
}

void ModuleRegistry::Require(const std::string& code) const {
  const ModuleFunction* f = FindFunction(code);
  // A known function is named by its stored upper-case code, an unknown one by the text as
  // received.
  if (!f || !Available(*f)) NotAvailable(f ? f->code : code);
}

void ModuleRegistry::AddAction(const std::string& funcId, const std::string& action,
                               ActionBody body) {
  actions_[{com::AsciiLower(funcId), com::AsciiLower(action)}] = std::move(body);
}

const ActionBody* ModuleRegistry::FindAction(const std::string& funcId,
                                             const std::string& action) const {
  auto it = actions_.find({com::AsciiLower(funcId), com::AsciiLower(action)});
  // A null body counts as none here too: registering null for one id and "save" yields the "*"
  // body for "save", if there is one.
  if (it == actions_.end() || !it->second) it = actions_.find({"*", com::AsciiLower(action)});
  return it == actions_.end() || !it->second ? nullptr : &it->second;
}

namespace {

ModuleRegistry Registered() {
  ModuleRegistry r;
  // Registration must use the registry it is handed. On first use the static in Registry() is
  // still being initialised, and calling Registry() from here would re-enter that.
  RegisterModule(r);
  for (const auto& [progId, factory] : r.ProgIds()) com::RegisterProgId(progId, factory);
  return r;
}

}  // namespace

ModuleRegistry& Registry() {
  static ModuleRegistry registry = Registered();
  return registry;
}

// The new registry is complete before the assignment, so an exception during registration leaves
// the current tables unchanged.
void ResetRegistry() { Registry() = Registered(); }

ScopedRegistry::ScopedRegistry() : saved_(Registry()) {}

ScopedRegistry::~ScopedRegistry() {
  Registry() = std::move(saved_);
  // The saved copy restores only this object's tables. The process's ProgID registry is separate,
  // so the saved factories have to be registered there again.
  for (const auto& [progId, factory] : Registry().ProgIds()) com::RegisterProgId(progId, factory);
}

}  // namespace ca
