// The voucher generation run: marks and groups, the run number, the rows of the ledger's voucher
// interface table, the run in one transaction with its failures, and the ledger's voucher window
// and service as the run uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "vocre_fixture.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "platform/suite/text.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/generation/runnumber.h"
#include "vouchers/generation/voucherrows.h"

namespace vouchers_test {
namespace {

using ca::frmvocre;
using ca::VocreProbe;
namespace col = ca::vocre;

class Run : public VocreForm {
 protected:
  // Every line marked and made into one voucher without merging, the boxes counted from the run;
  // the lines as they stood before it.
  std::vector<std::string> VouchAllAsOneVoucher(frmvocre& f) {
    f.gAutoCard = false;
    f.gKMunit = false;
    VocreProbe::SelectAll(f);
    auto before = Rows("select * from pl_CO_CA_SPDf order by ID");
    seenBoxes_ = ui::Interactions().MessageBoxes().size();
    Press(f, "vouch");
    return before;
  }
};

// ---- marks and groups --------------------------------------------------------------------------

TEST_F(Run, SelectAllMarksCompleteRowsAndClearEmptiesEveryMark) {
  auto f = Open();
  EXPECT_FALSE(VocreProbe::Any(*f));
  VocreProbe::SelectAll(*f);
  VocreProbe::Clear(*f);
  EXPECT_EQ(f->SGD1.Rows(), 1);

  const long complete = Line("A", 10);
  const long noSummary = Line("A", 11, "ccomments = ''");
  const long deleted = Line("A", 12, "bdel = 1");
  f->subshow();
  ASSERT_EQ(f->SGD1.Rows(), 4);
  VocreProbe::SelectAll(*f);
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, complete), col::kMark), "Y");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, noSummary), col::kMark), "");
  // A complete row in the deleted colour stays unmarked: the run leaves such a line out, and a mark
  // would say it goes in.
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, deleted), col::kMark), "");
  EXPECT_TRUE(VocreProbe::Any(*f));
  f->SGD1.SetTextMatrix(RowOf(*f, noSummary), col::kMark, "x");
  VocreProbe::Clear(*f);
  for (int r = 1; r < f->SGD1.Rows(); ++r) EXPECT_EQ(f->SGD1.TextMatrix(r, col::kMark), "");
  f->SGD1.SetTextMatrix(1, col::kMark, "x");
  EXPECT_FALSE(VocreProbe::Any(*f));
}

TEST_F(Run, TheSelectAllButtonTogglesItsCaptionAndTheMarks) {
  Line("A", 10);
  auto f = Open();
  auto& button = f->Toolbar1.Buttons("deselall");
  const std::string select = ca::GetText("Norv.ca.tekvar.frmvocre.04515");
  ASSERT_EQ(button.Caption(), select);
  Press(*f, "deselall");
  EXPECT_EQ(f->SGD1.TextMatrix(1, col::kMark), "Y");
  EXPECT_EQ(button.Caption(), ca::GetText("全消"));
  EXPECT_EQ(button.ToolTipText(), ca::GetText("Norv.ca.tekvar.frmvocre.04553"));
  Press(*f, "deselall");
  EXPECT_EQ(f->SGD1.TextMatrix(1, col::kMark), "");
  EXPECT_EQ(button.Caption(), select);
  EXPECT_EQ(button.ToolTipText(), ca::GetText("Norv.ca.tekvar.frmvocre.04575"));
}

TEST_F(Run, GroupsFollowTheModeFromTheRunNumber) {
  // Start number 5: the greatest run number so far is 4.
  Line("X", 1, "bbuild = 1, copernum = 'B_4'");
  const long a1 = Line("A", 10, "cDeptID = '05'");
  const long b = Line("B", 11);
  const long a2 = Line("A", 12, "cDeptID = '06'");
  const long unmarked = Line("A", 13);
  auto f = Open();
  struct Case {
    const char* name;
    bool autoCard, deppart;
    const char *a1, *b, *a2;
  } cases[] = {
      {"one voucher", false, false, "5", "5", "5"},
      {"per kind", true, false, "6", "7", "6"},
      {"per kind and cost centre", true, true, "6", "7", "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f->gAutoCard = c.autoCard;
    f->gDeppart = c.deppart;
    Mark(*f, {a1, b, a2});
    VocreProbe::Groups(*f);
    EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, a1), col::kGroup), c.a1);
    EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, b), col::kGroup), c.b);
    EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, a2), col::kGroup), c.a2);
    EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, unmarked), col::kGroup), "");
  }
}

TEST_F(Run, TheIdsOfAGroupShareBusinessDepartmentAndOrderLine) {
  const long a = Line("A", 10);
  const long b = Line("A", 11, "iSBVSubSN = 2, cSBVCode = 'S1'");
  const long c = Line("A", 12);
  auto f = Open();
  std::string rows = "unchanged";
  f->SGD1.SetRow(0);
  EXPECT_EQ(f->GetIdsByGroup(RowOf(*f, c), rows), "");
  EXPECT_EQ(rows, "unchanged");
  f->SGD1.SetRow(1);
  // Both keys empty on a and c: they belong together, the clicked line first.
  EXPECT_EQ(f->GetIdsByGroup(RowOf(*f, c), rows), std::to_string(c) + "," + std::to_string(a));
  EXPECT_EQ(rows, std::to_string(RowOf(*f, c)) + "," + std::to_string(RowOf(*f, a)));
  EXPECT_EQ(f->GetIdsByGroup(RowOf(*f, b), rows), std::to_string(b));
  try {
    f->GetIdsByGroup(99, rows);
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Source(), "***Sub GetIdsByGroup of Form frmvocre");
  }
}

// ---- the run number ------------------------------------------------------------------------------

TEST_F(Run, TheRunNumberIsOneMoreThanTheGreatestEverGiven) {
  EXPECT_EQ(ca::RunNumberIn("12"), 12);
  EXPECT_EQ(ca::RunNumberIn("结转产品入库差异_7"), 7);
  EXPECT_EQ(ca::RunNumberIn("7_05"), 7);
  EXPECT_EQ(ca::RunNumberIn("CA2026010001"), std::nullopt);
  EXPECT_EQ(ca::RunNumberIn("A_B"), std::nullopt);
  EXPECT_EQ(ca::RunNumberIn(""), std::nullopt);
  // The run-number part alone: a cost centre's name, in digits or holding "_", is never read.
  struct Shape {
    const char* number;
    std::optional<int64_t> run;
  } shapes[] = {
      {"结转产品出库差异_1_3000000000", 1}, {"结转产品出库差异_1_2026", 1}, {"3_3000000000", 3},
      {"A_4_x_99", 4},  {"A_B_2026", std::nullopt}, {"A__7", std::nullopt},
  };
  for (const auto& c : shapes) EXPECT_EQ(ca::RunNumberIn(c.number), c.run) << c.number;

  struct Case {
    const char* name;
    std::vector<std::string> lines;   // copernum of lines
    std::vector<std::string> ledger;  // coutno_id, iflag of the module's ledger rows
    int32_t next;
  } cases[] = {
      {"nothing given yet", {}, {}, 1},
      {"kind prefix", {"结转产品入库差异_7"}, {}, 8},
      {"9 and 10 compared as numbers", {"10", "9"}, {}, 11},
      {"a number of an older line", {"A_12", "B_3"}, {}, 13},
      {"a voided ledger voucher's number", {"3"}, {"15', 1"}, 16},
      {"a deleted voucher's number kept by the ledger only", {}, {"A_20', null"}, 21},
      {"numbers of other shapes skipped", {"CA2026010001", "x_y"}, {}, 1},
      {"a cost centre named as a number", {"A_1_3000000000", "B_1_2026"}, {"A_2_2026', 0"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    for (const auto& n : c.lines) Line("A", 1, "copernum = N'" + n + "'");
    for (const auto& n : c.ledger)
      Exec("insert into GL_accvouch (coutsysname, iperiod, csign, ino_id, coutno_id, iflag) values ('CA', 3, '转', 1, N'" +
           n + ")");
    EXPECT_EQ(ca::NextRunNumber(*ca::G().gHoldConn), c.next);
  }
  // Another system's voucher numbers are not the module's.
  Exec("delete from GL_accvouch where coutsysname = 'CA'");
  Exec("delete from pl_CO_CA_SPDf");
  Exec("insert into GL_accvouch (coutsysname, iperiod, csign, ino_id, coutno_id) values ('FA', 3, '转', 1, '99')");
  EXPECT_EQ(ca::NextRunNumber(*ca::G().gHoldConn), 1);
  Exec("delete from GL_accvouch where coutsysname = 'FA'");
  // A run number past its range is refused in words, naming the greatest given and the bound.
  Line("A", 1, "copernum = 'A_2147483647_05'");
  try {
    ca::NextRunNumber(*ca::G().gHoldConn);
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Description(), ca::GetText("Norv.ca.tekvar.frmvocre.RunNumberFull", com::Variant("2147483647"),
                                           com::Variant("2147483647")));
  }
}

// ---- the interface rows --------------------------------------------------------------------------

TEST_F(Run, RowsPerVoucherWithAndWithoutMerging) {
  // a, c and d share cnum N1 and every account and auxiliary item; e has them too under N3; b
  // is another kind with a negative amount and a person on its debit side only. Every line
  // carries an item class, which no row passes on, and its credit department.
  const std::string same =
      "cnum = 'N1', cborperid = 'P1', cboriteid = 'I1', cboriteclsid = '01', clediteclsid = '02', cbordepid = 'D1'";
  const long a = Line("A", 100, same);
  const long b = Line("B", -250, "cborperid = 'P2', cboriteclsid = '01'");
  const long c = Line("A", 40, same);
  const long d = Line("B", 7, same);
  const long e = Line("A", 3, same + ", cnum = 'N3'");
  struct Case {
    const char* name;
    bool several, merge;
    std::vector<std::string> rows;  // coutno_id|coutid|cCode|md|mc|cperson_id|cdept_id|inid|coutsign
  } cases[] = {
      {"one voucher",
       false,
       false,
       {"5|BN1|140402|100|0|P1|D1|1|结转标准及差异", "5|LN1|500102|0|100|NULL|05|2|结转标准及差异",
        "5|BN2|140402|-250|0|P2|NULL|3|结转标准及差异", "5|LN2|500102|0|-250|NULL|05|4|结转标准及差异",
        "5|BN1|140402|40|0|P1|D1|5|结转标准及差异", "5|LN1|500102|0|40|NULL|05|6|结转标准及差异",
        "5|BN1|140402|7|0|P1|D1|7|结转标准及差异", "5|LN1|500102|0|7|NULL|05|8|结转标准及差异",
        "5|BN3|140402|3|0|P1|D1|9|结转标准及差异", "5|LN3|500102|0|3|NULL|05|10|结转标准及差异"}},
      {"one voucher merged",
       false,
       true,
       {"5|BN1|140402|147|0|P1|D1|1|结转标准及差异", "5|LN1|500102|0|147|NULL|05|2|结转标准及差异",
        "5|BN2|140402|-250|0|P2|NULL|3|结转标准及差异", "5|LN2|500102|0|-250|NULL|05|4|结转标准及差异",
        "5|BN3|140402|3|0|P1|D1|5|结转标准及差异", "5|LN3|500102|0|3|NULL|05|6|结转标准及差异"}},
      {"per kind",
       true,
       false,
       {"A_5|BN1|140402|100|0|P1|D1|1|A", "A_5|LN1|500102|0|100|NULL|05|2|A", "A_5|BN1|140402|40|0|P1|D1|3|A",
        "A_5|LN1|500102|0|40|NULL|05|4|A", "A_5|BN3|140402|3|0|P1|D1|5|A", "A_5|LN3|500102|0|3|NULL|05|6|A",
        "B_5|BN2|140402|-250|0|P2|NULL|1|B", "B_5|LN2|500102|0|-250|NULL|05|2|B",
        "B_5|BN1|140402|7|0|P1|D1|3|B", "B_5|LN1|500102|0|7|NULL|05|4|B"}},
      {"per kind merged",
       true,
       true,
       {"A_5|BN1|140402|140|0|P1|D1|1|A", "A_5|LN1|500102|0|140|NULL|05|2|A", "A_5|BN3|140402|3|0|P1|D1|3|A",
        "A_5|LN3|500102|0|3|NULL|05|4|A", "B_5|BN2|140402|-250|0|P2|NULL|1|B",
        "B_5|LN2|500102|0|-250|NULL|05|2|B", "B_5|BN1|140402|7|0|P1|D1|3|B", "B_5|LN1|500102|0|7|NULL|05|4|B"}},
  };
  for (const auto& c0 : cases) {
    SCOPED_TRACE(c0.name);
    ca::G().gTempDb->Execute("DELETE from " + table_);
    ca::VoucherRowRun run;
    run.condition = "where ID in (" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                    std::to_string(d) + "," + std::to_string(e) + ")";
    for (long id : {a, c, e})
      run.vouchers[c0.several ? std::make_pair("A_5", "A") : std::make_pair("5", "结转标准及差异")].push_back(id);
    for (long id : {b, d})
      run.vouchers[c0.several ? std::make_pair("B_5", "B") : std::make_pair("5", "结转标准及差异")].push_back(id);
    run.voucherType = "记";
    run.several = c0.several;
    run.merge = c0.merge;
    run.period = 3;
    run.billDate = "2026-3-5";
    run.maker = "O'Brien";
    run.year = "2026";
    run.table = table_;
    ca::BuildVoucherRows(*ca::G().gConn, run);
    EXPECT_EQ(Interface("coutno_id, coutid, cCode, md, mc, cperson_id, cdept_id, inid, coutsign"), c0.rows);
    // Fixed values of every row: the item class never passes, the date without leading zeros.
    EXPECT_EQ(Rows("select distinct ioutperiod, coutsysname, coutsysver, convert(varchar(10), doutbilldate, 120), "
                   "doutdate, idoc, cbill, citem_id, citem_class, csign, coutaccset, ioutyear, md_f, mc_f, "
                   "bvouchedit, bvouchaddordele, bvouchmoneyhold, bvalueedit, bcodeedit, bpcsedit, bdeptedit, "
                   "bitemedit, bcussupinput from " + table_ + " where coutid like 'B%' and cperson_id = 'P1'"),
              std::vector<std::string>{"3|CA|NULL|2026-03-05|NULL|0|O'Brien|I1|NULL|记|001|2026|0|0|True|False|True|False|False|True|True|True|True"});
  }
}

TEST_F(Run, ATextOverOneHundredCharactersFailsTheRows) {
  const long a = Line("A", 1);
  ca::VoucherRowRun run;
  run.condition = "where ID = " + std::to_string(a);
  run.vouchers[{std::string(101, 'K') + "_1", std::string(101, 'K')}] = {a};
  run.voucherType = "记";
  run.several = true;
  run.table = table_;
  EXPECT_THROW(ca::BuildVoucherRows(*ca::G().gConn, run), com::Error);
}

// ---- the run ----------------------------------------------------------------------------------------

TEST_F(Run, ARunNumbersTheMarkedLinesWritesTheirRowsAndShowsTheVouchers) {
  const long a = Line("结转产品入库差异", 30, "cZwVoucherType = N'记'");
  const long b = Line("结转本期发生人工费用", 20);
  const long incomplete = Line("结转本期发生人工费用", 5, "ccomments = ''");
  const long other = Line("结转本期发生人工费用", 9, "cuser = 'other'");
  const long left = Line("结转本期发生人工费用", 4);
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  f->gAutoCard = false;
  Mark(*f, {b, a, other});
  f->SGD1.SetTextMatrix(RowOf(*f, incomplete), col::kMark, "Y");
  const std::string leftOut = ca::GetText("Norv.ca.tekvar.frmvocre.04509") + ": " +
                              ca::GetText("Norv.ca.tekvar.frmvocre.RunLeftOut", 2) + "\r\n" + Label(*f, incomplete) +
                              ": " + ca::GetText("Norv.ca.tekvar.frmvocre.MissingSummary") + "\r\n" +
                              Label(*f, other) + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.04556", com::Variant("other"));
  ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), nullptr});
  Press(*f, "vouch");
  // The marked lines the run leaves out are named with why.
  EXPECT_EQ(Boxes(), std::vector<std::string>{leftOut});
  // The first marked line by id gives the run's voucher type; the ledger holds the interface rows.
  EXPECT_EQ(Rows("select coutno_id, coutid, md, mc, inid, coutsign, csign from GL_accvouch where coutsysname = 'CA' "
                 "order by i_id"),
            (std::vector<std::string>{"1|BN1|30|0|1|结转标准及差异|记", "1|LN1|0|30|2|结转标准及差异|记",
                                      "1|BN2|20|0|3|结转标准及差异|记", "1|LN2|0|20|4|结转标准及差异|记"}));
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  // Saved in the window: the lines are built.
  for (long id : {a, b})
    EXPECT_EQ(Line(id, "copernum, czwvouchertype, cbordepart, cleddepart, convert(varchar(10), ddate, 120), cuser, "
                       "cast(bbuild as int)"),
              "1|记|BN" + std::to_string(id == a ? 1 : 2) + "|LN" + std::to_string(id == a ? 1 : 2) + "|2026-03-15||1");
  // A line without rows keeps no number; another user's line keeps its claim.
  EXPECT_EQ(Line(incomplete, "isnull(copernum, 'none'), cuser, cast(bbuild as int)"), "none||0");
  EXPECT_EQ(Line(other, "isnull(copernum, 'none'), cuser"), "none|other");
  EXPECT_EQ(Line(left, "isnull(copernum, 'none'), cuser"), "none|");
  // The list lost the built lines; no mark, no run lock.
  EXPECT_EQ(RowOf(*f, a), -1);
  EXPECT_NE(RowOf(*f, left), -1);
  for (int r = 1; r < f->SGD1.Rows(); ++r) EXPECT_EQ(f->SGD1.TextMatrix(r, col::kMark), "");
  EXPECT_EQ(Rows("select csource from CA_control"), std::vector<std::string>{"auto"});
  EXPECT_EQ(VocreProbe::IdList(*f), std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(incomplete) +
                                        "," + std::to_string(other));

  // The next run, per kind, numbers on from 1.
  f->gAutoCard = true;
  Mark(*f, {left});
  ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), nullptr});
  Press(*f, "vouch");
  EXPECT_EQ(Line(left, "copernum, cast(bbuild as int)"), "结转本期发生人工费用_2|1");
}

// Nothing marked: the run ends at once and says so (what to mark, and how); no lock is taken and
// the interface table keeps its rows.
TEST_F(Run, NothingMarkedEndsTheRunWithItsMessage) {
  Line("A", 1);
  auto f = Open();
  Exec("insert into " + Bare() + " (coutno_id, md, mc) values ('old', 1, 1)");
  Press(*f, "vouch");
  EXPECT_EQ(Boxes(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmvocre.04509") + ": " +
                                              ca::GetText("Norv.ca.tekvar.frmvocre.NothingMarked")});
  EXPECT_EQ(Rows("select csource from CA_control"), std::vector<std::string>{"auto"});
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{"old"});
}

TEST_F(Run, ARunRefusedByAnotherUsersBatchRunKeepsTableAndMarks) {
  const long a = Line("A", 1);
  auto f = Open();
  Exec("insert into " + Bare() + " (coutno_id, md, mc) values ('theirs', 1, 1)");
  Exec("insert into CA_control (csource, cuser, ccomputer, cAuth, cID) values ('create', 'other', 'WS-OTHER', '1', '0')");
  f->gAutoCard = false;
  Mark(*f, {a});
  Press(*f, "vouch");
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(ca::GetText("Norv.ca.tekvar.frmvocre.04509") + ": ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("WS-OTHER"), std::string::npos) << boxes[0];
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{"theirs"});
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, a), col::kMark), "Y");
  EXPECT_EQ(Line(a, "isnull(copernum, 'none')"), "none");
}

// The computer's interface table holds a voucher of another user's window (one the ledger would
// refuse: unbalanced, an entry without the department its account asks for). The run writes,
// checks and shows its own voucher alone: it is kept, the window saves it, and the other voucher
// stays as it was, in the table and out of the ledger.
TEST_F(Run, AnotherWindowsVoucherIsNeitherRemovedNorCheckedNorShownByARun) {
  const long a = Line("A", 10);
  auto f = Open();
  f->gAutoCard = false;
  Exec("insert into " + Bare() + " (coutsysname, coutno_id, coutid, cCode, md, mc, inid) values "
       "('CA', 'theirs', 'B1', '500102', 5, 0, 1)");
  Mark(*f, {a});
  std::vector<std::string> listed;
  ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
    if (q.view)
      for (const auto& row : q.view->rows) listed.push_back(row[0]);
    ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), nullptr});
  });
  struct NoAsker {
    ~NoAsker() { ui::Interactions().SetAsker(nullptr); }
  } noAsker;
  Press(*f, "vouch");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(listed, (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(Rows("select distinct coutno_id from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"1"});
  EXPECT_EQ(Line(a, "copernum, cast(bbuild as int)"), "1|1");
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{"theirs"});
}

// The marked lines were taken since they were marked: the run says by whom (or that none is left)
// in one box, writes nothing and keeps the lines as they are.
TEST_F(Run, ARunWhoseMarkedLinesWereTakenSaysByWhom) {
  struct Case {
    const char* since;  // what happened to the lines after they were marked
    std::string box;
    const char* kept;  // copernum, cuser, bbuild of the first line afterwards
  } cases[] = {
      {"cuser = 'zhang'", ca::GetText("Norv.ca.tekvar.frmvocre.ClaimedByOthers", com::Variant("li, zhang")), "none|zhang|0"},
      {"bbuild = 1", ca::GetText("Norv.ca.tekvar.frmvocre.NoLineLeft"), "none||1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since);
    Exec("delete from pl_CO_CA_SPDf");
    const long a = Line("A", 10), b = Line("B", 20);
    auto f = Open();
    f->gAutoCard = false;
    Mark(*f, {a, b});
    Exec(std::string("update pl_CO_CA_SPDf set ") + c.since + " where ID = " + std::to_string(a));
    Exec(std::string("update pl_CO_CA_SPDf set ") + (std::string(c.since).find("cuser") != std::string::npos
                                                         ? "cuser = 'li'" : c.since) +
         " where ID = " + std::to_string(b));
    Press(*f, "vouch");
    EXPECT_EQ(Boxes(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " + c.box});
    EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
    EXPECT_EQ(Line(a, "isnull(copernum, 'none'), cuser, cast(bbuild as int)"), c.kept);
    EXPECT_EQ(Rows("select csource from CA_control"), std::vector<std::string>{"auto"});
    f->Close();
  }
}

TEST_F(Run, TwentyFiveThousandMarkedIdsGoAsListsOfAtMostTenThousandAndOne) {
  auto f = Open();
  f->SGD1.SetRows(25001);
  for (int r = 1; r <= 25000; ++r) {
    f->SGD1.SetTextMatrix(r, col::kId, std::to_string(100000 + r));
    f->SGD1.SetTextMatrix(r, col::kType, "A");
    f->SGD1.SetTextMatrix(r, col::kMark, "Y");
  }
  // Every list of ids any statement on the lines names: the run names each id once, in the table
  // of its lines that the rest of the run reads.
  std::vector<size_t> lists;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.find("pl_CO_CA_SPDf") == std::string::npos) return;
    for (size_t at = e.original.find("in ("); at != std::string::npos; at = e.original.find("in (", at + 1)) {
      if (!std::isdigit(static_cast<unsigned char>(e.original[at + 4]))) continue;
      const size_t end = e.original.find(')', at);
      lists.push_back(std::count(e.original.begin() + at, e.original.begin() + end, ',') + 1);
    }
  });
  Press(*f, "vouch");
  db::SetTrace({});
  EXPECT_EQ(lists, (std::vector<size_t>{10001, 10001, 4998}));
  // None of these ids is a line: nothing is claimed, and the one box says that no line is left.
  EXPECT_EQ(Boxes(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " +
                                              ca::GetText("Norv.ca.tekvar.frmvocre.NoLineLeft")});
}

// Each list's statement claims the free lines of its own list and keeps the user's own: it does
// not write again the lines the lists before it claimed, which grew with the square of a month.
TEST_F(Run, EachClaimStatementWritesOnlyTheLinesOfItsList) {
  const long a = Line("A", 10), b = Line("A", 11), mine = Line("A", 12, "cuser = N'" + userId_ + "'");
  const long other = Line("A", 13, "cuser = N'other'"), elsewhere = Line("A", 14);
  std::vector<long long> written;
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.find("set cuser = N'") != std::string::npos && e.errorNumber == 0) written.push_back(e.rowsAffected);
  });
  ca::CurrentConn().Execute(frmvocre::ClaimStatements(
      {std::to_string(a) + "," + std::to_string(b), std::to_string(mine) + "," + std::to_string(other)}, userId_));
  db::SetTrace({});
  EXPECT_EQ(written, (std::vector<long long>{2, 1}));
  const std::string user = userId_;
  for (const auto& [id, cuser] : std::vector<std::pair<long, std::string>>{
           {a, user}, {b, user}, {mine, user}, {other, "other"}, {elsewhere, ""}})
    EXPECT_EQ(Line(id, "cuser"), cuser) << id;
}

TEST_F(Run, AFailureInsideTheRunLeavesEveryLineAsItWas) {
  struct Case {
    const char* name;
    db::Fault fault;
  } cases[] = {
      {"second insert", db::Fault("insert into .*GL_CAInterface", 2)},
      // The third commit is the run's: the run lock and the lines' locks commit before it.
      {"commit", db::Fault("^COMMIT", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from pl_CO_CA_SPDf");
    const long a = Line("A", 10);
    const long b = Line("B", 20);
    const long other = Line("B", 30, "cuser = 'other'");
    auto f = Open();
    f->gAutoCard = true;
    Mark(*f, {a, b, other});
    const auto before = Rows("select * from pl_CO_CA_SPDf order by ID");
    seenBoxes_ = ui::Interactions().MessageBoxes().size();
    db::AddFault(c.fault);
    Press(*f, "vouch");
    EXPECT_EQ(db::PendingFaults(), 0);
    EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
    EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Injected fault"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " +
                            ca::GetText("Norv.ca.tekvar.frmvocre.GenerateFailed"));
    EXPECT_EQ(Rows("select csource from CA_control"), std::vector<std::string>{"auto"});
    for (int r = 1; r < f->SGD1.Rows(); ++r) EXPECT_EQ(f->SGD1.TextMatrix(r, col::kMark), "");
    f->Unload();
  }
}

// A run that meets a lock each time runs again as a whole, to its bound (nobody answers: each
// question takes its default, Yes), then gives up with nothing of it left.
TEST_F(Run, ARunThatStaysLockedGivesUpAtItsBound) {
  Exec("delete from pl_CO_CA_SPDf");
  const long a = Line("A", 10);
  auto f = Open();
  Mark(*f, {a});
  const auto before = Rows("select * from pl_CO_CA_SPDf order by ID");
  seenBoxes_ = ui::Interactions().MessageBoxes().size();
  for (int i = 0; i < 14; ++i) db::AddFault(db::Fault("insert into .*GL_CAInterface", 1, db::kErrRecordLocked, "locked"));
  Press(*f, "vouch");
  EXPECT_EQ(db::PendingFaults(), 1);
  db::ClearFaults();
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 7u);
  const std::string title = ca::GetText("Norv.ca.tekvar.frmbackground.00706");
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(boxes[i], title + ": " + ca::GetText("Norv.ca.tekvar.handle.00882")) << i;
  EXPECT_NE(boxes[5].find("locked"), std::string::npos) << boxes[5];
  EXPECT_EQ(boxes[6], title + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.GenerateFailed"));
  EXPECT_EQ(Rows("select csource from CA_control"), std::vector<std::string>{"auto"});
  f->Unload();
}

TEST_F(Run, AVoucherThatDoesNotBalanceIsNotKept) {
  const long a = Line("A", 10);
  auto f = Open();
  // A ledger-side trigger that spoils the first debit row.
  ExecSqlite("create trigger spoil after insert on " + Bare() +
             " when new.inid = 1 begin update " + Bare() +
             " set md = md + 1 where rowid = new.rowid; end");
  f->gAutoCard = false;
  Mark(*f, {a});
  Press(*f, "vouch");
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("借贷不平衡"), std::string::npos) << boxes[0];
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  EXPECT_EQ(Line(a, "isnull(copernum, 'none'), cuser, cast(bbuild as int)"), "none||0");
}

// A line whose account is kept by department and carries none would give the ledger an entry it
// refuses: the run says which line and where to complete it, and writes nothing (no interface
// row, no number or stamp on a line, no claim); with the departments given the run goes through.
TEST_F(Run, AnEntryWithoutItsDepartmentRefusesTheRunAndWritesNothing) {
  const std::string ident = Scalar("select IdentCode from Caq_COReal where iRealCOID = 1");
  const std::string centre = Scalar("select cDepName from Caq_CostCenter where cDeptID = '05'");
  const struct Case {
    const char* name;
    bool several, merge;
  } cases[] = {{"one voucher", false, false}, {"one voucher merged", false, true}, {"per kind", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from pl_CO_CA_SPDf");
    Line("A", 10);
    // The credit account 500102 without its department; the debit account 500103 of an object's
    // line (its centre the object's) without one.
    const long b = Line("A", 20, "cleddepid = null");
    const long d = Line("B", 30, "cborsjtid = '500103', cPPid = 1, cUsePPID = 0, cDeptID = null");
    auto f = Open();
    f->gAutoCard = c.several;
    f->gKMunit = c.merge;
    VocreProbe::SelectAll(*f);
    const auto before = Rows("select * from pl_CO_CA_SPDf order by ID");
    seenBoxes_ = ui::Interactions().MessageBoxes().size();
    Press(*f, "vouch");
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " +
                                       ca::GetText("Norv.ca.tekvar.frmvocre.NoDept") + "\r\n" +
                                       ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptCredit", "A " + centre + " 20.00",
                                                   "500102") +
                                       "\r\n" +
                                       ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptDebit",
                                                   "B " + ident + " " + centre + " 30.00", "500103") +
                                       "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptWhere")});
    EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
    EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
    EXPECT_EQ(Rows("select count(*) from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select csource from CA_control"), std::vector<std::string>{"auto"});

    // Given their departments, the lines make their voucher.
    Exec("update pl_CO_CA_SPDf set cleddepid = '05' where ID = " + std::to_string(b));
    Exec("update pl_CO_CA_SPDf set cbordepid = '05' where ID = " + std::to_string(d));
    VocreProbe::SelectAll(*f);
    ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), nullptr});
    Press(*f, "vouch");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Rows("select count(*) from GL_accvouch where coutsysname = 'CA' and ccode in ('500102', '500103') and "
                   "isnull(cdept_id, '') <> '05'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf where cast(bbuild as int) = 1"), std::vector<std::string>{"3"});
    f->Unload();
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
  }
}

// A centre the cost centre map gives no department: the refusal names it once, however many of its
// lines are refused (its own or its cost object's), and says that mapping it and calculating again
// fills them.
TEST_F(Run, ARefusalNamesTheCentresTheMapGivesNoDepartment) {
  const std::string ident = Scalar("select IdentCode from Caq_COReal where iRealCOID = 1");
  const std::string centre = Scalar("select cDepName from Caq_CostCenter where cDeptID = '05'");
  Exec("delete from ca_costcentermap where cCostCenterCode = '05'");
  Exec("delete from pl_CO_CA_SPDf");
  Line("A", 20, "cleddepid = null");
  Line("B", 30, "cborsjtid = '500103', cPPid = 1, cUsePPID = 0, cDeptID = null");
  auto f = Open();
  const auto before = VouchAllAsOneVoucher(*f);
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{
                ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.NoDept") +
                "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptCredit", "A " + centre + " 20.00", "500102") +
                "\r\n" +
                ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptDebit", "B " + ident + " " + centre + " 30.00", "500103") +
                "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptMap", "05 " + centre) + "\r\n" +
                ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptWhere")});
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
  f->Unload();
}

// More entries without their department than a screenful: the first twenty are named, one "..."
// stands for the rest, and what to do still ends the message.
TEST_F(Run, ALongListOfEntriesWithoutDepartmentIsCutAfterTwenty) {
  const std::string centre = Scalar("select cDepName from Caq_CostCenter where cDeptID = '05'");
  Exec("delete from pl_CO_CA_SPDf");
  for (int amount = 1; amount <= 25; ++amount) Line("A", amount, "cleddepid = null");
  auto f = Open();
  const auto before = VouchAllAsOneVoucher(*f);
  std::string expected =
      ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.NoDept");
  for (int amount = 1; amount <= 20; ++amount)
    expected += "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptCredit",
                                      "A " + centre + " " + std::to_string(amount) + ".00", "500102");
  expected += "\r\n...\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.NoDeptWhere");
  EXPECT_EQ(Boxes(), std::vector<std::string>{expected});
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  EXPECT_EQ(Rows("select * from pl_CO_CA_SPDf order by ID"), before);
  f->Unload();
}

// ---- the ledger's voucher window and service ---------------------------------------------------------

TEST_F(Run, TheInterfaceTableIsOneTableFromTempdbAndTheModuleConnection) {
  auto& gl = *ca::G().gGLService;
  EXPECT_EQ(gl.InterfaceTableName(), table_);
  EXPECT_FALSE(gl.ComputerName().empty());
  ca::G().gConn->Execute("insert into " + table_ + " (coutno_id, md, mc) values ('x', 1, 1)");
  auto rs = ca::G().gTempDb->Query("select count(*) from " + table_);
  EXPECT_EQ(rs->Fields(0L).Value().ToLong(), 1);
  ca::G().gTempDb->Execute("DELETE from " + table_);
  EXPECT_EQ(ca::G().gConn->Execute("select count(*) from " + table_)->Fields(0L).Value().ToLong(), 0);
  int16_t period = 0;
  gl.DateToPeriod(com::Variant::FromDate(host_test::Day(2026, 3, 5)), period);
  EXPECT_EQ(period, 3);
}

TEST_F(Run, TheVoucherWindowSavesEachChosenVoucherOnceThroughItsSaveEvent) {
  const long a = Line("A", 10);
  const long b = Line("B", 20);
  auto f = Open();
  f->gAutoCard = true;
  Mark(*f, {a, b});
  std::vector<std::string> saved;
  auto window = f->VoucherWindow();
  auto handler = window->OnSave;
  window->OnSave = [&](iface::RowCursorPtr& rst, bool& ok) {
    saved.push_back(rst->Field("coutno_id").ToString());
    handler(rst, ok);
  };
  ui::Interactions().Queue({"voucher", "CA0602", com::Variant("A_1"), nullptr});
  Press(*f, "vouch");
  EXPECT_EQ(saved, std::vector<std::string>{"A_1"});
  EXPECT_EQ(Line(a, "cast(bbuild as int)"), "1");
  // The voucher not saved gives its line back as it was, unnumbered, and leaves the interface table.
  EXPECT_EQ(Line(b, "isnull(copernum, 'none'), cast(bbuild as int)"), "none|0");
  EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
  // The ledger holds the saved voucher only.
  EXPECT_EQ(Rows("select distinct coutno_id from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"A_1"});
  std::string message;
  int16_t flag = 0;
  EXPECT_TRUE(ca::G().gGLService->CanChangeVoucher("CA", "A", "A_1 ", message, flag));
  EXPECT_FALSE(ca::G().gGLService->CanChangeVoucher("CA", "B", "B_1", message, flag));
  EXPECT_FALSE(message.empty());
}

// A save the module cannot record (its lines not marked built) is refused and said at once: the
// voucher stays out of the ledger, its lines stay pending and a later run makes it again.
TEST_F(Run, AFailedSaveSaysWhyAndTheLinesAreGeneratedAgain) {
  const long a = Line("A", 10);
  auto f = Open();
  f->gAutoCard = false;
  Mark(*f, {a});
  db::AddFault(db::Fault("set bBuild = '1'", 1, db::kErrProvider, "disk full"));
  ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), nullptr});
  Press(*f, "vouch");
  EXPECT_EQ(Boxes(), std::vector<std::string>{ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " +
                                              ca::GetText("Norv.ca.tekvar.frmvocre.SaveFailed", com::Variant("1"),
                                                          com::Variant("disk full"))});
  EXPECT_EQ(Rows("select count(*) from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"0"});
  // The line is as before the run: unnumbered, so that the voucher line form edits it.
  EXPECT_EQ(Line(a, "isnull(copernum, 'none'), cuser, cast(bbuild as int)"), "none||0");
  EXPECT_NE(RowOf(*f, a), -1);
  // Marked again, the next run saves it, under the number nothing kept.
  Mark(*f, {a});
  ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), nullptr});
  Press(*f, "vouch");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(Line(a, "copernum, cast(bbuild as int)"), "1|1");
  EXPECT_EQ(Rows("select distinct coutno_id from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"1"});
}

// A failed run says that the generation failed, in every language: not the reversal's words.
TEST(GenerationTexts, AFailedRunIsNoFailedReversal) {
  for (const char* lang : {"zh-CN", "zh-TW", "en-US"}) {
    suite::Texts texts(MORVANE_RES_DIR, lang);
    EXPECT_TRUE(texts.Has("Norv.ca.tekvar.frmvocre.GenerateFailed")) << lang;
    EXPECT_NE(texts.Lookup("Norv.ca.tekvar.frmvocre.GenerateFailed"), texts.Lookup("Norv.ca.tekvar.frmvodel.02882"))
        << lang;
  }
}

}  // namespace
}  // namespace vouchers_test
