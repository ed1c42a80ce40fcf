/*
 * Fetches voucher templates from the suite's template server for printing or exporting, and
 * manages the findings that check runs leave in pl_co_errdetails. A template passes through as two
 * row sets, the template data and the fixed data, both handed to the voucher control. For the
 * findings, iKeptPeriod carries the state: Null marks the latest check, a period marks findings
 * kept with stored results. ClearCheckErrors comes before the checks, CountCheckErrors reads what
 * they left, and KeepCheckFindings turns the Null rows into kept ones.
 */
#include "portal/templates.h"

#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

std::shared_ptr<iface::VoucherTemplateServer> CreateTemplateServer() {
  auto server = std::dynamic_pointer_cast<iface::VoucherTemplateServer>(com::CreateObject(kVoucherTemplateProgId));
  // An object that was created but lacks the expected interface raises 429, the usual error for a
  // component that cannot be created.
  if (!server) com::Raise(429, "", kVoucherTemplateProgId);
  return server;
}

// The server by its class name; a server that cannot be created is reported here.
std::shared_ptr<iface::VoucherTemplateServer> NewTemplateServer() {
  std::shared_ptr<iface::VoucherTemplateServer> server;
  // The failure has been shown to the user once this returns null, so callers simply stop.
  if (com::Try([&] { server = CreateTemplateServer(); })) {
    LangMsgBox(GetText("Norv.ca.tekvar.portal.notemplate"), vbCritical, GetText("String.Norv.AA.Admin.10377"));
    return nullptr;
  }
  return server;
}

}  // namespace

std::string GetVoucherTemplateId(const std::string& cardNumber, int16_t mode) {
  // A mode other than 1 reads DEF_ID. The column is one of two fixed names, so only the card
  // number needs escaping.
  const std::string column = mode == 1 ? "DEF_ID_PRN" : "DEF_ID";
  auto rs = CurrentConn().Execute("select " + column + " from vouchers where cardnumber='" +
                           SqlEscape(cardNumber) + "'");
  std::string id;
  if (rs && rs->State() == db::adStateOpen) {
    if (!rs->Eof()) id = rs->GetField(0L).Value().ToString();
    rs->Close();
  }
  return id;
}

iface::RowCursorPtr OpenVoucherTemplate(const std::string& billName, const std::string& templateId) {
  // Creates the server without the message box, so a failure reaches the caller as an error,
  // unlike in the two functions below.
  return CreateTemplateServer()->TemplateData(CurrentConn(), billName, com::Variant(templateId));
}

void LoadVoucherTemplate(db::Connection& conn, iface::VoucherControl& control,
                         const std::string& billName, const std::string& templateId, bool preview) {
  auto server = NewTemplateServer();
  if (!server) return;
  iface::RowCursorPtr tmpl = server->TemplateData(conn, billName, com::Variant(templateId));
  // The template data is read over the open connection, while the fixed data takes the connection
  // string.
  iface::RowCursorPtr fixed = server->FixedData(conn.ConnectionStringText(), com::Variant(templateId));
  control.PrintSetting = 0;
  control.PreparePrint();
  control.PrintWithTemplate(preview, fixed, tmpl);
}

void LoadVoucherTemplateData(db::Connection& conn, iface::VoucherControl& control,
                             const std::string& billName, const std::string& templateId) {
  auto server = NewTemplateServer();
  if (!server) return;
  iface::RowCursorPtr tmpl = server->TemplateData(conn, billName, com::Variant(templateId));
  iface::RowCursorPtr fixed = server->FixedData(conn.ConnectionStringText(), com::Variant(templateId));
  control.ExportWithTemplate(fixed, tmpl);
}

void ClearCheckErrors(const std::string& run) {
  // The test excludes codes of other runs instead of selecting this run's, which is how codes
  // without a catalogue row are removed too. For STCAL, a code listed under UnitSTCAL stays.
  CurrentConn().Execute(
      "delete from pl_co_errdetails where iKeptPeriod is null and iErrorCode not in (select iErrorCode from "
      "pl_co_error_hint where cMenu<>" + SqlQuote(run) + ")");
  // Set after the delete, so an error there leaves the session on its former run.
  G().gCheckRun = run;
}

void KeepCheckFindings(const std::string& run, int period) {
  // The run's findings: its codes and those the catalogue does not know, as ClearCheckErrors takes them.
  const std::string ofRun =
      "iErrorCode not in (select iErrorCode from pl_co_error_hint where cMenu<>" + SqlQuote(run) + ")";
  // Must precede the update: afterwards the latest findings would have a period too and be deleted
  // with the old ones. The delete has no period condition, so it takes the run's kept findings of
  // every period.
  CurrentConn().Execute("delete from pl_co_errdetails where iKeptPeriod is not null and " + ofRun, nullptr,
                        db::adExecuteNoRecords);
  CurrentConn().Execute("update pl_co_errdetails set iKeptPeriod=" + std::to_string(period) +
                            " where iKeptPeriod is null and " + ofRun,
                        nullptr, db::adExecuteNoRecords);
}

void CountCheckErrors(const std::string& run, int32_t& warnings, int32_t& errors) {
  // The inner join counts only codes the catalogue knows, although clearing and keeping also take
  // unknown ones.
  auto rs = CurrentConn().Execute(
      "select t2.iErrLevel,iCount=count(*) from pl_co_errdetails t1 \r\n"
      "inner join pl_co_error_hint t2 on t1.iErrorCode=t2.iErrorCode\r\n"
      "where t2.cMenu=" + SqlQuote(run) + " and t1.iKeptPeriod is null\r\n"
      "group by t2.iErrLevel");
  if (!rs || rs->State() != db::adStateOpen) return;
  // The flags tell a level without rows from a sum. Two findings at level 1, three at level 2 and
  // four at level 3 give errors 2 and warnings 7.
  bool anyWarning = false, anyError = false;
  int32_t warningSum = 0, errorSum = 0;
  for (; !rs->Eof(); rs->MoveNext()) {
    const int32_t level = rs->Value("iErrLevel").ToLong();
    const int32_t count = rs->Value("iCount").ToLong();
    if (level == 1) {
      errorSum += count;
      anyError = true;
    } else {
      // Every non-error level is a warning: they add up rather than replace each other.
      warningSum += count;
      anyWarning = true;
    }
  }
  rs->Close();
  // The outputs are assigned only here, so a caller has to initialise them before the call.
  if (anyError) errors = errorSum;
  if (anyWarning) warnings = warningSum;
}

std::string CheckReportHint() {
  return GetText("Norv.ca.CheckReportWhere", com::Variant(GetText("Norv.ca.menu.CA0413")));
}

std::string CheckWarningsText(int32_t warnings) {
  return GetCountText("Norv.ca.tekvar.frmStCost.warning", "Norv.ca.tekvar.frmStCost.warnings", warnings);
}

void ShowInfo(const std::string& text) { LangMsgBox(text, vbInformation, ModuleTitle(11)); }

std::string NullToDefault(const com::Variant& value, const std::string& defaultText) {
  // Only Null takes the default; an empty string from the database stays empty.
  if (value.IsNull()) return defaultText;
  return value.ToString();
}

}  // namespace ca
