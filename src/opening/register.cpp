// What the opening balances offer the rest of the module: the opening balance form and its two
// detail dialogs, the opening inventory variances, the update variance query.
#include "core/registry.h"
#include "opening/frminvinitdetail.h"
#include "opening/frminvinitdif.h"
#include "opening/frminvstdif.h"
#include "opening/frmmanuinitdif.h"
#include "opening/frmstcostinit.h"

namespace ca {

void RegisterOpening(ModuleRegistry& registry) {
  registry.AddForm("FrmStCostInit", [] { return std::make_shared<FrmStCostInit>(); });
  registry.AddForm("FrmInvInitDetail", [] { return std::make_shared<FrmInvInitDetail>(); });
  registry.AddForm("FrmManuInitDif", [] { return std::make_shared<FrmManuInitDif>(); });
  registry.AddForm("FrmInvInitDif", [] { return std::make_shared<FrmInvInitDif>(); });
  registry.AddForm("FrmInvStDif", [] { return std::make_shared<FrmInvStDif>(); });
}

}  // namespace ca
