// Host-private reading and writing of the databases, in one place.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"

namespace db {
class Connection;
class SuiteDatabase;
class ScratchDatabase;
}  // namespace db

namespace ca::hostdb {

// One row: field names with their values, in select order.
struct Row {
  std::vector<std::pair<std::string, com::Variant>> fields;
  // The value of a field (name compared without regard to case); error 3265 when absent.
  const com::Variant& operator[](const std::string& name) const;
  const com::Variant& At(size_t i) const { return fields.at(i).second; }
};

std::vector<Row> Query(db::SuiteDatabase& database, const std::string& sql);
std::vector<Row> Query(db::Connection& conn, const std::string& sql);
void Execute(db::SuiteDatabase& database, const std::string& sql);

// The module connection: client-side cursor, time-outs 0, opened on `connectionString`.
std::shared_ptr<db::Connection> OpenModuleConnection(const std::string& connectionString);
std::shared_ptr<db::SuiteDatabase> NewSuiteDatabase();
// Opens the database object on `connectionString`; on `shared` instead when that is open on the
// same connection string (the module's connection: see InitSystem).
void OpenSuiteDatabase(db::SuiteDatabase& database, const std::string& connectionString,
                       const std::shared_ptr<db::Connection>& shared = nullptr);
db::Connection& AdoConnection(db::SuiteDatabase& database);

// The scratch print database: deleted and created afresh (opened as it is when it cannot be
// deleted); DDL in the Jet dialect.
std::shared_ptr<db::ScratchDatabase> CreateScratch(const std::string& path);
void CloseScratch(db::ScratchDatabase& scratch);
void ExecuteScratch(db::ScratchDatabase& scratch, const std::string& sql);

// SQL text literal content: apostrophes doubled.
std::string Quote(const std::string& text);

}  // namespace ca::hostdb
