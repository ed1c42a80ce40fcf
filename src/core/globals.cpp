#include "core/globals.h"

#include "interfaces/login.h"
#include "platform/com/error.h"

namespace ca {

Globals& G() {
  static Globals state;
  return state;
}

void ResetGlobals() { G() = Globals{}; }

iface::LoginObject& CurrentLogin(const char* source) {
  if (!G().gLogin) com::Raise(91, "", source);
  return *G().gLogin;
}

}  // namespace ca
