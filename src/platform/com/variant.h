// Variant: the one value type of the module, with the conversion rules of the runtime the module
// was written for (16-bit Integer, half-to-even rounding, Null propagation, days since 1899-12-30).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace com {

class Object;
using ObjectPtr = std::shared_ptr<Object>;

// Kind codes are those of the original runtime's VarType.
enum class VarType : int {
  Empty = 0,
  Null = 1,
  Integer = 2,   // 16-bit
  Long = 3,      // 32-bit
  Double = 5,
  Currency = 6,  // fixed point, 4 decimals
  Date = 7,      // days since 1899-12-30, fraction is the time of day
  String = 8,    // UTF-8
  Object = 9,
  Boolean = 11,
  // A number of more digits than a double gives back (a decimal(38,30) value, a quotient to 20
  // places): its digits in the text member, the nearest double in the number member.
  Decimal = 14,
  Array = 8204,  // vbArray | vbVariant: a zero- or n-based array of Variants
};

class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(bool b);
  Variant(int16_t i);
  Variant(int i);  // Long
  Variant(long i);  // Long (range-checked: error 6)
  Variant(long long i);  // Long when it fits, else Double
  Variant(unsigned int i);  // Long when it fits, else Double
  Variant(unsigned long i);  // Long when it fits, else Double
  Variant(unsigned long long i);  // Long when it fits, else Double
  Variant(double d);
  Variant(const char* s);
  Variant(std::string s);
  Variant(std::string_view s);
  Variant(ObjectPtr o);
  Variant(std::nullptr_t) = delete;  // say Variant::Null() or Variant() explicitly

  static Variant Null();
  static Variant Currency(double value);  // rounded to 4 decimals
  // The number a Currency of `value` holds (`value` within a Currency's range): for a reader that
  // keeps it without making the Variant.
  static double CurrencyNumber(double value);
  static Variant FromDate(double serial);
  static Variant Array(VariantArray items, int lowerBound = 0);
  static Variant Integer(int16_t value);  // same as Variant(int16_t), for clarity at call sites
  static Variant Long(int32_t value);
  // A decimal number's digits ("-12.5", "0.14285714285714285714"; no exponent): a Decimal when a
  // double cannot give those digits back, else the Double that does (0.5, 12.25, 1e-3 stay Double,
  // so that code working on Doubles sees no change). Error 13 for a text that is no such number.
  static Variant FromDigits(std::string_view digits);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsObject() const { return type_ == VarType::Object; }
  bool IsArray() const { return type_ == VarType::Array; }
  bool IsString() const { return type_ == VarType::String; }
  bool IsNumber() const { return IsNumberType(type_); }
  static bool IsNumberType(VarType type);  // Integer, Long, Double, Currency, Decimal, Boolean

  // Raw access without conversion (caller checked the type).
  const std::string& StrRef() const { return str_; }  // a String's text, a Decimal's digits
  double NumRaw() const { return num_; }
  const ObjectPtr& Obj() const { return obj_; }  // null for Nothing
  VariantArray& Items();  // error 13 unless an array
  const VariantArray& Items() const;
  int LBound() const { return lbound_; }
  int UBound() const;

  // Conversions with the runtime's rules; each raises com::Error (13 type mismatch, 6 overflow,
  // 94 invalid use of Null) as the runtime would.
  std::string ToString() const;  // CStr
  double ToDouble() const;       // CDbl
  int32_t ToLong() const;        // CLng
  int16_t ToInteger() const;     // CInt
  bool ToBool() const;           // CBool
  double ToDate() const;         // CDate, as a serial
  ObjectPtr ToObject() const;    // error 424 unless an object (Nothing allowed)

  // Equality as the runtime's "=" with text compared binary; Null never equals. For use in tests
  // and containers, not in the module's comparisons (those go through Compare()).
  bool operator==(const Variant& other) const;

 private:
  VarType type_ = VarType::Empty;
  double num_ = 0;  // numbers, booleans (-1/0), dates; Currency holds its value rounded to 1e-4;
                    // a Decimal the double nearest its digits
  std::string str_;  // a String's text; a Decimal's digits, without trailing zeros
  ObjectPtr obj_;
  std::shared_ptr<VariantArray> arr_;
  int lbound_ = 0;
};

// The object the runtime calls Nothing.
Variant Nothing();

// Comparison of the runtime's relational operators (text binary or by text mode). Returns
// Null when either side is Null, else -1, 0 or 1 as a Long.
enum class CompareMode { Binary = 0, Text = 1 };
Variant Compare(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
// Convenience: true when a = b (false when either is Null).
bool Equal(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);

// Operators of the runtime on Variants: Null propagates (except & which treats Null as ""). A
// Decimal takes part through its double (a Double result), except in Neg, which keeps its digits.
Variant Concat(const Variant& a, const Variant& b);  // &
Variant Add(const Variant& a, const Variant& b);     // + (text + text concatenates)
Variant Sub(const Variant& a, const Variant& b);
Variant Mul(const Variant& a, const Variant& b);
Variant Div(const Variant& a, const Variant& b);     // / (division by zero: error 11)
Variant IntDiv(const Variant& a, const Variant& b);  // "\"
Variant Mod(const Variant& a, const Variant& b);
Variant Neg(const Variant& a);
Variant Not(const Variant& a);
Variant And(const Variant& a, const Variant& b);
Variant Or(const Variant& a, const Variant& b);

// The runtime's VarType() and TypeName().
int VarTypeOf(const Variant& v);
std::string TypeName(const Variant& v);

// The text of a value read from a field or a control: "" for Empty and Null.
std::string TextOf(const Variant& v);

}  // namespace com
