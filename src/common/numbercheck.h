// Numbers a user types into the module's forms, checked before they reach a statement.
#pragma once

#include <string>

#include "platform/com/error.h"
#include "platform/db/typednumber.h"

namespace ca {

// The error a refused number raises, and its source: a form that knows the row and field of the
// cell names them (RowFieldRefusal) in front of the error's text. The source stays when a
// configured action's error is passed on as the helper's own (8888).
constexpr long kErrTypedNumber = 13;
constexpr const char* kTypedNumberSource = "TypedNumber";
// An error of a refused number, raised here or passed on.
bool IsTypedNumberError(const com::Error& e);

// What is wrong with a typed number, as the cost-input forms say it: a text that is no number
// gets the forms' "not a number" message; a number below 0 the form's own message where it has one
// (`negativeKey`); any other fault the rule's limit.
std::string NumberRefusalText(const db::TypedNumber& number, const db::NumberRule& rule,
                              const char* negativeKey = nullptr);

// The rule of a cell typed for a column of `rule`: an amount (a money column) keeps four places, so
// one typed with more is refused with that limit rather than rounded without a word.
db::NumberRule CellNumberRule(db::NumberRule rule);
// The rule of a cell typed for `table`.`column` as its database declares it, `negative` as given.
db::NumberRule CellNumberRule(db::Connection& conn, const std::string& table, const std::string& column, bool negative);
// An amount cell of a money column: within what the column and a Currency both carry, four places.
db::NumberRule AmountCellRule();

// A refusal with the row (as the grid numbers it) and the field's caption in front.
std::string RowFieldRefusal(const std::string& row, const std::string& field, const std::string& refusal);

// A number typed for `table`.`column` (blank counts as 0), checked against the column's declared
// type and the sign the field takes: its SQL literal, exact as typed. Refused with kErrTypedNumber
// and NumberRefusalText.
std::string TypedColumnNumber(const std::string& typed, const std::string& table, const std::string& column,
                              bool negative, const char* negativeKey = nullptr);

}  // namespace ca
