#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "interfaces/services.h"
#include "platform/suite/output.h"
#include "platform/suite/suite.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "stdcost/versions/frmmutirpt.h"
#include "stdcost/versions/frmrptfilter.h"

namespace {

using stdcost_test::StdCostDb;

// Part ids of the demo company: M001-M004 1-4, P001-P008 5-12, S001-S005 13-17, F001-F003 18-20.
class StructuredQueryTest : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    saved = iface::Services();
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = "demo";
    o.date = com::DateSerial(2026, 1, 31).ToDate();
    o.outputDir = dir_ / "output";
    o.withPortal = false;
    wired = suite::Wire(o);
    suite::RegisterStandIns();
    ca::G().gTextService = texts;
    ca::G().gLogin = login;
  }
  void TearDown() override {
    form.reset();
    iface::InstallServices(saved);
    StdCostDb::TearDown();
  }

  ca::FrmMutiRpt& Open(const std::string& partId, const std::string& version, const std::string& code,
                       const std::string& name) {
    form = std::make_shared<ca::FrmMutiRpt>();
    form->m_PartId = partId;
    form->m_CoVersion = version;
    form->m_InvCode = code;
    form->m_InvName = name;
    form->Show();
    return *form;
  }

  std::vector<std::string> ChildTexts(const std::string& key) {
    std::vector<std::string> out;
    for (ui::Node* n : form->TreeViewInv.GetNodes().Item(key).ChildNodes()) out.push_back(n->Text());
    return out;
  }

  iface::SuiteServices saved;
  suite::StandIns wired;
  std::shared_ptr<ca::FrmMutiRpt> form;
};

TEST(StructuredQueryKeys, PartIdIsReadFromEveryKeyForm) {
  struct Case {
    const char* key;
    const char* partId;       // the tree's reading
    const char* clickPartId;  // the click's reading
  };
  const Case cases[] = {
      {"r18", "18", "18"},
      {"r17", "17", "17"},
      {"r17 [3]", "17", "17"},                         // a repeated first-level component
      {"r15 [F001]减速机\\[S005]齿轮", "15", "15"},  // a deeper component: its parent's path follows
      {"r15 [F001]减速机\\[S005]齿轮[4]", "15", "15"},
      {"r123456789012345678901234", "12345678901234567890", "12345678901234567890"},
      {"r", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ca::PartIdOfKey(c.key), c.partId) << c.key;
    EXPECT_EQ(ca::PartIdOfClickedKey(c.key), c.clickPartId) << c.key;
  }
  // The parent's reading takes up to thirty characters.
  EXPECT_EQ(ca::PartIdOfKey("r123456789012345678901234", 30), "123456789012345678901234");
}

// The opener and the portal reach the window's public values and ExitForm by name, without
// regard to case; ExitForm writes its by-reference arguments back.
TEST_F(StructuredQueryTest, PublicValuesAndExitFormByName) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  std::vector<com::Variant> value{com::Variant("19")};
  f.Invoke("m_partid", com::CallKind::PropertyLet, value);
  EXPECT_EQ(f.m_PartId, "19");
  std::vector<com::Variant> none;
  EXPECT_EQ(f.Invoke("M_PARTID", com::CallKind::PropertyGet, none).ToString(), "19");
  std::vector<com::Variant> exitArgs{com::Variant(int16_t{1}), com::Variant(int16_t{3})};
  f.Invoke("ExitForm", com::CallKind::Method, exitArgs);
  EXPECT_EQ(exitArgs[0].ToInteger(), 0);
  EXPECT_EQ(exitArgs[1].ToInteger(), 0);
}

TEST_F(StructuredQueryTest, TreeShowsTheProductAndLoadsALevelOnEachExpansion) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  auto& nodes = f.TreeViewInv.GetNodes();
  ASSERT_GT(nodes.Count(), 0);
  EXPECT_EQ(nodes.Item(1).Key(), "r18");
  EXPECT_EQ(nodes.Item(1).Text(), "[F001]减速机");
  EXPECT_TRUE(nodes.Item(1).Expanded());
  ASSERT_EQ(nodes.Item(1).Children(), 13);
  // The made ones carry a placeholder, the bought ones none.
  for (ui::Node* n : nodes.Item(1).ChildNodes()) {
    const bool made = n->Text().rfind("[S", 0) == 0;
    EXPECT_EQ(n->Children(), made ? 1 : 0) << n->Text();
    if (made) {
      EXPECT_EQ(n->Child()->Text(), "Tmp");
    }
  }
  f.TreeViewInv.ExpandNode("r17");
  EXPECT_EQ(ChildTexts("r17"), (std::vector<std::string>{"[M002]" + Scalar("select cInvName from inventory where cInvCode='M002'").ToString(),
                                                         "[M004]" + Scalar("select cInvName from inventory where cInvCode='M004'").ToString()}));
  // Every expansion reads the level again.
  Exec("delete from pl_CO_bom_opcomponent where ComponentId=4 and COVersion='202601001'");
  f.TreeViewInv.CollapseNode("r17");
  f.TreeViewInv.ExpandNode("r17");
  EXPECT_EQ(f.TreeViewInv.GetNodes().Item("r17").Children(), 1);
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(StructuredQueryTest, RepeatedComponentsGetTheirOwnKeys) {
  // S005 twice in F001's bill and M002 twice in S005's: the build goes on and every key still
  // names its part.
  Exec("insert into pl_CO_bom_opcomponent (bomid, COVersion, ComponentId, BaseQty, fInvStdCost) "
       "select bomid, COVersion, ComponentId, BaseQty, fInvStdCost from pl_CO_bom_opcomponent "
       "where COVersion='202601001' and ComponentId in (17, 2) and bomid in (1, 8)");
  auto& f = Open("18", "202601001", "F001", "减速机");
  auto& root = f.TreeViewInv.GetNodes().Item(1);
  ASSERT_EQ(root.Children(), 14);
  int s005 = 0;
  for (ui::Node* n : root.ChildNodes()) {
    if (ca::PartIdOfKey(n->Key()) != "17") continue;
    ++s005;
    f.TreeViewInv.ExpandNode(n->Key());
    ASSERT_EQ(n->Children(), 3) << n->Key();
    for (ui::Node* c : n->ChildNodes()) {
      EXPECT_TRUE(ca::PartIdOfKey(c->Key()) == "2" || ca::PartIdOfKey(c->Key()) == "4") << c->Key();
      EXPECT_EQ(ca::PartIdOfClickedKey(c->Key()), ca::PartIdOfKey(c->Key())) << c->Key();
    }
  }
  EXPECT_EQ(s005, 2);
  EXPECT_TRUE(texts->boxes.empty()) << texts->boxes.front().prompt;
}

TEST_F(StructuredQueryTest, ClickShowsTheNodesHeadAndBody) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  // On load: F001's own bill.
  EXPECT_NE(f.ctlVoucher1.headXml.find("cInvCode=\"F001\""), std::string::npos) << f.ctlVoucher1.headXml;
  EXPECT_NE(f.ctlVoucher1.bodyXml.find("cInvCode=\"S005\""), std::string::npos);

  f.TreeViewInv.ClickNode("r17");
  EXPECT_NE(f.ctlVoucher1.headXml.find("fInvStdCost=\"30.4\""), std::string::npos) << f.ctlVoucher1.headXml;
  EXPECT_NE(f.ctlVoucher1.bodyXml.find("cInvCode=\"M002\""), std::string::npos);
  EXPECT_NE(f.ctlVoucher1.bodyXml.find("cInvCode=\"M004\""), std::string::npos);

  // A bought part: its line of the parent's bill, an empty body.
  f.TreeViewInv.ClickNode("r10");
  EXPECT_NE(f.ctlVoucher1.headXml.find("cInvCode=\"P006\""), std::string::npos) << f.ctlVoucher1.headXml;
  EXPECT_NE(f.ctlVoucher1.headXml.find("bomid=\"1\""), std::string::npos);
  EXPECT_EQ(f.ctlVoucher1.bodyXml, "<rows/>");
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(StructuredQueryTest, EdgeProductsAndVersions) {
  // A version text longer than nine characters finds the tree, but no bill: the load says so.
  {
    auto& f = Open("18", "202601001X", "F001", "减速机");
    EXPECT_EQ(f.TreeViewInv.GetNodes().Item(1).Children(), 13);
    ASSERT_EQ(texts->boxes.size(), 1u);
    EXPECT_EQ(texts->boxes[0].prompt.rfind("装载单阶数据：", 0), 0u) << texts->boxes[0].prompt;
    texts->boxes.clear();
    f.Unload();
  }
  // A product whose bill lost its components: an empty tree, head and body still loaded.
  Exec("delete from pl_CO_bom_opcomponent where bomid=3 and COVersion='202601001'");
  auto& f = Open("20", "202601001", "F003", "");
  EXPECT_EQ(f.TreeViewInv.GetNodes().Count(), 0);
  EXPECT_NE(f.ctlVoucher1.headXml.find("cInvCode=\"F003\""), std::string::npos) << f.ctlVoucher1.headXml;
  EXPECT_EQ(f.ctlVoucher1.bodyXml, "<rows/>");
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(StructuredQueryTest, PrintTemplateComesFromTheComboOrIsEmpty) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  EXPECT_EQ(f.PrintTemplate(), "2");
  ASSERT_EQ(f.ComTemplatePRN.ListCount(), 1);
  EXPECT_EQ(f.ComTemplatePRN.Text(), "2 单位标准成本结构查询打印模板");
  f.Unload();

  Exec("delete from vouchertemplates where vt_cardnumber='CA50' and vt_templatemode='1'");
  auto& g = Open("18", "202601001", "F001", "减速机");
  EXPECT_EQ(g.PrintTemplate(), "");
  EXPECT_EQ(g.ComTemplatePRN.ListCount(), 0);
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Print and preview reach the template server with the template chosen in the combo, and the
// voucher control prints the voucher of the last click alone.
TEST_F(StructuredQueryTest, PrintAndPreviewUseTheChosenTemplate) {
  Exec("insert into vouchertemplates (VT_ID, VT_Name, VT_CardNumber, VT_TemplateMode) "
       "values (7, '结构查询横向打印模板', 'CA50', 1)");
  auto& f = Open("18", "202601001", "F001", "减速机");
  ASSERT_EQ(f.ComTemplatePRN.ListCount(), 2);
  f.ScriptSelect("ComTemplatePRN", "7 结构查询横向打印模板");
  EXPECT_EQ(f.PrintTemplate(), "7");
  f.TreeViewInv.ClickNode("r17");
  f.TreeViewInv.ClickNode("r10");
  suite::ClearPrintJobs();
  f.CTBCtrl1_ButtonKey(0, "print");
  f.CTBCtrl1_ButtonKey(0, "preview");
  const auto& jobs = suite::PrintJobs();
  ASSERT_EQ(jobs.size(), 2u);
  const char* kinds[] = {"print", "preview"};
  for (size_t i = 0; i < 2; ++i) {
    const auto& job = jobs[i];
    EXPECT_EQ(job.service, "VoucherControl");
    EXPECT_EQ(job.kind, kinds[i]);
    EXPECT_EQ(job.title, "结构查询横向打印模板");
    EXPECT_EQ(job.rows, 2);
    const std::string text = FileText(job.file);
    EXPECT_NE(text.find("Template 7 结构查询横向打印模板\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Card CA50 单位标准成本结构查询\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cInvCode=P006 "), std::string::npos) << text;
    // The vouchers of the load and of the first click are gone.
    EXPECT_EQ(text.find("cInvCode=F001 "), std::string::npos) << text;
    EXPECT_EQ(text.find("cInvCode=M002 "), std::string::npos) << text;
  }
  EXPECT_TRUE(texts->boxes.empty());
}

// Without a print template of the card nothing is printed.
TEST_F(StructuredQueryTest, PrintWithoutATemplatePrintsNothing) {
  Exec("delete from vouchertemplates where vt_cardnumber='CA50' and vt_templatemode='1'");
  auto& f = Open("18", "202601001", "F001", "减速机");
  suite::ClearPrintJobs();
  for (const char* key : {"print", "preview"}) f.CTBCtrl1_ButtonKey(0, key);
  EXPECT_TRUE(suite::PrintJobs().empty());
}

TEST_F(StructuredQueryTest, ActivationPutsTheTreeBackToItsWidth) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  f.Show();
  f.TreeViewInv.SetWidth(4000);
  f.Show();
  EXPECT_EQ(f.TreeViewInv.Width(), 2565);
  EXPECT_EQ(f.ComTemplatePRN.Left(), f.ctlVoucher1.Left() + f.ctlVoucher1.Width() - f.ComTemplatePRN.Width() - 150);
  // The template combo stands in its row above the voucher control, not over the voucher's head.
  EXPECT_LE(f.ComTemplatePRN.Top() + f.ComTemplatePRN.Height(), f.ctlVoucher1.Top());
}

TEST_F(StructuredQueryTest, FindAsksAgainUntilAProductMatches) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  // Nothing matches first: told, and asked again; without a product the filter says so itself;
  // then the second reducer.
  suite::QueueFilter("", {{"cinvcode", com::Variant("F001'")}, {"coversion", com::Variant("202601001")}});
  ui::Interactions().QueueAnswer(1);
  suite::QueueFilter("", {{"cinvcode", com::Variant("")}, {"coversion", com::Variant("202601001")}});
  ui::Interactions().QueueAnswer(1);
  suite::QueueFilter("", {{"cinvcode", com::Variant("F002")}});
  ASSERT_TRUE(f.RunFilter());
  ASSERT_EQ(texts->boxes.size(), 2u);
  EXPECT_EQ(texts->boxes[0].prompt, "找不到匹配的成本数据");
  EXPECT_EQ(texts->boxes[1].prompt, ca::GetText("Norv.ca.StructuredQuery.NoItem"));
  EXPECT_FALSE(f.m_PartId.empty());
  EXPECT_EQ(f.m_InvCode, "F002");
  EXPECT_EQ(f.m_CoVersion, "202601001");
  suite::QueueCancel("filter", "");
  EXPECT_FALSE(f.RunFilter());
}

TEST_F(StructuredQueryTest, UnloadGivesTheFunctionBack) {
  ca::G().gLogin = wired.login;
  ASSERT_TRUE(ca::ApplyFunction("CA0621"));
  ASSERT_EQ(Scalar("select count(*) from kitosystem..ua_task where cTaskCode='CA0621'").ToLong(), 1);
  auto& f = Open("18", "202601001", "F001", "减速机");
  ca::G().gFrmMutiRpt = form;
  form.reset();
  f.Unload();
  EXPECT_FALSE(ca::G().gFrmMutiRpt);
  EXPECT_EQ(Scalar("select count(*) from kitosystem..ua_task where cTaskCode='CA0621'").ToLong(), 0);
}

}  // namespace

namespace {

class RptFilterTest : public StructuredQueryTest {
 protected:
  void SetUp() override {
    StructuredQueryTest::SetUp();
    ca::G().gLogin = wired.login;
    dialog = std::make_shared<ca::FrmRptFilter>();
    dialog->Show();
  }
  void TearDown() override {
    if (auto open = ca::G().gFrmMutiRpt) open->Unload();
    dialog.reset();
    StructuredQueryTest::TearDown();
  }
  std::vector<std::string> Versions() {
    std::vector<std::string> out;
    for (int i = 0; i < dialog->ComboVersion.ListCount(); ++i) out.push_back(dialog->ComboVersion.List(i));
    return out;
  }
  long Locks() { return Scalar("select count(*) from kitosystem..ua_task where cTaskCode='CA0621'").ToLong(); }

  std::shared_ptr<ca::FrmRptFilter> dialog;
};

TEST_F(RptFilterTest, LookupShowsTheChosenItemWithItsFreeItemsAndVersions) {
  Exec("update inventory set bFree2=1 where cInvCode='F001'");
  Exec("insert into pl_CO_Bom_Parent (ParentId, bomid, CoVersion, CoVersionDesc) values (18, 1, '202512001', '旧版')");
  ui::Interactions().Queue({"refer", "", com::Variant("F001"), nullptr});
  dialog->CmdDdbh_Click();
  EXPECT_EQ(dialog->TextcInvCode.Text(), "F001");
  EXPECT_EQ(dialog->TextcInvName.Text(), "减速机");
  EXPECT_EQ(dialog->labelpartID.Caption(), "18");
  // Newest version first and chosen.
  const auto versions = Versions();
  ASSERT_GE(versions.size(), 2u);
  EXPECT_EQ(versions.back(), "202512001 | 旧版");
  for (size_t i = 1; i < versions.size(); ++i) EXPECT_GT(versions[i - 1], versions[i]);
  EXPECT_EQ(dialog->ComboVersion.ListIndex(), 0);
  // A named free item and an unnamed one; the others hidden.
  EXPECT_EQ(dialog->LabelFree[0].Caption(), "颜色");
  EXPECT_EQ(dialog->LabelFree[1].Caption(), "自由项2");
  EXPECT_EQ(dialog->LabelFreeValue[0].Caption(), "灰色");
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(dialog->LabelFree[i].Visible(), i < 2) << i;
    EXPECT_EQ(dialog->Line1[i].Visible(), i < 2) << i;
  }
  EXPECT_TRUE(texts->boxes.empty());
}

TEST_F(RptFilterTest, TypedCodeIsCheckedWhenTheBoxIsLeft) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* shown;  // the code box afterwards
  };
  const Case cases[] = {
      {"f001 ", true, "F001"},  // found without regard to case, shown as stored
      {"", true, ""},
      {"M001", false, ""},    // no main bill of materials
      {"F00'1", false, ""},   // an apostrophe is a character of the code
      {"Z999", false, ""},
  };
  for (const auto& c : cases) {
    texts->boxes.clear();
    dialog->TextcInvCode.SetText(c.typed);
    bool cancel = false;
    dialog->TextcInvCode_Validate(cancel);
    EXPECT_EQ(cancel, !c.accepted) << c.typed;
    EXPECT_EQ(dialog->TextcInvCode.Text(), c.accepted && !*c.shown ? c.typed : c.shown) << c.typed;
    if (c.accepted) {
      EXPECT_TRUE(texts->boxes.empty()) << c.typed;
    } else {
      ASSERT_EQ(texts->boxes.size(), 1u) << c.typed;
      EXPECT_EQ(texts->boxes[0].prompt, "未发现录入存货的单位标准成本数据!");
    }
  }
  // The refused code left the earlier choice: OK stops at the empty box.
  EXPECT_EQ(dialog->labelpartID.Caption(), "18");
  texts->boxes.clear();
  dialog->cmdOk_Click();
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "请参照母件编码及版本！");
  EXPECT_TRUE(dialog->Visible());
}

TEST_F(RptFilterTest, OkWithoutAChosenPartIsRefused) {
  dialog->TextcInvCode.SetText("F001");
  dialog->ComboVersion.AddItem("202601001 | x");
  dialog->ComboVersion.SetListIndex(0);
  dialog->cmdOk_Click();
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "请选择存货！");
  EXPECT_TRUE(dialog->Visible());
  EXPECT_EQ(Locks(), 0);
}

TEST_F(RptFilterTest, OkReloadsAnOpenQueryWindowWithoutTakingTheFunction) {
  auto query = std::make_shared<ca::FrmMutiRpt>();
  query->m_PartId = "19";
  query->m_CoVersion = "202601001";
  query->m_InvCode = "F002";
  query->Load();
  ca::G().gFrmMutiRpt = query;
  std::string code = "F001";
  ASSERT_TRUE(dialog->LookupParentCode(code));
  dialog->ComboVersion.SetListIndex(dialog->ComboVersion.ListCount() - 1);
  dialog->cmdOk_Click();
  EXPECT_EQ(query->m_PartId, "18");
  EXPECT_EQ(query->m_CoVersion, "202601001");
  EXPECT_EQ(query->m_InvCode, "F001");
  EXPECT_EQ(query->m_InvName, "减速机");
  EXPECT_EQ(query->TreeViewInv.GetNodes().Item(1).Text(), "[F001]减速机");
  EXPECT_FALSE(dialog->Loaded());
  EXPECT_EQ(Locks(), 0);
}

TEST_F(RptFilterTest, OkWithoutAWindowOpensItHoldingTheFunction) {
  std::string code = "F001";
  ASSERT_TRUE(dialog->LookupParentCode(code));
  dialog->cmdOk_Click();
  auto open = std::dynamic_pointer_cast<ca::FrmMutiRpt>(ca::G().gFrmMutiRpt);
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->Visible());
  EXPECT_EQ(open->m_PartId, "18");
  EXPECT_EQ(open->m_CoVersion.size(), 9u);
  EXPECT_EQ(Locks(), 1);
  open->Unload();
  EXPECT_FALSE(ca::G().gFrmMutiRpt);
  EXPECT_EQ(Locks(), 0);
}

}  // namespace
