// What the calculation offers the rest of the module: the calculation dialog and the choice of the
// cost accounting system; its service is reached through gStCost.
#include "core/registry.h"
#include "stdcost/calculation/frmhsmethodsetup.h"
#include "stdcost/calculation/frmstcost.h"

namespace ca {

void RegisterStdCostCalculation(ModuleRegistry& registry) {
  registry.AddForm("frmStCost", [] { return std::make_shared<frmStCost>(); });
  registry.AddForm("frmHSMethodSetup", [] { return std::make_shared<frmHSMethodSetup>(); });
}

}  // namespace ca
