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
