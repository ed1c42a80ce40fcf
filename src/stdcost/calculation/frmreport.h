// frmReport: the check report. A tree of the check codes the last check run found, grouped by the
// checks of the roll-up and of the monthly calculation and by level; a paged grid of the findings
// of the chosen code in the code's column layout; its reason and solution; printing; and for the
// order-related codes a drill-down into the cost report of the orders found. Reads only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "interfaces/output.h"
#include "platform/com/object.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

// The splitter bar between tree and grid (`VeskResize`): a bar the user presses and drags
// sideways. It reports the press, and each move after the bar has taken its new left.
class SplitBar : public ui::Control {
 public:
  SplitBar(ui::Form* form, std::string name) : ui::Control(form, "VeskResize", std::move(name)) {}
  UI_PROPERTY(long, UpperBound, 0)
  UI_PROPERTY(long, LowerBound, 0)
  UI_PROPERTY(int, ZOrderPosition, 1)
  std::function<void()> OnPress;
  std::function<void()> OnMove;
  // Gestures: a press on the bar, then a drag that leaves it at `left`.
  void Press();
  void DragTo(long left);
  void ScriptSet(const std::string& text) override;
  std::string Describe() const override;
};

class frmReport : public ui::Form {
 public:
  frmReport();
  ~frmReport() override;

  ui::ImageList imgErrPos{this, "imgErrPos"};
  ui::ImageList imgMain{this, "imgMain"};
  ui::Toolbar tlbMain{this, "tlbMain"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::Label lbTitle{this, "lbTitle"};
  ui::SuiteTreeView treErrPos{this, "treErrPos"};
  SplitBar splitBar{this, "splitBar"};
  ui::SuperGrid sgdData{this, "sgdData"};
  ui::Label lbReason{this, "lbReason"};
  ui::SuiteEdit edtReason{this, "edtReason"};
  ui::Label lbSolution{this, "lbSolution"};
  ui::SuiteEdit edtSolution{this, "edtSolution"};
  ui::PageControl pageCtrl{this, "pageCtrl"};

  // The form state the openers and the tests read.
  const std::string& SelectedKey() const { return m_SelectedKey; }
  const std::string& ColumnId() const { return m_ColumnId; }
  long LastRow() const { return m_LastRow; }

  // Closes the window through the portal and hands back what the last unload received.
  void ExitForm(int16_t& Cancel, int16_t& UnloadMode);

  // Which findings of a code a node lists: all of them, or (with both sets in the table) those of
  // the latest check or those kept with the month's stored results.
  enum class FindingSet { Any, LatestCheck, Kept };

  // The detail query of a layout for a check code, of all its findings or of one set.
  static std::string GetDetailSql(const std::string& columnId, const std::string& code);
  static std::string GetDetailSql(const std::string& columnId, const std::string& code, FindingSet set);
  // "0-<object>" for a production order's finding, "1-<object>" for an outsourced order's, tab
  // separated, in the database's order; "" without findings.
  static std::string GetErrorObjectIds(const std::string& code, FindingSet set = FindingSet::Any);

 private:
  void Form_Load();
  void Form_Unload(int& cancel);
  void Form_Resize();
  void treErrPos_NodeClick(ui::Node& node);
  void treErrPos_Expand(ui::Node& node);
  void treErrPos_Collapse(ui::Node& node);
  void treErrPos_LostFocus();
  void pageCtrl_PageReady(const com::ObjectPtr& rows, const com::ObjectPtr& pager);
  void sgdData_EnterCell();
  void sgdData_DblClick();
  void tlbMain_ButtonClick(ui::ToolbarButton& button);
  void CTBCtrl1_ButtonKey(int kind, const std::string& key, const std::string& menuKey);
  void splitBar_Press();
  void splitBar_Move();

  void BuildErrorTree();
  // The check code of a code's node key and the findings the node lists; a key that names no code
  // raises.
  FindingSet CodeOfKey(const std::string& key, std::string& code) const;
  void LoadErrorDetails(const std::string& key);
  void LoadShownTexts();
  // A cell of the detail grid (column 1-based of `columns`) as the login's language shows it.
  std::string ShownCell(long column, long columns, const std::string& value) const;
  void SetGridColumns(const std::string& headings, const std::string& widths);
  void ShowReasonAndSolution(const std::string& key);
  void SetQueryEnabled(bool enabled);
  void SetPortalToolbarTags();
  void PrintReport(const std::string& key);
  void OpenOrderCostReport();

  std::string m_SelectedKey;
  // The tree tells the calculation's two sets of findings apart (both are in the table).
  bool m_TwoSets = false;
  std::string m_ColumnId;
  // Catalogue texts as stored -> as shown in the login's language: the findings' kinds and the
  // account items, which the detail queries return as stored.
  std::map<std::string, std::string> m_ShownTypes, m_ShownAccounts;
  const std::map<std::string, std::string> m_NoTexts;
  long m_LastRow = -1;
  com::ObjectPtr m_Pager;
  std::shared_ptr<iface::PrintService> m_Printer;
  int16_t m_Cancel = 0;
  int16_t m_UnloadMode = 0;
};

}  // namespace ca
