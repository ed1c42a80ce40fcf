// A fixture on a fresh copy of the demo company's databases for each test.
#pragma once

#include "fakes.h"
#include "support/demo.h"

namespace catest {

// The fake login and text service on a fresh copy of the demo company, with the module's globals
// and database objects set as start-up sets them.
class DemoDb : public host_test::DemoCompany {
 protected:
  void SetUp() override {
    DemoCompany::SetUp();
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

  // Runs SQL on the account database through the module's own suite database.
  void Exec(const std::string& sql) { ca::G().gSuiteDb->Execute(sql); }
  com::Variant Scalar(const std::string& sql) {
    auto rs = ca::G().gSuiteDb->AdoConnection()->Execute(sql);
    if (!rs || rs->Eof()) return com::Variant::Null();
    return rs->GetField(0L).Value();
  }

  std::shared_ptr<FakeLogin> login;
  std::shared_ptr<FakeTexts> texts;
};

}  // namespace catest
