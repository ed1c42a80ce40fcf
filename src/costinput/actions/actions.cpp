// The configured actions of the cost-input tables, registered with the module's business actions.
#include "core/registry.h"
#include "costinput/actions/actions.h"

namespace ca {

void RegisterOmPrcDataActions(ModuleRegistry& registry);
void RegisterBatchmapAction(ModuleRegistry& registry);
void RegisterOmCaObjActions(ModuleRegistry& registry);
void RegisterOnPceActions(ModuleRegistry& registry);
void RegisterOmBswActions(ModuleRegistry& registry);
void RegisterEnmopActions(ModuleRegistry& registry);

void RegisterCostInputActions(ModuleRegistry& registry) {
  RegisterOmPrcDataActions(registry);
  RegisterBatchmapAction(registry);
  RegisterOmCaObjActions(registry);
  RegisterOnPceActions(registry);
  RegisterOmBswActions(registry);
  RegisterEnmopActions(registry);
}

}  // namespace ca
