// What the cost versions offer the rest of the module: the unit standard cost service.
#include "core/registry.h"
#include "stdcost/versions/clsunitstcost.h"

namespace ca {

void RegisterStdCostVersions(ModuleRegistry& registry) {
  registry.services.newUnitStCost = [] { return std::make_shared<clsUnitStCost>(); };
  registry.services.checkiPeriod = [](clsUnitStCost& service, const std::string& yyyymm) {
    std::string month = yyyymm;
    return service.CheckiPeriod(month);
  };
}

}  // namespace ca
