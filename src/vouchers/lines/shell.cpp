// The voucher line form's shell: the tabs, the toolbar and its portal mirrors, the keys, the
// layout and closing.
#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "portal/hosting.h"
#include "portal/printsettings.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

constexpr const char* kShellTitleKey = "Norv.ca.tekvar.frmvofin.01913";

void ShowShellError(ui::Form& form, const com::Error& e) {
  LangMsgBox(e.Description(), vbExclamation, GetText(kShellTitleKey));
  form.SetMousePointer(0);
  ui::Screen().SetMousePointer(0);
}

}  // namespace

std::string frmvofin::TabCaption(int tab) {
  static const char* const kCaptionKeys[] = {
      "Norv.ca.tekvar.frmvofin.02012",    "Norv.ca.tekvar.frmvofin.02087",    "",
      "Norv.ca.tekvar.frmvofin.02015",    "Norv.ca.tekvar.frmvofin.02085",    "Norv.suite.filter.linekind.4",
      "Norv.suite.filter.linekind.5",     "Norv.suite.filter.linekind.6",     "Norv.suite.filter.linekind.7"};
  return tab >= 0 && tab <= 8 && *kCaptionKeys[tab] ? GetText(kCaptionKeys[tab]) : std::string();
}

void frmvofin::NoteLinesShown() {
  const int period = PeriodShown();
  if (RunStep([&] { m_LinesShown = ReadLinesChange(*detail::SuiteConn(), period); }, GetText(kShellTitleKey)))
    m_LinesShownPeriod = period;
}

bool frmvofin::TellLinesChangedElsewhere() {
  if (!gOpen || m_LinesShownPeriod == 0) return false;
  for (ui::SuperGrid* grid : Grids())
    if (grid->Editing()) return false;
  const int period = m_LinesShownPeriod;
  LinesChange now;
  if (!RunStep([&] { now = ReadLinesChange(*detail::SuiteConn(), period); }, GetText(kShellTitleKey)) ||
      now == m_LinesShown)
    return false;
  // Taken as seen first: the loads below raise events of their own that come here.
  m_LinesShown = now;
  LangMsgBox(LinesChangedText(period, now), vbInformation, GetText(kShellTitleKey));
  for (const VoucherKind& kind : VoucherKinds())
    if (m_TabLoaded[static_cast<size_t>(kind.tab)]) GRIDshow(static_cast<int16_t>(kind.state));
  return true;
}

void frmvofin::SSTab1_Click() {
  try {
    TellLinesChangedElsewhere();
    const int tab = SSTab1.Tab();
    // A grid whose edit cannot end keeps its tab: setting it back shows it again.
    if (tab != m_CurTab)
      if (const VoucherKind* shown = KindByTab(m_CurTab);
          shown && EndsEditOnLeave(shown->grid) && GridOf(*shown).EndEdit() != ui::kEditEnded) {
        SSTab1.SetTab(m_CurTab);
        return;
      }
    m_CurTab = tab;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label2, &Combo4, &Label4, &Combo5, &Label6, &Combo6,
                                                              &Label12, &Combo9, &Label7, &Combo11, &Label15, &Combo14,
                                                              &SGD1, &SGD2, &SGD4, &SGD5, &SGD7, &SGD8})
      c->SetVisible(false);
    struct Page {
      int tab;
      std::vector<ui::Control*> shown;
    };
    const Page pages[] = {{0, {&Label3, &Combo1, &Label5, &Combo2}}, {1, {&Label2, &Combo4, &Label6, &Combo6}},
                          {3, {&Label13, &Combo10, &Label12, &Combo9}}, {4, {&Label15, &Combo14}},
                          {5, {&LabelOmCost2, &ComboOmCost2}}};
    if (const VoucherKind* kind = KindByTab(tab)) {
      for (const Page& p : pages)
        if (p.tab == tab)
          for (ui::Control* c : p.shown) c->SetVisible(true);
      GridOf(*kind).SetVisible(true);
      Label14.SetCaption(SSTab1.TabCaption(tab));
      if (!m_TabLoaded[tab]) {
        GRIDshow(static_cast<int16_t>(kind->state));
        m_TabLoaded[tab] = true;
      }
    }
    SetCtrlColor();
    Picture1.SetBackColor(ui::kColorButtonFace);
  } catch (const com::Error& e) {
    ShowShellError(*this, e);
  }
}

bool frmvofin::EndsEditOnLeave(const std::string& grid) {
  const GridProfile* profile = ProfileOfGrid(grid);
  return !profile || profile->endsEditOnLeave;
}

void frmvofin::Toolbar1_ButtonClick(ui::ToolbarButton& button) {
  try {
    if (button.Index() != 9) TellLinesChangedElsewhere();
    switch (button.Index()) {
      case 1:
        printtable();
        break;
      case 2:
        printpreview();
        break;
      case 3:
        PrintToFile();
        break;
      case 6:
        // Refresh: the current tab's grid again; what was loaded stays loaded.
        if (const VoucherKind* kind = KindByTab(SSTab1.Tab())) {
          ui::Screen().SetMousePointer(ui::kPointerArrowHourglass);
          GRIDshow(static_cast<int16_t>(kind->state));
          ui::Screen().SetMousePointer(0);
        }
        break;
      case 8:
        com::Try([&] {
          if (ActiveControl()) ActiveControl()->SetFocus();
        });
        ui::SendKeys("{F1}");
        break;
      case 9:
        ClosePortalForm(*this, false);
        break;
      default:
        break;
    }
  } catch (const com::Error& e) {
    ShowShellError(*this, e);
  }
}

void frmvofin::PortalButtonKey(int kind, const std::string& key, const std::string& menuKey) {
  ui::ToolbarButton* button = nullptr;
  for (int i = 1; i <= Toolbar1.ButtonCount() && !button; ++i)
    if (!key.empty() && text::Upper(Toolbar1.Buttons(i).Key()) == text::Upper(key)) button = &Toolbar1.Buttons(i);
  if (!button) com::Raise(35601, "Element not found", Toolbar1.Name());
  if (kind != 0) {
    ui::ButtonMenu& entry = button->Menus(menuKey);
    if (Toolbar1.OnButtonMenuClick) Toolbar1.OnButtonMenuClick(*button, entry);
    return;
  }
  if (Toolbar1.OnButtonClick) Toolbar1.OnButtonClick(*button);
}

void frmvofin::Form_KeyUp(int& keyCode, int shift) {
  TellLinesChangedElsewhere();
  if (shift == ui::vbCtrlMask && keyCode == 80) {
    ui::ToolbarButton& print = Toolbar1.Buttons("Print");
    if (print.Enabled() && Toolbar1.OnButtonClick) Toolbar1.OnButtonClick(print);
  } else if (keyCode == 112 && shift == 0) {
    com::Try([&] { SSTab1.SetFocus(); });
    ui::SendKeys("{F1}");
  }
}

void frmvofin::Form_Resize() {
  long toolbarHeight = 0;
  com::Try([&] {
    toolbarHeight = com::CDbl(G().gToolbarStyle) == 0 ? CTBCtrl1.Height() : Toolbar1.Height();
  });
  com::Try([&] { Picture1.SetTop(toolbarHeight); });
  com::Try([&] { Picture1.SetWidth(Width()); });
  com::Try([&] { CTBCtrl1.SetWidth(ScaleWidth()); });
  // The toolbar the form shows spans it, so that every button stays in reach.
  com::Try([&] { KITOToolbar1.SetWidth(ScaleWidth()); });
  if (!gOpen) return;
  com::Try([&] {
    SSTab1.SetLeft(60);
    SSTab1.SetTop(Toolbar1.Height() + Picture1.Height());
    SSTab1.SetWidth(ScaleWidth() - 120);
    SSTab1.SetHeight(ScaleHeight() - SSTab1.Top() - 30);
  });
  for (ui::SuperGrid* grid : Grids())
    com::Try([&] { grid->Move(60, 960, SSTab1.Width() - 120, SSTab1.Height() - 1020); });
}

void frmvofin::Form_Unload(int& cancel) {
  gExit = true;
  for (ui::SuperGrid* grid : Grids()) {
    if (!EndsEditOnLeave(grid->Name())) continue;
    int ended = ui::kEditPending;
    com::Try([&] { ended = grid->EndEdit(); });
    // A refused value keeps its cell: the user may drop the edit (the cell gets its stored value
    // back and the line its lock) and close, or stay to correct it.
    if (ended != ui::kEditEnded && grid->Editing() && m_Editor.EditRefused() &&
        LangMsgBox(GetText("Norv.ca.tekvar.frmvofin.DropEdit"), vbYesNo + vbQuestion + vbDefaultButton2,
                   GetText("Norv.ca.tekvar.frmvofin.01913")) == vbYes) {
      com::Try([&] { grid->CancelEdit(); });
      ended = grid->Editing() ? ui::kEditPending : ui::kEditEnded;
      // The refusal that cleared gExit went with the dropped edit.
      if (ended == ui::kEditEnded) gExit = true;
    }
    if (ended != ui::kEditEnded) {
      gExit = false;
      break;
    }
  }
  if (!gExit) {
    cancel = 1;
    return;
  }
  // Only an unload that goes on lets the portal's toolbar go, and no line lock outlives the form.
  cancel = 0;
  com::Try([&] { ReleaseRowLock(); });
  com::Try([&] { KITOToolbar1.SetBusiness(nullptr); });
  // A form that never reached its print settings has none of the user's to keep: the stored row
  // stays as it is.
  com::Try([&] {
    if (m_Printer) SavePrintSettings(*m_Printer, "64", "cavofin");
  });
  com::Try([&] { ReleaseTask(OpeningLock("CA0619")); });
}

void frmvofin::ExitForm(int16_t& cancel, int16_t& unloadMode) {
  ClosePortalForm(*this, false);
  cancel = 0;
  unloadMode = 0;
}

void frmvofin::SetTBStyle() {
  CTBCtrl1.SetToolbar(&Toolbar1);
  const bool portalStyle = com::CDbl(G().gToolbarStyle) == 0;
  CTBCtrl1.SetDisplayStyle(portalStyle ? 1 : 2);
  Toolbar1.SetVisible(false);
  CTBCtrl1.SetVisible(false);
  if (portalStyle) CTBCtrl1.SetTop(0);
  KITOToolbar1.RefreshVisible();
  Form_Resize();
}

}  // namespace ca
