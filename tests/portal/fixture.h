// A fresh demo server folder per test and "hosts" on it: each host is one login (user and
// computer) of the suite's stand-ins with its own database objects. Use() makes a host's objects
// the module's globals, as the host program does after start-up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/globals.h"
#include "interfaces/services.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/store.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"

namespace portal_test {

struct Host {
  suite::StandIns s;
  std::shared_ptr<db::SuiteDatabase> suiteDb;
  std::shared_ptr<db::Connection> conn;
};

inline std::shared_ptr<db::SuiteDatabase> OpenSuiteDb(const std::string& cs) {
  auto d = std::make_shared<db::SuiteDatabase>();
  d->Open(cs);
  return d;
}

class PortalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("morvane-portal-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir_);
    server::ServerOptions opt;
    opt.dbDir = MORVANE_DB_DIR;
    server::CreateServerFolder(dir_, opt);
    ui::Interactions().Reset();
    ca::ResetGlobals();
    db::ClearFaults();
  }
  void TearDown() override {
    db::ClearFaults();
    ca::ResetGlobals();
    ui::Interactions().Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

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

  // Rows of a query on the account database, each row's columns joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    auto rs = c.Execute(sql);
    std::vector<std::string> out;
    for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
      std::string line;
      for (long i = 0; i < rs->FieldCount(); ++i) {
        com::Variant v = rs->GetField(i).Value();
        line += (i ? "|" : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
      }
      out.push_back(line);
    }
    return out;
  }
  void Exec(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    c.Execute(sql);
  }

  std::vector<ui::InteractionRecord> Boxes() { return ui::Interactions().MessageBoxes(); }

  std::filesystem::path dir_;
};

}  // namespace portal_test
