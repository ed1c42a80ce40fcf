// The cost-input forms' tests start from the module started on the demo company.
#pragma once

#include <string>

#include "common/options.h"
#include "host/startup.h"
#include "support/started.h"

namespace costinput_test {

using module_test::Started;

// The inventory settings' price places option as `places` ("": none, the default of six; the demo
// company keeps four), read again as start-up reads it, so that the price columns follow it.
inline void SetPricePlacesOption(Started& t, const std::string& places) {
  t.Exec("delete from AccInformation where cSysID = 'aa' and cName = 'iStrsPriDecDgt'");
  if (!places.empty())
    t.Exec("insert into AccInformation (cSysID, cID, cName, cValue) values ('aa', 'iStrsPriDecDgt', 'iStrsPriDecDgt', '" + places +
           "')");
  ca::LoadStockDigits();
  ca::ReloadCaOptions(false);
}

}  // namespace costinput_test
