// The helper service of the configured functions (clsCAHelper) as the common helpers reach it:
// the form-services layer offers its creation and calls through the registry's services.
#pragma once

namespace ca {

class clsCAHelper;

// gCAHelper, created through the registry when missing; error 429 when the form services are not
// part of the build (as an unregistered class would be).
clsCAHelper& EnsureCAHelper();

}  // namespace ca
