// What the common helpers need of the configuration-driven helper service (clsCAHelper), which is
// built by the form-services layer. That layer registers these calls when it is linked in; until
// then creating the service fails with error 429, as an unregistered class would.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/variant.h"

namespace ui {
class Control;
}

namespace ca {

class clsCAHelper;

struct CAHelperHooks {
  // Creates the one instance (loads the configuration and the configured components).
  std::function<std::shared_ptr<clsCAHelper>()> create;
  // Hands the service an option change: changed flag, previous gOption, previous gBatchMode.
  std::function<void(clsCAHelper&, bool, int16_t, int16_t)> changeOption;
  // The row object of the grid's current row for a function id and column set.
  std::function<com::Variant(clsCAHelper&, const std::string&, com::Variant&, ui::Control&)>
      getRowData;
  // The configuration document (an xml document object), for the toolbar tag definitions.
  std::function<com::Variant(clsCAHelper&)> getCAConfig;
};

void SetCAHelperHooks(CAHelperHooks hooks);
const CAHelperHooks& GetCAHelperHooks();

// gCAHelper, created through the hooks when missing.
clsCAHelper& EnsureCAHelper();

}  // namespace ca
