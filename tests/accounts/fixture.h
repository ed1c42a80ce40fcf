// The module started on a fresh demo company inside the portal, as for the cost-input forms; the
// account settings window opened through its menu code, as a user opens it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/frmkmset.h"
#include "common/texts.h"
#include "costinput/fixture.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"
#include "portal/lookups.h"

namespace accounts_test {

constexpr int kF5 = 116, kF6 = 117, kF8 = 119, kDelete = 46, kP = 80, kF3 = 114;

class KmSet : public costinput_test::Started {
 public:
  void SetUp() override {
    Started::SetUp();
    suite::ClearPrintJobs();
  }
  void TearDown() override {
    if (form_ && form_->Loaded()) form_->Unload();
    form_.reset();
    db::SetTrace(nullptr);
    Started::TearDown();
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

  std::shared_ptr<ca::frmKMSet> form_;
};

}  // namespace accounts_test
