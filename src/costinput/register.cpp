// What the cost-input tables offer the rest of the module: the resource-rate form with its
// precondition, and the information list dialog.
#include "core/registry.h"
#include "costinput/clsamoresrate.h"
#include "costinput/frmamoresrate.h"
#include "costinput/frmpdtinfo.h"

namespace ca {

void RegisterCostInput(ModuleRegistry& registry) {
  registry.services.existAmoItems = [] { return clsAmoResRate().ExistAmoItems(); };
  registry.AddForm("frmAmoResRate", [] { return std::make_shared<frmAmoResRate>(); });
  registry.AddForm("frmPdtInfo", [] { return std::make_shared<frmPdtInfo>(); });
}

}  // namespace ca
