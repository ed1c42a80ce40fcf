#include "core/globals.h"

namespace ca {

Globals& G() {
  static Globals state;
  return state;
}

void ResetGlobals() { G() = Globals{}; }

}  // namespace ca
