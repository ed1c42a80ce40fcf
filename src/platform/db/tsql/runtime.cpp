// SQL functions the translated statements call: SQL Server's semantics on SQLite values. Text is
// UTF-8 and counted in characters; dates are texts "YYYY-MM-DD[ hh:mm:ss]".
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/collation.h"
#include "platform/db/diagnostics.h"
#include "platform/db/types.h"
#include "platform/db/tsql/decimalpower.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/tsql/translate.h"
#include "platform/db/tsql/tsql.h"
#include "platform/db/tsql/typing.h"
#include "platform/com/calendar.h"
#include "platform/com/moneyrange.h"
#include "platform/com/utf8.h"
#include "platform/com/variant.h"

namespace db::tsql {

using com::CivilFromDays;
using com::DaysFromCivil;
namespace {

// ---- text helpers
std::vector<size_t> CharStarts(const std::string& s) {
  std::vector<size_t> starts = com::utf8::Starts(s);
  starts.pop_back();
  return starts;
}
// Characters as com::utf8::Count counts them (a malformed byte is one). A length check runs on
// every text of every row, most of them ASCII or Chinese: the well-formed two- and three-byte
// forms are told here, the others (the lead bytes with a narrower second byte, four bytes,
// malformed) by the general decoder.
size_t CharCount(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t size = s.size();
  size_t n = 0;
  for (size_t i = 0; i < size; ++n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF && i + 2 <= size && (p[i + 1] & 0xC0) == 0x80) {
      i += 2;
    } else if (c >= 0xE1 && c <= 0xEF && c != 0xED && i + 3 <= size && (p[i + 1] & 0xC0) == 0x80 &&
               (p[i + 2] & 0xC0) == 0x80) {
      i += 3;
    } else {
      i += com::utf8::CharLength(s, i);
    }
  }
  return n;
}
std::string RTrimBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Characters [from, from + count) (0-based, clamped).
std::string Chars(const std::string& s, long long from, long long count) {
  std::vector<size_t> st = CharStarts(s);
  long long n = static_cast<long long>(st.size());
  if (from < 0) {
    count += from;
    from = 0;
  }
  if (count <= 0 || from >= n) return "";
  long long end = std::min(n, from + count);
  size_t b = st[from];
  size_t e = end >= n ? s.size() : st[end];
  return s.substr(b, e - b);
}
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
size_t FindCi(const std::string& hay, const std::string& needle, size_t from) {
  if (needle.empty()) return std::string::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Fold(hay[i + k]) == Fold(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

std::string FormatNumber(double d) {
  if (std::isnan(d) || std::isinf(d)) return "0";
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return std::string(buf) == "-0" ? "0" : buf;
  }
  char buf[64];
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s = buf;
  if (s.find('e') != std::string::npos && std::fabs(d) >= 1e-5) {
    std::snprintf(buf, sizeof buf, "%.10f", d);
    s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string ValueText(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return FormatNumber(sqlite3_value_double(v));
    case SQLITE_NULL:
      return "";
    default: {
      const unsigned char* t = sqlite3_value_text(v);
      return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v)) : "";
    }
  }
}

void ResultNumber(sqlite3_context* ctx, double d) {
  if (d == std::floor(d) && std::fabs(d) < 9.0e15) {
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
  } else {
    sqlite3_result_double(ctx, d);
  }
}

void Error(sqlite3_context* ctx, const std::string& text) { sqlite3_result_error(ctx, text.c_str(), -1); }
void Text(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}
// A conversion's refusal: the error, or Null for try_cast and try_convert (the function registered
// with a user data that says so).
void Refuse(sqlite3_context* ctx, const std::string& text) {
  if (sqlite3_user_data(ctx) != nullptr) return sqlite3_result_null(ctx);
  Error(ctx, text);
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

bool IsNum(sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A text operand next to a number converts to a number, or the statement fails as on SQL Server.
bool NumberOf(sqlite3_context* ctx, sqlite3_value* v, double& d, bool& integral) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) {
    d = static_cast<double>(sqlite3_value_int64(v));
    integral = true;
    return true;
  }
  if (sqlite3_value_type(v) == SQLITE_FLOAT) {
    d = sqlite3_value_double(v);
    integral = false;
    return true;
  }
  std::string t = ValueText(v);
  if (RTrimBlanks(t).empty()) {
    d = 0;
    integral = true;
    return true;
  }
  if (!ParseNumber(t, d, integral)) {
    Error(ctx, "Conversion failed when converting the nvarchar value '" + t + "' to data type int.");
    return false;
  }
  return true;
}

// ---- dates
// A datetime: its day and its time of day, to the millisecond (on SQL Server's steps of 1/300
// second, see storage.h).
struct DateTime {
  int y = 1900, m = 1, d = 1, hh = 0, mi = 0, ss = 0, ms = 0;
};
constexpr long long kMillisPerDay = 86400000;
long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }
long long Millis(const DateTime& dt) {
  return DaysFromCivil(dt.y, dt.m, dt.d) * kMillisPerDay + ((dt.hh * 60LL + dt.mi) * 60 + dt.ss) * 1000 + dt.ms;
}
// The datetime `ms` milliseconds after 1970-01-01, the time rounded to a step.
DateTime FromMillis(long long ms) {
  long long days = ms >= 0 ? ms / kMillisPerDay : -((-ms + kMillisPerDay - 1) / kMillisPerDay);
  long long steps = StepsOfMillis(ms - days * kMillisPerDay);
  if (steps >= kStepsPerDay) ++days, steps -= kStepsPerDay;
  DateTime dt;
  CivilFromDays(days, dt.y, dt.m, dt.d);
  const long long rest = MillisOfSteps(steps);
  dt.hh = static_cast<int>(rest / 3600000), dt.mi = static_cast<int>(rest / 60000 % 60);
  dt.ss = static_cast<int>(rest / 1000 % 60), dt.ms = static_cast<int>(rest % 1000);
  return dt;
}
const long long kDay1900 = DaysFromCivil(1900, 1, 1);
// The datetime `serial` days after 1900-01-01, its fraction the time of day in steps.
DateTime FromDays(double serial) {
  const double whole = std::floor(serial);
  const long long steps = std::llround((serial - whole) * static_cast<double>(kStepsPerDay));
  return FromMillis((static_cast<long long>(whole) + kDay1900) * kMillisPerDay + MillisOfSteps(steps));
}
// Days since 1900-01-01 of a datetime, its time the fraction.
double DaysOf(const DateTime& dt) {
  return static_cast<double>(Millis(dt) - kDay1900 * kMillisPerDay) / static_cast<double>(kMillisPerDay);
}
bool ParseDate(const std::string& text, DateTime& dt) {
  std::string c = CanonicalDate(text);
  if (c.empty()) return false;
  std::sscanf(c.c_str(), "%d-%d-%d", &dt.y, &dt.m, &dt.d);
  dt.hh = dt.mi = dt.ss = dt.ms = 0;
  if (c.size() > 10) std::sscanf(c.c_str() + 11, "%d:%d:%d.%d", &dt.hh, &dt.mi, &dt.ss, &dt.ms);
  return true;
}
bool DateArg(sqlite3_context* ctx, sqlite3_value* v, DateTime& dt) {
  if (IsNum(v)) {  // a number is days since 1900-01-01, as SQL Server converts it
    dt = FromDays(sqlite3_value_double(v));
    return true;
  }
  std::string t = ValueText(v);
  if (!ParseDate(t, dt)) {
    Error(ctx, "Conversion failed when converting date and/or time from character string.");
    return false;
  }
  return true;
}
std::string DateText(const DateTime& dt) {
  return DateTimeText(DaysFromCivil(dt.y, dt.m, dt.d), StepsOfMillis(((dt.hh * 60LL + dt.mi) * 60 + dt.ss) * 1000 + dt.ms));
}
int DaysInMonth(int y, int m) {
  static const int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : k[m - 1];
}
std::string PartName(const std::string& p) {
  if (p == "year" || p == "yy" || p == "yyyy") return "year";
  if (p == "quarter" || p == "qq" || p == "q") return "quarter";
  if (p == "month" || p == "mm" || p == "m") return "month";
  if (p == "dayofyear" || p == "dy" || p == "y") return "dayofyear";
  if (p == "day" || p == "dd" || p == "d") return "day";
  if (p == "week" || p == "wk" || p == "ww") return "week";
  if (p == "weekday" || p == "dw" || p == "w") return "weekday";
  if (p == "hour" || p == "hh") return "hour";
  if (p == "minute" || p == "mi" || p == "n") return "minute";
  if (p == "second" || p == "ss" || p == "s") return "second";
  if (p == "millisecond" || p == "ms") return "millisecond";
  return "";
}

void FnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string part = PartName(ValueText(argv[0]));
  double nd;
  bool integral;
  if (!NumberOf(ctx, argv[1], nd, integral)) return;
  long long n = static_cast<long long>(std::trunc(nd));
  DateTime dt;
  if (!DateArg(ctx, argv[2], dt)) return;
  if (part == "year" || part == "quarter" || part == "month") {
    long long months = part == "year" ? n * 12 : part == "quarter" ? n * 3 : n;
    long long total = dt.y * 12LL + (dt.m - 1) + months;
    dt.y = static_cast<int>(total / 12);
    dt.m = static_cast<int>(total % 12) + 1;
    dt.d = std::min(dt.d, DaysInMonth(dt.y, dt.m));
  } else if (part == "day" || part == "dayofyear" || part == "weekday" || part == "week" || part == "hour" ||
             part == "minute" || part == "second" || part == "millisecond") {
    long long unit = part == "week" ? 7 * kMillisPerDay : part == "hour" ? 3600000 : part == "minute" ? 60000
                   : part == "second" ? 1000 : part == "millisecond" ? 1 : kMillisPerDay;
    long long ms = 0;
    if (__builtin_mul_overflow(n, unit, &ms) || __builtin_add_overflow(ms, Millis(dt), &ms))
      return Error(ctx, "Adding a value to a 'datetime' column caused an overflow.");
    dt = FromMillis(ms);
  } else {
    return Error(ctx, "'" + ValueText(argv[0]) + "' is not a recognized dateadd option.");
  }
  if (dt.y < 1753 || dt.y > 9999) return Error(ctx, "Adding a value to a 'datetime' column caused an overflow.");
  std::string s = DateText(dt);
  sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
}

void FnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string part = PartName(ValueText(argv[0]));
  DateTime a, b;
  if (!DateArg(ctx, argv[1], a) || !DateArg(ctx, argv[2], b)) return;
  long long r;
  long long da = DaysFromCivil(a.y, a.m, a.d), db = DaysFromCivil(b.y, b.m, b.d);
  if (part == "year") r = b.y - a.y;
  else if (part == "quarter") r = (b.y * 4LL + (b.m - 1) / 3) - (a.y * 4LL + (a.m - 1) / 3);
  else if (part == "month") r = (b.y * 12LL + b.m) - (a.y * 12LL + a.m);
  else if (part == "day" || part == "dayofyear" || part == "weekday") r = db - da;
  else if (part == "week") {
    // weeks start on Sunday; 1970-01-04 was a Sunday (day 3 since the epoch)
    auto wk = [](long long d) { long long x = d - 3; return x >= 0 ? x / 7 : -((-x + 6) / 7); };
    r = wk(db) - wk(da);
  } else if (part == "hour") r = (db * 24 + b.hh) - (da * 24 + a.hh);
  else if (part == "minute") r = (db * 1440 + b.hh * 60 + b.mi) - (da * 1440 + a.hh * 60 + a.mi);
  else if (part == "second") r = FloorDiv(Millis(b), 1000) - FloorDiv(Millis(a), 1000);
  else if (part == "millisecond") r = Millis(b) - Millis(a);
  else return Error(ctx, "'" + ValueText(argv[0]) + "' is not a recognized datediff option.");
  sqlite3_result_int64(ctx, r);
}

int DatePartValue(const std::string& part, const DateTime& dt, bool& ok) {
  ok = true;
  long long days = DaysFromCivil(dt.y, dt.m, dt.d);
  if (part == "year") return dt.y;
  if (part == "quarter") return (dt.m - 1) / 3 + 1;
  if (part == "month") return dt.m;
  if (part == "dayofyear") return static_cast<int>(days - DaysFromCivil(dt.y, 1, 1) + 1);
  if (part == "day") return dt.d;
  if (part == "weekday") return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;  // Sunday = 1
  if (part == "week") {
    long long jan1 = DaysFromCivil(dt.y, 1, 1);
    int jan1Dow = static_cast<int>(((jan1 + 4) % 7 + 7) % 7);
    return static_cast<int>((days - jan1 + jan1Dow) / 7 + 1);
  }
  if (part == "hour") return dt.hh;
  if (part == "minute") return dt.mi;
  if (part == "second") return dt.ss;
  if (part == "millisecond") return dt.ms;
  ok = false;
  return 0;
}

void FnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  DateTime dt;
  if (!DateArg(ctx, argv[1], dt)) return;
  bool ok;
  int v = DatePartValue(PartName(ValueText(argv[0])), dt, ok);
  if (!ok) return Error(ctx, "'" + ValueText(argv[0]) + "' is not a recognized datepart option.");
  sqlite3_result_int(ctx, v);
}
void FnDateName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  DateTime dt;
  if (!DateArg(ctx, argv[1], dt)) return;
  std::string part = PartName(ValueText(argv[0]));
  static const char* kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
  static const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  bool ok;
  int v = DatePartValue(part, dt, ok);
  if (!ok) return Error(ctx, "'" + ValueText(argv[0]) + "' is not a recognized datename option.");
  std::string s = part == "month" ? kMonths[v - 1] : part == "weekday" ? kDays[v - 1] : std::to_string(v);
  sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
}

template <int kPart>
void FnYmd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  DateTime dt;
  if (!DateArg(ctx, argv[0], dt)) return;
  sqlite3_result_int(ctx, kPart == 0 ? dt.y : kPart == 1 ? dt.m : dt.d);
}

// getdate(): with an argument, the local time as julianday('now', 'localtime') gives it, which
// SQLite keeps at one value through a statement's step, so that every getdate() of a statement is
// the same instant, as on SQL Server; without one, the clock read now.
void FnGetDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc == 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
    constexpr double kJulianDayOf1970 = 2440587.5;
    const long long ms = std::llround((sqlite3_value_double(argv[0]) - kJulianDayOf1970) * static_cast<double>(kMillisPerDay));
    const std::string s = DateText(FromMillis(ms));
    sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  localtime_r(&now.tv_sec, &tm);
  DateTime dt{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
              static_cast<int>(now.tv_nsec / 1000000)};
  std::string s = DateText(FromMillis(Millis(dt)));
  sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
}

// ---- arithmetic and comparison
// One operand of "+": what SQLite holds, or a packed list of operands (see FnPack).
struct Operand {
  int type = SQLITE_NULL;
  long long i = 0;
  double d = 0;
  std::string text;
  bool integer = false;  // of an integer type: a text added to it converts to an integer
};

// A chain of "+" longer than a function takes arguments is packed in groups, so that the text
// nests only a few levels deep however long the chain. The pack is a blob no column ever holds.
constexpr char kPackMagic[] = "\x01tsql-pack";
constexpr size_t kPackMagicSize = sizeof kPackMagic - 1;

bool IsPack(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_BLOB && static_cast<size_t>(sqlite3_value_bytes(v)) >= kPackMagicSize &&
         std::memcmp(sqlite3_value_blob(v), kPackMagic, kPackMagicSize) == 0;
}

// `v` as a double where it is one or a decimal column's digits (a blob, see DecimalBlob): "+" adds
// the digits (to a double's, as SQLite's own arithmetic reads them), it does not join them as a text.
bool RealOf(sqlite3_value* v, double& d) {
  if (sqlite3_value_type(v) == SQLITE_FLOAT) {
    d = sqlite3_value_double(v);
    return true;
  }
  if (sqlite3_value_type(v) != SQLITE_BLOB) return false;
  const char* bytes = static_cast<const char*>(sqlite3_value_blob(v));
  com::Variant n;
  if (!DecimalBlob(std::string_view(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(v))), n)) return false;
  d = n.NumRaw();
  return true;
}

void AppendOperand(std::string& pack, sqlite3_value* v) {
  if (IsPack(v)) {
    pack.append(static_cast<const char*>(sqlite3_value_blob(v)) + kPackMagicSize,
                static_cast<size_t>(sqlite3_value_bytes(v)) - kPackMagicSize);
    return;
  }
  int type = sqlite3_value_type(v);
  if (type == SQLITE_INTEGER) {
    long long i = sqlite3_value_int64(v);
    pack += 'I';
    pack.append(reinterpret_cast<const char*>(&i), sizeof i);
  } else if (double d; RealOf(v, d)) {
    pack += 'R';
    pack.append(reinterpret_cast<const char*>(&d), sizeof d);
  } else if (type == SQLITE_NULL) {
    pack += 'N';
  } else {
    std::string t = ValueText(v);
    unsigned n = static_cast<unsigned>(t.size());
    pack += 'T';
    pack.append(reinterpret_cast<const char*>(&n), sizeof n);
    pack += t;
  }
}

void FnPack(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string pack(kPackMagic, kPackMagicSize);
  for (int i = 0; i < argc; ++i) AppendOperand(pack, argv[i]);
  sqlite3_result_blob64(ctx, pack.data(), pack.size(), SQLITE_TRANSIENT);
}

void Unpack(sqlite3_value* v, std::vector<Operand>& out) {
  if (!IsPack(v)) {
    Operand o;
    o.type = sqlite3_value_type(v);
    if (o.type == SQLITE_INTEGER) o.i = sqlite3_value_int64(v);
    else if (RealOf(v, o.d)) o.type = SQLITE_FLOAT;
    else if (o.type != SQLITE_NULL) o.text = ValueText(v), o.type = SQLITE_TEXT;
    out.push_back(std::move(o));
    return;
  }
  const char* p = static_cast<const char*>(sqlite3_value_blob(v)) + kPackMagicSize;
  const char* end = static_cast<const char*>(sqlite3_value_blob(v)) + sqlite3_value_bytes(v);
  while (p < end) {
    Operand o;
    char tag = *p++;
    if (tag == 'I') {
      o.type = SQLITE_INTEGER;
      std::memcpy(&o.i, p, sizeof o.i);
      p += sizeof o.i;
    } else if (tag == 'R') {
      o.type = SQLITE_FLOAT;
      std::memcpy(&o.d, p, sizeof o.d);
      p += sizeof o.d;
    } else if (tag == 'T') {
      unsigned n;
      std::memcpy(&n, p, sizeof n);
      p += sizeof n;
      o.type = SQLITE_TEXT;
      o.text.assign(p, n);
      p += n;
    }
    out.push_back(std::move(o));
  }
}

bool OperandNumber(sqlite3_context* ctx, const Operand& o, double& d, bool& integral) {
  if (o.type == SQLITE_INTEGER) return d = static_cast<double>(o.i), integral = true, true;
  if (o.type == SQLITE_FLOAT) return d = o.d, integral = false, true;
  if (RTrimBlanks(o.text).empty()) return d = 0, integral = true, true;
  if (!ParseNumber(o.text, d, integral)) {
    Error(ctx, "Conversion failed when converting the nvarchar value '" + o.text + "' to data type int.");
    return false;
  }
  return true;
}

// "+" over any number of operands, left to right as SQL Server evaluates a chain: texts
// concatenate, numbers add, a text next to a number converts to a number or fails. `integers`
// marks the operands of an integer type ('i' for argv[k]), to which a text converts as an integer
// ("1.5" does not); empty where the text does not tell them.
void AddOperands(sqlite3_context* ctx, int argc, sqlite3_value** argv, std::string_view integers) {
  std::vector<Operand> ops;
  ops.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    Unpack(argv[i], ops);
    ops.back().integer = static_cast<size_t>(i) < integers.size() && integers[static_cast<size_t>(i)] == 'i';
  }
  if (ops.empty()) return sqlite3_result_null(ctx);
  Operand acc = std::move(ops[0]);
  for (size_t k = 1; k < ops.size(); ++k) {
    const Operand& b = ops[k];
    if (acc.type == SQLITE_NULL || b.type == SQLITE_NULL) return sqlite3_result_null(ctx);
    bool na = acc.type != SQLITE_TEXT, nb = b.type != SQLITE_TEXT;
    if (!na && !nb) {
      acc.text += b.text;
      acc.integer = false;
    } else if (acc.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) {
      // A sum beyond bigint's range is refused, as SQL Server does, not wrapped round.
      if (__builtin_add_overflow(acc.i, b.i, &acc.i))
        return Error(ctx, "Arithmetic overflow error converting expression to data type bigint.");
      acc.integer = acc.integer && b.integer;
    } else {
      double x, y;
      bool ix, iy;
      if (!OperandNumber(ctx, acc, x, ix) || !OperandNumber(ctx, b, y, iy)) return;
      // a text beside an integer converts to an integer: one with places does not
      const bool toInteger = na != nb && (na ? acc.integer : b.integer);
      if (toInteger && !(na ? iy : ix)) {
        return Error(ctx, "Conversion failed when converting the varchar value '" + (na ? b.text : acc.text) +
                              "' to data type int.");
      }
      acc.integer = na != nb ? toInteger : acc.integer && b.integer;
      if (ix && iy && na != nb) {
        acc.type = SQLITE_INTEGER;
        acc.i = static_cast<long long>(x + y);
      } else {
        acc.type = SQLITE_FLOAT;
        acc.d = x + y;
      }
      acc.text.clear();
    }
  }
  if (acc.type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (acc.type == SQLITE_INTEGER) return sqlite3_result_int64(ctx, acc.i);
  if (acc.type == SQLITE_FLOAT) return sqlite3_result_double(ctx, acc.d);
  sqlite3_result_text(ctx, acc.text.c_str(), static_cast<int>(acc.text.size()), SQLITE_TRANSIENT);
}

void FnAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Integers alone (a counter's "n + 1") are added without the list of operands.
  long long sum = 0;
  int k = 0;
  while (k < argc && sqlite3_value_type(argv[k]) == SQLITE_INTEGER &&
         !__builtin_add_overflow(sum, sqlite3_value_int64(argv[k]), &sum))
    ++k;
  if (k == argc && argc > 0) return sqlite3_result_int64(ctx, sum);
  AddOperands(ctx, argc, argv, {});
}

// tsql_add_typed(marks, operands…): "+" over a chain with a text whose integers the text tells
// (see AddOperands).
void FnAddTyped(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc < 1) return sqlite3_result_null(ctx);
  const std::string marks = ValueText(argv[0]);
  AddOperands(ctx, argc - 1, argv + 1, marks);
}

// Division: integers divide as integers unless a third argument says an operand is a column of a
// type with decimals (a money value with no fraction is an integer to the engine).
void FnDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  double a, b;
  bool ia, ib;
  if (!NumberOf(ctx, argv[0], a, ia) || !NumberOf(ctx, argv[1], b, ib)) return;
  if (b == 0) return Error(ctx, "Divide by zero error encountered.");
  bool exact = argc > 2 && sqlite3_value_int(argv[2]) != 0;
  if (!exact && ia && ib && sqlite3_value_type(argv[0]) != SQLITE_FLOAT && sqlite3_value_type(argv[1]) != SQLITE_FLOAT) {
    long long x = static_cast<long long>(a), y = static_cast<long long>(b);
    return sqlite3_result_int64(ctx, x / y);
  }
  sqlite3_result_double(ctx, a / b);
}

// Stores a value as a column of the type coded in the second argument holds it (see storage.h).
void FnStore(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const long long code = sqlite3_value_int64(argv[1]);
  int type = sqlite3_value_type(argv[0]);
  // The most common store, an integer into an int column, is the integer itself while in range
  // (StoreAs says the same, and words the error past it).
  static const long long kIntCode = StoreCode(StoreType{StoreType::Int, 0, 0});
  if (type == SQLITE_INTEGER && code == kIntCode) {
    const long long i = sqlite3_value_int64(argv[0]);
    if (i >= -2147483648LL && i <= 2147483647LL) return sqlite3_result_value(ctx, argv[0]);
  }
  StoreType t = StoreTypeFromCode(code);
  if (t.kind == StoreType::None || type == SQLITE_NULL) return sqlite3_result_value(ctx, argv[0]);
  StoreValue in, out;
  if (type == SQLITE_INTEGER) {
    in.type = StoreValue::Integer;
    in.i = sqlite3_value_int64(argv[0]);
  } else if (type == SQLITE_FLOAT || (type == SQLITE_BLOB && !HoldsDigits(t) && t.kind != StoreType::None)) {
    // a decimal's digits (a blob) into a type that does not keep them: its number
    in.type = StoreValue::Real;
    in.d = sqlite3_value_double(argv[0]);
  } else {
    in.type = StoreValue::Text;
    const unsigned char* p = sqlite3_value_text(argv[0]);
    in.text = std::string_view(reinterpret_cast<const char*>(p ? p : reinterpret_cast<const unsigned char*>("")),
                               static_cast<size_t>(sqlite3_value_bytes(argv[0])));
  }
  std::string error;
  if (!StoreAs(t, in, out, error)) return Refuse(ctx, error);
  if (out.same) return sqlite3_result_value(ctx, argv[0]);
  switch (out.type) {
    case StoreValue::Integer: return sqlite3_result_int64(ctx, out.i);
    case StoreValue::Real: return sqlite3_result_double(ctx, out.d);
    case StoreValue::Text:
      if (out.digits) return sqlite3_result_blob(ctx, out.owned.data(), static_cast<int>(out.owned.size()), SQLITE_TRANSIENT);
      return sqlite3_result_text(ctx, out.owned.c_str(), static_cast<int>(out.owned.size()), SQLITE_TRANSIENT);
    case StoreValue::Null: return sqlite3_result_null(ctx);
  }
}

// tsql_top_percent(n, rows): how many of `rows` top (n) percent gives, the share rounded up.
void FnTopPercent(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return Error(ctx, "The TOP percent value must be between 0 and 100.");
  double n;
  bool integral;
  if (!NumberOf(ctx, argv[0], n, integral)) return;
  if (!(n >= 0 && n <= 100)) return Error(ctx, "Percent values must be between 0 and 100.");
  const double rows = sqlite3_value_double(argv[1]);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::ceil(rows * n / 100.0 - 1e-9)));
}

// tsql_refuse(text): the error `text`, where the statement cannot give SQL Server's answer.
void FnRefuse(sqlite3_context* ctx, int, sqlite3_value** argv) { Error(ctx, ValueText(argv[0])); }

// tsql_single(value): the one row's value of a subquery used as a value (Null for none); a second
// row is SQL Server's error.
struct SingleState {
  bool seen = false;
  sqlite3_value* value = nullptr;
};
void SingleStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<SingleState*>(sqlite3_aggregate_context(ctx, sizeof(SingleState)));
  if (!s) return sqlite3_result_error_nomem(ctx);
  if (s->seen) {
    return Error(ctx, "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, "
                      "<= , >, >= or when the subquery is used as an expression.");
  }
  s->seen = true;
  s->value = sqlite3_value_dup(argv[0]);
}
void SingleFinal(sqlite3_context* ctx) {
  auto* s = static_cast<SingleState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || !s->value) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, s->value);
  sqlite3_value_free(s->value);
  s->value = nullptr;
}

// avg over an integer column gives an integer, the sum divided and cut toward zero.
struct AvgState {
  long long sum = 0;
  long long count = 0;
  bool beyond = false;  // the sum passed what 64 bits hold
};
void AvgIntStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<AvgState*>(sqlite3_aggregate_context(ctx, sizeof(AvgState)));
  if (!s || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  long long add;
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    add = sqlite3_value_int64(argv[0]);
  } else {
    double d;
    bool integral;
    if (!NumberOf(ctx, argv[0], d, integral)) return;
    add = static_cast<long long>(d);
  }
  if (__builtin_add_overflow(s->sum, add, &s->sum)) s->beyond = true;
  ++s->count;
}
// The optional argument of the step is the range code (typing.h) of the type the sum is kept in:
// past it the average fails as SQL Server's sum of that type does.
void AvgIntFinal(sqlite3_context* ctx) {
  auto* s = static_cast<AvgState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  const auto* range = static_cast<const IntegerRange*>(sqlite3_user_data(ctx));
  if (s->beyond || (range && (static_cast<double>(s->sum) < range->lo || static_cast<double>(s->sum) > range->hi))) {
    return Error(ctx, std::string("Arithmetic overflow error converting expression to data type ") +
                          (range ? range->name : "bigint") + ".");
  }
  sqlite3_result_int64(ctx, s->sum / s->count);
}

// sum over a money or decimal column: the values added as whole numbers of the column's scale (the
// function's user data), the result made a double once, so that 12.35 + 90000000000 - 90000000000
// is 12.35 as on SQL Server. Integers alone give an integer, as SQLite's sum did before, while 64
// bits hold it.
//
// The sum is kept in 64 bits while it fits them (every sum of amounts short of 9.2E+14 does) and
// in 128 bits beyond; a step is made for each scale, so that the common row (a double kept to its
// places) is converted with the scale's power known and added without touching the wide sum.
struct ExactSumState {
  long long units;  // the sum, while it fits 64 bits
  bool any, fraction, overflow;
  bool wide;  // the sum is in `big` instead
  // SQLite aligns an aggregate's context for 8 bytes only, and a 128-bit sum asks for 16: it is
  // copied in and out (zeroed bytes are the empty state).
  unsigned char big[sizeof(com::Scaled)];
};

com::Scaled ExactSumTotal(const ExactSumState& s) {
  if (!s.wide) return s.units;
  com::Scaled total;
  std::memcpy(&total, s.big, sizeof total);
  return total;
}

// Two sums under 10^38 may together pass what 128 bits hold. A sum within 64 bits is far below
// 10^38: only a larger one is held against it (every row is added here).
void AddExactWide(ExactSumState& s, com::Scaled units) {
  com::Scaled total = ExactSumTotal(s);
  if (__builtin_add_overflow(total, units, &total)) s.overflow = true;
  else if (static_cast<com::Scaled>(static_cast<long long>(total)) != total && !com::ScaledFits(total)) s.overflow = true;
  if (static_cast<com::Scaled>(static_cast<long long>(total)) == total) {
    s.units = static_cast<long long>(total);
    s.wide = false;
  } else {
    std::memcpy(s.big, &total, sizeof total);
    s.wide = true;
  }
}

// `Round`: the rounded sum (kRoundedSum), whose value is first rounded as tsql_typed rounds it to
// the scale. A value the quick conversion takes is far from a half, where both roundings agree.
template <int Scale, bool Round>
void ExactSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  auto* s = static_cast<ExactSumState*>(sqlite3_aggregate_context(ctx, sizeof(ExactSumState)));
  if (!s) return;
  if (type == SQLITE_FLOAT) {
    double d = sqlite3_value_double(argv[0]);
    s->fraction = true;
    s->any = true;
    if constexpr (Scale <= com::kLargestExactPower) {
      long long quick, sum;
      if (com::ToScaledQuick(d, com::kExactPowers[Scale], quick) && !s->wide &&
          !__builtin_add_overflow(s->units, quick, &sum)) {
        s->units = sum;
        return;
      }
    }
    if constexpr (Round) d = RoundDecimal(d, Scale, false);
    // past a double's digits, the shortest decimal it stands for (a decimal column's real, see
    // HoldsDigits), not the binary value's places
    com::Scaled units = 0;
    if (!ShortestScaled(d, Scale, units)) s->overflow = true;
    return AddExactWide(*s, units);
  }
  com::Scaled units = 0;
  if (type == SQLITE_INTEGER) {
    const com::Scaled i = sqlite3_value_int64(argv[0]);
    if (__builtin_mul_overflow(i, com::ScalePower(Scale), &units)) s->overflow = true;
    s->any = true;
  } else {
    s->fraction = true;
    s->any = true;
    // a decimal's digits (a blob) as them, rounded to the scale
    if (type != SQLITE_BLOB || !com::ParseScaled(ValueText(argv[0]), Scale, units)) {
      double d;
      bool integral;
      if (!NumberOf(ctx, argv[0], d, integral)) return;
      if (!com::ToScaled(d, Scale, units)) s->overflow = true;
    }
  }
  AddExactWide(*s, units);
}

void ExactSumFinal(sqlite3_context* ctx) {
  const auto* s = static_cast<const ExactSumState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || !s->any) return sqlite3_result_null(ctx);
  if (s->overflow) return Error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
  const int scale = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
  const com::Scaled total = ExactSumTotal(*s);
  if (!s->fraction) {
    const com::Scaled whole = total / com::ScalePower(scale);
    if (whole >= std::numeric_limits<long long>::min() && whole <= std::numeric_limits<long long>::max())
      return sqlite3_result_int64(ctx, static_cast<long long>(whole));
  }
  sqlite3_result_double(ctx, com::ScaledValue(total, scale));
}

// `units` of `scale` places as a decimal column that keeps digits holds it: the double where that
// gives them back, else the blob of the digits.
void DigitsResult(sqlite3_context* ctx, com::Scaled units, int scale) {
  const com::Variant v = com::Variant::FromDigits(com::ScaledText(units, scale));
  if (v.Type() != com::VarType::Decimal) return sqlite3_result_double(ctx, v.NumRaw());
  sqlite3_result_blob(ctx, v.StrRef().data(), static_cast<int>(v.StrRef().size()), SQLITE_TRANSIENT);
}

// The exact sum of a decimal column of more digits than a double keeps (kDigitsSum): a sum a
// double does not give back is the blob of its digits, as the column holds such a value.
void DigitsSumFinal(sqlite3_context* ctx) {
  const auto* s = static_cast<const ExactSumState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || !s->any || s->overflow || !s->fraction) return ExactSumFinal(ctx);
  const int scale = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
  DigitsResult(ctx, ExactSumTotal(*s), scale);
}

using AggregateStep = void (*)(sqlite3_context*, int, sqlite3_value**);
template <bool Round, int... Scales>
constexpr std::array<AggregateStep, sizeof...(Scales)> ExactSumSteps(std::integer_sequence<int, Scales...>) {
  return {ExactSumStep<Scales, Round>...};
}
// The step of each scale a column can have, 0 to 38.
constexpr auto kExactSumSteps = ExactSumSteps<false>(std::make_integer_sequence<int, com::kLargestScale + 1>{});
constexpr auto kRoundedSumSteps = ExactSumSteps<true>(std::make_integer_sequence<int, com::kLargestScale + 1>{});

// avg of a decimal column of more digits than a double keeps (kDigitsAvg): its exact sum divided
// by the count, cut to the scale, a double where that gives the digits back, else their blob.
struct DigitsAvgState {
  ExactSumState sum;  // first: the sum's step finds its own state where this one starts
  long long count;
};
template <int Scale>
void DigitsAvgStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto* s = static_cast<DigitsAvgState*>(sqlite3_aggregate_context(ctx, sizeof(DigitsAvgState)));
  if (!s) return;
  ++s->count;
  ExactSumStep<Scale, false>(ctx, argc, argv);
}
void DigitsAvgFinal(sqlite3_context* ctx) {
  const auto* s = static_cast<const DigitsAvgState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || !s->sum.any || s->count == 0) return sqlite3_result_null(ctx);
  if (s->sum.overflow) return Error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
  const int scale = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
  DigitsResult(ctx, ExactSumTotal(s->sum) / s->count, scale);
}
template <int... Scales>
constexpr std::array<AggregateStep, sizeof...(Scales)> DigitsAvgSteps(std::integer_sequence<int, Scales...>) {
  return {DigitsAvgStep<Scales>...};
}
constexpr auto kDigitsAvgSteps = DigitsAvgSteps(std::make_integer_sequence<int, com::kLargestScale + 1>{});

void FnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  double a, b;
  bool ia, ib;
  if (!NumberOf(ctx, argv[0], a, ia) || !NumberOf(ctx, argv[1], b, ib)) return;
  if (b == 0) return Error(ctx, "Divide by zero error encountered.");
  if (ia && ib) return sqlite3_result_int64(ctx, static_cast<long long>(a) % static_cast<long long>(b));
  sqlite3_result_double(ctx, std::fmod(a, b));
}

bool DigitsValue(sqlite3_context* ctx, sqlite3_value* v, com::Variant& out);

// The order of two values of which one is a decimal's digits (a blob): by the numbers, on their
// digits where their doubles are the same (see DigitsValue). False, with the conversion error,
// where the other is a text that is no number.
bool DigitsOrder(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, int& order) {
  com::Variant x, y;
  if (!DigitsValue(ctx, a, x) || !DigitsValue(ctx, b, y)) return false;
  order = static_cast<int>(com::Compare(x, y).NumRaw());
  return true;
}

// tsql_min(x), tsql_max(x): min and max of a decimal column that holds digits (a blob sorts after
// every number in SQLite's own): by the numbers, exactly.
template <bool kMax>
void ExtremeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto** best = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value*)));
  if (!best) return sqlite3_result_error_nomem(ctx);
  int order = 0;
  if (*best) {
    if (IsNum(argv[0]) && IsNum(*best)) {
      const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(*best);
      order = a < b ? -1 : a > b ? 1 : 0;
    } else if (!DigitsOrder(ctx, argv[0], *best, order)) {
      return;
    }
    if (kMax ? order <= 0 : order >= 0) return;
    sqlite3_value_free(*best);
  }
  *best = sqlite3_value_dup(argv[0]);
}
void ExtremeFinal(sqlite3_context* ctx) {
  auto** best = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, 0));
  if (!best || !*best) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, *best);
  sqlite3_value_free(*best);
  *best = nullptr;
}

// Comparison as SQL Server converts: number against text compares as numbers ("true"/"false"
// read as bits), text against text without regard to case and trailing blanks. A third argument
// 'int' says the number is an integer's: the text converts to an int, a whole number or the error.
void FnCmp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Two numbers (a row's check of its columns against constants, for each row), each type asked
  // once: compared as doubles, as below.
  {
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    if ((ta == SQLITE_INTEGER || ta == SQLITE_FLOAT) && (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT)) {
      const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
      return sqlite3_result_int(ctx, a < b ? -1 : a > b ? 1 : 0);
    }
  }
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  bool na = IsNum(argv[0]), nb = IsNum(argv[1]);
  const bool integer = argc > 2 && ValueText(argv[2]) == "int";
  // a decimal's digits, or a number of more digits than a double keeps: on the digits
  // a decimal's digits (a blob: never a text that converts to the integer) on the digits
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB) {
    int order;
    if (DigitsOrder(ctx, argv[0], argv[1], order)) sqlite3_result_int(ctx, order);
    return;
  }
  if (!na && !nb) {
    std::string a = ValueText(argv[0]), b = ValueText(argv[1]);
    int c = CollateCompare(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    return sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
  }
  auto num = [&](sqlite3_value* v, double& d) {
    if (IsNum(v)) {
      d = sqlite3_value_double(v);
      return true;
    }
    std::string t = RTrimBlanks(ValueText(v));
    size_t b = t.find_first_not_of(' ');
    t = b == std::string::npos ? "" : t.substr(b);
    if (t.size() == 4 && FindCi(t, "true", 0) == 0) return d = 1, true;
    if (t.size() == 5 && FindCi(t, "false", 0) == 0) return d = 0, true;
    bool integral;
    if (t.empty()) return d = 0, true;
    if (!ParseNumber(t, d, integral) || (integer && !integral)) {
      Error(ctx, "Conversion failed when converting the nvarchar value '" + ValueText(v) + "' to data type int.");
      return false;
    }
    return true;
  };
  double a, b;
  if (!num(argv[0], a) || !num(argv[1], b)) return;
  sqlite3_result_int(ctx, a < b ? -1 : a > b ? 1 : 0);
}

// round of a decimal (its RoundCode `code`) on its digits: `x` a text of digits (a quotient's, a
// wide variable's) or a number, as a text of its digits where `text` says, else as a number. False
// (nothing given) where `x` is no such digits (a text with an exponent), which round takes as a double.
bool RoundDigits(sqlite3_context* ctx, sqlite3_value* x, int length, bool truncate, long long code, bool text) {
  const int precision = static_cast<int>((code - kDecimalRange) / 100), scale = static_cast<int>(code % 100);
  com::Scaled units = 0;
  const bool read = sqlite3_value_type(x) == SQLITE_TEXT || sqlite3_value_type(x) == SQLITE_BLOB
                        ? com::ParseScaled(ValueText(x), scale, units)
                        : ShortestScaled(sqlite3_value_double(x), scale, units);
  if (!read || precision > com::kLargestScale) return false;
  if (length < scale) {
    // the places past `length` dropped, the last one kept rounded half away from zero (or cut)
    const int dropped = std::min(scale - length, com::kLargestScale);
    const com::Scaled step = com::ScalePower(dropped), rest = units % step, size = rest < 0 ? -rest : rest;
    units -= rest;
    if (!truncate && size >= step - size) units += rest < 0 ? -step : step;
  }
  if ((units < 0 ? -units : units) >= com::ScalePower(precision)) {
    Error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
  } else if (text) {
    Text(ctx, com::ScaledText(units, scale, scale));
  } else if (scale == 0 && units > -(com::Scaled{1} << 53) && units < (com::Scaled{1} << 53)) {
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(units));
  } else {
    sqlite3_result_double(ctx, com::ScaledValue(units, scale));
  }
  return true;
}

// round(x, length[, function]): half away from zero on the decimal value, cut where `function` is
// not 0. The fourth argument, typing.h's RoundCode, is the type the result keeps to: past an
// integer's range or a decimal's precision (9.99 rounded to 10.0 is a decimal(3,2) no more) the
// overflow error, as SQL Server's.
void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc > 3 ? 3 : argc, argv)) return sqlite3_result_null(ctx);
  double x, dd;
  bool ix, id;
  if (!NumberOf(ctx, argv[0], x, ix) || !NumberOf(ctx, argv[1], dd, id)) return;
  int digits = static_cast<int>(dd);
  bool truncate = argc > 2 && sqlite3_value_double(argv[2]) != 0;
  const long long code = argc > 3 ? sqlite3_value_int64(argv[3]) : 0;
  const int type = sqlite3_value_type(argv[0]);
  if (code >= kDecimalRange && (argc > 4 || type == SQLITE_TEXT || type == SQLITE_BLOB)) {
    if (RoundDigits(ctx, argv[0], digits, truncate, code, argc > 4 && sqlite3_value_int(argv[4]) != 0)) return;
  }
  double r = RoundDecimal(x, digits, truncate);
  if (const IntegerRange* range = RangeOfCode(code)) {
    if (!(r >= range->lo && r <= range->hi)) {
      return Error(ctx, std::string("Arithmetic overflow error converting expression to data type ") + range->name + ".");
    }
  } else if (code >= kDecimalRange) {
    const int precision = static_cast<int>((code - kDecimalRange) / 100), scale = static_cast<int>(code % 100);
    if (!(std::fabs(r) < std::pow(10.0, precision - scale))) {
      return Error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
    }
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  sqlite3_result_double(ctx, r);
}

enum Math1 { kFloor, kCeiling, kSign, kSqrt, kExp, kLog, kLog10 };
template <Math1 kKind>
void FnMath1(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  double x;
  bool ix;
  if (!NumberOf(ctx, argv[0], x, ix)) return;
  double r = 0;
  switch (kKind) {
    case kFloor: r = std::floor(x); break;
    case kCeiling: r = std::ceil(x); break;
    case kSign: r = (x > 0) - (x < 0); break;
    case kSqrt: r = std::sqrt(x); break;
    case kExp: r = std::exp(x); break;
    case kLog: r = std::log(x); break;
    case kLog10: r = std::log10(x); break;
  }
  if ((kKind == kSqrt && x < 0) || ((kKind == kLog || kKind == kLog10) && x <= 0) || !std::isfinite(r)) {
    return Error(ctx, "An invalid floating point operation occurred.");
  }
  // the float functions give a float for an integer too (sqrt(2) is 1.4142135623731)
  if (kKind == kSign || ((kKind == kFloor || kKind == kCeiling) && sqlite3_value_type(argv[0]) == SQLITE_INTEGER)) {
    return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  }
  sqlite3_result_double(ctx, r);
}

// power of a decimal, whose type (typing.h's RoundCode `code`: 38 digits, the argument's scale) the
// result has: to a whole power on `x`'s digits, exactly; to another as a double; rounded half away
// from zero to the scale, SQL Server's overflow past the precision. As a text of its digits where
// `text` says, else as a number.
void DecimalPowerOf(sqlite3_context* ctx, sqlite3_value* x, double a, double b, long long code, bool text) {
  const int precision = static_cast<int>((code - kDecimalRange) / 100), scale = static_cast<int>(code % 100);
  const char* const overflow = "Arithmetic overflow error converting expression to data type numeric.";
  const char* const invalid = "An invalid floating point operation occurred.";
  std::string digits;
  switch (sqlite3_value_type(x)) {
    case SQLITE_INTEGER: digits = std::to_string(sqlite3_value_int64(x)); break;
    case SQLITE_FLOAT: {
      // a double's shortest decimal: the digits the value was written with
      char buf[400];
      const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed);
      digits.assign(buf, r.ptr);
      break;
    }
    default: digits = ValueText(x);
  }
  std::string out;
  if (b == std::floor(b) && std::fabs(b) < 4.0e18) {
    switch (DecimalPower(digits, static_cast<long long>(b), scale, precision, out)) {
      case PowerFault::kNone:
        if (text) return Text(ctx, out);
        if (scale == 0 && out.size() < 16) return sqlite3_result_int64(ctx, std::strtoll(out.c_str(), nullptr, 10));
        return sqlite3_result_double(ctx, std::strtod(out.c_str(), nullptr));
      case PowerFault::kOverflow: return Error(ctx, overflow);
      case PowerFault::kInvalid: return Error(ctx, invalid);
      case PowerFault::kNoDigits: break;
    }
  }
  const double r = std::pow(a, b);
  if (std::isnan(r) || (std::isinf(r) && a == 0)) return Error(ctx, invalid);
  com::Scaled units = 0;
  if (!ShortestScaled(r, scale, units) || (units < 0 ? -units : units) >= com::ScalePower(precision)) return Error(ctx, overflow);
  if (text) return Text(ctx, com::ScaledText(units, scale, scale));
  sqlite3_result_double(ctx, com::ScaledValue(units, scale));
}

// power(x, y[, code[, text]]): with the RoundCode of a decimal result, see DecimalPowerOf.
void FnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  double a, b;
  bool ia, ib;
  if (!NumberOf(ctx, argv[0], a, ia) || !NumberOf(ctx, argv[1], b, ib)) return;
  if (const long long code = argc > 2 ? sqlite3_value_int64(argv[2]) : 0; code >= kDecimalRange) {
    return DecimalPowerOf(ctx, argv[0], a, b, code, argc > 3 && sqlite3_value_int(argv[3]) != 0);
  }
  double r = std::pow(a, b);
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && ib && b >= 0) return ResultNumber(ctx, r);
  sqlite3_result_double(ctx, r);
}

// A value as its SQL Server type keeps it after an operation (typing.h's TypedCode): an exact
// type's result rounded (or, from a division, cut) to its scale; an int or bigint result past its
// range refused.
void FnTyped(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  const long long code = sqlite3_value_int64(argv[1]);
  if (const IntegerRange* range = RangeOfCode(code)) {
    bool beyond = false;
    if (type == SQLITE_INTEGER) {
      const long long i = sqlite3_value_int64(argv[0]);
      beyond = code != kBigIntRange && (static_cast<double>(i) < range->lo || static_cast<double>(i) > range->hi);
    } else if (type == SQLITE_FLOAT) {
      const double d = sqlite3_value_double(argv[0]);
      beyond = code == kBigIntRange ? !(d >= range->lo && d < -range->lo) : !(d >= range->lo && d <= range->hi);
    }
    if (beyond) return Error(ctx, std::string("Arithmetic overflow error converting expression to data type ") + range->name + ".");
    return sqlite3_result_value(ctx, argv[0]);
  }
  if (type != SQLITE_FLOAT || code < kRoundTo || code > kCutTo + com::kLargestScale) return sqlite3_result_value(ctx, argv[0]);
  const bool cut = code >= kCutTo;
  const int scale = static_cast<int>(code - (cut ? kCutTo : kRoundTo));
  const double x = sqlite3_value_double(argv[0]);
  if (!cut) return sqlite3_result_double(ctx, RoundDecimal(x, scale, false));
  // a quotient a few units in the last place under a whole number of places is that number
  // (0.3 / 0.1 is 2.9999999999999996 as doubles), not one place less
  const double nearest = RoundDecimal(x, scale, false), p = std::pow(10.0, scale);
  const double tol = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(x * p));
  sqlite3_result_double(ctx, std::fabs(x * p - nearest * p) <= tol ? nearest : RoundDecimal(x, scale, true));
}

// x * y, both whole numbers of their places, brought to `drop` places fewer (rounded half away
// from zero, cut where `cut`): the product of two decimals of 38 digits has up to 76, which pass an
// __int128 before the places its type keeps are taken. False where the result passes 10^38.
bool WideProduct(com::Scaled x, com::Scaled y, int drop, bool cut, com::Scaled& out) {
  using U128 = unsigned __int128;
  const bool negative = (x < 0) != (y < 0);
  const U128 a = x < 0 ? -static_cast<U128>(x) : static_cast<U128>(x), b = y < 0 ? -static_cast<U128>(y) : static_cast<U128>(y);
  // the 256-bit product in four 64-bit limbs, the lowest first
  const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  const U128 p00 = U128{a0} * b0, p01 = U128{a0} * b1, p10 = U128{a1} * b0, p11 = U128{a1} * b1;
  uint64_t w[4];
  w[0] = static_cast<uint64_t>(p00);
  const U128 mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  w[1] = static_cast<uint64_t>(mid);
  const U128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<uint64_t>(p11);
  w[2] = static_cast<uint64_t>(high);
  w[3] = static_cast<uint64_t>(high >> 64) + static_cast<uint64_t>(p11 >> 64);
  auto divide = [&w](uint64_t d) {
    U128 rest = 0;
    for (int i = 3; i >= 0; --i) {
      const U128 at = (rest << 64) | w[i];
      w[i] = static_cast<uint64_t>(at / d);
      rest = at % d;
    }
    return static_cast<uint64_t>(rest);
  };
  if (drop < 1) return false;
  // all but the last place dropped, then the last, whose digit rounds
  for (int left = drop - 1; left > 0;) {
    const int step = std::min(left, 19);
    divide(static_cast<uint64_t>(com::ScalePower(step)));
    left -= step;
  }
  const uint64_t last = divide(10);
  if (w[2] != 0 || w[3] != 0) return false;
  U128 r = (U128{w[1]} << 64) | w[0];
  if (!cut && last >= 5) ++r;
  if (r >= static_cast<U128>(com::ScalePower(com::kLargestScale))) return false;
  out = negative ? -static_cast<com::Scaled>(r) : static_cast<com::Scaled>(r);
  return true;
}

// tsql_exact(op, a, b, scale of a, scale of b, code): * / % (and + - of tsql_exact_text's digits)
// of two exact numbers (money, decimal, an integer) computed on their digits, never on binary
// values: each operand read as a whole
// number of its own places (exact for every value a double holds to its places), the result
// rounded (a quotient cut) to the scale of the type's code (typing.h's TypedCode) and made a double
// once. A scale of -1 (not known) or an operand past 10^38 of its places takes the binary way.
// tsql_exact_text (`kText`) gives the result's digits as a text instead, every place of its scale
// (a double keeps 17 digits), for a conversion to a text; the binary way's result stays a number.
// Its operands may be such texts themselves, so that a quotient used further keeps its digits. A
// seventh argument, the result type's RoundCode, bounds the result by its precision: past it SQL
// Server's overflow error.
template <bool kText>
void FnExact(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(2, argv + 1)) return sqlite3_result_null(ctx);
  const int op = sqlite3_value_int(argv[0]);
  double a, b;
  bool ia, ib;
  if (!NumberOf(ctx, argv[1], a, ia) || !NumberOf(ctx, argv[2], b, ib)) return;
  const int sa = sqlite3_value_int(argv[3]), sb = sqlite3_value_int(argv[4]);
  const long long code = sqlite3_value_int64(argv[5]);
  const bool cut = code >= kCutTo;
  const int scale = static_cast<int>(code - (cut ? kCutTo : kRoundTo));
  if ((op == '/' || op == '%') && b == 0) return Error(ctx, "Divide by zero error encountered.");
  using com::Scaled;
  Scaled x = 0, y = 0, r = 0, rest = 0, divisor = 1;
  int at = 0;  // the scale `r` is at
  // an operand that is another result's digits (tsql_exact_text's) is read as them; a double past
  // its digits (a decimal column's 0.3 at 20 places) as the shortest decimal it stands for
  auto units = [](sqlite3_value* v, double d, int s, Scaled& out) {
    const int type = sqlite3_value_type(v);
    if ((type == SQLITE_TEXT || type == SQLITE_BLOB) && com::ParseScaled(ValueText(v), s, out)) return true;
    return type == SQLITE_FLOAT ? ShortestScaled(d, s, out) : com::ToScaled(d, s, out);
  };
  bool exact = scale >= 0 && scale <= com::kLargestScale && sa >= 0 && sb >= 0 && sa <= com::kLargestScale &&
               sb <= com::kLargestScale && units(argv[1], a, sa, x) && units(argv[2], b, sb, y);
  if (exact && (op == '+' || op == '-')) {
    at = std::max(sa, sb);
    exact = !__builtin_mul_overflow(x, com::ScalePower(at - sa), &x) && !__builtin_mul_overflow(y, com::ScalePower(at - sb), &y) &&
            !(op == '+' ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r));
  } else if (exact && op == '*') {
    at = sa + sb;
    if (__builtin_mul_overflow(x, y, &r)) {
      // past an __int128 before its places are taken: worked out wider, at the type's scale
      exact = at > scale && WideProduct(x, y, at - scale, cut, r);
      if (exact) at = scale;
    }
  } else if (exact && op == '%') {
    at = std::max(sa, sb);
    exact = !__builtin_mul_overflow(x, com::ScalePower(at - sa), &x) && !__builtin_mul_overflow(y, com::ScalePower(at - sb), &y);
    if (exact) r = x % y;  // the sign of the dividend, as SQL Server's
  } else if (exact) {
    // x / y at `scale` places: the whole quotient, then a digit at a time from the remainder
    const bool negative = (x < 0) != (y < 0);
    Scaled ux = x < 0 ? -x : x, uy = y < 0 ? -y : y;
    int digits = scale - sa + sb;
    if (digits < 0) {
      exact = -digits <= com::kLargestScale && !__builtin_mul_overflow(uy, com::ScalePower(-digits), &uy);
      digits = 0;
    }
    if (exact) {
      r = ux / uy;
      rest = ux % uy;
      for (int k = 0; k < digits && exact; ++k) {
        // the remainder is below the divisor, which is below 10^38: ten times it may pass 2^127
        if (rest > (std::numeric_limits<Scaled>::max)() / 10) {
          exact = false;
          break;
        }
        rest *= 10;
        exact = !__builtin_mul_overflow(r, Scaled{10}, &r) && !__builtin_add_overflow(r, rest / uy, &r);
        rest %= uy;
      }
      if (exact && !cut && rest * 2 >= uy) ++r;  // rounded where the type's code says so
      if (negative) r = -r;
      divisor = uy;
      at = scale;
    }
  }
  (void)divisor;
  const long long bound = argc > 6 ? sqlite3_value_int64(argv[6]) : 0;
  if (bound >= kDecimalRange && (!exact || !com::ScaledFits(r))) {
    return Error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
  }
  if (!exact || !com::ScaledFits(r)) {
    const double d = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '/' ? a / b : std::fmod(a, b);
    return sqlite3_result_double(ctx, RoundDecimal(d, scale, cut && op == '/'));
  }
  if (at > scale) {
    // half away from zero (a product, a remainder), cut toward zero where the code says
    const Scaled p = com::ScalePower(at - scale), q = r / p, left = r % p;
    r = q;
    if (!cut && (left >= 0 ? left : -left) * 2 >= p) r += left < 0 ? -1 : 1;
    at = scale;
  }
  if (bound >= kDecimalRange) {
    const int precision = static_cast<int>((bound - kDecimalRange) / 100);
    if ((r < 0 ? -r : r) >= com::ScalePower(std::min(precision, com::kLargestScale))) {
      return Error(ctx, "Arithmetic overflow error converting expression to data type numeric.");
    }
  }
  if constexpr (kText) return Text(ctx, com::ScaledText(r, at, at));
  // a whole number as SQLite's own integer arithmetic gives it
  if (at == 0 && r >= std::numeric_limits<sqlite3_int64>::min() && r <= std::numeric_limits<sqlite3_int64>::max()) {
    return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  }
  sqlite3_result_double(ctx, com::ScaledValue(r, at));
}

// tsql_decimal(x): a decimal value as it leaves its expression (a result column): a number as it
// is, and a result's digits (tsql_exact_text's) the double that gives them back, or where none does
// (more than 17 significant digits) the blob of its digits that the data layer reads as a Decimal
// (see types.h's DecimalBlob).
void FnDecimal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT && sqlite3_value_type(argv[0]) != SQLITE_BLOB) {
    return sqlite3_result_value(ctx, argv[0]);
  }
  const std::string digits = ValueText(argv[0]);
  com::Variant v;
  try {
    v = com::Variant::FromDigits(digits);
  } catch (const com::Error&) {
    return sqlite3_result_value(ctx, argv[0]);  // no digits: not a result of tsql_exact_text
  }
  if (v.Type() != com::VarType::Decimal) {
    // a whole number of no places as tsql_exact gives it: SQLite's integer
    const double d = v.NumRaw();
    if (digits.find('.') == std::string::npos && std::fabs(d) < 9.0e15) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    return sqlite3_result_double(ctx, d);
  }
  sqlite3_result_blob(ctx, v.StrRef().data(), static_cast<int>(v.StrRef().size()), SQLITE_TRANSIENT);
}

// A value that may be a decimal's digits (tsql_exact_text's, a wide variable's, a Decimal column's
// blob) as a number: the digits a Decimal, a number as it is, another text the digits it reads as.
// False (and the conversion error) for a text that is no number.
bool DigitsValue(sqlite3_context* ctx, sqlite3_value* v, com::Variant& out) {
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_INTEGER) return out = com::Variant(static_cast<double>(sqlite3_value_int64(v))), true;
  if (type == SQLITE_FLOAT) return out = com::Variant(sqlite3_value_double(v)), true;
  const std::string text = ValueText(v);
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  try {
    out = com::Variant::FromDigits(t);
    return true;
  } catch (const com::Error&) {
  }
  double d;
  bool integral;
  if (!ParseNumber(text, d, integral)) {
    Error(ctx, "Error converting data type varchar to numeric.");
    return false;
  }
  out = com::Variant(d);
  return true;
}

// tsql_cmp_digits(a, b): -1, 0 or 1 as the numbers compare where one of them is a decimal's digits:
// on the digits, not on their nearest doubles (a double is the shortest decimal that reads as it).
void FnCmpDigits(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNum(argv[0]) && IsNum(argv[1])) {
    // two numbers (a wide variable holding what a double keeps, beside a column): as doubles
    const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
    return sqlite3_result_int(ctx, a < b ? -1 : a > b ? 1 : 0);
  }
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  if (int order; DigitsOrder(ctx, argv[0], argv[1], order)) sqlite3_result_int(ctx, order);
}

// tsql_abs_digits(x): the absolute value of a decimal's digits, still its digits; of a number, the number's.
void FnAbsDigits(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (type == SQLITE_INTEGER) {
    const sqlite3_int64 i = sqlite3_value_int64(argv[0]);
    if (i == std::numeric_limits<sqlite3_int64>::min()) return sqlite3_result_double(ctx, -static_cast<double>(i));
    return sqlite3_result_int64(ctx, i < 0 ? -i : i);
  }
  if (type == SQLITE_FLOAT) return sqlite3_result_double(ctx, std::fabs(sqlite3_value_double(argv[0])));
  const std::string digits = ValueText(argv[0]);
  const size_t from = !digits.empty() && digits[0] == '-' ? 1 : 0;
  Text(ctx, digits.substr(from));
}

// tsql_whole_digits(x, up, text): floor (ceiling where `up` is 1) of a decimal's digits, on the
// digits: a whole number a double keeps is the number, else its double; where `text` is 1, the
// whole number's digits (a number as the float function gives it).
void FnWholeDigits(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  const bool up = sqlite3_value_int(argv[1]) != 0;
  if (type == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  if (type == SQLITE_FLOAT) {
    const double x = sqlite3_value_double(argv[0]);
    return sqlite3_result_double(ctx, up ? std::ceil(x) : std::floor(x));
  }
  com::Variant v;
  if (!DigitsValue(ctx, argv[0], v)) return;
  if (v.Type() != com::VarType::Decimal) {
    const double x = v.NumRaw();
    return sqlite3_result_double(ctx, up ? std::ceil(x) : std::floor(x));
  }
  const std::string& digits = v.StrRef();
  const bool negative = !digits.empty() && digits[0] == '-';
  const size_t from = negative ? 1 : 0, point = digits.find('.');
  std::string whole = digits.substr(from, point == std::string::npos ? std::string::npos : point - from);
  if (whole.empty()) whole = "0";
  // a fraction moves the whole number away from zero where it rounds that way (a negative floor)
  const bool fraction = point != std::string::npos && digits.find_first_not_of('0', point + 1) != std::string::npos;
  if (fraction && up != negative) {
    size_t i = whole.size();
    while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
    if (i == 0) whole.insert(whole.begin(), '1');
    else ++whole[i - 1];
  }
  const std::string result = (negative && whole != "0" ? "-" : "") + whole;
  if (sqlite3_value_int(argv[2]) != 0) return Text(ctx, result);
  const com::Variant r = com::Variant::FromDigits(result);
  if (r.Type() != com::VarType::Decimal) {
    const double d = r.NumRaw();
    if (std::fabs(d) < 9.0e15) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    return sqlite3_result_double(ctx, d);
  }
  sqlite3_result_double(ctx, std::strtod(result.c_str(), nullptr));
}

// tsql_digits_key(x): a number as the text of its digits, which ORDER BY compares by the collation
// kDigitsCollation: the digits of a result of more places than a double keeps, beside numbers,
// ordered as the numbers they are (SQLite sorts a blob after every number, and two blobs by bytes).
void FnDigitsKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_FLOAT: {
      char buf[400];
      const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_double(argv[0]), std::chars_format::fixed);
      return Text(ctx, std::string(buf, r.ptr));
    }
    default: return Text(ctx, ValueText(argv[0]));
  }
}

// kDigitsCollation: two texts of digits as the numbers they are.
int CompareDigitsTexts(void*, int na, const void* a, int nb, const void* b) {
  const std::string_view x(static_cast<const char*>(a), static_cast<size_t>(na));
  const std::string_view y(static_cast<const char*>(b), static_cast<size_t>(nb));
  try {
    return static_cast<int>(com::Compare(com::Variant::FromDigits(x), com::Variant::FromDigits(y)).NumRaw());
  } catch (const com::Error&) {
    const int c = x.compare(y);  // not a number's digits: as its characters
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
}

// char(n) and nchar(n): the character of code point n (U+FFFD past Unicode's range, as SQLite's
// own char gives). A surrogate alone is no character UTF-8 can hold: the store refuses its bytes as
// it refuses any text that is not UTF-8, with the same message, and nothing is written.
void FnChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const long long code = sqlite3_value_int64(argv[0]);
  if (code >= 0xD800 && code <= 0xDFFF) {
    const char bytes[] = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (code & 0x3F))};
    try {
      db::RequireText(std::string_view(bytes, sizeof bytes), "");
    } catch (const com::Error& e) {
      return Error(ctx, e.Description());
    }
  }
  std::string out;
  com::utf8::Append(out, code < 0 || code > 0x10FFFF ? char32_t{0xFFFD} : static_cast<char32_t>(code));
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// ---- conversions
// A float as SQL Server writes it in a style: 0 (and the styles that are not a float's) six
// significant digits, an exponent where the number needs one ("1.23457e+006", "1e-005"); 1 eight
// digits and 2 sixteen, always with an exponent. The exponent has three digits at least.
std::string FloatText(double d, int style) {
  char buf[64];
  if (style == 1 || style == 2) {
    std::snprintf(buf, sizeof buf, "%.*e", style == 1 ? 7 : 15, d);
  } else {
    std::snprintf(buf, sizeof buf, "%.6g", d);
  }
  std::string s = buf;
  const size_t e = s.find('e');
  if (e == std::string::npos || e + 2 >= s.size()) return s;
  std::string digits = s.substr(e + 2);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return s.substr(0, e + 2) + digits;
}

// The text of number `v` as SQL Server writes its type (typing.h's TextCode `places`): a money
// (kTextMoney) with two places and a decimal (1 + its scale) with all of its own by default, a
// float (kTextFloat) in its style. `plain` is its text as SQLite writes it, for the other types.
std::string NumberText(double d, std::string plain, long long places, bool hasStyle, int style) {
  if (places == kTextFloat) return FloatText(d, hasStyle ? style : 0);
  std::string s = std::move(plain);
  if (places == kTextMoney || (places > 0 && places <= 39)) {
    // a money's styles: 0 two places, 1 two places with a comma between thousands, 2 and 126 four places
    const bool money = places == kTextMoney;
    const int scale = money ? (hasStyle && (style == 2 || style == 126) ? 4 : 2) : static_cast<int>(places - 1);
    com::Scaled units = 0;
    if (ShortestScaled(d, scale, units)) {
      s = com::ScaledText(units, scale, scale);
      if (money && hasStyle && style == 1) {
        const size_t first = s[0] == '-' ? 1 : 0;
        for (size_t at = s.find('.'); at != std::string::npos && at > first + 3;) s.insert(at -= 3, 1, ',');
      }
    }
  }
  return s;
}
std::string NumberText(sqlite3_value* v, long long places, bool hasStyle, int style) {
  return NumberText(sqlite3_value_double(v), ValueText(v), places, hasStyle, style);
}

// A datetime as SQL Server writes it in `style`, the text of its type's TextCode `code` (a date's
// no time); "" for a style that is not a datetime's. Style 0 (and 100), also a datetime's text
// without a style: "Jan  1 2026 12:00AM", the day and the hour filled with a blank to two places.
std::string MomentText(const DateTime& dt, int style, long long code) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[40];
  switch (style) {
    case 0: case 100:
      if (code == kTextDate) {
        std::snprintf(buf, sizeof buf, "%s %2d %04d", kMonths[dt.m - 1], dt.d, dt.y);
      } else {
        std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", kMonths[dt.m - 1], dt.d, dt.y,
                      dt.hh % 12 == 0 ? 12 : dt.hh % 12, dt.mi, dt.hh < 12 ? "AM" : "PM");
      }
      break;
    case 120: case 20: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", dt.y, dt.m, dt.d, dt.hh, dt.mi, dt.ss); break;
    case 121: case 21: case 25: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", dt.y, dt.m, dt.d, dt.hh, dt.mi, dt.ss, dt.ms); break;
    case 23: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", dt.y, dt.m, dt.d); break;
    case 112: std::snprintf(buf, sizeof buf, "%04d%02d%02d", dt.y, dt.m, dt.d); break;
    case 111: std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", dt.y, dt.m, dt.d); break;
    case 102: std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", dt.y, dt.m, dt.d); break;
    case 101: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dt.m, dt.d, dt.y); break;
    case 103: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dt.d, dt.m, dt.y); break;
    case 108: case 8: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", dt.hh, dt.mi, dt.ss); break;
    default: return "";
  }
  return buf;
}

// A value as text where no style is given (concat, len, a conversion without one): a number as
// NumberText writes its type, a datetime in style 0 and a date as yyyy-mm-dd (`code` its
// TextCode), the others as they are.
std::string TypedText(sqlite3_value* v, long long code) {
  if (IsNum(v)) return NumberText(v, code, false, 0);
  DateTime dt;
  if ((code == kTextDateTime || code == kTextDate) && ParseDate(ValueText(v), dt)) {
    return MomentText(dt, code == kTextDate ? 23 : 0, code);
  }
  return ValueText(v);
}

// The optional fourth argument is the number's TextCode (see NumberText), the fifth the target's
// type name: an int too long for a char or varchar is "*", as SQL Server writes it; a decimal,
// money or float, or any number for an nchar or nvarchar, fails. A sixth argument other than 0
// says that a text is a number's digits already (tsql_exact_text's), kept to its length as a number.
void FnToText(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  long long len = sqlite3_value_int64(argv[1]);
  bool hasStyle = sqlite3_value_type(argv[2]) != SQLITE_NULL;
  int style = hasStyle ? sqlite3_value_int(argv[2]) : 0;
  const long long places = argc > 3 ? sqlite3_value_int64(argv[3]) : 0;
  // a result's digits (tsql_exact_text's), and a decimal column's (a blob, see HoldsDigits)
  const bool digits = (argc > 5 && sqlite3_value_int(argv[5]) != 0 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) ||
                      sqlite3_value_type(argv[0]) == SQLITE_BLOB;
  std::string s;
  if (IsNum(argv[0]) || digits) {
    if (!digits) {
      s = NumberText(argv[0], places, hasStyle, style);
    } else {
      // a decimal's digits stand as they are; another type's (money's two places) are written from them
      s = ValueText(argv[0]);
      com::Scaled units = 0;
      if (!(places > 0 && places <= 39)) {
        s = NumberText(std::strtod(s.c_str(), nullptr), s, places, hasStyle, style);
      } else if (com::ParseScaled(s, static_cast<int>(places - 1), units)) {
        s = com::ScaledText(units, static_cast<int>(places - 1), static_cast<int>(places - 1));  // a variable's digits to its scale
      }
    }
    if (len > 0 && static_cast<long long>(CharCount(s)) > len) {
      const std::string target = argc > 4 ? ValueText(argv[4]) : "nvarchar";
      const bool narrow = target == "varchar" || target == "char";
      if (narrow && places == 0 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return Text(ctx, "*");
      return Refuse(ctx, std::string("Arithmetic overflow error converting ") +
                             (places > 0 && places <= 39 ? "numeric" : "expression") + " to data type " + target + ".");
    }
  } else {
    s = ValueText(argv[0]);
    DateTime dt;
    if (hasStyle && ParseDate(s, dt)) {
      s = MomentText(dt, style, places);
      if (s.empty()) return Refuse(ctx, std::to_string(style) + " is not a valid style number when converting from datetime to a character string.");
    } else if (!hasStyle) {
      s = TypedText(argv[0], places);
    }
    if (len > 0) s = Chars(s, 0, len);  // text to a shorter text is cut silently, as on SQL Server
  }
  sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The whole number of a decimal's digits: cut toward zero, or rounded half away from zero (a
// money's). False where the text is no such digits.
bool DigitsInteger(const std::string& digits, bool round, com::Scaled& units) {
  if (round) return com::ParseScaled(digits, 0, units);
  std::string_view whole = std::string_view(digits).substr(0, digits.find('.'));
  if (!whole.empty() && (whole[0] == '-' || whole[0] == '+')) whole.remove_prefix(1);
  if (whole.empty()) return units = 0, digits.find('.') != std::string::npos;  // ".5" is 0
  if (!com::ParseScaled(whole, 0, units)) return false;
  if (digits[0] == '-') units = -units;
  return true;
}

// cast(x as int) and the other integers: a number cut toward zero, but a money rounded half away
// from zero (the third argument names the exact type the value has, see typing.h's 'M').
void FnToInt(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string type = ValueText(argv[1]);
  double d;
  const int kind = sqlite3_value_type(argv[0]);
  com::Scaled units = 0;
  if (argc > 3 && sqlite3_value_int(argv[3]) != 0 && (kind == SQLITE_TEXT || kind == SQLITE_BLOB) &&
      DigitsInteger(ValueText(argv[0]), argc > 2 && ValueText(argv[2]) == "money", units)) {
    // a decimal's digits (a fourth argument other than 0 says so): cut on them, a money's rounded
    d = static_cast<double>(units);
  } else if (IsNum(argv[0])) {
    const bool money = argc > 2 && ValueText(argv[2]) == "money";
    d = money ? std::round(sqlite3_value_double(argv[0])) : std::trunc(sqlite3_value_double(argv[0]));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) d = static_cast<double>(sqlite3_value_int64(argv[0]));
  } else {
    std::string t = ValueText(argv[0]);
    bool integral;
    if (RTrimBlanks(t).empty()) {
      d = 0;
    } else if (!ParseNumber(t, d, integral) || !integral) {
      return Refuse(ctx, "Conversion failed when converting the nvarchar value '" + t + "' to data type " + type + ".");
    }
  }
  double lo = type == "smallint" ? -32768 : type == "tinyint" ? 0 : type == "bigint" ? -9.2e18 : -2147483648.0;
  double hi = type == "smallint" ? 32767 : type == "tinyint" ? 255 : type == "bigint" ? 9.2e18 : 2147483647.0;
  if (d < lo || d > hi) return Refuse(ctx, "Arithmetic overflow error converting expression to data type " + type + ".");
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
}

// cast(x as decimal(p, s)): rounded half away from zero to s places, the overflow error past p
// digits. A text of digits (a quotient's, a wide variable's) is rounded on its digits; a fourth
// argument other than 0 asks for the result's digits as a text (every place of s, past what a double
// keeps), else the result is a number.
void FnToDecimal(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  int p = sqlite3_value_int(argv[1]), s = sqlite3_value_int(argv[2]);
  const bool digits = argc > 3 && sqlite3_value_int(argv[3]) != 0;
  if ((digits || type == SQLITE_TEXT || type == SQLITE_BLOB) && p >= 1 && p <= com::kLargestScale && s >= 0 && s <= p) {
    com::Scaled units = 0;
    const bool read = type == SQLITE_TEXT || type == SQLITE_BLOB ? com::ParseScaled(ValueText(argv[0]), s, units)
                                                                 : ShortestScaled(sqlite3_value_double(argv[0]), s, units);
    if (read) {
      if ((units < 0 ? -units : units) >= com::ScalePower(p)) {
        return Refuse(ctx, "Arithmetic overflow error converting numeric to data type numeric.");
      }
      if (digits) return Text(ctx, com::ScaledText(units, s, s));
      if (s == 0 && units > -(com::Scaled{1} << 53) && units < (com::Scaled{1} << 53)) {
        return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(units));
      }
      return sqlite3_result_double(ctx, com::ScaledValue(units, s));
    }
  }
  double d;
  if (IsNum(argv[0])) {
    d = sqlite3_value_double(argv[0]);
  } else {
    bool integral;
    if (!ParseNumber(ValueText(argv[0]), d, integral)) {
      return Refuse(ctx, "Error converting data type nvarchar to numeric.");
    }
  }
  d = RoundDecimal(d, s, false);
  if (std::fabs(d) >= std::pow(10.0, p - s)) {
    return Refuse(ctx, "Arithmetic overflow error converting numeric to data type numeric.");
  }
  if (s == 0) return ResultNumber(ctx, d);
  sqlite3_result_double(ctx, d);
}

void FnToFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  double d;
  bool integral;
  if (IsNum(argv[0])) {
    d = sqlite3_value_double(argv[0]);
  } else {
    std::string t = ValueText(argv[0]);
    if (RTrimBlanks(t).empty()) {
      d = 0;
    } else if (!ParseNumber(t, d, integral)) {
      return Refuse(ctx, "Error converting data type nvarchar to float.");
    }
  }
  sqlite3_result_double(ctx, d);
}

void FnToBit(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (IsNum(argv[0])) return sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0);
  std::string t = RTrimBlanks(ValueText(argv[0]));
  if (FindCi(t, "true", 0) == 0 && t.size() == 4) return sqlite3_result_int(ctx, 1);
  if (FindCi(t, "false", 0) == 0 && t.size() == 5) return sqlite3_result_int(ctx, 0);
  double d;
  bool integral;
  if (!ParseNumber(t, d, integral)) {
    return Refuse(ctx, "Conversion failed when converting the nvarchar value '" + t + "' to data type bit.");
  }
  sqlite3_result_int(ctx, d != 0);
}

void FnToDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  DateTime dt;
  if (IsNum(argv[0])) {
    dt = FromDays(sqlite3_value_double(argv[0]));
  } else {
    std::string t = ValueText(argv[0]);
    if (t.find_first_not_of(' ') == std::string::npos) {
      t = "1900-01-01";  // an empty text is SQL Server's day zero
    } else if (t.size() == 8 && t.find_first_not_of("0123456789") == std::string::npos) {
      t = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);  // ISO yyyymmdd
    }
    if (!ParseDate(t, dt)) return Refuse(ctx, "Conversion failed when converting date and/or time from character string.");
  }
  std::string s = DateText(dt);
  sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
}

// tsql_days(datetime, whole): a datetime's days since 1900-01-01, its time of day the fraction;
// `whole` rounds to the nearer day, as a datetime converted to an integer is.
void FnDays(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  DateTime dt;
  if (!DateArg(ctx, argv[0], dt)) return;
  const double days = DaysOf(dt);
  if (sqlite3_value_int(argv[1]) != 0) return sqlite3_result_int64(ctx, std::llround(days));
  ResultNumber(ctx, days);
}

// A datetime (code kDateTimeCode) or smalldatetime (kSmallDateTimeCode) as its type keeps it: to
// 1/300 second, or to the minute (29.998 seconds down, 29.999 up).
void DateResult(sqlite3_context* ctx, long long code, long long ms) {
  if (code == kSmallDateTimeCode) ms = FloorDiv(ms + 30001, 60000) * 60000;
  const DateTime dt = FromMillis(ms);
  if (dt.y < (code == kSmallDateTimeCode ? 1900 : 1753) || dt.y > (code == kSmallDateTimeCode ? 2079 : 9999)) {
    return Error(ctx, std::string("Arithmetic overflow error converting expression to data type ") +
                          (code == kSmallDateTimeCode ? "smalldatetime" : "datetime") + ".");
  }
  Text(ctx, DateText(dt));
}

// The operands of a datetime's "+" or "-" as milliseconds since 1900-01-01: a datetime (a text)
// its own, a number its days. False with the error where one is neither.
bool MomentMillis(sqlite3_context* ctx, sqlite3_value* v, long long& ms) {
  if (IsNum(v)) {
    ms = std::llround(sqlite3_value_double(v) * static_cast<double>(kMillisPerDay));
    return true;
  }
  DateTime dt;
  if (!DateArg(ctx, v, dt)) return false;
  ms = Millis(dt) - kDay1900 * kMillisPerDay;
  return true;
}

// tsql_add_date(code, a, b, …): "+" whose type is a datetime (smalldatetime): a number adds days,
// a datetime its days since 1900-01-01, left to right; the result kept as its type keeps it.
void FnAddDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  long long total = 0;
  for (int i = 1; i < argc; ++i) {
    long long ms;
    if (!MomentMillis(ctx, argv[i], ms)) return;
    total += ms;
  }
  DateResult(ctx, sqlite3_value_int64(argv[0]), total + kDay1900 * kMillisPerDay);
}

// tsql_sub_date(code, a, b): "-" whose type is a datetime (smalldatetime).
void FnSubDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  long long a, b;
  if (!MomentMillis(ctx, argv[1], a) || !MomentMillis(ctx, argv[2], b)) return;
  DateResult(ctx, sqlite3_value_int64(argv[0]), a - b + kDay1900 * kMillisPerDay);
}

// A CHECK of text columns: a value longer than the column fails as SQL Server fails the insert.
void FnFits(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 1);
  long long n = sqlite3_value_int64(argv[1]);
  // Every row written into a text column passes here: a text is measured where it lies, and one
  // no longer in bytes than the limit fits without counting its characters.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view t(p ? p : "", p ? static_cast<size_t>(sqlite3_value_bytes(argv[0])) : 0);
    if (static_cast<long long>(t.size()) > n) {
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      if (com::utf8::Count(t) > n) return Error(ctx, "String or binary data would be truncated.");
    }
    return sqlite3_result_int(ctx, 1);
  }
  std::string t = RTrimBlanks(ValueText(argv[0]));
  if (static_cast<long long>(CharCount(t)) > n) return Error(ctx, "String or binary data would be truncated.");
  sqlite3_result_int(ctx, 1);
}

// ---- text functions

// The characters but the trailing blanks; a number's in the text its type (the optional second
// argument, typing.h's TextCode) gives it: len of money 1 is 4 ("1.00").
void FnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // A text is measured where it lies: a check of every text column of every row calls this. A
  // datetime is measured in its text of style 0.
  const long long code = argc > 1 ? sqlite3_value_int64(argv[1]) : 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && code != kTextDateTime && code != kTextDate) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view t(p ? p : "", p ? static_cast<size_t>(sqlite3_value_bytes(argv[0])) : 0);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(CharCount(t)));
  }
  const std::string s = TypedText(argv[0], code);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(CharCount(RTrimBlanks(s))));
}
// The bytes of a value as its type (the optional second argument, typing.h's LengthCode) holds it;
// without a type, a number's as an int or a float and a text's as an nvarchar.
void FnDataLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const long long code = argc > 1 ? sqlite3_value_int64(argv[1]) : 0;
  if (code >= 10 && code % 10 == 0) return sqlite3_result_int64(ctx, code / 10);
  if (code == 0 && IsNum(argv[0])) return sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? 4 : 8);
  // of the UTF-8: a character of one byte is one byte of the code page and one UTF-16 unit; one of
  // two or three bytes two bytes of the code page (GBK's double bytes) and one unit; one of four a
  // pair of units
  const std::string s = ValueText(argv[0]);
  long long bytes = 0;
  for (unsigned char c : s) {
    if (c < 0x80) bytes += code == 1 ? 1 : 2;
    else if (c >= 0xF0) bytes += 4;
    else if (c >= 0xC0) bytes += 2;
  }
  sqlite3_result_int64(ctx, bytes);
}
void FnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  long long n = sqlite3_value_int64(argv[1]);
  if (n < 0) return Error(ctx, "Invalid length parameter passed to the left function.");
  Text(ctx, Chars(ValueText(argv[0]), 0, n));
}
void FnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  long long n = sqlite3_value_int64(argv[1]);
  if (n < 0) return Error(ctx, "Invalid length parameter passed to the right function.");
  std::string s = ValueText(argv[0]);
  long long c = static_cast<long long>(CharCount(s));
  Text(ctx, Chars(s, std::max(0LL, c - n), n));
}
void FnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  long long start = sqlite3_value_int64(argv[1]), len = sqlite3_value_int64(argv[2]);
  if (len < 0) return Error(ctx, "Invalid length parameter passed to the substring function.");
  Text(ctx, Chars(ValueText(argv[0]), start - 1, len));
}
void FnLTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string s = ValueText(argv[0]);
  size_t b = s.find_first_not_of(' ');
  Text(ctx, b == std::string::npos ? "" : s.substr(b));
}
void FnRTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  Text(ctx, RTrimBlanks(ValueText(argv[0])));
}
void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string s = ValueText(argv[0]), from = ValueText(argv[1]), to = ValueText(argv[2]);
  if (from.empty()) return Text(ctx, s);
  std::string out;
  size_t i = 0;
  for (;;) {
    size_t f = FindCi(s, from, i);
    if (f == std::string::npos) break;
    out += s.substr(i, f - i) + to;
    i = f + from.size();
  }
  Text(ctx, out + s.substr(i));
}
void FnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string needle = ValueText(argv[0]), hay = ValueText(argv[1]);
  long long start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
  if (start < 1) start = 1;
  std::vector<size_t> st = CharStarts(hay);
  if (needle.empty() || start > static_cast<long long>(st.size())) return sqlite3_result_int(ctx, 0);
  size_t f = FindCi(hay, needle, st[start - 1]);
  if (f == std::string::npos) return sqlite3_result_int(ctx, 0);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::lower_bound(st.begin(), st.end(), f) - st.begin() + 1));
}
void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  double x;
  bool ix;
  if (!NumberOf(ctx, argv[0], x, ix)) return;
  int len = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
  int dec = argc > 2 ? std::min(16, std::max(0, sqlite3_value_int(argv[2]))) : 0;
  if (len <= 0) return sqlite3_result_null(ctx);
  x = RoundDecimal(x, dec, false);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*f", dec, x);
  std::string s = buf;
  if (static_cast<int>(s.size()) > len) {
    // fewer decimals when that fits, else stars
    size_t point = s.find('.');
    if (point != std::string::npos && static_cast<int>(point) <= len) {
      int keep = len - static_cast<int>(point) - 1;
      std::snprintf(buf, sizeof buf, "%.*f", std::max(0, keep), RoundDecimal(x, std::max(0, keep), false));
      s = buf;
    }
    if (static_cast<int>(s.size()) > len) s = std::string(len, '*');
  }
  Text(ctx, std::string(len - s.size(), ' ') + s);
}
void FnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  long long n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_null(ctx);
  std::string s = ValueText(argv[0]), out;
  if (s.size() * static_cast<size_t>(n) > 8000 * 4) n = static_cast<long long>(8000 * 4 / std::max<size_t>(1, s.size()));
  for (long long i = 0; i < n; ++i) out += s;
  Text(ctx, out);
}
void FnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  long long n = sqlite3_value_int64(argv[0]);
  if (n < 0) return sqlite3_result_null(ctx);
  Text(ctx, std::string(static_cast<size_t>(std::min(n, 8000LL)), ' '));
}
// A char(n) or nchar(n) value joined to another text: with the blanks that fill it to n characters.
void FnPad(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  std::string s = ValueText(argv[0]);
  const long long n = std::min(sqlite3_value_int64(argv[1]), 8000LL), count = static_cast<long long>(CharCount(s));
  if (count >= n) return sqlite3_result_value(ctx, argv[0]);
  s.append(static_cast<size_t>(n - count), ' ');
  Text(ctx, s);
}
void FnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string s = ValueText(argv[0]), out;
  std::vector<size_t> st = CharStarts(s);
  for (size_t i = st.size(); i-- > 0;) out += s.substr(st[i], (i + 1 < st.size() ? st[i + 1] : s.size()) - st[i]);
  Text(ctx, out);
}
void FnStuff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string s = ValueText(argv[0]);
  long long start = sqlite3_value_int64(argv[1]), len = sqlite3_value_int64(argv[2]);
  long long n = static_cast<long long>(CharCount(s));
  if (start < 1 || start > n || len < 0) return sqlite3_result_null(ctx);
  Text(ctx, Chars(s, 0, start - 1) + ValueText(argv[3]) + Chars(s, start - 1 + len, n));
}
void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
  if (IsNum(argv[0])) return sqlite3_result_int(ctx, 1);
  double d;
  bool integral;
  const std::string t = ValueText(argv[0]);
  sqlite3_result_int(ctx, ParseNumber(t, d, integral) || ParseMoneyText(t, d) ? 1 : 0);
}
void FnIsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || IsNum(argv[0])) return sqlite3_result_int(ctx, 0);
  DateTime dt;
  sqlite3_result_int(ctx, ParseDate(ValueText(argv[0]), dt) ? 1 : 0);
}
void FnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  unsigned char b[16];
  for (int i = 0; i < 16; i += 8) {
    unsigned long long r = gen();
    std::memcpy(b + i, &r, 8);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  Text(ctx, buf);
}

// LIKE as SQL Server matches: % _ [set] [^set] [a-z], letters without regard to case.
bool LikeMatch(const std::vector<std::string>& s, size_t si, const std::vector<std::string>& p, size_t pi,
               const std::string& esc, int depth) {
  if (depth > 10000) return false;
  while (pi < p.size()) {
    const std::string& pc = p[pi];
    if (!esc.empty() && pc == esc && pi + 1 < p.size()) {
      if (si >= s.size() || Fold(s[si][0]) != Fold(p[pi + 1][0]) || s[si].size() != p[pi + 1].size() ||
          (s[si].size() > 1 && s[si] != p[pi + 1])) {
        return false;
      }
      ++si, pi += 2;
      continue;
    }
    if (pc == "%") {
      while (pi < p.size() && p[pi] == "%") ++pi;
      if (pi == p.size()) return true;
      for (size_t k = si; k <= s.size(); ++k) {
        if (LikeMatch(s, k, p, pi, esc, depth + 1)) return true;
      }
      return false;
    }
    if (si >= s.size()) return false;
    if (pc == "_") {
      ++si, ++pi;
      continue;
    }
    if (pc == "[") {
      size_t close = pi + 1;
      while (close < p.size() && p[close] != "]") ++close;
      if (close < p.size()) {
        size_t k = pi + 1;
        bool negate = false;
        if (k < close && p[k] == "^") negate = true, ++k;
        bool hit = false;
        const std::string& c = s[si];
        for (; k < close; ++k) {
          if (k + 2 < close && p[k + 1] == "-") {
            if (c.size() == 1 && p[k].size() == 1 && p[k + 2].size() == 1) {
              char lc = Fold(c[0]);
              if (lc >= Fold(p[k][0]) && lc <= Fold(p[k + 2][0])) hit = true;
            }
            k += 2;
          } else if (c == p[k] || (c.size() == 1 && p[k].size() == 1 && Fold(c[0]) == Fold(p[k][0]))) {
            hit = true;
          }
        }
        if (hit == negate) return false;
        ++si;
        pi = close + 1;
        continue;
      }
    }
    const std::string& c = s[si];
    if (c != pc && !(c.size() == 1 && pc.size() == 1 && Fold(c[0]) == Fold(pc[0]))) return false;
    ++si, ++pi;
  }
  return si == s.size();
}
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::vector<size_t> st = CharStarts(s);
  for (size_t i = 0; i < st.size(); ++i) out.push_back(s.substr(st[i], (i + 1 < st.size() ? st[i + 1] : s.size()) - st[i]));
  return out;
}
void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string pattern = ValueText(argv[0]), value = ValueText(argv[1]);
  std::string esc = argc > 2 ? ValueText(argv[2]) : "";
  // the text as it is, else without one trailing blank more at a time: its trailing blanks do not
  // count, and a pattern that asks for some still finds them
  std::vector<std::string> chars = Split(value), pat = Split(pattern);
  for (;;) {
    if (LikeMatch(chars, 0, pat, 0, esc, 0)) return sqlite3_result_int(ctx, 1);
    if (chars.empty() || chars.back() != " ") return sqlite3_result_int(ctx, 0);
    chars.pop_back();
  }
}
void FnPatIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::vector<std::string> p = Split(ValueText(argv[0])), s = Split(ValueText(argv[1]));
  // pattern is "%x%": find the first position where "x%" matches
  std::vector<std::string> rest = p;
  if (!rest.empty() && rest[0] == "%") rest.erase(rest.begin());
  for (size_t i = 0; i <= s.size(); ++i) {
    if (LikeMatch(s, i, rest, 0, "", 0)) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i + 1));
  }
  sqlite3_result_int(ctx, 0);
}

// concat(a, b, …): each argument as text (a number as its type writes it, given by the argument
// after it: typing.h's TextCode, 0 for none), Null as the empty text.
void FnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  for (int i = 0; i + 1 < argc; i += 2) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    out += TypedText(argv[i], sqlite3_value_int64(argv[i + 1]));
  }
  Text(ctx, out);
}
// eomonth(date[, months]): the last day of the month, months later.
void FnEoMonth(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  DateTime dt;
  if (!DateArg(ctx, argv[0], dt)) return;
  long long months = dt.y * 12LL + (dt.m - 1) + (argc > 1 ? sqlite3_value_int64(argv[1]) : 0);
  if (months < 1 * 12LL || months > 9999 * 12LL + 11) {
    return Error(ctx, "Adding a value to a 'date' column caused an overflow.");
  }
  DateTime end;
  end.y = static_cast<int>(months / 12);
  end.m = static_cast<int>(months % 12) + 1;
  end.d = DaysInMonth(end.y, end.m);
  Text(ctx, DateText(end));
}
// datefromparts(year, month, day): the date, or SQL Server's error for a day no calendar has.
void FnDateFromParts(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const long long y = sqlite3_value_int64(argv[0]), m = sqlite3_value_int64(argv[1]), d = sqlite3_value_int64(argv[2]);
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(static_cast<int>(y), static_cast<int>(m))) {
    return Error(ctx, "Cannot construct data type date, some of the arguments have values which are not valid.");
  }
  DateTime dt;
  dt.y = static_cast<int>(y), dt.m = static_cast<int>(m), dt.d = static_cast<int>(d);
  Text(ctx, DateText(dt));
}

// ---- variables a select assigns row by row (select @v = @v + x from t)
thread_local LiveVariables* gLive = nullptr;

com::Variant VariantOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return com::Variant(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return com::Variant(sqlite3_value_double(v));
    case SQLITE_NULL: return com::Variant::Null();
    default: return com::Variant(ValueText(v));
  }
}
void Result(sqlite3_context* ctx, const com::Variant& v) {
  switch (v.Type()) {
    case com::VarType::Null:
    case com::VarType::Empty: return sqlite3_result_null(ctx);
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Boolean: return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v.NumRaw()));
    case com::VarType::Double:
    case com::VarType::Currency: return sqlite3_result_double(ctx, v.NumRaw());
    default: return Text(ctx, v.ToString());
  }
}
void FnGetVar(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (!gLive) return Error(ctx, "tsql_getvar outside an assignment");
  Result(ctx, gLive->Get(ValueText(argv[0])));
}
// Stores the value as the variable's type holds it and gives that back.
void FnSetVar(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (!gLive) return Error(ctx, "tsql_setvar outside an assignment");
  try {
    Result(ctx, gLive->Set(ValueText(argv[0]), VariantOf(argv[1])));
  } catch (const com::Error& e) {
    Error(ctx, e.Description());
  }
}

// ---- catalogue
// Object ids: the row id in the catalogue, plus 1000000 in the temporary database.
void FnObjectId(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string full = ValueText(argv[0]);
  std::vector<std::string> parts;
  std::string cur;
  bool bracket = false;
  for (char c : full) {
    if (c == '[' && !bracket) bracket = true;
    else if (c == ']' && bracket) bracket = false;
    else if (c == '.' && !bracket) parts.push_back(cur), cur.clear();
    else cur += c;
  }
  parts.push_back(cur);
  std::string name = parts.back();
  std::string dbName = parts.size() >= 3 ? parts[parts.size() - 3] : "";
  for (auto& ch : dbName) ch = Fold(ch);
  bool inTempdb = dbName == "tempdb";
  bool hash = !name.empty() && name[0] == '#';
  if (!inTempdb && hash) return sqlite3_result_null(ctx);  // only tempdb..#t finds it
  if (!dbName.empty() && !inTempdb) return sqlite3_result_null(ctx);
  bool temp = inTempdb && hash;
  // tempdb..name without # is a shared table of the tempdb file: attached as "tempdb", or the
  // connection's own database when it was opened on tempdb.
  bool shared = inTempdb && !hash;
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const char* schema = temp ? "temp" : "main";
  if (shared) {
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM tempdb.sqlite_master", -1, &probe, nullptr) == SQLITE_OK) {
      schema = "tempdb";
    }
    sqlite3_finalize(probe);
  }
  std::string sql = std::string("SELECT rowid FROM ") + schema +
                    ".sqlite_master WHERE name = ?1 COLLATE NOCASE AND type IN ('table','view','index','trigger')";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return Error(ctx, sqlite3_errmsg(db));
  }
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) {
    sqlite3_result_int64(ctx, sqlite3_column_int64(st, 0) + (temp ? 1000000 : shared ? 2000000 : 0));
  } else {
    sqlite3_result_null(ctx);
  }
  sqlite3_finalize(st);
}

void FnObjectProperty(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  long long id = sqlite3_value_int64(argv[0]);
  std::string prop = ValueText(argv[1]);
  for (auto& ch : prop) ch = Fold(ch);
  bool temp = id >= 1000000;
  sqlite3* db = sqlite3_context_db_handle(ctx);
  std::string sql = std::string("SELECT type FROM ") + (temp ? "temp" : "main") + ".sqlite_master WHERE rowid = ?1";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return Error(ctx, sqlite3_errmsg(db));
  }
  sqlite3_bind_int64(st, 1, temp ? id - 1000000 : id);
  std::string type;
  if (sqlite3_step(st) == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (type.empty()) return sqlite3_result_null(ctx);
  if (prop == "isusertable" || prop == "istable") return sqlite3_result_int(ctx, type == "table");
  if (prop == "isview") return sqlite3_result_int(ctx, type == "view");
  if (prop == "isindex") return sqlite3_result_int(ctx, type == "index");
  if (prop == "isprocedure" || prop == "isscalarfunction") return sqlite3_result_int(ctx, 0);
  if (prop == "istrigger") return sqlite3_result_int(ctx, type == "trigger");
  sqlite3_result_null(ctx);
}

// The hash of a row's stored values an update or delete compares with the one read (types.h).
void FnRowHash(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  uint64_t hash = db::kRowHashSeed;
  for (int i = 0; i < argc; ++i) hash = db::HashStored(hash, argv[i]);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(hash & db::kRowHashBits));
}

// The row hash of an update's condition with its leading row id left out, so that a statement
// traced from a recordset runs on a bare connection too; a recordset's own connection replaces it
// with one that also tells the row's hash after the update.
void FnRowHashAfter(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  FnRowHash(ctx, argc > 0 ? argc - 1 : 0, argv + (argc > 0 ? 1 : 0));
}

}  // namespace

LiveVariables* SetLiveVariables(LiveVariables* live) {
  LiveVariables* before = gLive;
  gLive = live;
  return before;
}

void RegisterRuntime(sqlite3* db) {
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  static const Fn kFns[] = {
      {"tsql_add", -1, FnAdd, true},         {"tsql_pack", -1, FnPack, true},
      {"tsql_add_typed", -1, FnAddTyped, true},
      {"tsql_div", 2, FnDiv, true},          {"tsql_div", 3, FnDiv, true},
      {"tsql_store", 2, FnStore, true},
      {"tsql_mod", 2, FnMod, true},          {"tsql_cmp", 2, FnCmp, true},
      {"tsql_cmp", 3, FnCmp, true},          {"tsql_top_percent", 2, FnTopPercent, true},
      {"tsql_refuse", 1, FnRefuse, true},
      {"tsql_round", 2, FnRound, true},      {"tsql_round", 3, FnRound, true},
      {"tsql_round", 4, FnRound, true},      {"tsql_round", 5, FnRound, true},
      {"tsql_floor", 1, FnMath1<kFloor>, true},   {"tsql_ceiling", 1, FnMath1<kCeiling>, true},
      {"tsql_sign", 1, FnMath1<kSign>, true},     {"tsql_sqrt", 1, FnMath1<kSqrt>, true},
      {"tsql_exp", 1, FnMath1<kExp>, true},       {"tsql_log", 1, FnMath1<kLog>, true},
      {"tsql_log10", 1, FnMath1<kLog10>, true},
      {"tsql_power", 2, FnPower, true},      {"tsql_power", 3, FnPower, true},
      {"tsql_power", 4, FnPower, true},      {"tsql_to_text", 3, FnToText, true},
      {"tsql_to_text", 4, FnToText, true},    {"tsql_to_text", 5, FnToText, true},
      {"tsql_to_text", 6, FnToText, true},
      {"tsql_typed", 2, FnTyped, true},
      {"tsql_char", 1, FnChar, true},
      {"tsql_to_int", 2, FnToInt, true},     {"tsql_to_int", 3, FnToInt, true},
      {"tsql_to_int", 4, FnToInt, true},
      {"tsql_to_decimal", 3, FnToDecimal, true}, {"tsql_to_decimal", 4, FnToDecimal, true},
      {"tsql_to_float", 1, FnToFloat, true}, {"tsql_to_bit", 1, FnToBit, true},
      {"tsql_to_datetime", 2, FnToDateTime, true}, {"tsql_fits", 2, FnFits, true},
      {"tsql_days", 2, FnDays, true},        {"tsql_add_date", -1, FnAddDate, true},
      {"tsql_sub_date", 3, FnSubDate, true},
      {"tsql_len", 1, FnLen, true},          {"tsql_len", 2, FnLen, true},
      {"tsql_datalength", 1, FnDataLength, true}, {"tsql_datalength", 2, FnDataLength, true},
      {"tsql_left", 2, FnLeft, true},        {"tsql_right", 2, FnRight, true},
      {"tsql_substring", 3, FnSubstring, true}, {"tsql_ltrim", 1, FnLTrim, true},
      {"tsql_rtrim", 1, FnRTrim, true},      {"tsql_replace", 3, FnReplace, true},
      {"tsql_charindex", 2, FnCharIndex, true}, {"tsql_charindex", 3, FnCharIndex, true},
      {"tsql_patindex", 2, FnPatIndex, true}, {"tsql_str", 1, FnStr, true},
      {"tsql_str", 2, FnStr, true},          {"tsql_str", 3, FnStr, true},
      {"tsql_replicate", 2, FnReplicate, true}, {"tsql_space", 1, FnSpace, true},
      {"tsql_reverse", 1, FnReverse, true},  {"tsql_pad", 2, FnPad, true},  {"tsql_stuff", 4, FnStuff, true},
      {"tsql_isnumeric", 1, FnIsNumeric, true}, {"tsql_isdate", 1, FnIsDate, true},
      {"tsql_dateadd", 3, FnDateAdd, true},  {"tsql_datediff", 3, FnDateDiff, true},
      {"tsql_datepart", 2, FnDatePart, true}, {"tsql_datename", 2, FnDateName, true},
      {"tsql_year", 1, FnYmd<0>, true},      {"tsql_month", 1, FnYmd<1>, true},
      {"tsql_day", 1, FnYmd<2>, true},       {"tsql_getdate", 0, FnGetDate, false},
      {"tsql_getdate", 1, FnGetDate, false},
      {"tsql_newid", 0, FnNewId, false},     {"tsql_object_id", 1, FnObjectId, false},
      {"tsql_object_id", 2, FnObjectId, false}, {"tsql_objectproperty", 2, FnObjectProperty, false},
      {"like", 2, FnLike, true},             {"like", 3, FnLike, true},
      {"tsql_exact", 6, FnExact<false>, true}, {"tsql_exact_text", 6, FnExact<true>, true},
      {"tsql_exact_text", 7, FnExact<true>, true},
      {"tsql_decimal", 1, FnDecimal, true},
      {"tsql_cmp_digits", 2, FnCmpDigits, true}, {"tsql_abs_digits", 1, FnAbsDigits, true},
      {"tsql_whole_digits", 3, FnWholeDigits, true},
      {"tsql_digits_key", 1, FnDigitsKey, true},
      {"tsql_concat", -1, FnConcat, true},
      {"tsql_eomonth", 1, FnEoMonth, true},  {"tsql_eomonth", 2, FnEoMonth, true},
      {"tsql_datefromparts", 3, FnDateFromParts, true},
      {"tsql_getvar", 1, FnGetVar, false},   {"tsql_setvar", 2, FnSetVar, false},
  };
  for (const Fn& f : kFns) {
    int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr);
  }
  sqlite3_create_function(db, db::kRowHashFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnRowHash, nullptr,
                          nullptr);
  sqlite3_create_function(db, db::kRowHashAfterFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          FnRowHashAfter, nullptr, nullptr);
  sqlite3_create_function(db, "tsql_avg_int", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, AvgIntStep,
                          AvgIntFinal);
  sqlite3_create_function(db, "tsql_single", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, SingleStep,
                          SingleFinal);
  // the average of an int (smallint, tinyint) or a bigint, its sum kept to the type's range
  for (long long code : {kIntRange, kBigIntRange}) {
    sqlite3_create_function(db, ("tsql_avg_int_" + std::to_string(code)).c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                            const_cast<IntegerRange*>(RangeOfCode(code)), nullptr, AvgIntStep, AvgIntFinal);
  }
  sqlite3_create_collation(db, kDigitsCollation, SQLITE_UTF8, nullptr, CompareDigitsTexts);
  // try_cast and try_convert: the conversions with Null for a value they refuse
  static int kTry = 1;
  static const Fn kTries[] = {
      {"tsql_try_to_text", 5, FnToText, true},   {"tsql_try_to_text", 6, FnToText, true},
      {"tsql_try_to_int", 2, FnToInt, true},
      {"tsql_try_to_int", 3, FnToInt, true},     {"tsql_try_to_int", 4, FnToInt, true},
      {"tsql_try_to_decimal", 3, FnToDecimal, true},
      {"tsql_try_to_decimal", 4, FnToDecimal, true},
      {"tsql_try_store", 2, FnStore, true},      {"tsql_try_to_float", 1, FnToFloat, true},
      {"tsql_try_to_bit", 1, FnToBit, true},     {"tsql_try_to_datetime", 2, FnToDateTime, true},
  };
  for (const Fn& f : kTries) {
    sqlite3_create_function(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &kTry, f.fn, nullptr, nullptr);
  }
  // One exact sum for each scale a column can have, so that sum(distinct x) takes one argument.
  for (int scale = 0; scale <= com::kLargestScale; ++scale) {
    void* const data = reinterpret_cast<void*>(static_cast<intptr_t>(scale));
    const auto i = static_cast<size_t>(scale);
    sqlite3_create_function(db, (std::string(kExactSum) + std::to_string(scale)).c_str(), 1,
                            SQLITE_UTF8 | SQLITE_DETERMINISTIC, data, nullptr, kExactSumSteps[i], ExactSumFinal);
    sqlite3_create_function(db, (std::string(kRoundedSum) + std::to_string(scale)).c_str(), 1,
                            SQLITE_UTF8 | SQLITE_DETERMINISTIC, data, nullptr, kRoundedSumSteps[i], ExactSumFinal);
    sqlite3_create_function(db, (std::string(kDigitsSum) + std::to_string(scale)).c_str(), 1,
                            SQLITE_UTF8 | SQLITE_DETERMINISTIC, data, nullptr, kExactSumSteps[i], DigitsSumFinal);
    sqlite3_create_function(db, (std::string(kDigitsAvg) + std::to_string(scale)).c_str(), 1,
                            SQLITE_UTF8 | SQLITE_DETERMINISTIC, data, nullptr, kDigitsAvgSteps[i], DigitsAvgFinal);
  }
  sqlite3_create_function(db, "tsql_min", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, ExtremeStep<false>,
                          ExtremeFinal);
  sqlite3_create_function(db, "tsql_max", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, ExtremeStep<true>,
                          ExtremeFinal);
}

}  // namespace db::tsql
