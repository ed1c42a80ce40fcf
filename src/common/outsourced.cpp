#include "common/outsourced.h"

#include <utility>
#include <vector>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/types.h"

namespace ca {

namespace {

// A failure of the rebuild, in the login's words under the function's title: nothing was changed,
// what to do next, and the cause (the database's own words, or the module's) as the detail.
void ShowRefreshFailure(const std::string& detail) {
  LangMsgBox(GetText("Norv.ca.tekvar.common.refreshcofailed", detail), vbExclamation, GetText("Norv.ca.menu.CA0115"));
}

}  // namespace

void RefreshOutsourcedCostObjects(int16_t& iOpt) {
  ConnectionPtr conn;
  try {
    conn = detail::SuiteConn();
  } catch (const com::Error& e) {
    ShowRefreshFailure(e.Description());
    return;
  }
  // The procedure starts without the work tables of an earlier run; a missing table is fine, any
  // other failure is reported as the procedure's own would be.
  for (const char* sql : {"drop table #Ca_temp_MOMainSubID", "drop table #Ca_temp_OM"}) {
    com::ErrInfo e = com::Try([&] { conn->Execute(sql, nullptr, db::adExecuteNoRecords); });
    if (e && e.Description.find("because it does not exist") == std::string::npos) {
      ShowRefreshFailure(e.Description);
      return;
    }
  }
  try {
    auto& login = CurrentLogin();
    auto& ledger = CurrentLedger();
    int16_t month = login.LoginMonth();
    auto calendar = ledger.PeriodCalendar();
    if (!calendar) com::Raise(91, "", "GlPeriodCalendar");
    com::Variant first = calendar->PeriodDate(month - 1, 0);
    com::Variant last = calendar->PeriodDate(month - 1, 1);
    // Dates go to the procedure as "YYYY-MM-DD": a locale's short date form would not read back.
    std::string begin = FormatValidDate(first), end = FormatValidDate(last);
    if (begin.empty() || end.empty())
      com::Raise(5, "Period " + std::to_string(month) + " has no dates", "GlPeriodCalendar");

    db::Command cmd;
    cmd.ActiveConnection = conn;
    cmd.CommandTimeout = 10000;
    cmd.CommandType = db::adCmdTypeStoredProc;
    cmd.CommandText = "CaP_RefreshCO_OM";
    cmd.Prepared = true;
    auto& params = cmd.GetParameters();
    params.Append(cmd.CreateParameter("iOpt", db::adInteger, db::adParamInput));
    params.Append(cmd.CreateParameter("iMonth", db::adInteger, db::adParamInput));
    params.Append(cmd.CreateParameter("dBeginDate", db::adVarChar, db::adParamInput, 20));
    params.Append(cmd.CreateParameter("dEndDate", db::adVarChar, db::adParamInput, 20));
    params("iOpt").Value = com::Variant(static_cast<int>(iOpt));
    params("iMonth").Value = com::Variant(static_cast<int>(month));
    params("dBeginDate").Value = com::Variant(begin);
    params("dEndDate").Value = com::Variant(end);
    // The procedure keeps all of its rebuild or none of it. The month's state is read in the same
    // transaction: one closed by another user since the form opened is not rebuilt.
    db::InTransaction(*conn, [&] {
      RequireWritablePeriod(month, false);
      cmd.Execute();
    }, db::TransactionMode::Write);
  } catch (const com::Error& e) {
    ShowRefreshFailure(e.Description());
  } catch (const std::exception& e) {
    ShowRefreshFailure(e.what());
  }
}

bool IsOpeningPosted(db::Connection& conn, const std::string& mark) {
  db::RecordsetPtr rs = conn.Execute("select isPosted from pl_CO_InitPost where Item=" + SqlQuote(mark));
  bool posted = false;
  if (rs && !rs->Eof()) {
    const com::Variant v = rs->GetField(std::string("isPosted")).Value();
    posted = !v.IsNull() && v.ToString() == "1";
  }
  if (rs) com::Try([&] { rs->Close(); });
  return posted;
}

bool IsMOOpeningPosted(const std::string&) {
  try {
    return IsOpeningPosted(*detail::ModuleConn(), "MO");
  } catch (const com::Error& e) {
    LangMsgBox(GetText("Norv.ca.tekvar.common.postfailed", e.Description()), vbInformation,
               GetText("Norv.ca.tekvar.frmabout.00935"));
  } catch (const std::exception& e) {
    LangMsgBox(GetText("Norv.ca.tekvar.common.postfailed", std::string(e.what())), vbInformation,
               GetText("Norv.ca.tekvar.frmabout.00935"));
  }
  return false;
}

}  // namespace ca
