#include "portal/gate.h"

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
    LangMsgBox("系统功能服务不可用，无法申请此功能，请检查网络！", vbCritical, kGateTitle);
    return false;
  }
  try {
    login->ClearTaskState();
    const int16_t year = com::Variant(login->LoginYear()).ToInteger();
    if (login->TaskGate(code, -1, year)) return true;
    const std::string reason = login->LastError();
    LangMsgBox(reason.empty() ? "共享(网络)冲突或没有此项操作的权限，请稍后再试。" : reason,
               vbInformation, kGateTitle);
    login->ClearTaskState();
    return false;
  } catch (const com::Error& e) {
    const bool conflict = e.Number() == kEFail || e.Number() == kDbConflict;
    LangMsgBox(conflict ? "因数据库操作出现冲突，请重试此操作！" : e.Description(), vbExclamation,
               kGateTitle);
    return false;
  }
}

bool ReleaseFunction(const std::string& code) {
  auto login = G().gLogin;
  if (!login) {
    LangMsgBox("系统功能服务不可用，无法释放此功能，请检查网络！", vbCritical, kGateTitle);
    return false;
  }
  try {
    login->ClearTaskState();
    const int16_t year = com::Variant(login->LoginYear()).ToInteger();
    if (login->TaskGate(code, 0, year)) return true;
    login->ClearTaskState();
    return false;
  } catch (const com::Error& e) {
    LangMsgBox(e.Number() == kEFail ? "保存成功，但释放功能失败！" : e.Description(), vbInformation,
               kGateTitle);
    return false;
  }
}

}  // namespace ca
