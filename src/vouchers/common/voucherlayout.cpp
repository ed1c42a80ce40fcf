/*
 * Fits the parts of a voucher list window to the form's current size and closes such a window
 * through the portal.
 */
#include "vouchers/common/voucherlayout.h"

#include "platform/com/error.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "portal/hosting.h"

namespace ca {

namespace {

constexpr long kGridMargin = 50, kTwipsPerPixel = 15;

}  // namespace

void LayoutVoucherList(ui::Form& form, const VoucherListParts& p) {
  com::Try([&] {
    if (form.Width() < kVoucherListMinWidth) return;
    // Half the leftover width goes to each side: a form of 8000 and a title of 2000 put the label
    // at 3000.
    p.title.SetLeft((form.Width() - p.title.Width()) / 2);
    p.grid.SetWidth(form.Width() - kGridMargin);
  });
  com::Try([&] {
    if (form.Height() < kVoucherListMinHeight) return;
    // Whole pixels of the inside.
    const long client = form.ScaleHeight() / kTwipsPerPixel * kTwipsPerPixel;
    p.grid.SetHeight(client - p.header.Height() - p.bottom.Height() - p.toolbar.Height());
  });
  com::Try([&] {
    // Asked first, so that if it fails neither the header nor the grid has been moved.
    const long bar = p.barAbove();
    p.header.SetTop(bar);
    p.grid.SetLeft(0);
    p.grid.SetTop(bar + p.header.Height());
  });
  com::Try([&] { p.header.SetWidth(form.Width()); });
  com::Try([&] { p.toolbar.SetWidth(form.ScaleWidth()); });
}

void ExitVoucherWindow(ui::Form& form, int16_t& cancel, int16_t& unloadMode) {
  ClosePortalForm(form, false);
  cancel = 0;
  unloadMode = 0;
}

}  // namespace ca
