// FrmInvInitDetail: the material lines (pl_CO_CalResults) of one opening balance row, each with
// its standard unit price from the base cost version's bill of materials. Opened modally by the
// opening balance form; changes anything only while that form is editing.
#pragma once

#include <string>

#include "opening/detaildialog.h"

namespace ca {

class FrmInvInitDetail : public OpeningDetailDialog {
 public:
  FrmInvInitDetail();

  // Lists the lines of the head row with this id (none for a blank id).
  void ListVersionData(const std::string& id);

  // The grid's events.
  void SuperGridVouch_CellDataCheck(std::string& text, int& result, int row, int col);
  void SuperGridVouch_BrowUser(std::string& text, int row, int col);

 private:
  void Form_Load();
  void InitGrid();
  void CmdAdd_Click();
  void CmdDel_Click();
  void SuperGridVouch_RowChange();
  void SuperGridVouch_CellEnter();
  bool SaveData() override;
  void AfterSave() override;

  int prevRow_ = 0;
};

// The listing's query of the lines of a head row (the id is quoted inside).
std::string MaterialLinesSql(const std::string& id);

}  // namespace ca
