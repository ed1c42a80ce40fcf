// A throw-away server folder with one account database, for the data access tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/procedures.h"
#include "platform/db/recordset.h"

namespace db::testing {

class DbFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    folder_ = (std::filesystem::temp_directory_path() /
               ("morvane-db-" + std::to_string(rd()) + "-" + std::to_string(rd())))
                  .string();
    std::filesystem::create_directories(folder_);
    CreateDatabase(folder_, "acc");
    ClearFaults();
    ClearProcedureCalls();
  }
  void TearDown() override {
    ClearFaults();
    SetTrace(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string ConnStr(const std::string& catalog = "acc", int busyMs = 100) const {
    return "Provider=SQLOLEDB;Data Source=" + folder_ + ";Initial Catalog=" + catalog +
           ";User ID=sa;Busy Timeout=" + std::to_string(busyMs);
  }
  ConnectionPtr Open(const std::string& catalog = "acc", int busyMs = 100) {
    return OpenConnection(ConnStr(catalog, busyMs));
  }
  // Runs SQLite DDL as it stands (the schema's form), outside the dialect translator.
  static void Ddl(Connection& c, const std::string& sql) { c.Run(sql, {}); }
  static long long Count(Connection& c, const std::string& table, const std::string& where = "1=1") {
    auto r = c.Run("SELECT count(*) FROM " + table + " WHERE " + where, {});
    return static_cast<long long>(r.rows.rows[0][0].NumRaw());
  }
  // The error number a statement raises (0 when it raises none).
  template <typename F>
  static long ErrorOf(F&& f) {
    try {
      f();
    } catch (const com::Error& e) {
      return e.Number();
    }
    return 0;
  }

  // The description of the error a statement raises ("" when it raises none).
  template <typename F>
  static std::string ErrorText(F&& f) {
    try {
      f();
    } catch (const com::Error& e) {
      return e.Description();
    }
    return "";
  }

  std::string folder_;
};

}  // namespace db::testing
