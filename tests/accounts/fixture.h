// The module started on a fresh demo company inside the portal; the account settings window opened
// through its menu code, as a user opens it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/frmkmset.h"
#include "common/texts.h"
#include "demo.h"
#include "formservice/caconfig.h"
#include "host/startup.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"
#include "portal/lookups.h"

namespace accounts_test {

constexpr int kF5 = 116, kF6 = 117, kF8 = 119, kDelete = 46, kP = 80, kF3 = 114;

class KmSet : public host_test::DemoFolder {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    db::ClearFaults();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire();
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    ui::Interactions().Reset();
    suite::ClearPrintJobs();
  }
  void TearDown() override {
    if (form_ && form_->Loaded()) form_->Unload();
    form_.reset();
    db::SetTrace(nullptr);
    db::ClearFaults();
    DemoFolder::TearDown();
  }

  // The window as menu code CA010901 opens it.
  ca::frmKMSet& Open() {
    module_.MenuOnCommand("CA010901", "", "");
    for (ui::Form* f : ui::LoadedForms()) {
      if (auto* k = dynamic_cast<ca::frmKMSet*>(f)) {
        // Held here as well, so a test may look at the window after it closed.
        form_ = std::static_pointer_cast<ca::frmKMSet>(k->shared_from_this());
        return *k;
      }
    }
    ADD_FAILURE() << "frmKMSet did not open";
    throw std::runtime_error("frmKMSet did not open");
  }
  static void Press(ca::frmKMSet& f, const std::string& key) { f.CTBCtrl1.ClickButton(key); }
  static void Tab(ca::frmKMSet& f, int tab) { f.SSTab1.ClickTab(tab); }

  // Prompts of the boxes shown since the last call.
  std::vector<std::string> Prompts() {
    std::vector<std::string> out;
    auto boxes = ui::Interactions().MessageBoxes();
    for (size_t i = seen_; i < boxes.size(); ++i) out.push_back(boxes[i].prompt);
    seen_ = boxes.size();
    return out;
  }
  // Function locks held in the system database.
  std::vector<std::string> Locks() {
    db::Connection c;
    c.Open(server::ConnectionString(dir_, server::kSystemCatalog));
    auto rs = c.Execute("select cTaskCode from ua_task order by cTaskCode");
    std::vector<std::string> out;
    for (; rs && !rs->Eof(); rs->MoveNext()) out.push_back(rs->GetField(0L).Value().ToString());
    return out;
  }
  // The data rows of a grid, cells joined by "|" from column `first` up to `last` (-1: the last).
  static std::vector<std::string> GridRows(ui::SuperGrid& g, int first = 0, int last = -1) {
    std::vector<std::string> out;
    const int end = last < 0 ? g.Cols() - 1 : last;
    for (int r = 1; r < g.Rows(); ++r) {
      std::string row;
      for (int c = first; c <= end; ++c) row += (c > first ? "|" : "") + g.TextMatrix(r, c);
      out.push_back(row);
    }
    return out;
  }
  // A statement for SQLite itself, past the dialect (triggers, table layouts).
  void ExecSqlite(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    c.Run(sql, {});
  }

  suite::StandIns s_;
  size_t seen_ = 0;
  std::shared_ptr<ca::frmKMSet> form_;
};

}  // namespace accounts_test
