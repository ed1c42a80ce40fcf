// A voucher form's paper, orientation and margins kept in the suite's PrintEx table between uses,
// applied to and read from the form's report print control.
#pragma once

#include <string>

#include "interfaces/output.h"

namespace ca {

// Applies the form's PrintEx row to the control; without a row, or on any failure, the control
// keeps what it has.
void ApplyPrintSettings(iface::ReportPrinter& printer, const std::string& tableCode);
// Writes the control's settings into the form's PrintEx row, adding it (with the next print-table
// number of the iPrnMaxNum counter) the first time. The counter and the row are written in one
// transaction; a failure is retried up to six times and then given up silently.
void SavePrintSettings(iface::ReportPrinter& printer, const std::string& tableCode,
                       const std::string& tableName);
// The control's page set-up; a chosen paper becomes the control's.
void ShowPageSetup(iface::ReportPrinter& printer);
// The text without any of the characters of `chars`.
std::string RemoveChars(const std::string& text, const std::string& chars);

}  // namespace ca
