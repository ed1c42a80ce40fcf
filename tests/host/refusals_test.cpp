// What a user meets when a database step fails or the ledger lacks a month, in each of the three
// languages: one box (or one line on the page) that says in the login's language what failed, what
// was kept and what to do, titled as the window's other boxes; and nothing of the work half-written.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "costinput/frmamoresrate.h"
#include "monthend/frmchout.h"
#include "monthend/frmoff.h"
#include "opening/frmstcostinit.h"
#include "platform/com/messages.h"
#include "platform/com/vb.h"
#include "platform/db/diagnostics.h"
#include "portal/templates.h"
#include "stdcost/calculation/frmstcost.h"
#include "support/language_scan.h"
#include "vouchers/query/frmvodel.h"

namespace {

class Refusals;

// A step of the table: what the user does (checking the box and the books), the boxes and windows
// it brings up, the login's day.
using Case = language_scan::Case<Refusals>;

class Refusals : public language_scan::WindowsFixture,
                 public ::testing::WithParamInterface<std::tuple<const char*, Case>> {
 public:
  void SetUp() override {
    WindowsFixture::SetUp();
    const Case& c = std::get<1>(GetParam());
    StartIn(std::get<0>(GetParam()), host_test::Day(2026, c.month, c.day));
  }
  void TearDown() override {
    forms_.clear();
    WindowsFixture::TearDown();
  }

  // The one box shown since the log was last reset (a failure when there is not exactly one).
  ui::InteractionRecord TheBox() {
    const auto boxes = ui::Interactions().MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? ui::InteractionRecord{} : boxes.back();
  }
  // The one box shown since the log was last reset says `prompt`, titled `title`, with `flags`.
  void ExpectBox(const std::string& prompt, const std::string& title, long flags) {
    const auto box = TheBox();
    EXPECT_EQ(box.prompt, prompt);
    EXPECT_EQ(box.target, title);
    EXPECT_EQ(box.flags, flags);
  }
  // A full disk as the data layer says it, in the login's language.
  static std::string DiskFull() { return com::Message("Norv.db.full", ""); }
  // The rows of some queries, for "nothing changed".
  std::vector<std::string> Books(const std::vector<std::string>& queries) {
    std::vector<std::string> out;
    for (const auto& sql : queries)
      for (auto& r : Rows(sql)) out.push_back(r);
    return out;
  }
  // A form made and shown as its opener makes it, kept for the test.
  template <class F>
  F& Show(const char* name) {
    auto form = ca::Registry().NewForm(name, "CA");
    forms_.push_back(form);
    form->Show();
    return dynamic_cast<F&>(*form);
  }

 private:
  std::vector<std::shared_ptr<ui::Form>> forms_;
};

// CA0617: an unposted voucher whose second ledger row cannot be voided on a full disk.
void VoucherDeletion(Refusals& t) {
  for (int i = 1; i <= 3; ++i)
    t.Exec("insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, cbill, ccode, md, mc, "
           "coutsysname, ioutperiod, iyear, ioutyear, doutdate, doutbilldate, coutsign, coutno_id, coutid) values (3, "
           "N'转', 2, 9, " + std::to_string(i) + ", '2026-03-15', N'demo', '140402', 100, 0, 'CA', 3, 2026, 2026, "
           "'2026-03-15', '2026-03-15', N'标准成本结转', N'V9', 'B" + std::to_string(i) + "')");
  t.Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, "
         "bbuild, bdel, copernum, cuser) values ('79', N'结转本期发生人工费用', 3, 100, N'人工', '140402', '500102', "
         "N'转', 1, 0, N'V9', 'demo')");
  const std::vector<std::string> books = {
      "select i_id, isnull(iflag, -1) from GL_accvouch where coutno_id = 'V9' order by i_id",
      "select ID, iPeriod, bbuild, isnull(copernum, '-'), isnull(cuser, '-') from pl_CO_CA_SPDf where cnum = '79'",
      "select count(*) from GL_mvcontrol", "select count(*) from CA_control"};
  const auto before = t.Books(books);
  auto& f = t.OpenMenu<ca::frmvodel>("CA0617");
  int row = 0;
  for (int r = 1; r < f.SGD1.Rows(); ++r)
    if (f.SGD1.TextMatrix(r, ca::vodel::kNumber) == "V9") row = r;
  ASSERT_GT(row, 0) << "the voucher is not listed";
  f.SGD1.ClickCell(row, ca::vodel::kNumber);
  t.Scan().InteractionBoxes("before the deletion");
  db::AddFault(db::Fault::DiskFull("UPDATE GL_accvouch SET iflag = 1", 2));
  f.Toolbar3_ButtonClick(f.Toolbar3.Buttons(ca::vodel::kDelete));
  t.ExpectBox(ca::GetText("Norv.ca.tekvar.handle.dbrefused", Refusals::DiskFull()),
              ca::GetText("Norv.ca.tekvar.frmvofin.01914"), ca::vbExclamation);
  EXPECT_EQ(t.Books(books), before);
}

// CA0155: the opening balances saved on a full disk, the second row's lines failing.
void OpeningSave(Refusals& t) {
  const std::vector<std::string> books = {"select * from pl_CO_CalResult order by ID",
                                          "select * from pl_CO_CalResultCost order by AutoId"};
  auto& f = t.OpenMenu<ca::FrmStCostInit>("CA0155");
  f.CTBCtrl1.SendKey(0, "refresh1");
  const auto before = t.Books(books);
  f.CTBCtrl1.SendKey(0, "Modi");
  for (int row : {1, 2})
    ASSERT_EQ(f.SuperGridVouch.EditCell(row, f.FieldCol("OnLineQuan"), std::to_string(4 + row)), ui::kEditEnded);
  t.Scan().InteractionBoxes("before the save");
  db::AddFault(db::Fault::DiskFull("insert into \"?pl_CO_CalResultCost", 3));
  f.CTBCtrl1.SendKey(0, "Save");
  t.ExpectBox(ca::GetText("Norv.ca.tekvar.handle.saverefused", Refusals::DiskFull()), ca::ModuleTitle(11),
              ca::vbInformation);
  EXPECT_EQ(t.Books(books), before);
  // What was typed is still there, to be saved again.
  EXPECT_EQ(f.State(), "edit");
  EXPECT_EQ(f.SuperGridVouch.TextMatrix(2, f.FieldCol("OnLineQuan")), "6");
  t.Look(f);
}

// CA0116: an expense item's resource rates saved on a full disk, the second rate failing.
void ResourceRatesSave(Refusals& t) {
  const std::vector<std::string> books = {
      "select cAmoID, ResId, fResCostRate from pl_CO_AmoResRate order by cAmoID, ResId"};
  const auto before = t.Books(books);
  auto& f = t.OpenMenu<ca::frmAmoResRate>("CA0116");
  f.cboFeeItems.SelectText("[03]机物料消耗");
  f.CTBCtrl1.ClickButton("modify");
  ASSERT_EQ(f.sgdResList.EditCell(1, 4, "9"), ui::kEditEnded);
  t.Scan().InteractionBoxes("before the save");
  db::AddFault(db::Fault::DiskFull("INSERT INTO .*pl_CO_AmoResRate", 2));
  f.CTBCtrl1.ClickButton("save");
  t.ExpectBox(ca::GetText("Norv.ca.tekvar.handle.saverefused", Refusals::DiskFull()), ca::ModuleTitle(11),
              ca::vbInformation);
  EXPECT_EQ(t.Books(books), before);
  EXPECT_TRUE(f.Editing());
  t.Look(f);
}

// CA0411: the calculation of January on a full disk, while it writes the voucher lines.
void CalculationDiskFull(Refusals& t) {
  t.Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  // January as the calculation's period, as its opener sets it.
  auto& g = ca::G();
  g.gCalPeriod = 1;
  g.gCalBeginDate = com::DateSerial(2026, 1, 1);
  g.gCalEndDate = com::DateSerial(2026, 1, 31);
  const std::vector<std::string> books = {"select * from pl_co_caloption order by iPeriod",
                                          "select * from pl_CO_CalResult order by ID",
                                          "select * from pl_CO_CA_SPDf order by ID"};
  const auto before = t.Books(books);
  auto& f = t.Show<ca::frmStCost>("frmStCost");
  f.ChkCmd.Click();
  ASSERT_TRUE(f.CmpCmd.Enabled());
  t.Scan().InteractionBoxes("the check");
  db::AddFault(db::Fault::DiskFull("^INSERT INTO \"?pl_CO_CA_SPDf"));
  f.CmpCmd.Click();
  EXPECT_EQ(db::PendingFaults(), 0);
  t.ExpectBox(ca::GetText("Norv.ca.tekvar.frmStCost.dbrefused", Refusals::DiskFull()), ca::ModuleTitle(11),
              ca::vbInformation);
  EXPECT_EQ(t.Books(books), before);
  t.Look(f);
}

// CA0615 on a company whose ledger lost January's month-end row: the check says so on its page,
// once; nothing is closed.
void CloseWithoutLedgerMonth(Refusals& t) {
  t.Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  t.Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
  t.Exec("delete from gl_mend where iperiod = 1");
  const std::vector<std::string> books = {"select * from CA_cbsys", "select * from gl_mend order by iperiod",
                                          "select * from ca_pronb order by cPPid"};
  const auto before = t.Books(books);
  auto& f = t.Show<ca::frmchout>("frmchout");
  f.Command3.Click();
  EXPECT_EQ(f.Label8.Caption(), ca::GetText("Norv.ca.tekvar.frmchout.04287") + "\r\n" +
                                    ca::GetText("Norv.ca.tekvar.frmchout.nomonthrow", 1));
  // The check cannot be run again from here: the page has only Back.
  EXPECT_FALSE(f.Command3.Visible());
  EXPECT_TRUE(f.Command4.Visible());
  EXPECT_EQ(t.Books(books), before);
  t.Look(f);
}

// CA0616 on a company whose ledger lost the closed March's row: the restore says so on its page,
// once; nothing is restored.
void RestoreWithoutLedgerMonth(Refusals& t) {
  t.Exec("update CA_cbsys set iEndMonth = 3, icalculate = 3");
  t.Exec("update gl_mend set bflag_ca = case when iperiod <= 3 then 1 else 0 end");
  t.Exec("delete from gl_mend where iperiod = 3");
  const std::vector<std::string> books = {"select * from CA_cbsys", "select * from gl_mend order by iperiod",
                                          "select * from ca_pronb order by cPPid",
                                          "select cID, cValue from accinformation where cSysID = 'CA' order by cID"};
  const auto before = t.Books(books);
  auto& f = t.Show<ca::frmoff>("frmoff");
  f.Command3.Click();
  f.Command3.Click();
  EXPECT_EQ(f.Label4.Caption(), ca::GetText("Norv.ca.tekvar.frmoff.nomonthrow", 3));
  EXPECT_FALSE(f.Command3.Visible());
  EXPECT_EQ(t.Books(books), before);
  t.Look(f);
}

// The close wizard's reconciliation page: its step markers' tips and the account button's
// caption in the login's words (no English in a Chinese session).
void CloseWizardWords(Refusals& t) {
  t.Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  t.Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
  auto& f = t.Show<ca::frmchout>("frmchout");
  f.Command3.Click();
  f.Command1.Click();
  f.Command3.Click();
  f.Command1.Click();
  ASSERT_TRUE(f.Command5.Visible());
  const bool chinese = std::string(std::get<0>(t.GetParam())) != "en-US";
  const auto letters = [](const std::string& s) {
    return std::count_if(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
  };
  EXPECT_EQ(f.Command5.Caption(), ca::GetText("Norv.CA.tekvar.frmchout.Frame4.Command5.Caption"));
  EXPECT_FALSE(f.Command5.Caption().empty());
  if (chinese) {
    EXPECT_EQ(letters(f.Command5.Caption()), 0) << f.Command5.Caption();
  }
  const struct {
    ui::PictureBox* picture;
    int resource;
    const char* look;
    int stage;
  } markers[] = {{&f.Picture1, ca::kStage1Done, "stagedone", 1},
                 {&f.Picture2, ca::kStage2Done, "stagedone", 2},
                 {&f.Picture3, ca::kStage3Current, "stagecurrent", 3},
                 {&f.Picture4, ca::kStage4Pending, "stagepending", 4}};
  for (const auto& m : markers) {
    SCOPED_TRACE(m.picture->Name());
    const std::string tip = ca::GetText(std::string("Norv.ca.tekvar.frmchout.") + m.look, m.stage);
    EXPECT_EQ(m.picture->Picture(), std::to_string(m.resource) + " (" + tip + ")");
    if (chinese) {
      EXPECT_EQ(letters(tip), 0) << tip;
    }
  }
  t.Look(f);
}

// A count of one in words of one: the voucher query re-opening the one line of a reversed voucher
// says "this voucher line" in English, not "1 voucher lines".
void OneReopenedLine(Refusals& t) {
  t.Exec("delete from pl_CO_CA_SPDf where copernum = 'CA2026010001' and iamo = 800");
  auto& f = t.OpenMenu<ca::frmvodel>("CA0617");
  const auto box = t.TheBox();
  EXPECT_EQ(box.prompt.rfind(ca::GetText("Norv.ca.tekvar.reopen.HeaderOne", 1), 0), 0u) << box.prompt;
  const std::string where = ca::GetText("Norv.ca.tekvar.reopen.WhereOne", 1);
  ASSERT_GE(box.prompt.size(), where.size());
  EXPECT_EQ(box.prompt.substr(box.prompt.size() - where.size()), where);
  EXPECT_EQ(box.prompt.find("1 voucher lines"), std::string::npos) << box.prompt;
  EXPECT_EQ(t.Rows("select iPeriod, bbuild from pl_CO_CA_SPDf where copernum is null and iamo = 1200"),
            std::vector<std::string>{"3|False"});
  f.Unload();
}

const Case kCases[] = {
    // The query's word on the demo's two re-opened labour lines as it opens, then the refusal.
    {"VoucherDeletion", VoucherDeletion, 2, 1},
    {"OpeningSave", OpeningSave, 1, 2, 1, 31},
    {"ResourceRatesSave", ResourceRatesSave, 1, 2},
    // The check's word, then the refusal.
    {"CalculationDiskFull", CalculationDiskFull, 2, 1, 1, 31},
    {"CloseWithoutLedgerMonth", CloseWithoutLedgerMonth, 0, 1},
    {"RestoreWithoutLedgerMonth", RestoreWithoutLedgerMonth, 0, 1},
    {"CloseWizardWords", CloseWizardWords, 0, 1},
    {"OneReopenedLine", OneReopenedLine, 1, 1},
};

TEST_P(Refusals, SayWhatFailedWhatWasKeptAndWhatToDoInTheLoginsLanguage) {
  language_scan::CheckCase(*this, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, Refusals,
                         ::testing::Combine(::testing::Values("zh-CN", "zh-TW", "en-US"), ::testing::ValuesIn(kCases)),
                         language_scan::CaseName<Refusals::ParamType>);

}  // namespace
