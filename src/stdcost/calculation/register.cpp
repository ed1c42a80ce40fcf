// What the calculation offers the rest of the module; its service is reached through gStCost and
// offers nothing to other areas yet.
#include "core/registry.h"

namespace ca {

void RegisterStdCostCalculation(ModuleRegistry&) {}

}  // namespace ca
