#include "common/filehelpers.h"
#include "common/texts.h"
#include "common/textutil.h"

namespace ca {

bool CheckNumberText(const std::string& s) {
  bool point = false;
  int intDigits = 0, decimals = 0;
  const char* fault = nullptr;
  for (char32_t c : text::Decode(s)) {
    if (c >= U'0' && c <= U'9') {
      if (point) {
        if (++decimals > 8) fault = "Norv.ca.tekvar.mdlfuncs.05783";
      } else if (++intDigits > 15) {
        fault = "Norv.ca.tekvar.mdlfuncs.05784";
      }
    } else if (c == U'.') {
      if (point) fault = "Norv.ca.tekvar.mdlfuncs.05785";
      point = true;
    } else if (c == U'+' || c == U'-') {
      fault = "Norv.ca.tekvar.mdlfuncs.05786";
    } else {
      fault = "Norv.ca.tekvar.mdlfuncs.05788";
    }
    if (fault) {
      LangMsgBox(GetText(fault), vbOKOnly, "");
      return false;
    }
  }
  return true;
}

}  // namespace ca
