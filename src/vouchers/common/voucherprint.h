// What the voucher windows (generation and query) share in printing their list and in answering a
// failed step, configured per window: the report's title, the columns an export declares as
// numbers, and whether an overflow or conversion error has the window's own message.
#pragma once

#include <string>
#include <vector>

namespace iface {
class ReportPrinter;
}
namespace ui {
class Control;
}

namespace ca {

class DbErrorHandler;

struct VoucherWindowSettings {
  const char* printTitleKey;       // the text of the report's title row
  std::vector<int> numberColumns;  // declared "d" (a number) in an export
  bool conversionMessage;          // errors 6 and 3421 show the text of frmplancost.02412
};
const VoucherWindowSettings& GenerationWindowSettings();  // frmvocre
const VoucherWindowSettings& QueryWindowSettings();       // frmvodel

// The scratch print database's title table holds exactly one row, with `title`.
void SetRepTitle(const std::string& title);
// The same with fields FIELD0, FIELD1, ... in order (an empty text after FIELD0 leaves its field
// Null).
void SetRepTitle(const std::vector<std::string>& fields);

enum class GridOutput { Print, Preview, Export };
// The grid as a report between the program's title and tail templates, under the title row already
// written; an export declares `numberColumns` as numbers.
void PrintGridWithTemplates(iface::ReportPrinter& printer, ui::Control& grid, long ownerHwnd, GridOutput output,
                            const std::vector<int>& numberColumns = {});
// The grid as a report between the program's title and tail templates, under the window's title.
void PrintVoucherGrid(iface::ReportPrinter& printer, ui::Control& grid, long ownerHwnd,
                      const VoucherWindowSettings& window, GridOutput output);

// The window's own answers of its error handler.
void ConfigureDbErrors(DbErrorHandler& handler, const VoucherWindowSettings& window);

}  // namespace ca
