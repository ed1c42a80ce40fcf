/*
 * Sets the shared gHoldConn from gConn on first use, shows a titled message box, and turns a Null
 * variant into empty text.
 */
#include "common/funcl.h"

#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"

namespace ca {

void HoldConnection() {
  try {
    auto& g = G();
    // A connection already held stays, even when gConn has changed since.
    if (g.gHoldConn) return;
    g.gHoldConn = g.gConn;
  } catch (const com::Error& e) {
    throw com::Error(e.Number(), e.Description(), "Sub HoldConnection of Module modFuncL", e.Sql());
  }
}

long ShowKmMessage(const std::string& text) { return LangMsgBox(text, vbInformation, GetText("Norv.ca.menu.CA010901")); }

std::string NullToEmpty(const com::Variant& value) {
  if (value.IsNull()) return "";
  return value.ToString();
}

}  // namespace ca
