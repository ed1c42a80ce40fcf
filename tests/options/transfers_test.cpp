// The move buttons of the material and labour tabs: what each moves from where to where, the
// selection left behind, the lists kept in step with their collections, the rework combo and the
// labour tab's preconditions.
#include <string>
#include <vector>

#include "fixture.h"

namespace options_test {
namespace {

using Names = std::vector<std::string>;

class Transfers : public OptionsFixture {
 protected:
  // Every list of both tabs filled from a collection of its own, the labour tab as payroll shows it.
  void Fill() {
    auto& f = F();
    f.m_colOutType = Items({{"201", "销售出库"}, {"204", "返工返修出库"}, {"206", "调拨出库"}});
    f.m_colAsMtl = Items({{"202", "领料出库"}, {"203", "委外发料"}});
    f.m_colOtherOutType = Items({{"205", "其他出库"}});
    f.m_colInType = Items({{"101", "采购入库"}, {"103", "委外加工入库"}});
    f.m_colAsProd = Items({{"102", "产成品入库"}});
    f.m_colOtherInType = Items({{"104", "其他入库"}});
    f.m_colMpType = Items({{"3", "企业管理人员"}, {"4", "学徒"}});
    f.m_colAsManu = Items({{"2", "车间管理人员"}});
    f.m_colAsMp = Items({{"1", "生产工人"}});
    f.m_iCalMode = 0;
    f.InCode([&] { f.chkSCZZ.SetValue(1); });
    f.optMaterial_Click(1);
    for (auto [list, items] : Labour()) {
      list->Clear();
      list->SetEnabled(true);
      for (long i = 1; i <= (*items)->Count(); ++i) list->AddItem((*items)->ItemAt(i)->Name());
    }
    f.m_bNoManuDetails = false;
    f.cmdApply.SetEnabled(false);
  }
  std::vector<std::pair<ui::ListBox*, iface::KeyedCollectionPtr*>> Labour() {
    auto& f = F();
    return {{&f.lstMpType, &f.m_colMpType}, {&f.lstAsManu, &f.m_colAsManu}, {&f.lstAsMp, &f.m_colAsMp}};
  }
  std::vector<std::pair<ui::ListBox*, iface::KeyedCollectionPtr*>> Material() {
    auto& f = F();
    return {{&f.lstOutType, &f.m_colOutType},     {&f.lstAsMtl, &f.m_colAsMtl},   {&f.OtherOutType, &f.m_colOtherOutType},
            {&f.lstInType, &f.m_colInType},       {&f.lstAsProd, &f.m_colAsProd}, {&f.OtherInType, &f.m_colOtherInType}};
  }
  static Names Keys(const iface::KeyedCollectionPtr& items) {
    Names out;
    for (long i = 1; i <= items->Count(); ++i) out.push_back(items->ItemAt(i)->Name());
    return out;
  }
  // Every list shows its collection's names in the collection's order.
  void ExpectInStep() {
    for (auto& sides : {Material(), Labour()})
      for (auto [list, items] : sides) EXPECT_EQ(ListItems(*list), Keys(*items)) << list->Name();
  }
  void Click(const std::string& array, int index) {
    auto& f = F();
    if (array == "cmdOperate") f.cmdOperate_Click(static_cast<int16_t>(index));
    if (array == "cmdToManu") f.cmdToManu_Click(static_cast<int16_t>(index));
    if (array == "cmdToMp") f.cmdToMp_Click(static_cast<int16_t>(index));
  }
};

TEST_F(Transfers, EveryButtonMovesFromItsSourceToItsTarget) {
  auto& f = F();
  const struct {
    const char* array;
    int index;
    ui::ListBox* from;
    ui::ListBox* to;
    bool all;
  } cases[] = {
      {"cmdOperate", 0, &f.lstOutType, &f.lstAsMtl, false},     {"cmdOperate", 1, &f.lstOutType, &f.lstAsMtl, true},
      {"cmdOperate", 2, &f.lstAsMtl, &f.lstOutType, false},     {"cmdOperate", 3, &f.lstAsMtl, &f.lstOutType, true},
      {"cmdOperate", 4, &f.lstInType, &f.lstAsProd, false},     {"cmdOperate", 5, &f.lstInType, &f.lstAsProd, true},
      {"cmdOperate", 6, &f.lstAsProd, &f.lstInType, false},     {"cmdOperate", 7, &f.lstAsProd, &f.lstInType, true},
      {"cmdOperate", 8, &f.OtherOutType, &f.lstOutType, true},  {"cmdOperate", 9, &f.OtherOutType, &f.lstOutType, false},
      {"cmdOperate", 10, &f.lstOutType, &f.OtherOutType, true}, {"cmdOperate", 11, &f.lstOutType, &f.OtherOutType, false},
      {"cmdOperate", 12, &f.OtherInType, &f.lstInType, true},   {"cmdOperate", 13, &f.OtherInType, &f.lstInType, false},
      {"cmdOperate", 14, &f.lstInType, &f.OtherInType, true},   {"cmdOperate", 15, &f.lstInType, &f.OtherInType, false},
      {"cmdToManu", 0, &f.lstMpType, &f.lstAsManu, false},      {"cmdToManu", 1, &f.lstMpType, &f.lstAsManu, true},
      {"cmdToManu", 2, &f.lstAsManu, &f.lstMpType, false},      {"cmdToManu", 3, &f.lstAsManu, &f.lstMpType, true},
      {"cmdToMp", 0, &f.lstMpType, &f.lstAsMp, false},          {"cmdToMp", 1, &f.lstMpType, &f.lstAsMp, true},
      {"cmdToMp", 2, &f.lstAsMp, &f.lstMpType, false},          {"cmdToMp", 3, &f.lstAsMp, &f.lstMpType, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.array) + "(" + std::to_string(c.index) + ")");
    Fill();
    const Names from = ListItems(*c.from), to = ListItems(*c.to);
    ASSERT_FALSE(from.empty());
    // Nothing selected: a one-entry button moves the first entry.
    Click(c.array, c.index);
    Names expectFrom, expectTo = to;
    if (c.all) {
      expectTo.insert(expectTo.end(), from.begin(), from.end());
    } else {
      expectFrom.assign(from.begin() + 1, from.end());
      expectTo.push_back(from.front());
    }
    EXPECT_EQ(ListItems(*c.from), expectFrom);
    EXPECT_EQ(ListItems(*c.to), expectTo);
    ExpectInStep();
    EXPECT_TRUE(f.Dirty());
    // The entry that moved up into the removed one's place is selected; none when none did.
    EXPECT_EQ(c.from->ListIndex(), !c.all && from.size() > 1 ? 0 : -1);
    // The rework combo offers the material types after an empty choice; emptied with them all.
    if (std::string(c.array) == "cmdOperate" && c.index <= 3) {
      Names offered;
      if (f.lstAsMtl.ListCount() > 0) offered.push_back("");
      for (auto& n : ListItems(f.lstAsMtl)) offered.push_back(n);
      EXPECT_EQ(ListItems(f.cboReworkOutType), offered);
      EXPECT_EQ(f.cboReworkOutType.ListIndex(), -1);
    }

    // Emptied: a one-entry button does nothing, the dirty flag stays as it was; an all-entries
    // button still refreshes the buttons and sets it.
    if (!c.all) Click(c.array, c.index + (c.index < 8 || std::string(c.array) != "cmdOperate" ? 1 : -1));
    ASSERT_EQ(c.from->ListCount(), 0);
    f.cmdApply.SetEnabled(false);
    const Names target = ListItems(*c.to);
    Click(c.array, c.index);
    EXPECT_EQ(ListItems(*c.to), target);
    EXPECT_EQ(f.Dirty(), c.all);
    ExpectInStep();
  }
}

TEST_F(Transfers, TheLastEntryMovedLeavesNoSelectionAnotherSelectsItsSuccessor) {
  auto& f = F();
  Fill();
  f.lstOutType.SetListIndex(1);
  f.cmdOperate_Click(0);
  EXPECT_EQ(ListItems(f.lstOutType), (Names{"销售出库", "调拨出库"}));
  EXPECT_EQ(f.lstOutType.ListIndex(), 1);
  EXPECT_EQ(ListItems(f.lstAsMtl), (Names{"领料出库", "委外发料", "返工返修出库"}));
  f.cmdOperate_Click(0);
  EXPECT_EQ(ListItems(f.lstOutType), (Names{"销售出库"}));
  EXPECT_EQ(f.lstOutType.ListIndex(), -1);
  ExpectInStep();
  // The moved entries keep their keys: the save writes the collections.
  EXPECT_TRUE(f.m_colAsMtl->Exists("206"));
  EXPECT_EQ(f.m_colAsMtl->Item("206")->Code(), "206");
  EXPECT_FALSE(f.m_colOutType->Exists("206"));
}

TEST_F(Transfers, AReworkTypeChosenBeforeAMoveMustBeChosenAgain) {
  auto& f = F();
  Fill();
  f.InCode([&] { f.cboReworkOutType.SetListIndex(2); });
  ASSERT_EQ(f.cboReworkOutType.Text(), "委外发料");
  f.cmdOperate_Click(2);
  EXPECT_EQ(ListItems(f.cboReworkOutType), (Names{"", "委外发料"}));
  EXPECT_EQ(f.cboReworkOutType.Text(), "");
  // The refill is no choice of the user's: the save keeps the stored type.
  EXPECT_FALSE(f.m_bReworkChosen);
  f.cmdOperate_Click(3);
  EXPECT_EQ(f.cboReworkOutType.ListCount(), 0);
}

TEST_F(Transfers, LabourButtonsNeedPayrollAndOverheadDetails) {
  auto& f = F();
  Fill();
  // Labour costs not from payroll: nothing moves, nothing changes.
  f.lstMpType.SetEnabled(false);
  for (int i = 0; i < 4; ++i) {
    f.cmdToManu_Click(static_cast<int16_t>(i));
    f.cmdToMp_Click(static_cast<int16_t>(i));
  }
  EXPECT_EQ(ListItems(f.lstMpType), (Names{"企业管理人员", "学徒"}));
  EXPECT_EQ(ListItems(f.lstAsManu), (Names{"车间管理人员"}));
  EXPECT_FALSE(f.Dirty());

  // Overhead without details: the overhead buttons stay closed after any labour move.
  f.lstMpType.SetEnabled(true);
  f.m_bNoManuDetails = true;
  f.cmdToMp_Click(0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.cmdToManu[i].Enabled()) << i;
  EXPECT_TRUE(f.cmdToMp[0].Enabled());
  EXPECT_TRUE(f.cmdToMp[2].Enabled());
  f.m_bNoManuDetails = false;
  f.cmdToMp_Click(3);
  EXPECT_TRUE(f.cmdToManu[0].Enabled());
  EXPECT_FALSE(f.cmdToMp[2].Enabled());

  // A list shown without its collection (never loaded) moves nothing.
  f.m_colAsMp.reset();
  f.lstAsMp.AddItem("生产工人");
  f.lstAsMp.SetListIndex(0);
  f.cmdApply.SetEnabled(false);
  f.cmdToMp_Click(2);
  EXPECT_EQ(f.lstAsMp.ListCount(), 1);
  EXPECT_FALSE(f.Dirty());
}

TEST_F(Transfers, AUsersClickReachesTheMoveAndAKeyTheTargetHoldsIsNotAddedTwice) {
  auto& f = F();
  Fill();
  ShowWithoutLoading();
  f.sstbProp.SetTab(1);
  for (auto& b : f.cmdOperate) b->SetEnabled(true);
  f.lstInType.ClickItem(1);
  f.cmdOperate[4].Click();
  EXPECT_EQ(ListItems(f.lstAsProd), (Names{"产成品入库", "委外加工入库"}));
  EXPECT_TRUE(f.Dirty());
  // A target already holding the key keeps one entry; the source gives it up all the same.
  f.m_colInType->Add("102", "产成品入库", "102", com::Variant(""));
  f.lstInType.AddItem("产成品入库");
  f.cmdOperate_Click(5);
  EXPECT_EQ(ListItems(f.lstAsProd), (Names{"产成品入库", "委外加工入库", "采购入库"}));
  EXPECT_EQ(f.lstInType.ListCount(), 0);
  ExpectInStep();
}

}  // namespace
}  // namespace options_test
