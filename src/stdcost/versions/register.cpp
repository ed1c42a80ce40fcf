// What the cost versions offer the rest of the module: the unit standard cost service, the roll-up
// dialog, the version window and the structured query window.
#include "core/registry.h"
#include "stdcost/versions/clsunitstcost.h"
#include "stdcost/versions/frmmutirpt.h"
#include "stdcost/versions/frmrptfilter.h"
#include "stdcost/versions/frmunitstcost.h"
#include "stdcost/versions/frmversionmanage.h"

namespace ca {

void RegisterStdCostVersions(ModuleRegistry& registry) {
  registry.services.newUnitStCost = [] { return std::make_shared<clsUnitStCost>(); };
  registry.services.checkiPeriod = [](clsUnitStCost& service, const std::string& yyyymm) {
    std::string month = yyyymm;
    return service.CheckiPeriod(month);
  };
  registry.AddForm("FrmRptFilter", [] { return std::make_shared<FrmRptFilter>(); });
  registry.AddForm("frmUnitStCost", [] { return std::make_shared<frmUnitStCost>(); });
  registry.AddForm("FrmMutiRpt", [] { return std::make_shared<FrmMutiRpt>(); });
  registry.AddForm("frmVersionManage", [] { return std::make_shared<frmVersionManage>(); });
}

}  // namespace ca
