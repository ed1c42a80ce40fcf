// The account settings window in an English and a Traditional Chinese session: its tabs, grids,
// toolbar, status bar and refusals speak the login's language, and the type of a class row is
// read back by its meaning in that language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/frmkmset.h"
#include "core/globals.h"
#include "support/language_scan.h"

namespace {

using language_scan::InLanguage;

class AccountsInLanguage : public InLanguage {
 protected:
  ca::frmKMSet& Open() {
    module_.MenuOnCommand("CA010901", "", "");
    for (ui::Form* f : ui::LoadedForms())
      if (auto* k = dynamic_cast<ca::frmKMSet*>(f)) return *k;
    throw std::runtime_error("frmKMSet did not open");
  }
  // The toolbar is drawn by the portal: its captions and tips as a user reads them.
  void LookAtToolbar(ca::frmKMSet& f) {
    std::string text;
    for (int i = 1; i <= f.Toolbar1.ButtonCount(); ++i) {
      const auto& b = f.Toolbar1.Buttons(i);
      text += b.Key() + ": " + b.Caption() + " / " + b.ToolTipText() + "\n";
    }
    scan_->Text("toolbar", text);
  }
};

TEST_P(AccountsInLanguage, TabsToolbarAndRefusalsAreInTheLoginsLanguage) {
  auto& f = Open();
  Look(f, "tab 0");
  LookAtToolbar(f);
  for (int tab : {1, 4}) {
    f.SSTab1.ClickTab(tab);
    Look(f, "tab " + std::to_string(tab));
  }
  LookAtBoxes("opening");
  // Tab 1: a row added and saved without its class, a class that does not exist typed, the
  // deletion question, the type list.
  f.SSTab1.ClickTab(1);
  f.CTBCtrl1.ClickButton("add");
  const int row = f.Grid1.Rows() - 1;
  Look(f, "added row");
  EXPECT_FALSE(f.ExecSave(f.Grid1));
  LookAtBoxes("empty class");
  f.Grid1.EditCell(row, 2, "9'9");
  LookAtBoxes("unknown class");
  ui::CellListItems types;
  f.Grid1.OnCellDropDown(row, 1, types);
  ASSERT_EQ(types.items.size(), 2u);
  for (const auto& type : types.items)
    scan_->Text("type list", type);
  f.Grid1.SetRow(1);
  f.PressKey(46, 0);
  LookAtBoxes("delete");
  EXPECT_GE(scan_->Boxes(), 3u);
  // The three tabs and the row added.
  EXPECT_EQ(scan_->Windows(), 4u);
  const std::string found = Found();
  EXPECT_TRUE(found.empty()) << "texts not in " << GetParam() << ":\n" << found;
}

// The type column is shown and saved by its meaning: the list's second entry stores an
// outsourced row, the first a production row, and both are shown again as the list has them.
TEST_P(AccountsInLanguage, TheTypeOfARowIsSavedByItsMeaning) {
  auto& f = Open();
  f.SSTab1.ClickTab(1);
  ui::CellListItems types;
  f.Grid1.OnCellDropDown(1, 1, types);
  ASSERT_EQ(types.items.size(), 2u);
  const struct {
    const char* code;
    size_t type;  // entry of the list
    const char* stored;
  } cases[] = {{"0101", 1, "1"}, {"0102", 0, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    f.CTBCtrl1.ClickButton("add");
    const int row = f.Grid1.Rows() - 1;
    f.Grid1.SetTextMatrix(row, 2, c.code);
    f.Grid1.SetTextMatrix(row, 1, types.items[c.type]);
    EXPECT_TRUE(f.ExecSave(f.Grid1));
    EXPECT_EQ(Rows(std::string("select cInvType from pl_CO_InvCCode where cType = '1' and cInvCCode = '") + c.code + "'"),
              std::vector<std::string>{c.stored});
    bool shown = false;
    for (int r = 1; r < f.Grid1.Rows(); ++r)
      if (f.Grid1.TextMatrix(r, 2) == c.code) shown = f.Grid1.TextMatrix(r, 1) == types.items[c.type];
    EXPECT_TRUE(shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AccountsInLanguage, ::testing::Values("en-US", "zh-TW"),
                         language_scan::LanguageName);

}  // namespace
