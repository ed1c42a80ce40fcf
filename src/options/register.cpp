// The options area. The dialog frmProperty is offered under its menu code once it loads and saves
// the options; until then the menu code reports that it is not available, and nothing is
// registered here.
#include "core/registry.h"

namespace ca {

void RegisterOptions(ModuleRegistry& registry) {
  (void)registry;
}

}  // namespace ca
