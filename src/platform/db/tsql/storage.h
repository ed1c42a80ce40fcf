// Values as SQL Server stores them in a column or variable of a declared type: money to four
// decimals, decimal(p,s) to its scale, integers range-checked, bits and dates converted or refused
// with SQL Server's message texts. One place for every path that writes (translated statements,
// variables, recordsets, command and procedure parameters).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/moneyrange.h"
#include "platform/com/variant.h"

namespace db::tsql {

struct StoreType {
  enum Kind { None, Money, SmallMoney, Decimal, Int, SmallInt, TinyInt, BigInt, Bit, DateTime, SmallDateTime, Date,
              Float };
  Kind kind = None;
  int precision = 0;
  int scale = 0;
};

// The storage rule of a declared type ("money", "decimal(5,2)", "INT", "nvarchar(20)"). Texts and
// unknown types store values as given (None).
StoreType StoreTypeOf(std::string_view declared);
// A rule as one integer (for the SQL function that stores) and back.
long long StoreCode(const StoreType& t);
StoreType StoreTypeFromCode(long long code);
// SQL Server's name of the type, for error texts.
std::string StoreTypeName(const StoreType& t);
// The largest magnitude a column of the kind holds: money's and smallmoney's bound, an integer
// type's largest; 0 for the rest (a decimal's digits limit it).
double LargestMagnitude(StoreType::Kind kind);

// A value on its way into storage: what SQLite holds (null, integer, real, text).
struct StoreValue {
  enum Type { Null, Integer, Real, Text } type = Null;
  long long i = 0;
  double d = 0;
  std::string_view text;  // Text input
  std::string owned;      // Text output when converted (dates)
  bool same = false;      // output: the input stands unchanged
  // output: the Text in `owned` is the digits of a decimal a double does not give back, which SQLite
  // holds as a blob (the data layer reads it as a Decimal, see types.h's DecimalBlob)
  bool digits = false;
};

// True for a decimal column of more digits than a double keeps (decimal(20,18)): it holds a value
// a double does not give back as the blob of its digits.
inline bool HoldsDigits(const StoreType& t) { return t.kind == StoreType::Decimal && t.precision > 15; }

// Converts `in` to what a column of type `t` holds. False with SQL Server's text in `error` when
// the value cannot be stored.
bool StoreAs(const StoreType& t, const StoreValue& in, StoreValue& out, std::string& error);

// The same for a Variant; raises the data layer's provider error with SQL Server's text.
com::Variant StoreVariant(const StoreType& t, const com::Variant& v);
// The same into `out`, whose storage is used again (a text copied into its own buffer).
void StoreVariant(const StoreType& t, const com::Variant& v, com::Variant& out);
// True when StoreVariant gives `v` itself, by their types alone (a text column, a Long into an int).
bool StoresAsItIs(const StoreType& t, const com::Variant& v);
// The same in place: `v` is assigned only when the column holds it otherwise.
void StoreVariantInPlace(const StoreType& t, com::Variant& v);
// A real as a money, smallmoney or decimal column `t` stores it (StoreVariant's amount without a
// Variant): rounded to the column's scale, beyond its range the provider error with SQL Server's text.
double StoreAmount(const StoreType& t, double value);

// A datetime's time of day: SQL Server keeps it in steps of 1/300 second, shown as milliseconds
// that end in 0, 3 or 7. The milliseconds a number of steps shows, and the steps nearest a count of
// milliseconds (half a step up: .995 is .997, .999 the next second).
inline long long MillisOfSteps(long long steps) { return (steps * 10 + 1) / 3; }
inline long long StepsOfMillis(long long ms) { return (ms * 3 + 5) / 10; }
inline constexpr long long kStepsPerDay = 86400LL * 300;
// The stored text of a datetime `steps` steps into day `days` (days since 1970-01-01, the steps
// within 0 and a day's): "YYYY-MM-DD" at midnight, "YYYY-MM-DD hh:mm:ss" on a whole second, else
// with its milliseconds (".mmm").
std::string DateTimeText(long long days, long long steps);

// Reads a number the way SQL Server converts text: blanks around, optional sign, digits with one
// point, optional exponent. False when the text is not a number.
bool ParseNumber(std::string_view s, double& out, bool& integral);
// Reads a text as SQL Server converts it to money: blanks around, a sign before or after a currency
// sign ($, ¥, £, €), digits with group separators (commas) and one point, no exponent ("$1,234.5",
// "-$5", "1,234"); a currency sign, a sign, a point or a comma alone is 0. False otherwise.
bool ParseMoneyText(std::string_view s, double& out);
// Rounds as SQL Server rounds decimals: half away from zero on the decimal value, so that a double
// a hair below the half (2.675 is 2.67499999…) still rounds up.
double RoundDecimal(double x, int digits, bool truncate);
// `d` as a whole number of `scale` places (rounded half away from zero, or `cut` toward it), read
// from the shortest decimal that is the same double where the scale or the value is past a double's
// digits: a quotient kept to 20 places is 0.12344951000000000000, not the binary value's
// 0.12344951000000002617, and 9E+37 is 9 and 37 zeros. False where the units pass 10^38.
bool ShortestScaled(double d, int scale, com::Scaled& units, bool cut = false);

}  // namespace db::tsql
