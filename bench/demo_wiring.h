// The suite's stand-ins wired on a server folder as the portal wires them, without a portal.
#pragma once

#include <filesystem>

#include "platform/suite/suite.h"

namespace bench {

// User "demo" logged in on `date`.
suite::WiringOptions DemoWiring(const std::filesystem::path& folder, double date);

}  // namespace bench
