// frmKMSet: the ledger accounts the carry-forward vouchers post to. Tab 0 keeps the account of
// every expense item of one cost centre (pl_CO_CA_CostCDCode), tabs 1 and 4 the accounts of every
// inventory class and type (pl_CO_InvCCode, stored under the tab number); tabs 2 and 3 stay hidden.
//
// The shell (load, modes, toolbar and keys, printing, row deletion, layout, closing) is in
// frmkmset.cpp, the column sets and fills of the class tabs in frmkmset_columns.cpp, tab 0 in
// frmkmset_costcd.cpp, the checks and saving of the class tabs in frmkmset_invclass.cpp.
//
// The edit lock "CA018102" is held exactly while the window is in add or edit mode (and around a
// deletion made in browse mode); the function lock "CA018101" from the opener until the unload.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/output.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

// Modes of the window.
inline constexpr long kKmBrowse = 9, kKmAdd = 1, kKmEdit = 3;

// One column of an inventory-class set: its field (an entry of m_ColumnKeys), the key of its
// caption (none: the field is the caption) and width.
struct KmColumn {
  const char* field;
  const char* caption;
  long width;
};

// The text of the type column in the login's language: production or outsourced. The grid shows
// it and the save reads it back.
std::string KmTypeText(bool outsourced);

// The column set of tab 1 or 4 under the options: "1A", "1B", "4A" or "4B" and its columns (row
// number, type, class code, class name, the accounts, row key).
struct KmColumnSet {
  const char* name;
  std::vector<KmColumn> columns;
};
const KmColumnSet& KmColumnSetOf(int tab, int16_t icyftMethod, int16_t calDifOnClosed);

class frmKMSet : public ui::Form {
 public:
  frmKMSet();
  ~frmKMSet() override;

  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::Label LabTitle{this, "LabTitle"};
  ui::TabControl SSTab1{this, "SSTab1"};
  ui::Label Label1{this, "Label1"};
  ui::ComboBox cmbCC{this, "cmbCC"};
  ui::SuperGrid Grid0{this, "Grid0"};
  ui::SuperGrid Grid1{this, "Grid1"};
  ui::SuperGrid Grid2{this, "Grid2"};
  ui::SuperGrid Grid3{this, "Grid3"};
  ui::SuperGrid Grid4{this, "Grid4"};
  ui::StatusBar stb{this, "stb"};

  // The close entry the portal calls by name: closes through the portal unless the user keeps the
  // window for its unsaved rows.
  void ExitForm(int16_t& Cancel, int16_t& UnloadMode);
  // Whether the window may close: without unsaved rows at once; with them, after the question
  // whether to save them (a save that does not go through keeps the window), drop them or go back.
  bool ConfirmClose();
  // The save of the current tab (the toolbar's "save").
  void Save();
  // Rows added or cells changed since add or edit mode began.
  bool HasUnsavedEdits() const;

  // Routines of the shell.
  void SetButtonState();
  void SetTabEnabled(long mode);
  void RefreshGrid();
  void ShowTabGrid();
  void ReadICYFTMethod();
  void AddGridRow();
  void BeginEdit();
  void DeleteGridRow();
  void Toolbar1_ButtonClick(ui::ToolbarButton& Button);

  // The class tabs' columns and rows.
  void InitGridColumns(ui::SuperGrid& grid, int16_t tab);
  void FillGrid(ui::SuperGrid& grid, const std::string& extra);
  void InitGridColumns0();

  // Tab 0.
  void FillCBGrid();
  void ExecSave0();
  void AddOutsourcingFeeItem();

  // The class tabs' save.
  bool ExecSave(ui::SuperGrid& grid);

  // State, read by tests.
  long Mode() const { return m_Mode; }
  ui::SuperGrid* CurrentGrid() const { return m_CurrentGrid; }
  const std::string& ColumnKeys() const { return m_ColumnKeys; }
  const std::string& StylePath() const { return m_StylePath; }
  bool EditLockHeld() const { return m_EditLockHeld; }
  // The cost centre id of each entry of cmbCC.
  const std::vector<std::string>& DeptIds() const { return m_DeptIds; }
  iface::PrintControl& PrtCtrl();

 private:
  void Form_Load();
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Form_Unload(int& Cancel);
  void Form_KeyDown(int& KeyCode, int Shift);
  void SSTab1_Click(int PreviousTab);
  void cmbCC_Changed();
  void CTBCtrl1_ButtonKey(int kind, const std::string& key);

  void BuildToolbar();
  void SetupToolbar();
  void ArrangeControls();
  void InitStatusBar();
  void PrintCurrent(const std::string& key);
  void SetRecordCount(int rows);
  ui::SuperGrid& GridOfTab(int tab);

  // Leaving add or edit mode gives the edit lock back.
  void ToBrowse();
  // Keeps the current grid's cells as they are when add or edit mode begins.
  void TakeSnapshot();
  std::vector<std::string> GridCells() const;
  bool TakeEditLock();
  void ReleaseEditLock();

  // Tab 0's cells.
  void Grid0_BrowUser(std::string& Text, int Row, int Col);
  void Grid0_CellDataCheck(std::string& Text, int& Result, int Row, int Col);
  // The class tabs' cells.
  void ClassGrid_BrowUser(ui::SuperGrid& grid, std::string& Text, int Row, int Col);
  void ClassGrid_CellDataCheck(ui::SuperGrid& grid, std::string& Text, int& Result, int Row, int Col);
  void ClassGrid_CellDropDown(ui::CellListItems& List);
  // The first failing check of the class rows: shown, and false.
  bool CheckClassRows(ui::SuperGrid& grid);
  // The cost centre id of the combo's entry; "" when none is chosen.
  std::string ChosenDeptId() const;

  long m_Mode = kKmBrowse;
  ui::SuperGrid* m_CurrentGrid = nullptr;
  std::string m_TableName;
  bool m_Loading = false;
  std::string m_StylePath;
  std::string m_FuncCode;
  std::string m_EditCode;
  std::string m_ColumnKeys;
  bool m_EditLockHeld = false;
  // The current grid's cells as add or edit mode found them, and whether the close was already
  // confirmed (the portal's close unloads the window after asking).
  std::vector<std::string> m_Snapshot;
  bool m_CloseConfirmed = false;
  std::vector<std::string> m_DeptIds;
  std::shared_ptr<iface::PrintControl> m_PrtCtrl;
};

}  // namespace ca
