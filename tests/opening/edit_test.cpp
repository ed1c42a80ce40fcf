// Cell editing of the opening balance form: the locks by state and column, the check of a typed
// code, the row total, and the row's totals taken back from its detail lines.
#include <gtest/gtest.h>

#include "fixture.h"
#include "opening/detaildialog.h"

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
    EXPECT_EQ(Cell(row, "fTotalCost"), option ? "411" : "375");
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
  // Editing: the material detail by the toolbar, then its totals come back from the lines.
  Key("Modi");
  grid.ClickCell(row, Col("fInvStdCostE"));
  watch("FrmInvInitDetail");
  Key("detail");
  EXPECT_EQ(opened, (std::vector<std::string>{"FrmManuInitDif brow", "FrmInvInitDetail edit"}));
  EXPECT_EQ(Value("select fInvStdCostE from pl_CO_CalResult where ID = " + id), "440");
  EXPECT_EQ(Cell(row, "fInvStdCostE"), "440");
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

}  // namespace
