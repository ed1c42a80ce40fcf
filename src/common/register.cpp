// What the common helpers offer the host's openers.
#include "common/outsourced.h"
#include "core/registry.h"

namespace ca {

void RegisterCommon(ModuleRegistry& registry) {
  registry.services.isMOOpeningPosted = [] { return IsMOOpeningPosted(""); };
}

}  // namespace ca
