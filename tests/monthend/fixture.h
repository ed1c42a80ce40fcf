// The module started on a fresh demo company (login 2026-03-15: period 3, no month closed, the
// general ledger in use), the close wizard built directly, and what the tests read of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "monthend/frmchout.h"
#include "support/started.h"

namespace monthend_test {

inline std::string T(const std::string& key) { return ca::GetText("Norv.ca.tekvar." + key); }

class MonthEnd : public module_test::Started {
 public:
  // Loads the form; shows it (modeless, so that its buttons can be clicked) when the load opened it.
  std::shared_ptr<ca::frmchout> Open() {
    auto f = std::make_shared<ca::frmchout>();
    f->Load();
    if (f->gOpen) f->Show();
    return f;
  }
  // The wizard opened and its system check run: where `refusal` is not "", the check refused with
  // it and no next step is offered.
  std::shared_ptr<ca::frmchout> AfterTheSystemCheck(const std::string& refusal) {
    auto f = Open();
    f->Command3.Click();
    if (!refusal.empty()) {
      EXPECT_EQ(f->Label8.Caption(), T("frmchout.04287") + ca::kCrLf + refusal);
      EXPECT_FALSE(f->Command1.Visible());
    }
    return f;
  }
  // The wizard opened and standing on its last step, its checks passed.
  std::shared_ptr<ca::frmchout> AtTheClose() {
    auto f = Open();
    f->Command3.Click();
    f->Command1.Click();
    f->Command3.Click();
    f->Command1.Click();
    f->Text1.SetText("1122");
    f->Command3.Click();
    EXPECT_EQ(f->gStep, 6);
    return f;
  }
  // The page as a user sees it: the step, the buttons shown, the four markers' resources.
  static std::string Page(ca::frmchout& f) {
    std::string out = "step " + std::to_string(f.gStep) + " |";
    if (f.Command4.Visible()) out += " back";
    if (f.Command1.Visible()) out += " next1";
    if (f.Command3.Visible()) out += " next3";
    out += " |";
    for (ui::PictureBox* p : {&f.Picture1, &f.Picture2, &f.Picture3, &f.Picture4})
      out += p->Visible() ? " " + p->Picture().substr(0, 3) : " -";
    return out;
  }
  // Every table the close or a check could change.
  std::vector<std::string> Tables() {
    std::vector<std::string> out;
    for (const char* sql : {"select * from CA_cbsys", "select * from gl_mend order by iperiod",
                            "select * from ca_pronb order by cPPid, cbatch", "select * from pl_CO_CA_SPDf order by ID"})
      for (auto& r : Rows(sql)) out.push_back(r);
    return out;
  }
};

}  // namespace monthend_test
