/*
 * Turns text into numbers and dates and back again, a date being a double with whole days and the
 * time of day as its fraction. ParseNumber checks the text itself and hands strtod a cleaned copy,
 * while ParseDate moves a Scanner over the text, trying a date first and a time alone second. Both
 * leave their output untouched when they fail. In the other direction FormatGeneral works on the
 * digits and exponent that ScientificText and ReadScientific deliver, and FormatDateDefault on the
 * parts from PartsFromSerial.
 */
#include "platform/com/convert.h"

#include "platform/com/calendar.h"
#include "platform/com/calendar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace com::detail {

// A zero byte counts as blank, so text padded with zero bytes trims like text padded with spaces.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes a currency symbol at the front of s.
bool EatCurrency(std::string_view& s) {
  // The two yen signs take two and three bytes in UTF-8, so whole prefixes are compared, not
  // single characters.
  for (std::string_view sym : {"$", "\xC2\xA5" /* ¥ */, "\xEF\xBF\xA5" /* ￥ */}) {
    if (s.substr(0, sym.size()) == sym) {
      s.remove_prefix(sym.size());
      return true;
    }
  }
  return false;
}

NumParse ParseRadix(std::string_view s, bool negative, double& out) {
  int radix = 0;
  char k = s.size() > 1 ? s[1] : 0;
  if (k == 'H' || k == 'h') radix = 16;
  if (k == 'O' || k == 'o') radix = 8;
  if (radix == 0) return NumParse::NotNumber;
  s.remove_prefix(2);
  if (s.empty()) return NumParse::NotNumber;
  // Summing in a double lets a long run of digits pass the 32-bit limit without wrapping, so the
  // overflow test below still sees it.
  double v = 0;
  for (char c : s) {
    int d;
    if (IsDigit(c)) d = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return NumParse::NotNumber;
    if (d >= radix) return NumParse::NotNumber;
    v = v * radix + d;
  }
  if (v > 4294967295.0) return NumParse::Overflow;
  // As the runtime: up to four hex digits is a 16-bit value, more a 32-bit one (two's complement).
  if (v <= 65535 && s.size() <= (radix == 16 ? 4u : 6u)) {
    // The number of digits counts, not just the value: "&HFFFF" gives -1, but "&H0FFFF" has five
    // digits and stays 65535. "&HFFFFFFFF" gives -1 through the 32-bit branch.
    if (v > 32767) v -= 65536;
  } else if (v > 2147483647.0) {
    v -= 4294967296.0;
  }
  out = negative ? -v : v;
  return NumParse::Ok;
}

}  // namespace

NumParse ParseNumber(std::string_view s, double& out) {
  s = TrimBlanks(s);
  if (s.empty()) return NumParse::NotNumber;
  // The radix form must come first in the text: in "-&H10" the sign is consumed below and the "&"
  // then fails as a digit.
  if (s[0] == '&') return ParseRadix(s, false, out);
  bool currency = EatCurrency(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // The symbol may stand before or after the sign, but only once: "$-5" and "-$5" are both read as
  // -5, while "$-$5" is no number.
  if (!currency) EatCurrency(s);
  s = TrimBlanks(s);
  std::string clean = negative ? "-" : "";
  size_t i = 0;
  int digits = 0;
  // Integer part: digits with thousands commas between them.
  if (i < s.size() && IsDigit(s[i])) {
    while (i < s.size() && (IsDigit(s[i]) || s[i] == ',')) {
      if (s[i] == ',') {
        // Each comma needs a digit after it, and the loop starts on a digit, so leading, trailing
        // and doubled commas fail. The size of the groups isn't checked: "1,2,3" reads as 123.
        if (i + 1 >= s.size() || !IsDigit(s[i + 1])) return NumParse::NotNumber;
      } else {
        clean += s[i];
        ++digits;
      }
      ++i;
    }
  }
  if (i < s.size() && s[i] == '.') {
    clean += '.';
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      clean += s[i++];
      ++digits;
    }
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, "." alone does not.
  if (digits == 0) return NumParse::NotNumber;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    // The exponent letter D is written as e, because strtod doesn't take D as an exponent.
    clean += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    if (i >= s.size() || !IsDigit(s[i])) return NumParse::NotNumber;
    while (i < s.size() && IsDigit(s[i])) clean += s[i++];
  }
  if (i != s.size()) return NumParse::NotNumber;
  double v = std::strtod(clean.c_str(), nullptr);
  if (std::isinf(v)) return NumParse::Overflow;
  out = v;
  return NumParse::Ok;
}

double RoundHalfEven(double x) {
  double f = std::floor(x);
  double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3,
  // which is odd, so the result is -2.
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

namespace {



// A constant, not a computed value: dates made by other files' static initialisers (before this
// file's own would have run) must come out right.
constexpr long long kEpoch = -kSerialOf1970;  // 1899-12-30 in days since 1970-01-01

int DaysInMonth(int y, int m) {
  static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return dim[m - 1];
}

}  // namespace

bool ValidYmd(int y, int m, int d) {
  // The month is tested before DaysInMonth is called, because that function uses it as an array
  // index.
  return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

double SerialFromYmd(int y, int m, int d) {
  // Month overflow rolls into years, day overflow into months (DateSerial(2024, 13, 0)).
  long long mm = m - 1;
  // Division truncates toward zero, so negative months need the shift by 11. Month 0 gives mm =
  // -1, which moves to the year before and leaves mm = 11, December. For (2024, 13, 0) the start
  // is 2025-01-01 and the day part steps back to 2024-12-31.
  long long yy = y + (mm >= 0 ? mm / 12 : (mm - 11) / 12);
  mm -= (yy - y) * 12;
  return static_cast<double>(DaysFromCivil(yy, static_cast<int>(mm + 1), 1) + (d - 1) - kEpoch);
}

double SerialFromTime(int h, int mi, int s) { return (h * 3600.0 + mi * 60.0 + s) / 86400.0; }

double CombineDateTime(double dayPart, double timePart) {
  // On day -1 a time of 06:00 gives -1.25, not -0.75: the whole part must keep naming the day.
  return dayPart < 0 ? dayPart - timePart : dayPart + timePart;
}

DateParts PartsFromSerial(double serial) {
  double dayPart = std::trunc(serial);
  // The absolute value undoes CombineDateTime, so -1.25 gives 06:00 on day -1.
  double frac = std::fabs(serial - dayPart);
  long long secs = std::llround(frac * 86400.0);
  long long day = static_cast<long long>(dayPart);
  // Rounding to whole seconds can reach midnight: a fraction of 0.999999 is 86399.91 seconds,
  // rounds to 86400 and becomes 00:00:00 of the next day.
  if (secs >= 86400) {
    secs -= 86400;
    day += 1;
  }
  DateParts p{};
  CivilFromDays(day + kEpoch, p.year, p.month, p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  long long wd = (day + kEpoch + 4) % 7;  // 1970-01-01 was a Thursday
  // The remainder of a negative day count is negative, so dates before 1970 are moved back into 0
  // to 6.
  if (wd < 0) wd += 7;
  p.weekday = static_cast<int>(wd) + 1;
  return p;
}

bool SerialInRange(double serial) {
  // Every value read from a date column is checked: the bounds are worked out once.
  static const double low = SerialFromYmd(100, 1, 1) - 1;
  static const double high = SerialFromYmd(10000, 1, 1);
  return serial >= low && serial < high;
}

namespace {

struct Scanner {
  std::string_view s;
  size_t i = 0;
  void Blanks() {
    while (i < s.size() && IsBlank(s[i])) ++i;
  }
  // Reads at most five digits, which keeps the int from overflowing and still shows a width of 5
  // for a longer run, so "20240" isn't taken for a four-digit year.
  bool Number(int& v, int& width) {
    size_t b = i;
    v = 0;
    while (i < s.size() && IsDigit(s[i]) && i - b < 5) v = v * 10 + (s[i++] - '0');
    width = static_cast<int>(i - b);
    return width > 0;
  }
  // Moves on only when the text matches, so callers can try one alternative after another from the
  // same place.
  bool Lit(std::string_view t) {
    if (s.substr(i, t.size()) == t) {
      i += t.size();
      return true;
    }
    return false;
  }
  bool Done() const { return i == s.size(); }
};

bool ParseTime(Scanner& sc, double& t) {
  int h, mi, sec = 0, w;
  if (!sc.Number(h, w) || w > 2 || !sc.Lit(":") || !sc.Number(mi, w) || w != 2) return false;
  if (sc.Lit(":") && (!sc.Number(sec, w) || w != 2)) return false;
  // Fractions of a second, as database texts carry them ("08:30:00.000"), are dropped.
  if (sc.i < sc.s.size() && sc.s[sc.i] == '.') {
    ++sc.i;
    int frac, fw;
    // Number stops after five digits; the loop after it skips the rest of a longer fraction.
    if (!sc.Number(frac, fw)) return false;
    while (sc.i < sc.s.size() && IsDigit(sc.s[sc.i])) ++sc.i;
  }
  sc.Blanks();
  if (sc.Lit("AM") || sc.Lit("am")) {
    if (h < 1 || h > 12) return false;
    // 12 AM is hour 0 and 12 PM stays 12; an hour such as 13 with either mark is refused above and
    // below.
    if (h == 12) h = 0;
  } else if (sc.Lit("PM") || sc.Lit("pm")) {
    if (h < 1 || h > 12) return false;
    if (h != 12) h += 12;
  }
  if (h > 23 || mi > 59 || sec > 59) return false;
  t = SerialFromTime(h, mi, sec);
  return true;
}

bool ParseDatePart(Scanner& sc, double& serial) {
  // The day starts at 1, which is what "2024-5" without a day ends up with.
  int a, b, c = 1, wa, wb, wc;
  size_t start = sc.i;
  if (!sc.Number(a, wa)) return false;
  if (wa == 4) {
    // yyyy-m-d, yyyy/m/d, yyyy.m.d, yyyy年m月d日, yyyy-m
    std::string_view seps[] = {"-", "/", ".", "\xE5\xB9\xB4" /* 年 */};
    for (std::string_view sep : seps) {
      if (!sc.Lit(sep)) continue;
      if (!sc.Number(b, wb) || wb > 2) return false;
      bool chinese = sep != "-" && sep != "/" && sep != ".";
      // The second separator must equal the first. In "2024-5/6" the "/6" stays unread and
      // ParseDate then refuses the text. After 年 the month sign is required, while the day sign
      // may be missing.
      std::string_view sep2 = chinese ? std::string_view("\xE6\x9C\x88" /* 月 */) : sep;
      if (sc.Lit(sep2)) {
        if (!sc.Number(c, wc) || wc > 2) return false;
        if (chinese) sc.Lit("\xE6\x97\xA5" /* 日 */);
      } else if (chinese) {
        return false;
      }
      if (!ValidYmd(a, b, c)) return false;
      serial = SerialFromYmd(a, b, c);
      return true;
    }
    return false;
  }
  if (wa <= 2 && sc.Lit("/")) {
    // m/d/yyyy
    if (!sc.Number(b, wb) || wb > 2 || !sc.Lit("/") || !sc.Number(c, wc) || wc != 4) return false;
    if (!ValidYmd(c, a, b)) return false;
    serial = SerialFromYmd(c, a, b);
    return true;
  }
  // Steps back to the start, because "8:30" has already lost its 8 here and is still to be tried
  // as a time.
  sc.i = start;
  return false;
}

}  // namespace

bool ParseDate(std::string_view text, double& serial) {
  Scanner sc{TrimBlanks(text)};
  if (sc.s.empty()) return false;
  double day = 0, t = 0;
  size_t start = sc.i;
  if (ParseDatePart(sc, day)) {
    if (sc.Done()) {
      serial = day;
      return true;
    }
    if (!sc.Lit("T")) {
      // Reading this character is within bounds, since Done has just answered false. A date must
      // be followed by a blank or a "T" before the time.
      if (!IsBlank(sc.s[sc.i])) return false;
      sc.Blanks();
    }
    if (!ParseTime(sc, t) || !sc.Done()) return false;
    serial = CombineDateTime(day, t);
    return true;
  }
  sc.i = start;
  if (ParseTime(sc, t) && sc.Done()) {
    serial = t;
    return true;
  }
  return false;
}

char* ScientificText(double x, char* first, char* last) {
  // The shortest text that reads back as a normal x is within half a unit in x's last binary
  // place, finer than half a unit in the 15th decimal digit: when it needs no more than 15 digits,
  // they are the ones "%.14e" rounds to. Subnormal numbers are coarser and take the long way.
  const auto shortest = std::to_chars(first, last, x, std::chars_format::scientific);
  if (shortest.ec == std::errc() && std::fabs(x) >= std::numeric_limits<double>::min()) {
    char* e = std::find(first, shortest.ptr, 'e');
    const long mantissa = e - (first + (*first == '-'));  // the digits, and a point when several
    const long digits = mantissa > 1 ? mantissa - 1 : 1;
    if (digits <= 15 && last - shortest.ptr > 16) {
      char exponent[8];
      const size_t exponentSize = static_cast<size_t>(shortest.ptr - e);
      // The exponent is saved first because the padding zeros overwrite it. For 0.5 the text
      // "5e-01" gets a point and 14 zeros, then its exponent back.
      std::memcpy(exponent, e, exponentSize);
      if (digits == 1) *e++ = '.';
      for (long i = digits; i < 15; ++i) *e++ = '0';
      std::memcpy(e, exponent, exponentSize);
      return e + exponentSize;
    }
  }
  // Taken when the shortest text has more than 15 digits, as for 0.1 + 0.2, which is rounded here
  // to 3.00000000000000e-01.
  return std::to_chars(first, last, x, std::chars_format::scientific, 14).ptr;
}

int ReadScientific(const char* p, const char* last, char* digits, int& exp) {
  int n = 0;
  for (; p < last && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  exp = 0;
  // from_chars refuses a leading plus sign, so it is skipped; a minus sign is left for it to read.
  if (p < last) std::from_chars(p + 1 + (p[1] == '+'), last, exp);
  return n;
}

std::string FormatGeneral(double x) {
  if (x == 0 || std::isnan(x)) return "0";
  char buf[40];
  // A whole number below 1E+15 prints every digit: ids, counts and quantities need no rounding.
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
    const auto whole = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x));
    return std::string(buf, whole.ptr);
  }
  const char* end = std::isfinite(x) ? ScientificText(x, buf, buf + sizeof buf)
                                     : buf + std::snprintf(buf, sizeof buf, "%.14e", x);
  // buf: [-]d.dddddddddddddde[+-]XX
  const char* p = buf;
  const bool neg = *p == '-';
  if (neg) ++p;
  char digits[40];
  int exp;
  int n = ReadScientific(p, end, digits, exp);
  while (n > 1 && digits[n - 1] == '0') --n;
  std::string out;
  out.reserve(24);
  if (neg) out += '-';
  // The exponent is the one after rounding to 15 digits: 999999999999999.9 becomes "1E+15", 0.0001
  // stays "0.0001" and 0.00001 becomes "1E-05".
  if (exp < -4 || exp >= 15) {
    out += digits[0];
    if (n > 1) out.append(1, '.').append(digits + 1, static_cast<size_t>(n - 1));
    out += 'E';
    out += exp < 0 ? '-' : '+';
    if (std::abs(exp) < 10) out += '0';
    char e[8];
    return out.append(e, std::to_chars(e, e + sizeof e, std::abs(exp)).ptr);
  }
  if (exp < 0) {
    // For 0.00123 the exponent is -3, so two zeros follow the point before the digits 123.
    out.append("0.").append(static_cast<size_t>(-exp - 1), '0').append(digits, static_cast<size_t>(n));
  } else if (n <= exp + 1) {
    // Reached when rounding leaves no decimals: 99999999999999.99 rounds to the digit 1 with
    // exponent 14 and gets 14 zeros.
    out.append(digits, static_cast<size_t>(n)).append(static_cast<size_t>(exp + 1 - n), '0');
  } else {
    out.append(digits, static_cast<size_t>(exp + 1)).append(1, '.').append(digits + exp + 1, static_cast<size_t>(n - exp - 1));
  }
  return out;
}

std::string FormatCurrency(double x) {
  char buf[64];
  // Below 1E+11 a unit in the last binary place is finer than 1E-04: a value whose shortest text
  // has at most four decimals is that text, as "%.4f" writes it once its trailing zeros are gone.
  if (std::fabs(x) < 1e11) {
    const auto shortest = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    // The distance counts the point itself, so 5 means four decimals; without a point it is 0.
    if (shortest.ec == std::errc() && shortest.ptr - std::find(buf, shortest.ptr, '.') <= 5) {
      std::string s(buf, shortest.ptr);
      return s == "-0" ? "0" : s;
    }
  }
  std::snprintf(buf, sizeof buf, "%.4f", x);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // "%.4f" writes a point for a finite value, so the loop above stops there at the latest and 100
  // keeps its zeros.
  if (s.back() == '.') s.pop_back();
  // A small negative value such as -0.00001 rounds to "-0.0000" and would otherwise show a minus
  // sign.
  if (s == "-0") s = "0";
  return s;
}

std::string FormatDateDefault(double serial) {
  DateParts p = PartsFromSerial(serial);
  char buf[40];
  bool hasTime = p.hour || p.minute || p.second;
  // Day 0 is left out only beside a time: 0.5 gives "12:00:00", while 0 gives "1899-12-30".
  bool hasDay = std::trunc(serial) != 0 || !hasTime;
  if (hasDay && hasTime)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
  else if (hasDay)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return buf;
}

// Bytes outside a to z stay as they are, so UTF-8 text keeps its length and its other characters.
std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

}  // namespace com::detail
