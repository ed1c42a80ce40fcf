// Printing, previewing and exporting a grid of a voucher form through the report print control.
#pragma once

#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ui {
class Control;
}

namespace ca {

// Result codes of the print control that count as done.
bool PrintResultAccepted(long code);

// `printer` is the form's report print control, driven by member name (PrinterName, Preset,
// SetColumn, DatabaseName, TemplateMode, TitleTable, TailTable, TitleTemplate, TailTemplate,
// StartValue, Grid, HeaderObject, PrintMode, Preview, PreviewResult, Print, ExportColumn).
// Export wins over preview; without both templates the report runs without title and tail. No
// printer is error 484, shown like every other error of the run (exclamation icon); the result is
// the control's last result code (0 when none, and for a grid without data rows).
long PrintGridReport(com::Object& printer, ui::Control& grid, long ownerHwnd,
                     const std::string& titleTemplate, const std::string& tailTemplate,
                     bool preview, bool& previewPrint, bool& exportFlag,
                     const std::vector<com::Variant>* columnKinds = nullptr,
                     const com::Variant& headerSource = com::Variant(),
                     const std::vector<std::string>* columnCaptions = nullptr);

}  // namespace ca
