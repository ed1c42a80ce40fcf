// The colours the module's grids and marks share (BGR, as the toolkit stores them).
#pragma once

namespace ca {

// A cell or line the user cannot change here: held by another user, or read-only by its kind.
inline constexpr long kHeldGrey = 0xE8E8E8;
// A read-only column of a list (a lighter grey).
inline constexpr long kReadOnlyColumnColour = 15658991;
// The total row of a grid.
inline constexpr long kTotalRowColour = 0xC7F3F7;
// A voucher line's cell that must still be filled before a voucher can be made of the line (a
// light orange, RGB(255, 224, 192)).
inline constexpr long kIncompleteColour = 0xC0E0FF;
// A mark that asks for attention (RGB(255, 0, 0)).
inline constexpr long kRed = 0x0000FF;

}  // namespace ca
