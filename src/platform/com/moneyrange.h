// What the module takes as an amount, and the exact arithmetic of amounts and decimals.
//
// Money stays a double: in the store (a money column is a REAL of SQLite) and in a Variant. So the
// module takes as an amount only what a double keeps exactly to four places: a double holds every
// number of four decimal places distinctly, and gives it back when rounded to four places, only
// below 2^39 (about 5.5E+11; beyond it the step between two doubles is wider than 1/10^4). The
// bound is therefore 11 digits before the point and 4 after, ±99999999999.9999: fifteen
// significant digits, which a double's shortest text ("%.15g") also writes out whole. A money
// column refuses a value beyond it with SQL Server's overflow error, and every entry of an amount
// (a cell, a dialog, an import, the calculation's results) refuses it first, in the login's words.
//
// Keeping money as whole ten-thousandths in a 64-bit integer instead (as SQL Server does) was weighed
// and left: every SQL text's arithmetic, comparison and sum over a money column would have had to be
// rewritten by the dialect's translator.
//
// A Currency of the runtime keeps the range of the original one (±922337203685477.5807, to the last
// double that does not round past it): code that carries a sum in one does not overflow at the
// bound of a single amount.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace com {

inline constexpr int kAmountIntegerDigits = 11;
inline constexpr int kAmountDecimals = 4;
// The largest amount, and the same as a SQL or message text, digit for digit.
inline constexpr double kLargestAmount = 99999999999.9999;
inline constexpr std::string_view kLargestAmountText = "99999999999.9999";

// A NaN is not an amount.
inline bool FitsAmount(double value) { return std::fabs(value) <= kLargestAmount; }

// The largest Currency either side of zero: 922337203685477.5807 is the double 922337203685477.625,
// beyond the range; 922337203685477.5 is the last that rounds to four places inside it.
inline constexpr double kLargestCurrency = 922337203685477.5;
inline bool FitsCurrency(double value) { return std::fabs(value) <= kLargestCurrency; }

// A number that no amount format takes, as a user is shown it: its first 15 digits, an infinity as
// "+∞" or "-∞", "NaN".
inline std::string BeyondAmountText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+∞" : "-∞";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// --- whole numbers of a scale --------------------------------------------------------------------
// Sums of amounts (and of decimals) are added as whole numbers of their places, ten-thousandths for
// money, so that no binary rounding gathers on the way; the result is made a double once.

using Scaled = __int128;
inline constexpr int kLargestScale = 38;

// 10^n for 0 <= n <= 38.
inline Scaled ScalePower(int n) {
  static const auto table = [] {
    struct Powers {
      Scaled p[kLargestScale + 1];
    } t{};
    // 10^39 is beyond an __int128: the last power is not multiplied on.
    t.p[0] = 1;
    for (int i = 1; i <= kLargestScale; ++i) t.p[i] = t.p[i - 1] * 10;
    return t;
  }();
  return table.p[n];
}

// Whether |units| stays below 10^38, the most a decimal carries.
inline bool ScaledFits(Scaled units) {
  static const Scaled limit = ScalePower(kLargestScale);
  return units < limit && units > -limit;
}

// `value` rounded half away from zero to `scale` places, as a whole number of them; false for a
// value that is not finite or of 10^38 of them or more. The product is formed in extended
// precision: every double kept to its places (an amount within the bound) comes back exactly.
// The powers come from a table made once and the product is rounded by hand where it fits 63
// bits: a sum calls this for every value it adds.
inline const long double* ScalePowers() {
  static const auto table = [] {
    struct Powers {
      long double p[kLargestScale + 1];
    } t{};
    long double x = 1;
    for (int n = 0; n <= kLargestScale; ++n, x *= 10) t.p[n] = x;
    return t;
  }();
  return table.p;
}

// 10^n as a double, exact for 0 <= n <= kLargestExactPower.
inline constexpr int kLargestExactPower = 22;
inline constexpr double kExactPowers[kLargestExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// ToScaled's quick way, where it is sure of the result: `power` is an exact power of ten
// (kExactPowers). Where the product is below 2^50 a double holds it within 1/16 of the exact one,
// so a product more than 1/8 away from a half rounds as the extended one does: every amount kept
// to its places takes this way. False (and `out` untouched) where ToScaled must decide.
// The nearest whole number is had by adding and taking away 1.5 * 2^52, at which a double keeps
// no fraction (a tie would go to the even one, but a product near a half is left to ToScaled).
[[gnu::always_inline]] inline bool ToScaledQuick(double value, double power, long long& out) {
  const double fast = value * power;
  if (!(std::fabs(fast) < 1125899906842624.0)) return false;  // also a NaN or an infinity
  constexpr double kShift = 6755399441055744.0;
  const double nearest = (fast + kShift) - kShift;
  if (!(std::fabs(fast - nearest) < 0.375)) return false;
  out = static_cast<long long>(nearest);
  return true;
}

inline bool ToScaled(double value, int scale, Scaled& out) {
  if (!std::isfinite(value) || scale < 0 || scale > kLargestScale) return false;
  long long quick;
  if (scale <= kLargestExactPower && ToScaledQuick(value, kExactPowers[scale], quick)) {
    out = quick;
    return true;
  }
  const long double product = static_cast<long double>(value) * ScalePowers()[scale];
  if (std::fabs(product) < 9.0e18L) {
    // half away from zero, as roundl: the whole part, and one more where the rest is a half or over
    long long whole = static_cast<long long>(product);
    const long double rest = product - static_cast<long double>(whole);
    if (rest >= 0.5L) ++whole;
    else if (rest <= -0.5L) --whole;
    out = whole;
    return true;
  }
  const long double rounded = std::roundl(product);
  if (!(std::fabs(rounded) < 1e38L)) return false;
  out = static_cast<Scaled>(rounded);
  return ScaledFits(out);
}

// Room for ScaledTextIn's text: a sign, 39 digits, a point and up to kScaledTextPlaces places (its
// scale and its least places are taken to at most that many).
inline constexpr int kScaledTextPlaces = 64;
inline constexpr size_t kScaledTextMax = 1 + 39 + 1 + kScaledTextPlaces;

// 10^n for 0 <= n <= 18, in a machine word.
inline constexpr unsigned long long kWordPowers[] = {1ULL,
                                                     10ULL,
                                                     100ULL,
                                                     1000ULL,
                                                     10000ULL,
                                                     100000ULL,
                                                     1000000ULL,
                                                     10000000ULL,
                                                     100000000ULL,
                                                     1000000000ULL,
                                                     10000000000ULL,
                                                     100000000000ULL,
                                                     1000000000000ULL,
                                                     10000000000000ULL,
                                                     100000000000000ULL,
                                                     1000000000000000ULL,
                                                     10000000000000000ULL,
                                                     100000000000000000ULL,
                                                     1000000000000000000ULL};

// Writes the two digits of `n` (below 100) just before `p`; answers where they start.
inline char* TwoDigitsBefore(char* p, unsigned n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  p -= 2;
  std::memcpy(p, kPairs + 2 * n, 2);
  return p;
}

// The exact text of `units` at `scale` places: "-12.5", "0.0001", "30" (no trailing zeros beyond
// `minPlaces`: with 2, "30.00" and "-12.50"), written at the end of `buf` (kScaledTextMax bytes;
// `scale` and `minPlaces` at most kScaledTextPlaces): a listing writes one for each amount it shows,
// without a string.
inline std::string_view ScaledTextIn(char* buf, Scaled units, int scale, int minPlaces = 0) {
  const bool negative = units < 0;
  const int sc = std::clamp(scale, 0, kScaledTextPlaces);
  const int least = std::clamp(minPlaces, 0, kScaledTextPlaces);
  char* const end = buf + kScaledTextMax;
  char* p = end;
  // Every amount's units fit a machine word, and its places a power of ten in one: the text is
  // written from its last character back, straight where it ends, two digits at a time.
  if (sc <= 18 && units > -(Scaled{1} << 62) && units < (Scaled{1} << 62)) {
    const long long signedUnits = static_cast<long long>(units);
    const unsigned long long u = static_cast<unsigned long long>(negative ? -signedUnits : signedUnits);
    // Four places (every amount) by a constant, which the compiler multiplies rather than divides by.
    unsigned long long whole = sc == 4 ? u / 10000 : u / kWordPowers[sc];
    unsigned long long fraction = sc == 4 ? u % 10000 : u % kWordPowers[sc];
    int places = sc;
    if (fraction == 0) {
      places = 0;
    } else {
      while (fraction % 100 == 0) fraction /= 100, places -= 2;
      if (fraction % 10 == 0) fraction /= 10, --places;
    }
    for (int k = std::max(places, least); k > places; --k) *--p = '0';
    int k = places;
    for (; k >= 2; k -= 2, fraction /= 100) p = TwoDigitsBefore(p, static_cast<unsigned>(fraction % 100));
    if (k == 1) *--p = static_cast<char>('0' + fraction);
    if (std::max(places, least) > 0) *--p = '.';
    while (whole >= 100) {
      p = TwoDigitsBefore(p, static_cast<unsigned>(whole % 100));
      whole /= 100;
    }
    if (whole >= 10) p = TwoDigitsBefore(p, static_cast<unsigned>(whole));
    else *--p = static_cast<char>('0' + whole);
    if (negative) *--p = '-';
    return std::string_view(p, static_cast<size_t>(end - p));
  }
  // Any other: its digits first, then the text from them.
  char digits[80];
  char* const last = digits + sizeof digits;
  char* d = last;
  do {
    const int digit = static_cast<int>(units % 10);
    *--d = static_cast<char>('0' + (digit < 0 ? -digit : digit));
    units /= 10;
  } while (units != 0);
  while (last - d <= sc) *--d = '0';  // at least one digit before the point
  const char* point = last - sc;
  const char* fractionEnd = last;  // the fraction without its trailing zeros
  while (fractionEnd > point && fractionEnd[-1] == '0') --fractionEnd;
  const long places = fractionEnd - point;
  const long shown = std::max(places, static_cast<long>(least));
  for (long k = shown; k > places; --k) *--p = '0';
  for (const char* q = fractionEnd; q > point;) *--p = *--q;
  if (shown > 0) *--p = '.';
  for (const char* q = point; q > d;) *--p = *--q;
  if (negative) *--p = '-';
  return std::string_view(p, static_cast<size_t>(end - p));
}

// The same as a string, with any number of places.
inline std::string ScaledText(Scaled units, int scale, int minPlaces = 0) {
  char buf[kScaledTextMax];
  std::string out(ScaledTextIn(buf, units, scale, minPlaces));
  if (minPlaces > kScaledTextPlaces) {
    if (out.find('.') == std::string::npos) out += '.';
    out.append(static_cast<size_t>(minPlaces - kScaledTextPlaces), '0');
  }
  return out;
}

// A double that is the nearest to a whole number of ten-thousandths below 1E+11 (every amount, and
// every whole number of that size): its shortest text, which is that number's exact text without
// trailing zeros ("-12.5", "0.0001", "30"), as the runtime writes a Double or a Currency. False,
// with nothing written, for any other value. A double keeps every decimal of 15 significant digits
// apart, so no shorter text reads back as the same double.
inline bool FourPlacesTextIn(char* buf, double value, std::string_view& text) {
  if (!(std::fabs(value) < 1e11)) return false;
  long long units = 0;
  if (!ToScaledQuick(value, 1e4, units) || static_cast<double>(units) / 1e4 != value) return false;
  text = ScaledTextIn(buf, units, 4);
  return true;
}

// The double nearest to `units` at `scale` places (the exact text read once).
inline double ScaledValue(Scaled units, int scale) { return std::strtod(ScaledText(units, scale).c_str(), nullptr); }

// A plain decimal text ("-12.5", "+3", ".25", "7."; no exponent, no separators) as a whole number
// of `scale` places, rounded half away from zero where it has more; false for any other text and
// for one of 10^38 units or more.
inline bool ParseScaled(std::string_view text, int scale, Scaled& out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Scaled units = 0;
  int places = -1;  // -1 until the point
  bool digits = false, up = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && places < 0) {
      places = 0;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (places >= scale) {
        if (places++ == scale) up = c >= '5';
        continue;
      }
      units = units * 10 + (c - '0');
      if (!ScaledFits(units)) return false;
      if (places >= 0) ++places;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  for (int p = places < 0 ? 0 : places; p < scale; ++p) {
    units *= 10;
    if (!ScaledFits(units)) return false;
  }
  if (up) ++units;
  if (!ScaledFits(units)) return false;
  out = negative ? -units : units;
  return true;
}

}  // namespace com
