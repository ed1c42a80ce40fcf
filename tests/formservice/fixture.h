// A fresh demo company with the module's configuration installed under a base path, and the
// globals the helper service reads.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "../common/fakes.h"
#include "core/globals.h"
#include "formservice/caconfig.h"
#include "formservice/clscahelper.h"
#include "interfaces/services.h"
#include "support/demo.h"

namespace fstest {

using catest::PeriodLogin;

// Answers from a queue: true confirms, false cancels (cancel when the queue is empty).
class FakeFilter : public iface::FilterService {
 public:
  // The statics here are shared by all instances, since the service factory makes a new filter for
  // each request and a test must be able to prepare answers beforehand.
  static std::deque<bool>& Answers() {
    static std::deque<bool> a;
    return a;
  }
  static int& Shown() {
    static int n = 0;
    return n;
  }
  static std::string& Condition_() {
    static std::string c;
    return c;
  }
  std::string name;
  void SetCallback(com::ObjectPtr) override {}
  bool Show(iface::LoginPtr, const std::string&, const std::string& key, const std::string&,
            const std::string&, int16_t&) override {
    // Counted before the queue is looked at, so a showing that ends in cancel for want of an
    // answer counts too.
    ++Shown();
    // Kept because FilterId builds its answer from it; before the first Show that id ends after
    // the prefix.
    name = key;
    if (Answers().empty()) return false;
    bool a = Answers().front();
    Answers().pop_front();
    return a;
  }
  std::string Condition() const override { return Condition_(); }
  std::string FilterId() const override { return "CA[__]" + name; }
  iface::FilterItemsPtr Items() override { return nullptr; }
  std::string ItemValue(const std::string&) const override { return ""; }
  void SetItemProperty(const std::string&, bool&) override {}
  void SetItemRefer(const std::string&, std::string&, std::string&) override {}
};

class Demo : public host_test::DemoCompany {
 protected:
  void SetUp() override {
    // Must run first: base_ and the connection string below are derived from the company's
    // directory.
    DemoCompany::SetUp();
    base_ = (dir_ / "base").string();
    // A failed assertion in SetUp keeps the test body from running without a configuration.
    ASSERT_TRUE(ca::InstallConfig(std::string(MORVANE_RES_DIR) + "/config", base_));
    login_ = std::make_shared<PeriodLogin>();
    login_->basePath = base_;
    login_->connectionString = server::ConnectionString(dir_);
    texts_ = std::make_shared<catest::FakeTexts>();
    auto& g = ca::G();
    g.gLogin = login_;
    g.gTextService = texts_;
    g.gLoginPeriod = 3;
    g.gSuiteDb = std::make_shared<db::SuiteDatabase>();
    // Exec and Scalar use this open database, so derived fixtures may call them just after this
    // SetUp.
    g.gSuiteDb->Open(login_->connectionString);
    iface::SuiteServices services;
    services.filterService = [] { return std::make_shared<FakeFilter>(); };
    iface::InstallServices(services);
    // These statics outlive a test, so answers, count and condition are cleared for each one.
    FakeFilter::Answers().clear();
    FakeFilter::Shown() = 0;
    FakeFilter::Condition_().clear();
  }
  // Runs SQL on the account database through the module's own suite database.
  void Exec(const std::string& sql) { ca::G().gSuiteDb->Execute(sql); }
  // Answers the first column of the result; the query has to return a row.
  com::Variant Scalar(const std::string& sql) {
    auto rs = ca::G().gSuiteDb->AdoConnection()->Execute(sql);
    return rs->GetField(0L).Value();
  }

  std::string base_;
  std::shared_ptr<PeriodLogin> login_;
  std::shared_ptr<catest::FakeTexts> texts_;
};

}  // namespace fstest
