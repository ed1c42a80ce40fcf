// Grid cells on their way into SQL text. A cell's text goes into a statement unquoted where it is a
// number, so it must be one: every numeric cell is checked before the first statement runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace db {
class Connection;
}
namespace ui {
class FlexGrid;
}

namespace ca {

// The cell's text trimmed, "0" when that leaves nothing.
std::string CellValue(const std::string& text);

// The number of a cell's text (blank counts as 0; thousands separators as every number cell takes
// them) as SQL takes it unquoted, exact as typed: "1000.5" for "1,000.5". Error 8888 naming the text
// for one that is no number (a value that is not a number never reaches SQL).
std::string SqlNumber(const std::string& text);

// A grid column of numbers and the database column it is saved into.
struct NumberColumn {
  int col;
  const char* table;
  const char* column;
  bool negative;  // a value below 0 is taken (amounts and variances; not quantities)
  int places = -1;  // fewer places than the column keeps, where the field takes fewer; -1 none
};

// Checks the given columns of every data row (1 to Rows - 1); a blank cell counts as 0. The first
// cell that is not a number, or one its database column cannot hold as typed (too many digits, below
// 0 where the column takes none), is refused with a message naming its row and column caption
// (row 0), shown through ShowInfo; the answer is then false.
bool CheckNumberCells(const ui::FlexGrid& grid, const std::vector<NumberColumn>& cols);
// The same check on one cell as it is typed (`text`), so that the edit is refused at once: false,
// after the message, when `col` is one of `cols` and the text is refused there.
// A number taken becomes its exact literal in `text`, as the cell then shows and the save writes it.
bool CheckNumberCell(const ui::FlexGrid& grid, const std::vector<NumberColumn>& cols, int row, int col,
                     std::string& text);

// Runs a save's statements on the module connection as one transaction: any failure rolls all of
// them back and shows the refused save's box (nothing saved, what to do) with the error's
// description as its detail; the answer is then false. The balances of `mark` are read inside it:
// posted meanwhile by another user, nothing is written and the refusal says so.
bool SaveInOneTransaction(const std::string& mark, const std::function<void(db::Connection&)>& statements);

}  // namespace ca
