// "proc"/"refreshbatchmap" (@Period, objcon): the batch map of a period (ca_batchmap) rebuilt from
// the cost objects the calculation works on (CaQ_tempCO, which follows the costing option). A
// cost object is in process in the period when it was created by the period's last day, its
// order line was not closed before the period's first day and the month-end close of an earlier
// period did not find its batch complete (ca_pronb); it gets one row, its batch being its order
// and line ("MO2026010001-1"). The period's old rows go and the new ones come in one transaction
// on the caller's connection, which reads the period's state first: a closed period's map is never
// rebuilt (refused, RequireWritablePeriod). Other periods are untouched.
#include <string>

#include "common/periods.h"
#include "common/recordset.h"
#include "core/registry.h"
#include "costinput/actions/actions.h"
#include "formservice/components/adoconnection.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"

namespace ca {

namespace {

using V = com::Variant;

V RefreshBatchmapAction(com::Dictionary& request) {
  db::ConnectionPtr conn = AsConnection(request.Get(V("objcon")));
  if (!conn) com::Raise(91, "Object variable or With block variable not set", "objcon");
  const long period = request.Get(V("@Period")).ToLong();
  if (period < 1) com::Raise(5, "Invalid procedure call or argument", "@Period");
  const std::string p = std::to_string(period);
  const std::string first = GetPeriodDate(V(period), true);
  const std::string last = GetPeriodDate(V(period), false);
  // A batch completed in an earlier period is finished with, though its order line may stay open
  // in production.
  const std::string year = first.substr(0, 4);
  if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string::npos)
    com::Raise(5, "Period " + p + " has no dates", "refreshbatchmap");
  const std::string batch = "t.cMOCode + '-' + cast(t.iMOSubSN as nvarchar(10))";
  const std::string completed =
      "select 1 from ca_pronb n where n.cPPid = cast(t.iRealCOID as nvarchar(20)) and n.cbatch = " + batch +
      " and n.bcompmark = 1 and isnull(n.iEndYear, " + year + ") * 100 + isnull(n.icompperiod, 0) < " + year +
      " * 100 + " + p;
  db::InTransaction(*conn, [&] {
    RequireWritablePeriod(period, false, conn.get());
    conn->Execute("delete from ca_batchmap where iPeriod = " + p);
    conn->Execute(
        "insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cDepName, cMOCode, iMOSubSN, "
        "iMORouteSN, InvCode, cInvName, cInvStd, Version, cbatch, docstatus) "
        "select distinct " + p + ", t.iRealCOID, t.cDeptID, t.cDepName, t.cMOCode, t.iMOSubSN, "
        "isnull(t.iMORouteSN, 0), t.InvCode, t.cInvName, t.cInvStd, t.Version, "
        + batch + ", isnull(t.docstatus, 0) "
        "from CaQ_tempCO t left join ca_coreal c on c.iRealCOID = t.iRealCOID "
        "left join mom_orderdetail d on d.MoDId = t.Modid "
        "where (c.dCreateDate is null or c.dCreateDate <= " + SqlQuote(last + " 23:59:59") + ") "
        "and not (isnull(d.Status, 0) = 4 and d.CloseDate < " + SqlQuote(first) + ") "
        "and not exists (" + completed + ")");
  }, db::TransactionMode::Write);
  return com::Nothing();
}

}  // namespace

void RegisterBatchmapAction(ModuleRegistry& registry) {
  registry.AddAction("proc", "refreshbatchmap", RefreshBatchmapAction);
}

}  // namespace ca
