// What the opening balances offer the rest of the module: the opening balance form.
#include "core/registry.h"
#include "opening/frmstcostinit.h"

namespace ca {

void RegisterOpening(ModuleRegistry& registry) {
  registry.AddForm("FrmStCostInit", [] { return std::make_shared<FrmStCostInit>(); });
}

}  // namespace ca
