// The choice of the cost accounting system on the demo company: the refusals of the standard
// system in their order, the texts of the three languages, the confirmation and what is written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/db/diagnostics.h"
#include "stdcost/calculation/frmhsmethodsetup.h"

namespace {

using stdcost_test::StdCostDb;

constexpr const char* kPosted = "存货核算系统已经有业务单据记帐,不能启用标准成本核算体系";
constexpr const char* kConfirmStandard = "注意:成本核算体系一旦选择确定将不能修改,确认本帐套使用[标准成本核算体系]?";

// The options the standard system needs, and inventory accounting without posted documents.
constexpr const char* kReadyForStandard =
    "delete from IA_Subsidiary; "
    "update accinformation set cValue = N'按存货核算' where cSysID = 'IA' and cName = 'cValueStyle'; "
    "update accinformation set cValue = N'单到补差' where cSysID = 'IA' and cName = 'cEstimate'";

class HSMethodTest : public StdCostDb {
 protected:
  void TearDown() override {
    db::ClearFaults();
    if (form && form->Loaded()) form->Unload();
    form.reset();
    StdCostDb::TearDown();
  }
  ca::frmHSMethodSetup& Open() {
    form = std::make_shared<ca::frmHSMethodSetup>();
    form->Show();
    return *form;
  }
  std::vector<std::string> Options() {
    return Rows("select cSysID, cName, cValue, cDefault from accinformation where (cSysID = 'CA' and cName = "
                "'bRLORST') or (cSysID = 'IA' and cName in ('cValueStyle', 'cEstimate')) order by cSysID, cName");
  }

  std::shared_ptr<ca::frmHSMethodSetup> form;
};

TEST_F(HSMethodTest, TheStandardSystemIsRefusedByTheFirstFailingCheck) {
  struct Case {
    const char* setup;
    const char* message;
  } cases[] = {
      {"update accinformation set cValue = NULL where cSysID = 'BO' and cID = '603'",
       "物料清单、生产订单、存货核算产品其中之一未启用,不允许启用标准成本核算体系"},
      {"update accinformation set cValue = 'x' where cSysID = 'IA' and cID = '603'",
       "物料清单、生产订单、存货核算产品其中之一未启用,不允许启用标准成本核算体系"},
      // Started, but one item valued otherwise (and documents posted, asked later).
      {"update inventory set cValueType = N'全月平均法' where cInvCode = 'M001'",
       "存货档案中存在计价方式不是计划价法的存货,不能启用标准成本核算体系"},
      {"", kPosted},
      // With the module started in the login year, opening balances count as posted.
      {"delete from IA_Subsidiary where iMonth <> 0", kPosted},
      // Started before the login year: opening balances do not count; the options come next.
      {"delete from IA_Subsidiary where iMonth <> 0; update accinformation set cValue = '2025-01-01' "
       "where cSysID = 'CA' and cName = 'dCAStartDate'",
       "标准成本核算体系启用的前提条件: 存货核算系统的选项设置为按存货核算;暂估处理方式设置为单到补差"},
      {"delete from IA_Subsidiary; update accinformation set cValue = N'按存货核算' where cSysID = 'IA' and "
       "cName = 'cValueStyle'",
       "标准成本核算体系启用的前提条件: 存货核算系统的选项设置为按存货核算;暂估处理方式设置为单到补差"},
  };
  const auto before = Options();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    ca::G().gSuiteDb->BeginTrans();
    if (*c.setup) Exec(c.setup);
    ca::G().gCAStartCache = com::Variant::FromDate(0);
    texts->boxes.clear();
    Open();
    form->radMethodSetup[1].Click();
    form->cmdOK.Click();
    ASSERT_EQ(texts->boxes.size(), 1u);
    EXPECT_EQ(texts->boxes[0].prompt, c.message);
    EXPECT_EQ(texts->boxes[0].title, "标准成本           ");
    EXPECT_TRUE(form->Loaded());
    form->Unload();
    ca::G().gSuiteDb->Rollback();
  }
  EXPECT_EQ(Options(), before);
  EXPECT_FALSE(ca::G().gRLOrST);
}

TEST_F(HSMethodTest, AFailedPostedDocumentsQueryRefusesToo) {
  Exec(kReadyForStandard);
  const auto before = Options();
  db::AddFault(db::Fault("iMonth.*IA_Subsidiary", 1, 50000, "ia unreadable"));
  Open();
  form->radMethodSetup[1].Click();
  form->cmdOK.Click();
  // The query's own box, then nothing: no confirmation, nothing written.
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_NE(texts->boxes[0].prompt.find("ia unreadable"), std::string::npos);
  EXPECT_EQ(Options(), before);
  EXPECT_TRUE(form->Loaded());
}

TEST_F(HSMethodTest, ConfirmedChoicesAreWritten) {
  const auto before = Options();
  // The actual system runs no check; No to the question writes nothing and keeps the dialog.
  ca::G().gRLOrST = true;
  Open();
  EXPECT_TRUE(form->radMethodSetup[1].Value());
  form->radMethodSetup[0].Click();
  texts->answers = {7};
  form->cmdOK.Click();
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "注意:成本核算体系一旦选择确定将不能修改,确认本帐套使用[实际成本核算体系]?");
  EXPECT_EQ(texts->boxes[0].flags, 36);
  EXPECT_EQ(Options(), before);
  EXPECT_TRUE(ca::G().gRLOrST);
  EXPECT_TRUE(form->Loaded());
  // Yes: the option '0', confirmed; inventory accounting's options stay.
  texts->answers = {6};
  form->cmdOK.Click();
  EXPECT_FALSE(form->Loaded());
  EXPECT_FALSE(ca::G().gRLOrST);
  EXPECT_EQ(Options(), (std::vector<std::string>{"CA|bRLOrST|0|1", "IA|cEstimate|月初回冲|月初回冲",
                                                 "IA|cValueStyle|按仓库核算|按仓库核算"}));

  // The standard system once inventory accounting is ready: its two options are set as well, and
  // a second opening shows the stored choice.
  Exec("delete from IA_Subsidiary");
  Exec("update accinformation set cValue = N'单到补差' where cSysID = 'IA' and cName = 'cEstimate'; "
       "update accinformation set cValue = N'按存货核算' where cSysID = 'IA' and cName = 'cValueStyle'");
  texts->boxes.clear();
  Open();
  EXPECT_TRUE(form->radMethodSetup[0].Value());
  form->radMethodSetup[1].Click();
  texts->answers = {6};
  form->cmdOK.Click();
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, kConfirmStandard);
  EXPECT_FALSE(form->Loaded());
  EXPECT_TRUE(ca::G().gRLOrST);
  EXPECT_EQ(Options(), (std::vector<std::string>{"CA|bRLOrST|1|1", "IA|cEstimate|单到补差|月初回冲",
                                                 "IA|cValueStyle|按存货核算|按仓库核算"}));
  Open();
  EXPECT_TRUE(form->radMethodSetup[1].Value());
  form->cmdExit.Click();
  EXPECT_FALSE(form->Loaded());
}

TEST_F(HSMethodTest, AMissingOptionRowIsReportedNotAccepted) {
  Exec("delete from accinformation where cSysID = 'CA' and cName = 'bRLORST'");
  Exec(kReadyForStandard);
  const auto before = Options();
  Open();
  form->radMethodSetup[1].Click();
  texts->answers = {6};
  form->cmdOK.Click();
  ASSERT_EQ(texts->boxes.size(), 2u);
  EXPECT_EQ(texts->boxes[1].prompt, "选项表中没有成本核算体系的选项(CA/bRLORST),选择未能保存。");
  EXPECT_TRUE(form->Loaded());
  EXPECT_FALSE(ca::G().gRLOrST);
  // Inventory accounting's options were not touched either.
  EXPECT_EQ(Options(), before);
}

TEST_F(HSMethodTest, AFailureInTheInventoryOptionsUndoesTheChoice) {
  // The actual system stored, not yet confirmed: the failed choice must leave it so.
  Exec(kReadyForStandard);
  Exec("update accinformation set cValue = '0', cDefault = '0' where cSysID = 'CA' and cName = 'bRLORST'");
  const auto before = Options();
  db::AddFault(db::Fault("cEstimate", 2, 50000, "option write failed"));
  Open();
  form->radMethodSetup[1].Click();
  texts->answers = {6};
  form->cmdOK.Click();
  ASSERT_EQ(db::PendingFaults(), 0);
  ASSERT_EQ(texts->boxes.size(), 2u);
  EXPECT_NE(texts->boxes[1].prompt.find("option write failed"), std::string::npos) << texts->boxes[1].prompt;
  EXPECT_EQ(texts->boxes[1].flags, 49);
  EXPECT_EQ(texts->boxes[1].title, "标准成本");
  EXPECT_EQ(Options(), before);
  EXPECT_FALSE(ca::G().gRLOrST);
  EXPECT_TRUE(form->Loaded());
}

TEST_F(HSMethodTest, TextsOfTheOtherLanguages) {
  Exec("update accinformation set cValue = NULL where cSysID = 'MO' and cID = '603'");
  UseLanguage("zh-TW");
  Open();
  EXPECT_EQ(form->KITOFrame1.Caption(), "請選擇成本核算體系");
  EXPECT_EQ(form->KITOFrmCaption1.Caption(), "成本核算體系選擇");
  EXPECT_EQ(form->radMethodSetup[1].Caption(), "標準成本核算體系");
  EXPECT_EQ(form->cmdOK.Caption(), "確定");
  form->radMethodSetup[1].Click();
  form->cmdOK.Click();
  EXPECT_EQ(texts->boxes.back().prompt, "物料清單、生產訂單、存貨核算產品其中之一未啟用,不允許啟用標準成本核算體系");
  form->Unload();

  UseLanguage("en-US");
  Exec("update accinformation set cValue = '2026-01-01' where cSysID = 'MO' and cID = '603'");
  Exec("delete from IA_Subsidiary");
  Open();
  EXPECT_EQ(form->KITOFrmCaption1.Caption(), "Cost accounting system");
  EXPECT_EQ(form->Label1.Caption(), "Note: once confirmed, the cost accounting system cannot be changed.");
  EXPECT_EQ(form->radMethodSetup[0].Caption(), "Actual cost system");
  EXPECT_EQ(form->cmdExit.Caption(), "Exit");
  form->radMethodSetup[1].Click();
  form->cmdOK.Click();
  EXPECT_EQ(texts->boxes.back().prompt,
            "Before [Standard cost system] can be chosen, inventory accounting must cost by item and adjust its "
            "estimates by the difference when the invoice arrives.");
  form->radMethodSetup[0].Click();
  texts->answers = {7};
  form->cmdOK.Click();
  EXPECT_EQ(texts->boxes.back().prompt,
            "Note: once confirmed, the cost accounting system cannot be changed. Use [Actual cost system] for this "
            "account set?");
}

}  // namespace
