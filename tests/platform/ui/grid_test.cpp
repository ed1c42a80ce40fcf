#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui.h"
#include "support/errors.h"

namespace {

using testsupport::ComErrorOf;

// --- Flex grid core ---------------------------------------------------------------------------

class Grids : public ui::Form {
 public:
  ui::MonthEndFlexGrid MSFlexGrid1{this, "MSFlexGrid1"};
  ui::SuperGrid SGD1{this, "SGD1"};
  ui::GridBody sgdData{this, "sgdData"};
  std::vector<std::string> events;
  Grids() : Form("frmGrids") {}
};

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Interactions().Reset();
    f.Show();
  }
  Grids f;
  std::vector<std::string>& ev = f.events;
};

TEST_F(GridTest, FormatStringAddRowAndRemoveItem) {
  ui::FlexGrid& g = f.MSFlexGrid1;
  g.SetRows(1);
  g.SetFormatString("^期间|<业务类型|>金额");
  EXPECT_EQ(g.Cols(), 3);
  EXPECT_EQ(g.TextMatrix(0, 1), "业务类型");
  EXPECT_EQ(g.ColAlignment(0), 4);
  EXPECT_EQ(g.ColAlignment(2), 7);
  EXPECT_GT(g.ColWidth(1), g.ColWidth(2));  // four wide characters against two
  g.AddRow("1\t结转\t100.00");
  g.AddRow("2\t\t5\textra cells are dropped");
  g.AddItem("0\tfirst\t1", 1);
  EXPECT_EQ(g.Rows(), 4);
  EXPECT_EQ(g.TextMatrix(1, 1), "first");
  EXPECT_EQ(g.TextMatrix(3, 2), "5");
  g.RemoveItem(1);
  EXPECT_EQ(g.TextMatrix(1, 1), "结转");
  EXPECT_EQ(ComErrorOf([&] { g.TextMatrix(3, 0); }), 381);
  EXPECT_EQ(ComErrorOf([&] { g.SetRow(9); }), 30009);
  EXPECT_EQ(ComErrorOf([&] { g.SetCol(-1); }), 30010);
  EXPECT_EQ(ComErrorOf([&] { g.RemoveItem(0); }), 30015);  // the fixed row stays
  g.Clear();
  EXPECT_EQ(g.TextMatrix(0, 1), "");
  EXPECT_EQ(g.Rows(), 3);  // Clear keeps the shape
}

// Every cell's text and colours stay with their row and column whatever changes the shape; rows
// cut away and grown again come back blank.
TEST_F(GridTest, CellsKeepTheirPlaceWhenTheShapeChanges) {
  ui::FlexGrid& g = f.MSFlexGrid1;
  g.SetCols(3);
  g.SetRows(4);
  auto mark = [&](int r, int c) { return std::to_string(r) + "," + std::to_string(c); };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) g.SetTextMatrix(r, c, mark(r, c));
  g.SetCellBackColor(2, 2, 0xC0C0C0);
  auto rowTexts = [&](int r) {
    std::string s;
    for (int c = 0; c < g.Cols(); ++c) s += (c ? "|" : "") + g.TextMatrix(r, c);
    return s;
  };

  g.SetCols(5);  // wider: the old cells in place, the new ones blank
  EXPECT_EQ(rowTexts(2), "2,0|2,1|2,2||");
  EXPECT_EQ(g.CellBackColorAt(2, 2), 0xC0C0C0);
  g.SetCols(2);  // narrower: the columns beyond go
  EXPECT_EQ(rowTexts(3), "3,0|3,1");
  g.SetCols(3);
  EXPECT_EQ(rowTexts(2), "2,0|2,1|");
  EXPECT_EQ(g.CellBackColorAt(2, 2), 0);

  g.SetCellBackColor(2, 0, 0xA0A0A0);
  g.AddItem("new\tline", 2);  // rows below move down with all their cells, colours too
  EXPECT_EQ(rowTexts(1), "1,0|1,1|");
  EXPECT_EQ(rowTexts(2), "new|line|");
  EXPECT_EQ(rowTexts(3), "2,0|2,1|");
  EXPECT_EQ(g.CellBackColorAt(2, 0), 0);
  EXPECT_EQ(g.CellBackColorAt(3, 0), 0xA0A0A0);
  g.RemoveItem(1);
  EXPECT_EQ(rowTexts(1), "new|line|");
  EXPECT_EQ(rowTexts(3), "3,0|3,1|");
  EXPECT_EQ(g.CellBackColorAt(2, 0), 0xA0A0A0);

  g.SetCellBackColor(3, 1, 0xC0C0C0);
  g.SetRows(1);  // cut to the header and grown again: blank rows
  g.SetRows(4);
  EXPECT_EQ(rowTexts(0), "0,0|0,1|");
  for (int r = 1; r < 4; ++r) EXPECT_EQ(rowTexts(r), "||") << r;
  EXPECT_EQ(g.CellBackColorAt(3, 1), 0);
  // A row painted again after the cut has no colour but the new one, at any width.
  g.SetCellBackColor(1, 2, 0xE0E0E0);
  g.SetCellBackColor(2, 2, 0xE0E0E0);
  for (int r = 1; r < 3; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(g.CellBackColorAt(r, c), 0) << r << "," << c;
  g.SetRows(1);
  g.SetCols(4);
  g.SetRows(3);
  g.SetCellBackColor(2, 3, 0xB0B0B0);
  EXPECT_EQ(g.CellBackColorAt(2, 3), 0xB0B0B0);
  EXPECT_EQ(g.CellBackColorAt(2, 2), 0);
  // A column painted from a row down: each of its cells there has the colour as its own.
  g.SetColCellsBackColor(1, 1, 0xD0D0D0);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(g.CellBackColorAt(r, 1), r ? 0xD0D0D0 : 0) << r;
  EXPECT_EQ(g.CellBackColorAt(2, 3), 0xB0B0B0);
  g.AddItem("");
  EXPECT_EQ(g.CellBackColorAt(3, 1), 0);  // a row added later has none
  EXPECT_EQ(ComErrorOf([&] { g.SetColCellsBackColor(4, 1, 0xD0D0D0); }), 381);
  // Several columns painted at once: as each painted in turn; a column out of range paints none.
  const std::vector<int> painted{2, 3}, outOfRange{2, 4};
  g.SetColsCellsBackColor(painted, 2, 0xC0C0C0);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(g.CellBackColorAt(r, 1), r == 1 || r == 2 ? 0xD0D0D0 : 0) << r;
    EXPECT_EQ(g.CellBackColorAt(r, 2), r >= 2 ? 0xC0C0C0 : 0) << r;
    EXPECT_EQ(g.CellBackColorAt(r, 3), r >= 2 ? 0xC0C0C0 : 0) << r;
  }
  EXPECT_EQ(ComErrorOf([&] { g.SetColsCellsBackColor(outOfRange, 1, 0xE0E0E0); }), 381);
  EXPECT_EQ(g.CellBackColorAt(1, 2), 0);
}

// A longer text set again as it stands keeps its place in the grid's store: a list whose rows are
// shown again from the stored lines does not copy each of their texts once more. A changed text
// is still kept, and the other cells keep theirs.
TEST_F(GridTest, ALongerTextSetAgainAsItStandsKeepsItsPlace) {
  ui::FlexGrid& g = f.MSFlexGrid1;
  g.SetCols(3);
  g.SetRows(4);
  const std::string summary = "结转本期发生人工费用", account = "500101", other = "结转本期发生制造费用";
  for (int r = 1; r < 4; ++r) {
    g.SetTextMatrix(r, 1, summary);
    g.SetTextMatrix(r, 2, account);
  }
  const char* kept = g.TextMatrixRef(2, 1).data();
  for (int i = 0; i < 3; ++i) g.SetTextMatrix(2, 1, std::string(summary));
  EXPECT_EQ(g.TextMatrixRef(2, 1).data(), kept);
  EXPECT_EQ(g.TextMatrix(2, 1), summary);
  g.SetTextMatrix(2, 1, other);
  EXPECT_EQ(g.TextMatrix(2, 1), other);
  EXPECT_EQ(g.TextMatrix(3, 1), summary);
  EXPECT_EQ(g.TextMatrix(2, 2), account);
}

// A cell keeps any text whole, short or long, through every change of the grid: texts written
// over and over (the store drops the ones no cell holds), a cell given another's text or its own,
// rows removed, inserted, cut away and grown, columns narrowed and widened, Clear. Checked against a
// plain copy of what each cell should hold after every step.
TEST_F(GridTest, EveryTextStaysWholeWhateverIsWrittenOverOrCut) {
  ui::FlexGrid& g = f.MSFlexGrid1;
  const std::vector<std::string> texts = {
      "", "a", "ab", "abc", "abcd", "abcde", "abcdef", "1234567", "12345678", "结转", "结转本期发生人工费用", std::string(127, 'x'), std::string(128, 'y'),
      std::string(16384, 'z') + "end"};
  std::vector<std::vector<std::string>> model;
  auto check = [&](const std::string& step) {
    ASSERT_EQ(g.Rows(), static_cast<int>(model.size())) << step;
    for (int r = 0; r < g.Rows(); ++r) {
      ASSERT_EQ(g.Cols(), static_cast<int>(model[r].size())) << step;
      for (int c = 0; c < g.Cols(); ++c) {
        ASSERT_EQ(g.TextMatrix(r, c), model[r][c]) << step << " at " << r << "," << c;
        ASSERT_EQ(g.TextMatrixRef(r, c), model[r][c]) << step << " at " << r << "," << c;
      }
    }
  };
  auto set = [&](int r, int c, const std::string& text) {
    g.SetTextMatrix(r, c, text);
    model[r][c] = text;
  };
  g.SetCols(4);
  g.SetRows(60);
  model.assign(60, std::vector<std::string>(4));
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 4; ++c) set(r, c, texts[(r * 4 + c) % texts.size()] + (r % 3 ? "" : std::to_string(r)));
  check("filled");
  // One cell written over thousands of times: what it held before goes, the others stay.
  for (int i = 0; i < 3000; ++i) set(5, 1, std::string(40 + i % 60, static_cast<char>('a' + i % 26)));
  set(6, 2, "");
  check("written over");
  // A cell given a text the grid holds: another cell's, its own, short and long.
  for (auto [from, to] : {std::pair{8, 9}, std::pair{2, 2}, std::pair{9, 9}, std::pair{1, 0}}) {
    const int r = 10 + from;
    g.SetTextMatrix(r, to % 4, g.TextMatrixRef(r - 1, from % 4));
    model[r][to % 4] = model[r - 1][from % 4];
    g.SetTextMatrix(r, (to + 1) % 4, g.TextMatrixRef(r, (to + 1) % 4));
  }
  check("given the grid's own texts");
  g.RemoveItem(3);
  model.erase(model.begin() + 3);
  g.AddItem(texts[5] + "\t" + texts[8] + "\t\t" + texts[3], 7);
  model.insert(model.begin() + 7, {texts[5], texts[8], "", texts[3]});
  check("a row removed and one inserted");
  g.SetCols(2);
  for (auto& row : model) row.resize(2);
  g.SetCols(5);
  for (auto& row : model) row.resize(5);
  set(4, 4, texts[7]);
  check("narrowed and widened");
  g.SetRows(2);  // a listing emptied to its heading and filled again
  model.resize(2);
  check("cut");
  g.SetRows(40);
  model.resize(40, std::vector<std::string>(5));
  for (int r = 2; r < 40; ++r) set(r, r % 5, texts[r % texts.size()]);
  check("filled again");
  g.Clear();
  for (auto& row : model) std::fill(row.begin(), row.end(), "");
  check("cleared");
  set(1, 1, texts[6]);
  check("after Clear");
}

TEST_F(GridTest, MovingTheCurrentCellRaisesRowColChangeAlsoFromCode) {
  ui::FlexGrid& g = f.MSFlexGrid1;
  g.SetRows(4);
  g.SetCols(3);
  g.OnRowColChange = [&] { ev.push_back("RowColChange " + std::to_string(g.Row()) + "," + std::to_string(g.Col())); };
  g.OnClick = [&] { ev.push_back("Click"); };
  g.SetRow(2);
  g.SetRow(2);
  g.SetRowSel(3);
  g.SetCol(2);  // a move resets the selection to the cell
  EXPECT_EQ(g.RowSel(), 2);
  g.ClickCell(3, 1);
  EXPECT_EQ(ev, (std::vector<std::string>{"RowColChange 2,1", "RowColChange 2,2", "RowColChange 3,1", "Click"}));
}

TEST_F(GridTest, CellColoursOwnAndShown) {
  ui::FlexGrid& g = f.MSFlexGrid1;
  g.SetRows(3);
  g.SetCols(3);
  g.SetBackColor(0xFFFFFF);
  g.SetBackColorFixed(0xE8E8E8);
  EXPECT_EQ(g.CellBackColor(), 0);  // no colour of its own
  EXPECT_EQ(g.CurrentCellBackColor(), 0xFFFFFF);
  EXPECT_EQ(g.ShownBackColor(0, 1), 0xE8E8E8);
  g.SetCellBackColor(1, 1, 0xC0C0C0);
  EXPECT_EQ(g.CellBackColor(), 0xC0C0C0);
  g.SetRow(2);
  g.SetCellBackColor(0x80000005L);
  EXPECT_EQ(g.CurrentCellBackColor(), 0x80000005L);
}

TEST_F(GridTest, RowPosAndMouseRowFollowHeightsAndScrolling) {
  ui::FlexGrid& g = f.MSFlexGrid1;
  g.SetRows(10);
  g.SetRowHeight(-1, 300);
  EXPECT_EQ(g.RowPos(3), 900);
  g.SetTopRow(3);
  EXPECT_EQ(g.RowPos(3), 300);  // right under the fixed row
  float x = 0, y = 0;
  g.OnMouseDown = [&](int, int, float mx, float my) { x = mx, y = my; };
  g.MouseDown(2, 0, 4, 1);
  EXPECT_EQ(g.MouseRow(), 4);
  EXPECT_EQ(y, 600 + 150);
  EXPECT_GT(x, 0);
}

// A row's position is the sum of the pitches above it (from the top row shown), whichever rows
// carry a height of their own: given one, losing it by removal or by the grid shrinking, or all
// set back to the default. On a plain grid and on the suite's, which draws a line below each row.
TEST_F(GridTest, RowPosFollowsRowsGivenTheirOwnHeight) {
  // The suite grid's line below each row: 15.
  const std::vector<std::pair<ui::FlexGrid*, long>> grids = {{&f.MSFlexGrid1, 0L}, {&f.SGD1, 15L}};
  for (const auto& [grid, line] : grids) {
    ui::FlexGrid& g = *grid;
    const long below = line;
    auto walked = [&](int row) {
      auto pitch = [&](int r) { return g.RowHeight(r) > 0 ? g.RowHeight(r) + below : 0L; };
      long y = 0;
      for (int r = 0; r < g.FixedRows() && r < row; ++r) y += pitch(r);
      if (row < g.FixedRows()) return y;
      for (int r = g.TopRow(); r < row; ++r) y += pitch(r);
      for (int r = row; r < g.TopRow(); ++r) y -= pitch(r);
      return y;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"all default", [&] { g.SetRows(30); }},
        {"one row taller", [&] { g.SetRowHeight(7, 500); }},
        {"the taller row removed", [&] { g.RemoveItem(7); }},
        {"a hidden row", [&] { g.SetRowHeight(12, 0); }},
        {"a row added above it", [&] { g.AddItem("x", 3); }},
        {"the grid cut below it", [&] { g.SetRows(10); }},
        {"grown again", [&] { g.SetRows(40); }},
        {"a height back to the default", [&] { g.SetRowHeight(25, 100), g.SetRowHeight(25, -1); }},
        {"scrolled down", [&] { g.SetTopRow(20); }},
        {"every row set", [&] { g.SetRowHeight(-1, 260); }},
        {"every row back", [&] { g.SetRowHeight(-1, -1); }},
    };
    for (const auto& [name, step] : steps) {
      step();
      for (int row : {0, 1, 5, 9, g.Rows() / 2, g.Rows() - 1})
        EXPECT_EQ(g.RowPos(row), walked(row)) << g.Name() << ": " << name << ", row " << row;
    }
  }
}

// --- SuperGrid editing --------------------------------------------------------------------------

// A voucher-line style grid: amount in column 1 (numbers only), account in column 2 (browse).
class SuperGridTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    g.SetRows(3);
    g.SetCols(4);
    g.SetTextMatrix(1, 1, "10");
    g.SetTextMatrix(1, 2, "5101");
    g.SetColProperty(2, 20, 1, 1, 0);
    g.SetColProperty(3, 4, 0, 1, 0);
    g.OnEditBeginEnd = [&](bool& begin) { ev.push_back(begin ? "Begin" : "End"); };
    g.OnCellDataCheck = [&](std::string& text, int& result, int row, int col) {
      ev.push_back("Check " + text + " cell=" + g.TextMatrix(row, col) + " at " + std::to_string(row) + "," +
                   std::to_string(col));
      if (col == 1 && text.find_first_not_of("0123456789.") != std::string::npos) result = refuseWith;
      if (col == 1 && text == "7") text = "7.00";  // the handler reformats
    };
    g.OnBrowUser = [&](std::string& text, int, int) {
      ev.push_back("BrowUser " + text);
      text = browseAnswer;
    };
    g.OnRowChange = [&] { ev.push_back("RowChange " + std::to_string(g.Row())); };
    g.OnRowCheck = [&](int& result, int row, int) {
      ev.push_back("RowCheck " + std::to_string(row));
      if (refuseRow) result = 1;
    };
  }
  ui::SuperGrid& g = f.SGD1;
  int refuseWith = 1;
  bool refuseRow = false;
  std::string browseAnswer = "5102";
};

TEST_F(SuperGridTest, EditFollowsBeginCheckWithTextInCellEnd) {
  EXPECT_EQ(g.EditCell(1, 1, "7"), ui::kEditEnded);
  EXPECT_EQ(ev, (std::vector<std::string>{"Begin", "Check 7 cell=7 at 1,1", "End"}));
  EXPECT_EQ(g.TextMatrix(1, 1), "7.00");  // the text argument became the cell's
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(g.EndEdit(), ui::kEditEnded);  // nothing pending

  // Unchanged text: the edit ends without a check.
  ev.clear();
  EXPECT_EQ(g.EditCell(1, 1, "7.00"), ui::kEditEnded);
  EXPECT_EQ(ev, (std::vector<std::string>{"Begin", "End"}));
}

TEST_F(SuperGridTest, RefusedCheckKeepsTheEditOpenOrClosesIt) {
  EXPECT_EQ(g.EditCell(1, 1, "abc"), ui::kEditPending);
  EXPECT_TRUE(g.Editing());
  EXPECT_EQ(g.TextMatrix(1, 1), "10");  // the old text is back in the cell
  EXPECT_EQ(g.ProtectUnload(), 1);
  EXPECT_EQ(g.EndEdit(), ui::kEditPending);  // still refused: EndEdit answers 1
  // A user cannot leave the cell while it is refused.
  EXPECT_FALSE(g.ClickCell(2, 1));
  EXPECT_EQ(g.Row(), 1);
  g.TypeText("12");
  EXPECT_EQ(g.EndEdit(), ui::kEditEnded);
  EXPECT_EQ(g.TextMatrix(1, 1), "12");
  EXPECT_EQ(ev, (std::vector<std::string>{"Begin", "Check abc cell=abc at 1,1", "Check abc cell=abc at 1,1",
                                          "Check abc cell=abc at 1,1", "Check 12 cell=12 at 1,1", "End"}));
  // Result 0 refuses and closes the edit.
  ev.clear();
  refuseWith = 0;
  EXPECT_EQ(g.EditCell(1, 1, "x"), ui::kEditEnded);
  EXPECT_EQ(g.TextMatrix(1, 1), "12");
  EXPECT_EQ(ev, (std::vector<std::string>{"Begin", "Check x cell=x at 1,1", "End"}));
}

TEST_F(SuperGridTest, BrowseButtonRaisesBrowUserThenTheCheckWhenTheTextChanged) {
  EXPECT_EQ(g.BrowseCell(1, 2), ui::kEditEnded);
  EXPECT_EQ(ev, (std::vector<std::string>{"Begin", "BrowUser 5101", "Check 5102 cell=5102 at 1,2", "End"}));
  EXPECT_EQ(g.TextMatrix(1, 2), "5102");
  // The user cancels the reference window: the text stays, so does the edit, without a check.
  ev.clear();
  browseAnswer = "5102";
  EXPECT_EQ(g.BrowseCell(1, 2), ui::kEditPending);
  EXPECT_EQ(g.EndEdit(), ui::kEditEnded);
  EXPECT_EQ(ev, (std::vector<std::string>{"Begin", "BrowUser 5102", "End"}));
  // No browse button on the amount column.
  EXPECT_EQ(ComErrorOf([&] { g.BrowseCell(1, 1); }), 5);
  g.CancelEdit();
}

TEST_F(SuperGridTest, LockedCellsCannotBeEdited) {
  g.SetEditLock(true);
  EXPECT_EQ(g.EditCell(1, 1, "8"), ui::kEditNotBegun);
  g.SetEditLock(false);
  g.AddLockColor(0xC0C0C0);
  g.SetCellBackColor(2, 1, 0xC0C0C0);
  EXPECT_EQ(g.EditCell(2, 1, "8"), ui::kEditNotBegun);
  g.SetColWidth(3, 0);  // hidden column
  EXPECT_EQ(g.EditCell(2, 3, "8"), ui::kEditNotBegun);
  g.OnEditBeginEnd = [](bool& begin) { begin = false; };  // the form refuses the edit
  EXPECT_EQ(g.EditCell(1, 1, "8"), ui::kEditNotBegun);
  EXPECT_EQ(g.TextMatrix(1, 1), "10");
  EXPECT_TRUE(std::none_of(ev.begin(), ev.end(), [](const std::string& e) { return e.rfind("Check", 0) == 0; }));
}

TEST_F(SuperGridTest, InputLengthOfTheColumnApplies) {
  g.OnCellDataCheck = nullptr;
  f.SetCaption("Lines");
  g.EditCell(1, 3, "成本中心A");
  EXPECT_EQ(g.TextMatrix(1, 3), "成本中心");
  // The user typed more than the column takes and is told what was kept; a text that fits, none.
  g.EditCell(1, 3, "费用");
  const auto& boxes = ui::Interactions().Records();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "This column takes at most 4 characters; the text typed was cut to: 成本中心");
  EXPECT_EQ(boxes[0].target, "Lines");
  EXPECT_EQ(g.TextMatrix(1, 3), "费用");
}

TEST_F(SuperGridTest, LeavingAnEditedRowAsksRowCheckAndMayBeRefused) {
  g.EditCell(1, 1, "9");
  ev.clear();
  refuseRow = true;
  EXPECT_FALSE(g.ClickCell(2, 1));
  EXPECT_EQ(g.Row(), 1);
  refuseRow = false;
  EXPECT_TRUE(g.ClickCell(2, 1));
  EXPECT_EQ(ev, (std::vector<std::string>{"RowCheck 1", "RowCheck 1", "RowChange 2"}));
  // A row the user leaves is checked though not edited; code moves never ask.
  ev.clear();
  g.ClickCell(1, 1);
  g.SetRow(2);
  EXPECT_EQ(ev, (std::vector<std::string>{"RowCheck 2", "RowChange 1", "RowChange 2"}));
}

TEST_F(SuperGridTest, AnArrowKeyMovesAsAClickDoesWithoutTheMouseAndTheClick) {
  g.OnClick = [&] { ev.push_back("Click"); };
  g.OnMouseDown = [&](int, int, float, float) { ev.push_back("MouseDown"); };
  g.OnEnterCell = [&] { ev.push_back("EnterCell " + std::to_string(g.Row()) + "," + std::to_string(g.Col())); };
  // Into a cell of the same row, then down: the grid takes the focus, the cell is entered.
  EXPECT_TRUE(g.KeyMoveTo(1, 2));
  EXPECT_EQ(f.ActiveControl(), &g);
  EXPECT_TRUE(g.KeyMoveTo(2, 2));
  // Row 1 is left by the key as by a click, so it is checked though not edited.
  EXPECT_EQ(ev, (std::vector<std::string>{"EnterCell 1,2", "RowCheck 1", "EnterCell 2,2", "RowChange 2"}));
  // A changed row is checked as it is left, and a refusal keeps the cell; a pending edit ends first.
  g.EditCell(2, 1, "9");
  ev.clear();
  refuseRow = true;
  EXPECT_FALSE(g.KeyMoveTo(1, 1));
  EXPECT_EQ(g.Row(), 2);
  refuseRow = false;
  g.ClickCell(2, 1);
  g.BeginEdit();
  g.TypeText("8");
  ev.clear();
  EXPECT_TRUE(g.KeyMoveTo(1, 1));
  EXPECT_EQ(g.TextMatrix(2, 1), "8");
  EXPECT_EQ(ev, (std::vector<std::string>{"Check 8 cell=8 at 2,1", "End", "RowCheck 2", "EnterCell 1,1", "RowChange 1"}));
  // The fixed row and column are no cells to move to.
  EXPECT_FALSE(g.KeyMoveTo(0, 1));
  EXPECT_FALSE(g.KeyMoveTo(1, 0));
  EXPECT_EQ(ComErrorOf([&] { g.KeyMoveTo(3, 1); }), 381);
}

TEST_F(SuperGridTest, CodeMovingAwayFromARefusedEditDropsIt) {
  EXPECT_EQ(g.EditCell(1, 1, "bad"), ui::kEditPending);
  ev.clear();
  g.SetRow(2);
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(g.TextMatrix(1, 1), "10");
  EXPECT_EQ(ev, (std::vector<std::string>{"Check bad cell=bad at 1,1", "End", "RowChange 2"}));
}

TEST_F(SuperGridTest, RowsChangingUnderAPendingEdit) {
  // A row inserted above the edit moves it down with its row.
  ASSERT_EQ(g.EditCell(2, 1, "bad"), ui::kEditPending);
  g.AddItem("\tnew", 1);
  EXPECT_EQ(g.EditRow(), 3);
  g.TypeText("4");
  EXPECT_EQ(g.EndEdit(), ui::kEditEnded);
  EXPECT_EQ(g.TextMatrix(3, 1), "4");
  EXPECT_EQ(g.TextMatrix(1, 1), "new");
  // Removing the edited row ends the edit without a check.
  ev.clear();
  ASSERT_EQ(g.EditCell(3, 1, "bad"), ui::kEditPending);
  g.RemoveItem(3);
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(ev, (std::vector<std::string>{"Begin", "Check bad cell=bad at 3,1", "End"}));
  // A check that asks the grid to end the edit again does not recurse.
  int nested = 0;
  g.OnCellDataCheck = [&](std::string&, int&, int, int) { nested = g.EndEdit(); };
  EXPECT_EQ(g.EditCell(1, 1, "5"), ui::kEditEnded);
  EXPECT_EQ(nested, ui::kEditPending);
}

// After a refusal that keeps the edit open, the user types over the refused text in the same cell,
// or presses Escape to leave the edit with the stored text; both editing grids, from the user's
// gestures only (a click, typing, a key on the form).
TEST_F(GridTest, ARefusedEditIsTypedOverOrLeftWithEscape) {
  f.SGD1.SetRows(3), f.SGD1.SetCols(3);
  f.sgdData.SetRows(3), f.sgdData.SetCols(3);
  std::vector<std::string> checked;
  auto refuseLetters = [&](const std::string& text) {
    checked.push_back(text);
    return text.find_first_not_of("0123456789.") == std::string::npos ? 2 : 1;
  };
  f.SGD1.OnCellDataCheck = [&](std::string& text, int& result, int, int) { result = refuseLetters(text); };
  f.sgdData.OnCellCheck = [&](std::string& text, int& result, int, int) { result = refuseLetters(text); };
  int cancels = 0;
  f.sgdData.OnEditCancel = [&] { ++cancels; };
  for (ui::SuperGrid* g : {static_cast<ui::SuperGrid*>(&f.SGD1), static_cast<ui::SuperGrid*>(&f.sgdData)}) {
    SCOPED_TRACE(g->Name());
    checked.clear();
    g->SetTextMatrix(1, 1, "10");
    ASSERT_EQ(g->EditCell(1, 1, "12x"), ui::kEditPending);
    // Typed over in the same cell: the new text is checked, not the refused one again.
    EXPECT_EQ(g->EditCell(1, 1, "12"), ui::kEditEnded);
    EXPECT_EQ(checked, (std::vector<std::string>{"12x", "12"}));
    EXPECT_EQ(g->TextMatrix(1, 1), "12");
    EXPECT_FALSE(g->Editing());
    // Refused again, then Escape: the stored text is back and the other cells take edits.
    ASSERT_EQ(g->EditCell(1, 1, "abc"), ui::kEditPending);
    EXPECT_FALSE(g->ClickCell(2, 1));  // the refused edit holds the user in its cell
    f.PressKey(ui::SuperGrid::kKeyEscape);
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(g->TextMatrix(1, 1), "12");
    EXPECT_EQ(g->ShownText(1, 1), "12");
    EXPECT_EQ(g->EditCell(2, 1, "3"), ui::kEditEnded);
    EXPECT_EQ(g->TextMatrix(2, 1), "3");
    // Escape with nothing in edit changes nothing.
    f.PressKey(ui::SuperGrid::kKeyEscape);
    EXPECT_EQ(g->TextMatrix(2, 1), "3");
  }
  EXPECT_EQ(cancels, 1);  // the cost-input grid tells its form that the edit was cancelled
}

TEST_F(SuperGridTest, TotalLineAndWidthAdjustment) {
  g.SetTextMatrixTotal(1, "17.00");
  EXPECT_EQ(g.TextMatrixTotal(1), "17.00");
  EXPECT_EQ(g.TextMatrixTotal(2), "");
  g.SetWidth(6000);
  g.SetColWidth(-1, 1000);
  g.SetColWidth(3, 0);
  g.AdJustGridWidth();
  EXPECT_EQ(g.ColWidth(2), 1000 + 6000 - 60 - 3000);
}

// A number column shows its plain numbers with its decimals, in the rows, the total line and a
// rendering; captions, other texts, text and date columns, and a cell being typed into show as they
// are. The cells keep their texts.
TEST_F(SuperGridTest, NumberColumnsShowTheirDecimals) {
  g.SetRows(4);
  g.SetColProperty(1, 15, 0, 4, 2);   // amounts
  g.SetColProperty(2, 15, 0, 0, 6);   // a configured number column: no data type, a format
  g.SetColProperty(3, 15, 0, 1, 2);   // text, whatever its decimals
  g.SetTextMatrix(0, 1, "12");       // a caption that reads as a number
  struct Case {
    int col;
    const char* text;
    const char* shown;
  } cases[] = {
      {1, "5.5", "5.50"},     {1, "23", "23.00"},       {1, "-0.125", "-0.13"}, {1, "2.675", "2.68"},
      {1, "", ""},            {1, "1,234.5", "1,234.5"}, {1, "abc", "abc"},    {1, "1e3", "1e3"},
      {1, "-", "-"},          {1, ".5", "0.50"},        {2, "180", "180.000000"}, {3, "007", "007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g.SetTextMatrix(2, c.col, c.text);
    EXPECT_EQ(g.ShownText(2, c.col), c.shown);
    EXPECT_EQ(g.TextMatrix(2, c.col), c.text);
    g.SetTextMatrixTotal(c.col, c.text);
    EXPECT_EQ(g.ShownTotal(c.col), c.shown);
  }
  EXPECT_EQ(g.ShownText(0, 1), "12");
  // Without decimals of its own (-2: no format) a number column shows the text.
  g.SetColProperty(1, 15, 0, 4, -2);
  g.SetTextMatrix(2, 1, "5.5");
  EXPECT_EQ(g.ShownText(2, 1), "5.5");
  g.SetColProperty(1, 15, 0, 4, 0);
  EXPECT_EQ(g.ShownText(2, 1), "6");
  // A pattern of the column's own stands before its decimals.
  g.SetColFormat(1, "###0.000000");
  g.SetTextMatrix(2, 1, "12.3456789");
  EXPECT_EQ(g.ShownText(2, 1), "12.345679");
  g.SetColFormat(1, "");
  EXPECT_EQ(g.ShownText(2, 1), "12");
  // What is being typed shows as typed until the edit ends.
  g.SetColProperty(1, 15, 0, 4, 2);
  g.OnCellDataCheck = nullptr;
  g.ClickCell(3, 1);
  g.TypeText("8");
  g.SetTextMatrix(3, 1, "8");
  EXPECT_EQ(g.ShownText(3, 1), "8");
  EXPECT_EQ(g.EndEdit(), ui::kEditEnded);
  EXPECT_EQ(g.ShownText(3, 1), "8.00");
  g.SetTextMatrixTotal(1, "20");
  const std::string shown = ui::RenderGrid(g);
  EXPECT_NE(shown.find("| 12.35 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("| 20.00 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("| 12 "), std::string::npos) << shown;
  // A refused edit stays pending with the stored text back in its cell: that shows by the rule,
  // not as a bare number; the refused text is the edit's.
  g.OnCellDataCheck = [](std::string&, int& result, int, int) { result = 1; };
  ASSERT_EQ(g.EditCell(3, 1, "-5"), ui::kEditPending);
  EXPECT_EQ(g.ShownText(3, 1), "8.00");
  EXPECT_EQ(g.EditText(), "-5");
  g.CancelEdit();
  EXPECT_EQ(g.ShownText(3, 1), "8.00");
}

TEST_F(SuperGridTest, CellPositionsCurrentTextAndReset) {
  EXPECT_EQ(g.CellTextAt(1 * 4 + 2), "5101");
  EXPECT_EQ(ComErrorOf([&] { g.CellTextAt(12); }), 381);
  g.ClickCell(1, 1);
  g.TypeText("55");
  EXPECT_EQ(g.CurrentText(), "55");
  EXPECT_EQ(g.Text(), "10");
  g.SetTextMatrixTotal(1, "1");
  g.ResetGrid();
  EXPECT_FALSE(g.Editing());
  EXPECT_EQ(g.Rows(), 1);
  EXPECT_EQ(g.TextMatrixTotal(1), "");
}

// The colour setting of the module's grid helper goes through late-bound names.
TEST_F(SuperGridTest, LateBoundColoursAndCells) {
  auto self = std::shared_ptr<Grids>(&f, [](Grids*) {});
  com::Variant grid(std::shared_ptr<com::Object>(self, &g));
  com::LetProperty(grid, "BackColorFixed", com::Variant(0xE8E8E8));
  com::LetProperty(grid, "GridColorFixed", com::Variant(0x888888));
  for (int r = 0; r < com::GetProperty(grid, "FixedRows").ToLong(); ++r)
    for (int c = 0; c < com::GetProperty(grid, "Cols").ToLong(); ++c)
      com::CallMethod(grid, "SetCellBackColor", {com::Variant(r), com::Variant(c), com::Variant(0xFFE3C6)});
  com::LetProperty(grid, "BackColorTotal", com::Variant(0xFFE3C6));
  EXPECT_EQ(g.BackColorFixed(), 0xE8E8E8);
  EXPECT_EQ(g.GridColorFixed(), 0x888888);
  EXPECT_EQ(g.ShownBackColor(0, 3), 0xFFE3C6);
  EXPECT_EQ(g.ShownBackColor(1, 3), g.BackColor());
  com::LetProperty(grid, "TextMatrix", com::Variant("x"), {com::Variant(2), com::Variant(3)});
  EXPECT_EQ(com::GetProperty(grid, "TextMatrix", {com::Variant(2), com::Variant(3)}).ToString(), "x");
  EXPECT_EQ(com::CallMethod(grid, "EndEdit").ToLong(), 2);
  EXPECT_EQ(ui::Upper(com::TypeName(grid)), "SUPERGRID");
}

// The drag handlers of the voucher line form keep the scroll position and set the selection's far
// corner and style by the suite's names, early or late bound.
TEST_F(SuperGridTest, TheSelectionAndScrollAnswerTheSuiteNames) {
  g.SetRows(30);
  g.SetScrollPosition(12);
  EXPECT_EQ(g.TopRow(), 12);
  EXPECT_EQ(g.ScrollPosition(), 12);
  g.SetRow(4);
  g.SetSelEndRow(7);
  g.SetSelEndCol(3);
  EXPECT_EQ(g.RowSel(), 7);
  EXPECT_EQ(g.ColSel(), 3);
  EXPECT_EQ(ComErrorOf([&] { g.SetSelEndRow(30); }), 30009);
  g.SetSelectStyle(0);
  EXPECT_EQ(g.SelectionStyle(), 0);
  g.SetSelectStyle(1);
  EXPECT_EQ(g.SelectMode(), 1);

  auto self = std::shared_ptr<Grids>(&f, [](Grids*) {});
  com::Variant grid(std::shared_ptr<com::Object>(self, &g));
  com::LetProperty(grid, "ScrollPosition", com::Variant(5));
  com::LetProperty(grid, "SelEndRow", com::Variant(9));
  com::LetProperty(grid, "SelEndCol", com::Variant(2));
  com::LetProperty(grid, "SelectStyle", com::Variant(0));
  EXPECT_EQ(g.TopRow(), 5);
  EXPECT_EQ(com::GetProperty(grid, "SelEndRow").ToLong(), 9);
  EXPECT_EQ(com::GetProperty(grid, "SelEndCol").ToLong(), 2);
  EXPECT_EQ(com::GetProperty(grid, "ScrollPosition").ToLong(), 5);
  EXPECT_EQ(g.SelectMode(), 0);
}

// --- GridBody editing ---------------------------------------------------------------------------

class GridBodyTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    b.SetRows(3);
    b.SetCols(4);
    b.SetFixedRows(1);
    b.SetColProperty(1, 10, 0, 4, 2);
    b.SetColProperty(2, 10, 1, 1, 0);
    b.SetColProperty(3, 10, 4, 1, 0);
    b.Setbadstr("<>'\"|&,");
    b.OnCellEnter = [&] { ev.push_back("CellEnter " + std::to_string(b.Row()) + "," + std::to_string(b.Col())); };
    b.OnCellCheck = [&](std::string& text, int& result, int row, int col) {
      ev.push_back("CellCheck " + text + " cell=" + b.TextMatrix(row, col));
      result = text == "-1" ? 1 : 2;
    };
    b.OnRowCommit = [&](int& result, int row, int) {
      ev.push_back("RowCommit " + std::to_string(row));
      result = commit;
    };
    b.OnCellRefer = [&](std::string& text, int, int) {
      ev.push_back("CellRefer");
      text = "MAT01";
    };
    b.OnCellList = [&](int, int col, ui::CellListItems& list) {
      ev.push_back("CellList " + std::to_string(col));
      list.Clear();
      list.AddItem("N");
      list.AddItem("Y");
    };
    b.OnEditCancel = [&] { ev.push_back("EditCancel"); };
  }
  ui::GridBody& b = f.sgdData;
  int commit = 2;
};

TEST_F(GridBodyTest, CellEnterCheckAndRowCommitInOrder) {
  EXPECT_EQ(b.EditCell(1, 1, "12.5"), ui::kEditEnded);
  commit = 1;
  EXPECT_FALSE(b.ClickCell(2, 1));  // the row refuses to be committed
  commit = 2;
  EXPECT_TRUE(b.ClickCell(2, 1));
  b.SetCol(2);  // code moves raise CellEnter too
  EXPECT_EQ(ev, (std::vector<std::string>{"CellCheck 12.5 cell=12.5", "RowCommit 1", "RowCommit 1", "CellEnter 2,1",
                                          "CellEnter 2,2"}));
}

TEST_F(GridBodyTest, RefusedCheckAnswersOneToEndEditRequest) {
  EXPECT_EQ(b.EditCell(1, 1, "-1"), ui::kEditPending);
  EXPECT_EQ(b.EndEditRequest(), 1);
  EXPECT_EQ(b.ProtectUnload(), 1);
  b.CancelEdit();  // Escape
  EXPECT_EQ(b.EndEditRequest(), 2);
  EXPECT_EQ(b.TextMatrix(1, 1), "");
  EXPECT_EQ(ev.back(), "EditCancel");
}

TEST_F(GridBodyTest, ReferListAndRefusedCharacters) {
  EXPECT_EQ(b.BrowseCell(1, 2), ui::kEditEnded);
  EXPECT_EQ(b.TextMatrix(1, 2), "MAT01");
  EXPECT_EQ(b.ChooseCell(1, 3, "Y"), ui::kEditEnded);
  EXPECT_EQ(b.TextMatrix(1, 3), "Y");
  EXPECT_EQ(ComErrorOf([&] { b.ChooseCell(1, 3, "maybe"); }), 5);
  b.CancelEdit();
  b.EditCell(1, 2, "a<b'c,d");
  EXPECT_EQ(b.TextMatrix(1, 2), "abcd");
  std::vector<std::string> tail(ev.end() - 2, ev.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"CellEnter 1,2", "CellCheck abcd cell=abcd"}));
}

// --- What the voucher line form's editing handlers rely on ----------------------------------------

// A grid laid out as the labour and overhead tabs are: 13 columns (7 fixed), three lines and the
// total row; line 2 held (grey from its amount on), columns 7 and 12 grey on every line, the total
// row in its own colour; browse buttons on the accounts and the summary.
class EditingContract : public GridTest {
 protected:
  static constexpr long kGrey = 0xE8E8E8, kTotal = 0xC7F3F7;
  void SetUp() override {
    GridTest::SetUp();
    g.SetRows(1);
    g.SetCols(13);
    g.SetFixedCols(7);
    g.AddLockColor(kGrey);
    g.AddLockColor(kTotal);
    for (int r = 1; r <= 3; ++r) g.AddRow("\t\t\t\t\t\t\t\t" + std::to_string(r * 10) + ".00\t5101\t2211\t摘要\t" + std::to_string(40 + r));
    g.AddRow("\t合计\t\t\t\t\t\t\t60.00");
    for (int c = 0; c < 13; ++c) g.SetCellBackColor(4, c, kTotal);
    for (int r = 1; r <= 3; ++r) {
      g.SetCellBackColor(r, 7, kGrey);
      g.SetCellBackColor(r, 12, kGrey);
    }
    for (int c = 8; c < 13; ++c) g.SetCellBackColor(2, c, kGrey);
    for (int c = 9; c <= 11; ++c) g.SetColProperty(c, 20, 1, 1, 0);
    g.SetRow(1);
    g.SetCol(8);
    g.OnEditModeChange = [&](bool& flag) { ev.push_back(flag ? "Begin" : "End"); };
    g.OnCellDataCheck = [&](std::string& text, int& status, int row, int col) {
      ev.push_back("Check " + text + " cell=" + g.TextMatrix(row, col) + " status=" + std::to_string(status) + " at " +
                   std::to_string(row) + "," + std::to_string(col));
      if (text == "refuse") status = 0;
    };
    g.OnBrowUser = [&](std::string& text, int row, int col) {
      ev.push_back("BrowUser " + text + " at " + std::to_string(row) + "," + std::to_string(col) + " current " +
                   std::to_string(g.Row()));
      text = browseAnswer;
    };
    g.OnValidateRow = [&](int& result, int row, int) {
      ev.push_back("ValidateRow " + std::to_string(row) + " in=" + std::to_string(result));
      result = rowResult;
    };
    g.OnRowChange = [&] { ev.push_back("RowChange " + std::to_string(g.Row())); };
    g.OnAfterClick = [&] { ev.push_back("AfterClick"); };
  }
  std::vector<std::string> Begins() const {
    std::vector<std::string> out;
    for (const auto& e : ev)
      if (e == "Begin") out.push_back(e);
    return out;
  }
  ui::SuperGrid& g = f.SGD1;
  std::string browseAnswer = "6602";
  int rowResult = 2;
};

// One edit of one cell: the begin first, then the check or the browse button, the end last; no
// second begin before the end.
TEST_F(EditingContract, EditModeChangeBracketsEachCellEdit) {
  EXPECT_EQ(g.EditCell(1, 8, "12.5"), ui::kEditEnded);
  EXPECT_EQ(ev, (std::vector<std::string>{"AfterClick", "Begin", "Check 12.5 cell=12.5 status=2 at 1,8", "End"}));
  EXPECT_EQ(g.TextMatrix(1, 8), "12.5");

  // The browse button of an account: BrowUser in the current row; a changed text is checked.
  ev.clear();
  EXPECT_EQ(g.BrowseCell(3, 9), ui::kEditEnded);
  EXPECT_EQ(ev, (std::vector<std::string>{"ValidateRow 1 in=2", "RowChange 3", "AfterClick", "Begin",
                                          "BrowUser 5101 at 3,9 current 3", "Check 6602 cell=6602 status=2 at 3,9",
                                          "End"}));
  // Nothing chosen: no check, the edit stays open until it is ended.
  ev.clear();
  browseAnswer = "2211";
  EXPECT_EQ(g.BrowseCell(3, 10), ui::kEditPending);
  EXPECT_TRUE(g.BeginEdit());  // already editing: no second begin
  EXPECT_EQ(g.EndEdit(), ui::kEditEnded);
  EXPECT_EQ(ev, (std::vector<std::string>{"AfterClick", "Begin", "BrowUser 2211 at 3,10 current 3", "End"}));

  // A check that refuses with 0 still ends the edit; the cell keeps its old text.
  ev.clear();
  EXPECT_EQ(g.EditCell(3, 11, "refuse"), ui::kEditEnded);
  EXPECT_EQ(g.TextMatrix(3, 11), "摘要");
  EXPECT_EQ(ev.back(), "End");
  EXPECT_EQ(Begins().size(), 1u);
}

// No begin at all in a grid under EditLock, in a cell of a lock colour (the held line, the grey
// columns, the total row) or in a fixed column: nothing is raised and nothing typed is kept.
TEST_F(EditingContract, LockColoursAndEditLockRefuseEveryEdit) {
  struct Case {
    int row, col;
    const char* what;
  };
  const std::vector<Case> refused = {{2, 8, "held amount"},  {2, 11, "held summary"}, {1, 7, "grey column 7"},
                                     {3, 12, "line id"},     {4, 8, "total amount"}, {4, 11, "total summary"},
                                     {1, 5, "fixed column"}};
  for (const auto& c : refused) {
    ev.clear();
    EXPECT_EQ(g.EditCell(c.row, c.col, "1"), ui::kEditNotBegun) << c.what;
    EXPECT_EQ(Begins().size(), 0u) << c.what;
  }
  EXPECT_EQ(g.BrowseCell(2, 9), ui::kEditNotBegun);
  EXPECT_EQ(g.TextMatrix(2, 9), "5101");

  // A colour painted after the lock colours were handed over refuses as well.
  g.SetCellBackColor(3, 8, kGrey);
  EXPECT_EQ(g.EditCell(3, 8, "1"), ui::kEditNotBegun);

  g.SetEditLock(true);
  ev.clear();
  EXPECT_EQ(g.EditCell(1, 8, "1"), ui::kEditNotBegun);
  EXPECT_EQ(g.BrowseCell(1, 9), ui::kEditNotBegun);
  EXPECT_EQ(Begins().size(), 0u);
  EXPECT_EQ(g.TextMatrix(1, 8), "10.00");
  // Late-bound, as the period list sets it.
  auto self = std::shared_ptr<Grids>(&f, [](Grids*) {});
  com::Variant grid(std::shared_ptr<com::Object>(self, &g));
  com::LetProperty(grid, "EditLock", com::Variant(false));
  EXPECT_EQ(g.EditCell(1, 8, "1"), ui::kEditEnded);
  EXPECT_EQ(Begins().size(), 1u);
}

// ValidateRow is asked for the edited row when the user leaves it, starting from 2; 1 keeps the
// user on it. A row that was not edited is left without it, and code moves never ask.
TEST_F(EditingContract, ValidateRowAnswersWhetherTheUserLeavesTheRow) {
  g.EditCell(1, 8, "7");
  ev.clear();
  rowResult = 1;
  EXPECT_FALSE(g.ClickCell(3, 8));
  EXPECT_EQ(g.Row(), 1);
  rowResult = 2;
  EXPECT_TRUE(g.ClickCell(3, 8));
  EXPECT_EQ(ev, (std::vector<std::string>{"ValidateRow 1 in=2", "ValidateRow 1 in=2", "RowChange 3", "AfterClick"}));
  ev.clear();
  g.ClickCell(1, 8);
  g.SetRow(3);
  EXPECT_EQ(ev, (std::vector<std::string>{"RowChange 1", "AfterClick", "RowChange 3"}));
}

// The pointer's y and the rows: every shown row lies DefaultRowHeight + 15 below the one above it,
// so (y - RowPos(1)) \ (DefaultRowHeight + 15) + 1 is the row under the pointer, scrolled or not;
// MouseRow names the same row.
TEST_F(EditingContract, RowsFollowEachOtherAtDefaultRowHeightPlusTheGridLine) {
  g.SetRows(40);
  float seen = 0;
  g.OnMouseDown = [&](int, int, float, float y) { seen = y; };
  for (long height : {240L, 300L}) {
    g.SetDefaultRowHeight(height);
    for (int top : {1, 12}) {
      g.SetTopRow(top);
      EXPECT_EQ(g.RowPos(1) + (g.DefaultRowHeight() + 15) * 38, g.RowPos(39));
      for (int row = 1; row < g.Rows(); ++row) {
        g.MouseDown(2, 0, row, 9);
        const long d = std::lround(seen) - g.RowPos(1);
        const long computed = d / (g.DefaultRowHeight() + 15) + 1;
        EXPECT_EQ(computed, row) << "height " << height << ", top " << top;
        EXPECT_EQ(g.MouseRow(), row);
      }
    }
  }
  // A hidden row takes no room, not even its line.
  g.SetTopRow(1);
  const long before = g.RowPos(5);
  g.SetRowHeight(2, 0);
  EXPECT_EQ(g.RowPos(5), before - (g.DefaultRowHeight() + 15));
  // The cost-input grid draws its lines inside the row height.
  f.sgdData.SetRows(10);
  EXPECT_EQ(f.sgdData.RowPos(6) - f.sgdData.RowPos(1), 5 * f.sgdData.DefaultRowHeight());
}

// The writes of a right-drag: focus, a block of rows from column 8 to the last, the selection
// reaching the header row while the drag lasts, the scroll position put back, and SelectionStyle
// kept as written whatever the grid does in between.
TEST_F(EditingContract, SelectionWritesOfARightDrag) {
  g.SetRows(30);
  g.SetTopRow(6);
  const int top = g.TopRow();
  g.SetFocus();
  EXPECT_TRUE(g.HasFocus());
  g.SetCol(8);
  g.SetRow(9);
  g.SetColSel(g.cols() - 1);
  g.SetRowSel(9);
  g.SetTopRow(top);
  g.SetSelectionStyle(0);
  EXPECT_EQ(g.Row(), 9);
  EXPECT_EQ(g.Col(), 8);
  EXPECT_EQ(g.RowSel(), 9);
  EXPECT_EQ(g.ColSel(), 12);
  EXPECT_EQ(g.TopRow(), 6);
  EXPECT_EQ(g.SelectionStyle(), 0);
  // Moving over the header: MouseRow 0, and RowSel takes it.
  g.MouseMove(2, 0, 0, 9);
  EXPECT_EQ(g.MouseRow(), 0);
  g.SetRowSel(g.MouseRow());
  EXPECT_EQ(g.RowSel(), 0);
  EXPECT_EQ(g.SelectionStyle(), 0);
  g.MouseUp(2, 0, 0, 9);
  g.SetRowSel(1);
  EXPECT_EQ(g.RowSel(), 1);
  EXPECT_EQ(g.Row(), 9);  // the block keeps its anchor
  // A click moves the current cell and leaves the style to its handler.
  g.ClickCell(3, 8);
  EXPECT_EQ(g.SelectionStyle(), 0);
  g.SetSelectionStyle(1);
  EXPECT_EQ(g.SelectionStyle(), 1);
  EXPECT_EQ(g.RowSel(), 3);
}

}  // namespace
