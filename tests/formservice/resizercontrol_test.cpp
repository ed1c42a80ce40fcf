/*
 * Drives the splitter control through its typed methods and through late-bound Invoke calls. The
 * first two controls placed in it become its panes, and resizing, dragging and visibility changes
 * move them at once. Property writes are signalled by name through OnPropertyChanged, and
 * WriteProperties and ReadProperties carry the settings from one control to another.
 */
#include <gtest/gtest.h>

#include "core/registry.h"
#include "formservice/resizercontrol.h"
#include "platform/com/error.h"
#include "platform/ui/form.h"

namespace {

// A form with a splitter holding two panes, and a third control outside it. The form is declared
// first and so destroyed last, after the controls that point to it.
struct Splitter {
  ui::Form form{"frmQuery"};
  ca::Resizer rz{&form, "Resizer1"};
  ui::PictureBox tree{&form, "picTree"};
  ui::PictureBox voucher{&form, "picVoucher"};
  ui::PictureBox outside{&form, "picOutside"};
  std::vector<std::string> changes;
  Splitter() {
    rz.SetBorderStyle(0);
    tree.SetContainer(&rz);
    voucher.SetContainer(&rz);
    // Set after the border and the panes, so changes starts without signals from them. The lambda
    // keeps this, so a Splitter must not be copied or moved.
    rz.OnPropertyChanged = [this](const std::string& n) { changes.push_back(n); };
    // 4045 is twice 2000 plus the separator of 45, which makes the halves come out even.
    rz.Resize(4045, 2000);
  }
};

TEST(ResizerControl, CreatedByProgIdWithItsDefaults) {
  ca::ResetRegistry();  // the module's ProgIDs
  auto obj = com::CreateObject("Morvane.Resizer");
  auto rz = std::dynamic_pointer_cast<ca::Resizer>(obj);
  ASSERT_TRUE(rz);
  std::vector<com::Variant> none;
  EXPECT_EQ(obj->Invoke("SeparatorSize", com::CallKind::PropertyGet, none).ToLong(), 45);
  EXPECT_EQ(obj->Invoke("Orientation", com::CallKind::PropertyGet, none).ToLong(), 1);
  EXPECT_EQ(obj->Invoke("ControlName1", com::CallKind::PropertyGet, none).ToString(), "");
  std::vector<com::Variant> v{com::Variant(14)};
  obj->Invoke("SeparatorSize", com::CallKind::PropertyLet, v);
  EXPECT_EQ(rz->SeparatorSize(), 45);
  v = {com::Variant(15)};
  obj->Invoke("SeparatorSize", com::CallKind::PropertyLet, v);
  EXPECT_EQ(rz->SeparatorSize(), 15);
  // Without panes a drag moves nothing and raises nothing.
  rz->BarMouseDown(1, 0, 0);
  rz->BarMouseMove(1, 100, 0);
  ca::Resizer::PropertyBag bag;
  rz->WriteProperties(bag);
  // Only values that differ from their defaults are written, so the bag holds the separator size
  // alone.
  EXPECT_EQ(bag.size(), 1u);
  EXPECT_EQ(bag.at("SeparatorSize").ToLong(), 15);
}

TEST(ResizerControl, LaysOutTheFirstTwoContainedControls) {
  Splitter s;
  EXPECT_EQ(s.tree.Width(), 1215) << "pane 1 keeps its size, pane 2 takes the rest";
  EXPECT_EQ(s.voucher.Left(), 1260);
  // Pane 2 starts at 1215 + 45 = 1260 and gets 4045 - 1260 = 2785.
  EXPECT_EQ(s.voucher.Width(), 2785);
  EXPECT_EQ(s.tree.Height(), 2000);
  EXPECT_EQ(s.rz.Bar().Width(), 4045);
  EXPECT_EQ(s.rz.Bar().MousePointer(), 9);
  EXPECT_EQ(s.rz.ControlName(1), "picTree");
  EXPECT_EQ(s.outside.Left(), 0) << "a control outside the splitter is no pane";

  s.rz.SetInvertControls(true);
  EXPECT_EQ(s.rz.ControlName(1), "picVoucher");
  EXPECT_EQ(s.voucher.Left(), 0);
  EXPECT_EQ(s.tree.Left(), s.voucher.Width() + 45);
  s.rz.SetInvertControls(false);

  // Drag: the bar follows the mouse, stopping each pane at its minimum.
  s.rz.BarMouseDown(1, 10, 0);
  s.rz.BarMouseMove(1, 110, 0);
  // The mouse went from 10 to 110, so pane 1 grows by 100 from 1215, and pane 2 starts 45 after
  // it.
  EXPECT_EQ(s.tree.Width(), 1315);
  EXPECT_EQ(s.voucher.Left(), 1360);
  s.rz.BarMouseMove(2, 5000, 0);  // right button: nothing
  EXPECT_EQ(s.tree.Width(), 1315);
  s.rz.BarMouseMove(1, 5000, 0);
  EXPECT_EQ(s.voucher.Width(), 90);
  s.rz.BarMouseMove(1, -9000, 0);
  EXPECT_EQ(s.tree.Width(), 90);
}

TEST(ResizerControl, VisibilityNeverHidesBothAndSignalsChanges) {
  Splitter s;
  s.rz.SetControlVisible(1, false);
  EXPECT_FALSE(s.tree.Visible());
  EXPECT_EQ(s.tree.Left(), 4045);
  EXPECT_EQ(s.voucher.Left(), 0);
  EXPECT_EQ(s.voucher.Width(), 4045);
  EXPECT_EQ(s.changes, std::vector<std::string>{"Control1Visible"});
  s.changes.clear();
  s.rz.SetControlVisible(2, false);
  EXPECT_TRUE(s.rz.ControlVisible(1));
  // Hiding the second pane brings the first one back, and that forced change is signalled before
  // the requested one.
  EXPECT_EQ(s.changes, (std::vector<std::string>{"Control1Visible", "Control2Visible"}));
  s.rz.SetControlVisible(2, true);
  EXPECT_TRUE(s.tree.Visible());
  EXPECT_TRUE(s.voucher.Visible());
  // With both shown again the space is split in halves: (4045 - 45) / 2 = 2000.
  EXPECT_EQ(s.tree.Width(), 2000);
  EXPECT_EQ(s.voucher.Width(), 2000);

  // Every write signals, also an ignored one; Enabled reaches the panes.
  s.changes.clear();
  s.rz.SetMinControlSize(1, 89);
  s.rz.SetEnabledAll(false);
  EXPECT_FALSE(s.tree.Enabled());
  EXPECT_TRUE(s.outside.Enabled());
  EXPECT_EQ(s.changes, (std::vector<std::string>{"MinControlSize1", "Enabled"}));
  EXPECT_THROW(s.rz.SetAppearance(40000), com::Error);
  std::vector<com::Variant> v{com::Variant("x")};
  // The pane names come from the contained controls, so writing one raises an error.
  EXPECT_THROW(s.rz.Invoke("ControlName1", com::CallKind::PropertyLet, v), com::Error);

  // Orientation 2 leaves the panes where they are.
  long w = s.tree.Width();
  s.rz.SetOrientation(2);
  s.rz.Resize(3000, 1000);
  EXPECT_EQ(s.tree.Width(), w);
}

TEST(ResizerControl, PersistedNamesFollowContainerOrder) {
  Splitter s;
  s.rz.SetInvertControls(true);
  s.rz.SetMinControlSize(1, 300);  // pane 1 is the second contained control
  ca::Resizer::PropertyBag bag;
  s.rz.WriteProperties(bag);
  // Inverting makes picVoucher pane 1, but the bag numbers sizes by container order, where it is
  // second. Pane 1's 300 is therefore stored as MinControlSize2, and the other size, still 90, is
  // left out.
  EXPECT_EQ(bag.at("MinControlSize2").ToLong(), 300);
  EXPECT_EQ(bag.count("MinControlSize1"), 0u);
  EXPECT_TRUE(bag.at("InvertControls").ToBool());
  EXPECT_EQ(bag.at("BorderStyle").ToLong(), 0);
  ca::Resizer other;
  other.ReadProperties(bag);
  EXPECT_TRUE(other.InvertControls());
  // The new control has no panes yet, but InvertControls from the bag is enough to lead
  // MinControlSize2 back to pane 1.
  EXPECT_EQ(other.MinControlSize(1), 300);
  EXPECT_EQ(other.MinControlSize(2), 90);
  EXPECT_EQ(other.BorderStyle(), 0);
}

}  // namespace
