#include "fixture.h"
#include "platform/com/error.h"
#include "platform/suite/portal.h"
#include "platform/ui/form.h"

namespace suite_test {
namespace {

class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::Interactions().Reset(); }
  void TearDown() override { ui::Interactions().Reset(); }
};

TEST_F(PortalTest, HostsModelessFormsUntilClosed) {
  suite::Portal portal;
  ui::Form a("FrmA"), b("FrmB");
  auto env = portal.CreateFormEnv("k1", &a);
  ASSERT_TRUE(env.IsObject());
  EXPECT_EQ(com::GetProperty(env, "Key").ToString(), "k1");
  portal.ShowForm(&a, "CA", "k1", false, true, env);
  portal.ShowForm(&b, "DP", "k2", false, true, {});
  EXPECT_TRUE(a.Visible());
  auto open = portal.OpenForms();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].key, "k1");
  EXPECT_EQ(open[1].sys, "DP");
  EXPECT_EQ(portal.FormByKey("k2"), &b);

  portal.closeform("k1", &a);
  EXPECT_FALSE(a.Loaded());
  ASSERT_EQ(portal.OpenForms().size(), 1u);
  // A form that unloads itself leaves the list; closing it again does nothing.
  b.Unload();
  EXPECT_TRUE(portal.OpenForms().empty());
  portal.closeform("k2", &b);
}

// The portal's client area: every hosted form takes it, when shown and when the area changes, and
// lays itself out in its Resize; a form the portal does not host keeps its own size.
TEST_F(PortalTest, HostedFormsTakeTheClientAreaAndResize) {
  suite::Portal portal;
  ui::Form a("FrmA"), b("FrmB"), loose("FrmLoose");
  std::vector<std::string> resized;
  for (ui::Form* f : {&a, &b, &loose}) {
    f->Move(0, 0, 4000, 3000);
    f->OnResize = [&resized, f] {
      resized.push_back(f->Name() + " " + std::to_string(f->Width()) + "x" + std::to_string(f->Height()));
    };
  }
  // No area yet: a form keeps its own size.
  portal.ShowForm(&a, "CA", "k1", false, true, {});
  EXPECT_EQ(a.Width(), 4000);
  loose.Show();
  resized.clear();
  portal.SetClientSize(18000, 12000);
  // A form shown lays itself out at its own size first (its Load may set it), then at the area.
  portal.ShowForm(&b, "CA", "k2", false, true, {});
  EXPECT_EQ(resized, (std::vector<std::string>{"FrmA 18000x12000", "FrmB 4000x3000", "FrmB 18000x12000"}));
  EXPECT_EQ(loose.Width(), 4000);
  // The same area again raises nothing; a new one reaches every hosted form once.
  resized.clear();
  portal.SetClientSize(18000, 12000);
  EXPECT_TRUE(resized.empty());
  portal.SetClientSize(12000, 9000);
  EXPECT_EQ(resized, (std::vector<std::string>{"FrmA 12000x9000", "FrmB 12000x9000"}));
  EXPECT_EQ(a.Left(), 0);
  EXPECT_EQ(b.Height(), 9000);
}

TEST_F(PortalTest, ModalFormsAreNotKept) {
  suite::Portal portal;
  ui::Form dlg("FrmDlg");
  size_t listedWhileUp = 0;
  ui::Interactions().QueueModal("FrmDlg", [&](ui::Form& f) {
    listedWhileUp = portal.OpenForms().size();
    f.Unload();
  });
  portal.ShowForm(&dlg, "CA", "k", true, true, {});
  EXPECT_EQ(listedWhileUp, 1u);
  EXPECT_TRUE(portal.OpenForms().empty());
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

TEST_F(PortalTest, LateBoundMembersAndTags) {
  auto portal = std::make_shared<suite::Portal>();
  com::Variant p(std::static_pointer_cast<com::Object>(portal));
  auto form = std::make_shared<ui::Form>("FrmLate");
  com::Variant f(std::static_pointer_cast<com::Object>(form));
  auto env = com::CallMethod(p, "CreateFormEnv", {com::Variant("key9"), f});
  com::CallMethod(p, "ShowForm", {f, com::Variant("CA"), com::Variant("key9"), com::Variant(false), com::Variant(true), env});
  ASSERT_EQ(portal->OpenForms().size(), 1u);
  EXPECT_EQ(portal->OpenForms()[0].form, form.get());

  auto tag = com::CallMethod(p, "CreatePortalToolbarTag",
                             {com::Variant("Print Preview"), com::Variant("ICOMMON"), com::Variant("PortalToolbar")});
  EXPECT_EQ(portal->TagInfo(tag.ToString()).action, "Print Preview");
  EXPECT_EQ(portal->TagInfo(tag.ToString()).group, "ICOMMON");
  EXPECT_NE(tag.ToString(), portal->CreatePortalToolbarTag("print", "ICOMMON", "PortalToolbar"));

  com::CallMethod(p, "closeform", {com::Variant("key9"), f});
  EXPECT_TRUE(portal->OpenForms().empty());
  EXPECT_FALSE(form->Loaded());
  EXPECT_THROW(com::CallMethod(p, "NoSuchMember"), com::Error);
}

}  // namespace
}  // namespace suite_test
