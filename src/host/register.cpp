// The module's functions as the host opens them: each declared once with the forms it opens and
// the services it calls, so that "not available" and the opener's own check agree.
#include "core/registry.h"
#include "host/clsinterface.h"
#include "host/menu.h"
#include "host/openers.h"
#include "host/startup.h"

namespace ca {

namespace {

using MS = ModuleServices;

// Bundles one function's code, forms, service check and opener into the registry's record. The
// opener takes the code as the host sent it, so a single signature serves both openers that need
// that code and those that ignore it.
ModuleFunction Function(const char* code, std::vector<std::string> forms, ServiceCheck services,
                        std::function<void(const std::string&)> run) {
  return {code, std::move(forms), std::move(services), std::move(run)};
}

// Builds an entry whose window is driven by configuration, going through the function gate and
// then showWnd. An empty id means the filter is looked up under the received code: CA0115 passes
// its own code twice, while CA0311 always asks for filter ed0311. The closure keeps `form` as a
// bare pointer, so callers must pass a string that outlives the registry, as the literals below
// do.
ModuleFunction Configured(const char* code, std::string id, const char* form) {
  return Function(code, {form}, Uses(&MS::applyFunction, &MS::releaseFunction, &MS::showWnd),
                  [id = std::move(id), form](const std::string& received) {
                    // The fallback is settled when the function is opened, since the received code
                    // is not known at registration.
                    ConfiguredFunction(received, id.empty() ? received : id, form);
                  });
}

}  // namespace

// Fills the registry in three groups: the fixed table, one entry per report code, and CA0180 on
// its own. It also supplies two services that the host part implements itself, then the public
// class.
void RegisterHost(ModuleRegistry& registry) {
  const ServiceCheck gate = Uses(&MS::applyFunction, &MS::releaseFunction);
  const ServiceCheck closing = Uses(&MS::closePortalForm);
  // Each service list must match what the opener really calls, or the menu and the opener disagree
  // about availability. Most lambdas drop the received code; CA0116 and the configured entries
  // pass it on.
  const std::vector<ModuleFunction> functions = {
      Function("CA010101", {"frmProperty"}, Uses(&MS::showPortalForm),
               [](const std::string&) { ShowProperty(); }),
      Configured("CA0115", "", "frmOmCaObj"),
      Function("CA0116", {"frmAmoResRate"},
               Uses(&MS::existAmoItems, &MS::applyFunction, &MS::releaseFunction, &MS::showPortalForm,
                    &MS::showInfo),
               ShowAmoResRate),
      Configured("CA0311", "ed0311", "frmenmopnew"),
      Configured("CA0314", "ed0314", "frmOnpceNew"),
      Configured("CA0390", "", "frmOmBSW"),
      Configured("CA0391", "", "frmOmPrcData"),
      Function("CA0410", {"frmUnitStCost"}, gate, [](const std::string&) { ShowUnitStCost(); }),
      Function("CA0412", {"frmVersionManage"}, gate,
               [](const std::string&) { ShowVersionManage(); }),
      Function("CA0413", {"frmReport"},
               Uses(&MS::applyFunction, &MS::releaseFunction, &MS::showPortalForm),
               [](const std::string&) { ShowReport(); }),
      Function("CA0155", {"FrmStCostInit"},
               Uses(&MS::applyFunction, &MS::releaseFunction, &MS::showInfo),
               [](const std::string&) { ShowStCostInit(); }),
      Function("CA0621", {"FrmMutiRpt"}, Uses(&MS::applyFunction, &MS::releaseFunction, &MS::showInfo),
               [](const std::string&) { ShowMutiRpt(); }),
      Function("CA0620", {"FrmInvStDif"}, gate, [](const std::string&) { ShowInvStDif(); }),
      Function("CA0615", {"frmchout"},
               Uses(&MS::showInfo, &MS::closePortalForm, &MS::isMOOpeningPosted, &MS::newUnitStCost,
                    &MS::checkiPeriod),
               [](const std::string&) { ShowChOut(); }),
      Function("CA0616", {"frmoff"}, closing, [](const std::string&) { ShowOff(); }),
      Function("CA0617", {"frmvodel"}, Uses(&MS::closePortalForm, &MS::showVoFin), [](const std::string&) { ShowVoDel(); }),
      Function("CA0618", {"frmvocre"}, Uses(&MS::closePortalForm, &MS::getVoucherTypeFilter),
               [](const std::string&) { ShowVoCre(); }),
      Function("CA0619", {"frmvofin"}, closing, [](const std::string&) { ShowVoFin(""); }),
      Function("CA010901", {"frmKMSet"}, Uses(&MS::applyFunction, &MS::releaseFunction, &MS::initDepts),
               [](const std::string&) { ShowKMSet(); }),
      Function("CA0411", {"frmStCost"},
               Uses(&MS::isMOOpeningPosted, &MS::showInfo, &MS::applyFunction, &MS::releaseFunction),
               [](const std::string&) { ShowCalculation(); }),
  };
  for (const auto& f : functions) registry.AddFunction(f);
  // CA010901 declares initDepts among its services, so this entry has to be filled for that
  // function to count as available.
  registry.services.initDepts = [] { InitDepts(); };
  // Passes the caller's copernum through, whereas the menu entry CA0619 opens the same form with
  // an empty one.
  registry.services.showVoFin = [](const std::string& copernum) { ShowVoFin(copernum); };
  // Reports list no forms and no service check, because OpenReport itself tells the user when
  // there is no report service.
  for (const auto& [code, id] : ReportCodes()) {
    registry.AddFunction(Function(code.c_str(), {}, nullptr,
                                  [code = code, reportId = id](const std::string&) { OpenReport(code, reportId); }));
  }
  // The choice of the accounting system has its own entry point on the public class.
  ModuleFunction hsMethod =
      Function("CA0180", {"frmHSMethodSetup"}, gate, [](const std::string&) { ShowHSMethod(); });
  // Must be set before the record is moved into the registry on the next line.
  hsMethod.onMenu = false;
  registry.AddFunction(std::move(hsMethod));

  // The factory makes a new object on each call, so callers share no instance through it.
  registry.AddProgId(kInterfaceProgId, [] { return std::make_shared<clsInterface>(); });
}

}  // namespace ca
