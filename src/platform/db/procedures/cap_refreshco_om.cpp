// CaP_RefreshCO_OM (iOpt, iMonth, dBeginDate, dEndDate): rebuilds the outsourced cost objects of a
// period (pl_CO_OMCOReal) from the outsourcing order lines (OM_MOMain, OM_MODetails).
//   iOpt 1: every order line of an order dated inside the period becomes a cost object of the
//           period (one row per line), and so does every line of an earlier order still open
//           when the period begins: received (receipts naming the line, dated before dBeginDate)
//           less than its quantity and not closed before dBeginDate (OM_MODetails.dCloseDate),
//           so that its material at the contractor's is costed until the line ends. Cost objects
//           of the period whose line is neither, and that carry no cost or issue rows, are
//           removed.
//   iOpt 2: the existing cost objects of the period are brought up to date with their lines
//           (department, item, bill version, order code, vendor); none is added or removed.
// Dates come as "YYYY-MM-DD".
#include <string>

#include "platform/com/error.h"
#include "platform/db/procedures.h"
#include "platform/db/types.h"

namespace {

std::string CheckedDate(const com::Variant& v, const char* name) {
  std::string s = v.IsNull() || v.IsEmpty() ? "" : v.ToString();
  double serial = 0;
  if (s.size() != 10 || !db::ParseDateText(s, &serial))
    com::Raise(5, std::string("CaP_RefreshCO_OM: @") + name + " is no date 'YYYY-MM-DD': '" + s + "'",
               "CaP_RefreshCO_OM");
  return s;
}

void RefreshCoOm(db::ProcedureContext& ctx) {
  long opt = ctx.Param("iOpt").IsNull() ? 1 : ctx.Param("iOpt").ToLong();
  long month = ctx.Param("iMonth").ToLong();
  std::string begin = CheckedDate(ctx.Param("dBeginDate"), "dBeginDate");
  std::string end = CheckedDate(ctx.Param("dEndDate"), "dEndDate");
  std::string period = std::to_string(month);
  std::string lines =
      "select d.MODetailsID, m.cCode, m.dDate, d.ivouchrowno, d.cInvCode, d.cBomVer, m.cVenCode, m.cDepCode "
      "from OM_MOMain m join OM_MODetails d on d.MOID = m.MOID "
      "where m.dDate >= '" + begin + "' and m.dDate < dateadd(day, 1, '" + end + "') "
      "or m.dDate < '" + begin + "' and (d.dCloseDate is null or d.dCloseDate >= '" + begin + "') "
      "and isnull(d.iQuantity, 0) > isnull((select sum(l.iQuantity) from rdrecords l join rdrecord h on h.ID = l.ID "
      "where h.bRdFlag = 1 and l.iOMoDID = d.MODetailsID and h.dDate < '" + begin + "'), 0)";
  if (opt == 2) {
    ctx.Execute(
        "update o set cDeptID = l.cDepCode, cInvCode = l.cInvCode, cBOMVer = l.cBomVer, "
        "cOmCode = l.cCode, iOmSubSN = l.ivouchrowno, cVenCode = l.cVenCode "
        "from pl_CO_OMCOReal o join (" + lines + ") l on l.MODetailsID = o.MODetailsID "
        "where o.iPeriod = " + period);
    return;
  }
  ctx.Execute(
      "delete from pl_CO_OMCOReal where iPeriod = " + period +
      " and MODetailsID not in (select l.MODetailsID from (" + lines + ") l)"
      " and iRealCOID not in (select iRealCOID from pl_CO_OmCost where iPeriod = " + period + ")"
      " and iRealCOID not in (select iRealCOID from pl_CO_OmBSW where iPeriod = " + period + ")");
  ctx.Execute(
      "insert into pl_CO_OMCOReal (iPeriod, cDeptID, cInvCode, cBOMVer, cOmCode, iOmSubSN, "
      "MODetailsID, cVenCode) "
      "select " + period + ", l.cDepCode, l.cInvCode, l.cBomVer, l.cCode, l.ivouchrowno, "
      "l.MODetailsID, l.cVenCode from (" + lines + ") l "
      "where l.MODetailsID not in (select MODetailsID from pl_CO_OMCOReal where iPeriod = " +
      period + " and MODetailsID is not null) "
      // The period's own orders first, then the open ones carried in, each by date and line.
      "order by case when l.dDate >= '" + begin + "' then 0 else 1 end, l.dDate, l.cCode, l.ivouchrowno");
}

const bool kRefreshCoOmRegistered = [] {
  db::RegisterProcedure("CaP_RefreshCO_OM",
                        {{"iOpt", db::adInteger, db::adParamInput, 0, com::Variant()},
                         {"iMonth", db::adInteger, db::adParamInput, 0, com::Variant()},
                         {"dBeginDate", db::adVarChar, db::adParamInput, 20, com::Variant()},
                         {"dEndDate", db::adVarChar, db::adParamInput, 20, com::Variant()}},
                        RefreshCoOm);
  return true;
}();

}  // namespace
