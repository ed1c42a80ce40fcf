// Start-up's small computations: tempdb connection strings, formats, digit options, language,
// login month, filter conditions, voucher kinds.
#include <gtest/gtest.h>

#include "common/taskgate.h"
#include "host/initsys.h"
#include "host/openers.h"
#include "host/startup.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"

namespace {

// The clause is swapped where it stands and the other clauses keep their order. The new one is
// written "Initial Catalog=tempdb;" whichever key or case the input used, and it brings its own
// ";", so a string that ended without one now ends with one.
TEST(TempDbConnectionString, CatalogueClauseReplaced) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Provider=SQLOLEDB;Data Source=/srv/x;Initial Catalog=cadata_001;User ID=sa",
       "Provider=SQLOLEDB;Data Source=/srv/x;Initial Catalog=tempdb;User ID=sa"},
      // The clause last, without a closing ";": nothing follows.
      {"Provider=SQLOLEDB;Data Source=/srv/x;Initial Catalog=cadata_001",
       "Provider=SQLOLEDB;Data Source=/srv/x;Initial Catalog=tempdb;"},
      // Lower case found; the rest keeps its case.
      {"Provider=SQLOLEDB;initial catalog=CaData_001;Data Source=/Srv/X",
       "Provider=SQLOLEDB;Initial Catalog=tempdb;Data Source=/Srv/X"},
      // "Database=" is a catalogue clause too.
      {"Provider=SQLOLEDB;Data Source=/srv/x;Database=cadata_001;User ID=sa",
       "Provider=SQLOLEDB;Data Source=/srv/x;Initial Catalog=tempdb;User ID=sa"},
      {"Provider=SQLOLEDB;Data Source=/srv/x;DATABASE=cadata_001",
       "Provider=SQLOLEDB;Data Source=/srv/x;Initial Catalog=tempdb;"},
      // No catalogue: no tempdb string.
      {"Provider=SQLOLEDB;Data Source=/srv/x;User ID=sa", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ca::TempDbConnectionString(c.in), c.out) << c.in;
}

// The argument is the number of decimals. With 0 the point goes too, leaving a mask that ends in a
// plain 0. Quantity masks have more leading places than money masks, so the two can't stand in for
// each other.
TEST(NumberFormats, MoneyAndQuantity) {
  EXPECT_EQ(ca::MoneyFormatOf(2), "############0.00");
  EXPECT_EQ(ca::MoneyFormatOf(0), "############0");
  EXPECT_EQ(ca::MoneyFormatOf(4), "############0.0000");
  EXPECT_EQ(ca::QuanFormatOf(2), "##############0.00");
  EXPECT_EQ(ca::QuanFormatOf(0), "##############0");
  EXPECT_EQ(ca::QuanFormatOf(3), "##############0.000");
}

// Halves round to the even neighbour: "2.5" gives 2 and "3.5" gives 4. "40000" is a number but
// lies above 32767, the most an int16_t holds, so it is refused just as text, an empty string and
// Null are.
TEST(DigitOptions, NumbersThatFitASmallInteger) {
  struct Case {
    com::Variant v;
    bool ok;
    int16_t n;
  } cases[] = {
      {com::Variant("3"), true, 3},      {com::Variant("2.5"), true, 2},
      {com::Variant("3.5"), true, 4},    {com::Variant(" 6 "), true, 6},
      {com::Variant(""), false, 0},      {com::Variant("four"), false, 0},
      {com::Variant("40000"), false, 0}, {com::Variant::Null(), false, 0},
      {com::Variant(), false, 0},        {com::Variant(7), true, 7},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a call that returns true without setting n fails the comparison
    // below.
    int16_t n = -99;
    EXPECT_EQ(ca::DigitOptionOf(c.v, n), c.ok) << c.v.ToString();
    // What n holds after a refusal is left open; callers have to look at the result before using
    // it.
    if (c.ok) {
      EXPECT_EQ(n, c.n) << c.v.ToString();
    }
  }
  // Both 1 and -1 count as set. Empty, non-numeric and Null values read as not set instead of
  // raising an error.
  EXPECT_TRUE(ca::FlagOptionOf(com::Variant("1")));
  EXPECT_TRUE(ca::FlagOptionOf(com::Variant("-1")));
  EXPECT_FALSE(ca::FlagOptionOf(com::Variant("0")));
  EXPECT_FALSE(ca::FlagOptionOf(com::Variant("")));
  EXPECT_FALSE(ca::FlagOptionOf(com::Variant("yes")));
  EXPECT_FALSE(ca::FlagOptionOf(com::Variant::Null()));
}

// The comparison is case-sensitive, and a code that matches nothing falls back to 2, the index of
// en-US. So "zh-cn" and the empty string both end up there.
TEST(LanguageIndex, ExactCodesOnly) {
  EXPECT_EQ(ca::LanguageIndex("zh-CN"), 0);
  EXPECT_EQ(ca::LanguageIndex("zh-TW"), 1);
  EXPECT_EQ(ca::LanguageIndex("en-US"), 2);
  EXPECT_EQ(ca::LanguageIndex("zh-cn"), 2);
  EXPECT_EQ(ca::LanguageIndex("ZH-TW"), 2);
  EXPECT_EQ(ca::LanguageIndex(""), 2);
}

// The day is dropped and the month padded to two digits: March 2026 gives "202603", not "20263".
TEST(LoginMonth, SixDigitsWithLeadingZero) {
  EXPECT_EQ(ca::LoginMonthOf(com::DateSerial(com::Variant(2026), com::Variant(3), com::Variant(15))),
            "202603");
  EXPECT_EQ(ca::LoginMonthOf(com::DateSerial(com::Variant(2026), com::Variant(11), com::Variant(1))),
            "202611");
}

TEST(StartUpStep, ErrorMinusOneRepeatsTheStatementThreeTimesAtMost) {
  int runs = 0;
  ca::StartUpStep([&] {
    // Runs 1 and 2 raise -1 and run 3 succeeds, so the caller sees no error at all.
    if (++runs < 3) com::Raise(-1, "busy");
  });
  EXPECT_EQ(runs, 3);

  runs = 0;
  try {
    ca::StartUpStep([&] {
      ++runs;
      com::Raise(-1, "still busy");
    });
    // Reached only if StartUpStep swallowed the error; once the tries are used up, the last -1 has
    // to come out to the caller.
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), -1);
  }
  EXPECT_EQ(runs, ca::kMinusOneTries);

  runs = 0;
  // Only -1 is repeated. Error 5 leaves on the first run, so a statement that failed for another
  // reason is not executed again.
  EXPECT_THROW(ca::StartUpStep([&] {
                 ++runs;
                 com::Raise(5);
               }),
               com::Error);
  EXPECT_EQ(runs, 1);
}

// One normal form lets a code typed with blanks or in lower case meet the same entry in the gate's
// record of open functions. Blanks alone give an empty code.
TEST(TaskCode, TrimmedAndUpperCased) {
  EXPECT_EQ(ca::TaskCode(" ca0311 "), "CA0311");
  EXPECT_EQ(ca::TaskCode("Ca07"), "CA07");
  EXPECT_EQ(ca::TaskCode("   "), "");
}

// v2 is the upper end of a range; single items leave it at the default empty Variant.
iface::FilterItemPtr Item(const std::string& key, bool single, com::Variant v1,
                          com::Variant v2 = com::Variant()) {
  auto i = std::make_shared<iface::FilterItem>();
  i->Key = key;
  i->IsSingle = single;
  i->Value = std::move(v1);
  i->Value2 = std::move(v2);
  return i;
}

// Each piece starts with " and " so it can be appended to an existing where clause, and an item
// without a value gives an empty piece. A range with equal ends becomes "=", and an empty end
// drops its bound: "" to "5" leaves only "<= N'5'". Blanks within a value are kept.
TEST(FilterItemWhere, SinglesAndRanges) {
  struct Case {
    iface::FilterItemPtr item;
    const char* where;
  } cases[] = {
      {Item("cinvcode", true, com::Variant("")), ""},
      {Item("cinvcode", true, com::Variant("A01")), " and cinvcode = N'A01'"},
      {Item("cinvcode", true, com::Variant(" A01 ")), " and cinvcode = N' A01 '"},
      {Item("iperiod", false, com::Variant(""), com::Variant("")), ""},
      {Item("iperiod", false, com::Variant("3"), com::Variant("3")), " and iperiod = N'3'"},
      {Item("iperiod", false, com::Variant(""), com::Variant("5")), " and iperiod <= N'5'"},
      {Item("iperiod", false, com::Variant("2"), com::Variant("")), " and iperiod >= N'2'"},
      {Item("iperiod", false, com::Variant("2"), com::Variant("5")),
       " and iperiod >= N'2' and iperiod <= N'5'"},
      // Apostrophes are doubled; like wildcards stay as typed.
      {Item("cname", true, com::Variant("O'Brien%")), " and cname = N'O''Brien%'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ca::FilterItemWhere(*c.item), c.where) << c.item->Key;
}

// A filter service reduced to its item list. The tests fill items_ directly, and the remaining
// methods return fixed answers or do nothing.
class OneFilter : public iface::FilterService {
 public:
  OneFilter() : items_(std::make_shared<iface::FilterItems>()) {}
  void SetCallback(com::ObjectPtr) override {}
  bool Show(iface::LoginPtr, const std::string&, const std::string&, const std::string&,
            const std::string&, int16_t&) override {
    return true;
  }
  std::string Condition() const override { return ""; }
  std::string FilterId() const override { return ""; }
  // Hands out the same collection each time, so an item changed between two calls shows up in the
  // next where text.
  iface::FilterItemsPtr Items() override { return items_; }
  std::string ItemValue(const std::string&) const override { return ""; }
  void SetItemProperty(const std::string&, bool&) override {}
  void SetItemRefer(const std::string&, std::string&, std::string&) override {}
  iface::FilterItemsPtr items_;
};

TEST(BuildFilterWhere, CommonConditionsSkipBatch) {
  OneFilter f;
  std::string special, common;
  // Without items both texts are still a complete where clause that holds for every row, so
  // further " and ..." conditions can follow.
  ca::BuildFilterWhere(f, "cbatch", special, common);
  EXPECT_EQ(special, " where 1 = 1");
  EXPECT_EQ(common, " where 1 = 1");

  f.items_->Add(Item("A.cinvcode", true, com::Variant("P01")));
  // The skip name "cbatch" carries no alias, yet it leaves out this "A.cbatch" item.
  f.items_->Add(Item("A.cbatch", true, com::Variant("B1")));
  f.items_->Add(Item("A.iperiod", false, com::Variant("3"), com::Variant("3")));
  f.items_->Add(Item("A.cdepcode", false, com::Variant(""), com::Variant("D9")));
  // The strings still hold the first call's result; both are overwritten, not appended to.
  ca::BuildFilterWhere(f, "cbatch", special, common);
  EXPECT_EQ(special, " where 1 = 1");
  EXPECT_EQ(common,
            " where 1 = 1 and A.cinvcode = N'P01' and A.iperiod = N'3' and A.cdepcode <= N'D9'");
  // The where text is the filter's condition, the skipped items left out: one routine builds both.
  EXPECT_EQ(common, " where 1 = 1 and " + ca::FilterCondition(f, "cbatch"));
  // With no skip name the batch condition is there, so the omission above comes from the argument
  // and not from the item.
  EXPECT_NE(ca::FilterCondition(f).find("A.cbatch = N'B1'"), std::string::npos);

  // An item taken out of use limits nothing; an apostrophe in a value is doubled.
  f.items_->Item("A.cinvcode")->OutOfUse = true;
  f.items_->Item("A.cdepcode")->Value2 = com::Variant("D'9");
  ca::BuildFilterWhere(f, "cbatch", special, common);
  EXPECT_EQ(common, " where 1 = 1 and A.iperiod = N'3' and A.cdepcode <= N'D''9'");
}

// Names must match exactly: one trailing blank is enough to give -1. Since 0 is a valid tab, "not
// found" has to be tested as -1 and not as zero.
TEST(VoucherKindTab, KindTable) {
  EXPECT_EQ(ca::VoucherKindTab("结转产品出库差异"), 0);
  EXPECT_EQ(ca::VoucherKindTab("结转产品入库差异"), 1);
  EXPECT_EQ(ca::VoucherKindTab("结转本期发生人工费用"), 3);
  EXPECT_EQ(ca::VoucherKindTab("结转存货更新差异"), 8);
  EXPECT_EQ(ca::VoucherKindTab("结转产品出库差异 "), -1);
  EXPECT_EQ(ca::VoucherKindTab(""), -1);
}

}  // namespace
