/*
 * Sets on each toolbar button the tag built from its entry in the module's configuration, and
 * hides the exit buttons. Without a business object in G() the toolbar is left untouched. The
 * configuration is fetched again for every button that needs a tag.
 */
#include "common/cahelper.h"
#include "common/formhelpers.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/com/error.h"
#include "platform/ui/controls.h"
#include "platform/xml/dom.h"

namespace ca {

void TagToolbarFromConfig(ui::Control& toolbarControl) {
  const com::Variant& business = G().gBusiness;
  if (!business.IsObject() || !business.Obj()) return;
  auto& toolbar = dynamic_cast<ui::Toolbar&>(toolbarControl);
  for (int i = 1; i <= toolbar.ButtonCount(); ++i) {
    auto& button = toolbar.Buttons(i);
    std::string key = text::Trim(button.Key());
    if (key.empty() || button.Style() == 3) continue;
    std::string lowered = text::Lower(key);
    if (lowered == "exit" || lowered == "barquit") {
      button.SetVisible(false);
      continue;
    }
    const auto& getCAConfig = Registry().services.getCAConfig;
    // Tested inside the loop, so a toolbar with nothing to tag needs no configuration service.
    if (!getCAConfig) com::Raise(438, "", "clsCAHelper.GetCAConfig");
    xml::Node config = xml::FromVariant(getCAConfig(EnsureCAHelper()));
    if (!config) com::Raise(91, "", "GetCAConfig");
    xml::Node tagdef = config.SelectSingleNode("//tagdef");
    if (!tagdef) com::Raise(91, "No tag definitions in the configuration", "TagToolbarFromConfig");
    // The key attribute lists names between commas; with the commas in the search, "save" does not
    // match an entry for "saveas".
    xml::Node tag =
        tagdef.SelectSingleNode("tag[contains(@key,'," + text::Lower(button.Key()) + ",')]");
    if (!tag) {
      button.SetTag(CreateToolbarTag("ICON_NEW", "ICOMMON", "PortalToolbar"));
      continue;
    }
    auto attr = [&](const char* name) {
      auto v = tag.Attribute(name);
      // A missing attribute raises an error rather than giving a tag with an empty part.
      if (!v) com::Raise(94, std::string("Invalid use of Null: tag attribute ") + name);
      return *v;
    };
    button.SetTag(CreateToolbarTag(attr("ico"), attr("class"), attr("type")));
  }
}

}  // namespace ca
