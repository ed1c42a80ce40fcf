// What the calculation offers the rest of the module: the calculation dialog, its check report and the choice of the
// cost accounting system; its service is reached through gStCost.
#include "core/registry.h"
#include "stdcost/calculation/frmhsmethodsetup.h"
#include "stdcost/calculation/frmreport.h"
#include "stdcost/calculation/frmstcost.h"

namespace ca {

void RegisterStdCostCalculation(ModuleRegistry& registry) {
  registry.AddForm("frmStCost", [] { return std::make_shared<frmStCost>(); });
  registry.AddForm("frmReport", [] { return std::make_shared<frmReport>(); });
  registry.AddForm("frmHSMethodSetup", [] { return std::make_shared<frmHSMethodSetup>(); });
}

}  // namespace ca
