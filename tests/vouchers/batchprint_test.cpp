// The voucher line form's printing under its title row, and its two batch changes, on January's
// demo company.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "fixture.h"
#include "kinds.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "platform/suite/excelimport.h"
#include "platform/suite/output.h"
#include "platform/suite/text.h"
#include "support/xlsxparts.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmvofin.h"

namespace vouchers_test {
namespace {

using ca::frmvofin;

class BatchPrint : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf");
    // The installation's report templates.
    for (const char* name : {"\\rep\\catitle.rep", "\\rep\\catail.rep"}) {
      const std::filesystem::path file = ca::text::NativePath(ca::G().gLogin->BasePath() + name);
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << "template\n";
    }
  }
  std::shared_ptr<frmvofin> Open() {
    auto f = std::make_shared<frmvofin>();
    f->Load();
    f->Show();
    return f;
  }
  // A line of `kind` in `period`; `set` changes it.
  long Line(const std::string& kind, int period, const std::string& set = "") {
    const long id = AddLine("cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cPPid, bbuild, bdel",
                            "N'" + kind + "', " + std::to_string(period) + ", 10, N'旧', '140401', '500102', N'记', 1, 0, 0");
    if (!set.empty()) Exec("update pl_CO_CA_SPDf set " + set + " where ID = " + std::to_string(id));
    return id;
  }
  std::string Column(long id, const std::string& column) {
    return Scalar("select isnull(" + column + ", 'NULL') from pl_CO_CA_SPDf where ID = " + std::to_string(id));
  }
  // The title rows: FIELD0 to FIELD10 of each, Null as "NULL".
  std::vector<std::vector<std::string>> Titles() {
    std::vector<std::vector<std::string>> out;
    auto rs = ca::G().gScratchDb->OpenRecordset("RepTitle");
    for (; !rs->Eof(); rs->MoveNext()) {
      std::vector<std::string> row;
      for (int i = 0; i <= 10; ++i) {
        auto v = rs->GetField("FIELD" + std::to_string(i)).Value();
        row.push_back(v.IsNull() ? "NULL" : v.ToString());
      }
      out.push_back(row);
    }
    return out;
  }
  static std::string OrNull(const std::string& s) { return s.empty() ? "NULL" : s; }
  static std::string NamePart(const std::string& entry) { return entry.substr(entry.find(' ') + 1); }
};

TEST_F(BatchPrint, TitleRowFollowsTheTabAndEachPrintWritesOneRow) {
  Line(kReceipt, 1);
  Line(kLabour, 1);
  auto f = Open();
  suite::ClearPrintJobs();
  ASSERT_EQ(f->SSTab1.Tab(), 1);
  ASSERT_NE(f->Combo6.Text().find(' '), std::string::npos);
  const std::string head = ca::GetText("Norv.ca.tekvar.frmbackground.00705");
  const std::string period = ca::GetText("Norv.ca.kitocafind.frmvofin.00061");
  const std::vector<std::string> receipt = {head, "NULL", "NULL", "NULL", ca::GetText("Norv.ca.tekvar.frmvofin.02087"), period, "1",
                                            f->Label2.Caption() + f->Combo4.Text(), OrNull(f->Label4.Caption()), f->Label6.Caption(),
                                            NamePart(f->Combo6.Text())};
  EXPECT_EQ(receipt[7], "部门机加工车间");
  EXPECT_EQ(receipt[10], "记账凭证");
  f->printtable();
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons(2));  // preview
  EXPECT_EQ(Titles(), std::vector<std::vector<std::string>>{receipt});
  const auto file = dir_ / "lines.csv";
  ui::Interactions().Queue({"savefile", "ReportPrinter", com::Variant(file.string()), nullptr});
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons(3));
  EXPECT_TRUE(std::filesystem::exists(file));
  std::vector<std::string> kinds;
  for (const auto& job : suite::PrintJobs()) kinds.push_back(job.kind + " " + std::to_string(job.rows));
  EXPECT_EQ(kinds, (std::vector<std::string>{"print 2", "preview 2", "export 2"}));  // the line and its total

  // The labour tab: no second list, its own type list.
  f->SSTab1.SetTab(3);
  f->printtable();
  auto titles = Titles();
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0][4], ca::GetText("Norv.ca.tekvar.frmvofin.02015"));
  EXPECT_EQ(titles[0][7], f->Label13.Caption() + f->Combo10.Text());
  EXPECT_EQ(titles[0][8], "NULL");
  EXPECT_EQ(titles[0][9], f->Label12.Caption());
  EXPECT_EQ(titles[0][10], NamePart(f->Combo9.Text()));

  // Tabs with the heading alone; the processing-fee tab is exported only, an empty grid prints
  // nothing: each says so.
  const std::vector<std::string> alone = {head, "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"};
  suite::ClearPrintJobs();
  Boxes();
  for (int tab : {5, 6, 7, 8}) {
    SCOPED_TRACE(tab);
    f->SSTab1.SetTab(tab);
    ca::G().gScratchDb->Execute("DELETE from reptitle");
    f->printpreview();
    EXPECT_EQ(Titles(), std::vector<std::vector<std::string>>{alone});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"64 提示: " + ca::GetText(tab == 5 ? "Norv.ca.tekvar.frmvofin.exportonly"
                                                                                  : "Norv.ca.tekvar.frmvofin.nolines")});
  }
  EXPECT_TRUE(suite::PrintJobs().empty());
}

// A summary that holds a control character (text, so the store keeps it) goes into the form's
// workbook as a spreadsheet program can open it: U+FFFD stands where the character was, and every
// XML part of the file parses.
TEST_F(BatchPrint, AWorkbookExportOfASummaryWithAControlCharacterOpens) {
  const long id = Line(kReceipt, 1);
  Exec("update pl_CO_CA_SPDf set ccomments = N'旧\x01摘要' where ID = " + std::to_string(id));
  auto f = Open();
  const auto file = dir_ / "lines.xlsx";
  ui::Interactions().Queue({"savefile", "ReportPrinter", com::Variant(file.string()), nullptr});
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons(3));
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(books::XmlFaults(file.string()), std::vector<std::string>{});
  const auto book = suite::ReadWorkbook(file.string());
  std::vector<std::string> texts;
  for (const auto& row : book[0].rows)
    for (const auto& cell : row) texts.push_back(cell.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "旧\xEF\xBF\xBD摘要"), texts.end());
  for (auto& b : Boxes()) ADD_FAILURE() << b;
}

// Only the login period's grids can be edited, so it is the one period a batch change writes (see
// BatchChangesWriteNothingWhereTheGridsAreReadOnly). A kind's summary goes to every free line its
// tab lists, those without a cost object too, and the user is told how many lines it changed and
// how many a voucher being made holds.
TEST_F(BatchPrint, BatchSummaryWritesTheKindsFreeLinesOfThePeriodShown) {
  const long labour = Line(kLabour, 1);
  const long noObject = Line(kLabour, 1, "cPPid = NULL");
  const long numbered = Line(kLabour, 1, "copernum = 'CA-0001'");
  const long built = Line(kLabour, 1, "bbuild = 1");
  const long february = Line(kLabour, 2);
  const long receipt = Line(kReceipt, 1, "cPPid = NULL");
  Line("结转在产更新差异", 1, "bbuild = 1");  // built only: not listed
  Line("结转销售成本差异", 2);                // February's only: not listed
  auto f = Open();
  ASSERT_EQ(f->PeriodShown(), 1);
  std::vector<std::string> listed;
  ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [&](ca::frmBatchModify& d) {
    for (int i = 0; i < d.Combo1.ListCount(); ++i) listed.push_back(d.Combo1.List(i));
    EXPECT_EQ(d.Combo1.ListIndex(), 0);
    EXPECT_EQ(d.Edit1.MaxLength(), 30);  // the summary cell's
    for (int i = 0; i < d.Combo1.ListCount(); ++i)
      if (d.Combo1.List(i) == kLabour) d.Combo1.SelectItem(i);
    d.Edit1.Replace("   ");
    d.BtnOK.Click();  // blank: refused, the dialog stays
    EXPECT_TRUE(d.Loaded());
    d.Edit1.Replace(" it's <ok> ");
    d.BtnOK.Click();
  });
  f->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{kReceipt, kLabour}));
  const std::string info = "64 标准成本" + std::string(11, ' ') + ": ";
  // The line a voucher being made holds kept its summary, and is counted beside the lines changed.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         info + "请输入摘要！",
                         "64 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") + ": 已修改 2 行凭证行的摘要。\r\n" +
                             ca::GetText("Norv.ca.tekvar.frmvofin.BatchHeldOne", 1L, std::string(kLabour))}));
  // Refused characters dropped, blanks kept; the line without a cost object, which the labour
  // tab lists under its cost centre, too.
  for (long id : {labour, noObject}) EXPECT_EQ(Column(id, "ccomments"), " its ok ") << id;
  for (long id : {numbered, built, february, receipt}) EXPECT_EQ(Column(id, "ccomments"), "旧") << id;

  // A kind without the cost-object condition takes every free line.
  ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [](ca::frmBatchModify& d) {
    for (int i = 0; i < d.Combo1.ListCount(); ++i)
      if (d.Combo1.List(i) == kReceipt) d.Combo1.SelectItem(i);
    d.Edit1.SetText("收货");
    d.BtnOK.Click();
  });
  f->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
  EXPECT_EQ(Column(receipt, "ccomments"), "收货");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") +
                                              ": 已修改 1 行凭证行的摘要。"});
}

// The batch summary keeps the summary cell's rule, also for a text put into the box whole (pasted,
// or by a script), which no key filter sees: at most 30 characters, none of the characters the
// ledger refuses. A refused text leaves the dialog open, nothing written; a kind whose pending
// lines are all numbered into a voucher changes nothing, and says so.
TEST_F(BatchPrint, BatchSummaryKeepsTheCellsRuleAndSaysWhatItChanged) {
  const std::string thirty = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  struct Try {
    const char* why;
    std::string summary;  // put into the box whole
    std::string refusal;  // the box at OK; empty: accepted
  } tries[] = {
      {"31 characters", thirty + "x", ca::GetText("Norv.ca.tekvar.frmBatchModify.tooLong", 30L, 31L)},
      {"45 characters", thirty + "一二三四五六七八九十一二三四五",
       ca::GetText("Norv.ca.tekvar.frmBatchModify.tooLong", 30L, 45L)},
      {"an apostrophe", "it's", ca::GetText("Norv.ca.tekvar.frmBatchModify.refusedChars", "'")},
      {"a comma and a bar", "a,b|c", ca::GetText("Norv.ca.tekvar.frmBatchModify.refusedChars", "| ,")},
      {"30 characters", thirty, ""},
  };
  const long labour = Line(kLabour, 1);
  const long noObject = Line(kLabour, 1, "cPPid = NULL");
  auto f = Open();
  const std::string info = "64 标准成本" + std::string(11, ' ') + ": ";
  const std::string title = "64 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") + ": ";
  Boxes();
  for (const Try& t : tries) {
    SCOPED_TRACE(t.why);
    bool open = false;
    ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [&](ca::frmBatchModify& d) {
      d.Edit1.SetText(t.summary);
      d.BtnOK.Click();
      open = d.Loaded();
      if (open) d.BtnCancel.Click();
    });
    f->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
    EXPECT_EQ(open, !t.refusal.empty());
    if (t.refusal.empty()) {
      EXPECT_EQ(Boxes(), std::vector<std::string>{title + "已修改 2 行凭证行的摘要。"});
      for (long id : {labour, noObject}) EXPECT_EQ(Column(id, "ccomments"), t.summary) << id;
    } else {
      EXPECT_EQ(Boxes(), std::vector<std::string>{info + t.refusal});
      for (long id : {labour, noObject}) EXPECT_EQ(Column(id, "ccomments"), "旧") << id;
    }
  }
  // Every pending line of the kind numbered into a voucher being made: none is changed, and the
  // user is told that none was, and how many lines a voucher being made holds.
  Exec("update pl_CO_CA_SPDf set copernum = 'CA-0002'");
  ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [](ca::frmBatchModify& d) {
    d.Edit1.SetText("无");
    d.BtnOK.Click();
  });
  f->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
  EXPECT_EQ(Boxes(), std::vector<std::string>{title + ca::GetText("Norv.ca.tekvar.frmvofin.BatchSummaryNoneLeft") +
                                              "\r\n" + ca::GetText("Norv.ca.tekvar.frmvofin.BatchHeld", 2L,
                                                                    std::string(kLabour))});
  for (long id : {labour, noObject}) EXPECT_EQ(Column(id, "ccomments"), thirty) << id;
}

TEST_F(BatchPrint, CancelAndTheCloseBoxWriteNothing) {
  const long line = Line(kReceipt, 1);
  auto f = Open();
  for (bool closeBox : {false, true}) {
    ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [closeBox](ca::frmBatchModify& d) {
      d.Edit1.SetText("x");
      if (closeBox) d.Close();
      else d.BtnCancel.Click();
    });
    f->KITOToolbar1.ClickMenu("batchModify", "batchMoComment");
    ui::Interactions().QueueModalAs<ca::frmBatchModifyType>("frmBatchModifyType", [closeBox](ca::frmBatchModifyType& d) {
      d.ComboType.SelectItem(1);
      if (closeBox) d.Close();
      else d.BtnCancel.Click();
    });
    f->KITOToolbar1.ClickMenu("batchModify", "batchMoType");
  }
  // OK without a type chosen closes without a value.
  ui::Interactions().QueueModalAs<ca::frmBatchModifyType>("frmBatchModifyType", [](ca::frmBatchModifyType& d) {
    d.ComboType.SetListIndex(-1);
    d.BtnOK.Click();
    EXPECT_FALSE(d.Loaded());
  });
  f->KITOToolbar1.ClickMenu("batchModify", "batchMoType");
  EXPECT_EQ(Column(line, "ccomments"), "旧");
  EXPECT_EQ(Column(line, "cZwVoucherType"), "记");
  EXPECT_TRUE(Boxes().empty());
}

// The lines a voucher being made holds, numbered into it or marked in another user's generation
// form, keep their type, as the tabs' type lists leave them; the user is told how many lines changed
// and, kind by kind, how many were left and whose vouchers hold them.
TEST_F(BatchPrint, BatchVoucherTypeStoresTheWholeCodeOnThePeriodsFreeLines) {
  Exec("insert into dSign (isignseq, csign, ctext, itype, iAdjustFlag) values (4, N'现收', N'现金收款凭证', 0, 0)");
  const long receipt = Line(kReceipt, 1);
  const long labour = Line(kLabour, 1, "cPPid = NULL");
  const long numbered = Line(kLabour, 1, "copernum = 'CA-0001'");
  const long marked = Line(kReceipt, 1, "cuser = 'wang'");
  const long built = Line(kReceipt, 1, "bbuild = 1");
  const long february = Line(kReceipt, 2);
  auto f = Open();
  Boxes();
  const std::string title = "64 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") + ": ";
  std::vector<std::string> types;
  auto choose = [&](int item) {
    ui::Interactions().QueueModalAs<ca::frmBatchModifyType>("frmBatchModifyType", [&, item](ca::frmBatchModifyType& d) {
      types.clear();
      for (int i = 0; i < d.ComboType.ListCount(); ++i) types.push_back(d.ComboType.List(i));
      d.ComboType.SelectItem(item);
      d.BtnOK.Click();
    });
    f->KITOToolbar1.ClickMenu("batchModify", "batchMoType");
  };
  choose(3);
  EXPECT_EQ(types, (std::vector<std::string>{"记 记账凭证", "转 转账凭证", "调 调整凭证", "现收 现金收款凭证"}));
  EXPECT_EQ(Column(receipt, "cZwVoucherType"), "现收");
  EXPECT_EQ(Column(labour, "cZwVoucherType"), "现收");
  for (long id : {numbered, marked, built, february}) EXPECT_EQ(Column(id, "cZwVoucherType"), "记") << id;
  const std::string held = ca::GetText("Norv.ca.tekvar.frmvofin.TypeHeldByOne", 1L, std::string(kReceipt), "wang") +
                           "\r\n" + ca::GetText("Norv.ca.tekvar.frmvofin.TypeHeldOne", 1L, std::string(kLabour));
  EXPECT_EQ(Boxes(), std::vector<std::string>{title + ca::GetText("Norv.ca.tekvar.frmvofin.BatchTypeDone", 2L) + "\r\n" +
                                              held});
  // Every free line held too: none changed, and that is said before what was left.
  Exec("update pl_CO_CA_SPDf set cuser = 'wang' where ID in (" + std::to_string(receipt) + ", " + std::to_string(labour) +
       ")");
  choose(1);
  for (long id : {receipt, labour}) EXPECT_EQ(Column(id, "cZwVoucherType"), "现收") << id;
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         title + ca::GetText("Norv.ca.tekvar.frmvofin.BatchSummaryNoneLeft") + "\r\n" +
                         ca::GetText("Norv.ca.tekvar.frmvofin.TypeHeldBy", 2L, std::string(kReceipt), "wang") + "\r\n" +
                         ca::GetText("Norv.ca.tekvar.frmvofin.TypeHeldBy", 2L, std::string(kLabour), "wang")});
  // No pending line in the period at all: that is said, not a silent success.
  Exec("delete from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0");
  choose(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{title + ca::GetText("Norv.ca.tekvar.frmvofin.BatchTypeNone", 1L)});
}

// Another period shown, or the login period closed for costing: every grid is read-only, and
// neither batch change opens its dialog or writes a line; the user is told why.
TEST_F(BatchPrint, BatchChangesWriteNothingWhereTheGridsAreReadOnly) {
  struct ReadOnly {
    const char* why;
    int shown;       // the period chosen in the period list
    int curPeriod;   // 1 + the last month closed for costing
    const char* menu;
  } cases[] = {
      {"February shown", 2, 1, "batchMoComment"},
      {"February shown", 2, 1, "batchMoType"},
      {"January closed", 1, 2, "batchMoComment"},
      {"January closed", 1, 2, "batchMoType"},
  };
  for (int period : {1, 2}) {
    Line(kLabour, period);
    Line(kReceipt, period, "cPPid = NULL");
  }
  const auto before = Rows("select * from pl_CO_CA_SPDf order by ID");
  for (const ReadOnly& c : cases) {
    SCOPED_TRACE(std::string(c.why) + " " + c.menu);
    ca::G().gCurPeriod = c.curPeriod;
    auto f = Open();
    f->Combo3.SelectItem(c.shown - 1);
    for (ui::SuperGrid* g : f->Grids()) EXPECT_TRUE(g->EditLock()) << g->Name();
    Boxes();
    bool shown = false;
    ui::Interactions().QueueModalAs<ca::frmBatchModify>("frmBatchModify", [&](ca::frmBatchModify& d) {
      shown = true;
      d.Edit1.SetText("批改");
      d.BtnOK.Click();
    });
    ui::Interactions().QueueModalAs<ca::frmBatchModifyType>("frmBatchModifyType", [&](ca::frmBatchModifyType& d) {
      shown = true;
      d.ComboType.SelectItem(1);
      d.BtnOK.Click();
    });
    f->KITOToolbar1.ClickMenu("batchModify", c.menu);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"48 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") + ": " +
                                                ca::GetText("Norv.ca.tekvar.frmvofin.BatchReadOnly", c.shown)});
    EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
    f->Unload();
    ui::Interactions().Reset();
  }
  // The message in each language names the period.
  for (const char* lang : {"zh-CN", "zh-TW", "en-US"}) {
    suite::Texts texts(MORVANE_RES_DIR, lang);
    EXPECT_TRUE(texts.Has("Norv.ca.tekvar.frmvofin.BatchReadOnly")) << lang;
    EXPECT_NE(texts.Lookup("Norv.ca.tekvar.frmvofin.BatchReadOnly", 1, {com::Variant(2)}).find('2'), std::string::npos)
        << lang;
  }
}

TEST_F(BatchPrint, AFailingBatchStatementIsShownByItsDescriptionAndChangesNothing) {
  const long a = Line(kReceipt, 1);
  const long b = Line(kReceipt, 1);
  auto f = Open();
  db::AddFault(db::Fault("update pl_co_ca_spdf", 1, 3262, "locked"));
  ui::Interactions().QueueModalAs<ca::frmBatchModifyType>("frmBatchModifyType", [](ca::frmBatchModifyType& d) {
    d.ComboType.SelectItem(1);
    d.BtnOK.Click();
  });
  f->KITOToolbar1.ClickMenu("batchModify", "batchMoType");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("locked"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[0].find("update"), std::string::npos) << boxes[0];  // no SQL for the user
  EXPECT_EQ(Column(a, "cZwVoucherType") + Column(b, "cZwVoucherType"), "记记");
}

}  // namespace
}  // namespace vouchers_test
