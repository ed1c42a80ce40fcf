// The voucher line form. No menu opens it yet: its load and its shell come with the form's
// opening, which registers it.
#include "core/registry.h"

namespace ca {

void RegisterVoucherLines(ModuleRegistry& registry) {
  (void)registry;
}

}  // namespace ca
