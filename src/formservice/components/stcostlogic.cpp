/*
 * Binds the names Init and Terminate for late-bound callers and runs the start-up check, which
 * stops at the first reason not to build: no valid period, a login into an earlier period, or
 * lines already there. Nothing is caught here, so each raised error reaches the caller.
 */
#include "formservice/components/stcostlogic.h"

#include <string>
#include <vector>

#include "core/registry.h"
#include "formservice/components/adoconnection.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

using V = com::Variant;

StCostLogic::StCostLogic() {
  Define("Init", [this](com::CallKind, std::vector<V>& a) {
    auto globals = a.empty() || !a[0].IsObject() ? nullptr : std::dynamic_pointer_cast<com::Dictionary>(a[0].Obj());
    if (!globals) com::Raise(13, "Type mismatch", "StCostLogic.Init");
    Prepare(*globals);
    return V();
  });
  Define("Terminate", [](com::CallKind, std::vector<V>&) { return V(); });
}

void StCostLogic::Prepare(com::Dictionary& globals) {
  const long period = globals.Get(V("$gperiod$")).ToLong();
  const long login = globals.Get(V("$gsysperiod$")).ToLong();
  // A login before the current costing period only looks at closed months.
  if (period < 1 || login < period) return;
  const V objcon = globals.Get(V("$gcn$"));
  db::ConnectionPtr conn = AsConnection(objcon);
  if (!conn) com::Raise(91, "Object variable or With block variable not set", "$gcn$");
  // One row is enough to skip the build; for period 5 the statement ends in "iPeriod = 5".
  auto rs = conn->Execute("select top 1 1 from ca_batchmap where iPeriod = " + std::to_string(period));
  if (rs && !rs->Eof()) return;
  // Looked up only now, so a missing action raises an error only when a build is needed.
  const ActionBody* build = Registry().FindAction("proc", "refreshbatchmap");
  if (!build) com::Raise(5, "No action \"refreshbatchmap\" for \"proc\"", "StCostLogic");
  auto request = com::NewDictionary();
  request->Set(V("@Period"), V::Long(static_cast<int32_t>(period)));
  request->Set(V("objcon"), objcon);
  (*build)(*request);
}

}  // namespace ca
