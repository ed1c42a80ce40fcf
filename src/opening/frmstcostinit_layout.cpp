// The grid layout of the opening balance form: columns from the configured column set, the field
// and column maps, and the dressing of each known column.
#include <algorithm>

#include "common/numbercheck.h"
#include "common/outsourced.h"
#include "formservice/clscahelper.h"
#include "core/globals.h"
#include "opening/frmstcostinit.h"
#include "platform/com/error.h"

namespace ca {

namespace {

// Puts the configured column set on the grid and keeps the name-to-position map through which the
// other methods reach their cells. SetColumns rebuilds that map, then walks kDress and looks up
// each field with FieldCol, so a column's place in the set does not matter. Until SetColumns has
// run with a column set, FieldCol finds nothing. ChangeColumns lets the user choose columns and
// then fills the rows again, since their cells were placed by the former positions.
enum InitLayoutKind { kInitLayoutText = 1, kInitLayoutNumber = 4 };
enum InitLayoutWidth { kSetWidth, kFixed2000, kInitLayoutVariance };

struct ColumnDress {
  const char* field;
  InitLayoutKind kind;
  int length;
  int decimals;  // -1: the quantity format's
  bool browse;
  // kSetWidth leaves the width as the column set gave it; kInitLayoutVariance switches between
  // 2000 and 0 with gICYFTMethod.
  InitLayoutWidth width;
};

// In the order they are dressed.
const ColumnDress kDress[] = {
    {"cDeptId", kInitLayoutText, 200, 0, true, kSetWidth},
    {"cDepName", kInitLayoutText, 200, 0, true, kSetWidth},
    {"cInvCode", kInitLayoutText, 200, 0, false, kSetWidth},
    {"cInvName", kInitLayoutText, 200, 0, false, kSetWidth},
    {"cInvStd", kInitLayoutText, 200, 0, false, kSetWidth},
    {"cComUnitName", kInitLayoutText, 200, 0, false, kSetWidth},
    {"MoCode", kInitLayoutText, 200, 0, false, kSetWidth},
    {"SortSeq", kInitLayoutText, 200, 0, false, kSetWidth},
    {"OnLineQuan", kInitLayoutNumber, kNumberCellLength, -1, false, kSetWidth},
    {"fInvStdCostE", kInitLayoutNumber, kAmountCellLength, 2, true, kSetWidth},
    {"fInvPriceDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fInvQuanDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fLaborStdCostE", kInitLayoutNumber, kAmountCellLength, 2, false, kFixed2000},
    {"fLaborPriceDifBE", kInitLayoutNumber, kAmountCellLength, 2, false, kSetWidth},
    {"fLaborQuanDifBE", kInitLayoutNumber, kAmountCellLength, 2, false, kSetWidth},
    {"fLaborPriceDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fLaborQuanDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fManuFixStdCostE", kInitLayoutNumber, kAmountCellLength, 2, true, kSetWidth},
    {"fManuFixPriceDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fManuFixQuanDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fManuVarStdCostE", kInitLayoutNumber, kAmountCellLength, 2, true, kSetWidth},
    {"fManuVarQuanDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fManuVarPriceDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"cOmCostDifE", kInitLayoutNumber, kAmountCellLength, 2, false, kInitLayoutVariance},
    {"fTotalCost", kInitLayoutNumber, kAmountCellLength, 2, false, kSetWidth},
    {"ID", kInitLayoutText, 15, 0, false, kSetWidth},
};

constexpr int kMaxQuantityDecimals = 8;

// Clamps the setting into 0 to 8, so -3 gives 0 and 12 gives 8.
int QuantityDecimals(int quantityDecimals) {
  return std::clamp(quantityDecimals, 0, kMaxQuantityDecimals);
}

}  // namespace

// Three decimals give "0.000"; none gives "0", without a trailing point.
std::string OpeningQuantityFormat(int quantityDecimals) {
  int d = QuantityDecimals(quantityDecimals);
  return d == 0 ? "0" : "0." + std::string(d, '0');
}

// Returns 0 for a field outside the column set. Column 0 holds the row numbers, so callers must
// test for col > 0 before writing a cell.
int FrmStCostInit::FieldCol(const std::string& field) const {
  auto it = fieldMap_.find(field);
  return it == fieldMap_.end() ? 0 : it->second;
}

bool FrmStCostInit::SetColumns(bool bShowUI) {
  auto& grid = SuperGridVouch;
  const int16_t option = G().gICYFTMethod != 0 ? 1 : 2;
  bool result = false;
  auto& helper = CurrentCAHelper();
  if (helper.ColSet(funcId_, colSet_, option, bShowUI)) {
    helper.SetSgdStyle(funcId_, grid, *colSet_);
    result = true;
  }
  // Both maps are rebuilt even when ColSet returned false, from whatever colSet_ then holds.
  fieldMap_.clear();
  colMap_.clear();
  if (colSet_) {
    for (long k = 1; k <= colSet_->Count(); ++k) {
      const std::string& field = colSet_->Item(k)->Field;
      colMap_[static_cast<int>(k)] = field;
      // A field listed twice keeps its last position here, while colMap_ keeps both.
      fieldMap_[field] = static_cast<int>(k);
    }
  }
  // The alignment goes to the current cell, so this moves the grid's current row and column and
  // does not put them back.
  auto centreCaption = [&](int col) {
    grid.SetRow(0);
    grid.SetCol(col);
    grid.SetCellAlignment(4);
  };
  centreCaption(0);
  grid.SetTextMatrix(0, 0, "");
  grid.SetColAlignment(0, 4);
  grid.SetColProperty(0, 200, 0, kInitLayoutText, 0);
  const bool showVariances = G().gICYFTMethod == 1;
  for (const auto& d : kDress) {
    int col = FieldCol(d.field);
    // Skips fields the set leaves out and positions beyond the grid's present columns.
    if (col <= 0 || col >= grid.Cols()) continue;
    // With gQuanDec at 3, OnLineQuan gets 3 places; the amounts stay at 2.
    int decimals = d.decimals < 0 ? QuantityDecimals(G().gQuanDec) : d.decimals;
    grid.SetColProperty(col, d.length, d.browse ? 1 : 0, d.kind, decimals);
    // A number shows at least its places and every further one its column keeps, as stored.
    grid.SetColFormat(col, d.kind == kInitLayoutNumber ? NumberCellFormat(decimals) : std::string());
    centreCaption(col);
    if (d.width == kFixed2000) grid.SetColWidth(col, 2000);
    // Width 0 hides the column but keeps it in the grid, so its cells can still be filled and
    // read.
    if (d.width == kInitLayoutVariance) grid.SetColWidth(col, showVariances ? 2000 : 0);
    if (std::string(d.field) == "ID") grid.SetColAlignment(col, 1);
  }
  return result;
}

// The variance columns are found by name, so that a column set in another order never hides the
// key or an editable column in their place.
void FrmStCostInit::HideVarianceColumns() {
  if (G().gICYFTMethod != 0) return;
  for (const auto& d : kDress) {
    if (d.width != kInitLayoutVariance) continue;
    int col = FieldCol(d.field);
    if (col > 0 && col < SuperGridVouch.Cols()) SuperGridVouch.SetColWidth(col, 0);
  }
}

// Missing heads are generated only while the balances are unposted, and before the listing so that
// it includes them. If SetColumns returns false, the rows are not listed again.
void FrmStCostInit::ChangeColumns() {
  if (!SetColumns(true)) return;
  if (!IsMOOpeningPosted()) ReLoadData();
  ListVersionData();
}

}  // namespace ca
