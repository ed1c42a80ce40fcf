// What one statement gives back: its rows with column metadata, or the count of rows it changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ascii.h"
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

// The index of the first column named `name` without regard to ASCII case, -1 when none is.
inline long ColumnIndex(const std::vector<ColumnInfo>& columns, std::string_view name) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& c = columns[i].name;
    if (c.size() == name.size() &&
        std::equal(c.begin(), c.end(), name.begin(), [](char a, char b) { return com::AsciiLower(a) == com::AsciiLower(b); }))
      return static_cast<long>(i);
  }
  return -1;
}
inline long ColumnIndex(const ResultSet& rows, std::string_view name) { return ColumnIndex(rows.columns, name); }

struct StatementResult {
  bool hasRows = false;    // the statement returns a result set (possibly empty)
  ResultSet rows;
  long long rowsAffected = -1;  // for INSERT/UPDATE/DELETE, else -1
};

}  // namespace db
