/*
 * Lets an entry find out whether a report service is offered and, where none is, names three menu
 * functions in a box instead.
 */
#include "common/reports.h"

#include "common/texts.h"
#include "interfaces/services.h"

namespace ca {

bool HasReportService() { return static_cast<bool>(iface::Services().reportService); }

void TellNoReportService(const std::string& entry) {
  LangMsgBox(GetText("Norv.ca.report.noservice", entry, GetText("Norv.ca.menu.CA0621"), GetText("Norv.ca.menu.CA0620"),
                     GetText("Norv.ca.menu.CA0619")),
             vbInformation, entry);
}

}  // namespace ca
