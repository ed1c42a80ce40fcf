// What the common helpers offer the host's openers, and the table of function locks.
#include "common/outsourced.h"
#include "core/registry.h"

namespace ca {

void RegisterCommon(ModuleRegistry& registry) {
  registry.services.isMOOpeningPosted = [] { return IsMOOpeningPosted(""); };
  registry.functionLocks = {
      {"CA01551", "CA0155", true, ""},    {"CA07", "CA0615", true, ""},       {"CA08", "CA0616", true, ""},
      {"CA0601", "CA0619", true, ""},     {"CA0602", "CA0618", true, ""},     {"CA0603", "CA0617", true, ""},
      {"CA018101", "CA010901", true, ""}, {"CA018102", "CA010901", false, ""}, {"CA0101", "CA010101", false, ""},
      {"CA041101", "CA0411", false, ""},  {"CA0180", "CA0180", true, "Norv.ca.tekvar.frmHSMethodSetup.caption"},
  };
}

}  // namespace ca
