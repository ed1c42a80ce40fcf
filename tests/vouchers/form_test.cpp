// The voucher line form: its load step by step and its failures, the opener, the tabs, the toolbar
// and keys, closing, the period and filter choices and the voucher-type choices, on January's
// demo company.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/taskgate.h"
#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "kinds.h"
#include "formservice/frmwait.h"
#include "host/openers.h"
#include "interfaces/helpers.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/db/diagnostics.h"
#include "portal/handle.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/gridloader.h"

namespace vouchers_test {
namespace {

using ca::frmvofin;

const std::vector<std::string> kTypes = {"记 记账凭证", "转 转账凭证", "调 调整凭证"};

class Form : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0");
  }
  void TearDown() override {
    db::SetTrace(nullptr);
    Started::TearDown();
  }

  // A pending receipt line of period 1 on cost object `object` (1: machining's production order,
  // 5: assembly's, 1001: machining's outsourcing order); `set` changes it.
  long Receipt(int object, double amount, const std::string& set = "") {
    const long id = AddLine("cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cPPid, cUsePPID, "
                            "bbuild, bdel",
                            "N'" + std::string(kReceipt) + "', 1, " + std::to_string(amount) + ", N'入库', '140401', "
                            "'500102', N'记', " + std::to_string(object) + ", " + (object > 1000 ? "1" : "0") + ", 0, 0");
    if (!set.empty()) Exec("update pl_CO_CA_SPDf set " + set + " where ID = " + std::to_string(id));
    return id;
  }
  static std::vector<std::string> Items(const ui::SuiteComboBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }
  static std::vector<std::string> Names(const std::shared_ptr<iface::CostCenterList>& list) {
    std::vector<std::string> out;
    for (const auto& d : list->Items()) out.push_back(d->Name());
    return out;
  }
  // The line ids the grid shows in its last column (the total row has none).
  static std::vector<std::string> Ids(ui::SuperGrid& g) {
    std::vector<std::string> out;
    for (int r = 1; r < g.Rows(); ++r)
      if (!g.TextMatrix(r, g.Cols() - 1).empty()) out.push_back(g.TextMatrix(r, g.Cols() - 1));
    return out;
  }
  std::string Type(long id) { return Scalar("select isnull(cZwVoucherType, 'none') from pl_CO_CA_SPDf where ID = " + std::to_string(id)); }
  // A user's choice of the item; a list that no tab shows changes only by code.
  static void Choose(frmvofin& f, ui::SuiteComboBox& list, int index) {
    if (list.ContainerTab() >= 0) f.SSTab1.SetTab(list.ContainerTab());
    if (list.Visible())
      list.SelectItem(index);
    else
      list.SetListIndex(index);
  }
  static std::vector<bool> LocksOf(frmvofin& f) {
    std::vector<bool> out;
    for (ui::SuperGrid* g : f.Grids()) out.push_back(g->EditLock());
    return out;
  }
  // Starts an edit in the fifth column from the end (an account or the summary, whichever the grid
  // has there) of a one-line grid whose check keeps it open while refuse_ is set.
  void PendingEdit(frmvofin& f, ui::SuperGrid& g) {
    refuse_ = true;
    f.SSTab1.SetTab(g.ContainerTab());
    if (g.Rows() < 2) g.SetRows(2);
    // No line stands behind the row: the editor's begin and row handlers stay out of it.
    g.OnEditBeginEnd = nullptr;
    g.OnRowChange = nullptr;
    g.OnCellDataCheck = [this](std::string&, int& result, int, int) { result = refuse_ ? 1 : 2; };
    EXPECT_EQ(g.EditCell(1, g.Cols() - 5, "x"), ui::kEditPending) << g.Name();
  }
  bool refuse_ = true;
};

// ---- the load ----------------------------------------------------------------------------------

TEST_F(Form, TheLoadFillsTheListsAndOpensOnTheReceiptTab) {
  const long line = Receipt(1, 12.5, "cZwVoucherType = NULL");
  // The form's flags when the re-opening, the expense items and the first grid are read.
  std::vector<std::string> seen;
  std::shared_ptr<frmvofin> f;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (!f) return;
    const char* step = e.original.find("coutsign=N'冲销凭证'") != std::string::npos ? "reopen"
                       : e.original.find("from ca_costcd") != std::string::npos       ? "items"
                       : e.original.find("pl_CO_OMCOReal_Cur_v.iRealCOID") != std::string::npos ? "grid"
                                                                                            : nullptr;
    if (step && (seen.empty() || seen.back().rfind(step, 0) != 0))
      seen.push_back(std::string(step) + " " + std::to_string(f->gOpen) + std::to_string(f->ShowOk) +
                     std::to_string(f->m_SyncVoucherType));
  });
  f = std::make_shared<frmvofin>();
  f->Load();
  db::SetTrace(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"reopen 000", "items 000", "grid 110"}));
  EXPECT_TRUE(f->gOpen);
  EXPECT_TRUE(f->ShowOk);
  EXPECT_TRUE(f->m_SyncVoucherType);
  EXPECT_FALSE(ca::WaitWindow().Loaded());
  // The only word of the load is on the demo's reversed voucher whose lines it re-opened.
  const auto told = Prompts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind(ca::GetText("Norv.ca.tekvar.reopen.Header", 2), 0), 0u) << told[0];

  // Tab 1 loaded, the others not; tab 2 hidden.
  EXPECT_EQ(f->SSTab1.Tab(), 1);
  EXPECT_EQ(f->m_CurTab, 1);
  for (int tab = 0; tab <= 8; ++tab) {
    EXPECT_EQ(f->m_TabLoaded[tab], tab == 1) << tab;
    EXPECT_EQ(f->SSTab1.TabVisible(tab), tab != 2) << tab;
  }
  EXPECT_EQ(f->SSTab1.TabCaption(3), "结转本期发生人工费");
  EXPECT_EQ(f->Label14.Caption(), kReceipt);
  EXPECT_EQ(Ids(f->SGD2), std::vector<std::string>{std::to_string(line)});
  // The untyped line took the tab's type.
  EXPECT_EQ(Type(line), "记");
  for (ui::SuperGrid* g : f->Grids()) {
    EXPECT_FALSE(g->EditLock()) << g->Name();
    if (g != &f->SGD2) {
      EXPECT_EQ(g->Rows(), 1) << g->Name();
    }
  }

  // The lists, filled from the cost centres, the ledger and the expense items.
  const auto& g = ca::G();
  EXPECT_EQ(f->Combo3.ListCount(), 12);
  EXPECT_EQ(f->Combo3.ListIndex(), 0);
  EXPECT_EQ(f->Combo3.Tag(), "0");
  // Each cost centre once, no blank entry: the demo has no line that stands under none.
  auto all = Names(g.gDeptsAll);
  struct List {
    ui::SuiteComboBox* list;
    std::vector<std::string> items;
    int index;
  } lists[] = {
      {&f->Combo1, all, 0},
      {&f->Combo4, all, 0},
      {&f->Combo10, Names(g.gDeptsProp1), 0},
      {&f->Combo13, all, 0},
      {&f->ComboOmCost1, all, 0},
      {&f->KITOComboBox4, all, 0},
      {&f->Combo5, {}, -1},
      {&f->JZRGCombox1, {}, -1},
      {&f->KITOComboBox8, {"", "产品出库价差", "产品入库价差"}, 0},
      {&f->KITOComboBox7, {"", "产品出库量差", "产品入库量差"}, 0},
      {&f->KITOComboBox2, {"", "本期发生", "产品出库差异", "产品入库差异"}, 0},
      {&f->KITOComboBox5, {"", "本期发生", "产品出库差异", "产品入库差异"}, 0},
      {&f->ComboOmCost3, {"", "本期发生", "产品出库差异", "产品入库差异"}, 0},
      {&f->KITOComboBox10, {"变动制造费用", "固定制造费用"}, 0},
      {&f->Combo2, kTypes, 0},
      {&f->Combo6, kTypes, 0},
      {&f->Combo9, kTypes, 0},
      {&f->Combo14, kTypes, 0},
      {&f->KITOComboBox3, kTypes, 0},
      {&f->KITOComboBox6, kTypes, 0},
      {&f->JZCHCombo2, kTypes, -1},
      {&f->ComboOmCost2, kTypes, -1},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.list->Name());
    EXPECT_EQ(Items(*l.list), l.items);
    EXPECT_EQ(l.list->ListIndex(), l.index);
  }
  EXPECT_FALSE(f->Combo1.List(0).empty());
  EXPECT_EQ(f->KITOComboBox2.Tag(), "0");
  EXPECT_EQ(f->Combo11.ListCount(), f->Combo12.ListCount());
  EXPECT_EQ(std::to_string(f->Combo11.ListCount()), Scalar("select count(*) from (select distinct camoid, camoname from ca_costcd) x"));

  // The toolbar mirrored on the portal's, its buttons tagged for the portal.
  EXPECT_EQ(f->Toolbar1.ButtonCount(), 18);
  EXPECT_EQ(f->KITOToolbar1.BoundToolbar(), &f->Toolbar1);
  EXPECT_EQ(f->KITOToolbar1.DisplayStyle(), 2);
  EXPECT_TRUE(f->KITOToolbar1.Business());
  EXPECT_EQ(f->ImageList1.Count(), 6);
  EXPECT_EQ(f->Toolbar1.Buttons("Exit").Image(), "1");
  EXPECT_EQ(f->Toolbar1.Buttons("Add").Tag(), "");
  for (const char* key : {"Print", "Preview", "ToFile", "Exit", "Help", "batchModify"})
    EXPECT_NE(f->Toolbar1.Buttons(key).Tag(), "") << key;
  EXPECT_EQ(f->HelpContextID(), 334501);
  EXPECT_EQ(f->Width(), 7632);
  f->Unload();
}

TEST_F(Form, TheFirstTabAndTheLocksFollowTheOptionAndTheCostingPeriod) {
  struct Case {
    int16_t method;
    int curPeriod;
    int tab;
    bool locked;
  } cases[] = {{0, 1, 1, false}, {1, 1, 0, false}, {0, 2, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + "/" + std::to_string(c.curPeriod));
    ca::G().gICYFTMethod = c.method;
    ca::G().gCurPeriod = c.curPeriod;
    auto f = Open();
    EXPECT_EQ(f->SSTab1.Tab(), c.tab);
    EXPECT_TRUE(f->m_TabLoaded[c.tab]);
    EXPECT_FALSE(f->m_TabLoaded[1 - c.tab]);
    EXPECT_EQ(LocksOf(*f), std::vector<bool>(8, c.locked));
    // Another period locks every grid; the login period again opens them unless the login lies
    // before the costing period.
    f->Combo3.SelectItem(1);
    EXPECT_EQ(LocksOf(*f), std::vector<bool>(8, true));
    f->Combo3.SelectItem(0);
    EXPECT_EQ(LocksOf(*f), std::vector<bool>(8, c.locked));
    f->Unload();
  }
}

TEST_F(Form, WithoutVoucherTypesTheFormSaysSoAndDoesNotOpen) {
  Exec("delete from dSign");
  auto f = Open(false);
  auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, ca::GetText("Norv.ca.tekvar.frmvofin.01897"));
  EXPECT_EQ(boxes[0].target, ca::GetText("Norv.ca.tekvar.frmbackground.00705"));
  EXPECT_EQ(boxes[0].flags, ca::vbInformation);
  EXPECT_FALSE(f->gOpen);
  EXPECT_FALSE(f->ShowOk);
  EXPECT_FALSE(ca::WaitWindow().Loaded());
  for (int tab = 0; tab <= 8; ++tab) EXPECT_FALSE(f->m_TabLoaded[tab]);
  // The reversed voucher's lines were re-opened before.
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'CA2026010001'"), "0");
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where bbuild = 0 and iamo in (800, 1200)"), "2");
}

// The form re-opens the lines of a posted reversal whose flag is Null; one of flag 2 (or a
// deleted one, flag 1) leaves them built, unlike the voucher query and the month-end wizard.
TEST_F(Form, OnlyAReversalOfFlagNullReopensItsLines) {
  struct Case {
    const char* flag;
    const char* built;  // the reversed voucher's lines still built after the load
  } cases[] = {{"NULL", "0"}, {"2", "2"}, {"1", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    TearDown();
    SetUp();
    Exec(std::string("update GL_accvouch set iflag = ") + c.flag + " where coutsign = N'冲销凭证'");
    auto f = Open();
    EXPECT_TRUE(f->gOpen);
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'CA2026010001' and bbuild = 1"), c.built);
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf"), "2");
    f->Unload();
  }
}

TEST_F(Form, ARefusedClearLockSkipsTheReopeningAndTheLoadGoesOn) {
  ca::handle other;
  other.gAuth = "0";
  other.guser = "other";
  other.gsource = "clear";
  ASSERT_TRUE(other.funtask());
  auto f = Open();
  EXPECT_TRUE(f->gOpen);
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'CA2026010001' and bbuild = 1"), "2");
  other.funendtask();
  f->Unload();
}

TEST_F(Form, AFailureBeforeTheFormCanShowLeavesItClosedAfterItTheFormOpens) {
  const std::string title = ca::GetText("Norv.ca.tekvar.frmbackground.00705");
  // The expense items fail and the user gives up: the re-opening stays done, the form closed.
  db::AddFault(db::Fault("ca_costcd", 1, db::kErrProvider, "no items"));
  ui::Interactions().QueueAnswer(ca::vbOK);
  auto f = Open(false);
  auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].prompt.find("no items"), std::string::npos);
  EXPECT_EQ(boxes[0].target, title);
  EXPECT_FALSE(f->gOpen);
  EXPECT_FALSE(ca::WaitWindow().Loaded());
  EXPECT_EQ(f->MousePointer(), 0);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'CA2026010001'"), "0");
  f->Unload();

  // The first grid's load fails: the form is open, its grid empty.
  Receipt(1, 3);
  db::AddFault(db::Fault("pl_CO_OMCOReal_Cur_v", 1, db::kErrProvider, "no view"));
  ui::Interactions().QueueAnswer(ca::vbOK);
  f = Open(false);
  EXPECT_TRUE(f->gOpen);
  EXPECT_TRUE(f->ShowOk);
  EXPECT_EQ(f->SGD2.Rows(), 1);
  f->Unload();
}

TEST_F(Form, AReopeningGivenUpIsRolledBackAndReleasesItsLock) {
  db::AddFault(db::Fault("delete\\s+from\\s+\"?pl_CO_CA_SPDf\"?\\s+where", 1, db::kErrProvider, "disk full"));
  ui::Interactions().QueueAnswer(ca::vbOK);
  auto f = Open(false);
  EXPECT_FALSE(f->gOpen);
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'CA2026010001' and bbuild = 1"), "2");
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf"), "2");
  EXPECT_EQ(Scalar("select count(*) from CA_control where csource = 'clear'"), "0");
  EXPECT_FALSE(ca::WaitWindow().Loaded());
}

TEST_F(Form, OpenedForABuiltVoucherTheOpenerShowsItsTab) {
  const long id = AddLine("cType, iPeriod, cSBVCode, iSBVSubSN, iamo, cZwVoucherType, bbuild, bdel, copernum, cAmoID",
                          "N'结转销售成本差异', 1, 'SB-1', 1, 50, N'转', 1, 0, N'CA-V9', '0101'");
  ca::ShowVoFin("CA-V9");
  frmvofin* f = nullptr;
  for (ui::Form* form : ui::LoadedForms())
    if (form->Name() == "frmvofin") f = dynamic_cast<frmvofin*>(form);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->SSTab1.Tab(), 6);
  EXPECT_EQ(f->cAmoID, "0101");
  EXPECT_EQ(f->copernum, "CA-V9");
  EXPECT_EQ(Ids(f->SGD7), std::vector<std::string>{std::to_string(id)});
  EXPECT_EQ(Locks(), std::vector<std::string>{"CA0601"});
  f->Unload();
  EXPECT_TRUE(Locks().empty());
}

// ---- tabs, toolbar, keys and closing ----------------------------------------------------------

TEST_F(Form, ATabWhoseEditCannotEndIsKeptThenTheNextClickSwitches) {
  Receipt(1, 3);
  auto f = Open();
  PendingEdit(*f, f->SGD2);
  f->SSTab1.ClickTab(6);
  EXPECT_EQ(f->SSTab1.Tab(), 1);
  EXPECT_EQ(f->m_CurTab, 1);
  EXPECT_FALSE(f->m_TabLoaded[6]);
  EXPECT_TRUE(f->SGD2.Editing());
  refuse_ = false;
  f->SSTab1.ClickTab(6);
  EXPECT_EQ(f->SSTab1.Tab(), 6);
  EXPECT_TRUE(f->m_TabLoaded[6]);
  EXPECT_TRUE(f->SGD7.Visible());
  EXPECT_FALSE(f->SGD2.Visible());
  // Back on tab 1 the grid is not read again.
  Receipt(1, 4);
  f->SSTab1.ClickTab(1);
  EXPECT_EQ(Ids(f->SGD2).size(), 1u);
  f->Unload();
}

TEST_F(Form, AnUnloadIsRefusedWhileAnyGridEditsAndKeepsTheLockAndThePortal) {
  ASSERT_TRUE(ca::ApplyTask("CA0601"));
  auto f = Open();
  for (ui::SuperGrid* g : f->Grids()) {
    SCOPED_TRACE(g->Name());
    PendingEdit(*f, *g);
    EXPECT_FALSE(f->Unload());
    EXPECT_FALSE(f->gExit);
    EXPECT_TRUE(f->KITOToolbar1.Business());
    EXPECT_EQ(Locks(), std::vector<std::string>{"CA0601"});
    EXPECT_EQ(Scalar("select count(*) from PrintEx where cTableCode = '64'"), "0");
    // ExitForm answers 0 and 0 whatever the unload decided.
    std::vector<com::Variant> args{com::Variant(int16_t{5}), com::Variant(int16_t{5})};
    f->Invoke("ExitForm", com::CallKind::Method, args);
    EXPECT_EQ(args[0].ToLong(), 0);
    EXPECT_EQ(args[1].ToLong(), 0);
    EXPECT_TRUE(f->Loaded());
    refuse_ = false;
    EXPECT_EQ(g->EndEdit(), ui::kEditEnded);
  }
  EXPECT_TRUE(f->Unload());
  EXPECT_TRUE(f->gExit);
  EXPECT_FALSE(f->KITOToolbar1.Business());
  EXPECT_TRUE(Locks().empty());
  EXPECT_EQ(Scalar("select cTableName from PrintEx where cSystemName = 'CA' and cTableCode = '64'"), "cavofin");
}

// The page set-up asks only when the user chooses it; a close reads the control's settings without
// asking and stores them, so the choice survives every close and opening, a custom size included.
// A form that failed to open has no settings of the user's and overwrites nothing.
TEST_F(Form, ThePageSetUpChosenIsTheOneStoredAtCloseAndAFailedOpenKeepsIt) {
  const std::string row = "select cPaperType + ';' + convert(varchar(1), bOrientation) from PrintEx where cSystemName = 'CA' and cTableCode = '64'";
  auto choose = [](long paper, long orientation, long width = -1, long height = -1) {
    auto d = com::NewDictionary();
    d->Add(com::Variant("paper"), com::Variant(paper));
    d->Add(com::Variant("orientation"), com::Variant(orientation));
    if (width >= 0) d->Add(com::Variant("width"), com::Variant(width));
    if (height >= 0) d->Add(com::Variant("height"), com::Variant(height));
    ui::Interactions().Queue(ui::Scripted{"pagesetup", "", com::Variant(std::static_pointer_cast<com::Object>(d)), {}});
  };
  auto f = Open();
  choose(8, 1);
  f->SetupPrint();
  ASSERT_TRUE(f->Unload());
  EXPECT_EQ(Scalar(row), "8|0|200|200|200|200|;1");
  // Opened again, the control takes the stored settings and the close stores them unchanged.
  f = Open();
  EXPECT_EQ(f->RTPrn().PaperSize, 8);
  EXPECT_EQ(f->RTPrn().Orientation, 1);
  ASSERT_TRUE(f->Unload());
  EXPECT_EQ(Scalar(row), "8|0|200|200|200|200|;1");
  choose(256, 0, 2100, 1400);
  f = Open();
  f->SetupPrint();
  ASSERT_TRUE(f->Unload());
  EXPECT_EQ(Scalar(row), "256|0|200|200|200|200|2100|1400|;0");
  f = Open();
  ASSERT_TRUE(f->Unload());
  EXPECT_EQ(Scalar(row), "256|0|200|200|200|200|2100|1400|;0");
  for (const auto& r : ui::Interactions().Unscripted()) EXPECT_NE(r.kind, "pagesetup");
  // Without voucher types the form does not open; its unload leaves the row alone.
  Exec("delete from dSign");
  f = Open(false);
  EXPECT_FALSE(f->gOpen);
  f->Unload();
  EXPECT_EQ(Scalar(row), "256|0|200|200|200|200|2100|1400|;0");
}

TEST_F(Form, KeysPrintOnCtrlPAndAskForHelpOnF1Only) {
  auto f = Open();
  std::vector<int> clicks;
  f->Toolbar1.OnButtonClick = [&](ui::ToolbarButton& b) { clicks.push_back(b.Index()); };
  struct Case {
    int key, shift;
    std::vector<int> clicks;
    std::vector<std::string> sent;
  } cases[] = {{80, 2, {1}, {}}, {80, 3, {}, {}}, {80, 4, {}, {}}, {80, 0, {}, {}},
               {112, 0, {}, {"{F1}"}}, {112, 1, {}, {}}, {112, 2, {}, {}}, {113, 0, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.shift));
    clicks.clear();
    ui::Interactions().Reset();
    f->PressKey(c.key, c.shift);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(ui::Interactions().SentKeys(), c.sent);
  }
  // A disabled print button is not pressed by the key.
  clicks.clear();
  f->Toolbar1.Buttons("Print").SetEnabled(false);
  f->PressKey(80, 2);
  EXPECT_TRUE(clicks.empty());
  f->Unload();
}

TEST_F(Form, TheToolbarActsByIndexAndThePortalToolbarsByKey) {
  Receipt(1, 3);
  auto f = Open();
  std::vector<std::string> menus;
  f->Toolbar1.OnButtonMenuClick = [&](ui::ToolbarButton& b, ui::ButtonMenu& m) { menus.push_back(b.Key() + "/" + m.Key); };
  // Separators and the drop-down do nothing; refresh reloads the current tab only.
  Receipt(1, 4);
  for (int index : {4, 5, 7}) f->Toolbar1_ButtonClick(f->Toolbar1.Buttons(index));
  EXPECT_EQ(Ids(f->SGD2).size(), 1u);
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons(6));
  EXPECT_EQ(Ids(f->SGD2).size(), 2u);
  Receipt(1, 5);
  f->KITOToolbar1.SendKey(0, "Add");
  EXPECT_EQ(Ids(f->SGD2).size(), 3u);
  Receipt(1, 6);
  f->CTBCtrl1.SendKey(0, "add");
  EXPECT_EQ(Ids(f->SGD2).size(), 4u);
  EXPECT_FALSE(f->m_TabLoaded[6]);
  f->KITOToolbar1.SendKey(1, "batchModify", "batchMoType");
  f->CTBCtrl1.SendKey(1, "batchModify", "batchMoComment");
  EXPECT_EQ(menus, (std::vector<std::string>{"batchModify/batchMoType", "batchModify/batchMoComment"}));
  // Help asks the toolkit for the form's topic; exit closes.
  ui::Interactions().Reset();
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons(8));
  EXPECT_EQ(ui::Interactions().SentKeys(), std::vector<std::string>{"{F1}"});
  f->KITOToolbar1.SendKey(0, "Exit");
  EXPECT_FALSE(f->Loaded());
}

TEST_F(Form, TheLayoutPlacesTheTabsAndGridsOnlyOnceTheFormCanShow) {
  auto f = Open(false);
  f->gOpen = false;
  f->SSTab1.SetLeft(7);
  f->SetWidth(9000);
  EXPECT_EQ(f->Picture1.Width(), 9000);
  EXPECT_EQ(f->CTBCtrl1.Width(), f->ScaleWidth());
  EXPECT_EQ(f->SSTab1.Left(), 7);
  f->gOpen = true;
  f->SetHeight(6000);
  EXPECT_EQ(f->SSTab1.Left(), 60);
  EXPECT_EQ(f->SSTab1.Top(), f->Toolbar1.Height() + f->Picture1.Height());
  EXPECT_EQ(f->SSTab1.Width(), f->ScaleWidth() - 120);
  EXPECT_EQ(f->SSTab1.Height(), f->ScaleHeight() - f->SSTab1.Top() - 30);
  for (ui::SuperGrid* g : f->Grids()) {
    EXPECT_EQ(g->Top(), 960) << g->Name();
    EXPECT_EQ(g->Width(), f->SSTab1.Width() - 120) << g->Name();
    EXPECT_EQ(g->Height(), f->SSTab1.Height() - 1020) << g->Name();
  }
  // The second toolbar mirrors the form's once asked to, hidden either way.
  f->SetTBStyle();
  EXPECT_EQ(f->CTBCtrl1.BoundToolbar(), &f->Toolbar1);
  EXPECT_FALSE(f->CTBCtrl1.Visible());
  EXPECT_FALSE(f->Toolbar1.Visible());
  f->Unload();
}

// ---- the choices -------------------------------------------------------------------------------

TEST_F(Form, AFilterChoiceReloadsItsKindOnceAndARefusedEditKeepsTheChoice) {
  auto f = Open();
  for (ui::SuiteComboBox* list : {&f->Combo1, &f->KITOComboBox8, &f->Combo4, &f->KITOComboBox7, &f->Combo10,
                                  &f->KITOComboBox2, &f->Combo13, &f->KITOComboBox5, &f->KITOComboBox10,
                                  &f->ComboOmCost1, &f->KITOComboBox4}) {
    SCOPED_TRACE(list->Name());
    if (list->ListCount() < 2) list->AddItem("x");
    f->Picture1.SetBackColor(0);  // the closing step of a load gives it back its colour
    Choose(*f, *list, 1);
    EXPECT_EQ(list->Tag(), "1");
    EXPECT_EQ(f->Picture1.BackColor(), ui::kColorButtonFace);
    f->Picture1.SetBackColor(0);
    Choose(*f, *list, 1);
    EXPECT_EQ(f->Picture1.BackColor(), 0);
  }
  // The sub-kind of overheads chooses the next cost centre of the labour list.
  if (f->Combo10.ListCount() > 1) {
    Choose(*f, f->KITOComboBox10, 0);
    EXPECT_EQ(f->Combo10.ListIndex(), 1);
  }
  // A grid that keeps its edit keeps the list's choice too, also for the lists that did not end
  // the edit before.
  for (auto [list, grid] : {std::pair{&f->Combo4, &f->SGD2}, std::pair{&f->Combo10, &f->SGD4},
                            std::pair{&f->KITOComboBox4, &f->SGD8}}) {
    SCOPED_TRACE(list->Name());
    PendingEdit(*f, *grid);
    const int before = list->ListIndex();
    Choose(*f, *list, 0);
    EXPECT_EQ(list->ListIndex(), before);
    EXPECT_TRUE(grid->Editing());
    refuse_ = false;
    Choose(*f, *list, 0);
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_FALSE(grid->Editing());
  }
  f->Unload();
}

TEST_F(Form, APeriodGivenUpPutsTheListAndTheLocksBack) {
  Receipt(1, 3);
  auto f = Open();
  // Period 2's first receipt load fails; the list and the locks are period 1's again.
  db::AddFault(db::Fault("pl_CO_OMCOReal_Cur_v", 1, db::kErrProvider, "no view"));
  ui::Interactions().QueueAnswer(ca::vbOK);
  f->Combo3.SelectItem(1);
  EXPECT_EQ(f->Combo3.ListIndex(), 0);
  EXPECT_EQ(f->Combo3.Tag(), "0");
  EXPECT_EQ(LocksOf(*f), std::vector<bool>(8, false));
  // A grid editing keeps the period.
  PendingEdit(*f, f->SGD5);
  f->Combo3.SelectItem(2);
  EXPECT_EQ(f->Combo3.ListIndex(), 0);
  EXPECT_TRUE(f->SGD5.Editing());
  refuse_ = false;
  f->Unload();
}

TEST_F(Form, AVoucherTypeChoiceWritesTheKindsFreePendingLinesOfThePeriod) {
  auto f = Open();
  Prompts();  // the load's word on the reversed voucher it re-opened
  struct Case {
    ui::SuiteComboBox* list;
    const char* kind;
  } cases[] = {{&f->Combo6, kReceipt}, {&f->Combo9, "结转本期发生人工费用"}, {&f->Combo14, "结转本期发生制造费用"},
               {&f->KITOComboBox3, "结转销售成本差异"}, {&f->KITOComboBox6, "结转在产更新差异"},
               {&f->JZCHCombo2, "结转存货更新差异"}, {&f->Combo2, "结转产品出库差异"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list->Name());
    auto line = [&](const std::string& set, int object = 1) {
      const long id = AddLine("cType, iPeriod, iamo, cZwVoucherType, cPPid, bbuild, bdel",
                              "N'" + std::string(c.kind) + "', 1, 1, N'调', " + std::to_string(object) + ", 0, 0");
      if (!set.empty()) Exec("update pl_CO_CA_SPDf set " + set + " where ID = " + std::to_string(id));
      return id;
    };
    const long free = line(""), held = line("cuser = 'lee'"), blankHolder = line("cuser = ' '"),
               aside = line("bdel = 1"), built = line("bbuild = 1, copernum = 'V1'"), numbered = line("copernum = 'V2'"),
               later = line("iPeriod = 2"), assembly = line("", 5);
    const long other = AddLine("cType, iPeriod, iamo, cZwVoucherType, bbuild, bdel",
                               std::string("N'") + (c.list == &f->Combo6 ? "结转销售成本差异" : kReceipt) + "', 1, 1, N'调', 0, 0");
    Choose(*f, *c.list, 1);
    EXPECT_EQ(c.list->Tag(), "1");
    // The list shows the new type: the user is told which lines keep theirs, and why.
    EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmvofin.TypeHeldBy", 2L,
                                                              ca::ShownName(ca::kKindNames, c.kind), "lee")});
    EXPECT_EQ(Type(free), "转");
    EXPECT_EQ(Type(blankHolder), "转");
    for (long id : {held, aside, built, numbered, later, other}) EXPECT_EQ(Type(id), "调") << id;
    // The first tab writes only its cost centre's production orders.
    EXPECT_EQ(Type(assembly), c.list == &f->Combo2 ? "调" : "转");
    // The same choice again writes nothing.
    Exec("update pl_CO_CA_SPDf set cZwVoucherType = N'调' where ID = " + std::to_string(free));
    Choose(*f, *c.list, 1);
    EXPECT_EQ(Type(free), "调");
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0 or copernum = 'V1'");
  }
  // The outsourcing fee's list has no handler; a cost centre holding a quote is no statement.
  const long fee = AddLine("cType, iPeriod, iamo, cZwVoucherType, bbuild, bdel", "N'结转本期发生加工费', 1, 1, N'调', 0, 0");
  Choose(*f, f->ComboOmCost2, 1);
  EXPECT_EQ(Type(fee), "调");
  f->Combo1.AddItem("O'Brien");
  Choose(*f, f->Combo1, f->Combo1.ListCount() - 1);
  Choose(*f, f->Combo2, 2);
  EXPECT_EQ(f->Combo2.Tag(), "2");
  EXPECT_TRUE(Prompts().empty());
  f->Unload();
}

// A period the form shows read-only is never written: not by a tab's load (the types it would give
// lines without one, the type its list forces on the kind's lines) nor by a choice of voucher type,
// which is refused. Read-only: the login period closed, or another period shown.
TEST_F(Form, AReadOnlyPeriodIsNeverWrittenByALoadOrAVoucherTypeChoice) {
  struct Case {
    int curPeriod;    // the current costing period (the login period is 1)
    int periodShown;  // the period chosen in the form
  } cases[] = {{2, 1}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.curPeriod) + "/" + std::to_string(c.periodShown));
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0");
    ca::G().gCurPeriod = c.curPeriod;
    const std::string period = "iPeriod = " + std::to_string(c.periodShown);
    const long receipt = Receipt(1, 3, period + ", cZwVoucherType = N'转'");
    const long untyped = Receipt(1, 2, period + ", cZwVoucherType = NULL");
    const long labour = AddLine("cType, iPeriod, iamo, cZwVoucherType, cPPid, bbuild, bdel",
                                "N'结转本期发生人工费用', " + std::to_string(c.periodShown) + ", 4, N'转', 1, 0, 0");
    auto f = Open();
    ASSERT_TRUE(f->gOpen);
    if (c.periodShown != 1) f->Combo3.SelectItem(c.periodShown - 1);
    f->SSTab1.SetTab(3);
    EXPECT_EQ(LocksOf(*f), std::vector<bool>(8, true));
    EXPECT_EQ(Type(receipt), "转");
    EXPECT_EQ(Type(untyped), "none");
    EXPECT_EQ(Type(labour), "转");
    Prompts();
    // The user's own choice: refused, the list back on what it showed.
    const int shown = f->Combo9.ListIndex();
    ui::Interactions().QueueAnswer(ca::vbOK);
    Choose(*f, f->Combo9, (shown + 1) % 3);
    EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmvofin.TypeReadOnly",
                                                              com::Variant(c.periodShown))});
    EXPECT_EQ(f->Combo9.ListIndex(), shown);
    EXPECT_EQ(Type(labour), "转");
    f->Unload();
  }
}

TEST_F(Form, AFailedVoucherTypeChoiceBringsThePreviousChoiceBack) {
  const long line = Receipt(1, 3);
  auto f = Open();
  Prompts();  // the load's word on the reversed voucher it re-opened
  // An item without a blank has no code: the user is told, the choice goes back.
  f->Combo6.AddItem("X");
  ui::Interactions().QueueAnswer(ca::vbOK);
  f->Combo6.SelectItem(3);
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(f->Combo6.ListIndex(), 0);
  EXPECT_EQ(f->Combo6.Tag(), "0");
  EXPECT_EQ(Type(line), "记");
  // The forced run after a load fails: the choice shown stays, and the next choice writes.
  f->Combo6.SelectItem(1);
  EXPECT_EQ(Type(line), "转");
  db::AddFault(db::Fault("copernum\"?\\s+is\\s+null", 1, db::kErrProvider, "busy"));
  ui::Interactions().QueueAnswer(ca::vbOK);
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons(6));
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(f->Combo6.ListIndex(), 1);
  EXPECT_EQ(f->Combo6.Tag(), "-1");
  Exec("update pl_CO_CA_SPDf set cZwVoucherType = N'调' where ID = " + std::to_string(line));
  f->Combo6.SelectItem(1);
  EXPECT_EQ(Type(line), "转");
  EXPECT_EQ(f->Combo6.Tag(), "1");
  f->Unload();
}

// ---- the product receipt lines -----------------------------------------------------------------

TEST_F(Form, TheReceiptTabShowsTheThreeSourcesOfItsCostCentre) {
  const long own = Receipt(1, 10), outsourced = Receipt(1001, 20), assembly = Receipt(5, 40);
  // A line without an order stands under its own cost centre.
  const std::string dept = ca::G().gDeptsAll->Items().front()->Id();
  const long orderless = Receipt(1, 30, "cPPid = NULL, cInvCode = 'S001', cDeptID = N'" + dept + "'");
  const long orderlessOther = Receipt(1, 50, "cPPid = NULL, cDeptID = 'zz'");
  const long outsourcedWithoutOrder = Receipt(1, 60, "cPPid = NULL, cUsePPID = 1, cDeptID = N'" + dept + "'");
  const long held = Receipt(1, 70, "cuser = 'lee'");
  (void)assembly, (void)orderlessOther, (void)outsourcedWithoutOrder;
  auto f = Open();
  auto ids = Ids(f->SGD2);
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> want = {std::to_string(own), std::to_string(outsourced), std::to_string(orderless),
                                   std::to_string(held)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ids, want);
  // Ordered by cost object: the line without an order first; the total of the amounts last.
  EXPECT_EQ(f->SGD2.TextMatrix(1, f->SGD2.Cols() - 1), std::to_string(orderless));
  const int total = f->SGD2.Rows() - 1;
  EXPECT_EQ(f->SGD2.TextMatrix(total, 1), ca::GetText("Norv.ca.tekvar.frmdefration.00642"));
  EXPECT_EQ(f->SGD2.TextMatrix(total, 8), "130.00");
  for (int r = 1; r < total; ++r) {
    EXPECT_EQ(f->SGD2.CellBackColorAt(r, 7), 0xE8E8E8);
    EXPECT_EQ(f->SGD2.CellBackColorAt(r, 14), 0xE8E8E8);
    const bool isHeld = f->SGD2.TextMatrix(r, f->SGD2.Cols() - 1) == std::to_string(held);
    EXPECT_EQ(f->SGD2.CellBackColorAt(r, 9) == 0xE8E8E8, isHeld) << r;
  }
  EXPECT_EQ(f->SGD2.CellBackColorAt(total, 0), 0xC7F3F7);
  f->Unload();
}

TEST_F(Form, TheReceiptTabTypesItsLinesThroughTheProcessList) {
  // A line without a type of a listed process gets the chosen type from the fix-up; with every
  // line typed the list shows the first line's type.
  const std::string process = Scalar("select min(cprocedureid) from ca_predf");
  ASSERT_FALSE(process.empty());
  const long line = Receipt(1, 5, "cZwVoucherType = NULL, cprocedureid = N'" + process + "'");
  std::vector<std::string> updates;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.find("CA_PreDF") != std::string::npos) updates.push_back(e.original);
  });
  auto f = Open();
  db::SetTrace(nullptr);
  EXPECT_FALSE(updates.empty());
  EXPECT_EQ(Type(line), "记");
  // Every line typed: the list shows the first line's type, and nothing is written.
  Exec("update pl_CO_CA_SPDf set cZwVoucherType = N'调' where ID = " + std::to_string(line));
  f->Combo6.OnSelChange = nullptr;
  f->GRIDshow(2);
  EXPECT_EQ(Ids(f->SGD2), std::vector<std::string>{std::to_string(line)});
  EXPECT_EQ(f->Combo6.ListIndex(), 2);
  EXPECT_EQ(Type(line), "调");
  f->Unload();
}

}  // namespace
}  // namespace vouchers_test
