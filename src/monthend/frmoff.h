// frmoff: the restore of one month. Its opening reads the closed-month state and the payroll and
// fixed-asset data months, and fixes the month to restore: the last closed month, or the open month
// after it once its data or the calculation marker reached it. Its button shows a confirmation
// page, then restores that month in one transaction. The opener reads `gOpen` after the load.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class frmoff : public ui::Form {
 public:
  frmoff();

  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::MonthEndFlexGrid MSFlexGrid1{this, "MSFlexGrid1"};
  ui::SuiteFrame Frame2{this, "Frame2"};
  ui::Label Label1{this, "Label1"};
  ui::Label Label5{this, "Label5"};
  ui::Line Line1{this, "Line1"};
  ui::Line Line2{this, "Line2"};
  ui::SuiteFrame Frame1{this, "Frame1"};
  ui::Label Label2{this, "Label2"};
  ui::Label Label3{this, "Label3"};
  ui::Label Label4{this, "Label4"};
  ui::SuiteEdit Text1{this, "Text1"};
  ui::SuiteCommandButton Command3{this, "Command3"};
  ui::SuiteCommandButton Command2{this, "Command2"};

  bool gOpen = false;
  int16_t mStep = 0;
  int16_t mStartMonth = 1;
  uint8_t mLastClosedMonth = 0;
  uint8_t mRestoreMonth = 0;

  // A closed month is restored (rather than the open month after the last closed one).
  bool RestoresClosedMonth() const { return mRestoreMonth == mLastClosedMonth; }

  // The suite's text editor on Text1's text: a confirmed edit becomes Text1's text. No control of
  // the form calls it.
  void EditText1();

 private:
  void Form_Load();
  void Command2_Click();
  void Command3_Click();
  void MSFlexGrid1_RowColChange();

  // The opening's steps; false when it stopped with its message.
  bool OpenOn();
  void Refuse(const std::string& text);
  void Restore();
};

}  // namespace ca
