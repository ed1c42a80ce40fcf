// The opening windows in English and in Traditional Chinese: each window as the page draws it and
// the boxes of its main refusals show the module's texts in the login's language; only the
// company's stored data (names, codes, column captions) stays as it was entered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "opening/frminvinitdetail.h"
#include "opening/frminvinitdif.h"
#include "opening/frminvstdif.h"
#include "opening/frmmanuinitdif.h"
#include "opening/frmstcostinit.h"
#include "portal/gate.h"
#include "support/language_scan.h"

namespace {

class Languages;
using Case = language_scan::Case<Languages>;

class Languages : public language_scan::WindowsFixture,
                  public ::testing::WithParamInterface<std::tuple<const char*, Case>> {
 public:
  void SetUp() override {
    WindowsFixture::SetUp();
    StartIn(std::get<0>(GetParam()), host_test::Day(2026, 1, 31));
  }
  void TearDown() override {
    forms_.clear();  // the loaded ones stay the toolkit's until the unload
    WindowsFixture::TearDown();
  }
  // A dialog or form its opener makes and shows, kept for the test.
  template <class F>
  F& Show(std::shared_ptr<F> form) {
    forms_.push_back(form);
    form->Show();
    return *form;
  }
  std::string KitsId() { return Value("select ID from pl_CO_CalResult where iPeriod = 0 and iRealCOID = 8"); }

 private:
  std::vector<std::shared_ptr<ui::Form>> forms_;
};

// The opening balances: the post refused without a base version, a typed text that is no number,
// the two detail dialogs, the question on leaving with a quantity typed.
void OpeningBalances(Languages& t) {
  auto& form = t.OpenMenu<ca::FrmStCostInit>("CA0155");
  t.Exec("update pl_CO_CoVersion set DefaultVer = '0'");
  form.CTBCtrl1.SendKey(0, "Post");
  t.Exec("update pl_CO_CoVersion set DefaultVer = case when CoVersion = '202601001' then '1' else '0' end");
  form.CTBCtrl1.SendKey(0, "Modi");
  auto& grid = form.SuperGridVouch;
  // Refused as typed; and at the save, where the text reached the cell otherwise.
  ASSERT_EQ(grid.EditCell(1, form.FieldCol("OnLineQuan"), "abc"), ui::kEditPending);
  grid.CancelEdit();
  grid.SetTextMatrix(1, form.FieldCol("OnLineQuan"), "abc");
  form.CTBCtrl1.SendKey(0, "Save");
  grid.DoubleClickCell(1, form.FieldCol("fInvStdCostE"));
  grid.DoubleClickCell(1, form.FieldCol("fManuFixStdCostE"));
  t.Look(form);
  // Leaving asks only with something typed and unsaved.
  ASSERT_EQ(grid.EditCell(1, form.FieldCol("OnLineQuan"), "3"), ui::kEditEnded);
  form.CTBCtrl1.SendKey(0, "exit");
}

// The kits' material lines: the delete question, then while editing a row without a code, an
// unknown code, leaving unsaved.
void MaterialDialog(Languages& t) {
  auto dialog = std::make_shared<ca::FrmInvInitDetail>();
  dialog->SetMainID(t.KitsId());
  dialog->m_FatherStatus = "edit";
  auto& d = t.Show(dialog);
  d.SuperGridVouch.ClickCell(1, 5);
  d.CmdDel.Click();
  d.CmdAdd.Click();
  d.CmdSave.Click();
  std::string code = "NOSUCH";
  int result = 2;
  d.SuperGridVouch_CellDataCheck(code, result, d.SuperGridVouch.Rows() - 1, 1);
  t.Look(d);
  d.CmdOk.Click();
}

// The kits' fixed overhead while editing: a text that is no number, leaving unsaved.
void OverheadDialog(Languages& t) {
  auto dialog = std::make_shared<ca::FrmManuInitDif>();
  dialog->SetMainID(t.KitsId());
  dialog->SetCdeptID("06");
  dialog->SetiAttribute("1");
  dialog->m_FatherStatus = "edit";
  auto& d = t.Show(dialog);
  d.CmdModi.Click();
  d.SuperGridVouch.SetTextMatrix(1, 3, "4x");
  d.CmdSave.Click();
  t.Look(d);
  d.CmdOk.Click();
}

// The opening inventory variances: an unknown code, a row without a code, two rows of one item,
// then the post question.
void InventoryVariances(Languages& t) {
  ASSERT_TRUE(ca::ApplyFunction("CA01541"));
  auto form = std::make_shared<ca::FrmInvInitDif>();
  ca::G().gFrmInvInitDif = form;
  auto& f = t.Show(form);
  auto& grid = f.SuperGridVouch;
  f.CTBCtrl1.SendKey(0, "Modi");
  f.CTBCtrl1.SendKey(0, "AddLine");
  std::string code = "NOSUCH";
  int result = 2;
  f.SuperGridVouch_CellDataCheck(code, result, grid.Rows() - 1, 1);
  f.CTBCtrl1.SendKey(0, "Save");
  grid.SetTextMatrix(grid.Rows() - 1, 1, "P001");
  f.CTBCtrl1.SendKey(0, "AddLine");
  grid.SetTextMatrix(grid.Rows() - 1, 1, "P001");
  f.CTBCtrl1.SendKey(0, "Save");
  grid.SetRow(grid.Rows() - 1);
  f.CTBCtrl1.SendKey(0, "DelLine");
  f.CTBCtrl1.SendKey(0, "Save");
  f.CTBCtrl1.SendKey(0, "Post");
  t.Look(f);
}

// The update variance query with a variance of each kind.
void UpdateVariances(Languages& t) {
  for (int type = 1; type <= 5; ++type)
    t.Exec("insert into pl_CO_CoVerStDif (OldVersion, NewVersion, dDate, cChgMan, cType, cInvCode, fInvQuan, "
           "fOldPrice, fNewPrice, fStDif) values ('202601001', '202602001', '2026-02-01', 'demo', " +
           std::to_string(type) + ", 'M001', 10, 6.5, 7, 5)");
  auto& f = t.OpenMenu<ca::FrmInvStDif>("CA0620");
  EXPECT_EQ(f.SuperGridVouch.Rows(), 6);
}

const Case kCases[] = {
    {"OpeningBalances", OpeningBalances, 5, 4},
    {"MaterialDialog", MaterialDialog, 4, 1},
    {"OverheadDialog", OverheadDialog, 2, 1},
    {"InventoryVariances", InventoryVariances, 4, 1},
    {"UpdateVariances", UpdateVariances, 0, 1},
};

TEST_P(Languages, TheModulesTextsAreInTheLoginsLanguage) {
  language_scan::CheckCase(*this, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Windows, Languages,
                         ::testing::Combine(::testing::Values("en-US", "zh-TW"), ::testing::ValuesIn(kCases)),
                         language_scan::CaseName<Languages::ParamType>);

}  // namespace
