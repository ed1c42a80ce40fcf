/*
 * Checks small value helpers with tables of inputs and expected results: normalising Variants for
 * SQL, picking digits, classing field types, splitting and measuring text, quoting and formatting
 * dates. The tests share no state. Several helpers write a cleaned form back into their argument,
 * so those tests keep the argument in a variable and check it as well as the result.
 */
#include <gtest/gtest.h>

#include "common/recordset.h"
#include "platform/com/error.h"
#include "platform/com/object.h"

using com::Variant;

namespace {

struct NormalizeCase {
  Variant in;
  bool numeric, nullIfEmpty, quote;
  Variant expected;
  // What the argument holds after the call. It is trimmed but gets neither the quotes nor the
  // default: three blanks with numeric give the result 0, while the argument becomes an empty
  // text. Nothing is written back as Null.
  Variant writtenBack;
};

TEST(NormalizeValue, Kinds) {
  const NormalizeCase cases[] = {
      {Variant("  abc  "), false, false, false, Variant("abc"), Variant("abc")},
      {Variant::Null(), false, false, false, Variant(""), Variant::Null()},
      {Variant::Null(), false, true, false, Variant::Null(), Variant::Null()},
      {Variant::Null(), false, true, true, Variant("null"), Variant::Null()},
      {Variant::Null(), true, true, false, Variant::Null(), Variant::Null()},  // nullIfEmpty wins
      {Variant(""), true, false, false, Variant(0), Variant("")},
      {Variant(""), true, false, true, Variant("'0'"), Variant("")},
      {Variant(""), false, false, true, Variant("''"), Variant("")},
      {Variant("   "), true, false, false, Variant(0), Variant("")},
      {Variant(), false, false, false, Variant(""), Variant("")},
      {Variant(12.5), false, false, false, Variant("12.5"), Variant("12.5")},
      {Variant(" O'Brien "), false, false, true, Variant("'O''Brien'"), Variant("O'Brien")},
      {com::Nothing(), false, true, false, Variant::Null(), Variant::Null()},
      {com::Nothing(), false, false, true, Variant("''"), Variant::Null()},
  };
  int i = 0;
  for (const auto& c : cases) {
    // The call changes its argument, so it works on a copy and leaves the case intact for the
    // later messages.
    Variant v = c.in;
    Variant r = ca::NormalizeValue(v, c.numeric, c.nullIfEmpty, c.quote);
    // Types are compared first, so that the number 0 and a text "0" are told apart.
    EXPECT_EQ(r.Type(), c.expected.Type()) << "case " << i;
    if (!c.expected.IsNull()) {
      EXPECT_TRUE(r == c.expected) << "case " << i << ": " << r.ToString();
    }
    EXPECT_EQ(v.IsNull(), c.writtenBack.IsNull()) << "case " << i;
    if (!c.writtenBack.IsNull()) {
      EXPECT_EQ(v.ToString(), c.writtenBack.ToString()) << "case " << i;
    }
    ++i;
  }
}

// A dictionary offers no text of its own; the call must answer empty text and not throw.
TEST(NormalizeValue, ObjectWithoutTextGivesEmptyText) {
  Variant v(com::ObjectPtr(com::NewDictionary()));
  EXPECT_EQ(ca::NormalizeValue(v).ToString(), "");
}

// Digits are counted from the right, starting at 1: for 10, digit 1 is 0 and digit 2 is 1. A
// position past the left end, position 0 and text that is no number all give 0.
TEST(DigitAt, Table) {
  struct {
    Variant value;
    long n;
    int expected;
  } cases[] = {{Variant(10), 1, 0},  {Variant(10), 2, 1},   {Variant(10), 3, 0},
               {Variant(-21), 1, 1}, {Variant("abc"), 1, 0}, {Variant(11), 0, 0},
               {Variant(11), 1, 1},  {Variant(10), 2, 1}};
  for (auto& c : cases) {
    Variant v = c.value;
    EXPECT_EQ(ca::DigitAt(v, c.n), c.expected) << c.value.ToString() << " digit " << c.n;
  }
  Variant negative(-21);
  ca::DigitAt(negative, 1);
  EXPECT_EQ(negative.ToDouble(), 21);  // the absolute value is written back
  // Counted from the right in "12.5", position 1 is the 5 and position 2 the point, which is no
  // digit, so the call throws.
  Variant fraction(12.5);
  try {
    ca::DigitAt(fraction, 2);  // the point
    FAIL() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 13);
  }
}

// The groups do not follow the ADO kinds strictly: 4 (single) sits in class 2 with the integers,
// and long text is class 5 as 201 but class 6 as its wide form 203.
TEST(FieldTypeClass, AdoCodes) {
  const std::pair<long, long> cases[] = {
      {5, 1},   {6, 1},   {14, 1},  {131, 1}, {2, 2},   {3, 2},   {4, 2},   {16, 2},
      {17, 2},  {18, 2},  {19, 2},  {20, 2},  {21, 2},  {7, 3},   {133, 3}, {134, 3},
      {135, 3}, {11, 4},  {8, 5},   {129, 5}, {130, 5}, {200, 5}, {201, 5}, {202, 5},
      {205, 5}, {203, 6}, {0, 6},   {72, 6},  {204, 6}};
  for (auto [code, cls] : cases) EXPECT_EQ(ca::FieldTypeClass(code), cls) << "type " << code;
}

// Runs NextToken until it answers false, collecting (token, position) pairs.
std::vector<std::pair<std::string, int>> Tokens(const std::string& s, std::string sep = ",") {
  std::vector<std::pair<std::string, int>> out;
  Variant text(s), token;
  // Positions start at 1; NextToken moves pos forward itself, so the loop has no step of its own.
  int16_t pos = 1;
  // The limit of 20 ends the loop even if NextToken kept answering true.
  while (ca::NextToken(text, token, pos, sep) && out.size() < 20)
    out.emplace_back(token.ToString(), pos);
  return out;
}

// The position paired with a token is where the next search starts: one past the separator, or one
// past the end of the trimmed text. In "a,,b" the first token leaves 3, the empty token between
// the commas is skipped, and b leaves 5.
TEST(NextToken, Table) {
  using T = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(Tokens("a,,b"), (T{{"a", 3}, {"b", 5}}));
  EXPECT_EQ(Tokens(",a"), (T{{"a", 3}}));
  EXPECT_EQ(Tokens("a,"), (T{{"a", 3}}));
  EXPECT_EQ(Tokens(" x , y "), (T{{"x", 4}, {"y", 6}}));
  EXPECT_EQ(Tokens("成本,中心"), (T{{"成本", 4}, {"中心", 6}}));  // positions count characters
  EXPECT_EQ(Tokens(""), T{});
  EXPECT_EQ(Tokens("abc", " "), T{});  // a blank separator trims to nothing: no token
  EXPECT_EQ(Tokens("a,b", "  ,  "), (T{{"a", 3}, {"b", 4}}));
  EXPECT_EQ(Tokens("aXbxc", "X"), (T{{"a", 3}, {"bxc", 6}}));  // case-sensitive

  Variant text("  p;q "), token("unchanged");
  int16_t pos = 1;
  std::string sep = " ; ";
  EXPECT_TRUE(ca::NextToken(text, token, pos, sep));
  EXPECT_EQ(text.ToString(), "p;q");  // normalised text and trimmed separator written back
  EXPECT_EQ(sep, ";");
  // When no token is left the answer is false and the token argument keeps its old value.
  Variant none(""), tok2("keep");
  EXPECT_FALSE(ca::NextToken(none, tok2, pos, sep));
  EXPECT_EQ(tok2.ToString(), "keep");
}

// The count is the text's length minus the position where the last match starts, so with a longer
// separator its own further characters are counted: "##0.00" has its last "0." at 3, and 6 - 3 =
// 3.
TEST(CharsAfterLast, Table) {
  EXPECT_EQ(ca::CharsAfterLast(Variant("0.0000"), "."), 4);
  EXPECT_EQ(ca::CharsAfterLast(Variant("100"), "."), 0);
  EXPECT_EQ(ca::CharsAfterLast(Variant("1.2.345"), "."), 3);
  EXPECT_EQ(ca::CharsAfterLast(Variant("##0.00"), "0."), 3);
  EXPECT_EQ(ca::CharsAfterLast(Variant("金额.元角"), "."), 2);
  EXPECT_EQ(ca::CharsAfterLast(Variant::Null(), "."), 0);
  EXPECT_EQ(ca::CharsAfterLast(Variant("abc"), ""), 0);
}

// ASCII characters count one byte and Chinese ones two, so "A成本1" gives 1 + 4 + 1 = 6. The
// argument is trimmed before it is measured.
TEST(AnsiByteLength, CountsGbkBytes) {
  Variant null = Variant::Null();
  EXPECT_EQ(ca::AnsiByteLength(null), 0);
  EXPECT_EQ(ca::AnsiByteLength(Variant("abc")), 3);
  EXPECT_EQ(ca::AnsiByteLength(Variant("成本")), 4);
  EXPECT_EQ(ca::AnsiByteLength(Variant("A成本1")), 6);
  EXPECT_EQ(ca::AnsiByteLength(Variant("（）")), 4);  // full-width punctuation is double-byte too
  Variant padded("  标准 ");
  EXPECT_EQ(ca::AnsiByteLength(padded), 4);
  EXPECT_EQ(padded.ToString(), "标准");
}

TEST(DotsToDashes, ReplacesAndLeavesNull) {
  Variant v("2008.3.5");
  ca::DotsToDashes(v);
  EXPECT_EQ(v.ToString(), "2008-3-5");
  Variant n = Variant::Null();
  ca::DotsToDashes(n);
  EXPECT_TRUE(n.IsNull());
}

// A missing object and a plain text both answer false instead of throwing.
TEST(CollectionHasKey, ItemAccessor) {
  auto d = com::NewDictionary();
  d->Add(Variant("pos"), Variant("1"));
  Variant obj = Variant(com::ObjectPtr(d));
  EXPECT_TRUE(ca::CollectionHasKey(obj, "pos"));
  EXPECT_FALSE(ca::CollectionHasKey(com::Nothing(), "pos"));
  EXPECT_FALSE(ca::CollectionHasKey(Variant("text"), "pos"));
}

// Quotes that are already doubled are doubled again, so escaping must be done once. SqlEscape
// leaves out the enclosing quotes that SqlQuote adds.
TEST(SqlQuote, DoublesQuotes) {
  EXPECT_EQ(ca::SqlQuote("a'b''c"), "'a''b''''c'");
  EXPECT_EQ(ca::SqlEscape("x'"), "x''");
}

}  // namespace

#include "common/periods.h"

namespace {

// Dates from 1753-01-01 to 9999-12-31 are accepted and anything else gives empty text. A date
// counts days, so in 39512.75 the fraction is the time of day and is dropped.
TEST(FormatValidDate, Table) {
  struct {
    Variant in;
    const char* expected;
  } cases[] = {
      {Variant("2008.3.5"), "2008-03-05"},
      {Variant("2008-3-5"), "2008-03-05"},
      {Variant("1753-01-01"), "1753-01-01"},
      {Variant("9999-12-31"), "9999-12-31"},
      {Variant("1752-12-31"), ""},
      {Variant::FromDate(-60000), ""},  // 1735
      {Variant::FromDate(39512), "2008-03-05"},
      {Variant::FromDate(39512.75), "2008-03-05"},
      {Variant::Null(), ""},
      {Variant("abc"), ""},
      {Variant(""), ""},
      {Variant(39512), ""},  // a number is no date
  };
  for (auto& c : cases) EXPECT_EQ(ca::FormatValidDate(c.in), c.expected) << c.in.ToString();
  Variant dotted("2026.12.1");
  EXPECT_EQ(ca::FormatValidDate(dotted), "2026-12-01");
  EXPECT_EQ(dotted.ToString(), "2026-12-1");  // the argument keeps the dashes
}

}  // namespace
