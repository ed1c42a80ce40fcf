// The windows of the versions and the calculation in the two languages other than Simplified
// Chinese: what they render and the boxes of their main refusals carry no Chinese in English and
// no Simplified-only character in Traditional Chinese, the company's stored data excepted.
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
#include "support/foreign_text.h"

namespace {

using stdcost_test::StdCostDb;

// The code points of a UTF-8 text, each with its bytes.
std::vector<std::pair<char32_t, std::string>> Characters(const std::string& text) {
  std::vector<std::pair<char32_t, std::string>> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? lead : lead & (0xFF >> (n + 1));
    for (size_t k = 1; k < n && i + k < text.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.emplace_back(c, text.substr(i, n));
    i += n;
  }
  return out;
}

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

  // Texts of the company's own data, shown as stored in every language.
  std::vector<std::string> StoredTexts() {
    std::vector<std::string> out{login->userName, "莫尔凡精密机械有限公司"};
    for (const char* sql : {"select cInvName from inventory", "select cInvStd from inventory",
                            "select cDepName from department", "select COVersionDesc from pl_CO_CoVersion",
                            "select CoVersionDesc from pl_CO_Bom_Parent", "select cInvCName from InventoryClass",
                            "select cAmoName from v_co_ca_costcD", "select cRdName from Rd_Style",
                            "select cItemName from userdef", "select cUser_Name from kitosystem..ua_user",
                            "select VT_Name from vouchertemplates"})
      for (const auto& row : Rows(sql))
        if (!row.empty()) out.push_back(row);
    // The longest first, so that a name inside a longer one does not leave the rest behind.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return out;
  }

  // What the user saw in `where` that the login's language does not write.
  void Scan(const std::string& where, std::string text) {
    static const std::vector<std::string> stored = StoredTexts();
    for (const auto& s : stored)
      for (size_t at; (at = text.find(s)) != std::string::npos;) text.replace(at, s.size(), " ");
    std::string wrong;
    for (const auto& [c, bytes] : Characters(text)) {
      const bool bad = foreign_text::Foreign(c, GetParam());
      if (bad && wrong.find(bytes) == std::string::npos) wrong += bytes;
    }
    if (!wrong.empty()) findings.push_back(where + ": [" + wrong + "] in\n" + text);
  }
  void Look(ui::Form& f) { Scan(f.Name(), ui::render(f)); }

  void LookAtBoxes(const std::string& where) {
    for (const auto& b : texts->boxes) Scan(where + " box", b.title + "\n" + b.prompt);
    texts->boxes.clear();
    for (const auto& b : ui::Interactions().MessageBoxes()) Scan(where + " box", b.target + "\n" + b.prompt);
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
  std::vector<std::string> findings;
};

TEST_P(Languages, TheWindowsAndTheirRefusalsSpeakTheLogin) {
  struct Case {
    const char* name;
    std::function<void()> use;  // opens the window and does what its main refusals answer
  };
  const Case cases[] = {
      {"calculation: the check, the calculation and its status",
       [&] {
         auto& f = Show<ca::frmStCost>();
         f.ChkCmd.Click();
         if (f.CmpCmd.Enabled()) f.CmpCmd.Click();
         Look(f);
       }},
      {"calculation: the check refused",
       [&] {
         Exec("insert into pl_CO_CA_SPDf (iPeriod, bbuild, copernum) values (1, 1, 'CA1')");
         auto& f = Show<ca::frmStCost>();
         f.ChkCmd.Click();
         Look(f);
         Exec("delete from pl_CO_CA_SPDf where copernum = 'CA1'");
       }},
      {"check report: every finding's code",
       [&] {
         // Findings of both check kinds and of the layouts of items, cost centres and accounts.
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
       }},
      {"accounting system: the standard one refused",
       [&] {
         auto& f = Show<ca::frmHSMethodSetup>();
         Look(f);
         f.radMethodSetup[1].Click();
         f.cmdOK.Click();
         f.radMethodSetup[0].Click();
         texts->answers = {7};
         f.cmdOK.Click();
       }},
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
       }},
      {"versions: no version chosen, then the base version's row and another one",
       [&] {
         auto& f = Show<ca::frmVersionManage>();
         Look(f);
         f.VerChangeCmd.Click();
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
         texts->boxes.clear();
         f.VerChangeCmd.Click();
         ASSERT_EQ(texts->boxes.size(), 1u);
         EXPECT_EQ(texts->boxes[0].prompt, ca::GetText("Norv.ca.tekvar.frmVersionManage.iaposted"));
         LookAtBoxes("versions: the change refused");
       }},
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
       }},
      {"check results", [&] { Look(Show<ca::frmCheckresult>()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    findings.clear();
    com::ErrInfo e = com::Try(c.use);
    LookAtBoxes(c.name);
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    forms.clear();
    ui::Interactions().Reset();
    EXPECT_FALSE(e) << e.Description;
    std::string all;
    for (const auto& f : findings) all += f + "\n";
    EXPECT_TRUE(findings.empty()) << all;
  }
}

INSTANTIATE_TEST_SUITE_P(OtherLanguages, Languages, ::testing::Values("zh-TW", "en-US"), [](const auto& info) {
  std::string n = info.param;
  n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
  return n;
});

}  // namespace
