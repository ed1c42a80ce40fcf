// The voucher windows in a login of another language: the line form on every tab, its dialogs,
// the generation with its set-up and the voucher query show the module's texts in the login's
// language, the company's own data excepted; and a kind chosen by its shown name still reaches
// the lines of its stored kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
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
#include "support/foreign_text.h"
#include "vouchers/generation/frmsc.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmkmfin.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/query/frmvodel.h"

namespace vouchers_test {
namespace {

bool HasChinese(const std::string& text) { return foreign_text::HasForeign(text, "en-US"); }
bool HasSimplifiedOnly(const std::string& text) { return foreign_text::HasForeign(text, "zh-TW"); }

// The lines of `text` that fail the language's check, each shortened for the report.
std::string Offending(const std::string& where, const std::string& text, bool (*fails)(const std::string&)) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (fails(line)) out += "  " + where + ": " + line.substr(0, 300) + "\n";
    start = end + 1;
  }
  return out;
}

class InTheLoginsLanguage : public host_test::DemoFolder, public ::testing::WithParamInterface<const char*> {
 public:
  void SetUp() override {
    DemoFolder::SetUp();
    db::ClearFaults();
    ca::SetServerDataFactory([] { return std::make_shared<db::ServerDataHelper>(); });
    s_ = Wire("demo", host_test::Day(2026, 1, 20), GetParam());
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", s_.login->BasePath()));
    suite::RegisterStandIns();
    Start(s_, true);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    ui::Interactions().Reset();
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0");
  }
  void TearDown() override {
    for (ui::Form* f : ui::LoadedForms()) com::Try([&] { f->Unload(); });
    db::ClearFaults();
    DemoFolder::TearDown();
  }

  long Line(const std::string& kind, int object, const std::string& credit, const std::string& summary = "in") {
    Exec("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cPPid, "
         "cUsePPID, cDeptID, bbuild, bdel) values (N'" + kind + "', 1, 12.5, N'" + summary + "', '140401', '" + credit +
         "', N'记', " + std::to_string(object) + ", " + (object > 1000 ? "1" : "0") + ", '05', 0, 0)");
    return std::stol(Value("select max(ID) from pl_CO_CA_SPDf"));
  }

  // What a user sees of a form (every control the page draws, as HTML without its tags) and of
  // the boxes since the last look, without the company's own data.
  void Look(const std::string& where, const ui::Form& form) { seen_.push_back({where, WithoutData(Text(ui::RenderHtml(form)))}); }
  void LookAtBoxes(const std::string& where, bool titles) {
    for (const auto& box : ui::Interactions().MessageBoxes())
      seen_.push_back({where + " box", WithoutData(box.prompt + (titles ? "\n" + box.target : ""))});
    ui::Interactions().Reset();
  }
  static std::string Text(const std::string& html) {
    // Tags go; the titles (tooltips) stay as text.
    std::string out;
    static const std::regex title(" title=\"([^\"]*)\"");
    for (std::sregex_iterator it(html.begin(), html.end(), title), end; it != end; ++it) out += (*it)[1].str() + "\n";
    bool inTag = false;
    for (char ch : html) {
      if (ch == '<') inTag = true;
      else if (ch == '>') { inTag = false; out += '\n'; }
      else if (!inTag) out += ch;
    }
    return out;
  }
  std::string WithoutData(std::string text) {
    if (data_.empty()) {
      for (const char* sql : {"select cDepName from Department", "select cInvName from Inventory",
                              "select cInvStd from Inventory", "select distinct ccomments from pl_CO_CA_SPDf",
                              "select csign + ' ' + isnull(ctext, '') from dSign", "select csign from dSign",
                              "select cRdName from Rd_Style",
                              "select distinct csign + '-' + cast(ino_id as varchar(10)) from GL_accvouch"})
        for (const auto& row : Rows(sql)) data_.push_back(row);
      std::sort(data_.begin(), data_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    }
    // A line that is a value of the company's goes; a longer value goes from inside a line (a
    // message naming a cost centre). A value of one character stays inside a line of text.
    std::string out;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      const auto first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
      const std::string trimmed = first == std::string::npos ? "" : line.substr(first, last - first + 1);
      if (std::find(data_.begin(), data_.end(), trimmed) != data_.end()) line.clear();
      for (const auto& value : data_)
        for (size_t at; value.size() > 3 && (at = line.find(value)) != std::string::npos;) line.erase(at, value.size());
      out += line + "\n";
      start = end + 1;
    }
    text = out;
    return text;
  }

  suite::StandIns s_;
  std::vector<std::pair<std::string, std::string>> seen_;
  std::vector<std::string> data_;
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
  LookAtBoxes("frmBatchModify", false);  // the title is the module's common information title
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
  LookAtBoxes("frmkmfin", true);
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
  LookAtBoxes("frmvocre", true);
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
  LookAtBoxes("voucher windows", true);

  const bool english = std::string(GetParam()) == "en-US";
  std::string wrong;
  for (const auto& [where, text] : seen_) wrong += Offending(where, text, english ? HasChinese : HasSimplifiedOnly);
  EXPECT_TRUE(wrong.empty()) << (english ? "Chinese" : "Simplified-only") << " texts in " << GetParam() << ":\n"
                             << wrong;
  EXPECT_GE(seen_.size(), 16u);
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
                         [](const auto& info) {
                           std::string n = info.param;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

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
