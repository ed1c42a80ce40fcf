#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/convert.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "support/errors.h"

namespace com {
namespace {

using testsupport::ErrorOf;

TEST(Variant, KindsFromConstructors) {
  EXPECT_EQ(Variant().Type(), VarType::Empty);
  EXPECT_EQ(Variant::Null().Type(), VarType::Null);
  EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
  EXPECT_EQ(Variant(int16_t{3}).Type(), VarType::Integer);
  EXPECT_EQ(Variant(3).Type(), VarType::Long);
  EXPECT_EQ(Variant(3000000000LL).Type(), VarType::Double);
  EXPECT_EQ(Variant(2.5).Type(), VarType::Double);
  EXPECT_EQ(Variant("a").Type(), VarType::String);
  EXPECT_EQ(Variant::Currency(1.23456).NumRaw(), 1.2346);
  EXPECT_EQ(Nothing().Type(), VarType::Object);
  EXPECT_EQ(ErrorOf([] { Variant(3000000000L); }), 6);
  EXPECT_EQ(TypeName(Variant(int16_t{1})), "Integer");
  EXPECT_EQ(TypeName(Nothing()), "Nothing");
  EXPECT_EQ(VarTypeOf(Variant("x")), 8);
}

// A Currency keeps the original runtime's range, to the last double either side that does not round
// past its end (a sum carried in one does not overflow at the bound of a single amount); one step
// beyond is overflow (6), as are the infinities and NaN.
TEST(Variant, ACurrencyKeepsTheRuntimesRange) {
  const double largest = kLargestCurrency;
  EXPECT_EQ(Variant::Currency(largest).NumRaw(), 922337203685477.5);
  EXPECT_EQ(Variant::Currency(-largest).NumRaw(), -922337203685477.5);
  EXPECT_EQ(Variant::Currency(922337203685477.0).ToString(), "922337203685477");
  EXPECT_EQ(Variant::Currency(kLargestAmount * 10).NumRaw(), 999999999999.999);
  for (double beyond : {std::nextafter(largest, 1e300), -std::nextafter(largest, 1e300), 922337203685477.5807,
                        -922337203685477.5808, 1e16, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(ErrorOf([&] { Variant::Currency(beyond); }), 6) << beyond;
  EXPECT_TRUE(FitsCurrency(largest));
  EXPECT_FALSE(FitsCurrency(922337203685477.5807));
}

// The bound of an amount is where a double stops keeping four places: below 2^39 every number of
// four places is a double of its own that rounds back to it (tried on runs of consecutive
// ten-thousandths at the bound and just below 2^39); above it two neighbours share a double.
TEST(AmountBound, ADoubleKeepsFourPlacesBelowTwoToTheThirtyNine) {
  auto keeps = [](Scaled first, int count) {
    double previous = -1;
    for (Scaled u = first; u < first + count; ++u) {
      const std::string text = ScaledText(u, kAmountDecimals);
      const double value = std::strtod(text.c_str(), nullptr);
      Scaled back = 0;
      if (value == previous || !ToScaled(value, kAmountDecimals, back) || back != u) return false;
      // The shortest text a double prints ("%.15g") is the amount's own.
      char printed[32];
      std::snprintf(printed, sizeof printed, "%.15g", value);
      if (u < ScalePower(15) && std::string(printed) != text) return false;
      previous = value;
    }
    return true;
  };
  const Scaled bound = 999999999999999;  // kLargestAmount in ten-thousandths
  EXPECT_TRUE(keeps(bound - 100000, 100001));
  EXPECT_TRUE(keeps(-bound, 100000));
  const Scaled twoTo39 = static_cast<Scaled>(1) << 39;
  EXPECT_TRUE(keeps(twoTo39 * 10000 - 100000, 100000));
  EXPECT_FALSE(keeps(twoTo39 * 10000, 100000));
  EXPECT_EQ(std::string(kLargestAmountText), ScaledText(bound, kAmountDecimals));
  EXPECT_EQ(std::strtod(std::string(kLargestAmountText).c_str(), nullptr), kLargestAmount);
  EXPECT_LT(kLargestAmount, std::ldexp(1.0, 39));
  EXPECT_TRUE(FitsAmount(kLargestAmount));
  EXPECT_TRUE(FitsAmount(-kLargestAmount));
  EXPECT_FALSE(FitsAmount(100000000000.0));
  EXPECT_FALSE(FitsAmount(std::numeric_limits<double>::quiet_NaN()));
}

// The text of a whole number of places, with the places a format asks for at least; the same
// either side of where the units stop fitting a machine word.
TEST(AmountBound, ScaledTextKeepsTheLeastPlaces) {
  const Scaled word = static_cast<Scaled>(1) << 62;
  struct Case {
    Scaled units;
    int scale, minPlaces;
    const char* text;
  } cases[] = {
      {0, 4, 0, "0"},           {0, 4, 2, "0.00"},          {-5, 4, 0, "-0.0005"},     {-5, 4, 6, "-0.000500"},
      {-1200, 4, 2, "-0.12"},   {120000, 4, 2, "12.00"},    {123456, 4, 2, "12.3456"}, {7, 0, 2, "7.00"},
      {word - 1, 4, 0, "461168601842738.7903"},              {word, 4, 0, "461168601842738.7904"},
      {-word, 4, 2, "-461168601842738.7904"},                {-(word - 1) * 10, 4, 0, "-4611686018427387.903"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScaledText(c.units, c.scale, c.minPlaces), c.text);
  }
}

// A listing writes its amounts' texts without a string: each is the text the runtime gives the
// value as a Double and as a Currency, and where the value is not a whole number of ten-thousandths
// below 1E+11 the quick way declines and the runtime's text stands.
TEST(AmountBound, FourPlacesTextIsTheRuntimesTextOfTheValue) {
  struct Case {
    double value;
    const char* text;  // "" where the quick way declines
  } cases[] = {
      {0.0, "0"},          {-0.0, "0"},             {1.0, "1"},            {-1.0, "-1"},
      {12.5, "12.5"},      {-12.5, "-12.5"},        {0.0001, "0.0001"},    {-0.0005, "-0.0005"},
      {0.1, "0.1"},        {0.3, "0.3"},            {1234567.89, "1234567.89"}, {100, "100"},
      {99999999999.9999, "99999999999.9999"},       {-99999999999.9999, "-99999999999.9999"},
      {0.1 + 0.2, ""},     {0.00005, ""},           {1.23456, ""},         {1e11, ""},
      {-1e11, ""},         {1e-5, ""},              {std::numeric_limits<double>::infinity(), ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char buf[kScaledTextMax];
    std::string_view text;
    ASSERT_EQ(FourPlacesTextIn(buf, c.value, text), *c.text != '\0');
    if (*c.text == '\0') continue;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text, Variant(c.value).ToString());
    EXPECT_EQ(text, Variant::Currency(c.value).ToString());
  }
  // Runs of consecutive ten-thousandths (at zero, across the word's digits, near the bound), and a
  // spread drawn at random: wherever the quick way writes, it writes the runtime's text.
  std::mt19937_64 draw(112);
  std::uniform_int_distribution<long long> anywhere(-999999999999999LL, 999999999999999LL);
  std::vector<long long> units;
  for (long long u = -20000; u <= 20000; ++u) units.push_back(u);
  for (long long u = 999999999999999LL - 20000; u <= 999999999999999LL; ++u) units.push_back(u);
  for (int i = 0; i < 200000; ++i) units.push_back(anywhere(draw));
  int declined = 0;
  for (long long u : units) {
    const double value = static_cast<double>(u) / 1e4;
    char buf[kScaledTextMax];
    std::string_view text;
    if (!FourPlacesTextIn(buf, value, text)) {
      ++declined;
      continue;
    }
    ASSERT_EQ(text, Variant(value).ToString()) << u;
    ASSERT_EQ(text, Variant::Currency(value).ToString()) << u;
    ASSERT_EQ(text, ScaledText(u, kAmountDecimals)) << u;
  }
  EXPECT_EQ(declined, 0);
}

// The places a cell shows at least, written where the text ends: rounding is the caller's, the
// text exact, either side of the word's digits and past its scale.
TEST(AmountBound, ScaledTextInWritesTheUnitsWithTheLeastPlaces) {
  const Scaled word = static_cast<Scaled>(1) << 62;
  const Scaled units[] = {0, 1, -1, 5, -5, 10, 100, 1200, -1200, 120000, 123456, 99999999, -100000000,
                          999999999999999, word - 1, word, -word, word * 1000 + 7};
  for (Scaled u : units) {
    for (int scale : {0, 2, 4, 10, 18, 19, 38}) {
      for (int least : {0, 2, 4, 12}) {
        char buf[kScaledTextMax];
        const std::string_view text = ScaledTextIn(buf, u, scale, least);
        SCOPED_TRACE(std::string(text));
        // Read back, the text is the units; its places are at least `least`, with no trailing zero
        // beyond them.
        const size_t point = text.find('.');
        const size_t places = point == std::string_view::npos ? 0 : text.size() - point - 1;
        EXPECT_GE(places, static_cast<size_t>(std::min(least, 64)));
        if (places > static_cast<size_t>(least)) {
          EXPECT_NE(text.back(), '0');
        }
        Scaled back = 0;
        ASSERT_TRUE(ParseScaled(text, scale, back));
        EXPECT_EQ(back, u);
        EXPECT_EQ(text.rfind('-', 0) == 0, u < 0);
      }
    }
  }
}

// Whole numbers of a scale: texts read exactly (rounded half away from zero past the scale), written
// without trailing zeros, refused beyond 10^38.
TEST(AmountBound, ScaledNumbersReadAndWriteExactly) {
  struct Case {
    const char* text;
    int scale;
    bool ok;
    const char* written;  // ScaledText of what was read
  } cases[] = {
      {"12.35", 4, true, "12.35"},        {"-0.00005", 4, true, "-0.0001"}, {"0.00004", 4, true, "0"},
      {"+3", 4, true, "3"},               {".25", 2, true, "0.25"},         {"7.", 0, true, "7"},
      {"2.5", 0, true, "3"},              {"-2.5", 0, true, "-3"},          {"99999999999.99995", 4, true, "100000000000"},
      {"12345678901234567890123456789012345678", 0, true, "12345678901234567890123456789012345678"},
      {"123456789012345678901234567890123456789", 0, false, ""},
      {"1234567890123456789012345678901234.5678", 4, true, "1234567890123456789012345678901234.5678"},
      {"12345678901234567890123456789012345.5678", 4, false, ""},
      {"", 4, false, ""}, {"-", 4, false, ""}, {".", 4, false, ""}, {"1e5", 4, false, ""}, {"1,000", 4, false, ""},
      {"1.2.3", 4, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scaled units = 0;
    ASSERT_EQ(ParseScaled(c.text, c.scale, units), c.ok);
    if (c.ok) {
      EXPECT_EQ(ScaledText(units, c.scale), c.written);
    }
  }
  Scaled units = 0;
  EXPECT_TRUE(ToScaled(1364.1399999999998727, 4, units));  // a sum of doubles: its four places
  EXPECT_EQ(ScaledText(units, 4), "1364.14");
  EXPECT_FALSE(ToScaled(std::numeric_limits<double>::infinity(), 4, units));
  EXPECT_FALSE(ToScaled(1e35, 4, units));
  EXPECT_EQ(ScaledValue(1235, 2), 12.35);
}

// The quick way of ToScaled (a double product) gives what the extended product rounded half away
// from zero gives, at every scale and magnitude, halves and values a hair either side of one included.
TEST(Variant, ScaledValuesTakeTheExtendedProductsRounding) {
  std::mt19937_64 random(7);
  auto reference = [](double value, int scale) {
    long double p = 1;
    for (int i = 0; i < scale; ++i) p *= 10;
    return static_cast<Scaled>(std::roundl(static_cast<long double>(value) * p));
  };
  for (int scale : {0, 2, 4, 6, 8, 12, 18, 22, 26}) {
    for (int n = 0; n < 20000; ++n) {
      const double magnitude = std::pow(10.0, static_cast<double>(random() % 16)) / std::pow(10.0, scale > 15 ? 15 : scale);
      double value = static_cast<double>(static_cast<long long>(random() % 2000001) - 1000000) * magnitude / 1000;
      if (n % 3 == 1) value = std::nextafter(value, 1e300);
      if (n % 3 == 2) value = (std::floor(value) + 0.5) / std::pow(10.0, scale % 5);  // halves of a place
      Scaled units = 0;
      if (!ToScaled(value, scale, units)) continue;
      ASSERT_EQ(static_cast<long long>(units), static_cast<long long>(reference(value, scale))) << value << " at " << scale;
    }
  }
}

TEST(Variant, IntegerConversionsRoundHalfToEvenAndOverflow) {
  struct Case {
    Variant in;
    long expected;  // -99999 marks an expected error 6
  };
  const Case ints[] = {
      {2.5, 2},       {3.5, 4},          {-2.5, -2},  {0.5, 0},         {1.5, 2},
      {2.4999, 2},    {32767.4, 32767},  {"2.5", 2},  {"  7 ", 7},      {-32768.5, -32768},
      {true, -1},     {Variant(), 0},    {32767.6, -99999}, {-32768.6, -99999}, {40000, -99999},
  };
  for (const Case& c : ints) {
    SCOPED_TRACE(c.in.ToString());
    if (c.expected == -99999) {
      EXPECT_EQ(ErrorOf([&] { c.in.ToInteger(); }), 6);
    } else {
      EXPECT_EQ(c.in.ToInteger(), c.expected);
    }
  }
  EXPECT_EQ(Variant(2147483647.4).ToLong(), 2147483647);
  EXPECT_EQ(Variant(4.5).ToLong(), 4);
  EXPECT_EQ(ErrorOf([] { Variant(2147483647.5).ToLong(); }), 6);
  EXPECT_EQ(ErrorOf([] { Variant("abc").ToLong(); }), 13);
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToLong(); }), 94);
}

TEST(Variant, TextToNumberAcceptsWhatTheRuntimeAccepts) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"", false, 0},       {" 1 ", true, 1},      {"1e3", true, 1000},  {"1,000", true, 1000},
      {"$1", true, 1},      {"-", false, 0},       {".5", true, 0.5},    {"1.", true, 1},
      {"-1.5E-2", true, -0.015}, {"1d2", true, 100}, {"&H10", true, 16}, {"&HFFFF", true, -1},
      {"1,", false, 0},     {"1 2", false, 0},     {"abc", false, 0},    {"12abc", false, 0},
      {".", false, 0},      {"+3", true, 3},       {"1e", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(Variant(c.text).ToDouble(), c.value);
    } else {
      EXPECT_EQ(ErrorOf([&] { Variant(c.text).ToDouble(); }), 13);
    }
  }
  EXPECT_EQ(ErrorOf([] { Variant("1e999").ToDouble(); }), 6);
}

TEST(Variant, ToStringAsTheRuntimePrints) {
  struct Case {
    Variant in;
    const char* out;
  };
  const Case cases[] = {
      {0.1 + 0.2, "0.3"},          {1e15, "1E+15"},         {1e14, "100000000000000"},
      {0.0001, "0.0001"},          {0.00001, "1E-05"},      {-2.5, "-2.5"},
      {1234567.125, "1234567.125"}, {1.0 / 3, "0.333333333333333"}, {true, "True"},
      {false, "False"},            {Variant(), ""},         {int16_t{-7}, "-7"},
      {Variant::Currency(12.5), "12.5"}, {Variant::FromDate(45306), "2024-01-15"},
      {Variant::FromDate(45306.5), "2024-01-15 12:00:00"}, {Variant::FromDate(0.75), "18:00:00"},
      {999999999999999.0, "999999999999999"}, {-123456789012345.0, "-123456789012345"},
      {123456789012345.6, "123456789012346"}, {-1e15, "-1E+15"}, {-0.0, "0"}, {40000.0, "40000"},
      {Variant::Currency(-1234.5678), "-1234.5678"}, {Variant::Currency(-0.00001), "0"},
      {Variant::Currency(100), "100"}, {Variant::Currency(0.0001), "0.0001"},
      {-7.0, "-7"}, {Variant(0), "0"}, {Variant(-2147483647 - 1), "-2147483648"}, {Variant(2147483647), "2147483647"}, {1e300, "1E+300"}, {4.9e-324, "4.94065645841247E-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.in.ToString(), c.out);
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToString(); }), 94);
}

// Doubles and Currencies print their digits without the C library's formatted output, which
// stays the reference: every magnitude, the subnormal range, halves on the 15th digit, values whose
// shortest text needs 15, 16 and 17 digits.
TEST(Variant, NumberTextsAgreeWithTheFormattedOutput) {
  std::vector<double> values = {1.0, 0.1, 0.1 + 0.2, 2.5, 1e15, 1e16, 1e-5, 1e-300, 4.9e-324,
                                2.2250738585072014e-308, 2.2250738585072009e-308, 1.7976931348623157e308,
                                123456789012345.5, 12345678901234.55, 1234567890123456.0, 0.30000000000000004,
                                9.999999999999999e22, 5e-324 * 3, 1.00000000000001, 999999999999999.9};
  for (int n = -3000; n <= 3000; ++n) {
    values.push_back(n / 100.0);
    values.push_back(n * 0.37);
    values.push_back(n / 3.0 * 1e-7);
    values.push_back(std::ldexp(1.0 + n / 4096.0, n / 6));
  }
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 6000; ++i) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    double x;
    std::memcpy(&x, &seed, sizeof x);  // any bit pattern: every exponent and subnormal
    if (std::isfinite(x)) values.push_back(x);
  }
  for (double x : values) {
    for (double v : {x, -x}) {
      char expected[400], text[40];
      std::snprintf(expected, sizeof expected, "%.14e", v);
      ASSERT_EQ(std::string(text, detail::ScientificText(v, text, text + sizeof text)), expected) << v;
      if (std::fabs(v) > 9e14) continue;
      std::snprintf(expected, sizeof expected, "%.4f", Variant::Currency(v).NumRaw());
      std::string currency = expected;
      while (currency.back() == '0') currency.pop_back();
      if (currency.back() == '.') currency.pop_back();
      ASSERT_EQ(Variant::Currency(v).ToString(), currency == "-0" ? "0" : currency) << v;
    }
  }
}

TEST(Variant, BooleanAndDateConversions) {
  EXPECT_TRUE(Variant("true").ToBool());
  EXPECT_FALSE(Variant(" False ").ToBool());
  EXPECT_TRUE(Variant("-1").ToBool());
  EXPECT_FALSE(Variant(0.0).ToBool());
  EXPECT_EQ(ErrorOf([] { Variant("yes").ToBool(); }), 13);
  EXPECT_EQ(Variant("2024-01-15").ToDate(), 45306);
  EXPECT_EQ(Variant("2024/1/15 12:00").ToDate(), 45306.5);
  EXPECT_EQ(Variant("1899-12-29 06:00:00").ToDate(), -1.25);
  EXPECT_EQ(Variant("2024-01-15 12:00:00.000").ToDate(), 45306.5);  // as the database writes it
  EXPECT_EQ(Variant("2024-01-15T12:00:00").ToDate(), 45306.5);
  EXPECT_EQ(Variant("\xE5\xB9\xB4").Type(), VarType::String);
  EXPECT_EQ(Variant("2024\xE5\xB9\xB4" "1\xE6\x9C\x88" "15\xE6\x97\xA5").ToDate(), 45306);
  EXPECT_EQ(ErrorOf([] { Variant("2024-02-30").ToDate(); }), 13);
  EXPECT_EQ(ErrorOf([] { Variant("20240115").ToDate(); }), 13);
}

TEST(Variant, NullPropagatesExceptThroughConcat) {
  Variant n = Variant::Null();
  EXPECT_EQ(Concat(n, "a").ToString(), "a");
  EXPECT_EQ(Concat("a", n).ToString(), "a");
  EXPECT_TRUE(Concat(n, n).IsNull());
  EXPECT_TRUE(Add(n, 1).IsNull());
  EXPECT_TRUE(Add("a", n).IsNull());
  EXPECT_TRUE(Sub(n, 1).IsNull());
  EXPECT_TRUE(Mul(2, n).IsNull());
  EXPECT_TRUE(Div(n, 2).IsNull());
  EXPECT_TRUE(Neg(n).IsNull());
  EXPECT_TRUE(Not(n).IsNull());
  EXPECT_TRUE(Compare(n, n).IsNull());
  EXPECT_FALSE(Equal(n, n));
  // Three-valued logic.
  EXPECT_FALSE(And(n, false).ToBool());
  EXPECT_TRUE(And(n, true).IsNull());
  EXPECT_TRUE(Or(n, true).ToBool());
  EXPECT_TRUE(Or(n, false).IsNull());
}

TEST(Variant, ArithmeticKeepsTheRuntimesResultKinds) {
  EXPECT_EQ(Add(int16_t{1}, int16_t{2}).Type(), VarType::Integer);
  Variant wide = Add(int16_t{32767}, int16_t{1});
  EXPECT_EQ(wide.Type(), VarType::Long);
  EXPECT_EQ(wide.ToLong(), 32768);
  EXPECT_EQ(Add(2147483647, 1).Type(), VarType::Double);
  EXPECT_EQ(Add("1", "2").ToString(), "12");
  EXPECT_EQ(Add("1", 2).ToDouble(), 3);
  EXPECT_EQ(Add(Variant(), "x").ToString(), "x");
  EXPECT_EQ(Add(Variant(), Variant()).Type(), VarType::Integer);
  EXPECT_EQ(ErrorOf([] { Add("a", 1); }), 13);
  EXPECT_EQ(Add(Variant::FromDate(45306), 1).Type(), VarType::Date);
  EXPECT_EQ(Sub(Variant::FromDate(45306), Variant::FromDate(45300)).ToDouble(), 6);
  EXPECT_EQ(Add(Variant::Currency(1.5), 2).Type(), VarType::Currency);
  EXPECT_EQ(Add(Variant::Currency(1.5), 2.0).Type(), VarType::Double);
  EXPECT_EQ(Div(1, 4).ToDouble(), 0.25);
  EXPECT_EQ(ErrorOf([] { Div(1, 0); }), 11);
  EXPECT_EQ(ErrorOf([] { Div(0, 0); }), 6);
  EXPECT_EQ(IntDiv(7.5, 2).ToLong(), 4);  // 8 \ 2: operands round half-to-even first
  EXPECT_EQ(Mod(-7, 3).ToLong(), -1);
  EXPECT_EQ(ErrorOf([] { Mod(1, 0); }), 11);
  EXPECT_EQ(Neg(int16_t{-32768}).Type(), VarType::Long);
  EXPECT_EQ(Not(true).ToBool(), false);
  EXPECT_EQ(Not(int16_t{0}).ToLong(), -1);
  EXPECT_EQ(And(6, 3).ToLong(), 2);
  EXPECT_EQ(Or(true, false).Type(), VarType::Boolean);
}

TEST(Variant, CompareTextNumbersAndEmpty) {
  EXPECT_EQ(Compare("a", "B").ToLong(), 1);
  EXPECT_EQ(Compare("a", "B", CompareMode::Text).ToLong(), -1);
  EXPECT_TRUE(Equal("abc", "ABC", CompareMode::Text));
  EXPECT_FALSE(Equal("abc", "ABC"));
  EXPECT_TRUE(Equal(Variant(), ""));
  EXPECT_TRUE(Equal(Variant(), 0));
  EXPECT_TRUE(Equal(1, 1.0));
  EXPECT_TRUE(Equal(int16_t{1}, "1"));
  EXPECT_EQ(Compare(10, "9").ToLong(), 1);  // numerically, not as text
  EXPECT_EQ(Compare(10, "x").ToLong(), -1);  // a number sorts before a text
  EXPECT_TRUE(Equal(Variant::FromDate(45306), "2024-01-15"));
  EXPECT_EQ(Compare("\xE4\xB8\x80", "a").ToLong(), 1);  // UTF-8 sorts by code point
  EXPECT_EQ(ErrorOf([] { Compare(Nothing(), 1); }), 13);
}

// A Decimal carries digits a double cannot give back; a number a double gives back stays a Double.
TEST(Variant, DecimalKeepsTheDigitsADoubleDoesNot) {
  struct Case {
    const char* digits;
    VarType type;
    const char* text;
  };
  for (const Case& c : {Case{"0.14285714285714285714", VarType::Decimal, "0.14285714285714285714"},
                        Case{"-0.142857142857142857140000000000", VarType::Decimal, "-0.14285714285714285714"},
                        Case{"12345678901234567890.5", VarType::Decimal, "12345678901234567890.5"},
                        Case{"0.100000000000000000000000000000", VarType::Double, "0.1"},
                        Case{"1234.4951", VarType::Double, "1234.4951"},
                        Case{"-0.000", VarType::Double, "0"},
                        Case{"007.50", VarType::Double, "7.5"},
                        Case{"9007199254740993", VarType::Decimal, "9007199254740993"}}) {
    Variant v = Variant::FromDigits(c.digits);
    EXPECT_EQ(v.Type(), c.type) << c.digits;
    EXPECT_EQ(v.ToString(), c.text) << c.digits;
  }
  const Variant q = Variant::FromDigits("0.14285714285714285714");
  EXPECT_EQ(VarTypeOf(q), 14);
  EXPECT_EQ(TypeName(q), "Decimal");
  EXPECT_TRUE(q.IsNumber());
  EXPECT_EQ(q.ToDouble(), 1.0 / 7);
  EXPECT_EQ(Variant::FromDigits("2147483646.50000000000000000001").ToLong(), 2147483646);  // through the double
  EXPECT_EQ(ErrorOf([] { Variant::FromDigits("3000000000.000000000000000001").ToLong(); }), 6);
  EXPECT_EQ(ErrorOf([] { Variant::FromDigits("1e5"); }), 13);
  EXPECT_EQ(ErrorOf([] { Variant::FromDigits("."); }), 13);
  // arithmetic goes through the double; negation keeps the digits
  EXPECT_EQ(Add(q, 1).Type(), VarType::Double);
  EXPECT_EQ(Add(q, 1).ToDouble(), 1.0 / 7 + 1);
  EXPECT_EQ(Mul(q, 7).ToDouble(), 1.0 / 7 * 7);
  EXPECT_EQ(Div(q, 2).ToDouble(), 1.0 / 7 / 2);
  EXPECT_EQ(Sub(q, q).ToDouble(), 0);
  EXPECT_EQ(Neg(q).ToString(), "-0.14285714285714285714");
  EXPECT_EQ(Neg(Neg(q)).Type(), VarType::Decimal);
  EXPECT_EQ(Concat("q=", q).ToString(), "q=0.14285714285714285714");
  // compared as the numbers the digits are, even where the doubles are the same
  const Variant below = Variant::FromDigits("0.14285714285714285713");
  EXPECT_EQ(below.NumRaw(), q.NumRaw());
  EXPECT_EQ(Compare(below, q).ToLong(), -1);
  EXPECT_EQ(Compare(q, below).ToLong(), 1);
  EXPECT_TRUE(Equal(q, Variant::FromDigits("0.142857142857142857140")));
  EXPECT_EQ(Compare(q, 1.0 / 7).ToLong(), 1);  // the double stands for its shortest digits, 0.14285714285714285
  EXPECT_EQ(Compare(q, 0.2).ToLong(), -1);
  EXPECT_EQ(Compare(Neg(q), Neg(below)).ToLong(), -1);
  EXPECT_EQ(Compare(Variant::FromDigits("-12345678901234567890.5"), Variant::FromDigits("-2345678901234567890.25")).ToLong(), -1);
  EXPECT_TRUE(Equal(q, "0.14285714285714285714"));
  EXPECT_EQ(Compare(q, "0.14285714285714285715").ToLong(), -1);
  EXPECT_EQ(Compare(q, "x").ToLong(), -1);
}

TEST(Variant, ArraysAndEquality) {
  Variant a = Variant::Array({1, "x"});
  EXPECT_EQ(a.LBound(), 0);
  EXPECT_EQ(a.UBound(), 1);
  EXPECT_EQ(Variant::Array({}).UBound(), -1);
  EXPECT_EQ(a, Variant::Array({1, "x"}));
  EXPECT_EQ(ErrorOf([] { Variant(1).Items(); }), 13);
  EXPECT_FALSE(Variant::Null() == Variant::Null());
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  EXPECT_FALSE(Variant(1) == Variant("x"));
}

}  // namespace
}  // namespace com
