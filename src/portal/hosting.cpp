/*
 * Shows forms inside the portal or as plain windows, closes them again, and wires their toolbars
 * to portal actions. What ties a form to the portal is its proxy key: showing modeless stores one
 * on the form, closing reads it to tell the portal which form goes, and an agreed unload clears
 * it. Most steps run in their own Try, so that a failing one does not keep the later ones from
 * running. Toolbar buttons reach the portal through tags built from their keys by a fixed table.
 */
#include "portal/hosting.h"

#include <map>

#include "core/globals.h"
#include "interfaces/helpers.h"
#include "interfaces/portal.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

iface::PortalPtr Portal() { return iface::AsPortal(G().gBusiness); }

// The toolkit's screen: 15 twips to a pixel.

void UnloadIfLoaded(ui::Form& form) {
  com::Try([&] {
    if (form.Loaded()) form.Unload();
  });
}

}  // namespace

std::string NewProxyKey() {
  auto keys = iface::Make(iface::Services().keyGenerator, "KeyGenerator");
  return keys->Key("");
}

namespace {

// The steps of a portal show; `held` is the form as a shared object when the caller holds it so,
// handed to the portal late-bound so that the portal keeps it alive while it hosts it.
void ShowThroughPortal(ui::Form& form, const com::ObjectPtr& held, bool modal, bool display) {
  // A modal form bypasses the portal and gets no proxy key, so ClosePortalForm later just unloads
  // it.
  if (modal) {
    com::Try([&] { form.Show(ui::kModal); });
    return;
  }
  std::string key;
  com::Try([&] { key = NewProxyKey(); });
  auto portal = Portal();
  com::Variant env;
  com::Try([&] {
    // Raising here leaves env empty and lets the steps below go on to the plain modeless show.
    if (!portal) com::Raise(91, "", "ShowPortalForm");
    env = portal->CreateFormEnv(key, &form);
  });
  // The key must be on the form before the portal shows it, since ClosePortalForm finds the hosted
  // form by it.
  com::Try([&] { form.Setproxykey(key); });
  com::Try([&] {
    if (portal && held) {
      std::vector<com::Variant> args{com::Variant(held), com::Variant("CA"), com::Variant(key),
                                     com::Variant(false), com::Variant(display), env};
      portal->Invoke("ShowForm", com::CallKind::Method, args);
    } else if (portal) {
      // Only a bare pointer is passed here, so the form's owner must keep it alive while the
      // portal hosts it.
      portal->ShowForm(&form, "CA", key, false, display, env);
    } else {
      form.Show(ui::kModeless);
    }
  });
}

}  // namespace

void ShowPortalForm(ui::Form& form, bool modal, bool display, int) {
  ShowThroughPortal(form, nullptr, modal, display);
}

void ShowPortalForm(std::shared_ptr<ui::Form> form, bool modal, bool display, long) {
  if (!form) return;
  ShowThroughPortal(*form, std::static_pointer_cast<com::Object>(form), modal, display);
}

// The by-value pointer keeps the form alive until the close is finished, even if the portal drops
// its own reference on the way.
void ClosePortalForm(std::shared_ptr<ui::Form> form, bool force) {
  if (form) ClosePortalForm(*form, force);
}

void ClosePortalForm(ui::Form& form, bool force) {
  auto portal = Portal();
  // A forced close does not notify the portal, even when the form still carries a key.
  if (!portal || force) {
    UnloadIfLoaded(form);
    return;
  }
  std::string key;
  com::Try([&] { key = form.proxykey(); });
  if (key.empty()) {
    UnloadIfLoaded(form);
    return;
  }
  // The portal is told while the form still has its key; the key is cleared next, and the form is
  // unloaded only if it is still loaded by then.
  com::Try([&] { portal->closeform(key, &form); });
  com::Try([&] { form.Setproxykey(""); });
  UnloadIfLoaded(form);
}

// Asks each grid and voucher control whether it protects its contents. The first that answers 1
// stops the unload, with cancel and unloadMode set to 1 and the proxy key kept; otherwise the key
// is cleared and both become 0.
bool CanUnloadForm(ui::Form& form, int16_t& cancel, int16_t& unloadMode) {
  for (ui::Control* c : form.Controls()) {
    // Stays 0 for other kinds of control and when the query fails, so neither blocks the unload.
    int protect = 0;
    com::Try([&] {
      if (auto* grid = dynamic_cast<ui::SuperGrid*>(c)) {
        protect = grid->ProtectUnload();
      } else if (ui::Upper(c->TypeName()).find("VOUCHER") != std::string::npos) {
        std::vector<com::Variant> args;
        protect = c->Invoke("ProtectUnload", com::CallKind::PropertyGet, args).ToLong();
      }
    });
    if (protect == 1) {
      cancel = 1;
      unloadMode = 1;
      return false;
    }
  }
  com::Try([&] { form.Setproxykey(""); });
  cancel = 0;
  unloadMode = 0;
  return true;
}

// Looks the key up without regard to ASCII case: "AddLine" becomes "addline" and gives "Insert a
// row" in IEDIT. New table keys must therefore be lower case. An unlisted key gets "help" in
// IEDIT, whereas the listed "help" is in ICOMMON.
PortalToolbarAction PortalActionOfKey(const std::string& key) {
  static const std::map<std::string, PortalToolbarAction> table = {
      {"print", {"print", "ICOMMON"}},
      {"preview", {"Print Preview", "ICOMMON"}},
      {"output", {"Output", "ICOMMON"}},
      {"help", {"help", "ICOMMON"}},
      {"refresh", {"Refresh", "ICOMMON"}},
      {"colset", {"setting", "ICOMMON"}},
      {"save", {"save", "IEDIT"}},
      {"cancel", {"Cancel", "IEDIT"}},
      {"modify", {"Modify", "IEDIT"}},
      {"add", {"Add", "IEDIT"}},
      {"delete", {"delete", "IEDIT"}},
      {"cut", {"Cut", "IEDIT"}},
      {"copy", {"Copy", "IEDIT"}},
      {"paste", {"Paste", "IEDIT"}},
      {"chart", {"Chart", "ISEARCH"}},
      {"filter", {"Filter", "ISEARCH"}},
      {"query", {"Query", "ISEARCH"}},
      {"location", {"Location", "ISEARCH"}},
      {"first", {"first page", "ISEARCH"}},
      {"previous", {"Previous Page", "ISEARCH"}},
      {"next", {"Next page", "ISEARCH"}},
      {"last", {"Last page", "ISEARCH"}},
      {"import", {"Import", "IDEAL"}},
      {"addline", {"Insert a row", "IEDIT"}},
      {"deleteline", {"Delete a row", "IEDIT"}},
  };
  std::string lower = key;
  for (auto& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  auto it = table.find(lower);
  return it != table.end() ? it->second : PortalToolbarAction{"help", "IEDIT"};
}

void TagPortalToolbarButtons(ui::Toolbar& toolbar) {
  // Buttons are numbered from 1. Those without a key stay untagged, so a portal is needed only
  // once a keyed button turns up.
  for (int i = 1; i <= toolbar.ButtonCount(); ++i) {
    ui::ToolbarButton& button = toolbar.Buttons(i);
    if (button.Key().empty()) continue;
    auto portal = Portal();
    if (!portal) com::Raise(91, "", "TagPortalToolbarButtons");
    const PortalToolbarAction a = PortalActionOfKey(button.Key());
    button.SetTag(portal->CreatePortalToolbarTag(a.action, a.group, "PortalToolbar"));
  }
}

void SetupPortalToolbar(ui::Form& form, int bind) {
  // Either pointer is null when the control is missing or of another type; the steps below then
  // raise 424 inside their own Try.
  auto* suiteBar = dynamic_cast<ui::SuiteToolbar*>(form.Find("CTBCtrl1"));
  auto* formBar = dynamic_cast<ui::Toolbar*>(form.Find("Toolbar1"));
  com::Try([&] {
    if (!suiteBar) com::Raise(424, "", "SetupPortalToolbar");
    suiteBar->SetBusiness(G().gBusiness.IsObject() ? G().gBusiness.Obj() : nullptr);
  });
  com::Try([&] {
    if (!formBar) com::Raise(424, "", "SetupPortalToolbar");
    TagPortalToolbarButtons(*formBar);
  });
  com::Try([&] {
    if (!suiteBar) com::Raise(424, "", "SetupPortalToolbar");
    suiteBar->SetToolbar(formBar);
    suiteBar->SetDisplayStyle(1);
  });
  // Only bind 0 goes on to hide both bars; any other value leaves them as they are.
  if (bind != 0) return;
  com::Try([&] {
    if (!formBar) com::Raise(424, "", "SetupPortalToolbar");
    formBar->SetVisible(false);
    // Moves the bar just above the form's top edge: a height of 600 gives a top of -600.
    formBar->SetTop(-formBar->Height());
  });
  com::Try([&] {
    if (!suiteBar) com::Raise(424, "", "SetupPortalToolbar");
    suiteBar->SetVisible(false);
    suiteBar->SetTop(-suiteBar->Height());
  });
}

// Puts the suite toolbar in the place of the form's own, which is hidden but still supplies the
// position and height.
void LayoutReportToolbar(ui::Form& form, ui::Toolbar& formToolbar, ui::SuiteToolbar& suiteToolbar) {
  suiteToolbar.SetToolbar(&formToolbar);
  suiteToolbar.SetDisplayStyle(0);
  formToolbar.SetVisible(false);
  suiteToolbar.SetVisible(true);
  suiteToolbar.SetLeft(formToolbar.Left());
  suiteToolbar.SetTop(formToolbar.Top());
  // Six pixels narrower than the form, which is 90 twips at 15 to a pixel.
  suiteToolbar.SetWidth(form.Width() - 6 * ui::kTwipsPerPixel);
  suiteToolbar.SetHeight(formToolbar.Height());
}

}  // namespace ca
