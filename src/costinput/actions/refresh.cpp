// The part of the configured functions' "refresh" they all share, and the request entries every
// configured action reads.
#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "common/rowdata.h"
#include "platform/com/ascii.h"
#include "core/globals.h"
#include "costinput/actions/actions.h"
#include "formservice/clscahelper.h"
#include "formservice/components/pageable.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/typednumber.h"
#include "portal/filtercallback.h"

namespace ca {

namespace {

using V = com::Variant;

// Texts of the refusals (their wording lives in the text service).
constexpr const char* kNoFilter = "Norv.ca.tekvar.costinput.nofilter";
constexpr const char* kNoColumns = "Norv.ca.tekvar.costinput.nocolset";

// A column set's field goes into the statement as it stands: an alias-qualified column or a
// function of such columns ("B.irealcoid", "isnull(A.ionpappaux,1)"). Anything that could end
// the expression, open a text or a comment, or close the bracketed name it is listed under is
// refused, so that a changed column set cannot carry a statement of its own.
bool IsFieldExpression(const std::string& field) {
  if (field.empty() || field.find("--") != std::string::npos) return false;
  for (char c : field) {
    // isalnum is undefined for negative values, so a byte above 127 has to pass through unsigned
    // char first.
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == '.' || c == ',' || c == '(' || c == ')' || c == ' '))
      return false;
  }
  return true;
}

}  // namespace

// Null and Empty both come back as "", so a caller cannot tell a database null from an empty text.
std::string ValueText(const V& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }

V DictionaryValue(std::shared_ptr<com::Dictionary> d) { return V(com::ObjectPtr(std::move(d))); }

std::shared_ptr<iface::FilterService> RequestFilter(com::Dictionary& request) {
  V v = request.Get(V("filter"));
  // The cast also rejects an object of another type, so callers may dereference the result without
  // a test of their own.
  auto filter = v.IsObject() ? std::dynamic_pointer_cast<iface::FilterService>(v.Obj()) : nullptr;
  if (!filter) com::Raise(5, kNoFilter, "refresh");
  return filter;
}

std::shared_ptr<iface::ColumnSet> RequestColumns(com::Dictionary& request) {
  V v = request.Get(V("colset"));
  auto cols = v.IsObject() ? std::dynamic_pointer_cast<iface::ColumnSet>(v.Obj()) : nullptr;
  // An empty set is refused here because ConfiguredRefresh would otherwise build a select without
  // a column list.
  if (!cols || cols->Count() == 0) com::Raise(5, kNoColumns, "refresh");
  return cols;
}

std::shared_ptr<RowObject> RequestRow(com::Dictionary& request, const char* key) {
  auto row = AsRowObject(request.Get(V(key)));
  if (!row) com::Raise(5, kCostInputNoRowKey, key);
  return row;
}

// The number a typed text holds as a SQL literal: plain decimals as typed (exact), anything else
// the runtime reads as a number through its value; "" when it is no number.
std::string NumberLiteral(const std::string& raw) {
  // Spaces and commas are dropped wherever they stand, so "1,234.50" is tested as "1234.50".
  std::string text;
  for (char c : raw)
    if (c != ' ' && c != ',') text += c;
  if (text.empty()) return "";
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // A lone sign leaves plain false, and a lone point leaves digits false, so neither passes as a
  // decimal. A second point ends the scan as not plain.
  bool digits = false, dot = false, plain = i < text.size();
  for (; i < text.size() && plain; ++i) {
    if (text[i] == '.' && !dot) dot = true;
    else if (text[i] >= '0' && text[i] <= '9') digits = true;
    else plain = false;
  }
  // The text itself is returned, without a trip through double, so no digit is lost. A leading
  // plus is cut: "+5" gives "5".
  if (plain && digits) return text[0] == '+' ? text.substr(1) : text;
  if (!com::IsNumeric(V(raw))) return "";
  // This path goes through double and keeps four decimals: a text read as 1000 becomes
  // "1000.0000".
  return com::Format(V(com::CDbl(V(raw))), "0.0000").ToString();
}

// The hint is escaped, but choices is placed in the XML as it stands and must be well-formed
// elements or "". The text in departments is a whole select statement whose first column is the
// department id; each row becomes a preselected dept element.
com::Variant DepartmentOptions(const std::string& hint, const std::string& choices, const std::string& departments) {
  xml::Document style;
  style.LoadXml("<styledef><hint desc=\"" + clsCAHelper::AdjustIllegalData(GetText(hint)) + "\"/>" + choices +
                "</styledef>");
  std::string range = "<rangedef>";
  auto rs = detail::SuiteConn()->Execute(departments);
  for (; rs && !rs->Eof(); rs->MoveNext())
    range += "<dept id=\"" + clsCAHelper::AdjustIllegalData(ValueText(rs->GetField(0L).Value())) + "\" selected=\"1\"/>";
  range += "</rangedef>";
  xml::Document ranges;
  ranges.LoadXml(range);
  auto result = com::NewDictionary();
  result->Set(V("styledef"), xml::ToVariant(style.DocumentElement()));
  result->Set(V("rangedef"), xml::ToVariant(ranges.DocumentElement()));
  return V(com::ObjectPtr(result));
}

// Returns the ids as SQL literals, for instance N'01', N'02', ready for an "in (...)" list. With
// no rangedef or nothing selected the result is "", which the caller must test, since "in ()" is
// not valid SQL. The nodes go into chosen so that the caller can mark them; OnPceLastPeriod does
// so before it returns the request's rangedef.
std::string ChosenDepartments(com::Dictionary& request, std::vector<xml::Node>& chosen) {
  xml::Node range = xml::FromVariant(request.Get(V("rangedef")));
  std::string list;
  if (!range) return list;
  for (auto& dept : range.SelectNodes("dept")) {
    if (dept.GetAttribute("selected") != "1") continue;
    chosen.push_back(dept);
    list += (list.empty() ? "" : ", ") + std::string("N") + SqlQuote(dept.GetAttribute("id"));
  }
  return list;
}

// A closing bracket inside the name is doubled, as T-SQL requires: "a]b" gives "[a]]b]".
std::string BracketedName(const std::string& text) {
  std::string out = "[";
  for (char c : text) out += c == ']' ? std::string("]]") : std::string(1, c);
  return out + "]";
}

long WholeNumber(const std::string& raw) {
  std::string text;
  for (char c : raw)
    if (c != ' ') text += c;
  // Nine digits are at most 999999999, which fits a 32-bit long, so stol below cannot overflow.
  // Signs, points and longer texts give 0, the same result as a typed zero; callers therefore test
  // for values below 1.
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  return std::stol(text);
}

// Gives 0 when the filter has no period item or its text is no whole number; callers treat a
// period below 1 as missing.
long FilterPeriod(iface::FilterService& filter) {
  auto item = filter.Items() ? filter.Items()->Find("A.iperiod") : nullptr;
  return item ? WholeNumber(com::TextOf(item->Value)) : 0;
}

void CheckWritablePeriod(com::Dictionary& request, long period, const char* funcId) {
  if (period < 1) com::Raise(5, "Norv.ca.tekvar.costinput.noperiod", funcId);
  // The second argument is true when the request's "iscurperiod" is 0.
  RequireWritablePeriod(period, request.Get(V("iscurperiod")).ToLong() == 0);
}

// Wraps an action so that its checks and its writes run inside one write transaction. The action
// is moved into the returned closure, which can thus be registered and called later. The result is
// assigned inside the transaction but handed out after InTransaction has returned.
ActionBody Writing(ActionBody action) {
  return [action = std::move(action)](com::Dictionary& request) {
    V result;
    db::InTransaction(*detail::SuiteConn(), [&] { result = action(request); }, db::TransactionMode::Write);
    return result;
  };
}

// Turns the accepted spellings of a flag into "Y" or "N", ignoring case and outer blanks. An empty
// value counts as "N"; other texts raise the flag refusal under funcId.
std::string Mark(const char* funcId, const std::string& value) {
  const std::string v = text::Trim(value);
  if (v.empty() || v == "0" || com::AsciiLower(v) == "n" || com::AsciiLower(v) == "false") return "N";
  if (v == "1" || com::AsciiLower(v) == "y" || com::AsciiLower(v) == "true") return "Y";
  com::Raise(5, "Norv.ca.tekvar.frmombsw.flag", funcId);
  return "";
}

void TakeItem(RowObject& mat, const std::string& value, bool byName, const char* funcId) {
  const std::string v = text::Trim(value);
  if (v.empty()) com::Raise(5, "Norv.ca.tekvar.frmombsw.noitem", funcId);
  std::string where = byName ? "i.cInvName = N" + SqlQuote(v) : "i.cInvCode = N" + SqlQuote(v);
  const long part = WholeNumber(mat.GetValue("B.ipartid"));
  // The left joins keep an item that has no part or no unit; those columns are then null and
  // arrive as "".
  auto rs = detail::SuiteConn()->Execute(
      "select i.cInvCode, i.cInvName, i.cInvStd, u.cComUnitName, p.PartId from inventory i left join bas_part p on "
      "p.InvCode = i.cInvCode left join ComputationUnit u on u.cComUnitCode = i.cComUnitCode where " + where +
      " order by i.cInvCode");
  std::vector<std::vector<std::string>> items;
  for (; rs && !rs->Eof(); rs->MoveNext()) {
    std::vector<std::string> item;
    for (long c = 0; c < 5; ++c) item.push_back(ValueText(rs->GetField(c).Value()));
    items.push_back(item);
  }
  // Of several items of one name, the one the reference chose.
  if (byName && part > 0 && items.size() > 1)
    for (const auto& item : items)
      if (WholeNumber(item[4]) == part) items.assign(1, item);
  if (items.empty()) com::Raise(5, "Norv.ca.tekvar.frmombsw.unknownitem", funcId);
  if (items.size() > 1) com::Raise(5, "Norv.ca.tekvar.frmombsw.severalitems", funcId);
  // The row is changed after both refusals above, so a refused item leaves its former values in
  // place. The five fields are set together to keep code, name, unit and part id of one item.
  mat.SetValue("B.cinvcode", items[0][0]);
  mat.SetValue("B.cinvname", items[0][1]);
  mat.SetValue("B.cinvstd", items[0][2]);
  mat.SetValue("U.cComUnitName", items[0][3]);
  mat.SetValue("B.ipartid", items[0][4]);
}

// Builds one statement from the column set and the source, then uses it twice: the body reads it
// by pages, the footer runs it in full for the totals.
com::Variant ConfiguredRefresh(com::Dictionary& request, const RefreshSource& source) {
  auto filter = RequestFilter(request);
  auto cols = RequestColumns(request);
  std::string list;
  std::vector<std::string> shown;
  for (const auto& col : cols->Columns) {
    // The check must come before the field is joined into the statement, because the field is
    // inserted there without quoting.
    if (!col || !IsFieldExpression(col->Field)) com::Raise(5, kCostInputBadFieldKey, "refresh");
    // The alias repeats the field text, as in "A.iqua as [A.iqua]", so result columns carry the
    // names the column set uses and rows can be looked up by them.
    list += (list.empty() ? "" : ", ") + col->Field + " as [" + col->Field + "]";
    // All fields are selected, but those that fail IsFldValid are left out of the totals.
    if (clsCAHelper::IsFldValid(*col)) shown.push_back(col->Field);
  }
  // An empty condition selects every row.
  std::string condition = source.condition ? source.condition(*filter) : FilterCondition(*filter);
  std::string sql = "select " + list + " from " + source.from + " where " +
                    (condition.empty() ? std::string("1 = 1") : "(" + condition + ")") +
                    (source.orderBy.empty() ? std::string() : " order by " + source.orderBy);

  auto& helper = EnsureCAHelper();
  // Both pageables read the rows again whenever a page is set, so a page shown again after an
  // action wrote shows what it wrote.
  auto pageRequest = com::NewDictionary();
  pageRequest->Set(V("query"), V(sql));
  pageRequest->Set(V("autoreload"), V(1L));
  V body = com::CallMethod(V(helper.PageableFactory()), "CreatePageable", {V(com::ObjectPtr(pageRequest))});

  // The footer: every row of the result visited once by the totals of the summable columns.
  xml::Node funcNode = xml::FromVariant(request.Get(V("funcnode")));
  xml::Node root = helper.GetCAConfig();
  xml::Node formats = root ? root.SelectSingleNode("//formatdef") : xml::Node();
  if (shown.empty()) shown.push_back("");  // a set that shows nothing totals nothing
  // The captures are copies because the closure is kept in footerRows->reload and runs after this
  // function has returned.
  auto readTotals = [sql, funcNode, formats, shown](PagedRows& into) {
    RowVisitor totals(funcNode, formats, shown);
    auto rs = detail::SuiteConn()->Execute(sql);
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      RowObject row;
      for (long c = 0; c < rs->FieldCount(); ++c) row.SetValue(rs->GetField(c).Name(), ValueText(rs->GetField(c).Value()));
      totals.Visit(row);
    }
    // A reload fills the same PagedRows again, so the old columns and the old row are replaced,
    // not added to.
    into.columns.clear();
    into.rows.assign(1, std::vector<std::string>());
    const auto sum = totals.SumRow();
    for (const auto& [field, value] : sum->Values()) {
      into.columns.push_back(field);
      into.rows.back().push_back(value);
    }
  };
  auto footerRows = std::make_shared<PagedRows>();
  // The first call fills the footer now; the assignment after it lets later reloads compute the
  // totals afresh.
  readTotals(*footerRows);
  footerRows->reload = readTotals;

  auto option = com::NewDictionary();
  // "history" is set for a closed period; otherwise option stays empty.
  if (IsClosedPeriod(FilterPeriod(*filter))) option->Set(V("history"), V("1"));

  auto result = com::NewDictionary();
  result->Set(V("option"), V(com::ObjectPtr(option)));
  result->Set(V("body"), body);
  result->Set(V("footer"), V(com::ObjectPtr(std::make_shared<Pageable>(footerRows))));
  return V(com::ObjectPtr(result));
}

std::string TypedAmount(const std::string& value, const char* table, const char* column, const char* negativeKey) {
  return TypedColumnNumber(value, table, column, false, negativeKey);
}

// Counts the digits before the point without sign and leading zeros: "-012.5" gives 2, "0.05"
// gives 0 and "1200" gives 4. It expects a plain decimal without exponent.
int WholeDigits(const std::string& literal) {
  const size_t begin = literal.find_first_not_of("-0");
  const size_t point = literal.find('.');
  if (begin == std::string::npos || (point != std::string::npos && begin >= point)) return 0;
  return static_cast<int>((point == std::string::npos ? literal.size() : point) - begin);
}

namespace {
// A double reliably keeps fifteen significant decimal digits.
constexpr int kFloatDigits = 15;
}  // namespace

// The places shown for the rate, or kAmountDecimals when ColumnPlaces gives a negative number, cut
// to what fifteen digits leave. With 6 places shown and 11 whole digits the result is 4; with 16
// whole digits it is 0, not -1.
int PricePlaces(const char* funcId, int wholeDigits) {
  const int shown = EnsureCAHelper().ColumnPlaces(funcId, "A.iprice");
  const int places = shown < 0 ? com::kAmountDecimals : shown;
  return std::max(0, std::min(places, kFloatDigits - wholeDigits));
}

std::string TypedPrice(const std::string& value, const std::string& asRead, const char* funcId, const char* table,
                       const char* column, const char* negativeKey) {
  // Stored before the option took fewer places: kept as it is stored, not refused with its row.
  const bool asStored = !text::Trim(value).empty() && text::Trim(value) == text::Trim(asRead);
  db::NumberRule rule = db::ColumnNumberRule(*detail::SuiteConn(), table, column, false);
  // An exact column needs no digit budget, so its places are taken with 0 whole digits; an
  // unchanged value keeps the column's own rule.
  if (!rule.floating)
    return TypedRuleNumber(value, asStored ? rule : rule.WithPlaces(PricePlaces(funcId, 0)), negativeKey);
  // A float keeps fifteen digits: the places shown, fewer beside a long whole part.
  db::NumberRule any;
  // This first reading serves to count the whole digits, so their number must not be limited yet.
  any.integerDigits = std::numeric_limits<int>::max();
  const db::TypedNumber read = db::ReadTypedNumber(text::Trim(value).empty() ? "0" : value, any);
  const int whole = WholeDigits(read.literal);
  // An unchanged 123.4567 has 3 whole digits and may keep 12 places; an edited one gets the places
  // shown.
  const int places = asStored ? std::max(0, kFloatDigits - whole) : PricePlaces(funcId, whole);
  rule.decimals = places;
  // Whole digits and places share the fifteen: 4 places leave 11 whole digits.
  rule.integerDigits = kFloatDigits - places;
  return TypedRuleNumber(value, rule, negativeKey);
}

// Runs the check and, when it fails with a typed-number error, notes the field in the row under
// kRefusedFieldKey. The bare throw passes the same error on, and other errors leave the row
// unmarked.
std::string RowFieldNumber(RowObject& row, const std::string& field, const std::function<std::string()>& check) {
  try {
    return check();
  } catch (const com::Error& e) {
    if (IsTypedNumberError(e)) row.SetValue(kRefusedFieldKey, field);
    throw;
  }
}

V DeleteMaterialRow(com::Dictionary& request, const std::function<std::string(long autoId)>& statement) {
  auto mat = RequestRow(request, "mat");
  auto result = com::NewDictionary();
  // A row marked as new has nothing stored to delete, so it returns an empty result without
  // running a statement.
  if (mat->GetValue("isnew") != "1") {
    const long autoId = WholeNumber(mat->GetValue("A.autoid"));
    // The statement is built before the id is tested, so the callback must cope with 0.
    const std::string sql = statement(autoId);
    long affected = 0;
    if (autoId > 0) detail::SuiteConn()->Execute(sql, &affected);
    // "abort" tells the caller that no stored row was deleted, which covers both a missing id and
    // a row already gone.
    if (affected == 0) result->Set(V("abort"), V("1"));
  }
  return V(com::ObjectPtr(result));
}

}  // namespace ca
