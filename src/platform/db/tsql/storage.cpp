/*
 * Works out what a SQL Server column of a declared type would hold for a value, or the server's
 * error text where the value is refused. StoreTypeOf turns a declaration into a StoreType, which
 * then steers every conversion. The Variant entry points go through Stored, which first tries the
 * cases that need no change, then a decimal's own digits, and otherwise unpacks the Variant into a
 * StoreValue for StoreAs. StoreAs hands on to the date, integer or exact-number helper. It reports
 * failure as false plus a text, while the Variant layer raises that text; `same` means the input
 * already is the stored value.
 */
#include "platform/db/tsql/storage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "platform/com/ascii.h"
#include "platform/com/calendar.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/db/diagnostics.h"
#include "platform/db/tsql/translate.h"

namespace db::tsql {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The literals to 1e20 are exact doubles, so scaling by them adds no error of its own as std::pow
// might. A negative or larger count falls back to std::pow.
double Power10(int n) {
  static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
                                   1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  return n >= 0 && n <= 20 ? kPowers[n] : std::pow(10.0, n);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Only `a` is lowered, so `b` has to be given in lower case or nothing matches.
bool IEquals(std::string_view a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD hh:mm:ss.mmm" exactly as the layer stores
// dates: kept without a re-parse.
bool IsStoredDate(std::string_view t) {
  // The three lengths are prefixes of one pattern, so a single loop checks the shape of each. Only
  // after it are the characters known to be digits, which num relies on.
  if (t.size() != 10 && t.size() != 19 && t.size() != 23) return false;
  static const char kPattern[] = "dddd-dd-dd dd:dd:dd.ddd";
  for (size_t i = 0; i < t.size(); ++i) {
    if (kPattern[i] == 'd' ? !Digit(t[i]) : t[i] != kPattern[i]) return false;
  }
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (t[i] - '0');
    return v;
  };
  int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1753 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  // kDays allows 29 days in February; the leap rule is applied here. 1900-02-29 is refused,
  // 2000-02-29 passes.
  if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
  if (t.size() >= 19) {
    if (num(11, 2) > 23 || num(14, 2) > 59 || num(17, 2) > 59) return false;
    const bool wholeSecond = t.size() == 19;
    // midnight is stored short, a whole second without milliseconds, the others on a step
    if (wholeSecond && num(11, 2) == 0 && num(14, 2) == 0 && num(17, 2) == 0) return false;
    if (!wholeSecond && (num(20, 3) == 0 || MillisOfSteps(StepsOfMillis(num(20, 3))) != num(20, 3))) return false;
  }
  return true;
}

// The floor, not a cut toward zero, keeps the time of day positive before 1900: -0.25 is day -1
// with a fraction of 0.75, so 1899-12-31 18:00:00.
std::string DateFromDays(double serial) {
  // a number is days since 1900-01-01, as SQL Server converts it, its fraction the time of day in
  // steps of 1/300 second
  long long days = static_cast<long long>(std::floor(serial));
  long long steps = std::llround((serial - std::floor(serial)) * static_cast<double>(kStepsPerDay));
  // Rounding can lift a fraction just below 1 to a full day of steps; it is carried so that the
  // time passed on stays below 24 hours.
  if (steps >= kStepsPerDay) ++days, steps -= kStepsPerDay;
  return DateTimeText(days + com::DaysFromCivil(1900, 1, 1), steps);
}

const char* kConvertDate = "Conversion failed when converting date and/or time from character string.";

// Brings every input to one date text first, then narrows it to the column's kind, and checks the
// range last, on the narrowed text. Only a datetime column can answer `same`; the other kinds
// always write a new text to out.owned.
bool StoreDate(const StoreType& t, const StoreValue& in, StoreValue& out, std::string& error) {
  std::string text;
  if (in.type == StoreValue::Text) {
    std::string_view s = Trim(in.text);
    // The untrimmed text is tested, so a date with blanks around it is not kept as it is but goes
    // through CanonicalDate below.
    if (t.kind == StoreType::DateTime && IsStoredDate(in.text)) {
      out.same = true;
      return true;
    }
    if (s.empty()) {
      text = "1900-01-01";  // an empty text is SQL Server's day zero
    } else if (s.size() == 8 && s.find_first_not_of("0123456789") == std::string_view::npos) {
      // Eight bare digits are a date without separators: 20240115 becomes 2024-01-15 and is then
      // checked like any other text.
      text = CanonicalDate(std::string(s.substr(0, 4)) + "-" + std::string(s.substr(4, 2)) + "-" +
                           std::string(s.substr(6, 2)));
    } else {
      text = CanonicalDate(s);
    }
    // CanonicalDate answers with an empty text for what it cannot read as a date, which is why the
    // empty input is given its own value before this point.
    if (text.empty()) {
      error = kConvertDate;
      return false;
    }
  } else {
    double serial = in.type == StoreValue::Integer ? static_cast<double>(in.i) : in.d;
    // Written as a negated comparison so that a NaN is refused too. The bound keeps the cast in
    // DateFromDays within range; it is wider than the calendar allowed, and the year test further
    // down settles the rest.
    if (!(std::fabs(serial) < 3000000)) {
      error = "Arithmetic overflow error converting expression to data type " + StoreTypeName(t) + ".";
      return false;
    }
    text = DateFromDays(serial);
  }
  if (t.kind == StoreType::Date) {
    text = text.substr(0, 10);
  } else if (t.kind == StoreType::SmallDateTime && text.size() > 10) {
    // to the minute: 29.998 seconds down, 29.999 up
    int y, m, d, hh, mi, ss, ms = 0;
    // A text without milliseconds fills six fields and leaves ms at its 0. Counting in whole
    // minutes lets the carry run through hour, day and year: 2024-05-01 23:59:30 becomes minute 0
    // of the next day and is written 2024-05-02.
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &m, &d, &hh, &mi, &ss, &ms);
    long long minutes = com::DaysFromCivil(y, m, d) * 1440LL + hh * 60 + mi + (ss * 1000 + ms >= 29999 ? 1 : 0);
    long long days = minutes / 1440, rest = minutes % 1440;
    com::CivilFromDays(days, y, m, d);
    char buf[48];
    // Midnight is written without a time here as well, the same short form that DateTimeText
    // gives.
    if (rest) {
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:00", y, m, d, rest / 60, rest % 60);
    } else {
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    }
    text = buf;
  }
  int year = std::atoi(text.c_str());
  bool small = t.kind == StoreType::SmallDateTime;
  // The text has a fixed width, so comparing it as text orders it by date. The last smalldatetime
  // day is itself allowed, but 2079-06-06 23:59:30 has already been rounded to the 7th and is
  // refused. A date column is held to the same years as datetime.
  if (year < (small ? 1900 : 1753) || year > (small ? 2079 : 9999) || (small && text.substr(0, 10) > "2079-06-06")) {
    error = in.type == StoreValue::Text
                ? "The conversion of a nvarchar data type to a " + StoreTypeName(t) +
                      " data type resulted in an out-of-range value."
                : "Arithmetic overflow error converting expression to data type " + StoreTypeName(t) + ".";
    return false;
  }
  out.type = StoreValue::Text;
  out.owned = std::move(text);
  return true;
}

// An integer in range is reported as `same`; a real or a text always comes out as a new Integer.
// The error wording depends on the source and on the column's kind, so the branches can't share
// one message.
bool StoreInteger(const StoreType& t, const StoreValue& in, StoreValue& out, std::string& error) {
  long long lo, hi;
  switch (t.kind) {
    case StoreType::SmallInt: lo = -32768, hi = 32767; break;
    case StoreType::TinyInt: lo = 0, hi = 255; break;
    case StoreType::BigInt: lo = INT64_MIN, hi = INT64_MAX; break;
    default: lo = -2147483648LL, hi = 2147483647LL; break;
  }
  // the type's name is for the error texts alone: a value stored is checked without it
  auto name = [&] { return StoreTypeName(t); };
  long long v;
  if (in.type == StoreValue::Integer) {
    v = in.i;
    if (v < lo || v > hi) {
      error = t.kind == StoreType::SmallInt || t.kind == StoreType::TinyInt
                  ? "Arithmetic overflow error for data type " + name() + ", value = " + std::to_string(v) + "."
                  : "Arithmetic overflow error converting expression to data type " + name() + ".";
      return false;
    }
    out.same = true;
    return true;
  }
  if (in.type == StoreValue::Real) {
    double d = std::trunc(in.d);  // a fraction is cut, as SQL Server converts to an integer
    // INT64_MAX as a double rounds up to 2^63, so the plain upper bound would let 2^63 through and
    // the cast below would overflow; the extra bigint test stops that. The negated form also
    // refuses a NaN.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || (t.kind == StoreType::BigInt && std::fabs(d) >= 9.2233720368547758e18)) {
      error = "Arithmetic overflow error converting expression to data type " + name() + ".";
      return false;
    }
    out.type = StoreValue::Integer;
    out.i = static_cast<long long>(d);
    return true;
  }
  std::string_view s = Trim(in.text);
  if (s.empty()) {
    out.type = StoreValue::Integer;
    out.i = 0;
    return true;
  }
  size_t k = 0;
  bool negative = false;
  if (s[k] == '+' || s[k] == '-') negative = s[k++] == '-';
  // A sign with nothing after it is a conversion error, not zero; only a text that is blank
  // throughout counts as 0.
  bool ok = k < s.size();
  unsigned long long magnitude = 0;
  bool overflow = false;
  for (size_t j = k; j < s.size() && ok; ++j) {
    if (!Digit(s[j])) {
      ok = false;
      break;
    }
    // The limit leaves room for any next digit, so the product cannot wrap. The loop goes on after
    // an overflow because a later character that is no digit must still give the conversion error,
    // which takes precedence over the overflow text.
    if (magnitude > (UINT64_MAX - 9) / 10) overflow = true;
    else magnitude = magnitude * 10 + static_cast<unsigned>(s[j] - '0');
  }
  if (!ok) {
    error = "Conversion failed when converting the nvarchar value '" + std::string(in.text) + "' to data type " + name() + ".";
    return false;
  }
  // Negating lo directly would overflow for bigint, so one is added before and after: smallint
  // gives 32767 + 1 = 32768. For tinyint it is 0, so "-0" fits and "-1" does not.
  unsigned long long mostNegative = lo < 0 ? static_cast<unsigned long long>(-(lo + 1)) + 1 : 0;
  bool fits = !overflow && magnitude <= (negative ? mostNegative : static_cast<unsigned long long>(hi));
  if (!fits) {
    error = "The conversion of the nvarchar value '" + std::string(in.text) + "' overflowed " +
            (t.kind == StoreType::Int ? "an " : "a ") + name() + " column.";
    return false;
  }
  out.type = StoreValue::Integer;
  // The subtraction is done unsigned, where a magnitude of 2^63 wraps to the bit pattern of the
  // smallest bigint instead of overflowing a signed negation.
  out.i = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
  return true;
}

// `d` rounded as a money, smallmoney or decimal column `t` stores it, into `r`; false when that is
// beyond the column's range.
bool RoundExact(const StoreType& t, double d, double& r) {
  const bool money = t.kind == StoreType::Money || t.kind == StoreType::SmallMoney;
  r = RoundDecimal(d, money ? 4 : t.scale, false);
  // The range is checked after rounding. A decimal's limit is the first value that no longer fits:
  // in decimal(5,2) it is 1000, so 999.99 passes and 999.996, rounded to 1000.00, does not. A
  // money limit is the largest value itself and is therefore included.
  const double limit = money ? LargestMagnitude(t.kind) : Power10(t.precision - t.scale);
  return money ? std::fabs(r) <= limit : std::fabs(r) < limit;
}

// A value into a decimal column of more digits than a double keeps, rounded (half away from zero)
// on its digits: a text's own, a real's shortest decimal. What a double gives back is stored as the
// double, the rest as its digits. False where the digits cannot be read that way (an exponent, past
// 38 digits): the double's way decides then. `units` past the precision is the overflow.
bool StoreDigits(const StoreType& t, const StoreValue& in, StoreValue& out, std::string& error) {
  com::Scaled units = 0;
  if (in.type == StoreValue::Real) {
    // the common amount, far below a double's digits, is rounded as a double (see RoundExact)
    if (t.scale <= com::kLargestExactPower && std::fabs(in.d) * com::kExactPowers[t.scale] < 1e15) return false;
    if (!ShortestScaled(in.d, t.scale, units)) return false;
  } else if (in.type == StoreValue::Text) {
    if (!com::ParseScaled(Trim(in.text), t.scale, units)) return false;
  } else {
    return false;
  }
  if ((units < 0 ? -units : units) >= com::ScalePower(t.precision)) {
    error = "Arithmetic overflow error converting numeric to data type numeric.";
    return true;
  }
  const com::Variant v = com::Variant::FromDigits(com::ScaledText(units, t.scale));
  if (v.Type() == com::VarType::Decimal) {
    out.type = StoreValue::Text;
    out.digits = true;
    out.owned = v.StrRef();
  } else {
    out.type = StoreValue::Real;
    out.d = v.NumRaw();
  }
  return true;
}

// Tries the digits first where the column can hold more than a double, otherwise goes through a
// double and RoundExact. An integer is only range-checked and then kept, since a scale of zero or
// more leaves a whole number unchanged.
bool StoreExact(const StoreType& t, const StoreValue& in, StoreValue& out, std::string& error) {
  // StoreDigits reports an overflow by its text alone, so `error` has to be empty when the caller
  // passes it in; text left from an earlier call would turn a success into a failure.
  if (HoldsDigits(t) && StoreDigits(t, in, out, error)) return error.empty();
  bool money = t.kind == StoreType::Money || t.kind == StoreType::SmallMoney;
  double d;
  if (in.type == StoreValue::Integer) {
    d = static_cast<double>(in.i);
  } else if (in.type == StoreValue::Real) {
    d = in.d;
  } else {
    bool integral;
    std::string_view s = Trim(in.text);
    // An empty text is 0 in a money column but an error in a decimal one, where ParseNumber finds
    // no digits. Money also gets a second reading, with currency signs and thousands commas, once
    // the plain number has failed.
    if (s.empty() && money) {
      d = 0;
    } else if (!ParseNumber(s, d, integral) && !(money && ParseMoneyText(s, d))) {
      error = money ? "Cannot convert a char value to money. The char value has incorrect syntax."
                    : "Error converting data type nvarchar to numeric.";
      return false;
    }
  }
  double r;
  if (!RoundExact(t, d, r)) {
    error = money ? "Arithmetic overflow error converting expression to data type " + StoreTypeName(t) + "."
            : in.type == StoreValue::Integer ? "Arithmetic overflow error converting int to data type numeric."
                                             : "Arithmetic overflow error converting numeric to data type numeric.";
    return false;
  }
  if (in.type == StoreValue::Integer) {
    out.same = true;
    return true;
  }
  out.type = StoreValue::Real;
  out.d = r;
  return true;
}

}  // namespace

// `days` is on the scale of com::DaysFromCivil, and `steps` are 1/300 second since midnight. The
// shortest of three forms is chosen, and these are the forms IsStoredDate recognises, so the two
// must change together.
std::string DateTimeText(long long days, long long steps) {
  int y, m, d;
  com::CivilFromDays(days, y, m, d);
  char buf[64];
  const long long ms = MillisOfSteps(steps), seconds = ms / 1000;
  if (ms == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  } else if (ms % 1000 == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", y, m, d, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld.%03lld", y, m, d, seconds / 3600,
                  seconds / 60 % 60, seconds % 60, ms % 1000);
  }
  return buf;
}

// Accepts blanks, a sign, digits with an optional point, and an exponent, and demands that the
// whole text is used up. `integral` speaks of the spelling, not the value: "12" is integral, "12."
// and "1e3" are not. On false neither output is written.
bool ParseNumber(std::string_view s, double& out, bool& integral) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  size_t b = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false, point = false, exp = false;
  while (i < n && Digit(s[i])) ++i, digits = true;
  if (i < n && s[i] == '.') {
    point = true;
    ++i;
    while (i < n && Digit(s[i])) ++i, digits = true;
  }
  if (digits && i < n && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is taken only once a digit follows it. For "1e" the position stays on the e, so
    // the check for the end of the text refuses it.
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < n && Digit(s[j])) {
      exp = true;
      i = j;
      while (i < n && Digit(s[i])) ++i;
    }
  }
  size_t e = i;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (!digits || i != n) return false;
  out = std::strtod(std::string(s.substr(b, e - b)).c_str(), nullptr);
  integral = !point && !exp;
  return true;
}

// Reads an amount as money accepts it: one sign, before or after the currency sign, and commas
// ignored wherever they stand before the point. "-$1,234.50" and "$-1234.5" give the same value. A
// currency sign alone is 0, while a blank text is false.
bool ParseMoneyText(std::string_view s, double& out) {
  s = Trim(s);
  if (s.empty()) return false;
  size_t i = 0;
  const size_t n = s.size();
  auto blanks = [&] {
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  bool negative = false, signed_ = false;
  auto sign = [&] {
    if (!signed_ && i < n && (s[i] == '+' || s[i] == '-')) {
      negative = s[i++] == '-';
      signed_ = true;
      blanks();
    }
  };
  sign();
  // the currency signs of the code pages the module's users have, in UTF-8
  static const std::string_view kCurrency[] = {"$", "\xC2\xA3", "\xC2\xA5", "\xE2\x82\xAC", "\xEF\xBF\xA5", "\xEF\xBF\xA1"};
  for (std::string_view c : kCurrency) {
    if (s.substr(i, c.size()) == c) {
      i += c.size();
      blanks();
      break;
    }
  }
  // The second call takes a sign only if none came before the currency; in "-$-5" the second minus
  // is left over and the text is refused.
  sign();
  std::string digits;
  bool point = false;
  for (; i < n; ++i) {
    if (Digit(s[i])) digits += s[i];
    else if (s[i] == ',' && !point) continue;
    else if (s[i] == '.' && !point) point = true, digits += '.';
    else break;
  }
  blanks();
  if (i != n) return false;
  out = digits.empty() || digits == "." ? 0.0 : std::strtod(digits.c_str(), nullptr);
  if (negative) out = -out;
  return true;
}

// Gives `d` as a whole number of units of 10^-scale, rounded, or cut toward zero with `cut`. False
// means the result can't be held as com::Scaled.
bool ShortestScaled(double d, int scale, com::Scaled& units, bool cut) {
  // a double's units of the scale are its digits while it holds them all (below 2^53)
  const bool held = std::isfinite(d) && std::fabs(d) * Power10(scale) < 9007199254740992.0;
  // A value that is not finite also takes this branch, since it has no digits to write out; the
  // cut path then refuses it by the 1e38 comparison.
  if ((scale <= 15 && held) || !std::isfinite(d)) {
    if (!cut) return com::ToScaled(d, scale, units);
    const long double t = std::trunc(static_cast<long double>(d) * com::ScalePowers()[scale]);
    if (!(std::fabs(t) < 1e38L)) return false;
    units = static_cast<com::Scaled>(t);
    return true;
  }
  // the shortest digits that give the double back, written without an exponent
  char buf[400];
  const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  if (written.ec != std::errc()) return !cut && com::ToScaled(d, scale, units);
  std::string_view text(buf, static_cast<size_t>(written.ptr - buf));
  if (cut) {
    const size_t point = text.find('.');
    // Cutting the text right after the wanted places leaves ParseScaled nothing to round, so the
    // result is truncated: 0.1299 at scale 2 is read as 0.12.
    if (point != std::string_view::npos) text = text.substr(0, std::min(text.size(), point + 1 + static_cast<size_t>(scale)));
  }
  return com::ParseScaled(text, scale, units);
}

// Scales by 10^digits, makes the product whole and scales back; halves go away from zero. A
// negative count works left of the point: 1234 at -2 is 12.34, then 12, then 1200.
double RoundDecimal(double x, int digits, bool truncate) {
  double p = Power10(digits);
  double s = x * p;
  // A product that is not finite can't be rounded, so the value goes back as it came; the range
  // check in RoundExact then refuses an infinity.
  if (!std::isfinite(s)) return x;
  // past a double's whole numbers the product has lost the places (a third kept to 30 places): the
  // shortest decimal that is the same double is rounded instead
  if (digits > 0 && std::fabs(s) >= 9007199254740992.0) {
    com::Scaled units = 0;
    return ShortestScaled(x, digits, units, truncate) ? com::ScaledValue(units, digits) : x;
  }
  double r;
  if (truncate) {
    r = std::trunc(s);
  } else if (long long quick; com::ToScaledQuick(x, p, quick)) {
    // far from a half (the common value, already at its places): the nearest whole number
    r = static_cast<double>(quick);
  } else {
    double fl = std::floor(s);
    double frac = s - fl;
    // a few units in the last place: the error of the binary value, not of its digits (and never
    // so wide that a whole number counts as a half)
    double tol = std::min(1e-6, 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(s)));
    // 1.005 at two places gives 100.49999999999999, which plain rounding would take down to 1.00;
    // within the tolerance it counts as a half and becomes 1.01. For a negative value the floor is
    // already the number farther from zero, so -1.005 becomes -1.01.
    if (std::fabs(frac - 0.5) <= tol) {
      r = s >= 0 ? fl + 1 : fl;
    } else {
      r = std::round(s);
    }
  }
  return r / p;
}

// Matches the name before any parenthesis, without regard to case, and accepts names such as
// currency, long, byte and yesno beside the server's own. An unknown name leaves the StoreType as
// it is constructed.
StoreType StoreTypeOf(std::string_view declared) {
  StoreType t;
  std::string d = com::AsciiLower(std::string(Trim(declared)));
  size_t open = d.find('(');
  std::string name = com::TrimSpace(d.substr(0, open));
  // Only the decimal branch reads its arguments; the length in datetime2(7) is ignored. With one
  // argument the scale keeps its default of 0.
  auto args = [&](int& a, int& b) {
    if (open == std::string::npos) return;
    a = std::atoi(d.c_str() + open + 1);
    size_t comma = d.find(',', open);
    if (comma != std::string::npos) b = std::atoi(d.c_str() + comma + 1);
  };
  if (name == "money" || name == "currency") {
    t.kind = StoreType::Money;
    t.precision = 19, t.scale = 4;
  } else if (name == "smallmoney") {
    t.kind = StoreType::SmallMoney;
    t.precision = 10, t.scale = 4;
  } else if (name == "decimal" || name == "numeric" || name == "dec") {
    t.kind = StoreType::Decimal;
    t.precision = 18, t.scale = 0;
    args(t.precision, t.scale);
    // Arguments out of range fall back to the defaults instead of failing: decimal(50,2) is
    // treated as decimal(18,2), and decimal(5,7) as decimal(5,0).
    if (t.precision < 1 || t.precision > 38) t.precision = 18;
    if (t.scale < 0 || t.scale > t.precision) t.scale = 0;
  } else if (name == "int" || name == "integer" || name == "long") {
    t.kind = StoreType::Int;
  } else if (name == "smallint") {
    t.kind = StoreType::SmallInt;
  } else if (name == "tinyint" || name == "byte") {
    t.kind = StoreType::TinyInt;
  } else if (name == "bigint") {
    t.kind = StoreType::BigInt;
  } else if (name == "bit" || name == "yesno") {
    t.kind = StoreType::Bit;
  } else if (name == "datetime" || name == "datetime2") {
    t.kind = StoreType::DateTime;
  } else if (name == "smalldatetime") {
    t.kind = StoreType::SmallDateTime;
  } else if (name == "date") {
    t.kind = StoreType::Date;
  } else if (name == "float" || name == "real" || name == "double" || name == "single" || name == "double precision") {
    t.kind = StoreType::Float;
  }
  return t;
}

// Packs the type into one number, two decimal places each for precision and scale, which fits
// because neither passes 38: decimal(18,2) is its kind times 10000 plus 1802. The code depends on
// the numeric values of the kinds, so reordering them changes what an existing code means.
long long StoreCode(const StoreType& t) {
  return static_cast<long long>(t.kind) * 10000 + t.precision * 100 + t.scale;
}

StoreType StoreTypeFromCode(long long code) {
  StoreType t;
  long long kind = code / 10000;
  // Relies on None being the first kind and Float the last; a kind added after Float would be
  // turned away here.
  if (kind < StoreType::None || kind > StoreType::Float) return t;
  t.kind = static_cast<StoreType::Kind>(kind);
  t.precision = static_cast<int>(code / 100 % 100);
  t.scale = static_cast<int>(code % 100);
  return t;
}

// The name as it appears in the error texts, which is why a decimal answers "numeric" whatever
// name it was declared with.
std::string StoreTypeName(const StoreType& t) {
  switch (t.kind) {
    case StoreType::Money: return "money";
    case StoreType::SmallMoney: return "smallmoney";
    case StoreType::Decimal: return "numeric";
    case StoreType::Int: return "int";
    case StoreType::SmallInt: return "smallint";
    case StoreType::TinyInt: return "tinyint";
    case StoreType::BigInt: return "bigint";
    case StoreType::Bit: return "bit";
    case StoreType::DateTime: return "datetime";
    case StoreType::SmallDateTime: return "smalldatetime";
    case StoreType::Date: return "date";
    case StoreType::Float: return "float";
    case StoreType::None: break;
  }
  return "";
}

// 0 stands for "no limit given here", as for bigint and decimal, not for a limit of zero; a caller
// has to know which kinds are listed.
double LargestMagnitude(StoreType::Kind kind) {
  switch (kind) {
    case StoreType::Money: return com::kLargestAmount;
    case StoreType::SmallMoney: return 214748.3647;
    case StoreType::Int: return 2147483647;
    case StoreType::SmallInt: return 32767;
    case StoreType::TinyInt: return 255;
    default: return 0;
  }
}

// On true the stored value is `in` when out.same is set, and otherwise what `out` holds. On false
// only `error` counts. Both flags are cleared first, so `out` can be used again for another value.
bool StoreAs(const StoreType& t, const StoreValue& in, StoreValue& out, std::string& error) {
  out.same = false;
  out.digits = false;
  if (in.type == StoreValue::Null || t.kind == StoreType::None) {
    out.same = true;
    return true;
  }
  switch (t.kind) {
    case StoreType::Money:
    case StoreType::SmallMoney:
    case StoreType::Decimal:
      return StoreExact(t, in, out, error);
    case StoreType::Int:
    case StoreType::SmallInt:
    case StoreType::TinyInt:
    case StoreType::BigInt:
      return StoreInteger(t, in, out, error);
    case StoreType::Bit: {
      out.type = StoreValue::Integer;
      if (in.type == StoreValue::Integer) {
        out.i = in.i != 0;
        // Any number other than zero becomes 1, so 2 is a changed value and only 0 and 1 are left
        // as they are.
        out.same = in.i == 0 || in.i == 1;
        return true;
      }
      if (in.type == StoreValue::Real) {
        out.i = in.d != 0;
        return true;
      }
      std::string_view s = Trim(in.text);
      double d;
      bool integral;
      if (IEquals(s, "true")) {
        out.i = 1;
      } else if (IEquals(s, "false") || s.empty()) {
        out.i = 0;
      } else if (ParseNumber(s, d, integral)) {
        out.i = d != 0;
      } else {
        error = "Conversion failed when converting the nvarchar value '" + std::string(in.text) + "' to data type bit.";
        return false;
      }
      return true;
    }
    case StoreType::DateTime:
    case StoreType::SmallDateTime:
    case StoreType::Date:
      return StoreDate(t, in, out, error);
    case StoreType::Float: {
      if (in.type == StoreValue::Real || in.type == StoreValue::Integer) {
        out.type = StoreValue::Real;
        out.d = in.type == StoreValue::Real ? in.d : static_cast<double>(in.i);
        // An integer is not `same` here although its value is kept, because the column's own type
        // is a real.
        out.same = in.type == StoreValue::Real;
        return true;
      }
      std::string_view s = Trim(in.text);
      double d = 0;
      bool integral;
      if (!s.empty() && !ParseNumber(s, d, integral)) {
        error = "Error converting data type nvarchar to float.";
        return false;
      }
      out.type = StoreValue::Real;
      out.d = d;
      return true;
    }
    case StoreType::None:
      break;
  }
  out.same = true;
  return true;
}

// A cheap test by type alone, made before any unpacking. A Long into smallint is not in the list
// because its value still has to be range-checked, and a Double into money because it may need
// rounding.
bool StoresAsItIs(const StoreType& t, const com::Variant& v) {
  if (t.kind == StoreType::None || v.IsNull() || v.IsEmpty()) return true;
  // what a Variant of this type always is already (the common case of a typed parameter)
  com::VarType vt = v.Type();
  bool number = vt == com::VarType::Integer || vt == com::VarType::Long || vt == com::VarType::Double;
  return (t.kind == StoreType::Float && number) || (t.kind == StoreType::Int && vt == com::VarType::Long) ||
         ((t.kind == StoreType::Int || t.kind == StoreType::SmallInt) && vt == com::VarType::Integer) ||
         (t.kind == StoreType::Money && vt == com::VarType::Currency);
}

namespace {

// A decimal's digits into a decimal: a Decimal, or a text into a decimal of more digits than a
// double keeps, rounded (half away from zero) on the digits themselves, so that no place comes from
// a binary value. Null where the value is not such digits (a text with an exponent, past 38 digits).
std::optional<com::Variant> StoredDigits(const StoreType& t, const com::Variant& v) {
  if (t.kind != StoreType::Decimal || t.precision > com::kLargestScale || t.scale > t.precision) return std::nullopt;
  // Text takes this way only past 15 digits of precision; for a smaller decimal it falls through
  // to StoreAs, which also accepts an exponent.
  if (v.Type() != com::VarType::Decimal && !(v.IsString() && t.precision > 15)) return std::nullopt;
  com::Scaled units = 0;
  if (!com::ParseScaled(Trim(v.StrRef()), t.scale, units)) return std::nullopt;
  if ((units < 0 ? -units : units) >= com::ScalePower(t.precision)) {
    com::Raise(kErrProvider, "Arithmetic overflow error converting numeric to data type numeric.", "morvane.db");
  }
  return com::Variant::FromDigits(com::ScaledText(units, t.scale));
}

// What StoreVariant gives; nothing when that is `v` itself.
std::optional<com::Variant> Stored(const StoreType& t, const com::Variant& v) {
  if (StoresAsItIs(t, v)) return std::nullopt;
  if (std::optional<com::Variant> digits = StoredDigits(t, v)) return digits;
  StoreValue in;
  switch (v.Type()) {
    case com::VarType::Boolean:
      in.type = StoreValue::Integer;
      in.i = v.NumRaw() != 0 ? 1 : 0;
      break;
    case com::VarType::Integer:
    case com::VarType::Long:
      in.type = StoreValue::Integer;
      in.i = static_cast<long long>(v.NumRaw());
      break;
    case com::VarType::Double:
    case com::VarType::Currency:
    case com::VarType::Decimal:  // into another type: its nearest double
      // A whole Double is handed on as an integer for integer, bit and date columns. That selects
      // the integer error texts, so 40000 into smallint is reported with its value. Below 9e15 the
      // cast is exact.
      if (v.NumRaw() == std::trunc(v.NumRaw()) && std::fabs(v.NumRaw()) < 9e15 && v.Type() == com::VarType::Double &&
          t.kind != StoreType::Float && t.kind != StoreType::Money && t.kind != StoreType::SmallMoney &&
          t.kind != StoreType::Decimal) {
        in.type = StoreValue::Integer;
        in.i = static_cast<long long>(v.NumRaw());
      } else {
        in.type = StoreValue::Real;
        in.d = v.NumRaw();
      }
      break;
    case com::VarType::Date:
      // a date in datetime's range is stored as its text already (see BindVariant)
      if (t.kind == StoreType::DateTime && v.NumRaw() >= -53690 && v.NumRaw() < 2958466) return std::nullopt;
      in.type = StoreValue::Real;
      in.d = v.NumRaw() - 2;  // days since 1899-12-30 become days since 1900-01-01
      break;
    case com::VarType::String:
      in.type = StoreValue::Text;
      in.text = v.StrRef();
      break;
    default:
      return std::nullopt;
  }
  StoreValue out;
  std::string error;
  if (!StoreAs(t, in, out, error)) com::Raise(kErrProvider, error, "morvane.db");
  if (out.same) {
    // The StoreValue was kept, but the Variant it came from has another type: True has become 1
    // and the Double 5.0 the integer 5. The new type has to be returned, or the caller would go on
    // using the old Variant.
    if (in.type == StoreValue::Integer && v.Type() == com::VarType::Boolean) return com::Variant(in.i);
    if (in.type == StoreValue::Integer && (v.Type() == com::VarType::Double)) return com::Variant(in.i);
    return std::nullopt;
  }
  switch (out.type) {
    case StoreValue::Integer: return com::Variant(out.i);
    case StoreValue::Real: return com::Variant(out.d);
    case StoreValue::Text: return out.digits ? com::Variant::FromDigits(out.owned) : com::Variant(out.owned);
    case StoreValue::Null: break;
  }
  return com::Variant::Null();
}

}  // namespace

// Returns a copy of `v` when nothing changes; StoreVariantInPlace spares that copy where the
// caller can give up the original.
com::Variant StoreVariant(const StoreType& t, const com::Variant& v) {
  std::optional<com::Variant> stored = Stored(t, v);
  return stored ? std::move(*stored) : v;
}

void StoreVariant(const StoreType& t, const com::Variant& v, com::Variant& out) {
  std::optional<com::Variant> stored = Stored(t, v);
  if (stored)
    out = std::move(*stored);
  else
    out = v;
}

void StoreVariantInPlace(const StoreType& t, com::Variant& v) {
  // An amount's real into a money or decimal column, a parameter's common case: rounded where it
  // lies, as Stored would give it, without a second Variant.
  if (v.Type() == com::VarType::Double &&
      (t.kind == StoreType::Money || t.kind == StoreType::SmallMoney || t.kind == StoreType::Decimal)) {
    v = com::Variant(StoreAmount(t, v.NumRaw()));
    return;
  }
  std::optional<com::Variant> stored = Stored(t, v);
  if (stored) v = std::move(*stored);
}

// Rounds the amount as the column keeps it and returns it, or raises. The normal path builds no
// StoreValue and no text.
double StoreAmount(const StoreType& t, double value) {
  double r;
  if (RoundExact(t, value, r)) return r;
  // beyond the column's range: SQL Server's text, as StoreVariant gives it
  StoreValue in, out;
  in.type = StoreValue::Real;
  in.d = value;
  std::string error;
  // Run a second time only for its error text. Nothing is returned after the raise, so com::Raise
  // must not come back.
  StoreExact(t, in, out, error);
  com::Raise(kErrProvider, error, "morvane.db");
}

}  // namespace db::tsql
