// The voucher generation form: the pending carry-forward voucher lines that are ready for a
// ledger voucher, one per row of SGD1, from which the user marks the lines of the next run. It
// opens under a per-user lock, frees the user's old claims, re-opens the lines of posted reversals,
// and marks a voucher's lines built when the ledger's voucher window saves that voucher.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/output.h"
#include "interfaces/rows.h"
#include "interfaces/windows.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "portal/handle.h"
#include "vouchers/common/dberror.h"
#include "vouchers/common/generationrun.h"

namespace db {
class Connection;
class SuiteDatabase;
class SuiteRecordset;
}

namespace ca {

// Back colour of a line set aside (bdel): such a row cannot be marked.
constexpr long kDeletedLineColor = 247 + 237 * 256 + 236 * 65536;

// Columns of SGD1.
namespace vocre {
enum Col : int {
  kPeriod = 0, kType = 1, kCostCentre = 2, kSummary = 3, kDebit = 4, kCredit = 5, kAmount = 6,
  kVoucherType = 7, kMark = 8, kId = 9, kBusDept = 10, kOrderLine = 11, kSalesOrder = 12,
  kSalesOrderLine = 13, kJDFlag = 14, kRdName = 15, kGroup = 16, kColCount = 17
};
// The text key of SGD1's header, as its format string.
extern const char* const kHeaderKey;
// Width, input length and alignment of each column (0: the grid's default).
struct Column {
  long width;
  int length;
  int alignment;
};
extern const Column kColumns[kColCount];
// What a failed generation run tells (the voucher query's reversal has its own text).
constexpr const char* kGenerateFailedKey = "Norv.ca.tekvar.frmvocre.GenerateFailed";
// The caption of the select-all button while all is selected.
constexpr const char* kDeselectAllKey = "Norv.ca.tekvar.frmvocre.deselectAll";
}  // namespace vocre

class frmvocre : public ui::Form {
 public:
  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::ImageList ImageList1{this, "ImageList1"};
  ui::SuiteToolbar KITOToolbar1{this, "KITOToolbar1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::PictureBox Picture1{this, "Picture1"};
  ui::SuiteLabel Label14{this, "Label14"};
  ui::SuperGrid SGD1{this, "SGD1"};
  ui::PictureBox Picture2{this, "Picture2"};

  // Public state the openers and the generation-mode dialog set and read.
  bool gOpen = false;
  bool gAutoCard = false;  // several vouchers, one per business type (option 8510)
  bool gDeppart = false;   // per cost centre as well (8511)
  bool gKMunit = false;    // lines of one account merged (8512, 8513)
  bool gTs = false;
  std::string SqlWhere;    // the list's filter on the work table's columns

  frmvocre();

  // The pending lines into SGD1, from scratch.
  void subshow();
  // Print, preview and export of SGD1 under the form's title row.
  void printtable();
  void printpreview();
  void PrintToFile();
  void SetTBStyle();
  void ExitForm(int16_t& cancel, int16_t& unloadMode);

  // Grid events: a line's mark follows a fresh check under its record lock; an edit holds the lock.
  void SGD1_RowChange();
  void SGD1_EditModeChange(bool& begin);
  // Opens the voucher line form on the current line's group, placed on that line.
  void SGD1_DblClick();
  // The ledger's voucher window saved a voucher: its lines are built.
  void gg_Save(iface::RowCursorPtr& rstCurrentVouch, bool& IsSuccess);
  // The ids (comma list) of the lines that belong with `row`'s line: same business department and
  // order line; `rows` receives their row numbers.
  std::string GetIdsByGroup(int row, std::string& rows);
  // The toolbar's commands by key.
  void Toolbar1_ButtonClick(ui::ToolbarButton& button);
  void CTBCtrl1_ButtonKey(int menuFlag, const std::string& key);
  void KITOToolbar1_ButtonKey(int menuFlag, const std::string& key);
  // Ctrl+P print, F8 edit, Ctrl+D delete, each while its button is enabled.
  void Form_KeyUp(int& keyCode, int shift);

  // The line-by-line writer: each line of `lines` (an open recordset whose source names
  // pl_CO_CA_SPDf, a blank and a condition) gives its debit and credit rows of the interface table,
  // or adds a side to an equal row there when `merge`; all of it in one transaction.
  void CreateVouchersByLine(bool& merge, std::shared_ptr<db::SuiteRecordset> lines);
  // One side of a line as the merge compares it.
  struct MergeSide {
    std::string account, dept, item, customer, vendor, person, itemClass;
  };
  // Adds `amount` to the equal row of the interface table (same voucher, account, auxiliary items,
  // maker and login period, on the other side nothing): true and its coutid when there is one.
  bool subKMUNIT(bool debit, const MergeSide& side, double amount, const std::string& voucher, std::string& coutid);
  static std::string MergeRowQuery(bool debit, const MergeSide& side, const std::string& voucher);
  // The cost-centre cell of the line's row in SGD1 ("" when blank, absent or no current row).
  std::string GetcDeptID(const std::string& id);
  int32_t RowCount() const { return m_RowCount; }
  void SetRowCount(int32_t count) { m_RowCount = count; }

  // True: run the failed step again.
  bool HandleDbError(long number, const std::string& message, const std::string& title);
  DbErrorHandler& DbErrors() { return m_DbErrors; }
  void ReleaseTaskLock();

  // What the form holds, for its callers and tests.
  handle& FormLock() { return m_FormLock; }
  handle* TaskLock() { return m_TaskLock.get(); }
  bool MarkingAll() const { return m_MarkingAll; }
  void SetMarkingAll(bool on) { m_MarkingAll = on; }
  iface::GlVoucherServicePtr VoucherWindow() const { return gg; }
  iface::ReportPrinter& Printer();
  // The work table of this form's lists (one name per form: it is dropped after each list).
  const std::string& WorkTable() const { return m_WorkTable; }

  // The statements of the list, as run.
  // `setAside`: line ids the list leaves out (a list of numbers), "" for none.
  static std::string GatherStatement(const std::string& workTable, int loginPeriod,
                                     const std::string& setAside = "");
  // The pending lines up to `loginPeriod` holding a value their column cannot (a text longer than
  // the column, an amount beyond money's range): no work table takes them. Each line's id and the
  // columns at fault.
  static std::vector<std::pair<long, std::string>> UnfitLines(int loginPeriod);
  static std::string ListQuery(const std::string& workTable, const std::string& where);
  static std::string CheckLineQuery(long id);
  // The same look at several lines: `ids` a list of line ids ("1,2,3").
  static std::string CheckLinesQuery(const std::string& ids);
  static std::string LineQuery(long id);
  // The department name's lookup ('A', 'B' or 'C') for the line.
  static std::string DepartmentLookup(char from, db::SuiteRecordset& line);
  // The claims of a run's lines for the user, as one text, a statement for each of `lists` (a list
  // of ids, or a query of them); the test that every voucher of the run (its numbers) in the
  // interface table balances.
  static std::string ClaimStatements(const std::vector<std::string>& lists, const std::string& userId);
  static std::string UnbalancedQuery(const std::string& table, const std::vector<std::string>& numbers);
  // Why a run found none of its marked lines (`lists` as for the claims) to claim: the other users
  // holding them, or that none is left.
  static std::string NoLineOfRunText(db::Connection& conn, const std::vector<std::string>& lists,
                                     const std::string& userId);
  // A field as a cell shows it.
  static std::string CellText(const com::Variant& value);

 private:
  void Form_Load();
  void Form_Resize();
  void Form_Unload(int& cancel);
  bool Startup();
  // subshow; false when a failed step was given up.
  bool FillList();
  void BuildToolbar();
  void LayoutGrid();
  bool ReadOptions();
  void RunCommand(const std::string& key);
  // "setup", "filter", "Help"; "delete" (true) and "recover" (false) over the row selection.
  void Setup();
  void Filter();
  void Help();
  void MarkLines(bool deleted);
  // The line form on the ids (closed first when open, under "CA0601"), then placed on the line.
  void OpenLineForm(const std::string& ids);
  void PlaceLineForm(long id, int listRow);
  // The writer's work inside its transaction; true when the ledger's window is to show the rows.
  bool WriteByLine(bool merge, const std::string& rest, const std::string& voucherType);
  bool RunStep(const std::function<void()>& step);
  handle& PrepareTaskLock(const std::string& id);
  // `lock` set up as the record lock of line `id`.
  handle& SetUpLineLock(handle& lock, const std::string& id);
  // The fresh look at row `r`'s line under its record lock: true when it is marked. Otherwise the
  // row is unmarked, `why` says what to tell ("" nothing) and `gone` that the line is no longer
  // one to choose.
  bool CheckLine(int r, std::string& why, bool& gone);
  // The line id of grid row `row` as a whole number: it goes into SQL and into the lock.
  long LineIdAt(int row) const;
  // Row `r` shown as its stored `line` says, and marked when the line is free: the part of the
  // look that follows the read. A deleted line is set aside and its claim freed.
  bool ShowStoredLine(int r, db::SuiteRecordset& line, std::string& why);
  void FreeDeletedLine(long id);
  void PaintDeleted(int row);
  void ClearAllState();
  // The marks of SGD1 and the group numbers of a run.
  // Every complete line not set aside gets the single mark's check; the rows it left unmarked for
  // a reason to tell, with that reason.
  std::vector<std::pair<int, std::string>> SelectAllLines();
  void ClearSelection();
  bool HasSelectedLine() const;
  // A line set aside (painted kDeletedLineColor) cannot be marked: a run leaves it out.
  bool IsSetAside(int row) const;
  // A row as the user knows it (kind, cost centre, amount) and what it lacks to be chosen.
  std::string LineLabel(int row);
  std::string MissingParts(int row);
  // Tells which rows select-all left unmarked, and why (`held`: the rows the check refused).
  void ReportLeftOut(const std::vector<std::pair<int, std::string>>& held);
  void AssignVoucherGroups();
  // The "vouch" and "deselall" commands.
  void Vouch();
  void ToggleSelectAll();
  // The generation run on the marked lines; reports its own failures. False when it failed before
  // its transaction (the command then ends without its clean-up).
  bool CreateVouchers(bool merge);
  void RestoreSelectCaption();
  // After the voucher window: the lines of the run's vouchers that were not saved get back what
  // they held before the run, and their rows leave the interface table; a refusal is told, and the
  // run is left for the next one who meets it.
  void UndoUnsavedVouchers();
  // Gives back the record locks a run holds on its lines.
  void ReleaseRunLines();
  bool IsOwnClaim(const std::string& cuser) const;
  friend class VocreProbe;  // tests reach the private steps of a run

  iface::GlVoucherServicePtr gg;
  iface::ReportPrinterPtr RTPrn;
  handle m_FormLock;
  bool m_FormLocked = false;
  std::unique_ptr<handle> m_TaskLock;
  bool m_MarkingAll = false;
  bool rowChanged_ = false;
  bool m_OpeningGroup = false;
  int32_t m_RowCount = 0;  // numbers the line-by-line writer's rows (inid)  // a double click is being handled: a second one is ignored  // the current click moved to another row
  std::string m_LineIdList;
  // A run's lines under its record locks, and the run its window holds, until the run's command ends.
  handle m_RunLineLock;
  std::vector<std::string> m_RunLocked;
  int32_t m_Run = 0;
  std::unique_ptr<RunInWindow> m_RunWindow;
  std::string m_WorkTable;
  DbErrorHandler m_DbErrors;
};

}  // namespace ca
