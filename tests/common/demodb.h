// A fixture on a fresh copy of the demo company's databases for each test.
#pragma once

#include <unistd.h>

#include <filesystem>

#include "fakes.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"

namespace catest {

// The demo company's databases, built once per test program and copied for each test.
class DemoDb : public ::testing::Test {
 protected:
  static std::filesystem::path Pristine() {
    static std::filesystem::path dir = [] {
      auto d = std::filesystem::temp_directory_path() /
               ("ca_common_pristine_" + std::to_string(::getpid()));
      std::filesystem::remove_all(d);
      server::ServerOptions o;
      o.dbDir = MORVANE_DB_DIR;
      server::CreateServerFolder(d, o);
      return d;
    }();
    return dir;
  }

  void SetUp() override {
    ca::ResetGlobals();
    dir_ = std::filesystem::temp_directory_path() /
           ("ca_common_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(Pristine(), dir_, std::filesystem::copy_options::recursive);
    login = std::make_shared<FakeLogin>();
    login->connectionString = server::ConnectionString(dir_);
    login->basePath = dir_.string();
    texts = std::make_shared<FakeTexts>();
    auto& g = ca::G();
    g.gLogin = login;
    g.gTextService = texts;
    g.gSuiteDb = std::make_shared<db::SuiteDatabase>();
    g.gSuiteDb->Open(login->connectionString);
    g.gConn = db::OpenConnection(login->connectionString);
  }

  void TearDown() override {
    ca::ResetGlobals();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Runs SQL on the account database.
  void Exec(const std::string& sql) { ca::G().gSuiteDb->Execute(sql); }
  com::Variant Scalar(const std::string& sql) {
    auto rs = ca::G().gSuiteDb->AdoConnection()->Execute(sql);
    if (!rs || rs->Eof()) return com::Variant::Null();
    return rs->GetField(0L).Value();
  }

  std::filesystem::path dir_;
  std::shared_ptr<FakeLogin> login;
  std::shared_ptr<FakeTexts> texts;
};

}  // namespace catest
