// The cost-input forms' tests start from the module started on the demo company.
#pragma once

#include "support/started.h"

namespace costinput_test {

using module_test::Started;

}  // namespace costinput_test
