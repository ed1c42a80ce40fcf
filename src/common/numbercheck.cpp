/*
 * Checks typed numbers against a column's rule and turns stored amounts into cell text and back.
 * TypedColumnNumber looks up the rule and TypedRuleNumber applies it, raising a refusal whose
 * source IsTypedNumberError recognises. Amount cells go through whole ten-thousandths: AmountUnits
 * and AmountCellUnits produce them and AmountCellText writes them out, so amounts can be added up
 * without binary remainders.
 */
#include "common/numbercheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/dbaccess.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"

namespace ca {

std::string AmountRefusalText() {
  return GetText("Norv.ca.tekvar.amount.refused", com::kAmountIntegerDigits, com::kAmountDecimals,
                 std::string(com::kLargestAmountText));
}

bool CheckNumberText(const std::string& text, const std::string& title, db::TypedNumber* read) {
  const db::TypedNumber number = db::ReadTypedNumber(text, db::NumberRuleOf("money"));
  // Filled before the test, so a caller also learns the fault of a refused number.
  if (read) *read = number;
  if (number.ok()) return true;
  LangMsgBox(AmountRefusalText(), vbInformation, title);
  return false;
}

std::string NumberRefusalText(const db::TypedNumber& number, const db::NumberRule& rule, const char* negativeKey) {
  // The tests run from the special case to the general: a negative amount without its own message
  // skips the amount wording and ends in the rule's limit text.
  if (number.fault == db::NumberFault::kNegative && negativeKey) return GetText(negativeKey);
  // A text that is no number is told in one wording, in an amount's column as in any other.
  if (number.fault == db::NumberFault::kNotNumber) return GetText(kNotANumberKey);
  if (rule.money && number.fault != db::NumberFault::kNegative) return AmountRefusalText();
  return GetText("Norv.ca.tekvar.costinput.badnumber", db::NumberFaultText(number.fault, rule));
}

std::string RowFieldRefusal(const std::string& row, const std::string& field, const std::string& refusal) {
  return GetText("Norv.ca.tekvar.costinput.rowfield", row, text::Trim(field), refusal);
}

std::string TypedColumnNumber(const std::string& typed, const std::string& table, const std::string& column,
                              bool negative, const char* negativeKey) {
  return TypedRuleNumber(typed, db::ColumnNumberRule(*detail::SuiteConn(), table, column, negative), negativeKey);
}

std::string TypedRuleNumber(const std::string& typed, const db::NumberRule& rule, const char* negativeKey) {
  // A blank goes through the rule as 0; other text is read untrimmed, as typed.
  const db::TypedNumber number = db::ReadTypedNumber(text::Trim(typed).empty() ? "0" : typed, rule);
  if (!number.ok()) com::Raise(kErrTypedNumber, NumberRefusalText(number, rule, negativeKey), kTypedNumberSource);
  return number.literal;
}

// The source is compared because 13 is also the ordinary type mismatch number.
bool IsTypedNumberError(const com::Error& e) { return e.Source() == kTypedNumberSource; }

std::string_view AmountCellTextIn(char* buf, com::Scaled tenThousandths) {
  // At least the places of the money format, as every amount of the module is shown.
  const int moneyPlaces = G().gMoneyDec;
  return com::ScaledTextIn(buf, tenThousandths, com::kAmountDecimals, moneyPlaces > 0 ? moneyPlaces : 0);
}

std::string AmountCellText(com::Scaled tenThousandths) {
  // The view returned points into this local buffer, so it is copied before the buffer goes.
  char buf[com::kScaledTextMax];
  return std::string(AmountCellTextIn(buf, tenThousandths));
}

std::string NumberCellFormat(int places, int kept) {
  places = places < 0 ? 0 : places;
  // Places 2 and kept 4 give two zeros and two # marks, 0.00##; places 3 and kept 2 give 0.000; 0
  // and 0 give a bare 0 without the point.
  const int optional = kept > places ? kept - places : 0;
  if (places + optional == 0) return "0";
  return "0." + std::string(static_cast<size_t>(places), '0') + std::string(static_cast<size_t>(optional), '#');
}

std::string ExactSumColumn(const std::string& expression) {
  return "convert(decimal(38," + std::to_string(kExactSumPlaces) + "),sum(" + expression + "))";
}

std::string ExactSumText(double value, int minPlaces) {
  constexpr int kDoubleDigits = 15;
  if (!std::isfinite(value)) return com::BeyondAmountText(value);
  // The digits before the point, as printed (a logarithm rounds 99999999999.9999 up to 11).
  std::vector<char> text(400);
  const int whole = std::snprintf(text.data(), text.size(), "%.0f", std::floor(std::fabs(value)));
  // 99999999999.9999 has 11 whole digits and keeps 4 places; 1234.5 has 4, and the 11 left are
  // capped at 10.
  const int places = std::clamp(kDoubleDigits - whole, 0, kExactSumPlaces);
  std::snprintf(text.data(), text.size(), "%.*f", places, value);
  com::Scaled units = 0;
  if (!com::ParseScaled(text.data(), places, units)) return com::BeyondAmountText(value);
  return com::ScaledText(units, places, minPlaces);
}

bool IsAmountNumber(const com::Variant& amount) {
  return amount.IsNumber() || (amount.IsString() && com::IsNumeric(amount));
}

bool AmountUnits(const com::Variant& amount, com::Scaled& units) {
  return IsAmountNumber(amount) && com::ToScaled(com::CDbl(amount), com::kAmountDecimals, units);
}

std::string AmountCellText(const com::Variant& amount) {
  if (amount.IsNull() || amount.IsEmpty()) return "";
  // Text that is no number is shown as it stands.
  if (!IsAmountNumber(amount)) return com::CStr(amount);
  const double value = com::CDbl(amount);
  com::Scaled units = 0;
  // units is used only when both tests pass; a value outside Currency goes to BeyondAmountText
  // even where its ten-thousandths could still be counted.
  if (!com::FitsCurrency(value) || !AmountUnits(amount, units)) return com::BeyondAmountText(value);
  return AmountCellText(units);
}

bool AmountCellUnits(const std::string& text, com::Scaled& units) {
  const std::string t = text::Trim(text);
  if (t.empty()) {
    units = 0;
    return true;
  }
  if (com::ParseScaled(t, com::kAmountDecimals, units)) return true;
  // A number beyond a Currency shown as its first 15 digits ("9.22337203685478e+17").
  db::NumberRule unlimited;
  // Without a limit on whole digits the long number is accepted here, and ParseScaled gets its
  // literal instead of the shown text.
  unlimited.integerDigits = std::numeric_limits<int>::max();
  const db::TypedNumber number = db::ReadTypedNumber(t, unlimited);
  return number.ok() && com::ParseScaled(number.literal, com::kAmountDecimals, units);
}

}  // namespace ca
