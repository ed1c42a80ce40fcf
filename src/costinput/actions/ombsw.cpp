// The configured actions of the outsourced material consumption table ("ca0390"). A row of
// pl_CO_OmBSW is one item consumed by one outsourced cost object (pl_CO_OMCOReal) in a period:
// quantity iOutQua, unit price iPrice, amount iOutMoney, the adjustment mark bAdjust and the
// rework mark iRdCode; one row per period, cost object and item. The rows read it as alias A with
// the quantity as "iqua" and the amount as "imatqua"; B is the item (inventory), U its unit.
//
//   "refreshcc"  the period's outsourced cost objects (A = pl_CO_OMCOReal) with the login's right
//                on their department (C.cfuncid from CA_ManuDepts; none where the department is
//                not listed there, as for one whose work centres are the cost centres), department
//                D and item I; "option" holds "history" for a closed period.
//   "refreshmat" the rows of the cost object "vo", ten to a page, with "footer" the totals.
//   "checkfield" the edited field "fld" of the row "mat": an item code must be known (its name,
//                model text, unit and part id follow), a name must name one item; numbers are
//                not negative, a quantity or price sets the amount (2 decimals), an amount the
//                price where the quantity is not 0; the marks are "Y" or "N". A price keeps the
//                places its column shows (the price places option): a typed one with more is
//                refused, a derived one rounded to them.
//   "savedata"   inserts the row marked "isnew" (the mark then goes), else updates it; a refused
//                value names its field on the row (kRefusedFieldKey).
//   "delete"     the row "mat"; "abort" "1" when nothing was deleted.
//   "getoption"/"getdata" the period's issues to the outsourcing orders (rdrecord '委外发料' with
//                the order line iOMoDID, dated in the period) per cost object and item, for the
//                departments chosen, replacing the cost objects' rows or adding only items they
//                lack, as chosen.
//   "getlastoption"/"lastperiod" the previous period's rows of the same order lines, likewise.
//   "getclearoption"/"cleardata" the rows of the current cost object or of the whole period
//                (the departments chosen).
// Writes are refused for a closed period or a login before the current costing period, and for
// a cost object the login may only read. Each write of several statements is one transaction.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "platform/com/ascii.h"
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

constexpr const char* kOmBswFuncId = "ca0390";
constexpr const char* kOmBswNegative = "Norv.ca.tekvar.frmombsw.negative";
constexpr const char* kOmBswDuplicate = "Norv.ca.tekvar.frmombsw.duplicate";
constexpr const char* kRightRead = "Norv.ca.tekvar.frmombsw.readright";
constexpr const char* kOmBswGetDataHint = "Norv.ca.tekvar.frmombsw.getdata";
constexpr const char* kOmBswLastPeriodHint = "Norv.ca.tekvar.frmombsw.lastperiod";
constexpr const char* kClearHint = "Norv.ca.tekvar.frmombsw.clear";
constexpr long kMaterialPage = 10;  // the lower pane's rows

// The period's cost objects the login may see, limited in the condition to the filter's period.
const RefreshSource kOmBswObjects{
    "pl_CO_OMCOReal A left join CA_ManuDepts C on C.cDepCode = A.cDeptID"
    " left join department D on D.cDepCode = A.cDeptID"
    " left join inventory I on I.cInvCode = A.cInvCode",
    "A.cDeptID, A.cOmCode, A.iOmSubSN, A.iRealCOID",
    [](iface::FilterService& filter) {
      const long period = FilterPeriod(filter);
      return "A.iPeriod = " + std::to_string(period);
    }};

constexpr const char* kOmBswMaterials =
    "(select AutoId as autoid, iPeriod as iperiod, iRealCOID as irealcoid, cInvCode as cinvcode, iOutQua as iqua,"
    " iPrice as iprice, iOutMoney as imatqua, bAdjust as badjust, iRdCode as irdcode from pl_CO_OmBSW) A"
    " left join inventory B on B.cInvCode = A.cinvcode left join ComputationUnit U on U.cComUnitCode = B.cComUnitCode";

// A cost object "o" whose department the login may write.
constexpr const char* kOmBswWritableDept =
    "not exists (select 1 from CA_ManuDepts d where d.cDepCode = o.cDeptID and upper(d.cFuncID) = 'R')";


// The cost object of a request's "vo": its period (else the filter's) and id.
struct OmBswCostObject {
  long period = 0;
  long id = 0;
  bool readOnly = false;  // the login's right on its department is "r"
};

OmBswCostObject ChosenObject(com::Dictionary& request) {
  auto vo = RequestRow(request, "vo");
  OmBswCostObject o;
  o.period = WholeNumber(vo->GetValue("A.iperiod"));
  if (o.period < 1 && request.Exists(V("filter"))) o.period = FilterPeriod(*RequestFilter(request));
  o.id = WholeNumber(vo->GetValue("A.irealcoid"));
  o.readOnly = com::AsciiLower(text::Trim(vo->GetValue("C.cfuncid"))) == "r";
  if (o.period < 1 || o.id < 1) com::Raise(5, kCostInputNoRowKey, kOmBswFuncId);
  return o;
}

void CheckWritable(com::Dictionary& request, long period) { CheckWritablePeriod(request, period, kOmBswFuncId); }

OmBswCostObject OmBswWritableObject(com::Dictionary& request) {
  OmBswCostObject o = ChosenObject(request);
  CheckWritable(request, o.period);
  if (o.readOnly) com::Raise(5, kRightRead, kOmBswFuncId);
  return o;
}

std::string OmBswAmount(const std::string& value, const char* column) {
  return TypedAmount(value, "pl_CO_OmBSW", column, kOmBswNegative);
}

// The row's price as typed, or as read.
std::string OmBswPrice(RowObject& mat) {
  return TypedPrice(mat.GetValue("A.iprice"), mat.GetValue("A.iprice_old"), kOmBswFuncId, "pl_CO_OmBSW", "iPrice",
                    kOmBswNegative);
}

std::string Rounded(const std::string& expression, int decimals) {
  auto rs = detail::SuiteConn()->Execute("select round(" + expression + ", " + std::to_string(decimals) + ")");
  return rs && !rs->Eof() ? ValueText(rs->GetField(0L).Value()) : std::string("0");
}

// Another row of the cost object with the item.
void OmBswCheckUnique(const OmBswCostObject& o, const std::string& code, long autoId) {
  auto rs = detail::SuiteConn()->Execute("select count(*) from pl_CO_OmBSW where iPeriod = " + std::to_string(o.period) +
                                         " and iRealCOID = " + std::to_string(o.id) + " and cInvCode = N" +
                                         SqlQuote(code) + " and AutoId <> " + std::to_string(autoId));
  if (rs && !rs->Eof() && rs->GetField(0L).Value().ToLong() > 0) com::Raise(3022, kOmBswDuplicate, kOmBswFuncId);
}

V OmBswRefreshObjects(com::Dictionary& request) { return ConfiguredRefresh(request, kOmBswObjects); }

V OmBswRefreshMaterials(com::Dictionary& request) {
  const OmBswCostObject o = ChosenObject(request);
  const RefreshSource source{kOmBswMaterials, "A.autoid", [o](iface::FilterService&) {
                               return "A.iperiod = " + std::to_string(o.period) +
                                      " and A.irealcoid = " + std::to_string(o.id);
                             }};
  V result = ConfiguredRefresh(request, source);
  auto dict = std::dynamic_pointer_cast<com::Dictionary>(result.Obj());
  if (auto body = std::dynamic_pointer_cast<Pageable>(dict->Get(V("body")).Obj()))
    body->GetPager()->SetPageSize(kMaterialPage);
  return result;
}

V OmBswCheckField(com::Dictionary& request) {
  auto mat = RequestRow(request, "mat");
  const OmBswCostObject o = OmBswWritableObject(request);
  const std::string field = ValueText(request.Get(V("fld")));
  xml::Node funcNode = xml::FromVariant(request.Get(V("funcnode")));
  xml::Node format = clsCAHelper::NodeByAttribute(funcNode, "colformat/node", "name", field);
  if (!format || format.GetAttribute("editable") != "1") com::Raise(5, kCostInputBadFieldKey, kOmBswFuncId);
  if (field == "B.cinvcode" || field == "B.cinvname") {
    TakeItem(*mat, mat->GetValue(field), field == "B.cinvname", kOmBswFuncId);
    OmBswCheckUnique(o, mat->GetValue("B.cinvcode"), WholeNumber(mat->GetValue("A.autoid")));
  } else if (field == "A.iqua" || field == "A.iprice") {
    const std::string q = OmBswAmount(mat->GetValue("A.iqua"), "iOutQua"), p = OmBswPrice(*mat);
    mat->SetValue(field, field == "A.iqua" ? q : p);
    mat->SetValue("A.imatqua", Rounded(q + " * " + p, 2));
  } else if (field == "A.imatqua") {
    const std::string q = OmBswAmount(mat->GetValue("A.iqua"), "iOutQua"), m = OmBswAmount(mat->GetValue("A.imatqua"), "iOutMoney");
    mat->SetValue("A.imatqua", m);
    // The amount is kept as typed; the price it gives is rounded to the places the price keeps,
    // never a reason to refuse the amount.
    if (com::CDbl(V(q)) != 0) {
      // Divided as a float: two whole numbers would divide as whole numbers (100 / 3 is 33).
      const std::string price = "convert(float, " + m + ") / " + q;
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", std::floor(std::fabs(com::CDbl(V(m)) / com::CDbl(V(q)))));
      mat->SetValue("A.iprice", Rounded(price, PricePlaces(kOmBswFuncId, WholeDigits(whole))));
    }
  } else if (field == "isnull(A.badjust,0)" || field == "isnull(A.irdcode,0)") {
    mat->SetValue(field, Mark(kOmBswFuncId, mat->GetValue(field)));
  } else {
    com::Raise(5, kCostInputBadFieldKey, kOmBswFuncId);
  }
  return com::Nothing();
}

V OmBswSaveData(com::Dictionary& request) {
  auto mat = RequestRow(request, "mat");
  const OmBswCostObject o = OmBswWritableObject(request);
  TakeItem(*mat, mat->GetValue("B.cinvcode"), false, kOmBswFuncId);
  const std::string code = mat->GetValue("B.cinvcode");
  const bool added = mat->GetValue("isnew") == "1";
  long autoId = WholeNumber(mat->GetValue("A.autoid"));
  const std::string q = RowFieldNumber(*mat, "A.iqua", [&] { return OmBswAmount(mat->GetValue("A.iqua"), "iOutQua"); });
  const std::string p = RowFieldNumber(*mat, "A.iprice", [&] { return OmBswPrice(*mat); });
  const std::string m = RowFieldNumber(*mat, "A.imatqua", [&] { return OmBswAmount(mat->GetValue("A.imatqua"), "iOutMoney"); });
  const std::string adjust = Mark(kOmBswFuncId, mat->GetValue("isnull(A.badjust,0)")) == "Y" ? "1" : "0";
  const std::string rework = Mark(kOmBswFuncId, mat->GetValue("isnull(A.irdcode,0)")) == "Y" ? "1" : "0";
  const std::string key = " iPeriod = " + std::to_string(o.period) + " and iRealCOID = " + std::to_string(o.id);
  auto conn = detail::SuiteConn();
  if (!added && autoId < 1) {
    // A row listed without its id is found by the item it was read with.
    auto rs = conn->Execute("select AutoId from pl_CO_OmBSW where" + key + " and cInvCode = N" +
                            SqlQuote(mat->GetValue("B.cinvcode_old")));
    autoId = rs && !rs->Eof() ? rs->GetField(0L).Value().ToLong() : 0;
    if (autoId < 1) com::Raise(5, kCostInputNoRowKey, kOmBswFuncId);
  }
  OmBswCheckUnique(o, code, added ? 0 : autoId);
  if (added) {
    conn->Execute("insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) "
                  "values (" + std::to_string(o.period) + ", " + std::to_string(o.id) + ", N" + SqlQuote(code) + ", " +
                  q + ", " + p + ", " + m + ", " + adjust + ", " + rework + ")");
    auto rs = conn->Execute("select AutoId from pl_CO_OmBSW where" + key + " and cInvCode = N" + SqlQuote(code));
    if (rs && !rs->Eof()) mat->SetValue("A.autoid", ValueText(rs->GetField(0L).Value()));
    mat->SetValue("isnew", "0");
  } else {
    long affected = 0;
    conn->Execute("update pl_CO_OmBSW set cInvCode = N" + SqlQuote(code) + ", iOutQua = " + q + ", iPrice = " + p +
                      ", iOutMoney = " + m + ", bAdjust = " + adjust + ", iRdCode = " + rework +
                      " where AutoId = " + std::to_string(autoId) + " and" + key,
                  &affected);
    if (affected == 0) com::Raise(5, kCostInputNoRowKey, kOmBswFuncId);
  }
  mat->SetValue("B.cinvcode_old", code);
  mat->SetValue("isnull(A.badjust,0)", adjust == "1" ? "Y" : "N");
  mat->SetValue("isnull(A.irdcode,0)", rework == "1" ? "Y" : "N");
  return com::Nothing();
}

V OmBswDelete(com::Dictionary& request) {
  return DeleteMaterialRow(request, [&](long autoId) {
    const OmBswCostObject o = OmBswWritableObject(request);
    return "delete from pl_CO_OmBSW where AutoId = " + std::to_string(autoId) + " and iPeriod = " +
           std::to_string(o.period) + " and iRealCOID = " + std::to_string(o.id);
  });
}

// The dialog's description: a hint, the choices, and the departments of the period's cost
// objects the login may write, all chosen.
V OmBswOptions(com::Dictionary& request, const char* hint, const std::string& choices) {
  const long period = FilterPeriod(*RequestFilter(request));
  if (period < 1) com::Raise(5, kCostInputNoPeriodKey, kOmBswFuncId);
  return DepartmentOptions(hint, choices, "select distinct o.cDeptID from pl_CO_OMCOReal o where o.iPeriod = " +
                                              std::to_string(period) + " and " + kOmBswWritableDept + " order by o.cDeptID");
}

const std::string kTakeChoice =
    "<choice name=\"mode\" caption=\"Norv.ca.tekvar.frmombsw.mode\">"
    "<option id=\"replace\" value=\"Norv.ca.tekvar.frmombsw.replace\" selected=\"1\"/>"
    "<option id=\"keep\" value=\"Norv.ca.tekvar.frmombsw.keep\"/></choice>";
const std::string kClearChoice =
    "<choice name=\"scope\" caption=\"Norv.ca.tekvar.frmombsw.scope\">"
    "<option id=\"object\" value=\"Norv.ca.tekvar.frmombsw.object\" selected=\"1\"/>"
    "<option id=\"period\" value=\"Norv.ca.tekvar.frmombsw.period\"/></choice>";

// The option chosen of a choice in the dialog's answer.
std::string Chosen(com::Dictionary& request, const std::string& choice, const std::string& fallback) {
  xml::Node style = xml::FromVariant(request.Get(V("styledef")));
  if (!style) return fallback;
  for (auto& c : style.SelectNodes("choice")) {
    if (c.GetAttribute("name") != choice) continue;
    for (auto& o : c.SelectNodes("option"))
      if (o.GetAttribute("selected") == "1") return o.GetAttribute("id");
  }
  return fallback;
}

// The cost objects of the period in the chosen departments the login may write.
std::string ObjectsOf(long period, const std::string& depts) {
  return "select o.iRealCOID from pl_CO_OMCOReal o where o.iPeriod = " + std::to_string(period) + " and o.cDeptID in (" +
         depts + ") and " + kOmBswWritableDept;
}

// Takes the rows `source` gives (iRealCOID, cInvCode, quantity, amount of the period's cost
// objects) for the chosen departments: "replace" first removes their rows, "keep" adds only the
// items a cost object lacks.
V TakeRows(com::Dictionary& request, const std::string& source) {
  const long period = FilterPeriod(*RequestFilter(request));
  CheckWritable(request, period);
  std::vector<xml::Node> chosen;
  const std::string depts = ChosenDepartments(request, chosen);
  auto result = com::NewDictionary();
  if (!depts.empty()) {
    const std::string p = std::to_string(period);
    const std::string objects = ObjectsOf(period, depts);
    // The price of the issues taken keeps the places its column shows, as a derived one does.
    const std::string places = std::to_string(PricePlaces(kOmBswFuncId, 0));
    auto conn = detail::SuiteConn();
    InTransaction(conn, [&] {
      if (Chosen(request, "mode", "replace") == "replace")
        conn->Execute("delete from pl_CO_OmBSW where iPeriod = " + p + " and iRealCOID in (" + objects + ")");
      conn->Execute(
          "insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) "
          "select " + p + ", s.iRealCOID, s.cInvCode, s.qty, case when s.qty = 0 then 0 else round(s.amount / s.qty, " + places + ") end,"
          " s.amount, 0, 0 from (" + source + ") s where s.iRealCOID in (" + objects + ") and not exists (select 1 from "
          "pl_CO_OmBSW b where b.iPeriod = " + p + " and b.iRealCOID = s.iRealCOID and b.cInvCode = s.cInvCode)");
    });
    for (auto& dept : chosen) dept.SetAttribute("result", kCostInputDeptDoneKey);
  }
  result->Set(V("rangedef"), request.Get(V("rangedef")));
  return DictionaryValue(result);
}

}  // namespace

// The month's lines are summed by order line and item first, then the few sums by cost object:
// each line is not matched with its cost object on its own, and the lines' grouping sorts on a
// whole number before the item.
std::string OutsourcingIssuesQuery(long period, const std::string& begin, const std::string& end) {
  return "select o.iRealCOID, s.cInvCode, sum(s.qty) as qty, sum(s.amount) as amount from (select l.iOMoDID, "
         "l.cInvCode, sum(l.iQuantity) as qty, sum(l.iPrice) as amount from rdrecord h join rdrecords l on l.ID = h.ID "
         "where h.bRdFlag = 0 and h.cBusType = N'委外发料' and h.dDate >= " + SqlQuote(begin) + " and h.dDate <= " +
         SqlQuote(end) + " group by l.iOMoDID, l.cInvCode) s join pl_CO_OMCOReal o on o.MODetailsID = s.iOMoDID and "
         "o.iPeriod = " + std::to_string(period) + " group by o.iRealCOID, s.cInvCode";
}

namespace {

V OmBswGetData(com::Dictionary& request) {
  const long period = FilterPeriod(*RequestFilter(request));
  const std::string begin = GetPeriodDate(V(period), true), end = GetPeriodDate(V(period), false);
  return TakeRows(request, OutsourcingIssuesQuery(period, begin, end));
}

V OmBswLastPeriod(com::Dictionary& request) {
  const long period = FilterPeriod(*RequestFilter(request));
  return TakeRows(request,
                  "select o.iRealCOID, b.cInvCode, sum(b.iOutQua) as qty, sum(b.iOutMoney) as amount from "
                  "pl_CO_OMCOReal o join pl_CO_OMCOReal q on q.MODetailsID = o.MODetailsID and q.iPeriod = " +
                      std::to_string(period - 1) + " join pl_CO_OmBSW b on b.iRealCOID = q.iRealCOID and b.iPeriod = " +
                      std::to_string(period - 1) + " where o.iPeriod = " + std::to_string(period) +
                      " group by o.iRealCOID, b.cInvCode");
}

// "cleardata": the rows of the current cost object, or of the period's cost objects in the
// chosen departments.
V ClearData(com::Dictionary& request) {
  const long period = FilterPeriod(*RequestFilter(request));
  CheckWritable(request, period);
  std::vector<xml::Node> chosen;
  const std::string depts = ChosenDepartments(request, chosen);
  auto result = com::NewDictionary();
  const std::string p = std::to_string(period);
  auto conn = detail::SuiteConn();
  if (Chosen(request, "scope", "object") == "object") {
    V vo = request.Get(V("vo"));
    if (!AsRowObject(vo)) com::Raise(5, kCostInputNoRowKey, kOmBswFuncId);
    const OmBswCostObject o = OmBswWritableObject(request);
    conn->Execute("delete from pl_CO_OmBSW where iPeriod = " + std::to_string(o.period) +
                  " and iRealCOID = " + std::to_string(o.id));
  } else if (!depts.empty()) {
    conn->Execute("delete from pl_CO_OmBSW where iPeriod = " + p + " and iRealCOID in (" + ObjectsOf(period, depts) + ")");
    for (auto& dept : chosen) dept.SetAttribute("result", kCostInputDeptDoneKey);
  }
  result->Set(V("rangedef"), request.Get(V("rangedef")));
  return DictionaryValue(result);
}

}  // namespace

void RegisterOmBswActions(ModuleRegistry& registry) {
  registry.AddAction(kOmBswFuncId, "refreshcc", OmBswRefreshObjects);
  registry.AddAction(kOmBswFuncId, "refreshmat", OmBswRefreshMaterials);
  registry.AddAction(kOmBswFuncId, "checkfield", OmBswCheckField);
  registry.AddAction(kOmBswFuncId, "savedata", Writing(OmBswSaveData));
  registry.AddAction(kOmBswFuncId, "delete", Writing(OmBswDelete));
  registry.AddAction(kOmBswFuncId, "getoption", [](com::Dictionary& r) { return OmBswOptions(r, kOmBswGetDataHint, kTakeChoice); });
  registry.AddAction(kOmBswFuncId, "getdata", Writing(OmBswGetData));
  registry.AddAction(kOmBswFuncId, "getlastoption",
                     [](com::Dictionary& r) { return OmBswOptions(r, kOmBswLastPeriodHint, kTakeChoice); });
  registry.AddAction(kOmBswFuncId, "lastperiod", Writing(OmBswLastPeriod));
  registry.AddAction(kOmBswFuncId, "getclearoption", [](com::Dictionary& r) { return OmBswOptions(r, kClearHint, kClearChoice); });
  registry.AddAction(kOmBswFuncId, "cleardata", Writing(ClearData));
}

}  // namespace ca
