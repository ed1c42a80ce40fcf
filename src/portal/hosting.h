// The module's forms inside the suite's portal: showing a form under a new key, closing it through
// the portal, deciding whether it may unload now, and mirroring its toolbar in the portal's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class Form;
class Toolbar;
class SuiteToolbar;
}  // namespace ui

namespace ca {

// Modal: shows the form modally (no key, no portal). Otherwise hands it to the portal under a new
// key kept in the form's proxykey. Failing steps are skipped; nothing is reported. Without a
// portal the form is shown modeless by the toolkit itself.
void ShowPortalForm(ui::Form& form, bool modal, bool display = true, int unused = 0);
// The same for a form the caller holds shared: the portal keeps it alive while it hosts it.
void ShowPortalForm(std::shared_ptr<ui::Form> form, bool modal, bool display, long unused);
// A new key from the suite's key generator.
std::string NewProxyKey();
// Closes the form, through the portal while it holds a key; errors are skipped.
void ClosePortalForm(ui::Form& form, bool force = false);
void ClosePortalForm(std::shared_ptr<ui::Form> form, bool force);
// False (cancel and mode set to 1) while a grid or voucher control of the form protects it from
// unloading; else clears proxykey, sets both to 0 and answers true.
bool CanUnloadForm(ui::Form& form, int16_t& cancel, int16_t& unloadMode);
// Binds the form's Toolbar1 to its suite toolbar CTBCtrl1 and the portal; with bind 0 both are
// hidden above the form. Failing steps are skipped.
void SetupPortalToolbar(ui::Form& form, int bind = 0);
// Tags every keyed button for the portal's toolbar; a failure ends the walk and reaches the caller.
void TagPortalToolbarButtons(ui::Toolbar& toolbar);
// The suite toolbar takes the place of the form's toolbar, 6 pixels narrower than the form.
void LayoutReportToolbar(ui::Form& form, ui::Toolbar& formToolbar, ui::SuiteToolbar& suiteToolbar);

// The action and group a toolbar button's key (any case) is tagged with.
struct PortalToolbarAction {
  const char* action;
  const char* group;
};
PortalToolbarAction PortalActionOfKey(const std::string& key);

}  // namespace ca
