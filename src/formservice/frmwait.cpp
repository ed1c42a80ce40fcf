/*
 * Shows the wait window in small independent steps, so a failing one leaves the others to run.
 * Wait stores the caller's object and shows the form; loading then sets pointer, position, font
 * and caption. Unloading puts the pointer back and lets the object go.
 */
#include "formservice/frmwait.h"

#include <exception>

#include "common/formhelpers.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/text.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

template <class F>
void Quietly(F&& step) {
  // Only exceptions derived from std::exception are swallowed; anything else still reaches the
  // caller.
  try {
    step();
  } catch (const std::exception&) {
  }
}
}  // namespace

frmWait::frmWait() : ui::Form("frmWait"), lblCaption(this, "lblCaption") {
  SetBorderStyle(3);
  SetWidth(5370);
  SetHeight(1260);
  lblCaption.Move(1680, 510, 1710, 180);
  OnLoad = [this] {
    Quietly([this] {
      // Read the pointer before setting the hourglass, or unloading would restore the hourglass
      // itself.
      savedPointer_ = ui::Screen().MousePointer();
      ui::Screen().SetMousePointer(ui::kPointerHourglass);
    });
    Quietly([this] { CenterForm(*this); });
    Quietly([this] { lblCaption.GetFont().Name = "Tahoma"; });
    Quietly([this] {
      if (G().gLogin) {
        int32_t v = 0;
        CurrentLogin().DisplayValue(v);
        displayValue = v;
      }
    });
    Quietly([this] {
      if (G().gTextService)
        lblCaption.SetCaption(
            CurrentTextService().Lookup("Norv.CA.tekvar.frmWait.lblCaption.Caption", 0, {}));
    });
  };
  OnUnload = [this](int&) {
    Quietly([this] { ui::Screen().SetMousePointer(savedPointer_); });
    savedPointer_ = 0;
    kept_.reset();
  };
}

void frmWait::Wait(com::ObjectPtr objMenu) {
  Quietly([&] {
    kept_ = std::move(objMenu);
    Show(ui::kModeless);
  });
}

frmWait& WaitWindow() {
  static std::shared_ptr<frmWait> window = std::make_shared<frmWait>();
  return *window;
}

}  // namespace ca
