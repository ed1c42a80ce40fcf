/*
 * Gives the openers one set of calls for any window: showing, loading and unloading go straight to
 * ui::Form, while variables, methods and a control's Tab are reached by name through Invoke. The
 * compiler therefore cannot check those names; renaming a member of a window means searching for
 * its text too.
 */
#include "host/formops.h"

#include <vector>

#include "platform/com/object.h"
#include "platform/ui/form.h"

namespace ca::formops {

void ShowModeless(ui::Form& form) { form.Show(ui::kModeless); }
void ShowModal(ui::Form& form) { form.Show(ui::kModal); }

void LoadHidden(ui::Form& form) {
  form.Load();
  // Hidden only if it is still loaded after Load; otherwise there is no window to hide.
  if (form.Loaded()) form.SetVisible(false);
}

void BringToFront(ui::Form& form) {
  std::vector<com::Variant> args;
  form.Invoke("ZOrder", com::CallKind::Method, args);
}

bool IsLoaded(const ui::Form& form) { return form.Loaded(); }

void Unload(ui::Form& form) { form.Unload(); }

void SetVar(ui::Form& form, const std::string& name, const com::Variant& value) {
  std::vector<com::Variant> args{value};
  form.Invoke(name, com::CallKind::PropertyLet, args);
}

com::Variant GetVar(ui::Form& form, const std::string& name) {
  std::vector<com::Variant> args;
  return form.Invoke(name, com::CallKind::PropertyGet, args);
}

void Call(ui::Form& form, const std::string& method) {
  std::vector<com::Variant> args;
  form.Invoke(method, com::CallKind::Method, args);
}

void SetTab(ui::Form& form, const std::string& control, int tab) {
  ui::Control& c = form.ControlByName(control);
  std::vector<com::Variant> args{com::Variant(tab)};
  c.Invoke("Tab", com::CallKind::PropertyLet, args);
}

}  // namespace ca::formops
