/*
 * Lets the user pick the actual-cost or the standard-cost method and stores the answer for the
 * account set. Loading fills the captions and marks the method in force from G().gRLOrST. OK runs
 * the refusal checks when standard is chosen, asks for confirmation, saves inside a transaction,
 * and then updates the global flag and closes. A refusal, a "no" or a missing option row leaves
 * the window open with the stored method unchanged.
 */
#include "stdcost/calculation/frmhsmethodsetup.h"

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/options.h"
#include "common/periods.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "portal/templates.h"
#include "common/textutil.h"

namespace ca {

namespace {


constexpr const char* kActual = "Norv.ca.tekvar.frmHSMethodSetup.actual";
constexpr const char* kStandard = "Norv.ca.tekvar.frmHSMethodSetup.standard";

}  // namespace

frmHSMethodSetup::frmHSMethodSetup() : Form("frmHSMethodSetup") {
  SetBorderStyle(3);
  // Both radios sit in the frame, so their Move positions below count from its corner: the second
  // one ends at 660 + 300 = 960, inside the frame's height of 1320.
  for (int i = 0; i < 2; ++i) radMethodSetup[i].SetContainer(&KITOFrame1);
  // The design's geometry (twips): the frame with the two choices one under the other, the
  // warning under it, the thin line above the buttons, OK and Exit side by side at the right.
  SetWidth(5760);
  SetHeight(3570);
  KITOFrame1.Move(240, 180, 5160, 1320);
  radMethodSetup[0].Move(360, 240, 4560, 300);
  radMethodSetup[1].Move(360, 660, 4560, 300);
  Label1.Move(240, 1620, 5160, 480);
  Frame1.Move(240, 2220, 5160, 30);
  cmdOK.Move(3000, 2400, 1140, 375);
  cmdExit.Move(4260, 2400, 1140, 375);
  OnLoad = [this] { Form_Load(); };
  cmdOK.OnClick = [this] { cmdOK_Click(); };
  cmdExit.OnClick = [this] { cmdExit_Click(); };
}

void frmHSMethodSetup::Form_Load() {
  // The texts in the login's language.
  KITOFrmCaption1.SetCaption(GetText("Norv.ca.tekvar.frmHSMethodSetup.caption"));
  KITOFrame1.SetCaption(GetText("Norv.ca.tekvar.frmHSMethodSetup.frame"));
  for (int i = 0; i < 2; ++i) radMethodSetup[i].SetCaption(GetText(i == 0 ? kActual : kStandard));
  Label1.SetCaption(GetText("Norv.ca.tekvar.frmHSMethodSetup.note"));
  cmdOK.SetCaption(GetText("Norv.portal.web.ok"));
  cmdExit.SetCaption(GetText("Norv.ca.tekvar.toolbar.exit"));
  // Index 0 is actual and index 1 is standard; cmdOK_Click relies on this order when it reads
  // standard as "index 0 is not set".
  radMethodSetup[G().gRLOrST ? 1 : 0].SetValue(true);
  CenterForm(*this);
}

bool frmHSMethodSetup::RefuseStandard(const std::string& name) {
  // All three are asked, in this order, whatever the first answers.
  const bool ia = IsSysStarted("IA");
  const bool mo = IsSysStarted("MO");
  const bool bo = IsSysStarted("BO");
  if (!(ia && mo && bo)) {
    ShowInfo(GetText("Norv.ca.tekvar.frmHSMethodSetup.notstarted", name));
    return true;
  }
  if (!IsAllInvPlanPrice()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmHSMethodSetup.notplannedprice", name));
    return true;
  }
  bool failed = false;
  const bool posted = HasIASubsidiary(IsCAStartInYear(), failed);
  // A query that failed (its error already shown) proves nothing posted: refused as well.
  if (failed) return true;
  if (posted) {
    ShowInfo(GetText("Norv.ca.tekvar.frmHSMethodSetup.posted", name));
    return true;
  }
  if (!(IsIAEstimateByInvoice() && IsIAByInventory())) {
    ShowInfo(GetText("Norv.ca.tekvar.frmHSMethodSetup.options", name));
    return true;
  }
  return false;
}

// A missing option row is answered with false after its message, while a database error is rolled
// back and thrown on, for cmdOK_Click to show.
bool frmHSMethodSetup::SaveChoice(bool standard) {
  db::SuiteDatabase& suite = CurrentSuiteDb();
  auto conn = detail::SuiteConn();
  conn->BeginTrans();
  try {
    long rows = 0;
    conn->Execute(std::string("UPDATE AccInformation SET cvalue = '") + (standard ? "1" : "0") +
                      "', cDefault = '1' where csysid ='CA' and cname = 'bRLORST'",
                  &rows, -1);
    // An UPDATE that matches no row raises no error, so the affected-row count is what reveals a
    // missing option.
    if (rows == 0) {
      conn->RollbackTrans();
      ShowInfo(GetText("Norv.ca.tekvar.frmHSMethodSetup.missingoption"));
      return false;
    }
    // Choosing actual cost leaves these two inventory options as they are.
    if (standard)
      suite.Execute(std::string("Update Accinformation Set cValue = N'按存货核算' Where cSysID = N'IA' And cName = N'cValueStyle'") +
                    kCrLf + " Update Accinformation Set cValue = N'单到补差' Where cSysID = N'IA' And cName = N'cEstimate'");
    conn->CommitTrans();
  } catch (...) {
    // The rollback runs in its own Try so that its failure cannot replace the error being
    // rethrown.
    com::Try([&] { conn->RollbackTrans(); });
    throw;
  }
  return true;
}

void frmHSMethodSetup::cmdOK_Click() {
  const bool standard = !radMethodSetup[0].Value();
  const std::string name = GetText(kStandard);
  const std::string chosen = standard ? name : GetText(kActual);
  // A return in here leaves just the lambda: e stays empty, no error is shown and the window
  // remains open.
  com::ErrInfo e = com::Try([&] {
    if (standard && RefuseStandard(name)) return;
    // 36 is vbYesNo (4) plus vbQuestion (32).
    if (LangMsgBox(GetText("Norv.ca.tekvar.frmHSMethodSetup.confirm", chosen), 36, "") == vbNo) return;
    if (!SaveChoice(standard)) return;
    // Set after the commit, so the session never works with a method that was not stored.
    G().gRLOrST = standard;
    ClosePortalForm(*this, false);
  });
  if (e) {
    com::Variant prompt(e.Description);
    std::string title;
    ShowMessage(prompt, 49, title);
  }
}

void frmHSMethodSetup::cmdExit_Click() { ClosePortalForm(*this, false); }

}  // namespace ca
