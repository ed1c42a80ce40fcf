/*
 * Keeps one set of helper callbacks for the whole program and uses its create call to fill
 * gCAHelper on demand.
 */
#include "common/cahelper_hooks.h"

#include "host/globals.h"
#include "platform/com/error.h"

namespace ca {

namespace {

CAHelperHooks& Hooks() {
  // Built on first use, so a registration made during static initialisation finds it ready.
  static CAHelperHooks hooks;
  return hooks;
}

}  // namespace

void SetCAHelperHooks(CAHelperHooks hooks) { Hooks() = std::move(hooks); }
const CAHelperHooks& GetCAHelperHooks() { return Hooks(); }

clsCAHelper& EnsureCAHelper() {
  auto& helper = G().gCAHelper;
  if (!helper) {
    if (!Hooks().create) com::Raise(429, "ActiveX component can't create object: clsCAHelper");
    helper = Hooks().create();
    if (!helper) com::Raise(429, "ActiveX component can't create object: clsCAHelper");
  }
  return *helper;
}

}  // namespace ca
