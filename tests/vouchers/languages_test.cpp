// The voucher windows in a login of another language: the line form on every tab, its dialogs,
// the generation with its set-up and the voucher query show the module's texts in the login's
// language, the company's own data excepted; and a kind chosen by its shown name still reaches
// the lines of its stored kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "formservice/caconfig.h"
#include "host/startup.h"
#include "kinds.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/suite/text.h"
#include "platform/ui/html.h"
#include "platform/ui/interactions.h"
#include "support/demo.h"
#include "support/language_scan.h"
#include "vouchers/generation/frmsc.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmkmfin.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/query/frmvodel.h"

namespace vouchers_test {
namespace {

class InTheLoginsLanguage : public language_scan::WindowsFixture, public ::testing::WithParamInterface<const char*> {
 public:
  void SetUp() override {
    WindowsFixture::SetUp();
    StartIn(GetParam(), host_test::Day(2026, 1, 20), [this] { Exec("delete from pl_CO_CA_SPDf where bbuild = 0"); });
    ui::Interactions().SetAsker(nullptr);
  }
  void TearDown() override {
    db::ClearFaults();
    WindowsFixture::TearDown();
  }

  long Line(const std::string& kind, int object, const std::string& credit, const std::string& summary = "in") {
    Exec("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cPPid, "
         "cUsePPID, cDeptID, bbuild, bdel) values (N'" + kind + "', 1, 12.5, N'" + summary + "', '140401', '" + credit +
         "', N'记', " + std::to_string(object) + ", " + (object > 1000 ? "1" : "0") + ", '05', 0, 0)");
    return std::stol(Value("select max(ID) from pl_CO_CA_SPDf"));
  }

  // What a user sees of a form, and of the boxes since the last look.
  void Look(const std::string& where, const ui::Form& form) { scan_->Window(where, form); }
  void LookAtBoxes(const std::string& where) { scan_->InteractionBoxes(where); }
};

TEST_P(InTheLoginsLanguage, TheVoucherWindowsShowNoTextOfAnotherLanguage) {
  Line(kReceipt, 1, "500102");
  Line(kReceipt, 1001, "500104");
  Line(kLabour, 1, "510103");
  Line(kSales, 1, "1405");
  const long incomplete = Line(kReceipt, 1, "");

  // The voucher line form, every tab, and its batch dialogs with the summary's refusal.
  auto lines = std::make_shared<ca::frmvofin>();
  lines->Load();
  ASSERT_TRUE(lines->gOpen);
  lines->Show();
  for (int tab : {0, 1, 3, 4, 5, 6, 7, 8}) {
    lines->SSTab1.SetTab(tab);
    Look("frmvofin tab " + std::to_string(tab), *lines);
  }
  lines->SSTab1.SetTab(1);
  ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [&](ca::frmBatchModify& d) {
    Look("frmBatchModify", d);
    d.BtnOK.Click();  // no summary: refused
    d.BtnCancel.Click();
  });
  lines->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
  LookAtBoxes("frmBatchModify");
  ui::Interactions().QueueModalAs<ca::frmBatchModifyType>("frmBatchModifyType", [&](ca::frmBatchModifyType& d) {
    Look("frmBatchModifyType", d);
    d.BtnCancel.Click();
  });
  lines->KITOToolbar1.ClickMenu("batchModify", "batchMoType");
  // The account dialog and its refusal of an account the ledger does not have.
  auto account = std::make_shared<ca::frmkmfin>();
  account->Load();
  ui::Interactions().QueueModalAs<ca::frmkmfin>("frmkmfin", [&](ca::frmkmfin& d) {
    Look("frmkmfin", d);
    d.Text1.SetText("99999");
    d.Command1.Click();
    d.Command2.Click();
  });
  account->Show(ui::kModal);
  LookAtBoxes("frmkmfin");
  lines->Unload();

  // The generation: the list, the refusal of an incomplete line, the set-up dialog.
  auto generation = std::make_shared<ca::frmvocre>();
  generation->Load();
  ASSERT_TRUE(generation->gOpen);
  generation->Show();
  Look("frmvocre", *generation);
  for (int r = 1; r < generation->SGD1.Rows(); ++r)
    if (generation->SGD1.TextMatrix(r, ca::vocre::kId) == std::to_string(incomplete))
      generation->SGD1.ClickCell(r, ca::vocre::kMark);
  const auto refusals = ui::Interactions().MessageBoxes();
  EXPECT_EQ(refusals.size(), 1u) << "the incomplete line was not refused";
  LookAtBoxes("frmvocre");
  ui::Interactions().QueueModalAs<ca::frmsc>("frmsc", [&](ca::frmsc& d) {
    Look("frmsc", d);
    d.Command2.Click();
  });
  generation->Toolbar1_ButtonClick(*generation->Toolbar1.FindButton("setup"));
  generation->Unload();

  // The voucher query, with a run's one voucher and a voucher of one kind among its vouchers: both
  // labels by their names.
  for (const char* label : {"结转标准及差异", "结转本期发生人工费用"})
    Exec(std::string("insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, cbill, cdigest, "
                     "ccode, md, mc, coutsysname, ioutperiod, iyear, ioutyear, doutdate, coutsign, coutno_id) values "
                     "(1, '转', 2, 5, 1, '2026-01-31', 'demo', 'x', '140402', 1, 0, 'CA', 1, 2026, 2026, "
                     "'2026-01-31', N'") + label + "', N'CA20260199')");
  auto query = std::make_shared<ca::frmvodel>();
  query->Load();
  query->Show();
  Look("frmvodel", *query);
  query->Unload();
  LookAtBoxes("voucher windows");

  // Eight tabs, the two batch dialogs, the account dialog, the generation, its set-up and the
  // query; the line form's word on the demo's two re-opened lines, and the batch summary's, the
  // account's and the incomplete line's refusals.
  language_scan::ExpectScanned(*scan_, dir_, 4, 14);
}

// The batch edit lists the kinds by their shown names, and the one chosen writes the summary to
// the lines of its stored kind.
TEST_P(InTheLoginsLanguage, TheBatchEditReachesTheStoredKindOfTheNameChosen) {
  const long receipt = Line(kReceipt, 1, "500102", "旧");
  const long labour = Line(kLabour, 1, "510103", "旧");
  auto lines = std::make_shared<ca::frmvofin>();
  lines->Load();
  ASSERT_TRUE(lines->gOpen);
  lines->Show();
  suite::Texts texts(MORVANE_RES_DIR, GetParam());
  const std::string shown = texts.Lookup("", 3, {com::Variant("enum_ca_ctype"), com::Variant(kLabour)});
  std::vector<std::string> listed;
  ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [&](ca::frmBatchModify& d) {
    for (int i = 0; i < d.Combo1.ListCount(); ++i) listed.push_back(d.Combo1.List(i));
    for (int i = 0; i < d.Combo1.ListCount(); ++i)
      if (d.Combo1.List(i) == shown) d.Combo1.SelectItem(i);
    d.Edit1.SetText("new");
    d.BtnOK.Click();
  });
  lines->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
  EXPECT_NE(shown, kLabour);
  EXPECT_TRUE(std::find(listed.begin(), listed.end(), shown) != listed.end()) << shown;
  EXPECT_EQ(Value("select ccomments from pl_CO_CA_SPDf where ID = " + std::to_string(labour)), "new");
  EXPECT_EQ(Value("select ccomments from pl_CO_CA_SPDf where ID = " + std::to_string(receipt)), "旧");
}

INSTANTIATE_TEST_SUITE_P(Languages, InTheLoginsLanguage, ::testing::Values("zh-TW", "en-US"),
                         language_scan::LanguageName);

// Every header of the voucher grids has as many columns in each language as in the first: the
// grid's columns are counted from the text.
TEST(VoucherGridHeaders, KeepTheirColumnsInEveryLanguage) {
  const char* const keys[] = {"Norv.ca.tekvar.frmvofin.orderHeader",  "Norv.ca.tekvar.frmvofin.periodHeader",
                              "Norv.ca.tekvar.frmvofin.omCostHeader", "Norv.ca.tekvar.frmvofin.salesHeader",
                              "Norv.ca.tekvar.frmvofin.wipHeader",    "Norv.ca.tekvar.frmvofin.inventoryHeader",
                              "Norv.ca.tekvar.frmvocre.header",       "Norv.ca.kitocafind.frmvofin.00071"};
  const suite::Texts chinese(MORVANE_RES_DIR, "zh-CN");
  for (const char* language : {"zh-TW", "en-US"}) {
    const suite::Texts texts(MORVANE_RES_DIR, language);
    for (const char* key : keys) {
      std::string a, b;
      ASSERT_TRUE(chinese.Find(key, a) && texts.Find(key, b)) << key << " " << language;
      EXPECT_EQ(std::count(a.begin(), a.end(), '|'), std::count(b.begin(), b.end(), '|')) << key << " " << language;
      EXPECT_EQ(std::count(a.begin(), a.end(), '^'), std::count(b.begin(), b.end(), '^')) << key << " " << language;
    }
  }
}

}  // namespace
}  // namespace vouchers_test
