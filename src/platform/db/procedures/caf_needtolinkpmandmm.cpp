// dbo.CaF_NeedToLinkPMAndMM(): whether production-order lines are to carry the cost item of their
// BOM part: 1 when subsystem "MO" is started (its start row, cID "603" of accinformation, holds a
// date) and the part-to-cost-item table fitemss99 exists and holds rows, else 0.
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"

namespace {

com::Variant NeedToLinkPMAndMM(db::Connection& conn, const std::vector<com::Variant>&) {
  db::StatementResult start =
      conn.Run("SELECT cValue FROM accinformation WHERE cSysID = 'MO' AND cID = '603'", {});
  const bool started = !start.rows.rows.empty() && com::IsDate(start.rows.rows[0][0]);
  if (!started) return com::Variant(0);
  db::StatementResult table =
      conn.Run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = 'fitemss99'", {});
  if (table.rows.rows.empty() || table.rows.rows[0][0].ToLong() == 0) return com::Variant(0);
  db::StatementResult rows = conn.Run("SELECT EXISTS (SELECT 1 FROM fitemss99)", {});
  return com::Variant(!rows.rows.rows.empty() && rows.rows.rows[0][0].ToLong() != 0 ? 1 : 0);
}

const bool kNeedToLinkPmAndMmRegistered = [] {
  db::RegisterFunction("CaF_NeedToLinkPMAndMM", 0, NeedToLinkPMAndMM);
  return true;
}();

}  // namespace
