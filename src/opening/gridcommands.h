// Toolbar commands the opening forms share: printing or previewing the listed grid, and the help.
#pragma once

#include <string>

#include "interfaces/output.h"

namespace ui {
class Form;
class SuperGrid;
}  // namespace ui

namespace ca {

// The grid handed to the print control under a title, the login's account and user; then the
// preview, or the print, when the print control took it.
void PrintListedGrid(iface::PrintControl& printer, ui::SuperGrid& grid, const std::string& title,
                     const std::string& styleFile, bool preview);

// The active control takes the focus (a failure there is ignored), then F1 opens the help.
void ShowFormHelp(ui::Form& form);

}  // namespace ca
