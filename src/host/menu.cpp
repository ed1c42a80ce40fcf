#include "host/menu.h"

#include <functional>
#include <utility>

#include "host/deps.h"
#include "host/formops.h"
#include "host/openers.h"
#include "host/taskgate.h"
#include "interfaces/output.h"
#include "interfaces/portal.h"

namespace ca {

namespace {

struct Entry {
  const char* code;
  std::function<void(const std::string& received)> run;
  // What the function needs beyond the host: forms and services; empty when it needs nothing.
  std::function<bool()> available;
};

bool HaveForms(std::initializer_list<const char*> forms) {
  for (const char* f : forms) {
    if (!IsModuleFormAvailable(f)) return false;
  }
  return true;
}

// The configured cost-input forms: function gate with the code as received, then the helper
// service's filter and form.
void ConfiguredForm(const std::string& received, const std::string& id, const char* formName) {
  auto& calls = Calls();
  if (!Portal().applyFunction || !Portal().releaseFunction || !calls.showWnd || !HaveForms({formName}))
    NotAvailable(received);
  if (!G().gCAHelper) com::Raise(91, "", "clsInterface");
  if (!Portal().applyFunction(received)) {
    Portal().releaseFunction(received);
    return;
  }
  calls.showWnd(*G().gCAHelper, id, formName);
}

// The report request: a report service for this request alone; the login comes back by
// reference and replaces ours, unless the service left nothing there.
void OpenReport(const std::string& reportId) {
  auto& g = G();
  auto service = NewSuite(iface::Services().reportService, "ReportService");
  iface::LoginPtr login = g.gLogin;
  if (!login) com::Raise(91, "", "clsInterface");
  service->OpenReport(reportId, login, "", com::Nothing(), false);
  if (login) g.gLogin = login;
}

const std::pair<const char*, const char*> kReports[] = {
    {"CA0253", "CA[__]a585f178-ba18-4b6e-933c-8f7fa2d9b31c"},
    {"CA0254", "CA[__]a1fae6ff-c5e9-476b-9705-e11baecf338d"},
    {"CA451", "CA[__]796124a9-a6de-4f54-8e52-f91c784831da"},
    {"CA452", "CA[__]2c4de9ae-54c0-4b20-8dc2-698519100fd8"},
    {"CA453", "CA[__]24c7201f-aa58-4fd4-8412-352bc98deb33"},
    {"CA454", "CA[__]15f02196-fa92-4cc0-8077-4562ce2f4f5f"},
    {"CA455", "CA[__]515c61c7-cbfa-4e0e-a29c-c188806be01c"},
    {"CA456", "CA[__]67d97aa1-f98e-4efc-b4a5-8e45a59fb56a"},
    {"CA457", "CA[__]20c60440-a3da-49c8-b63c-c9007b09ff1d"},
    {"CA458", "CA[__]b19cf5e3-cd85-423d-91ce-a73c7e29cd1a"},
    {"CA459", "CA[__]83ebd564-31d2-41b2-8c7b-2b6358515e18"},
    {"CA460", "CA[__]ba713b6d-92b8-4500-8a02-c5e6e607d25c"},
    {"CA461", "CA[__]20c60440-a3da-49c8-b63c-c9007b09ff1d"},
};

const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t;
    auto gate = [] { return Has(Portal().applyFunction) && Has(Portal().releaseFunction); };
    auto configured = [gate](const char* form) {
      return [gate, form] { return gate() && static_cast<bool>(Calls().showWnd) && HaveForms({form}); };
    };
    t.push_back({"CA010101",
                 [](const std::string& received) {
                   if (!Portal().showPortalForm || !HaveForms({"frmProperty"})) NotAvailable(received);
                   if (!ApplyTask("CA010101")) return;
                   std::shared_ptr<ui::Form> form;
                   try {
                     form = NewModuleForm("frmProperty", received);
                     Portal().showPortalForm(form, true, true);
                   } catch (...) {
                     ReleaseTask("CA010101");
                     throw;
                   }
                   ReleaseTask("CA010101");
                 },
                 [] { return Has(Portal().showPortalForm) && HaveForms({"frmProperty"}); }});
    t.push_back({"CA0115", [](const std::string& r) { ConfiguredForm(r, r, "frmOmCaObj"); },
                 configured("frmOmCaObj")});
    t.push_back({"CA0116",
                 [gate](const std::string& received) {
                   auto& calls = Calls();
                   if (!calls.existAmoItems || !gate() || !Portal().showPortalForm || !Portal().showInfo ||
                       !HaveForms({"frmAmoResRate"}))
                     NotAvailable(received);
                   if (!calls.existAmoItems()) {
                     Portal().showInfo("请先在[定义费用明细与总账接口]中定义费用项目,才能执行本功能");
                     return;
                   }
                   if (!Portal().applyFunction(received)) {
                     Portal().releaseFunction(received);
                     return;
                   }
                   std::shared_ptr<ui::Form> form;
                   try {
                     form = NewModuleForm("frmAmoResRate", received);
                     if (iface::AsPortal(G().gBusiness)) {
                       Portal().showPortalForm(form, false, true);
                     } else {
                       formops::ShowModeless(*form);
                     }
                   } catch (...) {
                     if (form) com::Try([&] { formops::Unload(*form); });
                     com::Try([&] { Portal().releaseFunction(received); });
                     throw;
                   }
                 },
                 [gate] {
                   return static_cast<bool>(Calls().existAmoItems) && gate() &&
                          Has(Portal().showPortalForm) && Has(Portal().showInfo) &&
                          HaveForms({"frmAmoResRate"});
                 }});
    t.push_back({"CA0311", [](const std::string& r) { ConfiguredForm(r, "ed0311", "frmenmopnew"); },
                 configured("frmenmopnew")});
    t.push_back({"CA0314", [](const std::string& r) { ConfiguredForm(r, "ed0314", "frmOnpceNew"); },
                 configured("frmOnpceNew")});
    t.push_back({"CA0390", [](const std::string& r) { ConfiguredForm(r, r, "frmOmBSW"); },
                 configured("frmOmBSW")});
    t.push_back({"CA0391", [](const std::string& r) { ConfiguredForm(r, r, "frmOmPrcData"); },
                 configured("frmOmPrcData")});
    t.push_back({"CA0410", [](const std::string&) { ShowUnitStCost(); },
                 [gate] { return gate() && HaveForms({"frmUnitStCost"}); }});
    t.push_back({"CA0412", [](const std::string&) { ShowVersionManage(); },
                 [gate] { return gate() && HaveForms({"frmVersionManage"}); }});
    t.push_back({"CA0413", [](const std::string&) { ShowReport(); },
                 [gate] { return gate() && Has(Portal().showPortalForm) && HaveForms({"frmReport"}); }});
    t.push_back({"CA0155", [](const std::string&) { ShowStCostInit(); },
                 [gate] { return gate() && Has(Portal().showInfo) && HaveForms({"FrmStCostInit"}); }});
    t.push_back({"CA0621", [](const std::string&) { ShowMutiRpt(); },
                 [gate] { return gate() && Has(Portal().showInfo) && HaveForms({"FrmMutiRpt"}); }});
    t.push_back({"CA0620", [](const std::string&) { ShowInvStDif(); },
                 [gate] { return gate() && HaveForms({"FrmInvStDif"}); }});
    t.push_back({"CA0615", [](const std::string&) { ShowChOut(); },
                 [] {
                   return Has(Portal().showInfo) && Has(Portal().closePortalForm) &&
                          Has(Portal().isMOOpeningPosted) && static_cast<bool>(Calls().checkiPeriod) &&
                          HaveForms({"frmchout"});
                 }});
    t.push_back({"CA0616", [](const std::string&) { ShowOff(); },
                 [] { return Has(Portal().closePortalForm) && HaveForms({"frmoff"}); }});
    t.push_back({"CA0617", [](const std::string&) { ShowVoDel(); },
                 [] { return Has(Portal().closePortalForm) && HaveForms({"frmvodel"}); }});
    t.push_back({"CA0618", [](const std::string&) { ShowVoCre(); },
                 [] {
                   return Has(Portal().closePortalForm) && Has(Portal().getVoucherTypeFilter) &&
                          HaveForms({"frmvocre"});
                 }});
    t.push_back({"CA0619", [](const std::string&) { ShowVoFin(""); },
                 [] { return Has(Portal().closePortalForm) && HaveForms({"frmvofin"}); }});
    t.push_back({"CA010901", [](const std::string&) { ShowKMSet(); },
                 [gate] { return gate() && HaveForms({"frmKMSet"}); }});
    t.push_back({"CA0411",
                 [gate](const std::string& received) {
                   if (!Portal().isMOOpeningPosted || !Portal().showInfo || !gate() || !HaveForms({"frmStCost"}))
                     NotAvailable(received);
                   if (!Portal().isMOOpeningPosted()) {
                     Portal().showInfo("期初建帐余额没有记帐，无法执行标准成本计算");
                     return;
                   }
                   ShowStCost();
                 },
                 [gate] {
                   return Has(Portal().isMOOpeningPosted) && Has(Portal().showInfo) && gate() &&
                          HaveForms({"frmStCost"});
                 }});
    for (const auto& [code, id] : kReports) {
      std::string reportId = id;
      t.push_back({code, [reportId](const std::string&) { OpenReport(reportId); },
                   [] { return true; }});
    }
    return t;
  }();
  return table;
}

std::string UpperCode(const std::string& s) { return Upper(s); }

}  // namespace

void MenuDispatch(const std::string& cMenuId) {
  std::string code = UpperCode(cMenuId);
  for (const auto& e : Table()) {
    if (code == e.code) {
      e.run(cMenuId);
      return;
    }
  }
}

std::vector<std::string> MenuCodes() {
  std::vector<std::string> out;
  for (const auto& e : Table()) out.push_back(e.code);
  return out;
}

bool IsMenuCode(const std::string& cMenuId) {
  std::string code = UpperCode(cMenuId);
  for (const auto& e : Table()) {
    if (code == e.code) return true;
  }
  return false;
}

std::string ReportIdOf(const std::string& cMenuId) {
  std::string code = UpperCode(cMenuId);
  for (const auto& [c, id] : kReports) {
    if (code == c) return id;
  }
  return "";
}

std::vector<std::string> UnavailableMenuCodes() {
  std::vector<std::string> out;
  for (const auto& e : Table()) {
    if (!e.available()) out.push_back(e.code);
  }
  return out;
}

}  // namespace ca
