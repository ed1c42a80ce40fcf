// The function gate: the login's rights and mutual-exclusion service for the module's functions,
// taken for the login year. Both tell the user why a request failed; neither keeps state.
#pragma once

#include <string>

namespace ca {

// True when the service granted the code (passed unchanged) for the login year.
bool ApplyFunction(const std::string& code);
// True when the service released the code; a refused release is silent.
bool ReleaseFunction(const std::string& code);

}  // namespace ca
