// FrmStCostInit: the opening balances of work in process at standard cost. One grid row per
// period-0 head of pl_CO_CalResult (per production cost object) with its quantity in process, its
// standard costs and variances per cost element and a row total. The shell (load, states, toolbar
// keys, resize, unload) is in frmstcostinit.cpp, the listing and the generation of rows in
// frmstcostinit_rows.cpp, the grid layout in frmstcostinit_layout.cpp, cell editing and the detail
// dialogs in frmstcostinit_edit.cpp, saving, posting and unposting in frmstcostinit_post.cpp.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interfaces/output.h"
#include "interfaces/windows.h"
#include "opening/cellvalues.h"
#include "opening/gridcommands.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class FrmStCostInit : public ui::Form {
 public:
  ui::Toolbar Tobmanct{this, "Tobmanct"};
  ui::ImageList ImageList1{this, "ImageList1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::PictureBox PictureTop{this, "PictureTop"};
  ui::SuiteLabel LabelTitle{this, "LabelTitle"};
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::SuperGrid SuperGridVouch{this, "SuperGridVouch"};
  ui::PageControl pageCtrl{this, "pageCtrl"};
  ui::PageControl pageCrlSum{this, "pageCrlSum"};

  // The general filter's where texts, set by the opener before the load and by "Query".
  // strSpecial is kept as the opener hands it over; nothing reads it.
  std::string strCommon;
  std::string strSpecial;

  FrmStCostInit();

  void ListVersionData();
  void ReLoadData();

  // What tests and the other parts of the form read.
  const std::string& State() const { return state_; }
  // Whether a cell typed since editing began is not saved yet (closing asks only then).
  bool TypedUnsaved() const { return typed_; }
  const std::string& PrintStyleFile() const { return printStyleFile_; }
  // The grid column of a field of the column set; 0 when the set has no such field.
  int FieldCol(const std::string& field) const;
  const std::map<int, std::string>& ColumnMap() const { return colMap_; }

  // The toolbar's key handler (keys compared exactly).
  void CTBCtrl1_ButtonKey(int kind, const std::string& key, const std::string& menuKey);

  // The portal's close entry; both arguments come back as 0.
  void ExitForm(int16_t& cancel, int16_t& unloadMode);

  // Takes a row's totals of one kind back from its detail lines ("1" material, "2" fixed
  // overhead, "3" variable overhead) into the grid and the head row.
  void RefreshRowFromDetail(const std::string& id, int row, int col, const std::string& kind);

  // The grid's events.
  void SuperGridVouch_CellDataCheck(std::string& text, int& result, int row, int col);
  void SuperGridVouch_BrowUser(std::string& text, int row, int col);
  void SuperGridVouch_DblClick();

 private:
  // The cells a save writes unquoted, with the columns they go into.
  std::vector<NumberColumn> SavedNumbers();
  void Form_Load();
  void Form_Resize();
  // Closing in the edit state asks whether to save, drop the changes or stay.
  void Form_QueryUnload(int& cancel, int mode);
  void Form_Unload(int& cancel);
  void RunCommand(const std::string& key);
  void SetFormState(const std::string& state);
  void EnableButton(const std::string& key, bool enabled);
  void QueryFilter();
  iface::PrintControl& Printer();

  void GetBomStandards();
  void NumberRows();

  bool SetColumns(bool bShowUI);
  void HideVarianceColumns();
  void ChangeColumns();

  // Opens the typed columns of the current cell in the edit state.
  void LockCurrentCell();
  void ShowRowDetail();
  // The field of a grid column ("" for a column outside the column set).
  std::string FieldOf(int col) const;
  void RecomputeRowTotal(int row);

  bool SaveOpeningRows();
  bool PostOpening();
  bool UnpostOpening();
  // The base version the balances on screen were listed under ("" none): the post stands on it.
  std::string listedBase_;

  std::string state_;
  // A cell was typed since the edit began and not saved.
  bool typed_ = false;
  // The rows whose detail dialogs saved lines during the edit: stored already, no discard takes
  // them back, and the close's question and the discard say so.
  std::set<int> detailsSaved_;
  std::string DetailsSavedNote() const;
  std::string funcId_;
  std::string printStyleFile_;
  OpeningRights rights_;
  iface::ColumnSetPtr colSet_;
  std::map<std::string, int> fieldMap_;
  std::map<int, std::string> colMap_;
  std::shared_ptr<iface::PrintControl> xmlprt_;
};

// The quantity format of the grid for a number of quantity decimals: "0" for none, else "0."
// and as many zeros, at most eight.
std::string OpeningQuantityFormat(int quantityDecimals);

// The listing's query with the filter's where text inside its batch-map subquery.
std::string OpeningListSql(const std::string& strCommon);

}  // namespace ca
