// The voucher query form, opened by its menu function (CA0617).
#include "core/registry.h"
#include "vouchers/query/frmvodel.h"

namespace ca {

void RegisterVoucherQuery(ModuleRegistry& registry) {
  registry.AddForm("frmvodel", [] { return std::make_shared<frmvodel>(); });
}

}  // namespace ca
