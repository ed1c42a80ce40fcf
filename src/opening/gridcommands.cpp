/*
 * Lays out and runs what the opening forms have in common, as functions that take the form's
 * controls as arguments and get the login and the connection from the module. The buttons have to
 * be on the toolbar before BeginOpeningLoad tags them and before OpeningRights::Probe switches
 * refused ones off, since both find them by key. PostOpeningStanding reads the mark and the base
 * version and writes the mark inside one transaction; what it has to tell the user waits until
 * that transaction has ended.
 */
#include "opening/gridcommands.h"

#include "common/formhelpers.h"
#include "common/funcl.h"
#include "common/outsourced.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "portal/gridprint.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

void AddOpeningButtons(ui::Toolbar& toolbar, std::span<const OpeningButton> buttons) {
  for (const auto& b : buttons) toolbar.AddButton(-1, b.key, GetText(b.captionKey));
}

void SetUpTitlePanel(ui::PictureBox& panel, ui::Label& title, const std::string& caption) {
  panel.SetBackColor(0xFFFFFF);
  panel.SetHeight(915);
  title.SetContainer(&panel);
  title.SetCaption(caption);
  title.SetBackColor(0xFFFFFF);
  title.SetAlignment(2);
  title.GetFont().Name = "黑体";
  title.GetFont().Size = 14.25;
}

void BeginOpeningLoad(ui::Form& form, ui::ImageList& images, ui::Toolbar& toolbar, ui::SuiteToolbar& suiteToolbar,
                      ui::PictureBox& panel, std::span<const OpeningButton> buttons) {
  ui::Form* self = &form;
  std::string prefix;
  InitFormText(self, prefix, "", &images, &toolbar);
  const com::Variant& business = G().gBusiness;
  // gBusiness is a Variant that need not hold an object; the suite toolbar then gets a null
  // pointer, and Obj() is not called.
  suiteToolbar.SetBusiness(business.IsObject() ? business.Obj() : nullptr);
  for (const auto& b : buttons) {
    if (b.action) toolbar.Buttons(b.key).SetTag(CreateToolbarTag(b.action, b.group, "PortalToolbar"));
  }
  LayoutReportToolbar(form, toolbar, suiteToolbar);
  suiteToolbar.SetWidth(form.Width());
  panel.SetWidth(form.Width());
  // The panel's top is read from the suite toolbar's height, so it is set after the layout above.
  // LayoutOpeningForm later adds a gap of 25.
  panel.SetTop(suiteToolbar.Height());
}

void LayoutOpeningForm(ui::Form& form, ui::SuiteToolbar& suiteToolbar, ui::PictureBox& panel, ui::SuperGrid& grid,
                       ui::Control& title) {
  suiteToolbar.SetWidth(form.Width());
  panel.SetWidth(form.Width());
  panel.SetTop(suiteToolbar.Height() + 25);
  grid.SetTop(panel.Top() + panel.Height() + 20);
  grid.SetWidth(form.Width() - 120);
  long h = form.Height() - suiteToolbar.Height() - panel.Height();
  // With a form 6000 high, a toolbar of 600 and a panel of 915, h is 4485 and the grid gets 4065.
  // With a form of 1900, h is 385 and the grid gets 0, so a small form cannot lead to a negative
  // height.
  grid.SetHeight(h <= 420 ? 0 : h - 420);
  // The title lies in the panel, which was just made as wide as the form, so half the difference
  // of the widths centres it there. The division is by 2.0 to keep the half for CLng to round:
  // 9000 less 3001 gives 2999.5, which becomes 3000.
  title.SetLeft(com::CLng(com::Variant((form.Width() - title.Width()) / 2.0)));
}

bool ProbeRight(const std::string& code) {
  bool granted = ApplyFunction(code);
  // Released after a refusal too, so that the probe itself holds nothing while the form is open.
  ReleaseFunction(code);
  return granted;
}

void OpeningRights::Probe(ui::Toolbar& toolbar, const std::string& modifyCode, const std::string& postCode) {
  modifyRefused = !ProbeRight(modifyCode);
  postRefused = !ProbeRight(postCode);
  Keep(toolbar);
}

void OpeningRights::Keep(ui::Toolbar& toolbar) const {
  // Switches off and never on: with a granted right the button stays as the form's state left it.
  // Code that enables these buttons therefore has to be followed by another call.
  if (modifyRefused) toolbar.Buttons("Modi").SetEnabled(false);
  if (postRefused) toolbar.Buttons("Post").SetEnabled(false);
}

std::string OpeningPrintStyleFile() {
  return text::NativePath(CurrentLogin().BasePath() + "\\CBGL\\CBInitReportStyle.xml");
}

void RunToolbarCommand(const std::function<void()>& command) {
  // Catches com::Error alone; an exception of another type passes on to the caller.
  try {
    command();
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.commandfailed", e.Description()));
  }
}

void ExitOpeningForm(ui::Form& form, int16_t& cancel, int16_t& unloadMode) {
  ClosePortalForm(form, false);
  cancel = 0;
  unloadMode = 0;
}

void PrintListedGrid(iface::PrintControl& printer, ui::SuperGrid& grid, const std::string& title,
                     const std::string& styleFile, bool preview) {
  auto& login = CurrentLogin();
  if (!PrintGrid(printer, grid, "CA", title, com::Variant(login.AccountName()), com::Variant(login.UserName()),
                 styleFile, com::Variant(1)))
    return;
  if (preview) {
    printer.Preview();
  } else {
    printer.PrintOut();
  }
}

void ShowFormHelp(ui::Form& form) {
  com::Try([&] {
    if (ui::Control* c = form.ActiveControl()) form.MoveFocus(c);
  });
  // The keystroke goes to whatever has the focus, hence the focus is moved first.
  ui::SendKeys("{F1}");
}

std::string OpeningBaseVersion(db::Connection& conn) {
  // Should several versions be marked as default, the order makes the lowest CoVersion the base,
  // the same one at each call.
  db::RecordsetPtr rs = conn.Execute("select CoVersion from pl_CO_CoVersion where DefaultVer = 1 order by CoVersion");
  std::string base;
  // A Null or blank version comes out as "", the same answer as no row.
  if (rs && !rs->Eof()) base = text::Trim(NullToEmpty(rs->GetField(0L).Value()));
  if (rs) com::Try([&] { rs->Close(); });
  return base;
}

OpeningPost PostOpeningStanding(const OpeningPostGround& ground, const std::string& listedBase) {
  OpeningPost post;
  // Declared outside the transaction's function so that the text outlives it and can be shown at
  // the end.
  std::string refusal;
  try {
    db::Connection& conn = CurrentConn();
    // The form asked on what it had read: the balances unposted, listed under a base version.
    // Another user's post, roll-up or change of base may have come since; a base moved would
    // leave the balances posted at costs they no longer stand on (the roll-up refuses posted
    // balances for that reason). Both are read where the mark is written.
    db::InTransaction(conn, [&] {
      // Another user's post counts as posted for the caller too, so the form can go to its posted
      // state although this call wrote nothing. The return leaves the inner function, not
      // PostOpeningStanding.
      if (IsOpeningPosted(conn, ground.item)) {
        post.posted = true;
        refusal = GetText("Norv.ca.tekvar.opening.postedbyother");
        return;
      }
      const std::string base = OpeningBaseVersion(conn);
      // Set before the refusals are sorted out, so a base that has vanished also tells the form to
      // list again: listed "A", now "" gives baseMoved true. Listed "" and still "" is not moved
      // and can be posted if no base is required. The comparison is exact and the current base is
      // trimmed, so listedBase has to come trimmed as well.
      post.baseMoved = base != listedBase;
      if (ground.baseRequired && base.empty()) {
        refusal = GetText("Norv.ca.tekvar.opening.nobase");
      } else if (post.baseMoved) {
        const std::string none = GetText("Norv.ca.tekvar.frmStCost.nobaseversion");
        refusal = GetText(ground.baseMovedKey, listedBase.empty() ? none : listedBase, base.empty() ? none : base);
      } else {
        long affected = 0;
        conn.Execute(" update pl_CO_InitPost set isPosted='1' where Item=" + SqlQuote(ground.item) + " ", &affected);
        // No row updated means that the item has no mark to set. Raising leaves the transaction by
        // an exception and ends in the handler below, so `posted` is not reached.
        if (affected == 0) com::Raise(8888, GetText("Norv.ca.tekvar.opening.nomark", ground.item), ground.source);
        post.posted = true;
      }
    }, db::TransactionMode::Write);
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.postfailed", e.Description()));
    // A fresh result, not `post`: the error may come when the transaction ends, after `posted` was
    // already set to true.
    return {};
  }
  // Shown here so that the transaction does not stay open while the message waits for the user.
  if (!refusal.empty()) ShowInfo(refusal);
  return post;
}

}  // namespace ca
