// Saving the typed columns of the opening balances, posting and unposting them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/outsourced.h"
#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "monthend/monthstate.h"
#include "opening/gridcommands.h"
#include "platform/server/server.h"
#include "platform/ui/interactions.h"
#include "stdcost/versions/clsunitstcost.h"
#include "support/save_texts.h"

namespace {

using opening_test::OpeningFixture;

class Post : public OpeningFixture {
 protected:
  int Col(const char* field) { return form_->FieldCol(field); }
  int Kits() { return RowOf("MO2025120001"); }
  // The opening rows of January's cost objects as "刷新" makes them, listed for editing.
  void OpenForEditing() {
    Start();
    // The difference-handling option on, so that the variance columns show.
    ca::G().gICYFTMethod = 1;
    Open();
    Key("refresh1");
    Key("Modi");
  }
  void Type(int row, const char* field, const std::string& text) {
    ASSERT_EQ(form_->SuperGridVouch.EditCell(row, Col(field), text), ui::kEditEnded) << field;
  }
  std::string Posted() { return Value("select isPosted from pl_CO_InitPost where Item = 'MO'"); }
  void System(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_, server::kSystemCatalog));
    c.Execute(sql);
  }
};

TEST_F(Post, SaveWritesEveryRowsHeadAndItsLabourAndOutsourcingLines) {
  OpenForEditing();
  ASSERT_EQ(DataRows(), 8);
  const int row = Kits();
  Type(row, "OnLineQuan", "10");
  Type(row, "fLaborStdCostE", "70.5");
  Type(row, "fLaborQuanDifE", "-2");
  // Blank cells are stored as 0, not as NULL.
  Type(row, "fLaborPriceDifE", "");
  Type(row, "cOmCostDifE", " 3.25 ");
  Key("Save");
  EXPECT_EQ(form_->State(), "brow");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Value("select OnLineQuan, fLaborStdCostE, fLaborQuanDifE, fLaborPriceDifE from pl_CO_CalResult "
                  "where iPeriod = 0 and iRealCOID = 8"),
            "10|70.5|-2|0");
  // One labour and one outsourcing line per row, without an overhead kind, with the head's order line.
  EXPECT_EQ(Rows("select l.cAmoID, l.fStdCostE, l.fQuanDifE, l.iAttribute, l.Modid = h.Modid "
                 "from pl_CO_CalResultCost l join pl_CO_CalResult h on h.ID = l.ID "
                 "where h.iRealCOID = 8 and l.cAmoID in ('0', '-1') order by l.cAmoID"),
            (std::vector<std::string>{"-1|0|3.25|NULL|1", "0|70.5|0|NULL|1"}));
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResultCost where iPeriod = 0 and cAmoID in ('0', '-1')"), "16");
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResultCost l join pl_CO_CalResult h on h.ID = l.ID "
                  "where l.iPeriod = 0 and (l.Modid is null or l.Modid <> h.Modid)"),
            "0");
  // The overhead lines are the dialogs' and stay; the rows are listed again.
  EXPECT_EQ(Value("select count(*) from pl_CO_CalResultCost where iAttribute is not null"), "2");
  EXPECT_EQ(Cell(Kits(), "cOmCostDifE"), "3.25");
}

TEST_F(Post, ASaveFailingMidwayOrRefusedWritesNothing) {
  OpenForEditing();
  Type(1, "OnLineQuan", "5");
  Type(2, "OnLineQuan", "6");
  const auto before = OpeningSnapshot();
  // The second row's statements fail: the first row's are rolled back with them.
  db::AddFault(db::Fault::DiskFull("insert into \"?pl_CO_CalResultCost", 3));
  Key("Save");
  EXPECT_EQ(OpeningSnapshot(), before);
  EXPECT_EQ(form_->State(), "edit");
  ASSERT_EQ(Boxes().size(), 1u);
  // What failed, that nothing was saved, what to do; the full disk in the login's words.
  EXPECT_EQ(Boxes()[0].prompt, testsupport::SaveRefused(testsupport::kDiskFull));
  EXPECT_EQ(Boxes()[0].flags, 64);
  EXPECT_EQ(Boxes()[0].target, "标准成本           ");
  EXPECT_EQ(Cell(2, "OnLineQuan"), "6");

  // A cell that is not a number is refused as typed, the edit left open, and before any statement
  // of a save where it reached the cell otherwise, naming its row and column either time.
  struct Case {
    int row;
    const char* field;
    const char* text;
  } cases[] = {{2, "OnLineQuan", "abc"}, {3, "fLaborStdCostE", "1;drop table x"}, {4, "cOmCostDifE", "1e"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string caption = form_->SuperGridVouch.TextMatrix(0, Col(c.field));
    const std::string refusal =
        "第" + std::to_string(c.row) + "行“" + caption + "”的“" + c.text + "”不是有效的数字，未保存。";
    ui::Interactions().Reset();
    EXPECT_EQ(form_->SuperGridVouch.EditCell(c.row, Col(c.field), c.text), ui::kEditPending);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, refusal);
    form_->SuperGridVouch.CancelEdit();
    ui::Interactions().Reset();
    form_->SuperGridVouch.SetTextMatrix(c.row, Col(c.field), c.text);
    Key("Save");
    EXPECT_EQ(OpeningSnapshot(), before);
    EXPECT_EQ(form_->State(), "edit");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, refusal);
    Type(c.row, c.field, "1");
  }
}

// The form lets an edit begin on unposted balances; while it is open another user posts them. The
// save reads the mark where it writes: refused in words, nothing written, the typed figure kept.
TEST_F(Post, ASaveOfBalancesAnotherUserPostedMeanwhileWritesNothing) {
  OpenForEditing();
  Type(Kits(), "OnLineQuan", "10");
  const auto before = OpeningSnapshot();
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  Key("Save");
  EXPECT_EQ(OpeningSnapshot(), before);
  EXPECT_EQ(form_->State(), "edit");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].prompt, ca::GetText("Norv.ca.tekvar.opening.postedmeanwhile"));
  EXPECT_EQ(Cell(Kits(), "OnLineQuan"), "10");
}

TEST_F(Post, PostingNeedsTheBaseVersionAndTheMark) {
  Start();
  Open();
  struct Case {
    const char* name;
    const char* setup;
    const char* state;
    const char* message;
    const char* posted;
  } cases[] = {
      {"no base version", "update pl_CO_CoVersion set DefaultVer = '0'", "brow", "未进行单位标准成本计算，不允许记账",
       "0"},
      {"no mark", "delete from pl_CO_InitPost where Item = 'MO'", "brow",
       "记帐过程中发生异常:期初记帐标志(pl_CO_InitPost, Item='MO')不存在，未记帐", "(none)"},
      {"posted", "", "post", "", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Interactions().Reset();
    Exec("update pl_CO_CoVersion set DefaultVer = case when CoVersion = '202601001' then '1' else '0' end");
    Exec("delete from pl_CO_InitPost where Item = 'MO'");
    Exec("insert into pl_CO_InitPost (Item, isPosted) values ('MO', '0')");
    if (*c.setup) Exec(c.setup);
    // Listed under the base as the case leaves it (a base moved since the listing is refused).
    form_->ListVersionData();
    ui::Interactions().QueueAnswer(6, "提示：记帐后期初数据不允许修改，是否记帐？");
    Key("Post");
    EXPECT_EQ(form_->State(), c.state);
    EXPECT_EQ(Posted(), c.posted);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), *c.message ? 2u : 1u);
    if (*c.message) {
      EXPECT_EQ(boxes[1].prompt, c.message);
    }
    // The calculation reads the mark.
    EXPECT_EQ(ca::IsMOOpeningPosted(), std::string(c.posted) == "1");
  }
}

// The balances are listed under the base version 202601001; while the post's question waits,
// another user, in a session of its own, makes 202601002 the base (CA0412). The post reads the base
// where it writes the mark: refused, naming both versions, nothing posted, the balances listed
// again; asked again, it posts. Posted at the old base, the balances would stand on costs the
// month no longer has, which the roll-up refuses from its side.
TEST_F(Post, APostStandsOnTheBaseVersionItsBalancesWereListedUnder) {
  // Inventory accounting has not accounted January, so that the base may change in it.
  Exec("delete from IA_Subsidiary where iMonth = 1");
  Start();
  Open();
  const std::string question = kPostQuestion;
  PostWhileElsewhere([&] { Key("Post"); }, [] {
    ca::clsUnitStCost other;
    std::string from = "202601001", to = "202601002";
    other.SetChgVersionData(from, to, ca::ReadMonthState(ca::CurrentSuiteDb()));
  });
  EXPECT_EQ(Value("select CoVersion from pl_CO_CoVersion where DefaultVer = '1'"), "202601002");
  EXPECT_EQ(Posted(), "0");
  EXPECT_EQ(form_->State(), "brow");
  std::vector<std::string> prompts;
  for (const auto& box : Boxes()) prompts.push_back(box.prompt);
  // The other session's box closed before the question's.
  EXPECT_EQ(prompts, (std::vector<std::string>{
                         "变更基础核算版本完成!", question,
                         ca::GetText("Norv.ca.tekvar.opening.basemoved", "202601001", "202601002")}));
  ui::Interactions().QueueAnswer(6, question);
  Key("Post");
  EXPECT_EQ(Posted(), "1");
  EXPECT_EQ(form_->State(), "post");
}

// Another user posts the balances while this post's question waits: this post reads the mark where
// it would write it, writes nothing, says so, and shows the balances posted.
TEST_F(Post, APostOfBalancesAnotherUserPostedMeanwhileWritesNothing) {
  Start();
  Open();
  PostWhileElsewhere([&] { Key("Post"); }, [] {
    ca::PostOpeningStanding({"MO", "FrmStCostInit", true, "Norv.ca.tekvar.opening.basemoved"},
                            ca::OpeningBaseVersion(ca::CurrentConn()));
  });
  EXPECT_EQ(Posted(), "1");
  EXPECT_EQ(form_->State(), "post");
  std::vector<std::string> prompts;
  for (const auto& box : Boxes()) prompts.push_back(box.prompt);
  EXPECT_EQ(prompts, (std::vector<std::string>{kPostQuestion, ca::GetText("Norv.ca.tekvar.opening.postedbyother")}));
}

TEST_F(Post, UnpostingIsRefusedOnlyOutsideTheFirstOpenMonthOfTheStartYear) {
  struct Case {
    const char* name;
    bool admin;
    const char* startDate;  // the module's start date: its year decides the first year
    int closed;             // periods closed for costing
    const char* option601;
    bool unposted;
    const char* refusal;
  } cases[] = {
      {"admin, first year, January", true, "2026-01-01", 0, "2026-01-01", true, ""},
      {"not admin, first year", false, "2026-01-01", 0, "2026-01-01", false, "Norv.ca.tekvar.jorva870.00015"},
      {"not admin, earlier start, nothing closed", false, "2025-01-01", 0, "2026-01-01", true, ""},
      {"not admin, earlier start, January closed", false, "2025-01-01", 1, "2026-02-01", false,
       "Norv.ca.tekvar.jorva870.00015"},
      {"admin, start not this year, January closed", true, "2025-01-01", 1, "2026-02-01", false,
       "Norv.ca.tekvar.jorva870.00012"},
      // The costing start (option 601) in March of the login year.
      {"admin, March costing, two months closed", true, "2026-01-01", 2, "2026-03-01", true, ""},
      {"admin, March costing, one month closed", true, "2026-01-01", 1, "2026-03-01", false,
       "Norv.ca.tekvar.NorvCostProject.pelkor.00023"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    System(std::string("update ua_user set bAdmin = ") + (c.admin ? "1" : "0") + " where cUser_Id = 'demo'");
    Exec(std::string("update accinformation set cValue = '") + c.startDate +
         "' where cSysID = 'CA' and cName = 'dCAStartDate'");
    Exec(std::string("update accinformation set cValue = '") + c.option601 + "' where cSysID = 'CA' and cID = '601'");
    Exec("update gl_mend set bflag_ca = case when iperiod <= " + std::to_string(c.closed) + " then 1 else 0 end");
    Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
    // No cost version of the login month: no warning.
    Exec("update pl_CO_CoVersion set CoMonth = '202512'");
    Start();
    Open();
    ASSERT_EQ(form_->State(), "post");
    Key("UnPost");
    EXPECT_EQ(form_->State(), c.unposted ? "unpost" : "post");
    EXPECT_EQ(Posted(), c.unposted ? "0" : "1");
    auto boxes = Boxes();
    if (*c.refusal) {
      ASSERT_EQ(boxes.size(), 1u);
      // The reason in the login's words, not the key.
      EXPECT_EQ(boxes[0].prompt, ca::GetText(c.refusal));
      EXPECT_NE(boxes[0].prompt, c.refusal);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    TearDown();
  }
  SetUp();
}

TEST_F(Post, UnpostingInACalculatedMonthWarnsAndStillUnposts) {
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  Start();
  Open();
  Key("UnPost");
  EXPECT_EQ(form_->State(), "unpost");
  EXPECT_EQ(Posted(), "0");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].prompt, "成本本期已计算,恢复重新记账后请重新计算");
  // "unpost" behaves as "brow".
  EXPECT_TRUE(form_->Tobmanct.Buttons("Modi").Enabled());
  EXPECT_TRUE(form_->Tobmanct.Buttons("Post").Enabled());
}

// The unposting checks the months closed, then warns that the month was calculated; while that
// box waits another user closes January. The unposting is refused where it writes, naming the
// month and who closed it, and the balances stay posted.
TEST_F(Post, UnpostingStandsOnTheMonthsItChecked) {
  Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  Start();
  Open();
  const std::string calculated = "成本本期已计算,恢复重新记账后请重新计算";
  ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
    if (q.prompt != calculated) return;
    Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
    Exec("update CA_cbsys set icalculate = 1, iEndMonth = 1, cStepUser = 'cost', cStepComputer = 'PC-B'");
    ui::Interactions().QueueAnswer(1);
  });
  Key("UnPost");
  ui::Interactions().SetAsker({});
  EXPECT_EQ(form_->State(), "post");
  EXPECT_EQ(Posted(), "1");
  std::vector<std::string> prompts;
  for (const auto& box : Boxes()) prompts.push_back(box.prompt);
  EXPECT_EQ(prompts, (std::vector<std::string>{calculated, "计算机 PC-B 上的用户 cost 已对 1 月结账：期初数据仍为已记账，"
                                                           "没有写入任何数据。请重新恢复，恢复前会按现在的月份状态再检查。"}));
}

TEST_F(Post, ExitFormClosesAndHandsBackZero) {
  Start();
  Open();
  std::vector<com::Variant> args{com::Variant(int16_t{1}), com::Variant(int16_t{1})};
  form_->Invoke("ExitForm", com::CallKind::Method, args);
  EXPECT_FALSE(form_->Loaded());
  EXPECT_EQ(args[0].ToLong(), 0);
  EXPECT_EQ(args[1].ToLong(), 0);
}

}  // namespace
