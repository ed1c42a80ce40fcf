/*
 * Implements the runtime's built-in functions on Variant: conversions, text, number and date
 * formatting, random numbers and date arithmetic. Text functions count characters, so they turn
 * positions into byte offsets with Starts and then cut the UTF-8 string by bytes. Format sends
 * patterns of bare digit placeholders to FormatPlain, and others through named patterns to the
 * date formatter or the pattern's sections. Date arithmetic splits a serial into parts or goes
 * through a linear count of seconds, then rebuilds and range-checks a serial. Rnd and Randomize
 * share one locked generator state; Now and Date obey a settable fixed time.
 */
#include "platform/com/vb.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/com/convert.h"
#include "platform/com/error.h"
#include "platform/com/utf8.h"

namespace com {

using detail::DateParts;
using detail::PartsFromSerial;

// ---- UTF-8 characters ----

namespace {

using utf8::Starts;

// Starts gives one offset for each character plus the end offset, hence the minus one.
long CharCount(const std::string& s) { return static_cast<long>(Starts(s).size()) - 1; }

// Characters [from, from + count) (0-based, clamped).
std::string SubChars(const std::string& s, long from, long count) {
  // `from` must not be negative; the callers check this before they call.
  std::vector<size_t> st = Starts(s);
  long n = static_cast<long>(st.size()) - 1;
  if (from >= n || count <= 0) return "";
  // Compared against n - from rather than adding first, because Mid passes 0x7FFFFFFF for "to the
  // end" and from + count could overflow a 32-bit long.
  long to = count > n - from ? n : from + count;
  // For "aéb" the offsets are 0, 1, 3, 4, so from 1 with count 2 cuts bytes 1 to 4 and gives "éb".
  return s.substr(st[static_cast<size_t>(from)], st[static_cast<size_t>(to)] - st[static_cast<size_t>(from)]);
}

// Index (0-based) of the first character that starts at or after `byte`, found by a linear walk.
// In "aéb" byte 3 gives 2. Callers add 1 for the runtime's 1-based positions.
long CharIndexOfByte(const std::string& s, size_t byte) {
  std::vector<size_t> st = Starts(s);
  long i = 0;
  while (static_cast<size_t>(i) < st.size() && st[static_cast<size_t>(i)] < byte) ++i;
  return i;
}

std::string Encode(uint32_t cp) {
  std::string r;
  utf8::Append(r, cp);
  return r;
}

// Replace and Split search the folded copy but cut the unfolded text at the same offsets, so
// folding must keep the byte length unchanged.
std::string Fold(const std::string& s, CompareMode mode) {
  return mode == CompareMode::Text ? detail::UpperAscii(s) : s;
}

long Arg(const Variant& v) { return v.ToLong(); }

// For counts and lengths: the value is rounded to a Long first, and a negative one is error 5.
long NonNegative(const Variant& v) {
  long n = Arg(v);
  if (n < 0) Raise(5);
  return n;
}

}  // namespace

// ---- conversions ----

std::string CStr(const Variant& v) { return v.ToString(); }
int16_t CInt(const Variant& v) { return v.ToInteger(); }
int32_t CLng(const Variant& v) { return v.ToLong(); }
double CDbl(const Variant& v) { return v.ToDouble(); }
bool CBool(const Variant& v) { return v.ToBool(); }
Variant CDate(const Variant& v) { return Variant::FromDate(v.ToDate()); }
// The value passes through a double before it is rounded to 4 decimals, so a Decimal's extra
// digits do not take part.
Variant CCur(const Variant& v) { return Variant::Currency(v.ToDouble()); }

// A number or date is first turned into its text and then read by the same rules as a String.
double Val(const Variant& v) {
  if (v.IsNull()) Raise(94);
  return v.IsString() ? ValText(v.StrRef()) : ValText(v.ToString());
}

// Reads the number at the head of the text and ignores what follows: "1 2.5kg" is squeezed to
// "12.5kg" and the head "12.5" is parsed. Text after the head is no error; only a number too large
// raises, with error 6.
double ValText(std::string_view text) {
  // Blanks anywhere are skipped: a text with none is read where it stands.
  std::string squeezed;
  // `s` views either the caller's text or `squeezed`, which is why `squeezed` is declared outside
  // the block below: it must outlive the view.
  std::string_view s = text;
  if (s.find_first_of(" \t\n\r") != std::string_view::npos) {
    for (char c : text)
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') squeezed += c;
    s = squeezed;
  }
  size_t i = 0;
  auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  if (s.size() > 1 && s[0] == '&') {
    double value = 0;
    const std::string_view radix = s.substr(0, 2);
    if (radix != "&H" && radix != "&h" && radix != "&O" && radix != "&o") return 0;
    // The scan takes hexadecimal digits first. For an octal prefix it starts again and stops at
    // the first digit above 7, so "&O178" hands only "&O17" to the parser.
    size_t end = 2;
    while (end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end]))) ++end;
    if (s[1] == 'O' || s[1] == 'o') {
      end = 2;
      while (end < s.size() && s[end] >= '0' && s[end] <= '7') ++end;
    }
    // A prefix without a digit behind it, such as "&H", counts as 0.
    if (end == 2) return 0;
    detail::ParseNumber(s.substr(0, end), value);
    return value;
  }
  // The number is the text's head: sign, digits, fraction, and an exponent (e, E, d or D, which
  // the parser reads alike) only when digits follow it.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (digit(i)) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    // `k` looks ahead past the sign, and `i` moves only when a digit follows. "12e+" therefore
    // stays "12", and "12e+3x" becomes "12e+3".
    size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (digit(k)) {
      while (digit(k)) ++k;
      i = k;
    }
  }
  double r = 0;
  if (detail::ParseNumber(s.substr(0, i), r) == detail::NumParse::Overflow) Raise(6);
  return r;
}

// ---- inspection ----

bool IsNumeric(const Variant& v) {
  // Empty counts as numeric, while Null, dates, objects and arrays do not. A text must parse in
  // full and within range, since an overflow is not Ok either.
  if (v.IsEmpty() || v.IsNumber()) return true;
  if (!v.IsString()) return false;
  double d;
  return detail::ParseNumber(v.StrRef(), d) == detail::NumParse::Ok;
}

// A plain number is not a date here, although CDate may convert one; only a Date or a text that
// parses as one qualifies.
bool IsDate(const Variant& v) {
  if (v.Type() == VarType::Date) return true;
  double d;
  return v.IsString() && detail::ParseDate(v.StrRef(), d);
}

bool IsNull(const Variant& v) { return v.IsNull(); }
bool IsEmpty(const Variant& v) { return v.IsEmpty(); }
bool IsObject(const Variant& v) { return v.IsObject(); }
bool IsArray(const Variant& v) { return v.IsArray(); }
int32_t LBound(const Variant& array) {
  // Called only for its check: it raises error 13 unless the Variant is an array, where the stored
  // lower bound alone would read as 0.
  array.Items();
  return array.LBound();
}
int32_t UBound(const Variant& array) { return array.UBound(); }

// ---- text ----

Variant Len(const Variant& s) {
  // Values that are not text are measured by their CStr form.
  if (s.IsNull()) return Variant::Null();
  return Variant(static_cast<int>(CharCount(s.ToString())));
}

namespace {

// Strips the space character only; tabs and line breaks stay. Walking bytes is enough, because a
// space byte cannot occur inside a multi-byte UTF-8 character. The b < e bounds make a text of
// spaces alone end as "".
Variant TrimSpaces(const Variant& v, bool left, bool right) {
  if (v.IsNull()) return Variant::Null();
  std::string s = v.ToString();
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && s[b] == ' ') ++b;
  if (right)
    while (e > b && s[e - 1] == ' ') --e;
  return Variant(s.substr(b, e - b));
}

}  // namespace

Variant Trim(const Variant& s) { return TrimSpaces(s, true, true); }
Variant LTrim(const Variant& s) { return TrimSpaces(s, true, false); }
Variant RTrim(const Variant& s) { return TrimSpaces(s, false, true); }

Variant Left(const Variant& s, const Variant& length) {
  // The length is checked before the text is tested for Null, so a negative length raises error 5
  // even for a Null text. Right and Mid keep the same order.
  long n = NonNegative(length);
  if (s.IsNull()) return Variant::Null();
  return Variant(SubChars(s.ToString(), 0, n));
}

Variant Right(const Variant& s, const Variant& length) {
  long n = NonNegative(length);
  if (s.IsNull()) return Variant::Null();
  std::string t = s.ToString();
  long total = CharCount(t);
  // Taking the whole text when n reaches the total keeps total - n from going negative. For
  // "héllo" and 2, the total is 5 and the cut starts at character 3, giving "lo".
  return Variant(n >= total ? t : SubChars(t, total - n, n));
}

Variant Mid(const Variant& s, const Variant& start) {
  long b = Arg(start);
  if (b < 1) Raise(5);
  if (s.IsNull()) return Variant::Null();
  // The huge count means "to the end", as SubChars clamps it. A start past the end gives "" and no
  // error.
  return Variant(SubChars(s.ToString(), b - 1, 0x7FFFFFFF));
}

Variant Mid(const Variant& s, const Variant& start, const Variant& length) {
  long b = Arg(start);
  long n = NonNegative(length);
  if (b < 1) Raise(5);
  if (s.IsNull()) return Variant::Null();
  return Variant(SubChars(s.ToString(), b - 1, n));
}

Variant InStr(const Variant& s1, const Variant& s2) { return InStr(1, s1, s2); }

// Finds s2 at or after character `start`. The result is counted from the beginning of s1, not from
// `start`: for 3, "abcabc", "b" the search begins at byte 2, finds byte 4 and returns 5.
Variant InStr(const Variant& start, const Variant& s1, const Variant& s2, CompareMode mode) {
  long b = Arg(start);
  if (b < 1) Raise(5);
  if (s1.IsNull() || s2.IsNull()) return Variant::Null();
  std::string hay = Fold(s1.ToString(), mode), needle = Fold(s2.ToString(), mode);
  std::vector<size_t> st = Starts(hay);
  long n = static_cast<long>(st.size()) - 1;
  // Tested before the empty search text, so looking for "" in an empty text gives 0 rather than
  // the start position.
  if (b > n) return Variant(0);
  if (needle.empty()) return Variant(static_cast<int>(b));
  // The search runs on bytes. In well-formed UTF-8 a match can begin only at a character boundary,
  // so the offset maps back to a character.
  size_t pos = hay.find(needle, st[static_cast<size_t>(b - 1)]);
  if (pos == std::string::npos) return Variant(0);
  return Variant(static_cast<int>(CharIndexOfByte(hay, pos) + 1));
}

// Like InStr but from the right, with `start` as the last character a match may cover; the result
// still counts from the left. A start of -1 means the last character, while 0 and values below -1
// are error 5.
Variant InStrRev(const Variant& s, const Variant& find, const Variant& start, CompareMode mode) {
  long b = Arg(start);
  if (b == 0 || b < -1) Raise(5);
  if (s.IsNull() || find.IsNull()) return Variant::Null();
  std::string hay = Fold(s.ToString(), mode), needle = Fold(find.ToString(), mode);
  std::vector<size_t> st = Starts(hay);
  long n = static_cast<long>(st.size()) - 1;
  // For an empty text this makes b 0, which passes the next test and ends as 0 further down.
  if (b == -1) b = n;
  if (b > n) return Variant(0);
  if (needle.empty()) return Variant(static_cast<int>(b));
  // The match must end at or before character b.
  size_t endByte = st[static_cast<size_t>(b)];
  // Without this test the unsigned subtraction below would wrap to a huge offset, and the search
  // would cover the whole text.
  if (needle.size() > endByte) return Variant(0);
  // rfind takes the latest byte where a match may begin. For "abcabc", "bc" and start 5 that is 5
  // - 2 = 3, so the match at byte 4 is skipped, byte 1 is found and the result is 2.
  size_t pos = hay.rfind(needle, endByte - needle.size());
  if (pos == std::string::npos) return Variant(0);
  return Variant(static_cast<int>(CharIndexOfByte(hay, pos) + 1));
}

Variant UCase(const Variant& s) {
  if (s.IsNull()) return Variant::Null();
  return Variant(detail::UpperAscii(s.ToString()));
}

Variant LCase(const Variant& s) {
  if (s.IsNull()) return Variant::Null();
  return Variant(detail::LowerAscii(s.ToString()));
}

// Returns the text from character `start` on, with the characters before it dropped: "aXbX", "x",
// "-" from 2 in text mode gives "-b-". There is no Null result: a Null text raises in ToString. A
// count of -1 means no limit.
std::string Replace(const Variant& s, const Variant& find, const Variant& with, const Variant& start,
                    const Variant& count, CompareMode mode) {
  std::string text = s.ToString(), what = find.ToString(), by = with.ToString();
  long b = Arg(start), limit = Arg(count);
  if (b < 1 || limit < -1) Raise(5);
  std::vector<size_t> st = Starts(text);
  long n = static_cast<long>(st.size()) - 1;
  if (b > n) return "";
  text = text.substr(st[static_cast<size_t>(b - 1)]);
  // An empty search text would match at the same place without end, so it returns before the loop.
  if (what.empty() || limit == 0) return text;
  std::string folded = Fold(text, mode), key = Fold(what, mode), out;
  size_t from = 0;
  long done = 0;
  while (limit == -1 || done < limit) {
    size_t pos = folded.find(key, from);
    if (pos == std::string::npos) break;
    out += text.substr(from, pos - from) + by;
    // Continues behind the match in the source text, so the inserted replacement is never searched
    // again.
    from = pos + key.size();
    ++done;
  }
  return out + text.substr(from);
}

// `limit` is the largest number of parts, with -1 for no limit. An empty text gives an array
// without items, not one holding "".
Variant Split(const Variant& s, const Variant& delimiter, const Variant& limit, CompareMode mode) {
  std::string text = s.ToString(), delim = delimiter.ToString();
  long max = Arg(limit);
  if (max < -1) Raise(5);
  VariantArray parts;
  if (text.empty() || max == 0) return Variant::Array(std::move(parts));
  // An empty delimiter would be found at `from` over and over without moving it, so the whole text
  // becomes the single item.
  if (delim.empty()) {
    parts.emplace_back(text);
    return Variant::Array(std::move(parts));
  }
  std::string folded = Fold(text, mode), key = Fold(delim, mode);
  size_t from = 0;
  // Stops one part short of the limit, because the rest is added after the loop: "a,b,c" with
  // limit 2 gives "a" and "b,c".
  while (max == -1 || static_cast<long>(parts.size()) < max - 1) {
    size_t pos = folded.find(key, from);
    if (pos == std::string::npos) break;
    parts.emplace_back(text.substr(from, pos - from));
    from = pos + key.size();
  }
  parts.emplace_back(text.substr(from));
  return Variant::Array(std::move(parts));
}

std::string Join(const Variant& array, const Variant& delimiter) {
  std::string delim = delimiter.ToString(), out;
  // A flag is needed rather than a test for empty output: when the first item is "", the delimiter
  // must still follow it, so "" and "a" join to ",a".
  bool first = true;
  for (const Variant& v : array.Items()) {
    if (!first) out += delim;
    out += v.ToString();
    first = false;
  }
  return out;
}

Variant StrComp(const Variant& a, const Variant& b, CompareMode mode) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  int c = Fold(a.ToString(), mode).compare(Fold(b.ToString(), mode));
  // compare may return any magnitude, so it is reduced to -1, 0 or 1, the values callers of the
  // runtime's function test for.
  return Variant(static_cast<int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
}

std::string Space(const Variant& n) { return std::string(static_cast<size_t>(NonNegative(n)), ' '); }

// Repeats only the first character of a text. A number is taken as a character code modulo 256, so
// 321 gives code 65, "A"; a negative remainder is refused by Chr with error 5.
Variant String(const Variant& n, const Variant& character) {
  long count = NonNegative(n);
  if (character.IsNull()) return Variant::Null();
  std::string ch;
  if (character.IsString()) {
    if (character.StrRef().empty()) Raise(5);
    ch = SubChars(character.StrRef(), 0, 1);
  } else {
    ch = Chr(Variant(character.ToLong() % 256));
  }
  std::string out;
  // One character may take several bytes, so the size is the bytes of `ch` times the count, and
  // the text is built by appending.
  out.reserve(ch.size() * static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) out += ch;
  return Variant(out);
}

// The code is encoded as a Unicode code point, so 128 to 255 come out as two UTF-8 bytes, not as
// one raw byte.
std::string Chr(const Variant& code) {
  long c = code.ToLong();
  if (c < 0 || c > 255) Raise(5);
  return Encode(static_cast<uint32_t>(c));
}

// Gives the full code point, so the result can exceed 255, which Chr does not accept; ChrW takes
// it back.
long Asc(const Variant& s) { return AscW(s); }

std::string ChrW(const Variant& code) {
  long c = code.ToLong();
  // For example -1 becomes 65535. A code below -65536 is still negative after this and raises
  // error 5.
  if (c < 0) c += 65536;  // the runtime's negative codes for the upper half of the plane
  if (c < 0 || c > 0x10FFFF) Raise(5);
  return Encode(static_cast<uint32_t>(c));
}

long AscW(const Variant& s) {
  std::string t = s.ToString();
  if (t.empty()) Raise(5);
  return static_cast<long>(utf8::DecodeAt(t, 0));
}

// ---- numbers ----

namespace {

// x rounded half away from zero to `decimals` places, working on its 15 significant decimal digits
// (so that 2.675 rounds to 2.68, as the runtime's Format does). Returns the integer and fraction
// digits, without sign.
void DecimalDigits(double x, int decimals, std::string& intPart, std::string& fracPart) {
  x = std::fabs(x);
  std::string digits;
  int exp = 0;
  if (x != 0) {
    char buf[40];
    // This prints one digit, a point and 14 more: 2.675 gives the digits 267500000000000 and
    // exponent 0, although the double itself lies slightly below 2.675.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    for (const char* p = buf; *p && *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    exp = std::atoi(std::strchr(buf, 'e') + 1);
  } else {
    digits = "0";
  }
  // digits d0 d1 ... with value 0.d0d1... * 10^(exp+1)
  int pointPos = exp + 1;  // digits before the decimal point
  // `keep` is the number of leading digits that survive. For 2.675 and 2 decimals it is 3: "267"
  // is kept, the next digit 5 rounds up, and the result is "2" and "68".
  int keep = pointPos + decimals;
  std::string kept;
  bool roundUp = false;
  if (keep < 0) {
    kept = "";
  } else {
    for (int i = 0; i < keep; ++i) kept += i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
    roundUp = keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
  }
  // Left-pad so that the point falls inside the string.
  int lead = pointPos < 1 ? 1 - pointPos : 0;
  if (keep < 0) {
    // The first significant digit lies beyond the first dropped place, so nothing can round up and
    // the result is all zeros: 0.0001 with 2 decimals has keep -1.
    kept = std::string(static_cast<size_t>(1 + decimals), '0');
    pointPos = 1;
  } else {
    // With keep 0 the padding gives the carry a place to land. For 0.006 and 2 decimals, pointPos
    // is -2, three zeros are added, and rounding turns "000" into "001", which is 0.01.
    kept = std::string(static_cast<size_t>(lead), '0') + kept;
    pointPos += lead;
  }
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    // Every digit was a 9, so the number gains an integer digit: 9.995 with 2 decimals goes from
    // "999" to "1000", read as 10.00.
    if (i < 0) {
      kept = "1" + kept;
      ++pointPos;
    } else {
      ++kept[static_cast<size_t>(i)];
    }
  }
  while (static_cast<int>(kept.size()) < pointPos + decimals) kept += '0';
  intPart = kept.substr(0, static_cast<size_t>(pointPos));
  fracPart = kept.substr(static_cast<size_t>(pointPos));
  size_t nz = intPart.find_first_not_of('0');
  // Leading zeros go, so a value below 1 returns an empty integer part; the caller pads it to the
  // width its pattern asks for.
  intPart = nz == std::string::npos ? "" : intPart.substr(nz);
}

// Cuts a pattern at semicolons that are neither quoted nor escaped. Quotes and backslashes stay in
// the pieces, because Literal and the scans below still need them. The result has at least one
// section, even for an empty pattern.
std::vector<std::string> Sections(const std::string& pattern) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '"') quoted = !quoted;
    if (c == '\\' && i + 1 < pattern.size()) {
      out.back() += c;
      out.back() += pattern[++i];
      continue;
    }
    if (c == ';' && !quoted) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// Literal text of a pattern piece: quotes removed, backslash escapes resolved.
std::string Literal(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') continue;
    if (s[i] == '\\' && i + 1 < s.size()) {
      r += s[++i];
      continue;
    }
    r += s[i];
  }
  return r;
}

// `withSign` is false when the caller passes the magnitude under a negative section, whose own
// literals show the sign.
std::string FormatNumberSection(double x, const std::string& section, bool withSign) {
  // Split into prefix literal, placeholder run, suffix literal.
  size_t first = std::string::npos, last = std::string::npos;
  bool quoted = false;
  bool percent = false;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '%') percent = true;
    // A comma counts as part of the number only after the first placeholder; before it, it remains
    // literal text.
    if (c == '0' || c == '#' || c == '.' || (c == ',' && first != std::string::npos)) {
      if (first == std::string::npos) first = i;
      last = i;
    }
  }
  // The percent sign only scales here and is printed by the literal prefix or suffix: 0.125 under
  // "0.0%" becomes 12.5 and prints "12.5%".
  if (percent) x *= 100;
  if (first == std::string::npos) return (withSign && x < 0 ? "-" : "") + Literal(section);
  std::string prefix = Literal(section.substr(0, first));
  std::string body = section.substr(first, last - first + 1);
  std::string suffix = Literal(section.substr(last + 1));
  size_t dot = body.find('.');
  std::string intPat = body.substr(0, dot);
  std::string fracPat = dot == std::string::npos ? "" : body.substr(dot + 1);
  // Commas right before the point (or the end) scale by a thousand each.
  while (!intPat.empty() && intPat.back() == ',') {
    // Under "#,##0," the last comma divides 1234567 by 1000 and the inner one still groups, so the
    // text is "1,235".
    intPat.pop_back();
    x /= 1000;
  }
  bool thousands = intPat.find(',') != std::string::npos;
  int minInt = 0;
  // Counting starts at the first 0 and includes each # after it, so "#,##0" needs one digit and
  // "0##" needs three.
  for (size_t i = intPat.find('0'); i != std::string::npos && i < intPat.size(); ++i)
    if (intPat[i] == '0' || intPat[i] == '#') ++minInt;
  int minFrac = 0, maxFrac = 0;
  for (char c : fracPat) {
    // A 0 makes all places up to it mandatory: "0.0#" has minimum 1 and maximum 2, while "0.#0"
    // has 2 for both.
    if (c == '0') minFrac = ++maxFrac;
    else if (c == '#') ++maxFrac;
  }
  std::string ip, fp;
  DecimalDigits(x, maxFrac, ip, fp);
  while (static_cast<int>(fp.size()) > minFrac && fp.back() == '0') fp.pop_back();
  while (static_cast<int>(ip.size()) < minInt) ip = "0" + ip;
  if (thousands) {
    std::string g;
    int n = 0;
    for (size_t i = ip.size(); i-- > 0;) {
      if (n && n % 3 == 0) g = "," + g;
      g = ip[i] + g;
      ++n;
    }
    ip = g;
  }
  // Tested on the rounded digits, so -0.001 under "0.00" prints "0.00" without a sign. The comma
  // is allowed for because grouping has already happened.
  bool zero = (ip.find_first_not_of("0,") == std::string::npos) &&
              fp.find_first_not_of('0') == std::string::npos;
  std::string num = ip;
  // The point follows the pattern, not the digits: 5 under "0.#" prints "5.".
  if (dot != std::string::npos) num += "." + fp;
  return (withSign && x < 0 && !zero ? "-" : "") + prefix + num + suffix;
}

// A pattern of digit placeholders alone ("############0.00", "#,##0.00", "0.0000", "0"): the form
// grids format every amount with one, so its text is built in place, with the same rounding and
// padding as the general path above.
struct PlainPattern {
  // The same counts as in FormatNumberSection. "#,##0.00" reads as minInt 1, minFrac 2, maxFrac 2,
  // with point and thousands set.
  int minInt = 0, minFrac = 0, maxFrac = 0;
  bool point = false, thousands = false;
};

// False for anything the general path must read: literals, sections, percent, a leading comma (a
// literal there), commas after the point or scaling by a thousand, a second point.
bool ReadPlainPattern(const std::string& p, PlainPattern& out) {
  if (p.empty() || p.front() == ',' || p.back() == ',') return false;
  bool placeholder = false, seenZero = false;
  PlainPattern r;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '.') {
      if (r.point || (i > 0 && p[i - 1] == ',')) return false;
      r.point = true;
    } else if (c == ',') {
      if (r.point) return false;
      r.thousands = true;
    } else if (c == '0' || c == '#') {
      placeholder = true;
      if (r.point) {
        ++r.maxFrac;
        if (c == '0') r.minFrac = r.maxFrac;
      } else {
        seenZero = seenZero || c == '0';
        if (seenZero) ++r.minInt;
      }
    } else {
      return false;
    }
  }
  // The limit of 20 decimals, together with |x| < 1e15, keeps the digits within the fixed buffer
  // of FormatPlain.
  if (!placeholder || r.maxFrac > 20) return false;
  out = r;
  return true;
}

// The last pattern read, for the run of cells a grid formats with one pattern.
const PlainPattern* PlainPatternOf(const std::string& pattern) {
  // One cache for each thread, so no lock is needed. The returned pointer refers to it and holds
  // good only until the same thread asks for another pattern.
  thread_local std::string last;
  thread_local PlainPattern plain;
  thread_local bool isPlain = false;
  if (pattern != last) {
    isPlain = ReadPlainPattern(pattern, plain);
    last = pattern;
  }
  return isPlain ? &plain : nullptr;
}

// Amounts are mostly a whole number of ten-thousandths: x is then the double nearest to m / 10^4,
// so its 15 significant digits are m's (below 1E+11 there are at most 15 of them) and the rounding
// needs no decimal expansion of the double.
bool TenThousandths(double x, long long& m) {
  // Written as a negated "less than" so that NaN is refused too.
  if (!(std::fabs(x) < 1e11)) return false;
  m = std::llround(x * 1e4);
  // Dividing back proves the match. 12.34 gives m = 123400 and returns to 12.34; 0.12345 cannot
  // return from a whole m, so it takes another path.
  return static_cast<double>(m) / 1e4 == x;
}

// A Currency is a whole number of ten-thousandths at every size: its digits are the double's own
// (printed exactly), not 15 significant ones, so the largest amount shows as it is stored.
bool CurrencyTenThousandths(double x, unsigned long long& u) {
  // Prints four decimals and drops the point: 1.5 becomes "1.5000" and then 15000. Output that
  // fills the buffer, or a number too large for `u`, returns false.
  if (!std::isfinite(x)) return false;
  char buf[48];
  const int n = std::snprintf(buf, sizeof buf, "%.4f", std::fabs(x));
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) return false;
  std::string digits;
  for (const char* c = buf; *c; ++c)
    if (*c != '.') digits += *c;
  return std::from_chars(digits.data(), digits.data() + digits.size(), u).ec == std::errc();
}

// Only for |x| < 1e15 and finite, so that every digit fits the buffers below.
std::string FormatPlain(double x, const PlainPattern& p, bool currency) {
  const int decimals = p.maxFrac;
  // kept[1..]: the digits kept, zero padded so that the point falls inside; kept[0] takes a carry.
  // The integer digits end at intEnd.
  char kept[64];
  int len = 0, intEnd = 0;
  kept[len++] = '0';
  long long m = 0;
  unsigned long long u = 0;
  bool exact = TenThousandths(x, m);
  // `u` holds the magnitude only; the sign is taken from x when the text is assembled.
  if (exact)
    u = static_cast<unsigned long long>(m < 0 ? -m : m);
  else if (currency)
    exact = CurrencyTenThousandths(x, u);
  if (exact) {
    int frac = 4;
    if (decimals < 4) {
      // Half away from zero on the first digit dropped, as below.
      unsigned long long scale = 1;
      for (int i = decimals; i < 4; ++i) scale *= 10;
      // For 2.675 and 2 decimals u is 26750 and scale is 100: the quotient 267 leaves 50, which is
      // at least half, so u becomes 268 with two digits behind the point.
      u = u / scale + (u % scale >= scale / 2 ? 1 : 0);
      frac = decimals;
    }
    char digits[24];
    const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, u).ptr - digits);
    // Pads to at least one digit before the point. For u = 5 and frac 2 two zeros are added, so
    // that "005" reads as 0.05.
    for (int i = n; i <= frac; ++i) kept[len++] = '0';
    for (int i = 0; i < n; ++i) kept[len++] = digits[i];
    intEnd = len - frac;
    for (int i = frac; i < decimals; ++i) kept[len++] = '0';
  } else {
    // The 15 significant digits and the exponent, as the general path reads them from "%.14e".
    char digits[16] = "0";
    int ndigits = 1, exp = 0;
    if (x != 0) {
      char buf[40];
      ndigits = detail::ReadScientific(buf, detail::ScientificText(std::fabs(x), buf, buf + sizeof buf), digits, exp);
    }
    int pointPos = exp + 1;
    const int keep = pointPos + decimals;
    bool roundUp = false;
    // The same three cases as in DecimalDigits: nothing kept, digits padded on the left, or digits
    // kept as they are.
    if (keep < 0) {
      for (int i = 0; i < 1 + decimals; ++i) kept[len++] = '0';
      pointPos = 1;
    } else {
      const int lead = pointPos < 1 ? 1 - pointPos : 0;
      for (int i = 0; i < lead; ++i) kept[len++] = '0';
      for (int i = 0; i < keep; ++i) kept[len++] = i < ndigits ? digits[i] : '0';
      roundUp = keep < ndigits && digits[keep] >= '5';
      pointPos += lead;
    }
    if (roundUp) {
      int i = len - 1;
      while (kept[i] == '9') kept[i--] = '0';
      ++kept[i];  // kept[0] is '0', so the carry always stops
    }
    // The extra 1 accounts for the carry place in kept[0].
    intEnd = 1 + pointPos;
  }
  // The integer digits without leading zeros (the carry's place included), then the fraction.
  int intBegin = 0;
  while (intBegin < intEnd && kept[intBegin] == '0') ++intBegin;
  int fracEnd = len;
  while (fracEnd - intEnd > p.minFrac && kept[fracEnd - 1] == '0') --fracEnd;
  int intDigits = intEnd - intBegin;
  // A value below 1 has no integer digits left here, so "0.00" pads one zero and prints "0.50"
  // where "#.00" prints ".50".
  const int pad = p.minInt > intDigits ? p.minInt - intDigits : 0;
  bool zero = true;
  for (int i = intBegin; i < fracEnd; ++i) zero = zero && kept[i] == '0';
  std::string out;
  out.reserve(static_cast<size_t>(2 + pad + intDigits + intDigits / 3 + fracEnd - intEnd));
  if (x < 0 && !zero) out += '-';
  intDigits += pad;
  for (int i = 0; i < intDigits; ++i) {
    out += i < pad ? '0' : kept[intBegin + i - pad];
    // Counts the digits still to come, padding included, so 5 under "0,000" prints "0,005".
    const int left = intDigits - 1 - i;
    if (p.thousands && left > 0 && left % 3 == 0) out += ',';
  }
  if (p.point) {
    out += '.';
    out.append(kept + intEnd, static_cast<size_t>(fracEnd - intEnd));
  }
  return out;
}

// A number under the sections of a number pattern: the second for a negative, the third for zero,
// when the pattern has them and they are not empty; else the first, with the sign.
std::string FormatNumberBySections(double x, const std::string& pattern) {
  std::vector<std::string> sec = Sections(pattern);
  // The section is chosen by the value before rounding, so -0.001 under "0.00;(0.00)" prints
  // "(0.00)".
  if (x < 0 && sec.size() >= 2 && !sec[1].empty()) return FormatNumberSection(-x, sec[1], false);
  if (x == 0 && sec.size() >= 3 && !sec[2].empty()) return FormatNumberSection(0, sec[2], false);
  return FormatNumberSection(x, sec[0], true);
}

bool IsDatePattern(const std::string& section) {
  // Any digit placeholder makes it a number pattern, whatever letters stand beside it.
  bool quoted = false;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '0' || c == '#')) return false;
  }
  // An unclosed quote would leave the flag set after the first pass, so it is cleared for the
  // second.
  quoted = false;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '0' || c == '#') return false;
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's' || l == 'q' ||
        l == 'w')
      return true;
  }
  return false;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed by weekday - 1, as the weekday in DateParts counts from 1 for Sunday.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                             "Saturday"};

std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string FormatDatePattern(double serial, const std::string& pattern) {
  DateParts p = PartsFromSerial(serial);
  std::string out;
  size_t i = 0;
  // Length of the run of one letter from `i`, in either case; the length selects the form, as in
  // "d", "dd", "ddd" and "dddd".
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + n])) == c)
      ++n;
    return n;
  };
  bool lastWasHour = false;
  std::string upperPattern = detail::UpperAscii(pattern);
  // The marker anywhere in the pattern switches every hour in it to the 12-hour clock: 0 prints as
  // 12 and 13 as 1.
  bool twelveHour = upperPattern.find("AM/PM") != std::string::npos;
  int hour = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
  while (i < pattern.size()) {
    char c = pattern[i];
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"') {
      size_t e = pattern.find('"', i + 1);
      if (e == std::string::npos) e = pattern.size();
      out += pattern.substr(i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern[i + 1];
      i += 2;
      continue;
    }
    // Has to come before the letter runs, or the M of the marker would be printed as a month.
    if (pattern.compare(i, 5, "AM/PM") == 0 || pattern.compare(i, 5, "am/pm") == 0) {
      bool upper = c == 'A';
      out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
      continue;
    }
    size_t n = run(l);
    switch (l) {
      case 'y':
        // Three or more letters give the full year and two give its last two digits. A single "y"
        // is the day of the year: the difference from January 1 plus 1, so February 1 gives 32.
        if (n >= 3) out += std::to_string(p.year);
        else if (n == 2) out += Two(p.year % 100);
        else out += std::to_string(static_cast<int>(detail::SerialFromYmd(p.year, p.month, p.day) -
                                                    detail::SerialFromYmd(p.year, 1, 1)) + 1);
        break;
      case 'm': {
        // "m" right after an hour or right before a second means minutes.
        size_t after = i + n;
        // Skips separators to the next letter, so that in "mm:ss" the s behind the colon is seen.
        // Three or more m's are a month name whatever their neighbours.
        while (after < pattern.size() && !std::isalpha(static_cast<unsigned char>(pattern[after])))
          ++after;
        bool minutes = n <= 2 && (lastWasHour || (after < pattern.size() &&
                                                  std::tolower(static_cast<unsigned char>(pattern[after])) == 's'));
        if (minutes) out += n == 2 ? Two(p.minute) : std::to_string(p.minute);
        else if (n == 1) out += std::to_string(p.month);
        else if (n == 2) out += Two(p.month);
        else if (n == 3) out += std::string(kMonths[p.month - 1]).substr(0, 3);
        else out += kMonths[p.month - 1];
        break;
      }
      case 'd':
        if (n == 1) out += std::to_string(p.day);
        else if (n == 2) out += Two(p.day);
        else if (n == 3) out += std::string(kDays[p.weekday - 1]).substr(0, 3);
        else out += kDays[p.weekday - 1];
        break;
      case 'h': out += n >= 2 ? Two(hour) : std::to_string(hour); break;
      case 'n': out += n >= 2 ? Two(p.minute) : std::to_string(p.minute); break;
      case 's': out += n >= 2 ? Two(p.second) : std::to_string(p.second); break;
      case 'q': out += std::to_string((p.month - 1) / 3 + 1); break;
      case 'w':
        if (n == 1) out += std::to_string(p.weekday);
        else {
          double jan1 = detail::SerialFromYmd(p.year, 1, 1);
          int jan1wd = PartsFromSerial(jan1).weekday;
          // Week of the year with weeks starting on Sunday. If January 1 is a Wednesday (4),
          // January 4 gives (3 + 3) / 7 + 1 = 1, and Sunday January 5 gives (4 + 3) / 7 + 1 = 2.
          int doy = static_cast<int>(std::trunc(serial) - jan1);
          out += std::to_string((doy + jan1wd - 1) / 7 + 1);
        }
        break;
      default:
        out += c;
        // The run may be longer, as in "--", but only one character was copied, so the position
        // must move by one.
        n = 1;
        break;
    }
    // Separators leave the flag alone, so in "h:m" the m still follows an hour; another letter
    // clears it.
    if (l == 'h') lastWasHour = true;
    else if (std::isalpha(static_cast<unsigned char>(c))) lastWasHour = false;
    i += n;
  }
  return out;
}

std::string NamedPattern(const std::string& pattern) {
  std::string u = detail::UpperAscii(pattern);
  if (u == "FIXED") return "0.00";
  if (u == "STANDARD") return "#,##0.00";
  if (u == "PERCENT") return "0.00%";
  if (u == "SHORT DATE") return "yyyy-mm-dd";
  if (u == "MEDIUM DATE") return "yyyy-mm-dd";
  if (u == "LONG DATE") return "yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\"";
  if (u == "SHORT TIME") return "hh:nn";
  if (u == "MEDIUM TIME") return "hh:nn AM/PM";
  if (u == "LONG TIME") return "hh:nn:ss";
  // These names are no patterns; they come back in upper case for Format to recognise and answer
  // with words.
  if (u == "YES/NO" || u == "TRUE/FALSE" || u == "ON/OFF") return u;
  return pattern;
}

}  // namespace

Variant Format(const Variant& v, const std::string& rawPattern) {
  // The raw pattern can be tested before its name is resolved, because a named pattern contains
  // letters and so never reads as plain. Null, objects and arrays go on to the rules below.
  if (const PlainPattern* plain = v.IsObject() || v.IsArray() || v.IsNull() ? nullptr : PlainPatternOf(rawPattern)) {
    double x;
    if (v.IsString()) {
      // A text that is no number is returned unchanged, whatever the pattern.
      if (detail::ParseNumber(v.StrRef(), x) != detail::NumParse::Ok) return Variant(v.StrRef());
    } else {
      x = v.ToDouble();
    }
    // Larger or non-finite values would not fit the buffers of FormatPlain, so they take the
    // general path.
    if (std::isfinite(x) && std::fabs(x) < 1e15) return Variant(FormatPlain(x, *plain, v.Type() == VarType::Currency));
    return Variant(FormatNumberBySections(x, rawPattern));
  }
  std::string pattern = NamedPattern(rawPattern);
  std::string upper = detail::UpperAscii(pattern);
  if (v.IsObject() || v.IsArray()) Raise(13);
  if (v.IsNull()) {
    std::vector<std::string> sec = Sections(pattern);
    // A fourth section supplies the text for Null and is used as a literal only; without one, Null
    // stays Null.
    if (sec.size() >= 4) return Variant(Literal(sec[3]));
    return Variant::Null();
  }
  if (pattern.empty() || upper == "GENERAL NUMBER" || upper == "GENERAL DATE") {
    if (upper == "GENERAL DATE" && IsDate(v)) return Variant(detail::FormatDateDefault(v.ToDate()));
    return Variant(v.ToString());
  }
  // Must come before IsDatePattern, which would take the y, n or s in these names for parts of a
  // date.
  if (upper == "YES/NO" || upper == "TRUE/FALSE" || upper == "ON/OFF") {
    if (!IsNumeric(v)) return Variant(v.ToString());
    bool b = v.ToDouble() != 0;
    if (upper == "YES/NO") return Variant(b ? "Yes" : "No");
    if (upper == "ON/OFF") return Variant(b ? "On" : "Off");
    return Variant(b ? "True" : "False");
  }
  if (IsDatePattern(pattern)) {
    double serial;
    // The serial comes from a Date or Empty, else from a text read as a date, where ParseDate
    // fills `serial` and the branch body is empty, else from a number taken as a serial. Other
    // values are returned as text.
    if (v.Type() == VarType::Date || v.IsEmpty()) serial = v.ToDate();
    else if (v.IsString() && detail::ParseDate(v.StrRef(), serial)) {
    } else if (IsNumeric(v)) serial = v.ToDouble();
    else return Variant(v.ToString());
    return Variant(FormatDatePattern(serial, pattern));
  }
  double x;
  if (v.IsString()) {
    if (detail::ParseNumber(v.StrRef(), x) != detail::NumParse::Ok) return Variant(v.StrRef());
  } else {
    x = v.ToDouble();
  }
  return Variant(FormatNumberBySections(x, pattern));
}

// Takes the general path even for a pattern that Format would give to FormatPlain, so that both
// results can be compared.
std::string FormatNumberGeneralForTesting(double x, const std::string& pattern) {
  return FormatNumberBySections(x, pattern);
}

// Rounds half to even, unlike Format, which rounds half away from zero: 0.125 to 2 places scales
// to 12.5, rounds to 12 and gives 0.12.
Variant Round(const Variant& v, const Variant& digits) {
  long n = Arg(digits);
  if (n < 0) Raise(5);
  if (v.IsNull()) return Variant::Null();
  // Whole numbers have nothing to round and keep their kind; a Boolean becomes an Integer, so True
  // gives -1.
  if (v.Type() == VarType::Integer || v.Type() == VarType::Long || v.Type() == VarType::Boolean)
    return v.Type() == VarType::Boolean ? Variant(static_cast<int16_t>(v.NumRaw())) : v;
  double x = v.ToDouble();
  // 10^22 is the largest power of ten a double holds exactly. Beyond it the value is returned
  // unrounded, as it is below when scaling overflows.
  if (n > 22) return Variant(x);
  double scale = std::pow(10.0, static_cast<double>(n));
  double scaled = x * scale;
  if (std::isinf(scaled)) return Variant(x);
  double r = detail::RoundHalfEven(scaled) / scale;
  if (v.Type() == VarType::Currency) return Variant::Currency(r);
  if (v.Type() == VarType::Date) return Variant::FromDate(r);
  return Variant(r);
}

namespace {

// Keeps the kind of an Integer/Long/Currency/Date argument; texts become Doubles.
Variant SameKind(const Variant& v, double r) {
  switch (v.Type()) {
    case VarType::Integer:
    case VarType::Boolean:
      // Widens when the result no longer fits: Abs of the Integer -32768 is 32768, which becomes a
      // Long. In the same way Abs of the smallest Long becomes a Double.
      if (r >= -32768 && r <= 32767) return Variant(static_cast<int16_t>(r));
      return Variant(static_cast<int>(r));
    case VarType::Long:
      if (r >= -2147483648.0 && r <= 2147483647.0) return Variant(static_cast<int>(r));
      return Variant(r);
    case VarType::Currency:
      return Variant::Currency(r);
    case VarType::Date:
      return Variant::FromDate(r);
    case VarType::Empty:
      return Variant(static_cast<int16_t>(0));
    default:
      return Variant(r);
  }
}

}  // namespace

Variant Abs(const Variant& v) {
  if (v.IsNull()) return Variant::Null();
  double x = std::fabs(v.ToDouble());
  // The magnitude of a date is a plain number, so the kind is dropped here, while Int and Fix
  // return a Date for a Date.
  if (v.Type() == VarType::Date) return Variant(x);
  return SameKind(v, x);
}

Variant Int(const Variant& v) {
  if (v.IsNull()) return Variant::Null();
  // Rounds down, so -2.5 gives -3; Fix cuts toward zero and gives -2.
  return SameKind(v, std::floor(v.ToDouble()));
}

Variant Fix(const Variant& v) {
  if (v.IsNull()) return Variant::Null();
  return SameKind(v, std::trunc(v.ToDouble()));
}

Variant Sgn(const Variant& v) {
  if (v.IsNull()) return Variant::Null();
  double x = v.ToDouble();
  return Variant(static_cast<int16_t>(x > 0 ? 1 : x < 0 ? -1 : 0));
}

namespace {

// One generator for the whole process, shared by all threads, with the mutex guarding the other
// fields. `seed` stays within 24 bits. `started` tells whether `last` holds a drawn number yet.
struct RndState {
  std::mutex mutex;
  uint32_t seed = 0x50000;
  double last = 0;
  bool started = false;
};

RndState& TheRnd() {
  static RndState s;
  return s;
}

// The bit pattern of the value as a single-precision float, copied with memcpy because reading it
// through a cast pointer would break the aliasing rules.
uint32_t SeedBits(double d) {
  float f = static_cast<float>(d);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

double Rnd(const Variant& v) {
  double n = v.ToDouble();
  RndState& s = TheRnd();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An argument of 0 repeats the last number; before the first draw there is none, so it falls
  // through and draws one.
  if (n == 0 && s.started) return s.last;
  if (n < 0) {
    uint32_t bits = SeedBits(n);
    // A negative argument replaces the seed completely, so the same argument gives the same number
    // and the same sequence after it.
    s.seed = (bits + (bits >> 24)) & 0xFFFFFF;
  }
  // The runtime's generator: a 24-bit linear congruential sequence.
  s.seed = (s.seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
  // 16777216 is 2^24 and the seed is below it, so the result is at least 0 and below 1.
  // Wrap-around in the 32-bit product does no harm, since only the low 24 bits are kept.
  s.last = s.seed / 16777216.0;
  s.started = true;
  return s.last;
}

void Randomize(std::optional<double> seed) {
  double d = seed ? *seed
                  : static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count() %
                                        86400000) / 1000.0;
  RndState& s = TheRnd();
  std::lock_guard<std::mutex> lock(s.mutex);
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  uint32_t hi = static_cast<uint32_t>(bits >> 32);
  uint32_t mixed = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
  // Only the middle and upper bytes of the seed are replaced; the low byte survives, so the same
  // argument can start different sequences. For 1.0 the high word is 0x3FF00000, which mixes to
  // 0x3FF000. To repeat a sequence, call Rnd with a negative number first.
  s.seed = (s.seed & 0xFF0000FFu) | (mixed & 0xFFFF00u);
  s.seed &= 0xFFFFFF;
}

Variant IIf(const Variant& condition, const Variant& whenTrue, const Variant& whenFalse) {
  // A Null condition selects the false value instead of raising. Both values are arguments and so
  // are evaluated before the choice.
  if (condition.IsNull()) return whenFalse;
  return condition.ToBool() ? whenTrue : whenFalse;
}

// ---- dates ----

namespace {

double DateArg(const Variant& v) { return v.ToDate(); }

// Seconds since the epoch day, with the day counted as a calendar day (continuous across
// 1899-12-30, unlike the serial).
long long LinearSeconds(double serial) {
  DateParts p = PartsFromSerial(serial);
  long long day = static_cast<long long>(detail::SerialFromYmd(p.year, p.month, p.day));
  return day * 86400 + p.hour * 3600 + p.minute * 60 + p.second;
}

double SerialFromLinear(long long secs) {
  // Rounds the day down so that the rest lies between 0 and 86399 for negative counts too: -64800
  // gives day -1 and rest 21600, a time of 0.25.
  long long day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  long long rest = secs - day * 86400;
  return detail::CombineDateTime(static_cast<double>(day), static_cast<double>(rest) / 86400.0);
}

// Division rounded down, for a positive b: -1 by 60 gives -1 where plain division gives 0. Without
// it, units on both sides of the zero point would fall together.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Variant DateResult(double serial) {
  if (!detail::SerialInRange(serial)) Raise(5);
  return Variant::FromDate(serial);
}

std::optional<double>& FixedNow() {
  static std::optional<double> now;
  return now;
}

}  // namespace

Variant DateAdd(const std::string& interval, const Variant& number, const Variant& date) {
  std::string u = detail::LowerAscii(interval);
  if (date.IsNull()) return Variant::Null();
  double serial = DateArg(date);
  // The amount is rounded to a Long, so fractions of an interval are not added.
  long long n = number.ToLong();
  DateParts p = PartsFromSerial(serial);
  double timePart = static_cast<double>(p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
  auto addMonths = [&](long long months) {
    // Months are counted from year 0 with a zero-based month, so that carrying and borrowing of
    // years is one division. 2023-01 plus 1 is 24277, which splits into year 2023 and month 2.
    long long total = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
    long long y = FloorDiv(total, 12);
    int m = static_cast<int>(total - y * 12) + 1;
    // Checked before the day is adjusted: with a valid year and month the loop below ends at day
    // 28 at the latest. It turns January 31 plus one month into the last day of February.
    if (y < 100 || y > 9999) Raise(5);
    int d = p.day;
    while (!detail::ValidYmd(static_cast<int>(y), m, d)) --d;
    return DateResult(detail::CombineDateTime(detail::SerialFromYmd(static_cast<int>(y), m, d), timePart));
  };
  if (u == "yyyy") return addMonths(n * 12);
  if (u == "q") return addMonths(n * 3);
  if (u == "m") return addMonths(n);
  long long secs = LinearSeconds(serial);
  // All three intervals add whole days; "y" and "w" have no meaning of their own here, unlike in
  // DateDiff, where "w" counts weeks.
  if (u == "d" || u == "y" || u == "w") return DateResult(SerialFromLinear(secs + n * 86400));
  if (u == "ww") return DateResult(SerialFromLinear(secs + n * 7 * 86400));
  if (u == "h") return DateResult(SerialFromLinear(secs + n * 3600));
  if (u == "n") return DateResult(SerialFromLinear(secs + n * 60));
  if (u == "s") return DateResult(SerialFromLinear(secs + n));
  Raise(5);
}

// Counts the boundaries crossed from date1 to date2, not the time elapsed: December 31 to January
// 1 is one "yyyy", and 10:59 to 11:00 is one "h". "w" is the exception, with whole spans of seven
// days. The result is negative when date2 is earlier.
Variant DateDiff(const std::string& interval, const Variant& date1, const Variant& date2) {
  std::string u = detail::LowerAscii(interval);
  if (date1.IsNull() || date2.IsNull()) return Variant::Null();
  double s1 = DateArg(date1), s2 = DateArg(date2);
  DateParts a = PartsFromSerial(s1), b = PartsFromSerial(s2);
  long long t1 = LinearSeconds(s1), t2 = LinearSeconds(s2);
  long long r;
  if (u == "yyyy") r = b.year - a.year;
  else if (u == "q") r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
  else if (u == "m") r = (b.year * 12 + b.month) - (a.year * 12 + a.month);
  else if (u == "d" || u == "y") r = FloorDiv(t2, 86400) - FloorDiv(t1, 86400);
  else if (u == "w") r = (FloorDiv(t2, 86400) - FloorDiv(t1, 86400)) / 7;
  else if (u == "ww") {
    // Sundays crossed: weeks counted from a Sunday.
    long long d1 = FloorDiv(t1, 86400), d2 = FloorDiv(t2, 86400);
    // Moves each day back to its Sunday. From a Saturday (7) to the next day these Sundays lie 7
    // days apart, so one week is counted.
    long long sunday1 = d1 - (a.weekday - 1), sunday2 = d2 - (b.weekday - 1);
    r = (sunday2 - sunday1) / 7;
  } else if (u == "h") r = FloorDiv(t2, 3600) - FloorDiv(t1, 3600);
  else if (u == "n") r = FloorDiv(t2, 60) - FloorDiv(t1, 60);
  else if (u == "s") r = t2 - t1;
  else Raise(5);
  return Variant(r);
}

Variant DateSerial(const Variant& year, const Variant& month, const Variant& day) {
  long y = year.ToLong(), m = month.ToLong(), d = day.ToLong();
  // Two-digit years fall into a window from 1930 to 2029: 29 becomes 2029 and 30 becomes 1930.
  if (y >= 0 && y <= 29) y += 2000;
  else if (y >= 30 && y <= 99) y += 1900;
  double serial = detail::SerialFromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
  return DateResult(serial);
}

Variant TimeSerial(const Variant& hour, const Variant& minute, const Variant& second) {
  // The parts need not be in their usual ranges, as they are summed in seconds: 90 minutes give
  // 01:30, and 25 hours give day 1 at 01:00. The sum is made in 64 bits so that large hours do not
  // overflow.
  long long secs = static_cast<long long>(hour.ToLong()) * 3600 + minute.ToLong() * 60LL + second.ToLong();
  return DateResult(SerialFromLinear(secs));
}

Variant DateValue(const Variant& v) {
  if (v.IsNull()) return Variant::Null();
  // Rebuilds the date from its calendar parts, which drops the time of day.
  DateParts p = PartsFromSerial(v.ToDate());
  return Variant::FromDate(detail::SerialFromYmd(p.year, p.month, p.day));
}

namespace {

// Shared by the functions below; the member pointer chooses the field, and the result is an
// Integer.
Variant Part(const Variant& v, int DateParts::*field) {
  if (v.IsNull()) return Variant::Null();
  return Variant(static_cast<int16_t>(PartsFromSerial(v.ToDate()).*field));
}

}  // namespace

Variant Year(const Variant& v) { return Part(v, &DateParts::year); }
Variant Month(const Variant& v) { return Part(v, &DateParts::month); }
Variant Day(const Variant& v) { return Part(v, &DateParts::day); }
Variant Hour(const Variant& v) { return Part(v, &DateParts::hour); }
Variant Minute(const Variant& v) { return Part(v, &DateParts::minute); }
Variant Second(const Variant& v) { return Part(v, &DateParts::second); }
Variant Weekday(const Variant& v) { return Part(v, &DateParts::weekday); }

Variant Now() {
  // A fixed time set by SetNowForTesting takes precedence over the clock, and Date follows it
  // because it is derived from Now.
  if (FixedNow()) return Variant::FromDate(*FixedNow());
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0, hence the two corrections.
  double day = detail::SerialFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return Variant::FromDate(day + detail::SerialFromTime(tm.tm_hour, tm.tm_min, tm.tm_sec));
}

Variant Date() { return DateValue(Now()); }

// An empty optional returns Now and Date to the system clock.
void SetNowForTesting(std::optional<double> serial) { FixedNow() = serial; }

}  // namespace com
