// The find dialog of the configured grids: a column, a value (wildcards allowed), whole word and
// case options, and a direction (0 down with one wrap, 1 down, 2 up).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class frmFind : public ui::Form {
 public:
  frmFind();
  // The grid to search: its captions fill the column list, the search starts above its first
  // data row.
  void SetDestity(ui::FlexGrid* grid);
  // Searches from the grid's current row; true when a row was found and selected.
  bool FindNext(bool downwards);
  void FillValueList();

  ui::ComboBox Com1, ComboLoc, CombDir;
  ui::CheckBox ChkOption0, ChkOption1;  // whole word, case sensitive
  ui::Label LabTarget, Label1, LblLoc, LblOption;
  ui::CommandButton CmdLoc, CmdCancel;

 private:
  void ApplyLanguage();
  void ChooseColumn();
  ui::FlexGrid* grid_ = nullptr;
  int column_ = -1;
};

}  // namespace ca
