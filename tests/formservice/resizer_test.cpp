/*
 * Checks the splitter's arithmetic on plain numbers, without a window. A test sets the area and
 * pane sizes, calls Layout, a setter or the mouse methods, and reads the positions back. Layout
 * and dragging obey the same limits: a pane keeps at least its minimum, 90 by default, and the
 * separator takes 45 unless set.
 */
#include <gtest/gtest.h>

#include "formservice/resizer.h"

namespace {

ca::ResizerLayout TwoPanes(double width, double height) {
  ca::ResizerLayout r;
  r.a.present = r.b.present = true;
  r.outerWidth = r.innerWidth = width;
  r.outerHeight = r.innerHeight = height;
  return r;
}

TEST(Resizer, ResizeKeepsPaneOneUnlessAMinimumForcesIt) {
  auto r = TwoPanes(4000, 1000);
  r.SetSeparatorSize(50);
  r.a.width = 2565;
  r.innerWidth = 2000;
  r.Layout();
  // Pane 1's 2565 does not fit into 2000, so pane 2 gets its minimum and pane 1 what is left: 2000
  // - 50 - 90 = 1860.
  EXPECT_EQ(r.a.width, 1860);
  EXPECT_EQ(r.b.left, 1910);
  EXPECT_EQ(r.b.width, 90);
  EXPECT_EQ(r.mousePointer, 9);
}

TEST(Resizer, AccessorLimitsAndMissingPanes) {
  auto r = TwoPanes(1000, 1000);
  r.SetSeparatorSize(14);
  EXPECT_EQ(r.SeparatorSize(), 45);
  r.SetSeparatorSize(15);
  EXPECT_EQ(r.SeparatorSize(), 15);
  r.SetMinControlSize(1, 89);
  EXPECT_EQ(r.MinControlSize(1), 90);
  r.SetMinControlSize(1, 90);
  EXPECT_EQ(r.MinControlSize(1), 90);
  ca::ResizerLayout lone;
  lone.a.present = true;
  lone.a.width = 77;
  lone.outerWidth = lone.innerWidth = 500;
  // With a single pane neither Layout nor a drag touches its size, not even to raise 77 to the
  // minimum.
  lone.Layout();
  lone.MouseDown(0, 0);
  lone.MouseMove(1, 50, 0);
  EXPECT_EQ(lone.a.width, 77);
  EXPECT_EQ(lone.Pane(2), nullptr);
}

TEST(Resizer, HidingAPaneLetsTheOtherFillAndShowingSplitsInHalves) {
  auto r = TwoPanes(2045, 800);
  r.a.width = 600;
  r.Layout();
  r.SetControlVisible(1, false);
  EXPECT_FALSE(r.a.visible);
  EXPECT_EQ(r.a.left, 2045);
  EXPECT_EQ(r.b.width, 2045);
  EXPECT_EQ(r.b.left, 0);
  r.SetControlVisible(1, true);
  EXPECT_TRUE(r.a.visible && r.b.visible);
  // (2045 - 45) / 2 = 1000 each; the earlier width of 600 is not restored.
  EXPECT_EQ(r.a.width, 1000);
  EXPECT_EQ(r.b.left, 1045);
  EXPECT_EQ(r.b.width, 1000);
  r.SetControlVisible(2, false);
  r.SetControlVisible(1, false);
  EXPECT_TRUE(r.ControlVisible(2));
  EXPECT_FALSE(r.ControlVisible(1));
}

TEST(Resizer, DragStopsAtTheMinimumsAndFollowsLater) {
  auto r = TwoPanes(1000, 2000);
  r.SetOrientation(0);
  r.a.height = 500;
  r.Layout();
  EXPECT_EQ(r.b.top, 545);
  r.MouseDown(10, 10);
  r.MouseMove(1, 10, -1000);  // far above: pane 1 stops at its minimum
  EXPECT_EQ(r.a.height, 90);
  EXPECT_EQ(r.b.top, 135);
  r.MouseMove(1, 10, -990);  // follows the later movement
  // Movement counts from the last mouse position, even when that move was cut short: from -1000 to
  // -990 adds 10 to 90.
  EXPECT_EQ(r.a.height, 100);
  r.MouseMove(1, 10, 5000);  // far below: pane 2 stops at its minimum
  EXPECT_EQ(r.b.height, 90);
  EXPECT_EQ(r.a.height + 45 + r.b.height, 2000);
  r.MouseMove(2, 10, 0);  // right button: nothing
  EXPECT_EQ(r.b.height, 90);
}

TEST(Resizer, InvertAndUnknownOrientation) {
  auto r = TwoPanes(1000, 500);
  r.b.width = 300;
  r.SetInvertControls(true);
  EXPECT_EQ(r.b.left, 0);
  // Inverted, pane b comes first, so a starts at 300 + 45.
  EXPECT_EQ(r.a.left, 345);
  auto still = TwoPanes(1000, 500);
  still.a.width = 123;
  still.SetOrientation(2);
  EXPECT_EQ(still.a.width, 123);
}

}  // namespace
