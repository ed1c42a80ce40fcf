#include "common/numbercheck.h"

#include "common/dbaccess.h"
#include "common/filehelpers.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/db/connection.h"

namespace ca {

bool CheckNumberText(const std::string& s) {
  bool point = false;
  int intDigits = 0, decimals = 0;
  const char* fault = nullptr;
  for (char32_t c : text::Decode(s)) {
    if (c >= U'0' && c <= U'9') {
      if (point) {
        if (++decimals > 8) fault = "Norv.ca.tekvar.mdlfuncs.05783";
      } else if (++intDigits > 15) {
        fault = "Norv.ca.tekvar.mdlfuncs.05784";
      }
    } else if (c == U'.') {
      if (point) fault = "Norv.ca.tekvar.mdlfuncs.05785";
      point = true;
    } else if (c == U'+' || c == U'-') {
      fault = "Norv.ca.tekvar.mdlfuncs.05786";
    } else {
      fault = "Norv.ca.tekvar.mdlfuncs.05788";
    }
    if (fault) {
      LangMsgBox(GetText(fault), vbOKOnly, "");
      return false;
    }
  }
  return true;
}

std::string NumberRefusalText(const db::TypedNumber& number, const db::NumberRule& rule, const char* negativeKey) {
  if (number.fault == db::NumberFault::kNotNumber) return GetText("Norv.ca.tekvar.frmdepcs.06211");
  if (number.fault == db::NumberFault::kNegative && negativeKey) return GetText(negativeKey);
  return GetText("Norv.ca.tekvar.costinput.badnumber", db::NumberFaultText(number.fault, rule));
}

db::NumberRule CellNumberRule(db::NumberRule rule) {
  if (rule.money) rule.decimals = com::kMoneyDecimals;
  return rule;
}

db::NumberRule CellNumberRule(db::Connection& conn, const std::string& table, const std::string& column, bool negative) {
  return CellNumberRule(db::ColumnNumberRule(conn, table, column, negative));
}

db::NumberRule AmountCellRule() { return CellNumberRule(db::NumberRuleOf("money")); }

std::string RowFieldRefusal(const std::string& row, const std::string& field, const std::string& refusal) {
  return GetText("Norv.ca.tekvar.costinput.rowfield", row, text::Trim(field), refusal);
}

std::string TypedColumnNumber(const std::string& typed, const std::string& table, const std::string& column,
                              bool negative, const char* negativeKey) {
  const db::NumberRule rule = CellNumberRule(*detail::SuiteConn(), table, column, negative);
  const db::TypedNumber number = db::ReadTypedNumber(text::Trim(typed).empty() ? "0" : typed, rule);
  if (!number.ok()) com::Raise(kErrTypedNumber, NumberRefusalText(number, rule, negativeKey), kTypedNumberSource);
  return number.literal;
}

bool IsTypedNumberError(const com::Error& e) { return e.Source() == kTypedNumberSource; }

}  // namespace ca
