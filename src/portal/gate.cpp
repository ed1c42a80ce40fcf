#include "portal/gate.h"

#include "common/taskgate.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"

namespace ca {

namespace {

constexpr long kEFail = static_cast<long>(static_cast<int32_t>(0x80004005u));
constexpr long kDbConflict = static_cast<long>(static_cast<int32_t>(0x80040E31u));

}  // namespace

bool ApplyFunction(const std::string& code) {
  auto login = G().gLogin;
  if (!login) {
    LangMsgBox(GetText("Norv.ca.tekvar.portal.gateapply"), vbCritical, GateTitle());
    return false;
  }
  try {
    login->ClearTaskState();
    const int16_t year = com::Variant(login->LoginYear()).ToInteger();
    if (login->TaskGate(code, -1, year)) return true;
    const std::string reason = login->LastError();
    LangMsgBox(reason.empty() ? GetText("Norv.ca.tekvar.portal.gaterefused") : HeldByText(reason),
               vbInformation, GateTitle());
    login->ClearTaskState();
    return false;
  } catch (const com::Error& e) {
    // Another program holding the company is said in words, never in the engine's.
    const bool conflict = e.Number() == kEFail || e.Number() == kDbConflict;
    LangMsgBox(IsCompanyHeld(e) ? SystemHeldGateText()
               : conflict       ? GetText("Norv.ca.tekvar.portal.gateconflict")
                                : e.Description(),
               vbExclamation, GateTitle());
    return false;
  }
}

bool ReleaseFunction(const std::string& code) {
  auto login = G().gLogin;
  if (!login) {
    LangMsgBox(GetText("Norv.ca.tekvar.portal.gaterelease"), vbCritical, GateTitle());
    return false;
  }
  try {
    login->ClearTaskState();
    const int16_t year = com::Variant(login->LoginYear()).ToInteger();
    if (login->TaskGate(code, 0, year)) return true;
    login->ClearTaskState();
    return false;
  } catch (const com::Error& e) {
    // The database refused to free the lock (a full disk, which the work that failed on it has
    // already told): the lock is this process's own, taken again by it and freed as a lock of a
    // process gone once it ends, so a second box about the same cause would only repeat it.
    if (IsDatabaseRefusal(e.Source())) return false;
    LangMsgBox(e.Number() == kEFail ? GetText("Norv.ca.tekvar.portal.gatesaved") : e.Description(), vbInformation,
               GateTitle());
    return false;
  }
}

}  // namespace ca
