// The configured actions of the cost-input tables, registered with the module's business actions.
#include "core/registry.h"
#include "costinput/actions/actions.h"

namespace ca {

void RegisterOmPrcDataActions(ModuleRegistry& registry);
void RegisterBatchmapAction(ModuleRegistry& registry);

void RegisterCostInputActions(ModuleRegistry& registry) {
  RegisterOmPrcDataActions(registry);
  RegisterBatchmapAction(registry);
}

}  // namespace ca
