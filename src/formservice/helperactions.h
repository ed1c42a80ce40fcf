// The configured actions behind the helper service's own members (loop check, calculation
// clean-up, write rights), registered with the module's actions.
#pragma once

namespace ca {

class ModuleRegistry;
void RegisterHelperActions(ModuleRegistry& registry);

}  // namespace ca
