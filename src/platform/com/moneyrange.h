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

// The exact text of `units` at `scale` places: "-12.5", "0.0001", "30" (no trailing zeros beyond
// `minPlaces`: with 2, "30.00" and "-12.50").
inline std::string ScaledText(Scaled units, int scale, int minPlaces = 0) {
  // Written from the last digit back into a buffer, in whole machine words where the units fit
  // one (every amount does): a cell's text is made for each amount of a listing.
  const bool negative = units < 0;
  char buf[96];
  char* const end = buf + sizeof buf;
  char* p = end;
  if (units > -(Scaled{1} << 62) && units < (Scaled{1} << 62)) {
    unsigned long long u = static_cast<unsigned long long>(negative ? -static_cast<long long>(units) : static_cast<long long>(units));
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
  } else {
    do {
      const int d = static_cast<int>(units % 10);
      *--p = static_cast<char>('0' + (d < 0 ? -d : d));
      units /= 10;
    } while (units != 0);
  }
  const int sc = scale < 0 ? 0 : scale;
  while (end - p <= sc) *--p = '0';  // at least one digit before the point
  const char* point = end - sc;
  const char* last = end;  // the fraction without its trailing zeros
  while (last > point && last[-1] == '0') --last;
  const size_t places = static_cast<size_t>(last - point);
  const size_t shown = std::max(places, static_cast<size_t>(minPlaces < 0 ? 0 : minPlaces));
  const bool zero = point - p == 1 && *p == '0' && places == 0;
  std::string out;
  out.reserve(static_cast<size_t>(point - p) + shown + 2);
  if (negative && !zero) out += '-';
  out.append(p, static_cast<size_t>(point - p));
  if (shown > 0) {
    out += '.';
    out.append(point, places);
    out.append(shown - places, '0');
  }
  return out;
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
