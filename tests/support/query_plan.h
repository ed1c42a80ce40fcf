// What SQLite plans for a statement, and the faults of a plan that reads more than its rows: an
// automatic index (a key the schema should index), or an inner loop of a join or a correlated
// subquery that scans a whole table of the inventory, production or costing groups.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/com/ascii.h"

namespace support {

// Tables declared by the schema files of the inventory/production and costing groups.
inline std::set<std::string> GroupTables(const std::filesystem::path& dbDir) {
  std::set<std::string> tables;
  std::regex create(R"(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?\[?(\w+))", std::regex::icase);
  for (const char* file : {"40_suite_inventory.sql", "60_module_costing.sql"}) {
    std::ifstream in(dbDir / "schema/account" / file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, create)) tables.insert(com::AsciiLower(m[1].str()));
  }
  return tables;
}

struct PlanRow {
  int id = 0;
  int parent = 0;
  std::string detail;
};

inline std::vector<PlanRow> Plan(sqlite3* db, const std::string& sql) {
  std::vector<PlanRow> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) return rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const char* d = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
    rows.push_back({sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1), d ? d : ""});
  }
  sqlite3_finalize(stmt);
  return rows;
}

// The base table a plan's name stands for: itself, or the table the statement gives that alias.
inline std::string TableOf(const std::string& name, const std::string& sql, const std::set<std::string>& tables) {
  std::string low = com::AsciiLower(name);
  if (tables.count(low)) return low;
  std::regex alias(R"(["\[]?(\w+)["\]]?\s+(?:AS\s+)?["\[]?)" + low + R"(["\]]?(?=[\s,)]|$))", std::regex::icase);
  for (auto it = std::sregex_iterator(sql.begin(), sql.end(), alias); it != std::sregex_iterator(); ++it) {
    std::string t = com::AsciiLower((*it)[1].str());
    if (tables.count(t)) return t;
  }
  return "";
}

// What is wrong with a plan, "" when nothing.
inline std::string PlanFault(const std::vector<PlanRow>& plan, const std::string& sql, const std::set<std::string>& tables) {
  std::map<int, const PlanRow*> byId;
  for (const auto& r : plan) byId[r.id] = &r;
  auto correlated = [&](const PlanRow& r) {
    for (int p = r.parent; byId.count(p); p = byId[p]->parent)
      if (byId[p]->detail.rfind("CORRELATED", 0) == 0) return true;
    return false;
  };
  std::map<int, int> loopsSeen;  // parent -> loops before this one
  for (const auto& r : plan) {
    if (r.detail.find("AUTOMATIC") != std::string::npos) return r.detail;
    bool scan = r.detail.rfind("SCAN ", 0) == 0;
    bool loop = scan || r.detail.rfind("SEARCH ", 0) == 0;
    if (!loop) continue;
    bool inner = loopsSeen[r.parent]++ > 0 || correlated(r);
    if (!scan || !inner) continue;
    std::string name = r.detail.substr(5, r.detail.find(' ', 5) == std::string::npos ? std::string::npos : r.detail.find(' ', 5) - 5);
    std::string table = TableOf(name, sql, tables);
    if (!table.empty()) return r.detail + " (" + table + ", an inner loop)";
  }
  return "";
}

}  // namespace support
