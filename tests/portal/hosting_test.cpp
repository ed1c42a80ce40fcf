/*
 * Checks how a form is put under the portal, closed again, guarded against unloading and given the
 * suite toolbar. Each test starts from a connected host and reads the outcome from the form (key,
 * visibility, unload count), from its toolbars or from the portal's OpenForms and TagInfo. Tests
 * of the path without a portal empty ca::G().gBusiness first, because SetUp has already connected
 * one.
 */
#include "core/registry.h"
#include "fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "portal/hosting.h"

namespace portal_test {
namespace {

// A cost-input form as the portal hosts it: a grid, its own toolbar and the suite toolbar.
class InputForm : public ui::Form {
 public:
  InputForm() : ui::Form("frmInput") {}
  ui::SuperGrid Grid1{this, "Grid1"};
  ui::GridBody Body1{this, "Body1"};
  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  int unloads = 0;
  // The handler captures this, so a wired form must stay at its address. SetUp wires form_ alone;
  // other InputForm objects keep a count of 0.
  void Wire() { OnUnload = [this](int&) { ++unloads; }; }
};

class HostingTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    host_ = Connect();
    Use(host_);
    form_.Wire();
  }
  // Declared before form_, so the form is destroyed while the host still exists.
  Host host_;
  InputForm form_;
};

TEST_F(HostingTest, PortalHostsAFormUnderANewKeyAndClosesItByThatKey) {
  ca::ShowPortalForm(form_, false, true, 0);
  const std::string key = form_.proxykey();
  ASSERT_FALSE(key.empty());
  auto open = host_.s.portal->OpenForms();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].key, key);
  EXPECT_EQ(open[0].sys, "CA");
  EXPECT_TRUE(form_.Visible());

  // Every hand-over takes a new key.
  InputForm second;
  ca::ShowPortalForm(second, false);
  EXPECT_NE(second.proxykey(), key);
  ca::ClosePortalForm(second, true);

  ca::ClosePortalForm(form_, false);
  EXPECT_EQ(form_.proxykey(), "");
  EXPECT_FALSE(form_.Loaded());
  EXPECT_TRUE(host_.s.portal->OpenForms().empty());
  EXPECT_EQ(form_.unloads, 1);
  // Closing again does nothing.
  ca::ClosePortalForm(form_, false);
  EXPECT_EQ(form_.unloads, 1);
}

TEST_F(HostingTest, ModalFormsGetNoKeyAndClosingWithoutPortalOnlyUnloads) {
  bool shown = false;
  // Has to be queued before the form is shown, since the handler plays the user's part during the
  // modal call and unloads the form itself.
  ui::Interactions().QueueModal("frmInput", [&](ui::Form& f) {
    shown = true;
    f.Unload();
  });
  ca::ShowPortalForm(form_, true);
  EXPECT_TRUE(shown);
  EXPECT_EQ(form_.proxykey(), "");
  EXPECT_TRUE(host_.s.portal->OpenForms().empty());

  // A form with a key but no portal, or with force: unloaded, the key untouched.
  form_.Load();
  form_.Setproxykey("K1");
  ca::G().gBusiness = com::Variant();
  ca::ClosePortalForm(form_, false);
  EXPECT_FALSE(form_.Loaded());
  EXPECT_EQ(form_.proxykey(), "K1");
}

// The form gets a key even here, so a non-empty proxykey does not prove that a portal hosts it.
TEST_F(HostingTest, WithoutPortalANonModalFormIsShownByTheToolkit) {
  ca::G().gBusiness = com::Variant();
  ca::ShowPortalForm(form_, false);
  EXPECT_TRUE(form_.Visible());
  EXPECT_FALSE(form_.proxykey().empty());
}

TEST_F(HostingTest, AGridInEditProtectsTheForm) {
  form_.Load();
  form_.Setproxykey("K9");
  form_.Grid1.SetCols(3);
  form_.Grid1.SetRows(3);
  form_.Body1.SetCols(3);
  form_.Body1.SetRows(3);
  // Both start at 5, which neither outcome yields, so the checks for 0 and later 1 prove that
  // CanUnloadForm writes them.
  int16_t cancel = 5, mode = 5;
  EXPECT_TRUE(ca::CanUnloadForm(form_, cancel, mode));
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(form_.proxykey(), "");

  // The permitted unload above cleared the key. Without setting it again, the last check could not
  // show that a refusal leaves the key alone.
  form_.Setproxykey("K9");
  form_.Show();
  form_.Body1.SetRow(1);
  form_.Body1.SetCol(1);
  ASSERT_TRUE(form_.Body1.BeginEdit());
  EXPECT_FALSE(ca::CanUnloadForm(form_, cancel, mode));
  EXPECT_EQ(cancel, 1);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(form_.proxykey(), "K9");
}

TEST_F(HostingTest, ToolbarButtonsAreTaggedByTheirKey) {
  struct Case {
    const char* key;
    const char* action;
    const char* group;
  };
  const Case cases[] = {{"PRINT", "print", "ICOMMON"},     {"preview", "Print Preview", "ICOMMON"},
                        {"colset", "setting", "ICOMMON"},  {"Save", "save", "IEDIT"},
                        {"previous", "Previous Page", "ISEARCH"}, {"next", "Next page", "ISEARCH"},
                        {"first", "first page", "ISEARCH"}, {"import", "Import", "IDEAL"},
                        {"addline", "Insert a row", "IEDIT"}, {"exit", "help", "IEDIT"},
                        {"help", "help", "ICOMMON"}};
  for (const Case& c : cases) form_.Toolbar1.AddButton(-1, c.key, c.key);
  // A button without a key stays untagged. It is added after the 11 keyed ones and indexes start
  // at 1, so ButtonCount() returns 12 and finds it.
  form_.Toolbar1.AddButton(-1, "", "sep", 3);
  ca::TagPortalToolbarButtons(form_.Toolbar1);
  for (const Case& c : cases) {
    auto info = host_.s.portal->TagInfo(form_.Toolbar1.Buttons(c.key).Tag());
    EXPECT_EQ(info.action, c.action) << c.key;
    EXPECT_EQ(info.group, c.group) << c.key;
    EXPECT_EQ(info.kind, "PortalToolbar") << c.key;
  }
  EXPECT_EQ(form_.Toolbar1.Buttons(form_.Toolbar1.ButtonCount()).Tag(), "");

  // Without a portal the walk fails at the first keyed button.
  InputForm other;
  other.Toolbar1.AddButton(-1, "save", "save");
  ca::G().gBusiness = com::Variant();
  EXPECT_THROW(ca::TagPortalToolbarButtons(other.Toolbar1), com::Error);
}

// Besides being hidden, each toolbar is moved above the form's top edge by its own height: 420
// gives a Top of -420, 400 gives -400.
TEST_F(HostingTest, SuiteToolbarTakesThePlaceOfTheFormToolbar) {
  form_.Toolbar1.AddButton(-1, "save", "save");
  form_.Toolbar1.SetHeight(420);
  form_.CTBCtrl1.SetHeight(400);
  ca::SetupPortalToolbar(form_, 0);
  EXPECT_EQ(form_.CTBCtrl1.Business(), std::static_pointer_cast<com::Object>(host_.s.portal));
  EXPECT_EQ(form_.CTBCtrl1.BoundToolbar(), &form_.Toolbar1);
  EXPECT_EQ(form_.CTBCtrl1.DisplayStyle(), 1);
  EXPECT_FALSE(form_.Toolbar1.Buttons("save").Tag().empty());
  EXPECT_FALSE(form_.Toolbar1.Visible());
  EXPECT_EQ(form_.Toolbar1.Top(), -420);
  EXPECT_FALSE(form_.CTBCtrl1.Visible());
  EXPECT_EQ(form_.CTBCtrl1.Top(), -400);

  // In the report layout the suite toolbar is shown and takes left 30, top 60 and height 390 from
  // the old one. Its width follows the form instead: 9000 less 90, not the toolbar's 5000.
  InputForm report;
  report.SetWidth(9000);
  report.Toolbar1.Move(30, 60, 5000, 390);
  ca::LayoutReportToolbar(report, report.Toolbar1, report.CTBCtrl1);
  EXPECT_EQ(report.CTBCtrl1.DisplayStyle(), 0);
  EXPECT_FALSE(report.Toolbar1.Visible());
  EXPECT_TRUE(report.CTBCtrl1.Visible());
  EXPECT_EQ(report.CTBCtrl1.Left(), 30);
  EXPECT_EQ(report.CTBCtrl1.Top(), 60);
  EXPECT_EQ(report.CTBCtrl1.Width(), 8910);
  EXPECT_EQ(report.CTBCtrl1.Height(), 390);
}

}  // namespace
}  // namespace portal_test

namespace portal_test {
namespace {

TEST_F(HostingTest, ASharedFormStaysAliveWhileThePortalHostsIt) {
  // Observes the form without owning it. Once the inner scope drops the test's shared pointer,
  // only a reference held by the hosting side keeps this from expiring.
  std::weak_ptr<ui::Form> watch;
  {
    auto form = std::make_shared<InputForm>();
    watch = form;
    ca::ShowPortalForm(std::shared_ptr<ui::Form>(form), false, true, 0);
    EXPECT_FALSE(form->proxykey().empty());
  }
  ASSERT_FALSE(watch.expired());
  auto open = host_.s.portal->OpenForms();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].form, watch.lock().get());
  ca::ClosePortalForm(watch.lock(), false);
  EXPECT_TRUE(host_.s.portal->OpenForms().empty());
}

TEST_F(HostingTest, TheFilterCallbackIsAModuleClass) {
  EXPECT_EQ(ca::Registry().NewClass("FilterCallback", "CA0413")->ClassName(), "FilterCallback");
}

}  // namespace
}  // namespace portal_test
