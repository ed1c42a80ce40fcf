// The layout the voucher list windows share: the toolbar at the top, a title panel under it with
// its label centred, the list grid filling the rest above a bottom strip. The window opens at its
// smallest size; below it the grid keeps its size. Each step ignores its own errors.
#pragma once

#include <cstdint>
#include <functional>

namespace ui {
class Control;
class FlexGrid;
class Form;
}  // namespace ui

namespace ca {

constexpr long kVoucherListMinWidth = 7632, kVoucherListMinHeight = 5244;

struct VoucherListParts {
  ui::Control& title;   // the label centred in the header
  ui::FlexGrid& grid;
  ui::Control& header;  // the title panel
  ui::Control& bottom;  // the strip below the grid
  ui::Control& toolbar; // the suite toolbar: as wide as the window, its height taken from the grid's
  // The height of the bar the header stands under (a failure skips the placing of header and grid).
  std::function<long()> barAbove;
};

void LayoutVoucherList(ui::Form& form, const VoucherListParts& parts);

// Closes a voucher window through the portal (not forced); both values are 0 afterwards.
void ExitVoucherWindow(ui::Form& form, int16_t& cancel, int16_t& unloadMode);

}  // namespace ca
