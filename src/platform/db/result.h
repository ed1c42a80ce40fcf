// What one statement gives back: its rows with column metadata, or the count of rows it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/variant.h"

namespace db {

struct ColumnInfo {
  std::string name;        // as the statement names it (alias or column name)
  std::string declType;    // the declared type of the base column, "" for computed columns
  std::string table;       // base table, "" for computed columns
  std::string originName;  // base column name, "" for computed columns
  int adoType = 0;         // ADO type code (adInteger 3, adDouble 5, adVarWChar 202, ...)
  long definedSize = 0;    // declared length of texts, byte size of numbers
};

struct ResultSet {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<com::Variant>> rows;
};

struct StatementResult {
  bool hasRows = false;    // the statement returns a result set (possibly empty)
  ResultSet rows;
  long long rowsAffected = -1;  // for INSERT/UPDATE/DELETE, else -1
};

}  // namespace db
