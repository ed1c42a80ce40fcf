/*
 * Builds the common frame of the opening-balance detail dialogs and moves it between browsing and
 * editing. The constructor wires the buttons and exposes the opener's status and the head id by
 * name. The derived load calls BeginLoad, which fixes whether editing is possible at all; a save
 * then goes through the derived SaveData and AfterSave.
 */
#include "opening/detaildialog.h"

#include "common/formhelpers.h"
#include "common/texts.h"
#include "opening/cellvalues.h"
#include "platform/com/vb.h"
#include "portal/hosting.h"

namespace ca {

OpeningDetailDialog::OpeningDetailDialog(const std::string& name, const char* captionKey, long width, long height)
    : Form(name) {
  SetCaption(GetText(captionKey));
  SetBorderStyle(3);  // fixed dialog, no minimise or maximise box
  // The design's size is the inside; the border and the title bar come on top. The label above
  // the grid, the five buttons in a row at the foot, right-aligned.
  SetWidth(width + 120);
  SetHeight(height + 450);
  CmdAdd.SetCaption(GetText("Norv.ca.tekvar.toolbar.add"));
  CmdModi.SetCaption(GetText("Norv.CA.tekvar.frmAmoResRate.Toolbar1.modify.Caption"));
  CmdSave.SetCaption(GetText("Norv.ca.tekvar.toolbar.save"));
  CmdDel.SetCaption(GetText("Norv.ca.tekvar.toolbar.delete"));
  CmdOk.SetCaption(GetText("Norv.CA.tekvar.frmConsultDept.cmdOk.Caption"));
  Label1.Move(120, 120, width - 240, 255);
  SuperGridVouch.Move(0, 420, width, height - 420 - 615);
  // Placed from the right edge leftwards: at width 9390, CmdOk starts at 8270 and CmdDel at 7150.
  long left = width - 120;
  for (ui::CommandButton* b : {&CmdOk, &CmdDel, &CmdSave, &CmdModi, &CmdAdd}) {
    left -= 1000;
    b->Move(left, height - 495, 1000, 375);
    left -= 120;
  }
  Expose("m_FatherStatus", m_FatherStatus);
  Expose("SetMainID", [this](std::vector<com::Variant>& args) {
    SetMainID(args.empty() ? std::string() : args[0].ToString());
    return com::Variant();
  });
  CmdModi.OnClick = [this] { SetFormState("edit"); };
  CmdSave.OnClick = [this] { CmdSave_Click(); };
  CmdOk.OnClick = [this] { CmdOk_Click(); };
}

void OpeningDetailDialog::BeginLoad() {
  CenterForm(*this);
  // Read once here, so the opener must set m_FatherStatus before the load; SetFormState below
  // already depends on the result.
  readOnly_ = m_FatherStatus != "edit";
  SetFormState("brow");
}

void OpeningDetailDialog::SetFormState(const std::string& state) {
  state_ = state;
  const bool editing = state == "edit";
  CmdAdd.SetEnabled(!editing && !readOnly_);
  CmdModi.SetEnabled(!editing && !readOnly_);
  CmdDel.SetEnabled(!editing && !readOnly_);
  CmdSave.SetEnabled(editing && !readOnly_);
}

void OpeningDetailDialog::NumberRows() {
  for (int i = 1; i < SuperGridVouch.Rows(); ++i) SuperGridVouch.SetTextMatrix(i, 0, std::to_string(i));
}

// With only the header row, or a cell whose edit does not end, nothing is written and the dialog
// keeps its state. Browsing is restored before AfterSave, so a relisting there runs outside the
// edit state.
void OpeningDetailDialog::CmdSave_Click() {
  if (SuperGridVouch.Rows() == 1) return;
  if (SuperGridVouch.EndEdit() != ui::kEditEnded) return;
  if (!SaveData()) return;
  saved_ = true;
  SetFormState("brow");
  AfterSave();
}

// An enabled save button stands for an open edit, so browsing or read-only dialogs close without
// the question.
void OpeningDetailDialog::CmdOk_Click() {
  // No, the default, keeps the dialog and what was typed.
  if (CmdSave.Enabled() && LangMsgBox(GetText("Norv.ca.tekvar.opening.detailunsaved"), vbYesNo | vbDefaultButton2,
                                      GetText("Norv.ca.tekvar.frmabout.00935")) != vbYes)
    return;
  ClosePortalForm(*this, false);
}

// A blank id gives "0", not the error.
std::string HeadId(const std::string& id) { return SqlNumber(id); }

}  // namespace ca
