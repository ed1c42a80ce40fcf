// The form as HTML, for the portal in a browser: every control a user could see, placed by the
// form's own geometry (15 twips a pixel), with its state; grids as tables with their fixed rows,
// colours, read-only cells, hidden columns and total line. Each element a user can act on carries
// the portal command its gesture sends (`data-cmd`, or `data-set` for a value typed or chosen,
// the value then completing the command), so that a page drives the form through the same
// commands as a script. Every text is escaped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/form.h"

namespace ui {

// Text made safe inside HTML elements and quoted attributes.
std::string HtmlEscape(std::string_view text);
// A word of a portal command: quoted when it holds blanks or double quotes or is empty, a double
// quote inside written twice.
std::string CommandWord(const std::string& text);
// An OLE colour (system colours included) as a CSS colour.
std::string CssColor(long oleColor);
// The form as an HTML fragment; grids show at most `maxGridRows` rows below their fixed ones.
std::string RenderHtml(const Form& form, int maxGridRows = 2000);
// The page's fit step, a script defining `fitForms(root)`: after the forms under `root` are drawn
// by their design, each control grows to the text it shows in the page's font (a label of one line
// by design, a button, a check or option box, a combo's choice, a list's items, a frame's caption),
// the controls to its right on its row (and below a grown one) moving along and its container
// growing with it; a label of several lines grows down; a tab strip takes a second row rather than
// cutting captions, the tab's contents moving below it; a grid's column widens to its widest value;
// a toolbar narrower than its buttons wraps them and grows down. The script is fit.js beside this
// header, carried in the library.
std::string_view FitScript();
// The controls the page draws that lie on each other by the form's geometry, neither holding the
// other (an empty label or a line covers nothing): pairs of full names, for a form's layout tests.
std::vector<std::pair<std::string, std::string>> OverlappingControls(const Form& form);

}  // namespace ui
