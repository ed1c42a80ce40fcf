/*
 * Holds the shared state in one function-local static, created at the first G() call. Most
 * accessors read their pointer from it anew on each call and let Required raise error 91 with the
 * caller's source when it is null. The scratch database differs in that its accessor can create
 * it.
 */
#include "core/globals.h"

#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/process.h"

namespace ca {

Globals& G() {
  static Globals state;
  return state;
}

// Assigns over the same object, so references to the Globals stay valid. A reference got earlier
// from a Current accessor survives only while another shared_ptr owns its object.
void ResetGlobals() { G() = Globals{}; }

namespace {

template <class T>
T& Required(const std::shared_ptr<T>& service, std::string_view source) {
  if (!service) com::Raise(91, "", std::string(source));
  return *service;
}

}  // namespace

iface::LoginObject& CurrentLogin(std::string_view source) { return Required(G().gLogin, source); }
db::Connection& CurrentConn(std::string_view source) { return Required(G().gConn, source); }
db::Connection& CurrentHoldConn(std::string_view source) { return Required(G().gHoldConn, source); }
db::SuiteDatabase& CurrentSuiteDb(std::string_view source) { return Required(G().gSuiteDb, source); }
db::SuiteDatabase& CurrentTempDb(std::string_view source) { return Required(G().gTempDb, source); }
iface::GlService& CurrentLedger(std::string_view source) { return Required(G().gGLService, source); }
iface::TextService& CurrentTextService(std::string_view source) { return Required(G().gTextService, source); }
db::ScratchDatabase& CurrentScratchDb(std::string_view source) {
  Globals& g = G();
  // The result is stored, so later calls skip the maker. A maker that returns null leads to error
  // 91, and the next call tries again.
  if (!g.gScratchDb && g.gScratchMaker) g.gScratchDb = g.gScratchMaker();
  return Required(g.gScratchDb, source);
}
db::ServerDataHelper& CurrentServerData(std::string_view source) { return Required(G().gServerData, source); }
com::Dictionary& CurrentRunningFuncs(std::string_view source) { return Required(G().gRunningFuncs, source); }
clsCAHelper& CurrentCAHelper(std::string_view source) { return Required(G().gCAHelper, source); }
clsStCost& CurrentStCost(std::string_view source) { return Required(G().gStCost, source); }
clsUnitStCost& CurrentUnitStCost(std::string_view source) { return Required(G().gUnitStCost, source); }

// Tests the pointer first, because CurrentLedger would raise error 91 instead of letting the host
// name stand in.
std::string SessionComputer() { return G().gGLService ? CurrentLedger().ComputerName() : com::HostName(); }

}  // namespace ca
