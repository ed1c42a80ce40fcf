// Row objects against the configured grids, and the running totals kept while cells change.
#include <cstdint>

#include "common/numbercheck.h"
#include "formservice/clscahelper.h"
#include "formservice/components/pageable.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/ui/grid.h"

namespace ca {

namespace {

// total + (now - before), exactly by the exact-total rule (kExactSumPlaces); an empty total counts
// 0, and so does an empty value before the change (a line without stored values shows empty cells
// until its first edit).
std::string AddChange(const std::string& total, const std::string& now, const std::string& before) {
  auto clean = [](const std::string& raw) {
    std::string t;
    for (char c : raw)
      if (c != ' ') t += c;
    return t;
  };
  const std::string t = clean(total), n = clean(now), b = clean(before);
  const int scale = kExactSumPlaces;
  auto read = [&](const std::string& s, bool blankIsZero) {
    com::Scaled units = 0;
    if (blankIsZero && s.empty()) return units;
    if (!com::ParseScaled(s, scale, units)) com::Raise(13, "Type mismatch");
    return units;
  };
  return com::ScaledText(read(t, true) + read(n, false) - read(b, true), scale);
}

}  // namespace

bool clsCAHelper::IsFldValid(const iface::ColumnInfo& col) {
  return col.Visible && col.Enabled && col.Width > 0;
}

bool clsCAHelper::FldNeedSum(const std::string& strFunc, const iface::ColumnInfo& col) const {
  if (!IsFldValid(col)) return false;
  xml::Node node = NodeByAttribute(FuncNode(strFunc), "colformat/node", "name", col.Field);
  return node && node.GetAttribute("summable") == "1";
}

void clsCAHelper::AdjustSum(const std::string& strFunc, RowObject& objVo,
                            const iface::ColumnInfo& col, ui::SuperGrid& grid) const {
  if (!FldNeedSum(strFunc, col)) return;
  const std::string& f = col.Field;
  objVo.SetValue(f + "_bak", objVo.GetValue(f));
  std::string now = objVo.GetValue(f + "_bak"), before = objVo.GetValue(f + "_old");
  int c = grid.FixedCols() + static_cast<int>(col.GridCol);
  int totalRow = grid.FixedRows() - 1;
  std::string page = AddChange(grid.TextMatrix(totalRow, c), now, before);
  std::string all = AddChange(grid.TextMatrixTotal(c), now, before);
  objVo.SetValue(f, page);
  grid.SetTextMatrix(totalRow, c, page);
  objVo.SetValue(f, all);
  grid.SetTextMatrixTotal(c, all);
  objVo.SetValue(f, now);
  objVo.SetValue(f + "_old", now);
}

void clsCAHelper::SetRowData(RowObject& objCurRow, const std::string& strFunc,
                             const iface::ColumnSet& cols, const ui::FlexGrid& grid,
                             long lRow) const {
  xml::Node func = FuncNode(strFunc);
  if (!func) return;
  for (const auto& node : func.SelectNodes("colformat/node")) {
    if (node.GetAttribute("editable") != "1") continue;
    auto col = cols.Item(node.GetAttribute("name"));
    if (!col) continue;
    objCurRow.SetValue(col->Field, grid.TextMatrix(static_cast<int>(lRow),
                                                   grid.FixedCols() + static_cast<int>(col->GridCol)));
  }
}

void clsCAHelper::SetSgdRow(const RowObject& objCurRow, const std::string& strFunc,
                            const iface::ColumnSet& cols, ui::FlexGrid& grid, long lRow,
                            const std::string& suffix, bool bOnlyData) const {
  xml::Node func = FuncNode(strFunc);
  for (long i = 1; i <= cols.Count(); ++i) {
    auto col = cols.Item(i);
    if (bOnlyData) {
      xml::Node node = NodeByAttribute(func, "colformat/node", "name", col->Field);
      if (!node || node.GetAttribute("editable") != "1") continue;
    }
    grid.SetTextMatrix(static_cast<int>(lRow), grid.FixedCols() + static_cast<int>(col->GridCol),
                       objCurRow.GetValue(col->Field + suffix));
  }
}

}  // namespace ca

namespace ca {

RowObjectPtr clsCAHelper::GetRowDataEx(const std::string& strFunc, const iface::ColumnSet* cols,
                                       const ui::FlexGrid* grid, long row) const {
  auto request = com::NewDictionary();
  xml::Node func = FuncNode(strFunc);
  request->Set(com::Variant("funcnode"), func ? xml::ToVariant(func) : com::Nothing());
  xml::Node formats = root_ ? root_.SelectSingleNode("//formatdef") : xml::Node();
  request->Set(com::Variant("format"), formats ? xml::ToVariant(formats) : com::Nothing());
  RowObjectPtr result;
  if (pageFactory_) {
    com::Variant made = com::CallMethod(com::Variant(pageFactory_), "CreateRow",
                                        {com::Variant(com::ObjectPtr(request))});
    result = AsRowObject(made);
  }
  if (!result) com::Raise(91, "Object variable or With block variable not set", "CreateRow");
  if (!grid) {
    if (!func) return result;
    auto nodes = func.SelectNodes("colformat/node");
    for (const auto& node : nodes) {
      std::string def = node.GetAttribute("default");
      if (def.empty()) continue;
      std::string f = node.GetAttribute("name");
      result->SetValue(f, def);
      result->SetValue(f + "_old", def);
    }
    for (const auto& node : nodes) {
      if (node.GetAttribute("format").empty() || !node.GetAttribute("default").empty()) continue;
      std::string f = node.GetAttribute("name");
      result->SetValue(f, "0");
      result->SetValue(f + "_old", "0");
    }
    return result;
  }
  if (!cols) com::Raise(91, "Object variable or With block variable not set", "ColumnSet");
  int r = row < 0 ? grid->Row() : static_cast<int>(row);
  for (long i = 1; i <= cols->Count(); ++i) {
    std::string f = cols->Item(i)->Field;
    std::string text = grid->TextMatrix(r, grid->FixedCols() - 1 + static_cast<int>(i));
    result->SetValue(f + "_old", text);
    result->SetValue(f, text);
  }
  return result;
}

}  // namespace ca
