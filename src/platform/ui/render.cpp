/*
 * Turns a form into plain text, one line per control with its state, and a grid also as a bordered
 * table. The form renderer walks the controls in the form's order, calls the grid renderer for
 * flex grids and ends with the message boxes from the shared interaction log. Reading those boxes
 * moves the log's mark, so rendering is not repeatable: a second call leaves them out.
 */
#include "platform/ui/render.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "platform/com/utf8.h"

namespace ui {

namespace {

// Display cells of a text: wide (CJK) characters take two.
size_t DisplayWidth(const std::string& s) { return static_cast<size_t>(com::utf8::Cells(s)); }

// The test before subtracting matters: the sizes are unsigned, so a text wider than the column
// would otherwise ask for a huge fill. "ab" in width 5, right aligned, gets three blanks in front.
std::string Pad(const std::string& s, size_t width, bool right) {
  size_t w = DisplayWidth(s);
  std::string fill(width > w ? width - w : 0, ' ');
  return right ? fill + s : s + fill;
}

bool RightAligned(int alignment) { return alignment >= 6 && alignment <= 8; }

bool HasNoTextFace(const Control& c) {
  return dynamic_cast<const Timer*>(&c) || dynamic_cast<const ImageList*>(&c) ||
         dynamic_cast<const CommonDialog*>(&c);
}

}  // namespace

std::string RenderGrid(const FlexGrid& grid) {
  std::vector<int> cols;
  for (int c = 0; c < grid.Cols(); ++c)
    if (grid.ColWidth(c) > 0) cols.push_back(c);
  auto* super = dynamic_cast<const SuperGrid*>(&grid);
  // Set only when super is not null, so the later uses of super need no check of their own.
  bool total = false;
  if (super)
    for (int c : cols)
      if (!super->TextMatrixTotal(c).empty()) total = true;

  std::vector<size_t> width(cols.size(), 0);
  for (size_t i = 0; i < cols.size(); ++i) {
    for (int r = 0; r < grid.Rows(); ++r) width[i] = std::max(width[i], DisplayWidth(grid.ShownText(r, cols[i])));
    if (total) width[i] = std::max(width[i], DisplayWidth(super->ShownTotal(cols[i])));
  }
  auto line = [&](auto cell) {
    std::string out = "    |";
    for (size_t i = 0; i < cols.size(); ++i)
      out += " " + Pad(cell(cols[i]), width[i], RightAligned(grid.ColAlignment(cols[i]))) + " |";
    return out + "\n";
  };
  auto rule = [&]() {
    std::string out = "    +";
    // Two more than the width, for the blank on either side of a cell: width 3 gives five dashes.
    for (size_t w : width) out += std::string(w + 2, '-') + "+";
    return out + "\n";
  };
  std::string out;
  for (int r = 0; r < grid.Rows(); ++r) {
    // Drawn before the first row that is not fixed; a grid without fixed rows, or with nothing
    // below them, gets no rule.
    if (r == grid.FixedRows() && r > 0) out += rule();
    out += line([&](int c) { return grid.ShownText(r, c); });
  }
  if (total) {
    out += rule();
    out += line([&](int c) { return super->ShownTotal(c); });
  }
  return out;
}

std::string render(const Form& form) {
  std::string out = "== " + form.Caption() + " (" + form.Name() + ")" + (form.Visible() ? "" : " hidden") + "\n";
  for (const Control* c : form.Controls()) {
    // A toolbar shown on the portal's toolbar is pressed there, though the control is hidden.
    if (auto* bar = dynamic_cast<const SuiteToolbar*>(c); bar && bar->OnPortal() && !bar->Entries().empty()) {
      // Handled before the visibility test below, which would drop the hidden control.
      out += "  " + c->FullName() + " " + c->TypeName() + " on the portal: " + c->Describe() + "\n";
      continue;
    }
    if (!c->EffectiveVisible() || HasNoTextFace(*c)) continue;
    std::string line = "  " + c->FullName() + " " + c->TypeName();
    if (!c->EffectiveEnabled()) line += " disabled";
    std::string state = c->Describe();
    if (!state.empty()) line += ": " + state;
    out += line + "\n";
    if (auto* g = dynamic_cast<const FlexGrid*>(c)) out += RenderGrid(*g);
  }
  // The log is shared by the process, so boxes raised by other forms since the last render appear
  // here too.
  for (const auto& box : Interactions().TakeBoxesSinceMark()) {
    out += "  [box] " + (box.target.empty() ? std::string() : box.target + ": ") + box.prompt + " -> " +
           box.answer.ToString() + (box.scripted ? "" : " (unscripted: " + box.note + ")") + "\n";
  }
  return out;
}

}  // namespace ui
