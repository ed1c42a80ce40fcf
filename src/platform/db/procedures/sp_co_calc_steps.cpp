// Stand-ins of four steps of the monthly calculation that only operations no window calls yet
// reach. Each takes its parameters as the module passes them (so calls are recorded and checked)
// and stands for the step's outcome only:
//   Sp_CO_GetMoRealCost (eleven texts: period from, period to, two flags, scope, first and last
//     day, the caller's text, quantity, price and money decimals): answers one row with '0', the
//     collection's "no failure"; it collects nothing.
//   Sp_CO_InitInvDif (@iPeriod): prepares nothing.
//   Sp_CO_SyncMoBomId: synchronises nothing.
//   Sp_CO_UpdateALStdFeeByLLC (@COVersion, @COVersionDesc, @PriceDec): updates no fee; the level's
//     bills are in pl_co_temp_bom_parent.
// The calculation pipeline replaces them with the real steps.
#include "platform/com/variant.h"
#include "platform/db/procedures.h"
#include "platform/db/procedures/checks.h"
#include "platform/db/types.h"

namespace {

using db::checks::Param;

void GetMoRealCost(db::ProcedureContext& ctx) {
  db::ResultSet rows;
  db::ColumnInfo column;
  column.name = "iResult";
  column.adoType = db::adVarChar;
  rows.columns.push_back(column);
  rows.rows.push_back({com::Variant("0")});
  ctx.SetResult(std::move(rows));
}

void Nothing(db::ProcedureContext&) {}

const bool kCalcStepsRegistered = [] {
  std::vector<db::ProcedureParameter> realCost;
  for (const char* name : {"iBeginPeriod", "iEndPeriod", "cFlag1", "cFlag2", "cScope", "dBeginDate",
                           "dEndDate", "cText", "iQuanDec", "iPriceDec", "iMoneyDec"})
    realCost.push_back(Param(name, db::adVarChar, 50));
  db::RegisterProcedure("Sp_CO_GetMoRealCost", std::move(realCost), GetMoRealCost);
  db::RegisterProcedure("Sp_CO_InitInvDif", {Param("iPeriod", db::adInteger)}, Nothing);
  db::RegisterProcedure("Sp_CO_SyncMoBomId", {}, Nothing);
  db::RegisterProcedure("Sp_CO_UpdateALStdFeeByLLC",
                        {Param("COVersion", db::adVarChar, 20), Param("COVersionDesc", db::adVarChar, 60),
                         Param("PriceDec", db::adSmallInt)},
                        Nothing);
  return true;
}();

}  // namespace
