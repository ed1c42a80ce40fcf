// The menu dispatch: menu code -> the function the registry declares for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ca {

// Runs the function of `cMenuId` (upper-cased for the lookup, passed on as received) once its
// forms and services are there ("not available" otherwise). An unknown code does nothing. Errors
// go to the caller; every known code fails with error 91 (object not set) before a start-up has
// completed (RequireStartedModule).
void MenuDispatch(const std::string& cMenuId);

// Error 91 unless start-up has made the objects the functions' forms use: the helper service, the
// suite's server data helper and the general-ledger service (the last thing start-up makes). A
// start-up that stopped leaves one of them unset, so no opener reaches a form that would use it.
void RequireStartedModule();

// The codes the dispatch knows, in table order.
std::vector<std::string> MenuCodes();
bool IsMenuCode(const std::string& cMenuId);

// The report codes with their report ids, in menu order.
const std::vector<std::pair<std::string, std::string>>& ReportCodes();
// The report id of a report code ("CA0253", "CA451".."CA461"); "" for other codes.
std::string ReportIdOf(const std::string& cMenuId);

// Codes whose function cannot open in this build (their form or service is not built yet).
std::vector<std::string> UnavailableMenuCodes();

}  // namespace ca

// The module library's list of its menu codes for the host (MenuCodes, one a line), looked up
// with dlsym beside the library's two ProgID entries.
extern "C" const char* morvane_menu_codes();
