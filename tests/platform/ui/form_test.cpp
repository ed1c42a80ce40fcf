/*
 * Drives a form and its controls the way a program would and checks which handlers run, in what
 * order, and how a handler can veto a step. A probe form's handlers append a line of text to one
 * shared log, and the tests compare that log, or its tail, with the expected sequence. Since
 * showing a form or setting the focus writes to the log too, tests clear it after setup when they
 * compare it whole. Error paths are checked through the number carried by com::Error.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui.h"

namespace {

// Every control is built with this form as its owner, and the form lists its controls in that
// order, so reordering these members breaks the creation-order test. The handlers capture this, so
// a Probe has to stay where it was constructed.
class Probe : public ui::Form {
 public:
  ui::Frame Frame1{this, "Frame1"};
  ui::TextBox Text1{this, "Text1"};
  ui::TextBox Text2{this, "Text2"};
  ui::ControlArray<ui::OptionButton> optMode{this, "optMode", 3};
  ui::SuperGrid SGD1{this, "SGD1"};
  ui::CommandButton cmdOk{this, "cmdOk"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};

  std::vector<std::string> events;
  // The handlers read these flags each time they run, so a test can flip one between two calls and
  // have the same form refuse, then agree.
  bool cancelQuery = false;
  bool cancelUnload = false;
  bool refuseText1 = false;

  Probe() : Form("frmProbe") {
    OnLoad = [this] { events.push_back("Load"); };
    OnActivate = [this] { events.push_back("Activate"); };
    OnResize = [this] { events.push_back("Resize"); };
    OnQueryUnload = [this](int& cancel, int mode) {
      // Logged before the veto is applied, so a refused attempt still shows in the log.
      events.push_back("QueryUnload " + std::to_string(mode));
      if (cancelQuery) cancel = 1;
    };
    OnUnload = [this](int& cancel) {
      events.push_back("Unload");
      if (cancelUnload) cancel = 1;
    };
    OnKeyDown = [this](int& key, int shift) {
      events.push_back("Form_KeyDown " + std::to_string(key) + " " + std::to_string(shift));
      // The key arrives by reference; zeroing it keeps it from the focused control.
      if (key == 112) key = 0;  // F1 handled by the form
    };
    Text1.OnKeyDown = [this](int& key, int) { events.push_back("Text1_KeyDown " + std::to_string(key)); };
    Text1.OnValidate = [this](bool& cancel) {
      events.push_back("Text1_Validate");
      cancel = refuseText1;
    };
    Text1.OnLostFocus = [this] { events.push_back("Text1_LostFocus"); };
    Text2.OnGotFocus = [this] { events.push_back("Text2_GotFocus"); };
    optMode.Each(&ui::OptionButton::OnClick, [this](int index) { events.push_back("optMode_Click " + std::to_string(index)); });
    // The shared container makes the three buttons one exclusive group, and hiding Frame1 hides
    // them as well.
    for (auto& o : optMode) o->SetContainer(&Frame1);
  }
};

TEST(FormTest, LifecycleRaisesEventsInOrderAndUnloadCanBeCancelled) {
  Probe f;
  f.Show();
  f.Show();  // a second Show activates again, without a second Load or Resize
  EXPECT_EQ(f.events, (std::vector<std::string>{"Load", "Resize", "Activate", "Activate"}));
  f.events.clear();

  f.cancelQuery = true;
  // Unload() reports mode 1 and Close() mode 0. A veto in QueryUnload stops the sequence before
  // Unload is raised, so the three attempts log one, two and two entries.
  EXPECT_FALSE(f.Unload());
  f.cancelQuery = false;
  f.cancelUnload = true;
  EXPECT_FALSE(f.Close());
  EXPECT_TRUE(f.Loaded());
  f.cancelUnload = false;
  EXPECT_TRUE(f.Unload());
  EXPECT_FALSE(f.Loaded());
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(f.events, (std::vector<std::string>{"QueryUnload 1", "QueryUnload 0", "Unload", "QueryUnload 1",
                                                "Unload"}));
  // Loading again runs Load again.
  f.events.clear();
  f.Show();
  EXPECT_EQ(f.events.front(), "Load");
}

TEST(FormTest, AFormThatUnloadsItselfInLoadCannotBeShown) {
  Probe f;
  // Replaces the logging handler, so the form is already unloaded again when Show regains control,
  // and Show raises 364.
  f.OnLoad = [&] { f.Unload(); };
  try {
    f.Show();
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 364);
  }
  EXPECT_FALSE(f.Loaded());
  // Also depends on forms of earlier tests leaving the list when destroyed, as some are still
  // loaded when their test ends.
  EXPECT_TRUE(ui::LoadedForms().empty());
}

TEST(FormTest, ActiveFormIsTheLastShownThatIsStillVisible) {
  Probe a, b;
  a.Show();
  b.Show();
  EXPECT_EQ(ui::ActiveForm(), &b);
  a.Show();
  EXPECT_EQ(ui::ActiveForm(), &a);
  a.Hide();
  EXPECT_EQ(ui::ActiveForm(), &b);
  b.Unload();
  EXPECT_EQ(ui::ActiveForm(), nullptr);
  // Hiding a form only takes it out of the running for active form; a stays loaded, while the
  // unloaded b is gone.
  EXPECT_EQ(ui::LoadedForms(), (std::vector<ui::Form*>{&a}));
}

TEST(FormTest, ResizeOnlyWhenTheSizeChangesOnALoadedForm) {
  Probe f;
  f.SetWidth(6000);  // not loaded: no event
  f.Show();
  f.events.clear();
  f.SetWidth(6000);
  f.Move(10, 20);
  // Of the calls after the clear only this one changes the size, and changing width and height
  // together raises a single Resize.
  f.Move(10, 20, 7000, 5000);
  EXPECT_EQ(f.events, (std::vector<std::string>{"Resize"}));
  // The border takes 120 off the width and the border with caption 450 off the height, giving 6880
  // and 4550; with border style 0 the full 7000 is available.
  EXPECT_EQ(f.ScaleWidth(), 7000 - 120);
  EXPECT_EQ(f.ScaleHeight(), 5000 - 450);
  f.SetBorderStyle(0);
  EXPECT_EQ(f.ScaleWidth(), 7000);
}

TEST(FormTest, ControlsInCreationOrderWithTypeNamesAndLookups) {
  Probe f;
  std::vector<std::string> seen;
  for (auto* c : f.Controls()) seen.push_back(ui::Upper(c->TypeName()) + " " + c->FullName());
  EXPECT_EQ(seen, (std::vector<std::string>{"FRAME Frame1", "TEXTBOX Text1", "TEXTBOX Text2",
                                            "OPTIONBUTTON optMode(0)", "OPTIONBUTTON optMode(1)",
                                            "OPTIONBUTTON optMode(2)", "SUPERGRID SGD1",
                                            "COMMANDBUTTON cmdOk", "KITOTOOLBAR CTBCtrl1"}));
  EXPECT_EQ(f.Find("text2"), &f.Text2);
  EXPECT_EQ(f.Find("optMode", 1), &f.optMode[1]);
  EXPECT_EQ(f.Find("optMode"), nullptr);  // an array element needs its index
  EXPECT_EQ(&f.ControlByName("OPTMODE(2)"), &f.optMode[2]);
  EXPECT_EQ(f.FindByType("supergrid"), &f.SGD1);
  EXPECT_EQ(f.FindByType("kitotoolbar"), &f.CTBCtrl1);
  EXPECT_EQ(f.FindByType("toolbar"), nullptr);
  // An unknown name, an index out of range and an index that is no number all give 730 when looked
  // up by name, whereas indexing the array directly gives 340.
  for (const char* bad : {"Text9", "optMode(7)", "optMode(x)"}) {
    try {
      f.ControlByName(bad);
      ADD_FAILURE() << bad;
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 730) << bad;
    }
  }
  try {
    f.optMode[5];
    ADD_FAILURE();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 340);
  }
}

TEST(FormTest, KeyPreviewLetsTheFormSeeKeysFirst) {
  Probe f;
  f.Show();
  f.Text1.SetFocus();
  f.PressKey(65);
  EXPECT_EQ(f.events.back(), "Text1_KeyDown 65");  // without preview only the control sees it
  f.events.clear();
  f.SetKeyPreview(true);
  f.PressKey(65, ui::vbCtrlMask);
  f.PressKey(112);
  // Text1 has no entry for 112 because the form's handler had set that key to 0.
  EXPECT_EQ(f.events, (std::vector<std::string>{"Form_KeyDown 65 2", "Text1_KeyDown 65", "Form_KeyDown 112 0"}));
}

TEST(FormTest, FocusMovesThroughValidateAndLostFocus) {
  Probe f;
  f.Show();
  f.Text1.SetFocus();
  f.events.clear();
  f.refuseText1 = true;
  f.Text2.SetFocus();
  EXPECT_EQ(f.ActiveControl(), &f.Text1);
  f.cmdOk.OnClick = [&] { f.events.push_back("cmdOk_Click"); };
  f.cmdOk.Click();  // the click is dropped while Text1 refuses to let go
  f.Text2.Type("x");  // so is typing into another box
  EXPECT_EQ(f.Text2.Text(), "");
  f.refuseText1 = false;
  f.Text2.SetFocus();
  EXPECT_EQ(f.ActiveControl(), &f.Text2);
  // Four validations: the refused SetFocus, the dropped click, the dropped typing and the final
  // SetFocus that succeeds. LostFocus and GotFocus follow only the last.
  EXPECT_EQ(f.events, (std::vector<std::string>{"Text1_Validate", "Text1_Validate", "Text1_Validate",
                                                "Text1_Validate", "Text1_LostFocus", "Text2_GotFocus"}));
  // A hidden or disabled control cannot take the focus (error 5), nor be clicked.
  f.cmdOk.SetEnabled(false);
  EXPECT_THROW(f.cmdOk.SetFocus(), com::Error);
  EXPECT_THROW(f.cmdOk.Click(), com::Error);
  f.Frame1.SetVisible(false);
  EXPECT_FALSE(f.optMode[0].EffectiveVisible());
  EXPECT_THROW(f.optMode[0].Click(), com::Error);
}

TEST(FormTest, OptionButtonsOfOneContainerExcludeEachOther) {
  Probe f;
  f.Show();
  f.optMode[0].SetValue(true);  // from code: Click too
  f.ScriptClick("optMode(2)");
  EXPECT_FALSE(f.optMode[0].Value());
  EXPECT_TRUE(f.optMode[2].Value());
  f.optMode[2].Click();  // already chosen: no second Click
  // Looking at the last two entries is enough: a Click from the repeated choice, or from button 0
  // being cleared, would push "optMode_Click 0" out of this window or out of its place.
  std::vector<std::string> clicks(f.events.end() - 2, f.events.end());
  EXPECT_EQ(clicks, (std::vector<std::string>{"optMode_Click 0", "optMode_Click 2"}));
}

TEST(FormTest, LateBoundMembersOfFormsAndControls) {
  Probe f;
  // The form lives on the stack, so the shared_ptr gets a deleter that does nothing; a normal one
  // would delete f.
  com::Variant form(std::static_pointer_cast<com::Object>(std::shared_ptr<Probe>(&f, [](Probe*) {})));
  com::LetProperty(form, "Caption", com::Variant("选项"));
  EXPECT_EQ(f.Caption(), "选项");
  EXPECT_EQ(com::GetProperty(form, "Width").ToLong(), 4800);
  // The aliasing constructor points at the grid member while sharing ownership of the form, again
  // with the empty deleter.
  com::Variant grid(std::shared_ptr<com::Object>(std::shared_ptr<Probe>(&f, [](Probe*) {}), &f.SGD1));
  com::LetProperty(grid, "BackColor", com::Variant(0xFFFFFF));
  EXPECT_EQ(f.SGD1.BackColor(), 0xFFFFFF);
  EXPECT_EQ(com::GetProperty(grid, "Name").ToString(), "SGD1");
  try {
    com::GetProperty(grid, "NoSuchMember");
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 438);
  }
}

}  // namespace
