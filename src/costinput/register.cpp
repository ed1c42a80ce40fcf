// What the cost-input tables offer the rest of the module: the resource-rate form with its
// precondition, the outsourced processing cost table on the configured frame, the information
// list dialog, and the configured actions of the cost inputs and of the batch map.
#include "core/registry.h"
#include "costinput/actions/actions.h"
#include "costinput/clsamoresrate.h"
#include "costinput/frmamoresrate.h"
#include "costinput/frmenmopnew.h"
#include "costinput/frmombsw.h"
#include "costinput/frmomcaobj.h"
#include "costinput/frmomprcdata.h"
#include "costinput/frmonpcenew.h"
#include "costinput/frmpdtinfo.h"

namespace ca {

void RegisterCostInput(ModuleRegistry& registry) {
  registry.services.existAmoItems = [] { return clsAmoResRate().ExistAmoItems(); };
  registry.AddForm("frmAmoResRate", [] { return std::make_shared<frmAmoResRate>(); });
  registry.AddForm("frmPdtInfo", [] { return std::make_shared<frmPdtInfo>(); });
  registry.AddForm("frmOmCaObj", [] { return std::make_shared<frmOmCaObj>(); });
  registry.AddForm("frmOnpceNew", [] { return std::make_shared<frmOnpceNew>(); });
  registry.AddForm("frmOmBSW", [] { return std::make_shared<frmOmBSW>(); });
  registry.AddForm("frmenmopnew", [] { return std::make_shared<frmEnmopNew>(); });
  registry.AddForm("frmOmPrcData", [] { return std::make_shared<frmOmPrcData>(); });
  RegisterCostInputActions(registry);
}

}  // namespace ca
