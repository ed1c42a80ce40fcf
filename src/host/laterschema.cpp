#include "host/laterschema.h"

#include <set>
#include <string>
#include <vector>

#include "platform/com/ascii.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"

namespace ca {

std::vector<CountTrigger> CountTriggers(const CountedTable& table) {
  const std::string t = table.name, raise = " BEGIN UPDATE CA_InputWrites SET iWrites = iWrites + 1 WHERE cTable = '" +
                                            t + "'; END";
  std::vector<CountTrigger> out;
  for (const std::string event : {"insert", "delete", "update"}) {
    const std::string name = "CA_InputWrites_" + t + "_" + event;
    std::string when = event == "insert" ? "INSERT" : event == "delete" ? "DELETE" : "UPDATE OF " + std::string(table.columns);
    out.push_back({name, "CREATE TRIGGER " + name + " AFTER " + when + " ON " + t + raise});
  }
  return out;
}

void AddLaterAccountSchema(db::Connection& conn) {
  db::OncePerFile(conn, "later account schema", [&] {
    // Of the later tables and columns, the counted tables and their triggers, those there are, as
    // "table <name>", "column <table>.<name>" and "trigger <name>" in lower case: asked in one
    // statement, since a start-up pays for each statement it prepares.
    auto made = [&] {
      std::string sql =
          "SELECT type || ' ' || lower(name) FROM sqlite_master WHERE (type = 'trigger' AND name LIKE "
          "'CA\\_InputWrites\\_%' ESCAPE '\\') OR (type = 'table' AND name COLLATE NOCASE IN (";
      std::vector<std::pair<std::string, com::Variant>> binds;
      auto bind = [&](const char* value) {
        binds.push_back({"", com::Variant(value)});
        return std::string("?");
      };
      sql += bind("CA_InputWrites");
      for (const auto& t : kLaterTables) sql += ", " + bind(t.name);
      for (const auto& c : kLaterColumns) sql += ", " + bind(c.table);
      for (const auto& t : kCountedTables) sql += ", " + bind(t.name);
      sql += "))";
      // The binds go in the order of their marks.
      for (const auto& c : kLaterColumns) {
        sql += " UNION ALL SELECT 'column ' || lower(" + bind(c.table);
        sql += ") || '.' || lower(name) FROM pragma_table_info(" + bind(c.table);
        sql += ") WHERE name = " + bind(c.name) + " COLLATE NOCASE";
      }
      std::set<std::string> names;
      for (const auto& row : conn.Run(sql, binds).rows.rows) names.insert(row[0].ToString());
      return names;
    };
    // The tables and columns lacking, as statements; the counted tables lacking a trigger or a count.
    auto lacking = [&](std::vector<const CountedTable*>* uncounted) {
      const std::set<std::string> names = made();
      auto has = [&](const char* type, const std::string& name) { return names.count(type + (" " + com::AsciiLower(name))) > 0; };
      std::vector<std::string> statements;
      for (const auto& t : kLaterTables)
        if (!has("table", t.name)) statements.push_back(t.definition);
      // A table that is not there at all is no older company's: what reads it says so.
      for (const auto& c : kLaterColumns)
        if (has("table", c.table) && !has("column", std::string(c.table) + "." + c.name))
          statements.push_back(std::string("ALTER TABLE ") + c.table + " ADD " + c.name + " " + c.type);
      // Without the count table, each count is made afresh with it.
      const bool counts = has("table", "CA_InputWrites");
      for (const auto& t : kCountedTables) {
        bool all = counts;
        for (const CountTrigger& trigger : CountTriggers(t)) all = all && has("trigger", trigger.name);
        if (!all && has("table", t.name)) uncounted->push_back(&t);
      }
      return statements;
    };
    // Asked first without the write lock: a start on an up-to-date company writes nothing. Asked
    // again inside the transaction, so that a session that added them meanwhile is not repeated.
    std::vector<const CountedTable*> uncounted;
    if (lacking(&uncounted).empty() && uncounted.empty()) return;
    db::InTransaction(conn, [&] {
      uncounted.clear();
      for (const std::string& statement : lacking(&uncounted)) conn.Execute(statement);
      // A table's triggers made (again) start its count afresh: what was digested before of a
      // table that lost them, or was made again, is not taken as unchanged.
      const std::set<std::string> names = made();
      for (const CountedTable* t : uncounted) {
        for (const CountTrigger& trigger : CountTriggers(*t))
          if (!names.count("trigger " + com::AsciiLower(trigger.name))) conn.Run(trigger.definition, {});
        conn.Run("INSERT OR REPLACE INTO CA_InputWrites (cTable, iWrites) VALUES (?, abs(random() % 1000000000000))",
                 {{"", com::Variant(t->name)}});
      }
    }, db::TransactionMode::Write);
  });
}

}  // namespace ca
