// The opening inventory variances: the class list and the listing by class, the typed code's
// check, the reference, the save of a class (its refusals and its one transaction), the post, the
// rights probed at load, the keys and the unload; and the calculation reading the saved rows.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "common/texts.h"
#include "core/globals.h"
#include "monthend/monthstate.h"
#include "opening/gridcommands.h"
#include "opening/frminvinitdif.h"
#include "platform/com/vb.h"
#include "platform/db/procedures.h"
#include "platform/server/server.h"
#include "platform/suite/output.h"
#include "portal/gate.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/versions/clsunitstcost.h"
#include "support/save_texts.h"

namespace {

using opening_test::OpeningFixture;

class InvInitDif : public OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    Start();
  }
  void TearDown() override {
    if (dif_ && dif_->Loaded()) dif_->Unload();
    dif_.reset();
    OpeningFixture::TearDown();
  }

  // No menu function opens the form: this opener takes its function lock as a portal opener
  // would, and keeps the open form where the module looks for it.
  ca::FrmInvInitDif& OpenDif() {
    EXPECT_TRUE(ca::ApplyFunction("CA01541"));
    dif_ = std::make_shared<ca::FrmInvInitDif>();
    ca::G().gFrmInvInitDif = dif_;
    dif_->Show();
    return *dif_;
  }
  void Key(const std::string& key) { dif_->CTBCtrl1.SendKey(0, key); }
  ui::SuperGrid& Grid() { return dif_->SuperGridVouch; }
  // The grid's rows from column `from` to `to`, cells joined by "|".
  std::vector<std::string> Listed(int from = 1, int to = 2) {
    std::vector<std::string> out;
    for (int r = 1; r < Grid().Rows(); ++r) {
      std::string row;
      for (int c = from; c <= to; ++c) row += (c > from ? "|" : "") + Grid().TextMatrix(r, c);
      out.push_back(row);
    }
    return out;
  }
  void Choose(const std::string& entry) { dif_->ComboInvClass.SelectText(entry); }
  // Period-0 rows: item, quantity, inventory price variance.
  void Plant(const std::string& values) {
    Exec("insert into pl_CO_InvPriceDif (iPeriod, cInvCode, fQuanE, fInvPriceDifE) values " + values);
  }
  std::vector<std::string> Stored() {
    return Rows("select iPeriod, cInvCode, fQuanE, fInvPriceDifE from pl_CO_InvPriceDif order by iPeriod, cInvCode");
  }
  // Every box's prompt so far.
  std::vector<std::string> AllPrompts() {
    std::vector<std::string> out;
    for (auto& b : Boxes()) out.push_back(b.prompt);
    return out;
  }
  std::string Enabled() {
    return EnabledKeys(dif_->Tobmanct, dif_->CTBCtrl1, {"Save", "AddLine", "DelLine", "Modi", "Post", "refresh1"});
  }
  void QueueRefer(const std::string& codes) {
    ui::Interactions().Queue({"refer", "", com::Variant(codes), nullptr});
  }
  // The query the last reference listed.
  std::string ReferSql() {
    std::string sql;
    for (auto& r : ui::Interactions().Records())
      if (r.kind == "refer") sql = r.prompt;
    return sql;
  }

  std::shared_ptr<ca::FrmInvInitDif> dif_;
};

TEST_F(InvInitDif, ClassListAndListingByClass) {
  Plant("(0, 'P001', 10, 1.5), (0, 'M002', 20, 2), (0, 'M001', 30, 3), (1, 'M003', 5, 5), (0, 'GONE', 1, 1)");
  auto& f = OpenDif();
  std::vector<std::string> entries;
  for (int i = 0; i < f.ComboInvClass.ListCount(); ++i) entries.push_back(f.ComboInvClass.List(i));
  EXPECT_EQ(entries, (std::vector<std::string>{"所有存货分类", "0101 | 钢材铸件", "0102 | 外购件", "02 | 半成品",
                                               "03 | 产成品"}));
  EXPECT_EQ(f.ComboInvClass.Text(), "所有存货分类");
  EXPECT_EQ(f.ClassCode(), "");
  EXPECT_EQ(f.State(), "brow");
  EXPECT_EQ(Enabled(), "Modi Post refresh1");
  EXPECT_TRUE(Grid().EditLock());
  // Every class: the period-0 rows of known items, by code, numbered, names greyed.
  EXPECT_EQ(Listed(0, 5), (std::vector<std::string>{"1|M001|圆钢|45# Φ50|千克|30", "2|M002|钢板|Q235 δ8|千克|20",
                                                    "3|P001|轴承|6204|件|10"}));
  EXPECT_EQ(Grid().CellBackColorAt(1, 2), 15658991);
  EXPECT_EQ(Grid().CellBackColorAt(3, 3), 15658991);
  EXPECT_EQ(Grid().TextMatrix(1, 6), "3");
  EXPECT_FALSE(Grid().TextMatrix(1, 17).empty());
  // The layout: captions, the hidden id, the code's browse button, number kinds and decimals.
  EXPECT_EQ(Grid().Cols(), 18);
  EXPECT_EQ(Grid().TextMatrix(0, 1), "存货编码");
  EXPECT_EQ(Grid().TextMatrix(0, 16), "变动制造效率差");
  EXPECT_EQ(Grid().ColWidth(17), 0);
  EXPECT_EQ(Grid().ColRefType(1), 1);
  EXPECT_EQ(Grid().ColDataType(5), 4);
  EXPECT_EQ(Grid().ColDecimals(5), ca::G().gQuanDec);
  EXPECT_EQ(Grid().ColDecimals(12), 2);

  Choose("0101 | 钢材铸件");
  EXPECT_EQ(f.ClassCode(), "0101");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"M001|圆钢", "M002|钢板"}));
  // A class without rows shows the captions only; a new line is row 1.
  Choose("03 | 产成品");
  EXPECT_EQ(Grid().Rows(), 1);
  Key("Modi");
  Key("AddLine");
  EXPECT_EQ(Grid().Rows(), 2);
  EXPECT_EQ(Grid().Row(), 1);
  EXPECT_EQ(f.RememberedRow(), 1);
  EXPECT_TRUE(Boxes().empty());
}

// A class code goes into the listing, the check and the save quoted.
TEST_F(InvInitDif, ClassCodesAreQuoted) {
  Exec("insert into InventoryClass (cInvCCode, cInvCName, iInvCGrade, bInvCEnd) values ('9''9', '外协', 1, 1)");
  Exec("update inventory set cInvCCode = '9''9' where cInvCode = 'P008'");
  Plant("(0, 'P008', 4, 1), (0, 'M001', 1, 1)");
  auto& f = OpenDif();
  Choose("9'9 | 外协");
  EXPECT_EQ(f.ClassCode(), "9'9");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"P008|包装箱"}));
  Key("Modi");
  Key("AddLine");
  EXPECT_EQ(Grid().EditCell(2, 1, "P007"), ui::kEditEnded);
  EXPECT_EQ(Grid().TextMatrix(2, 1), "");  // not of this class
  Grid().EditCell(1, 5, "6");
  Key("Save");
  EXPECT_EQ(f.State(), "brow");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"0|M001|1|1", "0|P008|6|1"}));
  EXPECT_EQ(AllPrompts(), (std::vector<std::string>{"未找到录入的存货，请检查是否录入正确！"}));
}

TEST_F(InvInitDif, TheTypedCodeIsChecked) {
  Plant("(0, 'M001', 30, 3), (0, 'M002', 20, 2)");
  auto& f = OpenDif();
  Choose("0101 | 钢材铸件");
  Key("Modi");
  EXPECT_EQ(f.State(), "edit");
  // The code and the amounts may be typed, the name may not.
  Grid().ClickCell(1, 2);
  EXPECT_TRUE(Grid().EditLock());
  Grid().ClickCell(1, 7);
  EXPECT_FALSE(Grid().EditLock());
  Grid().ClickCell(1, 17);
  EXPECT_TRUE(Grid().EditLock());

  // A code on another row: refused, the edit stays open on the old text.
  EXPECT_EQ(Grid().EditCell(1, 1, "M002"), ui::kEditPending);
  EXPECT_EQ(Grid().TextMatrix(1, 1), "M001");
  Grid().CancelEdit();
  // The code as stored comes back, with the item's name, model text and unit.
  EXPECT_EQ(Grid().EditCell(1, 1, "m003"), ui::kEditEnded);
  EXPECT_EQ(Listed(1, 4)[0], "M003|铸铁毛坯|HT200 箱体|件");
  // Unknown, or of another class than the chosen one: the cell and the item's columns empty.
  for (const char* code : {"X9", "P001"}) {
    EXPECT_EQ(Grid().EditCell(2, 1, code), ui::kEditEnded) << code;
    EXPECT_EQ(Listed(1, 4)[1], "|||") << code;
  }
  EXPECT_EQ(AllPrompts(), (std::vector<std::string>{"录入的存货重复！", "未找到录入的存货，请检查是否录入正确！",
                                                 "未找到录入的存货，请检查是否录入正确！"}));
  EXPECT_FALSE(f.ComboInvClass.Enabled());
  // With every class an item of any class is found; a quote in a typed code is only a character.
  f.Unload();
  OpenDif();
  Key("Modi");
  EXPECT_EQ(Grid().EditCell(1, 1, "P001"), ui::kEditEnded);
  EXPECT_EQ(Grid().EditCell(2, 1, "M'1"), ui::kEditEnded);
  EXPECT_EQ(Listed(1, 2), (std::vector<std::string>{"P001|轴承", "|"}));
  EXPECT_EQ(AllPrompts().back(), "未找到录入的存货，请检查是否录入正确！");
}

TEST_F(InvInitDif, ANewRowLeftEmptyIsDropped) {
  Plant("(0, 'M001', 30, 3), (0, 'M002', 20, 2)");
  auto& f = OpenDif();
  Key("Modi");
  Key("AddLine");
  EXPECT_EQ(f.RememberedRow(), 3);
  Grid().ClickCell(1, 5);
  EXPECT_EQ(Grid().Rows(), 3);
  EXPECT_EQ(f.RememberedRow(), 1);
  // A new row with a code stays.
  Key("AddLine");
  Grid().EditCell(3, 1, "P001");
  Grid().ClickCell(2, 6);
  EXPECT_EQ(Listed(0, 1), (std::vector<std::string>{"1|M001", "2|M002", "3|P001"}));
  Key("DelLine");
  EXPECT_EQ(Listed(0, 1), (std::vector<std::string>{"1|M001", "2|P001"}));
  EXPECT_EQ(f.RememberedRow(), 0);
  // With the caption row current, there is no row to delete: said, nothing deleted.
  Grid().SetRow(0);
  ui::Interactions().Reset();
  Key("DelLine");
  EXPECT_EQ(Listed(0, 1), (std::vector<std::string>{"1|M001", "2|P001"}));
  ASSERT_EQ(ui::Interactions().MessageBoxes().size(), 1u);
  EXPECT_EQ(ui::Interactions().MessageBoxes()[0].prompt, ca::GetText("Norv.ca.tekvar.common.norowchosen"));
  ui::Interactions().Reset();
}

TEST_F(InvInitDif, TheReferenceChoosesManyOnTheLastRowOneElsewhere) {
  Plant("(0, 'M001', 30, 3)");
  auto& f = OpenDif();
  Choose("0101 | 钢材铸件");
  Key("Modi");
  Key("AddLine");
  // Last row: several items of the chosen class fill it and new rows below (no unit).
  QueueRefer("M003,M004");
  Grid().BrowseCell(2, 1);
  EXPECT_NE(ReferSql().find("cInvCCode='0101'"), std::string::npos) << ReferSql();
  EXPECT_EQ(Listed(0, 4), (std::vector<std::string>{"1|M001|圆钢|45# Φ50|千克", "2|M003|铸铁毛坯|HT200 箱体|",
                                                    "3|M004|铝棒|6061 Φ30|"}));
  // Another row: any item, one only, and the code alone is written.
  QueueRefer("P001,P002");
  Grid().BrowseCell(1, 1);
  EXPECT_EQ(ReferSql().find("cInvCCode"), std::string::npos) << ReferSql();
  EXPECT_EQ(Listed(0, 4)[0], "1|P001|圆钢|45# Φ50|千克");
  EXPECT_EQ(Grid().Rows(), 4);
  // Nothing chosen changes nothing.
  ui::Interactions().Queue({"refer", "", com::Variant(false), nullptr});
  Grid().BrowseCell(3, 1);
  EXPECT_EQ(Grid().Rows(), 4);
  EXPECT_EQ(Grid().TextMatrix(3, 1), "M004");
  EXPECT_EQ(f.State(), "edit");
  EXPECT_TRUE(Boxes().empty());
}

// The save refuses what it could not store as the class's rows; nothing is written.
TEST_F(InvInitDif, RefusedSavesWriteNothing) {
  Plant("(0, 'M001', 30, 3), (0, 'M002', 20, 2), (0, 'P001', 10, 1)");
  const auto before = Stored();
  OpenDif();
  struct Case {
    const char* name;
    const char* entry;
    std::function<void()> edit;
    const char* message;
  } cases[] = {
      {"same item in another case", "所有存货分类",
       // Passes the check, which compares the typed text as it is; the stored code comes back.
       [&] { EXPECT_EQ(Grid().EditCell(1, 1, "m002"), ui::kEditEnded); },
       "第1行存货与第2行存货相同不能保存！"},
      {"empty code", "所有存货分类", [&] { Key("AddLine"); }, "第4行存货编码为空，不能保存！"},
      {"two empty codes", "所有存货分类",
       [&] {
         Key("AddLine");
         Grid().SetRows(Grid().Rows() + 1);
       },
       "第4行存货与第5行存货相同不能保存！"},
      {"item of another class", "0101 | 钢材铸件",
       [&] {
         QueueRefer("P002");
         Grid().BrowseCell(1, 1);
       },
       "第1行存货P002不属于存货分类0101，不能保存！"},
      // (Thousands separators are read as in every number cell: "1,5" would be 15.)
      {"not a number", "0102 | 外购件", [&] { Grid().SetTextMatrix(1, 9, "1.5.1"); },
       "第1行“人工费率差”的“1.5.1”不是有效的数字，未保存。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Interactions().Reset();
    if (dif_->State() == "edit") {
      dif_->Unload();
      OpenDif();
    }
    Choose(c.entry);
    Key("Modi");
    c.edit();
    Key("Save");
    EXPECT_EQ(AllPrompts().back(), c.message);
    EXPECT_EQ(dif_->State(), "edit");
    EXPECT_EQ(Stored(), before);
  }
}

TEST_F(InvInitDif, AClassSaveReplacesOnlyThatClass) {
  Plant("(0, 'M001', 30, 3), (0, 'M002', 20, 2), (0, 'M004', 1, 0), (0, 'P001', 10, 1), (1, 'M001', 7, 7)");
  auto& f = OpenDif();
  Choose("0101 | 钢材铸件");
  EXPECT_EQ(Listed(1, 1), (std::vector<std::string>{"M001", "M002", "M004"}));
  Key("Modi");
  Grid().ClickCell(1, 5);
  Key("DelLine");
  Key("AddLine");
  Grid().EditCell(3, 1, "M003");
  Grid().EditCell(3, 5, " 12.5 ");
  Grid().EditCell(3, 6, "");
  Grid().EditCell(3, 8, "4");
  Grid().EditCell(3, 11, "5");
  Grid().EditCell(3, 14, "6");
  Grid().EditCell(3, 9, "-1.25");
  Key("Save");
  EXPECT_EQ(f.State(), "brow");
  EXPECT_EQ(Enabled(), "Modi Post refresh1");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"0|M002|20|2", "0|M003|12.5|0", "0|M004|1|0", "0|P001|10|1",
                                                "1|M001|7|7"}));
  EXPECT_EQ(Value("select fLaborStdCostE, fLaborPriceDifE, fManuFixStdCostE, fManuVarStdCostE "
                  "from pl_CO_InvPriceDif where cInvCode = 'M003'"),
            "4|-1.25|5|6");
  // Not listed again: the grid keeps its order.
  EXPECT_EQ(Listed(0, 1), (std::vector<std::string>{"1|M002", "2|M004", "3|M003"}));
  EXPECT_TRUE(Boxes().empty());

  // Every class: every period-0 row is replaced, also one the listing cannot show.
  Exec("insert into pl_CO_InvPriceDif (iPeriod, cInvCode, fQuanE) values (0, 'GONE', 1)");
  Choose("所有存货分类");
  Key("Modi");
  Grid().ClickCell(1, 5);
  Key("DelLine");
  Key("Save");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"0|M003|12.5|0", "0|M004|1|0", "0|P001|10|1", "1|M001|7|7"}));
}

TEST_F(InvInitDif, AFailedSaveLeavesTheClassAsItWas) {
  Plant("(0, 'M001', 30, 3), (0, 'M002', 20, 2), (0, 'P001', 10, 1)");
  const auto before = Stored();
  auto& f = OpenDif();
  Choose("0101 | 钢材铸件");
  Key("Modi");
  Key("AddLine");
  Grid().EditCell(3, 1, "M003");
  db::AddFault(db::Fault("insert\\s+into\\s+\"?pl_CO_InvPriceDif", 3, db::kErrProvider, "disk full"));
  Key("Save");
  EXPECT_EQ(db::PendingFaults(), 0);
  ASSERT_EQ(AllPrompts().size(), 1u);
  EXPECT_EQ(AllPrompts()[0], testsupport::SaveRefused("disk full"));
  EXPECT_EQ(f.State(), "edit");
  EXPECT_EQ(Stored(), before);
  // The same save goes through once the fault is gone.
  Key("Save");
  EXPECT_EQ(f.State(), "brow");
  EXPECT_EQ(Stored().size(), 4u);
}

// Another user posts the inventory opening while this form edits it: the save reads the mark
// where it writes, is refused in words and writes nothing.
TEST_F(InvInitDif, ASaveOfBalancesAnotherUserPostedMeanwhileWritesNothing) {
  Plant("(0, 'M001', 30, 3)");
  const auto before = Stored();
  auto& f = OpenDif();
  Choose("0101 | 钢材铸件");
  Key("Modi");
  Grid().EditCell(1, 5, "31");
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'IN'");
  Key("Save");
  EXPECT_EQ(AllPrompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.opening.postedmeanwhile")});
  EXPECT_EQ(f.State(), "edit");
  EXPECT_EQ(Stored(), before);
}

TEST_F(InvInitDif, PostMarksTheInventoryOpeningAndEndsChanges) {
  auto& f = OpenDif();
  ui::Interactions().QueueAnswer(7, "提示：记帐后期初数据不允许修改，是否记帐？");
  Key("Post");
  EXPECT_EQ(f.State(), "brow");
  EXPECT_EQ(Value("select isPosted from pl_CO_InitPost where Item = 'IN'"), "0");
  ui::Interactions().QueueAnswer(6, "提示：记帐后期初数据不允许修改，是否记帐？");
  Key("Post");
  EXPECT_EQ(Boxes()[1].target, "标准成本期初");
  EXPECT_EQ(Boxes()[1].flags, ca::vbYesNo);
  EXPECT_EQ(f.State(), "post");
  EXPECT_EQ(Enabled(), "");
  EXPECT_TRUE(f.ComboInvClass.Enabled());
  EXPECT_EQ(Value("select isPosted from pl_CO_InitPost where Item = 'IN'"), "1");
  EXPECT_EQ(Value("select isPosted from pl_CO_InitPost where Item = 'MO'"), "0");
  f.Unload();
  // Opened again: posted.
  EXPECT_EQ(OpenDif().State(), "post");
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

TEST_F(InvInitDif, PostingWithoutTheMarksRowFails) {
  Exec("delete from pl_CO_InitPost where Item = 'IN'");
  auto& f = OpenDif();
  ui::Interactions().QueueAnswer(6, "提示：记帐后期初数据不允许修改，是否记帐？");
  Key("Post");
  EXPECT_EQ(f.State(), "brow");
  EXPECT_EQ(AllPrompts().back(), "记帐过程中发生异常:期初记帐标志(pl_CO_InitPost, Item='IN')不存在，未记帐");
  EXPECT_EQ(Rows("select Item from pl_CO_InitPost where Item = 'IN'").size(), 0u);
}

// While the post's question waits, another user, in a session of its own, makes the ground of the
// post false: a post of its own leaves this one nothing to write; a change of base (CA0412) leaves
// the standard costs of the rows typed against a base the month no longer has, which the roll-up
// refuses from its side. The post reads both where it writes the mark: refused in words, nothing
// written; after a base moved the class is listed again and the post, asked again, goes through.
TEST_F(InvInitDif, APostStandsOnTheMarkAndTheBaseVersionItsRowsWereListedUnder) {
  struct Case {
    const char* name;
    std::function<void()> other;
    std::string refusal;
    const char* mark;
    const char* state;
  };
  // The change of base last: the base stays moved.
  const Case cases[] = {
      {"another user's post",
       [] {
         ca::PostOpeningStanding({"IN", "FrmInvInitDif", false, "Norv.ca.tekvar.opening.invbasemoved"},
                                 ca::OpeningBaseVersion(ca::CurrentConn()));
       },
       ca::GetText("Norv.ca.tekvar.opening.postedbyother"), "1", "post"},
      {"another user's change of base",
       [] {
         ca::clsUnitStCost other;
         std::string from = "202601001", to = "202601002";
         other.SetChgVersionData(from, to, ca::ReadMonthState(ca::CurrentSuiteDb()));
       },
       ca::GetText("Norv.ca.tekvar.opening.invbasemoved", "202601001", "202601002"), "0", "brow"},
  };
  // Inventory accounting has not accounted January, so that the base may change in it.
  Exec("delete from IA_Subsidiary where iMonth = 1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("update pl_CO_InitPost set isPosted = '0' where Item = 'IN'");
    auto& f = OpenDif();
    Choose("0101 | 钢材铸件");
    PostWhileElsewhere([&] { Key("Post"); }, c.other);
    EXPECT_EQ(Value("select isPosted from pl_CO_InitPost where Item = 'IN'"), c.mark);
    EXPECT_EQ(f.State(), c.state);
    ASSERT_FALSE(AllPrompts().empty());
    EXPECT_EQ(AllPrompts().back(), c.refusal);
    if (std::string(c.state) == "brow") {
      // Listed again under the base as it is, the class still chosen; asked again, the post goes.
      EXPECT_EQ(f.ClassCode(), "0101");
      ui::Interactions().QueueAnswer(6, kPostQuestion);
      Key("Post");
      EXPECT_EQ(Value("select isPosted from pl_CO_InitPost where Item = 'IN'"), "1");
      EXPECT_EQ(f.State(), "post");
    }
    f.Unload();
    ui::Interactions().Reset();
  }
}

// A right refused at load keeps its button off in every state and its key does nothing.
TEST_F(InvInitDif, RefusedRightsStayRefused) {
  HeldElsewhere("CA01542");
  HeldElsewhere("CA01543");
  auto& f = OpenDif();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_NE(Boxes()[0].prompt.find("CA01542"), std::string::npos);
  EXPECT_NE(Boxes()[1].prompt.find("CA01543"), std::string::npos);
  EXPECT_EQ(Enabled(), "refresh1");
  Key("Modi");
  EXPECT_EQ(f.State(), "brow");
  Key("Post");  // no question
  EXPECT_EQ(Boxes().size(), 2u);
}

// Keys are compared exactly: "exit", "Exit" and "Find" close, asking in the edit state the close
// box's one question (Yes saves, No drops, Cancel stays); other spellings do nothing. The unload
// gives the opener's lock back and forgets the form.
TEST_F(InvInitDif, KeysAndTheUnload) {
  struct Case {
    const char* key;
    bool edit;
    int answer;  // 0: no question expected
    bool closed;
  } cases[] = {
      {"exit", true, 2, false}, {"exit", true, 6, true},   {"exit", false, 0, true},  {"Exit", true, 7, true},
      {"Find", true, 7, true},  {"EXIT", false, 0, false}, {"find", true, 0, false}, {"save", true, 0, false},
      {"Refresh1", false, 0, false}, {"close box", true, 2, false}, {"close box", true, 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.edit ? " in edit" : ""));
    ui::Interactions().Reset();
    auto& f = OpenDif();
    EXPECT_TRUE(Held("CA01541"));
    EXPECT_FALSE(Held("CA01542"));
    EXPECT_FALSE(Held("CA01543"));
    if (c.edit) Key("Modi");
    if (c.answer)
      ui::Interactions().QueueAnswer(
          c.answer, "期初余额有未保存的修改。是否保存？选“是”保存后关闭，选“否”放弃修改并关闭，选“取消”返回继续编辑。");
    if (std::string(c.key) == "close box")
      f.Close();
    else
      Key(c.key);
    EXPECT_EQ(!f.Loaded(), c.closed);
    EXPECT_EQ(Boxes().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(Boxes()[0].target, "标准成本期初");
      EXPECT_EQ(Boxes()[0].flags, ca::vbYesNoCancel | ca::vbQuestion);
    }
    if (f.Loaded()) f.Unload();
    EXPECT_FALSE(ca::G().gFrmInvInitDif);
    EXPECT_FALSE(Held("CA01541"));
  }
  // Help: F1 at the form's help context.
  auto& f = OpenDif();
  EXPECT_EQ(f.HelpContextID(), 16);
  Key("help");
  EXPECT_EQ(ui::Interactions().SentKeys().back(), "{F1}");
}

TEST_F(InvInitDif, PrintPreviewAndExportTheListedRows) {
  Plant("(0, 'M001', 30, 3), (0, 'P001', 10, 1)");
  suite::ClearPrintJobs();
  auto& f = OpenDif();
  Choose("0102 | 外购件");
  ui::Interactions().Queue({"savefile", "PrintControl", com::Variant("variances.csv"), nullptr});
  ui::Interactions().QueueAnswer(ca::vbOK, "成功输出到文件！");
  for (const char* key : {"Preview", "Print", "Output"}) Key(key);
  ASSERT_EQ(suite::PrintJobs().size(), 3u);
  const char* kinds[] = {"preview", "print", "export"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(suite::PrintJobs()[i].kind, kinds[i]);
    EXPECT_EQ(suite::PrintJobs()[i].title, "存货期初差异");
    EXPECT_EQ(suite::PrintJobs()[i].rows, 1);
  }
  // The export's columns are the visible ones: no hidden id.
  std::ifstream in(suite::PrintJobs()[2].file);
  std::string header;
  std::getline(in, header);
  EXPECT_NE(header.find("变动制造效率差"), std::string::npos) << header;
  EXPECT_EQ(header.find("AutoId"), std::string::npos) << header;
  EXPECT_NE(f.PrintStyleFile().find("CBInitReportStyle.xml"), std::string::npos);
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

// A failing read shows its lead text; the form still opens, unposted, with what it could list.
TEST_F(InvInitDif, FailingReadsAreShown) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"FROM \"?InventoryClass\"? WHERE", "初始化存货分类信息时发生异常："},
      {"FROM \"?pl_CO_InvPriceDif", "列示存货期初数据时发生异常："},
      {"FROM \"?pl_CO_InitPost", "记帐过程中发生异常:"},
  };
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'IN'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ui::Interactions().Reset();
    db::AddFault(db::Fault(c.pattern, 1, db::kErrProvider, "lost"));
    auto& f = OpenDif();
    EXPECT_EQ(db::PendingFaults(), 0);
    ASSERT_FALSE(AllPrompts().empty());
    EXPECT_EQ(AllPrompts()[0].rfind(std::string(c.message) + "lost", 0), 0u) << AllPrompts()[0];
    EXPECT_EQ(f.State(), std::string(c.message) == "记帐过程中发生异常:" ? "brow" : "post");
    f.Unload();
  }
}

// With the variance option on, the rows saved here are the items' opening variances of the first
// period's calculation.
TEST_F(InvInitDif, TheCalculationStartsFromTheSavedRows) {
  auto& f = OpenDif();
  Choose("0101 | 钢材铸件");
  Key("Modi");
  Key("AddLine");
  Grid().EditCell(1, 1, "M001");
  // Variances 10 + 2.5 (inventory), 1 + 0.5 (labour), 0.25 + 0.75 (fixed), 2 + 3 (variable);
  // the standard costs are no variance.
  const std::pair<int, const char*> cells[] = {{5, "100"}, {6, "10"},  {7, "2.5"},   {8, "99"},  {9, "1"},
                                               {10, "0.5"}, {11, "99"}, {12, "0.25"}, {13, "0.75"}, {14, "99"},
                                               {15, "2"},  {16, "3"}};
  for (auto [col, text] : cells) Grid().EditCell(1, col, text);
  Key("Save");
  ASSERT_EQ(f.State(), "brow");
  f.Unload();

  auto& g = ca::G();
  g.gICYFTMethod = 1;
  g.gLoginMonth = "202601";
  g.gCalPeriod = 1;
  g.gCalBeginDate = com::DateSerial(2026, 1, 1);
  g.gCalEndDate = com::DateSerial(2026, 1, 31);
  ca::clsStCost cost;
  cost.CalStCost("202601001");
  EXPECT_DOUBLE_EQ(std::stod(Value("select fOpenDif from pl_co_invdif where iPeriod = 1 and cInvCode = 'M001'")), 20);
  EXPECT_EQ(Value("select count(*) from pl_co_invdif where iPeriod = 1 and fOpenDif <> 0"), "1");
}

}  // namespace
