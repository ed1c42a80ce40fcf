// frmAmoResRate: the resources of each expense item and their cost rates per hour. One expense
// item at a time: "modify" opens the grid for edits, "save" replaces all rows of the item in one
// transaction. A resource belongs to one expense item only; the grid's checks keep it so.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "costinput/clsamoresrate.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace iface {
class RowCursor;
}

namespace ca {

class frmAmoResRate : public ui::Form {
 public:
  frmAmoResRate();
  ~frmAmoResRate() override;

  ui::Toolbar Toolbar1;
  ui::SuiteToolbar CTBCtrl1;
  ui::SuiteLabel KITOLabel;
  ui::SuiteComboBox cboFeeItems;
  ui::SuiteLabel KITOLabel2;
  ui::SuperGrid sgdResList;
  ui::SuiteLabel KITOLabel1;  // carries the print title
  ui::ImageList ilsTool;
  ui::CaptionManager KITOFrmCaptionMgr;

  void ExitForm(int16_t& Cancel, int16_t& UnloadMode);
  void InitsgdResList();
  void InitcboFeeItems();
  void AddDataLine();
  void DelDataLine();
  void Toolbar1_ButtonClick(ui::ToolbarButton& Button);

  // The form's state, read by tests and the render.
  const std::string& AmoID() const { return m_AmoID; }
  bool Editing() const { return m_Editing; }
  const std::map<std::string, int>& ResRows() const { return m_ResRows; }

 private:
  enum class SaveResult { Saved, EditPending, Failed };

  void Form_Load();
  void Form_KeyUp(int& KeyCode, int Shift);
  void Form_QueryUnload(int& Cancel, int UnloadMode);
  void Form_Unload(int& Cancel);
  void Form_Resize();
  void cboFeeItems_SelChange();
  void CTBCtrl1_ButtonKey(int flag, const std::string& key);
  void sgdResList_BrowUser(std::string& Text, int Row, int Col);
  void sgdResList_CellDataCheck(std::string& Text, int& Answer, int Row, int Col);

  void LoadResList();
  void FillResRow(int Row, db::Recordset& res);
  bool ApplyReferRows(int StartRow, iface::RowCursor& chosen);
  SaveResult SaveResRates();
  void MoveFeeItem(const std::string& key);
  void SetButtonState();
  void PrintResList(const std::string& key);
  // The chosen expense item's name, without its code.
  std::string ItemName() const;

  // The current column moved by the form itself: the cell check stays quiet.
  void MoveColQuietly(int col);
  void ShadeRow(int row);
  // The resource listed in another row than `row` (-1: any row).
  bool ListedElsewhere(const std::string& resId, int row) const;

  std::string m_AmoID;
  bool m_Editing = false;
  bool m_Ready = false;
  std::map<std::string, int> m_ResRows;  // resource id text -> grid row
  std::vector<std::string> m_ItemIds;    // the trimmed expense item id of each combo entry
  std::string m_FuncCode;
  std::unique_ptr<clsAmoResRate> m_AmoResRate;
};

}  // namespace ca
