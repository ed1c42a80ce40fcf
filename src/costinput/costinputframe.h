// The frame of the configured cost-input forms. A form on it opens after its filter (the helper's
// ShowWnd calls Init first), shows one page of the rows of an action's result at a time with the
// page's subtotals in the last fixed row and the grand totals in the grid's total row, tests every
// cell it enters against the lock rules, keeps the current row as a row object, checks (and, as a
// form says, saves) what is typed through actions, prints all pages on request, and runs its
// toolbar by button key. All data passes through actions of the configured components.
//
// The grid mechanics live in ConfiguredGrid, one per grid, so that a form with two grids runs each
// with the same code; what differs between forms is a FramePoints value and a few overrides.
// ListDetailForm is the frame with a list of cost objects above the editable grid: choosing a
// cost object fills the grid below with its rows.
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
  // An empty row after each page's rows, for typing a new one.
  bool trailingRow = true;
  // A page of at most one row leaves the current cell at row 0, column 0.
  bool homeOnSingleRow = false;
  // The names of the editable grid's page control and of its grand totals' page control.
  std::string pageName = "pageCtrl";
  std::string footerName = "pageCrlSum";
};

// One configured grid with its page control and the page control of its grand totals (none for a
// list without totals).
class ConfiguredGrid {
 public:
  ConfiguredGrid(ui::SuperGrid& grid, ui::PageControl& page, ui::PageControl* footer,
                 const FramePoints& points, std::shared_ptr<com::Dictionary>& option);

  ui::SuperGrid& grid;
  ui::PageControl& page;
  ui::PageControl* footer;
  iface::ColumnSetPtr m_ColSet;
  std::shared_ptr<RowObject> m_CurRow;

  // A grid other than the frame's editable one: a list (every cell locked) with one fixed row,
  // no totals and no empty row below.
  void MakeList();
  bool listOnly = false;
  bool totals = true;
  bool trailingRow;
  bool homeOnSingleRow;
  // Asked before another row is read: false keeps the row object (an edit elsewhere cannot end).
  // None: the grid's own pending edit decides.
  std::function<bool()> mayLeaveRow;
  // A lock of every cell of the grid that another grid's current row decides.
  std::function<bool()> rowLocked;
  // After the row object of a newly entered row was read.
  std::function<void()> onRowRead;
  // After a page without rows was written.
  std::function<void()> onEmptyPage;
  // The type ("co", "mat") the column formats that make a cell editable carry; "" for any.
  std::string formatType;
  // A lock of the field's cell the form adds to the frame's rules.
  std::function<bool(const std::string& field)> cellLocked;
  // The page control of the grand totals.
  void UseFooter(ui::PageControl& control);

  // Binds the result's "body" (required) and "footer" (optional) and shows the current page.
  void Bind(com::Dictionary& result);
  // No rows: nothing bound, the data rows gone, both total lines blank, no row object.
  void Clear();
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
  // Rows of data on the page (an added row included, the trailing empty row not).
  bool HasDataRows() const;
  // The grid printed with its totals as the last line; every page after the user agreed, and the
  // page shown before comes back afterwards, also when printing fails. Without rows of data it
  // prints nothing and says so.
  void PrintTable(const std::string& mode, ui::Label& title, ui::Label& info);

 private:
  // m_CurRow none; the first data row selected and focused when there is one.
  void AutoFocus();
  const FramePoints& points_;
  std::shared_ptr<com::Dictionary>& option_;
};

class CostInputForm : public ui::Form {
 public:
  // A toolbar button by its key ("" for a separator); its caption is the toolbar's text of that key.
  struct Button {
    const char* key;
  };
  // `captionKey`: the text key of the window's caption.
  CostInputForm(const std::string& name, FramePoints points, const std::vector<Button>& buttons,
                const char* captionKey);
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
  // The find dialog over the active grid; without rows of data, says so.
  void Locate();
  // The help topic with the active control focused first (a failure to focus is ignored).
  void HelpOfActiveControl();
  // Toolbar keys of the form, tried before the frame's; false when the key is not the form's.
  virtual bool ExtraCommand(const std::string&) { return false; }
  // At unload, after the objects are released and before the function lock goes.
  virtual void BeforeRelease() {}

  // Runs "refresh" and shows its result; false after the error box.
  virtual bool LoadData();
  // The grid "refresh", "locate" and the column set act on.
  virtual ConfiguredGrid& ActiveGrid() { return data_; }
  void RefreshPage() { ActiveGrid().RefreshPage(); }
  void RunQuery();
  virtual void ChooseColumns();
  virtual void RowCommit(int& result, int row);
  virtual void Form_Resize();
  // The option-dialog pattern: the dialog of `before`, then `after` on OK (with the filter and
  // the further name/value pairs); the page again after.
  void RunOptionDialog(const std::string& before, const std::string& after,
                       const std::vector<com::Variant>& more = {}, ConfiguredGrid* shown = nullptr);
  // The frame's error box: the error's text, information icon, the default title.
  static void ShowError(const com::Error& e);
  // The outsourced forms list the period's outsourced cost objects, which a new month has only once
  // CA0115 refreshed them: without any for the current costing period, says so.
  void TellWhenNoOutsourcedCostObjects();
  // The same for an error of a cell's edit: a refused number names the row and the field (none
  // when `col` is below 0).
  static void ShowCellError(const com::Error& e, const ConfiguredGrid& side, int row, int col);
  static std::string RowNumberText(const ConfiguredGrid& side, int row);
  // Row `row` of `side` refused by `e`, at its save or at a cell's save or check (`col`, or -1).
  // A refusal of what was typed keeps the row for a correction (a number named with its row and
  // column): 1. One the row can never pass as it stands (the month closed, the database refused the
  // write) drops what was typed in it and shows the stored rows and totals again, naming the row and
  // the reason: 0. The result is the one the grid's row commit takes.
  int RefuseRow(ConfiguredGrid& side, const com::Error& e, int row, int col);
  // A row's save refused: RefuseRow, a refused number at the column of the field the save named.
  int RowSaveRefused(ConfiguredGrid& side, const com::Error& e, int row);
  void SetTitleAndTotalLabels();

  FramePoints points_;
  iface::FilterServicePtr m_Filter;
  std::shared_ptr<com::Dictionary> m_Option;
  ConfiguredGrid data_;

 private:
  void Form_Activate();
  void Form_KeyUp(int& KeyCode, int Shift);
  // Asks before a row typed and not stored yet is dropped; true when the form may close.
  bool ConfirmClose();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Form_Unload(int& Cancel);
};

// The splitter between two panes: the user drags it up or down.
class PaneSplitter : public ui::Control {
 public:
  PaneSplitter(ui::Form* form, std::string name) : ui::Control(form, "VeskResize", std::move(name)) {}
  UI_PROPERTY(long, Style, 0)
  UI_PROPERTY(long, MinTop, 0)
  UI_PROPERTY(long, MaxTop, 0)
  UI_PROPERTY(int, ZOrderPosition, 1)  // 0: in front of the panes
  void SetZOrderFront() { SetZOrderPosition(0); }
  std::function<void()> OnDragStart;
  std::function<void()> OnDragEnd;
  // Gesture: a drag that leaves the bar at `top`.
  void DragTo(long top);
  void ScriptSet(const std::string& text) override;
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
};

// The frame with the cost objects listed above the editable grid. The list is paged by its own
// control and its rows come from the action `listAction`; the row chosen in it is the "vo" of
// every request, and choosing one runs `detailAction` for its rows below. The side whose page
// control is visible (the grid last focused) is the one "refresh", "locate" and "colset" act on.
class ListDetailForm : public CostInputForm {
 public:
  ListDetailForm(const std::string& name, FramePoints points, const std::vector<Button>& buttons,
                 const char* captionKey, const std::string& listAction, const std::string& detailAction,
                 const char* listKind = "SuperGrid");
  ~ListDetailForm() override;

  // A list the user only reads shows as the suite's SuperGrid; its row events stay unused.
  ui::GridBody sgdCO;
  ui::PageControl PageCO;
  PaneSplitter splitBar;

  ConfiguredGrid& List() { return list_; }
  // The chosen cost object, none while no row of the list is chosen.
  std::shared_ptr<RowObject> Chosen() const { return list_.m_CurRow; }
  bool ListActive() const { return PageCO.Visible(); }

  // The column sets of both sides (the dialog for `list` or the rows when `showDialog`), each
  // side laid out; false when the dialog was cancelled.
  bool SetColumns(bool showDialog, bool list);
  // The list from `listAction`; false after the error box.
  bool RefreshCostObjects() { return LoadData(); }
  // The chosen cost object's rows from `detailAction`; false without one, or after the error box.
  bool RefreshMaterials();
  // Rows may not be added or deleted: a closed period, or a login before the costing period.
  bool ReadOnlyPeriod() const;
  // Says so, naming the closed month.
  void TellReadOnlyPeriod() const;
  // A new row below the chosen cost object's rows, its item code to be typed; one at a time.
  // Without a chosen cost object, says so.
  void AddMaterialRow();
  // The current row through the action "delete"; the page again unless the action aborted (the
  // row had gone). Without a current row, or when it had gone, says so.
  void DeleteMaterialRow();

 protected:
  // The column-set keys of the list and the rows.
  virtual int ListColumnSet() const = 0;
  virtual int DetailColumnSet() const = 0;
  void BeforeFormStyle() override;
  void BeforeFirstLoad() override;
  bool LoadData() override;
  ConfiguredGrid& ActiveGrid() override { return ListActive() ? list_ : data_; }
  void ChooseColumns() override;
  void Form_Resize() override;
  void BeforeRelease() override;
  // The request of every action on the chosen cost object: "vo" and the further pairs.
  std::shared_ptr<com::Dictionary> RunOnChosen(const std::string& action, const std::vector<com::Variant>& more = {});
  // The check of a cell of `side`: the typed text into its row object, `action` with the row
  // object as `rowKey` (none: only as "vo"), the pairs and "fld", the row shown again with what
  // the action set, the totals of `summed` moved.
  void CheckRowCell(ConfiguredGrid& side, const std::string& action, const char* rowKey,
                    std::vector<com::Variant> pairs, std::string& text, int& result, int row, int col,
                    const std::vector<std::string>& summed);
  // The commit of a row of `side` through `action` (the row object as `rowKey`), the row shown
  // again.
  void CommitRow(ConfiguredGrid& side, const std::string& action, const char* rowKey,
                 std::vector<com::Variant> pairs, int& result, int row);
  // The material rows' item reference (the chosen item's part id goes to `partField_`), the
  // rework mark's list and an abandoned row.
  void MaterialCellRefer(std::string& text, int row, int col);
  void ReworkMarkList(int row, int col, ui::CellListItems& list);
  void MaterialRowReset();
  std::string partField_ = "B.ipartid";
  // After a side's columns were laid out.
  virtual void AfterColumns(bool /*list*/) {}
  // The list is typed into: laid out by its column formats like the rows.
  bool editableList_ = false;

  ConfiguredGrid list_;
  std::string listAction_, detailAction_;

 private:
  void ShowSide(bool list);
};

// A late-bound argument for a control the form keeps owning.
com::Variant ControlObject(ui::Control& control);

}  // namespace ca
