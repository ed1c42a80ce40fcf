// The shared case table of the grid editor: every case runs on every registered grid profile and
// each of its layouts, on a grid laid out as the loader leaves it (lines, then the total row).
// Locks, the re-read at edit begin, row change, amounts, summaries, accounts with the account
// dialog, the browse button, the card, the row check, the right-drag, conflicts and faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/numbercheck.h"
#include "common/texts.h"
#include "core/globals.h"
#include "fixture.h"
#include "kinds.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/windows.h"
#include "platform/ui/interactions.h"
#include "support/rows.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/clsPZcard.h"
#include "vouchers/lines/frmkmfin.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/grideditor.h"
#include "vouchers/lines/gridloader.h"

namespace vouchers_test {
namespace {

using ca::GridProfile;

struct Case {
  size_t profile;
  size_t layout;
};

// The layouts of the profile's grid, as the voucher kind table gives them.
const std::vector<ca::GridLayout>& Layouts(const GridProfile& p) {
  static const std::vector<ca::GridLayout> none;
  const ca::VoucherKind* kind = ca::KindByGrid(p.grid);
  return kind ? kind->layouts : none;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (size_t p = 0; p < ca::GridProfiles().size(); ++p)
    // A grid the kind table does not know still gets a case, which fails at its set-up.
    for (size_t l = 0; l < std::max<size_t>(Layouts(ca::GridProfiles()[p]).size(), 1); ++l) cases.push_back({p, l});
  return cases;
}

class EditorTable : public Started, public ::testing::WithParamInterface<Case> {
 public:
  void SetUp() override {
    Started::SetUp();
    profile_ = &ca::GridProfiles()[GetParam().profile];
    const ca::VoucherKind* kind = ca::KindByGrid(profile_->grid);
    ASSERT_TRUE(kind);
    Exec("delete from pl_CO_CA_SPDf");
    Exec("delete from CA_control");
    const std::string cols =
        "cType, iPeriod, iamo, cborsjtid, cledsjtid, ccomments, cbordepid, cborperid, cleddepid, cledvenid, bbuild, bdel";
    const std::string type = "N'" + std::string(kind->cType) + "', 3, ";
    ids_.push_back(AddLine(cols, type + "10.5, '140401', '1405', N'销售差异', '05', NULL, NULL, NULL, 0, 0"));
    ids_.push_back(AddLine(cols, type + "2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0"));
    ids_.push_back(AddLine(cols, type + "1.25, '500101', '500104', N'委外', '05', '0101', '06', 'V01', 0, 0"));

    ASSERT_NO_FATAL_FAILURE(MakeForm());
  }

  // The form shown on the kind's tab with the grid laid out.
  void MakeForm() {
    f_ = std::make_shared<ca::frmvofin>();
    for (ui::Control* c : f_->Controls())
      if (auto* list = dynamic_cast<ui::SuiteComboBox*>(c)) list->OnSelChange = nullptr;
    // Shown without its load: the grid is laid out here.
    f_->OnLoad = nullptr;
    f_->SSTab1.OnClick = nullptr;
    f_->SSTab1.SetTab(ca::KindByGrid(profile_->grid)->tab);
    f_->Show();
    f_->DbErrors().SetClock({[](std::chrono::microseconds) {}, [] { return 0.0; }});
    grid_ = dynamic_cast<ui::SuperGrid*>(f_->Find(profile_->grid));
    ASSERT_TRUE(grid_);
    grid_->SetVisible(true);
    Lay(true);
    c_ = ca::ColumnsOf(*grid_, *profile_);
  }

  // The load of the kind that fills the layout's columns.
  const ca::frmvofin::KindLoad* LoadOf(const ca::GridLayout& layout) {
    const ca::VoucherKind* kind = ca::KindByGrid(profile_->grid);
    for (const ca::frmvofin::KindLoad& load : ca::KindLoads()) {
      int last = 0;
      for (const ca::LineCell& cell : load.cells) last = std::max(last, cell.col);
      if (load.state == kind->state && last == layout.cols - 1) return &load;
    }
    ADD_FAILURE() << "no load fills " << layout.cols << " columns of " << profile_->grid;
    return nullptr;
  }
  // Paints the line's row as the loader does: its grey cells, and grey from `heldFrom` on while
  // another user holds the line.
  void Paint(int row, bool held) {
    const ca::frmvofin::KindLoad* load = LoadOf(Layouts(*profile_)[GetParam().layout]);
    if (!load) return;
    for (int c = 0; c < grid_->Cols(); ++c) grid_->SetCellBackColor(row, c, held && c >= load->heldFrom ? ca::kHeldGrey : -1);
    for (const ca::LineCell& cell : load->cells)
      if (cell.kind == ca::LineCellKind::Grey) grid_->SetCellBackColor(row, cell.col, ca::kHeldGrey);
  }

  // The grid as the loader leaves it: a row per line, then (when `total`) the total row.
  void Lay(bool total) {
    ui::SuperGrid& g = *grid_;
    const ca::GridLayout layout = Layouts(*profile_)[GetParam().layout];
    g.SetCols(layout.cols);
    g.SetRows(1);
    const int amount = layout.cols - layout.offset;
    g.SetColProperty(amount, ca::kAmountCellLength, 0, 4, -1);
    for (int c = amount + 1; c <= amount + 3; ++c) g.SetColProperty(c, 30, 1, 1, 0);
    g.RegisterBackColor(ca::kHeldGrey);
    g.RegisterBackColor(ca::kTotalRowColour);
    auto rows = Rows("select iamo, isnull(cborsjtid, ''), isnull(cledsjtid, ''), isnull(ccomments, ''), ID from "
                     "pl_CO_CA_SPDf order by ID");
    com::Scaled sum = 0;
    for (const std::string& line : rows) {
      auto cells = testsupport::Split(line);
      const int r = g.Rows();
      g.SetRows(r + 1);
      g.SetTextMatrix(r, amount, ca::AmountCellText(com::Variant(std::stod(cells[0]))));
      for (int i = 1; i <= 3; ++i) g.SetTextMatrix(r, amount + i, cells[static_cast<size_t>(i)]);
      g.SetTextMatrix(r, layout.cols - 1, cells[4]);
      Paint(r, false);
      com::Scaled units = 0;
      com::ParseScaled(cells[0], 4, units);
      sum += units;
    }
    if (total) {
      const int r = g.Rows();
      g.SetRows(r + 1);
      g.SetTextMatrix(r, amount, ca::AmountCellText(sum));
      for (int c = 0; c < layout.cols; ++c) g.SetCellBackColor(r, c, ca::kTotalRowColour);
    }
    g.SetRow(1);
    g.SetCol(amount);
  }

  static std::string Money(double v) { return com::CStr(com::Format(com::Variant(v), ca::G().gMoneyFormat)); }

  std::string Stored(int line, const std::string& column) {
    return Scalar("select " + column + " from pl_CO_CA_SPDf where ID=" + std::to_string(ids_[static_cast<size_t>(line - 1)]));
  }
  std::string Cell(int row, int col) { return grid_->TextMatrix(row, col); }
  std::string SheetLocks() {
    std::string out;
    for (const std::string& r : Rows("select csource + ':' + cID from CA_control")) out += (out.empty() ? "" : ",") + r;
    return out;
  }
  // The sum of the line rows' amount cells, in ten-thousandths as the loader adds them.
  std::string FullSum() {
    com::Scaled sum = 0;
    for (int r = 1; r < grid_->Rows() - 1; ++r) {
      com::Scaled units = 0;
      EXPECT_TRUE(com::ParseScaled(Cell(r, c_.amount), 4, units)) << Cell(r, c_.amount);
      sum += units;
    }
    return ca::AmountCellText(sum);
  }
  std::string Total() { return Cell(grid_->Rows() - 1, c_.amount); }
  std::vector<std::string> Keys() {
    std::vector<std::string> out;
    for (const std::string& b : Boxes()) out.push_back(b.substr(0, b.find(':')));
    return out;
  }
  static std::string Box(long flags, const std::string& titleKey) {
    return std::to_string(flags) + " " + ca::GetText(titleKey);
  }
  void QueueDialog(std::function<void(ca::frmkmfin&)> driver) {
    ui::Interactions().QueueModalAs<ca::frmkmfin>("frmkmfin", std::move(driver));
  }

  const GridProfile* profile_ = nullptr;
  std::shared_ptr<ca::frmvofin> f_;
  ui::SuperGrid* grid_ = nullptr;
  ca::LineColumns c_{};
  std::vector<long> ids_;
};

TEST_P(EditorTable, BeginLocksTheLineShowsItAfreshAndEndReleases) {
  ui::SuperGrid& g = *grid_;
  // Another user changed the first line after the grid was filled.
  Exec("update pl_CO_CA_SPDf set iamo = 11, cborsjtid = '1406', ccomments = N'新摘要' where ID=" +
       std::to_string(ids_[0]));
  ASSERT_TRUE(g.ClickCell(1, c_.amount));
  ASSERT_TRUE(g.BeginEdit());
  EXPECT_EQ(SheetLocks(), "sheet:" + std::to_string(ids_[0]));
  EXPECT_TRUE(f_->m_RowLocked);
  EXPECT_TRUE(f_->m_KeyEdit);
  EXPECT_EQ(f_->m_OldText, "10.50");  // the text before the re-read
  EXPECT_EQ(Cell(1, c_.amount), "11.00");
  EXPECT_EQ(Cell(1, c_.debit), "1406");
  EXPECT_EQ(Cell(1, c_.credit), "1405");
  EXPECT_EQ(Cell(1, c_.summary), "新摘要");
  EXPECT_EQ(Total(), FullSum());
  g.CancelEdit();
  EXPECT_EQ(SheetLocks(), "");
  EXPECT_FALSE(f_->m_RowLocked);
  EXPECT_TRUE(Boxes().empty());

  // The total row holds no line: no lock, no edit.
  ASSERT_TRUE(g.ClickCell(g.Rows() - 1, c_.amount));
  EXPECT_FALSE(g.BeginEdit());
  EXPECT_EQ(SheetLocks(), "");
  // A line deleted since the load: the lock is given back and the user told.
  Exec("delete from pl_CO_CA_SPDf where ID=" + std::to_string(ids_[1]));
  ASSERT_TRUE(g.ClickCell(2, c_.summary));
  EXPECT_FALSE(g.BeginEdit());
  EXPECT_EQ(SheetLocks(), "");
  EXPECT_FALSE(f_->m_RowLocked);
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(48, Key("01913"))}));
}

TEST_P(EditorTable, ALineAnotherUserEditsIsRefusedUnderTheProfilesTitle) {
  Exec("insert into CA_control (csource, cID, cuser, ccomputer) values ('sheet', '" + std::to_string(ids_[0]) +
       "', 'other', 'WS-OTHER')");
  EXPECT_EQ(grid_->EditCell(1, c_.amount, "99"), ui::kEditEnded);
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(64, profile_->lockTitleKey)}));
  EXPECT_NE(ui::Interactions().MessageBoxes().back().prompt.find("other"), std::string::npos);
  EXPECT_FALSE(f_->m_RowLocked);
  EXPECT_EQ(Cell(1, c_.amount), "10.50");
  EXPECT_EQ(Stored(1, "iamo"), "10.5");
  EXPECT_EQ(SheetLocks(), "sheet:" + std::to_string(ids_[0]));  // the other user's lock stays
}

TEST_P(EditorTable, ARowChangeThatFindsTheHolderChangedReleasesTheLock) {
  ui::SuperGrid& g = *grid_;
  struct Row {
    const char* cuser;  // SQL value
    bool grey;
    bool released;
  } rows[] = {{"'u2'", false, true}, {"''", true, true}, {"NULL", true, false}, {"''", false, false}, {"'u2'", true, false}};
  // The row is grey as the loader paints a held line; the current cell may be one of the cells
  // that are grey on every line (the departments), which says nothing of a holder.
  for (const int col : {c_.summary, c_.debitDept, c_.creditDept})
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.cuser) + (r.grey ? " grey, column " : ", column ") + std::to_string(col));
      // The lock taken on line 2 as an edit begin takes it, then the row change is raised on it.
      g.SetRow(2);
      g.SetCol(c_.summary);
      bool begin = true;
      f_->Editor().EditBeginEnd(g, *profile_, begin);
      ASSERT_TRUE(f_->m_RowLocked);
      Exec(std::string("update pl_CO_CA_SPDf set cuser = ") + r.cuser + " where ID=" + std::to_string(ids_[1]));
      Paint(2, r.grey);
      g.SetCol(col);
      f_->Editor().RowChange(g, *profile_);
      EXPECT_EQ(!f_->m_RowLocked, r.released);
      EXPECT_EQ(SheetLocks().empty(), r.released);
      f_->ReleaseRowLock();
      Paint(2, false);
    }
  // Onto the total row, or in a grid of the header alone: nothing is read.
  f_->m_RowLocked = true;
  g.SetRow(g.Rows() - 1);
  f_->Editor().RowChange(g, *profile_);
  EXPECT_TRUE(f_->m_RowLocked);
  f_->m_RowLocked = false;
}

TEST_P(EditorTable, AmountCases) {
  struct Amount {
    const char* typed;
    const char* shown;   // the cell afterwards
    const char* stored;  // iamo afterwards
    bool refused = false;  // the one refusal of an amount, the typed text left in the cell's edit
  };
  // A refusal is one box, under the form's title: the bound in the login's words, whatever the fault.
  const std::string refusal = Box(64, Key("01913")) + ": " +
                              ca::GetText("Norv.ca.tekvar.amount.refused", 11, 4, "99999999999.9999") + "\r\n" +
                              ca::GetText("Norv.ca.tekvar.frmvofin.EscRestores");
  const Amount cases[] = {
      {"", "0.00", "0"},
      {".", "0.00", "0"},
      {"-", "0.00", "0"},
      // Stored as typed and shown so, every place of it.
      {"45.6789", "45.6789", "45.6789"},
      {"-3.5", "-3.50", "-3.5"},
      {"1,234.5", "1234.50", "1234.5"},
      {"12.3400000", "12.34", "12.34"},  // trailing zeros: the value is kept
      {"1.5E+3", "1500.00", "1500"},
      // The ends of the bound, 11 digits and 4 places, read back exactly.
      {"99999999999.9999", "99999999999.9999", "99999999999.9999"},
      {"-99999999999.9999", "-99999999999.9999", "-99999999999.9999"},
      {"12345678901.56", "12345678901.56", "12345678901.56"},
      // Whatever the store cannot keep as typed: refused before anything is written.
      {"100000000000", "10.50", "10.5", true},
      {"-100000000000", "10.50", "10.5", true},
      {"99999999999.99991", "10.50", "10.5", true},
      {"12345678901234.56", "10.50", "10.5", true},
      {"922337203685477.5", "10.50", "10.5", true},
      {"1234567890123456", "10.50", "10.5", true},
      {"1e15", "10.50", "10.5", true},
      {"1E+20", "10.50", "10.5", true},
      {"1e308", "10.50", "10.5", true},
      {"-1e99999", "10.50", "10.5", true},
      {"12.34567", "10.50", "10.5", true},
      {"0.123456789", "10.50", "10.5", true},
      {"-0.00001", "10.50", "10.5", true},
      {"abc", "10.50", "10.5", true},
      {"12x", "10.50", "10.5", true},
      {"1.2.3", "10.50", "10.5", true},
  };
  for (const Amount& a : cases) {
    SCOPED_TRACE(a.typed);
    Exec("update pl_CO_CA_SPDf set iamo = 10.5 where ID=" + std::to_string(ids_[0]));
    grid_->SetTextMatrix(1, c_.amount, "10.50");
    grid_->SetTextMatrix(grid_->Rows() - 1, c_.amount, FullSum());
    f_->gExit = true;
    EXPECT_EQ(grid_->EditCell(1, c_.amount, a.typed), a.refused ? ui::kEditPending : ui::kEditEnded);
    EXPECT_EQ(Cell(1, c_.amount), a.shown);
    EXPECT_EQ(Stored(1, "iamo"), a.stored);
    EXPECT_EQ(Boxes(), a.refused ? std::vector<std::string>{refusal} : std::vector<std::string>{});
    EXPECT_EQ(f_->gExit, !a.refused);
    EXPECT_EQ(Total(), FullSum());
    if (a.refused) {
      EXPECT_EQ(grid_->EditText(), a.typed);
      grid_->CancelEdit();
      EXPECT_EQ(Cell(1, c_.amount), "10.50");
    }
    EXPECT_EQ(SheetLocks(), "");
  }
}

TEST_P(EditorTable, AnAmountChangedByAnotherUserAsksFirst) {
  ui::SuperGrid& g = *grid_;
  for (long answer : {ca::vbCancel, ca::vbOK}) {
    SCOPED_TRACE(answer);
    Exec("update pl_CO_CA_SPDf set iamo = 10.5 where ID=" + std::to_string(ids_[0]));
    g.SetTextMatrix(1, c_.amount, "10.50");
    g.SetTextMatrix(g.Rows() - 1, c_.amount, FullSum());
    ASSERT_TRUE(g.ClickCell(1, c_.amount));
    ASSERT_TRUE(g.BeginEdit());
    Exec("update pl_CO_CA_SPDf set iamo = 99 where ID=" + std::to_string(ids_[0]));
    g.TypeText("20");
    ui::Interactions().QueueAnswer(answer);
    g.EndEdit();
    auto boxes = ui::Interactions().MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().prompt, ca::GetText(Key("01921"), "99.00"));
    EXPECT_EQ(boxes.back().flags, ca::vbOKCancel + ca::vbInformation);
    EXPECT_EQ(Cell(1, c_.amount), answer == ca::vbOK ? "20.00" : "99.00");
    EXPECT_EQ(Stored(1, "iamo"), answer == ca::vbOK ? "20" : "99");
    EXPECT_EQ(Total(), FullSum());
    Boxes();
  }
  // A line gone before the save: not shown as saved; its row leaves the grid and the total.
  Exec("delete from pl_CO_CA_SPDf where ID=" + std::to_string(ids_[1]));
  ASSERT_TRUE(g.ClickCell(2, c_.amount));
  Exec("insert into pl_CO_CA_SPDf (ID, cType, iPeriod, iamo) values (" + std::to_string(ids_[1]) + ", N'x', 3, 2)");
  ASSERT_TRUE(g.BeginEdit());
  Exec("delete from pl_CO_CA_SPDf where ID=" + std::to_string(ids_[1]));
  const int rows = g.Rows();
  g.TypeText("5");
  g.EndEdit();
  EXPECT_EQ(g.Rows(), rows - 1);
  EXPECT_EQ(Cell(2, c_.id), std::to_string(ids_[2]));
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(48, Key("01913"))}));
  EXPECT_EQ(Total(), FullSum());
}

// The question about another user's change comes only when another user changed the line: what
// this edit read is compared with what is stored now, as stored amounts. A line of an amount beyond
// the bound (left by an older version) is corrected as the load's message asks, without the question,
// and the total stays the sum of the cells; an amount a sum of doubles left a hair off its places,
// and one just typed, are edited again without it too.
TEST_P(EditorTable, OnlyAnotherUsersChangeAsksAndACorrectedAmountKeepsTheTotal) {
  // Amounts beyond the bound as an older version left them.
  ASSERT_NO_FATAL_FAILURE(WriteRaw("update pl_CO_CA_SPDf set iamo = 12345678901234.56 where ID = " + std::to_string(ids_[0]) +
                                   "; update pl_CO_CA_SPDf set iamo = 30 where ID = " + std::to_string(ids_[1]) +
                                   "; update pl_CO_CA_SPDf set iamo = 1364.1399999999998727 where ID = " +
                                   std::to_string(ids_[2])));
  Lay(true);
  grid_->SetTextMatrix(1, c_.amount, ca::AmountCellText(com::Variant(12345678901234.56)));
  grid_->SetTextMatrix(grid_->Rows() - 1, c_.amount, FullSum());
  ASSERT_EQ(Cell(1, c_.amount), "12345678901234.5605");
  ASSERT_EQ(Cell(3, c_.amount), "1364.14");
  ASSERT_EQ(Total(), "12345678902628.7005");
  EXPECT_EQ(grid_->EditCell(1, c_.amount, "50"), ui::kEditEnded);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(Stored(1, "iamo"), "50");
  EXPECT_EQ(Cell(1, c_.amount), "50.00");
  EXPECT_EQ(Total(), "1444.14");  // 50 + 30 + 1364.14
  EXPECT_EQ(Total(), FullSum());
  struct Edit {
    int row;
    const char* typed;
    const char* total;
  } edits[] = {
      {3, "1364.15", "1444.15"},            // a hair off its places as stored
      {1, "12345678901.56", "12345680295.71"}, {1, "12345678901.57", "12345680295.72"},  // as typed, twice
      {2, "-99999999999.9999", "-87654319734.2799"}, {2, "0.0001", "12345680265.7201"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.typed);
    EXPECT_EQ(grid_->EditCell(e.row, c_.amount, e.typed), ui::kEditEnded);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Total(), e.total);
    EXPECT_EQ(Total(), FullSum());
  }
  EXPECT_EQ(Stored(1, "iamo"), "12345678901.57");
  EXPECT_EQ(Stored(2, "iamo"), "0.0001");
  EXPECT_EQ(Stored(3, "iamo"), "1364.15");
}

TEST_P(EditorTable, SummaryConflictsAndEmptySummary) {
  ui::SuperGrid& g = *grid_;
  struct Summary {
    const char* storedAfterBegin;  // SQL value written after the begin
    long answer;
    const char* shown;
    const char* stored;
    const char* key;  // the question, "" none
    const char* asked;  // the stored summary the question names, "" none
  } cases[] = {
      {"N'销售差异'", ca::vbOK, "新", "新", "", ""},
      {"N'别人的'", ca::vbCancel, "别人的", "别人的", "01928", "别人的"},
      {"N'别人的'", ca::vbOK, "新", "新", "01928", "别人的"},
      {"NULL", ca::vbCancel, "", "NULL", "01926", ""},
      {"NULL", ca::vbOK, "新", "新", "01926", ""},
  };
  for (const Summary& s : cases) {
    SCOPED_TRACE(s.storedAfterBegin);
    Exec("update pl_CO_CA_SPDf set ccomments = N'销售差异' where ID=" + std::to_string(ids_[0]));
    g.SetTextMatrix(1, c_.summary, "销售差异");
    ASSERT_TRUE(g.ClickCell(1, c_.summary));
    ASSERT_TRUE(g.BeginEdit());
    Exec(std::string("update pl_CO_CA_SPDf set ccomments = ") + s.storedAfterBegin + " where ID=" +
         std::to_string(ids_[0]));
    g.TypeText("新");
    if (*s.key) ui::Interactions().QueueAnswer(s.answer);
    g.EndEdit();
    EXPECT_EQ(Cell(1, c_.summary), s.shown);
    EXPECT_EQ(Stored(1, "ccomments"), s.stored);
    auto keys = Keys();
    if (*s.key) {
      EXPECT_EQ(keys, (std::vector<std::string>{Box(65, Key("01913"))}));
      const std::string question = *s.asked ? ca::GetText(Key(s.key), s.asked) : ca::GetText(Key(s.key));
      EXPECT_EQ(ui::Interactions().MessageBoxes().back().prompt, question);
    } else {
      EXPECT_TRUE(keys.empty());
    }
  }
  // A Null summary with an empty cell at begin asks nothing; emptied on a line without accounts:
  // Null.
  g.SetRow(2);
  g.EditCell(2, c_.summary, "第二行");
  EXPECT_EQ(Stored(2, "ccomments"), "第二行");
  g.EditCell(2, c_.summary, "");
  EXPECT_EQ(Stored(2, "ccomments"), "NULL");
  EXPECT_TRUE(Boxes().empty());
  // Emptied on a line with its accounts (the row check would keep the row): refused at the cell,
  // which stays in its edit; nothing is written, and once the summary is back the row is left.
  ASSERT_TRUE(g.ClickCell(1, c_.summary));
  EXPECT_EQ(g.EditCell(1, c_.summary, ""), ui::kEditPending);
  EXPECT_TRUE(g.Editing());
  EXPECT_EQ(g.EditText(), "");
  EXPECT_EQ(Cell(1, c_.summary), "新");
  EXPECT_EQ(Stored(1, "ccomments"), "新");
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(64, Key("01913"))}));
  EXPECT_EQ(ui::Interactions().MessageBoxes().back().prompt, ca::GetText("Norv.ca.tekvar.frmvofin.summaryneeded") +
                                                                "\r\n" + ca::GetText("Norv.ca.tekvar.frmvofin.EscRestores"));
  g.CancelEdit();
  EXPECT_EQ(Cell(1, c_.summary), "新");
  EXPECT_TRUE(g.ClickCell(2, c_.amount));
  EXPECT_EQ(g.Row(), 2);
  EXPECT_TRUE(Boxes().empty());
}

TEST_P(EditorTable, AccountCells) {
  ui::SuperGrid& g = *grid_;
  const std::string check = Box(48, Key("01913"));
  // Unknown, and a parent account: refused, the cell back.
  g.EditCell(1, c_.debit, "9999");
  g.EditCell(1, c_.credit, "5001");
  EXPECT_EQ(Cell(1, c_.debit), "140401");
  EXPECT_EQ(Cell(1, c_.credit), "1405");
  auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2].prompt, ca::GetText("Norv.ca.tekvar.frmzzdy3.00531"));
  EXPECT_EQ(boxes.back().prompt, ca::GetText("Norv.ca.tekvar.frmkmfin.01505"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{check, check}));
  EXPECT_EQ(Stored(1, "cborsjtid"), "140401");

  // Emptied: the account goes, the side's items stay.
  g.SetRow(3);
  g.EditCell(3, c_.debit, "");
  EXPECT_EQ(Stored(3, "cborsjtid"), "NULL");
  EXPECT_EQ(Stored(3, "cbordepid"), "05");
  EXPECT_EQ(Stored(3, "cborperid"), "0101");

  // An account that asks for no item: written as typed, the side's old items off the line.
  g.EditCell(3, c_.credit, "1405");
  EXPECT_EQ(Stored(3, "cledsjtid"), "1405");
  EXPECT_EQ(Stored(3, "cleddepid"), "NULL");
  EXPECT_EQ(Stored(3, "cledvenid"), "NULL");
  EXPECT_EQ(Stored(3, "cbordepid"), "05");  // the other side untouched

  // A department account: the dialog collects it; account and items in one update.
  QueueDialog([](ca::frmkmfin& d) {
    d.Text2.SetText("06");
    d.Command1.Click();
  });
  g.SetRow(2);
  g.EditCell(2, c_.debit, "500101");
  EXPECT_EQ(Cell(2, c_.debit), "500101");
  EXPECT_EQ(Stored(2, "cborsjtid"), "500101");
  EXPECT_EQ(Stored(2, "cbordepid"), "06");
  EXPECT_EQ(Stored(2, "cborperid"), "NULL");
  auto card = ca::CardIn(f_->gCard);
  EXPECT_FALSE(card->Useok);
  EXPECT_EQ(card->Subject + card->Dept, "");

  // Cancelled: nothing written, the cell back. A card left confirmed does not count.
  card->Useok = true;
  card->Subject = "500102";
  card->Dept = "05";
  QueueDialog([](ca::frmkmfin& d) { d.Command2.Click(); });
  g.EditCell(2, c_.credit, "500102");
  EXPECT_EQ(Cell(2, c_.credit), "");
  EXPECT_EQ(Stored(2, "cledsjtid"), "NULL");
  EXPECT_EQ(Stored(2, "cleddepid"), "NULL");
  EXPECT_TRUE(Boxes().empty());
}

// An account kept by department gets a department from the dialog, which proposes the side's own,
// else the one the line's cost centre maps to (the line's centre, else its cost object's), else
// none; the grid shows the department stored, by its name. An account kept without departments
// takes the side's department off.
TEST_P(EditorTable, TheDialogProposesTheLinesDepartmentAndTheGridShowsIt) {
  ui::SuperGrid& g = *grid_;
  // Line 2 belongs to assembly (06), whose centre maps to purchasing (04); line 1 to machining's
  // cost object 1 (centre 05, mapped to itself); line 3 keeps its own debit department (05).
  Exec("update pl_CO_CA_SPDf set cDeptID = '06' where ID = " + std::to_string(ids_[1]));
  Exec("update pl_CO_CA_SPDf set cPPid = 1, cUsePPID = 0 where ID = " + std::to_string(ids_[0]));
  Exec("update ca_costcentermap set cDepCode = '04' where cCostCenterCode = '06'");
  const struct Case {
    int line;
    bool debit;
    const char* account;
    const char* proposed;  // what the dialog's department box shows; nullptr: no dialog
    const char* given;     // what the user leaves there
    const char* stored;
    const char* shown;
  } cases[] = {
      {2, true, "500101", "04", "04", "04", "采购部"},
      {2, false, "500102", "04", "06", "06", "装配车间"},
      {3, true, "500103", "05", "05", "05", "机加工车间"},
      {1, false, "500102", "05", "05", "05", "机加工车间"},
      {2, true, "1405", nullptr, nullptr, "NULL", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + (c.debit ? " debit " : " credit ") + c.account);
    std::string proposed = "no dialog";
    if (c.proposed)
      QueueDialog([&](ca::frmkmfin& d) {
        proposed = d.Text2.Text();
        d.Text2.SetText(c.given);
        d.Command1.Click();
      });
    g.SetRow(c.line);
    g.EditCell(c.line, c.debit ? c_.debit : c_.credit, c.account);
    EXPECT_EQ(proposed, c.proposed ? c.proposed : "no dialog");
    EXPECT_EQ(Stored(c.line, c.debit ? "isnull(cbordepid, 'NULL')" : "isnull(cleddepid, 'NULL')"), c.stored);
    EXPECT_EQ(Cell(c.line, c.debit ? c_.debitDept : c_.creditDept), c.shown);
    EXPECT_EQ(Cell(c.line, c.debit ? c_.debit : c_.credit), c.account);
  }
  // Without a centre, a cost object or a department of its own, nothing is proposed, and the
  // dialog asks for one.
  Exec("update pl_CO_CA_SPDf set cDeptID = NULL, cPPid = NULL, cleddepid = NULL where ID = " + std::to_string(ids_[1]));
  std::string proposed = "no dialog";
  QueueDialog([&](ca::frmkmfin& d) {
    proposed = d.Text2.Text();
    d.Command1.Click();
    d.Text2.SetText("05");
    d.Command1.Click();
  });
  g.EditCell(2, c_.credit, "500103");
  EXPECT_EQ(proposed, "");
  EXPECT_EQ(Stored(2, "cleddepid"), "05");
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(64, "Norv.ca.tekvar.frmkmfin.01504")}));
  EXPECT_EQ(SheetLocks(), "");
}

TEST_P(EditorTable, AFailedAccountUpdateWritesNeitherItemsNorAccount) {
  QueueDialog([](ca::frmkmfin& d) {
    d.Text2.SetText("06");
    d.Command1.Click();
  });
  db::AddFault(db::Fault("update .*pl_CO_CA_SPDf", 1, db::kErrProvider, "disk full"));
  grid_->EditCell(3, c_.debit, "500102");
  EXPECT_EQ(db::PendingFaults(), 0);
  EXPECT_EQ(Cell(3, c_.debit), "500101");
  EXPECT_EQ(Stored(3, "cborsjtid"), "500101");
  EXPECT_EQ(Stored(3, "cbordepid"), "05");
  EXPECT_EQ(Stored(3, "cborperid"), "0101");
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(48, "Norv.ca.tekvar.frmbackground.00705")}));
  EXPECT_FALSE(ca::CardIn(f_->gCard)->Useok);
  EXPECT_EQ(SheetLocks(), "");
}

TEST_P(EditorTable, ConflictsAreRetriedThroughTheStepRunner) {
  // Changed under the update: asked, and Yes runs the write again.
  db::AddFault(db::Fault("update .*pl_CO_CA_SPDf", 1, db::kErrRecordChanged, "changed"));
  ui::Interactions().QueueAnswer(ca::vbYes);
  grid_->EditCell(1, c_.amount, "7");
  EXPECT_EQ(Stored(1, "iamo"), "7");
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(52, "Norv.ca.tekvar.frmbackground.00705")}));
  // Locked three times: two silent retries, then the question; No gives up with the old text.
  for (int i = 0; i < 3; ++i) db::AddFault(db::Fault("update .*pl_CO_CA_SPDf", 1, db::kErrRecordLocked, "locked"));
  ui::Interactions().QueueAnswer(ca::vbNo);
  grid_->EditCell(1, c_.amount, "8");
  EXPECT_EQ(Stored(1, "iamo"), "7");
  EXPECT_EQ(Cell(1, c_.amount), "7.00");
  EXPECT_EQ(Keys(), (std::vector<std::string>{Box(52, "Norv.ca.tekvar.frmbackground.00705")}));
  EXPECT_EQ(Total(), FullSum());
  EXPECT_EQ(SheetLocks(), "");
}

TEST_P(EditorTable, BrowseButton) {
  ui::SuperGrid& g = *grid_;
  // The dialog shows the stored items of the boxes the account opens; OK writes the side at once.
  std::string shownDept, shownPerson;
  QueueDialog([&](ca::frmkmfin& d) {
    shownDept = d.Text2.Text();
    shownPerson = d.Text3.Text();
    d.Text2.SetText("06");
    d.Command1.Click();
  });
  // The account stays the same: the edit stays open until it is ended.
  EXPECT_EQ(g.BrowseCell(3, c_.debit), ui::kEditPending);
  EXPECT_EQ(g.EndEdit(), ui::kEditEnded);
  EXPECT_EQ(shownDept, "05");
  EXPECT_EQ(shownPerson, "");  // 500101 keeps no persons
  EXPECT_EQ(Stored(3, "cborsjtid"), "500101");
  EXPECT_EQ(Stored(3, "cbordepid"), "06");
  EXPECT_EQ(Stored(3, "cborperid"), "NULL");
  EXPECT_FALSE(f_->m_KeyEdit);
  EXPECT_EQ(SheetLocks(), "");

  // Cancel: the cell back, nothing stored.
  QueueDialog([](ca::frmkmfin& d) {
    d.Text1.SetText("140402");
    d.Command2.Click();
  });
  g.BrowseCell(1, c_.credit);
  g.EndEdit();
  EXPECT_EQ(Cell(1, c_.credit), "1405");
  EXPECT_EQ(Stored(1, "cledsjtid"), "1405");

  // The summary reference: the choice becomes the cell's text and the check stores it.
  ui::Interactions().Queue(ui::Scripted{"summary", "", com::Variant("结转销售差异"), {}});
  g.BrowseCell(2, c_.summary);
  EXPECT_EQ(Cell(2, c_.summary), "结转销售差异");
  EXPECT_EQ(Stored(2, "ccomments"), "结转销售差异");
  suite::QueueCancel("summary");
  g.BrowseCell(2, c_.summary);
  g.EndEdit();
  EXPECT_EQ(Cell(2, c_.summary), "结转销售差异");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(SheetLocks(), "");
}

TEST_P(EditorTable, RowCheck) {
  struct Row {
    const char *amount, *debit, *credit, *summary;
    std::vector<const char*> keys;
    int result;
  } rows[] = {
      {"1.00", "", "", "", {}, 2},
      {"", "", "", "", {"01962"}, 1},
      {"1.00", "140401", "", "", {"01966", "01968"}, 1},
      {"1.00", "", "", "s", {"01964", "01966"}, 1},
      {"1.00", "1405", "1405", "s", {"01970"}, 2},
      {"1.00", "140401", "1405", "s", {}, 2},
      {"", "140401", "", "", {"01962", "01966", "01968"}, 1},
      {"", "1405", "1405", "", {"01962", "01968", "01970"}, 1},
      {"1.00", " ", "", "", {"01966", "01968"}, 1},  // blanks are not empty
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.amount) + "/" + r.debit + "/" + r.credit + "/" + r.summary);
    grid_->SetTextMatrix(2, c_.amount, r.amount);
    grid_->SetTextMatrix(2, c_.debit, r.debit);
    grid_->SetTextMatrix(2, c_.credit, r.credit);
    grid_->SetTextMatrix(2, c_.summary, r.summary);
    f_->gExit = r.result == 2 ? false : true;
    int result = 0;
    f_->Editor().ValidateRow(*grid_, *profile_, result, 2);
    EXPECT_EQ(result, r.result);
    const std::vector<std::string> expected(r.keys.size(), Box(ca::vbInformation, Key("01913")));
    EXPECT_EQ(Keys(), expected);
    auto boxes = ui::Interactions().MessageBoxes();
    for (size_t i = 0; i < r.keys.size(); ++i)
      EXPECT_EQ(boxes[boxes.size() - r.keys.size() + i].prompt, ca::GetText(Key(r.keys[i])));
    // The verdict reaches gExit only where the profile says so.
    if (profile_->rowCheckSetsExit)
      EXPECT_EQ(f_->gExit, r.result == 2);
    else
      EXPECT_EQ(f_->gExit, r.result != 2);
  }
}

// The row check comes for every row the user leaves, not only for one typed in: an untouched line
// whose credit account is empty keeps the user on it, saying what is missing. A row nobody can
// complete here (the total row, a line another user's run holds, a period shown read-only) is
// left without a word.
TEST_P(EditorTable, TheRowCheckComesForEveryRowTheUserLeaves) {
  ui::SuperGrid& g = *grid_;
  Exec("update pl_CO_CA_SPDf set cborsjtid = '140401', ccomments = N's' where ID = " + std::to_string(ids_[1]));
  Lay(true);
  const std::string refusal = Box(ca::vbInformation, Key("01913")) + ": " + ca::GetText(Key("01966"));
  ASSERT_TRUE(g.ClickCell(2, c_.amount));  // from the complete first line: nothing said
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_FALSE(g.ClickCell(3, c_.amount));
  EXPECT_EQ(Boxes(), std::vector<std::string>{refusal});
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(Stored(2, "isnull(cledsjtid, 'NULL')"), "NULL");
  // Held by a run: it is left freely, as is the total row.
  Paint(2, true);
  EXPECT_TRUE(g.ClickCell(3, c_.amount));
  EXPECT_TRUE(g.ClickCell(g.Rows() - 1, c_.amount));
  EXPECT_TRUE(g.ClickCell(1, c_.amount));
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  // Free again, in a period shown read-only.
  Paint(2, false);
  g.SetEditLock(true);
  EXPECT_TRUE(g.ClickCell(2, c_.amount));
  EXPECT_TRUE(g.ClickCell(3, c_.amount));
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_P(EditorTable, RightDrag) {
  ui::SuperGrid& g = *grid_;
  const int last = g.Cols() - 1;
  auto style = [&] { return profile_->dragStyle == ca::DragStyle::FocusRect ? g.FocusRect() : g.SelectMode(); };
  g.SetSelectMode(1);
  g.SetFocusRect(1);
  g.SetRow(1);
  g.SetCol(1);
  g.MouseDown(2, 0, 2, 1);
  if (profile_->dragFrom == ca::DragFrom::None) {
    // The right button does nothing of the form's own.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_FALSE(f_->m_Dragging);
    return;
  }
  const int first = profile_->dragFrom == ca::DragFrom::Amount  ? c_.amount
                    : profile_->dragFrom == ca::DragFrom::Debit ? c_.debit
                                                                : c_.credit;
  EXPECT_TRUE(f_->m_Dragging);
  EXPECT_EQ(f_->m_DragAnchorRow, 2);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), first);
  EXPECT_EQ(g.ColSel(), last);
  EXPECT_EQ(style(), 0);
  g.MouseMove(2, 0, 3, 1);
  EXPECT_EQ(g.RowSel(), 3);
  g.MouseUp(2, 0, 3, 1);
  EXPECT_FALSE(f_->m_Dragging);
  // A press inside the block keeps its rows (and re-anchors where the profile says so).
  g.MouseDown(2, 0, 3, 2);
  EXPECT_FALSE(f_->m_Dragging);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.RowSel(), 3);
  EXPECT_EQ(f_->m_DragAnchorRow, profile_->dragReanchors ? 2 : 3);
  g.MouseUp(2, 0, 3, 2);
  // A drag up onto the header ends on row 1.
  g.SetRow(2);
  g.MouseDown(2, 0, 2, 1);
  g.MouseMove(2, 0, 0, 1);
  EXPECT_EQ(g.RowSel(), 0);
  g.MouseUp(2, 0, 0, 1);
  EXPECT_EQ(g.RowSel(), 1);
  // A click sets the style back.
  g.ClickCell(1, 1);
  EXPECT_EQ(style(), 1);
  // Far above row 1 (a tall header) the row would be below 0: ignored.
  g.SetRowHeight(0, 5000);
  g.SetRow(1);
  f_->Editor().MouseDown(g, *profile_, 2, 10.0F);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_FALSE(f_->m_Dragging);
  // Below the last row: nothing.
  f_->Editor().MouseDown(g, *profile_, 2, static_cast<float>(g.RowPos(1) + 100000));
  EXPECT_FALSE(f_->m_Dragging);
}

TEST_P(EditorTable, TotalRowOnlyWhereTheLoaderMadeOne) {
  // The total follows every save without a pass over the lines, and equals the full sum.
  for (int r = 1; r <= 3; ++r) grid_->EditCell(r, c_.amount, std::to_string(r * 3) + ".333");
  grid_->EditCell(2, c_.amount, "");
  EXPECT_EQ(Total(), FullSum());
  EXPECT_EQ(Total(), "12.666");  // 3.333 + 0 + 9.333, every place
  // A load given up before its total row: the last line keeps its own amount.
  Lay(false);
  grid_->EditCell(1, c_.amount, "1");
  EXPECT_EQ(Stored(1, "iamo"), "1");
  EXPECT_EQ(Cell(grid_->Rows() - 1, c_.amount), "9.333");
}

TEST_P(EditorTable, LeavingTheTabAndClosingTheFormEndTheEditAndItsLock) {
  ui::SuperGrid& g = *grid_;
  const int tab = ca::KindByGrid(profile_->grid)->tab, other = tab == 6 ? 7 : 6;
  ca::frmvofin* f = f_.get();
  f_->SSTab1.OnClick = [f](int) { f->SSTab1_Click(); };
  f_->m_CurTab = tab;
  f_->m_TabLoaded.fill(true);
  ASSERT_TRUE(g.ClickCell(1, c_.summary));
  ASSERT_TRUE(g.BeginEdit());
  g.TypeText("离开");
  EXPECT_NE(SheetLocks(), "");
  f_->SSTab1.SetTab(other);
  if (profile_->endsEditOnLeave) {
    EXPECT_FALSE(g.Editing());
    EXPECT_EQ(Stored(1, "ccomments"), "离开");
    EXPECT_EQ(SheetLocks(), "");
  }
  f_->SSTab1.SetTab(tab);
  ASSERT_TRUE(g.ClickCell(1, c_.summary));
  ASSERT_TRUE(g.BeginEdit());
  g.TypeText("关闭");
  EXPECT_TRUE(f_->Unload());
  EXPECT_EQ(SheetLocks(), "");
}

// A refused value keeps its cell (leaving the tab or the row repeats the refusal, which says
// that Esc gives the stored value back); closing offers to drop the edit: No, the default that
// Enter gives, stays; Yes drops it, gives the lock back and closes at once, for an amount as for a
// summary.
TEST_P(EditorTable, ClosingOverARefusedValueOffersToDropTheEdit) {
  const std::string esc = ca::GetText("Norv.ca.tekvar.frmvofin.EscRestores");
  const struct Case {
    bool amount;
    const char* typed;
    const char* column;
  } cases[] = {{true, "12.34567", "iamo"}, {true, "1e16", "iamo"}, {false, "", "ccomments"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The form closed by the case before: opened again.
    if (&c != &cases[0]) {
      ASSERT_NO_FATAL_FAILURE(MakeForm());
    }
    ui::SuperGrid& g = *grid_;
    const int col = c.amount ? c_.amount : c_.summary;
    const std::string stored = Cell(1, col), storedValue = Stored(1, c.column);
    EXPECT_EQ(g.EditCell(1, col, c.typed), ui::kEditPending);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(esc), std::string::npos);
    EXPECT_EQ(SheetLocks(), "sheet:" + std::to_string(ids_[0]));
    // Nobody answers: the default is No.
    EXPECT_FALSE(f_->Unload());
    EXPECT_EQ(ui::Interactions().Records().back().answer.ToLong(), ca::vbNo);
    EXPECT_TRUE(g.Editing());
    EXPECT_EQ(SheetLocks(), "sheet:" + std::to_string(ids_[0]));
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(esc), std::string::npos);
    EXPECT_EQ(boxes[1], Box(36 + 256, Key("01913")) + ": " + ca::GetText("Norv.ca.tekvar.frmvofin.DropEdit"));
    // Yes: one close, the refusal once before the question.
    ui::Interactions().QueueAnswer(ca::vbYes);
    EXPECT_TRUE(f_->Unload());
    EXPECT_TRUE(f_->gExit);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(esc), std::string::npos);
    EXPECT_EQ(boxes[1], Box(36 + 256, Key("01913")) + ": " + ca::GetText("Norv.ca.tekvar.frmvofin.DropEdit"));
    EXPECT_FALSE(g.Editing());
    EXPECT_EQ(Cell(1, col), stored);
    EXPECT_EQ(Stored(1, c.column), storedValue);
    EXPECT_EQ(SheetLocks(), "");
  }
}

// After another user changed a line, an edit begun on it shows each account with its department
// as stored now; typing or browsing in a department cell says where the department is given.
TEST_P(EditorTable, DepartmentsBesideTheirAccounts) {
  ui::SuperGrid& g = *grid_;
  Exec("update pl_CO_CA_SPDf set cborsjtid = '500101', cbordepid = '06', cleddepid = '05' where ID=" +
       std::to_string(ids_[0]));
  g.SetTextMatrix(1, c_.debitDept, "机加工车间");
  ASSERT_TRUE(g.ClickCell(1, c_.summary));
  ASSERT_TRUE(g.BeginEdit());
  EXPECT_EQ(Cell(1, c_.debit), "500101");
  EXPECT_EQ(Cell(1, c_.debitDept), "装配车间");
  EXPECT_EQ(Cell(1, c_.creditDept), "机加工车间");
  g.CancelEdit();
  for (const bool debit : {true, false}) {
    SCOPED_TRACE(debit);
    const int col = debit ? c_.debitDept : c_.creditDept;
    const std::string shown = Cell(1, col);
    const std::string where =
        ca::GetText(debit ? "Norv.ca.tekvar.frmvofin.DeptWhereDebit" : "Norv.ca.tekvar.frmvofin.DeptWhereCredit");
    g.EditCell(1, col, "04");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Box(64, Key("01913")) + ": " + where}));
    EXPECT_EQ(Cell(1, col), shown);
    EXPECT_EQ(Stored(1, debit ? "cbordepid" : "cleddepid"), debit ? "06" : "05");
    EXPECT_EQ(SheetLocks(), "");
    if (g.ColRefType(col) == 1) {
      ASSERT_TRUE(g.ClickCell(1, col));
      g.Browse();
      EXPECT_EQ(Boxes(), (std::vector<std::string>{Box(64, Key("01913")) + ": " + where}));
      g.CancelEdit();
    }
  }
}

// A click on a department cell (a double click's too, and the click before typing there) tells
// where the department is given, once; a click elsewhere, on the total row, or in a period shown
// read-only, says nothing of departments.
TEST_P(EditorTable, AClickOnADepartmentCellTellsWhereItIsGiven) {
  ui::SuperGrid& g = *grid_;
  const std::string box = Box(64, Key("01913")) + ": ";
  const std::string debit = box + ca::GetText("Norv.ca.tekvar.frmvofin.DeptWhereDebit");
  const std::string credit = box + ca::GetText("Norv.ca.tekvar.frmvofin.DeptWhereCredit");
  const int total = g.Rows() - 1;
  struct Gesture {
    const char* what;
    int row, col;
    bool twice, typed, locked;
    std::string told;
  } gestures[] = {
      {"click, debit", 1, c_.debitDept, false, false, false, debit},
      {"click, credit", 3, c_.creditDept, false, false, false, credit},
      {"double click, debit", 2, c_.debitDept, true, false, false, debit},
      {"typed, credit", 1, c_.creditDept, false, true, false, credit},
      {"click, summary", 1, c_.summary, false, false, false, ""},
      {"click, total row", total, c_.debitDept, false, false, false, ""},
      {"click, read-only period", 1, c_.debitDept, false, false, true, ""},
  };
  for (const Gesture& t : gestures) {
    SCOPED_TRACE(t.what);
    g.SetEditLock(t.locked);
    if (t.typed)
      g.EditCell(t.row, t.col, "04");
    else if (t.twice)
      ASSERT_TRUE(g.DoubleClickCell(t.row, t.col));
    else
      ASSERT_TRUE(g.ClickCell(t.row, t.col));
    EXPECT_EQ(Boxes(), t.told.empty() ? std::vector<std::string>() : std::vector<std::string>{t.told});
    EXPECT_FALSE(g.Editing());
    EXPECT_EQ(SheetLocks(), "");
  }
  g.SetEditLock(false);
}

// An edit's begin reads the line's departments' names with the line itself: no further statement
// per department on the ledger's own connection (whose cache every save of the editor empties).
TEST_P(EditorTable, TheBeginReadsTheDepartmentsWithTheLine) {
  ui::SuperGrid& g = *grid_;
  Exec("update pl_CO_CA_SPDf set cbordepid = '06', cleddepid = 'X9' where ID=" + std::to_string(ids_[0]));
  db::AddFault(db::Fault("from department where cDepCode = \\?"));
  ASSERT_TRUE(g.ClickCell(1, c_.summary));
  const bool begun = g.BeginEdit();
  const int pending = db::PendingFaults();
  db::ClearFaults();
  ASSERT_TRUE(begun);
  EXPECT_EQ(pending, 1) << "the begin asked the ledger for a department";
  EXPECT_EQ(Cell(1, c_.debitDept), "装配车间");
  EXPECT_EQ(Cell(1, c_.creditDept), "X9");  // no such department: its code
  EXPECT_TRUE(Boxes().empty());
  g.CancelEdit();
}

// A line another user holds in the generation (its cells grey) is not edited: the user is told who
// holds it, or that it has been let go since.
TEST_P(EditorTable, ALineAnotherUserHoldsSaysWho) {
  ui::SuperGrid& g = *grid_;
  for (const char* holder : {"'wang'", "''"}) {
    SCOPED_TRACE(holder);
    Exec(std::string("update pl_CO_CA_SPDf set cuser = ") + holder + " where ID=" + std::to_string(ids_[0]));
    Paint(1, true);
    EXPECT_EQ(g.EditCell(1, c_.amount, "99"), ui::kEditNotBegun);
    EXPECT_EQ(Stored(1, "iamo"), "10.5");
    const std::string told = std::string(holder) == "''" ? ca::GetText("Norv.ca.tekvar.frmvofin.HeldGone")
                                                         : ca::GetText("Norv.ca.tekvar.frmvofin.HeldBy", "wang");
    // Under the form's own title: the refusal of a held line's lock is the lock's box, not this one.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Box(64, Key("01913")) + ": " + told}));
    EXPECT_EQ(SheetLocks(), "");
  }
}

// A line whose lock another session holds, on a grid filled before: when a generation run holds it
// in a voucher being made (the line numbered into it), the begin of an edit and "…" are refused with
// that voucher, and whose it is and where when the run is kept, under the form's own title;
// another user's edit holding it is refused by the lock, naming the function and the computer,
// under the grid's title. Nothing is stored.
TEST_P(EditorTable, ALineARunHoldsIsRefusedAsInAVoucherBeingMade) {
  ui::SuperGrid& g = *grid_;
  const std::string id = std::to_string(ids_[0]);
  struct Case {
    const char* name;
    const char* function;  // the holder's
    bool numbered, kept;
    std::string told;
    std::string title;
  } cases[] = {
      {"a kept run's voucher", "CA0618", true, true,
       ca::GetText("Norv.ca.tekvar.frmvofin.LineNumberedBy", "7", "wang", "PC-W"), Key("01913")},
      {"a run's voucher, the run not kept", "CA0618", true, false, ca::GetText("Norv.ca.tekvar.frmvofin.LineNumbered", "7"),
       Key("01913")},
      {"another user's edit", "CA0619", false, false,
       ca::GetText("Norv.ca.tekvar.handle.heldin", "wang", "PC-W", ca::GetText("Norv.ca.menu.CA0619"), "CA0619"),
       profile_->lockTitleKey},
  };
  Boxes();
  for (const Case& x : cases) {
    for (bool browse : {false, true}) {
      SCOPED_TRACE(std::string(x.name) + (browse ? ", browsed" : ", typed"));
      Exec("delete from CA_control");
      Exec("delete from CA_GenRun");
      Exec("delete from CA_GenRunLine");
      Exec("update pl_CO_CA_SPDf set copernum = " + std::string(x.numbered ? "N'7'" : "NULL") + " where ID = " + id);
      Exec("insert into CA_control (csource, cID, cuser, ccomputer, cauth, cFunction) values ('sheet', '" + id +
           "', 'wang', 'PC-W', '0', '" + x.function + "')");
      if (x.kept) {
        Exec("insert into CA_GenRun (iRun, cuser, ccomputer, cInterface) values (7, 'wang', 'PC-W', 'none')");
        Exec("insert into CA_GenRunLine (iRun, ID, cNumber) values (7, " + id + ", N'7')");
      }
      if (browse)
        g.BrowseCell(1, c_.debit);
      else
        g.EditCell(1, c_.amount, "99");
      g.CancelEdit();
      EXPECT_EQ(Boxes(), (std::vector<std::string>{Box(64, x.title) + ": " + x.told}));
      EXPECT_EQ(Stored(1, "iamo") + "|" + Stored(1, "cborsjtid"), "10.5|140401");
      EXPECT_FALSE(f_->m_RowLocked);
    }
  }
}

// Another session takes a line while this one shows it: a generation run numbers it (copernum)
// while it writes its voucher, or builds it (bbuild) into one, or the line is deleted. An edit
// begun after that is refused at the begin, one begun before it at the save; nothing is written,
// and the one box says what is true of the line. A line deleted or built is no pending line any
// more: its row leaves the grid and its amount the total. A numbered line stays, its voucher named.
TEST_P(EditorTable, ALineAnotherSessionTookIsRefusedForWhatIsTrueOfIt) {
  ui::SuperGrid& g = *grid_;
  enum Edited { Amount, Summary, Debit };
  enum Why { Built, Numbered, Deleted, Pending };
  struct Taken {
    const char* set;  // what the other session writes (SQL); none: it deletes the line
    bool beforeBegin;
    Edited cell;
    const char* typed;
    Why why;
  } cases[] = {
      {"bbuild = 1, copernum = N'7'", false, Amount, "20", Built},
      {"bbuild = 1, copernum = N'7'", true, Amount, "20", Built},
      {"copernum = N'7'", false, Summary, "新", Numbered},  // a run still writing its voucher
      {"bbuild = 1, copernum = N'7'", false, Debit, "1405", Built},
      {"copernum = N'7'", true, Debit, "1405", Numbered},
      {"copernum = N'7'", false, Amount, "20", Numbered},
      {nullptr, false, Amount, "20", Deleted},
      {nullptr, true, Summary, "新", Deleted},
      {nullptr, false, Debit, "1405", Deleted},
      {"copernum = N''", false, Amount, "20", Pending},  // a blank number is no voucher
  };
  const auto id = std::to_string(ids_[0]);
  ExecSqlite("create table kept_line as select * from pl_CO_CA_SPDf where ID = " + id);
  Boxes();
  for (const Taken& x : cases) {
    const int col = x.cell == Amount ? c_.amount : x.cell == Summary ? c_.summary : c_.debit;
    const char* column = x.cell == Amount ? "iamo" : x.cell == Summary ? "ccomments" : "cborsjtid";
    SCOPED_TRACE(std::string(x.set ? x.set : "deleted") + (x.beforeBegin ? " before the begin, " : " during the edit, ") +
                 column);
    if (Scalar("select count(*) from pl_CO_CA_SPDf where ID = " + id) == "0")
      ExecSqlite("insert into pl_CO_CA_SPDf select * from kept_line");
    Exec("update pl_CO_CA_SPDf set bbuild = 0, copernum = NULL, iamo = 10.5, ccomments = N'销售差异', cborsjtid = "
         "'140401' where ID = " + id);
    Lay(true);
    const int rows = g.Rows();
    const std::string stored = Stored(1, column), second = Cell(2, c_.id);
    const std::string theirs = x.set ? std::string("update pl_CO_CA_SPDf set ") + x.set + " where ID = " + id
                                     : "delete from pl_CO_CA_SPDf where ID = " + id;
    ASSERT_TRUE(g.ClickCell(1, col));
    if (x.beforeBegin) {
      Exec(theirs);
      EXPECT_FALSE(g.BeginEdit());
    } else {
      ASSERT_TRUE(g.BeginEdit());
      Exec(theirs);
      g.TypeText(x.typed);
      g.EndEdit();
    }
    const std::vector<std::string> boxes = Boxes();
    if (x.why == Pending) {
      EXPECT_EQ(Stored(1, column), "20");
      EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
    } else {
      // Nothing written; one box, of what is true of the line.
      if (x.why != Deleted) {
        EXPECT_EQ(Stored(1, column), stored);
      }
      EXPECT_EQ(Scalar("select count(*) from pl_CO_CA_SPDf where ID = " + id), x.why == Deleted ? "0" : "1");
      const std::string told = x.why == Built      ? ca::GetText("Norv.ca.tekvar.frmvofin.LineBuilt", "7")
                               : x.why == Numbered ? ca::GetText("Norv.ca.tekvar.frmvofin.LineNumbered", "7")
                                                   : ca::GetText("Norv.ca.tekvar.frmvofin.LineGone");
      EXPECT_EQ(boxes, (std::vector<std::string>{Box(48, Key("01913")) + ": " + told}));
      if (x.why == Numbered) {
        EXPECT_EQ(g.Rows(), rows);
        EXPECT_EQ(Cell(1, c_.id), id);
      } else {
        // The row is gone from the grid, the next line in its place, and the total is the sum of
        // the rows left.
        EXPECT_EQ(g.Rows(), rows - 1);
        EXPECT_EQ(Cell(1, c_.id), second);
        EXPECT_TRUE(ca::IsTotalRow(g, g.Rows() - 1));
      }
    }
    EXPECT_EQ(Total(), FullSum());
    EXPECT_EQ(SheetLocks(), "");
    EXPECT_FALSE(f_->m_RowLocked);
    // The other lines are edited as before.
    const int next = Cell(1, c_.id) == id ? 2 : 1;
    EXPECT_EQ(g.EditCell(next, c_.summary, "再改"), ui::kEditEnded);
    EXPECT_EQ(Scalar("select ccomments from pl_CO_CA_SPDf where ID = " + Cell(next, c_.id)), "再改");
    EXPECT_TRUE(Boxes().empty());
  }
}

// Another session changes the line and holds the database while the user's save waits; the user
// gives the save up, and the other session's change is committed. The cell then shows what the
// line stores, and the total row follows it: not the text from before the edit.
TEST_P(EditorTable, ASaveGivenUpOnALockShowsWhatIsStored) {
  ui::SuperGrid& g = *grid_;
  struct GivenUp {
    const char* column;
    const char* theirs;  // the other session's value (SQL)
    const char* typed;
    const char* shown;   // the cell afterwards
    const char* stored;
  } cases[] = {
      {"iamo", "99", "20", "99.00", "99"},
      {"ccomments", "N'别人的'", "新", "别人的", "别人的"},
      {"cborsjtid", "'500101'", "1405", "500101", "500101"},
      {"ccomments", "NULL", "新", "", "NULL"},
  };
  // A short wait for the lock: the user is asked at the third conflict in a row.
  ca::G().gSuiteDb->AdoConnection()->SetBusyTimeout(20);
  db::Connection other;
  other.Open(server::ConnectionString(dir_, server::kAccountCatalog));
  // The user, asked whether to go on waiting: meanwhile the other session commits; the user says
  // no.
  ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
    if (q.kind != "msgbox") return;
    if (other.TransactionLevel() > 0) other.CommitTrans();
    ui::Interactions().QueueAnswer(ca::vbNo);
  });
  struct AskerOff {
    ~AskerOff() { ui::Interactions().SetAsker(nullptr); }
  } askerOff;
  const auto id = std::to_string(ids_[0]);
  for (const GivenUp& x : cases) {
    SCOPED_TRACE(std::string(x.column) + " = " + x.theirs);
    const std::string column = x.column;
    const int col = column == "iamo" ? c_.amount : column == "ccomments" ? c_.summary : c_.debit;
    ASSERT_TRUE(g.ClickCell(1, col));
    ASSERT_TRUE(g.BeginEdit());
    const std::string began = Cell(1, col);
    other.BeginTrans();
    other.Execute("update pl_CO_CA_SPDf set " + column + " = " + x.theirs + " where ID = " + id);
    g.TypeText(x.typed);
    g.EndEdit();
    ASSERT_EQ(other.TransactionLevel(), 0) << "the save never waited for the other session";
    EXPECT_NE(began, x.shown);
    EXPECT_EQ(Cell(1, col), x.shown);
    EXPECT_EQ(Stored(1, column), x.stored);
    EXPECT_EQ(Total(), FullSum());
    EXPECT_EQ(SheetLocks(), "");
    Boxes();
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const GridProfile& p = ca::GridProfiles()[info.param.profile];
  const auto& layouts = Layouts(p);
  return std::string(p.grid) + "_" +
         (info.param.layout < layouts.size() ? std::to_string(layouts[info.param.layout].cols) + "cols" : "unknown");
}

INSTANTIATE_TEST_SUITE_P(Profiles, EditorTable, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace vouchers_test
