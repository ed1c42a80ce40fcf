/*
 * Shows a modal dialog of options for a configured action. ShowOption runs a first action that
 * returns two XML definitions, choices and departments; the load handler lays them out in two
 * grids; OK checks the picks, writes them back as "selected" attributes and runs a second action
 * with the same request dictionary. The flag busy_ ties the parts together: while it is true the
 * dialog refuses to close, and OnAction uses it to tell the running action whether to go on. A
 * finished run leaves the dialog open, so that results can be read or exported and the action run
 * again.
 */
#include "formservice/frmgetoption.h"

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "platform/com/error.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "common/colours.h"

namespace ca {

namespace {

using V = com::Variant;


// Forwards the feedback calls of a running action to the dialog.
class GetOptionFeedback : public com::DispatchObject {
 public:
  // Holds a plain pointer to the form, not a shared one, so that form, request and feedback object
  // do not keep each other alive.
  explicit GetOptionFeedback(frmGetOption* form) : form_(form) {
    Define("BeforeAction", [](com::CallKind, std::vector<V>&) { return V(); });
    Define("AfterAction", [](com::CallKind, std::vector<V>&) { return V(); });
    Define("OnAction", [this](com::CallKind, std::vector<V>& a) {
      if (!a.empty() && form_) form_->OnAction(a[0]);
      return V();
    });
  }
  std::string ClassName() const override { return "frmGetOption"; }
  // Called by the form's destructor: whoever still holds this object after the form is gone can
  // call OnAction, which then does nothing.
  void Detach() { form_ = nullptr; }

 private:
  frmGetOption* form_;
};

void ShowInformation(const std::string& text) { ShowMessage(V(text), 64); }

}  // namespace

// Looks up the name shown in the range grid; no row, Null and an empty value give an empty text.
std::string CostCenterName(const std::string& deptId) {
  auto rs = detail::SuiteConn("frmGetOption")->Execute(
      "SELECT CDEPNAME FROM CAQ_COSTCENTER WHERE CDEPTID = N'" + SqlEscape(deptId) + "'");
  if (rs->Eof()) return "";
  V name = rs->GetField(0L).Value();
  return name.IsNull() || name.IsEmpty() ? "" : name.ToString();
}

frmGetOption::frmGetOption()
    : ui::Form("frmGetOption"),
      stTab(this, "stTab"),
      sgdStyle(this, "sgdStyle"),
      sgdRange(this, "sgdRange"),
      lbInfo(this, "lbInfo"),
      lbFeedback(this, "lbFeedback"),
      lbTitle(this, "lbTitle"),
      cmdSelAll(this, "cmdSelAll"),
      cmdSelNone(this, "cmdSelNone"),
      cmdRollback(this, "cmdRollback"),
      cmdOK(this, "cmdOK"),
      cmdCancel(this, "cmdCancel"),
      cmdExport(this, "cmdExport"),
      KITOFrmCaptionMgr(this, "KITOFrmCaptionMgr") {
  sink_ = std::make_shared<GetOptionFeedback>(this);
  SetBorderStyle(3);
  SetKeyPreview(true);
  // The design's 9285 x 6885 twips are the inside; the border and the title bar come on top.
  SetWidth(9285 + 120);
  SetHeight(6885 + 450);
  lbTitle.SetVisible(false);
  // The design's geometry (twips): the tabs above, each holding its grid (the range's tab also
  // its two marking buttons, the hidden tab the hint); the progress text and the buttons below.
  stTab.SetTabs(3);
  stTab.Move(120, 120, 9045, 5460);
  sgdStyle.SetContainer(&stTab, 0);
  sgdStyle.Move(120, 420, 8805, 4920);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&sgdRange, &cmdSelAll, &cmdSelNone})
    c->SetContainer(&stTab, 1);
  sgdRange.Move(120, 420, 8805, 4440);
  cmdSelAll.Move(120, 4950, 1200, 375);
  cmdSelNone.Move(1440, 4950, 1200, 375);
  lbInfo.SetContainer(&stTab, 2);
  lbInfo.Move(120, 420, 8805, 1200);
  lbFeedback.Move(120, 5730, 9045, 255);
  cmdExport.Move(120, 6300, 1200, 375);
  cmdRollback.Move(5400, 6300, 1200, 375);
  cmdOK.Move(6720, 6300, 1200, 375);
  cmdCancel.Move(8040, 6300, 1200, 375);

  OnLoad = [this] {
    SetFormFont(*this);
    InitGrids();
    SetCaptions();
    // Tab pictures are cosmetic: without the picture component the captions stay as text.
    try {
      SetTabPictures(*this);
    } catch (const com::Error&) {
    }
    busy_ = false;
    SetBusyState();
    stTab.SetTabVisible(2, false);
    SetFormStyle(*this);
    FillOptionGrids();
  };
  OnQueryUnload = [this](int& cancel, int) {
    // A nonzero cancel keeps the form open while the action can still call back into it.
    if (busy_) cancel = 1;
  };
  OnUnload = [this](int& cancel) {
    if (cancel) return;
    // Works on styleDef_, so it runs before the definitions are dropped.
    RemoveMustRemove();
    styleDef_ = xml::Node();
    rangeDef_ = xml::Node();
    request_.reset();
  };
  sgdStyle.OnRowColChange = [this] { StyleCellChanged(); };
  sgdStyle.OnCellEnter = [this] { StyleCellChanged(); };
  sgdStyle.OnCellDropDown = [this](int row, int col, ui::CellListItems& list) {
    FillOptionList(row, col, list);
  };
  sgdRange.OnDblClick = [this] { ToggleRange(); };
  cmdSelAll.OnClick = [this] { MarkAllRanges("Y"); };
  cmdSelNone.OnClick = [this] { MarkAllRanges(""); };
  cmdOK.OnClick = [this] { OkClicked(); };
  cmdRollback.OnClick = [this] {
    // Stops nothing by itself: the click arrives while OnAction handles events, and OnAction then
    // reports cancel = 1 to the action.
    busy_ = false;
    SetBusyState();
  };
  cmdCancel.OnClick = [this] { Unload(); };
  cmdExport.OnClick = [this] {
    try {
      lbTitle.SetCaption(GetText("Norv.HR.CM.HRQuery.clsquerymanager.00024"));
      clsCAHelper::PrintProc("output", lbTitle, sgdRange, {com::Nothing()});
    } catch (const com::Error& e) {
      ShowInformation(e.Description());
    }
  };
}

frmGetOption::~frmGetOption() {
  if (auto s = std::dynamic_pointer_cast<GetOptionFeedback>(sink_)) s->Detach();
}

// Returns once the modal dialog is closed: true when at least one run has finished, even if the
// user then leaves with Cancel. A com::Error from the first action or from missing definitions is
// shown as a message and gives false.
bool frmGetOption::ShowOption(const std::string& strFuncid, const std::string& actionBefore,
                              const std::string& actionAfter,
                              const std::vector<com::Variant>& attr) {
  try {
    // A new dictionary for each call. Names and values alternate in attr, so {"a", 1, "b"} sets
    // only "a". RunChecked passes the same dictionary on, so the second action gets these pairs as
    // well.
    request_ = com::NewDictionary();
    // A trailing name without a value is left out.
    for (size_t i = 0; i + 1 < attr.size(); i += 2)
      request_->Set(V(text::Trim(attr[i].ToString())), attr[i + 1]);
    confirmed_ = false;
    auto result = CurrentCAHelper("frmGetOption").ExecuteAction(strFuncid, actionBefore, request_);
    if (!result) com::Raise(5, "Invalid procedure call or argument", "frmGetOption");
    styleDef_ = xml::FromVariant(result->Get(V("styledef")));
    rangeDef_ = xml::FromVariant(result->Get(V("rangedef")));
    if (!styleDef_ || !rangeDef_) com::Raise(5, "Invalid procedure call or argument", "frmGetOption");
    hint_.clear();
    // The heading is followed by a blank line and one line for each child: "A" with children "B"
    // and "C" gives "A\n\nB\nC".
    if (xml::Node hint = styleDef_.SelectSingleNode("hint")) {
      hint_ = hint.GetAttribute("desc") + "\n";
      for (const auto& line : hint.ChildElements()) hint_ += "\n" + line.GetAttribute("desc");
    }
    funcId_ = strFuncid;
    actionAfter_ = actionAfter;
    CenterForm(*this);
    Show(ui::kModal);
  } catch (const com::Error& e) {
    ShowInformation(e.Description());
    return false;
  }
  return confirmed_;
}

void frmGetOption::InitGrids() {
  SetIcon("1");
  sgdStyle.SetCols(5);
  sgdStyle.SetRows(1);
  sgdStyle.SetFixedRows(1);
  // Width 0 hides a column: here the choice's name (1) and the option's id (4), leaving the
  // caption (2) and the chosen text (3) in view.
  const long styleWidths[] = {0, 0, 2000, 2000, 0};
  for (int c = 0; c < 5; ++c) sgdStyle.SetColWidth(c, styleWidths[c]);
  sgdRange.SetCols(5);
  sgdRange.SetRows(1);
  sgdRange.SetFixedRows(1);
  // No typing here: marks change by double-click and by the two marking buttons.
  sgdRange.SetEditLock(true);
  // Column 4, the result, stays hidden until a run returns a range definition.
  const long rangeWidths[] = {0, 600, 1200, 1200, 0};
  for (int c = 0; c < 5; ++c) {
    sgdRange.SetColWidth(c, rangeWidths[c]);
    if (c > 0) sgdRange.SetColAlignment(c, 1);  // flexAlignLeftCenter
  }
  for (ui::SuperGrid* g : {&sgdStyle, &sgdRange}) {
    for (int c = 0; c < 5; ++c) {
      // Cell alignment applies to the current cell, so row and column are set before it.
      g->SetRow(0);
      g->SetCol(c);
      g->SetCellAlignment(4);  // flexAlignCenterCenter
    }
  }
}

void frmGetOption::SetCaptions() {
  std::string caption = GetText("Norv.AA.Portal.CInfoCenter.picCaption.cmdSelect.Caption");
  KITOFrmCaptionMgr.SetCaption(caption);
  SetCaption(caption);
  stTab.SetTabCaption(0, GetText("Norv.OA.Education.TypeSetting"));
  stTab.SetTabCaption(1, GetText("Norv.BPM.DSS.NorvGDP.DimMemberDefine",
                                 GetText("Norv.CW.APAR.ARAPMain.FrmYSSKFX1.Frame1.ChkRange1.Caption")));
  stTab.SetTabCaption(2, GetText("Norv.CW.GL.Code.frmKmBCSet.fraReference.Caption"));
  cmdCancel.SetCaption(GetText("Norv.AA.Portal.frmNoter.cmdExit.Caption"));
  cmdRollback.SetCaption(GetText("String.Norv.AA.Admin.9820"));
  cmdOK.SetCaption(GetText("Norv.CRM.ReportUI.frmOpptInsDec.framOppt_0.Frame5.chkStatus_0.Caption"));
  cmdSelAll.SetCaption(GetText("TAVMOR.Norv.EX.TOOPTIP.SELECTALL"));
  cmdSelNone.SetCaption(GetText("Norv.CW.APAR.ARAPMain.frmDigset.Toolbar1.Button3_3.Caption"));
  cmdExport.SetCaption(GetText("String.Norv.AA.Admin.9831"));
  sgdStyle.SetTextMatrix(0, 1, GetText("Norv.AA.EAI.XML.Operation.tStyle.0042"));
  sgdStyle.SetTextMatrix(0, 2, GetText("Norv.AA.Portal.CInfoCenter.picCaption.cmdSelect.Caption"));
  sgdStyle.SetTextMatrix(0, 3, GetText("Norv.ca.tekvar.NorvCostProject.pelkor.00069"));
  sgdStyle.SetTextMatrix(0, 4, "ID");
  sgdRange.SetTextMatrix(0, 1, GetText("String.Norv.AA.Admin.12381"));
  sgdRange.SetTextMatrix(0, 2, GetText("Norv.AA.EAI.XML.RsXml.MaterialXmlRs.0001"));
  sgdRange.SetTextMatrix(0, 3, GetText("Norv.Ca.Sql.data861_ca.00005"));
  sgdRange.SetTextMatrix(0, 4, GetText("Norv.HR.CM.HRQuery.clsquerymanager.00024"));
}

void frmGetOption::FillOptionGrids() {
  try {
    lbInfo.SetCaption(hint_);
    if (!styleDef_ || !rangeDef_) return;
    auto choices = styleDef_.SelectNodes("choice");
    sgdStyle.SetRows(static_cast<int>(choices.size()) + 1);
    bool anyUsed = false;
    for (size_t i = 0; i < choices.size(); ++i) {
      int row = static_cast<int>(i) + 1;
      const xml::Node& choice = choices[i];
      sgdStyle.SetTextMatrix(row, 1, choice.GetAttribute("name"));
      sgdStyle.SetTextMatrix(row, 2, GetText(choice.GetAttribute("caption")));
      // The option marked as selected is shown, else the first child. A choice without children
      // keeps an empty text, which RunChecked refuses.
      xml::Node shown = choice.SelectSingleNode("option[@selected='1']");
      if (!shown) {
        auto children = choice.ChildElements();
        if (!children.empty()) shown = children.front();
      }
      if (shown) {
        sgdStyle.SetTextMatrix(row, 3, GetText(shown.GetAttribute("value")));
        sgdStyle.SetTextMatrix(row, 4, shown.GetAttribute("id"));
      }
      // Unused choices are hidden by row height 0, not left out, so RunChecked still checks them
      // and writes them back.
      if (choice.GetAttribute("isused") == "0") sgdStyle.SetRowHeight(row, 0);
      else anyUsed = true;
    }
    sgdStyle.SetColProperty(3, 40, 4, 1, 0);
    stTab.SetTabVisible(0, anyUsed);

    auto depts = rangeDef_.ChildElements();
    sgdRange.SetRows(static_cast<int>(depts.size()) + 1);
    for (size_t i = 0; i < depts.size(); ++i) {
      int row = static_cast<int>(i) + 1;
      sgdRange.SetTextMatrix(row, 1, depts[i].GetAttribute("selected") == "1" ? "Y" : "");
      sgdRange.SetTextMatrix(row, 2, depts[i].GetAttribute("id"));
      // Each row runs its own query, so the load time grows with the number of departments.
      sgdRange.SetTextMatrix(row, 3, CostCenterName(depts[i].GetAttribute("id")));
    }
    stTab.SetTabVisible(1, !depts.empty());
    // The tab in front is one that shows: the departments' when no choice is used.
    if (!stTab.TabVisible(stTab.Tab()) && stTab.TabVisible(1)) stTab.SetTab(1);
  } catch (const com::Error& e) {
    ShowInformation(e.Description());
  }
}

// Derives the controls' state from busy_ alone, so callers set busy_ first.
void frmGetOption::SetBusyState() {
  cmdRollback.SetVisible(busy_);
  lbFeedback.SetVisible(busy_);
  cmdCancel.SetEnabled(!busy_);
  cmdExport.SetEnabled(!busy_);
  cmdOK.SetEnabled(!busy_);
  stTab.SetEnabled(!busy_);
}

void frmGetOption::StyleCellChanged() {
  // Editing is open only in column 3 of the data rows.
  sgdStyle.SetEditLock(!(sgdStyle.Row() >= sgdStyle.FixedRows() && sgdStyle.Col() == 3));
}

// RunChecked sets attributes through the returned node and counts on finding them in styleDef_
// afterwards, so this has to be a handle into the definition. An unknown name gives an empty node.
xml::Node frmGetOption::ChoiceByName(const std::string& name) const {
  if (!styleDef_) return xml::Node();
  for (const auto& c : styleDef_.SelectNodes("choice"))
    if (c.GetAttribute("name") == name) return c;
  return xml::Node();
}

xml::Node frmGetOption::OptionById(const xml::Node& choice, const std::string& id) {
  if (!choice) return xml::Node();
  for (const auto& o : choice.ChildElements())
    if (o.GetAttribute("id") == id) return o;
  return xml::Node();
}

void frmGetOption::FillOptionList(int row, int col, ui::CellListItems& list) {
  list.Clear();
  if (col != 3 || row < sgdStyle.FixedRows()) return;
  xml::Node choice = ChoiceByName(sgdStyle.TextMatrix(row, 1));
  if (!choice) return;
  // The list offers translated texts, not ids; this is why RunChecked finds the chosen option by
  // its text.
  for (const auto& o : choice.ChildElements())
    if (o.GetAttribute("isused") != "0") list.AddItem(GetText(o.GetAttribute("value")));
}

void frmGetOption::ToggleRange() {
  int row = sgdRange.Row();
  if (row < sgdRange.FixedRows() || row >= sgdRange.Rows()) return;
  sgdRange.SetTextMatrix(row, 1, sgdRange.TextMatrix(row, 1) == "Y" ? "" : "Y");
}

void frmGetOption::MarkAllRanges(const std::string& mark) {
  for (int row = sgdRange.FixedRows(); row < sgdRange.Rows(); ++row)
    sgdRange.SetTextMatrix(row, 1, mark);
}

void frmGetOption::OkClicked() {
  try {
    RunChecked();
  } catch (const com::Error& e) {
    // Also reached from a failed check, where busy_ is still false. savedPointer_ holds a value by
    // then, as RunChecked stores it first.
    busy_ = false;
    SetBusyState();
    ui::Screen().SetMousePointer(savedPointer_);
    ShowInformation(e.Description());
  }
}

void frmGetOption::RunChecked() {
  savedPointer_ = ui::Screen().MousePointer();
  int last = sgdStyle.Rows() - 1;
  // Leaves the cell being edited and ends the edit, so that the checks below read the text the
  // user has just entered.
  sgdStyle.SetRow(last);
  sgdStyle.SetCol(sgdStyle.Cols() - 1);
  sgdStyle.EndEdit();

  for (int row = 1; row < sgdStyle.Rows(); ++row) {
    // An empty text means that no option is chosen; the first such row stops the run and its tab
    // comes to the front.
    if (!sgdStyle.TextMatrix(row, 3).empty()) continue;
    stTab.SetTab(0);
    xml::Node choice = ChoiceByName(sgdStyle.TextMatrix(row, 1));
    // The choice is named as its row shows it: by the text of its caption key.
    com::Raise(8888, GetText("Norv.AA.ARCHIVE.COMMON.mustselect",
                             choice ? GetText(choice.GetAttribute("caption")) : std::string()),
               "frmGetOption");
  }

  // A conflict rule names a choice and an option, and its children name options that may not go
  // with it. Rule (a, 1) with child (b, 2) stops the run when row a shows the text of option 1 and
  // row b that of option 2; the child's msginfo gives the message.
  auto conflicts = styleDef_.SelectNodes("conflict");
  if (!conflicts.empty()) {
    // The chosen text of a choice is compared with the translated value of the rule's option.
    auto chosen = [this](const std::string& choiceName, const std::string& optionId,
                         const std::string& text) {
      xml::Node option = OptionById(ChoiceByName(choiceName), optionId);
      return option && GetText(option.GetAttribute("value")) == text;
    };
    for (int i = 1; i < sgdStyle.Rows(); ++i) {
      std::string n = sgdStyle.TextMatrix(i, 1);
      for (const auto& rule : conflicts) {
        if (rule.GetAttribute("name") != n) continue;
        if (!chosen(n, rule.GetAttribute("optionid"), sgdStyle.TextMatrix(i, 3))) continue;
        for (int k = 1; k < sgdStyle.Rows(); ++k) {
          if (k == i) continue;
          std::string m = sgdStyle.TextMatrix(k, 1);
          for (const auto& other : rule.ChildElements()) {
            if (other.GetAttribute("name") != m) continue;
            if (chosen(m, other.GetAttribute("optionid"), sgdStyle.TextMatrix(k, 3)))
              com::Raise(8888, GetText(other.GetAttribute("msginfo")), "frmGetOption");
          }
        }
      }
    }
  }

  // The checks are done and the definitions are still unchanged. From here on an error leaves the
  // hourglass and the busy state set, and OkClicked takes them back.
  ui::Screen().SetMousePointer(ui::kPointerHourglass);
  busy_ = true;
  SetBusyState();
  // Lets the window repaint with the rollback button before the action runs.
  ui::DoEvents();

  for (int row = 1; row < sgdStyle.Rows(); ++row) {
    xml::Node choice = ChoiceByName(sgdStyle.TextMatrix(row, 1));
    if (!choice) continue;
    // Options whose text equals the cell's get "1", the others "0". Column 4 is not used, since it
    // keeps the id filled in at load and does not follow a new pick.
    std::string text = sgdStyle.TextMatrix(row, 3);
    for (auto& o : choice.ChildElements())
      o.SetAttribute("selected", GetText(o.GetAttribute("value")) == text ? "1" : "0");
  }
  // Finds only "dept" elements, while the grid lists every child element; rows of other elements
  // are skipped below.
  auto deptById = [](const xml::Node& range, const std::string& id) {
    for (const auto& d : range.SelectNodes("dept"))
      if (d.GetAttribute("id") == id) return d;
    return xml::Node();
  };
  for (int row = 1; row < sgdRange.Rows(); ++row) {
    xml::Node dept = deptById(rangeDef_, sgdRange.TextMatrix(row, 2));
    if (!dept) continue;
    dept.SetAttribute("selected", sgdRange.TextMatrix(row, 1) == "Y" ? "1" : "0");
    // Clears the result of an earlier run, so that it is not taken for this run's.
    dept.SetAttribute("result", "");
  }

  request_->Set(V("styledef"), xml::ToVariant(styleDef_));
  request_->Set(V("rangedef"), xml::ToVariant(rangeDef_));
  request_->Set(V("feedback"), V(sink_));
  auto result = CurrentCAHelper("frmGetOption").ExecuteAction(funcId_, actionAfter_, request_);

  if (result && result->Exists(V("rangedef"))) {
    // The returned definition replaces the old one. Its departments are matched to the rows by id,
    // so their order does not matter.
    rangeDef_ = xml::FromVariant(result->Get(V("rangedef")));
    for (int row = 1; row < sgdRange.Rows(); ++row) {
      if (sgdRange.TextMatrix(row, 1) != "Y") {
        sgdRange.SetTextMatrix(row, 4, "");
        continue;
      }
      xml::Node dept = rangeDef_ ? deptById(rangeDef_, sgdRange.TextMatrix(row, 2)) : xml::Node();
      // The result is a text key: a marked row shows its translation, and an empty key gives an
      // empty cell.
      std::string key = dept ? dept.GetAttribute("result") : "";
      sgdRange.SetTextMatrix(row, 4, key.empty() ? "" : GetText(key));
      sgdRange.SetRow(row);
      sgdRange.SetCol(4);
      sgdRange.SetCellForeColor(kRed);
    }
    // Opens the result column; it goes back to 0 when a later run returns no range definition.
    sgdRange.SetColWidth(4, 7000);
    stTab.SetTabVisible(1, true);
  } else {
    sgdRange.SetColWidth(4, 0);
  }

  // Reached only when the action raised no error; ShowOption returns this value once the dialog is
  // closed.
  confirmed_ = true;
  busy_ = false;
  SetBusyState();
  ui::Screen().SetMousePointer(savedPointer_);
  std::string done = GetText("Norv.MR.KITOO.06302");
  V info = result ? result->Get(V("ShowMessageInfo")) : V();
  if (result && result->Exists(V("ShowMessageInfo")))
    ShowInformation(info.ToString() + "\n\n" + done);
  else
    ShowInformation(done);
}

void frmGetOption::OnAction(com::Variant& param) {
  auto dict = param.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(param.Obj()) : nullptr;
  if (!dict) com::Raise(424, "Object required", "frmGetOption");
  V info = dict->Get(V("info"));
  lbFeedback.SetCaption(info.IsNull() || info.IsEmpty() ? "" : info.ToString());
  // Handles a waiting click on the rollback button before busy_ is read on the next line: after
  // such a click cancel is 1, otherwise 0.
  ui::DoEvents();
  dict->Set(V("cancel"), V(busy_ ? 0 : 1));
}

// Drops the children marked with mustremove "1" as the dialog unloads; only direct children of the
// definition are looked at.
void frmGetOption::RemoveMustRemove() {
  if (!styleDef_) return;
  for (const auto& child : styleDef_.ChildElements())
    if (child.GetAttribute("mustremove") == "1") styleDef_.RemoveChild(child);
}

}  // namespace ca
