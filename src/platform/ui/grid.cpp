/*
 * Holds a grid's cells, looks and sizes, moves its cursor, and runs the editing of a cell from
 * first key to check. FlexGrid keeps the cells row after row in one block, with texts too long for
 * a cell in a shared byte store, and turns clicks and keys into MoveTo and events. SuperGrid adds
 * column rules and the edit cycle: its MoveTo first settles an open edit and the check of the row
 * being left, then lets FlexGrid move. Shape changes update the storage first, then the cursor,
 * then call ShapeShrunk, RowInserted or RowRemoved, so that SuperGrid can correct the row numbers
 * it remembers. GridBody sends the same checks to handlers of its own, and the Invoke methods at
 * the end reach all this by name, each falling back on its base class.
 */
#include "platform/ui/grid.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/interactions.h"
#include "platform/com/messages.h"
#include "platform/com/utf8.h"
#include "platform/com/vb.h"
#include "platform/com/moneyrange.h"

namespace ui {

namespace {
// The width in twips that ColWidth reports for a column whose stored width is negative; the -1
// itself stays stored.
constexpr long kDefaultColWidth = 960;

// Counts characters, not bytes, because the length limits of columns are given in characters.
size_t CharCount(const std::string& s) { return static_cast<size_t>(com::utf8::Count(s)); }

// Display width in twips of a caption: wide characters take two cells.
long TextTwips(const std::string& s) {
  // Each display cell takes 105 twips and the whole text 120 more: four narrow or two wide
  // characters give 4 * 105 + 120 = 540, and an empty text gives 120.
  return com::utf8::Cells(s) * 105 + 120;
}

// Keeps empty pieces: "a||b" gives "a", "", "b", and an empty text gives one empty piece. The
// result therefore has at least one element, which SetFormatString relies on for its column count.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}
}  // namespace

// --- FlexGrid -------------------------------------------------------------------------------

void FlexGrid::Resize() {
  // The cells lie row after row in one block: a grid growing by rows only appends, and one emptied
  // and filled again reuses its room instead of allocating row by row.
  const size_t rows = static_cast<size_t>(rows_), cols = static_cast<size_t>(cols_);
  // The looks of rows cut off are kept for rows to come: a listing emptied and painted again
  // allocates none.
  for (size_t r = rows; r < rowStyles_.size(); ++r)
    if (rowStyles_[r]) spareStyles_.push_back(std::move(rowStyles_[r]));
  // The looks must be moved out before this line, since the resize destroys the arrays of the rows
  // it cuts. Added rows start with a null pointer, which StyleAt reads as default looks.
  rowStyles_.resize(rows);
  // stride_ is the column count the cells are laid out by. While it stays the same, cell (r, c)
  // remains at r * stride_ + c and only the end of the block changes.
  if (cols == stride_) {
    // The texts of the cells about to go are counted before the resize, because their sizes can be
    // read only through those cells.
    if (rows * cols < cells_.size()) ForgetFrom(rows * cols);
    cells_.resize(rows * cols);
  } else {
    // With another column count nearly every cell changes its index: going from 3 to 4 columns,
    // cell (1, 0) moves from 3 to 4. A copied cell takes its store offset along, so the texts
    // themselves stay where they are.
    std::vector<Cell> laid(rows * cols);
    // A stride of 0 means nothing has been laid out by columns yet; the test also avoids a
    // division by zero.
    const size_t oldRows = stride_ ? cells_.size() / stride_ : 0;
    for (size_t r = 0; r < oldRows; ++r)
      for (size_t c = 0; c < stride_; ++c) {
        if (r < rows && c < cols) laid[r * cols + c] = cells_[r * stride_ + c];
        else Forget(cells_[r * stride_ + c]);
      }
    cells_ = std::move(laid);
    // Spare looks are sized for the old column count. RowLooks fills stride_ entries of a spare it
    // takes, so keeping a shorter one would make it write past the end.
    spareStyles_.clear();
    for (auto& looks : rowStyles_) {
      if (!looks) continue;
      // make_unique value-initialises the array, so columns beyond the old ones begin with default
      // looks.
      auto relaid = std::make_unique<CellStyle[]>(cols);
      std::copy_n(looks.get(), std::min(cols, stride_), relaid.get());
      looks = std::move(relaid);
    }
    // Changed last, since the copying above still needs the old layout.
    stride_ = cols;
  }
  // Runs when cells_ has its final layout, because compacting finds the texts still in use by
  // walking cells_.
  DropForgottenTexts();
  // resize gives the stated value only to added entries, so widths, heights and alignments already
  // set survive. For widths and heights -1 means the default, which ColWidth and RowHeight put in
  // when read.
  colWidth_.resize(static_cast<size_t>(cols_), -1);
  colAlignment_.resize(static_cast<size_t>(cols_), 9);
  mergeCol_.resize(static_cast<size_t>(cols_), false);
  rowHeight_.resize(static_cast<size_t>(rows_), -1);
  mergeRow_.resize(static_cast<size_t>(rows_), false);
}

namespace {
// Where a stored text starts, in the seven bytes after a cell's first.
// Low byte first: on a little-endian machine, the place's own first seven bytes.
size_t StoredAt(const unsigned char* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    // Only seven bytes are copied in, so the eighth, the highest, must start as zero.
    uint64_t at = 0;
    std::memcpy(&at, bytes + 1, 7);
    return static_cast<size_t>(at);
  }
  size_t at = 0;
  // Goes from the highest byte down: with bytes[1] = 0x34, bytes[2] = 0x12 and the rest zero, the
  // result is 0x1234, the same value the little-endian branch reads.
  for (int i = 7; i >= 1; --i) at = (at << 8) | bytes[i];
  return at;
}
// Writes the low seven bytes of the offset and leaves bytes[0], the cell's kind, alone. Offsets
// therefore have to stay below 2^56.
void SetStoredAt(unsigned char* bytes, size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t place = at;
    std::memcpy(bytes + 1, &place, 7);
    return;
  }
  for (int i = 1; i <= 7; ++i) bytes[i] = static_cast<unsigned char>(at >> (8 * (i - 1)));
}
// A stored text's length before it: seven bits a byte, the last byte without the high bit.
size_t LengthAt(const char* p, size_t* used) {
  // The low seven bits come first: the bytes 0xAC 0x02 give 0x2C + (2 << 7) = 44 + 256 = 300, with
  // *used = 2. The loop has no bound of its own, so p must point at the start of a complete
  // length.
  size_t length = 0;
  int shift = 0;
  size_t i = 0;
  for (;; ++i, shift += 7) {
    const auto b = static_cast<unsigned char>(p[i]);
    length |= static_cast<size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  *used = i + 1;
  return length;
}
}  // namespace

// For cells whose first byte is kInStore. The view points into texts_ and holds until the store
// next grows, is compacted or is cleared.
std::string_view FlexGrid::StoredText(const Cell& cell) const {
  const char* p = texts_.data() + StoredAt(cell.bytes);
  size_t used = 0;
  const size_t length = LengthAt(p, &used);
  return {p + used, length};
}

// Appends the text with its length in front and makes the cell point there. The bytes of a text
// the cell held before are not counted as forgotten here, so that has to be done before the call.
void FlexGrid::KeepInStore(Cell& cell, std::string_view text) {
  // A text the store holds (one cell's text given to another) is copied before the store grows.
  std::string own;
  // The addresses are compared as integers because ordering pointers into unrelated blocks is
  // unspecified. Without the copy, an append that reallocates texts_ would read from freed memory.
  const auto from = reinterpret_cast<uintptr_t>(text.data()), base = reinterpret_cast<uintptr_t>(texts_.data());
  if (!texts_.empty() && from >= base && from < base + texts_.size()) {
    own.assign(text);
    text = own;
  }
  // The offset kept in the cell is that of the length, not of the first character; StoredText
  // skips the length itself.
  const size_t at = texts_.size();
  // The length and the text in one piece where it is short (most are): one append, not two.
  char piece[64];
  size_t used = 0;
  // Writes seven bits a round, with the high bit set while more follow: 300 becomes 0xAC 0x02, and
  // an empty text still gets one zero byte. A 64-bit length needs at most ten bytes, well within
  // piece.
  for (size_t n = text.size();; n >>= 7) {
    piece[used++] = static_cast<char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
    if (n < 0x80) break;
  }
  // With a one-byte length, texts of up to 63 bytes go in as a single append.
  if (used + text.size() <= sizeof piece) {
    std::memcpy(piece + used, text.data(), text.size());
    texts_.insert(texts_.end(), piece, piece + used + text.size());
  } else {
    texts_.insert(texts_.end(), piece, piece + used);
    texts_.insert(texts_.end(), text.begin(), text.end());
  }
  cell.bytes[0] = Cell::kInStore;
  SetStoredAt(cell.bytes, at);
  // Comes after the cell has its new offset: compacting copies only texts that some cell points
  // to, and would otherwise lose the one just added.
  DropForgottenTexts();
}

// The bytes the cell occupies in the store, length prefix included: 302 for a text of 300 bytes. A
// cell that keeps its text elsewhere counts 0.
size_t FlexGrid::StoredSize(const Cell& cell) const {
  if (cell.bytes[0] != Cell::kInStore) return 0;
  size_t used = 0;
  const size_t length = LengthAt(texts_.data() + StoredAt(cell.bytes), &used);
  return used + length;
}

// Only counts the bytes as dead; they stay in the store until DropForgottenTexts. Call it once per
// text and before the cell is overwritten, or the count no longer matches the store.
void FlexGrid::Forget(const Cell& cell) { forgotten_ += StoredSize(cell); }

// Must run before cells_ shrinks. It walks whichever side of `first` has fewer cells: cutting 1000
// cells down to 10 reads the 10 that stay, not the 990 that go.
void FlexGrid::ForgetFrom(size_t first) {
  if (first * 2 >= cells_.size()) {
    for (size_t i = first; i < cells_.size(); ++i) Forget(cells_[i]);
    return;
  }
  // Most cells go (a listing emptied): what the few that stay hold is counted instead.
  size_t held = 0;
  for (size_t i = 0; i < first; ++i) held += StoredSize(cells_[i]);
  // Assigned, not added: whatever the remaining cells do not hold is dead, including bytes that
  // were already counted as forgotten.
  forgotten_ = texts_.size() - held;
}

// Compacting moves texts and rewrites offsets, so views from StoredText do not outlive a call that
// does it.
void FlexGrid::DropForgottenTexts() {
  if (forgotten_ == 0) return;
  // Nothing in the store is in use any more, so it can be emptied without looking at a cell; clear
  // keeps the vector's capacity.
  if (forgotten_ == texts_.size()) {
    texts_.clear();
    forgotten_ = 0;
    return;
  }
  // Compacts when at least half the store is dead and the dead bytes number at least 4096 and at
  // least one per cell, so the walk over the cells pays off. With 100 cells and a store of 10000
  // bytes, 5000 dead bytes start it and 3000 do not.
  if (forgotten_ * 2 < texts_.size() || forgotten_ < std::max<size_t>(cells_.size(), 4096)) return;
  std::vector<char> held;
  held.reserve(texts_.size() - forgotten_);
  for (Cell& cell : cells_) {
    if (cell.bytes[0] != Cell::kInStore) continue;
    const auto from = texts_.begin() + static_cast<std::ptrdiff_t>(StoredAt(cell.bytes));
    // The new offset is noted before the append, and the cell keeps its old one until its size and
    // bytes have been read through it.
    const size_t at = held.size();
    held.insert(held.end(), from, from + static_cast<std::ptrdiff_t>(StoredSize(cell)));
    SetStoredAt(cell.bytes, at);
  }
  // The store keeps its room for the texts to come (a listing emptied is filled again).
  texts_.assign(held.begin(), held.end());
  forgotten_ = 0;
}

// The count is checked before anything changes, and rows_ is set before Resize, which reads it.
// The cursor is pulled back directly, not through MoveTo, so no cell events are raised: with the
// cursor on row 9, SetRows(5) leaves it on row 4.
void FlexGrid::SetRows(int n) {
  if (n < fixedRows_) com::Raise(30015, "Can not set Rows to less than FixedRows", Name());
  rows_ = n;
  Resize();
  if (row_ >= rows_) row_ = std::max(rows_ - 1, 0);
  rowSel_ = std::min(rowSel_, std::max(rows_ - 1, 0));
  // Keeps the first scrolled row between the fixed rows and the last row: with 1 fixed row and 5
  // rows left, a top row of 8 becomes 4. With nothing but fixed rows it rests at fixedRows_.
  topRow_ = std::min(std::max(topRow_, fixedRows_), std::max(rows_ - 1, fixedRows_));
  // Called on growth as well, where SuperGrid's version finds nothing beyond the end to drop.
  ShapeShrunk();
}

// Goes the way of SetRows, but a changed column count makes Resize lay out every cell again, so it
// costs more than adding rows.
void FlexGrid::SetCols(int n) {
  if (n < fixedCols_) com::Raise(30016, "Can not set Cols to less than FixedCols", Name());
  cols_ = n;
  Resize();
  if (col_ >= cols_) col_ = std::max(cols_ - 1, 0);
  colSel_ = std::min(colSel_, std::max(cols_ - 1, 0));
  ShapeShrunk();
}

// A cursor now inside the fixed rows moves to the first row below them, without events: going from
// 1 to 2 fixed rows takes it from row 1 to 2. When every row is fixed there is no such row and it
// stays.
void FlexGrid::SetFixedRows(int n) {
  if (n < 0 || n > rows_) com::Raise(30013, "Can not set FixedRows to more than Rows", Name());
  fixedRows_ = n;
  if (row_ < fixedRows_ && fixedRows_ < rows_) row_ = rowSel_ = fixedRows_;
  topRow_ = std::max(topRow_, fixedRows_);
}

// The column counterpart of SetFixedRows, with the same silent move of the cursor and the same
// lower bound for the first scrolled column.
void FlexGrid::SetFixedCols(int n) {
  if (n < 0 || n > cols_) com::Raise(30014, "Can not set FixedCols to more than Cols", Name());
  fixedCols_ = n;
  if (col_ < fixedCols_ && fixedCols_ < cols_) col_ = colSel_ = fixedCols_;
  leftCol_ = std::max(leftCol_, fixedCols_);
}

void FlexGrid::CellOutOfRange(int row, int col) const {
  com::Raise(381, "Subscript out of range: cell (" + std::to_string(row) + ", " + std::to_string(col) + ")", Name());
}

// Reading allocates nothing: a row without looks answers with one shared default entry. Use
// StyleFor to change a cell, as it gives the row looks of its own.
const FlexGrid::CellStyle& FlexGrid::StyleAt(int row, int col) const {
  static const CellStyle none;
  CheckCell(row, col);
  const auto& looks = rowStyles_[static_cast<size_t>(row)];
  return looks ? looks[static_cast<size_t>(col)] : none;
}

FlexGrid::CellStyle& FlexGrid::StyleFor(int row, int col) {
  CheckCell(row, col);
  return RowLooks(row)[static_cast<size_t>(col)];
}

// Does not check the row; its callers do so first. It hands out the whole row's array, making it
// on first use.
FlexGrid::CellStyle* FlexGrid::RowLooks(int row) {
  auto& looks = rowStyles_[static_cast<size_t>(row)];
  if (!looks) {
    if (spareStyles_.empty()) {
      looks = std::make_unique<CellStyle[]>(stride_);
    } else {
      looks = std::move(spareStyles_.back());
      spareStyles_.pop_back();
      // A spare still has the colours of the row it was cut from, so it is reset before use.
      std::fill_n(looks.get(), stride_, CellStyle{});
    }
  }
  return looks.get();
}

void FlexGrid::SetColCellsBackColor(int col, int fromRow, long colour) {
  SetColsCellsBackColor(std::span<const int>(&col, 1), fromRow, colour);
}

// A start row past the end paints nothing, so a listing without rows needs no test by the caller.
// Every column is checked before the first cell is painted, so a bad one leaves the grid
// unchanged; checking at fromRow is enough because the later rows are below rows_.
void FlexGrid::SetColsCellsBackColor(std::span<const int> cols, int fromRow, long colour) {
  if (fromRow >= rows_) return;
  for (int col : cols) CheckCell(fromRow, col);
  const uint32_t kept = CellStyle::Kept(colour);
  // A listing's rows lie apart: each row's looks are reached once for all the columns.
  for (int row = fromRow; row < rows_; ++row) {
    CellStyle* looks = RowLooks(row);
    for (int col : cols) looks[static_cast<size_t>(col)].back = kept;
  }
}

// Returns a copy, which the caller can keep while the grid's texts change or move.
std::string FlexGrid::TextMatrix(int row, int col) const { return std::string(TextMatrixRef(row, col)); }

// Leave events run while Row and Col still give the old cell; RowColChange, EnterCell and
// AfterMove run when they give the new one. A move to the current cell raises nothing but still
// shrinks the selection to that cell. This version does not refuse a move; SuperGrid's can.
bool FlexGrid::MoveTo(int row, int col, bool byUser) {
  (void)byUser;
  int oldRow = row_, oldCol = col_;
  bool moved = row != row_ || col != col_;
  if (moved && OnLeaveCell) OnLeaveCell();
  row_ = rowSel_ = row;
  col_ = colSel_ = col;
  if (moved) {
    if (OnRowColChange) OnRowColChange();
    if (OnEnterCell) OnEnterCell();
    AfterMove(oldRow, oldCol);
  }
  return true;
}

// Code may put the cursor on a fixed row, which a click cannot do. Passing byUser as false makes
// SuperGrid drop a refused edit instead of staying on it.
void FlexGrid::SetRow(int row) {
  if (row < 0 || row >= rows_) com::Raise(30009, "Invalid Row value", Name());
  MoveTo(row, col_, false);
}

void FlexGrid::SetCol(int col) {
  if (col < 0 || col >= cols_) com::Raise(30010, "Invalid Col value", Name());
  MoveTo(row_, col, false);
}

// Moves only the far end of the selection: the cursor stays and no event is raised. A later MoveTo
// sets it back to the cursor's row.
void FlexGrid::SetRowSel(int r) {
  if (r < 0 || r >= rows_) com::Raise(30009, "Invalid Row value", Name());
  rowSel_ = r;
}

void FlexGrid::SetColSel(int c) {
  if (c < 0 || c >= cols_) com::Raise(30010, "Invalid Col value", Name());
  colSel_ = c;
}

// A row inside the fixed ones is accepted and raised to the first scrolling row: with 2 fixed
// rows, 0 becomes 2.
void FlexGrid::SetTopRow(int r) {
  if (r < 0 || r >= rows_) com::Raise(30009, "Invalid Row value", Name());
  topRow_ = std::max(r, fixedRows_);
}

void FlexGrid::SetLeftCol(int c) {
  if (c < 0 || c >= cols_) com::Raise(30010, "Invalid Col value", Name());
  leftCol_ = std::max(c, fixedCols_);
}

// A width of 0 is a real value, a hidden column; only negative widths mean the default.
long FlexGrid::ColWidth(int col) const {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  long w = colWidth_[static_cast<size_t>(col)];
  return w < 0 ? kDefaultColWidth : w;
}

// Column -1 sets all columns at once, and a width of -1 puts a column back to the default. Columns
// added later still start at the default.
void FlexGrid::SetColWidth(int col, long width) {
  if (width < -1) com::Raise(380, "Invalid property value", Name());
  if (col == -1) {
    std::fill(colWidth_.begin(), colWidth_.end(), width);
    return;
  }
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  colWidth_[static_cast<size_t>(col)] = width;
}

// Rows stored as -1 look up defaultRowHeight_ at each call, so SetDefaultRowHeight changes them
// without touching rowHeight_.
long FlexGrid::RowHeight(int row) const {
  if (row < 0 || row >= rows_) com::Raise(381, "Subscript out of range", Name());
  long h = rowHeight_[static_cast<size_t>(row)];
  return h < 0 ? defaultRowHeight_ : h;
}

void FlexGrid::SetRowHeight(int row, long height) {
  if (height < -1) com::Raise(380, "Invalid property value", Name());
  if (row == -1) {
    std::fill(rowHeight_.begin(), rowHeight_.end(), height);
    return;
  }
  if (row < 0 || row >= rows_) com::Raise(381, "Subscript out of range", Name());
  rowHeight_[static_cast<size_t>(row)] = height;
}

void FlexGrid::SetDefaultRowHeight(long h) {
  if (h < 0) com::Raise(380, "Invalid property value", Name());
  defaultRowHeight_ = h;
}

// The top of the row as scrolled, measured from the top of the grid. With 1 fixed row, topRow_ 5
// and a pitch of 255 for each row, row 5 lies at 255, row 7 at 765, and row 3, scrolled away, at
// 255 - 510 = -255.
long FlexGrid::RowPos(int row) const {
  if (row < 0 || row >= rows_) com::Raise(381, "Subscript out of range", Name());
  const long line = GridLineHeight();
  // A row of height 0 is hidden and takes no grid line either, so it adds nothing.
  auto pitch = [&](long h) { return h > 0 ? h + line : 0; };
  // The pitches of rows [from, to): a run of rows at the default height counts at once, so a click
  // far down a long grid costs a scan of the heights, not a call per row.
  auto span = [&](int from, int to) {
    const long* heights = rowHeight_.data();
    const long usual = pitch(defaultRowHeight_);
    long y = 0;
    for (int r = from; r < to;) {
      const int run = r;
      while (r < to && heights[r] < 0) ++r;
      y += usual * (r - run);
      if (r < to) y += pitch(heights[r++]);
    }
    return y;
  };
  // The fixed rows come first and do not scroll. For a row among them the sum stops at that row
  // and is already the answer.
  long y = span(0, std::min(row, fixedRows_));
  if (row < fixedRows_) return y;
  return row >= topRow_ ? y + span(topRow_, row) : y - span(row, topRow_);
}

// Works like RowPos but adds no grid lines. With 960 for each column, 1 fixed column and leftCol_
// 3, column 4 lies at 960 + 960 = 1920 and column 2, scrolled away, at 960 - 960 = 0.
long FlexGrid::ColPos(int col) const {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  long x = 0;
  for (int c = 0; c < fixedCols_ && c < col; ++c) x += ColWidth(c);
  if (col < fixedCols_) return x;
  for (int c = leftCol_; c < col; ++c) x += ColWidth(c);
  if (col < leftCol_)
    for (int c = col; c < leftCol_; ++c) x -= ColWidth(c);
  return x;
}

// The middle of the cell, used as the pointer's place in the mouse events. For a cell scrolled out
// of view the coordinates can be negative.
void FlexGrid::CellPoint(int row, int col, float& x, float& y) const {
  x = static_cast<float>(ColPos(col) + ColWidth(col) / 2);
  y = static_cast<float>(RowPos(row) + RowHeight(row) / 2);
}

int FlexGrid::ColAlignment(int col) const {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  return colAlignment_[static_cast<size_t>(col)];
}

void FlexGrid::SetColAlignment(int col, int alignment) {
  if (alignment < 0 || alignment > 9) com::Raise(380, "Invalid property value", Name());
  if (col == -1) {
    std::fill(colAlignment_.begin(), colAlignment_.end(), alignment);
    return;
  }
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  colAlignment_[static_cast<size_t>(col)] = alignment;
}

// A negative alignment in the cell's looks means it has none of its own, and the column's applies.
int FlexGrid::CellAlignment() const {
  const CellStyle& c = StyleAt(row_, col_);
  return c.alignment < 0 ? ColAlignment(col_) : c.alignment;
}

void FlexGrid::SetCellAlignment(int alignment) {
  if (alignment < 0 || alignment > 9) com::Raise(380, "Invalid property value", Name());
  StyleFor(row_, col_).alignment = static_cast<int8_t>(alignment);
}

void FlexGrid::SetCellBackColor(int row, int col, long colour) { StyleFor(row, col).back = CellStyle::Kept(colour); }

// Tells only the cell's own colour, with 0 when it has none. ShownBackColor gives the colour the
// cell takes from the grid in that case.
long FlexGrid::CellBackColorAt(int row, int col) const {
  long c = CellStyle::Shown(StyleAt(row, col).back);
  return c == -1 ? 0 : c;
}

// The cell's own colour wins, then the fixed area's, then the grid's. SuperGrid decides by this
// colour whether a cell is locked.
long FlexGrid::ShownBackColor(int row, int col) const {
  const CellStyle& c = StyleAt(row, col);
  if (c.back != CellStyle::kNone) return CellStyle::Shown(c.back);
  return row < fixedRows_ || col < fixedCols_ ? BackColorFixed() : BackColor();
}

long FlexGrid::CellForeColor() const {
  long c = CellStyle::Shown(StyleAt(row_, col_).fore);
  return c == -1 ? 0 : c;
}

void FlexGrid::SetCellForeColor(long colour) { StyleFor(row_, col_).fore = CellStyle::Kept(colour); }

bool FlexGrid::MergeRow(int row) const {
  if (row < 0 || row >= rows_) com::Raise(381, "Subscript out of range", Name());
  return mergeRow_[static_cast<size_t>(row)];
}

void FlexGrid::SetMergeRow(int row, bool v) {
  if (row < 0 || row >= rows_) com::Raise(381, "Subscript out of range", Name());
  mergeRow_[static_cast<size_t>(row)] = v;
}

bool FlexGrid::MergeCol(int col) const {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  return mergeCol_[static_cast<size_t>(col)];
}

void FlexGrid::SetMergeCol(int col, bool v) {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  mergeCol_[static_cast<size_t>(col)] = v;
}

// Column headings stand before the semicolon and row headings after it. "<Code|^Name|>Qty;|Jan"
// makes three columns aligned 1, 4 and 7, puts their headings in row 0 without the marks, and
// writes "Jan" in column 0 of row 1.
void FlexGrid::SetFormatString(const std::string& format) {
  formatString_ = format;
  auto semi = format.find(';');
  std::string colPart = format.substr(0, semi);
  auto heads = Split(colPart, '|');
  int n = static_cast<int>(heads.size());
  // The fixed columns are lowered first, because SetCols refuses a count below them.
  if (n < fixedCols_) SetFixedCols(n);
  SetCols(n);
  if (rows_ < 1) SetRows(1);
  for (size_t c = 0; c < heads.size(); ++c) {
    std::string h = heads[c];
    int align = -1;
    if (!h.empty() && (h[0] == '<' || h[0] == '^' || h[0] == '>')) {
      align = h[0] == '<' ? 1 : h[0] == '^' ? 4 : 7;
      h = h.substr(1);
    }
    // A heading without a mark leaves the column's alignment as it was.
    if (align >= 0) colAlignment_[c] = align;
    // Index c is a cell of row 0, as it is below stride_. The width is taken from the heading
    // after its mark is cut off, so "<Code" gives 540 twips.
    Keep(cells_[c], h);
    colWidth_[c] = TextTwips(h);
  }
  if (semi != std::string::npos) {
    auto rowHeads = Split(format.substr(semi + 1), '|');
    // Row headings can add rows but take none away, so a short list leaves the rows below it as
    // they are.
    if (static_cast<int>(rowHeads.size()) > rows_) SetRows(static_cast<int>(rowHeads.size()));
    // The first row heading shares cell (0, 0) with the first column heading, so an empty one
    // leaves that text standing. Empty ones further down do blank their cells.
    for (size_t r = 0; r < rowHeads.size(); ++r)
      if (!rowHeads[r].empty() || r > 0) Keep(cells_[r * stride_], rowHeads[r]);
  }
}

// Row -1 appends. Tabs part the cells: "A\tB" fills the first two columns, missing parts leave
// cells empty, and parts beyond the last column are dropped.
void FlexGrid::AddItem(const std::string& text, int row) {
  if (row == -1) row = rows_;
  if (row < 0 || row > rows_) com::Raise(30009, "Invalid Row value", Name());
  // Cells, looks, heights and merge flags must all get the new row at the same place, since each
  // is indexed by row number. This is done here without Resize, which could add rows only at the
  // end.
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * stride_), stride_, Cell{});
  rowStyles_.insert(rowStyles_.begin() + row, nullptr);
  rowHeight_.insert(rowHeight_.begin() + row, -1);
  mergeRow_.insert(mergeRow_.begin() + row, false);
  ++rows_;
  auto parts = Split(text, '\t');
  for (size_t c = 0; c < parts.size() && c < static_cast<size_t>(cols_); ++c)
    Keep(cells_[static_cast<size_t>(row) * stride_ + c], parts[c]);
  // The cursor stays with the row it was on: inserting at 2 with the cursor on 3 takes it to 4. No
  // event is raised, and the selection shrinks to the cursor's row.
  if (row <= row_ && row >= fixedRows_) {
    ++row_;
    rowSel_ = row_;
  }
  RowInserted(row);
}

// Fixed rows cannot be removed. The cursor stays with its row when one above it goes; when its own
// row goes it keeps the number, or takes the last row if that number is gone.
void FlexGrid::RemoveItem(int row) {
  if (row < 0 || row >= rows_) com::Raise(30009, "Invalid Row value", Name());
  if (rows_ - 1 < fixedRows_ || (row < fixedRows_))
    com::Raise(30015, "Can not remove last non-fixed row", Name());
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * stride_);
  // Counted before the erase, while the cells can still tell the size of their texts.
  for (auto cell = first; cell != first + static_cast<std::ptrdiff_t>(stride_); ++cell) Forget(*cell);
  cells_.erase(first, first + static_cast<std::ptrdiff_t>(stride_));
  // Runs after the erase: compacting earlier would still find the removed cells and carry their
  // texts into the new store as if in use.
  DropForgottenTexts();
  rowStyles_.erase(rowStyles_.begin() + row);
  rowHeight_.erase(rowHeight_.begin() + row);
  mergeRow_.erase(mergeRow_.begin() + row);
  --rows_;
  // rows_ is already one less here. Out of 5 rows with the cursor on 4, removing row 2 leaves 4
  // rows, and the cursor goes to 3, which is the same row under its new number.
  if (row_ >= rows_) row_ = std::max(rows_ - 1, 0);
  else if (row < row_) --row_;
  rowSel_ = row_;
  topRow_ = std::min(topRow_, std::max(rows_ - 1, fixedRows_));
  RowRemoved(row);
}

// Empties every text, headings in fixed rows included, but keeps the shape, looks, sizes and
// cursor. The cells are reset along with the store because an offset left in one would point past
// the end.
void FlexGrid::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  texts_.clear();
  forgotten_ = 0;
}

void FlexGrid::SetMouse(int row, int col) {
  CheckCell(row, col);
  mouseRow_ = row;
  mouseCol_ = col;
}

// The cell under the pointer is recorded before the event, so a handler can read it from the grid.
// The cursor does not move here; ClickCell does that.
void FlexGrid::MouseDown(int button, int shift, int row, int col) {
  RequireUsable();
  SetMouse(row, col);
  float x, y;
  CellPoint(row, col, x, y);
  if (OnMouseDown) OnMouseDown(button, shift, x, y);
}

void FlexGrid::MouseMove(int button, int shift, int row, int col) {
  RequireUsable();
  SetMouse(row, col);
  float x, y;
  CellPoint(row, col, x, y);
  if (OnMouseMove) OnMouseMove(button, shift, x, y);
}

void FlexGrid::MouseUp(int button, int shift, int row, int col) {
  RequireUsable();
  SetMouse(row, col);
  float x, y;
  CellPoint(row, col, x, y);
  if (OnMouseUp) OnMouseUp(button, shift, x, y);
}

// Runs a whole left click: focus, MouseDown, move, MouseUp, Click, AfterClick. If the focused
// control keeps the focus, none of the mouse events is raised.
bool FlexGrid::ClickCell(int row, int col) {
  RequireUsable();
  CheckCell(row, col);
  if (Parent() && !Parent()->MoveFocus(this)) return false;
  MouseDown(1, 0, row, col);
  bool moved = true;
  // A click on a heading leaves the cursor alone and still counts as a click, so callers who need
  // the cell itself compare Row and Col afterwards, as EditCell does.
  if (row >= fixedRows_ && col >= fixedCols_) moved = MoveTo(row, col, true);
  // A handler of the move may have removed the row under the pointer.
  if (row < rows_ && col < cols_) MouseUp(1, 0, row, col);
  // A refused move ends the gesture after MouseUp, without a Click.
  if (!moved) return false;
  if (OnClick) OnClick();
  AfterClick();
  return true;
}

// Moves as the arrow keys would, with no mouse events. It answers true only if the cursor is at
// the target afterwards, since a handler of the move may have sent it elsewhere.
bool FlexGrid::KeyMoveTo(int row, int col) {
  RequireUsable();
  CheckCell(row, col);
  if (row < fixedRows_ || col < fixedCols_) return false;
  if (Parent() && !Parent()->MoveFocus(this)) return false;
  return MoveTo(row, col, true) && Row() == row && Col() == col;
}

// Both ends are checked before the first event. A drag from row 5 to 3 raises MouseDown on 5,
// MouseMove on 4 and 3, and MouseUp on 3; the cursor itself does not move.
void FlexGrid::RightDrag(int row, int col, int toRow) {
  RequireUsable();
  CheckCell(row, col);
  CheckCell(toRow, col);
  MouseDown(2, 0, row, col);
  // A handler may have removed rows under the pointer: it moves and lets go over those left.
  const int step = toRow < row ? -1 : 1;
  for (int r = row; r != toRow && r + step < rows_ && col < cols_;) {
    r += step;
    MouseMove(2, 0, r, col);
  }
  if (toRow < rows_ && col < cols_) MouseUp(2, 0, toRow, col);
}

bool FlexGrid::DoubleClickCell(int row, int col) {
  if (!ClickCell(row, col)) return false;
  if (OnDblClick) OnDblClick();
  return true;
}

std::string FlexGrid::Describe() const {
  return std::to_string(rows_) + "x" + std::to_string(cols_) + " at (" + std::to_string(row_) + ", " +
         std::to_string(col_) + ")";
}

// --- SuperGrid ------------------------------------------------------------------------------

SuperGrid::ColProps& SuperGrid::Props(int col) {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  // Properties are made on the first write to any column. The growth can move them all, so a
  // reference from Props should not be kept across another call.
  if (props_.size() < static_cast<size_t>(cols_)) props_.resize(static_cast<size_t>(cols_));
  return props_[static_cast<size_t>(col)];
}

// Reads without creating anything: a null result means nothing has been set up for the column, and
// each getter then answers with a default of its own.
const SuperGrid::ColProps* SuperGrid::FindProps(int col) const {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  return static_cast<size_t>(col) < props_.size() ? &props_[static_cast<size_t>(col)] : nullptr;
}

void SuperGrid::SetColProperty(int col, int length, int refType, int dataType, int decimals) {
  ColProps& p = Props(col);
  p.length = length;
  p.refType = refType;
  p.dataType = dataType;
  p.decimals = decimals;
}

// 0 means no limit, since TypeText and EditCell apply a length only when it is above 0.
int SuperGrid::ColMaxLength(int col) const {
  auto* p = FindProps(col);
  return p ? p->length : 0;
}
void SuperGrid::SetColMaxLength(int col, int length) { Props(col).length = length; }
int SuperGrid::ColRefType(int col) const {
  auto* p = FindProps(col);
  return p ? p->refType : 0;
}
void SuperGrid::SetColRefType(int col, int refType) { Props(col).refType = refType; }
int SuperGrid::ColDataType(int col) const {
  auto* p = FindProps(col);
  return p ? p->dataType : 1;
}
void SuperGrid::SetColDataType(int col, int dataType) { Props(col).dataType = dataType; }
int SuperGrid::ColDecimals(int col) const {
  auto* p = FindProps(col);
  return p ? p->decimals : 0;
}

void SuperGrid::SetColFormat(int col, const std::string& pattern) { Props(col).format = pattern; }

bool SuperGrid::FormattedColumn(int col) const {
  const ColProps* p = FindProps(col);
  return p && !p->format.empty();
}

void SuperGrid::AddLockColor(long colour) {
  if (std::find(lockColours_.begin(), lockColours_.end(), colour) == lockColours_.end())
    lockColours_.push_back(colour);
}

// A cell is locked by the colour it shows, so painting it in a lock colour closes it and
// repainting it opens it again. Fixed cells, hidden columns and a grid under EditLock are closed
// whatever their colour.
bool SuperGrid::CellEditable(int row, int col) const {
  CheckCell(row, col);
  if (EditLock() || row < FixedRows() || col < FixedCols() || ColWidth(col) == 0) return false;
  long colour = ShownBackColor(row, col);
  return std::find(lockColours_.begin(), lockColours_.end(), colour) == lockColours_.end();
}

// Totals are kept apart from the cells and belong to no row; a column whose total was not set
// reads as empty.
std::string SuperGrid::TextMatrixTotal(int col) const {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  return static_cast<size_t>(col) < total_.size() ? total_[static_cast<size_t>(col)] : "";
}

void SuperGrid::SetTextMatrixTotal(int col, const std::string& text) {
  if (col < 0 || col >= cols_) com::Raise(381, "Subscript out of range", Name());
  if (total_.size() < static_cast<size_t>(cols_)) total_.resize(static_cast<size_t>(cols_));
  total_[static_cast<size_t>(col)] = text;
}

// Paints nothing: it adds the colour to those that lock a cell.
void SuperGrid::ApplyBackColor(long colour) { AddLockColor(colour); }

namespace {

constexpr int kTextData = 1, kDateData = 3;

// A number as the module writes one: an optional minus, digits and at most one point. Texts
// already dressed (thousands separators, signs of other kinds) are left alone.
bool PlainNumber(const std::string& text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') {
      digit = true;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so "", "-" and "." fail while ".5" and "5." pass. "1,234" and
  // "1.2.3" have already been turned away in the loop.
  return digit;
}

}  // namespace

// Gives the text to show and leaves the stored one alone. The column's format goes before its
// decimals; without a format, 2 decimals make the pattern "0.00" and 0 make "0". Text and date
// columns, and texts that are not plain numbers, come back unchanged.
std::string SuperGrid::DressNumber(int col, const std::string& text) const {
  const ColProps* p = FindProps(col);
  if (!p || (p->decimals < 0 && p->format.empty()) || p->dataType == kTextData || p->dataType == kDateData ||
      !PlainNumber(text))
    return text;
  const std::string pattern = !p->format.empty() ? p->format
                              : p->decimals == 0 ? "0"
                                                 : "0." + std::string(static_cast<size_t>(p->decimals), '0');
  // A number of at most four decimals reads as an amount: formatted as one, every digit of it shows
  // (as a Double only its first 15 would).
  com::Variant value(text);
  const size_t point = text.find('.');
  // Counts the digits after the point: "12.345" has 6 - 2 - 1 = 3. A number too large for Currency
  // keeps its text as the value to format.
  if (point == std::string::npos || text.size() - point - 1 <= static_cast<size_t>(com::kAmountDecimals)) {
    const double number = std::strtod(text.c_str(), nullptr);
    if (com::FitsCurrency(number)) value = com::Variant::Currency(number);
  }
  std::string shown = com::Format(value, pattern).ToString();
  // A pattern whose places are all optional ("0.####", a column of no required places) leaves the
  // point of a whole number behind ("8."): a cell shows a whole number without it.
  const size_t dot = pattern.find('.');
  // A pattern with a 0 after its point shows a digit there, so a bare point can be left only by
  // patterns without one.
  if (dot != std::string::npos && pattern.find('0', dot) == std::string::npos && !shown.empty() && shown.back() == '.')
    shown.pop_back();
  return shown;
}

// A cell shows what is typed into it as typed; once a refusal has put its stored text back (the
// edit still pending, its text in EditText) it shows that by its column's rule like every other.
std::string SuperGrid::ShownText(int row, int col) const {
  const std::string text(TextMatrixRef(row, col));
  // Row 0 is shown as stored whatever its column's rule, so a heading such as "2" does not turn
  // into "2.00".
  if (row == 0 || (editing_ && row == editRow_ && col == editCol_ && text != oldText_)) return text;
  return DressNumber(col, text);
}

std::string SuperGrid::ShownTotal(int col) const { return DressNumber(col, TextMatrixTotal(col)); }

// Gives the room left over to the last visible column and does not narrow one. With a Width of
// 4800 and four columns of 960, 4740 - 3840 = 900 is added, and the last becomes 1860 wide.
void SuperGrid::AdJustGridWidth() {
  long used = 0;
  int last = -1;
  for (int c = 0; c < cols_; ++c) {
    long w = ColWidth(c);
    used += w;
    if (w > 0) last = c;
  }
  long inside = Width() - 60;  // the border
  if (last >= 0 && used < inside) SetColWidth(last, ColWidth(last) + inside - used);
}

// Positions run along the rows: with 4 columns, position 6 is row 1, column 2. The test for no
// columns comes before the division by cols_.
std::string SuperGrid::CellTextAt(int position) const {
  if (position < 0 || cols_ == 0 || position >= rows_ * cols_) com::Raise(381, "Subscript out of range", Name());
  return TextMatrix(position / cols_, position % cols_);
}

// While the current cell is being edited its typed text is still in editText_, so reading the cell
// would give the old one.
std::string SuperGrid::CurrentText() const {
  if (editing_ && editRow_ == Row() && editCol_ == Col()) return editText_;
  return Text();
}

// Fixed rows, rows out of range and rows that already count as unstored are ignored, so the list
// holds no row twice.
void SuperGrid::MarkUnstored(int row) {
  if (row >= FixedRows() && row < Rows() && !RowUnstored(row)) unstored_.push_back(row);
}

// In a grid that stores by row, the current row counts from the moment a changed cell is accepted,
// before anyone marks it.
bool SuperGrid::RowUnstored(int row) const {
  if (StoresByRow() && rowDirty_ && row == Row()) return true;
  return std::find(unstored_.begin(), unstored_.end(), row) != unstored_.end();
}

// The edit is dropped and the row notes are cleared before the rows go, so nothing refers to a row
// that no longer exists. One row remains when the grid has no fixed rows.
void SuperGrid::ResetGrid() {
  AbandonEdit();
  rowDirty_ = false;
  unstored_.clear();
  total_.clear();
  SetRows(FixedRows() + (FixedRows() == 0 ? 1 : 0));
}

// The first handler can change `begin`, and the second is given what it left. BeginEdit takes
// false as a veto; when an edit ends, the callers ignore the value.
void SuperGrid::RaiseBeginEnd(bool& begin) {
  if (OnEditBeginEnd) OnEditBeginEnd(begin);
  if (OnEditModeChange) OnEditModeChange(begin);
}

// Answers true at once if an edit is already open. OnEditLocked is raised only for cells the user
// could expect to edit, not for fixed cells or hidden columns.
bool SuperGrid::BeginEdit() {
  RequireUsable();
  if (editing_) return true;
  if (!CellEditable(Row(), Col())) {
    if (OnEditLocked && Row() >= FixedRows() && Col() >= FixedCols() && ColWidth(Col()) != 0)
      OnEditLocked(Row(), Col());
    return false;
  }
  bool begin = true;
  RaiseBeginEnd(begin);
  if (!begin) return false;
  // Set after the handlers have agreed, so they still see the grid as not editing. The cell is
  // read after them too, so if one moves the cursor, the edit opens where it now stands.
  editing_ = true;
  editRow_ = Row();
  editCol_ = Col();
  // Kept for the whole edit: EndEdit compares with it to see whether anything changed, and a
  // refusal or cancel puts it back.
  oldText_ = TextMatrix(editRow_, editCol_);
  editText_ = oldText_;
  return true;
}

// Replaces the whole text of the edit, not just adding to it, and opens an edit if none is open.
// The cell keeps its old text until EndEdit.
bool SuperGrid::TypeText(const std::string& text) {
  if (!editing_ && !BeginEdit()) return false;
  std::string typed = FilterTyped(text);
  int max = ColMaxLength(editCol_);
  if (max > 0 && static_cast<int>(CharCount(typed)) > max) {
    // Cuts at the byte where character number max starts, so no character is split: with a limit
    // of 3 and characters starting at bytes 0, 1, 2 and 5, five bytes remain.
    typed.resize(com::utf8::Starts(typed)[static_cast<size_t>(max)]);
  }
  editText_ = typed;
  return true;
}

// A check result of 0 puts the old text back and closes the edit, 1 puts it back but keeps the
// edit open, and anything else stores the text as the handler left it. With "5" typed over "3",
// the cell holds "5" during the check and "3" again after either refusal.
int SuperGrid::EndEdit() {
  if (!editing_) return kEditEnded;
  // A handler of the check that calls back here, directly or by moving the cursor, is told the
  // edit is pending; otherwise the check would start again inside itself.
  if (checking_) return kEditPending;
  int row = editRow_, col = editCol_;
  // An unchanged text skips the check and does not mark the row as changed.
  if (editText_ == oldText_) {
    // Nothing changed: the edit just ends.
    editing_ = false;
    bool begin = false;
    RaiseBeginEnd(begin);
    return kEditEnded;
  }
  // Written before the check, so a handler that reads the grid finds the new text there. The
  // handler gets a separate copy that it may change.
  SetTextMatrix(row, col, editText_);
  std::string text = editText_;
  checking_ = true;
  int result;
  try {
    result = RaiseCellCheck(text, row, col);
  } catch (...) {
    // The flag is cleared on an exception too; left set, it would make every later EndEdit answer
    // pending. The edit itself stays open.
    checking_ = false;
    throw;
  }
  checking_ = false;
  if (!editing_) return kEditEnded;  // the handler ended or dropped the edit itself
  row = editRow_;                    // rows may have moved under it
  if (result == 0 || result == 1) {
    SetTextMatrix(row, col, oldText_);
    if (result == 1) {
      // The open edit goes on with the text as the handler left it, which may differ from what was
      // typed.
      editText_ = text;
      return kEditPending;
    }
    editing_ = false;
    bool begin = false;
    RaiseBeginEnd(begin);
    return kEditEnded;
  }
  SetTextMatrix(row, col, text);
  editing_ = false;
  // Set before the closing events, so their handlers already find the row marked as changed.
  rowDirty_ = true;
  bool begin = false;
  RaiseBeginEnd(begin);
  return kEditEnded;
}

// The cell has its old text and the edit is closed before either event is raised, so handlers see
// the final state.
void SuperGrid::CancelEdit() {
  if (!editing_) return;
  SetTextMatrix(editRow_, editCol_, oldText_);
  editing_ = false;
  RaiseEditCancel();
  bool begin = false;
  RaiseBeginEnd(begin);
}

// Only for columns of reference type 1. The handler gets the edit's text and may replace it; a new
// text then goes through the same check as a typed one.
int SuperGrid::Browse() {
  if (!editing_ && !BeginEdit()) return kEditNotBegun;
  if (ColRefType(editCol_) != 1)
    com::Raise(5, "Column " + std::to_string(editCol_) + " of " + Name() + " has no browse button", Name());
  std::string text = editText_;
  RaiseBrowse(text, editRow_, editCol_);
  if (!editing_) return kEditEnded;  // the handler ended the edit itself
  SetTextMatrix(editRow_, editCol_, text);
  // If the handler chose nothing new, no check runs and the user can go on typing in the open
  // edit.
  if (text == editText_ || text == oldText_) {
    editText_ = text;
    return kEditPending;  // the edit stays open
  }
  editText_ = text;
  // The cell already shows the chosen text; the check compares against the text before the edit.
  return EndEdit();
}

// Only for columns of reference type 4. The list is asked for afresh each time, and an item it
// does not offer raises an error before the edit's text is touched.
int SuperGrid::ChooseFromList(const std::string& item) {
  if (!editing_ && !BeginEdit()) return kEditNotBegun;
  if (ColRefType(editCol_) != 4)
    com::Raise(5, "Column " + std::to_string(editCol_) + " of " + Name() + " offers no list", Name());
  CellListItems list;
  RaiseList(editRow_, editCol_, list);
  if (std::find(list.items.begin(), list.items.end(), item) == list.items.end())
    com::Raise(5, "The list of column " + std::to_string(editCol_) + " offers no \"" + item + "\"", Name());
  editText_ = item;
  return EndEdit();
}

// Click, begin, type and end in one call. The cursor is compared after the click because a click
// on a heading succeeds without moving, and a handler may have sent the cursor elsewhere.
int SuperGrid::EditCell(int row, int col, const std::string& text) {
  if (!ClickCell(row, col) || Row() != row || Col() != col) return kEditNotBegun;
  if (!BeginEdit()) return kEditNotBegun;
  TypeText(text);
  // The control stops the keys at the column's length; a text given whole is cut there, and the
  // user is told so before the check.
  const int max = ColMaxLength(editCol_);
  // Measured after filtering, as TypeText does, so dropped characters do not bring up the message.
  if (editing_ && max > 0 && static_cast<int>(CharCount(FilterTyped(text))) > max)
    MsgBox(com::Message("Norv.ui.grid.cut", "This column takes at most {0} characters; the text typed was cut to: {1}",
                        {std::to_string(max), editText_}),
           64, Parent() ? Parent()->Caption() : std::string());
  return EndEdit();
}

int SuperGrid::BrowseCell(int row, int col) {
  if (!ClickCell(row, col) || Row() != row || Col() != col) return kEditNotBegun;
  return Browse();
}

int SuperGrid::ChooseCell(int row, int col, const std::string& item) {
  if (!ClickCell(row, col) || Row() != row || Col() != col) return kEditNotBegun;
  return ChooseFromList(item);
}

// Without a handler the result stays 2 and the text is accepted.
int SuperGrid::RaiseCellCheck(std::string& text, int row, int col) {
  int result = 2;
  if (OnCellDataCheck) OnCellDataCheck(text, result, row, col);
  return result;
}

void SuperGrid::RaiseBrowse(std::string& text, int row, int col) {
  if (OnBrowUser) OnBrowUser(text, row, col);
}

void SuperGrid::RaiseList(int row, int col, CellListItems& list) {
  if (OnCellDropDown) OnCellDropDown(row, col, list);
}

// Both handlers share one result, so the second can overrule the first. Only 1 holds the user on
// the row; 0 lets the row go here, while GridBody's version reports it as refused.
int SuperGrid::RaiseRowLeave(int row) {
  int result = 2;
  if (OnRowCheck) OnRowCheck(result, row, 0);
  if (OnValidateRow) OnValidateRow(result, row, 0);
  return result == 1 ? kEditPending : kEditEnded;
}

// Settles an open edit first, since accepting it may be what marks the row as changed. The mark
// stays only while the row is pending, so a later call tries again.
int SuperGrid::StoreRow() {
  if (EndEdit() == kEditPending) return kEditPending;
  if (!rowDirty_) return kEditEnded;
  const int stored = RaiseRowLeave(Row());
  if (stored != kEditPending) rowDirty_ = false;
  return stored;
}

// For a user, a refused text or row check answers false and the cursor stays. For code the move
// goes on: a refused text is dropped and the row is not checked.
bool SuperGrid::MoveTo(int row, int col, bool byUser) {
  // A click into the cell being edited stays in its edit: a refused text can be typed over there.
  if (editing_ && byUser && row == editRow_ && col == editCol_ && row == Row() && col == Col()) return true;
  if (editing_) {
    int ended = EndEdit();
    if (ended == kEditPending) {
      if (byUser) return false;
      CancelEdit();  // code moves on: the refused text is dropped
    }
  }
  if (byUser && row != Row()) {
    // The row check comes for every row the user leaves, typed in or not; the row's save only for
    // a row typed in.
    if (rowDirty_) {
      // RaiseRowLeave raises OnRowCheck itself, so a changed row takes this branch alone and is
      // not checked twice.
      if (RaiseRowLeave(Row()) == kEditPending) return false;
    } else if (OnRowCheck && Row() >= FixedRows() && Row() < Rows()) {
      int result = 2;
      OnRowCheck(result, Row(), 0);
      if (result == 1) return false;
    }
  }
  // The mark belongs to the current row and must not pass to the next one. Code that moves off a
  // changed row without StoreRow loses it.
  if (row != Row()) rowDirty_ = false;
  return FlexGrid::MoveTo(row, col, byUser);
}

// OnCellEnter comes with every real move, OnRowChange only when the row differs from the one
// before it.
void SuperGrid::AfterMove(int oldRow, int oldCol) {
  (void)oldCol;
  if (OnCellEnter) OnCellEnter();
  if (oldRow != Row() && OnRowChange) OnRowChange();
}

// Closes the edit without writing to the cell, unlike CancelEdit, because its callers may already
// have removed that cell.
void SuperGrid::AbandonEdit() {
  if (!editing_) return;
  editing_ = false;
  bool begin = false;
  RaiseBeginEnd(begin);
}

// Keeps remembered rows on their data: with rows 2 and 5 unstored, inserting at 3 makes them 2 and
// 6. The row of an open edit moves along in the same way.
void SuperGrid::RowInserted(int row) {
  for (int& r : unstored_)
    if (row <= r) ++r;
  if (editing_ && row <= editRow_) ++editRow_;
}

void SuperGrid::RowRemoved(int row) {
  // The removed row is erased before the others shift. With rows 3 and 4 noted and row 3 removed,
  // shifting first would turn 4 into 3 and then lose both.
  std::erase(unstored_, row);
  for (int& r : unstored_)
    if (row < r) --r;
  if (row == Row() || row < Row()) rowDirty_ = false;
  if (!editing_) return;
  if (row == editRow_) return AbandonEdit();
  if (row < editRow_) --editRow_;
}

// Drops notes about rows past the new end and abandons an edit whose cell is gone.
void SuperGrid::ShapeShrunk() {
  std::erase_if(unstored_, [&](int r) { return r >= rows_; });
  if (editing_ && (editRow_ >= rows_ || editCol_ >= cols_)) AbandonEdit();
}

void SuperGrid::KeyDefault(int keyCode, int shift) {
  (void)shift;
  // Escape leaves a pending edit, refused or not, and the cell shows its stored text again.
  if (keyCode == kKeyEscape && editing_) CancelEdit();
}

void SuperGrid::AfterClick() {
  if (OnAfterClick) OnAfterClick();
}

std::string SuperGrid::Describe() const {
  std::string d = FlexGrid::Describe();
  if (EditLock()) d += " locked";
  if (editing_) d += " editing (" + std::to_string(editRow_) + ", " + std::to_string(editCol_) + ") \"" + editText_ + "\"";
  return d;
}

// --- GridBody -------------------------------------------------------------------------------

int GridBody::RaiseCellCheck(std::string& text, int row, int col) {
  int result = 2;
  if (OnCellCheck) OnCellCheck(text, result, row, col);
  // 1 refuses and keeps the edit open; anything else accepts.
  return result == 1 ? 1 : 2;
}

void GridBody::RaiseBrowse(std::string& text, int row, int col) {
  if (OnCellRefer) OnCellRefer(text, row, col);
}

void GridBody::RaiseList(int row, int col, CellListItems& list) {
  if (OnCellList) OnCellList(row, col, list);
}

// Unlike SuperGrid's version this tells refused (0) from accepted. MoveTo stops only on pending,
// so a refused row lets the user leave, while StoreRow passes the refusal to its caller.
int GridBody::RaiseRowLeave(int row) {
  int result = 2;
  if (OnRowCommit) OnRowCommit(result, row, 0);
  return result == 1 ? kEditPending : result == 0 ? kEditRefused : kEditEnded;
}

// The edit is cancelled and the row's mark cleared first, so the handler can refill the row
// without an open edit over it.
void GridBody::ResetRow() {
  RequireUsable();
  CancelEdit();
  rowDirty_ = false;
  if (OnRowReset) OnRowReset();
}

void GridBody::RaiseEditCancel() {
  if (OnEditCancel) OnEditCancel();
}

std::string GridBody::FilterTyped(const std::string& text) const {
  // A number column's text goes to the check whole: a refused character is no part of a number,
  // and dropped it would leave a text of them blank, which a number cell takes as 0.
  if (FormattedColumn(EditCol())) return text;
  std::string out;
  for (char ch : text)
    if (badstr().find(ch) == std::string::npos) out += ch;
  return out;
}

}  // namespace ui

// --- Late-bound members ------------------------------------------------------------------

namespace ui {

// Whether a name is read or set depends on `kind`; setting goes through the ordinary setters, so
// late-bound callers meet the same range checks and events. Names not handled here go on to
// Control.
com::Variant FlexGrid::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  LateCall c{name, kind, args};
  auto i = [&](size_t n) { return static_cast<int>(c.Arg(n)); };
  auto toInt = [](long v) { return static_cast<int>(v); };
  if (c.Is("Rows")) return c.Long([&] { return Rows(); }, [&](long v) { SetRows(toInt(v)); });
  if (c.Is("Cols")) return c.Long([&] { return Cols(); }, [&](long v) { SetCols(toInt(v)); });
  if (c.Is("FixedRows")) return c.Long([&] { return FixedRows(); }, [&](long v) { SetFixedRows(toInt(v)); });
  if (c.Is("FixedCols")) return c.Long([&] { return FixedCols(); }, [&](long v) { SetFixedCols(toInt(v)); });
  if (c.Is("Row")) return c.Long([&] { return Row(); }, [&](long v) { SetRow(toInt(v)); });
  if (c.Is("Col")) return c.Long([&] { return Col(); }, [&](long v) { SetCol(toInt(v)); });
  if (c.Is("RowSel")) return c.Long([&] { return RowSel(); }, [&](long v) { SetRowSel(toInt(v)); });
  if (c.Is("ColSel")) return c.Long([&] { return ColSel(); }, [&](long v) { SetColSel(toInt(v)); });
  if (c.Is("TopRow")) return c.Long([&] { return TopRow(); }, [&](long v) { SetTopRow(toInt(v)); });
  // Another name for TopRow, as SelEndRow and SelEndCol below are for RowSel and ColSel.
  if (c.Is("ScrollPosition")) return c.Long([&] { return TopRow(); }, [&](long v) { SetTopRow(toInt(v)); });
  if (c.Is("SelEndRow")) return c.Long([&] { return RowSel(); }, [&](long v) { SetRowSel(toInt(v)); });
  if (c.Is("SelEndCol")) return c.Long([&] { return ColSel(); }, [&](long v) { SetColSel(toInt(v)); });
  if (c.Is("SelectStyle") || c.Is("SelectMode") || c.Is("SelectionMode"))
    return c.Long([&] { return SelectionMode(); }, [&](long v) { SetSelectionMode(toInt(v)); });
  if (c.Is("TextMatrix"))
    return c.Text([&] { return TextMatrix(i(0), i(1)); }, [&](const std::string& v) { SetTextMatrix(i(0), i(1), v); });
  if (c.Is("Text")) return c.Text([&] { return Text(); }, [&](const std::string& v) { SetText(v); });
  if (c.Is("ColWidth")) return c.Long([&] { return ColWidth(i(0)); }, [&](long v) { SetColWidth(i(0), v); });
  if (c.Is("RowHeight")) return c.Long([&] { return RowHeight(i(0)); }, [&](long v) { SetRowHeight(i(0), v); });
  if (c.Is("ColAlignment"))
    return c.Long([&] { return ColAlignment(i(0)); }, [&](long v) { SetColAlignment(i(0), toInt(v)); });
  if (c.Is("CellAlignment"))
    return c.Long([&] { return CellAlignment(); }, [&](long v) { SetCellAlignment(toInt(v)); });
  if (c.Is("CellBackColor")) return c.Long([&] { return CellBackColor(); }, [&](long v) { SetCellBackColor(v); });
  if (c.Is("CellForeColor")) return c.Long([&] { return CellForeColor(); }, [&](long v) { SetCellForeColor(v); });
  // Tested together with the kind, so the same name used as a property goes on to Control::Invoke.
  if (c.Is("SetCellBackColor") && kind == com::CallKind::Method) {
    SetCellBackColor(i(0), i(1), c.Arg(2));
    return {};
  }
  if (c.Is("Redraw")) return c.Bool([&] { return Redraw(); }, [&](bool v) { SetRedraw(v); });
  if (c.Is("FormatString"))
    return c.Text([&] { return FormatString(); }, [&](const std::string& v) { SetFormatString(v); });
// Makes the name to match, the getter and the setter from one word: BackColorSel gives
// "BackColorSel", BackColorSel() and SetBackColorSel(v).
#define UI_LATE_COLOUR(P) \
  if (c.Is(#P)) return c.Long([&] { return P(); }, [&](long v) { Set##P(v); });
  UI_LATE_COLOUR(BackColorFixed)
  UI_LATE_COLOUR(ForeColorFixed)
  UI_LATE_COLOUR(BackColorSel)
  UI_LATE_COLOUR(ForeColorSel)
  UI_LATE_COLOUR(BackColorBkg)
  UI_LATE_COLOUR(GridColor)
  UI_LATE_COLOUR(GridColorFixed)
#undef UI_LATE_COLOUR
  if (c.Is("AddItem") && kind == com::CallKind::Method) {
    // The text is required, and at() throws when it is missing. The row may be left out, and -1
    // then appends.
    AddItem(args.at(0).ToString(), args.size() > 1 ? args[1].ToLong() : -1);
    return {};
  }
  // The comma runs the call, which returns nothing, and then gives an empty Variant as the result.
  if ((c.Is("RemoveItem") || c.Is("RemoveRow")) && kind == com::CallKind::Method) return RemoveItem(i(0)), com::Variant();
  if (c.Is("Clear") && kind == com::CallKind::Method) return Clear(), com::Variant();
  return Control::Invoke(name, kind, args);
}

// SuperGrid's own names are tried first, and the rest go to FlexGrid.
com::Variant SuperGrid::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  LateCall c{name, kind, args};
  auto i = [&](size_t n) { return static_cast<int>(c.Arg(n)); };
  if (c.Is("BackColorTotal")) return c.Long([&] { return BackColorTotal(); }, [&](long v) { SetBackColorTotal(v); });
  if (c.Is("EditLock")) return c.Bool([&] { return EditLock(); }, [&](bool v) { SetEditLock(v); });
  // The kind is not tested, so even reading this name as a property ends the edit; the caller gets
  // EndEdit's result code.
  if (c.Is("EndEdit") || c.Is("EndEditRequest")) return com::Variant(EndEdit());
  if (c.Is("ProtectUnload")) return com::Variant(ProtectUnload());
  if (c.Is("TextMatrixTotal"))
    return c.Text([&] { return TextMatrixTotal(i(0)); }, [&](const std::string& v) { SetTextMatrixTotal(i(0), v); });
  if (c.Is("ApplyBackColor") && kind == com::CallKind::Method) return ApplyBackColor(c.Arg(0)), com::Variant();
  if (c.Is("AdJustGridWidth") && kind == com::CallKind::Method) return AdJustGridWidth(), com::Variant();
  if (c.Is("SetColProperty") && kind == com::CallKind::Method) {
    SetColProperty(i(0), i(1), i(2), i(3), i(4));
    return {};
  }
  if (c.Is("ColMaxLength")) return c.Long([&] { return ColMaxLength(i(0)); }, [&](long v) { SetColMaxLength(i(0), static_cast<int>(v)); });
  if (c.Is("ColDataType")) return c.Long([&] { return ColDataType(i(0)); }, [&](long v) { SetColDataType(i(0), static_cast<int>(v)); });
  return FlexGrid::Invoke(name, kind, args);
}

com::Variant GridBody::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  LateCall c{name, kind, args};
  if (c.Is("badstr")) return c.Text([&] { return badstr(); }, [&](const std::string& v) { Setbadstr(v); });
  return SuperGrid::Invoke(name, kind, args);
}

}  // namespace ui
