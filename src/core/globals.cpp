#include "core/globals.h"

#include "interfaces/login.h"
#include "platform/com/error.h"

namespace ca {

Globals& G() {
  static Globals state;
  return state;
}

void ResetGlobals() { G() = Globals{}; }

namespace {

template <class T>
T& Required(const std::shared_ptr<T>& service, const char* source) {
  if (!service) com::Raise(91, "", source);
  return *service;
}

}  // namespace

iface::LoginObject& CurrentLogin(const char* source) { return Required(G().gLogin, source); }
db::Connection& CurrentConn(const char* source) { return Required(G().gConn, source); }
db::SuiteDatabase& CurrentSuiteDb(const char* source) { return Required(G().gSuiteDb, source); }
db::SuiteDatabase& CurrentTempDb(const char* source) { return Required(G().gTempDb, source); }
iface::GlService& CurrentLedger(const char* source) { return Required(G().gGLService, source); }
iface::TextService& CurrentTextService(const char* source) { return Required(G().gTextService, source); }
db::ScratchDatabase& CurrentScratchDb(const char* source) { return Required(G().gScratchDb, source); }
db::ServerDataHelper& CurrentServerData(const char* source) { return Required(G().gServerData, source); }

}  // namespace ca
