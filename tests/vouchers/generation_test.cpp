// The voucher generation form: its opening (lock, options, claims, failures), the list of pending
// lines, the marking of a line under its lock, the ledger's save, closing, resizing, printing and
// its answers to failed steps.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/numbercheck.h"
#include "common/texts.h"
#include "core/globals.h"
#include "formservice/frmwait.h"
#include "fixture.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "platform/ui/render.h"
#include "vouchers/common/voucherprint.h"
#include "vocre_fixture.h"
#include "vouchers/generation/frmvocre.h"

namespace vouchers_test {
namespace {

using ca::frmvocre;
namespace col = ca::vocre;

class Generation : public VocreForm {
 public:
  void SetUp() override {
    VocreForm::SetUp();
    userName_ = ca::G().gLogin->UserName();
  }

  // A complete cost-centre line of period 3; `set` changes it ("" none).
  long Line(double amount, const std::string& set = "") {
    const long id = AddLine("cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cDeptID, bbuild, bdel",
                            "N'结转本期发生人工费用', 3, " + std::to_string(amount) +
                                ", N'人工', '140402', '500102', N'转', '05', 0, 0");
    if (!set.empty()) Exec("update pl_CO_CA_SPDf set " + set + " where ID = " + std::to_string(id));
    return id;
  }

  std::vector<std::string> LockRows() { return Rows("select csource, isnull(cID, '') from CA_control order by 1, 2"); }
  std::string Title() { return ca::GetText("Norv.ca.tekvar.frmvocre.04509"); }
  // Boxes with their flags.
  std::vector<std::string> Boxes() { return Started::Boxes(); }

  std::string userName_;
};

// ---- opening -------------------------------------------------------------------------------------

TEST_F(Generation, OpeningReadsTheThreeOptionsAndAddsTheMissingBatchOption) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> rows;  // cID, cValue
    bool autoCard, deppart, kmUnit;
  } cases[] = {
      {"none stored", {}, false, false, false},
      {"all set", {{"8510", "1"}, {"8511", "1"}, {"8512", "1"}, {"8513", "0"}}, true, true, true},
      {"only 8513", {{"8510", "0"}, {"8511", "0"}, {"8512", "0"}, {"8513", "1"}}, false, false, true},
      {"both merges off", {{"8510", "2"}, {"8512", "0"}, {"8513", "0"}}, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from accinformation where cSysID = 'ca' and cID in ('8510', '8511', '8512', '8513')");
    for (auto& [id, value] : c.rows)
      Exec(std::string("insert into accinformation (cSysID, cID, cName, cValue) values ('ca', '") + id + "', 'x', '" +
           value + "')");
    auto f = Open();
    EXPECT_TRUE(f->gOpen);
    EXPECT_EQ(f->gAutoCard, c.autoCard);
    EXPECT_EQ(f->gDeppart, c.deppart);
    EXPECT_EQ(f->gKMunit, c.kmUnit);
    EXPECT_EQ(Rows("select cName, cCaption, cValue from accinformation where cID = '8510'").size(), 1u);
    f->Unload();
  }
  EXPECT_EQ(Scalar("select cName, cCaption from accinformation where cID = '8510'"), "x|NULL");
  Exec("delete from accinformation where cID = '8510'");
  Open()->Unload();
  EXPECT_EQ(Scalar("select cName, cCaption, cValue from accinformation where cID = '8510'"),
            "gAutoCard|批量生成|0");
}

TEST_F(Generation, OpeningFreesTheUsersClaimsByIdAndByName) {
  const long byId = Line(10, "cuser = '" + userId_ + "'");
  const long byName = Line(11, "cuser = N'" + userName_ + "'");
  const long other = Line(12, "cuser = 'other'");
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(Scalar("select cuser from pl_CO_CA_SPDf where ID = " + std::to_string(byId)), "");
  EXPECT_EQ(Scalar("select cuser from pl_CO_CA_SPDf where ID = " + std::to_string(byName)), "");
  EXPECT_EQ(Scalar("select cuser from pl_CO_CA_SPDf where ID = " + std::to_string(other)), "other");
  EXPECT_EQ(LockRows(), std::vector<std::string>{"auto|"});
  f->Unload();
  EXPECT_TRUE(LockRows().empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Generation, ASecondFormOfTheUserIsRefusedWithTheLocksText) {
  // The other form is on this computer: the refused one must not free it when it unloads.
  const std::string here = ca::G().gGLService->ComputerName();
  Exec("insert into CA_control (csource, cuser, ccomputer) values ('auto', '" + userId_ + "', '" + here + "')");
  Exec("delete from accinformation where cID = '8510'");
  const long claimed = Line(10, "cuser = '" + userId_ + "'");
  const std::string row = "R" + Scalar("select rowid from CA_control where csource = 'auto'");
  auto f = Open();
  EXPECT_FALSE(f->gOpen);
  // Who and where, and the way out when that computer can no longer close it.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + Title() + ": " +
                                              ca::GetText("Norv.ca.tekvar.handle.00880", com::Variant(here),
                                                          com::Variant(userId_), com::Variant(row))});
  // Nothing else happened: no option added, no claim freed, the other form's lock untouched.
  EXPECT_EQ(Scalar("select count(*) from accinformation where cID = '8510'"), "0");
  EXPECT_EQ(Scalar("select cuser from pl_CO_CA_SPDf where ID = " + std::to_string(claimed)), userId_);
  f->Unload();
  EXPECT_EQ(LockRows(), std::vector<std::string>{"auto|"});
}

TEST_F(Generation, AGenerationRunElsewhereSkipsTheReopeningSilently) {
  Exec("insert into CA_control (csource, cuser, ccomputer, cauth) values ('create', 'other', 'WS-9', '0')");
  Line(10, "copernum = 'V1'");
  Exec("insert into GL_accvouch (iperiod, csign, ino_id, cbook, coutsysname, coutsign, coutno_id) values "
       "(3, '记', 1, 'demo', 'CA', N'冲销凭证', 'V1')");
  auto f = Open();
  EXPECT_TRUE(f->gOpen);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'V1'"), "1");
  EXPECT_EQ(f->SGD1.Rows(), 2);
}

TEST_F(Generation, AFailedOpeningAnsweredNoGivesEverythingBack) {
  Line(10);
  // The list fails: the form does not open, the wait window is closed; its lock goes at unload.
  db::AddFault(db::Fault("TempTable", 2));
  auto f = Open();
  EXPECT_FALSE(f->gOpen);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("48 " + ca::GetText("Norv.ca.tekvar.frmbackground.00706") + ": " + ca::GetText("Norv.ca.tekvar.handle.dbrefused", "Injected fault"), 0), 0u);
  EXPECT_FALSE(ca::WaitWindow().Loaded());
  EXPECT_EQ(f->MousePointer(), 0);
  f->Unload();
  EXPECT_TRUE(LockRows().empty());

  // The re-opening fails under the clear lock: rolled back, and both locks are given back at once.
  Line(11, "copernum = 'V1'");
  Exec("insert into GL_accvouch (iperiod, csign, ino_id, cbook, coutsysname, coutsign, coutno_id) values "
       "(3, '记', 1, 'demo', 'CA', N'冲销凭证', 'V1')");
  db::AddFault(db::Fault("delete from \"pl_CO_CA_SPDf\""));
  auto g = Open();
  EXPECT_FALSE(g->gOpen);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(LockRows().empty());
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf"), "2");
  EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where copernum = 'V1'"), "1");
}

// ---- the list ------------------------------------------------------------------------------------

TEST_F(Generation, TheListHoldsTheFourKindsOfPendingLineUpToTheLoginPeriod) {
  const std::string own = Scalar("select min(iRealCOID) from Caq_COReal");
  const std::string outsourced = Scalar("select min(iRealCOID) from pl_CO_OMCOReal_Cur_v");
  ASSERT_FALSE(own.empty());
  ASSERT_FALSE(outsourced.empty());
  struct Case {
    const char* name;
    std::string set;  // what differs from a complete cost-centre line of period 3
    bool listed;
  } cases[] = {
      {"cost centre", "", true},
      {"earlier period", "iPeriod = 1", true},
      {"later period", "iPeriod = 4", false},
      {"built", "bbuild = 1", false},
      {"zero amount", "iamo = 0", false},
      {"own cost object", "cppid = " + own + ", cUsePPID = 0", true},
      {"own cost object not found", "cppid = 999999, cUsePPID = 0", false},
      {"outsourced cost object", "cppid = " + outsourced + ", cUsePPID = 1", true},
      {"outsourced not found", "cppid = 999999, cUsePPID = 1", false},
      {"sales order", "cSBVCode = 'SO-7', iSBVSubSN = 2", true},
      {"no period", "iPeriod = NULL", false},
      {"no voucher type", "cZwVoucherType = NULL", true},
      {"four places", "iamo = 12.3456", true},
  };
  std::vector<long> ids;
  for (const auto& c : cases) {
    ids.push_back(Line(10));
    if (!c.set.empty()) Exec("update pl_CO_CA_SPDf set " + c.set + " where ID = " + std::to_string(ids.back()));
  }
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(RowOf(*f, ids[i]) > 0, cases[i].listed);
  }
  const int sales = RowOf(*f, ids[9]);
  EXPECT_EQ(f->SGD1.TextMatrix(sales, col::kSalesOrder), "SO-7");
  EXPECT_EQ(f->SGD1.TextMatrix(sales, col::kOrderLine), "2");
  EXPECT_EQ(f->SGD1.TextMatrix(sales, col::kSalesOrderLine), "2");
  const int centre = RowOf(*f, ids[0]);
  EXPECT_EQ(f->SGD1.TextMatrix(centre, col::kCostCentre), Scalar("select cdepName from Caq_CostCenter where cDeptID = '05'"));
  EXPECT_EQ(f->SGD1.TextMatrix(centre, col::kAmount), "10.00");
  EXPECT_EQ(f->SGD1.TextMatrix(centre, col::kMark), "");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[11]), col::kVoucherType), "");
  // An amount is shown with every place it keeps, as the voucher line form shows it.
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[12]), col::kAmount), "12.3456");
  EXPECT_FALSE(f->SGD1.TextMatrix(RowOf(*f, ids[5]), col::kCostCentre).empty());
  // The work table is gone once the list is read.
  EXPECT_THROW(ca::G().gSuiteDb->Query("select * from " + f->WorkTable()), com::Error);
}

// The gathering gives the work table the rows, values and order the text as the suite first wrote
// it gives (the two kinds of cost object in a derived table of their own, united with the others):
// lines of every kind, sales orders and codes differing only in case or trailing blanks, ties on
// every sort column but the line's order.
TEST_F(Generation, TheGatheringsOneUnionGivesWhatTheNestedUnionGave) {
  const std::string own = Scalar("select min(iRealCOID) from Caq_COReal");
  const std::string outsourced = Scalar("select min(iRealCOID) from pl_CO_OMCOReal_Cur_v");
  ASSERT_FALSE(own.empty());
  ASSERT_FALSE(outsourced.empty());
  const std::vector<std::string> lines = {
      "", "iOrder = 1", "iOrder = 1, cDeptID = NULL", "cppid = " + own + ", cUsePPID = 0",
      "cppid = " + own + ", cUsePPID = 0, iOrder = 2", "cppid = " + outsourced + ", cUsePPID = 1",
      "cppid = " + outsourced + ", cUsePPID = 1, cRdCode = '101'", "cSBVCode = 'SO-7', iSBVSubSN = 2",
      "cSBVCode = 'so-7', iSBVSubSN = 2", "cSBVCode = 'SO-7 ', iSBVSubSN = 2, iOrder = 3",
      "cSBVCode = 'SO-8', iSBVSubSN = 1", "cppid = 0, cUsePPID = 0", "iPeriod = 1, cBusDepCode = '05'"};
  for (const std::string& set : lines) Line(10, set);
  const std::string flat = frmvocre::GatherStatement("#flat", 3, "");
  // The suite's text: the first two kinds selected into the table from a derived table.
  std::string nested = flat;
  const std::string into = "  into #flat ";
  ASSERT_NE(nested.find(into), std::string::npos);
  nested.replace(nested.find(into), into.size(), " ");
  const size_t second = nested.find("UNION", nested.find("UNION") + 5);
  ASSERT_NE(second, std::string::npos);
  nested = "SELECT *  into #nested  FROM ( \r\n" + nested.substr(0, second) + ") TableCache  \r\n" + nested.substr(second);
  auto& db = *ca::G().gSuiteDb;
  db.Execute(flat);
  db.Execute(nested);
  auto table = [&](const std::string& name) {
    std::vector<std::string> rows;
    for (auto rs = db.Query("select * from " + name); !rs->Eof(); rs->MoveNext()) {
      auto ado = rs->AdoRecordset();
      std::string row;
      for (long i = 0; i < ado->FieldCount(); ++i) {
        const com::Variant v = ado->GetField(i).Value();
        row += ado->GetField(i).Name() + "=" + std::to_string(static_cast<int>(v.Type())) + ":" +
               (v.IsNull() ? "" : v.ToString()) + "|";
      }
      rows.push_back(row);
    }
    db.Execute("drop table " + name);
    return rows;
  };
  const auto nestedRows = table("#nested"), flatRows = table("#flat");
  EXPECT_GE(flatRows.size(), lines.size());
  EXPECT_EQ(flatRows, nestedRows);
}

// Lines written before their columns refused such values (a kind of 101 characters in a column of
// 30, an amount no number format shows, one of twelve digits beyond an amount's bound, a deletion
// mark that is no truth value): the list names
// them and lists the others, which can still be made into vouchers; the form stays open.
TEST_F(Generation, LinesTheListCannotTakeAreNamedAndTheOthersListed) {
  const long good = Line(10), longKind = Line(11), infinite = Line(12), both = Line(13), mark = Line(14);
  // Another program wrote them past the columns' checks.
  const std::string kind(101, 'k');
  ASSERT_NO_FATAL_FAILURE(WriteRaw("PRAGMA ignore_check_constraints = 1; update pl_CO_CA_SPDf set cType = '" + kind +
                                   "' where ID in (" + std::to_string(longKind) + ", " + std::to_string(both) +
                                   "); update pl_CO_CA_SPDf set iamo = 9e999 where ID = " + std::to_string(infinite) +
                                   "; update pl_CO_CA_SPDf set iamo = 100000000000 where ID = " + std::to_string(both) +
                                   "; update pl_CO_CA_SPDf set bdel = 'maybe' where ID = " + std::to_string(mark)));
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_GT(RowOf(*f, good), 0);
  for (long id : {longKind, infinite, both, mark}) EXPECT_EQ(RowOf(*f, id), -1) << id;
  EXPECT_EQ(f->SGD1.Rows(), 2);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  // The lines no work table takes, by their columns; then the line the list could not show, with why.
  const std::string named = "64 " + Title() + ": " +
                            ca::GetText("Norv.ca.tekvar.frmvocre.unlisted",
                                        "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.unfit", longKind, "cType") +
                                            "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.unfit", infinite, "iamo") +
                                            "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.unfit", both, "cType iamo") +
                                            "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.unshown", mark, ""));
  EXPECT_EQ(boxes[0].substr(0, named.size()), named);
  EXPECT_GT(boxes[0].size(), named.size());  // the reason follows
  // The listed line is marked and made into a voucher as ever.
  Mark(*f, {good});
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, good), col::kMark), "Y");
}

// A text is too long by its characters, not its bytes, and not by its trailing blanks: lines at the
// column's bound are listed with their text as stored, one character more is named.
TEST_F(Generation, ATextIsUnfitByItsCharactersBeyondItsColumnsLength) {
  auto times = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  struct Case {
    const char* name;
    std::string comments;  // written past the column's check; "NULL" for a Null
    bool listed;
  } cases[] = {
      {"120 characters and blanks", times("a", 120) + "   ", true},
      {"120 characters of three bytes", times("费", 120), true},
      {"mixed, 120 characters and a blank", times("费", 119) + "a ", true},
      {"a Null", "NULL", true},
      {"121 characters of three bytes", times("费", 121), false},
      {"121 characters", times("a", 121), false},
  };
  std::vector<long> ids;
  std::string writes = "PRAGMA ignore_check_constraints = 1;";
  for (const auto& c : cases) {
    ids.push_back(Line(10));
    writes += " update pl_CO_CA_SPDf set ccomments = " + (c.comments == "NULL" ? c.comments : "'" + c.comments + "'") +
              " where ID = " + std::to_string(ids.back()) + ";";
  }
  ASSERT_NO_FATAL_FAILURE(WriteRaw(writes));
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  std::string unfit;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const int row = RowOf(*f, ids[i]);
    EXPECT_EQ(row > 0, cases[i].listed);
    if (row > 0)
      EXPECT_EQ(f->SGD1.TextMatrix(row, col::kSummary), cases[i].comments == "NULL" ? "" : cases[i].comments);
    else
      unfit += "\r\n" + ca::GetText("Norv.ca.tekvar.frmvocre.unfit", ids[i], "ccomments");
  }
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0], "64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.unlisted", unfit));
}

// Each cell shows what the line's stored value makes of it read as a value: a Null as an empty
// cell beside a 0, amounts with every place they keep (negative, of one place, at the bound of
// what a money column keeps), a whole number, texts with their trailing blanks and of several
// bytes a character, a deletion mark 0 or set.
TEST_F(Generation, EachCellShowsItsLinesStoredValueReadAsAValue) {
  struct Case {
    const char* name;
    std::string set;
  } cases[] = {
      {"no flag", "iJDFlag = NULL"},
      {"zero flag", "iJDFlag = 0, iamo = -0.5"},
      {"flag set", "iJDFlag = 1, iamo = 12.3"},
      {"large amount", "iamo = 99999999999.9999, iJDFlag = -2"},
      {"small amount", "iamo = 0.0001"},
      {"negative whole", "iamo = -70"},
      {"blanks and characters", "ccomments = N'人工 费用  ', cborsjtid = '1404  ', cZwVoucherType = N'转 '"},
      {"empty texts", "ccomments = '', cledsjtid = ''"},
      {"marked deleted", "bdel = 1"},
      {"receipt kind", "cRdCode = '1', iPeriod = 2"},
  };
  std::vector<long> ids;
  for (const auto& c : cases) ids.push_back(Line(10, c.set));
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const int row = RowOf(*f, ids[i]);
    ASSERT_GT(row, 0);
    auto rs = ca::G().gSuiteDb->Query(
        "select iPeriod, iamo, ID, ccomments, cborsjtid, cledsjtid, cZwVoucherType, iJDFlag, bdel from pl_CO_CA_SPDf "
        "where ID = " + std::to_string(ids[i]));
    ASSERT_FALSE(rs->Eof());
    auto value = [&](const char* name) { return rs->Fields(name).Value(); };
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kPeriod), frmvocre::CellText(value("iPeriod")));
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kAmount), ca::AmountCellText(value("iamo")));
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kId), frmvocre::CellText(value("ID")));
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kSummary), frmvocre::CellText(value("ccomments")));
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kDebit), frmvocre::CellText(value("cborsjtid")));
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kCredit), frmvocre::CellText(value("cledsjtid")));
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kVoucherType), frmvocre::CellText(value("cZwVoucherType")));
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kJDFlag), frmvocre::CellText(value("iJDFlag")));
    const com::Variant del = value("bdel");
    const bool deleted = !del.IsNull() && com::CBool(del);
    EXPECT_EQ(f->SGD1.CellBackColorAt(row, col::kAmount) == ca::kDeletedLineColor, deleted);
  }
  // The texts as written, so that the comparison above is no comparison of two empty cells.
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[0]), col::kJDFlag), "");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[1]), col::kJDFlag), "0");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[1]), col::kAmount), "-0.50");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[3]), col::kAmount), "99999999999.9999");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[6]), col::kSummary), "人工 费用  ");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, ids[9]), col::kPeriod), "2");
}

TEST_F(Generation, ADeletedLineIsColouredAndFreed) {
  const long deleted = Line(10, "bdel = 1, cuser = 'other', copernum = 'V9'");
  Line(11, "cRdCode = ' ', cBusDepCode = '05'");
  auto f = Open();
  const int r = RowOf(*f, deleted);
  ASSERT_GT(r, 0);
  for (int c = 0; c < col::kColCount; ++c) EXPECT_EQ(f->SGD1.CellBackColorAt(r, c), ca::kDeletedLineColor) << c;
  EXPECT_EQ(Scalar("select cuser, copernum from pl_CO_CA_SPDf where ID = " +
                   std::to_string(deleted)),
            "|NULL");
  EXPECT_EQ(f->SGD1.TextMatrix(3 - r, col::kRdName), "");
  EXPECT_FALSE(f->SGD1.TextMatrix(3 - r, col::kBusDept).empty());
}

TEST_F(Generation, AnEmptyListPutsTheSelectAllButtonInItsClearAllState) {
  auto f = Open();
  EXPECT_EQ(f->SGD1.Rows(), 1);
  auto& b = f->Toolbar1.Buttons("deselall");
  EXPECT_EQ(b.Caption(), ca::GetText("全消"));
  EXPECT_EQ(b.ToolTipText(), ca::GetText("Norv.ca.tekvar.frmvocre.04553"));
  EXPECT_EQ(b.Image(), "10");
  // With a line listed, the button keeps its select-all state.
  Line(10);
  f->Unload();
  auto g = Open();
  EXPECT_EQ(g->Toolbar1.Buttons("deselall").Caption(), ca::GetText("Norv.ca.tekvar.frmvocre.04515"));
}

// ---- marking a line --------------------------------------------------------------------------------

TEST_F(Generation, MarkingALineChecksItAfreshUnderItsLock) {
  struct Case {
    const char* name;
    std::string change;  // SQL run after the list was filled ("" none); {id} is the line
    int clickCol;
    bool markingAll;
    std::string mark;
    bool message;   // a box was shown
    bool removed;   // the row left the grid
  } cases[] = {
      {"complete", "", col::kMark, false, "Y", false, false},
      {"other cell", "", col::kSummary, false, "", false, false},
      {"summary emptied", "update pl_CO_CA_SPDf set ccomments = '' where ID = {id}", col::kMark, false, "", true, true},
      {"summary emptied while marking all", "update pl_CO_CA_SPDf set ccomments = '' where ID = {id}", col::kMark, true,
       "", false, false},
      {"built meanwhile", "update pl_CO_CA_SPDf set bbuild = 1 where ID = {id}", col::kMark, false, "", true, true},
      {"another user's", "update pl_CO_CA_SPDf set cuser = 'other' where ID = {id}", col::kMark, false, "", true, false},
      {"another user's while marking all", "update pl_CO_CA_SPDf set cuser = 'other' where ID = {id}", col::kMark,
       true, "", false, false},
      {"own id in another case", "update pl_CO_CA_SPDf set cuser = upper('{user}') where ID = {id}", col::kMark, false,
       "", false, false},
      {"held by a cell edit", "insert into CA_control (csource, cID, cuser, ccomputer) values ('sheet', '{id}', 'other', 'WS-9')",
       col::kMark, false, "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from CA_control");
    const long id = Line(10);
    auto f = Open();
    ASSERT_EQ(f->SGD1.Rows(), 2);
    Boxes();
    std::string change = c.change;
    for (auto at = change.find("{id}"); at != std::string::npos; at = change.find("{id}"))
      change.replace(at, 4, std::to_string(id));
    if (auto at = change.find("{user}"); at != std::string::npos) change.replace(at, 6, userId_);
    if (!change.empty()) Exec(change);
    f->SetMarkingAll(c.markingAll);
    f->SGD1.ClickCell(1, c.clickCol);
    EXPECT_EQ(Boxes().size(), c.message ? 1u : 0u);
    EXPECT_EQ(f->SGD1.Rows(), c.removed ? 1 : 2);
    if (!c.removed) {
      EXPECT_EQ(f->SGD1.TextMatrix(1, col::kMark), c.mark);
    }
    // Every path gives the line's lock back.
    std::vector<std::string> locks = LockRows();
    if (std::string(c.name) == "held by a cell edit") {
      EXPECT_EQ(locks, (std::vector<std::string>{"auto|", "sheet|" + std::to_string(id)}));
    } else {
      EXPECT_EQ(locks, std::vector<std::string>{"auto|"});
    }
    f->Unload();
  }
}

TEST_F(Generation, AMarkedLineIsClearedByTheNextClickAndDeletedRowsCannotBeMarked) {
  const long a = Line(10);
  Line(11, "cledsjtid = NULL");
  Line(12, "bdel = 1");
  auto f = Open();
  const int r = RowOf(*f, a);
  f->SGD1.ClickCell(r, col::kMark);
  EXPECT_EQ(f->SGD1.TextMatrix(r, col::kMark), "Y");
  f->SGD1.ClickCell(r, col::kMark);
  EXPECT_EQ(f->SGD1.TextMatrix(r, col::kMark), "");
  for (int row = 1; row < f->SGD1.Rows(); ++row) {
    if (row == r) continue;
    f->SGD1.ClickCell(row, col::kMark);
    EXPECT_EQ(f->SGD1.TextMatrix(row, col::kMark), "") << row;
  }
  // The line without a credit account says why it stays unmarked; the deleted one says nothing.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + Title() + ": " +
                                               ca::GetText("Norv.ca.tekvar.frmvocre.NotChosen",
                                                           "结转本期发生人工费用 机加工车间 11.00",
                                                           ca::GetText("Norv.ca.tekvar.frmvocre.MissingCredit"))});
}

// Select all marks the lines complete in their four columns and tells, in one box, which rows it
// left unmarked and what each lacks; a complete line set aside stays unmarked and untold (the run
// leaves it out); clearing says nothing.
TEST_F(Generation, SelectAllTellsWhichLinesItLeftOutAndWhy) {
  const long complete = Line(10);
  const long noCredit = Line(11, "cledsjtid = NULL");
  const long bare = Line(12, "ccomments = NULL, cborsjtid = '', cZwVoucherType = NULL");
  const long setAside = Line(13, "bdel = 1");
  auto f = Open();
  Boxes();
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons("deselall"));
  const std::string machining = " 机加工车间 ";
  struct Row {
    long id;
    const char* mark;
  } rows[] = {{complete, "Y"}, {noCredit, ""}, {bare, ""}, {setAside, ""}};
  for (const auto& r : rows) EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, r.id), col::kMark), r.mark) << r.id;
  auto missing = [](const char* key) { return ca::GetText(std::string("Norv.ca.tekvar.frmvocre.Missing") + key); };
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.LeftOut", 2) +
                         "\r\n结转本期发生人工费用" + machining + "11.00: " + missing("Credit") +
                         "\r\n结转本期发生人工费用" + machining + "12.00: " + missing("Summary") + " / " +
                         missing("Debit") + " / " + missing("VoucherType")});
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons("deselall"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, complete), col::kMark), "");
}

// Select all looks at every line as it is stored now, as a single mark does, past the first
// block of lines it reads together: what changed since the list shows, a line another user chose
// or built is left out and named, one deleted is set aside and freed, and every lock goes back.
TEST_F(Generation, SelectAllLooksAtEachLineAsStoredNowAcrossBlocks) {
  // 512 free lines, copied from one.
  const long first = Line(1);
  for (int i = 0; i < 9; ++i)
    Exec("insert into pl_CO_CA_SPDf (cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cDeptID, "
         "bbuild, bdel) select cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cDeptID, bbuild, "
         "bdel from pl_CO_CA_SPDf where iamo = 1");
  const long last = std::stol(Scalar("select max(ID) from pl_CO_CA_SPDf"));
  const long changed = Line(20);
  const long chosen = Line(21);
  const long built = Line(22);
  const long deleted = Line(23);
  auto f = Open();
  ASSERT_EQ(f->SGD1.Rows(), 517);
  Exec("update pl_CO_CA_SPDf set iamo = 25, ccomments = N'改过' where ID = " + std::to_string(changed));
  Exec("update pl_CO_CA_SPDf set cuser = 'other' where ID = " + std::to_string(chosen));
  Exec("update pl_CO_CA_SPDf set bbuild = 1 where ID = " + std::to_string(built));
  Exec("update pl_CO_CA_SPDf set bdel = 1, cuser = 'x', copernum = 'V1' where ID = " + std::to_string(deleted));
  Boxes();
  f->Toolbar1_ButtonClick(f->Toolbar1.Buttons("deselall"));
  for (long id : {first, last, changed})
    EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, id), col::kMark), "Y") << id;
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, changed), col::kAmount), "25.00");
  EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, changed), col::kSummary), "改过");
  for (long id : {chosen, built, deleted}) EXPECT_EQ(f->SGD1.TextMatrix(RowOf(*f, id), col::kMark), "") << id;
  EXPECT_EQ(f->SGD1.CellBackColorAt(RowOf(*f, deleted), 0), ca::kDeletedLineColor);
  EXPECT_EQ(Scalar("select isnull(cuser, '') + '|' + isnull(copernum, 'NULL') from pl_CO_CA_SPDf where ID = " +
                   std::to_string(deleted)),
            "|NULL");
  const std::string machining = " 机加工车间 ";
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "64 " + Title() + ": " + ca::GetText("Norv.ca.tekvar.frmvocre.InUse", 2) +
                         "\r\n结转本期发生人工费用" + machining + "21.00: " +
                         ca::GetText("Norv.ca.tekvar.frmvocre.04556", "other") + "\r\n结转本期发生人工费用" +
                         machining + "22.00: " + ca::GetText("Norv.ca.tekvar.frmvocre.04559")});
  EXPECT_EQ(LockRows(), std::vector<std::string>{"auto|"});
}

TEST_F(Generation, ALineDeletedAfterTheListIsColouredAndFreedWhenClicked) {
  const long id = Line(10);
  auto f = Open();
  Exec("update pl_CO_CA_SPDf set bdel = 1, cuser = 'x', copernum = 'V1' where ID = " + std::to_string(id));
  f->SGD1.ClickCell(1, col::kMark);
  EXPECT_EQ(f->SGD1.TextMatrix(1, col::kMark), "");
  EXPECT_EQ(f->SGD1.CellBackColorAt(1, 0), ca::kDeletedLineColor);
  EXPECT_EQ(Scalar("select cuser, copernum from pl_CO_CA_SPDf"), "|NULL");
  EXPECT_EQ(LockRows(), std::vector<std::string>{"auto|"});
}

TEST_F(Generation, AFailedCheckAnsweredNoGivesTheLineLockBack) {
  Line(10);
  auto f = Open();
  Boxes();
  db::AddFault(db::Fault("\"pl_CO_CA_SPDf\".\"cZWVoucherType\""));
  f->SGD1.ClickCell(1, col::kMark);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(f->SGD1.TextMatrix(1, col::kMark), "");
  EXPECT_EQ(LockRows(), std::vector<std::string>{"auto|"});
}

TEST_F(Generation, ACellEditHoldsTheLineLockUntilTheFormUnloads) {
  const long id = Line(10);
  auto f = Open();
  f->SGD1.SetEditLock(false);
  f->SGD1.SetRow(1);
  f->SGD1.SetCol(col::kSummary);
  ASSERT_TRUE(f->SGD1.BeginEdit());
  EXPECT_EQ(LockRows(), (std::vector<std::string>{"auto|", "sheet|" + std::to_string(id)}));
  f->Unload();
  EXPECT_TRUE(LockRows().empty());
}

// ---- the ledger's save ------------------------------------------------------------------------------

TEST_F(Generation, ASavedVoucherMarksItsLinesBuilt) {
  const long a = Line(10, "copernum = N'V''1'");
  const long b = Line(11, "copernum = 'V2'");
  auto f = Open();
  auto cursor = [](std::vector<std::vector<com::Variant>> rows) {
    db::ResultSet rs;
    rs.columns.resize(2);
    rs.columns[0].name = "csign";
    rs.columns[1].name = "coutno_id";
    rs.rows = std::move(rows);
    return std::make_shared<iface::RowCursor>(rs);
  };
  struct Case {
    const char* name;
    iface::RowCursorPtr rst;
    bool success;
  } cases[] = {
      {"empty", cursor({}), true},
      {"no line of that number", cursor({{com::Variant("记"), com::Variant("V9")}}), true},
      {"quotes in sign and number", cursor({{com::Variant("O'K"), com::Variant("V'1")}}), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    f->gg_Save(c.rst, ok);
    EXPECT_EQ(ok, c.success);
  }
  EXPECT_EQ(Scalar("select cast(bbuild as int), czwvouchertype from pl_CO_CA_SPDf where ID = " + std::to_string(a)),
            "1|O'K");
  EXPECT_EQ(Scalar("select cast(bbuild as int) from pl_CO_CA_SPDf where ID = " + std::to_string(b)), "0");

  // A failed update: not built, reported, and the debug table holds the last failure only.
  for (const char* text : {"first", "second"}) {
    db::AddFault(db::Fault("update \"pl_CO_CA_SPDf\"", 1, db::kErrProvider, text));
    auto rst = cursor({{com::Variant("记"), com::Variant("V2")}});
    bool ok = true;
    f->gg_Save(rst, ok);
    EXPECT_FALSE(ok);
  }
  EXPECT_EQ(Scalar("select cast(bbuild as int) from pl_CO_CA_SPDf where ID = " + std::to_string(b)), "0");
  auto debug = Rows("select DEBUG_LINE from [_DEBUG]");
  ASSERT_EQ(debug.size(), 1u);
  EXPECT_NE(debug[0].find("|ERR|second"), std::string::npos) << debug[0];
}

// ---- closing, resizing, toolbars and printing --------------------------------------------------------

TEST_F(Generation, ClosingGivesBackTheFormLockAndTheFunction) {
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  int16_t cancel = 5, mode = 5;
  f->ExitForm(cancel, mode);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_FALSE(f->Loaded());
  EXPECT_TRUE(LockRows().empty());
  EXPECT_FALSE(f->VoucherWindow());
}

TEST_F(Generation, TheGridFollowsTheFormAboveItsThresholds) {
  auto f = Open();
  struct Case {
    long width, height;
    int style;
    long gridWidth;  // -1: kept
    bool heightKept;
  } cases[] = {
      {9000, 7000, 0, 8950, false},
      {7000, 7000, 0, -1, false},
      {9000, 5000, 1, 8950, true},
  };
  for (const auto& c : cases) {
    const long width = f->SGD1.Width(), height = f->SGD1.Height();
    ca::G().gToolbarStyle = com::Variant(c.style);
    f->Move(0, 0, c.width, c.height);
    EXPECT_EQ(f->SGD1.Width(), c.gridWidth < 0 ? width : c.gridWidth);
    if (c.heightKept) {
      EXPECT_EQ(f->SGD1.Height(), height);
    }
    const long bar = c.style == 0 ? f->CTBCtrl1.Height() : f->Toolbar1.Height();
    EXPECT_EQ(f->SGD1.Top(), f->Picture1.Height() + bar);
    EXPECT_EQ(f->Picture1.Top(), bar);
  }
}

TEST_F(Generation, TheToolbarAndTheGridAreLaidOutAsTheFormShowsThem) {
  auto f = Open();
  const std::vector<std::string> keys = {"print", "preview", "outtofile", "", "setup", "filter", "refresh", "edit", "",
                                         "deselall", "", "delete", "recover", "", "vouch", "", "Help", "Exit"};
  ASSERT_EQ(f->Toolbar1.ButtonCount(), static_cast<int>(keys.size()));
  for (int i = 1; i <= f->Toolbar1.ButtonCount(); ++i) EXPECT_EQ(f->Toolbar1.Buttons(i).Key(), keys[i - 1]);
  EXPECT_EQ(f->Toolbar1.Buttons("vouch").Image(), "7");
  EXPECT_EQ(f->Toolbar1.Buttons("filter").Image(), "");
  EXPECT_EQ(f->ImageList1.Count(), 13);
  EXPECT_EQ(f->ImageList1.Item(10).Key, "全消");
  EXPECT_EQ(f->SGD1.FormatString(), ca::GetText(col::kHeaderKey));
  EXPECT_EQ(f->SGD1.Cols(), 17);
  EXPECT_EQ(f->SGD1.FixedCols(), 0);
  EXPECT_TRUE(f->SGD1.EditLock());
  for (int c = 0; c < 17; ++c) EXPECT_EQ(f->SGD1.ColWidth(c), col::kColumns[c].width) << c;
  EXPECT_EQ(f->SGD1.ColAlignment(6), 7);
  EXPECT_EQ(f->SGD1.ColAlignment(2), 1);
  // The portal's toolbar shows the form's buttons; SetTBStyle binds the second suite toolbar again.
  EXPECT_EQ(f->KITOToolbar1.BoundToolbar(), &f->Toolbar1);
  EXPECT_FALSE(f->Toolbar1.Visible());
  f->SetTBStyle();
  EXPECT_EQ(f->CTBCtrl1.BoundToolbar(), &f->Toolbar1);
  EXPECT_EQ(f->CTBCtrl1.DisplayStyle(), 1);
  EXPECT_FALSE(f->CTBCtrl1.Visible());
  EXPECT_EQ(f->CTBCtrl1.Top(), 0);
  const std::string shown = ui::render(*f);
  EXPECT_NE(shown.find("[deselall]"), std::string::npos);
  EXPECT_NE(shown.find("| 期间 | 业务类型"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("业务号"), std::string::npos);  // hidden columns are not shown
}

TEST_F(Generation, PrintPreviewAndExportLeaveOneTitleRow) {
  Line(10);
  auto f = Open();
  auto titles = [] {
    auto rs = ca::G().gScratchDb->OpenRecordset("RepTitle");
    std::vector<std::string> out;
    for (; !rs->Eof(); rs->MoveNext()) out.push_back(rs->GetField("FIELD0").Value().ToString());
    return out;
  };
  const std::vector<std::string> one = {ca::GetText("Norv.ca.tekvar.frmbackground.00706")};
  f->printtable();
  EXPECT_EQ(titles(), one);
  f->printpreview();
  EXPECT_EQ(titles(), one);
  const std::string file = (dir_ / "list.csv").string();
  ui::Interactions().Queue({"savefile", "ReportPrinter", com::Variant(file), nullptr});
  f->PrintToFile();
  EXPECT_EQ(titles(), one);
  std::ifstream in(file);
  std::string header;
  std::getline(in, header);
  EXPECT_NE(header.find("金额"), std::string::npos) << header;
  // A menu entry of the second toolbar runs nothing; a button of either runs its command.
  ca::G().gScratchDb->Execute("DELETE from reptitle");
  f->CTBCtrl1_ButtonKey(1, "print");
  EXPECT_TRUE(titles().empty());
  f->KITOToolbar1_ButtonKey(1, "print");
  EXPECT_EQ(titles(), one);
}

// ---- the window's answers to failed steps ----------------------------------------------------------

TEST_F(Generation, OverflowsAreTheWindowsOwnMessageAndEachWindowCountsItsConflicts) {
  auto f = Open();
  auto g = std::make_shared<frmvocre>();
  g->DbErrors().SetClock({[](std::chrono::microseconds) {}, [] { return 0.5; }});
  Boxes();
  for (long number : {6L, 3421L}) {
    EXPECT_FALSE(f->HandleDbError(number, "overflow", "T"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"48 T: " + ca::GetText("Norv.ca.tekvar.frmplancost.02412")});
  }
  EXPECT_TRUE(f->HandleDbError(3260, "locked", "T"));
  EXPECT_TRUE(f->HandleDbError(3261, "locked", "T"));
  EXPECT_TRUE(g->HandleDbError(3262, "locked", "T"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(f->DbErrors().LockRetries(), 2);
  EXPECT_EQ(g->DbErrors().LockRetries(), 1);
  ui::Interactions().QueueAnswer(7);
  EXPECT_FALSE(f->HandleDbError(3260, "locked", "T"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"52 T: " + ca::GetText("Norv.ca.tekvar.handle.00882")});
  EXPECT_EQ(f->DbErrors().LockRetries(), 0);
}

// The query window shares the members with its own settings: its title row, no number column, and
// an overflow shown with the error's own description.
TEST_F(Generation, TheQueryWindowsSettingsGiveItsOwnTitleAndMessages) {
  const auto& query = ca::QueryWindowSettings();
  EXPECT_TRUE(query.numberColumns.empty());
  EXPECT_EQ(ca::GenerationWindowSettings().numberColumns, std::vector<int>{col::kAmount});
  ca::DbErrorHandler handler({[](std::chrono::microseconds) {}, [] { return 0.5; }});
  ca::ConfigureDbErrors(handler, query);
  EXPECT_FALSE(handler.HandleDbError(6, "Overflow", "T"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"48 T: Overflow"});
  ca::SetRepTitle(ca::GetText(query.printTitleKey));
  ca::SetRepTitle(ca::GetText(query.printTitleKey));
  auto rs = ca::G().gScratchDb->OpenRecordset("RepTitle");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->GetField("FIELD0").Value().ToString(), ca::GetText("Norv.ca.tekvar.frmvofin.01914"));
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
}

// The report print control as the export sees it: the type each exported column is declared with.
class RecordingPrinter : public iface::ReportPrinter {
 public:
  std::string PrinterName() const override { return "test"; }
  void SetColumn(long, long, long) override {}
  void Preview(long) override {}
  long PreviewResult() const override { return 0; }
  long Print() override { return 0; }
  long ExportColumn(long index, const std::string& caption, long type, long) override {
    if (index >= 0) types.push_back(caption + ":" + std::to_string(type));
    return 0;
  }
  void GetMargins(long&, long&, long&, long&) const override {}
  void SetMargins(long, long, long, long) override {}
  void SetCustomSize(long, long) override {}
  long PageSetup(long&, long&, std::string&) override { return 0; }
  std::vector<std::string> types;
};

TEST_F(Generation, AnExportDeclaresTheAmountAsANumberInTheGenerationWindowOnly) {
  Line(10);
  auto f = Open();
  auto exported = [&](const ca::VoucherWindowSettings& window) {
    RecordingPrinter printer;
    ca::PrintVoucherGrid(printer, f->SGD1, 0, window, ca::GridOutput::Export);
    return printer.types;
  };
  const auto generation = exported(ca::GenerationWindowSettings());
  const auto query = exported(ca::QueryWindowSettings());
  ASSERT_EQ(generation.size(), 11u);  // the visible columns
  for (size_t i = 0; i < generation.size(); ++i) {
    EXPECT_EQ(generation[i], f->SGD1.TextMatrix(0, static_cast<int>(i <= 8 ? i : i == 9 ? 10 : 15)) +
                                 (i == col::kAmount ? ":7" : ":10"));
    EXPECT_EQ(query[i].substr(query[i].size() - 3), ":10");
  }
}

}  // namespace
}  // namespace vouchers_test
