// The line-by-line voucher writer: its rows of the ledger's interface table and the lines it
// stamps, case by case, its merge of a side into an equal row, and its one transaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/interactions.h"
#include "vocre_fixture.h"

namespace vouchers_test {
namespace {

// Runs the form's CreateVouchersByLine against prepared database lines and compares what it leaves
// in two places: the interface rows and the numbers stamped back on the source lines. Lines and
// Before set the stage, Write hands the writer a recordset and a scripted reply for the voucher
// window, and Written and Windows read the outcome. The form's flags and row count steer the
// writer, so a test sets them after Open and before Write. The failure test then breaks the run
// part way to show that rows, stamps and row count go back together.
class ByLine : public VocreForm {
 public:
  // Complete lines of period 3 changed by `sets` (one per line); their ids in order.
  std::vector<long> Lines(const std::vector<std::string>& sets) {
    // The ids keep the order of the set clauses, so the stamps read back later can be compared by
    // position with a case's expected list.
    std::vector<long> ids;
    for (const auto& set : sets) ids.push_back(Line("A", 10, set));
    return ids;
  }
  // The interface rows in writing order.
  std::vector<std::string> Written() {
    // The order is by inid, so a row prepared with inid 9 comes after new rows numbered 1 and 2. A
    // null department prints as "-" and an empty one as nothing, which lets a case tell "10|0|-|"
    // (never set) from "10|0||" (emptied).
    return Rows("select coutno_id, coutid, ccode, md, mc, isnull(cdept_id, '-'), isnull(coutsign, '-'), inid from " +
                table_ + " order by inid, coutno_id");
  }
  // Runs the writer on the period's lines (the condition the way a caller's recordset names it).
  void Write(frmvocre& f, bool merge, const std::string& where = "where iPeriod = 3") {
    // The reply has to be queued before the run, since the window opens inside it. It is queued
    // even when no window is expected, and then stays unused.
    ui::Interactions().Queue({"voucher", "CA0602", com::Variant("cancel"), nullptr});
    f.CreateVouchersByLine(merge, ca::G().gSuiteDb->Query("select * from pl_CO_CA_SPDf " + where));
  }
  int Windows() {
    // Counts since the interactions were last reset, so a caller that has run the writer before
    // compares the count before and after.
    int n = 0;
    for (const auto& r : ui::Interactions().Records())
      if (r.kind == "voucher" && r.scripted) ++n;
    return n;
  }
  std::string Before(const std::string& values) {
    // Neither coutid nor coutsign is given here, so a prepared row reads back with NULL and "-" in
    // those places and can't be mistaken for one the writer made.
    Exec("insert into " + Bare() + " (coutsysname, cbill, ioutperiod, coutno_id, ccode, md, mc, citem_class, cdept_id, inid) values (" +
         values + ")");
    return values;
  }
};

TEST_F(ByLine, RowsAndStampsCaseByCase) {
  struct Case {
    const char* name;
    bool autoCard, deppart, merge;
    // The form's row count before the run. With 5, a one-voucher run numbers its rows 6 and 7;
    // with several vouchers the 7 given is ignored and numbering starts at 1.
    int32_t countBefore;
    std::vector<std::string> lines;   // set clauses of the lines
    std::vector<std::string> before;  // interface rows before the run
    std::vector<std::string> rows;    // coutno_id|coutid|ccode|md|mc|cdept_id|coutsign|inid
    std::vector<std::string> stamps;  // each line's copernum|cbordepart|cleddepart
    bool window;
  };
  // Rows prepared for the merge cases carry the logged-in user as their maker, like the rows the
  // writer itself makes.
  const std::string user = ca::G().gLogin->UserName();
  const std::string made = "选择生成";
  // In the first merge case the debit side of 10.004 joins the prepared 5.006 to make 15.01 and
  // takes no row number, so the credit row gets inid 1. The line's stamp shows the same split: run
  // number 1, NULL for the merged debit side, L4 for the written credit side. A run number is one
  // more than the greatest leading number on the lines, even of another period: "12_机加工车间" gives
  // 13.
  const std::vector<Case> cases = {
      {"one line, one voucher: run 1; a cost centre mapped to its department, an unknown code emptied", false,
       false, false, 0, {"cnum = '1', cbordepid = 'ZZ', cleddepid = 'WC0501'"}, {},
       {"1|B1|140402|10|0||" + made + "|1", "1|L1|500102|0|10|05|" + made + "|2"}, {"1|B1|L1"}, true},
      {"a department of the ledger stays what it is, though a cost centre of that code maps elsewhere", false,
       false, false, 0, {"cnum = '1', cleddepid = '06'"}, {},
       {"1|B1|140402|10|0|-|" + made + "|1", "1|L1|500102|0|10|06|" + made + "|2"}, {"1|B1|L1"}, true},
      {"a line without a credit account gets no rows but the run's number", false, false, false, 0,
       {"cnum = '1', cledsjtid = ''"}, {}, {}, {"1|NULL|NULL"}, false},
      {"6 lines: iJDFlag 1 credit only, 0 debit only, 2 both", false, false, false, 0,
       {"cnum = '6.1', iJDFlag = 1", "cnum = '6.1', iJDFlag = 0", "cnum = '6.2', iJDFlag = 2"}, {},
       {"1|L6.1|500102|0|10|05|" + made + "|1", "1|B6.1|140402|10|0|-|" + made + "|2",
        "1|B6.2|140402|10|0|-|" + made + "|3", "1|L6.2|500102|0|10|05|" + made + "|4"},
       {"1|NULL|L6.1", "1|B6.1|NULL", "1|B6.2|L6.2"}, true},
      {"6 line with an empty debit account: a credit row unless iJDFlag 0", false, false, false, 0,
       {"cnum = '6.1', iJDFlag = 2, cborsjtid = '', ccomments = ''", "cnum = '6.2', iJDFlag = 0, cborsjtid = ''"}, {},
       {"1|L6.1|500102|0|10|05|" + made + "|1"}, {"1|NULL|L6.1", "1|NULL|NULL"}, true},
      {"several vouchers: kinds by code, none for another code, counting from 1, no window, no mapping", true, false,
       false, 7, {"cnum = '1', cbordepid = '05', cleddepid = '06'", "cnum = '11'"}, {},
       {"1|B1|140402|10|0|05|结转材料价差|1", "1|L1|500102|0|10|06|结转材料价差|2", "1|B11|140402|10|0|-|-|3",
        "1|L11|500102|0|10|05|-|4"},
       {"1|B1|L1", "1|B11|L11"}, false},
      {"without several vouchers the numbering goes on", false, false, false, 5, {"cnum = '2'"}, {},
       {"1|B2|140402|10|0|-|" + made + "|6", "1|L2|500102|0|10|05|" + made + "|7"}, {"1|B2|L2"}, true},
      {"the run number follows the greatest given", false, false, false, 0,
       {"cnum = '3'", "cnum = '3', iPeriod = 2, copernum = '12_机加工车间'"}, {},
       {"13|B3|140402|10|0|-|" + made + "|1", "13|L3|500102|0|10|05|" + made + "|2"}, {"13|B3|L3", "12_机加工车间|NULL|NULL"},
       true},
      {"merge: a debit side adds to the equal debit row, the credit side is written", false, false, true, 0,
       {"cnum = '4', iamo = 10.004"},
       {"'CA', N'" + user + "', 3, '1', '140402', 5.006, 0, null, null, 9"},
       {"1|L4|500102|0|10|05|" + made + "|1", "1|NULL|140402|15.01|0|-|-|9"}, {"1|NULL|L4"}, true},
      {"merge: an item class merges only into its own class", false, false, true, 0,
       {"cnum = '4', cboriteclsid = '01'"},
       {"'CA', N'" + user + "', 3, '1', '140402', 5, 0, null, null, 9"},
       {"1|B4|140402|10|0|-|" + made + "|1", "1|L4|500102|0|10|05|" + made + "|2", "1|NULL|140402|5|0|-|-|9"},
       {"1|B4|L4"}, true},
      {"merge: a side merges only into a row of its department", false, false, true, 0, {"cnum = '4'"},
       {"'CA', N'" + user + "', 3, '1', '500102', 0, 5, null, '06', 9"},
       {"1|B4|140402|10|0|-|" + made + "|1", "1|L4|500102|0|10|05|" + made + "|2", "1|NULL|500102|0|5|06|-|9"},
       {"1|B4|L4"}, true},
      {"merge: both sides merged keep the run number, no rows", false, false, true, 0, {"cnum = '4'"},
       {"'CA', N'" + user + "', 3, '1', '140402', 5, 0, null, null, 8",
        "'CA', N'" + user + "', 3, '1', '500102', 0, 5, null, '05', 9"},
       {"1|NULL|140402|15|0|-|-|8", "1|NULL|500102|0|15|05|-|9"}, {"1|NULL|NULL"}, true},
  };
  // A cost centre that is no department (a work centre) maps to one; so does a centre whose code
  // is a department's.
  Exec("insert into ca_costcentermap (cCostCenterCode, cDepCode) values ('WC0501', '05'), ('06', '01')");
  // The cases share one database, so lines and interface rows are emptied first. A leftover number
  // would raise the next run's: the case after the one that reaches 13 expects 1 again. The cost
  // centre mapping stays for the whole loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from pl_CO_CA_SPDf");
    ca::G().gTempDb->Execute("DELETE from " + table_);
    for (const auto& b : c.before) Before(b);
    const auto ids = Lines(c.lines);
    auto f = Open();
    f->gAutoCard = c.autoCard;
    f->gDeppart = c.deppart;
    f->SetRowCount(c.countBefore);
    const int windows = Windows();
    Write(*f, c.merge);
    EXPECT_EQ(Written(), c.rows);
    std::vector<std::string> stamps;
    for (long id : ids) stamps.push_back(Line(id, "copernum, cbordepart, cleddepart"));
    EXPECT_EQ(stamps, c.stamps);
    EXPECT_EQ(Windows() - windows, c.window ? 1 : 0);
    for (const auto& b : Boxes()) ADD_FAILURE() << b;
    // Drops the voucher reply that a case without a window left queued, so that the next case
    // doesn't start with two.
    ui::Interactions().Reset();
    f->Unload();
  }
}

TEST_F(ByLine, AnEmptySetWritesNothingAndTakesNoNumber) {
  // The line is in period 2 while Write asks for period 3, so the writer gets a recordset without
  // rows although the table has one.
  Line("A", 10, "cnum = '1', iPeriod = 2");
  auto f = Open();
  Write(*f, false);
  EXPECT_EQ(Written(), std::vector<std::string>{});
  EXPECT_EQ(Rows("select count(*) from pl_CO_CA_SPDf where copernum is not null"), std::vector<std::string>{"0"});
  EXPECT_EQ(Windows(), 0);
}

TEST_F(ByLine, PerCostCentreTheVoucherCarriesTheLookedUpName) {
  const long named = Line("A", 10, "cnum = '1'");
  const long unnamed = Line("A", 20, "cnum = '2'");
  auto f = Open();
  f->gAutoCard = true;
  f->gDeppart = true;
  // The lookup takes the list's cost-centre cell as the cost centre's code.
  f->SGD1.SetTextMatrix(RowOf(*f, named), col::kCostCentre, "06");
  // Blanks alone count as no cost centre: the lookup gives an empty text and the voucher number
  // ends after its underscore, "1_".
  f->SGD1.SetTextMatrix(RowOf(*f, unnamed), col::kCostCentre, "  ");
  f->SGD1.SetRow(1);
  EXPECT_EQ(f->GetcDeptID(std::to_string(named)), "06");
  EXPECT_EQ(f->GetcDeptID(std::to_string(unnamed)), "");
  // An id that isn't in the list gives an empty text, not an error.
  EXPECT_EQ(f->GetcDeptID("999999"), "");
  Write(*f, false);
  EXPECT_EQ(Rows("select distinct coutno_id from " + table_ + " order by coutno_id"),
            (std::vector<std::string>{"1_", "1_装配车间"}));
  EXPECT_EQ(Line(named, "copernum"), "1_装配车间");
  EXPECT_EQ(Line(unnamed, "copernum"), "1_");
  // With the header row current the lookup gives nothing, even for the line it resolved above.
  f->SGD1.SetRow(0);
  EXPECT_EQ(f->GetcDeptID(std::to_string(named)), "");
}

TEST_F(ByLine, AFailureHalfWayLeavesNoRowAndNoChangedLine) {
  const auto ids = Lines({"cnum = '1'", "cnum = '2'"});
  Before("'CA', N'x', 3, 'old', '1001', 1, 0, null, null, 1");
  auto f = Open();
  f->SetRowCount(3);
  // Two lines make four inserts, so the third is the second line's first row. By then the first
  // line's rows are written and have to be taken back.
  db::AddFault(db::Fault("insert into.*GL_CAInterface", 3));
  Write(*f, false);
  // Shows that the fault was really met; otherwise the checks below would be judging a run that
  // had not failed there.
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_EQ(Written(), std::vector<std::string>{"old|NULL|1001|1|0|-|-|1"});
  for (long id : ids) {
    EXPECT_EQ(Line(id, "isnull(copernum, '-'), isnull(cbordepart, '-'), isnull(convert(varchar(10), ddate, 120), '-')"), "-|-|-");
  }
  // The count in memory is no part of the database transaction and has to be put back too, or the
  // next run would leave a gap in inid.
  EXPECT_EQ(f->RowCount(), 3);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Injected fault"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " +
                          ca::GetText("Norv.ca.tekvar.frmvocre.GenerateFailed"));
  EXPECT_EQ(Windows(), 0);

  // Answered for a retry, the whole run is written once.
  db::AddFault(db::Fault("insert into.*GL_CAInterface", 2, db::kErrRecordLocked));
  Write(*f, false);
  // The old row and four new ones. The first insert had succeeded before the lock error, so a
  // second attempt on top of it would show six.
  EXPECT_EQ(Written().size(), 5u);
  // The run number is still 1: the failed run used none up.
  EXPECT_EQ(Line(ids[1], "copernum, cbordepart, cleddepart, convert(varchar(10), ddate, 120)"), "1|B2|L2|2026-03-15");
  // 3 before the run plus four rows written; neither the failed run nor the interrupted attempt is
  // counted.
  EXPECT_EQ(f->RowCount(), 7);
  // The login date on both dates, the maker, the year, the run's voucher type, the edit flags.
  EXPECT_EQ(Rows("select distinct convert(varchar(10), doutdate, 120), convert(varchar(10), doutbilldate, 120), cbill, "
                 "ioutyear, csign, ioutperiod, cast(bvouchedit as int), cast(bvalueedit as int), coutaccset from " +
                 table_ + " where coutno_id = '1'"),
            std::vector<std::string>{"2026-03-15|2026-03-15|" + ca::G().gLogin->UserName() + "|2026|转|3|1|0|001"});
}

}  // namespace
}  // namespace vouchers_test
