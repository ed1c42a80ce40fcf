// frmHSMethodSetup: the choice between the actual-cost and the standard-cost accounting system,
// stored as the option 'CA'/bRLORST. The standard system is refused unless inventory accounting,
// production orders and bills of materials are in use, every inventory is valued at planned price,
// inventory accounting has posted nothing and its two options fit; it also sets those options.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ca {

class frmHSMethodSetup : public ui::Form {
 public:
  frmHSMethodSetup();

  ui::SuiteFrame KITOFrame1{this, "KITOFrame1"};
  ui::ControlArray<ui::SuiteRadio> radMethodSetup{this, "radMethodSetup", 2};
  ui::Label Label1{this, "Label1"};
  ui::Frame Frame1{this, "Frame1"};
  ui::SuiteCommandButton cmdOK{this, "cmdOK"};
  ui::SuiteCommandButton cmdExit{this, "cmdExit"};
  ui::CaptionManager KITOFrmCaption1{this, "KITOFrmCaption1"};

 private:
  void Form_Load();
  void cmdOK_Click();
  void cmdExit_Click();

  // The first refusal of the standard system, shown; false when it may be chosen.
  bool RefuseStandard(const std::string& name);
  // The option and, for the standard system, the two inventory-accounting options, all or none;
  // false (shown) when the option row is missing.
  bool SaveChoice(bool standard);
};

}  // namespace ca
