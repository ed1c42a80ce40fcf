// The suite's report service, which shows the module's reports by their ids. This system does not
// hold it: where the suite offers none, an entry that asks for a report says so instead.
#pragma once

#include <string>

namespace ca {

bool HasReportService();
// A box titled with the caption of the entry that asked for a report: the report belongs to the
// suite's report service, which this system does not hold, and the module's own functions that
// show its figures. Nothing is opened or written.
void TellNoReportService(const std::string& entry);

}  // namespace ca
