// The module started completely on a fresh demo company, inside the portal, as the host leaves it
// before a menu code opens one of its forms. Shared by the tests of every area's forms.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/demo.h"
#include "formservice/caconfig.h"
#include "host/startup.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"

namespace module_test {

class Started : public host_test::DemoFolder {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    db::ClearFaults();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire("demo", LoginDate());
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    ui::Interactions().Reset();
  }
  // A form a test left loaded would be found again by the next test's lookup by class.
  void TearDown() override {
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    db::ClearFaults();
    DemoFolder::TearDown();
  }

  // The login's date; a fixture logs in on another day to work in that month.
  virtual double LoginDate() const { return host_test::Day(2026, 3, 15); }

  std::string Scalar(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() ? "" : rows.front();
  }

  suite::StandIns s_;
};

}  // namespace module_test
