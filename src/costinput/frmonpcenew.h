// frmOnpceNew: the month's piece-rate wages of the batch map's cost objects, typed into the
// configured grid; a line is checked cell by cell and saved when the row is committed. The
// distribution type of the query chooses the column set; one line can be copied onto the lines
// marked with the mouse ("copy", "paste").
#pragma once

#include <memory>
#include <string>

#include "costinput/costinputframe.h"

namespace ca {

class frmOnpceNew : public CostInputForm {
 public:
  frmOnpceNew();

  // Keeps the grid's current line when it is a data line; else nothing changes.
  void copy();
  // The copied line's values onto the writable lines from the last pressed row to the end of the
  // selection, through the action "paste"; the page is shown again.
  void paste();
  // The grid row under a vertical position (twips from the grid's top) as a pressed row.
  int RowUnderPointer(float y) const;

  std::shared_ptr<RowObject> CopyRow() const { return m_CopyRow; }
  int MouseRow() const { return m_MouseRow; }

 protected:
  bool ApplyColumnSet(bool showDialog) override;
  void BeforeRefresh() override;
  void CellCheck(std::string& text, int& result, int row, int col) override;
  void Help() override;

 private:
  void sgdData_MouseDown(int button, int shift, float x, float y);
  std::shared_ptr<RowObject> m_CopyRow;
  int m_MouseRow = 0;
};

}  // namespace ca
