// The grid layout of the opening balance form: columns from the configured column set, the field
// and column maps, and the dressing of each known column.
#include <algorithm>

#include "common/outsourced.h"
#include "formservice/clscahelper.h"
#include "core/globals.h"
#include "opening/frmstcostinit.h"
#include "platform/com/error.h"

namespace ca {

namespace {

enum Kind { kText = 1, kNumber = 4 };
enum Width { kSetWidth, kFixed2000, kVariance };

struct ColumnDress {
  const char* field;
  Kind kind;
  int length;
  int decimals;  // -1: the quantity format's
  bool browse;
  Width width;
};

// In the order they are dressed.
const ColumnDress kDress[] = {
    {"cDeptId", kText, 200, 0, true, kSetWidth},
    {"cDepName", kText, 200, 0, true, kSetWidth},
    {"cInvCode", kText, 200, 0, false, kSetWidth},
    {"cInvName", kText, 200, 0, false, kSetWidth},
    {"cInvStd", kText, 200, 0, false, kSetWidth},
    {"cComUnitName", kText, 200, 0, false, kSetWidth},
    {"MoCode", kText, 200, 0, false, kSetWidth},
    {"SortSeq", kText, 200, 0, false, kSetWidth},
    {"OnLineQuan", kNumber, 15, -1, false, kSetWidth},
    {"fInvStdCostE", kNumber, 15, 2, true, kSetWidth},
    {"fInvPriceDifE", kNumber, 15, 2, false, kVariance},
    {"fInvQuanDifE", kNumber, 15, 2, false, kVariance},
    {"fLaborStdCostE", kNumber, 15, 2, false, kFixed2000},
    {"fLaborPriceDifBE", kNumber, 15, 2, false, kSetWidth},
    {"fLaborQuanDifBE", kNumber, 15, 2, false, kSetWidth},
    {"fLaborPriceDifE", kNumber, 15, 2, false, kVariance},
    {"fLaborQuanDifE", kNumber, 15, 2, false, kVariance},
    {"fManuFixStdCostE", kNumber, 15, 2, true, kSetWidth},
    {"fManuFixPriceDifE", kNumber, 15, 2, false, kVariance},
    {"fManuFixQuanDifE", kNumber, 15, 2, false, kVariance},
    {"fManuVarStdCostE", kNumber, 15, 2, true, kSetWidth},
    {"fManuVarQuanDifE", kNumber, 15, 2, false, kVariance},
    {"fManuVarPriceDifE", kNumber, 15, 2, false, kVariance},
    {"cOmCostDifE", kNumber, 15, 2, false, kVariance},
    {"fTotalCost", kNumber, 15, 2, false, kSetWidth},
    {"ID", kText, 15, 0, false, kSetWidth},
};

constexpr int kMaxQuantityDecimals = 8;

int QuantityDecimals(int quantityDecimals) {
  return std::clamp(quantityDecimals, 0, kMaxQuantityDecimals);
}

}  // namespace

std::string OpeningQuantityFormat(int quantityDecimals) {
  int d = QuantityDecimals(quantityDecimals);
  return d == 0 ? "0" : "0." + std::string(d, '0');
}

int FrmStCostInit::FieldCol(const std::string& field) const {
  auto it = fieldMap_.find(field);
  return it == fieldMap_.end() ? 0 : it->second;
}

bool FrmStCostInit::SetColumns(bool bShowUI) {
  auto& grid = SuperGridVouch;
  const int16_t option = G().gICYFTMethod != 0 ? 1 : 2;
  bool result = false;
  if (!G().gCAHelper) com::Raise(91, "Object variable or With block variable not set", "gCAHelper");
  if (G().gCAHelper->ColSet(funcId_, colSet_, option, bShowUI)) {
    G().gCAHelper->SetSgdStyle(funcId_, grid, *colSet_);
    result = true;
  }
  fieldMap_.clear();
  colMap_.clear();
  if (colSet_) {
    for (long k = 1; k <= colSet_->Count(); ++k) {
      const std::string& field = colSet_->Item(k)->Field;
      colMap_[static_cast<int>(k)] = field;
      fieldMap_[field] = static_cast<int>(k);
    }
  }
  auto centreCaption = [&](int col) {
    grid.SetRow(0);
    grid.SetCol(col);
    grid.SetCellAlignment(4);
  };
  centreCaption(0);
  grid.SetTextMatrix(0, 0, "");
  grid.SetColAlignment(0, 4);
  grid.SetColProperty(0, 200, 0, kText, 0);
  const bool showVariances = G().gICYFTMethod == 1;
  for (const auto& d : kDress) {
    int col = FieldCol(d.field);
    if (col <= 0 || col >= grid.Cols()) continue;
    int decimals = d.decimals < 0 ? QuantityDecimals(G().gQuanDec) : d.decimals;
    grid.SetColProperty(col, d.length, d.browse ? 1 : 0, d.kind, decimals);
    centreCaption(col);
    if (d.width == kFixed2000) grid.SetColWidth(col, 2000);
    if (d.width == kVariance) grid.SetColWidth(col, showVariances ? 2000 : 0);
    if (std::string(d.field) == "ID") grid.SetColAlignment(col, 1);
  }
  return result;
}

// The variance columns are found by name, so that a column set in another order never hides the
// key or an editable column in their place.
void FrmStCostInit::HideVarianceColumns() {
  if (G().gICYFTMethod != 0) return;
  for (const auto& d : kDress) {
    if (d.width != kVariance) continue;
    int col = FieldCol(d.field);
    if (col > 0 && col < SuperGridVouch.Cols()) SuperGridVouch.SetColWidth(col, 0);
  }
}

void FrmStCostInit::ChangeColumns() {
  if (!SetColumns(true)) return;
  if (!IsMOOpeningPosted()) ReLoadData();
  ListVersionData();
}

}  // namespace ca
