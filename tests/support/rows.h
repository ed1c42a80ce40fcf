// A query's rows as text, for tests that compare what a statement finds.
#pragma once

#include <algorithm>
#include <filesystem>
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

// The account database of a company folder, read as the test's own session: opened at its first
// use, closed by Close (before the folder is replaced under it).
class CompanyReader {
 public:
  explicit CompanyReader(std::filesystem::path company) : company_(std::move(company)) {}
  db::Connection& Db() {
    if (!db_)
      db_ = db::OpenConnection("Provider=SQLOLEDB;Data Source=" + company_.string() +
                               ";Initial Catalog=cadata_001;User ID=sa");
    return *db_;
  }
  void Close() { db_.reset(); }
  std::vector<std::string> Rows(const std::string& sql) { return JoinedRows(Db(), sql); }
  // The first row, or "" where there is none.
  std::string Scalar(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() ? "" : rows.front();
  }

 private:
  std::filesystem::path company_;
  db::ConnectionPtr db_;
};

}  // namespace testsupport
