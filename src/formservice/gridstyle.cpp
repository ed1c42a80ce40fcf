// Layout of the configured grids from a column set and the function's column formats.
#include "common/numbercheck.h"
#include "common/formhelpers.h"
#include "common/texts.h"
#include "common/xmlhelpers.h"
#include "formservice/clscahelper.h"
#include "platform/com/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

namespace {

// Counts the characters after the last dot: "0.00" has size 4 and its dot at 1, giving 4 - 1 - 1 =
// 2. A format without a dot gives 0.
int DecimalsOfFormat(const std::string& value) {
  auto dot = value.rfind('.');
  return dot == std::string::npos ? 0 : static_cast<int>(value.size() - dot - 1);
}

// The places of a column format node's number format: -2 for none; error 91 for a format the
// definitions lack.
int NodePlaces(const xml::Node& formats, const xml::Node& node) {
  const std::string format = node.GetAttribute("format");
  if (format.empty()) return -2;
  xml::Node def = clsCAHelper::NodeByAttribute(formats, "node", "type", format);
  if (!def) com::Raise(91, "Object variable or With block variable not set", "formatdef");
  return DecimalsOfFormat(def.GetAttribute("value"));
}

// Empty text counts as 0 without reaching the variant conversion.
int ToInt(const std::string& text) {
  if (text.empty()) return 0;
  return com::Variant(text).ToInteger();
}

// Shared layout of both grid styles. Cutting the rows to the fixed ones drops the data rows, so
// call it before filling the grid. `configure` may be empty; otherwise it runs for visible columns
// only.
void LayOutColumns(ui::FlexGrid& grid, const iface::ColumnSet& cols, int captionRow,
                   const std::function<void(int, const iface::ColumnInfo&)>& configure) {
  grid.SetRows(grid.FixedRows());
  grid.SetCols(static_cast<int>(cols.Count()) + grid.FixedCols());
  grid.SetRow(captionRow);
  for (long i = 1; i <= cols.Count(); ++i) {
    int c = grid.FixedCols() - 1 + static_cast<int>(i);
    auto col = cols.Item(c);
    // A hidden column keeps its place at width 0, so the columns after it don't shift. It gets no
    // caption and no cell properties.
    if (!col->Visible) {
      grid.SetColWidth(c, 0);
      continue;
    }
    grid.SetColAlignment(c, static_cast<int>(col->Alignment));
    grid.SetColWidth(c, col->Width);
    if (configure) configure(static_cast<int>(i), *col);
    grid.SetTextMatrix(captionRow, c, col->Caption);
    grid.SetCol(static_cast<int>(i));
    grid.SetCellAlignment(4);
  }
  if (grid.FixedCols() >= 1) grid.SetColAlignment(grid.FixedCols() - 1, 1);
}

}  // namespace

// Folds "no format" (-2), a missing column node and missing definitions into -1, so callers test
// one value. A format name without a definition still raises error 91.
int clsCAHelper::ColumnPlaces(const std::string& funcId, const std::string& field) const {
  xml::Node node = NodeByAttribute(FuncNode(funcId), "colformat/node", "name", field);
  const int places = node && root_ ? NodePlaces(root_.SelectSingleNode("//formatdef"), node) : -2;
  return places < 0 ? -1 : places;
}

void clsCAHelper::SetSgdStyle(const std::string& strFuncid, ui::SuperGrid& sgdData,
                              const iface::ColumnSet& objColInfor) {
  // With two fixed rows the captions go into row 1 of a SuperGrid, but into row 0 of another grid
  // type, which leaves its last fixed row free.
  int captionRow = sgdData.FixedRows() - (sgdData.TypeName() == "SuperGrid" ? 1 : 2);
  xml::Node formats = root_.SelectSingleNode("//formatdef");
  xml::Node func = FuncNode(strFuncid);
  xml::Node colformat = func ? func.SelectSingleNode("colformat") : xml::Node();
  // Raised before the layout starts, so a function without column formats leaves the grid as it
  // was.
  if (!colformat) com::Raise(91, "Object variable or With block variable not set", "colformat");
  LayOutColumns(sgdData, objColInfor, captionRow, [&](int i, const iface::ColumnInfo& col) {
    xml::Node node = NodeByAttribute(colformat, "node", "name", col.Field);
    // A column the formats don't mention still gets its width and caption from the column set,
    // just no cell properties.
    if (!node) return;
    std::string format = node.GetAttribute("format");
    // Without a format this is -2, which cancels the + 2 in the length below: a length attribute
    // of 20 stays 20. The same -2 goes on to the cell properties.
    const int decimals = NodePlaces(formats, node);
    // A number (a column with a number format) is refused by the check, never cut by the cell; it
    // shows at least its format's places and every further place its column keeps.
    const int length = !format.empty() ? kNumberCellLength : ToInt(node.GetAttribute("length")) + 2 + decimals;
    sgdData.SetColProperty(i, length, ToInt(node.GetAttribute("reftype")),
                           ToInt(node.GetAttribute("datatype")), decimals);
    sgdData.SetColFormat(i, format.empty() ? std::string() : NumberCellFormat(decimals));
  });
  xml::Node captionNode = root_.SelectSingleNode(strFuncid);
  std::string key = captionNode ? GetXmlAttribute("caption", captionNode) : "";
  // The title goes to the first caption manager among the parent form's controls; a grid without a
  // parent skips this.
  if (ui::Form* form = sgdData.Parent()) {
    for (ui::Control* c : form->Controls()) {
      if (auto* mgr = dynamic_cast<ui::CaptionManager*>(c)) {
        mgr->SetCaption(GetText(key));
        break;
      }
    }
  }
  ApplyGridColors(sgdData);
}

// Takes no function id, so no column formats apply: only widths, alignments and captions are set,
// with captions in the last fixed row.
void clsCAHelper::SetSgdStyleCO(ui::FlexGrid& sgdData, const iface::ColumnSet& objColInfor) {
  LayOutColumns(sgdData, objColInfor, sgdData.FixedRows() - 1, nullptr);
}

}  // namespace ca
