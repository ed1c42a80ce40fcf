// What the two detail dialogs of an opening balance row share: the design (a label, the grid, the
// five buttons), the dialog state and its buttons, the read-only opening while the opening form is
// not editing, the row numbers, and the "保存" and "确定" buttons. Each dialog adds its columns,
// its listing, its locks and its save.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class OpeningDetailDialog : public ui::Form {
 public:
  ui::Label Label1{this, "Label1"};
  ui::SuperGrid SuperGridVouch{this, "SuperGridVouch"};
  ui::CommandButton CmdAdd{this, "CmdAdd"};
  ui::CommandButton CmdModi{this, "CmdModi"};
  ui::CommandButton CmdSave{this, "CmdSave"};
  ui::CommandButton CmdDel{this, "CmdDel"};
  ui::CommandButton CmdOk{this, "CmdOk"};

  // The opening form's state when it opens the dialog: only "edit" lets the dialog change anything.
  std::string m_FatherStatus;

  void SetMainID(const std::string& id) { mainId_ = id; }
  const std::string& State() const { return state_; }
  const std::string& MainID() const { return mainId_; }
  // Whether the dialog has written the row's lines (a save, a delete) since it opened: stored at
  // once, whatever its opener does afterwards.
  bool Saved() const { return saved_; }

 protected:
  OpeningDetailDialog(const std::string& name, const char* captionKey, long width, long height);

  // "brow" or "edit": add, modify and delete exactly when not editing, save exactly when editing;
  // opened read-only, the four stay off.
  void SetFormState(const std::string& state);
  // The start of the load: "brow", read-only unless the opening form is editing.
  void BeginLoad();
  void NumberRows();
  void CmdSave_Click();
  void CmdOk_Click();
  // Replaces the row's lines by the grid's in one transaction; false (after a message) when not.
  virtual bool SaveData() = 0;
  virtual void AfterSave() {}

  std::string mainId_;
  std::string state_;
  bool readOnly_ = false;
  bool saved_ = false;
};

// The head row's id as SQL takes it unquoted: a number, else error 8888.
std::string HeadId(const std::string& id);

}  // namespace ca
