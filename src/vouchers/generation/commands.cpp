// The generation form's commands by toolbar key and its three short-cuts: printing, the generation
// mode dialog, refreshing and filtering the list, opening a line's group, marking all, setting
// lines aside (delete) and taking them back (recover), help, closing and the run.
#include <memory>

#include "common/formhelpers.h"
#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/hosting.h"
#include "vouchers/common/linestate.h"
#include "vouchers/generation/frmsc.h"
#include "vouchers/generation/frmvocre.h"

namespace ca {

namespace {

constexpr int kCommandKeyP = 80, kCommandKeyD = 68, kCommandKeyF8 = 119;

}  // namespace

void frmvocre::Toolbar1_ButtonClick(ui::ToolbarButton& button) { RunCommand(button.Key()); }

void frmvocre::RunCommand(const std::string& key) {
  // Keys compare exactly: "help" or "exit" in another case is no command.
  std::function<void()> command;
  if (key == "print") command = [this] { printtable(); };
  else if (key == "preview") command = [this] { printpreview(); };
  else if (key == "outtofile") command = [this] { PrintToFile(); };
  else if (key == "refresh") command = [this] { subshow(); };
  else if (key == "edit") command = [this] {
    if (SGD1.Rows() <= 1) return TellNothingToActOn();
    SGD1_DblClick();
  };
  else if (key == "deselall") command = [this] { ToggleSelectAll(); };
  else if (key == "Exit") command = [this] { ClosePortalForm(*this, false); };
  else if (key == "setup") return Setup();
  else if (key == "filter") return Filter();
  else if (key == "delete") return MarkLines(true);
  else if (key == "recover") return MarkLines(false);
  else if (key == "Help") return Help();
  else if (key == "vouch") {
    // The run answers its own failures step by step.
    Vouch();
    return;
  }
  if (command) RunStep(command);
}

void frmvocre::Form_KeyUp(int& keyCode, int shift) {
  const char* key = nullptr;
  if (keyCode == kCommandKeyP && shift == ui::vbCtrlMask) key = "print";
  else if (keyCode == kCommandKeyF8) key = "edit";
  else if (keyCode == kCommandKeyD && shift == ui::vbCtrlMask) key = "delete";
  if (!key) return;
  ui::ToolbarButton* button = Toolbar1.FindButton(key);
  if (button && button->Enabled()) Toolbar1_ButtonClick(*button);
}

void frmvocre::Setup() {
  if (!RunStep([&] {
        auto dialog = std::make_shared<frmsc>();
        dialog->Show(ui::kModal);
      }))
    return;
  auto& selectAll = Toolbar1.Buttons("deselall");
  if (gAutoCard) {
    // Several vouchers: numbers given for one voucher no longer hold for the lines not yet built.
    if (!RunStep([&] {
          CurrentSuiteDb("frmvocre").Execute("update pl_CO_CA_SPDf set copernum=null where bbuild=0 and iperiod =" +
                           std::to_string(G().gLoginPeriod) +
                           " and (cuser = N''or cuser is null) and not (copernum is null) ",
                       128);
        }))
      return;
    selectAll.SetEnabled(false);
  } else {
    selectAll.SetEnabled(true);
  }
  RunStep([&] {
    if (CTBCtrl1.Visible()) {
      CTBCtrl1.RefreshVisible();
      CTBCtrl1.RefreshEnable();
    }
    KITOToolbar1.RefreshVisible();
  });
}

void frmvocre::Filter() {
  if (!RunStep([&] {
        auto& filter = Registry().services.getVoucherTypeFilter;
        if (!filter) com::Raise(91, "", "frmvocre");
        SqlWhere = filter();
      }))
    return;
  if (G().gFilterCancelled) return;
  RunStep([&] { subshow(); });
}

void frmvocre::Help() {
  com::Try([&] {
    if (auto* active = ActiveControl()) active->SetFocus();
  });
  ui::SendKeys("{f1}");
}

void frmvocre::MarkLines(bool deleted) {
  if (SGD1.Rows() <= 1) return TellNothingToActOn();
  if (SGD1.Row() == 0) return;
  // From the current row to the far end of the selection, in the direction it was dragged.
  const int from = SGD1.Row(), to = SGD1.RowSel();
  const int step = from <= to ? 1 : -1;
  for (int r = from;; r += step) {
    const long id = LineIdAt(r);
    handle* lock = nullptr;
    if (!RunStep([&] { lock = &PrepareTaskLock(std::to_string(id)); })) return;
    if (lock->funtask()) {
      // The lock is held: a step given up lets it go and ends the command.
      auto giveUp = [&] { com::Try([&] { ReleaseTaskLock(); }); };
      if (!RunStep([&] {
            auto& suiteDb = CurrentSuiteDb("frmvocre");
            // With who marked it, which a close this overtakes names.
            db::InTransaction(suiteDb, [&] {
              auto rs = suiteDb.Query(std::string("select * from") + " pl_CO_CA_SPDf  where id=" + std::to_string(id));
              if (rs->Eof()) return;
              const int period = static_cast<int>(com::Val((*rs)("iPeriod")));
              rs->Edit();
              if (deleted) {
                rs->Fields("bdel").SetValue(com::Variant(true));
                rs->Fields("cuser").SetValue(com::Variant(""));
                rs->Fields("copernum").SetValue(com::Variant::Null());
              } else {
                rs->Fields("bdel").SetValue(com::Variant(false));
              }
              rs->Update();
              NoteLinesWriter(*suiteDb.AdoConnection(), {period});
            });
          }))
        return giveUp();
      // The row's cells change colour without moving the current cell: no row event runs.
      if (deleted) {
        SGD1.SetTextMatrix(r, vocre::kMark, "");
        PaintDeleted(r);
      } else {
        for (int c = 0; c < SGD1.Cols(); ++c) SGD1.SetCellBackColor(r, c, SGD1.BackColor());
      }
      if (!RunStep([&] { ReleaseTaskLock(); })) return;
    } else if (!lock->gDescription.empty()) {
      LangMsgBox(lock->gDescription, vbInformation, GetText("Norv.ca.tekvar.frmbackground.00706"));
    }
    if (r == to) break;
  }
}

}  // namespace ca
