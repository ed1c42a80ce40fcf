// Free-item columns of the voucher line grids.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class Control;
}

namespace ca {

// The account set's caption of free item n (userdef, class "存货"), or the fallback text followed
// by n. A database failure is shown and answers what was found so far.
std::string GetFreeItemCaption(int16_t n);

// Hides the columns of each free-item block (headed by free item 1's caption) that hold no data and
// shows those that do. A block near the grid's end stops at its last column.
void SetFreeItemCols(ui::Control& grid);

}  // namespace ca
