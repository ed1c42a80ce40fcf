/*
 * Checks how ca::TagToolbarFromConfig matches toolbar buttons with tags listed in an XML document
 * and stores the strings the portal object makes of them. The document arrives through two
 * registry hooks, and the fake portal joins its arguments with bars to show which attributes were
 * used. One form goes through three calls, so later checks build on earlier ones.
 */
#include <gtest/gtest.h>

#include "common/formhelpers.h"
#include "core/registry.h"
#include "fakes.h"
#include "interfaces/portal.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/xml/dom.h"

using com::Variant;

namespace {

class ToolbarTagsTest : public ::testing::Test {
 protected:
  void SetUp() override { ca::ResetGlobals(); }
  // The hooks set by the test sit in the registry and hold its document, so the registry is reset
  // too.
  void TearDown() override {
    ca::ResetGlobals();
    ca::ResetRegistry();
  }
};

struct TagToolbarForm : ui::Form {
  TagToolbarForm() : ui::Form("frmT") {}
  ui::Toolbar tb{this, "Toolbar1"};
};

// The portal: tags are "action|group|type".
class FakePortal : public iface::PortalObject {
 public:
  com::Variant CreateFormEnv(const std::string&, ui::Form*) override { return {}; }
  void ShowForm(ui::Form*, const std::string&, const std::string&, bool, bool, const com::Variant&) override {}
  void closeform(const std::string&, ui::Form*) override {}
  std::string CreatePortalToolbarTag(const std::string& a, const std::string& g,
                                     const std::string& t) override {
    return a + "|" + g + "|" + t;
  }
};

TEST_F(ToolbarTagsTest, TagToolbarFromConfig) {
  auto doc = std::make_shared<xml::Document>();
  ASSERT_TRUE(doc->LoadXml(
      "<config><ui><tagdef><tag key=',new,add,' ico='ICON_ADD' class='IEDIT' type='PortalToolbar'/>"
      "<tag key=',save,' ico='ICON_SAVE' class='IEDIT'/></tagdef></ui></config>"));
  auto& hooks = ca::Registry().services;
  auto holder = std::make_shared<int>(0);
  // The getCAConfig hook below ignores its argument, so this pointer is handed on there without
  // being read as a clsCAHelper.
  hooks.createCAHelper = [holder] {
    return std::shared_ptr<ca::clsCAHelper>(holder, reinterpret_cast<ca::clsCAHelper*>(holder.get()));
  };
  hooks.getCAConfig = [doc](ca::clsCAHelper&) { return xml::ToVariant(*doc); };

  TagToolbarForm f;
  f.tb.AddButton(-1, "Add");
  f.tb.AddButton(-1, "");
  f.tb.AddButton(-1, "sep", "", 3);
  f.tb.AddButton(-1, "Exit");
  f.tb.AddButton(-1, "refresh");
  ca::TagToolbarFromConfig(f.tb);  // no portal object: nothing changes
  EXPECT_EQ(f.tb.Buttons(1).Tag(), "");
  EXPECT_TRUE(f.tb.Buttons(4).Visible());

  ca::G().gBusiness = com::Variant(com::ObjectPtr(std::make_shared<FakePortal>()));
  ca::TagToolbarFromConfig(f.tb);
  // "Add" matches the key ",new,add," although the case differs.
  EXPECT_EQ(f.tb.Buttons(1).Tag(), "ICON_ADD|IEDIT|PortalToolbar");
  EXPECT_EQ(f.tb.Buttons(2).Tag(), "");
  EXPECT_EQ(f.tb.Buttons(3).Tag(), "");
  // With a portal present the Exit button is hidden.
  EXPECT_FALSE(f.tb.Buttons(4).Visible());
  // No key lists "refresh", so the button gets a default tag.
  EXPECT_EQ(f.tb.Buttons(5).Tag(), "ICON_NEW|ICOMMON|PortalToolbar");
  // A matching tag without all three attributes fails the call.
  f.tb.AddButton(-1, "save");
  EXPECT_THROW(ca::TagToolbarFromConfig(f.tb), com::Error);
  EXPECT_EQ(ca::CreateToolbarTag("a", "b", "c"), "a|b|c");
  ca::G().gBusiness = com::Variant();
  EXPECT_EQ(ca::CreateToolbarTag("a", "b", "c"), "");
}

}  // namespace
