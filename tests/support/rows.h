// A query's rows as text, for tests that compare what a statement finds.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace testsupport {

// Each row's columns joined by "|", Null as "NULL".
inline std::vector<std::string> JoinedRows(db::Connection& conn, const std::string& sql) {
  std::vector<std::string> out;
  auto rs = conn.Execute(sql);
  for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
    std::string row;
    for (long i = 0; i < rs->FieldCount(); ++i) {
      com::Variant v = rs->GetField(i).Value();
      row += (i ? "|" : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
    }
    out.push_back(row);
  }
  return out;
}

// A row joined by "|" back into its cells: one more than the row has "|".
inline std::vector<std::string> Split(const std::string& row) {
  std::vector<std::string> out(1);
  for (char ch : row)
    if (ch == '|')
      out.emplace_back();
    else
      out.back() += ch;
  return out;
}

// The texts in order, for comparing rows whose order does not matter.
inline std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace testsupport
