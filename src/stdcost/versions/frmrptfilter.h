// FrmRptFilter: the filter dialog of the structured query. The user picks a parent item with a
// cost bill of materials (typed or through the suite's lookup) and one of its cost versions; OK
// hands both to the structured query window and reloads or opens it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ca {

// The line drawn under a free-item value.
class LineControl : public ui::Label {
 public:
  LineControl(ui::Form* form, std::string name, int index = -1) : ui::Label(form, "Line", std::move(name), index) {}
};

class FrmRptFilter : public ui::Form {
 public:
  FrmRptFilter();
  ~FrmRptFilter() override;

  ui::Label LabelInvCode;
  ui::TextBox TextcInvCode;
  ui::CommandButton CmdDdbh;
  ui::Label LabelVersion;
  ui::ComboBox ComboVersion;
  ui::Label Label1;
  ui::TextBox TextcInvName;
  ui::ControlArray<ui::Label> LabelFree;
  ui::ControlArray<ui::Label> LabelFreeValue;
  ui::ControlArray<LineControl> Line1;
  ui::Label labelpartID;
  ui::CommandButton cmdOk;
  ui::CommandButton cmdCancel;

  void cmdCancel_Click();
  void CmdDdbh_Click();
  bool LookupParentCode(std::string& code);
  void cmdOk_Click();
  void InitVersionList(long partId);
  void ShowFreeItems();
  void SetFreeItemCaptions();
  void TextcInvCode_Validate(bool& cancel);

 private:
  void SetTexts();
  // Shows the chosen item from a row read by column name.
  void ShowChosen(const std::function<com::Variant(const std::string&)>& field);
};

}  // namespace ca
