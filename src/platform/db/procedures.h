// The registry of the account database's stored procedures and scalar functions. Procedures are
// C++ bodies registered by name with typed parameters; a call (from a stored-procedure Command or
// from "exec" in a batch) is recorded with its name and parameters in declaration order, then the
// body runs on the calling connection. Scalar functions become SQLite functions of every connection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/result.h"

namespace db {

class Connection;

enum ParameterDirection : int {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4,
};

struct ProcedureParameter {
  ProcedureParameter(std::string parameterName, int type = 202, int parameterDirection = adParamInput,
                     long parameterSize = 0, com::Variant defaultIfMissing = com::Variant())
      : name(std::move(parameterName)), adoType(type), direction(parameterDirection),
        size(parameterSize), defaultValue(std::move(defaultIfMissing)) {}
  std::string name;  // with or without "@"; compared without regard to case
  int adoType = 202;
  int direction = adParamInput;
  long size = 0;
  // Value when the caller leaves the parameter out; Empty makes it required.
  com::Variant defaultValue;
};

// What a body sees: its parameters (already converted to their declared types) and the connection
// it was called on. Writes it makes through Execute share the caller's transaction.
class ProcedureContext {
 public:
  ProcedureContext(Connection& connection, const std::vector<ProcedureParameter>& declared,
                   std::vector<com::Variant>& values);
  Connection& GetConnection() { return connection_; }
  // Value of a parameter by name ("@p" or "p"); error 3265 when the procedure has none.
  com::Variant& Param(const std::string& name);
  com::Variant& Param(size_t index);
  // Runs a T-SQL batch on the calling connection; returns the last statement's result.
  StatementResult Execute(const std::string& tsql);
  // Runs a query and makes its rows the procedure's result set.
  void Select(const std::string& tsql);
  void SetResult(ResultSet rows);
  void SetReturnValue(com::Variant value) { returnValue_ = std::move(value); }

  const StatementResult& Result() const { return result_; }
  const com::Variant& ReturnValue() const { return returnValue_; }

 private:
  Connection& connection_;
  const std::vector<ProcedureParameter>& declared_;
  std::vector<com::Variant>& values_;
  StatementResult result_;
  com::Variant returnValue_{0};
};

using ProcedureBody = std::function<void(ProcedureContext&)>;

// A parameter's name as parameters are matched: without its "@", in lower case.
std::string BareParameterName(const std::string& name);

// Registers (or replaces) a procedure. The name is matched without regard to case, with a leading
// "dbo." and brackets ignored.
void RegisterProcedure(const std::string& name, std::vector<ProcedureParameter> parameters,
                       ProcedureBody body);
void UnregisterProcedure(const std::string& name);
bool IsProcedureRegistered(const std::string& name);

// One recorded call: the procedure's registered name and each parameter (declared name, value as
// passed in, converted to its type) in declaration order, and the database it ran in.
struct ProcedureCall {
  std::string name;
  std::vector<std::pair<std::string, com::Variant>> parameters;
  std::string database;
};
std::vector<ProcedureCall> ProcedureCalls();
void ClearProcedureCalls();

// A scalar function callable from SQL texts (the translator strips "dbo."). `argc` -1 takes any
// number of arguments. The body may query through the connection it is called on.
using ScalarFunction = std::function<com::Variant(Connection&, const std::vector<com::Variant>&)>;
void RegisterFunction(const std::string& name, int argc, ScalarFunction body);

namespace internal {
struct ProcedureEntry {
  std::string name;
  std::vector<ProcedureParameter> parameters;
  ProcedureBody body;
};
struct FunctionEntry {
  std::string name;
  int argc;
  ScalarFunction body;
};
std::shared_ptr<const ProcedureEntry> FindProcedure(const std::string& name);
void RecordCall(ProcedureCall call);
// Functions registered so far and a generation number that grows with each registration.
std::vector<std::shared_ptr<const FunctionEntry>> Functions(unsigned* generation);
unsigned FunctionGeneration();
std::string NormalizeRoutineName(const std::string& name);
}  // namespace internal

}  // namespace db
