/*
 * Drives data-entry grids whose rows, checks and saves are configured per function: a filter and
 * column set go to an action, the action returns pageable rows, and these are painted page by page
 * into a grid. ConfiguredGrid ties one grid to its page control, optional footer, column set and
 * current row; CostInputForm runs one such grid, and ListDetailForm puts a list above it whose
 * chosen row decides what the lower grid loads. Column sets must be in place before rows are
 * bound, because painting, locking and row reading go through them. The option dictionary of the
 * latest load belongs to the form, and its "history" entry locks the cells. Typed text travels
 * from the grid into the current row, through the action, and back into the cell, or ends in the
 * shared refusal handling.
 */
#include "costinput/costinputframe.h"

#include <cctype>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/taskgate.h"
#include "common/recordset.h"
#include "common/rowdata.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "costinput/actions/actions.h"
#include "formservice/clscahelper.h"
#include "formservice/frmgetoption.h"
#include "formservice/frmwait.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/interactions.h"
#include "portal/hosting.h"

namespace ca {

namespace {

using V = com::Variant;

// Keys for GetText, not text to show; code that displays one of them has to pass it through
// GetText first.
constexpr const char* kSubtotalLabel = "String.Norv.AA.Admin.9922";
constexpr const char* kTotalLabel = "Norv.AA.ARCHIVE.FIELD.total";
constexpr const char* kPeriodLabel = "String.Norv.AA.Admin.6260";
constexpr const char* kPrintAll = "Norv.ca.tekvar.NorvCostProject.pelkor.00047";
constexpr const char* kSaveBeforeClose = "Norv.ca.tekvar.costinput.savebeforeclose";
constexpr const char* kRowNotSaved = "Norv.ca.tekvar.costinput.rownotsaved";
constexpr const char* kNoCostObject = "Norv.ca.tekvar.costinput.nocostobject";
constexpr const char* kRowGone = "Norv.ca.tekvar.costinput.rowgone";

// Folds byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char can hold for non-ASCII bytes.
std::string FrameLower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Shows the description alone; the error's number and source do not reach the user. Callers that
// need the source, as RefuseRow does, must look at it before coming here.
void ShowFrameError(const com::Error& e) {
  V prompt(e.Description());
  std::string title;
  ShowMessage(prompt, 64, title);
}

// A new accumulator of the page's sums from the configured page factory.
std::shared_ptr<RowVisitor> NewVisitor(const std::string& funcId, const iface::ColumnSetPtr& cols) {
  // A missing configuration, function node or column set is passed on as Nothing instead of
  // failing here, so the request has all three keys in every case.
  auto& helper = EnsureCAHelper();
  auto request = com::NewDictionary();
  xml::Node func = helper.FuncNode(funcId);
  xml::Node root = helper.GetCAConfig();
  xml::Node formats = root ? root.SelectSingleNode("//formatdef") : xml::Node();
  request->Set(V("funcnode"), func ? xml::ToVariant(func) : com::Nothing());
  request->Set(V("format"), formats ? xml::ToVariant(formats) : com::Nothing());
  request->Set(V("colset"), cols ? V(com::ObjectPtr(cols)) : com::Nothing());
  V made = com::CallMethod(V(helper.PageableFactory()), "CreateVisitor", {V(com::ObjectPtr(request))});
  // The cast gives null for an object of another type as well, so a factory that returns nothing
  // and one that returns the wrong thing both end in error 91. Callers may therefore use the
  // result without a null test.
  auto visitor = made.IsObject() ? std::dynamic_pointer_cast<RowVisitor>(made.Obj()) : nullptr;
  if (!visitor) com::Raise(91, "Object variable or With block variable not set", "CreateVisitor");
  return visitor;
}

// A row's values before its cell check. A refused check puts them back: what the action took into
// the row before refusing (the item of a code listed twice) must not reach the grid with the row's
// next accepted edit.
class RowBeforeCheck {
 public:
  // Copies the values but holds the row by plain pointer, so the row must outlive this object. It
  // has to run before the row takes the typed text, or PutBack would restore the refused value.
  void Keep(RowObject& row) {
    row_ = &row;
    before_ = row.Values();
  }
  // Does nothing when Keep was not reached, for example when reading the current row was itself
  // what failed.
  void PutBack() {
    if (!row_) return;
    // Fields are blanked first because the action may have added some that before_ does not know.
    // With A=1 before and A=2, B=9 after, this loop empties both and the next sets A=1, leaving B
    // empty. The loop runs over a copy, since SetValue writes to the very values being walked.
    for (const auto& [field, value] : std::vector<std::pair<std::string, std::string>>(row_->Values()))
      row_->SetValue(field, "");
    for (const auto& [field, value] : before_) row_->SetValue(field, value);
  }

 private:
  RowObject* row_ = nullptr;
  std::vector<std::pair<std::string, std::string>> before_;
};

}  // namespace

// The pointer is built on an empty owner, so it refers to the control without keeping it alive or
// ever deleting it. The control must outlive each Variant made here.
com::Variant ControlObject(ui::Control& control) {
  return com::Variant(com::ObjectPtr(std::shared_ptr<void>(), &control));
}

// --- one grid ----------------------------------------------------------------------------

ConfiguredGrid::ConfiguredGrid(ui::SuperGrid& g, ui::PageControl& p, ui::PageControl* f,
                               const FramePoints& points, std::shared_ptr<com::Dictionary>& option)
    : grid(g),
      page(p),
      footer(f),
      trailingRow(points.trailingRow),
      homeOnSingleRow(points.homeOnSingleRow),
      points_(points),
      option_(option) {
  // The handlers capture this object's address, so it must stay where it was built for as long as
  // the controls can raise events.
  page.OnPageReady = [this](com::ObjectPtr e, com::ObjectPtr pager) { PageReady(e, pager); };
  if (footer) footer->OnPageReady = [this](com::ObjectPtr e, com::ObjectPtr pager) { FooterReady(e, pager); };
  grid.OnCellEnter = [this] { CellEnter(); };
}

// Bind hands a pageable only to the footer known at that moment, so a footer given after Bind
// stays empty until the next one.
void ConfiguredGrid::UseFooter(ui::PageControl& control) {
  footer = &control;
  footer->OnPageReady = [this](com::ObjectPtr e, com::ObjectPtr pager) { FooterReady(e, pager); };
}

// Turns the grid into a pure selection list: listOnly makes CellLocked refuse every cell, and
// PageReady then skips the sums and the trailing row and gives the grid the focus after painting.
void ConfiguredGrid::MakeList() {
  listOnly = true;
  totals = false;
  trailingRow = false;
  homeOnSingleRow = false;
}

// A result without a "body" object is an error, while "footer" may be absent.
void ConfiguredGrid::Bind(com::Dictionary& result) {
  V body = result.Get(V("body"));
  if (!body.IsObject() || !body.Obj()) com::Raise(5, "Invalid procedure call or argument", "body");
  page.BindToPageable(body.Obj(), false);
  V total = result.Exists(V("footer")) ? result.Get(V("footer")) : V();
  // Must come before ShowPage, because PageReady shows the footer only if it already has a
  // pageable. A result without a footer binds null, which drops the footer of the previous result.
  if (footer) footer->BindToPageable(total.IsObject() ? total.Obj() : nullptr, false);
  page.ShowPage();
}

// Leaves the fixed rows standing and forgets the current row, so that no check or save can go to a
// row that is no longer displayed.
void ConfiguredGrid::Clear() {
  page.BindToPageable(nullptr, false);
  if (footer) footer->BindToPageable(nullptr, false);
  m_CurRow.reset();
  grid.SetRows(grid.FixedRows());
  if (!totals) return;
  // The page sums live in the last fixed row and the grand totals in the grid's separate total
  // line. Neither goes away with the data rows, so both are blanked by hand, from the first data
  // column on to spare the labels.
  for (int c = grid.FixedCols(); c < grid.Cols(); ++c) {
    grid.SetTextMatrix(grid.FixedRows() - 1, c, "");
    grid.SetTextMatrixTotal(c, "");
  }
}

// The bound pageables read their rows again when a page is set: the page (and its grand totals)
// show the rows as the actions left them. A page that is gone shows the last one.
void ConfiguredGrid::RefreshPage() {
  for (ui::PageControl* control : {footer, &page}) {
    // A control that is absent or has shown no page yet has no pager to set again.
    if (!control || !control->CurrentPager()) continue;
    V pager(control->CurrentPager());
    long current = com::GetProperty(pager, "CurrentPage").ToLong();
    try {
      com::CallMethod(pager, "SetPage", {V(current)});
    } catch (const com::Error&) {
      // If the user was on page 5 and deletions left 4 pages, setting page 5 raises and the last
      // page, 4, is set instead.
      com::CallMethod(pager, "SetPage", {com::GetProperty(pager, "PageCount")});
    }
  }
  page.ShowPage();
}

// Painting and the wait window are given back whatever happens while the page is written; a
// failure is then shown like any other of the frame.
void ConfiguredGrid::PageReady(com::ObjectPtr enumerator, com::ObjectPtr pager) {
  // Repaints the grid from one page: empties it, sizes it, writes rows while the visitor adds them
  // up, then writes the sums and selects the first row. It runs for each page shown, so whatever
  // must survive a page change cannot be kept in the grid.
  frmWait& wait = WaitWindow();
  wait.Wait(ControlObject(grid).Obj());
  // Lets pending events run, so that the wait window can paint before the grid stops redrawing.
  ui::DoEvents();
  grid.SetRedraw(false);
  try {
    const int fr = grid.FixedRows(), fc = grid.FixedCols();
    // Cutting the grid to its fixed rows first removes the old page's texts, so a shorter page
    // leaves nothing behind.
    grid.SetRows(fr);
    if (totals)
      for (int c = fc; c < grid.Cols(); ++c) {
        grid.SetTextMatrix(fr - 1, c, "");
        grid.SetTextMatrixTotal(c, "");
      }
    // The trailing row is counted before the data rows are added. With 2 fixed rows and 10 records
    // the grid grows to 3 and then 13 rows: data fills rows 2 to 11 and row 12 stays empty.
    if (trailingRow) grid.SetRows(grid.Rows() + 1);
    const long rows = com::GetProperty(V(pager), "PageRows").ToLong();
    if (rows > 0) {
      // Without a visitor no sums are built; a list grid therefore never asks the page factory for
      // one.
      auto visitor = totals ? NewVisitor(points_.funcId, m_ColSet) : nullptr;
      grid.SetRows(grid.Rows() + static_cast<int>(rows));
      int r = fr;
      V e(enumerator);
      while (com::CallMethod(e, "MoveNext").ToBool()) {
        V current = com::GetProperty(e, "Current");
        // The visitor sees the row object itself, not the cell texts, so the sums do not depend on
        // how points_.shown formats a value.
        if (visitor) com::CallMethod(current, "Accept", {V(com::ObjectPtr(visitor))});
        auto row = AsRowObject(current);
        if (!row) com::Raise(13, "Type mismatch", "RowEnumerator");
        // With 2 fixed rows and a firstIndex of 1, grid row 2 gets the number 1. RowNumberText
        // later reads this cell to name the row in messages.
        grid.SetTextMatrix(r, 0, std::to_string(r - fr + points_.firstIndex));
        if (m_ColSet)
          for (const auto& item : m_ColSet->Columns)
            grid.SetTextMatrix(r, static_cast<int>(item->GridCol) + fc,
                               points_.shown ? points_.shown(item->Field, row->GetValue(item->Field))
                                             : row->GetValue(item->Field));
        ++r;
      }
      // Sums go to the last fixed row, and only for columns that IsFldValid accepts; the others
      // keep the blank written above.
      if (visitor) {
        auto sums = visitor->SumRow();
        if (m_ColSet)
          for (const auto& item : m_ColSet->Columns)
            if (clsCAHelper::IsFldValid(*item))
              grid.SetTextMatrix(fr - 1, static_cast<int>(item->GridCol) + fc, sums->GetValue(item->Field));
      }
      // Asked for inside the row test, so an empty page leaves the grand totals blank.
      if (footer && footer->Pageable()) footer->ShowPage();
    }
    // Comes after the rows are written because selecting a row makes CellEnter read it back out of
    // the grid.
    AutoFocus();
    if (homeOnSingleRow && grid.Rows() <= fr + 1) {
      grid.SetCol(0);
      grid.SetRow(0);
    }
  } catch (const com::Error& e) {
    // Redrawing and the wait window are restored before the message appears; otherwise the box
    // would stand over a frozen grid.
    grid.SetRedraw(true);
    ClosePortalForm(wait, false);
    ShowFrameError(e);
    return;
  }
  grid.SetRedraw(true);
  ClosePortalForm(wait, false);
  if (listOnly) FocusAndSelectText(&grid, nullptr);
}

// The footer carries one row. Our page factory's enumerators start before their first row, so one
// move reaches it.
void ConfiguredGrid::FooterReady(com::ObjectPtr enumerator, com::ObjectPtr) {
  // On a grid without data rows the total line is left as it is, which after PageReady means
  // blank.
  if (grid.Rows() <= grid.FixedRows()) return;
  V e(enumerator);
  if (!com::CallMethod(e, "MoveNext").ToBool()) return;
  auto row = AsRowObject(com::GetProperty(e, "Current"));
  if (!row || !m_ColSet) return;
  for (const auto& item : m_ColSet->Columns)
    if (clsCAHelper::IsFldValid(*item))
      grid.SetTextMatrixTotal(static_cast<int>(item->GridCol) + grid.FixedCols(), row->GetValue(item->Field));
}

void ConfiguredGrid::AutoFocus() {
  // The current row must be forgotten before the selection. CellEnter keeps a row whose "pos"
  // equals the grid row, and the first row of a new page has the same number as that of the old
  // page, so the old record would be taken for the new one.
  m_CurRow.reset();
  if (grid.Rows() > grid.FixedRows())
    SelectGridRow(grid, grid.FixedRows());
  else if (onEmptyPage)
    onEmptyPage();
}

// Column set positions count from 1 while GridCol counts from 0 after the fixed columns. With one
// fixed column, grid column 1 is Item(1), whose GridCol is 0.
iface::ColumnInfoPtr ConfiguredGrid::ItemOfColumn(int col) const {
  if (!m_ColSet) com::Raise(91, "Object variable or With block variable not set", "ColumnSet");
  return m_ColSet->Item(static_cast<long>(col - grid.FixedCols() + 1));
}

// Tests what locks the whole grid first, then the row, then the single field. Anything not
// expressly opened stays locked, so a new column needs an entry in the function's column formats
// before it can be typed in.
bool ConfiguredGrid::CellLocked() const {
  const int row = grid.Row();
  if (points_.readOnly || listOnly) return true;
  if (IsBeforeCurPeriod()) return true;
  if (option_ && option_->Exists(V("history"))) return true;
  if (row < grid.FixedRows()) return true;
  if (trailingRow && grid.Rows() == row + 1) return true;  // the trailing empty row
  if (rowLocked && rowLocked()) return true;
  if (points_.accessFlag && m_ColSet) {
    // The access column counts only when the column set contains it; its text is read from the
    // grid, and "r" or "R" locks the row.
    if (auto flag = m_ColSet->Item(std::string("C.cfuncid"))) {
      std::string text = grid.TextMatrix(row, static_cast<int>(flag->GridCol) + grid.FixedCols());
      if (FrameLower(text) == "r") return true;
    }
  }
  // The field is compared with the column formats' names in code, so that a name holding quotes
  // neither breaks the test nor passes it.
  auto item = ItemOfColumn(grid.Col());
  const std::string field = item ? item->Field : std::string();
  if (cellLocked && cellLocked(field)) return true;
  xml::Node func = EnsureCAHelper().FuncNode(points_.funcId);
  xml::Node node;
  // Without a formatType the name alone identifies the format node. With one, name and type must
  // both match, as the same field name may then appear under several types.
  if (formatType.empty()) {
    node = clsCAHelper::NodeByAttribute(func, "colformat/node", "name", field);
  } else if (func) {
    for (auto& n : func.SelectNodes("colformat/node"))
      if (n.GetAttribute("name") == field && n.GetAttribute("type") == formatType) {
        node = n;
        break;
      }
  }
  // A field without a format node is locked, just like one whose "editable" is anything other than
  // "1".
  return !node || node.GetAttribute("editable") != "1";
}

// A failure while a cell is entered leaves the cell locked and is shown like any other.
void ConfiguredGrid::CellEnter() {
  // Fixed rows and columns are entered too, for instance by PageReady's move to cell 0,0; they
  // hold no record, so the current row stays as it was.
  if (!(grid.Rows() > grid.FixedRows() && grid.Row() >= grid.FixedRows() && grid.Col() >= grid.FixedCols()))
    return;
  try {
    grid.SetEditLock(false);
    grid.SetEditLock(CellLocked());
    const std::string row = std::to_string(grid.Row());
    // Asked even when the row has not changed. A refusal leaves m_CurRow on the row being left, so
    // its typed values are still there to be stored.
    if (mayLeaveRow && !mayLeaveRow()) return;
    // Moving between cells of one row keeps the same row object, along with values an action has
    // put into it that no cell shows.
    if (m_CurRow && m_CurRow->GetValue("pos") == row) return;
    // Grids without a mayLeaveRow hook end the edit themselves here; while it is still pending,
    // the old row must not be replaced.
    if (!mayLeaveRow && m_CurRow && grid.EndEdit() == ui::kEditPending) return;
    m_CurRow = EnsureCAHelper().GetRowDataEx(points_.funcId, m_ColSet.get(), &grid);
    // "pos" records which grid row the object was read from; the comparison above depends on it.
    m_CurRow->SetValue("pos", row);
    // Called last because the handlers work on the new m_CurRow; one of them loads the lower grid
    // from it.
    if (onRowRead) onRowRead();
  } catch (const com::Error& e) {
    grid.SetEditLock(true);
    ShowFrameError(e);
  }
}

// Reads the grid's selected row when none is held, for instance after AutoFocus or Clear dropped
// it. After this call m_CurRow is set, which callers use to pass the shared pointer on to actions.
RowObject& ConfiguredGrid::CurrentRow() {
  if (!m_CurRow) {
    m_CurRow = EnsureCAHelper().GetRowDataEx(points_.funcId, m_ColSet.get(), &grid);
    m_CurRow->SetValue("pos", std::to_string(grid.Row()));
  }
  return *m_CurRow;
}

// The trailing empty row does not count: 3 rows with 2 fixed and a trailing one give 0, so the
// grid has nothing to act on.
bool ConfiguredGrid::HasDataRows() const {
  return grid.Rows() - grid.FixedRows() - (trailingRow ? 1 : 0) > 0;
}

// Prints what the grid holds, so the grid is changed for the print, with all pages loaded if
// wanted and the total line added as a row, and changed back afterwards on success and on failure
// alike.
void ConfiguredGrid::PrintTable(const std::string& mode, ui::Label& title, ui::Label& info) {
  if (!HasDataRows()) return TellNothingToActOn();
  V shown = com::GetProperty(V(page.Pageable()), "Pager");
  // Our pageable hands out one pager: its page and size are kept to show the same page again.
  const long shownPage = com::GetProperty(shown, "CurrentPage").ToLong();
  const long shownSize = com::GetProperty(shown, "PageSize").ToLong();
  bool every = false;
  // The question about printing all pages makes sense only from two pages on; a single page is
  // printed as it stands.
  if (com::GetProperty(shown, "PageCount").ToLong() >= 2) {
    V prompt(GetText(kPrintAll));
    std::string boxTitle;
    if (ShowMessage(prompt, static_cast<int16_t>(points_.printQuestionFlags), boxTitle) == vbYes) {
      V all = com::GetProperty(V(page.Pageable()), "Pager");
      // A page size equal to the record count puts every record on page 1, which is then painted
      // into the grid. With 45 records the size becomes 45.
      com::CallMethod(all, "SetPageSize", {com::GetProperty(all, "RecordCount")});
      com::CallMethod(all, "SetPage", {V(1L)});
      com::ObjectPtr p = all.Obj();
      page.ShowPage(p);
      every = true;
    }
  }
  bool appended = false;
  // After a full print, showing the old page rebuilds the grid and so removes the added total row
  // too. Otherwise just that row is taken off, and only if it had really been added.
  auto restore = [&] {
    if (every) {
      com::CallMethod(shown, "SetPageSize", {V(shownSize)});
      com::CallMethod(shown, "SetPage", {V(shownPage)});
      com::ObjectPtr p = shown.Obj();
      page.ShowPage(p);
    } else if (appended) {
      grid.SetRows(grid.Rows() - 1);
    }
  };
  try {
    grid.SetRows(grid.Rows() + 1);
    appended = true;
    // The total line is not part of the grid's ordinary rows, so its texts are copied into a real
    // last row for the printer.
    for (int c = 0; c < grid.Cols(); ++c) grid.SetTextMatrix(grid.Rows() - 1, c, grid.TextMatrixTotal(c));
    // Named after the report, the function's menu code, as a card's print is after its card.
    clsCAHelper::PrintProc(mode, title, grid, {com::Nothing(), ControlObject(info)}, TaskCode(points_.lockCode));
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// --- the form ----------------------------------------------------------------------------

CostInputForm::CostInputForm(const std::string& name, FramePoints points,
                             const std::vector<Button>& buttons, const char* captionKey)
    : ui::Form(name),
      sgdData(this, "sgdData"),
      pageCtrl(this, points.pageName),
      pageCrlSum(this, points.footerName),
      tlbTool(this, "tlbTool"),
      CTBCtrl1(this, "CTBCtrl1"),
      lbTitle(this, "lbTitle"),
      lbInfo(this, "lbInfo"),
      ilsTool(this, "ilsTool"),
      KITOFrmCaptionMgr(this, "KITOFrmCaptionMgr"),
      points_(std::move(points)),
      data_(sgdData, pageCtrl, &pageCrlSum, points_, m_Option) {
  SetWidth(11400);
  SetHeight(7200);
  tlbTool.SetImageList(&ilsTool);
  // A button with an empty key gets no caption and style 3 instead of 0. Other captions are looked
  // up by key, so a new button needs a text under that name.
  for (const auto& b : buttons) tlbTool.AddButton(-1, b.key, *b.key ? GetText(std::string("Norv.ca.tekvar.toolbar.") + b.key) : "", *b.key ? 0 : 3);
  KITOFrmCaptionMgr.SetCaption(GetText(captionKey));
  // Two fixed rows: row 0 holds the column captions, which ShowCellError falls back on, and row 1
  // holds the page sums.
  sgdData.SetRows(3);
  sgdData.SetCols(10);
  sgdData.SetFixedRows(2);
  sgdData.SetFixedCols(1);
  sgdData.Setbadstr("<>'\"|&,");
  sgdData.Move(150, 600, 11000, 5200);
  pageCtrl.Move(150, 6000, 11000, 360);
  // As designed: the title label is hidden (it carries the print title; the portal's caption
  // shows the function), the information line sits above the grid, and the page control of the
  // footer row is hidden (the grid's total line shows the footer).
  lbTitle.SetVisible(false);
  lbTitle.Move(150, 50, 6000, 375);
  lbInfo.Move(240, 200, 6000, 255);
  pageCrlSum.SetVisible(false);

  OnLoad = [this] { Form_Load(); };
  OnActivate = [this] { Form_Activate(); };
  OnKeyUp = [this](int& keyCode, int shift) { Form_KeyUp(keyCode, shift); };
  OnResize = [this] { Form_Resize(); };
  OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  tlbTool.OnButtonClick = [this](ui::ToolbarButton& b) { tlbTool_ButtonClick(b); };
  // Keys from this bar run through the same handler as the toolbar's own clicks, so both store the
  // typed row first. Kinds other than 0 are ignored.
  CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string&) {
    if (kind != 0) return;
    tlbTool_ButtonClick(tlbTool.Buttons(key));
  };
  sgdData.OnCellCheck = [this](std::string& text, int& result, int row, int col) {
    CellCheck(text, result, row, col);
  };
  sgdData.OnRowCommit = [this](int& result, int row, int) { RowCommit(result, row); };
  // Rows committed one by one hold a typed row until it is left; others store cell by cell.
  sgdData.SetStoresByRow(!points_.commitAction.empty());
  // An absent argument, or one that is not a filter, becomes a null filter rather than an error;
  // the load then sends Nothing as its filter.
  Expose("Init", [this](std::vector<V>& args) {
    V arg = args.empty() ? V() : args[0];
    auto filter = arg.IsObject() ? std::dynamic_pointer_cast<iface::FilterService>(arg.Obj()) : nullptr;
    Init(filter);
    return V();
  });
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
}

CostInputForm::~CostInputForm() = default;

void CostInputForm::Init(iface::FilterServicePtr filter) { m_Filter = std::move(filter); }

// The order matters: the BeforeFormStyle hook is where a form can fetch its column sets, which the
// load needs. LoadData reports its own failure and its result is not used here, so the form still
// opens and AfterLoad runs without rows.
void CostInputForm::Form_Load() {
  EnsureCAHelper().InitToolBar(tlbTool, &ilsTool, false, true);
  BeforeFormStyle();
  SetFormStyle(*this);
  SetTitleAndTotalLabels();
  BeforeFirstLoad();
  LoadData();
  SetToolbarStyle(&lbTitle, this);
  AfterLoad();
}

// Both labels sit in the last fixed column. PageReady and Clear blank only from the first data
// column on, which is why setting the labels once is enough.
void CostInputForm::SetTitleAndTotalLabels() {
  lbTitle.SetCaption(KITOFrmCaptionMgr.Caption());
  if (!points_.infoKey.empty()) lbInfo.SetCaption(GetText(points_.infoKey));
  sgdData.SetTextMatrix(sgdData.FixedRows() - 1, sgdData.FixedCols() - 1, GetText(kSubtotalLabel));
  sgdData.SetTextMatrixTotal(sgdData.FixedCols() - 1, GetText(kTotalLabel));
}

// Returns false without touching the grid's style when no column set was obtained, so callers know
// not to reload.
bool CostInputForm::ApplyColumnSet(bool showDialog) {
  auto& helper = EnsureCAHelper();
  if (!helper.ColSet(points_.funcId, data_.m_ColSet, 1, showDialog)) return false;
  helper.SetSgdStyle(points_.funcId, sgdData, *data_.m_ColSet);
  return true;
}

// Asks the "refresh" action for rows and binds them. A failure is shown here and reported as
// false, so callers need not catch anything.
bool CostInputForm::LoadData() {
  try {
    BeforeRefresh();
    auto request = com::NewDictionary();
    request->Set(V("filter"), m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing());
    request->Set(V("colset"), data_.m_ColSet ? V(com::ObjectPtr(data_.m_ColSet)) : com::Nothing());
    auto result = EnsureCAHelper().ExecuteAction(points_.funcId, "refresh", request);
    V option = result ? result->Get(V("option")) : V();
    auto dict = option.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(option.Obj()) : nullptr;
    if (!dict) com::Raise(5, "Invalid procedure call or argument", "option");
    // Must be set before Bind: painting selects a cell, and CellLocked looks in this dictionary
    // for "history". A result without the dictionary is refused above, before the old rows are
    // replaced.
    m_Option = dict;
    data_.Bind(*result);
    // Forms with an infoKey keep the fixed text set by SetTitleAndTotalLabels; the others show the
    // period of the filter just loaded.
    if (points_.infoKey.empty())
      lbInfo.SetCaption(GetText(kPeriodLabel) + " : " + (m_Filter ? m_Filter->ItemValue("A.iperiod") : std::string()));
    return true;
  } catch (const com::Error& e) {
    ShowError(e);
    return false;
  }
}

void CostInputForm::ShowError(const com::Error& e) { ShowFrameError(e); }

void CostInputForm::TellWhenNoOutsourcedCostObjects() {
  const long period = WholeNumber(m_Filter ? m_Filter->ItemValue("A.iperiod") : std::string());
  // Only the current period is worth the query, and a missing or non-positive period ends here as
  // well.
  if (period <= 0 || period != G().gCurPeriod) return;
  try {
    // The period goes into the statement as a converted whole number, never as the filter's own
    // text. One matching record is enough, as any returned value ends the method without a
    // message.
    V any = OpenRecordset(V("select 1 from pl_CO_OMCOReal where iPeriod = " + std::to_string(period)),
                          detail::SuiteConn(), 1);
    if (!any.IsNull() && !any.IsEmpty()) return;
    LangMsgBox(GetText("Norv.ca.costinput.NoOutsourcedCostObjects", V(period), V(GetText("Norv.ca.menu.CA0115"))),
               vbInformation, KITOFrmCaptionMgr.Caption());
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

// The row as the grid numbers it in its first column, else counted from the first data row.
std::string CostInputForm::RowNumberText(const ConfiguredGrid& side, int row) {
  // A first cell of "12" is used as it is. If it is blank or holds anything but digits, grid row 4
  // with 2 fixed rows becomes 4 - 2 + 1 = 3.
  std::string number = text::Trim(side.grid.TextMatrix(row, 0));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    number = std::to_string(row - side.grid.FixedRows() + 1);
  return number;
}

void CostInputForm::ShowCellError(const com::Error& e, const ConfiguredGrid& side, int row, int col) {
  // A column of -1 means that the field is not known. Only a typed-number error with a known
  // column can be given its row and caption; all else is shown by its description.
  if (!IsTypedNumberError(e) || col < 0) return ShowFrameError(e);
  auto item = side.ItemOfColumn(col);
  const std::string caption = item && !item->Caption.empty() ? item->Caption : side.grid.TextMatrix(0, col);
  ShowMessage(V(RowFieldRefusal(RowNumberText(side, row), caption, e.Description())), 64);
}

// Tries one typed cell on the current row. The action may correct the row, and the corrected value
// goes back to the grid through text; result 2 reports acceptance and 1 refusal.
void CostInputForm::CellCheck(std::string& text, int& result, int row, int col) {
  RowBeforeCheck before;
  try {
    // Read inside the try, so that a failure to read the row is also reported as a refusal instead
    // of leaving the event handler.
    RowObject& vo = data_.CurrentRow();
    before.Keep(vo);
    auto& helper = EnsureCAHelper();
    helper.SetRowData(vo, points_.funcId, *data_.m_ColSet, sgdData, row);
    auto item = data_.ItemOfColumn(col);
    // Set after SetRowData, which fills the row from the grid's cells; in the reverse order the
    // cell's content could overwrite the typed text.
    vo.SetValue(item->Field, text);
    if (sgdData.Rows() > sgdData.FixedRows())
      helper.ExecuteActionEx(points_.funcId, points_.checkAction,
                             {V("vo"), V(com::ObjectPtr(data_.m_CurRow)), V("fld"), V(item->Field)});
    // The action works on the same row object, so a value it has completed or rounded is picked up
    // here.
    text = vo.GetValue(item->Field);
    result = 2;
    helper.AdjustSum(points_.funcId, vo, *item, sgdData);
  } catch (const com::Error& e) {
    // Must precede RefuseRow, which may reset the grid row and repaint the page and so replace the
    // current row.
    before.PutBack();
    result = 1;
    RefuseRow(data_, e, row, col);
  }
}

void CostInputForm::RowCommit(int& result, int row) {
  // Without a commit action the grid's result is left untouched; such forms store through the cell
  // check instead.
  if (points_.commitAction.empty()) return;
  try {
    if (sgdData.Rows() > sgdData.FixedRows())
      EnsureCAHelper().ExecuteActionEx(points_.funcId, points_.commitAction,
                               {V("vo"), data_.m_CurRow ? V(com::ObjectPtr(data_.m_CurRow)) : com::Nothing(),
                                V("filter"), m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing()});
    result = 2;
  } catch (const com::Error& e) {
    result = RowSaveRefused(data_, e, row);
  }
}

// The rows of every cost-input grid are refused here, whether a row's save or a cell's save or check
// refused them, so that every form shows the same after a refusal.
int CostInputForm::RefuseRow(ConfiguredGrid& side, const com::Error& e, int row, int col) {
  // Sorts refusals in two. One that the user can correct is shown and returns 1, with the typed
  // row kept; a closed period or a database refusal drops the row and returns 0.
  const bool closed = IsClosedPeriodRefusal(e);
  if (!closed && !IsDatabaseRefusal(e.Source())) {
    ShowCellError(e, side, row, col);
    return 1;
  }
  // Nothing typed in the row can be stored as it stands: it goes, and the page shows what is stored
  // again, cells and totals, so that no refused figure stays on screen, goes with the row's next
  // save or is asked about when the form closes. A month closed meanwhile locks every cell, as it
  // does for a form opened on a closed month.
  const std::string number = RowNumberText(side, row);
  // Only a GridBody can reset its row. A failure in the reset is swallowed so that the user still
  // gets the message below.
  if (auto* body = dynamic_cast<ui::GridBody*>(&side.grid)) com::Try([&] { body->ResetRow(); });
  ShowMessage(V(GetText(kRowNotSaved, V(number), V(RefusalText(e.Source(), e.Description())))), 64);
  // Set before the refresh, because the refresh selects a cell again and CellLocked must already
  // find "history" then.
  if (closed && m_Option) m_Option->Set(V("history"), V("1"));
  com::Try([&] { side.RefreshPage(); });
  return 0;
}

int CostInputForm::RowSaveRefused(ConfiguredGrid& side, const com::Error& e, int row) {
  // A number the save refused is named with its row and column, as the cell's check names it.
  auto item = side.m_CurRow && side.m_ColSet ? side.m_ColSet->Item(side.m_CurRow->GetValue(kRefusedFieldKey)) : nullptr;
  // The save action leaves the refused field's name in the row under kRefusedFieldKey. A GridCol
  // of 3 with one fixed column gives grid column 4; with no such field, -1 tells ShowCellError to
  // name no cell.
  const int col = IsTypedNumberError(e) && item ? static_cast<int>(item->GridCol) + side.grid.FixedCols() : -1;
  return RefuseRow(side, e, row, col);
}

void CostInputForm::tlbTool_ButtonClick(ui::ToolbarButton& Button) {
  const std::string key = FrameLower(Button.Key());
  // Every command stores the row being typed first, as leaving it would; closing asks instead.
  if ((key == "exit" ? sgdData.EndEdit() : sgdData.StoreRow()) != ui::kEditEnded) return;
  // The form's own commands are tried first, so an ExtraCommand that returns true replaces the
  // built-in command of the same key. Keys arrive in lower case.
  if (ExtraCommand(key)) return;
  if (key == "print" || key == "preview" || key == "output") {
    data_.PrintTable(key, lbTitle, lbInfo);
  } else if (key == "refresh") {
    RefreshPage();
  } else if (key == "query") {
    RunQuery();
  } else if (key == "colset") {
    ChooseColumns();
  } else if (key == "lastperiod") {
    RunOptionDialog("getlastoption", "lastperiod");
  } else if (key == "locate") {
    Locate();
  } else if (key == "help") {
    Help();
  } else if (key == "exit") {
    if (ConfirmClose()) ClosePortalForm(*this, false);
  }
}

void CostInputForm::Help() { ui::SendKeys("{F1}"); }

void CostInputForm::Locate() {
  if (!ActiveGrid().HasDataRows()) return TellNothingToActOn();
  clsCAHelper::ShowFind(ActiveGrid().grid);
}

// A row typed and not stored yet is not dropped without a word: Yes stores it (a refusal keeps the
// form), No drops it. Grids whose rows are saved cell by cell hold nothing unstored, and a text
// the check refused was told and is dropped.
bool CostInputForm::ConfirmClose() {
  // Collects over all grids of the form, so a form with several editable grids asks one question
  // for all of them.
  std::vector<ui::GridBody*> edited;
  for (ui::Control* c : Controls()) {
    auto* grid = dynamic_cast<ui::GridBody*>(c);
    if (grid && grid->RowDirty() && grid->StoresByRow()) edited.push_back(grid);
  }
  if (edited.empty()) return true;
  return AskSaveBeforeClose(
      GetText(kSaveBeforeClose, KITOFrmCaptionMgr.Caption()), KITOFrmCaptionMgr.Caption(),
      [&] {
        // Stops at the first row that is refused. Rows stored before it stay stored; only the
        // closing is called off.
        for (auto* grid : edited)
          if (grid->StoreRow() != ui::kEditEnded) return false;
        return true;
      },
      [&] {
        for (auto* grid : edited) com::Try([&] { grid->ResetRow(); });
      });
}

// The user's close box asks; "exit" and the portal's close ask before they unload; an unload in code
// does not.
void CostInputForm::Form_QueryUnload(int& Cancel, int UnloadMode) {
  if (UnloadMode == ui::vbFormControlMenu && !ConfirmClose()) Cancel = 1;
}

void CostInputForm::HelpOfActiveControl() {
  // The focus is put back on the control first, since the key press goes to whatever holds it. A
  // control that cannot take the focus does not prevent the help.
  com::Try([&] {
    if (ActiveControl()) ActiveControl()->SetFocus();
  });
  ui::SendKeys("{F1}");
}

void CostInputForm::RunQuery() {
  // The dialog gets its own pointer, so a cancelled query leaves m_Filter pointing to the filter
  // in use.
  iface::FilterServicePtr filter = m_Filter;
  if (!EnsureCAHelper().Query(points_.funcId, filter, 1)) return;
  m_Filter = filter;
  // Blanked before the load, so that a failing load does not leave the old period standing under
  // the new filter.
  if (points_.infoKey.empty()) lbInfo.SetCaption("");
  LoadData();
}

void CostInputForm::ChooseColumns() {
  // New columns need the rows written again, but without a filter there is no query to repeat.
  if (ApplyColumnSet(true) && m_Filter) LoadData();
}

void CostInputForm::RunOptionDialog(const std::string& before, const std::string& after,
                                    const std::vector<com::Variant>& more, ConfiguredGrid* shown) {
  // The dialog's departments are those of the listed rows: an empty list has none to act on.
  if (!(shown ? *shown : ActiveGrid()).HasDataRows()) return TellNothingToActOn();
  try {
    auto dialog = std::make_shared<frmGetOption>();
    // Names and values alternate in this list, so whatever a caller passes in more must come in
    // such pairs too.
    std::vector<V> pairs{V("filter"), m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing()};
    pairs.insert(pairs.end(), more.begin(), more.end());
    if (dialog->ShowOption(points_.funcId, before, after, pairs)) (shown ? *shown : ActiveGrid()).RefreshPage();
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

void CostInputForm::ExitForm(int16_t& Cancel, int16_t& UnloadMode) {
  // The general unload test comes first, so the user is not asked about an unsaved row when the
  // form cannot be closed anyway.
  if (!CanUnloadForm(*this, Cancel, UnloadMode)) return;
  if (!ConfirmClose()) {
    Cancel = 1;
    UnloadMode = 1;
    return;
  }
  ClosePortalForm(*this, false);
}

void CostInputForm::Form_Activate() {
  // Failing to attach the portal's toolbar does not keep the form from being activated.
  com::Try([&] { BindPortalToolbar(*this, true); });
}

void CostInputForm::Form_KeyUp(int& KeyCode, int Shift) {
  long key = KeyCode, shift = Shift;
  EnsureCAHelper().bShortCut(tlbTool, key, shift);
  // The shortcut handler works on a copy of the key, so the copy is written back for the caller to
  // see whether the key was changed.
  KeyCode = static_cast<int>(key);
}

// Each step has its own Try, because a very small window gives negative sizes and one refused size
// must not stop the steps after it. Later steps build on earlier ones, so their order counts.
void CostInputForm::Form_Resize() {
  com::Try([&] { sgdData.SetWidth(ScaleWidth() - 300); });
  com::Try([&] { pageCtrl.SetWidth(sgdData.Width()); });
  com::Try([&] { pageCtrl.SetTop(ScaleHeight() - 200 - pageCtrl.Height()); });
  com::Try([&] { sgdData.SetHeight(pageCtrl.Top() - 200 - sgdData.Top()); });
  // The page control just above the bottom edge, the grid down to it, its columns to its width.
  com::Try([&] { pageCtrl.SetTop(ScaleHeight() - pageCtrl.Height() - 20); });
  // With a height of 7000, a page control 360 high ends up at 7000 - 360 - 20 = 6620, and a grid
  // starting at 600 becomes 6020 high.
  com::Try([&] { sgdData.SetHeight(pageCtrl.Top() - sgdData.Top()); });
  com::Try([&] { sgdData.AdJustGridWidth(); });
}

// Rows are saved by the grid's commit (or cell by cell): unloading saves nothing still in edit.
void CostInputForm::Form_Unload(int& Cancel) {
  // A cancelled unload must keep everything, as the form goes on working with its filter, rows and
  // task.
  if (Cancel) return;
  data_.m_ColSet.reset();
  data_.m_CurRow.reset();
  m_Filter.reset();
  m_Option.reset();
  com::Try([&] { CTBCtrl1.SetBusiness(nullptr); });
  com::Try([&] { ReleaseResourceLog(); });
  com::Try([&] { BeforeRelease(); });
  // Comes last, after the form's own BeforeRelease. Every step before it is wrapped in Try, so
  // none of their failures can leave the task held.
  com::Try([&] { ReleaseTask(points_.lockCode); });
}

// --- the frame with a list above ------------------------------------------------------------

void PaneSplitter::DragTo(long top) {
  // Runs a whole drag in one call, with the same start and end handlers, so the panes are laid out
  // anew after a move made in code.
  RequireUsable();
  if (OnDragStart) OnDragStart();
  SetTop(top);
  if (OnDragEnd) OnDragEnd();
}

// The text is taken as the new top position, so "3500" drags the bar to 3500.
void PaneSplitter::ScriptSet(const std::string& text) { DragTo(com::Variant(text).ToLong()); }

// Names are matched without regard to case. An assigned value is the last argument, and the
// resulting limit is returned after a set as well as after a read; other names go to the base
// control.
com::Variant PaneSplitter::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const bool let = kind == com::CallKind::PropertyLet && !args.empty();
  if (com::AsciiLower(name) == "mintop") {
    if (let) SetMinTop(args.back().ToLong());
    return V(MinTop());
  }
  if (com::AsciiLower(name) == "maxtop") {
    if (let) SetMaxTop(args.back().ToLong());
    return V(MaxTop());
  }
  return ui::Control::Invoke(name, kind, args);
}

ListDetailForm::ListDetailForm(const std::string& name, FramePoints points, const std::vector<Button>& buttons,
                               const char* captionKey, const std::string& listAction,
                               const std::string& detailAction, const char* listKind)
    : CostInputForm(name, std::move(points), buttons, captionKey),
      sgdCO(this, listKind, "sgdCO", -1),
      PageCO(this, "PageCO"),
      splitBar(this, "splitBar"),
      list_(sgdCO, PageCO, nullptr, points_, m_Option),
      listAction_(listAction),
      detailAction_(detailAction) {
  list_.MakeList();
  sgdCO.SetRows(2);
  sgdCO.SetCols(10);
  sgdCO.SetFixedRows(1);
  sgdCO.SetFixedCols(1);
  sgdCO.Move(120, 600, 11000, 2400);
  PageCO.Move(150, 6000, 11000, 360);
  splitBar.Move(120, 3000, 11000, 50);
  sgdData.Move(120, 3050, 11000, 2750);
  sgdData.SetBackColorSel(65535);
  // Both page controls occupy the same place, so they must not be visible together; ShowSide
  // switches them as the focus moves between the grids.
  pageCtrl.SetVisible(false);
  pageCrlSum.SetVisible(false);

  // Another cost object is chosen only when the row typed below is stored; its rows then come below.
  list_.mayLeaveRow = [this] { return sgdData.StoreRow() != ui::kEditPending; };
  list_.onRowRead = [this] { RefreshMaterials(); };
  // With no cost object listed, no row is entered and nothing would replace the lower rows, so
  // they are cleared here.
  list_.onEmptyPage = [this] { data_.Clear(); };
  // A cost object the user may only read ("r" in its access column) locks all its rows.
  data_.rowLocked = [this] {
    // Without a chosen list row there is no access mark to read, and this test locks nothing.
    if (!list_.m_ColSet || sgdCO.Rows() <= sgdCO.FixedRows() || sgdCO.Row() < sgdCO.FixedRows()) return false;
    auto flag = list_.m_ColSet->Item(std::string("C.cfuncid"));
    return flag && FrameLower(sgdCO.TextMatrix(sgdCO.Row(), static_cast<int>(flag->GridCol) + sgdCO.FixedCols())) == "r";
  };
  sgdCO.OnGotFocus = [this] { ShowSide(true); };
  sgdData.OnGotFocus = [this] { ShowSide(false); };
  splitBar.OnDragStart = [this] { splitBar.SetZOrderFront(); };
  splitBar.OnDragEnd = [this] { com::Try([&] { LayoutPanes(sgdCO, sgdData, splitBar, pageCtrl); }); };
  sgdData.OnCellRefer = [this](std::string& text, int row, int col) { MaterialCellRefer(text, row, col); };
  sgdData.OnCellList = [this](int row, int col, ui::CellListItems& list) { ReworkMarkList(row, col, list); };
  sgdData.OnRowReset = [this] { MaterialRowReset(); };
  // Each newly read row starts without a picked part, so an id chosen in the reference window for
  // one row cannot pass to another. CellEnter has just set m_CurRow when this runs.
  data_.onRowRead = [this] { data_.m_CurRow->SetValue(partField_, ""); };
}

ListDetailForm::~ListDetailForm() = default;

void ListDetailForm::ShowSide(bool list) {
  PageCO.SetVisible(list);
  pageCtrl.SetVisible(!list);
}

bool ListDetailForm::SetColumns(bool showDialog, bool list) {
  auto& helper = EnsureCAHelper();
  ConfiguredGrid& side = list ? list_ : data_;
  if (!helper.ColSet(points_.funcId, side.m_ColSet, static_cast<int16_t>(list ? ListColumnSet() : DetailColumnSet()),
                     showDialog))
    return false;
  // A list that is only chosen from gets the cost object style; an editable one is styled from the
  // function's column formats like the lower grid.
  if (list && !editableList_)
    clsCAHelper::SetSgdStyleCO(sgdCO, *list_.m_ColSet);
  else
    helper.SetSgdStyle(points_.funcId, side.grid, *side.m_ColSet);
  AfterColumns(list);
  return true;
}

void ListDetailForm::BeforeFormStyle() {
  SetColumns(false, true);
  SetColumns(false, false);
}

void ListDetailForm::BeforeFirstLoad() {
  splitBar.SetStyle(1);
  splitBar.SetWidth(ScaleWidth());
  splitBar.SetHeight(50);
  splitBar.SetZOrderFront();
}

// Loads only the upper list. The lower grid follows by itself: entering a list row runs
// RefreshMaterials, and an empty list clears it.
bool ListDetailForm::LoadData() {
  try {
    // Both column sets are fetched again, without a dialog, before the request is built, since the
    // action receives the list's set.
    SetColumns(false, true);
    SetColumns(false, false);
    auto request = com::NewDictionary();
    request->Set(V("filter"), m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing());
    request->Set(V("colset"), list_.m_ColSet ? V(com::ObjectPtr(list_.m_ColSet)) : com::Nothing());
    auto result = EnsureCAHelper().ExecuteAction(points_.funcId, listAction_, request);
    V option = result && result->Exists(V("option")) ? result->Get(V("option")) : V();
    auto dict = option.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(option.Obj()) : nullptr;
    // A fresh dictionary replaces the old one even if the action sends none, so a "history" mark
    // of the previous period does not go on locking rows. RefuseRow also needs one to write to.
    m_Option = dict ? dict : com::NewDictionary();
    if (!result) com::Raise(5, "Invalid procedure call or argument", "body");
    list_.Bind(*result);
    lbInfo.SetCaption(GetText(kPeriodLabel) + " : " + (m_Filter ? m_Filter->ItemValue("A.iperiod") : std::string()));
    FocusAndSelectText(&sgdCO, nullptr);
    return true;
  } catch (const com::Error& e) {
    ShowError(e);
    return false;
  }
}

bool ListDetailForm::RefreshMaterials() {
  // Without a chosen cost object nothing is requested and the lower grid is left as it is.
  if (!Chosen()) return false;
  try {
    auto request = com::NewDictionary();
    request->Set(V("vo"), V(com::ObjectPtr(Chosen())));
    request->Set(V("filter"), m_Filter ? V(com::ObjectPtr(m_Filter)) : com::Nothing());
    request->Set(V("colset"), data_.m_ColSet ? V(com::ObjectPtr(data_.m_ColSet)) : com::Nothing());
    auto result = EnsureCAHelper().ExecuteAction(points_.funcId, detailAction_, request);
    if (!result) com::Raise(5, "Invalid procedure call or argument", "body");
    // Only the rows are taken from this result; m_Option stays that of the list's load, so both
    // grids are locked by the same period state.
    data_.Bind(*result);
    return true;
  } catch (const com::Error& e) {
    ShowError(e);
    return false;
  }
}

void ListDetailForm::ChooseColumns() {
  const bool list = ListActive();
  if (!SetColumns(true, list) || !m_Filter) return;
  if (ListActive())
    RefreshCostObjects();
  else
    RefreshMaterials();
}

std::shared_ptr<com::Dictionary> ListDetailForm::RunOnChosen(const std::string& action,
                                                            const std::vector<com::Variant>& more) {
  // The chosen cost object goes first under "vo", or as Nothing when there is none. The pairs in
  // more follow in the same alternation of name and value.
  std::vector<V> pairs{V("vo"), Chosen() ? V(com::ObjectPtr(Chosen())) : com::Nothing()};
  pairs.insert(pairs.end(), more.begin(), more.end());
  return EnsureCAHelper().ExecuteActionEx(points_.funcId, action, pairs);
}

// The same two period tests as in CellLocked, for commands such as adding or deleting a row, which
// do not pass through a cell's lock.
bool ListDetailForm::ReadOnlyPeriod() const {
  return (m_Option && m_Option->Exists(V("history"))) || IsBeforeCurPeriod();
}

void ListDetailForm::TellReadOnlyPeriod() const {
  // Both reasons can hold at once; the login period's message then wins, as changing the filter
  // would not help.
  ShowMessage(V(IsBeforeCurPeriod() ? ClosedLoginPeriodText()
                                    : ClosedPeriodText(WholeNumber(m_Filter ? m_Filter->ItemValue("A.iperiod") : ""))),
              64);
}

void ListDetailForm::CheckRowCell(ConfiguredGrid& side, const std::string& action, const char* rowKey,
                                  std::vector<V> pairs, std::string& text, int& result, int row, int col,
                                  const std::vector<std::string>& summed) {
  RowBeforeCheck before;
  try {
    auto& helper = EnsureCAHelper();
    RowObject& vo = side.CurrentRow();
    before.Keep(vo);
    // With a rowKey the edited row travels under that name beside the chosen cost object; without
    // one the action gets just the chosen object as "vo". CurrentRow above has made sure that
    // m_CurRow is set.
    if (rowKey) pairs.insert(pairs.begin(), {V(rowKey), V(com::ObjectPtr(side.m_CurRow))});
    helper.SetRowData(vo, points_.funcId, *side.m_ColSet, side.grid, row);
    const std::string field = side.ItemOfColumn(col)->Field;
    vo.SetValue(field, text);
    pairs.insert(pairs.end(), {V("fld"), V(field)});
    RunOnChosen(action, pairs);
    // The whole row is written back because the action may have filled other cells, such as those
    // belonging to a typed code. The edited cell itself takes its value from text.
    helper.SetSgdRow(vo, points_.funcId, *side.m_ColSet, side.grid, row, "", false);
    text = vo.GetValue(field);
    result = 2;
    // Sums are adjusted only after acceptance, and a summed field that the user has left out of
    // the columns is passed over.
    for (const auto& name : summed)
      if (auto item = side.m_ColSet->Item(name)) helper.AdjustSum(points_.funcId, vo, *item, side.grid);
  } catch (const com::Error& e) {
    before.PutBack();
    result = 1;
    RefuseRow(side, e, row, col);
  }
}

void ListDetailForm::CommitRow(ConfiguredGrid& side, const std::string& action, const char* rowKey,
                               std::vector<V> pairs, int& result, int row) {
  try {
    auto& helper = EnsureCAHelper();
    RowObject& vo = side.CurrentRow();
    // Emptied before each save, so that a refusal without a field is not blamed on the column
    // named by an earlier one.
    vo.SetValue(kRefusedFieldKey, "");
    if (rowKey) pairs.insert(pairs.begin(), {V(rowKey), V(com::ObjectPtr(side.m_CurRow))});
    helper.SetRowData(vo, points_.funcId, *side.m_ColSet, side.grid, row);
    RunOnChosen(action, pairs);
    // Shows what the save has set or changed in the row, without loading the page again.
    helper.SetSgdRow(vo, points_.funcId, *side.m_ColSet, side.grid, row, "", false);
    result = 2;
  } catch (const com::Error& e) {
    result = RowSaveRefused(side, e, row);
  }
}

void ListDetailForm::MaterialCellRefer(std::string& text, int, int col) {
  try {
    auto item = data_.ItemOfColumn(col);
    // Only the code and name columns have a reference window here; in any other column the typed
    // text stays as it is.
    std::string taken;
    if (item->Field == "B.cinvcode") taken = "cinvcode";
    if (item->Field == "B.cinvname") taken = "cinvname";
    if (taken.empty()) return;
    // Typing ab in the code column gives cinvcode like N'%ab%', while blank text gives no filter
    // and offers everything. SqlEscape must stay, as the typed text becomes part of the condition.
    const std::string filter =
        text::Trim(text).empty() ? std::string() : taken + " like N'%" + SqlEscape(text) + "%'";
    iface::RowCursorPtr rows, classes;
    if (!EnsureCAHelper().CallReferEx(points_.funcId, *item, text, filter, rows, classes)) return;
    text = com::TextOf(rows->Field(taken));
    // The record's iPartID is kept in the row beside the visible text, because the cell can hold
    // only the code or the name.
    if (data_.m_CurRow) data_.m_CurRow->SetValue(partField_, com::TextOf(rows->Field("iPartID")));
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

// "Y" only where the reworked goods' option is set.
void ListDetailForm::ReworkMarkList(int, int, ui::CellListItems& list) {
  list.Clear();
  // Added before the query, so the list still offers "N" when reading the option fails.
  list.AddItem("N");
  try {
    auto rs = detail::SuiteConn()->Execute("select * from accinformation where csysid='ca' And cID = 8717");
    if (rs && !rs->Eof() && !com::TextOf(rs->GetField(std::string("cValue")).Value()).empty()) list.AddItem("Y");
    if (rs) rs->Close();
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

// An added row that was never saved goes; the current row is read again.
void ListDetailForm::MaterialRowReset() {
  try {
    V row = data_.m_CurRow ? V(com::ObjectPtr(data_.m_CurRow)) : V();
    V cols = data_.m_ColSet ? V(com::ObjectPtr(data_.m_ColSet)) : V();
    V taken = GetGridRowData(row, points_.funcId, cols, sgdData);
    // Where no row comes back, m_CurRow is null and the next call of CurrentRow reads it from the
    // grid.
    data_.m_CurRow = AsRowObject(taken);
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

void ListDetailForm::AddMaterialRow() {
  if (!Chosen()) return TellNothingToActOn(kNoCostObject);
  if (ReadOnlyPeriod()) return TellReadOnlyPeriod();
  // One unsaved new row at a time: while the current row is still marked "isnew", the command does
  // nothing.
  if (data_.m_CurRow && data_.m_CurRow->GetValue("isnew") == "1") return;
  try {
    auto& helper = EnsureCAHelper();
    // Checked before the grid grows, since the new row is entered at the code column and could not
    // be filled in without it.
    auto code = data_.m_ColSet ? data_.m_ColSet->Item(std::string("B.cinvcode")) : nullptr;
    if (!code) com::Raise(5, GetText("Norv.ca.tekvar.costinput.badfield"), "B.cinvcode");
    auto mat = helper.GetRowDataEx(points_.funcId, data_.m_ColSet.get(), nullptr);
    // The row count is also the index the added row will have: a grid of 5 rows, numbered 0 to 4,
    // gets row 5, shown as number 5 - 2 + 1 = 4 with 2 fixed rows.
    const int row = sgdData.Rows();
    mat->SetValue("pos", std::to_string(row));
    mat->SetValue("isnew", "1");
    // Set together with "pos" before the focus moves there. CellEnter then sees the row as already
    // current and keeps it; otherwise it would read a new object from the grid and lose "isnew".
    data_.m_CurRow = mat;
    sgdData.SetRedraw(false);
    sgdData.SetRows(row + 1);
    sgdData.SetTextMatrix(row, 0, std::to_string(row - sgdData.FixedRows() + 1));
    helper.SetSgdRow(*mat, points_.funcId, *data_.m_ColSet, sgdData, row, "_old", false);
    FocusGridCell(sgdData, code->GridCol + sgdData.FixedCols(), row);
    sgdData.SetRedraw(true);
    ui::SendKeys(" ", true);
  } catch (const com::Error& e) {
    // Redrawing may have been switched off when the failure came; it has to be on again before the
    // message.
    sgdData.SetRedraw(true);
    ShowError(e);
  }
}

void ListDetailForm::DeleteMaterialRow() {
  if (ReadOnlyPeriod()) return TellReadOnlyPeriod();
  if (sgdData.Rows() <= sgdData.FixedRows() || !data_.m_CurRow) return TellNothingToActOn(kNoRowChosenKey);
  try {
    // The action needs both the chosen cost object, added by RunOnChosen, and the material row
    // itself under "mat".
    auto result = RunOnChosen("delete", {V("mat"), V(com::ObjectPtr(data_.m_CurRow))});
    // Nothing was deleted: the row had gone already.
    if (result && result->Exists(V("abort")) && com::TextOf(result->Get(V("abort"))) == "1")
      return TellNothingToActOn(kRowGone);
    // The page is read again rather than one grid row removed, so numbering, sums and grand totals
    // follow the deletion.
    data_.RefreshPage();
  } catch (const com::Error& e) {
    ShowError(e);
  }
}

void ListDetailForm::Form_Resize() { LayoutListDetail(&sgdCO, &sgdData, &splitBar, &PageCO, &pageCtrl, &lbInfo); }

// Called from Form_Unload, which itself releases only the lower grid's column set and row; the
// list's are given up here, before the task is released.
void ListDetailForm::BeforeRelease() {
  list_.m_ColSet.reset();
  list_.m_CurRow.reset();
}

}  // namespace ca
