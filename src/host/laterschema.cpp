#include "host/laterschema.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/com/variant.h"

namespace ca {

void AddLaterAccountSchema(db::Connection& conn) {
  static std::mutex mutex;
  static std::set<std::string> checked;
  const std::string file = conn.Folder() + "/" + conn.Catalog();
  std::lock_guard<std::mutex> lock(mutex);
  if (checked.count(file)) return;
  auto lacking = [&] {
    std::vector<std::string> statements;
    for (const auto& t : kLaterTables)
      if (conn.Run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)", {{"", com::Variant(t.name)}})
              .rows.rows.empty())
        statements.push_back(t.definition);
    for (const auto& c : kLaterColumns)
      if (conn.Run("SELECT 1 FROM pragma_table_info(?) WHERE lower(name) = lower(?)",
                   {{"", com::Variant(c.table)}, {"", com::Variant(c.name)}})
              .rows.rows.empty())
        statements.push_back(std::string("ALTER TABLE ") + c.table + " ADD " + c.name + " " + c.type);
    return statements;
  };
  // Asked first without the write lock: a start on an up-to-date company writes nothing. Asked
  // again inside the transaction, so that a session that added them meanwhile is not repeated.
  if (!lacking().empty()) {
    db::InTransaction(conn, [&] {
      for (const std::string& statement : lacking()) conn.Execute(statement);
    }, db::TransactionMode::Write);
  }
  // Inside a caller's transaction a roll-back of the caller's could take them away again.
  if (conn.TransactionLevel() == 0) checked.insert(file);
}

}  // namespace ca
