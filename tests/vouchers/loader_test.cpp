// The grid loader on the sales cost variance lines: what a load shows and colours, its total row
// and voucher-type list, the lines it chooses by voucher and id list, the states without a kind,
// the error path, amounts beyond the range, and the voucher-type fix-up of the kinds that write one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "kinds.h"
#include "platform/com/error.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/gridloader.h"

namespace vouchers_test {
namespace {

class Loader : public Started {
 public:
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf");
    const std::string cols =
        "cType, iPeriod, cSBVCode, iSBVSubSN, iOrder, AutoId, cInvCode, cRdCode, iamo, cborsjtid, cledsjtid, "
        "ccomments, cZwVoucherType, cuser, bdel, bbuild, copernum";
    auto line = [&](const std::string& values) { return AddLine(cols, values); };
    // Period 3, in document order: two lines of S-1/1 (the first set aside, the second held), one
    // of S-1/2 (held by blanks only, no voucher type) and one of S-2/2.
    id2_ = line("N'结转销售成本差异', 3, 'S-1', 1, 2, 12, 'F001', '201', 0.334, '6401', NULL, NULL, '记', 'u2', 0, 0, NULL");
    id1_ = line("N'结转销售成本差异', 3, 'S-1', 1, 1, 11, 'F001', '201', 10.256, '6401', '1405', N'销售差异', '转', NULL, 1, 0, NULL");
    id4_ = line("N'结转销售成本差异', 3, 'S-2', 2, 1, 14, 'S001', NULL, 1, NULL, NULL, NULL, '收', NULL, 0, 0, NULL");
    id3_ = line("N'结转销售成本差异', 3, 'S-1', 2, 1, 13, 'S001', '201', 5, NULL, NULL, NULL, NULL, '  ', 0, 0, NULL");
    // Not shown in the pending lines of period 3: another period, another kind, a built line.
    line("N'结转销售成本差异', 4, 'S-9', 1, 1, 19, 'F001', '201', 7, NULL, NULL, NULL, '记', NULL, 0, 0, NULL");
    line("N'结转存货更新差异', 3, 'S-9', 1, 1, 18, 'F001', '201', 7, NULL, NULL, NULL, '记', NULL, 0, 0, NULL");
    built_ = line("N'结转销售成本差异', 3, 'S-8', 1, 1, 17, 'F001', '201', 2.5, NULL, NULL, NULL, '转', NULL, 0, 1, N'V''9'");
    // The first line's departments: a code the ledger has no department of, and machining's.
    Exec("update pl_CO_CA_SPDf set cbordepid = 'ZZ', cleddepid = '05' where ID = " + std::to_string(id1_));

    f_ = std::make_shared<ca::frmvofin>();
    // The loader alone: the form's choice handlers stay out of the lists the tests set.
    for (ui::Control* c : f_->Controls())
      if (auto* list = dynamic_cast<ui::SuiteComboBox*>(c)) list->OnSelChange = nullptr;
    f_->DbErrors().SetClock({[this](std::chrono::microseconds d) { pauses_.push_back(d.count()); }, [] { return 0.0; }});
    f_->SetupSGD7Header();
    for (int p = 1; p <= 12; ++p) f_->Combo3.AddItem(std::to_string(p));
    f_->Combo3.SetListIndex(2);
    f_->Combo3.SetTag("2");
    for (const char* t : {"转 转账凭证", "记 记账凭证", "收 收款凭证", "记"}) f_->KITOComboBox3.AddItem(t);
    f_->KITOComboBox3.SetListIndex(0);
    f_->SSTab1.SetTab(6);
  }

  // Data rows and the total row as "|"-joined cells.
  std::vector<std::string> Grid() {
    std::vector<std::string> out;
    for (int r = 1; r < f_->SGD7.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < f_->SGD7.Cols(); ++c) row += (c ? "|" : "") + f_->SGD7.TextMatrix(r, c);
      out.push_back(row);
    }
    return out;
  }
  // One letter per cell of a row: g grey, t total, a / b the bands, . none.
  std::string Colours(int r) {
    std::string out;
    for (int c = 0; c < f_->SGD7.Cols(); ++c) {
      long v = f_->SGD7.CellBackColorAt(r, c);
      out += ColourLetter(v);
    }
    return out;
  }
  std::vector<std::string> Table() { return Rows("select * from pl_CO_CA_SPDf order by ID"); }

  std::shared_ptr<ca::frmvofin> f_;
  long id1_ = 0, id2_ = 0, id3_ = 0, id4_ = 0, built_ = 0;
  std::vector<long long> pauses_;
};

TEST_F(Loader, PendingLinesOfThePeriodWithHeldGreyBandsAndTotal) {
  const auto before = Table();
  f_->Picture1.SetBackColor(0);
  f_->SGD7.SetRedraw(false);
  f_->GRIDshow(10);

  const std::string i1 = std::to_string(id1_), i2 = std::to_string(id2_), i3 = std::to_string(id3_),
                    i4 = std::to_string(id4_);
  EXPECT_EQ(Grid(), (std::vector<std::string>{
                        "11|销售出库|S-1|1|F001|减速机|A型 i=10|10.256|6401|1405|销售差异|ZZ|机加工车间|" + std::string(kSales) + "|" + i1,
                        "12|销售出库|S-1|1|F001|减速机|A型 i=10|0.334|6401|||||" + std::string(kSales) + "|" + i2,
                        "13|销售出库|S-1|2|S001|输入轴|A-01|5.00||||||" + std::string(kSales) + "|" + i3,
                        "14||S-2|2|S001|输入轴|A-01|1.00||||||" + std::string(kSales) + "|" + i4,
                        // Each amount with every place stored; the total adds them in ten-thousandths.
                        "||" + ca::GetText("Norv.ca.tekvar.frmdefration.00642") + "|||||16.59|||||||"}));
  // Bands by document and line; a held line (even by blanks) grey from the amount on; the
  // departments grey on every line; a free line's missing parts marked.
  EXPECT_EQ(Colours(1), ".aaaaaa....gg..");
  EXPECT_EQ(Colours(2), ".aaaaaagggggggg");
  EXPECT_EQ(Colours(3), ".bbbbbbgggggggg");
  EXPECT_EQ(Colours(4), ".aaaaaa.mmmgg..");  // what a voucher still needs of the line, marked
  EXPECT_EQ(Colours(5), "ttttttttttttttt");
  EXPECT_EQ(f_->SGD7.Row(), 5);
  EXPECT_EQ(f_->SGD7.Col(), 14);
  // The list shows the type of the first line not set aside; of two items with that code the
  // last, and an item without a blank is a code alone.
  EXPECT_EQ(f_->KITOComboBox3.ListIndex(), 3);
  // Nothing is written; the load ends with its closing step.
  EXPECT_EQ(Table(), before);
  EXPECT_TRUE(f_->m_SyncVoucherType);
  EXPECT_EQ(f_->MousePointer(), 0);
  EXPECT_EQ(f_->Picture1.BackColor(), ui::kColorButtonFace);
  EXPECT_TRUE(f_->SGD7.Redraw());
  EXPECT_TRUE(Prompts().empty());

  // A second load replaces the rows.
  f_->GRIDshow(10);
  EXPECT_EQ(f_->SGD7.Rows(), 6);
}

// Amounts left beyond an amount's bound by an older version or another program (the columns refuse
// them today): the tab lists every line, those with the amounts as stored, each by the cells' one
// rule (every place stored, in digits also beyond a Currency, so that a cell reads as the total
// adds it; a value that is no number as it stands), names their rows once the load is done, so that
// they can be corrected there, and adds what it can read into the total; an amount at the very end
// of the bound is an amount like any other.
TEST_F(Loader, AnAmountBeyondTheRangeIsShownAndItsRowNamed) {
  ASSERT_NO_FATAL_FAILURE(WriteRaw("update pl_CO_CA_SPDf set iamo = 99999999999.9999 where ID = " + std::to_string(id1_) +
                                   "; update pl_CO_CA_SPDf set iamo = 1e16 where ID = " + std::to_string(id2_) +
                                   "; update pl_CO_CA_SPDf set iamo = -9e999 where ID = " + std::to_string(id3_) +
                                   "; update pl_CO_CA_SPDf set iamo = 12345678901234.56 where ID = " +
                                   std::to_string(id4_)));
  f_->GRIDshow(10);
  const auto grid = Grid();
  ASSERT_EQ(grid.size(), 5u) << ::testing::PrintToString(grid);
  const int amount = 7;
  EXPECT_EQ(f_->SGD7.TextMatrix(1, amount), "99999999999.9999");  // the end of the bound, every digit
  EXPECT_EQ(f_->SGD7.TextMatrix(2, amount), "10000000000000000.00");  // by the cells' rule, as the total adds it
  EXPECT_EQ(f_->SGD7.TextMatrix(3, amount), "-∞");
  // The double 12345678901234.560546875 to its four places.
  EXPECT_EQ(f_->SGD7.TextMatrix(4, amount), "12345678901234.5605");
  // 99999999999.9999 + 10^16 + 12345678901234.5605; the infinity adds nothing.
  EXPECT_EQ(f_->SGD7.TextMatrix(5, amount), "10012445678901234.5604");
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(f_->SGD7.TextMatrix(r, 14), std::to_string(std::vector<long>{id1_, id2_, id3_, id4_}[r - 1]));
  auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, ca::GetText("Norv.ca.tekvar.frmvofin.amountbeyond", "2, 3, 4", "99999999999.9999"));
  EXPECT_EQ(boxes[0].flags, ca::vbInformation);
  EXPECT_EQ(boxes[0].target, ca::GetText("Norv.ca.tekvar.frmvofin.01913"));
  EXPECT_TRUE(f_->m_SyncVoucherType);
}

TEST_F(Loader, LinesByVoucherAndByIdList) {
  struct Case {
    std::string copernum, sIDs;
    std::vector<long*> shown;
  } cases[] = {
      {"V'9", "", {&built_}},
      {" V'9 ", "", {}},  // the number is taken as it stands
      {"V'9", "1", {}},
      {"", "", {&id1_, &id2_, &id3_, &id4_}},
      {"", "  ", {&id1_, &id2_, &id3_, &id4_}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.copernum + "/" + c.sIDs);
    f_->copernum = c.copernum;
    f_->sIDs = c.sIDs;
    f_->GRIDshow(10);
    std::vector<std::string> ids;
    for (int r = 1; r + 1 < f_->SGD7.Rows(); ++r) ids.push_back(f_->SGD7.TextMatrix(r, 14));
    std::vector<std::string> want;
    for (long* id : c.shown) want.push_back(std::to_string(*id));
    EXPECT_EQ(ids, want);
  }
  // The id list, with blanks around its numbers; the built line is not pending.
  f_->copernum = "";
  f_->sIDs = " " + std::to_string(id3_) + " , " + std::to_string(id1_) + "," + std::to_string(built_);
  f_->GRIDshow(10);
  EXPECT_EQ(f_->SGD7.Rows(), 4);
  EXPECT_EQ(f_->SGD7.TextMatrix(1, 14), std::to_string(id1_));
  EXPECT_EQ(f_->SGD7.TextMatrix(2, 14), std::to_string(id3_));
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Loader, AnIdListThatIsNoListIsRefused) {
  const auto before = Table();
  for (std::string ids : {"1) or (1=1", "1,,2", "1 2", "-1", "1;delete from pl_CO_CA_SPDf", "x"}) {
    SCOPED_TRACE(ids);
    f_->sIDs = ids;
    f_->Combo3.SetListIndex(4);
    ui::Interactions().QueueAnswer(ca::vbOK);
    f_->GRIDshow(10);
    EXPECT_EQ(Prompts(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmvofin.BadLineIds", ids)});
    EXPECT_EQ(f_->SGD7.Rows(), 1);
    EXPECT_EQ(f_->Combo3.ListIndex(), 2);
  }
  EXPECT_EQ(Table(), before);
}

TEST_F(Loader, StatesWithoutAKindRunTheClosingStepOnly) {
  f_->GRIDshow(10);
  const auto shown = Grid();
  for (int16_t state : {3, 9, 0, 11}) {
    SCOPED_TRACE(state);
    f_->m_SyncVoucherType = false;
    f_->SetMousePointer(11);
    f_->Picture1.SetBackColor(0);
    f_->SGD7.SetRedraw(false);
    f_->GRIDshow(state);
    EXPECT_EQ(Grid(), shown);
    EXPECT_TRUE(f_->m_SyncVoucherType);
    EXPECT_EQ(f_->MousePointer(), 0);
    EXPECT_EQ(f_->Picture1.BackColor(), ui::kColorButtonFace);
    EXPECT_TRUE(f_->SGD7.Redraw());
  }
}

TEST_F(Loader, AFailedQueryPutsTheListsBackAndSkipsTheClosingStep) {
  // Tab 7's lists and the period had been changed for this load; their Tags hold the last good one.
  f_->SSTab1.SetTab(7);
  for (auto* combo : {&f_->KITOComboBox4, &f_->KITOComboBox6})
    for (const char* t : {"a", "b", "c"}) combo->AddItem(t);
  f_->KITOComboBox4.SetListIndex(2);
  f_->KITOComboBox4.SetTag("1");
  f_->KITOComboBox6.SetListIndex(1);
  f_->KITOComboBox6.SetTag(" 0 ");
  f_->Combo3.SetListIndex(4);
  f_->Picture1.SetBackColor(0);
  f_->SGD7.SetRedraw(false);

  db::AddFault(db::Fault("FROM \"pl_CO_CA_SPDf\" LEFT JOIN \"Inventory\"", 1, db::kErrProvider, "no such view"));
  ui::Interactions().QueueAnswer(ca::vbOK);
  f_->GRIDshow(10);
  auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].prompt.find("no such view"), std::string::npos);
  EXPECT_EQ(boxes[0].flags, ca::vbExclamation);
  EXPECT_EQ(boxes[0].target, ca::GetText("Norv.ca.tekvar.frmvofin.01913"));
  EXPECT_EQ(f_->KITOComboBox4.ListIndex(), 1);
  EXPECT_EQ(f_->KITOComboBox6.ListIndex(), 0);
  EXPECT_EQ(f_->Combo3.ListIndex(), 2);
  EXPECT_EQ(f_->SGD7.Rows(), 1);
  EXPECT_TRUE(f_->m_SyncVoucherType);
  EXPECT_EQ(f_->MousePointer(), 0);
  EXPECT_EQ(f_->Picture1.BackColor(), 0);
  EXPECT_FALSE(f_->SGD7.Redraw());

  // A locked table is waited for and the query run again: the load completes without a box.
  db::AddFault(db::Fault("FROM \"pl_CO_CA_SPDf\" LEFT JOIN \"Inventory\"", 1, db::kErrTableExclusive, "locked"));
  f_->GRIDshow(10);
  EXPECT_EQ(f_->SGD7.Rows(), 6);
  EXPECT_EQ(pauses_, std::vector<long long>{1000});
  EXPECT_EQ(ui::Interactions().MessageBoxes().size(), 1u);
}

TEST_F(Loader, FilterListsGoBackToTheirTags) {
  struct Case {
    int tab;
    std::vector<ui::SuiteComboBox*> lists;  // set from their Tags (first one's Tag decides)
  };
  auto& f = *f_;
  std::vector<Case> cases = {{0, {&f.Combo1, &f.Combo11}}, {3, {&f.Combo10, &f.Combo9}},
                             {4, {&f.Combo13, &f.Combo14}}, {7, {&f.KITOComboBox4, &f.KITOComboBox6}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.tab);
    f.SSTab1.SetTab(c.tab);
    for (auto* l : c.lists) {
      l->Clear();
      for (const char* t : {"a", "b", "c"}) l->AddItem(t);
      l->SetListIndex(2);
      l->SetTag("0");
    }
    c.lists[1]->SetTag("");  // a list without a Tag keeps its index
    f.RestoreFilterCombos();
    EXPECT_EQ(c.lists[0]->ListIndex(), 0);
    EXPECT_EQ(c.lists[1]->ListIndex(), 2);
    // Without the first list's Tag nothing moves; a Tag naming no item is passed over.
    c.lists[0]->SetListIndex(2);
    c.lists[0]->SetTag(" ");
    c.lists[1]->SetTag("0");
    f.RestoreFilterCombos();
    EXPECT_EQ(c.lists[0]->ListIndex(), 2);
    EXPECT_EQ(c.lists[1]->ListIndex(), 2);
    c.lists[0]->SetTag("7");
    f.RestoreFilterCombos();
    EXPECT_EQ(c.lists[0]->ListIndex(), 2);
    EXPECT_EQ(c.lists[1]->ListIndex(), 0);
  }
  // Tab 1: its department list from its Tag, else the tab shown again.
  for (const char* t : {"a", "b"}) f.Combo4.AddItem(t);
  f.SSTab1.SetTab(1);
  f.Combo4.SetTag("1");
  f.RestoreFilterCombos();
  EXPECT_EQ(f.Combo4.ListIndex(), 1);
  f.Combo4.SetTag("");
  f.RestoreFilterCombos();
  EXPECT_EQ(f.SSTab1.Tab(), 1);
}

TEST_F(Loader, NullToEmpty) {
  com::Variant null = com::Variant::Null();
  EXPECT_EQ(ca::frmvofin::NullToEmpty(null).ToString(), "");
  EXPECT_TRUE(null.IsString());
  EXPECT_EQ(null.ToString(), "");
  com::Variant zero(0L);
  EXPECT_EQ(ca::frmvofin::NullToEmpty(zero).ToDouble(), 0);
  EXPECT_FALSE(zero.IsString());
}

// A kind that writes the tab's voucher type into lines loaded without one (the sales cost kind
// with its type read as stored, and a fix-up statement).
TEST_F(Loader, TheVoucherTypeFixUpRunsOnceOnFreeLinesAndNeverForAVoucher) {
  ca::frmvofin::KindLoad load;
  for (const auto& k : ca::KindLoads())
    if (k.state == 10) load = k;
  load.sql = [](const ca::LoadSelection& s) {
    std::string sql = ca::SalesCostLinesSql(s);
    const std::string typed = "ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype";
    return sql.replace(sql.find(typed), typed.size(), "pl_CO_CA_SPDf.czwvouchertype");
  };
  load.fixUp = [](const std::string& code, const ca::LoadSelection& s) {
    return "UPDATE pl_CO_CA_SPDf SET czwvouchertype = N'" + code + "' where ctype = N'结转销售成本差异' and iperiod = " +
           s.period + " and bbuild = 0";
  };
  int updates = 0;
  db::SetTrace([&](const db::TraceEvent& e) { updates += e.original.rfind("UPDATE", 0) == 0; });
  f_->KITOComboBox3.SetListIndex(2);  // 收
  f_->RunLoad(10, &load);
  EXPECT_EQ(updates, 1);
  // The blank holder counts as free; the held and the set-aside lines keep their types.
  EXPECT_EQ(Rows("select ID, czwvouchertype from pl_CO_CA_SPDf where iperiod = 3 and bbuild = 0 and ctype = N'" +
                 std::string(kSales) + "' order by ID"),
            (std::vector<std::string>{std::to_string(id2_) + "|记", std::to_string(id1_) + "|转",
                                      std::to_string(id4_) + "|收", std::to_string(id3_) + "|收"}));
  EXPECT_EQ(f_->KITOComboBox3.ListIndex(), 2);

  // One voucher's built lines: no type is written.
  Exec("update pl_CO_CA_SPDf set czwvouchertype = NULL where ID = " + std::to_string(built_));
  updates = 0;
  f_->copernum = "V'9";
  f_->RunLoad(10, &load);
  db::SetTrace(nullptr);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(Scalar("select isnull(czwvouchertype, 'none') from pl_CO_CA_SPDf where ID = " + std::to_string(built_)),
            "none");
}

}  // namespace
}  // namespace vouchers_test
