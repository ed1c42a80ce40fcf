// The module started on a fresh demo company (login 2026-03-15: period 3), and small helpers to
// put pending voucher lines and ledger rows in place.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demo.h"
#include "formservice/caconfig.h"
#include "host/startup.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"

namespace vouchers_test {

class Started : public host_test::DemoFolder {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    db::ClearFaults();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire();
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gSuiteDb) << "start-up did not complete";
    ui::Interactions().Reset();
  }
  void TearDown() override {
    db::ClearFaults();
    DemoFolder::TearDown();
  }

  // Prompts of the boxes shown since the last call.
  std::vector<std::string> Prompts() {
    std::vector<std::string> out;
    const auto& boxes = ui::Interactions().MessageBoxes();
    for (size_t i = seen_; i < boxes.size(); ++i) out.push_back(boxes[i].prompt);
    seen_ = boxes.size();
    return out;
  }
  std::string Scalar(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() ? "" : rows.front();
  }
  // Adds a line and answers its ID. `values` continues "cType, iPeriod, ..." in `columns`' order.
  long AddLine(const std::string& columns, const std::string& values) {
    Exec("insert into pl_CO_CA_SPDf (" + columns + ") values (" + values + ")");
    return std::stol(Scalar("select max(ID) from pl_CO_CA_SPDf"));
  }

  suite::StandIns s_;
  size_t seen_ = 0;
};

}  // namespace vouchers_test
