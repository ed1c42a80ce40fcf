// The wait window: a small box saying the module is busy, shown without blocking while another
// form loads or fetches rows, and closed by the form that showed it. While it is open the screen
// shows the hourglass; unloading gives back the pointer that was current when it loaded.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/com/object.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ca {

class frmWait : public ui::Form {
 public:
  frmWait();
  // Keeps the caller's object (its grid or toolbar) and shows the window, not modal. Errors are
  // ignored.
  void Wait(com::ObjectPtr objMenu);

  ui::SuiteLabel lblCaption;
  // What the login's DisplayValue gave at load (the label's display setting).
  int32_t displayValue = 0;
  com::ObjectPtr Kept() const { return kept_; }

 private:
  int savedPointer_ = 0;
  com::ObjectPtr kept_;
};

// The one wait window of the process (created on first use; unloading keeps the instance).
frmWait& WaitWindow();

}  // namespace ca
