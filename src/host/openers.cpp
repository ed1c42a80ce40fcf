/*
 * Opens the module's windows: each opener checks that its function is available, takes a lock,
 * prepares what the form needs, and shows it in the portal or as a window of its own. Two locking
 * schemes are used, applyFunction with releaseFunction and ApplyTask with ReleaseTask, and a lock
 * must go back through the scheme it came from. Openers share the global object G() for the login,
 * the calculation period and some open forms. Some pass errors on to the caller, others show them
 * in a message box, and the helpers Guarded, VoucherWindow and MonthEndDialog carry these
 * differences.
 */
#include "host/openers.h"

#include <functional>

#include "common/reports.h"
#include "common/taskgate.h"
#include "host/deps.h"
#include "host/formops.h"
#include "host/hostdb.h"
#include "interfaces/portal.h"
#include "interfaces/windows.h"

namespace ca {

namespace {

using FormPtr = std::shared_ptr<ui::Form>;

// What the openers reach beyond the host: the module's forms and the other areas' services, both
// through the registry; each opener first checks what its function declares it needs.
ModuleServices& S() { return Registry().services; }
FormPtr NewForm(const std::string& name, const std::string& code) {
  return Registry().NewForm(name, code);
}

bool HasPortal() { return static_cast<bool>(iface::AsPortal(G().gBusiness)); }

// The function gate step of the ApplyFunction openers.
bool LockFunction(const std::string& code) {
  // A refused request is released here too, so a caller that gets false just returns and must not
  // release again.
  if (S().applyFunction(code)) return true;
  S().releaseFunction(code);
  return false;
}

// Call only when HasPortal is true: the portal pointer is used without a test. The environment
// must be created first, under the same key, because ShowForm takes it.
void PortalShow(const FormPtr& form, const std::string& sys, const std::string& key) {
  auto portal = iface::AsPortal(G().gBusiness);
  com::Variant env = portal->CreateFormEnv(key, form.get());
  portal->ShowForm(form.get(), sys, key, false, true, env);
}

// In the portal under a fixed key, or modeless and in front without one.
void ShowInPortalOrModeless(const FormPtr& form, const std::string& key) {
  if (HasPortal()) {
    PortalShow(form, "CA", key);
  } else {
    formops::ShowModeless(*form);
    formops::BringToFront(*form);
  }
}

// The one message of the openers that report their own errors.
void ShowOpenerError(const com::Error& e) {
  // Runs while an error is already being handled, so a failure to look up the text or show the box
  // is swallowed instead of replacing it.
  com::Try([&] {
    std::string text = e.Number() == 7 ? TextOf("Norv.ca.tekvar.frmconsultdept.00001")
                                       : e.Description();
    LangBox(text, 48, TextOf("Norv.ca.tekvar.frmconsultdept.00003"));
  });
}

// Closes a form that was loaded but not shown; its unload gives back what it holds.
void CloseHidden(const FormPtr& form) {
  // A null form is accepted, since the error may have come before the form was made. The two steps
  // are tried separately, so a failed portal close does not keep the form from being unloaded.
  if (!form) return;
  com::Try([&] { S().closePortalForm(form, false); });
  com::Try([&] { formops::Unload(*form); });
}

// Runs an opener's steps after its lock: on any error, gives the lock back, closes the form it
// loaded and passes the error on.
void Guarded(const std::function<void()>& steps, const std::function<void()>& release,
             const FormPtr* form = nullptr) {
  // Nothing is released on a normal return, so steps that leave early without showing a form must
  // release the lock themselves. The form comes as a pointer to the caller's variable because the
  // steps fill it in; a copy taken at the call would still be null.
  try {
    steps();
  } catch (...) {
    if (form) CloseHidden(*form);
    // Tried, so that a failing release cannot replace the error being passed on.
    com::Try(release);
    throw;
  }
}

std::shared_ptr<iface::FilterService> NewFilter(const std::string& code) {
  auto filter = NewSuite(iface::Services().filterService, "FilterService");
  filter->SetCallback(Registry().NewClass("FilterCallback", code));
  return filter;
}

bool ShowFilter(iface::FilterService& filter, const std::string& id, const std::string& sys) {
  int16_t flag = 0;
  // CurrentLogin gives a reference, but Show takes a shared pointer, so an owning one is obtained
  // from the object itself.
  auto login = std::dynamic_pointer_cast<iface::LoginObject>(CurrentLogin().shared_from_this());
  return filter.Show(login, "", id, sys, "", flag);
}

// One value of a query on the suite database's connection; Null for no row.
com::Variant OneValue(const std::string& sql) {
  // A row whose first field is null gives the same answer as no row, so callers cannot tell the
  // two apart.
  auto rows = hostdb::Query(hostdb::AdoConnection(CurrentSuiteDb()), sql);
  if (rows.empty() || rows[0].fields.empty()) return com::Variant::Null();
  return rows[0].At(0);
}

std::string ItemText(iface::FilterService& filter, const std::string& key) {
  const com::Variant& v = filter.Items()->Item(key)->Value;
  return v.IsNull() || v.IsEmpty() ? "" : v.ToString();
}

}  // namespace

void SetPrevPeriod() {
  auto& g = G();
  // Needs gCalPeriod set beforehand. Cleared before the query, so that a failure or an empty
  // result leaves 0 and not the value of an earlier calculation.
  g.gCalPrevPeriod = 0;
  auto rows = hostdb::Query(hostdb::AdoConnection(CurrentSuiteDb()),
                            "select bfirst=dbo.CaF_IsFirstCal(" + std::to_string(g.gCalPeriod) + ")");
  if (rows.empty()) return;
  const com::Variant& first = rows[0]["bfirst"];
  // A null answer counts as not first. Period 5 gives a previous period of 4 when it is not the
  // first calculated, and 0 when it is; 0 stands for no previous period.
  bool isFirst = !first.IsNull() && first.ToBool();
  g.gCalPrevPeriod = isFirst ? 0 : static_cast<int16_t>(g.gCalPeriod - 1);
}

void ShowInvStDif() {
  const std::string code = "CA0620";
  Registry().Require(code);
  // After a successful opening the lock stays taken when this method returns; only an error in the
  // steps releases it here.
  if (!LockFunction(code)) return;
  FormPtr form;
  Guarded(
      [&] {
        form = NewForm("FrmInvStDif", code);
        G().gFrmInvStDif = form;
        ShowInPortalOrModeless(form, "FrmInvStDif_key");
      },
      [&] { S().releaseFunction(code); }, &form);
}

// Asks for a filter until it matches at least one part or the user cancels, then looks up the part
// and item name, hands them to the form and has it load its data.
void ShowMutiRpt() {
  const std::string code = "CA0621";
  Registry().Require(code);
  if (!LockFunction(code)) return;
  FormPtr form;
  Guarded(
      [&] {
        auto filter = NewFilter(code);
        std::string cond;
        for (;;) {
          if (!ShowFilter(*filter, "StructedQuery", "ED")) {
            // Leaving by return is not an error for Guarded, so the lock is given back by hand.
            S().releaseFunction(code);
            return;
          }
          cond = FilterCondition(*filter);
          // A filter without conditions must not leave the statement ending in "and ".
          if (cond.find_first_not_of(" \t\r\n") == std::string::npos) cond = "1=1";
          com::Variant n = OneValue(
              "select count(1) from bas_part B inner join inventory I on B.invCode=I.cInvCode  "
              "inner join pl_co_bom_parent P on P.parentid=B.partid  where I.bBomMain='1' and " +
              cond);
          // A count of 0 or null shows the message and brings the same filter up again; the only
          // other way out of the loop is cancelling.
          if (!n.IsNull() && n.ToDouble() != 0) break;
          S().showInfo(TextOf("Norv.ca.tekvar.host.nocostdata"));
        }
        // Uses the joins and condition just counted, so a match is expected here; when several
        // parts match, one of them is taken.
        com::Variant part = OneValue(
            "select top 1 partid from bas_part B inner join inventory I on B.invCode=I.cInvCode"
            " inner join pl_co_bom_parent P on P.parentid=B.partid where I.bBomMain='1' and " +
            cond);
        std::string invCode = ItemText(*filter, "cinvcode");
        com::Variant invName = OneValue("select cinvname from inventory I where cinvcode = '" +
                                        hostdb::Quote(invCode) + "'");
        form = NewForm("FrmMutiRpt", code);
        // The variables must be in place before the form is shown and before ReLoadData is called
        // on it.
        formops::SetVar(*form, "m_PartId", com::Variant(part.ToString()));
        formops::SetVar(*form, "m_CoVersion", com::Variant(ItemText(*filter, "coversion")));
        formops::SetVar(*form, "m_InvCode", com::Variant(invCode));
        formops::SetVar(*form, "m_InvName",
                        com::Variant(invName.IsNull() ? std::string() : invName.ToString()));
        if (HasPortal()) {
          PortalShow(form, "DP", "FrmMutiRpt_key");
        } else {
          formops::ShowModeless(*form);
        }
        G().gFrmMutiRpt = form;
        formops::Call(*form, "ReLoadData");
        formops::BringToFront(*form);
      },
      [&] { S().releaseFunction(code); }, &form);
}

void ShowStCostInit() {
  // The lock goes by the name OpeningLock derives, while the availability check and the filter use
  // the menu code. Releases must use the derived name.
  const std::string code = OpeningLock("CA0155");
  Registry().Require("CA0155");
  if (!LockFunction(code)) return;
  FormPtr form;
  Guarded(
      [&] {
        // Stays false when the query fails, so an unreadable version table gets the same message
        // as one without a default version.
        bool haveBase = false;
        com::Try([&] {
          haveBase = !hostdb::Query(CurrentConn(),
                                    "select CoVersion from pl_CO_CoVersion where DefaultVer = 1")
                          .empty();
        });
        if (!haveBase) {
          S().showInfo(TextOf("Norv.ca.tekvar.host.nounitcost"));
          S().releaseFunction(code);
          return;
        }
        std::shared_ptr<iface::FilterService> filter;
        bool confirmed = false;
        // Leaves three outcomes: confirmed, cancelled (confirmed false, no error) and failed
        // (confirmed false, error kept). Only the last shows a message, but both of the latter
        // give the lock back and open nothing.
        const com::ErrInfo failed = com::Try([&] {
          filter = NewFilter("CA0155");
          confirmed = ShowFilter(*filter, "ca_query_initleft", "CA");
        });
        if (!confirmed) {
          // A filter that failed (an answer naming an item the window lacks) says why.
          if (failed) S().showInfo(failed.Description);
          S().releaseFunction(code);
          return;
        }
        std::string special, common;
        BuildFilterWhere(*filter, "cbatch", special, common);
        form = NewForm("FrmStCostInit", code);
        formops::SetVar(*form, "strSpecial", com::Variant(special));
        formops::SetVar(*form, "strCommon", com::Variant(common));
        ShowInPortalOrModeless(form, "FrmStCostInit_key");
      },
      [&] { S().releaseFunction(code); }, &form);
}

namespace {
// Shared by the openers that need no preparation. The call blocks until the dialog closes, and the
// lock is released here only when an error ends it.
void ModalFunction(const std::string& code, const char* formName) {
  Registry().Require(code);
  if (!LockFunction(code)) return;
  FormPtr form;
  Guarded(
      [&] {
        form = NewForm(formName, code);
        formops::ShowModal(*form);
      },
      [&] { S().releaseFunction(code); }, &form);
}
}  // namespace

void ShowVersionManage() { ModalFunction("CA0412", "frmVersionManage"); }
void ShowUnitStCost() { ModalFunction("CA0410", "frmUnitStCost"); }

void ShowReport() {
  const std::string code = "CA0413";
  Registry().Require(code);
  if (!LockFunction(code)) return;
  FormPtr form;
  Guarded(
      [&] {
        form = NewForm("frmReport", code);
        if (HasPortal()) {
          S().showPortalForm(form, false, true);
        } else {
          formops::ShowModeless(*form);
        }
      },
      [&] { S().releaseFunction(code); }, &form);
}

// Works out the calculation period from the login date, stores it with its dates and its previous
// period in the globals, then opens the form modally. Errors of the preparation are shown here and
// end the opening; errors of the form itself go to the caller after Guarded has cleaned up.
void ShowStCost() {
  const std::string code = "CA0411";
  Registry().Require(code);
  if (!LockFunction(code)) return;
  auto& g = G();
  try {
    int16_t year = 0, period = 0;
    CurrentLogin().DateToPeriod(CurrentLogin().LoginDate(), year, period);
    // Periods count from 1, so a lower value means the login date gave no usable period. The error
    // is caught below and shown as a message.
    if (period < 1) com::Raise(5, TextOf("Norv.ca.tekvar.mdlinitsys.05158"));
    g.gCalPeriod = period;
    com::Variant first, last;
    int16_t p = g.gCalPeriod;
    if (!CurrentLogin().PeriodDates(p, first, last)) com::Raise(5, TextOf("Norv.ca.tekvar.mdlinitsys.05158"));
    g.gCalBeginDate = first;
    g.gCalEndDate = last;
    // Must follow the assignment of gCalPeriod, which its query and its subtraction both read.
    SetPrevPeriod();
  } catch (const com::Error& e) {
    ShowOpenerError(e);
    S().releaseFunction(code);
    return;
  }
  FormPtr form;
  Guarded(
      [&] {
        form = NewForm("frmStCost", code);
        formops::ShowModal(*form);
      },
      [&] { S().releaseFunction(code); }, &form);
}

void ShowKMSet() {
  const std::string code = OpeningLock("CA010901");
  Registry().Require("CA010901");
  if (!LockFunction(code)) return;
  FormPtr form;
  Guarded(
      [&] {
        form = NewForm("frmKMSet", code);
        ShowInPortalOrModeless(form, "frmKMSet_key");
      },
      [&] {
        // Two locks are given back on an error: the one taken above and the edit lock, which this
        // method does not take itself.
        S().releaseFunction(code);
        S().releaseFunction(EditLock("CA010901"));
      },
      &form);
}

namespace {

// The voucher windows: without a portal, modeless with no lock; with one, under the task gate,
// loaded hidden, shown in the portal when their load succeeded.
void VoucherWindow(const std::string& menu, const char* formName,
                   const std::string& key,
                   const std::function<bool(const FormPtr&)>& beforeLoad,
                   const std::function<void(const FormPtr&)>& afterLoad) {
  Registry().Require(menu);
  // The beforeLoad and afterLoad steps belong to the portal path only; here the form opens with
  // its own defaults.
  if (!HasPortal()) {
    auto form = NewForm(formName, menu);
    formops::ShowModeless(*form);
    return;
  }
  const std::string lock = OpeningLock(menu);
  FormPtr form;
  // Tells an error raised by ApplyTask itself, when there is nothing to give back, from one raised
  // while the lock is held.
  bool locked = false;
  try {
    if (!ApplyTask(lock)) return;
    locked = true;
    form = NewForm(formName, menu);
    // A beforeLoad that returns false must already have released the lock, since this return does
    // not.
    if (beforeLoad && !beforeLoad(form)) return;
    formops::LoadHidden(*form);
    // The window gives its lock back when it unloads, also when closed after a failed load.
    if (!formops::GetVar(*form, "gOpen").ToBool()) {
      S().closePortalForm(form, false);
      return;
    }
    // Runs only after a successful load and before the window is seen, so a preselection is in
    // place when it appears.
    if (afterLoad) afterLoad(form);
    PortalShow(form, "CA", key);
    formops::ShowModeless(*form);
  } catch (const com::Error& e) {
    if (locked) {
      // A loaded window releases through its unload; before it loaded, the lock is the opener's.
      if (form && formops::IsLoaded(*form))
        CloseHidden(form);
      else
        ReleaseTask(lock);
    }
    ShowOpenerError(e);
  }
}

}  // namespace

// Opens the voucher definition window, preset to one operation when copernum is given. The number
// is set before the load; the amortisation item and the tab are set afterwards from the
// operation's row. With an empty number or no matching row the window keeps what its load gave it.
void ShowVoFin(const std::string& copernum) {
  VoucherWindow(
      "CA0619", "frmvofin", "定义凭证frmvofin",
      [&](const FormPtr& form) {
        formops::SetVar(*form, "copernum", com::Variant(copernum));
        formops::SetVar(*form, "sIDs", com::Variant(""));
        return true;
      },
      [&](const FormPtr& form) {
        if (copernum.empty()) return;
        auto rows = hostdb::Query(CurrentSuiteDb(), "select * from pl_CO_CA_SPDf where copernum ='" +
                                                     hostdb::Quote(copernum) + "'");
        if (rows.empty()) return;
        formops::SetVar(*form, "cAmoID", rows[0]["cAmoID"]);
        const com::Variant& kind = rows[0]["cType"];
        if (kind.IsNull()) return;
        int tab = VoucherKindTab(kind.ToString());
        // A negative tab means the kind has no tab of its own, and the current one is left
        // selected.
        if (tab >= 0) formops::SetTab(*form, "SSTab1", tab);
      });
}

void ShowVoCre() {
  VoucherWindow(
      "CA0618", "frmvocre", "生成凭证frmvocre",
      [&](const FormPtr& form) {
        // The filter is asked for while the lock is held, after the form is made but before it
        // loads. Cancelling is reported through the global flag, not the returned text, so the
        // flag is read straight after the call.
        std::string where = S().getVoucherTypeFilter();
        if (G().gFilterCancelled) {
          ReleaseTask(OpeningLock("CA0618"));
          return false;
        }
        formops::SetVar(*form, "SqlWhere", com::Variant(where));
        return true;
      },
      nullptr);
}

void ShowVoDel() { VoucherWindow("CA0617", "frmvodel", "查询凭证frmvodel", nullptr, nullptr); }

namespace {

// The month-end dialogs: loaded, shown modal when their load succeeded, released afterwards.
void MonthEndDialog(const std::string& menu, const char* formName) {
  const std::string lock = OpeningLock(menu);
  FormPtr form;
  try {
    // Errors are caught at two levels: the inner handler closes the form and gives the lock back,
    // then rethrows to the outer one, which only shows the message. An error in ApplyTask reaches
    // just the outer one, as no lock is held yet.
    if (!ApplyTask(lock)) return;
    try {
      form = NewForm(formName, menu);
      formops::LoadHidden(*form);
      if (formops::GetVar(*form, "gOpen").ToBool()) {
        formops::ShowModal(*form);
      } else {
        S().closePortalForm(form, false);
      }
    } catch (...) {
      CloseHidden(form);
      ReleaseTask(lock);
      throw;
    }
    // Reached both after the modal dialog closes and after a load that reported failure, so the
    // lock is released once on either path.
    ReleaseTask(lock);
  } catch (const com::Error& e) {
    ShowOpenerError(e);
  }
}

}  // namespace

// Opens the month-end closing window after three checks, each of which ends with its own message:
// the month is already closed, the opening balances are not posted, or the month has cost objects
// but no calculation results. A check whose service is not registered is skipped.
void ShowChOut() {
  const std::string menu = "CA0615";
  auto& calls = S();
  auto& g = G();
  // The preconditions come before the window is required: their messages show in any build.
  try {
    if (calls.newUnitStCost && calls.checkiPeriod && calls.showInfo) {
      // Made on first use and kept in the global, because the check on the next line works on the
      // current unit cost object.
      if (!g.gUnitStCost) g.gUnitStCost = calls.newUnitStCost();
      if (calls.checkiPeriod(CurrentUnitStCost(), g.gLoginMonth)) {
        S().showInfo(TextOf("Norv.ca.tekvar.host.closeclosed"));
        return;
      }
    }
    if (calls.isMOOpeningPosted && calls.showInfo && !S().isMOOpeningPosted()) {
      S().showInfo(TextOf("Norv.ca.tekvar.host.closeopening"));
      return;
    }
    // Whether the month has cost objects, and results of a calculation: asked, not read whole (a
    // large month's objects and results would all be held in memory only to be counted).
    std::string m = std::to_string(CurrentLogin().LoginMonth());
    auto objects = hostdb::Query(hostdb::AdoConnection(CurrentSuiteDb()),
                                 "select 1 as found where exists (select * from ca_batchmap_bak where iPeriod = " + m +
                                     ") or exists (select * from pl_CO_OMCOReal where iPeriod = " + m + ")");
    // Results are asked for only when there is something to calculate. A month 5 with a row in
    // ca_batchmap_bak and none in pl_co_calresult stops here; a month 5 with no cost objects in
    // either table goes on to the dialog.
    if (!objects.empty()) {
      auto results = hostdb::Query(hostdb::AdoConnection(CurrentSuiteDb()),
                                   "select 1 as found where exists (select * from pl_co_calresult where iPeriod = " +
                                       m + ")");
      if (results.empty()) {
        S().showInfo(TextOf("Norv.ca.tekvar.host.closenocalc"));
        return;
      }
    }
  } catch (const com::Error& e) {
    ShowOpenerError(e);
    return;
  }
  // Outside the try block, so an unavailable window is reported to the caller and not in this
  // opener's message box.
  Registry().Require(menu);
  MonthEndDialog(menu, "frmchout");
}

void ShowOff() {
  // An unavailable form raises to the caller here, whereas com errors inside the dialog are shown
  // as messages.
  Registry().Require("CA0616");
  MonthEndDialog("CA0616", "frmoff");
}

void ConfiguredFunction(const std::string& received, const std::string& id, const char* formName) {
  Registry().Require(received);
  // Fetched before the lock is requested, so a missing helper raises with nothing to give back.
  // After the window is handed to showWnd, this method releases nothing.
  auto& helper = CurrentCAHelper("clsInterface");
  if (!S().applyFunction(received)) {
    S().releaseFunction(received);
    return;
  }
  S().showWnd(helper, id, formName);
}

// Takes no lock. Without a report service it tells the user, naming the report by its menu text,
// and returns normally.
void OpenReport(const std::string& code, const std::string& reportId) {
  if (!HasReportService()) return TellNoReportService(TextOf("Norv.ca.menu." + code));
  auto& g = G();
  auto service = NewSuite(iface::Services().reportService, "ReportService");
  CurrentLogin("clsInterface");  // no report without a login
  iface::LoginPtr login = g.gLogin;
  service->OpenReport(reportId, login, "", com::Nothing(), false);
  // The service works on a local pointer. If that comes back set it becomes the global login; if
  // it comes back null the existing login is kept.
  if (login) g.gLogin = login;
}

void ShowProperty() {
  const std::string code = "CA010101", lock = OpeningLock(code);
  Registry().Require(code);
  if (!ApplyTask(lock)) return;
  FormPtr form;
  try {
    form = NewForm("frmProperty", code);
    // The lock is held just for the duration of this call and is given back whether it returns or
    // throws.
    S().showPortalForm(form, true, true);
  } catch (...) {
    ReleaseTask(lock);
    throw;
  }
  ReleaseTask(lock);
}

void ShowAmoResRate(const std::string& received) {
  // Comes before the availability check, so the user learns of missing items even where the form
  // cannot open. The check is skipped when its services are not registered.
  if (S().existAmoItems && S().showInfo && !S().existAmoItems()) {
    S().showInfo(TextOf("Norv.ca.tekvar.host.noamoitems"));
    return;
  }
  Registry().Require(received);
  if (!S().applyFunction(received)) {
    S().releaseFunction(received);
    return;
  }
  FormPtr form;
  try {
    form = NewForm("frmAmoResRate", received);
    if (HasPortal()) {
      S().showPortalForm(form, false, true);
    } else {
      formops::ShowModeless(*form);
    }
  } catch (...) {
    // Unloading and releasing are tried separately: a failed unload must not leave the function
    // locked, and neither may hide the original error.
    if (form) com::Try([&] { formops::Unload(*form); });
    com::Try([&] { S().releaseFunction(received); });
    throw;
  }
}

void ShowCalculation() {
  // ShowStCost does not make this check itself, so the calculation has to be opened through this
  // method for unposted opening balances to stop it.
  if (S().isMOOpeningPosted && S().showInfo && !S().isMOOpeningPosted()) {
    S().showInfo(TextOf("Norv.ca.tekvar.host.calcopening"));
    return;
  }
  ShowStCost();
}

void ShowHSMethod() {
  const std::string code = "CA0180", lock = OpeningLock(code);
  Registry().Require(code);
  if (S().applyFunction(lock)) {
    try {
      auto form = NewForm("frmHSMethodSetup", code);
      formops::ShowModal(*form);
    } catch (...) {
      // The rethrow skips the release at the end, so each path gives the lock back once.
      S().releaseFunction(lock);
      throw;
    }
  }
  // Also reached when the request was refused, matching LockFunction, which releases after a
  // refusal as well.
  S().releaseFunction(lock);
}

}  // namespace ca
