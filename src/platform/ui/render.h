// The form as text, for the portal's `show` and the end-to-end tests: the caption, every control
// a user could see with its state, every grid as an aligned table (fixed rows as its header), and
// the message boxes shown since the last render.
#pragma once

#include <string>

#include "platform/ui/form.h"

namespace ui {

std::string render(const Form& form);
// A grid alone as an aligned table: columns of width 0 are left out, cells padded to the widest
// text of their column (counted in characters), fixed rows separated by a rule.
std::string RenderGrid(const class FlexGrid& grid);

}  // namespace ui
