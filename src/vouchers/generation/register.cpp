// The voucher generation form, opened by its menu function (CA0618).
#include "core/registry.h"
#include "vouchers/generation/frmsc.h"
#include "vouchers/generation/frmvocre.h"

namespace ca {

void RegisterVoucherGeneration(ModuleRegistry& registry) {
  registry.AddForm("frmvocre", [] { return std::make_shared<frmvocre>(); });
  registry.AddForm("frmsc", [] { return std::make_shared<frmsc>(); });
}

}  // namespace ca
