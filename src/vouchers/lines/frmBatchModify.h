// The batch dialogs of the voucher line form: one summary for the pending lines of a kind
// (frmBatchModify) and one voucher type for the pending lines of a period (frmBatchModifyType).
// Both add their choice to the caller's `result` dictionary only on a successful OK.
#pragma once

#include <string>

#include "platform/com/variant.h"
#include "platform/ui/ui.h"

namespace ca {

class frmBatchModify : public ui::Form {
 public:
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::Label Label1{this, "Label1"};
  ui::SuiteComboBox Combo1{this, "Combo1"};
  ui::Label Label2{this, "Label2"};
  ui::SuiteEdit Edit1{this, "Edit1"};
  ui::SuiteCommandButton BtnOK{this, "BtnOK"};
  ui::SuiteCommandButton BtnCancel{this, "BtnCancel"};

  com::Variant result;  // a dictionary: "ctype" and "comments" after OK
  long iPeriod = 0;     // the period whose pending kinds are listed

  frmBatchModify();
  void Form_Load();
  // The kinds that have pending lines in the period.
  void FillKindCombo();
  void BtnOK_Click();
  void BtnCancel_Click();
};

class frmBatchModifyType : public ui::Form {
 public:
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::Label Label1{this, "Label1"};
  ui::SuiteComboBox ComboType{this, "ComboType"};
  ui::SuiteCommandButton BtnOK{this, "BtnOK"};
  ui::SuiteCommandButton BtnCancel{this, "BtnCancel"};

  com::Variant result;  // a dictionary: "cZWVouchType" after OK with a type chosen

  frmBatchModifyType();
  void Form_Load();
  void BtnOK_Click();
  void BtnCancel_Click();
};

}  // namespace ca
