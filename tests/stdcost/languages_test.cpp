// The windows of the versions and the calculation in the two languages other than Simplified
// Chinese: what they render and the boxes of their main refusals carry no Chinese in English and
// no Simplified-only character in Traditional Chinese, the company's stored data excepted; each
// case brings up the windows and boxes it is meant to.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "formservice/frmcheckresult.h"
#include "interfaces/services.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
#include "stdcost/calculation/frmhsmethodsetup.h"
#include "stdcost/calculation/frmreport.h"
#include "stdcost/calculation/frmstcost.h"
#include "stdcost/versions/frmmutirpt.h"
#include "stdcost/versions/frmrptfilter.h"
#include "stdcost/versions/frmunitstcost.h"
#include "stdcost/versions/frmversionmanage.h"
#include "support/language_scan.h"

namespace {

using stdcost_test::StdCostDb;

class Languages : public StdCostDb, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    saved = iface::Services();
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = "demo";
    o.date = com::DateSerial(2026, 1, 31).ToDate();
    o.outputDir = dir_ / "output";
    o.withPortal = false;
    // The login speaks the language too: the suite's controls that read it (the voucher control's
    // captions) follow it.
    o.language = GetParam();
    wired = suite::Wire(o);
    suite::RegisterStandIns();
    UseLanguage(GetParam());
    auto& g = ca::G();
    g.gLogin = wired.login;
    g.gLoginPeriod = 1;
    g.gCAStartMonth = 1;
    g.gStCost = std::make_shared<ca::clsStCost>();
    ui::Interactions().Reset();
    // Whatever a window asks is answered with its default; a modal window is looked at and closed.
    ui::Interactions().SetAsker([this](const ui::InteractionLog::Question& q) {
      if (q.kind != "modal") return;
      ui::Interactions().QueueModal(q.target, [this](ui::Form& f) {
        Look(f);
        f.Close();
      });
    });
  }
  void TearDown() override {
    ui::Interactions().SetAsker(nullptr);
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    forms.clear();
    iface::InstallServices(saved);
    StdCostDb::TearDown();
  }

  // A window as the user sees it, and the boxes shown since the last look (the text service's
  // and the toolkit's).
  void Look(ui::Form& f) { scan->Window(f.Name(), f); }
  void LookAtBoxes(const std::string& where) {
    for (const auto& b : texts->boxes) scan->Box(where, b.title, b.prompt);
    texts->boxes.clear();
    scan->InteractionBoxes(where);
  }

  template <class F>
  F& Show() {
    auto form = std::make_shared<F>();
    forms.push_back(form);
    form->Show();
    return *form;
  }

  iface::SuiteServices saved;
  suite::StandIns wired;
  std::vector<std::shared_ptr<ui::Form>> forms;
  std::unique_ptr<language_scan::Scanner> scan;
};

TEST_P(Languages, TheWindowsAndTheirRefusalsSpeakTheLogin) {
  struct Case {
    const char* name;
    std::function<void()> use;  // opens the window and does what its main refusals answer
    size_t boxes, windows;      // what it brings up
  };
  const Case cases[] = {
      {"calculation: the check, the calculation and its status",
       [&] {
         auto& f = Show<ca::frmStCost>();
         f.ChkCmd.Click();
         ASSERT_TRUE(f.CmpCmd.Enabled());
         f.CmpCmd.Click();
         Look(f);
       },
       2, 1},
      {"calculation: the check refused",
       [&] {
         Exec("insert into pl_CO_CA_SPDf (iPeriod, bbuild, copernum) values (1, 1, 'CA1')");
         auto& f = Show<ca::frmStCost>();
         f.ChkCmd.Click();
         Look(f);
         Exec("delete from pl_CO_CA_SPDf where copernum = 'CA1'");
       },
       1, 1},
      {"check report: every finding's code",
       [&] {
         // Findings of both check kinds and of the layouts of items, cost centres and accounts, as
         // a session that ran no check of its own lists them.
         ca::G().gCheckRun.clear();
         Exec("delete from pl_co_ErrDetails");
         Exec("insert into pl_co_ErrDetails (iErrorCode, cInvCode, iVouchType, iRealCOID) values (1003, 'F001', 0, 1)");
         Exec("insert into pl_co_ErrDetails (iErrorCode, cDeptID) values (1005, '01')");
         Exec("insert into pl_co_ErrDetails (iErrorCode, cInvCCode, cCodeField) values (1015, '01', 'cInvCode')");
         Exec("insert into pl_co_ErrDetails (iErrorCode, iVouchType, iRealCOID) values (1011, 0, 1)");
         Exec("insert into pl_co_ErrDetails (iErrorCode, cInvCode) values (2, 'F001')");
         auto& f = Show<ca::frmReport>();
         Look(f);
         std::vector<std::string> keys;
         for (int i = 1; i <= f.treErrPos.GetNodes().Count(); ++i) keys.push_back(f.treErrPos.GetNodes().Item(i).Key());
         ASSERT_EQ(keys.size(), 10u);
         for (const auto& key : keys) {
           f.treErrPos.ClickNode(key);
           Look(f);
         }
       },
       0, 11},
      {"accounting system: the standard one refused",
       [&] {
         auto& f = Show<ca::frmHSMethodSetup>();
         Look(f);
         f.radMethodSetup[1].Click();
         f.cmdOK.Click();
         f.radMethodSetup[0].Click();
         texts->answers = {7};
         f.cmdOK.Click();
       },
       2, 1},
      {"roll-up: the check, and no description",
       [&] {
         auto& f = Show<ca::frmUnitStCost>();
         Look(f);
         f.ChkCmd.Click();
         f.EditVersionDesc.SetText("");
         f.CmpCmd.SetEnabled(true);
         f.CmpCmd.Click();
         f.EditVersionDesc.SetText("x");
         f.EditVersion.SetText("1");
         f.CmpCmd.Click();
       },
       3, 1},
      {"versions: no version chosen, then the base version's row and another one",
       [&] {
         auto& f = Show<ca::frmVersionManage>();
         Look(f);
         f.VerChangeCmd.Click();
         LookAtBoxes("versions: no version chosen");
         // The base version is known by its row's text in the login's language: its row is never
         // marked, and a change to the other one finds it.
         auto& grid = f.SuperGridVouch;
         ASSERT_EQ(grid.Rows(), 3);
         ASSERT_EQ(grid.TextMatrix(1, 2), "202601001");
         grid.SetRow(1);
         f.SuperGridVouch_DblClick();
         EXPECT_EQ(grid.TextMatrix(1, 0), "");
         grid.SetRow(2);
         f.SuperGridVouch_DblClick();
         EXPECT_EQ(grid.TextMatrix(2, 0), "Y");
         // Past the lookup of the base version, the demo's posted inventory documents refuse.
         LookAtBoxes("versions: the rows marked");
         f.VerChangeCmd.Click();
         ASSERT_EQ(texts->boxes.size(), 1u);
         EXPECT_EQ(texts->boxes[0].prompt, ca::GetText("Norv.ca.tekvar.frmVersionManage.iaposted"));
         LookAtBoxes("versions: the change refused");
       },
       2, 1},
      {"structured query: the filter without a parent, then the query",
       [&] {
         auto& f = Show<ca::FrmRptFilter>();
         Look(f);
         f.cmdOk.Click();
         f.TextcInvCode.SetText("F001");
         bool cancel = false;
         f.TextcInvCode_Validate(cancel);
         f.cmdOk.Click();
         Look(f);
         for (ui::Form* open : ui::LoadedForms()) Look(*open);
       },
       1, 3},
      {"check results", [&] { Look(Show<ca::frmCheckresult>()); }, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scan = std::make_unique<language_scan::Scanner>(GetParam());
    scan->TakeStoredTexts(dir_);
    com::ErrInfo e = com::Try(c.use);
    LookAtBoxes(c.name);
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    forms.clear();
    ui::Interactions().Reset();
    EXPECT_FALSE(e) << e.Description;
    language_scan::ExpectScanned(*scan, dir_, c.boxes, c.windows);
  }
}

INSTANTIATE_TEST_SUITE_P(OtherLanguages, Languages, ::testing::Values("zh-TW", "en-US"),
                         language_scan::LanguageName);

}  // namespace
