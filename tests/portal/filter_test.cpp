#include <map>
#include <optional>

#include "common/texts.h"
#include "core/registry.h"
#include "platform/com/error.h"
#include "fixture.h"
#include "platform/suite/windows.h"
#include "portal/filtercallback.h"

namespace portal_test {
namespace {

class FilterTest : public PortalFixture {
 protected:
  void SetUp() override {
    PortalFixture::SetUp();
    host_ = Connect();
    Use(host_);
    flt_ = std::make_shared<suite::Filter>();
    flt_->SetCallback(ca::NewFilterCallback());
  }
  // The module's filters this test redefines are put back, so that later tests see them whole.
  void TearDown() override {
    for (auto& [id, items] : replaced_) suite::RestoreFilter(id, std::move(items));
    replaced_.clear();
    PortalFixture::TearDown();
  }
  void Define(const std::string& id, const std::vector<suite::FilterItemDef>& items) {
    auto before = suite::DefineFilter(id, items);
    replaced_.emplace(id, std::move(before));  // the first definition replaced is the original
  }
  std::map<std::string, std::optional<std::vector<suite::FilterItemDef>>> replaced_;
  // Shows a filter whose items hold the given values, confirmed with no further change.
  void Show(const std::string& id, const std::vector<suite::FilterItemDef>& items,
            std::vector<std::pair<std::string, com::Variant>> answer = {}) {
    Define(id, items);
    suite::QueueFilter(id, answer);
    int16_t flag = 0;
    const auto sep = id.find("[__]");
    if (sep == std::string::npos)
      ASSERT_TRUE(flt_->Show(host_.s.login, id, "", "", "", flag));
    else
      ASSERT_TRUE(flt_->Show(host_.s.login, "", id.substr(sep + 4), id.substr(0, sep), "", flag));
  }
  std::string V(const std::string& key) { return flt_->Items()->Item(key)->Value.ToString(); }
  std::string V2(const std::string& key) { return flt_->Items()->Item(key)->Value2.ToString(); }
  bool Off(const std::string& key) { return flt_->Items()->Item(key)->OutOfUse; }

  Host host_;
  std::shared_ptr<suite::Filter> flt_;
};

const std::vector<std::string> kCostItems = {"A.cAmoId", "A.cAmoId_dir", "A.cAmoId_man", "C.cAmoName",
                                             "C.cAmoName_dir", "C.cAmoName_man", "A.cInvc", "D.cInvcName",
                                             "A.iRdCode", "E.coutName"};

TEST_F(FilterTest, AnyOtherFilterGetsThePeriodEveryTimeButKeepsFilledDates) {
  Show("CA[__]ca_query_ed0311",
       {{"A.iperiod", "", true, "11", ""}, {"A.ddate", "", false, "2026-01-05", ""}, {"status", "", false, "1", "9"}});
  EXPECT_EQ(V("A.iperiod"), "3");
  EXPECT_EQ(V("A.ddate"), "2026-01-05");
  EXPECT_EQ(V2("A.ddate"), "2026-03-15");
  EXPECT_EQ(V2("status"), "0");
  EXPECT_EQ(V("status"), "1");

  // A filter lacking some items still gets the others.
  Show("CA[__]pl_query_mabsw", {{"mattype", "", true, "", ""}, {"showall", "", true, "", ""}});
  EXPECT_TRUE(Off("mattype"));
  EXPECT_EQ(V("showall"), host_.s.texts->Lookup("String.Norv.AA.Admin.9943"));
}

TEST_F(FilterTest, DefaultsOfTheNamedFilters) {
  Show("CA[__]ca_query_defpuballoc_coreal", {{"T.cdeptid", "", true, "", ""}, {"T.cdepname", "", true, "", ""},
                                             {"A.iperiod", "", true, "7", ""}});
  EXPECT_TRUE(Off("T.cdeptid"));
  EXPECT_TRUE(Off("T.cdepname"));
  EXPECT_EQ(V("A.iperiod"), "7");  // not the catch-all

  Show("CA[__]ca_query_OmCaObj", {{"cotype", "", true, "", ""}});
  EXPECT_EQ(V("cotype"), "委外成本对象(当月)");

  // The voucher-line filters fill the period bounds only when empty.
  Show("AE1BDBB2-E216-4B89-8C9F-07356DDCF815", {{"iperiod", "", false, "", ""}});
  EXPECT_EQ(V("iperiod"), "3");
  EXPECT_EQ(V2("iperiod"), "3");
  Show("C36AC536-A750-454E-A15C-F8EAC1150EF5", {{"iperiod", "", false, "1", ""}});
  EXPECT_EQ(V("iperiod"), "1");
  EXPECT_EQ(V2("iperiod"), "3");

  Show("ED[__]StructedQuery", {{"cinvcode", "", true, "", ""}, {"coversion", "", true, "", ""}},
       {{"cinvcode", com::Variant("P'01")}, {"coversion", com::Variant("202601001")}});
  EXPECT_EQ(flt_->Items()->Item("cinvcode")->ReferCondition,
            "InventoryEntity_Inventory.cInvCode in (select cinvcode from inventory where bBomMain='1' )");
  EXPECT_EQ(flt_->Items()->Item("coversion")->ReferCondition,
            "fld1 in (select distinct coversion from pl_co_bom_parent inner join bas_part on parentid=partid "
            "where invcode='P''01' )");
}

// The versions offered follow the product chosen; a product emptied again (a filter taken empty
// comes back so) limits none, so that the version is still chosen from the list.
TEST_F(FilterTest, TheStructuredQueryOffersEveryVersionWithoutAProduct) {
  Show("ED[__]StructedQuery", {{"cinvcode", "", true, "", ""}, {"coversion", "", true, "", ""}},
       {{"cinvcode", com::Variant("F001")}, {"coversion", com::Variant("202601001")}});
  const std::string limited =
      "fld1 in (select distinct coversion from pl_co_bom_parent inner join bas_part on parentid=partid "
      "where invcode='F002' )";
  auto callback = ca::NewFilterCallback();
  for (const auto& [code, condition] : std::vector<std::pair<std::string, std::string>>{
           {"F002", limited}, {"", ""}, {"F002", limited}, {"  ", ""}}) {
    SCOPED_TRACE("product '" + code + "'");
    flt_->Items()->Item("cinvcode")->Value = com::Variant(code);
    std::vector<com::Variant> args{com::Variant("cinvcode"), com::Variant(com::ObjectPtr(flt_))};
    callback->Invoke("CallBack_ValueChange", com::CallKind::Method, args);
    EXPECT_EQ(flt_->Items()->Item("coversion")->ReferCondition, condition);
  }
}

// The structured query needs a product and a version: a confirmation without either says which is
// missing and keeps the window open for the next answer.
TEST_F(FilterTest, TheStructuredQueryAsksForTheMissingProductOrVersion) {
  struct Case {
    const char* item;
    const char* version;
    const char* question;  // the key of the box, "" none
  } cases[] = {
      {"", "", "Norv.ca.StructuredQuery.NoItemNoVersion"},
      {"F001", " ", "Norv.ca.StructuredQuery.NoVersion"},
      {"", "202601001", "Norv.ca.StructuredQuery.NoItem"},
      {"F001", "202601001", ""},
  };
  const std::string id = "ED[__]StructedQuery";
  Define(id, {{"cinvcode", "", true, "", ""}, {"coversion", "", true, "", ""}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + "/" + c.version);
    ui::Interactions().Reset();
    suite::QueueFilter(id, {{"cinvcode", com::Variant(c.item)}, {"coversion", com::Variant(c.version)}});
    if (*c.question) {
      ui::Interactions().QueueAnswer(1);
      suite::QueueFilter(id, {{"cinvcode", com::Variant("F001")}, {"coversion", com::Variant("202601001")}});
    }
    int16_t flag = 0;
    ASSERT_TRUE(flt_->Show(host_.s.login, "", "StructedQuery", "ED", "", flag));
    auto boxes = ui::Interactions().MessageBoxes();
    if (*c.question) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].prompt, host_.s.texts->Lookup(c.question));
      EXPECT_EQ(boxes[0].target, host_.s.texts->Lookup("Norv.ca.menu.CA0621"));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(V("cinvcode"), "F001");
    EXPECT_EQ(flt_->Condition(), "cinvcode = N'F001' and coversion = N'202601001'");
    EXPECT_TRUE(ui::Interactions().Unscripted().empty());
  }
}

TEST_F(FilterTest, CostTypeChangesPutTheCostItemsInAndOutOfUse) {
  struct Case {
    const char* value;
    std::vector<std::string> inUse;  // every other cost item is out of use
  };
  const Case cases[] = {
      {"0", {"A.cAmoId", "C.cAmoName", "A.cInvc", "D.cInvcName", "A.iRdCode", "E.coutName"}},
      {"1", {"A.cAmoId_dir", "C.cAmoName_dir"}},
      {"3", {"A.cAmoId_man", "C.cAmoName_man"}},
      {"", {}},
  };
  std::vector<suite::FilterItemDef> items{{"A.cAmoType", "", true, "", ""}};
  for (auto& k : kCostItems) items.push_back({k, "", true, "", ""});
  for (const Case& c : cases) {
    Show("CA[__]ca_query_defpuballoc", items, {{"A.cAmoType", com::Variant(c.value)}});
    for (auto& k : kCostItems) {
      const bool inUse = std::find(c.inUse.begin(), c.inUse.end(), k) != c.inUse.end();
      EXPECT_EQ(Off(k), !inUse) << c.value << " " << k;
    }
  }
  // "2" leaves the items as the dialog opened them (here: all out of use by the init's empty type).
  Show("CA[__]ca_query_defpuballoc", items, {{"A.cAmoType", com::Variant("2")}});
  for (auto& k : kCostItems) EXPECT_TRUE(Off(k)) << k;
}

TEST_F(FilterTest, ConfirmIsNeverRefused) {
  auto cb = ca::NewFilterCallback();
  std::vector<com::Variant> args{com::Variant(std::static_pointer_cast<com::Object>(flt_)), com::Variant(false)};
  cb->Invoke("CallBack_FilterClick", com::CallKind::Method, args);
  EXPECT_FALSE(args[1].ToBool());
  args[1] = com::Variant(true);
  cb->Invoke("CallBack_FilterClick", com::CallKind::Method, args);
  EXPECT_TRUE(args[1].ToBool());
  // Registered under its ProgID.
  ca::ResetRegistry();
  EXPECT_EQ(com::CreateObject(ca::kFilterCallbackProgId)->ClassName(), "FilterCallback");
}

// The voucher lines' condition comes from the items' values, whatever text the window writes for
// them: the kind by its number, the lines shown by their meaning, the periods as numbers; the login
// month where no period is chosen.
TEST_F(FilterTest, VoucherTypeConditionFromTheValues) {
  const std::string id = "AE1BDBB2-E216-4B89-8C9F-07356DDCF815";
  const std::vector<suite::FilterItemDef> items = {
      {"T1.ywType", "", true, "", "", {"8", "0", "1", "2", "3", "4", "5", "6", "7"}},
      {"iShowType", "", true, "", "", {"1", "2"}},
      {"iperiod", "", false, "", ""}};
  const std::string incomplete = "((isnull(cledsjtid,'') = '' or isnull(cborsjtid,'') = ''))";
  struct Case {
    std::vector<std::pair<std::string, com::Variant>> answer;
    std::string condition;
  };
  auto range = [](const char* lo, const char* hi) { return com::Variant::Array({com::Variant(lo), com::Variant(hi)}); };
  const Case cases[] = {
      {{{"iperiod", range("", "")}}, "  iperiod='05'"},
      {{{"T1.ywType", com::Variant("8")}, {"iShowType", com::Variant("2")}, {"iperiod", range("", "")}}, "  iperiod='05'"},
      {{{"T1.ywType", com::Variant("0")}, {"iShowType", com::Variant("2")}, {"iperiod", range("", "")}},
       "(cType = N'结转产品出库差异') AND  iperiod='05'"},
      {{{"T1.ywType", com::Variant("7")}, {"iShowType", com::Variant("1")}, {"iperiod", range("", "")}},
       "(cType = N'结转存货更新差异') and " + incomplete + " AND  iperiod='05'"},
      {{{"iShowType", com::Variant("1")}, {"iperiod", range("1", "1")}}, incomplete + " and iperiod = 1"},
      // The callback's login month, and ranges open at one end.
      {{}, "iperiod = 3"},
      {{{"iperiod", range("2", "")}}, "iperiod >= 2"},
      {{{"iperiod", range("", "4")}}, "iperiod <= 4"},
      {{{"iperiod", range("1", "4")}}, "iperiod >= 1 and iperiod <= 4"},
  };
  for (const Case& c : cases) {
    Show(id, items, c.answer);
    EXPECT_EQ(ca::VoucherTypeCondition(*flt_, "05"), c.condition) << c.condition;
  }
  // Whatever text the window writes for the lines shown, the condition is the value's.
  Show(id, items, {{"iShowType", com::Variant("1")}});
  EXPECT_NE(flt_->Condition().find("iShowType = N'1'"), std::string::npos);
  EXPECT_EQ(ca::VoucherTypeCondition(*flt_, "05"), incomplete + " and iperiod = 3");

  // Values no window offers are refused with a message, never passed on as text.
  struct Bad {
    const char* key;
    const char* v1;
    const char* v2;
    const char* message;
  } bad[] = {
      {"T1.ywType", "9", "", "Norv.ca.filter.NotInList"},
      {"iShowType", "1' or 1=1 --", "", "Norv.ca.filter.NotInList"},
      {"iperiod", "1; drop table x", "3", "Norv.ca.filter.NotNumber"},
      {"iperiod", "3", "1", "Norv.ca.filter.Reversed"},
  };
  for (const Bad& b : bad) {
    Show(id, items);
    auto item = flt_->Items()->Item(b.key);
    item->Value = com::Variant(b.v1);
    item->Value2 = com::Variant(b.v2);
    try {
      ca::VoucherTypeCondition(*flt_, "05");
      ADD_FAILURE() << b.key << " " << b.v1 << " was not refused";
    } catch (const com::Error& e) {
      // The items here have no caption: the message names the key.
      EXPECT_EQ(e.Description(), *b.v2 && std::string(b.message) == "Norv.ca.filter.Reversed"
                                     ? ca::GetText(b.message, b.key, b.v1, b.v2)
                                     : ca::GetText(b.message, b.key, b.v1));
    }
    // The window refuses the same confirmation and says why.
    bool cancel = false;
    ca::FilterCallback().CallBack_FilterClick(*flt_, cancel);
    EXPECT_TRUE(cancel) << b.key;
  }
}

TEST_F(FilterTest, VoucherTypeFilterShowsTheDefinitionOfTheOption) {
  ca::G().gLoginMonth = "202605";
  for (int16_t method : {1, 0}) {
    const std::string id = method == 1 ? "AE1BDBB2-E216-4B89-8C9F-07356DDCF815" : "C36AC536-A750-454E-A15C-F8EAC1150EF5";
    ca::G().gICYFTMethod = method;
    Define(id, {{"T1.ywType", "", true, "", ""}, {"iperiod", "", false, "", ""}});
    suite::QueueFilter(id, {{"T1.ywType", com::Variant("2")}});
    ca::G().gFilterCancelled = true;
    // The callback fills the period bounds with the login month.
    EXPECT_EQ(ca::GetVoucherTypeFilter(), "(cType = N'结转本期发生人工费用') and iperiod = 3") << id;
    EXPECT_FALSE(ca::G().gFilterCancelled);

    suite::QueueCancel("filter", id);
    EXPECT_EQ(ca::GetVoucherTypeFilter(), "  iperiod='05'");
    EXPECT_TRUE(ca::G().gFilterCancelled);
  }
  EXPECT_TRUE(ui::Interactions().Unscripted().empty());
}

}  // namespace
}  // namespace portal_test
