// The options dialog in an English and a Traditional Chinese session: every page, the refusals of
// its edit mode and the confirmation summary speak the login's language, and the summary lists
// its items as that language lists them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/texts.h"
#include "options/frmproperty.h"
#include "support/language_scan.h"

namespace {

using language_scan::InLanguage;

class OptionsInLanguage : public InLanguage {
 protected:
  // The dialog as its menu code shows it, driven by `drive` while it is open.
  void Open(const std::function<void(ca::frmProperty&)>& drive) {
    bool shown = false;
    ui::Interactions().QueueModal("frmProperty", [&](ui::Form& form) {
      shown = true;
      drive(dynamic_cast<ca::frmProperty&>(form));
    });
    module_.MenuOnCommand("CA010101", "", "");
    EXPECT_TRUE(shown) << "the options dialog did not open";
  }
};

TEST_P(OptionsInLanguage, EveryPageRefusalAndTheSummaryAreInTheLoginsLanguage) {
  Exec("update accinformation set cValue = '0' where cSysID = 'CA' and cName = 'bAccInfoAvailable'");
  std::string summary;
  Open([&](ca::frmProperty& f) {
    for (int tab = 0; tab < 7; ++tab) {
      f.sstbProp.SetTab(tab);
      Look(f, "page " + std::to_string(tab));
    }
    LookAtBoxes("opening");
    f.Command1_Click();
    for (int tab = 0; tab < 7; ++tab) {
      f.sstbProp.SetTab(tab);
      Look(f, "edit page " + std::to_string(tab));
    }
    // A method per cost centre is refused without production orders, decimals that are no whole number are refused, and so is a cost centre
    // left without its method.
    const size_t before = scan_->Boxes();
    const bool ordersInUse = f.m_bMOInUse;
    f.m_bMOInUse = false;
    f.optMode_Click(1);
    f.m_bMOInUse = ordersInUse;
    LookAtBoxes("per cost centre");
    f.edDigits[0].SetText("2.5");
    EXPECT_FALSE(f.cmdApply_Click());
    LookAtBoxes("decimals");
    f.edDigits[0].SetText("2");
    f.cmdOk_Click();
    EXPECT_TRUE(f.txtIssue.Visible());
    summary = f.txtIssue.Text();
    Look(f, "summary");
    f.cmdNo_Click();
    f.m_iCalMode = 1;
    f.sgdMethod.Setcols(4);
    f.sgdMethod.SetFixedRows(1);
    f.sgdMethod.SetRows(2);
    f.sgdMethod.SetTextMatrix(1, 1, "Dept 05");
    f.sgdMethod.SetTextMatrix(1, 2, "");
    f.sgdMethod.SetTextMatrix(1, 3, "");
    EXPECT_FALSE(f.cmdApply_Click());
    LookAtBoxes("no method");
    EXPECT_EQ(scan_->Boxes() - before, 3u) << "each refusal shows one box";
    f.cmdCancel_Click();
  });
  EXPECT_NE(summary.find("Type "), std::string::npos) << "the summary lists the company's types:\n" << summary;
  // The seven pages, in view and in edit mode, and the summary.
  EXPECT_EQ(scan_->Windows(), 15u);
  const std::string found = Found();
  EXPECT_TRUE(found.empty()) << "texts not in " << GetParam() << ":\n" << found;
}

// The summary's lists: the items of a list, and the ticked wage allocation items, whose single
// item keeps its separator in Chinese.
TEST_P(OptionsInLanguage, TheSummaryListsItsItemsAsTheLanguageDoes) {
  const bool english = std::string(GetParam()) == "en-US";
  const struct {
    std::vector<std::string> items;
    std::string material;  // as listed after the material types' caption
    std::string wages;     // the same items ticked as wage allocation items
  } cases[] = {
      {{"A"}, "A", english ? "A" : "A、"},
      {{"A", "B"}, english ? "A and B" : "A、B", english ? "A and B" : "A、B"},
      {{"A", "B", "C"}, english ? "A, B and C" : "A、B、C", english ? "A, B and C" : "A、B、C"},
  };
  Open([&](ca::frmProperty& f) {
    f.m_iMaterialSrc = 1;
    f.m_iPersonSrc = 1;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.material);
      f.lstAsMtl.Clear();
      f.lstScotType.Clear();
      for (size_t i = 0; i < c.items.size(); ++i) {
        f.lstAsMtl.AddItem(c.items[i]);
        f.lstScotType.AddItem(c.items[i]);
        f.InCode([&] { f.lstScotType.SetSelected(static_cast<int>(i), true); });
      }
      const std::string s = f.BuildSummary();
      const std::string br = "\r\n";
      EXPECT_NE(s.find(ca::GetText("Norv.ca.tekvar.frmproperty.03146") + c.material + br), std::string::npos) << s;
      EXPECT_NE(s.find(ca::GetText("Norv.ca.tekvar.frmproperty.03153") + c.wages + br), std::string::npos) << s;
    }
    f.cmdCancel_Click();
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, OptionsInLanguage, ::testing::Values("en-US", "zh-TW"),
                         language_scan::LanguageName);

}  // namespace
