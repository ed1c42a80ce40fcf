// Numbers a user types into the module's forms, checked before they reach a statement.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/variant.h"
#include "platform/db/typednumber.h"

namespace ca {

// The error a refused number raises, and its source: a form that knows the row and field of the
// cell names them (RowFieldRefusal) in front of the error's text. The source stays when a
// configured action's error is passed on as the helper's own (8888).
constexpr long kErrTypedNumber = 13;
constexpr const char* kTypedNumberSource = "TypedNumber";
// An error of a refused number, raised here or passed on.
bool IsTypedNumberError(const com::Error& e);

// The one refusal of an amount that cannot be kept (no number, beyond the bound, more than four
// places), wherever it is typed: the bound in the login's words.
std::string AmountRefusalText();

// The one wording of a typed text that is no number ("输入的数据不是数字，请重新输入！").
inline constexpr const char* kNotANumberKey = "Norv.ca.tekvar.frmdepcs.06211";

// What is wrong with a typed number, as the forms say it: a text that is no number the one "not a
// number" message (kNotANumberKey), in every column; a number below 0 the form's own message where
// it has one (`negativeKey`); an amount (a money column's rule) that cannot be kept otherwise
// AmountRefusalText; any other fault the rule's limit.
std::string NumberRefusalText(const db::TypedNumber& number, const db::NumberRule& rule,
                              const char* negativeKey = nullptr);

// The check of an amount typed into a cell: a number (a sign, thousands separators and trailing
// zeros allowed) that the store keeps as typed. Refused with AmountRefusalText (information icon,
// under `title`): false. `read`, when given, gets the number as read.
bool CheckNumberText(const std::string& text, const std::string& title, db::TypedNumber* read = nullptr);

// A number cell's longest text (an amount's, a quantity's): none. A number is refused by the check,
// never cut by the cell (leading zeros, separators and trailing zeros make an accepted text of any
// length, and a cut number would be saved as another).
inline constexpr int kAmountCellLength = 0;
inline constexpr int kNumberCellLength = kAmountCellLength;

// The display pattern of a number cell whose format shows `places` decimals and whose column keeps
// `kept`: at least the format's places, and every further place that is stored, up to the kept
// ones ("0.00##"), so that a cell and its totals show what is stored.
std::string NumberCellFormat(int places, int kept = com::kAmountDecimals);

// Totals are the exact sums of the stored values, in one rule wherever a total is made (a grid's
// total rows, a summary's columns): every place a column stores is kept (money four, a float up
// to its fifteen significant digits) to kExactSumPlaces, and a total shows at least its column's
// places.
inline constexpr int kExactSumPlaces = 10;
// The exact sum of a stored amount or quantity as a column of a SQL summary.
std::string ExactSumColumn(const std::string& expression);
// A stored value or a sum as a total shows it: every place it holds, to kExactSumPlaces and as far
// as a double's fifteen significant digits carry (no tail of the binary number shows), and at
// least `minPlaces`. A value beyond 10^38 or not finite as BeyondAmountText shows it.
std::string ExactSumText(double value, int minPlaces);

// A refusal with the row (as the grid numbers it) and the field's caption in front.
std::string RowFieldRefusal(const std::string& row, const std::string& field, const std::string& refusal);

// A number typed for `table`.`column` (blank counts as 0), checked against the column's declared
// type and the sign the field takes: its SQL literal, exact as typed. Refused with kErrTypedNumber
// and NumberRefusalText.
std::string TypedColumnNumber(const std::string& typed, const std::string& table, const std::string& column,
                              bool negative, const char* negativeKey = nullptr);
// The same against a rule the caller made (a field that keeps other places than its column).
std::string TypedRuleNumber(const std::string& typed, const db::NumberRule& rule, const char* negativeKey = nullptr);

// The value of a row whose save refused one of its fields: the field, so that the form names the
// row and the column in front of the refusal.
inline constexpr const char* kRefusedFieldKey = "refusedfield";

// An amount as a cell holds and shows it: every place the store keeps of it (at least the
// money format's, at most four), so that what is shown and added up is what is stored. A stored
// value beyond a Currency reads as the number it is; Null as "".
std::string AmountCellText(const com::Variant& amount);
std::string AmountCellText(com::Scaled tenThousandths);
// The same written into `buf` (com::kScaledTextMax bytes), for a listing that shows one a cell.
std::string_view AmountCellTextIn(char* buf, com::Scaled tenThousandths);
// Whether a stored amount is a number (or a text of one) rather than a value no amount format
// takes.
bool IsAmountNumber(const com::Variant& amount);
// The ten-thousandths of a stored amount; false for a value that is no number and for a number
// that has none (not finite, or 10^38 of them and more).
bool AmountUnits(const com::Variant& amount, com::Scaled& units);
// The ten-thousandths of an amount cell's text ("" counts 0); false for a text that is no number.
bool AmountCellUnits(const std::string& text, com::Scaled& units);

}  // namespace ca
