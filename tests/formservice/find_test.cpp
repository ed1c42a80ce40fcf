/*
 * Checks the search feature from the inside out: the wildcard matcher, the test of a single cell,
 * the row search with its directions, and finally the dialog that drives them over a grid. The
 * dialog tests share a fixture holding a grid and fake text and login services. A test shapes and
 * fills the grid, hands it to the dialog with SetDestity, then clicks buttons and reads the grid's
 * current row to see what was found. Modal display goes through a queue of handlers that must be
 * filled before the dialog is shown.
 */
#include <gtest/gtest.h>
#include <functional>

#include "../common/fakes.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "formservice/find.h"
#include "formservice/frmfind.h"
#include "platform/ui/interactions.h"
#include "platform/com/error.h"

namespace {

TEST(Like, WildcardForms) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  // `?` takes one character, `*` a run that may be empty, `#` one digit, and brackets a set that
  // `!` negates. With "*1#*" on "A12", the first star takes A, 1 matches itself, # takes 2 and the
  // last star takes nothing. "成?" shows that characters are counted, not bytes.
  const Case cases[] = {
      {"abc", "a?c", true},    {"ac", "a?c", false},     {"abbbc", "a*c", true},
      {"A12", "*1#*", true},   {"A1x", "*1#*", false},   {"b", "[a-c]", true},
      {"d", "[a-c]", false},   {"d", "[!a-c]", true},    {"b", "[!a-c]", false},
      {"x*y", "x[*]y", true},  {"成本", "成?", true},      {"", "*", true},
      {"", "?", false},        {"a-", "a[-]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ca::LikeMatch(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
  try {
    ca::LikeMatch("a", "[a");
    // Reached when nothing was thrown: an unclosed bracket must raise error 93 rather than count
    // as a mismatch.
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 93);
  }
}

TEST(FindCell, OptionsAndInvalidPatterns) {
  // The first flag asks for the whole cell to match, the second for matching case. Without the
  // first, the pattern may match anywhere inside the cell.
  EXPECT_TRUE(ca::FindCellMatches("xABy", "ab", false, false));
  EXPECT_FALSE(ca::FindCellMatches("xABy", "ab", false, true));
  EXPECT_FALSE(ca::FindCellMatches("ab", "AB", true, true));
  EXPECT_TRUE(ca::FindCellMatches("ab", "AB", true, false));
  EXPECT_FALSE(ca::FindCellMatches("xABy", "AB", true, true));
  EXPECT_TRUE(ca::FindCellMatches("A12", "1#", false, true));
  // An empty pattern is found in any text as a part, but as a whole cell it matches just an empty
  // one.
  EXPECT_TRUE(ca::FindCellMatches("anything", "", false, false));
  EXPECT_FALSE(ca::FindCellMatches("anything", "", true, false));
  EXPECT_TRUE(ca::FindCellMatches("", "", true, false));
  // An unclosed "[" matches no row, not the row being tested.
  EXPECT_FALSE(ca::FindCellMatches("[a", "[a", false, false));
  EXPECT_EQ(ca::FindNextRow({"cap", "[a", "b"}, 1, 0, "[a", false, false, true), -1);
}

TEST(FindRows, DirectionsAndWrap) {
  // Row 0 is the fixed caption row.
  const std::vector<std::string> col{"name", "A", "b", "a", "c"};
  // The arguments after the column are the first searchable row, the current row, the pattern, the
  // two flags and the direction: 0 goes round, 1 down, 2 up. The current row itself is not tested
  // first, and -1 means no hit.
  EXPECT_EQ(ca::FindByDirection(col, 1, 0, "a", false, false, 1), 1);
  EXPECT_EQ(ca::FindByDirection(col, 1, 1, "a", false, false, 1), 3);  // continues after a hit
  EXPECT_EQ(ca::FindByDirection(col, 1, 4, "a", false, false, 1), -1);  // down from the last row
  EXPECT_EQ(ca::FindByDirection(col, 1, 4, "a", false, false, 0), 1);   // wraps once
  EXPECT_EQ(ca::FindByDirection(col, 1, 0, "a", false, false, 2), -1);  // up right after opening
  // Going up from row 4 with matching case, row 3 holds "a" and is the hit; "A" in row 1 would not
  // count.
  EXPECT_EQ(ca::FindByDirection(col, 1, 4, "a", false, true, 2), 3);
  EXPECT_EQ(ca::FindByDirection(col, 1, 3, "a", false, false, 2), 1);
  EXPECT_EQ(ca::FindByDirection(col, 1, 0, "name", false, false, 0), -1);  // captions not searched
}


// The dialog with the module's fake texts and login, over a grid with one fixed row and column.
class FindDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because it would otherwise throw away the fakes installed below.
    ca::ResetGlobals();
    ca::G().gTextService = std::make_shared<catest::FakeTexts>();
    ca::G().gLogin = std::make_shared<catest::FakeLogin>();
    ui::Interactions().Reset();
  }
  void TearDown() override {
    // Queued handlers and globals outlive the fixture, so both are cleared to keep them out of the
    // next test.
    ui::Interactions().Reset();
    ca::ResetGlobals();
  }
  void Shape(int cols, int rows, std::initializer_list<const char*> headers) {
    grid.SetCols(cols);
    grid.SetFixedCols(1);
    grid.SetRows(rows);
    grid.SetFixedRows(1);
    // Captions start at column 1, because column 0 is the fixed one.
    int col = 1;
    for (const char* h : headers) grid.SetTextMatrix(0, col++, h);
  }
  // Declared before the grid, which holds a pointer to it, so that it is destroyed after the grid.
  ui::Form host{"frmGrid"};
  ui::SuperGrid grid{&host, "sgdData"};
};

TEST_F(FindDialog, SearchesTheChosenColumnWithWrap) {
  ca::frmFind dlg;
  Shape(3, 5, {"编码", "名称"});
  const char* names[] = {"A", "b", "a", "c"};
  for (int r = 1; r <= 4; ++r) grid.SetTextMatrix(r, 2, names[r - 1]);
  // The grid's current column decides which column the dialog preselects, so it is set before
  // SetDestity.
  grid.SetCol(2);
  dlg.SetDestity(&grid);
  EXPECT_EQ(dlg.Com1.ListCount(), 2);
  EXPECT_EQ(dlg.Com1.Text(), "名称");
  EXPECT_EQ(dlg.ComboLoc.ListCount(), 4);  // "A" and "a" both listed
  dlg.ComboLoc.SetText("a");
  dlg.CombDir.SetListIndex(0);
  dlg.CmdLoc.OnClick();
  EXPECT_EQ(grid.Row(), 1);
  dlg.CmdLoc.OnClick();
  EXPECT_EQ(grid.Row(), 3);
  dlg.CmdLoc.OnClick();  // wraps to the top
  EXPECT_EQ(grid.Row(), 1);
  dlg.ChkOption1.SetValue(1);
  dlg.CmdLoc.OnClick();
  EXPECT_EQ(grid.Row(), 3);
  dlg.ComboLoc.SetText("[a");
  // The unclosed bracket finds nothing, and a failed search leaves the current row where it was.
  EXPECT_FALSE(dlg.FindNext(true));
  EXPECT_EQ(grid.Row(), 3);
}


TEST_F(FindDialog, ShownModallyOnlyForAGridWithRows) {
  Shape(2, 1, {"名称"});
  int shown = 0;
  // The handler waits in the queue until a frmFind is shown modally. The first ShowFind does not
  // use it up, so the same handler serves the second call.
  ui::Interactions().QueueModalAs<ca::frmFind>("frmFind", [&](ca::frmFind& f) {
    ++shown;
    f.ComboLoc.SetText("b");
    f.CmdLoc.OnClick();
    f.CmdCancel.OnClick();
  });
  ca::clsCAHelper::ShowFind(grid);  // no data rows: no dialog
  EXPECT_EQ(shown, 0);
  grid.SetRows(3);
  grid.SetTextMatrix(1, 1, "a");
  grid.SetTextMatrix(2, 1, "b");
  grid.SetCol(1);
  ca::clsCAHelper::ShowFind(grid);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(grid.Row(), 2);
}


TEST_F(FindDialog, OpensWithWholeWordKeyedTextsFixedAndCentred) {
  ca::frmFind dlg;
  dlg.Load();
  EXPECT_EQ(dlg.ChkOption0.Value(), 1);
  EXPECT_EQ(dlg.ChkOption1.Value(), 0);
  EXPECT_EQ(dlg.LblOption.Caption(), "选项:全字匹配");  // the fake login speaks zh-CN
  EXPECT_TRUE(dlg.LblOption.Visible());
  // The fake text service answers a key wrapped in angle brackets, so the caption shows which key
  // was asked for.
  EXPECT_EQ(dlg.Caption(), "<Norv.AA.NorvVouchList.FrmLoc.Caption>");
  ASSERT_EQ(dlg.CombDir.ListCount(), 3);
  // The three directions take consecutive keys, ending in 00074, 00075 and 00076.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dlg.CombDir.List(i), "<Norv.AA.NorvVouchList.0007" + std::to_string(4 + i) + ">");
  EXPECT_EQ(dlg.CombDir.ListIndex(), 0);
  EXPECT_EQ(dlg.BorderStyle(), 3);
  EXPECT_EQ(dlg.Width(), 6285);
  EXPECT_EQ(dlg.Height(), 2565);
  EXPECT_EQ(dlg.Left(), (ui::Screen().Width() - 6285) / 2);
  EXPECT_EQ(dlg.Top(), (ui::Screen().Height() - 2565) / 2);
  EXPECT_EQ(dlg.CmdLoc.Left(), 4530);
  dlg.Unload();
}

TEST_F(FindDialog, F2AndTheListEventRefillTheValuesKeepingTheTypedText) {
  ca::frmFind dlg;
  Shape(2, 3, {"名称"});
  grid.SetTextMatrix(1, 1, "a");
  grid.SetTextMatrix(2, 1, "b");
  grid.SetCol(1);
  dlg.SetDestity(&grid);
  dlg.Load();
  EXPECT_EQ(dlg.ComboLoc.ListCount(), 2);
  struct Gesture {
    const char* name;
    std::function<void()> run;
  };
  const Gesture gestures[] = {
      {"F2 on the window", [&] { dlg.PressKey(113); }},
      {"list event", [&] { dlg.ComboLoc.OnDropDown(); }},
  };
  int rows = 3;
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    // Each round adds a row with a new value, so the list can reach rows - 1 entries just by being
    // refilled: 4 rows give 3 values, 5 rows give 4.
    grid.SetRows(++rows);
    grid.SetTextMatrix(rows - 1, 1, "v" + std::to_string(rows));
    dlg.ComboLoc.SetText("typed");
    g.run();
    EXPECT_EQ(dlg.ComboLoc.ListCount(), rows - 1);
    EXPECT_EQ(dlg.ComboLoc.Text(), "typed");
  }
  dlg.PressKey(114);  // another key refills nothing
  grid.SetRows(++rows);
  // There are now 6 rows, yet the list still holds the 4 values of the last refill.
  EXPECT_EQ(dlg.ComboLoc.ListCount(), rows - 2);
  dlg.Unload();
}

}  // namespace
