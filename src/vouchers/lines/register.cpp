// The voucher line form, opened by the menu entry "CA0619" and by the voucher windows, with its
// account dialog and account card.
#include <memory>

#include "core/registry.h"
#include "vouchers/lines/clsPZcard.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmkmfin.h"
#include "vouchers/lines/frmvofin.h"

namespace ca {

void RegisterVoucherLines(ModuleRegistry& registry) {
  registry.AddForm("frmvofin", [] { return std::make_shared<frmvofin>(); });
  registry.AddForm("frmkmfin", [] { return std::make_shared<frmkmfin>(); });
  registry.AddForm("frmBatchModify", [] { return std::make_shared<frmBatchModify>(); });
  registry.AddForm("frmBatchModifyType", [] { return std::make_shared<frmBatchModifyType>(); });
  registry.AddClass("clsPZcard", [] { return std::make_shared<clsPZcard>(); });
}

}  // namespace ca
