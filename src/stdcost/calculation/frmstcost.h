// frmStCost: the modal dialog of the month's standard cost calculation, in two steps against the
// base cost version: the checks, then the calculation. The checks, the status and the calculation
// itself belong to gStCost; the findings are rows of pl_co_ErrDetails, listed by the check report.
#pragma once

#include <string>

#include "monthend/monthstate.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ca {

class frmStCost : public ui::Form {
 public:
  frmStCost();
  ~frmStCost() override;

  ui::PictureBox PanalCheck{this, "PanalCheck"};
  ui::Label LabelTitle{this, "LabelTitle"};
  ui::PictureBox PicCheckCon{this, "PicCheckCon"};
  ui::Label LabelCheckCon{this, "LabelCheckCon"};
  ui::PictureBox PictMain{this, "PictMain"};
  ui::Label Label1{this, "Label1"};
  ui::ComboBox ComboSelVer{this, "ComboSelVer"};
  ui::Label Label6{this, "Label6"};
  ui::ProgressBar ProgBar{this, "ProgBar"};
  ui::SuiteLabel lblCalculated{this, "lblCalculated"};
  ui::CommandButton ChkCmd{this, "ChkCmd"};
  ui::CommandButton CmpCmd{this, "CmpCmd"};
  ui::CommandButton CancelCmd{this, "CancelCmd"};

  // True from the start of a calculation to its end: nothing else of the dialog may act meanwhile.
  bool Calculating() const { return m_Calculating; }

 private:
  void CancelCmd_Click();
  void RunChecks(const std::string& version);
  void ChkCmd_Click();
  void RunCalculation();
  void CmpCmd_Click();
  // One line per refusal of the check that says what to do first, each after a line break.
  std::string RefusalSteps();
  void Form_Load();
  void Form_QueryUnload(int& cancel, int mode);
  // The base version as the only entry of the list (none without one).
  void LoadBaseVersion();
  void ShowCalStatus();
  void SetTexts();
  void SetStepView();
  void Form_Unload(int& cancel);

  // The version the steps use: the first nine characters of the list's text.
  std::string SelectedVersion() const;
  void SetStepButtons(bool check, bool calculate);

  std::string m_DefaultVer = "-1";
  // The version the last check passed ("" after a check with errors and after a run).
  std::string m_CheckedVersion;
  // The month state the last check read, confirmed where the run writes.
  MonthState m_CheckedMonths;
  bool m_Calculating = false;
};

}  // namespace ca
