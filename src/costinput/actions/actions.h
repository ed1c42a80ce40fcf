// The configured actions of the cost-input tables and the batch map, registered with the module's
// business actions, and the part every configured "refresh" shares.
#pragma once

#include <functional>
#include <string>

#include <vector>

#include "core/registry.h"
#include "platform/com/object.h"
#include "platform/xml/dom.h"

namespace iface {
class FilterService;
class ColumnSet;
}  // namespace iface

namespace ca {

class ModuleRegistry;
class RowObject;

void RegisterCostInputActions(ModuleRegistry& registry);

// The issues to the outsourcing orders (documents "委外发料") dated from `begin` to `end`, summed per
// cost object of `period` and item: iRealCOID, cInvCode, qty, amount. CA0390 takes its rows.
std::string OutsourcingIssuesQuery(long period, const std::string& begin, const std::string& end);

// Text keys the cost-input actions share.
inline constexpr const char* kCostInputBadFieldKey = "Norv.ca.tekvar.costinput.badfield";
inline constexpr const char* kCostInputNoPeriodKey = "Norv.ca.tekvar.costinput.noperiod";
inline constexpr const char* kCostInputNoRowKey = "Norv.ca.tekvar.costinput.norow";
inline constexpr const char* kCostInputDeptDoneKey = "Norv.ca.tekvar.frmomprcdata.deptdone";

// Where a function's rows come from: a FROM clause whose aliases A, B, C, D the column set's
// fields and the filter's conditions name, and the order of the rows.
struct RefreshSource {
  std::string from;
  std::string orderBy;
  // The condition of the rows, when not the filter's own (a filter whose items are not all
  // columns of the rows).
  std::function<std::string(iface::FilterService&)> condition = {};
};

// "refresh": the column set's fields of the rows the filter's condition selects. Answers "body"
// (a pageable of the rows from the configured page factory), "footer" (one row: the totals of the
// summable columns over the whole result, exact in the decimals of their formats) and "option"
// (with "history" when the filter's period is a closed costing period).
com::Variant ConfiguredRefresh(com::Dictionary& request, const RefreshSource& source);

// A value as text: "" for Null and Empty.
std::string ValueText(const com::Variant& v);
// A dictionary as a value an action answers or sets.
com::Variant DictionaryValue(std::shared_ptr<com::Dictionary> d);

// Request entries every configured action reads; each raises a text key when it is missing.
std::shared_ptr<iface::FilterService> RequestFilter(com::Dictionary& request);
std::shared_ptr<iface::ColumnSet> RequestColumns(com::Dictionary& request);
std::shared_ptr<RowObject> RequestRow(com::Dictionary& request, const char* key = "vo");

// Runs `work` in one transaction on `conn`: all of it or nothing.
template <class Connection, class F>
void InTransaction(const Connection& conn, F&& work) {
  conn->BeginTrans();
  try {
    work();
    conn->CommitTrans();
  } catch (...) {
    conn->RollbackTrans();
    throw;
  }
}

// The action-runner dialog's description: the hint of text key `hint`, the further choices (XML
// elements of the style definition) and, all chosen, the departments the select of one column
// `departments` lists.
com::Variant DepartmentOptions(const std::string& hint, const std::string& choices, const std::string& departments);
// The departments chosen in the dialog's answer as a quoted list ("" when none); their nodes go
// to `chosen`.
std::string ChosenDepartments(com::Dictionary& request, std::vector<xml::Node>& chosen);

// The period of the filter item "A.iperiod" as a whole number; 0 when it holds none.
long FilterPeriod(iface::FilterService& filter);
// The lines of `period` may be written: a period given (else the refusal raised for `funcId`), open,
// and the login not before the current costing period (else RequireWritablePeriod's refusal).
void CheckWritablePeriod(com::Dictionary& request, long period, const char* funcId);
// A write action of a cost-input table, run in one transaction that holds the database for writing
// from its start: the period's state the action reads (CheckWritablePeriod) is the one its writes
// land in, so a month another user closed while the form was open refuses the save with nothing
// stored, and no close comes between that read and the write.
ActionBody Writing(ActionBody action);
// The number a typed text holds as a SQL literal; "" when it is no number.
std::string NumberLiteral(const std::string& raw);
// A text as a bracketed name (a column alias): a "]" in it is doubled.
std::string BracketedName(const std::string& text);
// A mark as shown ("Y"/"N") from what was typed or chosen ("1", "y", "true", "0", …); refused for
// `funcId` when it is none.
std::string Mark(const char* funcId, const std::string& value);
// The item of a code or of a name (`byName`) set on the row (B.cinvcode, B.cinvname, B.cinvstd,
// U.cComUnitName, B.ipartid); of several items of one name the row's part id "B.ipartid"
// decides. Refused for `funcId` when no item or several answer.
void TakeItem(RowObject& mat, const std::string& value, bool byName, const char* funcId);
// The whole number a text holds ("12", " 3 "); 0 when it holds anything else.
long WholeNumber(const std::string& text);
// A number typed into a row for `table`.`column` as its SQL literal: empty reads as 0; refused
// (TypedColumnNumber) when it is no number, does not fit the column or is below 0 (the text of
// `negativeKey`).
std::string TypedAmount(const std::string& value, const char* table, const char* column, const char* negativeKey);
// Digits before the point of a number's literal ("-180.5": 3, "0.25": 0).
int WholeDigits(const std::string& literal);
// The places a price of `funcId` keeps: those its column "A.iprice" shows (the price places option),
// fewer where a float cannot hold them beside `wholeDigits` digits before the point.
int PricePlaces(const char* funcId, int wholeDigits);
// A price typed into `funcId`'s column "A.iprice", stored in `table`.`column`, as its SQL literal: as
// many places as the column shows and no more (nor more than the store keeps); refused as
// TypedAmount refuses (`negativeKey` below 0). A price as its row was read (`asRead`, the text the
// row held when read) is taken as the store keeps it: one stored with more places is not refused.
std::string TypedPrice(const std::string& value, const std::string& asRead, const char* funcId, const char* table,
                       const char* column, const char* negativeKey);
// A refusal of the row's `field` as the row's save meets it: `check` gives the field's literal; a
// number it refuses names the field on the row (kRefusedFieldKey), so that the form names the row
// and the column in front of the rule.
std::string RowFieldNumber(RowObject& row, const std::string& field, const std::function<std::string()>& check);
// A processing fee below 0, refused as the other cost-input forms refuse a negative.
inline constexpr const char* kOmPrcDataNegative = "Norv.ca.tekvar.frmomprcdata.negative";
// "delete" of the material row "mat" of a request: a row never saved only leaves the page; else
// `statement` (which checks first that the row's cost object may be written) gives the delete of
// the row with the id it is handed, run when that id is a whole number. The result holds "abort"
// "1" when nothing was deleted.
com::Variant DeleteMaterialRow(com::Dictionary& request, const std::function<std::string(long autoId)>& statement);

}  // namespace ca
