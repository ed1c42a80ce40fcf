// ADO-style commands: a text with "?" parameter markers, or a stored procedure of the registry,
// with typed parameters.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/procedures.h"

namespace db {

enum CommandTypeEnum : long { adCmdTypeText = 1, adCmdTypeTable = 2, adCmdTypeStoredProc = 4 };

class Parameter {
 public:
  Parameter(std::string name, int type, int direction, long size, com::Variant value)
      : Name(std::move(name)), Type(type), Direction(direction), Size(size), Value(std::move(value)) {}
  std::string Name;
  int Type;       // ADO type code; the value is converted to it when the command runs
  int Direction;  // adParamInput, adParamOutput, adParamInputOutput, adParamReturnValue
  long Size;
  int Precision = 0;     // numeric parameters: digits in all and after the point, as ADO has them
  int NumericScale = 0;
  com::Variant Value;  // output parameters receive their value after Execute
};
using ParameterPtr = std::shared_ptr<Parameter>;

class Parameters {
 public:
  void Append(ParameterPtr parameter);  // a name already present (not empty) is error 3367
  void Delete(const std::string& name);
  long Count() const { return static_cast<long>(items_.size()); }
  // By name (with or without "@", without regard to case) or index; 3265 when missing.
  Parameter& Item(const std::string& name);
  Parameter& Item(long index) {
    // Read on every row of a command run over and over: the check inline, the error out of line.
    if (index < 0 || index >= Count()) Missing(index);
    return *items_[static_cast<size_t>(index)];
  }
  Parameter& operator()(const std::string& name) { return Item(name); }
  Parameter& operator()(long index) { return Item(index); }
  const std::vector<ParameterPtr>& All() const { return items_; }

 private:
  [[noreturn]] static void Missing(long index);
  std::vector<ParameterPtr> items_;
};

class Command {
 public:
  ConnectionPtr ActiveConnection;
  std::string CommandText;
  long CommandType = adCmdTypeText;
  long CommandTimeout = 30;
  bool Prepared = false;

  ParameterPtr CreateParameter(const std::string& name = "", int type = 202,
                               int direction = adParamInput, long size = 0,
                               const com::Variant& value = com::Variant()) const;
  Parameters& GetParameters() { return parameters_; }

  // Runs the command. A text command binds its parameters, in order, to the "?" markers of the
  // text (translated once while the text stays the same); without parameters the text runs as a
  // batch. A stored-procedure command calls the registry with the parameters in order (the return
  // value parameter excluded) and writes output parameters back. Returns the result set, a closed
  // recordset when there is none, or nullptr with adExecuteNoRecords. No connection: 3709.
  RecordsetPtr Execute(long* recordsAffected = nullptr, long options = -1);
  // Runs the command as Execute does and gives the rows as read, each value as a recordset's field
  // would give it, without a recordset or a description of the columns: for a caller that reads a
  // few values once.
  std::vector<std::vector<com::Variant>> ExecuteValues(long* recordsAffected = nullptr);

 private:
  StatementResult Run(bool describeColumns);

  // How a parameter binds on a run: straight from its value (the common cases) or from the
  // value made for it in binds_.
  enum class BindAs : unsigned char { Made, Null, Whole, Real, Amount, Text, Date };
  class ParameterBinder;

  Parameters parameters_;
  std::string translatedFor_;
  std::string translated_;
  std::vector<long long> storeCodes_;  // per parameter: the column type it is stored as, 0 none
  std::vector<bool> twins_;            // per parameter: a twin reads its digits (see command.cpp)
  std::vector<tsql::StoreType> storeTypes_;
  std::vector<std::pair<std::string, com::Variant>> binds_;
  std::vector<BindAs> bindAs_;
  std::vector<double> amounts_;  // by parameter: an Amount as its column stores it
  std::vector<size_t> texts_;     // the parameters that bind a text, checked as UTF-8 on each run
  // The statement of translated_ as the connection keeps it, for the next run on that connection
  // (known by its owner: another connection made where a gone one was is not taken for it).
  Connection::Kept kept_;
  std::weak_ptr<Connection> keptOn_;
};

// Commands kept by their text on one connection, for code that runs a few texts over and over with
// other values: each text is translated once (and the connection keeps it prepared). Another
// connection starts afresh, as a text is translated for the connection it runs on.
class KeptCommands {
 public:
  // The command of `text` with `values` bound to its "?" markers in order, each under its own
  // type (a currency or a date is not bound as a whole number).
  Command& Bound(const ConnectionPtr& connection, const std::string& text, const std::vector<com::Variant>& values);

 private:
  ConnectionPtr on_;
  std::unordered_map<std::string, std::unique_ptr<Command>> byText_;
};

}  // namespace db
