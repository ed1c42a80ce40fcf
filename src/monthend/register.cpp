// The month-end area: the close wizard, opened by its menu code's opener.
#include "core/registry.h"
#include "monthend/frmchout.h"

namespace ca {

void RegisterMonthEnd(ModuleRegistry& registry) {
  registry.AddForm("frmchout", [] { return std::make_shared<frmchout>(); });
}

}  // namespace ca
