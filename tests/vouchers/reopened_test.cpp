// The lines of a reversed voucher as the user meets them in the voucher line form: the form says
// which lines came back and where they went, they stand on their kind's tab under their cost
// centre and can be changed there; every line the generation can vouch stands on a tab; a cell of a
// period shown read-only says why it takes no edit.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "kinds.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "vouchers/common/kinds.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/gridloader.h"

namespace vouchers_test {
namespace {

using ca::frmvofin;

class Reopened : public Started {
 public:
  double LoginDate() const override { return host_test::Day(2026, 1, 20); }
  void SetUp() override {
    Started::SetUp();
    Exec("delete from pl_CO_CA_SPDf where bbuild = 0");
  }
  // The ids and amounts the grid shows (the total row has no id).
  static std::vector<std::string> Shown(ui::SuperGrid& g, int amountCol) {
    std::vector<std::string> out;
    for (int r = 1; r < g.Rows(); ++r)
      if (!g.TextMatrix(r, g.Cols() - 1).empty())
        out.push_back(g.TextMatrix(r, g.Cols() - 1) + " " + g.TextMatrix(r, amountCol));
    return out;
  }
  std::string Id(double amount) {
    return Scalar("select ID from pl_CO_CA_SPDf where bbuild = 0 and iamo = " + std::to_string(amount));
  }
  static std::string Message(const std::vector<std::string>& lines) {
    std::string text = ca::GetText("Norv.ca.tekvar.reopen.Header", static_cast<long>(lines.size()));
    for (const auto& l : lines) text += "\r\n" + l;
    return text + "\r\n" + ca::GetText("Norv.ca.tekvar.reopen.Where");
  }
  // The one notice the form gives of the demo reversal's lines that came back, each "kind centre amount".
  static std::vector<std::string> Notice(const std::vector<std::string>& lines) {
    std::vector<std::string> told;
    for (const auto& l : lines) told.push_back(ca::GetText("Norv.ca.tekvar.reopen.Line", "CA2026010001", l, 1));
    return {"64 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") + ": " + Message(told)};
  }
  static std::string LabourName() { return ca::ShownName(ca::kKindNames, kLabour); }
};

// The demo's reversed labour voucher (1,200 of machining, 800 of assembly, no cost object): told
// once the form shows, found on the labour tab under each cost centre, its summary changed there.
TEST_F(Reopened, TheFormSaysWhichLinesCameBackAndShowsThemOnTheirTab) {
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(Boxes(), Notice({LabourName() + " 机加工车间 1200.00", LabourName() + " 装配车间 800.00"}));
  const std::string machining = Id(1200), assembly = Id(800);
  f->SSTab1.SetTab(3);
  const int amount = f->SGD4.Cols() - 7;
  f->Combo10.SelectItem(0);
  ASSERT_EQ(f->Combo10.Text(), "机加工车间");
  EXPECT_EQ(Shown(f->SGD4, amount), std::vector<std::string>{machining + " 1200.00"});
  f->Combo10.SelectItem(1);
  ASSERT_EQ(f->Combo10.Text(), "装配车间");
  EXPECT_EQ(Shown(f->SGD4, amount), std::vector<std::string>{assembly + " 800.00"});
  // The line is the user's to change: its summary, typed into its cell, is stored.
  EXPECT_EQ(f->SGD4.EditCell(1, amount + 3, "冲销后重做"), ui::kEditEnded);
  EXPECT_EQ(Scalar("select ccomments from pl_CO_CA_SPDf where ID = " + assembly), "冲销后重做");
  EXPECT_TRUE(Boxes().empty());
  f->Unload();
  // Opened again, nothing comes back: nothing is told.
  f = Open();
  EXPECT_TRUE(Boxes().empty());
  f->Unload();
}

// A statement outside the module wrote an amount beyond the bound into a line of the reversed
// voucher. The form opens and re-opens the lines all the same; the labour tab names the line's row
// as beyond the bound, and the user corrects the amount there: no other user changed the line, so
// nothing is asked, and the corrected amount is stored and shown.
TEST_F(Reopened, AnAmountBeyondTheBoundWrittenOutsideIsNamedAndCorrected) {
  ASSERT_NO_FATAL_FAILURE(
      WriteRaw("update pl_CO_CA_SPDf set iamo = 1e16 where copernum = 'CA2026010001' and iamo = 1200"));
  auto f = Open();
  ASSERT_TRUE(f->gOpen) << testing::PrintToString(Boxes());
  const std::string title = ca::GetText("Norv.ca.tekvar.frmvofin.01913");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind("64 " + title + ": " + ca::GetText("Norv.ca.tekvar.reopen.Header", 2L), 0), 0u) << boxes[0];
  EXPECT_EQ(Rows("select iamo from pl_CO_CA_SPDf where bbuild = 0 order by iamo"),
            (std::vector<std::string>{"800", "1E+16"}));
  const std::string machining =
      Scalar("select ID from pl_CO_CA_SPDf where bbuild = 0 and cDeptID = (select cDeptID from Caq_CostCenter "
             "where cDepName = N'机加工车间')");
  f->SSTab1.SetTab(3);
  const int amount = f->SGD4.Cols() - 7;
  f->Combo10.SelectItem(0);
  ASSERT_EQ(f->Combo10.Text(), "机加工车间");
  EXPECT_EQ(Shown(f->SGD4, amount), std::vector<std::string>{machining + " 10000000000000000.00"});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + title + ": " +
                                              ca::GetText(Key("amountbeyond"), "1", "99999999999.9999")});
  // Another session's change of the line while the user edits it is asked about; kept, it is shown.
  ASSERT_TRUE(f->SGD4.ClickCell(1, amount));
  ASSERT_TRUE(f->SGD4.BeginEdit());
  ASSERT_NO_FATAL_FAILURE(WriteRaw("update pl_CO_CA_SPDf set iamo = 2e16 where ID = " + machining));
  f->SGD4.TypeText("1200");
  ui::Interactions().QueueAnswer(ca::vbCancel);
  f->SGD4.EndEdit();
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"65 " + title + ": " + ca::GetText(Key("01921"), "20000000000000000.00")});
  EXPECT_EQ(Scalar("select iamo from pl_CO_CA_SPDf where ID = " + machining), "2E+16");
  EXPECT_EQ(Shown(f->SGD4, amount), std::vector<std::string>{machining + " 20000000000000000.00"});
  // Corrected with no other change: nothing is asked.
  EXPECT_EQ(f->SGD4.EditCell(1, amount, "1200"), ui::kEditEnded);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Scalar("select iamo from pl_CO_CA_SPDf where ID = " + machining), "1200");
  EXPECT_EQ(Shown(f->SGD4, amount), std::vector<std::string>{machining + " 1200.00"});
  EXPECT_EQ(f->SGD4.TextMatrix(f->SGD4.Rows() - 1, amount), "1200.00");
  f->Unload();
}

// Lines of the reversed voucher that name neither a cost centre nor a cost object (a labour line,
// a work-in-process update line) come back too: the notice names them without a cost centre, and
// each stands on its kind's tab under the entry of no cost centre, where its summary is changed.
TEST_F(Reopened, LinesWithoutACostCentreStandUnderTheNoCentreEntryOfTheirTab) {
  Exec("update pl_CO_CA_SPDf set cDeptID = NULL where copernum = N'CA2026010001' and iamo = 800");
  Exec("insert into pl_CO_CA_SPDf (cnum, cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, "
       "bbuild, bdel, copernum) select cnum, N'" + std::string(kWip) + "', 1, 30, N'在产', '500101', '140401', "
       "cZwVoucherType, 1, 0, copernum from pl_CO_CA_SPDf where copernum = N'CA2026010001' and iamo = 800");
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  EXPECT_EQ(Boxes(), Notice({LabourName() + " 机加工车间 1200.00", LabourName() + " 800.00",
                             ca::ShownName(ca::kKindNames, kWip) + " 30.00"}));
  const struct Tab {
    int tab;
    ui::SuiteComboBox* centres;
    ui::SuperGrid* grid;
    double amount;
    const char* shown;
  } tabs[] = {{3, &f->Combo10, &f->SGD4, 800, "800.00"}, {7, &f->KITOComboBox4, &f->SGD8, 30, "30.00"}};
  for (const Tab& t : tabs) {
    SCOPED_TRACE(t.grid->Name());
    const std::string id = Id(t.amount);
    ASSERT_FALSE(id.empty());
    f->SSTab1.SetTab(t.tab);
    // The entry is there once, and says what it is: no entry of the list is blank.
    int none = -1, named = 0;
    for (int i = 0; i < t.centres->ListCount(); ++i) {
      EXPECT_FALSE(t.centres->List(i).empty()) << i;
      if (t.centres->List(i) == ca::GetText("Norv.ca.tekvar.frmvofin.nocentre")) none = i, ++named;
    }
    ASSERT_GE(none, 0) << "no entry of no cost centre on the tab";
    EXPECT_EQ(named, 1);
    t.centres->SelectItem(none);
    const int amount = t.grid->Cols() - 7;
    EXPECT_EQ(Shown(*t.grid, amount), std::vector<std::string>{id + " " + t.shown});
    EXPECT_EQ(t.grid->EditCell(1, amount + 3, "冲销后重做"), ui::kEditEnded);
    EXPECT_EQ(Scalar("select ccomments from pl_CO_CA_SPDf where ID = " + id), "冲销后重做");
    EXPECT_EQ(t.grid->TextMatrix(1, amount + 3), "冲销后重做");
    EXPECT_TRUE(Boxes().empty());
  }
  f->Unload();
}

// January closed for costing: the lines go to February, the message says so, and February's
// labour tab shows them.
TEST_F(Reopened, LinesOfAClosedPeriodGoToTheCurrentOneAndTheMessageSaysSo) {
  ca::G().gCurPeriod = 2;
  auto f = Open();
  ASSERT_TRUE(f->gOpen);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(ca::GetText("Norv.ca.tekvar.reopen.LineMoved", "CA2026010001",
                                      LabourName() + " 机加工车间 1200.00", 2, 1)),
            std::string::npos)
      << boxes[0];
  EXPECT_EQ(Rows("select iPeriod, iamo from pl_CO_CA_SPDf where bbuild = 0 order by iamo"),
            (std::vector<std::string>{"2|800", "2|1200"}));
  f->Combo3.SelectItem(1);
  f->SSTab1.SetTab(3);
  f->Combo10.SelectItem(0);
  EXPECT_EQ(Shown(f->SGD4, f->SGD4.Cols() - 7), std::vector<std::string>{Id(1200) + " 1200.00"});
  f->Unload();
}

// A cell of a period shown read-only takes no edit and says why, and which period's lines can be
// edited; nothing is stored.
TEST_F(Reopened, AnEditOfAReadOnlyPeriodSaysWhichPeriodCanBeEdited) {
  struct Case {
    const char* name;
    int curPeriod;  // the costing period (1 + the last month closed)
    int shown;      // the period chosen in the form
    std::string told;
  } cases[] = {
      {"a later period", 1, 2,
       ca::GetText(Key("ReadOnlyNotLogin"), 2) + "\r\n" + ca::GetText(Key("EditInLogin"), 1)},
      {"the login period closed", 2, 1,
       ca::GetText(Key("ReadOnlyClosed"), 1) + "\r\n" + ca::GetText(Key("EditInCurrent"), 1, 2)},
      {"after a closed login period", 2, 2,
       ca::GetText(Key("ReadOnlyNotLogin"), 2) + "\r\n" + ca::GetText(Key("EditInCurrent"), 1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ca::G().gCurPeriod = c.curPeriod;
    // A labour line of machining without a cost object in the period shown, and no reversal.
    Exec("update GL_accvouch set iflag = 1 where coutsign = N'冲销凭证'");
    AddLine("cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cDeptID, bbuild, bdel",
            std::string("N'") + kLabour + "', " + std::to_string(c.shown) + ", 7, N'人工', '500102', '510103', N'转', "
            "'05', 0, 0");
    auto f = Open();
    ASSERT_TRUE(f->gOpen);
    f->Combo3.SelectItem(c.shown - 1);
    f->SSTab1.SetTab(3);
    f->Combo10.SelectItem(0);
    Boxes();
    const int amount = f->SGD4.Cols() - 7;
    ASSERT_GT(f->SGD4.Rows(), 1);
    const std::string id = f->SGD4.TextMatrix(1, f->SGD4.Cols() - 1);
    ASSERT_FALSE(id.empty());
    const std::string before = Scalar("select ccomments from pl_CO_CA_SPDf where ID = " + id);
    EXPECT_EQ(f->SGD4.EditCell(1, amount + 3, "改"), ui::kEditNotBegun);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"64 " + ca::GetText("Norv.ca.tekvar.frmvofin.01913") + ": " + c.told});
    EXPECT_EQ(Scalar("select ccomments from pl_CO_CA_SPDf where ID = " + id), before);
    // A click on a cell that is no line's own (the line id) says nothing.
    f->SGD4.EditCell(1, f->SGD4.Cols() - 1, "9");
    EXPECT_TRUE(Boxes().empty());
    f->Unload();
  }
}

// Every line the generation gathers, with or without a cost object, stands on its kind's tab
// under one of the tab's cost centres (the empty one where the list has it).
TEST_F(Reopened, EveryLineTheGenerationCanVouchStandsOnItsTab) {
  ca::G().gICYFTMethod = 1;
  const std::string cols = "cType, iPeriod, iamo, ccomments, cborsjtid, cledsjtid, cZwVoucherType, cPPid, cUsePPID, "
                           "cDeptID, bbuild, bdel";
  auto line = [&](const char* kind, const std::string& object, const std::string& dept) {
    AddLine(cols, std::string("N'") + kind + "', 1, 5, N'摘要', '140401', '500101', N'转', " + object + ", " +
                      (object == "'1001'" ? "1" : object == "NULL" ? "NULL" : "0") + ", " + dept + ", 0, 0");
  };
  for (const char* kind : {kLabour, kOverhead, kOmCost, kIssue, kReceipt}) {
    line(kind, "NULL", "'05'");
    line(kind, "NULL", "'06'");
  }
  for (const char* kind : {kIssue, kReceipt}) line(kind, "NULL", "NULL");
  for (const char* kind : {kLabour, kOverhead, kOmCost, kWip}) line(kind, "NULL", "NULL");
  line(kWip, "NULL", "'05'");
  for (const char* kind : {kLabour, kOverhead, kOmCost, kIssue, kReceipt}) line(kind, "'1'", "NULL");
  line(kOmCost, "'1001'", "NULL");
  line(kSales, "NULL", "NULL");
  line(kInventory, "NULL", "NULL");
  auto f = Open();  // re-opens the demo's reversed labour voucher too
  ASSERT_TRUE(f->gOpen);
  auto& db = *ca::G().gSuiteDb;
  db.Execute(ca::frmvocre::GatherStatement("#gathered", 1, ""));
  std::vector<std::pair<std::string, std::string>> gathered;
  for (auto rs = db.Query("select ID, cType from #gathered order by ID"); !rs->Eof(); rs->MoveNext())
    gathered.emplace_back((*rs)("ID").ToString(), (*rs)("cType").ToString());
  db.Execute("drop table #gathered");
  // 11 without a cost object with a cost centre, 6 with none, 6 with one, the sales and the
  // inventory line, and the reversed voucher's two.
  EXPECT_EQ(gathered.size(), 27u);
  for (const auto& [id, kind] : gathered) {
    SCOPED_TRACE(id + " " + kind);
    const ca::VoucherKind* k = ca::KindByType(kind);
    ASSERT_NE(k, nullptr);
    std::vector<std::string> depts{""};
    if (*k->deptCombo) {
      ui::SuiteComboBox& list = f->ComboByName(k->deptCombo);
      depts.clear();
      for (int i = 0; i < list.ListCount(); ++i) depts.push_back(ca::CentreAt(list, i));
    }
    bool listed = false;
    for (const ca::frmvofin::KindLoad& load : ca::KindLoads()) {
      if (load.state != k->state) continue;
      for (const std::string& dept : depts) {
        ca::LoadSelection s;
        s.period = "1";
        s.dept = dept;
        auto rs = db.Query(load.sql(s));
        for (; !rs->Eof(); rs->MoveNext()) listed = listed || (*rs)("id").ToString() == id;
      }
    }
    EXPECT_TRUE(listed);
  }
  f->Unload();
}

}  // namespace
}  // namespace vouchers_test
