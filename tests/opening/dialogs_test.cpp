// The material and the overhead dialog of an opening balance row, on the demo's kits (eight
// spare-part kits in the assembly shop 06: P001, P003 and P008 lines; fixed item 01, variable 02).
#include <gtest/gtest.h>

#include "common/texts.h"
#include "fixture.h"
#include "opening/cellvalues.h"
#include "opening/frminvinitdetail.h"
#include "opening/frmmanuinitdif.h"
#include "support/save_texts.h"

namespace {

using opening_test::OpeningFixture;

class Dialogs : public OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    Start();
    // The difference-handling option on: the variance columns show and can be typed into.
    ca::G().gICYFTMethod = 1;
    id_ = Value("select ID from pl_CO_CalResult where iPeriod = 0 and iRealCOID = 8");
  }
  void TearDown() override {
    for (auto& f : {std::static_pointer_cast<ui::Form>(material_), std::static_pointer_cast<ui::Form>(overhead_)})
      if (f && f->Loaded()) f->Unload();
    material_.reset();
    overhead_.reset();
    OpeningFixture::TearDown();
  }
  ca::FrmInvInitDetail& Material(const std::string& father = "edit") {
    material_ = std::make_shared<ca::FrmInvInitDetail>();
    material_->SetMainID(id_);
    material_->m_FatherStatus = father;
    material_->Show();
    return *material_;
  }
  ca::FrmManuInitDif& Overhead(const std::string& kind, const std::string& father = "edit",
                               const std::string& dept = "06") {
    overhead_ = std::make_shared<ca::FrmManuInitDif>();
    overhead_->SetMainID(id_);
    overhead_->SetCdeptID(dept);
    overhead_->SetiAttribute(kind);
    overhead_->m_FatherStatus = father;
    overhead_->Show();
    return *overhead_;
  }
  static std::string Column(const ui::FlexGrid& g, int col) {
    std::string out;
    for (int r = 1; r < g.Rows(); ++r) out += (r > 1 ? "," : "") + g.TextMatrix(r, col);
    return out;
  }
  std::vector<std::string> Lines() {
    return Rows("select cInvCode, stdQuanES, stdQuanED, StdCostE, QuanDifE, prcDifE from pl_CO_CalResults "
                "where ID = " + id_ + " order by cInvCode");
  }
  std::string id_;
  std::shared_ptr<ca::FrmInvInitDetail> material_;
  std::shared_ptr<ca::FrmManuInitDif> overhead_;
};

enum { kCode = 1, kName = 2, kStdQuan = 5, kPrice = 6, kExcess = 7, kStdCost = 8, kQuanDif = 9, kPriceDif = 11 };

TEST_F(Dialogs, MaterialLinesListWithTheBaseVersionsUnitPrice) {
  // A line whose item has left the inventory, and a material with a base quantity of 0.
  Exec("insert into pl_CO_CalResults (ID, iPeriod, cInvCode, StdCostE) values (" + id_ + ", 0, 'GONE1', 5)");
  Exec("update pl_co_bom_opcomponent set BaseQty = 0 where ComponentId = (select PartId from bas_part "
       "where InvCode = 'P003')");
  auto& d = Material();
  auto& g = d.SuperGridVouch;
  EXPECT_EQ(Column(g, kCode), "GONE1,P001,P003,P008");
  EXPECT_EQ(Column(g, kName), ",轴承,油封,包装箱");
  EXPECT_EQ(Column(g, kPrice), "0,12,0,25");
  EXPECT_EQ(Column(g, 0), "1,2,3,4");
  EXPECT_TRUE(Boxes().empty());
  // Kept by a save.
  d.CmdModi.Click();
  d.CmdSave.Click();
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResults where cInvCode = 'GONE1'"), "1");
}

TEST_F(Dialogs, MaterialDialogOpenedWhileNotEditingOnlyShows) {
  auto& d = Material("post");
  for (auto* b : {&d.CmdAdd, &d.CmdModi, &d.CmdDel, &d.CmdSave}) EXPECT_FALSE(b->Enabled()) << b->Name();
  EXPECT_TRUE(d.CmdOk.Enabled());
  d.SuperGridVouch.ClickCell(1, kStdQuan);
  EXPECT_TRUE(d.SuperGridVouch.EditLock());
  d.CmdOk.Click();
  EXPECT_FALSE(d.Loaded());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Dialogs, MaterialCodeCheck) {
  auto& d = Material();
  auto& g = d.SuperGridVouch;
  d.CmdModi.Click();
  struct Case {
    const char* typed;
    int row;
    int result;
    const char* text;
    const char* message;
  } cases[] = {
      {"p001", 1, 2, "P001", ""},                                   // its own row: the stored case
      {"p003", 1, 1, "p003", "存货编码已经存在 ! "},                  // another row's, in other case
      {"X'1", 1, 1, "X'1", "未找到录入的存货，请检查是否录入正确！"},  // unknown, quote and all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui::Interactions().Reset();
    std::string text = c.typed;
    int result = 2;
    d.SuperGridVouch_CellDataCheck(text, result, c.row, kCode);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(text, c.text);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), *c.message ? 1u : 0u);
    if (*c.message) {
      EXPECT_EQ(boxes[0].prompt, c.message);
    }
  }
  // A refused duplicate leaves the row's name as it was.
  EXPECT_EQ(g.TextMatrix(1, kName), "轴承");
}

// "增加" puts the new row's code cell in its edit at once. A code listed in another row is refused
// there: the cell keeps the typed text in its edit and the row takes nothing of the item; it is then
// corrected in place, or Escape leaves an empty row that goes when another row is entered.
TEST_F(Dialogs, AddedRowTakesTheCodeAtOnceAndADuplicateFillsNothing) {
  const auto before = Lines();
  auto row = [](const ui::FlexGrid& g, int r) {
    std::string out;
    for (int c = kCode; c <= kStdCost; ++c) out += g.TextMatrix(r, c) + "|";
    return out;
  };
  const std::string empty(kStdCost - kCode + 1, '|');
  for (bool corrected : {true, false}) {
    SCOPED_TRACE(corrected ? "corrected in place" : "dropped with Escape");
    auto& d = Material();
    auto& g = d.SuperGridVouch;
    g.ClickCell(2, kStdQuan);
    d.CmdAdd.Click();
    ASSERT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), kCode);
    EXPECT_FALSE(g.EditLock());
    ASSERT_TRUE(g.Editing());
    EXPECT_EQ(g.EditRow(), 4);
    EXPECT_EQ(g.EditCol(), kCode);

    ui::Interactions().Reset();
    ui::Interactions().QueueAnswer(1, "存货编码已经存在 ! ");
    g.TypeText("p003");
    EXPECT_EQ(g.Commit(), ui::kEditPending);
    EXPECT_TRUE(g.Editing());
    EXPECT_EQ(g.EditText(), "p003");
    EXPECT_EQ(g.CurrentText(), "p003");
    EXPECT_EQ(row(g, 4), empty);
    if (corrected) {
      g.TypeText("p004");
      EXPECT_EQ(g.Commit(), ui::kEditEnded);
      EXPECT_EQ(row(g, 4).substr(0, std::string("P004|螺栓|M8×25|件|").size()), "P004|螺栓|M8×25|件|");
      d.CmdSave.Click();
      EXPECT_EQ(Value("select count(*) from pl_CO_CalResults where ID = " + id_ + " and cInvCode = 'P004'"), "1");
      Exec("delete from pl_CO_CalResults where ID = " + id_ + " and cInvCode = 'P004'");
    } else {
      g.CancelEdit();
      EXPECT_EQ(row(g, 4), empty);
      g.ClickCell(1, kStdQuan);
      EXPECT_EQ(g.Rows(), 4);
      EXPECT_EQ(Column(g, kCode), "P001,P003,P008");
      EXPECT_EQ(Column(g, kName), "轴承,油封,包装箱");
    }
    EXPECT_EQ(Lines(), before);
    EXPECT_TRUE(ui::Interactions().Unscripted().empty());
    EXPECT_TRUE(ui::Interactions().Pending().empty());
    EXPECT_EQ(d.State(), "brow");
    d.CmdOk.Click();
    EXPECT_FALSE(d.Loaded());
  }
}

// The excess quantity gives the quantity variance at the price's places (halves to the even
// neighbour), kept at an amount's places. The quantity is taken at the quantity places the variance
// is computed with: one with more is refused at the cell, naming the row and the field, instead of
// being rounded there without a word (2.5 taken and computed as 2).
TEST_F(Dialogs, ExcessQuantityGivesTheQuantityVarianceAtItsPlaces) {
  ca::G().gPriceDec = "2";
  struct Case {
    int quantityPlaces;
    const char* price;
    const char* excess;
    const char* variance;  // nullptr: refused
  } cases[] = {
      {0, "10", "3", "30"},          {0, "", "3", "0"},        {0, "2.125", "1", "2.12"},
      {0, "10", "2.5", nullptr},     {2, "2.125", "1.23", "2.6076"}, {2, "10", "1,000.25", "10002.5"},
      {2, "10", "1.234", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.quantityPlaces) + " places, " + c.excess);
    ca::G().gQuanDec = static_cast<int16_t>(c.quantityPlaces);
    auto& d = Material();
    auto& g = d.SuperGridVouch;
    d.CmdModi.Click();
    g.SetTextMatrix(1, kPrice, c.price);
    const std::string before = g.TextMatrix(1, kQuanDif);
    const size_t boxes = Boxes().size();
    const int result = g.EditCell(1, kExcess, c.excess);
    if (!c.variance) {
      EXPECT_EQ(result, ui::kEditPending);
      ASSERT_EQ(Boxes().size(), boxes + 1);
      const std::string limit =
          c.quantityPlaces ? "小数部分最多" + std::to_string(c.quantityPlaces) + "位" : std::string("只能是整数");
      EXPECT_EQ(Boxes().back().prompt, "第1行“" + g.TextMatrix(0, kExcess) + "”：输入的数字" + limit + "，请重新输入！");
      g.CancelEdit();
      EXPECT_EQ(g.TextMatrix(1, kQuanDif), before);
    } else {
      ASSERT_EQ(result, ui::kEditEnded);
      EXPECT_EQ(g.TextMatrix(1, kQuanDif), c.variance);
      EXPECT_EQ(g.TextMatrix(1, kExcess), ca::SqlNumber(c.excess));
    }
    d.Unload();
  }
}

TEST_F(Dialogs, MaterialSaveReplacesTheLinesAndTheHeadsSums) {
  auto& d = Material();
  auto& g = d.SuperGridVouch;
  d.CmdModi.Click();
  g.SetTextMatrix(1, kPriceDif, "1.5");
  g.SetTextMatrix(2, kQuanDif, " ");
  g.SetTextMatrix(3, kPriceDif, "-0.25");
  d.CmdSave.Click();
  EXPECT_EQ(d.State(), "brow");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"P001|16|0|192|0|1.5", "P003|16|0|48|0|0", "P008|8|0|200|0|-0.25"}));
  EXPECT_EQ(Value("select fInvPriceDifE, fInvQuanDifE, fInvQuanDifLE, fInvStdCostE from pl_CO_CalResult "
                  "where ID = " + id_),
            "1.25|0|0|440");
  // Listed again: the saved lines' identities, so a delete finds its line.
  ui::Interactions().QueueAnswer(6, "是否删除当前行存货P003?");
  g.ClickCell(2, kStdQuan);
  d.CmdDel.Click();
  EXPECT_EQ(Column(g, kCode), "P001,P008");
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResults where ID = " + id_), "2");
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

TEST_F(Dialogs, MaterialSaveRefusalsAndFailureWriteNothing) {
  auto& d = Material();
  auto& g = d.SuperGridVouch;
  const auto before = OpeningSnapshot();
  d.CmdModi.Click();
  // A blank code in row 3.
  g.SetTextMatrix(3, kCode, " ");
  d.CmdSave.Click();
  // A cell that is not a number.
  g.SetTextMatrix(3, kCode, "P008");
  g.SetTextMatrix(2, kStdCost, "4x");
  d.CmdSave.Click();
  // The head's update fails after the lines were replaced.
  g.SetTextMatrix(2, kStdCost, "48");
  db::AddFault({"UPDATE pl_CO_CalResult SET", 1, db::kErrProvider, "locked"});
  d.CmdSave.Click();
  EXPECT_EQ(OpeningSnapshot(), before);
  EXPECT_EQ(d.State(), "edit");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].prompt, "请录入第3 行存货编码 ! ");
  EXPECT_EQ(boxes[1].prompt, "第2行“材料标准成本”的“4x”不是有效的数字，未保存。");
  EXPECT_EQ(boxes[2].prompt, testsupport::SaveRefused("locked"));
}

TEST_F(Dialogs, AddedRowWithoutCodeGoesAndDeleteAsksFirst) {
  // A stored line without a code.
  Exec("insert into pl_CO_CalResults (ID, iPeriod, cInvCode) values (" + id_ + ", 0, '')");
  auto& d = Material();
  auto& g = d.SuperGridVouch;
  ASSERT_EQ(Column(g, kCode), ",P001,P003,P008");
  // Delete asks first: on the line without a code it then does nothing, and a No keeps a line. No
  // is the default (nobody answers, or Enter), as on every question whose Yes loses work.
  ui::Interactions().QueueAnswer(6, "是否删除当前行存货?");
  g.ClickCell(1, kStdQuan);
  d.CmdDel.Click();
  g.ClickCell(3, kStdQuan);
  d.CmdDel.Click();
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResults where ID = " + id_), "4");
  auto defaults = ui::Interactions().Unscripted();
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0].prompt, "是否删除当前行存货P003?");
  EXPECT_EQ(defaults[0].flags, ca::vbYesNo | ca::vbDefaultButton2);
  EXPECT_EQ(defaults[0].answer.ToLong(), ca::vbNo);
  // A row added and left without a code goes when another row is entered.
  d.CmdAdd.Click();
  EXPECT_EQ(d.State(), "edit");
  EXPECT_EQ(g.Rows(), 6);
  EXPECT_EQ(g.Row(), 5);
  g.ClickCell(2, kStdQuan);
  EXPECT_EQ(g.Rows(), 5);
  EXPECT_EQ(d.State(), "brow");
  // Unsaved changes: "确定" asks, and No, the default, keeps the dialog open.
  d.CmdModi.Click();
  d.CmdOk.Click();
  EXPECT_TRUE(d.Loaded());
  defaults = ui::Interactions().Unscripted();
  ASSERT_EQ(defaults.size(), 2u);
  EXPECT_EQ(defaults[1].prompt, "修改的数据未保存,是否退出?");
  EXPECT_EQ(defaults[1].flags, ca::vbYesNo | ca::vbDefaultButton2);
  EXPECT_EQ(defaults[1].answer.ToLong(), ca::vbNo);
  ui::Interactions().QueueAnswer(6, "修改的数据未保存,是否退出?");
  d.CmdOk.Click();
  EXPECT_FALSE(d.Loaded());
  EXPECT_EQ(ui::Interactions().Unscripted().size(), 2u);
  EXPECT_TRUE(ui::Interactions().Pending().empty());
}

TEST_F(Dialogs, OverheadDialogListsTheDepartmentsItemsOfTheKind) {
  Exec("update pl_CO_CalResultCost set fPriceDifE = 0.5, fQuanDifE = 0.25 where ID = " + id_ + " and cAmoID = '01'");
  // A new fixed item of the shop after the lines were saved.
  Exec("insert into CA_CostCD (cDeptID, cAmoID, cAmoName, cAmoType, iAttribute) values ('06', '00', '保险费', '3', 1)");
  auto& d = Overhead("1");
  auto& g = d.SuperGridVouch;
  ASSERT_EQ(g.Rows(), 3);
  EXPECT_EQ(g.TextMatrix(1, 1) + "|" + g.TextMatrix(1, 2) + "|" + g.TextMatrix(1, 3), "00|保险费|");
  EXPECT_EQ(g.TextMatrix(2, 1) + "|" + g.TextMatrix(2, 3) + "|" + g.TextMatrix(2, 4) + "|" + g.TextMatrix(2, 5),
            "01|12.8|0.5|0.25");
  // Editing opens the three amounts only.
  g.ClickCell(2, 3);
  EXPECT_TRUE(g.EditLock());
  d.CmdModi.Click();
  for (int col = 1; col < 7; ++col) {
    g.ClickCell(2, col);
    EXPECT_EQ(g.EditLock(), col < 3 || col > 5) << col;
  }
  ASSERT_EQ(g.EditCell(2, 4, "1.5"), ui::kEditEnded);
  // Every line of the row takes the head's order line; the rest of the other kind's lines stays.
  const std::string others = "select AutoId, cAmoID, fStdCostE, fPriceDifE, fQuanDifE from pl_CO_CalResultCost "
                             "where iAttribute = '0' or iAttribute is null order by AutoId";
  const auto variable = Rows(others);
  const auto variableSums = Value("select fManuVarStdCostE, fManuVarPriceDifE, fManuVarQuanDifE from pl_CO_CalResult where ID = " + id_);
  d.CmdSave.Click();
  EXPECT_EQ(d.State(), "brow");
  EXPECT_EQ(Rows("select cAmoID, fStdCostE, fPriceDifE, fQuanDifE, Modid is not null from pl_CO_CalResultCost "
                 "where ID = " + id_ + " and iAttribute = '1' order by cAmoID"),
            (std::vector<std::string>{"00|0|0|0|1", "01|12.8|1.5|0.25|1"}));
  EXPECT_EQ(Value("select fManuFixStdCostE, fManuFixPriceDifE, fManuFixQuanDifE from pl_CO_CalResult where ID = " + id_),
            "12.8|1.5|0.25");
  // The other kind's lines and sums stay as they were.
  EXPECT_EQ(Rows(others), variable);
  EXPECT_EQ(Value("select fManuVarStdCostE, fManuVarPriceDifE, fManuVarQuanDifE from pl_CO_CalResult where ID = " + id_),
            variableSums);
  EXPECT_TRUE(Boxes().empty());
}

// An amount typed into the overhead and the material dialogs reaches the check whole: fifteen digits
// are no longer cut to the cell's ten characters and taken, but refused at the cell with the one
// message of an amount, as is a fifth place; the ends of the bound are taken as typed and saved so.
TEST_F(Dialogs, AnAmountIsRefusedWholeNotCutToTheCell) {
  const std::string refusal = ca::GetText("Norv.ca.tekvar.amount.refused", 11, 4, "99999999999.9999");
  struct Case {
    int col;
    const char* typed;
    bool taken;
  };
  auto type = [&](ui::SuperGrid& g, int row, const Case& c) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.col));
    const std::string caption = g.TextMatrix(0, c.col);
    const size_t boxes = Boxes().size();
    const int result = g.EditCell(row, c.col, c.typed);
    if (c.taken) {
      EXPECT_EQ(result, ui::kEditEnded);
      EXPECT_EQ(g.TextMatrix(row, c.col), c.typed);
      EXPECT_EQ(Boxes().size(), boxes);
      return;
    }
    EXPECT_EQ(result, ui::kEditPending);
    EXPECT_EQ(g.EditText(), c.typed);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back().prompt, "第" + std::to_string(row) + "行“" + caption + "”：" + refusal);
    g.CancelEdit();
  };
  auto& d = Overhead("1");
  d.CmdModi.Click();
  const Case overhead[] = {
      {3, "123456789012345", false}, {4, "-123456789012345", false}, {3, "1234567890.12345", false},
      {5, "12.34567", false},        {3, "99999999999.9999", true},  {4, "-99999999999.9999", true},
      {5, "0.0001", true},
  };
  for (const Case& c : overhead) type(d.SuperGridVouch, 1, c);
  d.CmdSave.Click();
  EXPECT_EQ(Rows("select fStdCostE, fPriceDifE, fQuanDifE from pl_CO_CalResultCost where ID = " + id_ +
                 " and cAmoID = '01' and iAttribute = '1'"),
            (std::vector<std::string>{"99999999999.9999|-99999999999.9999|0.0001"}));
  d.Unload();
  auto& m = Material();
  m.CmdModi.Click();
  const Case material[] = {{kStdCost, "123456789012345", false}, {kStdCost, "48.00001", false},
                           {kStdCost, "12345678901.5", true}};
  for (const Case& c : material) type(m.SuperGridVouch, 2, c);
}

TEST_F(Dialogs, OverheadDialogWithoutItemsOrNotEditing) {
  // The outsourcing shop 07 has no fixed item: the caption row alone, and a save does nothing.
  const auto before = OpeningSnapshot();
  auto& d = Overhead("1", "edit", "07");
  EXPECT_EQ(d.SuperGridVouch.Rows(), 1);
  d.CmdModi.Click();
  d.CmdSave.Click();
  EXPECT_EQ(OpeningSnapshot(), before);
  EXPECT_EQ(d.State(), "edit");
  d.Unload();
  // Not editing: only "确定", which closes without a question.
  auto& r = Overhead("0", "brow");
  EXPECT_EQ(r.SuperGridVouch.TextMatrix(1, 3), "6.4");
  for (auto* b : {&r.CmdModi, &r.CmdSave}) EXPECT_FALSE(b->Enabled()) << b->Name();
  EXPECT_FALSE(r.CmdAdd.Visible());
  EXPECT_FALSE(r.CmdDel.Visible());
  r.CmdOk.Click();
  EXPECT_FALSE(r.Loaded());
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
