// The module started on the demo company by a login in another language than the company's data,
// and the scan of what a window of it shows: no Chinese character in an English session, no
// Simplified-only character (one BIG5 cannot hold) in a Traditional one.
//
// The company's own names (its account set, departments, types, classes, accounts) are made
// Latin before the login, so that whatever Chinese is left on a window is the module's.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formservice/caconfig.h"
#include "platform/com/error.h"
#include "platform/com/utf8.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
#include "support/demo.h"
#include "support/foreign_text.h"

namespace language_test {

// True when the character cannot be shown in a session of `language` as the module's text.
inline bool Foreign(char32_t c, const std::string& language) { return foreign_text::Foreign(c, language); }

// The lines of `text` that hold a character foreign to `language`, each after `where`.
inline std::vector<std::string> ForeignLines(const std::string& where, const std::string& text,
                                             const std::string& language) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    for (char32_t c : com::utf8::Decode(line)) {
      if (Foreign(c, language)) {
        out.push_back(where + ": " + line);
        break;
      }
    }
  }
  return out;
}

class InLanguage : public host_test::DemoFolder, public ::testing::WithParamInterface<const char*> {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    db::ClearFaults();
    LatinNames();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire("demo", host_test::Day(2026, 3, 15), GetParam());
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    ui::Interactions().Reset();
  }
  void TearDown() override {
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    db::ClearFaults();
    DemoFolder::TearDown();
  }

  // What a window shows now.
  void Look(const ui::Form& form, const std::string& where) {
    for (auto& line : ForeignLines(where, ui::render(form), GetParam())) found_.push_back(line);
  }
  // The message boxes shown since the last call, title and text.
  void LookAtBoxes(const std::string& where) {
    for (const auto& box : ui::Interactions().MessageBoxes()) {
      ++boxes_;
      for (auto& line : ForeignLines(where + " box", box.target + ": " + box.prompt, GetParam()))
        found_.push_back(line);
    }
    ui::Interactions().Reset();
  }
  std::string Found() const {
    std::string all;
    for (const auto& line : found_) all += "  " + line + "\n";
    return all;
  }

  suite::StandIns s_;
  std::vector<std::string> found_;
  size_t boxes_ = 0;

 private:
  // The names the windows show from the company's tables, each made from its code.
  void LatinNames() {
    ExecSystem("update ua_account set cAcc_Name = 'Demo Company'");
    for (const char* sql : {
             "update department set cDepName = 'Dept ' + cDepCode",
             "update sfc_workcenter set Description = 'Centre ' + WcCode",
             "update Rd_Style set cRdName = 'Type ' + cRdCode",
             "update WA_grade set cPsnGrd = 'Staff ' + cast(iPsnGrd_id as varchar(10))",
             "update CA_MAPC set cPepCtyName = 'Staff ' + cast(iPepCtyID as varchar(10))",
             "update wa_account set cGZGradeName = 'Wages ' + cGZGradeNum",
             "update CA_CostCD set cAmoName = 'Item ' + cAmoID",
             "update code set ccode_name = 'Account ' + ccode",
             "update InventoryClass set cInvCName = 'Class ' + cInvCCode",
         })
      Exec(sql);
  }
};

}  // namespace language_test
