// The configured actions of the piece-rate wage table ("ed0314"): one line per cost object and
// batch of the period's batch map (B = ca_batchmap), its wage in ca_OnPce (A, absent until
// saved), and C = the login's rights on the line's department (CA_ManuDepts, "C.cfuncid" "R" or
// "RW"; departments without a right are not listed).
//
//   "refresh"       the column set's fields of the lines of the filter's period ("A.iperiod";
//                   "distrtype" chooses the column set, it is no condition of the lines).
//   "checkfield"    the edited field "fld" of the row "vo": quantity, rate and amount are numbers
//                   not below 0, the flags 0 or 1; a quantity or a rate sets the amount to
//                   quantity × rate rounded to the money decimals.
//   "savedata"      inserts or updates the line of "vo".
//   "paste"         the editable values of the copied line "vo" onto every line of "ids"
//                   ("irealcoid@cbatch"), in one transaction; refused in a closed period.
//   "getlastoption" / "lastperiod": the previous period's rates and flags onto the lines whose
//                   cost object and batch continue, their amounts recomputed.
// Lines of a department the login may only read are never written.
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/actions/actions.h"
#include "formservice/clscahelper.h"
#include "formservice/components/pageable.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/xml/dom.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kOnPceFuncId = "ed0314";
constexpr const char* kNotNumber = kNotANumberKey;
constexpr const char* kOnPceNegative = "Norv.ca.tekvar.frmonpcenew.negative";
constexpr const char* kNotFlag = "Norv.ca.tekvar.frmonpcenew.flag";
constexpr const char* kOnPceLastPeriodHint = "Norv.ca.tekvar.frmonpcenew.lastperiod";
constexpr const char* kOnPceReadRight = "Norv.ca.tekvar.frmombsw.readright";

const RefreshSource kOnPceSource{
    "ca_batchmap B inner join (select cDepCode, max(cFuncID) as cFuncID from CA_ManuDepts group by cDepCode) C"
    " on C.cDepCode = B.cDeptID left join ca_OnPce A on A.iPeriod = B.iPeriod and A.iRealCOID = B.iRealCOID"
    " and A.cbatch = B.cbatch",
    "B.cDeptID, B.cMOCode, B.iMOSubSN, B.cbatch",
    [](iface::FilterService& filter) {
      const long period = FilterPeriod(filter);
      return period > 0 ? "B.iPeriod = " + std::to_string(period) : std::string();
    }};

// The writable fields and their columns.
struct OnPceColumn {
  const char* field;
  const char* column;
  bool flag;
};
constexpr OnPceColumn kOnPceColumns[] = {
    {"A.iqua", "iqua", false},
    {"A.iprice", "iprice", false},
    {"A.imoney", "imoney", false},
    {"isnull(A.ionpappaux,1)", "ionpappaux", true},
    {"isnull(A.ionpappoth,1)", "ionpappoth", true},
};


// The row's value of `c` as the literal its column takes; raises the field's refusal.
std::string Literal(const OnPceColumn& c, RowObject& row) {
  const std::string value = row.GetValue(c.field);
  // The rate is a price: it keeps the places its column shows.
  if (std::string(c.column) == "iprice")
    return TypedPrice(value, row.GetValue(std::string(c.field) + "_old"), kOnPceFuncId, "ca_OnPce", c.column,
                      kOnPceNegative);
  if (!c.flag) return TypedAmount(value, "ca_OnPce", c.column, kOnPceNegative);
  std::string text = NumberLiteral(value.empty() ? "1" : value);
  if (text.empty()) com::Raise(13, kNotNumber, kOnPceFuncId);
  if (text != "0" && text != "1") com::Raise(5, kNotFlag, kOnPceFuncId);
  return text;
}

void OnPceCheckWritable(com::Dictionary& request, long period) { CheckWritablePeriod(request, period, kOnPceFuncId); }

// The period of the row, from the row or else from the filter.
long RowPeriod(com::Dictionary& request, RowObject& row) {
  long period = WholeNumber(row.GetValue("B.iPeriod"));
  if (period < 1 && request.Exists(V("filter"))) period = FilterPeriod(*RequestFilter(request));
  return period;
}

V OnPceRefresh(com::Dictionary& request) { return ConfiguredRefresh(request, kOnPceSource); }

// "checkfield": the edited value tested; the amount follows a quantity or a rate.
V OnPceCheckField(com::Dictionary& request) {
  auto row = RequestRow(request);
  const std::string field = ValueText(request.Get(V("fld")));
  for (const auto& c : kOnPceColumns) {
    if (field != c.field) continue;
    row->SetValue(field, Literal(c, *row));
    if (field == "A.iqua" || field == "A.iprice") {
      const double amount =
          com::CDbl(V(Literal(kOnPceColumns[0], *row))) * com::CDbl(V(Literal(kOnPceColumns[1], *row)));
      const int dec = G().gMoneyDec > 0 ? G().gMoneyDec : 2;
      row->SetValue("A.imoney", com::Format(V(amount), "0." + std::string(dec, '0')).ToString());
    }
    return com::Nothing();
  }
  com::Raise(5, "Norv.ca.tekvar.costinput.badfield", kOnPceFuncId);
  return com::Nothing();
}

// Writes the values of `values` (column → literal) onto the line; the caller holds the
// transaction when it writes several lines.
void WriteLine(const db::ConnectionPtr& conn, long period, long object, const std::string& batch,
               const std::vector<std::pair<std::string, std::string>>& values) {
  std::string set, columns, literals;
  for (const auto& [column, literal] : values) {
    set += (set.empty() ? "" : ", ") + column + " = " + literal;
    columns += ", " + column;
    literals += ", " + literal;
  }
  const std::string key = " where iPeriod = " + std::to_string(period) + " and iRealCOID = " +
                          std::to_string(object) + " and cbatch = N" + SqlQuote(batch);
  long affected = 0;
  conn->Execute("update ca_OnPce set " + set + key, &affected);
  if (affected == 0)
    conn->Execute("insert into ca_OnPce (iPeriod, iRealCOID, cbatch" + columns + ") values (" +
                  std::to_string(period) + ", " + std::to_string(object) + ", N" + SqlQuote(batch) + literals + ")");
}

// The line is one of the batch map's in a department the login may write.
bool OnPceWritable(const db::ConnectionPtr& conn, long period, long object, const std::string& batch) {
  auto rs = conn->Execute(
      "select count(*) from ca_batchmap b join CA_ManuDepts d on d.cDepCode = b.cDeptID where b.iPeriod = " +
      std::to_string(period) + " and b.iRealCOID = " + std::to_string(object) + " and b.cbatch = N" +
      SqlQuote(batch) + " and upper(d.cFuncID) <> 'R'");
  return rs && !rs->Eof() && rs->GetField(0L).Value().ToLong() > 0;
}

std::vector<std::pair<std::string, std::string>> ValuesOf(RowObject& row) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& c : kOnPceColumns) values.emplace_back(c.column, Literal(c, row));
  return values;
}

// "savedata": the line of the row inserted or updated.
V OnPceSaveData(com::Dictionary& request) {
  auto row = RequestRow(request);
  const long period = RowPeriod(request, *row);
  OnPceCheckWritable(request, period);
  const long object = WholeNumber(row->GetValue("B.iRealCOID"));
  if (object < 1) com::Raise(5, kCostInputNoRowKey, kOnPceFuncId);
  const std::string batch = row->GetValue("B.cbatch");
  auto values = ValuesOf(*row);
  auto conn = detail::SuiteConn();
  if (!OnPceWritable(conn, period, object, batch)) com::Raise(5, kOnPceReadRight, kOnPceFuncId);
  InTransaction(conn, [&] { WriteLine(conn, period, object, batch, values); });
  return com::Nothing();
}

// "paste": the copied line's values onto every line of "ids"; all of them or none.
V Paste(com::Dictionary& request) {
  auto filter = RequestFilter(request);
  const long period = FilterPeriod(*filter);
  OnPceCheckWritable(request, period);
  auto row = RequestRow(request);
  V idsValue = request.Get(V("ids"));
  auto ids = idsValue.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(idsValue.Obj()) : nullptr;
  if (!ids) com::Raise(5, kCostInputNoRowKey, kOnPceFuncId);
  auto values = ValuesOf(*row);
  auto conn = detail::SuiteConn();
  InTransaction(conn, [&] {
    for (const auto& key : ids->Keys()) {
      const std::string id = ValueText(key);
      const auto at = id.find('@');
      const long object = at == std::string::npos ? 0 : WholeNumber(id.substr(0, at));
      if (object < 1) com::Raise(5, kCostInputNoRowKey, kOnPceFuncId);
      const std::string batch = id.substr(at + 1);
      if (!OnPceWritable(conn, period, object, batch)) com::Raise(5, kOnPceReadRight, kOnPceFuncId);
      WriteLine(conn, period, object, batch, values);
    }
  });
  return com::Nothing();
}

// "getlastoption": the departments of the period's lines the login may write, all chosen.
V LastOption(com::Dictionary& request) {
  const long period = FilterPeriod(*RequestFilter(request));
  if (period < 1) com::Raise(5, kCostInputNoPeriodKey, kOnPceFuncId);
  return DepartmentOptions(kOnPceLastPeriodHint, "",
                           "select distinct b.cDeptID from ca_batchmap b join CA_ManuDepts d on d.cDepCode = b.cDeptID "
                           "where b.iPeriod = " + std::to_string(period) + " and upper(d.cFuncID) <> 'R' order by b.cDeptID");
}

// "lastperiod": for the chosen departments, each line of the period whose cost object and batch
// had a line the period before takes that line's rate and flags; its amount follows its quantity.
V OnPceLastPeriod(com::Dictionary& request) {
  const long period = FilterPeriod(*RequestFilter(request));
  OnPceCheckWritable(request, period);
  std::vector<xml::Node> chosen;
  const std::string depts = ChosenDepartments(request, chosen);
  if (!depts.empty()) {
    const std::string p = std::to_string(period), q = std::to_string(period - 1);
    const int dec = G().gMoneyDec > 0 ? G().gMoneyDec : 2;
    const std::string lines =
        "select b.iRealCOID, b.cbatch from ca_batchmap b join CA_ManuDepts d on d.cDepCode = b.cDeptID "
        "join ca_OnPce l on l.iPeriod = " + q + " and l.iRealCOID = b.iRealCOID and l.cbatch = b.cbatch "
        "where b.iPeriod = " + p + " and upper(d.cFuncID) <> 'R' and b.cDeptID in (" + depts + ")";
    const std::string last = "(select l.%s from ca_OnPce l where l.iPeriod = " + q +
                             " and l.iRealCOID = ca_OnPce.iRealCOID and l.cbatch = ca_OnPce.cbatch)";
    auto of = [&](const char* column) {
      std::string s = last;
      return s.replace(s.find("%s"), 2, column);
    };
    auto conn = detail::SuiteConn();
    InTransaction(conn, [&] {
      conn->Execute("insert into ca_OnPce (iPeriod, iRealCOID, cbatch, iqua, iprice, imoney) select " + p +
                    ", t.iRealCOID, t.cbatch, 0, 0, 0 from (" + lines + ") t where not exists (select 1 from "
                    "ca_OnPce c where c.iPeriod = " + p + " and c.iRealCOID = t.iRealCOID and c.cbatch = t.cbatch)");
      conn->Execute("update ca_OnPce set iprice = " + of("iprice") + ", ionpappaux = " + of("ionpappaux") +
                    ", ionpappoth = " + of("ionpappoth") + " where iPeriod = " + p +
                    " and exists (select 1 from (" + lines + ") t where t.iRealCOID = ca_OnPce.iRealCOID"
                    " and t.cbatch = ca_OnPce.cbatch)");
      conn->Execute("update ca_OnPce set imoney = round(isnull(iqua, 0) * isnull(iprice, 0), " + std::to_string(dec) +
                    ") where iPeriod = " + p + " and exists (select 1 from (" + lines +
                    ") t where t.iRealCOID = ca_OnPce.iRealCOID and t.cbatch = ca_OnPce.cbatch)");
    });
    for (auto& dept : chosen) dept.SetAttribute("result", kCostInputDeptDoneKey);
  }
  auto result = com::NewDictionary();
  result->Set(V("rangedef"), request.Get(V("rangedef")));
  return V(com::ObjectPtr(result));
}

}  // namespace

void RegisterOnPceActions(ModuleRegistry& registry) {
  registry.AddAction(kOnPceFuncId, "refresh", OnPceRefresh);
  registry.AddAction(kOnPceFuncId, "checkfield", OnPceCheckField);
  registry.AddAction(kOnPceFuncId, "savedata", Writing(OnPceSaveData));
  registry.AddAction(kOnPceFuncId, "paste", Writing(Paste));
  registry.AddAction(kOnPceFuncId, "getlastoption", LastOption);
  registry.AddAction(kOnPceFuncId, "lastperiod", Writing(OnPceLastPeriod));
}

}  // namespace ca
