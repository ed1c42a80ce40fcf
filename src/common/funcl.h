// Small helpers: the held connection, the account-settings message box, Null as empty text.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace ca {

// gHoldConn = gConn once per component; errors re-raised with source
// "Sub HoldConnection of Module modFuncL".
void HoldConnection();

// Information box titled with the account settings' name.
long ShowKmMessage(const std::string& text);

// "" for Null, else the value's text (an object raises).
std::string NullToEmpty(const com::Variant& value);

}  // namespace ca
