// frmVersionManage: the cost versions (menu "CA0412"). Lists the versions with the base version
// marked, filtered to the login year unless the box is cleared; a double click marks the one
// version to become the base version, and "核算版本变更" makes it so after its checks and the
// user's confirmation (clsUnitStCost::SetChgVersionData).
#pragma once

#include <cstdint>
#include <string>

#include "monthend/monthstate.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "stdcost/versions/frmunitstcost.h"

namespace ca {

class frmVersionManage : public ui::Form {
 public:
  frmVersionManage();

  ui::SuperGrid SuperGridVouch;
  ui::SuiteLabel lblCaption;
  ui::Frame Frame1;
  ui::SuiteCheckBox chkDisplayCurYear;
  ui::CommandButton VerChangeCmd;
  ui::CommandButton Command1;
  KeyHookControl KITOKeyHookCtrl1;

  // Reloads the grid: every version, or those of `year` while the box is ticked, by month.
  void ListVersionData(std::string& year);
  void chkDisplayCurYear_Click();
  void Command1_Click();
  // Marks or unmarks the current row; the base version's row is never marked.
  void SuperGridVouch_DblClick();
  // The change of base version to the marked row, after its checks and the confirmation.
  void VerChangeCmd_Click();

 private:
  void Form_Load();
  void Form_Unload(int& cancel);
  // The period number of a version's month, 0 when the version is unknown.
  int16_t GetVersionPeriod(const std::string& version);
  // The refusals before the confirmation, in their order; true when the change may go on, with
  // the two versions.
  bool CheckChange(std::string& oldVersion, std::string& newVersion);

  MonthState checkedMonths_;  // the month state the last check read
};

}  // namespace ca
