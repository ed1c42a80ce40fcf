// What a generation run does to the lines beside the vouchers it makes: a voucher the window does
// not save gives its lines back as they were; several vouchers split by cost centre when asked;
// and a second session's work on a line (its edit lock, its claim, its change of figures) is never
// taken into a voucher unseen: the line is left out and named, or its new figures are shown and
// chosen. The second session writes through its own connection, as another user's portal does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/ui/interactions.h"
#include "vocre_fixture.h"
#include "vouchers/generation/frmvocre.h"

namespace vouchers_test {
namespace {

namespace col = ca::vocre;

class RunLines : public VocreForm {
 protected:
  std::string Title() { return ca::GetText("Norv.ca.tekvar.frmvocre.04509"); }
  std::vector<std::string> Boxes() { return Started::Boxes(); }
  // The columns a run writes on a line, and the line's claim and state, of every line.
  std::vector<std::string> Lines() {
    return Rows("select ID, isnull(copernum, 'null'), isnull(czwvouchertype, 'null'), isnull(cbordepart, 'null'), "
                "isnull(cleddepart, 'null'), isnull(convert(varchar(10), ddate, 120), 'null'), isnull(cuser, 'null'), "
                "cast(bbuild as int), cast(bdel as int), iamo from pl_CO_CA_SPDf order by ID");
  }
  std::vector<std::string> Locks() { return Rows("select csource, isnull(cID, ''), cuser from CA_control order by 1, 2"); }
  // Another user's voucher line form holds an edit of line `id` open (its record lock).
  void EditedByOther(long id) {
    Exec("insert into CA_control (csource, cID, cuser, ccomputer, cAuth) values ('sheet', '" + std::to_string(id) +
         "', 'zhang', 'WS-ZHANG', '0')");
  }
  std::string HeldText() {
    return ca::GetText("Norv.ca.tekvar.handle.00860", com::Variant("zhang"));
  }
  void SaveAll() { ui::Interactions().Queue({"voucher", "CA0602", com::Variant("*"), nullptr}); }
  // A case of a table starts with no voucher lines and no voucher of this module in the ledger.
  void NoLinesNorVouchers() {
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
  }
};

// ---- a voucher the window does not save ----------------------------------------------------------

// Cancel in the voucher window (or a save of some vouchers only) leaves every line of an unsaved
// voucher exactly as before the run: number, voucher type, sides, date and claim; the interface
// table keeps none of its rows; the voucher line form's rule (a numbered line is not edited)
// finds it free again.
TEST_F(RunLines, AVoucherTheWindowDoesNotSaveLeavesItsLinesAsBeforeTheRun) {
  struct Case {
    const char* name;
    bool several, merge;
    const char* answer;     // the voucher window's
    const char* savedKind;  // the kind whose voucher was saved ("" none)
  } cases[] = {
      {"one voucher, cancelled", false, false, "cancel", ""},
      {"per kind merged, cancelled", true, true, "cancel", ""},
      {"per kind, one of two saved", true, false, "A_1", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoLinesNorVouchers();
    // Lines with values of their own in every column the run writes.
    const long a = Line("A", 10, "cZwVoucherType = N'记', cbordepart = 'B0', cleddepart = 'L0', ddate = '2026-03-01'");
    const long b = Line("B", 20, "cZwVoucherType = N'收'");
    const long c2 = Line("B", 30);
    auto f = Open();
    f->gAutoCard = c.several;
    f->gKMunit = c.merge;
    Mark(*f, {a, b, c2});
    const auto before = Lines();
    ui::Interactions().Queue({"voucher", "CA0602", com::Variant(c.answer), nullptr});
    Boxes();
    Press(*f, "vouch");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    auto after = Lines();
    if (*c.savedKind) {
      // The saved voucher's line is built; the others are as they were.
      EXPECT_EQ(Line(a, "copernum, czwvouchertype, cast(bbuild as int)"), "A_1|记|1");
      after.erase(after.begin());
      EXPECT_EQ(after, std::vector<std::string>(before.begin() + 1, before.end()));
    } else {
      EXPECT_EQ(after, before);
    }
    EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
    EXPECT_EQ(Locks(), std::vector<std::string>{"auto||" + userId_});
    // The lines are pending and free: listed, unnumbered, and marked again by a click.
    for (long id : {b, c2}) {
      ASSERT_NE(RowOf(*f, id), -1);
      f->SGD1.ClickCell(RowOf(*f, id), col::kMark);
      EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, id), col::kMark), "Y");
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    f->Unload();
  }
}

// ---- several vouchers by cost centre -------------------------------------------------------------

TEST_F(RunLines, SeveralVouchersSplitByCostCentreOnlyWhenTicked) {
  struct Case {
    const char* name;
    bool byCentre;
    std::vector<std::string> vouchers;  // lines per voucher: count, centres, kinds
  } cases[] = {
      {"per kind", false, {"2|2|1", "1|1|1"}},
      {"per kind and cost centre", true, {"1|1|1", "1|1|1", "1|1|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoLinesNorVouchers();
    const long a05 = Line("A", 10, "cDeptID = '05'");
    const long a06 = Line("A", 12, "cDeptID = '06'");
    const long b05 = Line("B", 11, "cDeptID = '05'");
    auto f = Open();
    f->gAutoCard = true;
    f->gDeppart = c.byCentre;
    ASSERT_NE(f->SGD1.TextMatrix(RowOf(*f, a05), col::kCostCentre), f->SGD1.TextMatrix(RowOf(*f, a06), col::kCostCentre));
    Mark(*f, {a05, a06, b05});
    SaveAll();
    Press(*f, "vouch");
    EXPECT_EQ(Rows("select count(*), count(distinct cDeptID), count(distinct cType) from pl_CO_CA_SPDf "
                   "where bbuild = 1 group by copernum order by min(ID)"),
              c.vouchers);
    // Every voucher is in the ledger, each balanced, and the next run numbers on.
    EXPECT_EQ(Rows("select count(distinct coutno_id) from GL_accvouch where coutsysname = 'CA'"),
              std::vector<std::string>{std::to_string(c.vouchers.size())});
    EXPECT_EQ(Rows("select coutno_id from GL_accvouch where coutsysname = 'CA' group by coutno_id "
                   "having abs(sum(md) - sum(mc)) > 0.005"),
              std::vector<std::string>{});
    f->Unload();
  }
}

// ---- a line listed on several rows ------------------------------------------------------------------

// A line the list shows on two rows goes into the run once, into the voucher of its first row's
// kind: thirty lines of two kinds, each shown again under the other kind after all of them, the
// copies in reverse order.
TEST_F(RunLines, ALineListedTwiceGoesIntoTheVoucherOfItsFirstRowOnce) {
  NoLinesNorVouchers();
  std::vector<long> ids;
  for (int i = 0; i < 30; ++i) ids.push_back(Line(i % 2 ? "A" : "B", 10 + i));
  auto f = Open();
  f->gAutoCard = true;
  ui::SuperGrid& g = f->SGD1;
  const int listed = g.Rows();
  for (int r = listed - 1; r >= 1; --r) {
    const int copy = g.Rows();
    g.SetRows(copy + 1);
    for (int c = 0; c < g.Cols(); ++c) g.SetTextMatrix(copy, c, g.TextMatrix(r, c));
    g.SetTextMatrix(copy, col::kType, g.TextMatrix(r, col::kType) == "A" ? "B" : "A");
  }
  for (int r = 1; r < g.Rows(); ++r) g.SetTextMatrix(r, col::kMark, "Y");
  SaveAll();
  Press(*f, "vouch");
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(Line(ids[i], "left(copernum, 2) + '|' + cast(cast(bbuild as int) as varchar(1))"),
              std::string(i % 2 ? "A" : "B") + "_|1")
        << ids[i];
  // Each line once in the ledger: a debit and a credit row.
  EXPECT_EQ(Rows("select count(*), count(distinct coutid) from GL_accvouch where coutsysname = 'CA'"),
            std::vector<std::string>{"60|60"});
  f->Unload();
}

// A cost centre named in digits is part of its vouchers' numbers ("A_1_3000000000") but never read
// as a run number: the next run is numbered on from the run's own part, however great or small the
// name's number, and runs as the first did.
TEST_F(RunLines, ACostCentreNamedAsANumberLeavesTheNextRunItsNumber) {
  for (const char* name : {"3000000000", "2026"}) {
    SCOPED_TRACE(name);
    NoLinesNorVouchers();
    Exec(std::string("update department set cDepName = '") + name + "' where cDepCode = '05'");
    const long first = Line("A", 10, "cDeptID = '05'");
    const long second = Line("A", 12, "cDeptID = '05'");
    auto f = Open();
    f->gAutoCard = true;
    f->gDeppart = true;
    Boxes();
    for (long id : {first, second}) {
      Mark(*f, {id});
      SaveAll();
      Press(*f, "vouch");
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Line(first, "copernum, cast(bbuild as int)"), std::string("A_1_") + name + "|1");
    EXPECT_EQ(Line(second, "copernum, cast(bbuild as int)"), std::string("A_2_") + name + "|1");
    f->Unload();
  }
}

// ---- another session's work on a marked line ------------------------------------------------------

// A line the other user is editing (its record lock held) is not marked by select all and not
// taken by the run, whether the edit began before select all or between select all and the run;
// each time the line is named with the holder, and the voucher holds the other lines only.
TEST_F(RunLines, ALineAnotherUserIsEditingIsLeftOutAndNamedBySelectAllAndByTheRun) {
  for (bool beforeSelectAll : {true, false}) {
    SCOPED_TRACE(beforeSelectAll ? "edit began before select all" : "edit began after select all");
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from CA_control");
    Exec("delete from GL_accvouch where coutsysname = 'CA'");
    const long a = Line("A", 10), held = Line("A", 20), b = Line("A", 30);
    auto f = Open();
    f->gAutoCard = false;
    Boxes();
    if (beforeSelectAll) EditedByOther(held);
    Press(*f, "deselall");
    if (beforeSelectAll) {
      EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, held), col::kMark), "");
      EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.InUseOne", 1) +
                                                  "\r\n" + Label(*f, held) + ": " + HeldText()});
    } else {
      EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, held), col::kMark), "Y");
      EXPECT_EQ(Boxes(), std::vector<std::string>{});
      EditedByOther(held);
    }
    const std::string label = Label(*f, held);
    SaveAll();
    Press(*f, "vouch");
    if (beforeSelectAll) {
      EXPECT_EQ(Boxes(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + Title() + ": " +
                                                  ca::GetText("Norv.ca.tekvar.frmvocre.RunLeftOutOne", 1) + "\r\n" +
                                                  label + ": " + HeldText()});
    }
    // The voucher holds the two free lines; the held line is untouched and its lock is the holder's.
    EXPECT_EQ(Rows("select sum(md) from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"40"});
    EXPECT_EQ(Line(a, "cast(bbuild as int)") + Line(b, "cast(bbuild as int)"), "11");
    EXPECT_EQ(Line(held, "isnull(copernum, 'null'), cuser, cast(bbuild as int)"), "null||0");
    EXPECT_EQ(Locks(), (std::vector<std::string>{"auto||" + userId_, "sheet|" + std::to_string(held) + "|zhang"}));
    f->Unload();
  }
}

// The run takes its locks in the order of the lock table's key, where "10" comes before "9": the
// lines others hold are still named in the order of the list's rows.
TEST_F(RunLines, LinesOthersAreEditingAreNamedInTheOrderOfTheRows) {
  NoLinesNorVouchers();
  Exec("delete from CA_control");
  // Two lines whose ids differ in their count of digits (9 and 10, or 99 and 100, ...).
  long first = Line("A", 10, "iOrder = 1");
  for (int tries = 0; std::to_string(first + 1).size() == std::to_string(first).size(); ++tries) {
    ASSERT_LT(tries, 2000);
    Exec("delete from pl_CO_CA_SPDf where ID = " + std::to_string(first));
    first = Line("A", 10, "iOrder = 1");
  }
  const long second = Line("A", 20, "iOrder = 2"), free = Line("A", 30, "iOrder = 3");
  auto f = Open();
  f->gAutoCard = false;
  Press(*f, "deselall");
  Boxes();
  ASSERT_LT(RowOf(*f, first), RowOf(*f, second));
  EditedByOther(second);
  EditedByOther(first);
  const std::string named = Label(*f, first) + ": " + HeldText() + "\r\n" + Label(*f, second) + ": " + HeldText();
  SaveAll();
  Press(*f, "vouch");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.RunLeftOut", 2) +
                                              "\r\n" + named});
  EXPECT_EQ(Line(free, "cast(bbuild as int)"), "1");
  EXPECT_EQ(Line(first, "isnull(copernum, 'null')") + Line(second, "isnull(copernum, 'null')"), "nullnull");
  f->Unload();
}

// A marked line whose figures another user changed after the list showed them is named with what
// the list showed and what is stored; Yes posts the stored figures, No posts nothing and the list
// shows them. An unchanged line is posted without a question.
TEST_F(RunLines, ALineChangedSinceItWasShownIsNamedAndPostedOnlyWhenChosen) {
  struct Case {
    const char* name;
    long answer;
    std::vector<std::string> ledger;  // sum of the debit side of the ledger's vouchers
    const char* line;                 // the changed line afterwards: amount, account, built
  } cases[] = {
      {"post the new figures", ca::vbYes, {"130"}, "100|140403|1"},
      {"refresh", ca::vbNo, {"NULL"}, "100|140403|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoLinesNorVouchers();
    const long changed = Line("A", 12.5), same = Line("A", 30);
    auto f = Open();
    f->gAutoCard = false;
    f->SGD1.ClickCell(RowOf(*f, changed), col::kMark);
    f->SGD1.ClickCell(RowOf(*f, same), col::kMark);
    const std::string label = Label(*f, changed);
    EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, changed), col::kAmount), "12.50");
    // The other user's voucher line form stores a new amount and debit account.
    Exec("update pl_CO_CA_SPDf set iamo = 100, cborsjtid = '140403' where ID = " + std::to_string(changed));
    Boxes();
    ui::Interactions().QueueAnswer(c.answer);
    SaveAll();
    Press(*f, "vouch");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::to_string(ca::vbYesNo + ca::vbQuestion) + " " + Title() + ": " +
                            ca::GetText("Norv.ca.tekvar.frmvocre.ChangedSinceShownOne", 1) + "\r\n" + label + ": " +
                            f->SGD1.TextMatrix(0, col::kDebit) + " 140402 -> 140403; " +
                            f->SGD1.TextMatrix(0, col::kAmount) + " 12.50 -> 100.00" + "\r\n\r\n" +
                            ca::GetText("Norv.ca.tekvar.frmvocre.PostOrRefresh"));
    EXPECT_EQ(Rows("select sum(md) from GL_accvouch where coutsysname = 'CA'"), c.ledger);
    EXPECT_EQ(Line(changed, "iamo, cborsjtid, cast(bbuild as int)"), c.line);
    if (c.answer == ca::vbNo) {
      // Nothing of the run is left, and the list shows what is stored.
      EXPECT_EQ(Line(same, "isnull(copernum, 'null'), cuser, cast(bbuild as int)"), "null||0");
      EXPECT_EQ(Interface("coutno_id"), std::vector<std::string>{});
      EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, changed), col::kAmount), "100.00");
      EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, changed), col::kDebit), "140403");
    }
    EXPECT_EQ(Locks(), std::vector<std::string>{"auto||" + userId_});
    f->Unload();
  }
}

// A line another user changes again each time its user has chosen the new figures is asked about
// a bounded number of times; the last choice posts nothing and says so, never ending silently.
TEST_F(RunLines, ALineThatKeepsChangingIsAskedAboutABoundedNumberOfTimesAndNothingPosted) {
  const long changed = Line("A", 12.5);
  auto f = Open();
  f->gAutoCard = false;
  f->SGD1.ClickCell(RowOf(*f, changed), col::kMark);
  Exec("update pl_CO_CA_SPDf set iamo = 100 where ID = " + std::to_string(changed));
  Boxes();
  // Each question is answered Yes after the other user has changed the line once more.
  int asked = 0;
  ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
    if (q.prompt.find(ca::GetText("Norv.ca.tekvar.frmvocre.PostOrRefresh")) == std::string::npos) return;
    ++asked;
    Exec("update pl_CO_CA_SPDf set iamo = iamo + 1 where ID = " + std::to_string(changed));
    ui::Interactions().QueueAnswer(ca::vbYes);
  });
  struct NoAsker {
    ~NoAsker() { ui::Interactions().SetAsker(nullptr); }
  } noAsker;
  SaveAll();
  Press(*f, "vouch");
  EXPECT_EQ(asked, 3);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes.back(), "64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.KeptChanging"));
  EXPECT_EQ(Rows("select count(*) from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"0"});
  EXPECT_EQ(Line(changed, "iamo, isnull(copernum, 'null'), cuser, cast(bbuild as int)"), "103|null||0");
  EXPECT_EQ(Locks(), std::vector<std::string>{"auto||" + userId_});
  f->Unload();
}

// Select all leaves another user's claimed line unmarked and says so; the run names every marked
// line it leaves out, with why (claimed, built, deleted or gone since the list showed it), and
// makes the voucher of the others.
TEST_F(RunLines, EveryLineTheRunLeavesOutIsNamedWithWhy) {
  const long good = Line("A", 10), claimedBefore = Line("A", 11, "cuser = 'li'");
  const long claimed = Line("A", 12), built = Line("A", 13), deleted = Line("A", 14), gone = Line("A", 15);
  auto f = Open();
  f->gAutoCard = false;
  Boxes();
  Press(*f, "deselall");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, claimedBefore), col::kMark), "");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.InUseOne", 1) +
                                              "\r\n" + Label(*f, claimedBefore) + ": " +
                                              ca::GetText("Norv.ca.tekvar.frmvocre.04556", com::Variant("li"))});
  const long leftOut[] = {claimed, built, deleted, gone};
  std::vector<std::string> labels;
  for (long id : leftOut) labels.push_back(Label(*f, id));
  // Meanwhile, in other sessions.
  Exec("update pl_CO_CA_SPDf set cuser = 'zhang' where ID = " + std::to_string(claimed));
  Exec("update pl_CO_CA_SPDf set bbuild = 1 where ID = " + std::to_string(built));
  Exec("update pl_CO_CA_SPDf set bdel = 1 where ID = " + std::to_string(deleted));
  Exec("delete from pl_CO_CA_SPDf where ID = " + std::to_string(gone));
  SaveAll();
  Press(*f, "vouch");
  const std::string why[] = {ca::GetText("Norv.ca.tekvar.frmvocre.04556", com::Variant("zhang")),
                             ca::GetText("Norv.ca.tekvar.frmvocre.04559"),
                             ca::GetText("Norv.ca.tekvar.frmvocre.SetAsideSince"),
                             ca::GetText("Norv.ca.tekvar.frmvocre.04559")};
  std::string expected = "64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.RunLeftOut", 4);
  for (size_t i = 0; i < labels.size(); ++i) expected += "\r\n" + labels[i] + ": " + why[i];
  EXPECT_EQ(Boxes(), std::vector<std::string>{expected});
  EXPECT_EQ(Rows("select sum(md) from GL_accvouch where coutsysname = 'CA'"), std::vector<std::string>{"10"});
  EXPECT_EQ(Line(good, "cast(bbuild as int)"), "1");
  EXPECT_EQ(Line(claimed, "isnull(copernum, 'null'), cuser"), "null|zhang");
  EXPECT_EQ(Line(claimedBefore, "isnull(copernum, 'null'), cuser"), "null|li");
}

}  // namespace
}  // namespace vouchers_test
