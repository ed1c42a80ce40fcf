// The voucher line form, opened by the menu entry "CA0619" and by the voucher windows.
#include <memory>

#include "core/registry.h"
#include "vouchers/lines/frmvofin.h"

namespace ca {

void RegisterVoucherLines(ModuleRegistry& registry) {
  registry.AddForm("frmvofin", [] { return std::make_shared<frmvofin>(); });
}

}  // namespace ca
