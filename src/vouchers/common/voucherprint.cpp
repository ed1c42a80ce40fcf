/*
 * Prints, previews or exports a voucher window's grid and sets up that window's conversion-error
 * message. PrintVoucherGrid first stores the title in the scratch database's RepTitle table and
 * then hands the grid to PrintGridWithTemplates, which adds the report templates and, for an
 * export, the column kinds. What differs between windows comes in through VoucherWindowSettings.
 */
#include "vouchers/common/voucherprint.h"

#include "common/gridprint.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/output.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/grid.h"
#include "vouchers/common/dberror.h"

namespace ca {

const VoucherWindowSettings& GenerationWindowSettings() {
  static const VoucherWindowSettings s{"Norv.ca.tekvar.frmbackground.00706", {6}, true};
  return s;
}

const VoucherWindowSettings& QueryWindowSettings() {
  static const VoucherWindowSettings s{"Norv.ca.tekvar.frmvofin.01914", {}, false};
  return s;
}

void SetRepTitle(const std::string& title) { SetRepTitle(std::vector<std::string>{title}); }

void SetRepTitle(const std::vector<std::string>& fields) {
  auto& scratch = CurrentScratchDb("SetRepTitle");
  // Emptied first, so that the table holds just the one title row added below.
  scratch.Execute("DELETE   from reptitle");
  auto rs = scratch.OpenRecordset("RepTitle");
  rs->AddNew();
  // FIELD0 is written even when its text is empty; a later empty field is skipped and keeps what
  // AddNew gave it.
  for (size_t i = 0; i < fields.size(); ++i)
    if (i == 0 || !fields[i].empty()) rs->GetField("FIELD" + std::to_string(i)).SetValue(com::Variant(fields[i]));
  rs->Update();
  rs->Close();
}

void PrintVoucherGrid(iface::ReportPrinter& printer, ui::Control& grid, long ownerHwnd,
                      const VoucherWindowSettings& window, GridOutput output) {
  SetRepTitle(GetText(window.printTitleKey));
  PrintGridWithTemplates(printer, grid, ownerHwnd, output, window.numberColumns);
}

void PrintGridWithTemplates(iface::ReportPrinter& printer, ui::Control& grid, long ownerHwnd, GridOutput output,
                            const std::vector<int>& numberColumns) {
  const bool exporting = output == GridOutput::Export;
  std::vector<com::Variant> kinds;
  if (exporting) {
    // Only an export needs the column count, so only then must the control be a FlexGrid; with
    // another control the reference cast throws.
    const int cols = dynamic_cast<ui::FlexGrid&>(grid).Cols();
    kinds.assign(static_cast<size_t>(cols), com::Variant(""));
    // Column numbers outside the grid are ignored: 6 marks the seventh column of an eight-column
    // grid and nothing in one of four.
    for (int c : numberColumns)
      if (c >= 0 && c < cols) kinds[static_cast<size_t>(c)] = com::Variant("d");
  }
  bool previewPrint = false, exportFlag = exporting;
  // Without a login the folder is empty and the template paths start at \rep.
  const std::string folder = G().gLogin ? CurrentLogin().BasePath() : std::string();
  PrintGridReport(printer, grid, ownerHwnd, folder + "\\rep\\catitle.rep", folder + "\\rep\\catail.rep",
                  output == GridOutput::Preview, previewPrint, exportFlag, exporting ? &kinds : nullptr);
}

void ConfigureDbErrors(DbErrorHandler& handler, const VoucherWindowSettings& window) {
  // Windows without the conversion message leave the handler's answers as they were.
  if (!window.conversionMessage) return;
  auto conversion = [](long, const std::string&, const std::string& title) {
    LangMsgBox(GetText("Norv.ca.tekvar.frmplancost.02412"), vbExclamation, title);
    return false;
  };
  handler.SetAnswer(6, conversion);
  handler.SetAnswer(3421, conversion);
}

}  // namespace ca
