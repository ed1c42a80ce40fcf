// The check-result viewer and the debug window: registered, shown with their controls and data,
// and laid out as the window's size changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/globals.h"
#include "core/registry.h"
#include "formservice/frmcheckresult.h"
#include "platform/suite/text.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"

namespace {

// Registry, scripted interactions and text service are process-wide state, so each test starts
// from a reset set and leaves none of its own behind.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Interactions().Reset();
    ca::ResetRegistry();
    // The Chinese caption and button text expected below depend on this zh-CN language choice.
    ca::G().gTextService = std::make_shared<suite::Texts>(MORVANE_RES_DIR, "zh-CN");
  }
  void TearDown() override {
    ui::Interactions().Reset();
    ca::ResetRegistry();
    ca::G().gTextService.reset();
  }
};

TEST_F(Windows, CheckResultShowsTheTextModallyUntilOk) {
  auto& s = ca::Registry().services;
  ASSERT_TRUE(s.newCheckResult && s.showCheckResult);
  auto viewer = s.newCheckResult();
  std::string shown, text = "Item A01: no routing\r\nItem B02: loop";
  bool wasModal = false;
  // The handler must be queued before the viewer is shown, because it stands in for the user while
  // the modal call is running. It records the state in locals, then clicks OK so the call can
  // return.
  ui::Interactions().QueueModalAs<ca::frmCheckresult>("frmCheckresult", [&](ca::frmCheckresult& f) {
    wasModal = f.Modal();
    shown = ui::render(f);
    f.OkCmd.Click();
  });
  s.showCheckResult(*viewer, text);
  EXPECT_TRUE(wasModal);
  EXPECT_NE(shown.find("== 检查结果 (frmCheckresult)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Item B02: loop"), std::string::npos) << shown;
  EXPECT_NE(shown.find("locked"), std::string::npos) << shown;
  EXPECT_NE(shown.find("确定"), std::string::npos) << shown;
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  // An empty queue shows the handler was really used; otherwise the checks above would be reading
  // untouched locals.
  EXPECT_TRUE(ui::Interactions().Pending().empty());
}

TEST_F(Windows, CheckResultWindowOpensCentredAndEmpty) {
  auto form = std::dynamic_pointer_cast<ca::frmCheckresult>(ca::Registry().NewForm("frmCheckresult", "X"));
  ASSERT_TRUE(form);
  // Text placed before Load makes the empty check meaningful: Load itself has to clear it.
  form->EditResult.SetText("left over");
  form->Load();
  EXPECT_EQ(form->EditResult.Text(), "");
  EXPECT_EQ(form->Width(), 9465);
  EXPECT_EQ(form->Height(), 6420);
  EXPECT_EQ(form->Left(), (ui::Screen().Width() - 9465) / 2);
  EXPECT_EQ(form->Top(), (ui::Screen().Height() - 6420) / 2);
  form->Unload();
}

TEST_F(Windows, CheckResultLayoutFollowsTheWindowAboveItsThresholds) {
  // Expected values are box width = width - 420, box height = height - 1245, button top = 180 +
  // box height + 200 and button left = width - 1600. For 2000x3000 that gives 1580, 1755, 2135 and
  // 400.
  struct Case {
    long width, height;
    long boxWidth, boxHeight, buttonTop, buttonLeft;
  };
  // Below the thresholds the box keeps the size it had; the button stays 200 twips under the box.
  const Case cases[] = {
      {9465, 6420, 9045, 5175, 5555, 7865},
      {471, 1296, 51, 51, 431, 7865},
      {470, 1295, 51, 51, 431, 7865},
      {2000, 3000, 1580, 1755, 2135, 400},
      {1651, 3000, 1231, 1755, 2135, 51},
  };
  auto form = std::make_shared<ca::frmCheckresult>();
  form->Show();
  // One form goes through the rows in order, so a kept value comes from the row before. At
  // 470x1295 the box stays 51 by 51 from 471x1296, and the button's left stays 7865 from the first
  // row.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    form->Move(form->Left(), form->Top(), c.width, c.height);
    EXPECT_EQ(form->EditResult.Left(), 180);
    EXPECT_EQ(form->EditResult.Top(), 180);
    EXPECT_EQ(form->EditResult.Width(), c.boxWidth);
    EXPECT_EQ(form->EditResult.Height(), c.boxHeight);
    EXPECT_EQ(form->OkCmd.Top(), c.buttonTop);
    EXPECT_EQ(form->OkCmd.Left(), c.buttonLeft);
  }
  form->Unload();
}

TEST_F(Windows, DebugWindowFillsItsInsideWithTheTextBox) {
  auto form = std::dynamic_pointer_cast<ca::frmDebug>(ca::Registry().NewForm("frmDebug", "X"));
  ASSERT_TRUE(form);
  // A non-default pointer is set first so that the 0 after Show proves a reset.
  ui::Screen().SetMousePointer(11);
  form->Show();
  EXPECT_EQ(ui::Screen().MousePointer(), 0);
  EXPECT_EQ(form->txtDebug.Left(), 0);
  EXPECT_EQ(form->txtDebug.Top(), 0);
  EXPECT_EQ(form->txtDebug.Width(), form->ScaleWidth());
  EXPECT_EQ(form->txtDebug.Height(), form->ScaleHeight());
  // Resizing after Show checks that the box is refitted, not just sized once.
  form->Move(0, 0, 5000, 3000);
  EXPECT_EQ(form->txtDebug.Width(), form->ScaleWidth());
  EXPECT_EQ(form->txtDebug.Height(), form->ScaleHeight());
  form->txtDebug.SetText("trace line");
  std::string shown = ui::render(*form);
  EXPECT_NE(shown.find("== Debug Form (frmDebug)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("trace line"), std::string::npos) << shown;
  form->Unload();
}

}  // namespace
