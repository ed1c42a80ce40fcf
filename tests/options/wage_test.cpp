// The wage category of the labour tab on the demo company (the class "01" of category 001 and the
// category "002"): the stored ticks taken over in memory, each category's ticks kept while the
// dialog is open, and the two options written by the save alone.
#include <string>
#include <vector>

#include "fixture.h"

namespace options_test {
namespace {

using Names = std::vector<std::string>;

class Wage : public OptionsFixture {
 protected:
  // Labour costs from payroll, with the stored category and ticked items.
  void Store(const std::string& grade, const std::string& items) {
    ca::G().gWAInUse = true;
    Exec("update accinformation set cValue = '1' where cSysID = 'CA' and cName = 'iCostSourcePerson'");
    Exec("update accinformation set cValue = '" + grade + "' where cSysID = 'CA' and cName = 'cGZGradeID'");
    Exec("update accinformation set cValue = '" + items + "' where cSysID = 'CA' and cName = 'cGZFTNum'");
  }
  std::string Stored(const char* name) {
    return Value(std::string("select cValue from accinformation where cSysID = 'CA' and cName = '") + name + "'");
  }
  // The allocation items shown, a ticked one marked "*".
  Names Shown() {
    Names out;
    auto& l = F().lstScotType;
    for (int i = 0; i < l.ListCount(); ++i) out.push_back((l.Selected(i) ? "*" : "") + l.List(i));
    return out;
  }
  void Choose(const std::string& name) { F().cboWageType.SelectText(name); }
};

TEST_F(Wage, TheStoredTicksAreTakenOverOnceIntoTheStoredCategoryWithoutAWrite) {
  const struct {
    const char* grade;
    const char* items;
    const char* shownGrade;
    Names shown;
  } cases[] = {
      {"01", "2,7", "01", {"应付工资", "*福利费"}},
      {"01", "1,2", "01", {"*应付工资", "*福利费"}},
      {"002", "2, 1,1", "002", {"*应付工资"}},
      {"002", "", "002", {"应付工资"}},
      // No stored category: the first one offered is shown, and the stored keys, which belong to
      // no category, tick nothing.
      {"", "1", "002", {"应付工资"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grade) + " / " + c.items);
    Store(c.grade, c.items);
    form_ = std::make_shared<ca::frmProperty>();
    auto& f = F();
    f.Show();
    EXPECT_EQ(f.m_cGZGradeID, c.shownGrade);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_TRUE(f.m_cGZFTNum.empty());
    EXPECT_FALSE(f.Dirty());
    f.cmdCancel_Click();
    EXPECT_EQ(Stored("cGZFTNum"), c.items);
    EXPECT_EQ(Stored("cGZGradeID"), c.grade);
  }
}

TEST_F(Wage, EachCategoryKeepsItsTicksAndTheSaveWritesThoseShown) {
  Store("01", "2");
  auto& f = F();
  f.Show();
  f.Command1_Click();
  ASSERT_EQ(Shown(), (Names{"应付工资", "*福利费"}));
  f.sstbProp.SetTab(2);
  f.lstScotType.ClickItem(0);
  Choose("临时工");
  EXPECT_EQ(f.m_cGZGradeID, "002");
  EXPECT_EQ(Shown(), (Names{"应付工资"}));
  // Nothing is written before the save.
  EXPECT_EQ(Stored("cGZFTNum"), "2");
  EXPECT_EQ(Stored("cGZGradeID"), "01");
  Choose("职工工资");
  EXPECT_EQ(f.m_cGZGradeID, "01");
  EXPECT_EQ(Shown(), (Names{"*应付工资", "*福利费"}));
  f.lstScotType.ClickItem(1);
  Choose("临时工");
  f.lstScotType.ClickItem(0);
  Choose("职工工资");
  EXPECT_EQ(Shown(), (Names{"*应付工资", "福利费"}));
  Choose("临时工");
  EXPECT_EQ(Shown(), (Names{"*应付工资"}));
  EXPECT_TRUE(f.Dirty());

  // A locked options row: Cancel keeps what is stored, Retry saves the category shown.
  db::AddFault(db::Fault("DELETE FROM \"?CA_IDMAC", 1, db::kErrRecordLocked, "locked"));
  ui::Interactions().QueueAnswer(2);
  EXPECT_FALSE(f.cmdApply_Click());
  EXPECT_EQ(ui::Interactions().MessageBoxes().back().flags, 69);
  EXPECT_EQ(Stored("cGZFTNum"), "2");
  EXPECT_EQ(Stored("cGZGradeID"), "01");
  db::AddFault(db::Fault("DELETE FROM \"?CA_IDMAC", 1, db::kErrRecordLocked, "locked"));
  ui::Interactions().QueueAnswer(4);
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Stored("cGZGradeID"), "002");
  EXPECT_EQ(Stored("cGZFTNum"), "1");

  // The class with both items ticked, in item order whatever the order of ticking.
  Choose("职工工资");
  f.lstScotType.ClickItem(1);
  ASSERT_EQ(Shown(), (Names{"*应付工资", "*福利费"}));
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Stored("cGZGradeID"), "01");
  EXPECT_EQ(Stored("cGZFTNum"), "1,2");
  // None ticked: empty.
  f.lstScotType.ClickItem(0);
  f.lstScotType.ClickItem(1);
  ASSERT_TRUE(f.cmdApply_Click());
  EXPECT_EQ(Stored("cGZFTNum"), "");
}

TEST_F(Wage, TheComboCarriesEachEntrysOwnKey) {
  auto& f = F();
  // Two keys of the same number: each entry finds its own category.
  f.m_colWageType = Items({{"001", "正式工"}, {"01", "职工工资"}, {"1", "一号"}});
  const Names names[] = {{"甲"}, {"乙", "丙"}, {"丁"}};
  for (long i = 1; i <= 3; ++i) {
    auto items = Items({});
    for (size_t k = 0; k < names[i - 1].size(); ++k)
      items->Add(std::to_string(k + 1), names[i - 1][k], std::to_string(k + 1), com::Variant());
    f.m_colWageType->ItemAt(i)->SetValue(com::Variant(std::static_pointer_cast<com::Object>(items)));
  }
  for (auto* items : {&f.m_colMpType, &f.m_colAsManu, &f.m_colAsMp}) *items = Items({});
  f.m_cGZGradeID = "01";
  f.lstMpType.SetEnabled(false);
  f.optManpower_Click(1);
  EXPECT_EQ(f.cboWageType.ListIndex(), 1);
  EXPECT_EQ(Shown(), (Names{"乙", "丙"}));
  const struct {
    int index;
    const char* key;
    Names shown;
  } cases[] = {{2, "1", {"丁"}}, {0, "001", {"甲"}}, {1, "01", {"乙", "丙"}}};
  for (const auto& c : cases) {
    f.cboWageType.SetListIndex(c.index);
    EXPECT_EQ(f.m_cGZGradeID, c.key);
    EXPECT_EQ(Shown(), c.shown);
  }
}

}  // namespace
}  // namespace options_test
