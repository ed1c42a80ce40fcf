#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "interfaces/services.h"
#include "platform/suite/output.h"
#include "platform/suite/suite.h"
#include "platform/suite/windows.h"
#include "platform/ui/html.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
#include "portal/gate.h"
#include "stdcost/versions/frmmutirpt.h"
#include "stdcost/versions/frmrptfilter.h"
#include "support/rows.h"

namespace {

using stdcost_test::StdCostDb;

// Part ids of the demo company: M001-M004 1-4, P001-P008 5-12, S001-S005 13-17, F001-F003 18-20.
class StructuredQueryTest : public StdCostDb {
 protected:
  // The services in place are saved before Wire so that TearDown can put them back. The text and
  // login doubles are assigned after the wiring, so they are what the window finds in the globals;
  // tests about the function lock switch gLogin to wired.login again.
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
    // Releases the fixture's window first: if this is its last reference, it is destroyed while
    // the wired services and the database are still there.
    form.reset();
    iface::InstallServices(saved);
    StdCostDb::TearDown();
  }

  // The public values are set before Show, because loading the window builds the tree and the
  // first voucher from them. The reference returned points into form, so a later Open drops the
  // fixture's hold on the earlier window; tests that open twice unload first and bind a new
  // reference.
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

  // Reads the children as they stand and expands nothing. A made part that has not been expanded
  // yet would give the single placeholder text "Tmp".
  std::vector<std::string> ChildTexts(const std::string& key) {
    std::vector<std::string> out;
    for (ui::Node* n : form->TreeViewInv.GetNodes().Item(key).ChildNodes()) out.push_back(n->Text());
    return out;
  }

  // The services as they were before wiring, reinstalled by TearDown.
  iface::SuiteServices saved;
  // Kept for its login, which the function lock tests put into ca::G().gLogin.
  suite::StandIns wired;
  // Shared ownership, since the global gFrmMutiRpt can hold the same window.
  std::shared_ptr<ca::FrmMutiRpt> form;
};

// A key is an "r", the part id and, after a space, whatever sets repeated or deeper nodes apart.
// Both readings stop at the space and at twenty characters by default: the 24 digits of the long
// key come back as the first 20, while a limit of 30 returns all 24. A bare "r" gives an empty id.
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
  // Written under a lower-case name and read under an upper-case one, 19 has to arrive in the same
  // C++ member both times.
  f.Invoke("m_partid", com::CallKind::PropertyLet, value);
  EXPECT_EQ(f.m_PartId, "19");
  std::vector<com::Variant> none;
  EXPECT_EQ(f.Invoke("M_PARTID", com::CallKind::PropertyGet, none).ToString(), "19");
  // Starting from 1 and 3 matters: a zero afterwards can only come from the call writing into this
  // vector.
  std::vector<com::Variant> exitArgs{com::Variant(int16_t{1}), com::Variant(int16_t{3})};
  f.Invoke("ExitForm", com::CallKind::Method, exitArgs);
  EXPECT_EQ(exitArgs[0].ToInteger(), 0);
  EXPECT_EQ(exitArgs[1].ToInteger(), 0);
}

// Levels are loaded lazily. A made part first gets one dummy child so that it can be expanded at
// all, and expanding it swaps the dummy for the components read from the database.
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
    // rfind with position 0 is a starts-with test. The node text opens with the code in brackets,
    // so "[S" picks out the parts S001 to S005.
    const bool made = n->Text().rfind("[S", 0) == 0;
    EXPECT_EQ(n->Children(), made ? 1 : 0) << n->Text();
    if (made) {
      EXPECT_EQ(n->Child()->Text(), "Tmp");
    }
  }
  // Key r17 is S005, whose components are M002 and M004. Their names are looked up in inventory,
  // so the test depends on the codes alone.
  f.TreeViewInv.ExpandNode("r17");
  EXPECT_EQ(ChildTexts("r17"), (std::vector<std::string>{"[M002]" + Scalar("select cInvName from inventory where cInvCode='M002'").ToString(),
                                                         "[M004]" + Scalar("select cInvName from inventory where cInvCode='M004'").ToString()}));
  // Every expansion reads the level again.
  Exec("delete from pl_CO_bom_opcomponent where ComponentId=4 and COVersion='202601001'");
  // Component 4, M004, was deleted after the first expansion. Two children becoming one shows that
  // the level comes from the table again and not from nodes kept in the tree.
  f.TreeViewInv.CollapseNode("r17");
  f.TreeViewInv.ExpandNode("r17");
  EXPECT_EQ(f.TreeViewInv.GetNodes().Item("r17").Children(), 1);
  EXPECT_TRUE(texts->boxes.empty());
}

// Doubles bill lines and checks that repeated parts neither stop the build nor blur the part id
// held in the keys.
TEST_F(StructuredQueryTest, RepeatedComponentsGetTheirOwnKeys) {
  // S005 twice in F001's bill and M002 twice in S005's: the build goes on and every key still
  // names its part.
  Exec("insert into pl_CO_bom_opcomponent (bomid, COVersion, ComponentId, BaseQty, fInvStdCost) "
       "select bomid, COVersion, ComponentId, BaseQty, fInvStdCost from pl_CO_bom_opcomponent "
       "where COVersion='202601001' and ComponentId in (17, 2) and bomid in (1, 8)");
  auto& f = Open("18", "202601001", "F001", "减速机");
  auto& root = f.TreeViewInv.GetNodes().Item(1);
  // The thirteen components of F001 plus the second S005 line.
  ASSERT_EQ(root.Children(), 14);
  int s005 = 0;
  for (ui::Node* n : root.ChildNodes()) {
    // The two S005 nodes cannot share the key r17, so they are found by the part id read from the
    // key and not by the key itself.
    if (ca::PartIdOfKey(n->Key()) != "17") continue;
    ++s005;
    f.TreeViewInv.ExpandNode(n->Key());
    // M002 twice and M004 once. The same parts also hang under the other S005 node, so the build
    // has to cope with repeats across branches as well as within one bill.
    ASSERT_EQ(n->Children(), 3) << n->Key();
    for (ui::Node* c : n->ChildNodes()) {
      EXPECT_TRUE(ca::PartIdOfKey(c->Key()) == "2" || ca::PartIdOfKey(c->Key()) == "4") << c->Key();
      // The tree and the click read the key separately; if they disagreed, a click would load
      // another part than the node names.
      EXPECT_EQ(ca::PartIdOfClickedKey(c->Key()), ca::PartIdOfKey(c->Key())) << c->Key();
    }
  }
  EXPECT_EQ(s005, 2);
  EXPECT_TRUE(texts->boxes.empty()) << texts->boxes.front().prompt;
}

// Checks the XML handed to the voucher control after the load, after a click on a made part and
// after a click on a bought one.
TEST_F(StructuredQueryTest, ClickShowsTheNodesHeadAndBody) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  // On load: F001's own bill.
  EXPECT_NE(f.ctlVoucher1.headXml.find("cInvCode=\"F001\""), std::string::npos) << f.ctlVoucher1.headXml;
  EXPECT_NE(f.ctlVoucher1.bodyXml.find("cInvCode=\"S005\""), std::string::npos);

  // The node has not been expanded by the test, so M002 and M004 in the body do not depend on an
  // earlier expansion.
  f.TreeViewInv.ClickNode("r17");
  EXPECT_NE(f.ctlVoucher1.headXml.find("fInvStdCost=\"30.4\""), std::string::npos) << f.ctlVoucher1.headXml;
  EXPECT_NE(f.ctlVoucher1.bodyXml.find("cInvCode=\"M002\""), std::string::npos);
  EXPECT_NE(f.ctlVoucher1.bodyXml.find("cInvCode=\"M004\""), std::string::npos);

  // A bought part: its line of the parent's bill, an empty body.
  f.TreeViewInv.ClickNode("r10");
  EXPECT_NE(f.ctlVoucher1.headXml.find("cInvCode=\"P006\""), std::string::npos) << f.ctlVoucher1.headXml;
  // The line is identified by the bill it stands in: bomid 1 is the bill of F001, the root of this
  // tree.
  EXPECT_NE(f.ctlVoucher1.headXml.find("bomid=\"1\""), std::string::npos);
  EXPECT_EQ(f.ctlVoucher1.bodyXml, "<rows/>");
  EXPECT_TRUE(texts->boxes.empty());
}

// The card as the window shows it: each visible head caption with the value beside it.
std::map<std::string, std::string> HeadShown(const ca::FrmMutiRpt& f) {
  // The map is keyed by caption text, so two visible captions with equal text would fall into one
  // entry. Tests that count the entries therefore also notice a doubled caption.
  std::map<std::string, std::string> out;
  // The cast only opens access to the label arrays; nothing is changed through it.
  auto& box = const_cast<ca::VoucherBox&>(f.ctlVoucher1);
  // A caption and its value share their control index, so Index() finds the partner label. Hidden
  // captions are skipped.
  for (auto& caption : box.lblVoucherCaption)
    if (caption->Visible()) out[caption->Caption()] = box.lblVoucherValue[caption->Index()].Caption();
  return out;
}

// The body's grid, its captions row first.
std::vector<std::vector<std::string>> BodyShown(const ca::FrmMutiRpt& f) {
  std::vector<std::vector<std::string>> out;
  // A missing or hidden grid gives an empty result, which differs from a grid without components:
  // that one still gives its captions row, so size 1.
  const ui::FlexGrid* grid = f.ctlVoucher1.grdVoucherBody();
  if (!grid || !grid->Visible()) return out;
  for (int r = 0; r < grid->Rows(); ++r) {
    out.emplace_back();
    for (int c = 0; c < grid->Cols(); ++c) out.back().push_back(grid->TextMatrix(r, c));
  }
  return out;
}

using testsupport::Split;

// A figure as shown ("1,192.05") as a number.
double Figure(std::string shown) {
  // Without its separators "1,192.05" becomes "1192.05", which stod reads whole; with them it
  // would stop at the comma and give 1. An empty text makes stod throw, so fields expected to be
  // blank are compared as text instead.
  shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
  return std::stod(shown);
}

// The card of a clicked node holds the figures the roll-up stored: for a made part its bill's
// head and its components, for a bought part its line in the bill above it and no components.
TEST_F(StructuredQueryTest, CardShowsTheStoredFiguresOfTheClickedNode) {
  auto& f = Open("18", "202601001", "F001", "减速机");
  f.TreeViewInv.ExpandNode("r17");
  f.TreeViewInv.ClickNode("r17");
  // The row is split into fields used by position below: 0 to 5 are the texts, 6 to 10 the five
  // costs and 11 the bomid. A change to the select list has to be carried over to those indexes.
  const auto head = Split(Rows("select b.InvCode, i.cInvName, i.cInvStd, p.CoVersion, p.CoVersionDesc, b.LLC, "
                               "p.fInvStdCost, p.fLaborStdCost, p.fOmCost, p.fManuFixCost, p.fManuVarCost, p.bomid "
                               "from pl_CO_Bom_Parent p join bas_part b on b.PartId = p.ParentId "
                               "join inventory i on i.cInvCode = b.InvCode "
                               "where p.ParentId = 17 and p.CoVersion = '202601001'")
                              .at(0));
  // An assertion rather than an expectation, because fields up to index 11 are read next.
  ASSERT_EQ(head.size(), 12u);
  auto shown = HeadShown(f);
  EXPECT_EQ(shown["存货编码"], head[0]);
  EXPECT_EQ(shown["存货名称"], head[1]);
  EXPECT_EQ(shown["规格型号"], head[2]);
  EXPECT_EQ(shown["成本版本"], head[3]);
  EXPECT_EQ(shown["版本说明"], head[4]);
  EXPECT_EQ(shown["低阶码"], head[5]);
  // These captions follow the order of the cost columns in the query: entry 0 is compared with
  // head[6], fInvStdCost, and entry 4 with head[10], fManuVarCost.
  const char* costs[] = {"标准成本", "标准人工费用", "标准委外加工费", "标准固定制造费用", "标准变动制造费用"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Figure(shown[costs[i]]), std::stod(head[6 + i])) << costs[i];
  EXPECT_EQ(shown["基本用量"], "");  // a bill's head has no quantity of its own
  // Six texts, five costs and the quantity make twelve, so any further visible caption would fail
  // here.
  EXPECT_EQ(shown.size(), 12u);

  // Uses the bomid found with the head, so head and body are checked against the same bill. The
  // order by code prepares the line by line comparison.
  auto lines = Rows("select b.InvCode, i.cInvName, i.cInvStd, c.BaseQty, c.fInvStdCost "
                    "from pl_CO_bom_opcomponent c join bas_part b on b.PartId = c.ComponentId "
                    "join inventory i on i.cInvCode = b.InvCode "
                    "where c.bomid = " + head[11] + " and c.COVersion = '202601001' order by b.InvCode");
  ASSERT_EQ(lines.size(), 2u);
  auto body = BodyShown(f);
  ASSERT_EQ(body.size(), lines.size() + 1);
  EXPECT_EQ(body[0], (std::vector<std::string>{"子件编码", "子件名称", "规格型号", "基本用量", "标准成本"}));
  // Puts the grid's rows in code order, like the query's, so the order on screen does not matter.
  // The captions row stays first because sorting starts behind it.
  std::sort(body.begin() + 1, body.end());
  for (size_t r = 0; r < lines.size(); ++r) {
    const auto stored = Split(lines[r]);
    const auto& row = body[r + 1];
    // The first three columns are texts and must match as they are. Quantity and cost go through
    // Figure, since the grid may format them differently from the stored values.
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 3),
              std::vector<std::string>(stored.begin(), stored.begin() + 3));
    EXPECT_EQ(Figure(row[3]), std::stod(stored[3])) << lines[r];
    EXPECT_EQ(Figure(row[4]), std::stod(stored[4])) << lines[r];
  }

  // P006 is bought: its line of F001's bill, no components.
  f.TreeViewInv.ClickNode("r10");
  // Joins on the bill and the version together, then takes component 10, P006, from the bill whose
  // parent is 18, F001.
  const auto line = Split(Rows("select c.BaseQty, c.fInvStdCost from pl_CO_bom_opcomponent c "
                               "join pl_CO_Bom_Parent p on p.bomid = c.bomid and p.CoVersion = c.COVersion "
                               "where p.ParentId = 18 and c.ComponentId = 10 and c.COVersion = '202601001'")
                              .at(0));
  shown = HeadShown(f);
  EXPECT_EQ(shown["存货编码"], "P006");
  EXPECT_EQ(Figure(shown["基本用量"]), std::stod(line[0]));
  EXPECT_EQ(Figure(shown["标准成本"]), std::stod(line[1]));
  // The reverse of a made part: a bill line brings a quantity but no labour cost, while a bill's
  // head has labour cost and a blank quantity.
  EXPECT_EQ(shown["标准人工费用"], "");
  body = BodyShown(f);
  // Only the captions row is left.
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0][0], "子件编码");
  EXPECT_TRUE(texts->boxes.empty());
}

// In each language the toolbar's buttons carry their captions, not their keys, and the card its
// template's captions, not its fields' names: in the text the portal shows and in the page.
TEST_F(StructuredQueryTest, ToolbarAndCardSpeakTheLoginsLanguage) {
  struct Case {
    const char* language;
    std::vector<std::string> buttons;  // print, preview, output, Find, refresh1, help
    const char* code;                  // the head's first caption
    const char* column;                // the body's first column
  };
  const Case cases[] = {
      {"zh-CN", {"打印", "预览", "输出", "查询", "刷新", "帮助"}, "存货编码", "子件编码"},
      {"zh-TW", {"列印", "預覽", "輸出", "查詢", "刷新", "幫助"}, "存貨編碼", "子件編碼"},
      {"en-US", {"Print", "Preview", "Export", "Query", "Refresh", "Help"}, "Item code", "Component code"},
  };
  // In the order of the toolbar's buttons, to match the caption lists above. None of these may
  // reach the page as a button's text or tip.
  const std::vector<std::string> keys{"print", "preview", "output", "Find", "refresh1", "help"};
  const std::vector<std::string> fields{"PartId", "bomid", "cInvCode", "cInvName", "cInvStd", "CoVersion",
                                        "CoVersionDesc", "LLC", "fInvStdCost", "fLaborStdCost", "fOmCost",
                                        "fManuFixCost", "fManuVarCost", "BaseQty", "ByproductFlag"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Both the language of the texts and that of the login are set before Open, because the
    // captions are settled while the window loads.
    UseLanguage(c.language);
    login->language = c.language;
    auto& f = Open("18", "202601001", "F001", "减速机");
    ASSERT_EQ(f.Tobmanct.ButtonCount(), 6);
    std::vector<std::string> captions, mirrored;
    for (int i = 1; i <= 6; ++i) captions.push_back(f.Tobmanct.Buttons(i).Caption());
    // CTBCtrl1 repeats the buttons of Tobmanct, so its entries have to carry the same captions in
    // the same order.
    for (const auto& e : f.CTBCtrl1.Entries()) mirrored.push_back(e.caption);
    EXPECT_EQ(captions, c.buttons);
    EXPECT_EQ(mirrored, c.buttons);

    const std::string text = ui::render(f);
    EXPECT_EQ(text.find("VoucherControl:"), std::string::npos) << text;
    const std::string page = ui::RenderHtml(f);
    // The search includes the surrounding markup, so a key that occurs elsewhere in the page, for
    // example inside an attribute, does not count as a button's text.
    for (const auto& key : keys) {
      EXPECT_EQ(page.find(">" + key + "</button>"), std::string::npos) << key;
      EXPECT_EQ(page.find("title=\"" + key + "\""), std::string::npos) << key;  // nor as a button's tip
    }
    for (const auto& caption : c.buttons) EXPECT_NE(page.find(">" + caption + "</button>"), std::string::npos) << caption;
    for (const auto& field : fields) {
      // Covers the two ways a raw field name could show in the text: as an attribute, as in LLC=,
      // or in quotes.
      EXPECT_EQ(text.find(field + "="), std::string::npos) << field;
      EXPECT_EQ(text.find("\"" + field + "\""), std::string::npos) << field;
      EXPECT_EQ(page.find(">" + field + "<"), std::string::npos) << field;
    }
    const auto shown = HeadShown(f);
    EXPECT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown.count(c.code), 1u);
    for (const auto& [caption, value] : shown) {
      EXPECT_FALSE(caption.empty());
      EXPECT_NE(page.find(">" + caption + "</div>"), std::string::npos) << caption;
    }
    // at() throws when the grid is missing or has no rows, so an empty body fails the test instead
    // of reading past the end.
    EXPECT_EQ(BodyShown(f).at(0).at(0), c.column);
    EXPECT_NE(page.find(">" + std::string(c.column) + "</th>"), std::string::npos);
    EXPECT_TRUE(texts->boxes.empty());
    // Each language starts with a newly built window; captions from the previous round cannot
    // carry over.
    f.Unload();
    form.reset();
  }
}

// The card follows the template the card's display template id names: a field moved to another
// line and place, a column moved first and a field taken out show so; a template without fields
// shows an empty card.
TEST_F(StructuredQueryTest, CardIsLaidOutAsTheDisplayTemplateSays) {
  // The template rows are edited before Open, which lays the card out. Section T holds the head's
  // fields and B the body's columns, where place 0 puts the cost ahead of all the others.
  Exec("update vouchertemplateitems set iRow = 1, iCol = 4 where VT_ID = 1 and cSection = 'T' and cFieldName = 'fInvStdCost'");
  Exec("update vouchertemplateitems set iCol = 0 where VT_ID = 1 and cSection = 'B' and cFieldName = 'fInvStdCost'");
  Exec("delete from vouchertemplateitems where VT_ID = 1 and cFieldName = 'LLC'");
  auto& f = Open("18", "202601001", "F001", "减速机");
  auto& box = f.ctlVoucher1;
  // Returns a pointer owned by the card, or null if no visible caption has this text. The null is
  // used below to show that the deleted LLC field is gone.
  auto label = [&](const std::string& caption) -> ui::Label* {
    for (auto& l : box.lblVoucherCaption)
      if (l->Visible() && l->Caption() == caption) return l.get();
    return nullptr;
  };
  ui::Label* cost = label("标准成本");
  ui::Label* code = label("存货编码");
  ui::Label* model = label("规格型号");
  // The labels are dereferenced next, so a missing one has to end the test here.
  ASSERT_TRUE(cost && code && model);
  EXPECT_EQ(cost->Top(), code->Top());
  EXPECT_GT(cost->Left(), box.lblVoucherValue[model->Index()].Left());
  EXPECT_EQ(label("低阶码"), nullptr);
  // Twelve captions less the deleted LLC.
  EXPECT_EQ(HeadShown(f).size(), 11u);
  EXPECT_EQ(Figure(HeadShown(f)["标准成本"]),
            Scalar("select fInvStdCost from pl_CO_Bom_Parent where ParentId = 18 and CoVersion = '202601001'").ToDouble());
  // Each value stands right of its caption, within the card's line.
  for (auto& l : box.lblVoucherCaption) {
    if (!l->Visible()) continue;
    const ui::Label& v = box.lblVoucherValue[l->Index()];
    EXPECT_GE(v.Left(), l->Left() + l->Width()) << l->Caption();
    EXPECT_EQ(v.Top(), l->Top()) << l->Caption();
  }
  const auto body = BodyShown(f);
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body[0], (std::vector<std::string>{"标准成本", "子件编码", "子件名称", "规格型号", "基本用量"}));
  const ui::FlexGrid& grid = *box.grdVoucherBody();
  EXPECT_GT(grid.Top(), cost->Top() + cost->Height());
  // The window is closed before the template changes; the second Open then lays out a new card.
  f.Unload();

  Exec("insert into vouchertemplates (VT_ID, VT_Name, VT_CardNumber, VT_TemplateMode) values (9, '空模板', 'CA50', 0)");
  // DEF_ID names the display template of card CA50. Template 9 was just added without any item
  // rows, so there is nothing to lay out.
  Exec("update vouchers set DEF_ID = 9 where CardNumber = 'CA50'");
  auto& g = Open("18", "202601001", "F001", "减速机");
  EXPECT_TRUE(HeadShown(g).empty());
  EXPECT_TRUE(BodyShown(g).empty());
  // The closing quote belongs to the search: the tree still shows "[F001]减速机", which does not
  // match, while voucher data with the code in quotes would.
  EXPECT_EQ(ui::render(g).find("F001\""), std::string::npos);
  EXPECT_TRUE(texts->boxes.empty());
}

// Two cases where tree and voucher part ways: one has a tree but no bill, the other a bill but no
// tree.
TEST_F(StructuredQueryTest, EdgeProductsAndVersions) {
  // A version text longer than nine characters finds the tree, but no bill: the load says so.
  {
    // Ten characters, one more than a stored version such as 202601001.
    auto& f = Open("18", "202601001X", "F001", "减速机");
    EXPECT_EQ(f.TreeViewInv.GetNodes().Item(1).Children(), 13);
    ASSERT_EQ(texts->boxes.size(), 1u);
    EXPECT_EQ(texts->boxes[0].prompt.rfind("装载单阶数据：", 0), 0u) << texts->boxes[0].prompt;
    // Emptied so that the last check covers the second product alone.
    texts->boxes.clear();
    f.Unload();
  }
  // A product whose bill lost its components: an empty tree, head and body still loaded.
  Exec("delete from pl_CO_bom_opcomponent where bomid=3 and COVersion='202601001'");
  auto& f = Open("20", "202601001", "F003", "");
  // Not even the product's own root node is there, although its head is still loaded below.
  EXPECT_EQ(f.TreeViewInv.GetNodes().Count(), 0);
  EXPECT_NE(f.ctlVoucher1.headXml.find("cInvCode=\"F003\""), std::string::npos) << f.ctlVoucher1.headXml;
  EXPECT_EQ(f.ctlVoucher1.bodyXml, "<rows/>");
  EXPECT_TRUE(texts->boxes.empty());
}

// The template id is the leading part of the chosen combo entry: "2 单位标准成本结构查询打印模板" gives "2".
// With no entry to choose the id is an empty string.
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
  // Binary mode keeps the bytes as written, so the "\n" in the expected lines matches without
  // newline translation. A file that cannot be opened gives an empty string, on which the searches
  // for expected lines fail.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Print and preview reach the template server with the template chosen in the combo, and the
// voucher control prints the voucher of the last click alone.
TEST_F(StructuredQueryTest, PrintAndPreviewUseTheChosenTemplate) {
  Exec("insert into vouchertemplates (VT_ID, VT_Name, VT_CardNumber, VT_TemplateMode) "
       "values (7, '结构查询横向打印模板', 'CA50', 1)");
  // It lays out the head's code and name alone.
  Exec("insert into vouchertemplateitems (VTI_ID, VT_ID, cSection, iRow, iCol, cFieldName, iWidth) values "
       "(101, 7, 'T', 1, 1, 'cInvCode', 1200), (102, 7, 'T', 1, 2, 'cInvName', 1500)");
  Exec("insert into vouchertemplateitems_lang (VTI_ID, clocaleid, cCaption) values "
       "(101, 'zh-CN', '编码'), (102, 'zh-CN', '名称')");
  auto& f = Open("18", "202601001", "F001", "减速机");
  // The template just added and the one the demo data already has.
  ASSERT_EQ(f.ComTemplatePRN.ListCount(), 2);
  f.ScriptSelect("ComTemplatePRN", "7 结构查询横向打印模板");
  EXPECT_EQ(f.PrintTemplate(), "7");
  // Two clicks after the load leave three vouchers shown in turn; only the last one, P006, may
  // appear in the output.
  f.TreeViewInv.ClickNode("r17");
  f.TreeViewInv.ClickNode("r10");
  // Clears jobs left from earlier, so that the count below covers these two keys only.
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
    EXPECT_NE(text.find("模板 7 结构查询横向打印模板\n"), std::string::npos) << text;
    EXPECT_NE(text.find("单据 CA50 单位标准成本结构查询\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n编码: P006    名称: 电机\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("存货编码"), std::string::npos) << text;  // the display template's caption
    // The vouchers of the load and of the first click are gone.
    EXPECT_EQ(text.find("F001"), std::string::npos) << text;
    EXPECT_EQ(text.find("M002"), std::string::npos) << text;
  }
  EXPECT_TRUE(texts->boxes.empty());
}

// Without a print template of the card nothing is printed.
TEST_F(StructuredQueryTest, PrintWithoutATemplatePrintsNothing) {
  Exec("delete from vouchertemplates where vt_cardnumber='CA50' and vt_templatemode='1'");
  auto& f = Open("18", "202601001", "F001", "减速机");
  // The list must start empty, or a job from another test would be mistaken for one made here.
  suite::ClearPrintJobs();
  for (const char* key : {"print", "preview"}) f.CTBCtrl1_ButtonKey(0, key);
  EXPECT_TRUE(suite::PrintJobs().empty());
}

// Open has already shown the window once, so each further Show is an activation. The width of 4000
// set in between has to give way to 2565, and the combo has to end 150 units inside the voucher
// control's right edge.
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
  // Answers are queued in the order the window asks: a filter, the box refusing it, the next
  // filter, its box, then the filter that matches. A missing answer would shift every later one.
  ui::Interactions().QueueAnswer(1);
  suite::QueueFilter("", {{"cinvcode", com::Variant("")}, {"coversion", com::Variant("202601001")}});
  ui::Interactions().QueueAnswer(1);
  // No version is given this time; the window ends up with 202601001, the one it was opened with.
  suite::QueueFilter("", {{"cinvcode", com::Variant("F002")}});
  ASSERT_TRUE(f.RunFilter());
  ASSERT_EQ(texts->boxes.size(), 2u);
  EXPECT_EQ(texts->boxes[0].prompt, "找不到匹配的成本数据");
  EXPECT_EQ(texts->boxes[1].prompt, ca::GetText("Norv.ca.StructuredQuery.NoItem"));
  EXPECT_FALSE(f.m_PartId.empty());
  EXPECT_EQ(f.m_InvCode, "F002");
  EXPECT_EQ(f.m_CoVersion, "202601001");
  // A cancelled filter ends the asking and makes RunFilter return false.
  suite::QueueCancel("filter", "");
  EXPECT_FALSE(f.RunFilter());
}

// Closing the window has to remove its row from ua_task and clear the global pointer.
TEST_F(StructuredQueryTest, UnloadGivesTheFunctionBack) {
  // Taken before ApplyFunction, so that the function is applied under the wired login and not
  // under the double.
  ca::G().gLogin = wired.login;
  ASSERT_TRUE(ca::ApplyFunction("CA0621"));
  ASSERT_EQ(Scalar("select count(*) from kitosystem..ua_task where cTaskCode='CA0621'").ToLong(), 1);
  auto& f = Open("18", "202601001", "F001", "减速机");
  // The global takes over the window and the fixture lets go. Unload clears that global and may
  // thereby release the last reference, so f is not used after the call.
  ca::G().gFrmMutiRpt = form;
  form.reset();
  f.Unload();
  EXPECT_FALSE(ca::G().gFrmMutiRpt);
  EXPECT_EQ(Scalar("select count(*) from kitosystem..ua_task where cTaskCode='CA0621'").ToLong(), 0);
}

}  // namespace

namespace {

// Adds the filter dialog, already shown, to the wired services and database of the query window's
// fixture. The login is switched after the base SetUp, which would otherwise put the double back.
class RptFilterTest : public StructuredQueryTest {
 protected:
  void SetUp() override {
    StructuredQueryTest::SetUp();
    ca::G().gLogin = wired.login;
    dialog = std::make_shared<ca::FrmRptFilter>();
    dialog->Show();
  }
  void TearDown() override {
    // The local copy keeps the window alive while Unload clears the global. It runs before the
    // base TearDown, so closing still finds its services and database.
    if (auto open = ca::G().gFrmMutiRpt) open->Unload();
    dialog.reset();
    StructuredQueryTest::TearDown();
  }
  std::vector<std::string> Versions() {
    std::vector<std::string> out;
    for (int i = 0; i < dialog->ComboVersion.ListCount(); ++i) out.push_back(dialog->ComboVersion.List(i));
    return out;
  }
  // Counts the rows held for the function: 0 when it is free, 1 when a window holds it.
  long Locks() { return Scalar("select count(*) from kitosystem..ua_task where cTaskCode='CA0621'").ToLong(); }

  std::shared_ptr<ca::FrmRptFilter> dialog;
};

// Picks an item through the reference lookup and checks what the dialog fills in from it.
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
  // An entry is the version, a bar and the description. The row inserted above has the oldest
  // version, so it comes last.
  EXPECT_EQ(versions.back(), "202512001 | 旧版");
  // The texts start with the version, so comparing whole entries checks the falling order; being
  // strict, it also rules out equal entries.
  for (size_t i = 1; i < versions.size(); ++i) EXPECT_GT(versions[i - 1], versions[i]);
  EXPECT_EQ(dialog->ComboVersion.ListIndex(), 0);
  // A named free item and an unnamed one; the others hidden.
  EXPECT_EQ(dialog->LabelFree[0].Caption(), "颜色");
  EXPECT_EQ(dialog->LabelFree[1].Caption(), "自由项2");
  EXPECT_EQ(dialog->LabelFreeValue[0].Caption(), "灰色");
  // Ten label slots exist; only the first two are in use for this item.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(dialog->LabelFree[i].Visible(), i < 2) << i;
    EXPECT_EQ(dialog->Line1[i].Visible(), i < 2) << i;
  }
  EXPECT_TRUE(texts->boxes.empty());
}

// Runs the codes through one dialog in turn, so state left by one case is there for the next: the
// part id found for "f001 " has to outlast the refusals.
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
    // Passed by reference; the handler sets it to keep the focus in the box when the code is
    // refused.
    bool cancel = false;
    dialog->TextcInvCode_Validate(cancel);
    EXPECT_EQ(cancel, !c.accepted) << c.typed;
    // A refused code leaves the box empty and an accepted one shows the stored spelling, so "f001
    // " becomes "F001". The empty entry is accepted and stays as typed.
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
  // The part id is still 18, but the code box is empty, and that is what OK complains about.
  dialog->cmdOk_Click();
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "请参照母件编码及版本！");
  EXPECT_TRUE(dialog->Visible());
}

// Code and version are filled in directly, without a lookup, so no part id stands behind them and
// OK has to refuse for that reason.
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

// With a window registered in the global, OK hands it the new choice and reloads it instead of
// opening another.
TEST_F(RptFilterTest, OkReloadsAnOpenQueryWindowWithoutTakingTheFunction) {
  auto query = std::make_shared<ca::FrmMutiRpt>();
  query->m_PartId = "19";
  query->m_CoVersion = "202601001";
  query->m_InvCode = "F002";
  // Loaded directly without applying the function, so there is no lock row yet; a count above 0 at
  // the end would mean that OK had taken it.
  query->Load();
  ca::G().gFrmMutiRpt = query;
  std::string code = "F001";
  ASSERT_TRUE(dialog->LookupParentCode(code));
  // Takes the last entry, the oldest version, which in the demo data is 202601001.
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

// With no window registered, OK takes the function, creates the window and stores it in the
// global. The lookup leaves the newest version chosen, so none is selected here.
TEST_F(RptFilterTest, OkWithoutAWindowOpensItHoldingTheFunction) {
  std::string code = "F001";
  ASSERT_TRUE(dialog->LookupParentCode(code));
  dialog->cmdOk_Click();
  // The global's type is wider than the window's; the cast gives null if the global is empty or
  // holds something else.
  auto open = std::dynamic_pointer_cast<ca::FrmMutiRpt>(ca::G().gFrmMutiRpt);
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->Visible());
  EXPECT_EQ(open->m_PartId, "18");
  // Nine characters are the version alone, without the bar and description shown in the combo.
  EXPECT_EQ(open->m_CoVersion.size(), 9u);
  EXPECT_EQ(Locks(), 1);
  // The local pointer keeps the window alive through Unload, which clears the global and gives the
  // lock row back.
  open->Unload();
  EXPECT_FALSE(ca::G().gFrmMutiRpt);
  EXPECT_EQ(Locks(), 0);
}

}  // namespace
