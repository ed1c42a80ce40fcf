// The grid loader on the kinds beside the product receipt and sales cost lines: product issue
// variances (by order and by process), labour, overhead, outsourced processing, and the two update
// variance kinds. Per kind: the lines a selection chooses, the cells, grey cells and bands, the
// total row, the voucher type, the early end on an unknown department and the error path.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "kinds.h"
#include "platform/com/error.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/gridloader.h"

namespace vouchers_test {
namespace {

class Kinds : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf");
    // Period 3. Cost objects: 1 and 2 are the machining shop's production orders, 5 the assembly
    // shop's, 1001 the machining shop's outsourcing order.
    auto line = [&](const std::string& name, const std::string& type, const std::string& cols,
                    const std::string& values) {
      ids_[name] = AddLine("cType, iPeriod, " + cols, "N'" + type + "', 3, " + values);
    };
    const std::string order = "cPPid, cUsePPID, iamo, cborsjtid, cledsjtid, ccomments, cZwVoucherType, cuser, bdel, "
                              "bbuild, copernum, camoid, COVersion, cRdCode, cBusDepCode, iOrder";
    // Product issue variances.
    line("i.own", kIssue, order, "1, 0, 10.004, '6401', '1405', N'出库', '转', 'u2', 0, 0, NULL, '', 'V1', '201', '03', 0");
    line("i.om", kIssue, order, "1001, 1, 5, NULL, NULL, NULL, '记', NULL, 0, 0, NULL, '', 'V1', NULL, NULL, 0");
    line("i.other", kIssue, order, "5, 0, 4, NULL, NULL, NULL, '记', NULL, 0, 0, NULL, '', 'V1', NULL, NULL, 0");
    line("i.built", kIssue, order, "2, 0, 7, NULL, NULL, NULL, '记', NULL, 0, 1, N'V''9', '', 'V1', NULL, NULL, 0");
    line("i.free", kIssue, "cInvCode, iamo, cZwVoucherType, bdel, bbuild", "'F001', 1, '记', 0, 0");
    line("i.proc", kIssue, "csevid, iamo, cborsjtid, cZwVoucherType, cuser, bdel, bbuild",
         "'P0701', 2.5, '6401', '转', 'u3', 0, 0");
    line("i.proc2", kIssue, "csevid, iamo, cZwVoucherType, bdel, bbuild", "'P0701', 1.25, '转', 0, 0");
    // Labour, overhead and outsourced processing: own and outsourcing orders, another shop's, built.
    for (auto [prefix, type] : {std::pair{"l", kLabour}, {"o", kOverhead}, {"m", kOmCost}}) {
      const std::string p = prefix;
      line(p + ".own", type, order, "1, 0, 100, '5001', '2211', N'摘要', '记', NULL, 0, 0, NULL, '', 'V1', NULL, NULL, 0");
      line(p + ".om", type, order, "1001, 1, 50, NULL, NULL, NULL, '转', 'u2', 0, 0, NULL, '', 'V1', NULL, NULL, 0");
      line(p + ".other", type, order, "5, 0, 30, NULL, NULL, NULL, '记', NULL, 0, 0, NULL, '', 'V1', NULL, NULL, 0");
      line(p + ".built", type, order, "2, 0, 9, NULL, NULL, NULL, '记', NULL, 0, 1, N'V''9', '', 'V1', NULL, NULL, 0");
    }
    line("m.doc", kOmCost, "cVouchType, cVouchCode, cDeptID, cInvCode, iamo, cZwVoucherType, bdel, bbuild",
         "'OM', 'D-1', '05', 'S004', 8, '记', 0, 0");
    // Work-in-process update variances: order 1 twice (the second held), order 2, outsourcing.
    line("w.1", kWip, order, "1, 0, 1, '5001', '1405', NULL, '转', NULL, 1, 0, NULL, '', 'V1', NULL, NULL, 1");
    line("w.2", kWip, order, "1, 0, 2, NULL, NULL, NULL, '记', 'u2', 0, 0, NULL, '', 'V1', NULL, NULL, 2");
    line("w.3", kWip, order, "2, 0, 3, NULL, NULL, NULL, NULL, NULL, 0, 0, NULL, '', 'V1', NULL, NULL, 1");
    line("w.om", kWip, order, "1001, 1, 4, NULL, NULL, NULL, '记', NULL, 0, 0, NULL, '', 'V1', NULL, NULL, 1");
    line("w.built", kWip, order, "1, 0, 6, NULL, NULL, NULL, '记', NULL, 0, 1, N'V''9', '', 'V1', NULL, NULL, 3");
    // Inventory update variances in line order: S001 twice (the second held), S002, F001 built.
    const std::string inv = "cInvCode, iOrder, iamo, cborsjtid, cZwVoucherType, cuser, bdel, bbuild, copernum";
    line("v.1", kInventory, inv, "'S001', 1, 1, '1405', NULL, NULL, 0, 0, NULL");
    line("v.2", kInventory, inv, "'S001', 2, 2, NULL, '转', 'u2', 0, 0, NULL");
    line("v.3", kInventory, inv, "'S002', 3, 3, NULL, '记', NULL, 0, 0, NULL");
    line("v.built", kInventory, inv, "'F001', 4, 6, NULL, '记', NULL, 0, 1, N'V''9'");
    line("v.om", kInventory, inv + ", cUsePPID", "'S004', 5, 5, NULL, '记', NULL, 0, 0, NULL, 1");

    f_ = std::make_shared<ca::frmvofin>();
    for (ui::Control* c : f_->Controls())
      if (auto* list = dynamic_cast<ui::SuiteComboBox*>(c)) list->OnSelChange = nullptr;
    f_->SetupSGD8Header();
    f_->SetupJZCHGridHeader();
    for (int p = 1; p <= 12; ++p) f_->Combo3.AddItem(std::to_string(p));
    f_->Combo3.SetListIndex(2);
    f_->Combo3.SetTag("2");
    for (auto* dept : {&f_->Combo1, &f_->Combo10, &f_->Combo13, &f_->ComboOmCost1, &f_->KITOComboBox4}) {
      for (const char* d : {"机加工车间", "装配车间", "机修车间", "", "O'Brien"}) dept->AddItem(d);
      dept->SetListIndex(0);
    }
    for (auto* types : {&f_->Combo2, &f_->Combo9, &f_->Combo14, &f_->ComboOmCost2, &f_->KITOComboBox6, &f_->JZCHCombo2})
      for (const char* t : {"收 收款凭证", "转 转账凭证", "记 记账凭证"}) types->AddItem(t);
  }

  ui::SuperGrid& GridOf(int state) { return f_->GridOf(*ca::KindByState(state)); }
  // Data rows and the total row as "|"-joined cells.
  std::vector<std::string> Grid(int state) {
    ui::SuperGrid& g = GridOf(state);
    std::vector<std::string> out;
    for (int r = 1; r < g.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < g.Cols(); ++c) row += (c ? "|" : "") + g.TextMatrix(r, c);
      out.push_back(row);
    }
    return out;
  }
  // The line ids shown, in order (the id stands in the last column).
  std::vector<std::string> Shown(int state) {
    ui::SuperGrid& g = GridOf(state);
    std::vector<std::string> out;
    for (int r = 1; r + 1 < g.Rows(); ++r) out.push_back(g.TextMatrix(r, g.Cols() - 1));
    return out;
  }
  std::vector<std::string> Ids(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(std::to_string(ids_.at(n)));
    return out;
  }
  // One letter per cell of every row: g grey, t total, a / b the bands, . none.
  std::vector<std::string> Colours(int state) {
    ui::SuperGrid& g = GridOf(state);
    std::vector<std::string> out;
    for (int r = 1; r < g.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < g.Cols(); ++c) {
        long v = g.CellBackColorAt(r, c);
        row += ColourLetter(v);
      }
      out.push_back(row);
    }
    return out;
  }
  std::string Type(const std::string& name) {
    return Scalar("select isnull(czwvouchertype, 'none') from pl_CO_CA_SPDf where ID = " +
                  std::to_string(ids_.at(name)));
  }

  std::shared_ptr<ca::frmvofin> f_;
  std::map<std::string, long> ids_;
};

std::string Total() { return ca::GetText("Norv.ca.tekvar.frmdefration.00642"); }

// Each kind's rows as loaded: grey where nothing is typed and on held lines, the bands, the total
// row, and on a free line the cells a voucher still needs (amount, accounts, summary) marked.
TEST_F(Kinds, EachKindShowsItsCellsGreyCellsBandsAndTotal) {
  struct Case {
    int state;
    std::vector<std::string> rows, colours;
  } cases[] = {
      {1,
       {"1|销售出库|生产订单|MO2026010001|1|S001|输入轴|A-01|10.004|6401|1405|出库|||销售部|" + std::to_string(ids_["i.own"]),
        "1001||委外订单|OM2026010001|1|S004|箱体|A-04|5.00|||||||" + std::to_string(ids_["i.om"]),
        "|" + Total() + "|||||||15.004|||||||"},
       {".......ggggggggg", ".......g.mmmggg.", "tttttttttttttttt"}},
      {4,
       {"1|V1|生产订单|MO2026010001|1|S001|输入轴|A-01|100.00|5001|2211|摘要|||" + std::to_string(ids_["l.own"]),
        "1001|V1|委外订单|OM2026010001|1|S004|箱体|A-04|50.00||||||" + std::to_string(ids_["l.om"]),
        "|" + Total() + "|||||||150.00||||||"},
       {".......g....ggg", ".......gggggggg", "ttttttttttttttt"}},
      {5,
       {"1|V1|生产订单|MO2026010001|1|S001|输入轴|A-01|100.00|5001|2211|摘要|||" + std::to_string(ids_["o.own"]),
        "1001|V1|委外订单|OM2026010001|1|S004|箱体|A-04|50.00||||||" + std::to_string(ids_["o.om"]),
        "|" + Total() + "|||||||150.00||||||"},
       {".......g....ggg", ".......gggggggg", "ttttttttttttttt"}},
      // The fee document without an order first (its order line reads as a number); the caption
      // in column 2.
      {6,
       {"0||委外加工费|D-1|0|S004|箱体||8.00||||||" + std::to_string(ids_["m.doc"]),
        "1|V1|生产订单|MO2026010001|1|S001|输入轴|A-01|100.00|5001|2211|摘要|||" + std::to_string(ids_["m.own"]),
        "1001|V1|委外订单|OM2026010001|1|S004|箱体|A-04|50.00||||||" + std::to_string(ids_["m.om"]),
        "||" + Total() + "||||||158.00||||||"},
       {".......g.mmmggg", ".......g....ggg", ".......gggggggg", "ttttttttttttttt"}},
      // Bands by order number and model text; the held line grey from its amount on.
      {7,
       {"1|生产订单 |MO2026010001 |1 |S001 |输入轴 |A-01 |1.00|5001|1405||||" + std::to_string(ids_["w.1"]),
        "1|生产订单 |MO2026010001 |1 |S001 |输入轴 |A-01 |2.00||||||" + std::to_string(ids_["w.2"]),
        "2|生产订单 |MO2026010001 |2 |S002 |输出轴 |A-02 |3.00||||||" + std::to_string(ids_["w.3"]),
        "1001|委外订单 |OM2026010001 |1 |S004 |箱体 |A-04 |4.00||||||" + std::to_string(ids_["w.om"]),
        "|" + Total() + "||||||10.00||||||"},
       {".aaaaaa...mgg.", ".aaaaaaggggggg", ".bbbbbb.mmmgg.", ".aaaaaa.mmmgg.", "tttttttttttttt"}},
      // Bands by name and model text; the held line grey from its amount on.
      {8,
       {"|S001 |输入轴 |A-01 |1.00|1405|||||" + std::to_string(ids_["v.1"]),
        "|S001 |输入轴 |A-01 |2.00||||||" + std::to_string(ids_["v.2"]),
        "|S002 |输出轴 |A-02 |3.00||||||" + std::to_string(ids_["v.3"]), "|" + Total() + "|||6.00||||||"},
       {".aaa..mmgg.", ".aaaggggggg", ".bbb.mmmgg.", "ttttttttttt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    f_->GRIDshow(static_cast<int16_t>(c.state));
    EXPECT_EQ(Grid(c.state), c.rows);
    EXPECT_EQ(Colours(c.state), c.colours);
    EXPECT_TRUE(f_->m_SyncVoucherType);
    EXPECT_EQ(f_->MousePointer(), 0);
  }
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Kinds, LinesByVoucherIdListAndDepartment) {
  struct Case {
    int state;
    std::string copernum, sIDs;
    int dept;  // index in the department list
    std::vector<std::string> shown;
  };
  const std::string ownAndOther = std::to_string(ids_["l.own"]) + "," + std::to_string(ids_["l.other"]);
  const std::vector<Case> cases = {
      // Pending lines of the department's orders; without a department none (parts A and B).
      {1, "", "", 1, Ids({"i.other"})},
      {4, "", "", 1, Ids({"l.other"})},
      {4, "", "", 3, {}},
      // One voucher's built lines of every department; a number with blanks is no voucher number.
      {1, "V'9", "", 0, Ids({"i.built"})},
      {4, "V'9", "", 1, Ids({"l.built"})},
      {5, " V'9 ", "", 0, {}},
      {7, "V'9", "", 4, Ids({"w.built"})},
      {8, "V'9", "", 0, Ids({"v.built"})},
      // An id list narrows the pending lines of the department.
      {4, "", ownAndOther, 0, Ids({"l.own"})},
      {8, "", std::to_string(ids_["v.3"]) + " , " + std::to_string(ids_["v.built"]), 0, Ids({"v.3"})},
      // Outsourced processing: the department's documents without an order are chosen as the
      // orders' lines are (a voucher's view shows its own lines, an id list narrows them).
      {6, "V'9", "", 0, Ids({"m.built"})},
      {6, "", std::to_string(ids_["m.om"]), 0, Ids({"m.om"})},
      {6, "", "", 1, Ids({"m.other"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + c.copernum + "/" + c.sIDs + "/" + std::to_string(c.dept));
    f_->copernum = c.copernum;
    f_->sIDs = c.sIDs;
    for (auto* dept : {&f_->Combo1, &f_->Combo10, &f_->Combo13, &f_->ComboOmCost1, &f_->KITOComboBox4})
      dept->SetListIndex(c.dept);
    f_->GRIDshow(static_cast<int16_t>(c.state));
    EXPECT_EQ(Shown(c.state), c.shown);
  }
  // A department name with a quote is a name like any other (no cost centre carries it: kind 4
  // has no such test and finds nothing).
  f_->copernum = "";
  f_->sIDs = "";
  f_->Combo10.SetListIndex(4);
  f_->GRIDshow(4);
  EXPECT_EQ(GridOf(4).Rows(), 1);
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Kinds, ProductIssueSwitchesLayoutByTheDepartment) {
  ui::SuperGrid& g = f_->SGD1;
  f_->GRIDshow(1);
  EXPECT_EQ(g.Cols(), 16);
  EXPECT_EQ(g.Rows(), 4);
  // The repair shop is no base cost centre: its process lines, the held one grey from its amount,
  // the line id grey on every line, the total in one row (caption, nothing, the sum).
  f_->Combo1.SetListIndex(2);
  f_->GRIDshow(1);
  EXPECT_EQ(g.Cols(), 9);
  EXPECT_EQ(Grid(1), (std::vector<std::string>{"P0701|设备维修|2.50|6401|||||" + std::to_string(ids_["i.proc"]),
                                               "P0701|设备维修|1.25||||||" + std::to_string(ids_["i.proc2"]),
                                               Total() + "||3.75||||||"}));
  EXPECT_EQ(Colours(1), (std::vector<std::string>{"..ggggggg", "...mmmggg", "ttttttttt"}));
  // No department: by order, with the lines without an order and without a cost centre.
  f_->Combo1.SetListIndex(3);
  f_->GRIDshow(1);
  EXPECT_EQ(g.Cols(), 16);
  std::vector<std::string> ids = Shown(1);
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> want = Ids({"i.free", "i.proc", "i.proc2"});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ids, want);
  // And back to the process layout; a property other than 1 is no base one either.
  Exec("update ca_depdf set cProperty = 0 where cDeptID = '07'");
  f_->Combo1.SetListIndex(2);
  f_->GRIDshow(1);
  EXPECT_EQ(g.Cols(), 9);
  EXPECT_EQ(g.Rows(), 4);
}

TEST_F(Kinds, AnUnknownDepartmentEndsTheLoadEarly) {
  struct Case {
    int state;
    ui::SuiteComboBox* dept;
  } cases[] = {{1, &f_->Combo1}, {5, &f_->Combo13}, {6, &f_->ComboOmCost1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    c.dept->SetListIndex(0);
    f_->GRIDshow(static_cast<int16_t>(c.state));
    const auto shown = Grid(c.state);
    const int cols = GridOf(c.state).Cols();
    ASSERT_GT(shown.size(), 1u);
    // A name with a quote that no cost centre carries, and (kinds 5 and 6) no department at all.
    for (int index : c.state == 1 ? std::vector<int>{4} : std::vector<int>{4, 3}) {
      c.dept->SetListIndex(index);
      f_->m_SyncVoucherType = false;
      f_->Picture1.SetBackColor(0);
      f_->GRIDshow(static_cast<int16_t>(c.state));
      EXPECT_EQ(Grid(c.state), shown);
      EXPECT_EQ(GridOf(c.state).Cols(), cols);
      EXPECT_TRUE(f_->m_SyncVoucherType);
      EXPECT_EQ(f_->MousePointer(), 0);
      EXPECT_EQ(f_->Picture1.BackColor(), 0);  // no closing step
    }
  }
  // The labour kind asks nothing: an unknown department shows no lines.
  f_->Combo10.SetListIndex(4);
  f_->GRIDshow(4);
  EXPECT_EQ(GridOf(4).Rows(), 1);
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Kinds, TheFirstLiveLineMovesTheVoucherTypeList) {
  struct Case {
    int state;
    ui::SuiteComboBox* types;
    int index;  // the list's index afterwards (it starts at 0)
  } cases[] = {
      {7, &f_->KITOComboBox6, 2},  // the set-aside first line is passed over: the second's 记
      {8, &f_->JZCHCombo2, 0},     // the first line has no type: the list stays
      {5, &f_->Combo14, 2},
      {6, &f_->ComboOmCost2, 2},   // the fee document's 记
  };
  const auto before = Rows("select ID, czwvouchertype from pl_CO_CA_SPDf order by ID");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    c.types->SetListIndex(0);
    f_->GRIDshow(static_cast<int16_t>(c.state));
    EXPECT_EQ(c.types->ListIndex(), c.index);
  }
  // Typed lines only, and the update variance kinds write no type for their untyped lines.
  EXPECT_EQ(Rows("select ID, czwvouchertype from pl_CO_CA_SPDf order by ID"), before);
  EXPECT_EQ(Type("w.3"), "none");
  EXPECT_EQ(Type("v.1"), "none");
}

TEST_F(Kinds, UntypedLinesTakeTheTabsTypeOnTheDepartmentsOwnOrders) {
  // An untyped line of the machining shop's order: the own-order lines of the department with no
  // expense item take the chosen type; held, set-aside, built and other shops' lines keep theirs.
  Exec("update pl_CO_CA_SPDf set czwvouchertype = NULL where ID = " + std::to_string(ids_["l.own"]));
  Exec("update pl_CO_CA_SPDf set czwvouchertype = NULL, camoid = NULL where ID = " + std::to_string(ids_["l.other"]));
  const long own2 = AddLine("cType, iPeriod, cPPid, iamo, cZwVoucherType, cuser, bdel, camoid",
                            "N'结转本期发生人工费用', 3, 2, 1, '转', 'u5', 0, ''");
  f_->Combo9.SetListIndex(0);  // 收
  f_->GRIDshow(4);
  EXPECT_EQ(Type("l.own"), "收");
  // Another line of the department's orders that a user holds keeps its type.
  EXPECT_EQ(Scalar("select czwvouchertype from pl_CO_CA_SPDf where ID = " + std::to_string(own2)), "转");
  EXPECT_EQ(Type("l.om"), "转");
  EXPECT_EQ(Type("l.other"), "none");
  EXPECT_EQ(Type("l.built"), "记");
  EXPECT_EQ(f_->Combo9.ListIndex(), 0);

  // One voucher's built lines: nothing is written.
  Exec("update pl_CO_CA_SPDf set czwvouchertype = NULL where ID = " + std::to_string(ids_["l.built"]));
  f_->copernum = "V'9";
  f_->GRIDshow(4);
  EXPECT_EQ(Type("l.built"), "none");
  // Only held lines loaded: nothing is written either.
  f_->copernum = "";
  Exec("update pl_CO_CA_SPDf set czwvouchertype = NULL where ID = " + std::to_string(ids_["o.om"]));
  Exec("update pl_CO_CA_SPDf set bdel = 1 where ID = " + std::to_string(ids_["o.own"]));
  f_->Combo14.SetListIndex(0);
  f_->GRIDshow(5);
  EXPECT_EQ(Type("o.om"), "none");
  EXPECT_EQ(Type("o.own"), "记");
}

TEST_F(Kinds, ANullAmountOrProcessNameTakesTheErrorPath) {
  struct Case {
    int state;
    std::string sql;
    int rows;  // the header and the rows written up to the failing line (no total row)
  } cases[] = {
      {4, "update pl_CO_CA_SPDf set iamo = NULL where ID = " + std::to_string(ids_["l.om"]), 3},
      {1, "update ca_predf set cprocedurename = NULL where cprocedureid = 'P0701'", 2},
  };
  f_->Combo1.SetListIndex(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Exec(c.sql);
    f_->Picture1.SetBackColor(0);
    ui::Interactions().QueueAnswer(ca::vbOK);
    f_->GRIDshow(static_cast<int16_t>(c.state));
    EXPECT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(GridOf(c.state).Rows(), c.rows);
    EXPECT_TRUE(f_->m_SyncVoucherType);
    EXPECT_EQ(f_->Picture1.BackColor(), 0);
  }
  // The update variance kinds read a missing amount as 0.
  Exec("update pl_CO_CA_SPDf set iamo = NULL where ID = " + std::to_string(ids_["w.om"]));
  f_->GRIDshow(7);
  EXPECT_EQ(f_->SGD8.TextMatrix(4, 7), "0.00");
  EXPECT_TRUE(Prompts().empty());
}

}  // namespace
}  // namespace vouchers_test
