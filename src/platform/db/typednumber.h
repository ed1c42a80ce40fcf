// Numbers a user types (into a form's cell, a spreadsheet to import) checked against the column
// they go into, before any statement runs: one rule for every form and import, taken from the
// column's declared type, so that nothing is stored that the column cannot hold as typed (a number
// cut to fewer digits, one no calculation can use) and the refusal says what is wrong.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/moneyrange.h"

namespace db {

class Connection;

// What a column takes from a typed number.
struct NumberRule {
  // Digits before the point: decimal(p,s) p - s, money and float 11 (what a double keeps exactly
  // to four places, see moneyrange.h), int 10, smallint 5, tinyint 3, bigint 15; a number stored
  // as a double never more than 11.
  int integerDigits = com::kAmountIntegerDigits;
  // Digits after the point the column keeps: money and float 4 (an amount's places, see
  // moneyrange.h), decimal(p,s) s; -1 (as many as typed) for a type that holds no number. One with
  // more is refused, never rounded by the column out of sight. WithPlaces narrows it for a field
  // that keeps fewer.
  int decimals = -1;
  bool whole = false;     // an integer column: no fraction
  bool negative = true;   // a value below 0 is taken; the caller clears it for quantities and the like
  // The largest magnitude the type holds where its digits do not say it (money, the integer
  // types); 0 for none. Compared with the digits as typed, not with their nearest double.
  double maxMagnitude = 0;
  bool money = false;  // a money column: an amount
  bool floating = false;  // a float column: fifteen significant digits, eleven of them before the point

  // The rule of a field that keeps `places` decimals of the column (a form's option, the places of
  // a grid column): never more than the column keeps, except that a float column trades digits
  // before the point for places after it beyond four, so that what is kept is still what is typed.
  NumberRule WithPlaces(int places) const;
};

// The rule of a declared type ("decimal(18,4)", "money", "float", "int"); a type that holds no
// number (a text) gives the default rule.
NumberRule NumberRuleOf(std::string_view declaredType);
// The rule of `table`.`column` as the connection's database declares it; `negative` as given.
NumberRule ColumnNumberRule(Connection& conn, const std::string& table, const std::string& column, bool negative);

enum class NumberFault {
  kNone,
  kNotNumber,  // no number: letters, two points, nothing at all
  kNegative,   // below 0 where the rule takes none
  kTooLarge,   // more digits before the point than the column holds (1E+20, 1e308)
  kOutOfRange, // beyond the type's largest value (money, the integer types)
  kDecimals,   // more digits after the point than the rule takes
  kNotWhole,   // a fraction into an integer column
};

struct TypedNumber {
  NumberFault fault = NumberFault::kNone;
  double value = 0;
  // The number as a SQL literal, as exact as typed ("-12.5", "1500" for "1.5E+3"); "" for a text
  // that is no number, and for an exponent beyond any column (1e500). A number the rule refuses
  // otherwise has it too (its digits, for a message).
  std::string literal;
  bool ok() const { return fault == NumberFault::kNone; }
};

// Reads a typed number: blanks around it and thousands separators are allowed, a sign, digits with
// one point, an exponent ("1.5E+3"). Digits and decimals are counted without leading and trailing
// zeros.
TypedNumber ReadTypedNumber(std::string_view text, const NumberRule& rule);

// What is wrong, with the rule's limit, in the login's language ("整数部分最多15位"); "" for none.
std::string NumberFaultText(NumberFault fault, const NumberRule& rule);

}  // namespace db
