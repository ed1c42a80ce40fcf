// FrmManuInitDif: the fixed ("1") or variable ("0") overhead lines (pl_CO_CalResultCost) of one
// opening balance row, one grid row per expense item the row's department defines for that kind.
// Opened modally by the opening balance form; changes anything only while that form is editing.
#pragma once

#include <string>

#include "opening/detaildialog.h"

namespace ca {

class FrmManuInitDif : public OpeningDetailDialog {
 public:
  FrmManuInitDif();

  void SetCdeptID(const std::string& id) { dept_ = id; }
  void SetiAttribute(const std::string& kind) { kind_ = kind; }
  // Fills the stored lines of the head row with this id and of the kind into the item rows.
  void ListVersionData(const std::string& id);

 private:
  void Form_Load();
  void InitGrid();
  void LockCurrentCell();
  bool SaveData() override;

  std::string dept_;
  std::string kind_;
};

}  // namespace ca
