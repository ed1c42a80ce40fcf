/*
 * Implements a tagged value with the conversions, comparisons and operators of a Basic-style
 * runtime. Numbers, dates and booleans share one double, num_, and type_ says how to read it; a
 * Decimal also keeps its exact digits in str_. The operators settle Null first, then work on
 * doubles or 32-bit integers and build a result whose type follows from the operands. Failures
 * leave through Raise with a number: 6 for a value out of range, 13 for a type or text that does
 * not fit, 94 for Null where a value is needed.
 */
#include "platform/com/variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/com/convert.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/object.h"

namespace com {

using detail::NumParse;

namespace {

// Both bounds are inclusive, and a NaN fails the comparisons, so it never counts as fitting and
// never reaches an integer cast.
bool FitsLong(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }
bool FitsInteger(double v) { return v >= -32768.0 && v <= 32767.0; }

// A decimal number's digits in one form: no leading zeros before the point but one, no trailing
// zeros after it, no point without places, "0" for zero of either sign; "" for a text that is no
// such number.
std::string CanonicalDigits(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) negative = s[0] == '-', s.remove_prefix(1);
  const size_t point = s.find('.');
  std::string_view whole = s.substr(0, point), places = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  // "5." and ".5" pass, while an empty text, a lone sign and a lone point do not.
  if (whole.empty() && places.empty()) return "";
  for (char c : whole)
    if (c < '0' || c > '9') return "";
  for (char c : places)
    if (c < '0' || c > '9') return "";
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  while (!places.empty() && places.back() == '0') places.remove_suffix(1);
  // "-007.50" ends as "-7.5", ".0" as "0", and "-0.00" loses its sign below. With one form per
  // value, equal numbers are equal texts, which FromDigits and CompareDigits rely on.
  std::string out = whole.empty() ? "0" : std::string(whole);
  if (!places.empty()) out += '.', out += places;
  if (negative && out != "0") out.insert(0, 1, '-');
  return out;
}

// The digits a double gives back: its shortest decimal that reads as the same double.
std::string DigitsOfDouble(double d) {
  // Room for any finite double in fixed notation: up to 309 digits before the point, or some 300
  // zeros and 17 digits after it.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  return CanonicalDigits(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Two canonical digit texts compared as the numbers they are.
int CompareDigits(const std::string& a, const std::string& b) {
  const bool na = !a.empty() && a[0] == '-', nb = !b.empty() && b[0] == '-';
  if (na != nb) return na ? -1 : 1;
  std::string_view x(a), y(b);
  if (na) x.remove_prefix(1), y.remove_prefix(1);
  // With no leading zeros, the longer whole part is the larger: 12.5 has its point at 2, 9.75 at
  // 1. A text without a point uses its length as the position.
  const size_t px = std::min(x.find('.'), x.size()), py = std::min(y.find('.'), y.size());
  int c = px != py ? (px < py ? -1 : 1) : 0;
  if (c == 0) {
    // as many digits before the point: the texts compare as their characters ('.' below digits)
    const int t = x.compare(y);
    c = t < 0 ? -1 : (t > 0 ? 1 : 0);
  }
  // Only magnitudes were compared, and both signs are equal here, so two negatives turn the order
  // round: for -3 and -2 the magnitudes give 1 and the result is -1.
  return na ? -c : c;
}

}  // namespace

// True is held as -1, an integer with all its bits set; Bitwise depends on this when it looks for
// -1.
Variant::Variant(bool b) : type_(VarType::Boolean), num_(b ? -1 : 0) {}
Variant::Variant(int16_t i) : type_(VarType::Integer), num_(i) {}
Variant::Variant(int i) : type_(VarType::Long), num_(i) {}
Variant::Variant(long i) : type_(VarType::Long), num_(static_cast<double>(i)) {
  // This constructor raises outside the 32-bit range, while those for long long and the unsigned
  // types switch to Double: 3000000000u becomes a Double.
  if (!FitsLong(num_)) Raise(6);
}
Variant::Variant(long long i) : type_(VarType::Long), num_(static_cast<double>(i)) {
  if (!FitsLong(num_)) type_ = VarType::Double;
}
Variant::Variant(unsigned int i) : type_(VarType::Long), num_(static_cast<double>(i)) {
  if (!FitsLong(num_)) type_ = VarType::Double;
}
Variant::Variant(unsigned long i) : type_(VarType::Long), num_(static_cast<double>(i)) {
  if (!FitsLong(num_)) type_ = VarType::Double;
}
Variant::Variant(unsigned long long i) : type_(VarType::Long), num_(static_cast<double>(i)) {
  if (!FitsLong(num_)) type_ = VarType::Double;
}
Variant::Variant(double d) : type_(VarType::Double), num_(d) {}
// A null pointer becomes an empty string, since std::string cannot be built from one.
Variant::Variant(const char* s) : type_(VarType::String), str_(s ? s : "") {}
Variant::Variant(std::string s) : type_(VarType::String), str_(std::move(s)) {}
Variant::Variant(std::string_view s) : type_(VarType::String), str_(s) {}
Variant::Variant(ObjectPtr o) : type_(VarType::Object), obj_(std::move(o)) {}

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

double Variant::CurrencyNumber(double value) {
  // Rounding is done in ten-thousandths: 1.23456 becomes 12345.6, rounds to 12346 and returns as
  // 1.2346.
  const double units = value * 10000.0;
  // A value already of four places (every one read from a money column) is a whole number of
  // ten-thousandths: nothing to round, and its cast back says so without the rounding's calls.
  const bool whole = std::fabs(units) < 4.0e15 && static_cast<double>(static_cast<long long>(units)) == units;
  // The bound is tested before the cast, which would be undefined for a value too large for long
  // long; below it, whole numbers are exact in a double.
  return (whole ? units : detail::RoundHalfEven(units)) / 10000.0;
}

Variant Variant::Currency(double value) {
  if (!FitsCurrency(value)) Raise(6);
  Variant v;
  v.type_ = VarType::Currency;
  v.num_ = CurrencyNumber(value);
  return v;
}

Variant Variant::FromDate(double serial) {
  if (!detail::SerialInRange(serial)) Raise(6);
  Variant v;
  v.type_ = VarType::Date;
  v.num_ = serial;
  return v;
}

Variant Variant::Array(VariantArray items, int lowerBound) {
  Variant v;
  v.type_ = VarType::Array;
  v.arr_ = std::make_shared<VariantArray>(std::move(items));
  v.lbound_ = lowerBound;
  return v;
}

Variant Variant::Integer(int16_t value) { return Variant(value); }

Variant Variant::FromDigits(std::string_view digits) {
  std::string canonical = CanonicalDigits(digits);
  if (canonical.empty()) Raise(13);
  const double d = std::strtod(canonical.c_str(), nullptr);
  if (std::isinf(d)) Raise(6);
  // A Decimal is made only when a double cannot give the digits back. "0.1" returns unchanged and
  // becomes a Double; "9007199254740993" comes back as 9007199254740992, so it stays a Decimal
  // with that double in num_ and the exact text in str_. The result's type therefore depends on
  // the value.
  if (DigitsOfDouble(d) == canonical) return Variant(d);
  Variant v;
  v.type_ = VarType::Decimal;
  v.num_ = d;
  v.str_ = std::move(canonical);
  return v;
}
Variant Variant::Long(int32_t value) { return Variant(static_cast<int>(value)); }

bool Variant::IsNumberType(VarType type) {
  switch (type) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
    case VarType::Boolean:
      return true;
    default:
      return false;
  }
}

// The type check must come before arr_ is dereferenced, as other types have no array behind it.
VariantArray& Variant::Items() {
  if (type_ != VarType::Array) Raise(13);
  return *arr_;
}

const VariantArray& Variant::Items() const {
  if (type_ != VarType::Array) Raise(13);
  return *arr_;
}

int Variant::UBound() const {
  if (type_ != VarType::Array) Raise(13);
  // Three items from lower bound 1 give 3. An empty array gives one less than its lower bound, so
  // a loop from the lower to the upper bound does not run.
  return lbound_ + static_cast<int>(arr_->size()) - 1;
}

std::string Variant::ToString() const {
  switch (type_) {
    case VarType::Empty:
      return "";
    case VarType::Null:
      Raise(94);
    case VarType::Boolean:
      return num_ != 0 ? "True" : "False";
    case VarType::Integer:
    case VarType::Long: {
      char buf[24];
      // Whole values without the printf machinery (a negative zero keeps its printed sign).
      const auto whole = static_cast<long long>(num_);
      if (static_cast<double>(whole) == num_ && (whole != 0 || !std::signbit(num_)))
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, whole).ptr);
      std::snprintf(buf, sizeof buf, "%.0f", num_);
      return buf;
    }
    case VarType::Double:
      return detail::FormatGeneral(num_);
    case VarType::Currency:
      return detail::FormatCurrency(num_);
    case VarType::Date:
      return detail::FormatDateDefault(num_);
    case VarType::String:
    // A Decimal prints its kept digits, not num_, which may have lost some.
    case VarType::Decimal:
      return str_;
    default:
      Raise(13);
  }
}

double Variant::ToDouble() const {
  switch (type_) {
    case VarType::Empty:
      return 0;
    case VarType::Null:
      Raise(94);
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
    // A Decimal gives its nearest double, so digits beyond that do not take part in arithmetic.
    case VarType::Decimal:
    case VarType::Date:
      return num_;
    case VarType::String: {
      double v = 0;
      switch (detail::ParseNumber(str_, v)) {
        case NumParse::Ok:
          return v;
        case NumParse::Overflow:
          Raise(6);
        case NumParse::NotNumber:
          Raise(13);
      }
      Raise(13);
    }
    default:
      Raise(13);
  }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested after
// rounding, so 2147483647.4 still fits, while 2147483647.5 rounds up to 2147483648 and raises 6.
int32_t Variant::ToLong() const {
  double v = detail::RoundHalfEven(ToDouble());
  if (!FitsLong(v)) Raise(6);
  return static_cast<int32_t>(v);
}

int16_t Variant::ToInteger() const {
  double v = detail::RoundHalfEven(ToDouble());
  if (!FitsInteger(v)) Raise(6);
  return static_cast<int16_t>(v);
}

// The two words are accepted in any case and with blanks around them. Any other text must read as
// a number, so "0" is false and "2" is true, and text that is neither raises 13.
bool Variant::ToBool() const {
  if (type_ == VarType::String) {
    std::string t = detail::UpperAscii(detail::TrimBlanks(str_));
    if (t == "TRUE") return true;
    if (t == "FALSE") return false;
  }
  return ToDouble() != 0;
}

double Variant::ToDate() const {
  switch (type_) {
    case VarType::Empty:
      return 0;
    case VarType::Null:
      Raise(94);
    case VarType::String: {
      double serial = 0;
      if (!detail::ParseDate(str_, serial)) Raise(13);
      return serial;
    }
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
    case VarType::Date:
      // The number is taken as a date serial, fraction included. Its type is acceptable, so a
      // failure here is 6 and not 13.
      if (!detail::SerialInRange(num_)) Raise(6);
      return num_;
    default:
      Raise(13);
  }
}

// Nothing passes the check, so the pointer returned may be null and callers must test it.
ObjectPtr Variant::ToObject() const {
  if (type_ != VarType::Object) Raise(424);
  return obj_;
}

// Objects are equal by identity, and arrays by lower bound, size and items in order, where Compare
// would raise 13. Everything else follows Equal: the number 1 equals the text "1", and Null does
// not equal Null, so an array holding a Null is not even equal to itself.
bool Variant::operator==(const Variant& other) const {
  if (type_ == VarType::Object || other.type_ == VarType::Object)
    return type_ == other.type_ && obj_ == other.obj_;
  if (type_ == VarType::Array || other.type_ == VarType::Array) {
    if (type_ != other.type_ || lbound_ != other.lbound_ || arr_->size() != other.arr_->size())
      return false;
    for (size_t i = 0; i < arr_->size(); ++i)
      if (!((*arr_)[i] == (*other.arr_)[i])) return false;
    return true;
  }
  // A comparison that raises counts as unequal, so no Error leaves the operator.
  try {
    return Equal(*this, other);
  } catch (const Error&) {
    return false;
  }
}

Variant Nothing() { return Variant(ObjectPtr()); }

namespace {

int CompareText(const std::string& a, const std::string& b, CompareMode mode) {
  int c;
  if (mode == CompareMode::Text)
    c = detail::UpperAscii(a).compare(detail::UpperAscii(b));
  else
    c = a.compare(b);
  // std::string::compare promises only a sign; this pins it to -1, 0 or 1, the values that Compare
  // hands out.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareNum(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Unlike IsNumberType, this includes Date, which is compared by its serial.
bool IsNumericKind(VarType t) {
  return t == VarType::Boolean || t == VarType::Integer || t == VarType::Long || t == VarType::Double ||
         t == VarType::Currency || t == VarType::Decimal || t == VarType::Date;
}

// The digits a number stands for: a Decimal's own, another number's double's.
std::string DigitsOf(const Variant& v) { return v.Type() == VarType::Decimal ? v.StrRef() : DigitsOfDouble(v.NumRaw()); }

// Two numbers: by their doubles, which rounding keeps in order; where the doubles are the same
// and one is a Decimal, by the digits.
int CompareNumbers(const Variant& a, const Variant& b) {
  // Rounding can merge two values but not swap them. The Double 9007199254740992 and the Decimal
  // 9007199254740993 share one double, so the digits decide and the result is -1.
  const int r = CompareNum(a.NumRaw(), b.NumRaw());
  if (r != 0 || (a.Type() != VarType::Decimal && b.Type() != VarType::Decimal)) return r;
  return CompareDigits(DigitsOf(a), DigitsOf(b));
}

// A number against a text: the text's value when it reads as a number (or as a date against a
// date), otherwise the number sorts first.
int CompareNumText(const Variant& num, const std::string& text) {
  double v = 0;
  if (num.Type() == VarType::Decimal) {
    // Digits are tried first so that a long number in text is not rounded before it meets a
    // Decimal. A text CanonicalDigits rejects, such as one with an exponent, goes on to
    // ParseNumber.
    const std::string digits = CanonicalDigits(detail::TrimBlanks(text));
    if (!digits.empty()) return CompareNumbers(num, Variant::FromDigits(digits));
  }
  if (detail::ParseNumber(text, v) == NumParse::Ok) return CompareNum(num.NumRaw(), v);
  // Tried only after the text failed as a number, so a text that reads both ways counts as the
  // number.
  if (num.Type() == VarType::Date && detail::ParseDate(text, v)) return CompareNum(num.NumRaw(), v);
  return -1;
}

}  // namespace

// Returns a Variant so that an unknown result can be told apart: Null when either side is Null,
// otherwise a Long of -1, 0 or 1. Null is tested first, so Null against an array gives Null and
// not 13.
Variant Compare(const Variant& a, const Variant& b, CompareMode mode) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  VarType ta = a.Type(), tb = b.Type();
  if (ta == VarType::Object || tb == VarType::Object || ta == VarType::Array ||
      tb == VarType::Array)
    Raise(13);
  int r;
  if (ta == VarType::String && tb == VarType::String) {
    r = CompareText(a.StrRef(), b.StrRef(), mode);
  } else if (ta == VarType::Empty && tb == VarType::Empty) {
    r = 0;
  } else if (ta == VarType::Empty) {
    // Empty takes the form of the other side: "" against a text, 0 against a number or date.
    r = tb == VarType::String ? CompareText("", b.StrRef(), mode) : CompareNum(0, b.NumRaw());
  } else if (tb == VarType::Empty) {
    r = ta == VarType::String ? CompareText(a.StrRef(), "", mode) : CompareNum(a.NumRaw(), 0);
  } else if (IsNumericKind(ta) && IsNumericKind(tb)) {
    r = CompareNumbers(a, b);
  } else if (IsNumericKind(ta)) {
    r = CompareNumText(a, b.StrRef());
  } else {
    // What remains is a text on the left and a number on the right. The helper wants the number
    // first, so the sides are swapped and the sign turned: "10" against 9 gives -1 inside and 1
    // here.
    r = -CompareNumText(b, a.StrRef());
  }
  return Variant(r);
}

bool Equal(const Variant& a, const Variant& b, CompareMode mode) {
  Variant c = Compare(a, b, mode);
  // An unknown result counts as not equal, so a false answer does not prove that the values differ
  // when one is Null.
  return !c.IsNull() && c.NumRaw() == 0;
}

Variant Concat(const Variant& a, const Variant& b) {
  if (a.IsNull() && b.IsNull()) return Variant::Null();
  // A single Null joins as empty text, unlike in Add, where one Null makes the whole result Null.
  std::string s = a.IsNull() ? std::string() : a.ToString();
  if (!b.IsNull()) s += b.ToString();
  return Variant(std::move(s));
}

namespace {

// Result kinds of arithmetic, least to most precise as the runtime orders them.
enum class Kind { Integer = 0, Long = 1, Currency = 2, Double = 3 };

// Callers deal with Null beforehand; here it would fall to the default and raise 13 like an array
// or object. A string is a Double whatever it holds, and Empty counts as an Integer.
Kind KindOf(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
      return Kind::Integer;
    case VarType::Long:
      return Kind::Long;
    case VarType::Currency:
      return Kind::Currency;
    case VarType::Double:
    case VarType::Decimal:  // the runtime's Decimal arithmetic is done on the nearest double: a
                            // result of more than 17 digits keeps the first 17 (a Double)
    case VarType::String:
    case VarType::Date:
      return Kind::Double;
    default:
      Raise(13);
  }
}

// Builds a result of kind k, widening Integer to Long to Double on overflow as the runtime does.
Variant Make(Kind k, double v) {
  // A value that does not fit falls to the next line: 30000 + 30000 in Integers gives the Long
  // 60000, and 3000000000 from Longs ends as a Double. For these two kinds v must be whole, as the
  // casts would cut off a fraction.
  if (k == Kind::Integer && FitsInteger(v)) return Variant(static_cast<int16_t>(v));
  if (k <= Kind::Long && FitsLong(v)) return Variant(static_cast<int>(v));
  // Currency does not widen: a value outside its range raises 6, and one inside is rounded to four
  // places.
  if (k == Kind::Currency) return Variant::Currency(v);
  return Variant(v);
}

enum class Op { Add, Sub, Mul };

Variant Arith(const Variant& a, const Variant& b, Op op) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  // The order of the enumerators does the promotion: Integer with Long gives Long, and Currency
  // with Double gives Double. Reordering them would change result types.
  Kind k = std::max(KindOf(a), KindOf(b));
  double x = a.ToDouble(), y = b.ToDouble();
  double r = op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y);
  bool da = a.Type() == VarType::Date, db = b.Type() == VarType::Date;
  // Two dates subtracted give a plain number of days, while any other sum or difference with a
  // date is a Date, whose range FromDate checks. A product is no date and goes on as a Double.
  if ((da || db) && op != Op::Mul) {
    if (op == Op::Sub && da && db) return Variant(r);
    return Variant::FromDate(r);
  }
  if (std::isinf(r)) Raise(6);
  return Make(k, r);
}

// Empty and Boolean count as Integer too, so integer division, remainder and bit operations on
// them give an Integer where the result fits.
bool IntegerOnly(const Variant& a, const Variant& b) {
  return KindOf(a) == Kind::Integer && KindOf(b) == Kind::Integer;
}

}  // namespace

Variant Add(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  // Text joins only with text or Empty; beside a number it is converted and added. "2" + "3" is
  // "23", but "2" + 3 is the Double 5.
  if (a.IsString() && (b.IsString() || b.IsEmpty())) return Variant(a.StrRef() + b.ToString());
  if (b.IsString() && a.IsEmpty()) return Variant(b.StrRef());
  return Arith(a, b, Op::Add);
}

Variant Sub(const Variant& a, const Variant& b) { return Arith(a, b, Op::Sub); }
Variant Mul(const Variant& a, const Variant& b) { return Arith(a, b, Op::Mul); }

Variant Div(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  // Called only for their check of the type; the kinds themselves are not needed, since a quotient
  // is a Double whatever the operands.
  KindOf(a);
  KindOf(b);
  double x = a.ToDouble(), y = b.ToDouble();
  // Zero divided by zero is an overflow (6); anything else divided by zero is error 11.
  if (y == 0) Raise(x == 0 ? 6 : 11);
  double r = x / y;
  if (std::isinf(r)) Raise(6);
  return Variant(r);
}

Variant IntDiv(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  bool small = IntegerOnly(a, b);
  // The operands are rounded before dividing, and the quotient is cut towards zero: 7.5 by 2
  // becomes 8 by 2, which is 4, and -7 by 2 gives -3. A divisor of 0.4 rounds to 0 and raises 11.
  int32_t x = a.ToLong(), y = b.ToLong();
  if (y == 0) Raise(11);
  double r = static_cast<double>(x / y);
  if (y == -1) r = -static_cast<double>(x);
  return Make(small ? Kind::Integer : Kind::Long, r);
}

Variant Mod(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  bool small = IntegerOnly(a, b);
  int32_t x = a.ToLong(), y = b.ToLong();
  if (y == 0) Raise(11);
  // A divisor of -1 is answered without dividing, because -2147483648 % -1 overflows in C++.
  // Otherwise the remainder takes the dividend's sign: -7 and 3 give -1.
  int32_t r = y == -1 ? 0 : x % y;
  return Make(small ? Kind::Integer : Kind::Long, r);
}

Variant Neg(const Variant& a) {
  if (a.IsNull()) return Variant::Null();
  if (a.Type() == VarType::Date) return Variant::FromDate(-a.NumRaw());
  // The sign is changed in the text, so no digit is lost through a double. Canonical digits carry
  // a minus only in front, and never a plus.
  if (a.Type() == VarType::Decimal) return Variant::FromDigits(a.StrRef()[0] == '-' ? a.StrRef().substr(1) : "-" + a.StrRef());
  // The negative of the Integer -32768 does not fit and becomes the Long 32768. True turns into
  // the Integer 1.
  return Make(KindOf(a), -a.ToDouble());
}

namespace {

enum class Logic { And, Or };

Variant Bitwise(const Variant& a, const Variant& b, Logic op) {
  if (a.IsNull() && b.IsNull()) return Variant::Null();
  if (a.IsNull() || b.IsNull()) {
    const Variant& x = a.IsNull() ? b : a;
    // ToLong gives True as -1, so the two tests below serve Booleans and numbers alike: a side
    // that fixes all bits decides, while 5 And Null stays Null.
    int32_t v = x.ToLong();
    // Null And False is False, Null Or True is True; anything else stays unknown.
    if (op == Logic::And && v == 0) return x.Type() == VarType::Boolean ? Variant(false) : x;
    if (op == Logic::Or && v == -1) return x.Type() == VarType::Boolean ? Variant(true) : x;
    return Variant::Null();
  }
  if (a.Type() == VarType::Boolean && b.Type() == VarType::Boolean) {
    bool x = a.NumRaw() != 0, y = b.NumRaw() != 0;
    return Variant(op == Logic::And ? (x && y) : (x || y));
  }
  // A Boolean beside a number takes part with its bits: True And 6 is -1 & 6, which is 6.
  bool small = IntegerOnly(a, b);
  int32_t x = a.ToLong(), y = b.ToLong();
  int32_t r = op == Logic::And ? (x & y) : (x | y);
  return Make(small ? Kind::Integer : Kind::Long, r);
}

}  // namespace

Variant Not(const Variant& a) {
  if (a.IsNull()) return Variant::Null();
  if (a.Type() == VarType::Boolean) return Variant(a.NumRaw() == 0);
  // The complement is taken in the operand's own width, so the result stays an Integer: 5 gives
  // -6, and Empty gives -1. Other kinds are rounded to a Long first.
  if (KindOf(a) == Kind::Integer) return Variant(static_cast<int16_t>(~a.ToInteger()));
  return Variant(static_cast<int>(~a.ToLong()));
}

Variant And(const Variant& a, const Variant& b) { return Bitwise(a, b, Logic::And); }
Variant Or(const Variant& a, const Variant& b) { return Bitwise(a, b, Logic::Or); }

// The enumerators' numeric values are the answer callers receive, so renumbering VarType changes
// results.
int VarTypeOf(const Variant& v) { return static_cast<int>(v.Type()); }

// Unlike ToString, this gives "" for Null instead of raising 94; arrays and objects still raise
// 13.
std::string TextOf(const Variant& v) { return v.IsNull() || v.IsEmpty() ? "" : v.ToString(); }

std::string TypeName(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Double: return "Double";
    case VarType::Decimal: return "Decimal";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Boolean: return "Boolean";
    case VarType::Array: return "Variant()";
    // The pointer is tested first because an object Variant may hold Nothing; otherwise the object
    // names its own class through the virtual call.
    case VarType::Object: return v.Obj() ? v.Obj()->ClassName() : "Nothing";
  }
  return "Unknown";
}

}  // namespace com
