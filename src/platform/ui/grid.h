// Grids: the flex-grid core, the suite's editing grids SuperGrid and GridBody, and the month-end
// flex grid. Cells hold text and colours; nothing is drawn.
//
// Editing a cell from a test or a script follows the order of the real control:
//   EditCell(r, c, text): the current cell moves to (r, c) as by a click (a pending edit of another
//   cell is committed first, the row left is checked by RowCheck, a dirty one by RowCommit too; a
//   click into the cell of a pending edit, one the check refused, stays in that edit and the new
//   text replaces the refused one), the edit begins
//   (EditBeginEnd(True)), the text is typed, then the edit is committed: the cell already holds the
//   new text when CellDataCheck / CellCheck is raised, the text argument becomes the cell's text when
//   the event returns, and EditBeginEnd(False) ends the edit.
//   BrowseCell(r, c): as above up to the begin, then the browse button raises BrowUser / CellRefer;
//   when the handler changed the text, the check follows at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// Results of the editing gestures and of EndEdit.
constexpr int kEditEnded = 2;     // nothing left pending (accepted, or nothing was edited)
constexpr int kEditPending = 1;   // refused; the edit is still open
constexpr int kEditRefused = 0;   // refused and closed; the cell kept its old text
constexpr int kEditNotBegun = -1; // the cell could not be entered or edited

class FlexGrid : public Control {
 public:
  FlexGrid(Form* form, std::string name, int index = -1) : FlexGrid(form, "MSFlexGrid", std::move(name), index) {}

  // Shape. Cells keep their text when the grid grows; Row/Col are kept inside.
  int Rows() const { return rows_; }
  void SetRows(int n);  // at least FixedRows (error 30009 otherwise... as 380)
  int Cols() const { return cols_; }
  void SetCols(int n);
  int cols() const { return Cols(); }  // the suite grids' spelling
  void Setcols(int n) { SetCols(n); }
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int n);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int n);

  // Cells. An index out of range is error 381.
  std::string TextMatrix(int row, int col) const;
  // The same without a copy; valid until the grid's cells change.
  std::string_view TextMatrixRef(int row, int col) const { return TextOf(At(row, col)); }
  void SetTextMatrix(int row, int col, std::string_view text) { Keep(At(row, col), text); }
  std::string Text() const { return TextMatrix(row_, col_); }
  void SetText(const std::string& text) { SetTextMatrix(row_, col_, text); }
  // What the cell shows on screen, in print and in an export: its text, dressed by the editing
  // grids' number formats. The text itself stays as written.
  virtual std::string ShownText(int row, int col) const { return TextMatrix(row, col); }

  // Current cell and selection. Moving the current cell (also from code) raises LeaveCell,
  // RowColChange and EnterCell, and resets the selection to the cell.
  int Row() const { return row_; }
  void SetRow(int row);  // error 30009 out of range
  int Col() const { return col_; }
  void SetCol(int col);  // error 30010 out of range
  int MouseOverRow() const { return mouseRow_; }
  long CellHeight() const { return RowHeight(row_); }
  int RowSel() const { return rowSel_; }
  void SetRowSel(int r);
  int ColSel() const { return colSel_; }
  void SetColSel(int c);
  int TopRow() const { return topRow_; }
  void SetTopRow(int r);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int c);

  // Geometry: widths and heights in twips (-1: the default); a width of 0 hides a column.
  long ColWidth(int col) const;
  void SetColWidth(int col, long width);  // col -1: every column
  long RowHeight(int row) const;
  void SetRowHeight(int row, long height);  // row -1: every row
  long DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(long h);  // the height of every row without its own
  long DataRowHeight() const { return DefaultRowHeight(); }
  void SetDataRowHeight(long h) { SetDefaultRowHeight(h); }
  // Top of the row from the grid's top, scrolled by TopRow. Each shown row takes its height plus
  // the grid's line below it.
  long RowPos(int row) const;
  long RowTop(int row) const { return RowPos(row); }
  int SelEndRow() const { return RowSel(); }
  void SetSelEndRow(int r) { SetRowSel(r); }
  int SelEndCol() const { return ColSel(); }
  void SetSelEndCol(int c) { SetColSel(c); }
  // The suite grids' name for the first scrollable row shown.
  int ScrollPosition() const { return TopRow(); }
  void SetScrollPosition(int r) { SetTopRow(r); }
  long ColPos(int col) const;
  int MouseRow() const { return mouseRow_; }
  int MouseCol() const { return mouseCol_; }
  // The point in the middle of a cell, for mouse gestures.
  void CellPoint(int row, int col, float& x, float& y) const;

  // Alignment codes of the flex grid: 0 left-top ... 1 left-centre, 4 centre, 7 right-centre, 9
  // general.
  int ColAlignment(int col) const;
  void SetColAlignment(int col, int alignment);
  // The suite grids' name for the alignment of a column's cells.
  int ColBodyAlignment(int col) const { return ColAlignment(col); }
  void SetColBodyAlignment(int col, int alignment) { SetColAlignment(col, alignment); }
  int CellAlignment() const;
  void SetCellAlignment(int alignment);

  // Cell colours: CellBackColor is the current cell's own colour (0 when it has none, as the
  // original answers); CurrentCellBackColor the colour it shows (its own, else the fixed or the
  // grid's back colour).
  long CellBackColor() const { return CellBackColorAt(row_, col_); }
  void SetCellBackColor(long colour) { SetCellBackColor(row_, col_, colour); }
  void SetCellBackColor(int row, int col, long colour);
  long CellBackColorAt(int row, int col) const;
  // The same colour of their own for a column's cells from `fromRow` to the last row.
  void SetColCellsBackColor(int col, int fromRow, long colour);
  // The same for several columns, each row's looks reached once (every column checked first).
  void SetColsCellsBackColor(std::span<const int> cols, int fromRow, long colour);
  long CurrentCellBackColor() const { return ShownBackColor(row_, col_); }
  long ShownBackColor(int row, int col) const;
  long CellForeColor() const;
  void SetCellForeColor(long colour);

  UI_PROPERTY(bool, Redraw, true)
  UI_PROPERTY(long, BackColorFixed, kColorButtonFace)
  UI_PROPERTY(long, ForeColorFixed, kColorWindowText)
  UI_PROPERTY(long, BackColorSel, kColorHighlight)
  UI_PROPERTY(long, ForeColorSel, kColorHighlightText)
  UI_PROPERTY(long, BackColorBkg, static_cast<long>(0x8000000C))
  UI_PROPERTY(long, GridColor, 0xC0C0C0)
  UI_PROPERTY(long, GridColorFixed, 0)
  UI_PROPERTY(int, MergeCells, 0)
  UI_PROPERTY(int, SelectionMode, 0)
  // The suite grids' names for the selection mode.
  int SelectMode() const { return SelectionMode(); }
  void SetSelectMode(int v) { SetSelectionMode(v); }
  int SelectionStyle() const { return SelectionMode(); }
  void SetSelectionStyle(int v) { SetSelectionMode(v); }
  int SelectStyle() const { return SelectionMode(); }
  void SetSelectStyle(int v) { SetSelectionMode(v); }
  UI_PROPERTY(int, FocusRect, 1)
  UI_PROPERTY(int, HighLight, 1)
  UI_PROPERTY(int, ScrollBars, 3)
  UI_PROPERTY(int, AllowUserResizing, 0)
  bool MergeRow(int row) const;
  void SetMergeRow(int row, bool v);
  bool MergeCol(int col) const;
  void SetMergeCol(int col, bool v);

  // "<a|^b|>c" (a ';' then row headers): sets Cols, the captions of row 0, the alignments
  // (< left, ^ centre, > right) and widths that fit the captions.
  const std::string& FormatString() const { return formatString_; }
  void SetFormatString(const std::string& format);

  // Rows: AddItem inserts at `row` (-1: at the end); TABs in the text fill consecutive cells from
  // column 0. RemoveItem removes a row (error 30015 on the last non-fixed row of a grid without
  // spare rows, as the original refuses to leave fewer rows than FixedRows). Clear empties every
  // cell's text, keeping the shape.
  void AddItem(const std::string& text, int row = -1);
  void AddRow(const std::string& text) { AddItem(text); }
  void RemoveItem(int row);
  void RemoveRow(int row) { RemoveItem(row); }
  void Clear();

  std::function<void()> OnRowColChange;
  std::function<void()> OnEnterCell;
  std::function<void()> OnLeaveCell;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(int button, int shift, float x, float y)> OnMouseDown;
  std::function<void(int button, int shift, float x, float y)> OnMouseMove;
  std::function<void(int button, int shift, float x, float y)> OnMouseUp;

  // Gestures. ClickCell: press and release of the left button over the cell: the current cell moves
  // there (see the editing grids for the checks that may refuse it), then Click. Answers whether
  // the cell became current.
  bool ClickCell(int row, int col);
  bool DoubleClickCell(int row, int col);
  // The arrow keys' move to a cell: the grid takes the focus and its current cell moves there as a
  // click moves it (the editing grids end a pending edit and check a changed row first, and may
  // refuse), without the mouse's events and the click. Answers whether the cell became current.
  bool KeyMoveTo(int row, int col);
  // A right-button drag: the button pressed over (row, col), the pointer moved over each row on
  // the way to `toRow` in that column, the button let go there. What it selects is the handlers'.
  void RightDrag(int row, int col, int toRow);
  void MouseDown(int button, int shift, int row, int col);
  void MouseMove(int button, int shift, int row, int col);
  void MouseUp(int button, int shift, int row, int col);
  void ScriptClick() override { ClickCell(row_, col_); }
  std::string Describe() const override;
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;

 protected:
  FlexGrid(Form* form, std::string type, std::string name, int index)
      : Control(form, std::move(type), std::move(name), index) {
    Resize();
  }
  // A cell's text: one of up to seven bytes in the cell itself, after its length; a longer one in
  // the grid's store of texts (kInStore, then where it starts there, in seven bytes). A listing's
  // million cells take eight bytes each and their longer texts, without an allocation per cell.
  struct Cell {
    static constexpr unsigned char kInStore = 0xFF;
    static constexpr size_t kInline = 7;
    unsigned char bytes[8] = {};
  };
  // A cell's own look. Most rows have none: the looks are kept apart from the texts, by row, and
  // a row holds them only once one of its cells has one.
  struct CellStyle {
    static constexpr uint32_t kNone = 0xFFFFFFFF;  // no colour of its own (-1)
    uint32_t back = kNone;  // a colour is 32 bits (system colours 0x800000nn)
    uint32_t fore = kNone;
    int8_t alignment = -1;
    static uint32_t Kept(long colour) { return colour == -1 ? kNone : static_cast<uint32_t>(colour); }
    static long Shown(uint32_t kept) { return kept == kNone ? -1 : static_cast<long>(kept); }
  };
  // Inline: a listing fills hundreds of thousands of cells.
  Cell& At(int row, int col) {
    CheckCell(row, col);
    return cells_[static_cast<size_t>(row) * stride_ + static_cast<size_t>(col)];
  }
  const Cell& At(int row, int col) const {
    CheckCell(row, col);
    return cells_[static_cast<size_t>(row) * stride_ + static_cast<size_t>(col)];
  }
  std::string_view TextOf(const Cell& cell) const {
    if (cell.bytes[0] != Cell::kInStore) return {reinterpret_cast<const char*>(cell.bytes + 1), cell.bytes[0]};
    return StoredText(cell);
  }
  void Keep(Cell& cell, std::string_view text) {
    if (cell.bytes[0] == Cell::kInStore) {
      // A text set again as it stands keeps its place: a list whose rows are shown again from
      // the stored lines would otherwise copy every longer text once more into the store.
      if (StoredText(cell) == text) return;
      Forget(cell);
    }
    if (text.size() > Cell::kInline) return KeepInStore(cell, text);
    Cell kept;  // made apart: the text may be the cell's own
    kept.bytes[0] = static_cast<unsigned char>(text.size());
    if (!text.empty()) std::memcpy(kept.bytes + 1, text.data(), text.size());
    cell = kept;
  }
  const CellStyle& StyleAt(int row, int col) const;
  CellStyle& StyleFor(int row, int col);
  CellStyle* RowLooks(int row);  // the row's looks, made when it has none; the row is not checked
  void CheckCell(int row, int col) const {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(rows_) ||
        static_cast<unsigned>(col) >= static_cast<unsigned>(cols_))
      CellOutOfRange(row, col);
  }
  [[noreturn]] void CellOutOfRange(int row, int col) const;
  // Moves the current cell; `byUser` gestures may be refused by the editing grids.
  virtual bool MoveTo(int row, int col, bool byUser);
  // Hooks of the editing grids.
  virtual void AfterMove(int oldRow, int oldCol) { (void)oldRow, (void)oldCol; }
  virtual void AfterClick() {}
  // Rows inserted or removed, or the shape cut down, under the current cell or a pending edit.
  virtual void RowInserted(int row) { (void)row; }
  virtual void RowRemoved(int row) { (void)row; }
  virtual void ShapeShrunk() {}
  // The line drawn below each shown row, in the unit of the heights.
  virtual long GridLineHeight() const { return 0; }
  void Resize();
  int rows_ = 2, cols_ = 2;

 private:
  void SetMouse(int row, int col);
  int fixedRows_ = 1, fixedCols_ = 1;
  int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1, topRow_ = 1, leftCol_ = 1;
  int mouseRow_ = 0, mouseCol_ = 0;
  long defaultRowHeight_ = 240;
  std::string_view StoredText(const Cell& cell) const;
  size_t StoredSize(const Cell& cell) const;  // the bytes its text takes in the store (0: none)
  void KeepInStore(Cell& cell, std::string_view text);
  // The cell's text in the store is no longer held (the cell goes or takes another text).
  void Forget(const Cell& cell);
  void ForgetFrom(size_t first);  // the cells from `first` on
  // Texts no cell holds are dropped from the store once they are most of it (and no fewer bytes than
  // there are cells, so that the pass over the cells is paid for by what was dropped).
  void DropForgottenTexts();
  std::vector<Cell> cells_;  // row-major, `stride_` cells a row
  std::vector<char> texts_;  // the longer texts of the cells, each after its length
  size_t forgotten_ = 0;     // bytes of texts_ that no cell holds
  std::vector<std::unique_ptr<CellStyle[]>> rowStyles_;  // a row's `stride_` looks, or none
  std::vector<std::unique_ptr<CellStyle[]>> spareStyles_;  // blocks of `stride_` looks for reuse
  size_t stride_ = 0;
  std::vector<long> colWidth_, rowHeight_;
  std::vector<int> colAlignment_;
  std::vector<bool> mergeRow_, mergeCol_;
  std::string formatString_;
};

// The month-end forms' flex grid (`KITOFlexGridCtl`).
class MonthEndFlexGrid : public FlexGrid {
 public:
  MonthEndFlexGrid(Form* form, std::string name, int index = -1)
      : FlexGrid(form, "KITOFlexGridCtl", std::move(name), index) {}
};

// The hierarchical flex grid (`MSHFlexGrid`).
class HFlexGrid : public FlexGrid {
 public:
  HFlexGrid(Form* form, std::string name, int index = -1) : FlexGrid(form, "MSHFlexGrid", std::move(name), index) {}
};

// The items a list column offers, filled by the form's CellList / CellDropDown handler.
struct CellListItems {
  std::vector<std::string> items;
  void Clear() { items.clear(); }
  void AddItem(const std::string& text) { items.push_back(text); }
  int ListCount() const { return static_cast<int>(items.size()); }
};

// The suite's editing grid.
class SuperGrid : public FlexGrid {
 public:
  SuperGrid(Form* form, std::string name, int index = -1) : SuperGrid(form, "SuperGrid", std::move(name), index) {}

  // Per column editing properties: input length (characters), reference type (1 browse button,
  // 4 list), data type (1 text, 3 date, 4 number), decimals.
  void SetColProperty(int col, int length, int refType, int dataType, int decimals);
  int ColMaxLength(int col) const;
  void SetColMaxLength(int col, int length);
  int ColRefType(int col) const;
  void SetColRefType(int col, int refType);
  int ColDataType(int col) const;
  void SetColDataType(int col, int dataType);
  int ColDecimals(int col) const;
  // A display pattern of the column's own ("###0.000000"), shown in place of the one its decimals
  // give; "" goes back to the decimals.
  void SetColFormat(int col, const std::string& pattern);

  // EditLock: no cell may be typed into. Cells showing a lock colour may not be either.
  UI_PROPERTY(bool, EditLock, false)
  void AddLockColor(long colour);
  void SetReadOnlyColor(long colour) { AddLockColor(colour); }
  // The loaders register the colour they paint held lines with: such cells are read-only too.
  void RegisterBackColor(long colour) { AddLockColor(colour); }
  UI_PROPERTY(int, LayoutOption, 0)
  bool CellEditable(int row, int col) const;

  // The total line below the rows.
  std::string TextMatrixTotal(int col) const;
  void SetTextMatrixTotal(int col, const std::string& text);
  // A number column (one with decimals or a display pattern of its own that is neither text nor
  // date) shows every plain number below the caption row, the total line included, by its pattern
  // or with its decimals; other texts, and the text typed into a cell until its edit ends, show as
  // they are (a refused edit's cell shows its stored text again, by the rule).
  std::string ShownText(int row, int col) const override;
  std::string ShownTotal(int col) const;
  UI_PROPERTY(long, BackColorTotal, 0xFFE3C6)
  // Takes the colour as the grid's read-only colour: cells painted with it are not editable
  // (the cells themselves are coloured by the caller).
  void ApplyBackColor(long colour);

  // A cell by its position counted row by row: row * cols + col (error 381 outside).
  std::string CellTextAt(int position) const;
  // The current cell's text, or the text being typed while an edit of it is pending.
  std::string CurrentText() const;
  // Back to the fixed rows: no data rows, no pending edit, an empty total line.
  void ResetGrid();

  // Editing state.
  bool Editing() const { return editing_; }
  int EditRow() const { return editRow_; }
  int EditCol() const { return editCol_; }
  const std::string& EditText() const { return editText_; }
  // Ends a pending edit as Enter does: 2 when nothing is left pending, 1 when the check refused
  // and kept the edit open.
  int EndEdit();
  // 1 while an edit is pending (the form must not unload), else 0.
  int ProtectUnload() const { return editing_ ? 1 : 0; }
  // The current row holds an accepted edit that the row's check (RowCheck / RowCommit) has not
  // taken yet: leaving the row, or StoreRow, stores it.
  bool RowDirty() const { return rowDirty_; }
  // Stores the current row as leaving it does, without leaving it: a pending edit ends, then a
  // changed row goes through its row check. kEditEnded when nothing is left to store, kEditPending
  // when a check refused and kept the edit or the row, kEditRefused when the row check refused and
  // gave the row back its stored values.
  int StoreRow();
  // Widens the last visible column so that the columns fill the grid's width.
  void AdJustGridWidth();
  // Rows whose typed values are shown but not stored yet, as the page marks them: with
  // StoresByRow (the row check stores a row when it is left) the current row while RowDirty; and
  // the rows the form marked, whose values it stores by a command of its own (a save), until it
  // clears them. Marks move with inserted and removed rows and go with the grid's rows.
  UI_PROPERTY(bool, StoresByRow, false)
  void MarkUnstored(int row);
  void ClearUnstored() { unstored_.clear(); }
  bool RowUnstored(int row) const;

  // Gestures at the current cell: begin an edit (false when it may not), type text (beginning the
  // edit when needed; the column's length and the refused characters apply), press the browse
  // button, choose from a list column, Enter (commit) and Escape (cancel).
  bool BeginEdit();
  bool TypeText(const std::string& text);
  int Browse();
  int ChooseFromList(const std::string& item);
  int Commit() { return EndEdit(); }
  void CancelEdit();
  // The whole gestures on a cell: move there, begin, type (or browse, or choose), commit.
  int EditCell(int row, int col, const std::string& text);
  int BrowseCell(int row, int col);
  int ChooseCell(int row, int col, const std::string& item);

  // Events. The result of a check is 2 when accepted; CellDataCheck refuses with 0 (the edit ends)
  // or 1 (the edit stays open); RowCheck refuses a row with 1.
  std::function<void(bool& begin)> OnEditBeginEnd;
  std::function<void(bool& begin)> OnEditModeChange;  // the same event under its other name
  // A cell of the grid's rows was to be edited while EditLock holds, or in a cell of a lock colour:
  // the owner may say why.
  std::function<void(int row, int col)> OnEditLocked;
  std::function<void(std::string& text, int& result, int row, int col)> OnCellDataCheck;
  std::function<void(std::string& text, int row, int col)> OnBrowUser;
  std::function<void(int row, int col, CellListItems& list)> OnCellDropDown;
  std::function<void(int& result, int row, int arg)> OnRowCheck;
  std::function<void(int& result, int row, int arg)> OnValidateRow;  // RowCheck's other name
  std::function<void()> OnRowChange;
  std::function<void()> OnCellEnter;
  std::function<void()> OnAfterClick;

  std::string Describe() const override;
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
  // Escape cancels a pending edit (the cell keeps its stored text).
  void KeyDefault(int keyCode, int shift) override;
  static constexpr int kKeyEscape = 27;

 protected:
  SuperGrid(Form* form, std::string type, std::string name, int index)
      : FlexGrid(form, std::move(type), std::move(name), index) {}
  // What differs between the suite's grids.
  virtual int RaiseCellCheck(std::string& text, int row, int col);
  virtual void RaiseBrowse(std::string& text, int row, int col);
  virtual void RaiseList(int row, int col, CellListItems& list);
  // The row check when a changed row is left or stored: kEditEnded stored, kEditPending refused
  // (the row stays), kEditRefused refused with the row given back its stored values.
  virtual int RaiseRowLeave(int row);
  virtual void RaiseEditCancel() {}
  virtual std::string FilterTyped(const std::string& text) const { return text; }
  // Whether the column shows numbers by a format of its own (SetColFormat).
  bool FormattedColumn(int col) const;
  bool MoveTo(int row, int col, bool byUser) override;
  void AfterMove(int oldRow, int oldCol) override;
  void AfterClick() override;
  void RowInserted(int row) override;
  void RowRemoved(int row) override;
  void ShapeShrunk() override;
  // The suite grid draws a one-pixel line (15 twips) below each row, outside its height: rows
  // follow each other at DefaultRowHeight + 15, the pitch its users compute pointer rows with.
  long GridLineHeight() const override { return kSuiteGridLine; }
  static constexpr long kSuiteGridLine = 15;
  // The cell of a pending edit went away: the edit ends without a check.
  void AbandonEdit();
  void RaiseBeginEnd(bool& begin);
  bool rowDirty_ = false;

 private:
  struct ColProps {
    int length = 0, refType = 0, dataType = 1, decimals = 0;
    std::string format;
  };
  ColProps& Props(int col);
  const ColProps* FindProps(int col) const;
  std::string DressNumber(int col, const std::string& text) const;
  std::vector<ColProps> props_;
  std::vector<long> lockColours_;
  std::vector<std::string> total_;
  std::vector<int> unstored_;  // rows the form marked
  bool editing_ = false;
  bool checking_ = false;  // inside the check: a nested EndEdit cannot end this edit
  int editRow_ = -1, editCol_ = -1;
  std::string editText_, oldText_;
};

// The cost-input forms' editable grid (`GridBody`): its own events replace the SuperGrid checks.
class GridBody : public SuperGrid {
 public:
  GridBody(Form* form, std::string name, int index = -1) : SuperGrid(form, "GridBody", std::move(name), index) {}
  // A grid shown as another kind (a list that is a SuperGrid on some forms, editable on others).
  GridBody(Form* form, std::string kind, std::string name, int index)
      : SuperGrid(form, std::move(kind), std::move(name), index) {}
  // 1 when the pending edit cannot be ended, else 2.
  int EndEditRequest() { return EndEdit(); }
  // Characters refused in typed input.
  UI_TEXT_PROPERTY(badstr)

  std::function<void(std::string& text, int& result, int row, int col)> OnCellCheck;  // 2 / 1
  // 2 stored, 1 refused (the row stays), 0 refused and the row shows its stored values again.
  std::function<void(int& result, int row, int arg)> OnRowCommit;
  std::function<void(std::string& text, int row, int col)> OnCellRefer;
  std::function<void(int row, int col, CellListItems& list)> OnCellList;
  std::function<void()> OnEditCancel;
  // The user abandons the current row (Escape with no cell in edit): a pending edit is dropped
  // and the row is no longer to be committed.
  std::function<void()> OnRowReset;
  void ResetRow();
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;

 protected:
  int RaiseCellCheck(std::string& text, int row, int col) override;
  void RaiseBrowse(std::string& text, int row, int col) override;
  void RaiseList(int row, int col, CellListItems& list) override;
  int RaiseRowLeave(int row) override;
  void RaiseEditCancel() override;
  std::string FilterTyped(const std::string& text) const override;
  // The cost-input grid draws its lines inside the row height.
  long GridLineHeight() const override { return 0; }
};

}  // namespace ui
