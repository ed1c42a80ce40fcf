/*
 * Creates gCAHelper through the registry's createCAHelper on first use and keeps it; no factory,
 * or one returning null, ends in error 429.
 */
#include "common/cahelper.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/com/error.h"

namespace ca {

clsCAHelper& EnsureCAHelper() {
  auto& helper = G().gCAHelper;
  if (!helper) {
    const auto& create = Registry().services.createCAHelper;
    if (create) helper = create();
    if (!helper) com::Raise(429, "ActiveX component can't create object: clsCAHelper");
  }
  return CurrentCAHelper();
}

}  // namespace ca
