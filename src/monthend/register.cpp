// The month-end area: the close wizard and the restore of one month, opened by their menu codes' openers.
#include "core/registry.h"
#include "monthend/frmchout.h"
#include "monthend/frmoff.h"

namespace ca {

void RegisterMonthEnd(ModuleRegistry& registry) {
  registry.AddForm("frmchout", [] { return std::make_shared<frmchout>(); });
  registry.AddForm("frmoff", [] { return std::make_shared<frmoff>(); });
}

}  // namespace ca
