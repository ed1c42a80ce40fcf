// A fresh demo server folder per test, with the stand-ins wired to a login on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/com/messages.h"
#include "platform/server/server.h"
#include "platform/suite/store.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"

namespace suite_test {

inline double Day(int y, int m, int d) { return suite::SerialFromYmd(y, m, d); }

class DemoFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // The process id keeps test programs that run side by side out of each other's folders; the
    // static counter does the same for the tests within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("morvane-suite-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    // Process ids come round again, so a run that died before its TearDown may have left a folder
    // of this very name.
    std::filesystem::remove_all(dir_);
    server::ServerOptions opt;
    opt.dbDir = MORVANE_DB_DIR;
    server::CreateServerFolder(dir_, opt);
    ui::Interactions().Reset();
    // A login wired by an earlier test left its language's messages installed.
    com::SetMessageSource({});
  }
  void TearDown() override {
    ui::Interactions().Reset();
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail a test that passed.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Kept apart from Wire so that a test can change an option first, as the one with a second
  // computer does.
  suite::WiringOptions Options(const std::string& user = "demo", double date = Day(2026, 3, 15)) {
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = user;
    o.date = date;
    o.resDir = MORVANE_RES_DIR;
    return o;
  }
  suite::StandIns Wire(const std::string& user = "demo", double date = Day(2026, 3, 15)) {
    return suite::Wire(Options(user, date));
  }
  suite::LoginSettings Settings(const std::string& user = "demo", double date = Day(2026, 3, 15)) {
    suite::LoginSettings s;
    s.folder = dir_;
    s.userId = user;
    s.date = date;
    return s;
  }

  std::filesystem::path dir_;
};

}  // namespace suite_test
