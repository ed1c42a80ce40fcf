#include "platform/com/vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/com/error.h"
#include "support/errors.h"

namespace com {
namespace {

using testsupport::ErrorOf;

// Four characters of three UTF-8 bytes, 12 bytes in all, so a function that counted bytes would
// give visibly wrong lengths and positions. The four constants below are its characters; in order
// they run `kCheng`, `kBen`, `kXi`, `kTong`.
const std::string kCost = "\xE6\x88\x90\xE6\x9C\xAC\xE7\xB3\xBB\xE7\xBB\x9F";  // 成本系统
const std::string kBen = "\xE6\x9C\xAC";                                     // 本
const std::string kXi = "\xE7\xB3\xBB";                                      // 系
const std::string kTong = "\xE7\xBB\x9F";                                    // 统
const std::string kCheng = "\xE6\x88\x90";                                   // 成

TEST(Conversions, ClassicCases) {
  // Halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
  EXPECT_EQ(CInt(2.5), 2);
  EXPECT_EQ(CInt(3.5), 4);
  EXPECT_EQ(CInt(-3.5), -4);
  // Would round to 32768, one more than a 16-bit Integer holds.
  EXPECT_EQ(ErrorOf([] { CInt(32767.6); }), 6);
  // The separator is accepted and the remaining 1234.5 is again a half, which goes to the even
  // 1234.
  EXPECT_EQ(CLng("1,234.5"), 1234);
  EXPECT_EQ(CDbl("1e3"), 1000);
  EXPECT_TRUE(CBool("True"));
  EXPECT_EQ(CDate("2024-03-01").Type(), VarType::Date);
  // A Currency keeps four decimals, so the fifth is rounded away on conversion.
  EXPECT_EQ(CCur(1.23456).NumRaw(), 1.2346);
  EXPECT_EQ(ErrorOf([] { CStr(Variant::Null()); }), 94);
  EXPECT_EQ(ErrorOf([] { CInt(Variant::Null()); }), 94);
  EXPECT_EQ(ErrorOf([] { CDate("not a date"); }), 13);
}

TEST(Conversions, ValReadsTheLeadingNumber) {
  struct Case {
    const char* in;
    double out;
  };
  // Blanks are skipped even between digits, so "  1 2 3" reads as 123, but a comma ends the number
  // and "1,000" gives 1. Text with no leading number gives 0 rather than an error. The prefixes &H
  // and &O switch to base 16 and 8: 1F is 16 + 15 = 31, and 17 is 8 + 7 = 15.
  const Case cases[] = {
      {"12.5abc", 12.5}, {"abc", 0},       {"", 0},       {"  1 2 3", 123}, {"-4.5e2x", -450},
      {"1,000", 1},      {"&H1F", 31},     {"&O17", 15},  {".5", 0.5},      {"1e", 1},
      {"--1", 0},        {"3.14.15", 3.14}, {"$5", 0},
      // Exponents in the runtime's four letters; one without digits is not read, sign or not.
      {"1D2", 100},      {"2E+3x", 2000},  {"1.5e-1", 0.15}, {"1e+x", 1},     {"7d-", 7},
      {" - 7 .2 5", -7.25}, {"&H", 0},     {"&Hz", 0},    {"+.5e1", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(Val(c.in), c.out);
  }
  EXPECT_EQ(Val(12.5), 12.5);
  EXPECT_EQ(ErrorOf([] { Val(Variant::Null()); }), 94);
  // Reading stops quietly at bad characters, yet a well-formed number too large for a Double still
  // raises overflow.
  EXPECT_EQ(ErrorOf([] { Val("1e999"); }), 6);
  EXPECT_DOUBLE_EQ(ValText(" 1 e 3 "), 1000);  // the text form reads alike
}

TEST(Inspection, IsNumericAndIsDate) {
  struct Case {
    Variant in;
    bool numeric;
  };
  // Looser than `Val` on text, since separators and a currency sign are allowed, but the whole
  // text must be a number. An Empty counts as numeric while an empty string does not, and a Date
  // does not even though it is held as a number.
  const Case cases[] = {
      {"", false},  {" 1 ", true},   {"1e3", true},  {"1,000", true}, {"$1", true},
      {"-", false}, {"1.2.3", false}, {"abc", false}, {Variant(), true}, {Variant::Null(), false},
      {5, true},    {true, true},    {Variant::FromDate(45000), false}, {"2024-01-01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeName(c.in) + ":" + (c.in.IsNull() ? "Null" : c.in.ToString()));
    EXPECT_EQ(IsNumeric(c.in), c.numeric);
  }
  EXPECT_TRUE(IsDate("2024-01-15"));
  EXPECT_TRUE(IsDate("2024/1/5 8:30"));
  EXPECT_TRUE(IsDate("2024-02"));
  EXPECT_TRUE(IsDate("12:30:00"));
  // The subtype decides: a Date variant is a date whatever its value, while the plain number 45000
  // below is not, although `Format` will read such a number as a day serial.
  EXPECT_TRUE(IsDate(Variant::FromDate(1)));
  EXPECT_FALSE(IsDate("2023-02-29"));
  EXPECT_FALSE(IsDate("2024-13-01"));
  EXPECT_FALSE(IsDate(""));
  EXPECT_FALSE(IsDate(45000));
  EXPECT_FALSE(IsDate(Variant::Null()));
  EXPECT_TRUE(IsNull(Variant::Null()));
  EXPECT_TRUE(IsEmpty(Variant()));
  EXPECT_FALSE(IsEmpty(""));
}

TEST(Text, CountsCharactersNotBytes) {
  EXPECT_EQ(Len(kCost).ToLong(), 4);
  EXPECT_EQ(Len("").ToLong(), 0);
  // A number is measured by its text, "12.5".
  EXPECT_EQ(Len(12.5).ToLong(), 4);
  EXPECT_EQ(Mid(kCost, 2, 2).ToString(), kBen + kXi);
  EXPECT_EQ(Mid(kCost, 3).ToString(), kXi + kTong);
  // A length running past the end is cut short, and a start just past the end gives empty text,
  // not an error.
  EXPECT_EQ(Mid(kCost, 4, 10).ToString(), kTong);
  EXPECT_EQ(Mid(kCost, 5, 1).ToString(), "");
  EXPECT_EQ(Left(kCost, 1).ToString(), kCheng);
  EXPECT_EQ(Right(kCost, 1).ToString(), kTong);
  EXPECT_EQ(Right("ab", 5).ToString(), "ab");
  EXPECT_EQ(Left(std::string("A") + kCost, 2).ToString(), "A" + kCheng);
  EXPECT_EQ(InStr(kCost, kXi).ToLong(), 3);
  EXPECT_EQ(InStr(4, kCost, kXi).ToLong(), 0);
  // The position returned counts from the beginning of the whole text, not from the start
  // argument: the second "a" is character 6.
  EXPECT_EQ(InStr(2, std::string("a") + kCost + "a", "a").ToLong(), 6);
  EXPECT_EQ(InStr("abc", "").ToLong(), 1);
  EXPECT_EQ(InStr("abc", "d").ToLong(), 0);
  EXPECT_EQ(InStr(1, "ABC", "b", CompareMode::Text).ToLong(), 2);
  EXPECT_EQ(InStr(1, "ABC", "b").ToLong(), 0);
  // The doubled text has `kBen` at 2 and 6. A search back from 5 passes over the later one and
  // finds 2.
  EXPECT_EQ(InStrRev(kCost + kCost, kBen).ToLong(), 6);
  EXPECT_EQ(InStrRev(kCost + kCost, kBen, 5).ToLong(), 2);
  EXPECT_EQ(InStrRev("a.b.c", ".").ToLong(), 4);
  // The match must end at or before the start position; "bc" begins at 2 but ends at 3, so it is
  // not found.
  EXPECT_EQ(InStrRev("abc", "bc", 2).ToLong(), 0);
  EXPECT_EQ(ErrorOf([] { Mid("abc", 0, 1); }), 5);
  EXPECT_EQ(ErrorOf([] { Left("abc", -1); }), 5);
  EXPECT_EQ(ErrorOf([] { InStr(0, "abc", "a"); }), 5);
}

TEST(Text, NullPropagation) {
  Variant n = Variant::Null();
  EXPECT_TRUE(Len(n).IsNull());
  EXPECT_TRUE(Trim(n).IsNull());
  EXPECT_TRUE(LTrim(n).IsNull());
  EXPECT_TRUE(Left(n, 1).IsNull());
  EXPECT_TRUE(Mid(n, 1, 1).IsNull());
  EXPECT_TRUE(UCase(n).IsNull());
  EXPECT_TRUE(InStr(n, "a").IsNull());
  EXPECT_TRUE(StrComp(n, "a").IsNull());
  EXPECT_TRUE(Format(n, "0.00").IsNull());
  // A fourth pattern section supplies the text for Null; without one, Null comes back as Null.
  EXPECT_EQ(Format(n, "0;-0;zero;\"none\"").ToString(), "none");
  EXPECT_TRUE(Year(n).IsNull());
  EXPECT_TRUE(Round(n).IsNull());
  EXPECT_TRUE(Abs(n).IsNull());
  // These three refuse Null instead of handing it on, so callers must deal with it beforehand.
  EXPECT_EQ(ErrorOf([&] { Replace(n, "a", "b"); }), 94);
  EXPECT_EQ(ErrorOf([&] { Split(n); }), 94);
  EXPECT_EQ(ErrorOf([&] { Asc(n); }), 94);
  // Joining by `Concat` treats Null as empty text, whereas `Add` lets it swallow the other
  // operand. The two are not interchangeable on values that may be Null.
  EXPECT_EQ(Concat(n, "x").ToString(), "x");
  EXPECT_TRUE(Add(n, "x").IsNull());
}

TEST(Text, TrimCaseReplaceSplitJoin) {
  EXPECT_EQ(Trim("  a b  ").ToString(), "a b");
  EXPECT_EQ(LTrim("  a ").ToString(), "a ");
  EXPECT_EQ(RTrim("  a ").ToString(), "  a");
  EXPECT_EQ(Trim("\ta\t").ToString(), "\ta\t");  // only spaces, as the runtime
  EXPECT_EQ(UCase(std::string("ab") + kCost).ToString(), "AB" + std::string(kCost));
  EXPECT_EQ(LCase("ABC").ToString(), "abc");
  EXPECT_EQ(Replace("a'b'c", "'", "''"), "a''b''c");
  EXPECT_EQ(Replace("aXbxc", "x", "-", 1, -1, CompareMode::Text), "a-b-c");
  // The last argument limits the number of replacements; the -1 above means no limit.
  EXPECT_EQ(Replace("aaaa", "a", "b", 1, 2), "bbaa");
  EXPECT_EQ(Replace("abcabc", "a", "x", 3), "cxbc");  // the result starts at `start`
  EXPECT_EQ(Replace(kCost, kXi, "-"), kCheng + kBen + "-" + kTong);
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
  Variant parts = Split("a,b,,c", ",");
  // Stops the test here if the array is short, because element 2 is read next. Four parts give an
  // upper bound of 3, the empty one between the commas included.
  ASSERT_EQ(UBound(parts), 3);
  EXPECT_EQ(parts.Items()[2].ToString(), "");
  EXPECT_EQ(UBound(Split("")), -1);
  // With a limit of 2 the last part keeps the rest of the text unsplit, its delimiter included.
  EXPECT_EQ(UBound(Split("a b c", " ", 2)), 1);
  EXPECT_EQ(Split("a b c", " ", 2).Items()[1].ToString(), "b c");
  EXPECT_EQ(Split(std::string(kCost) + "|x", "|").Items()[0].ToString(), kCost);
  EXPECT_EQ(Join(Split("a,b,c", ","), "-"), "a-b-c");
  EXPECT_EQ(Join(Variant::Array({1, 2.5, true})), "1 2.5 True");
  // Folded, "a" precedes "b". By bytes the order reverses, as 'a' is 0x61 and 'B' is 0x42.
  EXPECT_EQ(StrComp("a", "B", CompareMode::Text).ToLong(), -1);
  EXPECT_EQ(StrComp("a", "B").ToLong(), 1);
}

TEST(Text, CharactersAndRepeats) {
  EXPECT_EQ(Chr(65), "A");
  EXPECT_EQ(Chr(13) + Chr(10), "\r\n");
  EXPECT_EQ(Asc("A"), 65);
  EXPECT_EQ(Asc("abc"), 97);
  EXPECT_EQ(AscW(kCost), 0x6210);
  EXPECT_EQ(ChrW(0x6210), kCheng);
  EXPECT_EQ(ErrorOf([] { Chr(256); }), 5);
  EXPECT_EQ(ErrorOf([] { Asc(""); }), 5);
  EXPECT_EQ(Space(3), "   ");
  // Only the first character is repeated. A number is taken as a character code, and a multibyte
  // character is repeated whole.
  EXPECT_EQ(String(3, "xy").ToString(), "xxx");
  EXPECT_EQ(String(2, 65).ToString(), "AA");
  EXPECT_EQ(String(2, kCost).ToString(), kCheng + kCheng);
  EXPECT_EQ(ErrorOf([] { Space(-1); }), 5);
}

TEST(Format, NumberPatterns) {
  struct Case {
    Variant in;
    const char* pattern;
    const char* out;
  };
  // Rounding comes before the sign and the grouping are settled: 999.999 carries into "1,000.00",
  // and -0.001 loses its minus because nothing is left of it. A `#` prints no zero but the point
  // stays, hence "5." and ".5". A negative section replaces the minus sign with its own text, so
  // -5 gives "(5.00)". Text that is not a number is returned unchanged.
  const Case cases[] = {
      {1234.5, "############0.00", "1234.50"},
      {0.0, "############0.00", "0.00"},
      {-1234.5, "############0.00", "-1234.50"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {999.999, "#,##0.00", "1,000.00"},
      {0.5, "#,##0.00", "0.50"},
      {1.23456789, "0.0000", "1.2346"},
      {2.675, "0.00", "2.68"},  // half away from zero on the decimal digits, unlike Round
      {1.005, "0.00", "1.01"},
      {-0.001, "0.00", "0.00"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {123456789012.0, "0", "123456789012"},
      {0.123, "0%", "12%"},
      {5, "#.##", "5."},
      {0.5, "#.##", ".5"},
      {"12.5", "0.00", "12.50"},
      {"abc", "0.00", "abc"},
      {Variant(), "0.00", "0.00"},
      {-5, "0.00;(0.00)", "(5.00)"},
      {0, "0.00;(0.00);\"-\"", "-"},
      {1234.5, "Standard", "1,234.50"},
      {1234.5, "Fixed", "1234.50"},
      {1e20, "0", "100000000000000000000"},
      {Variant::Currency(12.3456), "0.00", "12.35"},
      // A Currency shows every digit it holds, to its largest amount; a Double keeps 15.
      {Variant::Currency(922337203685477.5), "############0.00", "922337203685477.50"},
      {Variant::Currency(-922337203685477.5), "#,##0.0000", "-922,337,203,685,477.5000"},
      {Variant::Currency(123456789012.3456), "0.000", "123456789012.346"},
      {922337203685477.5, "############0.00", "922337203685478.00"},
      {1.5, "", "1.5"},
      {1234.5, "USD #,##0.00", "USD 1,234.50"},
      {12.5, "0.00\xE5\x85\x83", "12.50\xE5\x85\x83"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " of " + c.in.ToString());
    EXPECT_EQ(Format(c.in, c.pattern).ToString(), c.out);
  }
}

// Patterns of digit placeholders alone take their own way through Format; every value must come
// out as the general path writes it: signs, halves on the last kept digit, carries into a new
// digit, zero after rounding, padding, grouping, magnitudes around the 15 significant digits.
TEST(Format, PlainPatternsAgreeWithTheGeneralPath) {
  const char* const patterns[] = {"############0.00", "##############0.000", "############0.0000",
                                  "#,##0.00", "#,##0", "0.0000", "0.00", "0", "#", "#.##", "##0",
                                  "00000.0", ".00", "#0.0#", "0.00000000", "0.####################",
                                  "#,###,##0.000", "0#.#0"};
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.005, -0.005, 0.015, 2.675, 1.005,
                                -2.675, 0.125, 0.0049999999, 0.995, -0.995, 9.995, 99.995, 999.995,
                                999999.995, 1e-5, -1e-5, 1e-300, 4.9e-324, 0.00005, 123456789012345.5,
                                99999999999999.99, 999999999999999.9, -999999999999999.9, 1e15, 1e16,
                                -1e20, 1.7976931348623157e308, 12345678.9012345, 0.1 + 0.2};
  // Sweeps both signs through cents, exact binary halves such as 1/8 = 0.125, uneven products,
  // halves at the third decimal, and thousands that need grouping.
  for (int n = -600; n <= 600; ++n) {
    values.push_back(n / 100.0);
    values.push_back(n / 8.0);
    values.push_back(n * 0.37);
    values.push_back(n + 0.005);
    values.push_back(n * 1000.0 + 0.5);
  }
  // A fixed seed makes a failure repeat on the next run. It must not be zero, since shifts and
  // exclusive-ors would then yield zero for ever.
  uint64_t seed = 88172645463325252ull;
  for (int i = 0; i < 3000; ++i) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    // The top 53 bits over 2 to the 53rd give a fraction from 0 up to but not including 1, exactly
    // representable in a Double.
    const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
    // The remainder is cast to int before 18 is subtracted; in unsigned arithmetic the negative
    // exponents would wrap. Powers run from -18 to 17.
    values.push_back((seed & 1 ? -1 : 1) * unit * std::pow(10.0, static_cast<int>(seed % 36) - 18));
  }
  for (const char* pattern : patterns) {
    for (double x : values) {
      const std::string general = FormatNumberGeneralForTesting(x, pattern);
      ASSERT_EQ(Format(x, pattern).ToString(), general) << pattern << " of " << x;
      if (std::fabs(x) > 1e300) continue;  // its text reads back above the largest Double
      // The reference gets the number read back from the text, not `x`, as the text may carry
      // fewer digits than `x` does.
      ASSERT_EQ(Format(CStr(x), pattern).ToString(), FormatNumberGeneralForTesting(CDbl(CStr(x)), pattern))
          << pattern << " of the text " << CStr(x);
    }
  }
}

TEST(Format, DatePatterns) {
  Variant d = DateSerial(2024, 3, 5);
  Variant dt = Add(d, TimeSerial(14, 7, 9));
  struct Case {
    Variant in;
    const char* pattern;
    const char* out;
  };
  // `mm` is the month beside a year or day but the minutes after `hh`, so one pattern yields both
  // 03 and 07; `n` is minutes anywhere. AM/PM turns 14 into 02. A number is read as a day serial
  // and date text is parsed first, while other text passes through unchanged.
  const Case cases[] = {
      {d, "yyyy-mm-dd", "2024-03-05"},
      {d, "yyyy-mm", "2024-03"},
      {dt, "hh:mm:ss", "14:07:09"},
      {dt, "yyyy-mm-dd hh:mm:ss", "2024-03-05 14:07:09"},
      {dt, "yyyy-m-d h:n:s", "2024-3-5 14:7:9"},
      {dt, "yyyymmdd", "20240305"},
      {dt, "yy/mm/dd", "24/03/05"},
      {dt, "hh:nn AM/PM", "02:07 PM"},
      {dt, "q", "1"},
      {dt, "mmm dddd", "Mar Tuesday"},
      {"2024-1-5", "yyyy-mm-dd", "2024-01-05"},
      {45306, "yyyy-mm-dd", "2024-01-15"},
      {"not a date", "yyyy-mm-dd", "not a date"},
      {d, "Short Date", "2024-03-05"},
      {dt, "Long Time", "14:07:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Format(c.in, c.pattern).ToString(), c.out);
  }
}

TEST(Numbers, RoundIsHalfToEven) {
  struct Case {
    double in;
    int digits;
    double out;
  };
  // The half is judged after scaling: 0.125 becomes 12.5 and goes to 12, 0.375 becomes 37.5 and
  // goes to 38. `Format` differs, writing 2.5 as "3".
  const Case cases[] = {
      {2.5, 0, 2},     {3.5, 0, 4},      {-2.5, 0, -2},   {0.125, 2, 0.12}, {0.375, 2, 0.38},
      {1.2345, 3, 1.234}, {2.675, 2, 2.68} /* 267.5 once scaled */, {0.285, 2, 0.28}, {1234.5678, 2, 1234.57}, {-0.5, 0, -0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(Round(c.in, c.digits).ToDouble(), c.out);
  }
  // The result keeps the argument's subtype, here and for Currency.
  EXPECT_EQ(Round(int16_t{5}).Type(), VarType::Integer);
  EXPECT_EQ(Round(Variant::Currency(1.2345), 2).Type(), VarType::Currency);
  EXPECT_EQ(Round("2.5").ToDouble(), 2);
  EXPECT_EQ(ErrorOf([] { Round(1.5, -1); }), 5);
}

TEST(Numbers, AbsIntFixSgnIIfRnd) {
  EXPECT_EQ(Abs(-2.5).ToDouble(), 2.5);
  // 32768 does not fit an Integer, so the result widens to Long.
  EXPECT_EQ(Abs(int16_t{-32768}).Type(), VarType::Long);
  // `Int` goes down to the next whole number, `Fix` drops the fraction towards zero.
  EXPECT_EQ(Int(-2.5).ToDouble(), -3);
  EXPECT_EQ(Fix(-2.5).ToDouble(), -2);
  EXPECT_EQ(Int(int16_t{7}).Type(), VarType::Integer);
  EXPECT_EQ(Sgn(-0.1).ToLong(), -1);
  EXPECT_EQ(Sgn(0).ToLong(), 0);
  EXPECT_EQ(IIf(true, "a", "b").ToString(), "a");
  // A Null condition selects the second value rather than raising an error.
  EXPECT_EQ(IIf(Variant::Null(), "a", "b").ToString(), "b");
  Rnd(-1);
  double first = Rnd();
  // Zero repeats the last number without advancing the sequence; otherwise `second` could not
  // match the replay below, which makes no such call.
  EXPECT_EQ(Rnd(0), first);
  double second = Rnd();
  Rnd(-1);
  EXPECT_EQ(Rnd(), first);  // the same seed gives the same sequence
  EXPECT_EQ(Rnd(), second);
  for (int i = 0; i < 1000; ++i) {
    double r = Rnd();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

// Made while the program's statics are initialised, in whatever order the files' come.
const Variant kMadeBeforeMain = DateSerial(2026, 1, 31);

// Serials count days from 1899-12-30. This value would be wrong if `DateSerial` relied on a static
// of another file that had not been constructed yet.
TEST(Dates, ADateMadeBeforeMainIsRight) { EXPECT_EQ(kMadeBeforeMain.ToDouble(), 46053); }

TEST(Dates, PartsSerialsAndArithmetic) {
  EXPECT_EQ(DateSerial(1899, 12, 30).ToDouble(), 0);
  EXPECT_EQ(DateSerial(2024, 1, 15).ToDouble(), 45306);
  // Parts out of range roll over: month 13 is January of the next year, and day 0 is the last day
  // of the month before.
  EXPECT_EQ(DateSerial(2024, 13, 1).ToDouble(), DateSerial(2025, 1, 1).ToDouble());
  EXPECT_EQ(DateSerial(2024, 3, 0).ToDouble(), DateSerial(2024, 2, 29).ToDouble());
  EXPECT_EQ(DateSerial(24, 1, 1).ToDouble(), DateSerial(2024, 1, 1).ToDouble());
  Variant d = CDate("2024-01-31 10:30:00");
  EXPECT_EQ(Year(d).ToLong(), 2024);
  EXPECT_EQ(Month(d).ToLong(), 1);
  EXPECT_EQ(Day(d).ToLong(), 31);
  EXPECT_EQ(Hour(d).ToLong(), 10);
  EXPECT_EQ(Minute(d).ToLong(), 30);
  EXPECT_EQ(Weekday(d).ToLong(), 4);  // a Wednesday
  EXPECT_EQ(Year("2023-12-31").ToLong(), 2023);
  // Months and years are added to the calendar parts, and a day the target month lacks is pulled
  // back to its last: 31 January becomes 29 February, with the time kept.
  EXPECT_EQ(Format(DateAdd("m", 1, d), "yyyy-mm-dd hh:mm").ToString(), "2024-02-29 10:30");
  EXPECT_EQ(Format(DateAdd("yyyy", 1, "2024-02-29"), "yyyy-mm-dd").ToString(), "2025-02-28");
  EXPECT_EQ(Format(DateAdd("m", -13, d), "yyyy-mm-dd").ToString(), "2022-12-31");
  EXPECT_EQ(Format(DateAdd("d", -1, "2024-03-01"), "yyyy-mm-dd").ToString(), "2024-02-29");
  EXPECT_EQ(Format(DateAdd("h", 14, d), "yyyy-mm-dd hh:mm").ToString(), "2024-02-01 00:30");
  EXPECT_EQ(Format(DateAdd("s", -1, "2024-01-01"), "yyyy-mm-dd hh:mm:ss").ToString(),
            "2023-12-31 23:59:59");
  EXPECT_EQ(DateDiff("d", "2024-01-01", "2024-03-01").ToLong(), 60);
  // `DateDiff` counts boundaries crossed, not elapsed time, so one day across New Year is a whole
  // month and a whole year, and two minutes across midnight is an hour.
  EXPECT_EQ(DateDiff("m", "2023-12-31", "2024-01-01").ToLong(), 1);
  EXPECT_EQ(DateDiff("yyyy", "2023-12-31", "2024-01-01").ToLong(), 1);
  EXPECT_EQ(DateDiff("d", "2024-01-02", "2024-01-01").ToLong(), -1);
  EXPECT_EQ(DateDiff("h", "2024-01-01 23:59", "2024-01-02 00:01").ToLong(), 1);
  EXPECT_EQ(DateDiff("ww", "2024-01-06", "2024-01-07").ToLong(), 1);  // Saturday to Sunday
  // Half a day apart on either side of day zero, where serials change sign, yet one midnight is
  // still crossed.
  EXPECT_EQ(DateDiff("d", "1899-12-29 18:00", "1899-12-30 06:00").ToLong(), 1);
  EXPECT_TRUE(DateAdd("d", 1, Variant::Null()).IsNull());
  EXPECT_EQ(ErrorOf([] { DateAdd("x", 1, "2024-01-01"); }), 5);
  EXPECT_EQ(ErrorOf([] { DateSerial(10000, 1, 1); }), 5);
  EXPECT_EQ(Format(DateValue(d), "yyyy-mm-dd hh:mm").ToString(), "2024-01-31 00:00");
}

TEST(Dates, NowAndDateFollowTheClock) {
  // The .75 is 18:00; `Date` must drop it while `Now` keeps it.
  SetNowForTesting(45306.75);
  EXPECT_EQ(Now().ToDouble(), 45306.75);
  EXPECT_EQ(Date().ToDouble(), 45306);
  EXPECT_EQ(Date().Type(), VarType::Date);
  // Hands the clock back, or later tests in the same process would still see the fixed time. The
  // checks above are EXPECTs, so a failed one does not skip this.
  SetNowForTesting(std::nullopt);
  EXPECT_GT(Year(Now()).ToLong(), 2000);
}

}  // namespace
}  // namespace com
