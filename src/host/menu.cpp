/*
 * Turns a menu code into the opener the registry declares for it, and answers a host's questions
 * about those codes. MenuDispatch finds the function, requires a completed start-up and then runs
 * it. The code listings walk the same registry with the same onMenu test, so a listed code is one
 * that dispatches. Report codes have a table of their own, which the dispatch does not consult.
 */
#include "host/menu.h"

#include <utility>

#include "host/deps.h"

namespace ca {

namespace {

// Null both for a code the registry lacks and for a function that is not on the menu, so callers
// treat the two alike.
const ModuleFunction* MenuFunction(const std::string& cMenuId) {
  const ModuleFunction* f = Registry().FindFunction(cMenuId);
  return f && f->onMenu ? f : nullptr;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& ReportCodes() {
  // CA457 and CA461 share one report id, so an id does not lead back to a single code.
  static const std::vector<std::pair<std::string, std::string>> reports = {
      {"CA0253", "CA[__]a585f178-ba18-4b6e-933c-8f7fa2d9b31c"},
      {"CA0254", "CA[__]a1fae6ff-c5e9-476b-9705-e11baecf338d"},
      {"CA451", "CA[__]796124a9-a6de-4f54-8e52-f91c784831da"},
      {"CA452", "CA[__]2c4de9ae-54c0-4b20-8dc2-698519100fd8"},
      {"CA453", "CA[__]24c7201f-aa58-4fd4-8412-352bc98deb33"},
      {"CA454", "CA[__]15f02196-fa92-4cc0-8077-4562ce2f4f5f"},
      {"CA455", "CA[__]515c61c7-cbfa-4e0e-a29c-c188806be01c"},
      {"CA456", "CA[__]67d97aa1-f98e-4efc-b4a5-8e45a59fb56a"},
      {"CA457", "CA[__]20c60440-a3da-49c8-b63c-c9007b09ff1d"},
      {"CA458", "CA[__]b19cf5e3-cd85-423d-91ce-a73c7e29cd1a"},
      {"CA459", "CA[__]83ebd564-31d2-41b2-8c7b-2b6358515e18"},
      {"CA460", "CA[__]ba713b6d-92b8-4500-8a02-c5e6e607d25c"},
      {"CA461", "CA[__]20c60440-a3da-49c8-b63c-c9007b09ff1d"},
  };
  return reports;
}

void RequireStartedModule() {
  CurrentCAHelper("clsInterface");
  CurrentServerData("clsInterface");
  CurrentLedger("clsInterface");
}

void MenuDispatch(const std::string& cMenuId) {
  const ModuleFunction* f = MenuFunction(cMenuId);
  if (!f) return;
  // Comes after the lookup: an unknown code stays silent even before start-up, while a known one
  // raises here.
  RequireStartedModule();
  // Each opener requires its function itself, after the preconditions whose messages come first.
  f->run(cMenuId);
}

std::vector<std::string> MenuCodes() {
  std::vector<std::string> out;
  for (const auto& f : Registry().Functions()) {
    if (f.onMenu) out.push_back(f.code);
  }
  return out;
}

bool IsMenuCode(const std::string& cMenuId) { return MenuFunction(cMenuId) != nullptr; }

std::string ReportIdOf(const std::string& cMenuId) {
  // The table's codes are upper case, so "ca0253" finds the entry of "CA0253".
  std::string code = Upper(cMenuId);
  for (const auto& [c, id] : ReportCodes()) {
    if (code == c) return id;
  }
  return "";
}

std::vector<std::string> UnavailableMenuCodes() {
  std::vector<std::string> out;
  for (const auto& f : Registry().Functions()) {
    if (f.onMenu && !Registry().Available(f)) out.push_back(f.code);
  }
  return out;
}

}  // namespace ca

// The host's menu offers the codes of the dispatch, one a line: a portal refuses a code that is
// not among them instead of passing it on to do nothing.
extern "C" const char* morvane_menu_codes() {
  // Built on the first call and kept from then on: the returned pointer stays valid between calls,
  // the caller must not free it, and codes registered later do not appear.
  static const std::string codes = [] {
    std::string s;
    for (const auto& code : ca::MenuCodes()) s += code + "\n";
    return s;
  }();
  return codes.c_str();
}
