// The frame of the configured cost-input forms. A form on it opens after its filter (the helper's
// ShowWnd calls Init first), shows one page of the rows of an action's result at a time with the
// page's subtotals in the last fixed row and the grand totals in the grid's total row, tests every
// cell it enters against the lock rules, keeps the current row as a row object, checks (and, as a
// form says, saves) what is typed through actions, prints all pages on request, and runs its
// toolbar by button key. All data passes through actions of the configured components.
//
// The grid mechanics live in ConfiguredGrid, one per grid, so that a form with two grids runs each
// with the same code; what differs between forms is a FramePoints value and a few overrides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formservice/components/pageable.h"
#include "interfaces/windows.h"
#include "platform/com/object.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

// The points of the frame that depend on the form.
struct FramePoints {
  std::string funcId;    // names the configuration node and every action
  std::string lockCode;  // the function lock released when the form unloads
  // The rows carry an access flag ("C.cfuncid"): "r" makes the whole row read-only.
  bool accessFlag = false;
  std::string checkAction = "checkfield";  // the cell check's action
  std::string commitAction = "savedata";   // the row commit's action; "" when rows are not committed
  int printQuestionFlags = 4;              // buttons of the question before printing every page
  bool readOnly = false;                   // every cell locked: the form only lists
  int firstIndex = 1;                      // the index of a page's first row in column 0
  // The text key of the information line; empty: the line shows the filter's period.
  std::string infoKey;
  // What a cell shows of a row's value; none: the value itself.
  std::function<std::string(const std::string& field, const std::string& value)> shown;
};

// One configured grid with its page control and the page control of its grand totals.
class ConfiguredGrid {
 public:
  ConfiguredGrid(ui::GridBody& grid, ui::PageControl& page, ui::PageControl& footer,
                 const FramePoints& points, std::shared_ptr<com::Dictionary>& option);

  ui::GridBody& grid;
  ui::PageControl& page;
  ui::PageControl& footer;
  iface::ColumnSetPtr m_ColSet;
  std::shared_ptr<RowObject> m_CurRow;

  // Binds the result's "body" (required) and "footer" (optional) and shows the current page.
  void Bind(com::Dictionary& result);
  // The current page built again from the bound result.
  void RefreshPage();
  void PageReady(com::ObjectPtr enumerator, com::ObjectPtr pager);
  void FooterReady(com::ObjectPtr enumerator, com::ObjectPtr pager);
  // The lock rules of the cell entered, then the current row object kept or read again.
  void CellEnter();
  // The lock the rules give the current cell (the grid's EditLock is set from it).
  bool CellLocked() const;
  // The column-set item of a grid column (one fixed column: position = grid column).
  iface::ColumnInfoPtr ItemOfColumn(int col) const;
  // The row object of the current row, read when there is none yet.
  RowObject& CurrentRow();
  // The grid printed with its totals as the last line; every page after the user agreed, and the
  // page shown before comes back afterwards, also when printing fails.
  void PrintTable(const std::string& mode, ui::Label& title, ui::Label& info);

 private:
  // m_CurRow none; the first data row selected and focused when there is one.
  void AutoFocus();
  const FramePoints& points_;
  std::shared_ptr<com::Dictionary>& option_;
};

class CostInputForm : public ui::Form {
 public:
  struct Button {
    const char* key;  // "" for a separator
    const char* caption;
  };
  CostInputForm(const std::string& name, FramePoints points, const std::vector<Button>& buttons,
                const std::string& caption);
  ~CostInputForm() override;

  ui::GridBody sgdData;
  ui::PageControl pageCtrl;
  ui::PageControl pageCrlSum;
  ui::Toolbar tlbTool;
  ui::SuiteToolbar CTBCtrl1;
  ui::SuiteLabel lbTitle;
  ui::SuiteLabel lbInfo;
  ui::ImageList ilsTool;
  ui::CaptionManager KITOFrmCaptionMgr;

  // Keeps the filter the opener's filter dialog gave.
  void Init(iface::FilterServicePtr filter);
  // The toolbar command of the button's key, nothing while the grid refuses a pending edit.
  void tlbTool_ButtonClick(ui::ToolbarButton& Button);
  void ExitForm(int16_t& Cancel, int16_t& UnloadMode);

  // State, for tests and the render.
  const FramePoints& Points() const { return points_; }
  iface::FilterServicePtr Filter() const { return m_Filter; }
  std::shared_ptr<com::Dictionary> Option() const { return m_Option; }
  ConfiguredGrid& Data() { return data_; }

 protected:
  // Loading in the frame's order; the hooks are the form's own steps.
  virtual void Form_Load();
  // Before the form's style: the form's column set (frmOmPrcData applies it here).
  virtual void BeforeFormStyle() {}
  // After the title and total labels, before the first load.
  virtual void BeforeFirstLoad() {}
  virtual void AfterLoad() {}
  // The form's column set, with or without the dialog; false when it did not change.
  virtual bool ApplyColumnSet(bool showDialog);
  // Before every "refresh" request (frmOnpceNew chooses its set here).
  virtual void BeforeRefresh() {}
  virtual void CellCheck(std::string& text, int& result, int row, int col);
  virtual void Help();
  // Toolbar keys of the form, tried before the frame's; false when the key is not the form's.
  virtual bool ExtraCommand(const std::string&) { return false; }
  // At unload, after the objects are released and before the function lock goes.
  virtual void BeforeRelease() {}

  // Runs "refresh" and shows its result; false after the error box.
  bool LoadData();
  void RefreshPage() { data_.RefreshPage(); }
  void RunQuery();
  void ChooseColumns();
  // The option-dialog pattern: the dialog of `before`, then `after` on OK; the page again after.
  void RunOptionDialog(const std::string& before, const std::string& after);
  // The frame's error box: the error's text, information icon, the default title.
  static void ShowError(const com::Error& e);
  void SetTitleAndTotalLabels();

  FramePoints points_;
  iface::FilterServicePtr m_Filter;
  std::shared_ptr<com::Dictionary> m_Option;
  ConfiguredGrid data_;

 private:
  void Form_Activate();
  void Form_KeyUp(int& KeyCode, int Shift);
  void Form_Resize();
  void Form_Unload(int& Cancel);
  void RowCommit(int& result);
};

// A late-bound argument for a control the form keeps owning.
com::Variant ControlObject(ui::Control& control);

}  // namespace ca
