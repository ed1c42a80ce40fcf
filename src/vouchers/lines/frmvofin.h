// The voucher line form: one tab per kind of pending carry-forward voucher line, each kind in its
// own grid. This part holds the form's controls and shared state, the grid headers, the grid
// loader with its finishing and restoring steps, and the database-error handler every handler of
// the form hands its failures to.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/output.h"
#include "platform/com/variant.h"
#include "platform/ui/ui.h"
#include "portal/handle.h"
#include "vouchers/common/dberror.h"
#include "vouchers/common/linestate.h"
#include "vouchers/common/voucherprint.h"
#include "vouchers/lines/grideditor.h"

namespace db {
class SuiteRecordset;
}

namespace ca {

struct VoucherKind;

class frmvofin : public ui::Form {
 public:
  // Title bar and toolbars.
  ui::SuiteToolbar KITOToolbar1{this, "KITOToolbar1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::Toolbar Toolbar1{this, "Toolbar1"};
  ui::ImageList ImageList1{this, "ImageList1"};
  ui::SuiteLabel Label14{this, "Label14"};
  ui::Control Shape1{this, "Shape", "Shape1"};
  ui::Label Label1{this, "Label1"};
  ui::PictureBox Picture1{this, "Picture1"};
  ui::PictureBox Picture3{this, "Picture3"};

  // The tabs, the period list shared by every tab, and each tab's lists.
  ui::TabControl SSTab1{this, "SSTab1"};
  ui::SuiteComboBox Combo3{this, "Combo3"};
  ui::Label Label3{this, "Label3"};
  ui::SuiteComboBox Combo1{this, "Combo1"};
  ui::Label Label5{this, "Label5"};
  ui::SuiteComboBox Combo2{this, "Combo2"};
  ui::Label Label7{this, "Label7"};
  ui::SuiteComboBox Combo11{this, "Combo11"};
  ui::SuiteComboBox Combo12{this, "Combo12"};
  ui::SuiteLabel KITOLabel10{this, "KITOLabel10"};
  ui::SuiteComboBox KITOComboBox8{this, "KITOComboBox8"};
  ui::Label Label2{this, "Label2"};
  ui::SuiteComboBox Combo4{this, "Combo4"};
  ui::Label Label4{this, "Label4"};
  ui::SuiteComboBox Combo5{this, "Combo5"};
  ui::Label Label6{this, "Label6"};
  ui::SuiteComboBox Combo6{this, "Combo6"};
  ui::SuiteComboBox KITOComboBox7{this, "KITOComboBox7"};
  ui::Label Label13{this, "Label13"};
  ui::SuiteComboBox Combo10{this, "Combo10"};
  ui::Label Label12{this, "Label12"};
  ui::SuiteComboBox Combo9{this, "Combo9"};
  ui::SuiteLabel KITOLabel4{this, "KITOLabel4"};
  ui::SuiteComboBox KITOComboBox2{this, "KITOComboBox2"};
  ui::SuiteComboBox Combo13{this, "Combo13"};
  ui::Label Label15{this, "Label15"};
  ui::SuiteComboBox Combo14{this, "Combo14"};
  ui::SuiteLabel KITOLabel5{this, "KITOLabel5"};
  ui::SuiteComboBox KITOComboBox5{this, "KITOComboBox5"};
  ui::SuiteComboBox KITOComboBox10{this, "KITOComboBox10"};
  ui::SuiteComboBox ComboOmCost1{this, "ComboOmCost1"};
  ui::Label LabelOmCost2{this, "LabelOmCost2"};
  ui::SuiteComboBox ComboOmCost2{this, "ComboOmCost2"};
  ui::SuiteComboBox ComboOmCost3{this, "ComboOmCost3"};
  ui::SuiteComboBox KITOComboBox3{this, "KITOComboBox3"};
  ui::SuiteComboBox KITOComboBox4{this, "KITOComboBox4"};
  ui::SuiteComboBox KITOComboBox6{this, "KITOComboBox6"};
  ui::SuiteComboBox JZRGCombox1{this, "JZRGCombox1"};
  ui::SuiteComboBox JZCHCombo2{this, "JZCHCombo2"};

  // The grids, one per kind.
  ui::SuperGrid SGD1{this, "SGD1"};
  ui::SuperGrid SGD2{this, "SGD2"};
  ui::SuperGrid SGD4{this, "SGD4"};
  ui::SuperGrid SGD5{this, "SGD5"};
  ui::SuperGrid GridOmCost{this, "GridOmCost"};
  ui::SuperGrid SGD7{this, "SGD7"};
  ui::SuperGrid SGD8{this, "SGD8"};
  ui::SuperGrid JZCHGrid{this, "JZCHGrid"};

  // Public values the openers set and read.
  bool ShowOk = false;   // the load has filled the lists: a filter choice reloads its grid
  bool gExit = false;    // the form may unload (closing and the editing handlers)
  com::Variant gCard;    // the account card the account dialog hands to the editing handlers
  bool gOpen = false;    // the load reached the point where the form can be shown
  std::string copernum;  // a voucher number: the form shows that voucher's built lines
  std::string sIDs;      // comma-separated line ids: the pending lines shown are limited to them
  std::string cAmoID;

  frmvofin();

  // The load, step by step; a step given up ends it (gOpen then tells the opener).
  void Form_Load();
  // Tabs 0, 1 and 3 to 8 shown; tab 2 has no kind.
  void ShowKindTabs();
  // Shows the chosen tab's lists and grid and loads the grid on its first visit; a grid whose edit
  // cannot end keeps its tab.
  void SSTab1_Click();
  void Toolbar1_ButtonClick(ui::ToolbarButton& button);
  // A press on either portal toolbar, as a press of the form toolbar's button or menu entry.
  void PortalButtonKey(int kind, const std::string& key, const std::string& menuKey);
  void Form_KeyUp(int& keyCode, int shift);
  void Form_Resize();
  // Refused (cancel 1) while a grid edits; otherwise stores the print settings and releases
  // "CA0601".
  void Form_Unload(int& cancel);
  // The public close: through the portal; both values 0 on return.
  void ExitForm(int16_t& cancel, int16_t& unloadMode);
  void SetTBStyle();

  // The current tab's grid printed, previewed or exported under its title row; the print control's
  // page set-up (printing.cpp).
  void printtable();
  void printpreview();
  void PrintToFile();
  void SetupPrint();

  // The batch menu of Toolbar1: the summary of a kind's pending lines, or the voucher type of the
  // period's pending lines (batch.cpp).
  void Toolbar1_ButtonMenuClick(ui::ButtonMenu& entry);
  void BatchModifyComment();
  void BatchModifyVoucherType();
  // The period chosen in Combo3.
  int PeriodShown() const;

  // The period choice and the filter rule of the other lists (by name).
  void Combo3_SelChange();
  void FilterChoice(ui::SuiteComboBox& list);
  // A voucher-type choice: writes the chosen code into the kind's free pending lines of the period.
  void VoucherTypeChoice(ui::SuiteComboBox& list);
  // Every grid locked when `period` is not the login period or the login period lies before the
  // current costing period; every grid open otherwise.
  static bool GridsLockedFor(int period);
  void LockGridsFor(int period);
  // Why the lines of the period shown cannot be edited, and which period's can.
  void TellPeriodReadOnly();
  // A save refused on `period`, closed by another user since the grids were read: told by `key`
  // ({0} the month) under the form's title, and the form's grids of the month read-only from now.
  void TellClosedMeanwhile(const char* key, int period);

  // The caption a kind's tab is given at load ("" for tab 2).
  static std::string TabCaption(int tab);
  // The tabs' grids in the order the form walks them (SGD1, SGD2, SGD4, SGD5, GridOmCost, SGD7,
  // SGD8, JZCHGrid).
  std::array<ui::SuperGrid*, 8> Grids();
  // The report print control; created on first use.
  iface::ReportPrinter& RTPrn();

  // Loads the lines of the kind given by its loader state into its grid; states without a kind
  // run the closing step only.
  void GRIDshow(int16_t state);
  // Right-aligns an entry grid's amount column, left-aligns the others and centres the header.
  void SetAlign(ui::Control& grid);
  // The form's grid and toolbar colours, then its texts.
  void SetCtrlColor();

  // The grid headers, as the form's load builds them (SGD1: the order layout when true, else the
  // layout per process).
  void SetupSGD1Header(bool orderLayout);
  void SetupSGD2Header();
  void SetupSGD4Header();
  void SetupSGD5Header();
  void SetupSGD7Header();
  void SetupSGD8Header();
  void SetupJZCHGridHeader();
  void SetupGridOmCostHeader();

  // The closing step of a load, and the lists' way back after a failed one.
  void FinishGridLoad(int16_t state);
  void RestoreFilterCombos();
  // The list back at the index its Tag recorded; a blank Tag, or one that names no item, leaves it.
  static void FromTag(ui::SuiteComboBox& combo);

  // True: run the failed step again. Every guarded step of the form goes through RunStep.
  bool HandleDbError(long number, const std::string& message, const std::string& title);
  bool RunStep(const std::function<void()>& step, const std::string& title);
  DbErrorHandler& DbErrors() { return m_DbErrors; }

  // A field as the grids show it: Null becomes (and leaves in `value`) the empty text.
  static com::Variant NullToEmpty(com::Variant& value);

  ui::SuperGrid& GridOf(const VoucherKind& kind);
  ui::SuiteComboBox& ComboByName(const std::string& name);

  // Set while a voucher-type choice may write to the lines: cleared while a grid loads.
  bool m_SyncVoucherType = false;
  // The form's record-lock object over CA_control ("clear" while loading, "sheet" while a line is
  // edited), and what the editing handlers keep of the edit in progress.
  handle m_RowLock;
  bool m_RowLocked = false;
  std::string m_OldText;
  bool m_KeyEdit = false;
  // The tab shown last, and which tabs' grids were loaded since the form loaded.
  int m_CurTab = 0;
  std::array<bool, 9> m_TabLoaded{};
  // The right-button drag selection: the row of the last right press (the anchor of the block).
  int m_DragAnchorRow = 0;
  int m_DragRowCount = 0;
  bool m_Dragging = false;
  std::vector<int> m_DragRows{0};

  // What last changed the lines of the period shown (another user's calculation, voucher run,
  // deletion or re-opening), taken when the form reads the period's grids.
  void NoteLinesShown();
  // The first step of each use of the form (a click, a key, a toolbar button, a tab, a list): when
  // another user changed the period's lines since its grids were read, the user is told who and
  // how, and every loaded tab is read again before anything else is done. True when it told (an
  // edit being begun is not begun then). Nothing while a grid edits: the edit's save reads its line.
  bool TellLinesChangedElsewhere();

  // Whether unloading the form and leaving the grid's tab end its pending edit (its profile's
  // rule; true for a grid without one).
  static bool EndsEditOnLeave(const std::string& grid);
  // Ends the line lock an edit holds (its "sheet" row in CA_control), if it holds one.
  void ReleaseRowLock();
  // The one editor every line grid of the form is attached to (grideditor.h).
  GridEditor& Editor() { return m_Editor; }

  // A grid's header layout, and what one kind's load does in the loader's common steps.
  struct Layout;
  struct KindLoad;
  // GRIDshow with the given kind's load (nullptr: the closing step only).
  void RunLoad(int16_t state, const KindLoad* load);

 private:
  void BuildHeader(ui::SuperGrid& grid, const Layout& layout);
  // The scratch database's title row for the current tab.
  void FillReportTitle();
  void PrintCurrentTab(GridOutput output);
  // The pending lines a voucher being made holds, which a batch change or a voucher-type choice
  // leaves as they are: how many, and the users who make those vouchers.
  struct HeldLines {
    long count = 0;
    std::string holders;
    // The text of `key` ("…One" for one line, "…By" when users are known) for the kind shown.
    std::string Text(const std::string& key, const std::string& kindShown) const;
  };
  // Read on the suite's connection (inside the caller's transaction): the lines `fromWhere` (a
  // from-less "where …" on pl_co_ca_spdf, joins first) names that meet `held`.
  HeldLines CountHeldLines(const std::string& fromWhere, const std::string& held);
  // What a voucher-type change left: the lines `fromWhere` names that a voucher being made holds
  // (numbered into it, or marked in a generation form), told kind by kind; "" when none.
  std::string TypeHeldText(const std::string& fromWhere);
  // What a batch change tells: how many lines `doneKey` changed, or `none` when it changed none and
  // left none; then what it left (`heldText`, "" when nothing).
  static std::string BatchTold(long changed, const char* doneKey, const std::string& none, const std::string& heldText);
  bool RunBatchStatement(const std::string& sql, long* changed = nullptr,
                         const std::function<void()>& alsoRead = {});
  // True (and the user told) when the period shown is read-only: a batch change writes nothing
  // where the grids let no line be edited.
  bool RefuseBatchOnLockedPeriod();
  // False when the load was given up after an error (the lists are then back where they were).
  bool LoadKind(const KindLoad& load);
  void Abandon();

  DbErrorHandler m_DbErrors;
  iface::ReportPrinterPtr m_Printer;
  LinesChange m_LinesShown;
  int m_LinesShownPeriod = 0;
  GridEditor m_Editor{*this};
};

}  // namespace ca
