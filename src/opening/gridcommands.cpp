#include "opening/gridcommands.h"

#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "portal/gridprint.h"

namespace ca {

void PrintListedGrid(iface::PrintControl& printer, ui::SuperGrid& grid, const std::string& title,
                     const std::string& styleFile, bool preview) {
  auto& login = *G().gLogin;
  if (!PrintGrid(printer, grid, "CA", title, com::Variant(login.AccountName()), com::Variant(login.UserName()),
                 styleFile, com::Variant(1)))
    return;
  if (preview) {
    printer.Preview();
  } else {
    printer.PrintOut();
  }
}

void ShowFormHelp(ui::Form& form) {
  com::Try([&] {
    if (ui::Control* c = form.ActiveControl()) form.MoveFocus(c);
  });
  ui::SendKeys("{F1}");
}

}  // namespace ca
