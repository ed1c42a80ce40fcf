/*
 * Answers the row object of a grid's current row through the registered getRowData service, once a
 * leftover new row is gone.
 */
#include "common/rowdata.h"

#include "common/cahelper.h"
#include "core/registry.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/ui/grid.h"

namespace ca {

com::Variant GetGridRowData(com::Variant& row, const std::string& funcId, com::Variant& columns,
                            ui::Control& gridControl) {
  auto& grid = dynamic_cast<ui::FlexGrid&>(gridControl);
  if (row.IsObject() && row.Obj()) {
    com::Variant isNew = com::GetProperty(row, "GetValue", {com::Variant("isnew")});
    if (!isNew.IsNull() && !isNew.IsEmpty() && isNew.ToString() == "1") grid.SetRows(grid.Rows() - 1);
  }
  // Rows() includes the fixed rows, so with one of them a count of 1 means no data. This test
  // follows the removal above, which may have taken the last data row.
  if (grid.Rows() <= grid.FixedRows()) {
    row = com::Variant();
    return row;
  }
  const auto& getRowData = Registry().services.getRowData;
  if (!getRowData) com::Raise(438, "", "clsCAHelper.GetRowData");
  com::Variant data = getRowData(EnsureCAHelper(), funcId, columns, gridControl);
  com::CallMethod(data, "SetValue", {com::Variant("pos"), com::Variant(std::to_string(grid.Row()))});
  row = data;
  return data;
}

}  // namespace ca
