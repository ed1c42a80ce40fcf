// The grids' headers: column count and captions, widths, editing properties, fixed columns and
// alignment, per layout.
#include <vector>

#include "common/numbercheck.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/grideditor.h"

namespace ca {

// A column's editing properties: the money column, a descriptive column, a column whose browse
// button the editing handlers serve (accounts, summary), or the plain text property of column 0.
struct VoucherGridProp {
  int col, length, refType, dataType;
  bool money = false;
};

namespace {

constexpr long kDefault = -1;  // the grid's own width stands
constexpr int kShownAsHeld = -1;  // decimals of a column whose cells are shown as they stand
constexpr long kDept = 1200;   // the debit and the credit department after the summary

VoucherGridProp GridHeadersMoney(int col) { return {col, kAmountCellLength, 0, 4, true}; }
VoucherGridProp GridHeadersText(int col, int length, int refType) { return {col, length, refType, 1}; }

// The captions of each layout by text key, "|" between columns.
constexpr const char* kOrderFormat = "Norv.ca.tekvar.frmvofin.orderHeader";
constexpr const char* kPeriodFormat = "Norv.ca.tekvar.frmvofin.periodHeader";
constexpr const char* kOmCostFormat = "Norv.ca.tekvar.frmvofin.omCostHeader";
constexpr const char* kSalesFormat = "Norv.ca.tekvar.frmvofin.salesHeader";
constexpr const char* kWipFormat = "Norv.ca.tekvar.frmvofin.wipHeader";
constexpr const char* kInventoryFormat = "Norv.ca.tekvar.frmvofin.inventoryHeader";
constexpr const char* kProcessFormatKey = "Norv.ca.kitocafind.frmvofin.00071";

}  // namespace

struct frmvofin::Layout {
  std::string format;             // text key of the captions; none: the process layout's
  std::vector<long> widths;       // per column, kDefault: none set
  std::vector<VoucherGridProp> props;  // the last one set wins
  int fixedCols;
  std::vector<std::pair<int, int>> alignments;  // the grid's own (those SetAlign leaves alone)
  std::vector<int> centredHeaders;
};

void frmvofin::BuildHeader(ui::SuperGrid& grid, const Layout& layout) {
  std::string format;
  int cols = 0;
  format = GetText(layout.format.empty() ? kProcessFormatKey : layout.format.c_str());
  cols = 1;
  for (char ch : format) cols += ch == '|';
  grid.SetCols(cols);
  grid.SetFormatString(format);
  for (size_t c = 0; c < layout.widths.size(); ++c)
    if (layout.widths[c] != kDefault) grid.SetColWidth(static_cast<int>(c), layout.widths[c]);
  // An amount cell holds the amount with every place it keeps (AmountCellText) and shows it so.
  for (const VoucherGridProp& p : layout.props)
    grid.SetColProperty(p.col, p.length, p.refType, p.dataType, p.money ? kShownAsHeld : 0);
  grid.SetLayoutOption(1);
  grid.SetFixedCols(layout.fixedCols);
  // The grey of held lines and the colour of the total row: cells painted so are not edited.
  grid.RegisterBackColor(0xE8E8E8);
  grid.RegisterBackColor(0xC7F3F7);
  for (auto [col, alignment] : layout.alignments) grid.SetColAlignment(col, alignment);
  grid.SetRow(0);
  for (int col : layout.centredHeaders) {
    grid.SetCol(col);
    grid.SetCellAlignment(4);
  }
  SetAlign(grid);
}

void frmvofin::SetupSGD1Header(bool orderLayout) {
  if (orderLayout) {
    BuildHeader(SGD1, {kOrderFormat,
                       {0, 1200, 1200, 1200, kDefault, kDefault, 1500, 1500, kDefault, 1200, 1200, 1200, kDept, kDept, 1400, 0},
                       {GridHeadersText(5, 20, 0), GridHeadersText(6, 30, 0), GridHeadersMoney(8), GridHeadersText(9, 20, 1), GridHeadersText(10, 20, 1),
                        GridHeadersText(11, kSummaryCellLength, 1), GridHeadersText(0, 0, 0)},
                       7, {}, {}});
    return;
  }
  BuildHeader(SGD1, {"",
                     {1600, 1600, 1600, 800, 800, 2000, kDept, kDept, 0},
                     {GridHeadersText(0, 20, 0), GridHeadersText(1, 30, 0), GridHeadersMoney(2), GridHeadersText(3, 20, 1), GridHeadersText(4, 20, 1), GridHeadersText(5, kSummaryCellLength, 1),
                      GridHeadersText(0, 0, 0)},
                     2, {}, {}});
}

void frmvofin::SetupSGD2Header() {
  BuildHeader(SGD2, {kOrderFormat,
                     {0, 1200, 1200, 1200, kDefault, kDefault, 1500, 1500, kDefault, 1200, 1200, 1200, kDept, kDept, 2000, 0},
                     {GridHeadersText(5, 20, 0), GridHeadersText(6, 30, 0), GridHeadersMoney(8), GridHeadersText(9, 20, 1), GridHeadersText(10, 20, 1), GridHeadersText(11, kSummaryCellLength, 1),
                      GridHeadersText(0, 0, 0)},
                     8, {}, {}});
}

namespace {

frmvofin::Layout PeriodCostLayout(const char* format, long versionWidth) {
  return {format,
          {0, versionWidth, 1200, 1200, kDefault, 1500, 1500, kDefault, 1200, 1200, 1200, 2000, kDept, kDept, 0},
          {GridHeadersText(5, 20, 0), GridHeadersText(6, 30, 0), GridHeadersMoney(8), GridHeadersText(9, 20, 1), GridHeadersText(10, 20, 1), GridHeadersText(11, kSummaryCellLength, 1),
           GridHeadersText(0, 0, 0)},
          7, {}, {}};
}

}  // namespace

void frmvofin::SetupSGD4Header() { BuildHeader(SGD4, PeriodCostLayout(kPeriodFormat, 1200)); }

void frmvofin::SetupSGD5Header() { BuildHeader(SGD5, PeriodCostLayout(kPeriodFormat, 1200)); }

void frmvofin::SetupGridOmCostHeader() {
  Layout layout = PeriodCostLayout(kOmCostFormat, 0);
  layout.alignments = {{8, 7}, {11, 1}, {6, 1}};
  layout.centredHeaders = {6, 8, 11};
  BuildHeader(GridOmCost, layout);
}

void frmvofin::SetupSGD7Header() {
  BuildHeader(SGD7, {kSalesFormat,
                     {0, 1400, 1400, 1400, 1500, 1500, kDefault, 1200, 1200, 1200, 2000, kDept, kDept, 0, 0},
                     {GridHeadersText(3, 20, 0), GridHeadersText(4, 30, 0), GridHeadersMoney(7), GridHeadersText(8, 20, 1), GridHeadersText(9, 20, 1), GridHeadersText(10, kSummaryCellLength, 1),
                      GridHeadersText(0, 0, 0)},
                     7, {}, {}});
}

void frmvofin::SetupSGD8Header() {
  BuildHeader(SGD8, {kWipFormat,
                     {0, 1200, 1200, 1200, kDefault, kDefault, kDefault, 1200, 1200, 1200, 2000, kDept, kDept, 0},
                     {GridHeadersText(1, 20, 0), GridHeadersText(2, 30, 0), GridHeadersMoney(7), GridHeadersText(8, 20, 1), GridHeadersText(9, 20, 1), GridHeadersText(10, kSummaryCellLength, 1),
                      GridHeadersText(0, 0, 0)},
                     0, {}, {}});
}

void frmvofin::SetupJZCHGridHeader() {
  BuildHeader(JZCHGrid, {kInventoryFormat,
                         {0, 1200, 1200, 1200, 1200, 1200, 1200, 2000, kDept, kDept, 0},
                         {GridHeadersMoney(4), GridHeadersText(5, 20, 1), GridHeadersText(6, 20, 1), GridHeadersText(7, kSummaryCellLength, 1), GridHeadersText(0, 0, 0)},
                         4, {{5, 4}, {7, 1}, {1, 1}}, {2, 4, 7}});
}

void frmvofin::SetAlign(ui::Control& control) {
  auto* grid = dynamic_cast<ui::FlexGrid*>(&control);
  if (!grid) com::Raise(438, "", Name());
  const std::string name = grid->Name();
  if (name == "JZCHGrid" || name == "GridOmCost") return;
  const int cols = grid->Cols();
  int amount = -1;
  if (const VoucherKind* kind = KindByGrid(name)) amount = AmountColumn(*kind, cols);
  for (int c = 0; c < cols; ++c) {
    grid->SetColAlignment(c, c == amount ? 7 : 1);
    grid->SetCol(c);
    grid->SetCellAlignment(4);
  }
}

}  // namespace ca
