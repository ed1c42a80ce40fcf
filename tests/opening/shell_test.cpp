// The shell of the opening balance form: its states, the toolbar keys compared exactly, the
// rights probed at load, the query command, the unload.
#include <gtest/gtest.h>

#include <sstream>

#include "core/registry.h"
#include "fixture.h"
#include "platform/suite/windows.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"
#include "platform/server/server.h"
#include "platform/suite/output.h"

namespace {

using opening_test::OpeningFixture;

class Shell : public OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    Start();
  }
  // The enabled state buttons, in the order of the state table.
  std::string Enabled() {
    return EnabledKeys(form_->Tobmanct, form_->CTBCtrl1,
                       {"Save", "Modi", "Post", "UnPost", "refresh1", "cancel", "getdata"});
  }
};

TEST_F(Shell, StatesDecideTheButtons) {
  struct Case {
    const char* name;
    const char* setup;
    std::vector<std::string> keys;
    const char* state;
    const char* enabled;
  } cases[] = {
      {"loaded unposted", "", {}, "brow", "Modi Post refresh1 getdata"},
      {"modify", "", {"Modi"}, "edit", "Save cancel"},
      {"cancel", "", {"Modi", "cancel"}, "brow", "Modi Post refresh1 getdata"},
      {"loaded posted", "update pl_CO_InitPost set isPosted = '1' where Item = 'MO'", {}, "post",
       "UnPost refresh1"},
      // The module's start date outside the login year.
      {"other year", "update accinformation set cValue = '2025-01-01' where cSysID = 'CA' and cName = 'dCAStartDate'",
       {}, "brow", "Post"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("update pl_CO_InitPost set isPosted = '0'");
    Exec("update accinformation set cValue = '2026-01-01' where cSysID = 'CA' and cName = 'dCAStartDate'");
    if (*c.setup) Exec(c.setup);
    ca::G().gCAStartCache = com::Variant::FromDate(0);
    Open();
    for (const auto& k : c.keys) Key(k);
    EXPECT_EQ(form_->State(), c.state);
    EXPECT_EQ(Enabled(), c.enabled);
    EXPECT_TRUE(form_->SuperGridVouch.EditLock());
  }
  EXPECT_TRUE(Boxes().empty());
}

constexpr const char* kSaveQuestion =
    "期初余额有未保存的修改。是否保存？选“是”保存后关闭，选“否”放弃修改并关闭，选“取消”返回继续编辑。";

// Keys are compared exactly: "exit", "Exit" and "Find" close at once in browsing and ask the close
// box's one question when something typed is unsaved (Yes saves, No drops, Cancel stays); editing
// with nothing typed, they close without a question; other spellings do nothing.
TEST_F(Shell, ToolbarKeysAreComparedExactly) {
  struct Case {
    const char* key;
    bool edit;
    int answer;  // 0: no question expected; otherwise a quantity is typed first
    const char* question;
    bool closed;
  } cases[] = {
      {"exit", true, 2, kSaveQuestion, false}, {"exit", true, 7, kSaveQuestion, true},
      {"exit", false, 0, "", true},            {"Exit", true, 7, kSaveQuestion, true},
      {"Exit", false, 0, "", true},            {"Find", true, 7, kSaveQuestion, true},
      {"Find", false, 0, "", true},            {"EXIT", true, 0, "", false},
      {"find", false, 0, "", false},           {"modi", false, 0, "", false},
      {"Refresh1", false, 0, "", false},       {"exit", true, 0, "", true},
      {"Exit", true, 0, "", true},             {"Find", true, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.edit ? " in edit" : "") + (c.answer ? " typed" : ""));
    ui::Interactions().Reset();
    Exec("update pl_CO_CalResult set OnLineQuan = 8 where iPeriod = 0 and iRealCOID = 8");
    Open();
    if (c.edit) Key("Modi");
    if (c.edit && c.answer) {
      ASSERT_EQ(form_->SuperGridVouch.EditCell(RowOf("MO2025120001"), form_->FieldCol("OnLineQuan"), "7"),
                ui::kEditEnded);
    }
    if (c.answer) ui::Interactions().QueueAnswer(c.answer, c.question);
    Key(c.key);
    EXPECT_EQ(!form_->Loaded(), c.closed);
    EXPECT_EQ(Boxes().size(), c.answer ? 1u : 0u);
    if (c.answer && !Boxes().empty()) {
      EXPECT_EQ(Boxes()[0].prompt, c.question);
      EXPECT_EQ(Boxes()[0].target, "标准成本期初");
    }
    EXPECT_TRUE(ui::Interactions().Unscripted().empty());
    if (form_->Loaded()) form_->Unload();
  }
}

// However the form is closed in the edit state, it asks first: Yes saves what was typed (a cell
// still in its edit included) and closes, No drops it and closes, Cancel keeps the form, its state
// and the typed text; a typed text the save cannot take keeps the form open with nothing stored.
TEST_F(Shell, ClosingWhileEditingAsksToSave) {
  const std::string stored = "select OnLineQuan from pl_CO_CalResult where iPeriod = 0 and iRealCOID = 8";
  const std::string before = Value(stored);
  ASSERT_NE(before, "7");
  struct Case {
    const char* how;  // "close box", or a toolbar key
    const char* typed;
    bool pending;  // the cell is still in its edit when the form is closed
    int answer;
    bool closed;
    const char* stored;  // "" for the value from before
  } cases[] = {
      {"close box", "7", false, 6, true, "7"},  {"close box", "7", true, 6, true, "7"},
      {"close box", "7", false, 7, true, ""},   {"close box", "7", true, 7, true, ""},
      {"close box", "7", true, 2, false, ""},   {"Exit", "7", false, 6, true, "7"},
      {"Find", "7", true, 2, false, ""},        {"close box", "-7", true, 6, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " typed " + c.typed + (c.pending ? " pending" : "") + " answer " +
                 std::to_string(c.answer));
    Exec("update pl_CO_CalResult set OnLineQuan = " + before + " where iPeriod = 0 and iRealCOID = 8");
    ui::Interactions().Reset();
    Open();
    Key("Modi");
    auto& grid = form_->SuperGridVouch;
    const int row = RowOf("MO2025120001");
    ASSERT_GT(row, 0);
    grid.ClickCell(row, form_->FieldCol("OnLineQuan"));
    grid.TypeText(c.typed);
    if (!c.pending) {
      ASSERT_EQ(grid.EndEdit(), ui::kEditEnded);
    }
    ui::Interactions().QueueAnswer(c.answer, kSaveQuestion);
    // The refusal of a text the save cannot take.
    if (c.answer == 6 && !c.closed) ui::Interactions().QueueAnswer(1);
    if (std::string(c.how) == "close box")
      form_->Close();
    else
      Key(c.how);
    EXPECT_EQ(!form_->Loaded(), c.closed);
    EXPECT_EQ(Value(stored), *c.stored ? c.stored : before);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].prompt, kSaveQuestion);
    EXPECT_EQ(Boxes()[0].target, "标准成本期初");
    EXPECT_EQ(Boxes()[0].flags, 3 + 32);
    EXPECT_TRUE(ui::Interactions().Unscripted().empty());
    if (form_->Loaded()) {
      // Still editing, with the typed text where it was typed.
      EXPECT_EQ(form_->State(), "edit");
      EXPECT_EQ(grid.CurrentText(), c.typed);
      grid.CancelEdit();
      ui::Interactions().QueueAnswer(7, kSaveQuestion);
      EXPECT_TRUE(form_->Close());
    }
  }
}

// Closing in browsing, after a save, or editing with nothing typed asks nothing.
TEST_F(Shell, ClosingWithNothingToSaveAsksNothing) {
  for (const char* keys : {"", "Modi cancel", "Modi Save", "Modi"}) {
    SCOPED_TRACE(keys);
    ui::Interactions().Reset();
    Open();
    std::istringstream in(keys);
    for (std::string k; in >> k;) Key(k);
    EXPECT_TRUE(form_->Close());
    EXPECT_TRUE(Boxes().empty());
  }
}

// Closing gives the function back; so does the opener's lock when the form unloads.
TEST_F(Shell, UnloadReleasesTheFunction) {
  ASSERT_TRUE(stand_.login->TaskGate("CA01551", -1, 2026));
  Open();
  EXPECT_TRUE(Held("CA01551"));
  // The probes took their rights only for the moment.
  EXPECT_FALSE(Held("CA01552"));
  EXPECT_FALSE(Held("CA01553"));
  Key("Exit");
  EXPECT_FALSE(form_->Loaded());
  EXPECT_FALSE(Held("CA01551"));
}

// A right refused at load keeps its button off in every state and its key does nothing.
TEST_F(Shell, RefusedRightsStayRefused) {
  HeldElsewhere("CA01552");
  HeldElsewhere("CA01553");
  auto& f = Open();
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].prompt.find("CA01552"), std::string::npos);
  EXPECT_EQ(boxes[0].target, "标准成本   ");
  EXPECT_EQ(Enabled(), "refresh1 getdata");
  Key("Modi");
  EXPECT_EQ(f.State(), "brow");
  Key("Post");  // no question: the command is refused for this user
  EXPECT_EQ(Boxes().size(), 2u);
  Key("cancel");
  EXPECT_EQ(Enabled(), "refresh1 getdata");
}

// "Query" shows the filter again and rebuilds both where texts before listing.
TEST_F(Shell, QueryRebuildsBothFilterTexts) {
  Exec("insert into pl_CO_CalResult (iPeriod, Vouchtype, iRealCOID, cDeptId) "
       "select 0, 0, iRealCOID, cDeptID from ca_coreal where iRealCOID <> 8");
  auto& f = Open();
  f.strSpecial = "stale";
  EXPECT_EQ(DataRows(), 8);
  suite::QueueFilter("CA[__]ca_query_initleft",
                     {{"cMOCode", com::Variant("MO2026010002")}, {"cbatch", com::Variant("x")}});
  Key("Query");
  EXPECT_EQ(f.strCommon, " where 1 = 1 and cMOCode = N'MO2026010002'");
  EXPECT_EQ(f.strSpecial, " where 1 = 1");
  EXPECT_EQ(DataRows(), 3);
  ui::Interactions().Queue({"filter", "", com::Variant(false), nullptr});
  Key("Query");
  EXPECT_EQ(f.strCommon, " where 1 = 1 and cMOCode = N'MO2026010002'");
  EXPECT_EQ(DataRows(), 3);
}

// Opened by its menu code with a filter answer naming an item the window lacks, nothing opens, the
// function is given back, and the refusal names the item.
TEST_F(Shell, AFilterItemTheWindowLacksIsNamedAndNothingOpens) {
  auto openingForms = [] {
    size_t n = 0;
    for (ui::Form* f : ui::LoadedForms()) n += dynamic_cast<ca::FrmStCostInit*>(f) != nullptr;
    return n;
  };
  const size_t before = openingForms();
  ui::Interactions().Reset();
  suite::QueueFilter("CA[__]ca_query_initleft", {{"nosuch", com::Variant("1")}});
  ca::Registry().FindFunction("CA0155")->run("CA0155");
  EXPECT_EQ(openingForms(), before);
  EXPECT_FALSE(Held("CA01551"));
  const auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "过滤条件中没有“nosuch”这一项：请只填写过滤窗口中列出的条件。");
  EXPECT_TRUE(ui::Interactions().Pending().empty());
  ui::Interactions().Reset();
}

// Preview and print hand the grid's rows to the print control under the form's title; an empty
// grid prints nothing.
TEST_F(Shell, PreviewAndPrintTheListedRows) {
  suite::ClearPrintJobs();
  auto& f = Open();
  Key("Preview");
  Key("Print");
  ASSERT_EQ(suite::PrintJobs().size(), 2u);
  EXPECT_EQ(suite::PrintJobs()[0].kind, "preview");
  EXPECT_EQ(suite::PrintJobs()[1].kind, "print");
  EXPECT_EQ(suite::PrintJobs()[0].title, "建账期初余额");
  EXPECT_EQ(suite::PrintJobs()[0].rows, 1);
  EXPECT_NE(f.PrintStyleFile().find("CBInitReportStyle.xml"), std::string::npos);
  f.strCommon = " where 1 = 0";
  f.ListVersionData();
  ui::Interactions().QueueAnswer(1, "没有数据！");
  Key("Preview");
  EXPECT_EQ(suite::PrintJobs().size(), 2u);
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

TEST_F(Shell, ResizeLaysOutTheGridUnderThePanel) {
  auto& f = Open();
  f.SetWidth(12000);
  f.SetHeight(8000);
  EXPECT_EQ(f.PictureTop.Width(), 12000);
  EXPECT_EQ(f.PictureTop.Top(), f.CTBCtrl1.Height() + 25);
  EXPECT_EQ(f.SuperGridVouch.Top(), f.PictureTop.Top() + 915 + 20);
  EXPECT_EQ(f.SuperGridVouch.Width(), 11880);
  EXPECT_EQ(f.SuperGridVouch.Height(), 8000 - f.CTBCtrl1.Height() - 915 - 420);
  f.SetHeight(900 + f.CTBCtrl1.Height());
  EXPECT_EQ(f.SuperGridVouch.Height(), 0);
  // (12000 - 1215) / 2 = 5392.5, rounded half to even.
  ASSERT_EQ(f.LabelTitle.Width(), 1215);
  EXPECT_EQ(f.LabelTitle.Left(), 5392);
}

}  // namespace
