// Host-private: the interfaces the host part calls, and small accessors over the global state.
#pragma once

#include <cstdint>
#include <string>

#include "common/filehelpers.h"
#include "common/funcl.h"
#include "common/options.h"
#include "common/outsourced.h"
#include "common/periods.h"
#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ca {

// New suite objects from the host's service table (error 429 when the host installed none).
template <class T>
std::shared_ptr<T> NewSuite(const iface::Maker<T>& maker, const char* className) {
  return iface::Make(maker, className);
}

// The object behind a reference; error 91 (object not set) when there is none.
template <class T>
T& Obj(const std::shared_ptr<T>& p) {
  if (!p) com::Raise(91, "", "clsInterface");
  return *p;
}

std::string TextOf(const std::string& key);

// The message box of the text service (prompt, flags, title, no help).
long LangBox(const std::string& prompt, long flags, const std::string& title);
// A message as start-up shows it: nothing for an empty prompt; a blank title takes the module's
// default title. Returns the answer, 0 when nothing was shown.
int16_t Message(const std::string& prompt, int16_t flags = 64, const std::string& title = "");

std::string Trim(const std::string& s);
std::string Upper(const std::string& s);
std::string Lower(const std::string& s);

}  // namespace ca
