// The one cell-editing mechanism of the voucher line form's grids.
//
// Every grid of frmvofin that edits pending voucher lines is attached to the form's one
// GridEditor with a GridProfile, which says only what differs between grids; the editor holds
// no state of its own beyond the current drag and uses the form's one edit state (m_RowLock,
// m_RowLocked, m_OldText, m_KeyEdit, gExit, gCard, the retry count of its DbErrorHandler, the drag
// fields), so the form edits one cell at a time whichever grid it is in.
//
// Adding a grid: write its profile as one more entry of GridProfiles() in gridprofiles.cpp (see
// SGD7 and SGD8 there), giving
//   - grid: the control's name (its kind, tab, cType and layouts come from the voucher kind table:
//     the editor picks the layout whose column count the grid has at each event);
//   - totalAbove: the total row is kept up to date only while Rows > totalAbove, and only when the
//     last row is the loader's total row;
//   - lockTitleKey: the text key of the title a refused line lock is shown under;
//   - rowCheckSetsExit: the row check also writes its verdict into gExit;
//   - drag: where a right-drag block starts (None: the right button does nothing), whether a
//     press inside a selected block re-anchors the press row, the row height the pointer's row is
//     counted with, and the property that is 0 while dragging and 1 after a click;
//   - endsEditOnLeave: unloading the form and leaving the grid's tab end its pending edit.
// The form attaches every profile of the list when it is made; nothing else is needed. The shared
// case table (tests/vouchers/grideditor_test.cpp) runs over every profile of the list and every
// layout of its grid.
#pragma once

#include <string_view>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/command.h"

#include "platform/ui/ui.h"
#include "common/colours.h"

namespace ca {

class frmvofin;
struct VoucherKind;

enum class DragFrom { None, Amount, Debit, Credit };
// The height a row is counted with (plus 15 for the grid line) when the pointer's row is worked
// out from its position.
enum class DragPitch { RowHeight, CellHeight, DefaultRowHeight };
// The grid property that is 0 while the right button selects and 1 after a click.
enum class DragStyle { SelectMode, FocusRect };

struct GridProfile {
  const char* grid;
  int totalAbove = 1;
  const char* lockTitleKey = "Norv.ca.tekvar.frmvofin.01913";
  bool rowCheckSetsExit = false;
  DragFrom dragFrom = DragFrom::None;
  bool dragReanchors = false;
  DragPitch dragPitch = DragPitch::RowHeight;
  DragStyle dragStyle = DragStyle::SelectMode;
  bool endsEditOnLeave = true;
  const char* table = "pl_CO_CA_SPDf";
  const char* key = "ID";
};

// Every grid profile of the form.
const std::vector<GridProfile>& GridProfiles();
const GridProfile* ProfileOfGrid(const std::string& grid);

// The cells of one line in a grid's current layout (of the kind the grid shows).
struct LineColumns {
  int amount, debit, credit, summary, debitDept, creditDept, id;
};
LineColumns ColumnsOf(const ui::SuperGrid& grid, const VoucherKind& kind);
LineColumns ColumnsOf(const ui::SuperGrid& grid, const GridProfile& profile);

// Characters a summary may not hold (the ledger's interface refuses them).
inline constexpr std::string_view kRefusedSummaryChars = "<>'\"|&,";
// The longest summary the summary cell takes; the batch summary keeps the same rule.
inline constexpr int kSummaryCellLength = 30;
// An amount as the line grids' cells and total rows show it: every place stored, at least the
// money format's, in digits also beyond a Currency (the total adds it so); a value that is no
// amount at all (an infinity, no number) as it stands.
std::string LineAmountText(const com::Variant& amount);
// The line of `row` is shown as held by another user: the loader greys a held line from its
// amount on, while its department cells are grey on every line.
bool ShownHeld(const ui::SuperGrid& grid, const LineColumns& c, int row);
// A last row painted with the loader's total row colour is the total row.
bool IsTotalRow(const ui::SuperGrid& grid, int row);
// Marks the cells of the line of `row` that a voucher still needs (an amount other than 0, both
// accounts, a summary) with kIncompleteColour, as CA0618 and the close judge a line, and clears
// the mark from the cells filled; the total row and a held line keep their colours.
void MarkIncomplete(ui::SuperGrid& grid, const LineColumns& c, int row);


class GridEditor {
 public:
  explicit GridEditor(frmvofin& form) : f_(form) {}

  // Routes the grid's editing, row and mouse events to the editor under the profile.
  void Attach(ui::SuperGrid& grid, const GridProfile& profile);
  // The open edit's value was refused by its check (it stays open until corrected or given up).
  bool EditRefused() const { return m_Refused; }

  // The handlers, as the grid's events call them.
  void EditBeginEnd(ui::SuperGrid& grid, const GridProfile& p, bool& begin);
  void CellDataCheck(ui::SuperGrid& grid, const GridProfile& p, std::string& text, int& result, int row, int col);
  void BrowUser(ui::SuperGrid& grid, const GridProfile& p, std::string& text, int row, int col);
  void ValidateRow(ui::SuperGrid& grid, const GridProfile& p, int& result, int row);
  void RowChange(ui::SuperGrid& grid, const GridProfile& p);
  void MouseDown(ui::SuperGrid& grid, const GridProfile& p, int button, float y);
  void MouseMove(ui::SuperGrid& grid, const GridProfile& p);
  void MouseUp(ui::SuperGrid& grid, int button);
  void AfterClick(ui::SuperGrid& grid, const GridProfile& p);

  // Columns of a line and the values one update gives them.
  using Assignments = std::vector<std::pair<std::string, com::Variant>>;

 private:
  struct GaveUp {};
  // Runs one step of a cell handler: a failure goes to the form's error handler (title 00705);
  // giving up throws GaveUp.
  void Step(const std::function<void()>& body);
  // Runs a step under the form's error handler (title 00705), as RunStep does: false when the
  // handler gave up.
  bool Guard(const std::function<void()>& body);
  // False when the amount is refused with its edit left open.
  bool CheckAmount(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text, int row);
  // False when an emptied summary is refused with its edit left open.
  bool CheckSummary(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text, int row);
  void CheckAccount(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text, int row,
                    bool debit);
  void BrowseAccount(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, std::string& text, int row,
                     int col, bool debit);
  void BrowseSummary(std::string& text);
  // The department the account dialog proposes for a side of the line: the side's own, else the
  // one its cost centre maps to (the line's centre, else its cost object's), as the calculation
  // gives it.
  std::string ProposedDepartment(const GridProfile& p, long id, bool debit);
  // The side's department cell after its items were written: the department's name, its code
  // where the ledger has no such department. `named`: the name as read with the line, if it was.
  void ShowDepartment(ui::SuperGrid& grid, const LineColumns& c, int row, bool debit, const std::string& code,
                      const std::string* named = nullptr);
  enum class Saved { Done, Gone, Changed, Closed };
  // Runs an SQL text with `values` for its "?" in order: each text is translated and prepared once
  // for every line. With `affected`, a statement without rows.
  // The rows it gives, each value as a recordset's field gives it.
  using Rows = std::vector<std::vector<com::Variant>>;
  Rows Run(const std::string& text, const std::vector<com::Variant>& values, long* affected = nullptr);
  // The line's `columns` by its numeric id, in their order; none when the line is gone.
  using LineValues = std::vector<com::Variant>;
  LineValues ReadLine(const GridProfile& p, long id, const std::string& columns);
  // Why a line can no longer be edited: deleted, built into a voucher of the ledger, or numbered
  // into a voucher a generation run is still making (the line stays pending until it is saved or
  // cancelled).
  enum class Taken { No, Deleted, Built, Numbered };
  // What a line read with kPendingColumns from `at` on says (an empty line: deleted). Anything but
  // No is kept, with the voucher's number, for the refusal (LineGone).
  Taken Note(const LineValues& line, size_t at);
  // One write of a line: in one transaction the line is read again by its id, `changed` may find
  // that what is stored in `compared` is no longer what the user saw (nothing is written then),
  // and `values` are written by one update. A line a generation run has numbered or built counts
  // as gone: it belongs to its voucher. A line of a month closed for costing is not written
  // (Closed, its month in m_ClosedPeriod).
  Saved SaveLine(const GridProfile& p, long id, const char* compared,
                 const std::function<bool(const com::Variant& stored)>& changed, const Assignments& values);
  // Reads what is stored of the cell into `now`; false: nothing to compare (a Null amount).
  using StoredText = std::function<bool(const com::Variant& stored, std::string& now)>;
  // Writes the line when what is stored is what the user saw (`seen`, as `stored` writes it);
  // another user's change is put to the user first (`confirm` with what is stored now: true writes
  // over it, false shows it). A line gone (or generated) is told and the cell gets its old text back.
  void SaveConfirmed(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row, std::string& text,
                     const char* column, std::string seen, const StoredText& stored, const Assignments& write,
                     const std::function<bool(const std::string& now)>& confirm);
  // The total row's amount moved by the change of one line's amount cell from `before` to
  // `after`, in ten-thousandths (no pass over the other lines).
  void MoveTotal(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, const std::string& before,
                 const std::string& after);
  // Tells the user once why the line of `row` was not saved (as Note found it). A line deleted or
  // built into a voucher no longer belongs in the pending lines, and others of the tab may have
  // gone with it: the tab is loaded again, once, and the user told how many lines left it (a grid
  // its tab's load did not fill loses the row, and its amount as shown, `amount`, the total). A
  // line numbered into a voucher being made stays.
  void LineGone(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row, const std::string& amount);
  // The voucher a line taken as built went into (m_TakenBy), as the ledger names it.
  std::string BuiltVoucherName();
  // Why line `id`, numbered into voucher m_TakenBy, cannot be edited: the voucher being made, and
  // the user and computer of the run making it where the run is kept.
  std::string NumberedText(long id);
  // The tab of `grid` loaded again; the lines that left it. -1 for a grid its tab's load did not
  // fill: it is not loaded.
  long ReloadTab(ui::SuperGrid& grid, const GridProfile& p);
  // Runs whose portal ended with their vouchers unsaved given back (told under the form's title);
  // true when any was.
  bool GiveBackEnded();
  // A department cell is filled through its account's dialog: the user is told so.
  void TellDepartmentWhere(bool debit);
  // Who holds the line `row` (its cells grey) and where, told to the user who clicked or tried to
  // edit it. A line a run held whose portal has ended is given back, and the tab shows it free.
  void TellHeld(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row);
  // What the cell shows after a step gave up: what the line stores now (another session may have
  // changed it while the save waited), or, when that read fails too or the line is gone, the
  // text last read for the cell.
  std::string StoredAfterGivingUp(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row, int col);
  // A save refused on a month another user closed since the grid was loaded: the user is told which
  // month, the form's grids of it turn read-only, and the cell's stored text is given back.
  std::string MonthClosed(ui::SuperGrid& grid, const GridProfile& p, const LineColumns& c, int row, int col);

  frmvofin& f_;
  bool m_Refused = false;    // the open edit's value was refused: it stays for the user to correct
  Taken m_Taken = Taken::No;  // why the line last read can no longer be edited
  std::string m_TakenBy;      // the number of the voucher that took it
  int m_ClosedPeriod = 0;     // the closed month a save was refused in
  bool m_Dropped = false;     // the edited line's row has left the grid
  // The held line's cell a click has just told of: the edit the click begins is not told again.
  int m_ToldRow = -1, m_ToldCol = -1;
  std::string m_ShownText;  // the edited cell's text once the edit began (after the line was re-read),
                            // and for the amount after each check
  db::KeptCommands commands_;
};

}  // namespace ca
