// What the account settings offer the rest of the module: their window.
#include "accounts/frmkmset.h"
#include "core/registry.h"

namespace ca {

void RegisterAccounts(ModuleRegistry& registry) {
  registry.AddForm("frmKMSet", [] { return std::make_shared<frmKMSet>(); });
}

}  // namespace ca
