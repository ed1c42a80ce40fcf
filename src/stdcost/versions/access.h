// How the cost version and calculation services reach the account database, beside the common
// helpers (common/dbaccess.h): the suite's server data helper, a query's "any row" with its failure
// message, and one stored-procedure call on the module connection as the checks, the roll-up and
// the calculation make them.
#pragma once

#include <string>
#include <vector>

#include "platform/com/variant.h"

namespace db {
class ServerDataHelper;
}
namespace iface {
class LoginObject;
}

namespace ca {

// True when `sql` (through the server data helper) yields a row. A failure shows the text of
// `failureKey` with its description as {0} in the information box and answers `onFailure`.
bool HasRow(const std::string& sql, const std::string& failureKey, bool onFailure);

// Runs a batch of several statements through the server data helper in one transaction of its
// connection: all of it or nothing. Failures go to the caller.
bool ExecuteXWhole(const std::string& sql);

struct ProcedureArgument {
  std::string name;
  int type;        // ADO type code
  long size;       // 0 for types without a size
  com::Variant value;
};

// A command without time-out (prepared unless `prepared` is false), its input parameters appended
// in the given order and set by name. Nothing is read back; failures go to the caller.
void RunProcedure(const std::string& name, const std::vector<ProcedureArgument>& arguments, bool prepared = true);

}  // namespace ca
