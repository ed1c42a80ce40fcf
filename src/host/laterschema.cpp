#include "host/laterschema.h"

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/com/variant.h"

namespace ca {

void AddLaterAccountSchema(db::Connection& conn) {
  db::OncePerFile(conn, "later account schema", [&] {
    // How many of the table's columns are named `column` (all of them for ""): 0 for no table.
    auto count = [&](const char* table, const char* column) {
      const auto rows = conn.Run("SELECT count(*) FROM pragma_table_info(?) WHERE ? = '' OR lower(name) = lower(?)",
                                 {{"", com::Variant(table)}, {"", com::Variant(column)}, {"", com::Variant(column)}})
                            .rows.rows;
      return rows.empty() ? 0.0 : rows[0][0].ToDouble();
    };
    auto lacking = [&] {
      std::vector<std::string> statements;
      for (const auto& t : kLaterTables)
        if (count(t.name, "") == 0) statements.push_back(t.definition);
      // A table that is not there at all is no older company's: what reads it says so.
      for (const auto& c : kLaterColumns)
        if (count(c.table, "") > 0 && count(c.table, c.name) == 0)
          statements.push_back(std::string("ALTER TABLE ") + c.table + " ADD " + c.name + " " + c.type);
      return statements;
    };
    // Asked first without the write lock: a start on an up-to-date company writes nothing. Asked
    // again inside the transaction, so that a session that added them meanwhile is not repeated.
    if (lacking().empty()) return;
    db::InTransaction(conn, [&] {
      for (const std::string& statement : lacking()) conn.Execute(statement);
    }, db::TransactionMode::Write);
  });
}

}  // namespace ca
