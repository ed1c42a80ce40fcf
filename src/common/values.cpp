// Value helpers of the recordset module: no state, no database.
#include <cmath>
#include <string>

#include "common/periods.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/com/vb.h"
#include "platform/db/sqltext.h"

namespace ca {

namespace {

bool IsNumericValue(const com::Variant& v) { return com::IsNumeric(v); }

}  // namespace

// Positions count from the right, 1 being the last digit: for 345, n = 1 gives 5, n = 3 gives 3
// and n = 4 gives 0. A numeric value is replaced by its absolute value in the caller's variable
// too.
int DigitAt(com::Variant& value, long n) {
  if (!IsNumericValue(value)) return 0;
  value = com::Variant(std::fabs(value.ToDouble()));
  std::string digits = value.ToString();
  long len = static_cast<long>(digits.size());
  if (n < 1 || n > len) return 0;
  char c = digits[static_cast<size_t>(len - n)];
  // The text of a fraction holds a point, so 1.5 with n = 2 lands on it and raises 13, a type
  // mismatch.
  if (c < '0' || c > '9') com::Raise(13);
  return c - '0';
}

// The caller's value is trimmed and becomes text unless it is Null, while the defaults go into the
// result alone. nullIfEmpty wins over numeric: a blank text gives Null with the first, 0 with the
// second alone, and "" with neither. If a conversion raises, the answer is "" whatever the flags.
com::Variant NormalizeValue(com::Variant& value, bool numeric, bool nullIfEmpty, bool quote) {
  return com::Try<com::Variant>(com::Variant(std::string()), [&]() -> com::Variant {
    // A reference to no object counts as Null, so that no text is asked of it on the next line.
    if (value.IsObject() && !value.Obj()) value = com::Variant::Null();
    if (!value.IsNull()) value = com::Variant(text::Trim(value.ToString()));
    bool empty = value.IsNull() || value.IsEmpty() || (value.IsString() && value.StrRef().empty());
    com::Variant result;
    if (!empty)
      result = value;
    else if (nullIfEmpty)
      result = com::Variant::Null();
    else if (numeric)
      result = com::Variant(0);
    else
      result = com::Variant(std::string());
    // Null turns into the bare word null, because in quotes it would be a four-letter text to SQL.
    if (quote) {
      // Doubling inner quotes keeps a value such as O'Brien from ending the SQL literal early.
      if (result.IsNull()) return com::Variant("null");
      return com::Variant(SqlQuote(result.ToString()));
    }
    return result;
  });
}

com::Variant NormalizeValue(const com::Variant& value, bool numeric, bool nullIfEmpty, bool quote) {
  com::Variant copy = value;
  return NormalizeValue(copy, numeric, nullIfEmpty, quote);
}

// Sorts field type numbers into classes 1 to 5. A number not listed falls into class 6, so every
// input has a class.
long FieldTypeClass(long t) {
  switch (t) {
    case 5: case 6: case 14: case 131:
      return 1;
    case 2: case 3: case 4: case 16: case 17: case 18: case 19: case 20: case 21:
      return 2;
    case 7: case 133: case 134: case 135:
      return 3;
    case 11:
      return 4;
    case 8: case 129: case 130: case 200: case 201: case 202: case 205:
      return 5;
    default:
      return 6;
  }
}

// Hands out one token per call, with position carrying the 1-based starting place from call to
// call. For "a,,b" and "," the first call gives "a" and position 3, the second skips the other
// comma and gives "b" and position 5, and the third answers false.
bool NextToken(com::Variant& textArg, com::Variant& token, int16_t& position,
               std::string& separator) {
  return com::Try<bool>(false, [&]() -> bool {
    // Text and separator are trimmed in the caller's variables, so position refers to the trimmed
    // text. A separator of blanks alone becomes empty and answers false.
    textArg = NormalizeValue(textArg);
    separator = text::Trim(separator);
    std::u32string s = text::Decode(textArg.ToString());
    std::u32string sep = text::Decode(separator);
    if (sep.empty() || s.empty()) return false;
    long len = static_cast<long>(s.size());
    long pos = position < 1 ? 1 : position;
    auto at = [&](long p) {  // separator exactly at 1-based p
      return p >= 1 && p - 1 + static_cast<long>(sep.size()) <= len &&
             s.compare(static_cast<size_t>(p - 1), sep.size(), sep) == 0;
    };
    while (at(pos)) ++pos;
    size_t found = pos - 1 < len ? s.find(sep, static_cast<size_t>(pos - 1)) : std::u32string::npos;
    if (found != std::u32string::npos) {
      long p = static_cast<long>(found) + 1;
      token = com::Variant(text::Trim(text::Encode(s.substr(static_cast<size_t>(pos - 1),
                                                            static_cast<size_t>(p - pos)))));
      position = static_cast<int16_t>(p + 1);
      return true;
    }
    std::string rest =
        pos - 1 < len ? text::Trim(text::Encode(s.substr(static_cast<size_t>(pos - 1)))) : "";
    if (pos > len && rest.empty()) return false;
    token = com::Variant(rest);
    // One past the end, which makes the next call find nothing left and answer false.
    position = static_cast<int16_t>(len + 1);
    return true;
  });
}

bool CollectionHasKey(const com::Variant& object, const std::string& key) {
  return com::Try<bool>(false, [&]() -> bool {
    com::ObjectPtr o = object.ToObject();
    if (!o) return false;
    std::vector<com::Variant> args{com::Variant(key)};
    // Reading the item is the test itself: a read that raises is caught by Try and answers false.
    o->Invoke("Item", com::CallKind::PropertyGet, args);
    return true;
  });
}

long CharsAfterLast(const com::Variant& textArg, const std::string& find) {
  return com::Try<long>(0, [&]() -> long {
    if (find.empty()) return 0;
    std::string s = textArg.ToString();
    size_t p = s.rfind(find);
    if (p == std::string::npos) return 0;
    // Characters are counted rather than bytes, and the 1 stands for the found text: "abc.de" with
    // "." gives 6 - (3 + 1) = 2.
    return text::CharLength(s) - (text::CharLength(std::string_view(s).substr(0, p)) + 1);
  });
}

long AnsiByteLength(com::Variant& value) {
  value = NormalizeValue(value);
  std::string s = value.ToString();
  if (s.empty()) return 0;
  // A Chinese character in GBK takes two bytes, so "成本A" gives 5. A character GBK lacks counts as
  // the one byte of its "?".
  return static_cast<long>(text::ToAnsi(s).size());
}

long AnsiByteLength(const com::Variant& value) {
  com::Variant copy = value;
  return AnsiByteLength(copy);
}

// The value becomes text, "2024.1.5" turning into "2024-1-5"; if it cannot be read as text it
// stays as it was.
void DotsToDashes(com::Variant& value) {
  com::Try([&] {
    value = com::Variant(text::ReplaceAll(value.ToString(), ".", "-"));
  });
}

std::string SqlEscape(const std::string& s) { return db::EscapeLiteral(s); }

std::string SqlQuote(const std::string& s) { return db::QuoteLiteral(s); }

}  // namespace ca

namespace ca {

namespace detail {
bool IsDateValue(const com::Variant& v, double* serial);
}

// IsDate of the runtime: a Date, or a text that reads as a date (a bare number is no date).
bool detail::IsDateValue(const com::Variant& v, double* serial) {
  // serial is written only once the value has passed as a date, and a null pointer asks for the
  // test alone.
  if (!com::IsDate(v)) return false;
  if (serial) *serial = com::CDate(v).ToDate();
  return true;
}

std::string FormatValidDate(com::Variant& value) {
  // Dots go before the test, so "2024.1.5" is judged as "2024-1-5" and comes out as "2024-01-05".
  // The caller's variable keeps the dashes.
  DotsToDashes(value);
  double serial = 0;
  if (!detail::IsDateValue(value, &serial)) return "";
  int y, m, d;
  text::YmdFromSerial(serial, y, m, d);
  // Years outside the range of a T-SQL datetime are answered like a value that is no date, with
  // "".
  if (y < 1753 || y > 9999) return "";
  return text::IsoDate(serial);
}

std::string FormatValidDate(const com::Variant& value) {
  com::Variant copy = value;
  return FormatValidDate(copy);
}

}  // namespace ca
