// The host's portal: hosts the module's forms side by side and tags the portal's toolbar. It may be
// absent; the module then shows its forms itself. Called late-bound by the module as well.
#pragma once

#include <memory>
#include <string>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ui {
class Form;
}

namespace iface {

class PortalObject : public com::Object {
 public:
  std::string ClassName() const override { return "PortalObject"; }
  // An environment object for a form about to be shown under `key`.
  virtual com::Variant CreateFormEnv(const std::string& key, ui::Form* form) = 0;
  // Shows the form (modal or modeless) for system "CA" or "DP" under `key` and keeps it in the
  // list of open forms until closeform, sharing its ownership when the form is shared. A modal
  // show returns when the form is closed.
  virtual void ShowForm(ui::Form* form, const std::string& sys, const std::string& key,
                        bool modal, bool flag, const com::Variant& env) = 0;
  virtual void closeform(const std::string& key, ui::Form* form) = 0;
  // The tag the portal's toolbar knows an action by.
  virtual std::string CreatePortalToolbarTag(const std::string& action, const std::string& group,
                                             const std::string& kind) = 0;
};

using PortalPtr = std::shared_ptr<PortalObject>;

inline PortalPtr AsPortal(const com::Variant& v) {
  return v.IsObject() ? std::dynamic_pointer_cast<PortalObject>(v.Obj()) : nullptr;
}

}  // namespace iface
