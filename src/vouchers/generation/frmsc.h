// The generation mode dialog: one voucher for all marked lines or one per business kind (optionally
// grouped by cost centre as well), with or without merging the lines of one account. The boxes
// store their options the moment they are clicked; only the choice between one voucher and several
// waits for OK. The dialog keeps the generation form's gAutoCard, gDeppart and gKMunit in step.
#pragma once

#include <string>

#include "platform/ui/ui.h"

namespace ca {

class frmvocre;

class frmsc : public ui::Form {
 public:
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::Frame Frame1{this, "Frame1"};
  ui::SuiteRadio Option1{this, "Option1"};  // several vouchers, split by business kind (8510)
  ui::SuiteRadio Option2{this, "Option2"};  // one voucher
  ui::SuiteCheckBox Check1{this, "Check1"};  // by cost centre as well (8511)
  ui::SuiteCheckBox Check2{this, "Check2"};  // merge one account's lines (8512 or 8513 by mode)
  ui::SuiteCommandButton Command1{this, "Command1"};
  ui::SuiteCommandButton Command2{this, "Command2"};

  frmsc();

  void Form_Load();
  void Option1_Click();
  void Option2_Click();
  void Check1_Click();
  void Check2_Click();
  void Command1_Click();
  void Command2_Click();

  // The statements, as run.
  static std::string OptionQuery(const std::string& id);
  static std::string OptionInsert(const std::string& id);
  static std::string OptionUpdate(const std::string& id, bool on);

 private:
  // The generation form the dialog works for (its one loaded instance); error 91 without one.
  frmvocre& Window();
  // The stored option as a Boolean; a missing row is false, or is added with "0" when `add`.
  bool ReadOption(const std::string& id, bool add);
  // Writes the option; a box set from a stored value writes nothing.
  void StoreOption(const std::string& id, bool on);
  // Runs a handler's steps; a failure is shown and ends the handler, the dialog stays open.
  bool Guard(const std::function<void()>& steps);

  bool m_Setting = false;  // the boxes follow stored values: their clicks write nothing
};

}  // namespace ca
