// The configured actions of the outsourced cost objects ("ca0115"), over B = pl_CO_OMCOReal of
// the filter's period ("A.iperiod"; the filter's "cotype" is the rebuild's option, not a
// condition of the rows), C = department, D = inventory, E = vendor.
//
//   "refresh"  the column set's fields of the period's cost objects, by department, order, line.
//   "enable"   / "disable": clears or sets pl_CO_OMCOReal.disableflag of the ids listed in "ids"
//              ("-1,12,14"; -1 names no object). Every id must be a whole number, else nothing
//              is written. Refused in a closed period. One statement.
#include <string>

#include "core/registry.h"
#include "costinput/actions/actions.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "common/dbaccess.h"

namespace ca {

namespace {

using V = com::Variant;

constexpr const char* kOmCaObjFuncId = "ca0115";
constexpr const char* kBadIds = "Norv.ca.tekvar.costinput.badids";

const RefreshSource kSource{
    "pl_CO_OMCOReal B left join department C on C.cDepCode = B.cDeptID"
    " left join inventory D on D.cInvCode = B.cInvCode left join vendor E on E.cVenCode = B.cVenCode",
    "B.cDeptID, B.cOmCode, B.iOmSubSN, B.iRealCOID",
    [](iface::FilterService& filter) {
      const long period = FilterPeriod(filter);
      return period > 0 ? "B.iPeriod = " + std::to_string(period) : std::string();
    }};

V Refresh(com::Dictionary& request) { return ConfiguredRefresh(request, kSource); }

// The listed ids as "12, 14"; "" when the list names none. Refused when any is no whole number.
std::string IdList(const std::string& ids) {
  std::string list;
  size_t start = 0;
  while (start <= ids.size()) {
    size_t comma = ids.find(',', start);
    std::string id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? ids.size() + 1 : comma + 1;
    std::string trimmed;
    for (char c : id)
      if (c != ' ') trimmed += c;
    if (trimmed == "-1") continue;
    const long value = WholeNumber(trimmed);
    if (value < 1) com::Raise(5, kBadIds, kOmCaObjFuncId);
    list += (list.empty() ? "" : ", ") + std::to_string(value);
  }
  return list;
}

V SetFlag(com::Dictionary& request, int flag) {
  CheckWritablePeriod(request, FilterPeriod(*RequestFilter(request)), kOmCaObjFuncId);
  const std::string list = IdList(com::TextOf(request.Get(V("ids"))));
  if (!list.empty())
    detail::SuiteConn()->Execute("update pl_CO_OMCOReal set disableflag = " + std::to_string(flag) +
                                 " where iRealCOID in (" + list + ")");
  return com::Nothing();
}

}  // namespace

void RegisterOmCaObjActions(ModuleRegistry& registry) {
  registry.AddAction(kOmCaObjFuncId, "refresh", Refresh);
  registry.AddAction(kOmCaObjFuncId, "enable", Writing([](com::Dictionary& r) { return SetFlag(r, 0); }));
  registry.AddAction(kOmCaObjFuncId, "disable", Writing([](com::Dictionary& r) { return SetFlag(r, 1); }));
}

}  // namespace ca
