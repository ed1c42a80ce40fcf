// The demo company and "hosts" on it: each host is one login (user and
// computer) of the suite's stand-ins with its own database objects. Use() makes a host's objects
// the module's globals, as the host program does after start-up.
#pragma once

#include <memory>
#include <string>

#include "core/globals.h"
#include "platform/com/variant.h"
#include "support/demo.h"

namespace portal_test {

struct Host {
  suite::StandIns s;
  std::shared_ptr<db::SuiteDatabase> suiteDb;
  std::shared_ptr<db::Connection> conn;
};

using host_test::OpenSuiteDb;

class PortalFixture : public host_test::DemoCompany {
 protected:
  Host Connect(const std::string& user = "demo", const std::string& computer = "PC-A",
               bool withPortal = true) {
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = user;
    o.date = suite::SerialFromYmd(2026, 3, 15);
    o.resDir = MORVANE_RES_DIR;
    o.computer = computer;
    o.withPortal = withPortal;
    o.openDatabase = OpenSuiteDb;
    Host h;
    h.s = suite::Wire(o);
    suite::RegisterStandIns();
    h.suiteDb = OpenSuiteDb(h.s.login->ConnectionString());
    h.conn = std::make_shared<db::Connection>();
    h.conn->Open(h.s.login->ConnectionString());
    return h;
  }

  void Use(Host& h) {
    auto& g = ca::G();
    g.gLogin = h.s.login;
    g.gTextService = h.s.texts;
    g.gSuiteDb = h.suiteDb;
    g.gConn = h.conn;
    g.gBusiness = h.s.portal ? com::Variant(std::static_pointer_cast<com::Object>(h.s.portal))
                             : com::Variant();
    g.gLoginMonth = "202603";
  }
};

}  // namespace portal_test
