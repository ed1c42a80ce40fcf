// The options area: the options dialog, opened read-only under its menu code.
#include "core/registry.h"
#include "options/frmproperty.h"

namespace ca {

void RegisterOptions(ModuleRegistry& registry) {
  registry.AddForm("frmProperty", [] { return std::make_shared<frmProperty>(); });
}

}  // namespace ca
