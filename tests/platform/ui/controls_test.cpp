/*
 * Checks the observable behaviour of the form controls: the text, selection and order that remain
 * after calls from code or user-like actions, the events raised on the way, and the COM error
 * numbers for refused calls. Host is a form holding the controls, and its handlers turn events
 * into strings in one shared vector, so a test can compare the whole sequence at once.
 * ControlsTest gives each of its tests a freshly shown Host. The paging tests use a fake pageable
 * and pager that log the calls they receive, and the last test reaches controls through late-bound
 * names.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/ui/ui.h"
#include "support/errors.h"

namespace {

using testsupport::ComErrorOf;

// Each control is built with its form and a name, and the script calls in the tests (ScriptSet,
// ScriptSelect, ScriptToolbar) find it by that name. The handlers capture this, so a Host has to
// stay where it was constructed.
class Host : public ui::Form {
 public:
  ui::TextBox Text1{this, "Text1"};
  ui::ComboBox Combo1{this, "Combo1"};
  ui::SuiteComboBox cboWageType{this, "cboWageType"};
  ui::ListBox lstScotType{this, "lstScotType"};
  ui::TabControl SSTab1{this, "SSTab1"};
  ui::Label lblOnTab1{this, "lblOnTab1"};
  ui::TreeView TreeViewInv{this, "TreeViewInv"};
  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::ProgressBar ProgBar{this, "ProgBar"};
  ui::StatusBar stb{this, "stb"};
  ui::UpDown updDigits{this, "updDigits"};
  ui::TextBox edDigits{this, "edDigits"};
  ui::DatePicker DTPicker{this, "DTPicker"};
  ui::CommonDialog CommonDialog1{this, "CommonDialog1"};
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  std::vector<std::string> events;

  Host() : Form("frmHost") {
    Text1.OnChange = [this] { events.push_back("Change " + Text1.Text()); };
    // The key code arrives by reference, and setting it to 0 swallows the key. Typing ab'c
    // therefore gives abc, with no Change for the quote.
    Text1.OnKeyPress = [this](int& ascii) {
      if (ascii == '\'') ascii = 0;  // the module refuses quotes in some boxes
    };
    Combo1.OnClick = [this] { events.push_back("Combo1_Click " + std::to_string(Combo1.ListIndex())); };
    cboWageType.OnSelChange = [this] { events.push_back("cboWageType_SelChange " + cboWageType.Text()); };
    // The event passes the tab that was left, while Tab() already returns the new one. Going from
    // 0 to 2 records "SSTab1_Click 0->2".
    SSTab1.OnClick = [this](int previous) {
      events.push_back("SSTab1_Click " + std::to_string(previous) + "->" + std::to_string(SSTab1.Tab()));
    };
    lblOnTab1.SetContainer(&SSTab1, 1);
    TreeViewInv.OnExpand = [this](ui::Node& n) { events.push_back("Expand " + n.Key()); };
    TreeViewInv.OnNodeClick = [this](ui::Node& n) { events.push_back("NodeClick " + n.FullPath()); };
    Toolbar1.OnButtonClick = [this](ui::ToolbarButton& b) { events.push_back("ButtonClick " + b.Key()); };
    // The menu key is empty when a plain button is pressed, so the recorded string ends in a
    // blank, as in "ButtonKey 0 save ". Expected values must keep that blank.
    CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string& menu) {
      events.push_back("ButtonKey " + std::to_string(kind) + " " + key + " " + menu);
    };
    // The buddy is the text box that displays the up-down's value. Both this link and the limit of
    // 8 are relied on by the range test.
    updDigits.SetBuddyControl(&edDigits);
    updDigits.SetMax(8);
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The interaction queue and its list of unanswered prompts are shared by the whole process.
    // Without this reset, a dialog left over from an earlier test would be counted in the next
    // one.
    ui::Interactions().Reset();
    f.Show();
  }
  Host f;
};

TEST_F(ControlsTest, TextBoxTypingKeepsKeyPressLengthAndLockRules) {
  f.Text1.SetMaxLength(4);
  // Eight keys are typed and four are kept: the quote is swallowed by the KeyPress handler, and e
  // and f come after the limit of 4 is reached. Refused keys raise no Change, hence exactly four
  // events.
  f.Text1.Type("ab'cdef");
  EXPECT_EQ(f.Text1.Text(), "abcd");
  EXPECT_EQ(f.events, (std::vector<std::string>{"Change a", "Change ab", "Change abc", "Change abcd"}));
  EXPECT_EQ(f.Text1.SelStart(), 4);
  f.events.clear();
  f.Text1.SetText("abcd");  // unchanged text from code: no Change
  f.Text1.SetText("成本中心");  // characters, not bytes
  f.Text1.SetSelStart(2);
  f.Text1.SetSelLength(2);
  EXPECT_EQ(f.Text1.SelText(), "中心");
  f.Text1.SetLocked(true);
  // A locked box ignores the replacement silently: the text stays and no Change is raised.
  f.Text1.Replace("x");
  EXPECT_EQ(f.Text1.Text(), "成本中心");
  EXPECT_EQ(f.events, (std::vector<std::string>{"Change 成本中心"}));
  f.Text1.SetLocked(false);
  f.ScriptSet("Text1", "");
  EXPECT_EQ(f.Text1.Text(), "");
}

// Where the caret stands after code set the text, and where typing goes from there; a Change
// handler that rewrites the box while the user types (here: upper case) keeps the keys in order.
TEST_F(ControlsTest, TextBoxCaretFollowsCodeAndTypingInsertsAtIt) {
  // Setting the text inside its own Change handler raises Change again. The nesting ends because
  // the second pass sets identical text, which raises nothing: "a" becomes "A", then "A" is set to
  // "A" and stops.
  auto upperCase = [&] {
    std::string upper = f.Text1.Text();
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    f.Text1.SetText(upper);
  };
  struct Case {
    const char* what;
    const char* set;  // by code, before the typing
    int setCaret;     // where that leaves the caret (characters)
    int caret;        // then placed by code; -1: left there
    bool rewrite;     // the Change handler upper-cases the box
    const char* typed;
    const char* text;
    int selStart;
  } cases[] = {
      {"code's text then typing", "abcd", 4, -1, false, "x", "abcdx", 5},
      {"characters, not bytes", "成本中心", 4, -1, false, "一", "成本中心一", 5},
      {"an empty text", "", 0, -1, false, "ab", "ab", 2},
      {"typing at a caret placed by code", "abcd", 4, 1, false, "x", "axbcd", 2},
      {"a handler rewriting each key", "", 0, -1, true, "ab1c", "AB1C", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The handler is removed first, so that preparing the text for this row is not rewritten by
    // the previous row's handler. The caret goes to 0 so that the position checked next must come
    // from SetText.
    f.Text1.OnChange = nullptr;
    f.Text1.SetSelStart(0);
    f.Text1.SetText(c.set);
    EXPECT_EQ(f.Text1.SelStart(), c.setCaret);
    EXPECT_EQ(f.Text1.SelLength(), 0);
    // In the row with caret 1, "abcd" receives x after its first character, giving "axbcd" with
    // the caret at 2.
    if (c.caret >= 0) f.Text1.SetSelStart(c.caret);
    if (c.rewrite) f.Text1.OnChange = upperCase;
    f.Text1.Type(c.typed);
    EXPECT_EQ(f.Text1.Text(), c.text);
    EXPECT_EQ(f.Text1.SelStart(), c.selStart);
  }
  // The portal's `set` replaces the whole text by typing it, key by key.
  f.Text1.OnChange = nullptr;
  // Set while no handler is attached, so the old text stays in lower case. Had the script appended
  // instead of replacing, the result would still contain the old letters.
  f.Text1.SetText("old");
  f.Text1.OnChange = upperCase;
  f.ScriptSet("Text1", "new1x");
  EXPECT_EQ(f.Text1.Text(), "NEW1X");
}

TEST_F(ControlsTest, ComboSelectionEventFromCodeIsASettingPerControl) {
  // Both combos get the same two items, so valid indexes are 0 and 1, and index 2 further down is
  // the first one out of range.
  for (auto* c : {static_cast<ui::ComboBox*>(&f.Combo1), static_cast<ui::ComboBox*>(&f.cboWageType)}) {
    c->AddItem("计件");
    c->AddItem("计时");
    c->SetItemData(1, 42);
  }
  struct Case {
    bool raiseOnCode;
    int expectedEvents;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    f.events.clear();
    f.Combo1.SetListIndex(-1);
    f.Combo1.SetRaiseOnCodeChange(c.raiseOnCode);
    // Cleared a second time because moving to -1 can itself raise an event under the setting left
    // by the previous row. Only the two calls with index 1 may be counted.
    f.events.clear();
    f.Combo1.SetListIndex(1);
    f.Combo1.SetListIndex(1);  // the same index again changes nothing
    EXPECT_EQ(static_cast<int>(f.events.size()), c.expectedEvents) << c.raiseOnCode;
    // A user's choice raises it whatever the setting.
    f.Combo1.SelectItem(0);
    EXPECT_EQ(f.events.back(), "Combo1_Click 0");
  }
  f.events.clear();
  f.cboWageType.SetListIndex(1);  // the suite combo raises SelChange, from code by default
  f.ScriptSelect("cboWageType", "计件");
  EXPECT_EQ(f.events, (std::vector<std::string>{"cboWageType_SelChange 计时", "cboWageType_SelChange 计件"}));
  EXPECT_EQ(f.cboWageType.ItemData(1), 42);
  // Reading the text of a row that does not exist gives an empty string, whereas reading its
  // ItemData raises 381 and selecting it raises 380.
  EXPECT_EQ(f.cboWageType.List(5), "");
  EXPECT_EQ(ComErrorOf([&] { f.cboWageType.SetListIndex(2); }), 380);
  EXPECT_EQ(ComErrorOf([&] { f.cboWageType.ItemData(2); }), 381);
  EXPECT_EQ(ComErrorOf([&] { f.cboWageType.RemoveItem(2); }), 5);
  EXPECT_EQ(ComErrorOf([&] { f.ScriptSelect("cboWageType", "无"); }), 5);
}

TEST_F(ControlsTest, ComboTextStylesAndRemoval) {
  f.Combo1.AddItem("1");
  f.Combo1.AddItem("2");
  f.Combo1.AddItem("3");
  // In style 2 the text can only be one of the items: "9" is refused with 383, while "3" selects
  // the item at index 2.
  f.Combo1.SetStyle(2);
  EXPECT_EQ(ComErrorOf([&] { f.Combo1.SetText("9"); }), 383);
  f.Combo1.SetText("3");
  EXPECT_EQ(f.Combo1.ListIndex(), 2);
  f.Combo1.RemoveItem(0);
  EXPECT_EQ(f.Combo1.ListIndex(), 1);  // the selection follows its item
  // This removes the selected item itself, which by now sits at index 1, so nothing is selected
  // afterwards. Only "2" remains in the list.
  f.Combo1.RemoveItem(1);
  EXPECT_EQ(f.Combo1.ListIndex(), -1);
  f.Combo1.SetStyle(0);
  f.Combo1.Type("free text");
  EXPECT_EQ(f.Combo1.Text(), "free text");
  EXPECT_EQ(f.Combo1.ListIndex(), -1);
  f.Combo1.AddItem("4");
  EXPECT_EQ(f.Combo1.Text(), "free text");  // an editable combo keeps typed text
  f.Combo1.Clear();
  EXPECT_EQ(f.Combo1.ListCount(), 0);
  EXPECT_EQ(f.Combo1.Text(), "");
}

TEST_F(ControlsTest, ListBoxSingleAndMultiSelect) {
  for (const char* s : {"a", "b", "c"}) f.lstScotType.AddItem(s);
  f.lstScotType.ClickItem(1);
  f.lstScotType.ClickItem(2);
  EXPECT_EQ(f.lstScotType.SelCount(), 1);
  EXPECT_TRUE(f.lstScotType.Selected(2));
  // Item 2 is still selected from single-select mode. Clicking 0 adds it and clicking 2 removes
  // that one, which leaves a count of 1.
  f.lstScotType.SetMultiSelect(1);
  f.lstScotType.ClickItem(0);
  f.lstScotType.ClickItem(2);  // toggles off
  EXPECT_EQ(f.lstScotType.SelCount(), 1);
  EXPECT_TRUE(f.lstScotType.Selected(0));
  std::vector<int> checked;
  f.lstScotType.SetStyle(1);
  f.lstScotType.OnItemCheck = [&](int i) { checked.push_back(i); };
  // With style 1, selecting from code also raises ItemCheck, with the index of the item.
  f.lstScotType.SetSelected(1, true);
  EXPECT_EQ(checked, (std::vector<int>{1}));
}

TEST_F(ControlsTest, TabChangeRaisesClickWithThePreviousTab) {
  f.SSTab1.SetTabs(4);
  f.SSTab1.SetTabCaption(1, "材料");
  f.SSTab1.SetTab(2);  // from code
  f.SSTab1.SetTab(2);  // no change, no event
  f.SSTab1.ClickTab(1);  // by a user
  // The script finds a tab by its caption. Tab 1 is already current, so the expected list has no
  // third event.
  f.ScriptSet("SSTab1", "材料");  // by caption, already there
  EXPECT_EQ(f.events, (std::vector<std::string>{"SSTab1_Click 0->2", "SSTab1_Click 2->1"}));
  // A control placed on a tab shows only while its tab is current.
  EXPECT_TRUE(f.lblOnTab1.EffectiveVisible());
  f.SSTab1.SetTab(0);
  EXPECT_FALSE(f.lblOnTab1.EffectiveVisible());
  // Users cannot reach hidden or disabled tabs; code can.
  f.SSTab1.SetTabVisible(3, false);
  f.SSTab1.SetTabEnabled(2, false);
  // A refused user click gives 5 for both a hidden and a disabled tab. An index past the last tab
  // gives 380 even from code: with four tabs the valid ones are 0 to 3.
  EXPECT_EQ(ComErrorOf([&] { f.SSTab1.ClickTab(3); }), 5);
  EXPECT_EQ(ComErrorOf([&] { f.SSTab1.ClickTab(2); }), 5);
  EXPECT_EQ(ComErrorOf([&] { f.SSTab1.SetTab(4); }), 380);
  f.SSTab1.SetTab(3);
  EXPECT_EQ(f.SSTab1.Tab(), 3);
  f.SSTab1.SetTabPicture(0, "tab0.bmp");
  EXPECT_EQ(f.SSTab1.TabPicture(0), "tab0.bmp");
}

// The first two arguments of Add name an existing node and the new node's place relative to it.
// Errors are told apart by number: 35602 for a key already in use, 35601 for an unknown key, 35600
// for an index out of range.
TEST_F(ControlsTest, TreeKeysAreUniqueAndNodesKeepTheirPlaces) {
  ui::Nodes& nodes = f.TreeViewInv.GetNodes();
  nodes.Add("", ui::tvwLast, "root", "产品");
  nodes.Add("root", ui::tvwChild, "k2", "部件B");
  // Added after k2 but placed before it. Sibling order and index order therefore differ: k1 is the
  // first child of root, yet its index is 3.
  nodes.Add("k2", ui::tvwPrevious, "k1", "部件A");
  nodes.Add("k1", ui::tvwChild, "k11", "材料");
  EXPECT_EQ(ComErrorOf([&] { nodes.Add("root", ui::tvwChild, "k1", "again"); }), 35602);
  EXPECT_EQ(ComErrorOf([&] { nodes.Add("nope", ui::tvwChild, "k3", "x"); }), 35601);
  EXPECT_EQ(ComErrorOf([&] { nodes.Item("nope"); }), 35601);
  EXPECT_EQ(ComErrorOf([&] { nodes.Item(9); }), 35600);
  EXPECT_EQ(nodes.Count(), 4);  // the refused adds left nothing behind
  ui::Node& root = nodes.Item("root");
  EXPECT_EQ(root.Children(), 2);
  EXPECT_EQ(root.Child()->Key(), "k1");
  EXPECT_EQ(root.Child()->Next()->Key(), "k2");
  EXPECT_EQ(nodes.Item("k11").FullPath(), "产品\\部件A\\材料");
  EXPECT_EQ(nodes.Item("k11").Parent()->Key(), "k1");
  EXPECT_EQ(nodes.Item(2).Key(), "k2");  // index in order of addition

  f.TreeViewInv.ExpandNode("root");
  root.SetExpanded(true);  // already open: no second event
  EXPECT_EQ(ComErrorOf([&] { f.TreeViewInv.ClickNode("k11"); }), 5);  // inside a closed node
  // Opens the closed ancestor k1, which raises "Expand k1" and makes the node clickable. Root was
  // already open and raises nothing more.
  nodes.Item("k11").EnsureVisible();
  f.TreeViewInv.ClickNode("k11");
  EXPECT_TRUE(nodes.Item("k11").Selected());
  EXPECT_EQ(f.events, (std::vector<std::string>{"Expand root", "Expand k1", "NodeClick 产品\\部件A\\材料"}));

  // Removing a node takes its subtree along, so k1 and k11 both go and the count falls from 4 to
  // 2. The selected node was k11, so the selection becomes null.
  nodes.Remove("k1");
  EXPECT_EQ(nodes.Count(), 2);
  EXPECT_FALSE(nodes.Exists("k11"));
  EXPECT_EQ(f.TreeViewInv.SelectedItem(), nullptr);
  nodes.Add("root", ui::tvwChild, "k1", "部件A");  // the key is free again
}

TEST_F(ControlsTest, ToolbarButtonsByKeyAndIndex) {
  // An index of -1 appends, while a positive one inserts at that position, counted from 1. After
  // the insertion below, the order is Exit, print, separator, save.
  f.Toolbar1.AddButton(-1, "print", "打印");
  f.Toolbar1.AddButton(-1, "", "", 3);  // separator
  f.Toolbar1.AddButton(-1, "save", "保存");
  f.Toolbar1.AddButton(1, "Exit", "退出");  // inserted first: the others move up
  EXPECT_EQ(f.Toolbar1.Buttons(2).Key(), "print");
  EXPECT_EQ(f.Toolbar1.Buttons("save").Index(), 4);
  EXPECT_EQ(ComErrorOf([&] { f.Toolbar1.Buttons("exit"); }), 35601);  // keys compare exactly
  EXPECT_EQ(ComErrorOf([&] { f.Toolbar1.Buttons(5); }), 35600);
  EXPECT_EQ(ComErrorOf([&] { f.Toolbar1.AddButton(-1, "save"); }), 35602);
  f.Toolbar1.Buttons("save").SetTag("ICON_SAVE");
  f.Toolbar1.Buttons("save").AddMenu("all", "全部");
  EXPECT_EQ(ComErrorOf([&] { f.Toolbar1.Buttons("save").Menus("none"); }), 35601);

  f.Toolbar1.ClickButton("save");
  f.Toolbar1.ClickButton(2);
  f.Toolbar1.Buttons("print").SetEnabled(false);
  EXPECT_EQ(ComErrorOf([&] { f.Toolbar1.ClickButton("print"); }), 5);
  EXPECT_EQ(ComErrorOf([&] { f.Toolbar1.ClickButton(3); }), 5);  // the separator
  EXPECT_EQ(f.events, (std::vector<std::string>{"ButtonClick save", "ButtonClick print"}));
}

// The suite toolbar keeps its own copy of the buttons' state, and changes on the bound toolbar
// reach it only through a refresh. RefreshVisible and RefreshEnable each carry over their own
// half. Its presses raise ButtonKey and leave the bound toolbar's ButtonClick silent.
TEST_F(ControlsTest, SuiteToolbarMirrorsTheBoundToolbar) {
  f.Toolbar1.AddButton(-1, "print", "打印");
  f.Toolbar1.AddButton(-1, "save", "保存");
  f.Toolbar1.AddButton(-1, "Exit", "退出");
  f.CTBCtrl1.SetToolbar(&f.Toolbar1);
  f.CTBCtrl1.SetDisplayStyle(2);
  f.Toolbar1.SetVisible(false);  // the form's toolbar hides behind the suite's
  f.Toolbar1.Buttons("save").SetEnabled(false);
  f.Toolbar1.Buttons("Exit").SetVisible(false);
  f.CTBCtrl1.RefreshVisible();  // visibility only: save still shown enabled
  f.CTBCtrl1.ClickButton("save");
  EXPECT_EQ(ComErrorOf([&] { f.CTBCtrl1.ClickButton("Exit"); }), 5);
  f.CTBCtrl1.RefreshEnable();
  EXPECT_EQ(ComErrorOf([&] { f.CTBCtrl1.ClickButton("save"); }), 5);
  // SendKey raises the event for a key that matches no button: the toolbar has "Exit", and keys
  // are compared exactly.
  f.CTBCtrl1.SendKey(0, "exit");  // the portal's own key
  f.ScriptToolbar("CTBCtrl1", "print");
  EXPECT_EQ(f.events, (std::vector<std::string>{"ButtonKey 0 save ", "ButtonKey 0 exit ", "ButtonKey 0 print "}));
}

TEST_F(ControlsTest, SuiteToolbarBoundToThePortalIsPressedWhileHidden) {
  f.Toolbar1.AddButton(-1, "save", "保存");
  f.Toolbar1.AddButton(-1, "print", "打印");
  f.CTBCtrl1.SetToolbar(&f.Toolbar1);
  f.Toolbar1.SetVisible(false);
  f.CTBCtrl1.SetVisible(false);
  EXPECT_EQ(ComErrorOf([&] { f.CTBCtrl1.ClickButton("save"); }), 5);  // no portal: nothing shows it
  // Once a business object is set, the hidden toolbar accepts presses. The button must still be
  // enabled and the form itself shown, as the two refusals below check.
  f.CTBCtrl1.SetBusiness(std::make_shared<com::Object>());
  f.CTBCtrl1.ClickButton("save");
  f.Toolbar1.Buttons("print").SetEnabled(false);
  f.CTBCtrl1.RefreshEnable();
  EXPECT_EQ(ComErrorOf([&] { f.CTBCtrl1.ClickButton("print"); }), 5);
  f.Hide();
  EXPECT_EQ(ComErrorOf([&] { f.CTBCtrl1.ClickButton("save"); }), 5);
  EXPECT_EQ(f.events, (std::vector<std::string>{"ButtonKey 0 save "}));
}

TEST_F(ControlsTest, RangesOfProgressUpDownAndDates) {
  f.ProgBar.SetMax(200);
  f.ProgBar.SetValue(150);
  EXPECT_EQ(ComErrorOf([&] { f.ProgBar.SetValue(201); }), 380);
  // A maximum of 0 is refused just like a value above the maximum.
  EXPECT_EQ(ComErrorOf([&] { f.ProgBar.SetMax(0); }), 380);

  f.updDigits.SetValue(7);
  f.updDigits.Up();
  f.updDigits.Up();  // stops at Max without Wrap
  EXPECT_EQ(f.updDigits.Value(), 8);
  EXPECT_EQ(f.edDigits.Text(), "8");  // the buddy shows it
  f.updDigits.SetWrap(true);
  // With Wrap on, a step up from the maximum of 8 starts again at 0.
  f.updDigits.Up();
  EXPECT_EQ(f.updDigits.Value(), 0);

  f.ScriptSet("DTPicker", "2008-05-31");
  // Worked out: 2008-01-01 is day 39448, and 31 May is the 152nd day of that leap year, so 39448 +
  // 151 = 39599.
  EXPECT_EQ(f.DTPicker.Value(), 39599);  // days since 1899-12-30
  EXPECT_EQ(f.DTPicker.ValueText(), "2008-05-31");
  // February 2008 has 29 days, so a well-formed string for the 30th is still refused.
  EXPECT_EQ(ComErrorOf([&] { f.ScriptSet("DTPicker", "2008-02-30"); }), 380);

  f.stb.AddPanel(-1, "acc", "帐套：[001]");
  // Inserting at 1 moves the existing panel to position 2. Panels can be fetched by key or by
  // position.
  f.stb.AddPanel(1, "user", "操作员：demo");
  EXPECT_EQ(f.stb.Panels("acc").Index, 2);
  EXPECT_EQ(f.stb.Panels(1).Key, "user");
  EXPECT_EQ(ComErrorOf([&] { f.stb.Panels("none"); }), 35601);
}

TEST_F(ControlsTest, CommonDialogTakesTheFileFromTheScript) {
  // The queued answer names the kind of prompt and the control it is meant for. ShowSave consumes
  // it, so the later ShowOpen finds nothing and is the single unscripted entry.
  ui::Interactions().Queue({"filedialog", "CommonDialog1", com::Variant("/tmp/out/report.csv"), nullptr});
  f.CommonDialog1.ShowSave();
  EXPECT_EQ(f.CommonDialog1.FileName(), "/tmp/out/report.csv");
  EXPECT_EQ(f.CommonDialog1.FileTitle(), "report.csv");
  f.CommonDialog1.SetCancelError(true);
  EXPECT_EQ(ComErrorOf([&] { f.CommonDialog1.ShowOpen(); }), 32755);  // nobody answered: cancelled
  // An assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(ui::Interactions().Unscripted().size(), 1u);
  EXPECT_EQ(ui::Interactions().Unscripted()[0].kind, "filedialog");
}

TEST_F(ControlsTest, CaptionManagerCaptionIsTheWindowCaption) {
  f.KITOFrmCaptionMgr.SetCaption("在产品处理表");
  EXPECT_EQ(f.Caption(), "在产品处理表");
  EXPECT_EQ(f.KITOFrmCaptionMgr.Caption(), "在产品处理表");
}

}  // namespace

namespace {

// A pageable of 5 rows in pages of 2, with the late-bound members the page control calls.
class FakePager : public com::DispatchObject {
 public:
  int page = 1;
  // The log belongs to the pageable and is held here by reference, so it must outlive the pager.
  // The page count of 3 is 5 rows in pages of 2, rounded up.
  explicit FakePager(std::vector<std::string>& calls) {
    Define("PageCount", [](com::CallKind, std::vector<com::Variant>&) { return com::Variant(3); });
    Define("SetPage", [this, &calls](com::CallKind, std::vector<com::Variant>& a) {
      page = a.at(0).ToLong();
      calls.push_back("SetPage " + std::to_string(page));
      return com::Variant();
    });
    Define("RowEnumerator", [this](com::CallKind, std::vector<com::Variant>&) {
      // Rows copies the page number when it is created, so a later SetPage does not change rows
      // already handed out. That number is how the test sees which page was shown.
      return com::Variant(std::static_pointer_cast<com::Object>(std::make_shared<Rows>(page)));
    });
  }
  class Rows : public com::DispatchObject {
   public:
    explicit Rows(int page) : page_(page) {}
    int page_;
  };
};

// Every request for Pager is logged and answered with a new pager, which starts at page 1. The log
// thus shows whether the control reused its pager or asked for another.
class FakePageable : public com::DispatchObject {
 public:
  std::vector<std::string> calls;
  FakePageable() {
    Define("Pager", [this](com::CallKind, std::vector<com::Variant>&) {
      calls.push_back("Pager");
      return com::Variant(std::static_pointer_cast<com::Object>(std::make_shared<FakePager>(calls)));
    });
  }
};

class Paged : public ui::Form {
 public:
  ui::PageControl pageCtrl{this, "pageCtrl"};
  std::vector<int> pages;
  Paged() : Form("frmPaged") {
    pageCtrl.OnPageReady = [this](com::ObjectPtr rows, com::ObjectPtr pager) {
      ASSERT_TRUE(pager);
      // The cast relies on the rows being the object that FakePager's RowEnumerator returned.
      pages.push_back(std::dynamic_pointer_cast<FakePager::Rows>(rows)->page_);
    };
  }
};

TEST(PageControlTest, PagesAreShownThroughThePagerAndRaisePageReady) {
  Paged f;
  f.Show();
  auto pageable = std::make_shared<FakePageable>();
  f.pageCtrl.BindToPageable(pageable, false);  // bound, nothing shown yet
  EXPECT_TRUE(f.pages.empty());
  f.pageCtrl.ShowPage();  // Nothing: the control's pager, made now
  com::ObjectPtr handedBack;
  f.pageCtrl.ShowPage(handedBack);  // the current page again; the pager is handed back
  EXPECT_EQ(handedBack, f.pageCtrl.CurrentPager());
  f.pageCtrl.GoToPage(3);
  EXPECT_EQ(f.pages, (std::vector<int>{1, 1, 3}));
  // A single "Pager" entry proves that three displays shared one pager. The first page needed no
  // SetPage, because a new pager already stands on it.
  EXPECT_EQ(pageable->calls, (std::vector<std::string>{"Pager", "SetPage 3"}));
  // The pager reports three pages, so page 4 is refused with 5.
  EXPECT_EQ(ComErrorOf([&] { f.pageCtrl.GoToPage(4); }), 5);
  // Binding again starts from a new pager.
  f.pageCtrl.BindToPageable(pageable);
  EXPECT_EQ(pageable->calls.back(), "Pager");
  EXPECT_EQ(f.pages.back(), 1);
}

TEST(LateBoundTest, ControlsAnswerTheirMembersByName) {
  Host f;
  // The form lives on the stack, so this pointer has a deleter that does nothing. The helper below
  // then makes pointers to single controls that share its ownership, and the variants built from
  // them must not outlive the form.
  auto self = std::shared_ptr<Host>(&f, [](Host*) {});
  auto as = [&](ui::Control& c) { return com::Variant(std::shared_ptr<com::Object>(self, &c)); };
  com::LetProperty(as(f.Text1), "Text", com::Variant("A01"));
  EXPECT_EQ(f.Text1.Text(), "A01");
  com::CallMethod(as(f.Combo1), "AddItem", {com::Variant("x")});
  // For an indexed property the value comes first and the index follows in the argument list: this
  // stores 7 for item 0.
  com::LetProperty(as(f.Combo1), "ItemData", com::Variant(7), {com::Variant(0)});
  EXPECT_EQ(com::GetProperty(as(f.Combo1), "ItemData", {com::Variant(0)}).ToLong(), 7);
  EXPECT_EQ(com::GetProperty(as(f.Combo1), "ListCount").ToLong(), 1);
  com::LetProperty(as(f.SSTab1), "TabVisible", com::Variant(false), {com::Variant(2)});
  EXPECT_FALSE(f.SSTab1.TabVisible(2));
  com::LetProperty(as(f.Toolbar1), "AllowCustomize", com::Variant(false));
  EXPECT_FALSE(f.Toolbar1.AllowCustomize());
  // Writing a read-only property by name gives 383, and reading an indexed one without its index
  // gives 450.
  EXPECT_EQ(ComErrorOf([&] { com::LetProperty(as(f.Combo1), "ListCount", com::Variant(3)); }), 383);
  EXPECT_EQ(ComErrorOf([&] { com::GetProperty(as(f.Combo1), "ItemData"); }), 450);
}

}  // namespace
