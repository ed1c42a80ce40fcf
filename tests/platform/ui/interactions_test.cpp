#include <gtest/gtest.h>

#include "platform/ui/ui.h"

namespace {

class InteractionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::Interactions().Reset(); }
  void TearDown() override { ui::Interactions().Reset(); }
  ui::InteractionLog& log = ui::Interactions();
};

TEST_F(InteractionsTest, DefaultButtonFollowsTheFlags) {
  struct Case {
    long flags;
    int expected;
  } cases[] = {
      {0, 1},          // OK
      {1, 1},          // OK/Cancel
      {1 | 256, 2},    // OK/Cancel, second default
      {4, 6},          // Yes/No
      {4 | 256, 7},    // Yes/No, default No (the 324 = 4 + 64 + 256 of the account settings)
      {324, 7},
      {3 | 512, 2},    // Yes/No/Cancel, third default
      {5, 4},          // Retry/Cancel
      {2 | 512, 5},    // Abort/Retry/Ignore, third default
      {4 | 768, 6},    // a fourth default on a two-button box falls back to the first
  };
  for (const auto& c : cases) EXPECT_EQ(ui::MessageBoxDefault(c.flags), c.expected) << c.flags;
}

TEST_F(InteractionsTest, ScriptedAnswersAreConsumedInOrderAndRecorded) {
  log.QueueAnswer(6);
  log.QueueAnswer(2, "second?");
  EXPECT_EQ(ui::MsgBox("first?", 36, "标准成本"), 6);
  EXPECT_EQ(ui::MsgBox("second?", 65, "t"), 2);
  ASSERT_EQ(log.MessageBoxes().size(), 2u);
  EXPECT_EQ(log.MessageBoxes()[0].prompt, "first?");
  EXPECT_EQ(log.MessageBoxes()[0].target, "标准成本");
  EXPECT_EQ(log.MessageBoxes()[0].flags, 36);
  EXPECT_EQ(log.MessageBoxes()[1].answer.ToLong(), 2);
  EXPECT_TRUE(log.Unscripted().empty());
  EXPECT_TRUE(log.Pending().empty());
}

TEST_F(InteractionsTest, UnexpectedBoxesTakeTheDefaultAndAreFlagged) {
  // Nothing queued.
  EXPECT_EQ(ui::MsgBox("Delete?", 4 | 256, ""), 7);
  // A queued answer that expects another prompt stays queued.
  log.QueueAnswer(6, "Save?");
  EXPECT_EQ(ui::MsgBox("Delete?", 4, ""), 6);
  EXPECT_EQ(log.Pending().size(), 1u);
  // A queued answer that is not a button of the box stays queued too.
  log.Reset();
  log.QueueAnswer(6);
  EXPECT_EQ(ui::MsgBox("Done.", 64, ""), 1);
  EXPECT_EQ(log.Pending().size(), 1u);
  ASSERT_EQ(log.Unscripted().size(), 1u);
  EXPECT_NE(log.Unscripted()[0].note.find("not a button"), std::string::npos);
  // ...and answers the next box that has it.
  EXPECT_EQ(ui::MsgBox("Sure?", 4, ""), 6);
  EXPECT_EQ(log.Unscripted().size(), 1u);
}

TEST_F(InteractionsTest, OtherKindsKeepTheirPlaceAndMatchByTarget) {
  log.Queue({"filter", "CA0311", com::Variant("iperiod=5"), nullptr});
  log.QueueAnswer(1);
  log.Queue({"refer", "", com::Variant("A01"), nullptr});
  // The box takes its answer past the filter entry.
  EXPECT_EQ(ui::MsgBox("x", 0, ""), 1);
  ui::Scripted s;
  EXPECT_FALSE(log.Take("filter", "CA0314", s));  // another filter is not this one
  EXPECT_TRUE(log.Take("FILTER", "ca0311", s));   // kinds and targets without regard to case
  EXPECT_EQ(s.value.ToString(), "iperiod=5");
  EXPECT_TRUE(log.Take("refer", "Inventory", s));  // an empty target answers any window
  EXPECT_EQ(s.value.ToString(), "A01");
  EXPECT_FALSE(log.Take("refer", "Inventory", s));
}

TEST_F(InteractionsTest, ScreenPointerAndSendKeysAreRecorded) {
  ui::Screen().SetMousePointer(11);
  ui::Screen().SetMousePointer(0);
  ui::SendKeys("{F1}");
  EXPECT_EQ(ui::Screen().MousePointer(), 0);
  EXPECT_EQ(log.MousePointerHistory(), (std::vector<int>{11, 0}));
  EXPECT_EQ(log.SentKeys(), (std::vector<std::string>{"{F1}"}));
}

// A dialog with OK and Cancel, as the module's small modal forms are.
class Dialog : public ui::Form {
 public:
  ui::TextBox Text1{this, "Text1"};
  ui::CommandButton Command1{this, "Command1"};
  ui::CommandButton Command2{this, "Command2"};
  std::string result;
  bool refuseClose = false;
  std::vector<std::string> events;

  Dialog() : Form("frmDialog") {
    Command1.OnClick = [this] { Command1_Click(); };
    Command2.OnClick = [this] { Unload(); };
    OnQueryUnload = [this](int& cancel, int mode) {
      events.push_back("QueryUnload " + std::to_string(mode));
      if (refuseClose && mode == ui::vbFormControlMenu) cancel = 1;
    };
  }
  void Command1_Click() {
    result = Text1.Text();
    Hide();
  }
};

TEST_F(InteractionsTest, ModalShowRunsTheQueuedDriverAndReturnsWhenItHides) {
  Dialog dlg;
  log.QueueModalAs<Dialog>("frmDialog", [](Dialog& d) {
    EXPECT_TRUE(d.Visible());
    EXPECT_TRUE(d.Modal());
    d.Text1.Replace("A01");
    d.Command1.Click();
  });
  dlg.Show(ui::kModal);
  EXPECT_EQ(dlg.result, "A01");
  EXPECT_FALSE(dlg.Visible());
  EXPECT_TRUE(dlg.Loaded());  // hidden, not unloaded: the opener may still read it
  EXPECT_TRUE(log.Unscripted().empty());
}

TEST_F(InteractionsTest, ModalWithoutDriverClosesByTheCloseBoxAndIsFlagged) {
  Dialog dlg;
  dlg.Show(ui::kModal);
  EXPECT_FALSE(dlg.Loaded());
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"QueryUnload 0"}));
  ASSERT_EQ(log.Unscripted().size(), 1u);
  EXPECT_EQ(log.Unscripted()[0].kind, "modal");
  EXPECT_EQ(log.Unscripted()[0].target, "frmDialog");

  // A driver for another form does not drive this one, and one that leaves the dialog open is
  // flagged as well.
  log.Reset();
  Dialog other;
  log.QueueModal("frmOther", [](ui::Form&) {});
  log.QueueModal("", [](ui::Form& f) { dynamic_cast<Dialog&>(f).Text1.Replace("x"); });
  other.Show(ui::kModal);
  EXPECT_FALSE(other.Loaded());
  ASSERT_EQ(log.Unscripted().size(), 1u);
  EXPECT_NE(log.Unscripted()[0].note.find("left the dialog open"), std::string::npos);
  EXPECT_EQ(log.Pending().size(), 1u);
}

TEST_F(InteractionsTest, ModalWhoseCloseIsRefusedStillReturnsHidden) {
  Dialog dlg;
  dlg.refuseClose = true;
  dlg.Show(ui::kModal);
  EXPECT_TRUE(dlg.Loaded());
  EXPECT_FALSE(dlg.Visible());
  ASSERT_EQ(log.Unscripted().size(), 1u);
  EXPECT_NE(log.Unscripted()[0].note.find("refused"), std::string::npos);
}

TEST_F(InteractionsTest, DriverOfTheWrongClassIsATypeMismatch) {
  class Plain : public ui::Form {
   public:
    Plain() : Form("frmDialog") {}
  } plain;
  log.QueueModalAs<Dialog>("frmDialog", [](Dialog&) {});
  try {
    plain.Show(ui::kModal);
    FAIL() << "expected error 13";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 13);
  }
}

TEST_F(InteractionsTest, NestedModalsReturnToTheirOpener) {
  Dialog outer, inner;
  std::vector<std::string> order;
  log.QueueModal("frmDialog", [&](ui::Form& f) {
    order.push_back("outer driver");
    inner.Show(ui::kModal);  // the second queued driver, for the same form name, drives it
    order.push_back("back in outer");
    f.Hide();
  });
  log.QueueModal("frmDialog", [&](ui::Form& f) {
    order.push_back("inner driver");
    f.Unload();
  });
  outer.Show(ui::kModal);
  EXPECT_EQ(order, (std::vector<std::string>{"outer driver", "inner driver", "back in outer"}));
  EXPECT_FALSE(inner.Loaded());
  EXPECT_TRUE(log.Unscripted().empty());
}

}  // namespace
