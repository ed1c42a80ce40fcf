// What a pending voucher line must carry before a voucher can be made of it: its kind, a summary,
// both accounts, a voucher type and an amount other than 0. The generation's list and mark and the
// month-end close all judge a line by this one rule, in SQL or on the values they have read, and
// name a line the one way.
#pragma once

#include <functional>
#include <string>

namespace ca {

// A line's parts as text, as a grid or a record shows them (the amount as its number's text).
struct LineValues {
  std::string kind, summary, debit, credit, voucherType, amount;
};

// The condition, on the columns of `table`, that a line carries every part.
std::string CompleteLineCondition(const std::string& table = "pl_CO_CA_SPDf");
// One part as a grid or a record shows it is missing: an amount that reads as 0, a text that is
// empty or blank.
bool LinePartMissing(const std::string& value, bool amount);
// The names of the parts the line lacks in the login's language, joined by " / "; "" when complete.
std::string MissingLineParts(const LineValues& line);
// The columns a record must hold for MissingLineParts, as a select list.
std::string LinePartColumns(const std::string& table = "pl_CO_CA_SPDf");
// The values of a record read with LinePartColumns, each field's text by its name.
LineValues LineValuesOf(const std::function<std::string(const char* field)>& read);

// A line as the messages name it, so that two lines of one kind can be told apart: its kind as
// shown, the cost centre the generation's list shows it under (left out when it has none) and its
// amount's cell text.
std::string LineLabelOf(const std::string& kind, const std::string& centre, const std::string& amount);
// The name of that cost centre, as an SQL expression on the columns of `table`: the department of
// the line's production or outsourced cost object, the name of its own cost centre for a line of
// a centre, "" for a line of a sales order.
std::string LineCentreNameSql(const std::string& table = "pl_CO_CA_SPDf");

}  // namespace ca
