// What the form services offer the rest of the module: the helper service of the configured
// functions, the components the configuration creates by ProgID, and the resizer control.
#include "core/registry.h"
#include "formservice/clscahelper.h"
#include "formservice/frmcheckresult.h"
#include "formservice/helperactions.h"
#include "formservice/components/logicfactory.h"
#include "formservice/components/pageable.h"
#include "formservice/components/stcostlogic.h"
#include "formservice/resizercontrol.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

// Fills the registry's service slots and its tables of forms, actions and ProgIDs. The lambdas
// capture nothing, so they stay valid after this call returns. The factories build a new object on
// each call, so callers don't share state through them.
void RegisterFormService(ModuleRegistry& registry) {
  auto& s = registry.services;
  s.createCAHelper = [] { return std::make_shared<clsCAHelper>(); };
  s.changeOption = [](clsCAHelper& h, bool changed, int16_t option, int16_t batchMode) {
    h.ChangeOption(changed, option, batchMode);
  };
  s.getCAConfig = [](clsCAHelper& h) { return xml::ToVariant(h.GetCAConfig()); };
  // A `columns` value that holds no object, or an object of another type, becomes a null column
  // set and is passed on as such. The grid is stricter: a control that isn't a FlexGrid raises
  // error 13 before any rows are requested.
  s.getRowData = [](clsCAHelper& h, const std::string& funcId, com::Variant& columns,
                    ui::Control& gridControl) {
    auto cols = columns.IsObject() ? std::dynamic_pointer_cast<iface::ColumnSet>(columns.Obj())
                                   : nullptr;
    auto* grid = dynamic_cast<ui::FlexGrid*>(&gridControl);
    if (!grid) com::Raise(13, "Type mismatch", "GetRowData");
    return com::Variant(com::ObjectPtr(h.GetRowDataEx(funcId, cols.get(), grid)));
  };
  // The form is created by name through the global registry at call time, so it must have been
  // added by then. The same id goes to the new form and to ShowWnd.
  s.showWnd = [](clsCAHelper& h, const std::string& id, const std::string& formName) {
    auto form = Registry().NewForm(formName, id);
    h.ShowWnd(id, *form);
  };
  s.newCheckResult = [] { return std::make_shared<clsCheckResult>(); };
  s.showCheckResult = [](clsCheckResult& c, std::string& text) { c.ShowResult(text); };
  // These names are the keys by which NewForm callers, such as showWnd above, ask for a form.
  registry.AddForm("frmCheckresult", [] { return std::make_shared<frmCheckresult>(); });
  registry.AddForm("frmDebug", [] { return std::make_shared<frmDebug>(); });
  registry.AddAction("*", "checkfilter", CheckFilter);
  RegisterHelperActions(registry);
  registry.AddProgId(kLogicFactoryProgId, [] { return std::make_shared<LogicFactory>(); });
  registry.AddProgId(kPageFactoryProgId, [] { return std::make_shared<PageableFactory>(); });
  registry.AddProgId(kStCostLogicProgId, [] { return std::make_shared<StCostLogic>(); });
  registry.AddProgId("Morvane.Resizer", [] { return std::make_shared<Resizer>(); });
}

}  // namespace ca
