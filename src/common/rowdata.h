// Row objects of configured grids.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace ui {
class Control;
}

namespace ca {

// Drops the unsaved new row the previous row object left behind, then answers the row object of
// the grid's current row (with "pos" = the row), or Empty when the grid has no data rows. The
// result also replaces `row`.
com::Variant GetGridRowData(com::Variant& row, const std::string& funcId, com::Variant& columns,
                            ui::Control& grid);

}  // namespace ca
