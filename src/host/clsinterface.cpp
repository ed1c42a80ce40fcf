/*
 * Takes the portal's calls by name, turns their variant arguments into typed calls and starts the
 * module. The constructor registers a handler for each name; SetInitParams then fills the global
 * state (login, connection, text service) and runs Main, whose result is kept in a flag for the
 * whole process. The C functions at the end let a host ask for that flag and a few texts without
 * the object.
 */
#include "host/clsinterface.h"

#include <sstream>
#include <string>
#include <vector>

#include "common/taskgate.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "host/deps.h"
#include "host/endedsession.h"
#include "host/hostdb.h"
#include "host/menu.h"
#include "host/openers.h"
#include "host/startup.h"
#include "platform/com/error.h"
#include "platform/com/module_library.h"
#include "platform/db/suite.h"

namespace ca {

namespace {
// Shared by every clsInterface in the process: the latest SetInitParams given a non-null object
// decides it, whichever instance ran it.
bool gStartUpComplete = false;

// A missing, Null or Empty argument reads as "", so MenuOnCommand can be called by name with fewer
// than three arguments.
std::string InterfaceArg(std::vector<com::Variant>& args, size_t i) {
  return i < args.size() && !args[i].IsNull() && !args[i].IsEmpty() ? args[i].ToString() : "";
}
}  // namespace

clsInterface::clsInterface() {
  Define("bComInited", [this](com::CallKind kind, std::vector<com::Variant>& args) -> com::Variant {
    if (kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet) {
      if (args.empty()) com::Raise(450);
      bComInited_ = args.back().ToBool();
      return com::Variant();
    }
    return com::Variant(bComInited_);
  });
  Define("SetInitParams", [this](com::CallKind, std::vector<com::Variant>& args) -> com::Variant {
    if (args.empty()) com::Raise(450);
    return com::Variant(SetInitParams(args[0]));
  });
  Define("MenuOnCommand", [this](com::CallKind, std::vector<com::Variant>& args) -> com::Variant {
    MenuOnCommand(InterfaceArg(args, 0), InterfaceArg(args, 1), InterfaceArg(args, 2));
    return com::Variant();
  });
  Define("ShowHSMethodSetup", [this](com::CallKind, std::vector<com::Variant>&) -> com::Variant {
    ShowHSMethodSetup();
    return com::Variant();
  });
  Define("ResetGlobal", [this](com::CallKind, std::vector<com::Variant>&) -> com::Variant {
    ResetGlobal();
    return com::Variant();
  });
}

bool clsInterface::SetInitParams(com::Variant& objParam) {
  auto& g = G();
  // Leaves before the flag is cleared: a call without an object does not undo what an earlier
  // start-up reported.
  if (!objParam.IsObject() || !objParam.Obj()) return false;
  // Cleared before the steps that can raise, so a start that fails on the way reads as false even
  // after an earlier good one.
  gStartUpComplete = false;
  auto dict = std::dynamic_pointer_cast<com::Dictionary>(objParam.Obj());
  if (!dict) com::Raise(13, "", "clsInterface");
  // A key that is absent leaves its global as an earlier call set it.
  if (dict->Exists(com::Variant("gbusiness"))) g.gBusiness = dict->Get(com::Variant("gbusiness"));
  if (dict->Exists(com::Variant("login"))) {
    com::Variant v = dict->Get(com::Variant("login"));
    auto login = iface::AsLogin(v);
    // When AsLogin finds no login, a null reference is let through and clears gLogin; any other
    // value raises error 13 (type mismatch).
    if (!login && !(v.IsObject() && !v.Obj())) com::Raise(13, "", "clsInterface");
    g.gLogin = login;
  }
  // Skipped without a login, which the CurrentLogin check further down then reports.
  if (g.gLogin) g.gConn = hostdb::OpenModuleConnection(CurrentLogin().ConnectionString());
  g.gTextService = NewSuite(iface::Services().textService, "TextService");
  CurrentLogin("clsInterface");  // nothing starts without a login
  HoldConnection();
  g.gToolbarStyle = com::Variant(static_cast<int16_t>(0));
  gStartUpComplete = Main();
  return false;
}

bool StartUpComplete() { return gStartUpComplete; }

void clsInterface::MenuOnCommand(const std::string& cMenuId, const std::string&,
                                 const std::string&) {
  MenuDispatch(cMenuId);
}

void clsInterface::ShowHSMethodSetup() { ShowHSMethod(); }

void clsInterface::ResetGlobal() {
  CurrentCAHelper("clsInterface").ResetGlobal();
}

namespace {
std::vector<com::ServedClass> ServedClasses() {
  std::vector<com::ServedClass> served;
  for (const auto& [progId, factory] : Registry().ProgIds()) served.push_back({progId, factory});
  return served;
}
}  // namespace

}  // namespace ca

extern "C" int morvane_register_server(const char* registryFile, const char* libraryPath) {
  return com::ServeRegisterServer(registryFile, libraryPath, ca::ServedClasses());
}

extern "C" int morvane_create_object(const char* progId, void* outObject) {
  return com::ServeCreateObject(progId, outObject, ca::ServedClasses());
}

extern "C" int morvane_startup_complete() { return ca::StartUpComplete() ? 1 : 0; }

extern "C" int morvane_startup_held() { return ca::StartUpHeld() ? 1 : 0; }

// The scratch print database's file, made now if start-up left it to its first use; "" when there
// is none (no start-up yet, or it cannot be made).
extern "C" const char* morvane_scratch_database() {
  thread_local std::string file;
  // Emptied first, so a failing lookup gives "" and not the name from an earlier call; the pointer
  // stays good only until this thread calls again.
  file.clear();
  com::Try([] { file = ca::CurrentScratchDb().Name(); });
  return file.c_str();
}

// An ended session's functions as the portal tells the user of them at the next start, once the
// module has started: each by its code and caption, and what is true of them now (codes: the lock
// codes the session held, one a line; period: its login month, 0 when not kept).
extern "C" const char* morvane_function_of_lock(const char* code) {
  thread_local std::string name;
  name = ca::FunctionOfLock(code ? code : "");
  return name.c_str();
}

extern "C" const char* morvane_ended_session(const char* codes, int period) {
  thread_local std::string truth;
  std::vector<std::string> held;
  std::istringstream lines(codes ? codes : "");
  // Blank lines are dropped: CA0411, an empty line and CA0615 give two codes.
  for (std::string code; std::getline(lines, code);)
    if (!code.empty()) held.push_back(code);
  truth.clear();
  com::Try([&] { truth = ca::EndedSessionTruth(held, period); });
  return truth.c_str();
}
