// The action-runner dialog: a before-action describes the choices (style definition) and the
// departments (range definition); the user picks, OK writes the picks back into both definitions
// and runs the after-action with the dialog as its feedback sink (progress text, stop button);
// each department's result is shown afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/xml/dom.h"

namespace ca {

class frmGetOption : public ui::Form {
 public:
  frmGetOption();
  ~frmGetOption() override;

  // `attr`: alternating names and values for the request. True when an after-action run
  // completed while the dialog was open; every failure before showing is reported and answers
  // false.
  bool ShowOption(const std::string& strFuncid, const std::string& actionBefore,
                  const std::string& actionAfter, const std::vector<com::Variant>& attr = {});

  // Feedback of the running action: shows "info", then answers "cancel" 0 while running, 1 once
  // the stop button was pressed.
  void OnAction(com::Variant& param);
  // The late-bound sink handed to the action as "feedback" (BeforeAction, AfterAction, OnAction).
  com::ObjectPtr FeedbackSink() const { return sink_; }

  void InitGrids();
  void SetCaptions();
  void FillOptionGrids();
  void SetBusyState();

  bool Busy() const { return busy_; }
  bool Confirmed() const { return confirmed_; }
  xml::Node StyleDef() const { return styleDef_; }
  xml::Node RangeDef() const { return rangeDef_; }
  const std::string& HintText() const { return hint_; }

  ui::TabControl stTab;
  ui::SuperGrid sgdStyle;
  ui::SuperGrid sgdRange;
  ui::Label lbInfo, lbFeedback, lbTitle;
  ui::CommandButton cmdSelAll, cmdSelNone, cmdRollback, cmdOK, cmdCancel, cmdExport;
  ui::CaptionManager KITOFrmCaptionMgr;

 private:
  void OkClicked();
  void RunChecked();
  void StyleCellChanged();
  void FillOptionList(int row, int col, ui::CellListItems& list);
  void ToggleRange();
  void MarkAllRanges(const std::string& mark);
  void RemoveMustRemove();
  xml::Node ChoiceByName(const std::string& name) const;
  static xml::Node OptionById(const xml::Node& choice, const std::string& id);

  std::shared_ptr<com::Dictionary> request_;
  std::string funcId_, actionAfter_;
  xml::Node styleDef_, rangeDef_;
  std::string hint_;
  bool confirmed_ = false;
  bool busy_ = false;
  int savedPointer_ = 0;
  com::ObjectPtr sink_;
};

// The department name shown for an id; "" when the cost centre is unknown.
std::string CostCenterName(const std::string& deptId);

}  // namespace ca
