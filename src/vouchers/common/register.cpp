// What the voucher windows share: the kind table, the database-error handler and the re-opening of
// reversed lines are called directly by the voucher areas; nothing here is reached by name.
#include "core/registry.h"

namespace ca {

void RegisterVoucherCommon(ModuleRegistry& registry) {
  (void)registry;
}

}  // namespace ca
