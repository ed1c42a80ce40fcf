// The close wizard's pages: the steps with their buttons and markers, Back from every step, the
// module check, the voucher-line check, the reconciliation, and Cancel.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"
#include "platform/ui/html.h"
#include "vouchers/generation/frmvocre.h"

namespace monthend_test {
namespace {

class Wizard : public MonthEnd {
 public:
  // The texts a frame shows, top to bottom: its labels that are shown and say something.
  static std::vector<std::string> ShownLines(ca::frmchout& f, const ui::Control& frame) {
    std::vector<const ui::Label*> labels;
    for (const ui::Control* c : f.Controls()) {
      auto* label = dynamic_cast<const ui::Label*>(c);
      if (label && c->Container() == &frame && c->Visible() && !label->Caption().empty()) labels.push_back(label);
    }
    std::stable_sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->Top() < b->Top(); });
    std::vector<std::string> out;
    for (auto* label : labels) out.push_back(label->Caption());
    return out;
  }
  void SetUp() override {
    MonthEnd::SetUp();
    // The demo's reversed voucher comes back as complete pending lines when the form loads: set
    // aside, so that the voucher-line check passes unless a test adds a line.
    Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
  }
};

TEST_F(Wizard, StepsButtonsAndMarkersWithTheLedger) {
  auto f = Open();
  auto& g = *f;
  std::vector<std::string> pages;
  auto at = [&] { pages.push_back(Page(g)); };
  at();
  g.Command3.Click();  // module check: passes
  at();
  g.Command4.Click();  // back to 1
  at();
  g.Command3.Click();
  g.Command1.Click();  // voucher-line page
  at();
  g.Command4.Click();  // back to 1 from 3
  at();
  g.Command3.Click();
  g.Command1.Click();
  g.Command3.Click();  // voucher-line check: passes
  at();
  g.Command4.Click();  // back to 3 from 4
  at();
  g.Command3.Click();
  g.Command1.Click();  // reconciliation page
  at();
  EXPECT_TRUE(g.Frame4.Visible());
  EXPECT_FALSE(g.Frame3.Visible());
  g.Command4.Click();  // back to 3 from 5
  at();
  EXPECT_TRUE(g.Frame3.Visible());
  g.Command3.Click();
  g.Command1.Click();
  g.Text1.SetText("1122");
  g.Command3.Click();  // reconciliation: 520.00 in process, nothing on 1122: offered all the same
  at();
  g.Command4.Click();  // back to 5 from 6
  at();
  EXPECT_TRUE(g.Text1.Visible());
  EXPECT_FALSE(g.Label16.Visible());
  // The inputs again, none of the result's lines (its difference included) left among them.
  EXPECT_EQ(ShownLines(g, g.Frame4), (std::vector<std::string>{g.Label15.Caption(), g.Label11.Caption(),
                                                                g.Label12.Caption()}));
  EXPECT_EQ(pages, (std::vector<std::string>{
                       "step 1 | next3 | 207 215 216 217",
                       "step 2 | back next1 | 208 215 216 217",
                       "step 1 | next3 | 207 215 216 217",
                       "step 3 | back next3 | 208 209 216 217",
                       "step 1 | next3 | 207 215 216 217",
                       "step 4 | back next1 | 208 210 216 217",
                       "step 3 | back next3 | 208 209 216 217",
                       "step 5 | back next3 | 208 210 211 217",
                       "step 3 | back next3 | 208 209 216 217",
                       "step 6 | back next3 | 208 210 212 217",
                       "step 5 | back next3 | 208 210 211 217",
                   }));
  // Back stands 1080 twips left of the Next button beside it.
  EXPECT_EQ(g.Command4.Left(), g.Command3.Left() - 1080);
  EXPECT_EQ(g.Command3.Caption(), T("frmchout.04277"));
}

TEST_F(Wizard, WithoutTheLedgerTheCloseFollowsTheVoucherLines) {
  ca::G().gGLInUse = false;
  auto f = Open();
  auto& g = *f;
  g.Command3.Click();
  g.Command1.Click();
  g.Command3.Click();
  EXPECT_EQ(Page(g), "step 6 | back next3 | 208 210 - 216");
  EXPECT_EQ(g.Command3.Caption(), T("frmchout.04289"));
  EXPECT_EQ(g.Command4.Left(), g.Command1.Left() - 1080);
  g.Command4.Click();
  EXPECT_EQ(Page(g), "step 3 | back next3 | 208 209 - 216");
  EXPECT_EQ(g.Label8.Caption(), "");
}

TEST_F(Wizard, TheModuleCheckReportsTheLastFailure) {
  struct Case {
    const char* option09;
    const char* option01;
    const char* option03;
    int payrollClosed, assetsClosed, ledgerClosed;
    bool ledgerInUse;
    const char* failure;  // "" passes
    bool noMonthRow = false;  // the ledger has no gl_mend row of January
  } cases[] = {
      {"1", "0", "0", 0, 0, 0, true, ""},
      {"0", "1", "1", 0, 0, 1, true, "frmchout.04285"},
      {"0", "1", "1", 0, 0, 0, true, "frmoff.01660"},
      {"1", "1", "1", 0, 0, 0, true, "frmchout.04283"},
      {"1", "1", "0", 0, 0, 0, true, "frmchout.04282"},
      {"1", "1", "1", 1, 1, 0, true, ""},
      {"1", "0", "0", 0, 0, 1, false, ""},  // the ledger's flag counts only while it is in use
      {"1", "1", "0", 0, 1, 1, true, "frmchout.04285"},
      // Without the ledger's row of the month nothing of it can be checked nor the close marked:
      // said on the page, once, whatever else failed.
      {"1", "1", "1", 1, 1, 0, true, "frmchout.nomonthrow", true},
      {"0", "0", "0", 0, 0, 0, false, "frmchout.nomonthrow", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option09) + c.option01 + c.option03 + std::to_string(c.payrollClosed) +
                 std::to_string(c.assetsClosed) + std::to_string(c.ledgerClosed) + (c.ledgerInUse ? "L" : ""));
    Exec(std::string("update accinformation set cValue = case cID when '09' then '") + c.option09 + "' when '01' then '" +
         c.option01 + "' else '" + c.option03 + "' end where cSysID = 'CA' and cID in ('09', '01', '03')");
    Exec("update gl_mend set bflag_wa = " + std::to_string(c.payrollClosed) + ", bflag_fa = " +
         std::to_string(c.assetsClosed) + ", bflag = " + std::to_string(c.ledgerClosed) + " where iperiod = 1");
    if (c.noMonthRow) Exec("delete from gl_mend where iperiod = 1");
    ca::G().gGLInUse = c.ledgerInUse;
    const std::string failure = !*c.failure ? ""
                                : c.noMonthRow ? ca::GetText("Norv.ca.tekvar." + std::string(c.failure), 1)
                                               : T(c.failure);
    auto f = AfterTheSystemCheck(failure);
    EXPECT_EQ(f->gStep, 2);
    if (failure.empty()) {
      EXPECT_EQ(f->Label8.Caption(), T("frmchout.04286"));
      EXPECT_EQ(Page(*f).substr(0, 18), "step 2 | back next");
    } else {
      EXPECT_EQ(Page(*f).substr(0, 13), "step 2 | back");
      EXPECT_FALSE(f->Command3.Visible());
      EXPECT_EQ(f->Command4.Left(), f->Command3.Left());
    }
    f->Unload();
    if (c.noMonthRow) Exec("insert into gl_mend (iperiod) values (1)");
  }
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Wizard, AnErrorDuringNextKeepsTheStep) {
  auto f = Open();
  db::AddFault(db::Fault("accinformation", 1, db::kErrProvider, "options unreadable"));
  f->Command3.Click();
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
  EXPECT_EQ(f->gStep, 1);
  EXPECT_TRUE(f->Command3.Visible());

  // At the reconciliation: an account the ledger does not know.
  f->Command3.Click();
  f->Command1.Click();
  f->Command3.Click();
  f->Command1.Click();
  f->Text1.SetText("9999");
  const long title = f->Label15.Top();
  f->Command3.Click();
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(f->gStep, 5);
  // The page keeps its inputs, also after Back and forward, so the account can be corrected.
  auto inputsShown = [&] {
    for (ui::Control* c : std::vector<ui::Control*>{&f->Frame5, &f->Text1, &f->Combo1, &f->Command5, &f->Label11,
                                                    &f->Label12})
      EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_FALSE(f->Label16.Visible());
    EXPECT_EQ(f->Label15.Top(), title);
  };
  inputsShown();
  f->Command4.Click();
  f->Command3.Click();
  f->Command1.Click();
  EXPECT_EQ(f->gStep, 5);
  inputsShown();
  EXPECT_EQ(f->Text1.Text(), "9999");
  f->Text1.SetText("1122");
  f->Command3.Click();
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(f->gStep, 6);
  EXPECT_TRUE(f->Label18.Visible());
  EXPECT_FALSE(f->Text1.Visible());
  EXPECT_EQ(f->Label15.Top(), title + 300);
  f->Command4.Click();
  inputsShown();
}

// One pending line of each kind, closing January on a March login: a complete, unbuilt,
// undeleted line of the login period or any before it blocks, whatever its period against the
// month being closed, and the page names its period; an incomplete one of the month being closed
// with an amount is listed in a question, answered Yes here (the close may go on without it). A
// line after the login period is not this close's business.
TEST_F(Wizard, TheVoucherLineCondition) {
  struct Case {
    const char* name;
    const char* values;  // iPeriod, iamo, ccomments, cZWVoucherType, cborsjtid, cledsjtid, bbuild, bdel
    const char* blocks;  // the periods the page names; nullptr when the check passes
    bool asks;
  } cases[] = {
      {"complete", "1, 10, N'摘要', N'转', '140402', '500102', 0, 0", "1", false},
      {"complete, negative amount", "1, -4, N'摘要', N'转', '140402', '500102', 0, 0", "1", false},
      {"empty summary", "1, 10, N'', N'转', '140402', '500102', 0, 0", nullptr, true},
      {"no summary", "1, 10, NULL, N'转', '140402', '500102', 0, 0", nullptr, true},
      {"no debit account", "1, 10, N'摘要', N'转', N'', '500102', 0, 0", nullptr, true},
      {"no credit account", "1, 10, N'摘要', N'转', '140402', NULL, 0, 0", nullptr, true},
      {"no voucher type", "1, 10, N'摘要', NULL, '140402', '500102', 0, 0", nullptr, true},
      {"zero amount", "1, 0, N'摘要', N'转', '140402', '500102', 0, 0", nullptr, false},
      {"built", "1, 10, N'摘要', N'转', '140402', '500102', 1, 0", nullptr, false},
      {"deleted", "1, 10, N'摘要', N'转', '140402', '500102', 0, 1", nullptr, false},
      {"complete, next month", "2, 10, N'摘要', N'转', '140402', '500102', 0, 0", "2", false},
      {"complete, login month", "3, 10, N'摘要', N'转', '140402', '500102', 0, 0", "3", false},
      {"built, login month", "3, 10, N'摘要', N'转', '140402', '500102', 1, 0", nullptr, false},
      {"incomplete, login month", "3, 10, NULL, N'转', '140402', '500102', 0, 0", nullptr, false},
      {"complete, after the login month", "4, 10, N'摘要', N'转', '140402', '500102', 0, 0", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from pl_CO_CA_SPDf");
    Exec(std::string("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cZWVoucherType, cborsjtid, "
                     "cledsjtid, bbuild, bdel) values (N'结转本期发生人工费用', ") + c.values + ")");
    auto f = Open();
    ASSERT_EQ(f->gCloseMonth, 1);
    f->Command3.Click();
    f->Command1.Click();
    Prompts();
    if (c.asks) ui::Interactions().QueueAnswer(ca::vbYes);
    f->Command3.Click();
    const auto asked = Prompts();
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
    if (c.asks && !asked.empty()) {
      EXPECT_NE(asked[0].find(T("frmchout.CloseWithout")), std::string::npos);
    }
    EXPECT_EQ(f->gStep, 4);
    EXPECT_EQ(f->Label8.Caption(),
              c.blocks ? ca::GetText("Norv.ca.tekvar.frmchout.pendinglines", c.blocks) : T("frmchout.04288"));
    EXPECT_EQ(Page(*f), c.blocks ? "step 4 | back | 208 209 216 217" : "step 4 | back next1 | 208 210 216 217");
    f->Unload();
  }
}

// The incomplete lines of the month being closed are listed (kind, cost centre, amount, what each
// lacks) before the close, those of a later month not, the login month's included; No, also the
// default of a box nobody answers, keeps the month open with its reason.
TEST_F(Wizard, IncompleteLinesAreListedAndTheAnswerDecides) {
  Exec("delete from pl_CO_CA_SPDf");
  Exec("insert into pl_CO_CA_SPDf (iPeriod, cType, cInvCode, cDeptID, iamo, ccomments, cZWVoucherType, cborsjtid, "
       "cledsjtid, bbuild, bdel) values "
       "(1, N'材料数量差异', 'S001', '05', 32.5, N'摘要', N'转', '140401', NULL, 0, 0), "
       "(1, N'结转本期发生人工费用', NULL, '06', -1200, NULL, NULL, '500102', '2211', 0, 0), "
       "(3, N'人工费用', NULL, '06', -1200, N'摘要', NULL, '500102', '2211', 0, 0), "
       "(3, N'人工费用', 'F001', '06', 0, NULL, NULL, NULL, NULL, 0, 0), "
       "(1, N'人工费用', 'F001', '06', 0, NULL, NULL, NULL, NULL, 0, 0), "
       "(2, N'材料数量差异', 'S002', '05', 13, N'摘要', N'转', '140401', NULL, 1, 0), "
       "(1, N'材料数量差异', 'S003', '05', 13, N'摘要', N'转', '140401', NULL, 0, 1), "
       "(4, N'材料数量差异', 'S005', '05', 13, N'摘要', N'转', '140401', NULL, 0, 0)");
  auto missing = [](const char* part) { return ca::GetText(std::string("Norv.ca.tekvar.frmvocre.Missing") + part); };
  struct Case {
    const char* name;
    std::vector<int> answers;  // queued; none: the box takes its default
    const char* label8;
    const char* page;
  } cases[] = {
      {"yes", {ca::vbYes}, "frmchout.04288", "step 4 | back next1 | 208 210 216 217"},
      {"no", {ca::vbNo}, "frmchout.IncompleteKept", "step 4 | back | 208 209 216 217"},
      {"unanswered", {}, "frmchout.IncompleteKept", "step 4 | back | 208 209 216 217"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = Open();
    f->Command3.Click();
    f->Command1.Click();
    Prompts();
    for (int a : c.answers) ui::Interactions().QueueAnswer(a);
    f->Command3.Click();
    const auto asked = Prompts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], ca::GetText("Norv.ca.tekvar.frmchout.IncompleteLines", 2, 1) +
                            "\r\n材料数量差异 机加工车间 32.50: " + missing("Credit") + "\r\n" +
                            ca::GetText("enum:enum_ca_ctype:结转本期发生人工费用") + " 装配车间 -1200.00: " +
                            missing("Summary") + " / " + missing("VoucherType") + "\r\n" +
                            T("frmchout.CloseWithout"));
    EXPECT_EQ(Boxes().back().flags, ca::vbYesNo + ca::vbQuestion + ca::vbDefaultButton2);
    EXPECT_EQ(Boxes().back().target, T("frmchout.04292"));
    EXPECT_EQ(f->Label8.Caption(), T(c.label8));
    EXPECT_EQ(Page(*f), c.page);
    // Nothing is written by the question, whatever the answer.
    EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where bbuild = 0 and bdel = 0"), "6");
    EXPECT_EQ(Scalar("select bflag_ca from gl_mend where iperiod = 1"), "False");
    f->Unload();
  }
}

// The question names each incomplete line as the voucher generation (CA0618) names it, where the
// person goes next: kind, the cost centre the generation lists it under, amount. Lines of one kind
// stand apart by their centres: a cost object's line under its object's department (outsourced
// ones too), a centre's line under its centre, a sales order's line and a centre nobody set up
// under none. The generation's select-all names the same lines the same way.
TEST_F(Wizard, TheIncompleteLinesAreNamedAsTheGenerationNamesThem) {
  Exec("delete from pl_CO_CA_SPDf");
  struct Case {
    const char* name;
    const char* columns;  // iamo, cPPid, cUsePPID, cDeptID, iSBVSubSN, cSBVCode
    const char* shown;    // the line as the question names it
  } cases[] = {
      {"an assembly order's cost object",
       "11, (select min(iRealCOID) from ca_coreal where cDeptID = '06'), 0, NULL, NULL, NULL", "装配车间 11.00"},
      {"a machining order's cost object, assembly given as its centre",
       "12, (select min(iRealCOID) from ca_coreal where cDeptID = '05'), 0, '06', NULL, NULL", "机加工车间 12.00"},
      {"an outsourced cost object of assembly", "13, 1002, 1, NULL, NULL, NULL", "装配车间 13.00"},
      {"machining's own line", "14, NULL, 0, '05', NULL, NULL", "机加工车间 14.00"},
      {"assembly's own line", "15, NULL, 0, '06', NULL, NULL", "装配车间 15.00"},
      {"a sales order's line", "16, NULL, 0, '05', 1, 'SO1'", "16.00"},
      {"a centre nobody set up", "17, NULL, 0, '99', NULL, NULL", "17.00"},
  };
  const std::string kind = ca::GetText("enum:enum_ca_ctype:结转产品入库差异");
  const std::string missing = ca::GetText("Norv.ca.tekvar.frmvocre.MissingCredit");
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    Exec(std::string("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, cPPid, cUsePPID, cDeptID, iSBVSubSN, cSBVCode, "
                     "ccomments, cZWVoucherType, cborsjtid, cledsjtid, bbuild, bdel) select N'结转产品入库差异', 1, ") +
         c.columns + ", N'摘要', N'转', '640102', NULL, 0, 0");
    expected.push_back(kind + " " + c.shown + ": " + missing);
  }
  ASSERT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where cPPid is not null"), "3");
  // The entries of a box's list: its lines after the first, less `dropAtEnd` lines at its end.
  auto entries = [](const std::string& text, size_t dropAtEnd) {
    std::vector<std::string> lines;
    for (size_t at = 0, next; at <= text.size(); at = next + 2) {
      next = text.find("\r\n", at);
      if (next == std::string::npos) next = text.size();
      lines.push_back(text.substr(at, next - at));
    }
    return std::vector<std::string>(lines.begin() + 1, lines.end() - static_cast<long>(dropAtEnd));
  };

  auto f = Open();
  f->Command3.Click();
  f->Command1.Click();
  Prompts();
  f->Command3.Click();
  auto asked = Prompts();
  ASSERT_EQ(asked.size(), 1u);
  const auto named = entries(asked[0], 1);
  ASSERT_EQ(named.size(), expected.size());
  for (size_t i = 0; i < named.size(); ++i) EXPECT_EQ(named[i], expected[i]) << cases[i].name;
  f->Unload();

  // The generation form lists them all (the login period is March) and its select-all says what
  // each lacks, naming each line the same way, in its own order.
  auto vocre = std::make_shared<ca::frmvocre>();
  vocre->Load();
  ASSERT_TRUE(vocre->gOpen);
  vocre->Show();
  ASSERT_EQ(vocre->SGD1.Rows(), 1 + static_cast<int>(std::size(cases)));
  vocre->Toolbar1_ButtonClick(vocre->Toolbar1.Buttons("deselall"));
  asked = Prompts();
  ASSERT_EQ(asked.size(), 1u);
  auto listed = entries(asked[0], 0);
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  vocre->Unload();
}

TEST_F(Wizard, TheReconciliation) {
  // A ledger account whose balance at the end of January the case sets.
  auto balance = [&](const std::string& amount) {
    Exec("delete from GL_accvouch where ccode = '1405'");
    if (!amount.empty())
      Exec("insert into GL_accvouch (iperiod, csign, ino_id, ccode, md, mc) values (1, N'记', 90, '1405', " + amount + ", 0)");
  };
  struct Case {
    const char* name;
    const char* wip;      // January's expenses in process (the materials in process stay empty)
    const char* balance;  // of account 1405; "" none
    int comboIndex;
    bool refuse;          // "不可以结账"
    const char* result;   // Label16's key
    bool offered;
    const char* shown;    // the balance as Label18 shows it
    const char* difference;  // work in process less the balance as shown under them; nullptr none
  } cases[] = {
      {"no work in process, no balance", nullptr, "", 0, true, "frmchout.04295", true, "0.00", nullptr},
      {"below a cent", "0.004", "", 0, true, "frmchout.04295", true, "0.00", nullptr},
      {"thousands", "1234.5", "1234.5", 0, true, "frmchout.04295", true, "1234.50", nullptr},
      {"a cent apart, allowed", "1234.5", "1234.51", 0, false, "frmchout.04294", true, "1234.51", "-0.01"},
      {"a cent apart, refused", "1234.5", "1234.51", 0, true, "frmchout.04299", false, "1234.51", "-0.01"},
      {"more in process than in the ledger", "2500", "1000.25", 0, false, "frmchout.04294", true, "1000.25", "1499.75"},
      {"half a cent either side", "10.005", "10.004", 0, true, "frmchout.04299", false, "10.00", "0.01"},
      {"another balance kind counts 0", "0", "1234.5", -1, true, "frmchout.04295", true, "0.00", nullptr},
      {"another balance kind against work in process", "7.5", "1234.5", -1, false, "frmchout.04294", true, "0.00",
       "7.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from CA_AmoCt");
    if (c.wip)
      Exec(std::string("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ionptotalamo) values (1, '5', 'B', "
                       "'1', '', ") + c.wip + ")");
    balance(c.balance);
    auto f = Open();
    const long titleTop = f->Label15.Top();
    f->Command3.Click();
    f->Command1.Click();
    f->Command3.Click();
    f->Command1.Click();
    // Each page of the wizard lies out without two of its controls on each other.
    for (const auto& [a, b] : ui::OverlappingControls(*f)) ADD_FAILURE() << a << " lies on " << b;
    f->Text1.SetText("1405");
    f->Combo1.SetListIndex(c.comboIndex);
    f->Option2.SetValue(c.refuse);
    if (!c.refuse) f->Option1.SetValue(true);
    f->Command3.Click();
    EXPECT_EQ(f->gStep, 6);
    EXPECT_EQ(f->Label16.Caption(), (c.offered ? "     " : "") + T(c.result));
    EXPECT_EQ(f->Command3.Visible(), c.offered);
    if (c.offered) {
      EXPECT_EQ(f->Command3.Caption(), T("frmchout.04289"));
    }
    EXPECT_FALSE(f->Frame5.Visible());
    EXPECT_TRUE(f->Label18.Visible());
    EXPECT_EQ(f->Label18.Caption(), ca::G().gTextService->Lookup("Norv.ca.tekvar.frmchout.04296", 1,
                                                                  {com::Variant("1405"), com::Variant(c.shown)}));
    // The page's lines as they stand, top to bottom: where the amounts differ, the difference
    // under the two amounts.
    std::vector<std::string> expected = {f->Label15.Caption(), f->Label16.Caption(), f->Label18.Caption(),
                                         f->Label19.Caption()};
    if (c.difference) expected.push_back(ca::GetText("Norv.ca.tekvar.frmchout.difference", c.difference));
    EXPECT_EQ(ShownLines(*f, f->Frame4), expected);
    // The title moves down 300 twips over the result's lines, clear of them.
    EXPECT_EQ(f->Label15.Top(), titleTop + 300);
    EXPECT_LE(f->Label15.Top() + f->Label15.Height(), f->Label16.Top());
    for (const auto& [a, b] : ui::OverlappingControls(*f)) ADD_FAILURE() << a << " lies on " << b;
    f->Unload();
  }
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(Wizard, TheReconciliationsTexts) {
  Exec("delete from CA_AmoCt");
  Exec("insert into CA_AmoCt (iperiod, cppid, cbatch, cAmotype, cAmoID, ionptotalamo) values (1, '5', 'B', '1', '', 1234.5)");
  auto f = Open();
  f->Command3.Click();
  f->Command1.Click();
  f->Command3.Click();
  f->Command1.Click();
  // No account: the message, and the page stays as it was.
  f->Command3.Click();
  EXPECT_EQ(Prompts(), std::vector<std::string>{T("frmchout.04291")});
  EXPECT_EQ(f->gStep, 5);
  EXPECT_TRUE(f->Text1.Visible());
  EXPECT_FALSE(f->Label16.Visible());
  // The account reference puts the chosen code into the box; a cancelled one leaves it.
  ui::Interactions().Queue({"glaccount", "", com::Variant("1122"), nullptr});
  f->Command5.Click();
  EXPECT_EQ(f->Text1.Text(), "1122");
  ui::Interactions().Queue({"glaccount", "", com::Variant(false), nullptr});
  f->Command5.Click();
  EXPECT_EQ(f->Text1.Text(), "1122");
  f->Command3.Click();
  // Both amounts in the money format.
  EXPECT_EQ(f->Label18.Caption(), ca::G().gTextService->Lookup("Norv.ca.tekvar.frmchout.04296", 1,
                                                                {com::Variant("1122"), com::Variant("0.00")}));
  EXPECT_EQ(f->Label19.Caption(), T("frmchout.04298") + "   1234.50");
}

TEST_F(Wizard, CancelWritesNothingAtAnyStep) {
  const auto before = Tables();
  for (int clicks = 0; clicks <= 5; ++clicks) {
    SCOPED_TRACE(clicks);
    auto f = Open();
    std::vector<ui::CommandButton*> path{&f->Command3, &f->Command1, &f->Command3, &f->Command1, &f->Command3};
    f->Text1.SetText("1122");
    for (int i = 0; i < clicks && i < 5; ++i) path[static_cast<size_t>(i)]->Click();
    f->Command2.Click();
    EXPECT_FALSE(f->Loaded());
    EXPECT_EQ(Tables(), before);
  }
  EXPECT_TRUE(Prompts().empty());
}

}  // namespace
}  // namespace monthend_test
