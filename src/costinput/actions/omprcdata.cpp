// The configured actions of the outsourced processing cost table ("ca0391"). The costs are rows of
// pl_CO_OmCost (iPeriod, iRealCOID, fRelCost), one per outsourced cost object of a period
// (pl_CO_OMCOReal); the outsourcing order line of a cost object (OM_MODetails) carries the
// processing amount the contractor charges.
//
//   "init"       nothing: opening the table changes no input.
//   "refresh"    the column set's fields over A = the cost objects of pl_CO_OMCOReal with their
//                rows of pl_CO_OmCost (a cost of 0 where none is stored), B = pl_CO_OMCOReal (the
//                cost object of the same period), C = department, D = inventory, under the filter.
//   "savedata"   writes the edited field ("fld", only "A.fRelCost" is writable) of the row "vo"
//                (period "A.iPeriod", cost object "B.iRealCOID"), as a number: the cost row is
//                updated, or inserted where none is stored yet; refused for a closed period or a
//                login before the current costing period. The row takes the value as stored.
//   "getoption"  / "getlastoption": the departments of the filter's period that have cost objects,
//                all chosen, for the action-runner dialog.
//   "getdata"    for the chosen departments: every cost object of the period whose order line
//                exists takes as its cost what the contractor charges for the period's work: the
//                line's unit price (OM_MODetails.iUnitPrice) x the quantity received against the
//                line in the period, to the cent. An order open across months is charged month by
//                month as its housings come back, never twice.
//   "lastperiod" for the chosen departments: every cost object of the period whose order line had
//                a cost object in the period before takes that one's cost.
// Each write of several statements is one transaction; texts from rows and requests are quoted.
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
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

constexpr const char* kOmPrcDataFuncId = "ca0391";
constexpr const char* kOmPrcDataGetDataHint = "Norv.ca.tekvar.frmomprcdata.getdata";
constexpr const char* kOmPrcDataLastPeriodHint = "Norv.ca.tekvar.frmomprcdata.lastperiod";

// A: each cost object of a period with its stored cost rows; one without any shows a cost of 0.
const RefreshSource kOmPrcDataSource{
    "(select o.iPeriod as iPeriod, o.iRealCOID as iRealCOID, c.AutoId as AutoId, isnull(c.fRelCost, 0) as fRelCost,"
    " isnull(c.fStdCost, 0) as fStdCost from pl_CO_OMCOReal o left join pl_CO_OmCost c on c.iPeriod = o.iPeriod"
    " and c.iRealCOID = o.iRealCOID) A inner join pl_CO_OMCOReal B on B.iRealCOID = A.iRealCOID and B.iPeriod = A.iPeriod"
    " left join department C on C.cDepCode = B.cDeptID left join inventory D on D.cInvCode = B.cInvCode",
    "B.cDeptID, B.cOmCode, B.iOmSubSN, B.iRealCOID"};

// The writable fields of a row and their columns in pl_CO_OmCost.
struct Writable {
  const char* field;
  const char* column;
};
constexpr Writable kWritable[] = {{"A.fRelCost", "fRelCost"}};


// The period the dialog's actions work on: the filter's, a whole number, open, and not before the
// current costing period as the login sees it.
long WritablePeriod(com::Dictionary& request) {
  long period = FilterPeriod(*RequestFilter(request));
  CheckWritablePeriod(request, period, kOmPrcDataFuncId);
  return period;
}

// "init": opening the table writes nothing, so that opening it after the month's calculation
// changes no input of it: "refresh" shows a cost object without a stored cost as 0, and a cost is
// stored only when one is typed or fetched.
V Init(com::Dictionary&) { return com::Nothing(); }

V OmPrcDataRefresh(com::Dictionary& request) { return ConfiguredRefresh(request, kOmPrcDataSource); }

// "savedata": the edited field of the row, written at once.
V OmPrcDataSaveData(com::Dictionary& request) {
  auto row = RequestRow(request);
  const std::string field = ValueText(request.Get(V("fld")));
  const char* column = nullptr;
  for (const auto& w : kWritable)
    if (field == w.field) column = w.column;
  xml::Node funcNode = xml::FromVariant(request.Get(V("funcnode")));
  if (!column || !clsCAHelper::NodeByAttribute(funcNode, "colformat/node", "name", field) ||
      clsCAHelper::NodeByAttribute(funcNode, "colformat/node", "name", field).GetAttribute("editable") != "1")
    com::Raise(5, kCostInputBadFieldKey, kOmPrcDataFuncId);
  const long period = WholeNumber(row->GetValue("A.iPeriod"));
  const long object = WholeNumber(row->GetValue("B.iRealCOID"));
  if (object < 1) com::Raise(5, kCostInputNoPeriodKey, kOmPrcDataFuncId);
  CheckWritablePeriod(request, period, kOmPrcDataFuncId);
  const std::string value = TypedAmount(row->GetValue(field), "pl_CO_OmCost", column, kOmPrcDataNegative);

  auto conn = detail::SuiteConn();
  const std::string key = " where iPeriod = " + std::to_string(period) + " and iRealCOID = " + std::to_string(object);
  InTransaction(conn, [&] {
    long affected = 0;
    conn->Execute(std::string("update pl_CO_OmCost set ") + column + " = " + value + key, &affected);
    if (affected == 0)
      conn->Execute(std::string("insert into pl_CO_OmCost (iPeriod, iRealCOID, ") + column + ") values (" +
                    std::to_string(period) + ", " + std::to_string(object) + ", " + value + ")");
  });
  auto rs = conn->Execute(std::string("select ") + column + " from pl_CO_OmCost" + key);
  if (rs && !rs->Eof()) row->SetValue(field, ValueText(rs->GetField(0L).Value()));
  return com::Nothing();
}

// The dialog's description: a hint and the departments of the period's cost objects, all chosen.
V OmPrcDataOptions(com::Dictionary& request, const char* hint) {
  long period = FilterPeriod(*RequestFilter(request));
  if (period < 1) com::Raise(5, kCostInputNoPeriodKey, kOmPrcDataFuncId);
  return DepartmentOptions(hint, "", "select distinct cDeptID from pl_CO_OMCOReal where iPeriod = " +
                                         std::to_string(period) + " and cDeptID is not null order by cDeptID");
}

// Runs the statements that take the costs of the chosen departments' cost objects of the period
// (the cost objects in `objects`, a select of iRealCOID) from `source`, a select of one amount
// correlated with pl_CO_OmCost's row; marks each chosen department done.
V TakeCosts(com::Dictionary& request, const std::string& objectsOf, const std::string& amount) {
  const long period = WritablePeriod(request);
  std::vector<xml::Node> chosen;
  const std::string depts = ChosenDepartments(request, chosen);
  auto result = com::NewDictionary();
  if (!depts.empty()) {
    const std::string p = std::to_string(period);
    const std::string objects = "select o.iRealCOID from pl_CO_OMCOReal o where o.iPeriod = " + p +
                                " and o.cDeptID in (" + depts + ") and " + objectsOf;
    auto conn = detail::SuiteConn();
    InTransaction(conn, [&] {
      conn->Execute("insert into pl_CO_OmCost (iPeriod, iRealCOID, fRelCost, fStdCost) select " + p +
                    ", t.iRealCOID, 0, 0 from (" + objects + ") t where not exists (select 1 from "
                    "pl_CO_OmCost c where c.iPeriod = " + p + " and c.iRealCOID = t.iRealCOID)");
      conn->Execute("update pl_CO_OmCost set fRelCost = " + amount + " where iPeriod = " + p +
                    " and iRealCOID in (" + objects + ")");
    });
    for (auto& dept : chosen) dept.SetAttribute("result", kCostInputDeptDoneKey);
  }
  result->Set(V("rangedef"), request.Get(V("rangedef")));
  return DictionaryValue(result);
}

// "getdata": the period's receipts of each cost object's order line at the line's unit price.
V OmPrcDataGetData(com::Dictionary& request) {
  const V period(WritablePeriod(request));
  const std::string received =
      "isnull((select sum(l.iQuantity) from rdrecords l join rdrecord h on h.ID = l.ID where h.bRdFlag = 1 and "
      "l.iOMoDID = m.MODetailsID and h.dDate >= " + SqlQuote(GetPeriodDate(period, true)) + " and h.dDate <= " +
      SqlQuote(GetPeriodDate(period, false)) + "), 0)";
  return TakeCosts(request,
                   "exists (select 1 from OM_MODetails m where m.MODetailsID = o.MODetailsID)",
                   "isnull((select round(isnull(m.iUnitPrice, 0) * " + received + ", 2) from pl_CO_OMCOReal o "
                   "join OM_MODetails m on m.MODetailsID = o.MODetailsID where o.iRealCOID = pl_CO_OmCost.iRealCOID and "
                   "o.iPeriod = pl_CO_OmCost.iPeriod), 0)");
}

// "lastperiod": the cost the same order line's cost object had in the period before.
V OmPrcDataLastPeriod(com::Dictionary& request) {
  const std::string previous = "pl_CO_OmCost.iPeriod - 1";
  return TakeCosts(request,
                   "exists (select 1 from pl_CO_OMCOReal q join pl_CO_OmCost c on c.iRealCOID = "
                   "q.iRealCOID and c.iPeriod = q.iPeriod where q.iPeriod = o.iPeriod - 1 and "
                   "q.MODetailsID = o.MODetailsID)",
                   "isnull((select sum(c.fRelCost) from pl_CO_OMCOReal o join pl_CO_OMCOReal q on "
                   "q.MODetailsID = o.MODetailsID and q.iPeriod = " + previous + " join pl_CO_OmCost c "
                   "on c.iRealCOID = q.iRealCOID and c.iPeriod = q.iPeriod where o.iRealCOID = "
                   "pl_CO_OmCost.iRealCOID and o.iPeriod = pl_CO_OmCost.iPeriod), 0)");
}

}  // namespace

void RegisterOmPrcDataActions(ModuleRegistry& registry) {
  registry.AddAction(kOmPrcDataFuncId, "init", Init);
  registry.AddAction(kOmPrcDataFuncId, "refresh", OmPrcDataRefresh);
  registry.AddAction(kOmPrcDataFuncId, "savedata", Writing(OmPrcDataSaveData));
  registry.AddAction(kOmPrcDataFuncId, "getoption", [](com::Dictionary& r) { return OmPrcDataOptions(r, kOmPrcDataGetDataHint); });
  registry.AddAction(kOmPrcDataFuncId, "getdata", Writing(OmPrcDataGetData));
  registry.AddAction(kOmPrcDataFuncId, "getlastoption", [](com::Dictionary& r) { return OmPrcDataOptions(r, kOmPrcDataLastPeriodHint); });
  registry.AddAction(kOmPrcDataFuncId, "lastperiod", Writing(OmPrcDataLastPeriod));
}

}  // namespace ca
