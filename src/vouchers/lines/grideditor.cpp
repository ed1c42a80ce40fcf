// The grid editor's handlers: edit begin and end under the line's "sheet" lock, the cell check of
// amount, summary and accounts, the browse button, the row check, the row change and the
// right-drag selection. Every write reads the line again by its numeric id and compares and
// writes it in one transaction.
#include "vouchers/lines/grideditor.h"

#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "common/dbaccess.h"
#include "common/filehelpers.h"
#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/gl.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/command.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/db/typednumber.h"
#include "platform/db/types.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/generation/completeline.h"
#include "vouchers/common/kinds.h"
#include "vouchers/common/linestate.h"
#include "vouchers/lines/clsPZcard.h"
#include "vouchers/lines/frmkmfin.h"
#include "vouchers/lines/frmvofin.h"

namespace ca {

namespace {

constexpr const char* kCheckTitleKey = "Norv.ca.tekvar.frmvofin.01913";
constexpr const char* kEscRestoresKey = "Norv.ca.tekvar.frmvofin.EscRestores";
constexpr const char* kGridEditorErrorTitleKey = "Norv.ca.tekvar.frmbackground.00705";
constexpr const char* kLineGoneKey = "Norv.ca.tekvar.frmvofin.LineGone";
constexpr const char* kLineBuiltKey = "Norv.ca.tekvar.frmvofin.LineBuilt";
constexpr const char* kLineNumberedKey = "Norv.ca.tekvar.frmvofin.LineNumbered";
constexpr const char* kLineNumberedByKey = "Norv.ca.tekvar.frmvofin.LineNumberedBy";

long GridEditorLineId(const ui::SuperGrid& grid, int row, const LineColumns& c) {
  return static_cast<long>(com::ValText(grid.TextMatrixRef(row, c.id)));
}

std::string TextOrEmpty(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : com::CStr(v); }
com::Variant NullIfEmpty(const std::string& s) { return s.empty() ? com::Variant::Null() : com::Variant(s); }

// The columns that tell a pending line from one a generation run has taken, read after the
// columns a statement asks for.
constexpr const char* kPendingColumns = "bbuild, copernum";

// A side's columns of the line: account, then department, project item, customer, person and
// supplier.
struct SideColumns {
  const char* account;
  const char* items[5];
};
constexpr SideColumns kGridEditorDebit{"cborsjtid", {"cbordepid", "cboriteid", "cborcusid", "cborperid", "cborvenid"}};
constexpr SideColumns kGridEditorCredit{"cledsjtid", {"cleddepid", "clediteid", "cledcusid", "cledperid", "cledvenid"}};
// The account dialog's box of each item, in the same order.
constexpr int kItemBoxes[5] = {2, 4, 5, 3, 6};

// Empties the card when the handler leaves, however it leaves.
struct CardUse {
  clsPZcard& card;
  ~CardUse() { card.Clear(); }
};

// The side's account with its five items, for one update.
GridEditor::Assignments SideValues(const SideColumns& side, const std::string& account, const clsPZcard& card) {
  GridEditor::Assignments values{{side.account, NullIfEmpty(account)}};
  const std::string* items[5] = {&card.Dept, &card.Item, &card.Client, &card.Person, &card.Provider};
  for (int i = 0; i < 5; ++i) values.emplace_back(side.items[i], NullIfEmpty(*items[i]));
  return values;
}

}  // namespace

const GridProfile* ProfileOfGrid(const std::string& grid) {
  for (const GridProfile& p : GridProfiles())
    if (com::AsciiUpper(grid) == com::AsciiUpper(p.grid)) return &p;
  return nullptr;
}

LineColumns ColumnsOf(const ui::SuperGrid& grid, const VoucherKind& kind) {
  const int cols = grid.Cols(), amount = AmountColumn(kind, cols);
  return {amount, amount + 1, amount + 2, amount + 3, amount + 4, amount + 5, cols - 1};
}

LineColumns ColumnsOf(const ui::SuperGrid& grid, const GridProfile& profile) {
  const VoucherKind* kind = KindByGrid(profile.grid);
  if (!kind) com::Raise(5, "", profile.grid);
  return ColumnsOf(grid, *kind);
}

bool ShownHeld(const ui::SuperGrid& grid, const LineColumns& c, int row) {
  return grid.CellBackColorAt(row, c.amount) == kHeldGrey;
}

bool IsTotalRow(const ui::SuperGrid& grid, int row) {
  return row >= grid.FixedRows() && row == grid.Rows() - 1 && grid.Cols() > 0 &&
         grid.CellBackColorAt(row, 0) == kTotalRowColour;
}

void frmvofin::ReleaseRowLock() {
  if (!m_RowLocked) return;
  m_RowLock.funendtask();
  m_RowLocked = false;
}

void MarkIncomplete(ui::SuperGrid& grid, const LineColumns& c, int row) {
  if (row < grid.FixedRows() || row >= grid.Rows() || IsTotalRow(grid, row) || ShownHeld(grid, c, row)) return;
  for (const int col : {c.amount, c.debit, c.credit, c.summary}) {
    if (col < 0 || col >= grid.Cols()) continue;
    const bool missing = LinePartMissing(grid.TextMatrix(row, col), col == c.amount);
    if (missing)
      grid.SetCellBackColor(row, col, kIncompleteColour);
    else if (grid.CellBackColorAt(row, col) == kIncompleteColour)
      grid.SetCellBackColor(row, col, -1);
  }
}

void GridEditor::Attach(ui::SuperGrid& grid, const GridProfile& profile) {
  ui::SuperGrid* g = &grid;
  const GridProfile* p = &profile;
  grid.OnEditBeginEnd = [this, g, p](bool& begin) { EditBeginEnd(*g, *p, begin); };
  grid.OnCellDataCheck = [this, g, p](std::string& text, int& result, int row, int col) {
    CellDataCheck(*g, *p, text, result, row, col);
  };
  grid.OnBrowUser = [this, g, p](std::string& text, int row, int col) { BrowUser(*g, *p, text, row, col); };
  grid.OnRowCheck = [this, g, p](int& result, int row, int) { ValidateRow(*g, *p, result, row); };
  grid.OnRowChange = [this, g, p] { RowChange(*g, *p); };
  // A line's own cells of a period shown read-only: the user is told which period can be edited.
  // A line another user holds: the user is told who holds it, and where, once for the click and the
  // edit it begins.
  grid.OnEditLocked = [this, g, p](int row, int col) {
    const LineColumns c = ColumnsOf(*g, *p);
    if (IsTotalRow(*g, row) || (col != c.amount && col != c.debit && col != c.credit && col != c.summary)) return;
    const bool told = row == m_ToldRow && col == m_ToldCol;
    m_ToldRow = m_ToldCol = -1;
    if (g->EditLock())
      f_.TellPeriodReadOnly();
    else if (ShownHeld(*g, c, row) && !told)
      TellHeld(*g, *p, c, row);
  };
  // A department cell is never edited in place (the loader paints it grey on every line): a click
  // on it, a double click's or the one before typing or browsing there, tells where it is given,
  // once. A period shown read-only takes no department at all. A click on a held line's own cells
  // tells who holds it.
  grid.OnClick = [this, g, p] {
    const int row = g->MouseRow(), col = g->MouseCol();
    m_ToldRow = m_ToldCol = -1;
    // Read again after another user's change: the grid stands on its total row, and the edit this
    // click would begin does not begin.
    if (f_.TellLinesChangedElsewhere()) return;
    if (row < g->FixedRows() || row != g->Row() || col != g->Col() || IsTotalRow(*g, row) || g->EditLock()) return;
    const LineColumns c = ColumnsOf(*g, *p);
    if (col == c.debitDept || col == c.creditDept) {
      TellDepartmentWhere(col == c.debitDept);
    } else if ((col == c.amount || col == c.debit || col == c.credit || col == c.summary) && ShownHeld(*g, c, row)) {
      m_ToldRow = row;
      m_ToldCol = col;
      TellHeld(*g, *p, c, row);
    }
  };
  if (profile.dragFrom == DragFrom::None) return;
  grid.OnMouseDown = [this, g, p](int button, int, float, float y) { MouseDown(*g, *p, button, y); };
  grid.OnMouseMove = [this, g, p](int, int, float, float) { MouseMove(*g, *p); };
  grid.OnMouseUp = [this, g](int button, int, float, float) { MouseUp(*g, button); };
  grid.OnAfterClick = [this, g, p] { AfterClick(*g, *p); };
}

void GridEditor::Step(const std::function<void()>& body) {
  if (!Guard(body)) throw GaveUp{};
}

bool GridEditor::Guard(const std::function<void()>& body) {
  std::exception_ptr failed;
  try {
    body();
    return true;
  } catch (const com::Error&) {
    failed = std::current_exception();
  }
  // The failure goes to the form's handler as if it had run the step itself: the title is looked
  // up only now that there may be something to show under it.
  return f_.RunStep(
      [&] {
        if (failed) std::rethrow_exception(std::exchange(failed, nullptr));
        body();
      },
      GetText(kGridEditorErrorTitleKey));
}

// --- the line's statements ----------------------------------------------------------------------

GridEditor::Rows GridEditor::Run(const std::string& text, const std::vector<com::Variant>& values, long* affected) {
  // The few values each statement gives are read once: no recordset is made for them.
  return commands_.Bound(detail::SuiteConn(), text, values).ExecuteValues(affected);
}

GridEditor::LineValues GridEditor::ReadLine(const GridProfile& p, long id, const std::string& columns) {
  Rows rows = Run("select " + columns + " from " + p.table + " where " + p.key + " = ?", {com::Variant(id)});
  return rows.empty() ? LineValues() : std::move(rows.front());
}

GridEditor::Saved GridEditor::SaveLine(const GridProfile& p, long id, const char* compared,
                                       const std::function<bool(const com::Variant& stored)>& changed,
                                       const Assignments& values) {
  std::string update = std::string("update ") + p.table + " set ";
  std::vector<com::Variant> binds;
  for (const auto& [column, value] : values) {
    update += (binds.empty() ? "" : ", ") + column + " = ?";
    binds.push_back(value);
  }
  update += std::string(" where ") + p.key + " = ?";
  binds.emplace_back(id);
  Saved saved = Saved::Done;
  db::InTransaction(CurrentSuiteDb(), [&] {
    // The line read again inside the write's transaction, and its month: what they hold stays so
    // until the commit.
    const LineValues line =
        ReadLine(p, id, std::string(compared ? compared : p.key) + ", " + kPendingColumns + ", iPeriod");
    const long period = line.size() > 3 ? static_cast<long>(com::Val(line[3])) : 0;
    if (Note(line, 1) != Taken::No) {
      saved = Saved::Gone;
    } else if (IsClosedPeriod(period)) {
      // Closed by another user since the grid was loaded: its lines are the ledger's now.
      m_ClosedPeriod = static_cast<int>(period);
      saved = Saved::Closed;
    } else if (changed && changed(line[0])) {
      saved = Saved::Changed;
    } else {
      long affected = 0;
      Run(update, binds, &affected);
      if (affected == 0)
        com::Raise(db::kErrRecordChanged,
                   "The record was changed or deleted by another session since it was read; your change was "
                   "not written.",
                   "frmvofin");
      // A close whose check this edit overtakes names who made it.
      NoteLinesWriter(*CurrentSuiteDb().AdoConnection(), {static_cast<int>(period)});
    }
  });
  return saved;
}

void GridEditor::TellDepartmentWhere(bool debit) {
  LangMsgBox(GetText(debit ? "Norv.ca.tekvar.frmvofin.DeptWhereDebit" : "Norv.ca.tekvar.frmvofin.DeptWhereCredit"),
             vbInformation, GetText(kCheckTitleKey));
}

void GridEditor::TellHeld(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row) {
  // Held by a run whose portal has ended: given back, the tab shows the line free.
  if (GiveBackEnded()) {
    ReloadTab(grid, p);
    return;
  }
  const long id = GridEditorLineId(grid, row, c);
  std::string holder;
  RunHolding run;
  bool kept = false;
  if (!Guard([&] {
        const LineValues line = ReadLine(p, id, "cuser");
        holder = line.empty() ? "" : text::Trim(TextOrEmpty(line[0]));
        kept = !holder.empty() && RunHoldingLine(CurrentConn(), id, run);
      }))
    return;
  // Let go since the grid was filled: the line is shown as it is now, for the user to try again.
  const std::string text = holder.empty() ? GetText("Norv.ca.tekvar.frmvofin.HeldGone")
                           : kept         ? GetText("Norv.ca.tekvar.frmvofin.HeldInRun", run.user, run.computer, run.number)
                                          : GetText("Norv.ca.tekvar.frmvofin.HeldBy", holder);
  LangMsgBox(text, vbInformation, GetText(kCheckTitleKey));
}

std::string LineAmountText(const com::Variant& amount) {
  com::Scaled units = 0;
  return IsAmountNumber(amount) && AmountUnits(amount, units) ? AmountCellText(units) : AmountCellText(amount);
}

GridEditor::Taken GridEditor::Note(const LineValues& line, size_t at) {
  m_Taken = Taken::No;
  m_TakenBy.clear();
  if (line.size() < at + 2) {
    m_Taken = Taken::Deleted;
    return m_Taken;
  }
  const com::Variant& built = line[at];
  m_TakenBy = text::Trim(TextOrEmpty(line[at + 1]));
  // A line a generation run has numbered (copernum) or built (bbuild) belongs to that voucher
  // now: an edit of it would make the line and the ledger's voucher disagree.
  if (!built.IsNull() && !built.IsEmpty() && com::CBool(built))
    m_Taken = Taken::Built;
  else if (!m_TakenBy.empty())
    m_Taken = Taken::Numbered;
  return m_Taken;
}

void GridEditor::LineGone(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row,
                          const std::string& amount) {
  const Taken why = m_Taken;
  const long id = row >= grid.FixedRows() && row < grid.Rows() ? GridEditorLineId(grid, row, c) : 0;
  std::string text = why == Taken::Numbered ? NumberedText(id)
                     : why == Taken::Built  ? GetText(kLineBuiltKey, BuiltVoucherName())
                                            : GetText(kLineGoneKey);
  if (why != Taken::Numbered && row >= grid.FixedRows() && row < grid.Rows() && !IsTotalRow(grid, row)) {
    // The pending lines no longer hold it, nor perhaps others the same run or deletion took: a tab
    // its load filled is loaded again and the user told, with the refusal, how many lines left it;
    // a grid filled otherwise loses the line's row and its amount (as shown: `amount`) the total.
    if (const long left = ReloadTab(grid, p); left >= 0) {
      text += kCrLf + GetCountText("Norv.ca.tekvar.frmvofin.TabReloadedOne", "Norv.ca.tekvar.frmvofin.TabReloaded", left);
    } else {
      MoveTotal(grid, p, c, amount, "");
      grid.RemoveItem(row);
    }
    m_Dropped = true;
  }
  LangMsgBox(text, vbExclamation, GetText(kCheckTitleKey));
}

std::string GridEditor::BuiltVoucherName() {
  // The ledger's name, which the person finds in the voucher query; the module's own number where
  // it cannot be read.
  std::string name = m_TakenBy;
  Guard([&] { name = LedgerVoucherName(CurrentConn(), m_TakenBy); });
  return name;
}

std::string GridEditor::NumberedText(long id) {
  RunHolding run;
  bool kept = false;
  Guard([&] { kept = RunHoldingLine(CurrentConn(), id, run); });
  if (kept) return GetText(kLineNumberedByKey, run.number, run.user, run.computer);
  return GetText(kLineNumberedKey, m_TakenBy);
}

long GridEditor::ReloadTab(ui::SuperGrid& grid, const GridProfile& p) {
  const VoucherKind* kind = KindByGrid(p.grid);
  if (!kind || !f_.m_TabLoaded[static_cast<size_t>(kind->tab)]) return -1;
  auto ids = [&] {
    std::set<std::string> shown;
    const int id = ColumnsOf(grid, *kind).id;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
      if (!IsTotalRow(grid, r)) shown.insert(grid.TextMatrix(r, id));
    return shown;
  };
  const std::set<std::string> before = ids();
  f_.GRIDshow(static_cast<int16_t>(kind->state));
  const std::set<std::string> after = ids();
  long left = 0;
  for (const std::string& id : before) left += after.count(id) == 0;
  return left;
}

bool GridEditor::GiveBackEnded() {
  return !GiveBackEndedRuns([&](const std::function<void()>& step) {
            return f_.RunStep(step, GetText(kGridEditorErrorTitleKey));
          }, GetText(kCheckTitleKey)).empty();
}

// --- edit begin and end, row change --------------------------------------------------------------

void GridEditor::EditBeginEnd(ui::SuperGrid& grid, const GridProfile& p, bool& begin) {
  m_Refused = false;
  if (!begin) {
    f_.ReleaseRowLock();
    // The line as the edit left it: what it still lacks stays marked.
    MarkIncomplete(grid, ColumnsOf(grid, p), grid.Row());
    return;
  }
  // Another user's change since the grid was read: told, and the grid read again, before any edit.
  if (f_.TellLinesChangedElsewhere()) {
    f_.m_RowLocked = false;
    begin = false;
    return;
  }
  const int row = grid.Row(), col = grid.Col();
  f_.m_OldText = grid.TextMatrix(row, col);
  f_.m_KeyEdit = true;
  m_ShownText = f_.m_OldText;
  // The total row holds no line: nothing to lock or edit there.
  if (row < grid.FixedRows() || IsTotalRow(grid, row)) {
    f_.m_RowLocked = false;
    begin = false;
    return;
  }
  const LineColumns c = ColumnsOf(grid, p);
  handle& lock = f_.m_RowLock;
  lock.gAuth = "0";
  lock.guser = CurrentLogin().UserId();
  lock.gcomputer = CurrentLedger().ComputerName();
  lock.gid = grid.TextMatrix(row, c.id);
  lock.gsource = "sheet";
  lock.gfunction = "CA0619";
  const long id = GridEditorLineId(grid, row, c);
  if (!lock.funtask()) {
    f_.m_RowLocked = false;
    if (lock.gDescription.empty()) return;
    // Held by a run that has the line in a voucher being made: the refusal says so and where to
    // save or cancel it (a grid filled before the run still shows the line free).
    bool numbered = false;
    Guard([&] { numbered = Note(ReadLine(p, id, kPendingColumns), 0) == Taken::Numbered; });
    if (numbered)
      LangMsgBox(NumberedText(id), vbInformation, GetText(kCheckTitleKey));
    else
      LangMsgBox(lock.gDescription, vbInformation, GetText(p.lockTitleKey));
    return;
  }
  f_.m_RowLocked = true;
  // The line as stored now: another user may have changed it since the grid was filled. Its
  // departments' names come with it, read in the same statement on the editor's connection.
  bool gone = false;
  const auto readLine = [&] {
    const auto nameOf = [&](const char* column) {
      return std::string(", (select cDepName from department where cDepCode = ") + p.table + "." + column + ")";
    };
    const LineValues line = ReadLine(p, id,
                                     std::string("iamo, cborsjtid, cledsjtid, ccomments, ") + kPendingColumns +
                                         ", " + kGridEditorDebit.items[0] + ", " + kGridEditorCredit.items[0] +
                                         nameOf(kGridEditorDebit.items[0]) + nameOf(kGridEditorCredit.items[0]));
    gone = Note(line, 4) != Taken::No;
    if (gone) return;
    const com::Variant& amount = line[0];
    const std::string before = grid.TextMatrix(row, c.amount);
    const std::string shown = LineAmountText(amount);
    grid.SetTextMatrix(row, c.amount, shown);
    MoveTotal(grid, p, c, before, shown);
    grid.SetTextMatrix(row, c.debit, TextOrEmpty(line[1]));
    grid.SetTextMatrix(row, c.credit, TextOrEmpty(line[2]));
    grid.SetTextMatrix(row, c.summary, TextOrEmpty(line[3]));
    // The department stands beside its account: both as stored now.
    const std::string debitName = TextOrEmpty(line[8]), creditName = TextOrEmpty(line[9]);
    ShowDepartment(grid, c, row, true, TextOrEmpty(line[6]), &debitName);
    ShowDepartment(grid, c, row, false, TextOrEmpty(line[7]), &creditName);
  };
  bool read = Guard(readLine);
  // Numbered into a voucher of a run whose portal has ended: given back, the line is read again.
  if (read && gone && m_Taken == Taken::Numbered && GiveBackEnded()) read = Guard(readLine);
  if (!read || gone) {
    f_.ReleaseRowLock();
    begin = false;
    if (gone) LineGone(grid, p, c, row, grid.TextMatrix(row, c.amount));
    return;
  }
  m_ShownText = grid.TextMatrix(row, col);
}

void GridEditor::RowChange(ui::SuperGrid& grid, const GridProfile& p) {
  const int rows = grid.Rows(), row = grid.Row();
  if (rows == 1 || row == rows - 1 || row < grid.FixedRows()) return;
  const LineColumns c = ColumnsOf(grid, p);
  com::Variant holder;
  bool gone = false;
  if (!Guard([&] {
        LineValues line = ReadLine(p, GridEditorLineId(grid, row, c), "cuser");
        gone = line.empty();
        if (!gone) holder = std::move(line[0]);
      }) ||
      gone || holder.IsNull())
    return;
  const bool grey = ShownHeld(grid, c, row);
  const bool held = !com::CStr(holder).empty();
  // The grey no longer tells who holds the line: the form lets go of its lock (ending it, so that
  // no lock row is left behind for good).
  if (grey != held) f_.ReleaseRowLock();
}

// --- the cell check ------------------------------------------------------------------------------

void GridEditor::CellDataCheck(ui::SuperGrid& grid, const GridProfile& p, std::string& text, int& result, int row,
                               int col) {
  if (!f_.m_RowLocked) {
    text = f_.m_OldText;
    return;
  }
  const LineColumns c = ColumnsOf(grid, p);
  m_Refused = false;
  m_Dropped = false;
  try {
    if (col == c.amount) {
      try {
        if (!CheckAmount(grid, p, c, text, row)) {
          result = ui::kEditPending;
          m_Refused = true;
          return;
        }
      } catch (const GaveUp&) {
        text = StoredAfterGivingUp(grid, p, c, row, col);
      }
      if (m_Dropped) return;
      MoveTotal(grid, p, c, m_ShownText, text);
      m_ShownText = text;
    } else if (col == c.summary) {
      if (!CheckSummary(grid, p, c, text, row)) {
        result = ui::kEditPending;
        m_Refused = true;
      }
    } else if (col == c.credit && f_.m_KeyEdit) {
      CheckAccount(grid, p, c, text, row, false);
    } else if (col == c.debit && f_.m_KeyEdit) {
      CheckAccount(grid, p, c, text, row, true);
    } else if (col == c.debitDept || col == c.creditDept) {
      text = f_.m_OldText;
      TellDepartmentWhere(col == c.debitDept);
    }
  } catch (const GaveUp&) {
    text = StoredAfterGivingUp(grid, p, c, row, col);
  }
}

std::string GridEditor::StoredAfterGivingUp(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row,
                                            int col) {
  const char* column = col == c.amount    ? "iamo"
                       : col == c.summary ? "ccomments"
                       : col == c.debit   ? kGridEditorDebit.account
                       : col == c.credit  ? kGridEditorCredit.account
                                          : nullptr;
  if (!column) return m_ShownText;
  // One plain read, no retry and no question: the user has just given the write up.
  try {
    const LineValues line = ReadLine(p, GridEditorLineId(grid, row, c), column);
    if (line.empty()) return m_ShownText;
    if (col != c.amount) return TextOrEmpty(line[0]);
    return LineAmountText(line[0]);
  } catch (const com::Error&) {
    return m_ShownText;
  }
}

std::string GridEditor::MonthClosed(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row, int col) {
  f_.TellClosedMeanwhile("Norv.ca.tekvar.frmvofin.ClosedMeanwhile", m_ClosedPeriod);
  return StoredAfterGivingUp(grid, p, c, row, col);
}

bool GridEditor::CheckAmount(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text,
                             int row) {
  std::string cell = grid.TextMatrix(row, c.amount);
  if (cell.empty() || cell == "." || cell == "-") {
    cell = "0";
    grid.SetTextMatrix(row, c.amount, cell);
  }
  // An amount the store cannot keep as typed (no number, beyond the bound, a fifth place) is
  // refused before anything is written, the typed text left in the cell's edit to be corrected.
  // The refusal says how to leave the cell: the edit stays open until the amount is corrected or
  // Esc gives the stored one back.
  const db::TypedNumber typed = db::ReadTypedNumber(cell, db::NumberRuleOf("money"));
  if (!typed.ok()) {
    LangMsgBox(AmountRefusalText() + kCrLf + GetText(kEscRestoresKey), vbInformation, GetText(kCheckTitleKey));
    f_.gExit = false;
    return false;
  }
  com::Scaled units = 0;
  com::ParseScaled(typed.literal, com::kAmountDecimals, units);
  text = AmountCellText(units);
  // Another user's change is what is stored now against what the grid showed when the edit began,
  // both as amounts to their four places (the cell holds every place stored), never a typed text
  // against a stored double. The text seen is written as a stored amount's cell is, as the loader
  // showed it.
  std::string seen = f_.m_OldText;
  if (com::Scaled shown = 0; AmountCellUnits(seen, shown))
    seen = LineAmountText(com::Variant(com::ScaledValue(shown, com::kAmountDecimals)));
  SaveConfirmed(
      grid, p, c, row, text, "iamo", seen,
      [&](const com::Variant& amount, std::string& now) {
        if (amount.IsNull()) return false;
        now = LineAmountText(amount);
        return true;
      },
      {{"iamo", com::Variant(typed.value)}},
      [&](const std::string& now) {
        return LangMsgBox(GetText("Norv.ca.tekvar.frmvofin.01921", now), vbOKCancel + vbInformation,
                          GetText(kCheckTitleKey)) == vbOK;
      });
  return true;
}

bool GridEditor::CheckSummary(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text,
                              int row) {
  const std::string cell = grid.TextMatrix(row, c.summary);
  // A line with an account needs its summary (the row check refuses to leave it without one): an
  // emptied summary is refused here, before anything is written, the stored one kept.
  if (cell.empty() && (!grid.TextMatrix(row, c.debit).empty() || !grid.TextMatrix(row, c.credit).empty())) {
    LangMsgBox(GetText("Norv.ca.tekvar.frmvofin.summaryneeded") + kCrLf + GetText(kEscRestoresKey), vbInformation,
               GetText(kCheckTitleKey));
    return false;
  }
  bool wasNull = false;
  SaveConfirmed(
      grid, p, c, row, text, "ccomments", f_.m_OldText,
      [&](const com::Variant& stored, std::string& now) {
        wasNull = stored.IsNull();
        now = TextOrEmpty(stored);
        return true;
      },
      {{"ccomments", NullIfEmpty(cell)}},
      [&](const std::string& now) {
        const std::string prompt =
            wasNull ? GetText("Norv.ca.tekvar.frmvofin.01926") : GetText("Norv.ca.tekvar.frmvofin.01928", now);
        return LangMsgBox(prompt, vbOKCancel + vbInformation, GetText(kCheckTitleKey)) == vbOK;
      });
  return true;
}

void GridEditor::SaveConfirmed(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row,
                               std::string& text, const char* column, std::string seen, const StoredText& stored,
                               const Assignments& write, const std::function<bool(const std::string& now)>& confirm) {
  // `seen` is what the user saw: the text the edit began with, or what was stored once confirmed
  // over it.
  std::string now;
  for (;;) {
    Saved saved = Saved::Done;
    Step([&] {
      saved = SaveLine(
          p, GridEditorLineId(grid, row, c), column, [&](const com::Variant& v) { return stored(v, now) && now != seen; },
          write);
    });
    if (saved == Saved::Done) return;
    if (saved == Saved::Closed) {
      text = MonthClosed(grid, p, c, row, std::string(column) == "iamo" ? c.amount : c.summary);
      return;
    }
    if (saved == Saved::Gone) {
      // The amount the total counts for the line: for its amount cell, the one shown before the
      // typed text.
      LineGone(grid, p, c, row, std::string(column) == "iamo" ? m_ShownText : grid.TextMatrix(row, c.amount));
      text = f_.m_OldText;
      return;
    }
    if (!confirm(now)) {
      text = now;
      return;
    }
    seen = now;
  }
}

void GridEditor::CheckAccount(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text,
                              int row, bool debit) {
  const SideColumns& side = debit ? kGridEditorDebit : kGridEditorCredit;
  const std::string cell = grid.TextMatrix(row, debit ? c.debit : c.credit);
  const long id = GridEditorLineId(grid, row, c);
  auto save = [&](const std::string& account, const clsPZcard* card, bool withItems) {
    Saved saved = Saved::Done;
    Step([&] {
      saved = SaveLine(p, id, nullptr, nullptr,
                       withItems ? SideValues(side, account, *card) : Assignments{{side.account, NullIfEmpty(account)}});
    });
    if (saved == Saved::Gone) {
      LineGone(grid, p, c, row, grid.TextMatrix(row, c.amount));
      text = f_.m_OldText;
    } else if (saved == Saved::Closed) {
      text = MonthClosed(grid, p, c, row, debit ? c.debit : c.credit);
    } else if (withItems) {
      ShowDepartment(grid, c, row, debit, card->Dept);
    }
  };
  // Emptied: the account goes, the side's items stay.
  if (cell.empty()) return save("", nullptr, false);

  bool known = false, leaf = false, needs = false;
  Step([&] {
    std::string code = cell;
    known = !CurrentLedger().NormalizeAccount(code).empty();
    if (!known) return;
    code = text;
    iface::GlAccountPtr account;
    known = CurrentLedger().LoadAccount(code, account) && account;
    if (!known) return;
    leaf = account->IsLeaf();
    needs = account->DeptCheck() || account->PersonCheck() || !account->ItemClass().empty() ||
            account->CustomerCheck() || account->VendorCheck();
  });
  if (!known || !leaf) {
    LangMsgBox(GetText(known ? "Norv.ca.tekvar.frmkmfin.01505" : "Norv.ca.tekvar.frmzzdy3.00531"), vbExclamation,
               GetText(kCheckTitleKey));
    text = f_.m_OldText;
    return;
  }
  clsPZcardPtr card = CardIn(f_.gCard);
  // Whatever becomes of the write, the dialog's answer is used once.
  const CardUse use{*card};
  if (needs) {
    // A card an earlier dialog left confirmed must not pass for this dialog's answer.
    card->Clear();
    Step([&] {
      auto dialog = std::make_shared<frmkmfin>();
      dialog->SetCard(card);
      dialog->SetProposedDepartment(ProposedDepartment(p, id, debit));
      dialog->Load();
      dialog->Text1.SetText(text);
      dialog->Show(ui::kModal);
    });
    if (!card->Useok) {
      text = f_.m_OldText;
      return;
    }
    text = card->Subject;
  } else {
    // An account that asks for no item takes the previous account's items off the line.
    card->Clear();
  }
  const std::string account = text;
  save(account, card.get(), true);
}

// --- the browse button ---------------------------------------------------------------------------

void GridEditor::BrowUser(ui::SuperGrid& grid, const GridProfile& p, std::string& text, int row, int col) {
  if (!f_.m_RowLocked) return;
  const LineColumns c = ColumnsOf(grid, p);
  try {
    if (col == c.debit || col == c.credit)
      BrowseAccount(grid, p, c, text, row, col, col == c.debit);
    else if (col == c.summary)
      BrowseSummary(text);
    else if (col == c.debitDept || col == c.creditDept)
      TellDepartmentWhere(col == c.debitDept);
  } catch (const GaveUp&) {
    text = f_.m_OldText;
  }
}

void GridEditor::BrowseAccount(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text,
                               int row, int col, bool debit) {
  const SideColumns& side = debit ? kGridEditorDebit : kGridEditorCredit;
  const int current = grid.Row();
  const long id = GridEditorLineId(grid, current, c);
  clsPZcardPtr card = CardIn(f_.gCard);
  std::shared_ptr<frmkmfin> dialog;
  Step([&] {
    dialog = std::make_shared<frmkmfin>();
    dialog->SetCard(card);
    dialog->SetProposedDepartment(ProposedDepartment(p, id, debit));
    dialog->Load();
    dialog->Text1.SetText(grid.TextMatrix(current, col));
  });
  // The dialog shows the line's stored items where the account asks for them.
  Step([&] {
    std::string items;
    for (const char* item : side.items) items += (items.empty() ? "" : ", ") + std::string(item);
    const LineValues line = ReadLine(p, id, items);
    if (!line.empty())
      for (int i = 0; i < 5; ++i) {
        const com::Variant& v = line[static_cast<size_t>(i)];
        if (!v.IsNull() && dialog->Box(kItemBoxes[i]).Enabled()) dialog->Box(kItemBoxes[i]).SetText(com::CStr(v));
      }
  });
  card->Clear();
  Step([&] { dialog->Show(ui::kModal); });
  f_.m_KeyEdit = false;
  if (!card->Useok) {
    text = f_.m_OldText;
    grid.SetTextMatrix(row, col, f_.m_OldText);
    return;
  }
  const CardUse use{*card};
  Saved saved = Saved::Done;
  const std::string account = card->Subject;
  Step([&] { saved = SaveLine(p, id, nullptr, nullptr, SideValues(side, account, *card)); });
  if (saved == Saved::Gone) {
    LineGone(grid, p, c, current, grid.TextMatrix(current, c.amount));
    text = f_.m_OldText;
    return;
  }
  if (saved == Saved::Closed) {
    text = MonthClosed(grid, p, c, current, col);
    // Nothing is left to edit in the month: the edit ends, its line's lock with it.
    grid.CancelEdit();
    grid.SetTextMatrix(row, col, text);
    return;
  }
  ShowDepartment(grid, c, current, debit, card->Dept);
  text = account;
}

std::string GridEditor::ProposedDepartment(const GridProfile& p, long id, bool debit) {
  const SideColumns& side = debit ? kGridEditorDebit : kGridEditorCredit;
  // The centre's department by the account database's rule, as the calculation's voucher lines take it.
  const LineValues line =
      ReadLine(p, id, std::string(side.items[0]) + ", " + LineDepartmentSql("cDeptID", "cUsePPID", "cPPid"));
  if (line.empty()) return "";
  const std::string own = TextOrEmpty(line[0]);
  return own.empty() ? TextOrEmpty(line[1]) : own;
}

void GridEditor::ShowDepartment(ui::SuperGrid& grid, const LineColumns& c, int row, bool debit, const std::string& code,
                                const std::string* named) {
  const int col = debit ? c.debitDept : c.creditDept;
  if (col >= grid.Cols() || row < grid.FixedRows() || row >= grid.Rows()) return;
  std::string shown = code;
  if (!code.empty()) {
    const std::string name = named ? *named : CurrentLedger().DepartmentName(code, 1);
    if (!name.empty()) shown = name;
  }
  grid.SetTextMatrix(row, col, shown);
}

void GridEditor::BrowseSummary(std::string& text) {
  Step([&] {
    auto refer = iface::Make(iface::Services().summaryRefer, "SummaryRefer");
    refer->SetLogin(G().gLogin);
    refer->SetGlService(G().gGLService);
    if (!refer->GlService()) com::Raise(91, "", "SummaryRefer");
    refer->GlService()->ReferParams()->Isreturn = false;
    refer->SetOption(0);
    refer->Show();
    auto params = refer->GlService()->ReferParams();
    if (params->Isreturn) text = com::CStr(params->Viewreturn1);
  });
}

// --- the total row -------------------------------------------------------------------------------

void GridEditor::MoveTotal(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, const std::string& before,
                           const std::string& after) {
  const int last = grid.Rows() - 1;
  if (before == after || grid.Rows() <= p.totalAbove || !IsTotalRow(grid, last)) return;
  // Added in ten-thousandths, as the loader added the lines: the total stays the sum of the cells.
  com::Scaled total = 0, was = 0, now = 0;
  if (!AmountCellUnits(grid.TextMatrix(last, c.amount), total) || !AmountCellUnits(before, was) ||
      !AmountCellUnits(after, now))
    return;
  grid.SetTextMatrix(last, c.amount, AmountCellText(total + now - was));
}

// --- the row check -------------------------------------------------------------------------------

void GridEditor::ValidateRow(ui::SuperGrid& grid, const GridProfile& p, int& result, int row) {
  const LineColumns c = ColumnsOf(grid, p);
  // Rows nobody can complete here are no line to check: the total row, a line another user's run
  // holds, a period shown read-only.
  if (row < grid.FixedRows() || IsTotalRow(grid, row) || grid.EditLock() || ShownHeld(grid, c, row)) return;
  const std::string amount = grid.TextMatrix(row, c.amount), debit = grid.TextMatrix(row, c.debit),
                    credit = grid.TextMatrix(row, c.credit), summary = grid.TextMatrix(row, c.summary);
  bool accepted = true;
  auto rule = [&](bool broken, const char* number, bool refuses) {
    if (!broken) return;
    LangMsgBox(GetText(std::string("Norv.ca.tekvar.frmvofin.") + number), vbInformation, GetText(kCheckTitleKey));
    if (refuses) accepted = false;
  };
  rule(amount.empty(), "01962", true);
  rule((!summary.empty() || !credit.empty()) && debit.empty(), "01964", true);
  rule((!summary.empty() || !debit.empty()) && credit.empty(), "01966", true);
  rule((!debit.empty() || !credit.empty()) && summary.empty(), "01968", true);
  rule(!debit.empty() && credit == debit, "01970", false);
  result = accepted ? 2 : 1;
  if (p.rowCheckSetsExit) f_.gExit = accepted;
}

// --- right-drag selection ------------------------------------------------------------------------

namespace {

void SetDragStyle(ui::SuperGrid& grid, const GridProfile& p, int value) {
  if (p.dragStyle == DragStyle::FocusRect)
    grid.SetFocusRect(value);
  else
    grid.SetSelectMode(value);
}

int DragFirstCol(const ui::SuperGrid& grid, const GridProfile& p) {
  const LineColumns c = ColumnsOf(grid, p);
  return p.dragFrom == DragFrom::Amount ? c.amount : p.dragFrom == DragFrom::Debit ? c.debit : c.credit;
}

}  // namespace

void GridEditor::MouseDown(ui::SuperGrid& grid, const GridProfile& p, int button, float y) {
  if (grid.Rows() <= 1 || button != 2) return;
  const int top = grid.TopRow();
  const long height = p.dragPitch == DragPitch::CellHeight         ? grid.CellHeight()
                      : p.dragPitch == DragPitch::DefaultRowHeight ? grid.DefaultRowHeight()
                                                                   : grid.RowHeight(1);
  const long pitch = height + 15;
  const long d = static_cast<long>(std::nearbyint(static_cast<double>(y) - static_cast<double>(grid.RowPos(1))));
  const long r = d / pitch + 1;
  // Above row 1 (the header, or higher) or below the last row: no row.
  if (r < 1 || r >= grid.Rows()) return;
  const int row = static_cast<int>(r), first = DragFirstCol(grid, p), last = grid.Cols() - 1;
  f_.m_DragAnchorRow = row;
  if (grid.RowSel() == grid.Row()) {
    f_.m_Dragging = true;
    com::Try([&] { grid.SetFocus(); });
    grid.SetCol(first);
    grid.SetRow(row);
    grid.SetColSel(last);
    grid.SetRowSel(row);
    grid.SetTopRow(top);
  } else {
    // A block is selected already: it keeps its rows and takes the block's columns again.
    const int old = grid.RowSel();
    if (p.dragReanchors) f_.m_DragAnchorRow = grid.Row();
    grid.SetCol(first);
    grid.SetColSel(last);
    grid.SetRowSel(old);
  }
  SetDragStyle(grid, p, 0);
}

void GridEditor::MouseMove(ui::SuperGrid& grid, const GridProfile& p) {
  if (!f_.m_Dragging) return;
  grid.SetRowSel(grid.MouseRow());
  SetDragStyle(grid, p, 0);
}

void GridEditor::MouseUp(ui::SuperGrid& grid, int button) {
  f_.m_Dragging = false;
  if (grid.Rows() > 1 && button == 2 && grid.RowSel() == 0) grid.SetRowSel(1);
}

void GridEditor::AfterClick(ui::SuperGrid& grid, const GridProfile& p) { SetDragStyle(grid, p, 1); }

}  // namespace ca
