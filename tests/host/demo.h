// A fresh demo server folder per test with the stand-ins wired to a login on it, and a clean
// global state of the module.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/globals.h"
#include "host/clsinterface.h"
#include "host/startup.h"
#include "interfaces/services.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/store.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"

namespace host_test {

inline double Day(int y, int m, int d) { return suite::SerialFromYmd(y, m, d); }

// Use it in this order: SetUp makes the folder, then a test calls Login to fill the globals
// directly, or Wire and Start to go through the module's own entry point, and afterwards checks
// the database with Exec and Rows. The working directory and the globals belong to the whole
// process, so two such tests cannot run at once in one process.
class DemoFolder : public ::testing::Test {
 public:
  void SetUp() override {
    static int n = 0;
    // The process id separates test programs running side by side, and the counter separates tests
    // within one. A leftover folder with the same name is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("morvane-host-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir_);
    server::ServerOptions opt;
    opt.dbDir = MORVANE_DB_DIR;
    server::CreateServerFolder(dir_, opt);
    // Saved before the switch so that TearDown can go back; until then relative paths resolve
    // inside the server folder.
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ui::Interactions().Reset();
    ca::ResetGlobals();
  }
  void TearDown() override {
    // The globals go first because Login leaves an open connection to this folder's database in
    // them.
    ca::ResetGlobals();
    ca::SetServerDataFactory(nullptr);
    ui::Interactions().Reset();
    // Leave the folder before deleting it. The error code overload keeps a failed delete from
    // throwing and failing the test.
    std::filesystem::current_path(cwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  suite::StandIns Wire(const std::string& user = "demo", double date = Day(2026, 3, 15),
                       const std::string& lang = "zh-CN") {
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = user;
    o.date = date;
    o.language = lang;
    o.resDir = MORVANE_RES_DIR;
    // Each call opens a new database object on the given connection string; nothing is shared
    // between callers.
    o.openDatabase = [](const std::string& cs) {
      auto d = std::make_shared<db::SuiteDatabase>();
      d->Open(cs);
      return d;
    };
    return suite::Wire(o);
  }

  // The login wired as gLogin with the text service and the module connections, as SetInitParams
  // leaves them before start-up runs.
  suite::StandIns Login(const std::string& user = "demo", double date = Day(2026, 3, 15),
                        const std::string& lang = "zh-CN") {
    // Wire comes first, since the connection below is opened with the string of the login it
    // returns.
    auto s = Wire(user, date, lang);
    ca::G().gLogin = s.login;
    ca::G().gTextService = iface::Make(iface::Services().textService, "TextService");
    auto conn = std::make_shared<db::Connection>();
    conn->Open(s.login->ConnectionString());
    ca::G().gConn = conn;
    return s;
  }

  // SetInitParams as the portal calls it.
  bool Start(suite::StandIns& s, bool withPortal = false) {
    auto dict = com::NewDictionary();
    dict->Add(com::Variant("login"), com::Variant(std::static_pointer_cast<com::Object>(s.login)));
    if (withPortal && s.portal)
      dict->Add(com::Variant("gbusiness"),
                com::Variant(std::static_pointer_cast<com::Object>(s.portal)));
    com::Variant arg(std::static_pointer_cast<com::Object>(dict));
    return module_.SetInitParams(arg);
  }

  // Runs on a connection of its own that ends with the call, so it does not depend on the module's
  // connection being set.
  void Exec(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    c.Execute(sql);
  }
  void ExecSystem(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_, server::kSystemCatalog));
    c.Execute(sql);
  }
  std::vector<std::string> Rows(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    auto rs = c.Execute(sql);
    std::vector<std::string> out;
    // A statement that yields no recordset gives an empty list. Otherwise each row becomes one
    // string, so 1, null and x read "1|NULL|x"; a null and the text NULL look the same.
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      std::string row;
      for (long i = 0; i < rs->FieldCount(); ++i) {
        com::Variant v = rs->GetField(i).Value();
        row += (i ? "|" : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
      }
      out.push_back(row);
    }
    return out;
  }
  std::vector<ui::InteractionRecord> Boxes() { return ui::Interactions().MessageBoxes(); }

  std::filesystem::path dir_, cwd_;
  ca::clsInterface module_;
};

}  // namespace host_test
