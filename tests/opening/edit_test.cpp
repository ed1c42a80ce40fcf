// Cell editing of the opening balance form: the locks by state and column, the check of a typed
// code, the row total, and the row's totals taken back from its detail lines.
#include <gtest/gtest.h>

#include "common/numbercheck.h"
#include "common/texts.h"
#include "fixture.h"
#include "platform/com/moneyrange.h"
#include "platform/ui/interactions.h"
#include "opening/detaildialog.h"
#include "opening/frminvinitdetail.h"

namespace {

using opening_test::OpeningFixture;

class Edit : public OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    Start();
  }
  // The kits' row of the demo (the only opening balance before "刷新").
  int Kits() { return RowOf("MO2025120001"); }
  int Col(const char* field) { return form_->FieldCol(field); }
  std::string KitsId() { return Value("select ID from pl_CO_CalResult where iPeriod = 0 and iRealCOID = 8"); }
};

TEST_F(Edit, OnlyTheFiveTypedColumnsOpenWhileEditing) {
  // With the difference-handling option, so that the variance columns show.
  ca::G().gICYFTMethod = 1;
  Open();
  auto& grid = form_->SuperGridVouch;
  const int row = Kits();
  ASSERT_GT(row, 0);
  struct Case {
    const char* field;
    bool open;
  } cases[] = {{"OnLineQuan", true},    {"fLaborStdCostE", true},  // a cell entered anew  {"fLaborPriceDifE", true},
               {"fLaborQuanDifE", true}, {"cOmCostDifE", true},     {"fInvStdCostE", false},
               {"cInvCode", false},      {"fManuFixStdCostE", false}, {"fTotalCost", false},
               {"MoCode", false}};
  // Browsing: moving through the grid opens nothing.
  for (const auto& c : cases) {
    grid.ClickCell(row, Col(c.field));
    EXPECT_TRUE(grid.EditLock()) << c.field;
  }
  // Entering the edit state keeps the current cell locked until a cell is entered.
  grid.ClickCell(row, Col("fLaborStdCostE"));
  Key("Modi");
  EXPECT_TRUE(grid.EditLock());
  for (const auto& c : cases) {
    grid.ClickCell(row, Col(c.field));
    EXPECT_EQ(grid.EditLock(), !c.open) << c.field;
  }
  // Back to browsing, everything is locked again.
  Key("cancel");
  EXPECT_TRUE(grid.EditLock());
  grid.ClickCell(Kits(), Col("OnLineQuan"));
  EXPECT_TRUE(grid.EditLock());
}

TEST_F(Edit, ATypedCodeComesBackAsTheInventoryHoldsIt) {
  Open();
  const int row = Kits();
  const int col = Col("cInvCode");
  std::string text = "f001";
  int result = 2;
  form_->SuperGridVouch_CellDataCheck(text, result, row, col);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(text, "F001");
  EXPECT_EQ(Cell(row, "cInvName"), "减速机");
  EXPECT_EQ(Cell(row, "cInvStd"), "A型 i=10");
  EXPECT_TRUE(Boxes().empty());

  // An unknown code (a quote in it changes nothing in the query) is refused and empties the row's
  // name and model text.
  text = "X'9";
  form_->SuperGridVouch_CellDataCheck(text, result, row, col);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Cell(row, "cInvName"), "");
  EXPECT_EQ(Cell(row, "cInvStd"), "");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].prompt, "未找到录入的存货，请检查是否录入正确！");
}

TEST_F(Edit, TheRowTotalAddsTheVariancesOnlyWithTheOption) {
  Exec("update pl_CO_CalResult set fInvStdCostE = 200, fLaborStdCostE = 100, fManuFixStdCostE = 50, "
       "fManuVarStdCostE = 25, fInvPriceDifE = 1, fInvQuanDifE = 2, fLaborPriceDifE = 3, fLaborQuanDifE = 4, "
       "fManuFixPriceDifE = 5, fManuFixQuanDifE = 6, fManuVarPriceDifE = 7, fManuVarQuanDifE = 8 "
       "where iPeriod = 0");
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    ca::G().gICYFTMethod = static_cast<int16_t>(option);
    Open();
    Key("Modi");
    const int row = Kits();
    // The labour standard cost typed again; the variances add 36 with the option.
    ASSERT_EQ(form_->SuperGridVouch.EditCell(row, Col("fLaborStdCostE"), "100"), ui::kEditEnded);
    EXPECT_EQ(Cell(row, "fTotalCost"), option ? "411.00" : "375.00");
    form_->Unload();
  }
}

TEST_F(Edit, TheDetailTotalsComeBackRoundedPerLine) {
  const std::string id = KitsId();
  Exec("delete from pl_CO_CalResults where ID = " + id);
  Exec("insert into pl_CO_CalResults (ID, iPeriod, cInvCode, StdCostE, QuanDifE, prcDifE) values "
       "(" + id + ", 0, 'P001', 1.004, 0.125, 0.5), (" + id + ", 0, 'P003', 2.004, 0.125, 0.25)");
  Exec("update pl_CO_CalResultCost set fQuanDifE = 0.333, fPriceDifE = 0.111 where ID = " + id +
       " and iAttribute is not null");
  Open();
  const int row = Kits();
  struct Case {
    const char* kind;
    const char* cell;
    std::vector<std::pair<const char*, const char*>> grid;
    const char* head;
  } cases[] = {
      // Each line rounded to cents before the sum: 1.00 + 2.00, 0.13 + 0.13.
      {"1", "fInvStdCostE", {{"fInvStdCostE", "3"}, {"fInvQuanDifE", "0.26"}, {"fInvPriceDifE", "0.75"}},
       "select fInvStdCostE, fInvQuanDifE, fInvPriceDifE from pl_CO_CalResult where ID = "},
      {"2", "fManuFixStdCostE",
       {{"fManuFixStdCostE", "12.8"}, {"fManuFixQuanDifE", "0.33"}, {"fManuFixPriceDifE", "0.11"}},
       "select fManuFixStdCostE, fManuFixQuanDifE, fManuFixPriceDifE from pl_CO_CalResult where ID = "},
      {"3", "fManuVarStdCostE",
       {{"fManuVarStdCostE", "6.4"}, {"fManuVarQuanDifE", "0.33"}, {"fManuVarPriceDifE", "0.11"}},
       "select fManuVarStdCostE, fManuVarQuanDifE, fManuVarPriceDifE from pl_CO_CalResult where ID = "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    form_->RefreshRowFromDetail(id, row, Col(c.cell), c.kind);
    std::string head;
    for (const auto& [field, value] : c.grid) {
      EXPECT_EQ(Cell(row, field), value) << field;
      head += std::string(head.empty() ? "" : "|") + value;
    }
    EXPECT_EQ(Value(c.head + id), head);
  }
  // A row without lines gives 0 three times.
  Exec("delete from pl_CO_CalResults where ID = " + id);
  form_->RefreshRowFromDetail(id, row, Col("fInvStdCostE"), "1");
  EXPECT_EQ(Cell(row, "fInvStdCostE"), "0");
  EXPECT_EQ(Value("select fInvStdCostE, fInvQuanDifE, fInvPriceDifE from pl_CO_CalResult where ID = " + id), "0|0|0");
}

TEST_F(Edit, ADetailOpensFromItsCellInEveryStateButWritesBackOnlyWhileEditing) {
  Open();
  auto& grid = form_->SuperGridVouch;
  const int row = Kits();
  const std::string id = KitsId();
  Exec("update pl_CO_CalResult set fManuVarStdCostE = 99 where ID = " + id);
  std::vector<std::string> opened;
  auto watch = [&](const char* name) {
    ui::Interactions().QueueModal(name, [&opened](ui::Form& f) {
      auto* dialog = dynamic_cast<ca::OpeningDetailDialog*>(&f);
      opened.push_back(f.Name() + " " + (dialog ? dialog->m_FatherStatus : "?"));
      f.Unload();
    });
  };
  // Browsing: a double click on the variable overhead opens it read-only, nothing comes back.
  watch("FrmManuInitDif");
  grid.DoubleClickCell(row, Col("fManuVarStdCostE"));
  // A double click elsewhere opens nothing.
  grid.DoubleClickCell(row, Col("OnLineQuan"));
  EXPECT_EQ(Value("select fManuVarStdCostE from pl_CO_CalResult where ID = " + id), "99");
  // The toolbar's "detail" on a cell that has none opens nothing and says where details are.
  grid.ClickCell(row, Col("OnLineQuan"));
  Key("detail");
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().prompt, ca::GetText("Norv.ca.tekvar.opening.nodetailcell"));
  // Editing: the material detail by the toolbar, then its totals come back from the lines.
  Key("Modi");
  grid.ClickCell(row, Col("fInvStdCostE"));
  watch("FrmInvInitDetail");
  Key("detail");
  EXPECT_EQ(opened, (std::vector<std::string>{"FrmManuInitDif brow", "FrmInvInitDetail edit"}));
  EXPECT_EQ(Value("select fInvStdCostE from pl_CO_CalResult where ID = " + id), "440");
  EXPECT_EQ(Cell(row, "fInvStdCostE"), "440");
  EXPECT_EQ(ui::Interactions().Unscripted().size(), 1u);  // the information box above
}

// A number typed into the grid is read as every number cell reads one (separators included), kept
// as stored and counted into the row's total exactly; one the column does not keep (a fifth place,
// twelve digits) is refused in the cell, naming the row and the field, never cut to the cell.
TEST_F(Edit, ATypedNumberIsTakenAsItsColumnKeepsIt) {
  ca::G().gICYFTMethod = 0;
  Open();
  Key("Modi");
  const int row = Kits();
  auto& grid = form_->SuperGridVouch;
  const std::string stored = "select OnLineQuan, fLaborStdCostE from pl_CO_CalResult where ID = " + KitsId();
  const std::string before = Value(stored);
  struct Case {
    const char* field;
    const char* typed;
    const char* cell;     // the cell afterwards ("" for refused: as it was)
    const char* refusal;  // "" when taken
  } cases[] = {
      {"fLaborStdCostE", "1,000.5", "1000.5", ""},
      {"OnLineQuan", "1,234.5678", "1234.5678", ""},
      {"OnLineQuan", "1.23456", "", "第{0}行“在产数量”：输入的数字小数部分最多4位，请重新输入！"},
      {"OnLineQuan", "123456789012.5", "", "第{0}行“在产数量”：输入的数字整数部分最多11位，请重新输入！"},
      {"fLaborStdCostE", "0.00005", "", "第{0}行“人工标准成本”：金额应为数字，整数部分最多11位、小数部分最多4位（绝对值不超过99999999999.9999），请重新输入！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    const std::string was = Cell(row, c.field);
    const size_t boxes = Boxes().size();
    const int result = grid.EditCell(row, Col(c.field), c.typed);
    if (*c.refusal) {
      EXPECT_EQ(result, ui::kEditPending);
      ASSERT_EQ(Boxes().size(), boxes + 1);
      std::string refusal = c.refusal;
      refusal.replace(refusal.find("{0}"), 3, std::to_string(row));
      EXPECT_EQ(Boxes().back().prompt, refusal);
      grid.CancelEdit();
      EXPECT_EQ(Cell(row, c.field), was);
      continue;
    }
    EXPECT_EQ(result, ui::kEditEnded);
    EXPECT_EQ(Boxes().size(), boxes);
    EXPECT_EQ(Cell(row, c.field), c.cell);
  }
  // Shown as stored, at least two places: the total counts the labour as 1000.5, not as 1.
  EXPECT_EQ(grid.ShownText(row, Col("fLaborStdCostE")), "1000.50");
  EXPECT_EQ(grid.ShownText(row, Col("OnLineQuan")), "1234.5678");
  com::Scaled total = 0;
  for (const char* f : {"fInvStdCostE", "fLaborStdCostE", "fManuFixStdCostE", "fManuVarStdCostE"}) {
    com::Scaled units = 0;
    ASSERT_TRUE(ca::AmountCellUnits(Cell(row, f), units)) << f;
    total += units;
  }
  EXPECT_EQ(Cell(row, "fTotalCost"), ca::AmountCellText(total));
  EXPECT_EQ(Value(stored), before);
  Key("Save");
  EXPECT_EQ(Value(stored), "1234.5678|1000.5");
}

// The row's total is the sum of what the row shows after a detail dialog has changed the row too
// (not only after a figure typed in the grid): the material dialog's standard cost of 3 and its
// saved quantity variance of 24 replace the row's 440 in the total.
TEST_F(Edit, TheRowTotalFollowsTheDetailDialogs) {
  ca::G().gICYFTMethod = 1;
  const std::string id = KitsId();
  Exec("delete from pl_CO_CalResults where ID = " + id);
  Exec("insert into pl_CO_CalResults (ID, iPeriod, cInvCode, stdQuanES, StdCostE, QuanDifE, prcDifE) values (" + id +
       ", 0, 'P001', 1, 3, 0, 0)");
  Open();
  const int row = Kits();
  const std::string shownBefore = Cell(row, "fTotalCost");
  com::Scaled before = 0;
  ASSERT_TRUE(ca::AmountCellUnits(shownBefore, before));
  EXPECT_EQ(Cell(row, "fInvStdCostE"), "440.00");
  Key("Modi");
  ui::Interactions().QueueModal("FrmInvInitDetail", [](ui::Form& f) {
    auto& d = dynamic_cast<ca::FrmInvInitDetail&>(f);
    d.CmdModi.Click();
    d.SuperGridVouch.EditCell(1, 9, "24");
    d.CmdSave.Click();
    d.CmdOk.Click();
  });
  form_->SuperGridVouch.ClickCell(row, Col("fInvStdCostE"));
  Key("detail");
  EXPECT_EQ(form_->SuperGridVouch.ShownText(row, Col("fInvStdCostE")), "3.00");
  EXPECT_EQ(form_->SuperGridVouch.ShownText(row, Col("fInvQuanDifE")), "24.00");
  EXPECT_EQ(Cell(row, "fTotalCost"), ca::AmountCellText(before - 4400000 + 30000 + 240000));
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// Closing asks only when something typed is unsaved, and says what the detail dialogs saved
// already; the discard says it too. What a dialog saved stays saved whatever the answer.
TEST_F(Edit, TheCloseAsksOnlyForWhatWasTypedAndNamesWhatTheDialogsSaved) {
  ca::G().gICYFTMethod = 1;
  const std::string id = KitsId();
  const std::string variance = "select sum(QuanDifE) from pl_CO_CalResults where ID = " + id;
  const std::string quantity = "select OnLineQuan from pl_CO_CalResult where ID = " + id;
  auto dialogSaves = [&](const char* figure) {
    ui::Interactions().QueueModal("FrmInvInitDetail", [figure](ui::Form& f) {
      auto& d = dynamic_cast<ca::FrmInvInitDetail&>(f);
      d.CmdModi.Click();
      d.SuperGridVouch.EditCell(1, 9, figure);
      d.CmdSave.Click();
      d.CmdOk.Click();
    });
    form_->SuperGridVouch.ClickCell(Kits(), Col("fInvStdCostE"));
    Key("detail");
  };
  const std::string saveQuestion =
      "期初余额有未保存的修改。是否保存？选“是”保存后关闭，选“否”放弃修改并关闭，选“取消”返回继续编辑。";
  // Editing with nothing typed: no question.
  Open();
  Key("Modi");
  EXPECT_TRUE(form_->Close());
  EXPECT_TRUE(Boxes().empty());
  // A dialog saved, nothing typed: nothing to lose, no question; the dialog's lines are stored.
  Open();
  Key("Modi");
  dialogSaves("24");
  EXPECT_TRUE(form_->Close());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Value(variance), "24");
  // A dialog saved and a quantity typed: the question names the row the dialog saved; "No" drops
  // the quantity only.
  Open();
  Key("Modi");
  const int row = Kits();
  const std::string note = "第" + std::to_string(row) + "行的明细已在明细窗口中保存，放弃修改不会撤回这些明细。";
  dialogSaves("12");
  const std::string was = Value(quantity);
  ASSERT_EQ(form_->SuperGridVouch.EditCell(row, Col("OnLineQuan"), "9"), ui::kEditEnded);
  ui::Interactions().QueueAnswer(7, saveQuestion + "\r\n" + note);
  EXPECT_TRUE(form_->Close());
  EXPECT_EQ(Value(quantity), was);
  EXPECT_EQ(Value(variance), "12");
  // The "exit" key asks the same question (Cancel stays); the discard tells what stays.
  Open();
  Key("Modi");
  dialogSaves("5");
  ASSERT_EQ(form_->SuperGridVouch.EditCell(row, Col("OnLineQuan"), "9"), ui::kEditEnded);
  ui::Interactions().QueueAnswer(2, saveQuestion + "\r\n" + note);
  Key("exit");
  EXPECT_TRUE(form_->Loaded());
  ui::Interactions().QueueAnswer(1, note);
  Key("cancel");
  EXPECT_EQ(form_->State(), "brow");
  EXPECT_EQ(Value(variance), "5");
  EXPECT_EQ(Value(quantity), was);
  EXPECT_TRUE(form_->Close());
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

}  // namespace
