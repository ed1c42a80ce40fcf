// The demo company every module test starts from, and the fake host on it.
//
// DemoCompany: a fresh copy of the demo company's databases per test (built from db/ once per test
// program, then copied, so a test may change anything), the working folder moved into it (print and
// export files land there), and the module's globals, the queued answers and the fault plan empty
// at both ends. Its helpers read and write the databases through connections of their own, as a
// second program would.
//
// DemoFolder: the host on that company. Wire() logs a user in through the suite's stand-ins,
// Login() leaves the module's globals as SetInitParams leaves them before start-up, Start() calls
// SetInitParams as the portal does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "host/clsinterface.h"
#include "host/startup.h"
#include "platform/com/messages.h"
#include "interfaces/services.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/store.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"
#include "support/rows.h"

namespace host_test {

inline double Day(int y, int m, int d) { return suite::SerialFromYmd(y, m, d); }

inline std::shared_ptr<db::SuiteDatabase> OpenSuiteDb(const std::string& cs) {
  auto d = std::make_shared<db::SuiteDatabase>();
  d->Open(cs);
  return d;
}

class DemoCompany : public ::testing::Test {
 public:
  // Built once per test program; each test gets a copy.
  static const std::filesystem::path& Pristine() {
    // Removed when the program ends: each test runs as a program of its own, so a folder left
    // behind per program fills the temporary disk over a CI run.
    struct Folder {
      std::filesystem::path path = std::filesystem::temp_directory_path() /
                                   ("morvane-demo-pristine-" + std::to_string(::getpid()));
      pid_t owner = ::getpid();
      Folder() {
        std::filesystem::remove_all(path);
        server::ServerOptions o;
        o.dbDir = MORVANE_DB_DIR;
        server::CreateServerFolder(path, o);
      }
      Folder(const Folder&) = delete;
      Folder& operator=(const Folder&) = delete;
      ~Folder() {
        std::error_code ec;
        if (::getpid() == owner) std::filesystem::remove_all(path, ec);
      }
    };
    static const Folder dir;
    return dir.path;
  }

  void SetUp() override {
    // A login wired by an earlier test left its language's messages installed.
    com::SetMessageSource({});
    static int n = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("morvane-demo-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(Pristine(), dir_, std::filesystem::copy_options::recursive);
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    seen_ = 0;
    Clean();
  }
  void TearDown() override {
    Clean();
    ca::SetServerDataFactory(nullptr);
    std::filesystem::current_path(cwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string ConnectionString() const { return server::ConnectionString(dir_); }

  // Statements on the account database (the system database with ExecSystem).
  void Exec(const std::string& sql) { Open(server::kAccountCatalog)->Execute(sql); }
  void ExecSystem(const std::string& sql) { Open(server::kSystemCatalog)->Execute(sql); }
  // A statement for SQLite itself, past the dialect.
  void ExecSqlite(const std::string& sql) { Open(server::kAccountCatalog)->Run(sql, {}); }

  // Rows of a query on the account database, each row's columns joined by "|", Null as "NULL".
  std::vector<std::string> Rows(const std::string& sql) {
    return testsupport::JoinedRows(*Open(server::kAccountCatalog), sql);
  }
  // The first row of a query, "(none)" when it gives none.
  std::string Value(const std::string& sql) {
    auto r = Rows(sql);
    return r.empty() ? "(none)" : r[0];
  }
  // The function locks held by the logins, by code.
  std::vector<std::string> Locks() {
    auto rs = Open(server::kSystemCatalog)->Execute("select cTaskCode from ua_task order by cTaskCode");
    std::vector<std::string> out;
    for (; rs && !rs->Eof(); rs->MoveNext()) out.push_back(rs->GetField(0L).Value().ToString());
    return out;
  }
  std::vector<ui::InteractionRecord> Boxes() { return ui::Interactions().MessageBoxes(); }
  // Machining's turning and milling centres as cost centres of their own, as a company that keeps
  // its machining costs by work centre sets them up (the demo keeps them by department).
  void AddMachiningWorkCentres() {
    Exec("insert into ca_depdf (cDeptID, cProperty, bIsWCid, bIsBaseDep) values ('WC0501', 1, 1, 1), ('WC0502', 1, 1, 1)");
  }
  // Prompts of the message boxes shown since the last call.
  std::vector<std::string> Prompts() {
    std::vector<std::string> out;
    auto boxes = Boxes();
    for (size_t i = seen_; i < boxes.size(); ++i) out.push_back(boxes[i].prompt);
    seen_ = boxes.size();
    return out;
  }

  std::filesystem::path dir_, cwd_;
  size_t seen_ = 0;

 private:
  static void Clean() {
    ca::ResetGlobals();
    ui::Interactions().Reset();
    db::ClearFaults();
  }
  std::unique_ptr<db::Connection> Open(const std::string& catalog) {
    auto c = std::make_unique<db::Connection>();
    c->Open(server::ConnectionString(dir_, catalog));
    return c;
  }
};

class DemoFolder : public DemoCompany {
 public:
  suite::WiringOptions Wiring(const std::string& user = "demo", double date = Day(2026, 3, 15),
                              const std::string& lang = "zh-CN") {
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = user;
    o.date = date;
    o.language = lang;
    o.resDir = MORVANE_RES_DIR;
    o.openDatabase = OpenSuiteDb;
    return o;
  }
  suite::StandIns Wire(const std::string& user = "demo", double date = Day(2026, 3, 15),
                       const std::string& lang = "zh-CN") {
    return suite::Wire(Wiring(user, date, lang));
  }

  // The login wired as gLogin with the text service and the module connections, as SetInitParams
  // leaves them before start-up runs.
  suite::StandIns Login(const std::string& user = "demo", double date = Day(2026, 3, 15),
                        const std::string& lang = "zh-CN") {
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

  ca::clsInterface module_;
};

}  // namespace host_test
