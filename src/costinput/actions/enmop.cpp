// The configured actions of the work-in-process table ("ed0311"). A cost object is a line of the
// period's batch map (B = ca_batchmap: cost object id and batch); its quantities in process and
// finished (main and auxiliary unit), hours, rate and close date are a row of ca_enmop (A, absent
// until saved; cPPID = the cost object id, cBatch = the batch); C = the login's right on its
// department (CA_ManuDepts, "R" read only; departments without a right are not listed); D = the
// department's in-process method (ca_allmt) with its default rate and whether the rate may be
// changed. The materials still in process are rows of CA_enmom of the same period, cost object
// and batch (A), B their item.
//
//   "refreshco"   the period's cost objects; "option" holds "history" for a closed period.
//   "refreshmat"  the materials of the cost object "vo" (none for the blank row).
//   "checkcofield" the edited field "fld" of "vo": numbers not below 0; under the assist-unit
//                 option a main quantity sets its auxiliary one through the item's rate
//                 (caq_InvRate); the rate only where the department allows; a close date a date.
//   "savecodata"  updates the cost object's row, or inserts it.
//   "checkfield"  the edited field of "mat": a known item, not twice on the cost object; the
//                 quantity a number not below 0; the rework mark "Y" or "N".
//   "savedata"    inserts the row marked "isnew" (the mark then goes), else updates it.
//   "delete", "deleteall" one row, or all of the cost object's; "abort" "1" when nothing went.
//   "getoption"/"getdata" for the chosen departments: the finished quantity of each cost object
//                 from the period's product receipts of its order line, in process = ordered −
//                 received up to the period's end (not below 0).
//   "getlastoption"/"lastperiod" the previous period's rows (quantities in process, hours, rate,
//                 materials) onto the cost objects and batches that continue.
//   "copyoption"/"copy" the materials of "vo" onto the cost objects of the same item (chosen
//                 departments) that have none.
// Writes are refused for a closed period, a login before the current costing period and a
// department the login may only read; each write of several statements is one transaction.
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/rowdata.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/actions/actions.h"
#include "formservice/clscahelper.h"
#include "formservice/components/pageable.h"
#include "interfaces/windows.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/xml/dom.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kFuncId = "ed0311";
constexpr const char* kNegative = "Norv.ca.tekvar.frmenmopnew.negative";
constexpr const char* kNotDate = "Norv.ca.tekvar.frmenmopnew.date";
constexpr const char* kDuplicate = "Norv.ca.tekvar.frmombsw.duplicate";
constexpr const char* kReadOnly = "Norv.ca.tekvar.frmombsw.readright";
constexpr const char* kGetDataHint = "Norv.ca.tekvar.frmenmopnew.getdata";
constexpr const char* kLastPeriodHint = "Norv.ca.tekvar.frmenmopnew.lastperiod";
constexpr const char* kCopyHint = "Norv.ca.tekvar.frmenmopnew.copy";
constexpr const char* kRate = "case isnull(A.irate,0) when 0 then D.irate else A.irate end";

// The cost objects' number fields and their columns; `main` names the auxiliary quantity's main one.
struct Column {
  const char* field;
  const char* column;
  const char* auxiliary;  // the auxiliary column a main quantity sets, or nullptr
};
constexpr Column kNumbers[] = {
    {"A.ionpdtamo", "iOnPdtAmo", "A.ionpdtamo_auxi"},
    {"A.ionpdtamo_auxi", "iOnPdtAmo_auxi", nullptr},
    {"A.ifinpdtamo", "iFinPdtAmo", "A.ifinpdtamo_auxi"},
    {"A.ifinpdtamo_auxi", "iFinPdtAmo_auxi", nullptr},
    {"A.iLaborHour", "iLaborHour", nullptr},
    {"A.iMachineHour", "iMachineHour", nullptr},
    {"A.iMouldHour", "iMouldHour", nullptr},
    {"A.iOtherHour", "iOtherHour", nullptr},
};

const std::string kRights = "(select cDepCode, max(cFuncID) as cFuncID from CA_ManuDepts group by cDepCode)";

const RefreshSource kObjects{
    "ca_batchmap B inner join " + kRights + " C on C.cDepCode = B.cDeptID"
    " left join ca_enmop A on A.iperiod = B.iPeriod and A.cPPID = B.iRealCOID and A.cBatch = B.cbatch"
    " left join ca_allmt D on D.cDeptID = B.cDeptID",
    "B.cDeptID, B.cMOCode, B.iMOSubSN, B.iMORouteSN, B.cbatch",
    [](iface::FilterService& filter) { return "B.iPeriod = " + std::to_string(FilterPeriod(filter)); }};

constexpr const char* kMaterials =
    "(select AutoId as autoid, iperiod, cPPID as cppid, cBatch as cbatch, cMatID as cmatid, iRdCode as irdcode,"
    " irestqua from CA_enmom) A left join inventory B on B.cInvCode = A.cmatid";

// A department "b.cDeptID" the list shows (a right is given) and the login may write.
constexpr const char* kWritableDept =
    "exists (select 1 from CA_ManuDepts d where d.cDepCode = b.cDeptID) and not exists (select 1 from CA_ManuDepts d"
    " where d.cDepCode = b.cDeptID and upper(d.cFuncID) = 'R')";


// The cost object of a request's "vo", as the batch map holds it in the filter's period.
struct CostObject {
  long period = 0;
  long id = 0;
  std::string batch, dept, item;
  bool readOnly = false;
  bool defaultRateFixed = false;  // the department's rate may not be changed
  // The key of its rows in ca_enmop and CA_enmom (of the table's alias `a`, when given).
  std::string Key(const std::string& a = "") const {
    const std::string p = a.empty() ? a : a + ".";
    return p + "iperiod = " + std::to_string(period) + " and " + p + "cPPID = N" + SqlQuote(std::to_string(id)) +
           " and " + p + "cBatch = N" + SqlQuote(batch);
  }
};

// False for the blank row (no cost object).
bool FindObject(com::Dictionary& request, CostObject& o) {
  auto vo = RequestRow(request, "vo");
  // The row's own period; a column set without it takes the filter's.
  o.period = WholeNumber(vo->GetValue("B.iPeriod"));
  if (o.period < 1 && request.Exists(V("filter"))) o.period = FilterPeriod(*RequestFilter(request));
  o.id = WholeNumber(vo->GetValue("B.irealcoid"));
  o.batch = vo->GetValue("B.cbatch");
  if (o.period < 1 || o.id < 1) return false;
  auto rs = detail::SuiteConn()->Execute(
      "select b.cDeptID, b.InvCode, c.cFuncID, d.beditable from ca_batchmap b left join " + kRights +
      " c on c.cDepCode = b.cDeptID left join ca_allmt d on d.cDeptID = b.cDeptID where b.iPeriod = " +
      std::to_string(o.period) + " and b.iRealCOID = " + std::to_string(o.id) + " and b.cbatch = N" + SqlQuote(o.batch));
  if (!rs || rs->Eof()) return false;
  o.dept = ValueText(rs->GetField(0L).Value());
  o.item = ValueText(rs->GetField(1L).Value());
  o.readOnly = com::AsciiLower(text::Trim(ValueText(rs->GetField(2L).Value()))) == "r";
  o.defaultRateFixed = text::Trim(ValueText(rs->GetField(3L).Value())) == "0";
  return true;
}

CostObject WritableObject(com::Dictionary& request) {
  CostObject o;
  if (!FindObject(request, o)) com::Raise(5, kCostInputNoRowKey, kFuncId);
  CheckWritablePeriod(request, o.period, kFuncId);
  if (o.readOnly) com::Raise(5, kReadOnly, kFuncId);
  return o;
}

std::string Amount(const std::string& value, const char* table, const char* column) {
  return TypedAmount(value, table, column, kNegative);
}

// A close date as "YYYY-MM-DD", "" for none; refused when it is no date.
std::string CloseDate(const std::string& value) {
  const std::string v = text::Trim(value);
  if (v.empty()) return "";
  if (!com::IsDate(V(v))) com::Raise(13, kNotDate, kFuncId);
  return com::Format(com::CDate(V(v)), "yyyy-mm-dd").ToString();
}

// The auxiliary quantity of a main one through the item's rate (none or 0: the same).
std::string Auxiliary(const std::string& item, const std::string& main) {
  auto rs = detail::SuiteConn()->Execute("select round(" + main + " / (case when isnull(max(iRate),0) = 0 then 1 else "
                                         "max(iRate) end), 4) from caq_InvRate where cinvcode = N" + SqlQuote(item));
  return rs && !rs->Eof() ? NumberLiteral(ValueText(rs->GetField(0L).Value())) : main;
}

bool EditableFormat(com::Dictionary& request, const std::string& field, const char* type) {
  xml::Node func = xml::FromVariant(request.Get(V("funcnode")));
  if (!func) return false;
  for (auto& n : func.SelectNodes("colformat/node"))
    if (n.GetAttribute("name") == field && n.GetAttribute("type") == type) return n.GetAttribute("editable") == "1";
  return false;
}

V RefreshObjects(com::Dictionary& request) { return ConfiguredRefresh(request, kObjects); }

V RefreshMaterials(com::Dictionary& request) {
  CostObject o;
  const bool found = FindObject(request, o);
  const RefreshSource source{kMaterials, "A.autoid", [o, found](iface::FilterService&) {
                               return found ? "A.iperiod = " + std::to_string(o.period) + " and A.cppid = N" +
                                                  SqlQuote(std::to_string(o.id)) + " and A.cbatch = N" + SqlQuote(o.batch)
                                            : std::string("1 = 0");
                             }};
  return ConfiguredRefresh(request, source);
}

V CheckCoField(com::Dictionary& request) {
  auto vo = RequestRow(request, "vo");
  const CostObject o = WritableObject(request);
  const std::string field = ValueText(request.Get(V("fld")));
  if (!EditableFormat(request, field, "co")) com::Raise(5, kCostInputBadFieldKey, kFuncId);
  if (field == "A.closedate") {
    vo->SetValue(field, CloseDate(vo->GetValue(field)));
    return com::Nothing();
  }
  if (field == kRate) {
    if (o.defaultRateFixed) com::Raise(5, kCostInputBadFieldKey, kFuncId);
    vo->SetValue(field, Amount(vo->GetValue(field), "ca_enmop", "irate"));
    return com::Nothing();
  }
  for (const auto& c : kNumbers) {
    if (field != c.field) continue;
    const std::string value = Amount(vo->GetValue(field), "ca_enmop", c.column);
    vo->SetValue(field, value);
    if (c.auxiliary && G().gAssMode) vo->SetValue(c.auxiliary, Auxiliary(o.item, value));
    return com::Nothing();
  }
  com::Raise(5, kCostInputBadFieldKey, kFuncId);
  return com::Nothing();
}

V SaveCoData(com::Dictionary& request) {
  auto vo = RequestRow(request, "vo");
  const CostObject o = WritableObject(request);
  // Only the columns the row carries are written; the others keep what is stored.
  std::vector<std::pair<std::string, std::string>> values;
  // A refused number is named on the row with its field.
  for (const auto& c : kNumbers)
    if (vo->Exists(c.field))
      values.emplace_back(c.column, RowFieldNumber(*vo, c.field, [&] {
                            return Amount(vo->GetValue(c.field), "ca_enmop", c.column);
                          }));
  // The rate shown is the department's while the row has none: stored only once it was changed.
  if (vo->Exists(kRate) && !o.defaultRateFixed && vo->GetValue(kRate) != vo->GetValue(std::string(kRate) + "_old"))
    values.emplace_back("irate", RowFieldNumber(*vo, kRate, [&] { return Amount(vo->GetValue(kRate), "ca_enmop", "irate"); }));
  if (vo->Exists("A.closedate")) {
    const std::string date = CloseDate(vo->GetValue("A.closedate"));
    values.emplace_back("closedate", date.empty() ? "NULL" : SqlQuote(date));
  }
  std::string set, columns, literals;
  for (const auto& [column, literal] : values) {
    set += (set.empty() ? "" : ", ") + column + " = " + literal;
    columns += ", " + column;
    literals += ", " + literal;
  }
  auto conn = detail::SuiteConn();
  InTransaction(conn, [&] {
    long affected = 0;
    if (!set.empty()) conn->Execute("update ca_enmop set " + set + " where " + o.Key(), &affected);
    auto rs = conn->Execute("select count(*) from ca_enmop where " + o.Key());
    if (rs && !rs->Eof() && rs->GetField(0L).Value().ToLong() > 0) return;
    conn->Execute("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID" + columns + ") values (" +
                  std::to_string(o.period) + ", N" + SqlQuote(std::to_string(o.id)) + ", N" + SqlQuote(o.batch) +
                  ", N" + SqlQuote(o.dept) + literals + ")");
  });
  for (const auto& c : kNumbers)
    if (vo->Exists(c.field)) vo->SetValue(c.field, Amount(vo->GetValue(c.field), "ca_enmop", c.column));
  return com::Nothing();
}

// Another material row of the cost object with the item.
void CheckUnique(const CostObject& o, const std::string& code, long autoId) {
  auto rs = detail::SuiteConn()->Execute("select count(*) from CA_enmom where " + o.Key() + " and cMatID = N" +
                                         SqlQuote(code) + " and AutoId <> " + std::to_string(autoId));
  if (rs && !rs->Eof() && rs->GetField(0L).Value().ToLong() > 0) com::Raise(3022, kDuplicate, kFuncId);
}

V CheckField(com::Dictionary& request) {
  auto mat = RequestRow(request, "mat");
  const CostObject o = WritableObject(request);
  const std::string field = ValueText(request.Get(V("fld")));
  if (!EditableFormat(request, field, "mat")) com::Raise(5, kCostInputBadFieldKey, kFuncId);
  if (field == "B.cinvcode" || field == "B.cinvname") {
    TakeItem(*mat, mat->GetValue(field), field == "B.cinvname", kFuncId);
    CheckUnique(o, mat->GetValue("B.cinvcode"), WholeNumber(mat->GetValue("A.autoid")));
  } else if (field == "A.irestqua") {
    mat->SetValue(field, Amount(mat->GetValue(field), "CA_enmom", "irestqua"));
  } else if (field == "isnull(A.irdcode,0)") {
    mat->SetValue(field, Mark(kFuncId, mat->GetValue(field)));
  } else {
    com::Raise(5, kCostInputBadFieldKey, kFuncId);
  }
  return com::Nothing();
}

V SaveData(com::Dictionary& request) {
  auto mat = RequestRow(request, "mat");
  const CostObject o = WritableObject(request);
  TakeItem(*mat, mat->GetValue("B.cinvcode"), false, kFuncId);
  const std::string code = mat->GetValue("B.cinvcode");
  const bool added = mat->GetValue("isnew") == "1";
  const long autoId = WholeNumber(mat->GetValue("A.autoid"));
  if (!added && autoId < 1) com::Raise(5, kCostInputNoRowKey, kFuncId);
  const std::string quantity =
      RowFieldNumber(*mat, "A.irestqua", [&] { return Amount(mat->GetValue("A.irestqua"), "CA_enmom", "irestqua"); });
  const std::string rework = Mark(kFuncId, mat->GetValue("isnull(A.irdcode,0)")) == "Y" ? "1" : "0";
  CheckUnique(o, code, added ? 0 : autoId);
  auto conn = detail::SuiteConn();
  if (added) {
    InTransaction(conn, [&] {
      conn->Execute("insert into CA_enmom (iperiod, cPPID, cDeptID, cBatch, cMatID, cUnit, iRdCode, irestqua) values (" +
                    std::to_string(o.period) + ", N" + SqlQuote(std::to_string(o.id)) + ", N" + SqlQuote(o.dept) + ", N" +
                    SqlQuote(o.batch) + ", N" + SqlQuote(code) + ", N" + SqlQuote(mat->GetValue("U.cComUnitName")) +
                    ", N'" + rework + "', " + quantity + ")");
      auto rs = conn->Execute("select AutoId from CA_enmom where " + o.Key() + " and cMatID = N" + SqlQuote(code));
      if (rs && !rs->Eof()) mat->SetValue("A.autoid", ValueText(rs->GetField(0L).Value()));
    });
    mat->SetValue("isnew", "0");
  } else {
    long affected = 0;
    conn->Execute("update CA_enmom set cMatID = N" + SqlQuote(code) + ", cUnit = N" +
                      SqlQuote(mat->GetValue("U.cComUnitName")) + ", iRdCode = N'" + rework + "', irestqua = " +
                      quantity + " where AutoId = " + std::to_string(autoId) + " and " + o.Key(),
                  &affected);
    if (affected == 0) com::Raise(5, kCostInputNoRowKey, kFuncId);
  }
  mat->SetValue("A.irestqua", quantity);
  mat->SetValue("isnull(A.irdcode,0)", rework == "1" ? "Y" : "N");
  return com::Nothing();
}

V Delete(com::Dictionary& request) {
  return DeleteMaterialRow(request, [&](long autoId) {
    const CostObject o = WritableObject(request);
    return "delete from CA_enmom where AutoId = " + std::to_string(autoId) + " and " + o.Key();
  });
}

V DeleteAll(com::Dictionary& request) {
  const CostObject o = WritableObject(request);
  long affected = 0;
  detail::SuiteConn()->Execute("delete from CA_enmom where " + o.Key(), &affected);
  auto result = com::NewDictionary();
  if (affected == 0) result->Set(V("abort"), V("1"));
  return DictionaryValue(result);
}

// The dialog's description: a hint and the departments of the period's cost objects the login
// may write, all chosen.
V Options(com::Dictionary& request, const char* hint) {
  const long period = FilterPeriod(*RequestFilter(request));
  if (period < 1) com::Raise(5, kCostInputNoPeriodKey, kFuncId);
  return DepartmentOptions(hint, "", "select distinct b.cDeptID from ca_batchmap b where b.iPeriod = " +
                                         std::to_string(period) + " and " + kWritableDept + " order by b.cDeptID");
}

// The rows of a select, each as texts.
std::vector<std::vector<std::string>> Rows(const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  auto rs = detail::SuiteConn()->Execute(sql);
  for (; rs && !rs->Eof(); rs->MoveNext()) {
    std::vector<std::string> row;
    for (long c = 0; c < rs->FieldCount(); ++c) row.push_back(ValueText(rs->GetField(c).Value()));
    rows.push_back(row);
  }
  return rows;
}

// The chosen departments' batch-map lines of the period (b) the login may write, as a condition.
std::string ChosenLines(long period, const std::string& depts) {
  return "b.iPeriod = " + std::to_string(period) + " and b.cDeptID in (" + depts + ") and " + kWritableDept;
}

// Writes one cost object's quantities: its row updated, or inserted with them.
void WriteQuantities(const std::shared_ptr<db::Connection>& conn, const CostObject& o, const std::string& set,
                     const std::string& columns, const std::string& literals) {
  long affected = 0;
  conn->Execute("update ca_enmop set " + set + " where " + o.Key(), &affected);
  if (affected > 0) return;
  conn->Execute("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, " + columns + ") values (" +
                std::to_string(o.period) + ", N" + SqlQuote(std::to_string(o.id)) + ", N" + SqlQuote(o.batch) + ", N" +
                SqlQuote(o.dept) + ", " + literals + ")");
}

// Marks the chosen departments done and answers the dialog's ranges.
V Done(com::Dictionary& request, std::vector<xml::Node>& chosen) {
  for (auto& dept : chosen) dept.SetAttribute("result", kCostInputDeptDoneKey);
  auto result = com::NewDictionary();
  result->Set(V("rangedef"), request.Get(V("rangedef")));
  return DictionaryValue(result);
}

V GetData(com::Dictionary& request) {
  const long period = FilterPeriod(*RequestFilter(request));
  CheckWritablePeriod(request, period, kFuncId);
  std::vector<xml::Node> chosen;
  const std::string depts = ChosenDepartments(request, chosen);
  if (depts.empty()) return Done(request, chosen);
  const std::string begin = GetPeriodDate(V(period), true), end = GetPeriodDate(V(period), false);
  const std::string received =
      "select sum(l.iQuantity) from rdrecords l join rdrecord h on h.ID = l.ID where h.bRdFlag = 1 and h.cBusType = "
      "N'成品入库' and l.cmocode = b.cMOCode and l.imoseq = b.iMOSubSN and h.dDate <= " + SqlQuote(end);
  const auto lines = Rows(
      "select b.iRealCOID, b.cbatch, b.cDeptID, b.InvCode, isnull((" + received + " and h.dDate >= " + SqlQuote(begin) +
      "), 0), isnull((select sum(d.Qty) from mom_orderdetail d join mom_order m on m.MoId = d.MoId where m.MoCode = "
      "b.cMOCode and d.SortSeq = b.iMOSubSN), 0) - isnull((" + received + "), 0) from ca_batchmap b where " +
      ChosenLines(period, depts) + " order by b.iRealCOID, b.cbatch");
  auto conn = detail::SuiteConn();
  InTransaction(conn, [&] {
    for (const auto& line : lines) {
      CostObject o{period, WholeNumber(line[0]), line[1], line[2], line[3]};
      const std::string finished = NumberLiteral(line[4].empty() ? "0" : line[4]);
      std::string inProcess = NumberLiteral(line[5].empty() ? "0" : line[5]);
      if (inProcess.empty() || com::CDbl(V(inProcess)) < 0) inProcess = "0";
      const std::string finishedAux = Auxiliary(o.item, finished), inProcessAux = Auxiliary(o.item, inProcess);
      WriteQuantities(conn, o,
                      "iFinPdtAmo = " + finished + ", iOnPdtAmo = " + inProcess + ", iFinPdtAmo_auxi = " + finishedAux +
                          ", iOnPdtAmo_auxi = " + inProcessAux,
                      "iFinPdtAmo, iOnPdtAmo, iFinPdtAmo_auxi, iOnPdtAmo_auxi",
                      finished + ", " + inProcess + ", " + finishedAux + ", " + inProcessAux);
    }
  });
  return Done(request, chosen);
}

// The previous period's quantities in process, hours and rate, and its materials, onto the
// cost objects and batches of the chosen departments that continue; their materials replaced.
V LastPeriod(com::Dictionary& request) {
  const long period = FilterPeriod(*RequestFilter(request));
  CheckWritablePeriod(request, period, kFuncId);
  std::vector<xml::Node> chosen;
  const std::string depts = ChosenDepartments(request, chosen);
  if (depts.empty()) return Done(request, chosen);
  const std::string p = std::to_string(period), last = std::to_string(period - 1);
  const auto lines = Rows(
      "select b.iRealCOID, b.cbatch, b.cDeptID, b.InvCode, e.iOnPdtAmo, e.iOnPdtAmo_auxi, e.iLaborHour, e.iMachineHour,"
      " e.iMouldHour, e.iOtherHour, e.irate from ca_batchmap b join ca_enmop e on e.iperiod = " + last +
      " and e.cPPID = b.iRealCOID and e.cBatch = b.cbatch where " + ChosenLines(period, depts));
  auto conn = detail::SuiteConn();
  InTransaction(conn, [&] {
    for (const auto& line : lines) {
      CostObject o{period, WholeNumber(line[0]), line[1], line[2], line[3]};
      std::vector<std::string> n;
      for (size_t i = 4; i < line.size(); ++i) n.push_back(NumberLiteral(line[i].empty() ? "0" : line[i]));
      WriteQuantities(conn, o,
                      "iOnPdtAmo = " + n[0] + ", iOnPdtAmo_auxi = " + n[1] + ", iLaborHour = " + n[2] +
                          ", iMachineHour = " + n[3] + ", iMouldHour = " + n[4] + ", iOtherHour = " + n[5] +
                          ", irate = " + n[6],
                      "iOnPdtAmo, iOnPdtAmo_auxi, iLaborHour, iMachineHour, iMouldHour, iOtherHour, irate",
                      n[0] + ", " + n[1] + ", " + n[2] + ", " + n[3] + ", " + n[4] + ", " + n[5] + ", " + n[6]);
    }
    const std::string continuing = "select b.iRealCOID from ca_batchmap b where " + ChosenLines(period, depts) +
                                   " and exists (select 1 from CA_enmom m where m.iperiod = " + last +
                                   " and m.cPPID = b.iRealCOID and m.cBatch = b.cbatch)";
    conn->Execute("delete from CA_enmom where iperiod = " + p + " and cPPID in (" + continuing + ")");
    conn->Execute(
        "insert into CA_enmom (iperiod, cPPID, cDeptID, cBatch, cMatID, cUnit, iRdCode, irestqua, iprice) select " + p +
        ", m.cPPID, m.cDeptID, m.cBatch, m.cMatID, m.cUnit, m.iRdCode, m.irestqua, m.iprice from CA_enmom m join "
        "ca_batchmap b on b.iRealCOID = m.cPPID and b.cbatch = m.cBatch where m.iperiod = " + last + " and " +
        ChosenLines(period, depts));
  });
  return Done(request, chosen);
}

// The materials of the cost object "vo" onto the period's cost objects of its item in the chosen
// departments that have no material rows yet.
V Copy(com::Dictionary& request) {
  CostObject o;
  if (!FindObject(request, o)) com::Raise(5, kCostInputNoRowKey, kFuncId);
  CheckWritablePeriod(request, o.period, kFuncId);
  std::vector<xml::Node> chosen;
  const std::string depts = ChosenDepartments(request, chosen);
  if (depts.empty()) return Done(request, chosen);
  const std::string p = std::to_string(o.period);
  detail::SuiteConn()->Execute(
      "insert into CA_enmom (iperiod, cPPID, cDeptID, cBatch, cMatID, cUnit, iRdCode, irestqua, iprice) select " + p +
      ", b.iRealCOID, b.cDeptID, b.cbatch, m.cMatID, m.cUnit, m.iRdCode, m.irestqua, m.iprice from ca_batchmap b"
      " join CA_enmom m on " + o.Key("m") + " where " + ChosenLines(o.period, depts) + " and b.InvCode = N" +
      SqlQuote(o.item) + " and not (b.iRealCOID = " + std::to_string(o.id) + " and b.cbatch = N" + SqlQuote(o.batch) +
      ") and not exists (select 1 from CA_enmom e where e.iperiod = " + p +
      " and e.cPPID = b.iRealCOID and e.cBatch = b.cbatch)");
  return Done(request, chosen);
}

// After the assist-unit option changed: the current period's auxiliary quantities follow their
// main ones through the items' rates as the option now gives them.
V ChangeAssOpt(com::Dictionary&) {
  const std::string p = std::to_string(G().gCurPeriod);
  auto conn = detail::SuiteConn();
  const std::string rate =
      "(select case when isnull(max(r.iRate),0) = 0 then 1 else max(r.iRate) end from caq_InvRate r join ca_batchmap b"
      " on r.cinvcode = b.InvCode where b.iPeriod = ca_enmop.iperiod and b.iRealCOID = ca_enmop.cPPID and b.cbatch ="
      " ca_enmop.cBatch)";
  InTransaction(conn, [&] {
    conn->Execute("update ca_enmop set iOnPdtAmo_auxi = round(isnull(iOnPdtAmo,0) / isnull(" + rate +
                  ",1), 4), iFinPdtAmo_auxi = round(isnull(iFinPdtAmo,0) / isnull(" + rate + ",1), 4) where iperiod = " + p);
  });
  return com::Nothing();
}

}  // namespace

void RegisterEnmopActions(ModuleRegistry& registry) {
  registry.AddAction(kFuncId, "refreshco", RefreshObjects);
  registry.AddAction(kFuncId, "refreshmat", RefreshMaterials);
  registry.AddAction(kFuncId, "checkcofield", CheckCoField);
  registry.AddAction(kFuncId, "savecodata", Writing(SaveCoData));
  registry.AddAction(kFuncId, "checkfield", CheckField);
  registry.AddAction(kFuncId, "savedata", Writing(SaveData));
  registry.AddAction(kFuncId, "delete", Writing(Delete));
  registry.AddAction(kFuncId, "deleteall", Writing(DeleteAll));
  registry.AddAction(kFuncId, "getoption", [](com::Dictionary& r) { return Options(r, kGetDataHint); });
  registry.AddAction(kFuncId, "getdata", Writing(GetData));
  registry.AddAction(kFuncId, "getlastoption", [](com::Dictionary& r) { return Options(r, kLastPeriodHint); });
  registry.AddAction(kFuncId, "lastperiod", Writing(LastPeriod));
  registry.AddAction(kFuncId, "copyoption", [](com::Dictionary& r) { return Options(r, kCopyHint); });
  registry.AddAction(kFuncId, "copy", Writing(Copy));
  // The options save runs "changeassopt" of every cost-input table with auxiliary quantities.
  registry.AddAction("ca0311", "changeassopt", ChangeAssOpt);
  // The variance, by-product and scrap input tables keep no auxiliary quantities in this module:
  // nothing follows the option there.
  for (const char* table : {"ca0309", "ca0312", "ca0313"})
    registry.AddAction(table, "changeassopt", [](com::Dictionary&) { return com::Nothing(); });
}

}  // namespace ca
