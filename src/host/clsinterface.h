// The one public class through which the portal drives the module (ProgID Morvane.clsInterface).
#pragma once

#include <memory>
#include <string>

#include "platform/com/object.h"

namespace ca {

inline constexpr const char* kInterfaceProgId = "Morvane.clsInterface";

class clsInterface : public com::DispatchObject {
 public:
  clsInterface();
  std::string ClassName() const override { return "clsInterface"; }

  bool bComInited() const { return bComInited_; }
  void SetbComInited(bool v) { bComInited_ = v; }

  // Starts the module with the dictionary's "login" and "gbusiness"; false in every case.
  // Errors (no login, a connection that cannot be opened) go to the caller.
  bool SetInitParams(com::Variant& objParam);
  void MenuOnCommand(const std::string& cMenuId, const std::string& cMenuName,
                     const std::string& cAuthId);
  void ShowHSMethodSetup();
  void ResetGlobal();

 private:
  bool bComInited_ = false;
};

// True once the last SetInitParams that ran start-up completed it; false before any, and after
// one that stopped (its message shown) or raised. SetInitParams answers false either way, so a
// host asks here before it opens functions (the library's "morvane_startup_complete").
bool StartUpComplete();

}  // namespace ca

// StartUpComplete for the host, looked up with dlsym beside the library's ProgID entries: 1 or 0.
extern "C" int morvane_startup_complete();
