// The login user's departments (CA_ManuDepts and the suite's department-rights objects) and the
// general-ledger service of the module.
#pragma once

namespace ca {

// Never raises: failures before the department loop are skipped, a failure inside it is shown.
void InitDeptRights();

// Creates and initialises gGLService; raises what the service raises.
void InitAccountHelper();

}  // namespace ca
