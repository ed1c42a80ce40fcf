/*
 * Shows the findings in pl_co_ErrDetails: a tree of finding codes on the left, one code's rows in
 * a paged grid on the right, its reason and solution below. A click on a code reads its layout
 * from the catalogue, composes the detail query, sets the grid's columns and binds the query to
 * the page control, whose page-ready event fills the cells. m_SelectedKey, m_ColumnId and
 * m_TwoSets carry the state between these steps, so the tree is built before a code can be read.
 * From there the rows can be printed, or opened in the order cost report for layout 3.
 */
#include "stdcost/calculation/frmreport.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/reports.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "formservice/components/adoconnection.h"
#include "formservice/components/pageable.h"
#include "interfaces/login.h"
#include "interfaces/portal.h"
#include "interfaces/services.h"
#include "interfaces/text.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

// --- splitter bar ---------------------------------------------------------------------------

void SplitBar::Press() {
  RequireUsable();
  if (OnPress) OnPress();
}

void SplitBar::DragTo(long left) {
  RequireUsable();
  // The new position is set before OnMove runs, because splitBar_Move reads Left() and corrects it
  // when it lies outside the limits.
  SetLeft(left);
  if (OnMove) OnMove();
}

// Replays a whole drag from a text: "4000" presses the bar and then drags it to 4000, so the same
// handlers run as for the mouse.
void SplitBar::ScriptSet(const std::string& text) {
  Press();
  DragTo(com::Variant(text).ToLong());
}

std::string SplitBar::Describe() const { return "at " + std::to_string(Left()); }

namespace {

// The pieces of the detail queries; a layout is a sequence of them with the code in its place.
constexpr const char* kQ = "' ";
// Like the other pieces that filter by code, except kT7, this one stops inside an open quote: the
// code follows and kQ closes it, giving H.iErrorCode = '1023'.
constexpr const char* kT0 = "select A.cInvCode, I.cInvName,H.cErrorType from  pl_co_ErrDetails A left join inventory I on A.cInvCode = I.cinvCode left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode   where H.iErrorCode = '";
// iVouchType decides where a finding's object is read: 0 takes the columns of R (ca_batchmap_cur),
// another value those of RO (PL_co_omcoreal). This piece differs from kS2 by the additional
// CoVersion column.
constexpr const char* kS1 = "select case A.iVouchType when 0 then R.InvCode else Ro.cinvcode end  AS cInvCode, I.cInvName, I.cInvAddCode,I.cInvStd , case A.iVouchType when 0 then R.Version else RO.cBOMVer end as CoVersion ,  H.cErrorType ";
constexpr const char* kS2 = "select case A.iVouchType when 0 then R.InvCode else Ro.cinvcode end  AS cInvCode, I.cInvName, I.cInvAddCode,I.cInvStd , H.cErrorType ";
constexpr const char* kF1 = "  from  pl_co_ErrDetails A";
constexpr const char* kR1 = "  left JOIN  dbo.ca_batchmap_cur R ON a.iRealCOID = R.iRealCOID";
// The subquery is cut to the current period before the join. As a condition in the outer WHERE it
// would also drop the findings whose object is in R, since their RO columns are null.
constexpr const char* kO1 = "  Left Join (select PL_co_omcoreal.*,Caq_CostCenter.cdepName from PL_co_omcoreal left join  Caq_CostCenter on PL_co_omcoreal.cdeptid=Caq_CostCenter.cdeptid where PL_co_omcoreal.iperiod = (select  dbo.caf_getcurperiod()) )";
constexpr const char* kRO = "  RO ON a.iRealCOID = RO.iRealCOID ";
constexpr const char* kIJ = "  left join inventory I on I.cInvCode =case A.ivouchtype when 0 then R.invcode else RO.cinvcode end ";
constexpr const char* kHW = "  left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  where H.iErrorCode = '";
// V is joined with an inner join, so a finding without a matching cAmoID in v_co_ca_costcD does
// not appear in layout 8; the left joins before it keep their findings.
constexpr const char* kHV = "  left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  inner join v_co_ca_costcD V on case when A.cAmoid = 0 then '' else   A.cAmoid end = V.cAmoID  where H.iErrorCode = '";
constexpr const char* kC0 = "SELECT ";
constexpr const char* kC1 = "  A.iRealCOID as iRealCOID, ";
constexpr const char* kC2 = "  case A.iVouchType when 0 then R.cDeptID else RO.cDeptID end  AS cDeptID, ";
constexpr const char* kC3 = "  case A.iVouchType when 0 then R.cDepName else RO.cDepName end AS cDepName, ";
constexpr const char* kC5 = "  case A.iVouchType when 0 then R.cmocode else RO.cOmCode end  AS cOmCode, ";
constexpr const char* kC6 = "  case A.iVouchType when 0 then R.iMOsubSn else Ro.iOmSubSN end  AS iOmSubSN, ";
constexpr const char* kC7 = "  case A.iVouchType when 0 then R.InvCode else Ro.cinvcode end  AS cInvCode, ";
constexpr const char* kC8 = "  I.cInvName AS cInvName, ";
constexpr const char* kC9 = "  I.cInvAddCode  as cInvAddCode, ";
constexpr const char* kE3 = "  h.cErrorType ";
constexpr const char* kE8 = "  V.cAmoName, h.cErrorType ";
constexpr const char* kF2 = "  from  pl_co_ErrDetails A ";
constexpr const char* kR2 = "  left JOIN  dbo.ca_batchmap_cur R ON a.iRealCOID = R.iRealCOID ";
constexpr const char* kLJ = "  Left Join ";
constexpr const char* kO3 = "  (select PL_co_omcoreal.*,Caq_CostCenter.cdepName from PL_co_omcoreal left join  Caq_CostCenter on PL_co_omcoreal.cdeptid=Caq_CostCenter.cdeptid  where PL_co_omcoreal.iperiod = (select  dbo.caf_getcurperiod()) ) ";
constexpr const char* kO8 = "  (select PL_co_omcoreal.*,Caq_CostCenter.cdepName from PL_co_omcoreal left join  Caq_CostCenter on PL_co_omcoreal.cdeptid=Caq_CostCenter.cdeptid where PL_co_omcoreal.iperiod = (select  dbo.caf_getcurperiod()) ) ";
constexpr const char* kT4 = " select  A.cDeptID, C.cDepName,H.cErrorType   from  pl_co_ErrDetails A left join  Caq_CostCenter C on A.cdeptID = c.cdeptID left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  where H.iErrorCode = '";
constexpr const char* kT5 = "select D.cInvCCode,IC.cInvCName,T.KMName ,H.cErrorType  from pl_co_ErrDetails D   left join pl_co_Error_Hint H on H.iErrorCode = D.iErrorCode  left join pl_co_checkRptKMDic T on T.KMCode = D.cCodeField  left join InventoryClass  IC  on  IC.cInvCCode = D.cInvCCode   where H.iErrorCode = '";
constexpr const char* kT6 = "select D.cRdCode,S.cRdName,D.cInvCCode, IC.cInvCName,T.KMName,H.cErrorType  from  pl_co_ErrDetails D   left join pl_co_Error_Hint H on H.iErrorCode = D.iErrorCode  left join pl_co_checkRptKMDic T on T.KMCode = D.cCodeField   left join Rd_Style S on S.cRdCode = D.cRdCode left join InventoryClass  IC  on  IC.cInvCCode = D.cInvCCode    where H.iErrorCode = '";
// The code follows this piece as a bare number without quotes, which is why GetDetailSql tests it
// with IsCode before using it.
constexpr const char* kT7 = "select cErrorType from pl_co_Error_Hint  where  iErrorCode= ";
constexpr const char* kT9 = " select  A.cDeptID, C.cDepName,V.cAmoName, H.cErrorType   from  pl_co_ErrDetails A left join  Caq_CostCenter C on A.cdeptID = c.cdeptID left join pl_co_Error_Hint H on H.iErrorCode = A.iErrorCode  inner join v_co_ca_costcD V on case when A.cAmoid = 0 then '' else   A.cAmoid end = V.cAmoID   where H.iErrorCode = '";

constexpr const char* kOrderCostFilter = "A70F0229-B954-4966-934C-24B7EA670593";
constexpr const char* kOrderCostReport = "CA[__]24c7201f-aa58-4fd4-8412-352bc98deb33";
constexpr const char* kFuncCode = "CA0413";

// The group nodes: key, parent, the key of the caption, criteria, and whether the group shows
// when the calculation's findings come in two sets (those kept with the month's stored results and
// those of a check since), when they come in one, or always.
enum class Sets { Always, One, Two };
// The criteria are a filter for FindFirst on the tree's recordset, not SQL, so they can name just
// the columns which that query selects, bKept included.
struct Group {
  const char* key;
  const char* parent;
  const char* caption;
  const char* criteria;
  Sets shown;
};
// BuildErrorTree adds the nodes in this order, so a parent must stand before its children. Each
// child's criteria include its parent's, so a child that is shown finds its parent present. STHint
// and STError occur twice with different parents; their One and Two marks exclude each other, so a
// key is added once.
const Group kGroups[] = {
    {"UnitSTCAL", "", "Norv.ca.tekvar.frmReport.rollup", " cMenu = 'UnitSTCAL' ", Sets::Always},
    {"UnitSTHint", "UnitSTCAL", "String.Norv.AA.Admin.10377", "cMenu = 'UnitSTCAL' and  iErrLevel = 0 ", Sets::Always},
    {"UnitSTError", "UnitSTCAL", "String.Norv.AA.Admin.4783", "cMenu = 'UnitSTCAL' and  iErrLevel = 1 ", Sets::Always},
    {"STCAL", "", "Norv.ca.tekvar.frmStCost.caption", " cMenu = 'STCAL' ", Sets::Always},
    {"STHint", "STCAL", "String.Norv.AA.Admin.10377", "cMenu = 'STCAL' and  iErrLevel = 0 ", Sets::One},
    {"STError", "STCAL", "String.Norv.AA.Admin.4783", "cMenu = 'STCAL' and  iErrLevel = 1 ", Sets::One},
    {"STCheck", "STCAL", "Norv.ca.tekvar.frmReport.checkfindings", "cMenu = 'STCAL' and bKept = 0", Sets::Two},
    {"STHint", "STCheck", "String.Norv.AA.Admin.10377", "cMenu = 'STCAL' and iErrLevel = 0 and bKept = 0", Sets::Two},
    {"STError", "STCheck", "String.Norv.AA.Admin.4783", "cMenu = 'STCAL' and iErrLevel = 1 and bKept = 0", Sets::Two},
    {"STKept", "STCAL", "Norv.ca.tekvar.frmReport.keptfindings", "cMenu = 'STCAL' and bKept = 1", Sets::Two},
    {"STKeptHint", "STKept", "String.Norv.AA.Admin.10377", "cMenu = 'STCAL' and iErrLevel = 0 and bKept = 1", Sets::Two},
    {"STKeptError", "STKept", "String.Norv.AA.Admin.4783", "cMenu = 'STCAL' and iErrLevel = 1 and bKept = 1", Sets::Two},
};

// Separates the tree's two kinds of keys: group nodes have no rows or texts of their own, and the
// methods that read a code return early for them.
bool IsGroupKey(const std::string& key) {
  return std::any_of(std::begin(kGroups), std::end(kGroups), [&](const Group& g) { return key == g.key; });
}

// A code's node key is the catalogue's whole number; nothing else may reach a query.
bool IsCode(const std::string& key) {
  // Ten digits is the length of the largest 32-bit number, 2147483647. "1023" passes; an empty
  // key, "K1023" and "STHint" do not.
  return !key.empty() && key.size() <= 10 &&
         std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The node key of a code kept with the stored results, shown beside the latest check's.
constexpr char kKeptKey = 'K';

// A query of the window: a recordset even without rows; a failing query raises its own error.
RecordsetPtr ReportOpen(const std::string& sql) {
  RecordsetPtr rs;
  OpenRecordsetInto(rs, com::Variant(sql), detail::SuiteConn(), 10, 0, 1, 0);
  // 3704 is ADO's error for an operation on a closed object. Raising it here spares the callers a
  // null test before they use the recordset.
  if (!rs) com::Raise(3704, "", "frmReport");
  return rs;
}

// Null and Empty become an empty text, so a column that a left join left unfilled shows as a blank
// cell.
std::string ReportText(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? "" : v.ToString(); }

// Keeps empty parts, because headings and widths are matched by position: "a|b|" gives "a", "b"
// and "", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline reports no part after a final separator, so that last empty part is added by hand.
  if (!text.empty() && text.back() == separator) parts.push_back("");
  if (text.empty()) parts.push_back("");
  return parts;
}

// The kind of a finding's order, as the layout of cost objects shows it.
std::string VouchTypeColumn() {
  // The captions become literals inside the SELECT, so SqlQuote is needed for a translation that
  // contains an apostrophe.
  return "  case A.iVouchType when 0 then " + SqlQuote(GetText("Norv.ca.tekvar.frmReport.productionorder")) +
         " else " + SqlQuote(GetText("Norv.ca.tekvar.frmReport.outsourcingorder")) + " end  AS VouchType, ";
}

// The check catalogue's texts are the module's: each is shown in the login's language through the
// enumeration of its kind ("ca_checktype" by code, "ca_checkcolumns" by layout, ...), the row as
// stored where the texts have none (a code a company added). The rows stay as they are, so that
// what reads them by code or text finds what it always found.
std::string CatalogueText(const char* enumeration, const std::string& key, const std::string& stored) {
  // Without a text service or a key there is nothing to look up, and the stored text is used.
  if (!G().gTextService || key.empty()) return stored;
  const std::string shown = CurrentTextService().Lookup("", 3, {com::Variant(enumeration), com::Variant(key)});
  // An answer equal to the key itself counts as "no text found"; showing it would put a bare code
  // where the stored text belongs.
  return shown == text::Trim(key) ? stored : shown;
}

[[noreturn]] void RaiseNotACode(const std::string& code) {
  com::Raise(5, GetText("Norv.ca.tekvar.frmReport.notacode", code), "frmReport");
}

// Runs each step on its own: a failing step is skipped.
void ReportStep(const std::function<void()>& step) { com::Try(step); }

}  // namespace

// Sets the fixed starting geometry and connects the events. No data is read here; that waits for
// Form_Load.
frmReport::frmReport() : Form("frmReport") {
  lbTitle.SetVisible(false);
  sgdData.SetAllowUserResizing(1);
  sgdData.SetEditLock(true);
  treErrPos.SetWidth(3000);
  treErrPos.SetTop(600);
  treErrPos.SetHeight(5000);
  sgdData.SetTop(600);
  sgdData.SetHeight(5000);
  for (const char* key : {"print", "preview", "output", "query", "help"}) tlbMain.AddButton(-1, key, "");

  OnLoad = [this] { Form_Load(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  OnResize = [this] { Form_Resize(); };
  treErrPos.OnNodeClick = [this](ui::Node& n) { treErrPos_NodeClick(n); };
  treErrPos.OnExpand = [this](ui::Node& n) { treErrPos_Expand(n); };
  treErrPos.OnCollapse = [this](ui::Node& n) { treErrPos_Collapse(n); };
  treErrPos.OnLostFocus = [this] { treErrPos_LostFocus(); };
  pageCtrl.OnPageReady = [this](com::ObjectPtr rows, com::ObjectPtr pager) { pageCtrl_PageReady(rows, pager); };
  sgdData.OnEnterCell = [this] { sgdData_EnterCell(); };
  sgdData.OnDblClick = [this] { sgdData_DblClick(); };
  tlbMain.OnButtonClick = [this](ui::ToolbarButton& b) { tlbMain_ButtonClick(b); };
  CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string& menu) {
    CTBCtrl1_ButtonKey(kind, key, menu);
  };
  splitBar.OnPress = [this] { splitBar_Press(); };
  splitBar.OnMove = [this] { splitBar_Move(); };
  // Gives the host a way to close the window through ExitForm and to receive the cancel and unload
  // values.
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
}

frmReport::~frmReport() = default;

// Each part runs in its own ReportStep, so a missing text or picture, or a failing query, costs
// that part alone and the window still opens. The order matters between some of them: the splitter
// is placed from the tree and the grid from the splitter, and the portal tags are set before the
// toolbar is bound.
void frmReport::Form_Load() {
  ReportStep([&] { m_LastRow = -1; });
  ReportStep([&] {
    SetCaption(GetText("Norv.Ca.CalCheck.clsmanudept.00438"));
    for (const char* key : {"print", "preview", "output", "help"})
      tlbMain.Buttons(key).SetCaption(GetText(std::string("Norv.ca.tekvar.toolbar.") + key));
    tlbMain.Buttons("query").SetCaption(GetText("Norv.ca.tekvar.frmReport.query"));
  });
  // Read once per window; ShownCell then translates each cell from memory instead of asking the
  // database.
  ReportStep([&] { LoadShownTexts(); });
  ReportStep([&] {
    KITOFrmCaptionMgr.SetCaption(GetText("Norv.Ca.CalCheck.clsmanudept.00438"));
    lbTitle.SetCaption(KITOFrmCaptionMgr.Caption());
  });
  ReportStep([&] {
    lbSolution.SetCaption(com::Mid(com::Variant(GetText("Norv.PO.KITOWebLogin.weblogin.00021")), com::Variant(5)).ToString() + ":");
    lbReason.SetCaption(GetText("Norv.ca.tekvar.Norv71.00078") + ":");
  });
  ReportStep([&] { CenterForm(*this); });
  ReportStep([&] { SetPortalToolbarTags(); });
  ReportStep([&] {
    splitBar.SetTop(treErrPos.Top());
    splitBar.SetHeight(sgdData.Height());
    // splitBar_Move adds this same 50 as a constant when it places the grid, so the two values
    // must change together.
    splitBar.SetWidth(50);
    splitBar.SetLeft(treErrPos.Left() + treErrPos.Width());
    sgdData.SetLeft(splitBar.Left() + splitBar.Width());
    SetWidth(11595);
    SetHeight(7950);
  });
  ReportStep([&] { LoadToolbarImages(imgMain, tlbMain); });
  ReportStep([&] {
    // A placeholder that is neither a group nor a code. Until a node is clicked,
    // treErrPos_LostFocus finds no node for it.
    m_SelectedKey = "error";
    treErrPos.SetLineStyle(1);
    treErrPos.SetStyle(7);
    BuildErrorTree();
  });
  ReportStep([&] {
    // Until a code is chosen the grid is a single heading cell, which PrintReport recognises as
    // nothing to print.
    sgdData.SetCols(1);
    sgdData.SetRows(1);
    sgdData.SetRow(0);
    sgdData.SetCol(0);
    sgdData.SetCellAlignment(3);
    sgdData.SetTextMatrix(0, 0, GetText("String.Norv.AA.Admin.6492"));
  });
  ReportStep([&] { BindPortalToolbar(*this, true, &CTBCtrl1, &tlbMain); });
  // No layout is known yet, so the drill-down stays off until a click on a code of layout 3.
  ReportStep([&] { SetQueryEnabled(false); });
  ReportStep([&] { SetHelpContextID(333002); });
}

// Uses one recordset twice: first searched to decide which groups have findings, then walked from
// the start to hang each code under its group. An empty gCheckRun leaves out the filter and lists
// the findings of both menus.
void frmReport::BuildErrorTree() {
  ui::Nodes& nodes = treErrPos.GetNodes();
  nodes.Clear();
  // The findings of the run this session checked: the roll-up's and the calculation's checks are
  // two users' work, and another user's findings beside this session's would pass for its own.
  const std::string run = G().gCheckRun;
  // Each code with the set its findings belong to: the latest check's (with what a run since
  // added), or those kept with the month's stored results (which period's, beside).
  auto rs = CurrentSuiteDb().Query(
      "select distinct pl_co_Error_Hint.cMenu,pl_co_Error_Hint.iErrLevel,pl_co_Error_Hint.iErrorCode,"
      "pl_co_Error_Hint.cErrorType,case when pl_co_ErrDetails.iKeptPeriod is null then 0 else 1 end as bKept,"
      "pl_co_ErrDetails.iKeptPeriod from pl_co_Error_Hint inner join pl_co_ErrDetails on "
      "pl_co_Error_Hint.iErrorCode = pl_co_ErrDetails.iErrorCode " +
      (run.empty() ? std::string() : "where pl_co_Error_Hint.cMenu = " + SqlQuote(run) + " ") +
      "order by iErrLevel,bKept,pl_co_Error_Hint.iErrorCode");
  // An empty parent makes a root node; otherwise the node becomes a child of the named one, which
  // must already exist.
  auto add = [&](const std::string& parent, const std::string& key, const std::string& caption) {
    ui::Node& node = parent.empty() ? nodes.Add("", ui::tvwLast, key, caption, "1")
                                    : nodes.Add(parent, ui::tvwChild, key, caption, "1");
    node.SetExpanded(true);
  };
  // Both sets at once are told apart; one alone is shown as the findings have always been.
  std::string keptPeriod;
  // A successful FindFirst leaves the cursor on the matching row, so iKeptPeriod is that of a kept
  // finding. It stays empty when none is kept, and then m_TwoSets is false.
  if (rs->FindFirst("cMenu = 'STCAL' and bKept = 1")) keptPeriod = ReportText((*rs)("iKeptPeriod"));
  m_TwoSets = !keptPeriod.empty() && rs->FindFirst("cMenu = 'STCAL' and bKept = 0");
  for (const Group& g : kGroups) {
    // With two sets the One groups are skipped, with one set the Two groups; Always passes in both
    // cases.
    if (g.shown != Sets::Always && (g.shown == Sets::Two) != m_TwoSets) continue;
    // A group without a matching row is left out, so the tree shows no empty groups.
    rs->FindFirst(g.criteria);
    if (rs->NoMatch()) continue;
    add(g.parent, g.key, std::string(g.key) == "STKept" ? GetText(g.caption, keptPeriod) : GetText(g.caption));
  }
  // The searches above moved the cursor, so the walk has to start again at the first row.
  // MoveFirst fails on an empty recordset, where Bof and Eof are both true, hence the test.
  if (!rs->Bof() || !rs->Eof()) rs->MoveFirst();
  for (; !rs->Eof(); rs->MoveNext()) {
    const bool rollUp = ReportText((*rs)("cMenu")) == "UnitSTCAL";
    const bool hint = (*rs)("iErrLevel").IsNull() ? false : (*rs)("iErrLevel").ToLong() == 0;
    // Roll-up codes are never filed as kept, and with a single set neither are the calculation's:
    // they go under the plain hint and error groups.
    const bool kept = m_TwoSets && !rollUp && (*rs)("bKept").ToLong() == 1;
    const std::string parent = rollUp ? (hint ? "UnitSTHint" : "UnitSTError")
                               : kept ? (hint ? "STKeptHint" : "STKeptError")
                                      : (hint ? "STHint" : "STError");
    const std::string code = ReportText((*rs)("iErrorCode"));
    // One set alone lists a code once, whichever set holds it.
    if (!m_TwoSets && nodes.Find(code)) continue;
    // The prefix keeps keys unique when both sets hold a code: 1023 then appears as "1023" under
    // the latest check and as "K1023" under the kept findings. The caption is looked up by the
    // bare code, so both nodes read the same.
    add(parent, kept ? kKeptKey + code : code, CatalogueText("ca_checktype", code, ReportText((*rs)("cErrorType"))));
  }
  rs->Close();
}

void frmReport::treErrPos_NodeClick(ui::Node& node) {
  // Stored before anything is read, because the lost-focus handler and the drill-down both go by
  // this key.
  m_SelectedKey = node.Key();
  com::ErrInfo e = com::Try([&] {
    LoadErrorDetails(m_SelectedKey);
    ShowReasonAndSolution(m_SelectedKey);
  });
  if (e) {
    // The window and what it showed stay; the user learns why this code could not be read.
    ShowInfo(e.Description);
    return;
  }
  // LoadErrorDetails has just set m_ColumnId for this code. Layout 3, whose rows are orders' cost
  // objects, is the one that offers the drill-down.
  if (!IsGroupKey(m_SelectedKey)) SetQueryEnabled(m_ColumnId == "3");
}

// The button's enabled state is the single gate of the drill-down: the toolbar click and the
// double click on the grid both test it before opening the report.
void frmReport::SetQueryEnabled(bool enabled) {
  tlbMain.Buttons("query").SetEnabled(enabled);
  CTBCtrl1.RefreshVisible();
  // The portal's toolbar shows the state too, so that a disabled drill-down cannot be pressed there.
  CTBCtrl1.RefreshEnable();
}

void frmReport::treErrPos_Expand(ui::Node& node) { node.SetImage("2"); }

void frmReport::treErrPos_Collapse(ui::Node& node) { node.SetImage("1"); }

// Selects the last clicked node again when the tree loses the focus, so the user still sees which
// code the grid belongs to. A key that is not in the tree selects nothing.
void frmReport::treErrPos_LostFocus() {
  if (treErrPos.GetNodes().Count() == 0) return;
  if (ui::Node* n = treErrPos.GetNodes().Find(m_SelectedKey)) n->SetSelected(true);
}

// Splits a node key into the bare code and the set of findings it stands for. "K1023" gives 1023
// and Kept; "1023" gives LatestCheck while the tree shows two sets, and otherwise Any, which does
// not filter. A group key raises the error, so callers test IsGroupKey first.
frmReport::FindingSet frmReport::CodeOfKey(const std::string& key, std::string& code) const {
  const bool kept = !key.empty() && key[0] == kKeptKey;
  code = kept ? key.substr(1) : key;
  // The callers place the code in their SQL as a bare number, so anything but digits has to stop
  // here.
  if (!IsCode(code)) RaiseNotACode(key);
  return kept ? FindingSet::Kept : m_TwoSets ? FindingSet::LatestCheck : FindingSet::Any;
}

// Turns a code into a filled grid: catalogue layout, detail query, grid columns, then the page
// control. The columns must be set before ShowPage, because pageCtrl_PageReady writes cells by
// column number and needs m_ColumnId for the translated texts.
void frmReport::LoadErrorDetails(const std::string& key) {
  if (IsGroupKey(key)) return;
  std::string code;
  const FindingSet set = CodeOfKey(key, code);
  auto rs = ReportOpen(
      "select HeadColumns,ColumnWidth ,pl_CO_ErrColumnsDic.iColumnID from pl_CO_ErrColumnsDic inner join "
      "pl_co_Error_Hint on pl_CO_ErrColumnsDic.iColumnID = pl_co_Error_Hint.iColumnID where "
      "pl_co_Error_Hint.iErrorCode =  " + code + " ");
  std::string headings, widths, sql;
  if (!rs->Eof()) {
    m_ColumnId = ReportText(rs->GetField("iColumnID").Value());
    // The headings are looked up by layout number, not by finding code, since several codes can
    // share a layout.
    headings = CatalogueText("ca_checkcolumns", m_ColumnId, ReportText(rs->GetField("HeadColumns").Value()));
    widths = ReportText(rs->GetField("ColumnWidth").Value());
    sql = GetDetailSql(m_ColumnId, code, set);
  } else {
    // No layout: no columns, no rows, and nothing of the previous code's layout kept.
    m_ColumnId.clear();
    SetQueryEnabled(false);
    // A query without rows still goes through the page control, which would otherwise remain bound
    // to the previous code's rows.
    sql = "select 1 as none where 1 = 0";
  }
  rs->Close();
  SetGridColumns(headings, widths);

  auto factory = com::CreateObject(kPageFactoryProgId);
  // The page factory takes its settings as a dictionary: the query, the connection wrapped for
  // that component, and two switches, both passed as 0.
  auto request = com::CreateObject("Scripting.Dictionary");
  com::Variant dict(request);
  com::CallMethod(dict, "Add", {com::Variant("query"), com::Variant(sql)});
  com::CallMethod(dict, "Add", {com::Variant("datasource"), WrapConnection(detail::SuiteConn())});
  com::CallMethod(dict, "Add", {com::Variant("autoreload"), com::Variant(0L)});
  com::CallMethod(dict, "Add", {com::Variant("unpageable"), com::Variant(0L)});
  com::ObjectPtr pageable = com::CallMethod(com::Variant(factory), "CreatePageable", {dict}).ToObject();
  pageCtrl.BindToPageable(pageable, false);
  // A new code starts on page 1 of its own rows, never on the pager of the previous code.
  m_Pager.reset();
  com::ObjectPtr pager;
  pageCtrl.ShowPage(pager);
  m_Pager = pager;
}

// Headings are separated by '|' and widths by ','. They are matched by position, and column 0 is
// kept for the row number.
void frmReport::SetGridColumns(const std::string& headings, const std::string& widths) {
  std::vector<std::string> heads = Split(headings, '|');
  // Padded with 1000 until each heading has a width: three headings with "800,900" end up with
  // "800,900,1000". Without this, sizes[i - 1] below could run past the end.
  std::string list = widths;
  while (Split(list, ',').size() < heads.size()) list += ",1000";
  std::vector<std::string> sizes = Split(list, ',');
  // Split returns one empty part for an empty text, so "no headings" is tested apart; n is then 0
  // and just the row-number column remains.
  const int n = headings.empty() ? 0 : static_cast<int>(heads.size());
  sgdData.SetCols(n + 1);
  m_LastRow = 0;
  sgdData.SetRow(0);
  for (int i = 1; i <= n; ++i) {
    sgdData.SetColWidth(i, static_cast<long>(com::Val(com::Variant(sizes[i - 1]))));
    sgdData.SetColProperty(i, 1, 0, 1, 0);
    sgdData.SetCol(i);
    sgdData.SetCellAlignment(3);
    sgdData.SetTextMatrix(0, i, heads[i - 1]);
  }
}

// Fills the grid with one page. It runs for each page shown, whether a new code, a page change or
// the all-rows page for printing brought it up.
void frmReport::pageCtrl_PageReady(const com::ObjectPtr& rows, const com::ObjectPtr& pager) {
  ReportStep([] { ui::DoEvents(); });
  // Drawing is off while the cells are written. It is switched on again in a step of its own, so a
  // row that fails cannot leave the grid frozen.
  ReportStep([&] { sgdData.SetRedraw(false); });
  ReportStep([&] {
    // Going down to the heading row first discards the previous page's cells; a page of 20 rows
    // then gives 21 grid rows.
    sgdData.SetRows(1);
    sgdData.SetRows(1 + static_cast<int>(com::GetProperty(com::Variant(pager), "PageRows").ToLong()));
  });
  ReportStep([&] {
    com::Variant enumerator(rows);
    int r = 1;
    // The enumerator starts before the first row, so MoveNext comes before each Current, and its
    // false ends the page.
    while (com::CallMethod(enumerator, "MoveNext").ToBool()) {
      com::Variant row = com::GetProperty(enumerator, "Current");
      // The number counts within the page and starts again at 1 on the next one.
      sgdData.SetTextMatrix(r, 0, std::to_string(r));
      // Items count from 0 and data columns from 1, so item 0 lands in column 1 beside the row
      // number.
      const long count = com::GetProperty(row, "Count").ToLong();
      for (long i = 1; i <= count; ++i)
        sgdData.SetTextMatrix(r, static_cast<int>(i),
                              ShownCell(i, count, ReportText(com::CallMethod(row, "Item", {com::Variant(i - 1)}))));
      ++r;
    }
  });
  ReportStep([&] { m_Pager = pager; });
  ReportStep([&] { sgdData.SetRedraw(true); });
}

void frmReport::sgdData_EnterCell() {
  if (sgdData.Row() != m_LastRow) m_LastRow = sgdData.Row();
}

// The detail rows carry the catalogue's texts and not their codes, so both maps use the stored
// text as key and hold the text to show. Codes with the same stored text share one entry, the last
// one read.
void frmReport::LoadShownTexts() {
  m_ShownTypes.clear();
  m_ShownAccounts.clear();
  auto rs = ReportOpen("select iErrorCode,cErrorType from pl_co_Error_Hint");
  for (; !rs->Eof(); rs->MoveNext()) {
    const std::string stored = ReportText(rs->GetField("cErrorType").Value());
    m_ShownTypes[stored] = CatalogueText("ca_checktype", ReportText(rs->GetField("iErrorCode").Value()), stored);
  }
  rs->Close();
  rs = ReportOpen("select KMCode,KMName from pl_co_checkRptKMDic");
  for (; !rs->Eof(); rs->MoveNext()) {
    const std::string stored = ReportText(rs->GetField("KMName").Value());
    m_ShownAccounts[stored] = CatalogueText("ca_checkaccount", ReportText(rs->GetField("KMCode").Value()), stored);
  }
  rs->Close();
}

std::string frmReport::ShownCell(long column, long columns, const std::string& value) const {
  // Every layout ends with the finding's kind; layouts 5 and 6 name the account item before it.
  const bool account = column == columns - 1 && (m_ColumnId == "5" || m_ColumnId == "6");
  // Layout 5 has four columns, so column 4 is looked up among the kinds and column 3 among the
  // account items; in layout 6, with six columns, these are 6 and 5.
  const auto& shown = column == columns ? m_ShownTypes : account ? m_ShownAccounts : m_NoTexts;
  auto it = shown.find(value);
  // A text without an entry, such as a name or a number, is shown as it came.
  return it == shown.end() ? value : it->second;
}

namespace {

// The condition that keeps a detail query to one set of findings, on the findings' alias.
std::string SetCondition(frmReport::FindingSet set, const char* alias) {
  // Any adds nothing. The other two begin with " and " because the text is appended to a query
  // that already ends in a WHERE condition.
  if (set == frmReport::FindingSet::Any) return "";
  return std::string(" and ") + alias + ".iKeptPeriod is " + (set == frmReport::FindingSet::Kept ? "not null " : "null ");
}

}  // namespace

// Adds the set's condition to the layout's query. The alias must be the one that query gives to
// pl_co_ErrDetails: D in layouts 5 and 6, A in the others listed. Layout 7 and unknown layouts
// read the catalogue alone, which has no findings to separate, so they stay as they are.
std::string frmReport::GetDetailSql(const std::string& columnId, const std::string& code, FindingSet set) {
  const std::string sql = GetDetailSql(columnId, code);
  if (columnId == "0" || columnId == "1" || columnId == "2" || columnId == "3" || columnId == "4" ||
      columnId == "8" || columnId == "9")
    return sql + SetCondition(set, "A");
  if (columnId == "5" || columnId == "6") return sql + SetCondition(set, "D");
  return sql;
}

// Composes the query of a layout from the pieces above. For layout 4 and code 1023 this is kT4,
// then 1023, then the closing quote. A new layout needs its branch here, its alias in the overload
// above, and the finding's kind as its last column for ShownCell.
std::string frmReport::GetDetailSql(const std::string& columnId, const std::string& code) {
  const std::string c = text::ReplaceAll(code, "'", "''");
  // Layouts 3 and 8 share these two runs of columns: 3 puts the order's kind between them, 8 joins
  // them directly and adds the cAmoName column near the end.
  const std::string orderColumns = std::string(kC0) + kC1 + kC2 + kC3;
  const std::string objectColumns = std::string(kC5) + kC6 + kC7 + kC8 + kC9;
  if (columnId == "0") return kT0 + c + kQ;
  if (columnId == "1") return std::string(kS1) + kF1 + kR1 + kO1 + kRO + kIJ + kHW + c + kQ;
  if (columnId == "2") return std::string(kS2) + kF1 + kR1 + kO1 + kRO + kIJ + kHW + c + kQ;
  if (columnId == "3")
    return orderColumns + VouchTypeColumn() + objectColumns + kE3 + kF2 + kR2 + kLJ + kO3 + kRO + kIJ + kHW + c + kQ;
  if (columnId == "4") return kT4 + c + kQ;
  if (columnId == "5") return kT5 + c + kQ;
  if (columnId == "6") return kT6 + c + kQ;
  if (columnId == "8")
    return orderColumns + objectColumns + kE8 + kF2 + kR2 + kLJ + kO8 + kRO + kIJ + kHV + c + kQ;
  if (columnId == "9") return kT9 + c + kQ;
  // Layout 7 and any other: the catalogue's row alone; the code is a number here.
  if (!IsCode(code)) RaiseNotACode(code);
  return kT7 + code;
}

void frmReport::ShowReasonAndSolution(const std::string& key) {
  if (IsGroupKey(key)) return;
  std::string code;
  // Called for the code alone. The set is ignored, because reason and solution belong to the
  // catalogue's code and are the same for kept and new findings.
  CodeOfKey(key, code);
  auto rs = ReportOpen(
      "select distinct cMenu,iErrLevel,iErrorCode,cErrorType,cErrorReason,cErrorSolution  from pl_co_Error_Hint  "
      "where iErrorCode = " + code + " ");
  if (!rs->Eof()) {
    edtReason.SetText(CatalogueText("ca_checkreason", code, ReportText(rs->GetField("cErrorReason").Value())));
    edtSolution.SetText(CatalogueText("ca_checksolution", code, ReportText(rs->GetField("cErrorSolution").Value())));
  }
  rs->Close();
}

void frmReport::Form_Unload(int& cancel) {
  // Kept for ExitForm, which hands it to its caller once the close has run.
  m_Cancel = static_cast<int16_t>(cancel);
  m_Printer.reset();
  m_Pager.reset();
  // This release and the next each have their own step, so a failure in one does not keep the
  // function or the resource log from being released.
  ReportStep([&] { CTBCtrl1.SetBusiness(nullptr); });
  ReportStep([] { ReleaseFunction(kFuncCode); });
  ReleaseResourceLog();
}

void frmReport::ExitForm(int16_t& Cancel, int16_t& UnloadMode) {
  // The window is closed first, since Form_Unload sets the m_Cancel that is handed back below.
  ClosePortalForm(*this, false);
  Cancel = m_Cancel;
  UnloadMode = m_UnloadMode;
}

// --- toolbar, printing, drill-down ------------------------------------------------------------

void frmReport::tlbMain_ButtonClick(ui::ToolbarButton& button) {
  // Lower case makes the comparison independent of how a key is written. Keys other than the three
  // named go on to PrintReport, which acts on print, preview and output.
  const std::string key = text::Lower(button.Key());
  if (key == "exit") {
    ClosePortalForm(*this, false);
  } else if (key == "help") {
    ui::SendKeys("{F1}");
  } else if (key == "query") {
    if (tlbMain.Buttons("query").Enabled()) OpenOrderCostReport();
  } else {
    PrintReport(key);
  }
}

// Sends a press on the portal's toolbar to the handler of the window's own toolbar, so both behave
// alike. Kinds other than 0 are ignored.
void frmReport::CTBCtrl1_ButtonKey(int kind, const std::string& key, const std::string&) {
  if (kind != 0) return;
  tlbMain_ButtonClick(tlbMain.Buttons(key));
}

void frmReport::sgdData_DblClick() {
  if (tlbMain.Buttons("query").Enabled()) OpenOrderCostReport();
}

void frmReport::SetPortalToolbarTags() {
  // Without a portal object the window keeps its own toolbar, and there is nothing to tag.
  if (!G().gBusiness.IsObject() || !G().gBusiness.Obj()) return;
  auto portal = std::dynamic_pointer_cast<iface::PortalObject>(G().gBusiness.Obj());
  // 13 is Visual Basic's type mismatch: an object is present, but it is not a portal.
  if (!portal) com::Raise(13, "", "frmReport");
  // Pairs the window's button keys with the portal's action names, which differ for some: "query"
  // becomes "search" and "preview" becomes "Print preview".
  const std::pair<const char*, const char*> actions[] = {
      {"print", "print"}, {"preview", "Print preview"}, {"output", "output"}, {"help", "help"}, {"query", "search"}};
  for (const auto& [key, action] : actions)
    if (ui::ToolbarButton* b = tlbMain.FindButton(key))
      b->SetTag(portal->CreatePortalToolbarTag(action, "ICOMMON", "PortalToolbar"));
  CTBCtrl1.SetBusiness(G().gBusiness.Obj());
  CTBCtrl1.RefreshEnable();
}

void frmReport::PrintReport(const std::string& key) {
  // A single row is the heading row alone, so there are no findings to print.
  if (sgdData.Rows() <= 1) return TellNothingToActOn();
  com::Variant pager = com::GetProperty(com::Variant(pageCtrl.Pageable()), "Pager");
  bool allRows = false;
  // The printer works from the grid, which holds one page. If the user wants everything, the page
  // size becomes the record count: 45 rows at 20 a page are 3 pages, and after Yes a single page
  // of 45.
  if (com::GetProperty(pager, "PageCount").ToLong() > 1 &&
      LangMsgBox(GetText("Norv.ca.tekvar.NorvCostProject.pelkor.00047"), vbYesNo, "") == vbYes) {
    com::CallMethod(pager, "SetPageSize", {com::GetProperty(pager, "RecordCount")});
    com::CallMethod(pager, "SetPage", {com::Variant(1L)});
    com::ObjectPtr p = pager.ToObject();
    pageCtrl.ShowPage(p);
    allRows = true;
  }
  // Built at the first print and kept until the window unloads. It holds a pointer to the grid, so
  // later prints use it again for whatever the grid then shows.
  if (!m_Printer) {
    auto printer = iface::Make(iface::Services().printService, "PrintService");
    printer->Init(G().gHoldConn.get(), &lbTitle, &sgdData, com::Nothing(), com::Nothing());
    printer->SetFormName("frmReport");
    printer->Prepare();
    auto& login = CurrentLogin();
    printer->UnitCaption = GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00026");
    com::Variant unit;
    login.SysValue(105, unit);
    printer->UnitName = ReportText(unit);
    printer->MakerCaption = GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00027");
    printer->MakerName = login.UserName();
    printer->DateCaption = GetText("Norv.ca.tekvar.NorvCostRollup.frmreport.00028");
    printer->PrintDate = login.LoginDate();
    m_Printer = printer;
  }
  if (key == "preview") m_Printer->Preview();
  else if (key == "print") m_Printer->Print();
  else if (key == "output") m_Printer->Output();
  if (allRows) {
    com::ObjectPtr p = pager.ToObject();
    pageCtrl.ShowPage(p);
  }
}

// Lists the cost objects of a code for the report's filter, separated by tabs. The prefix tells
// the two kinds of order apart, whose numbers come from different tables: object 12 of type 0 and
// object 7 of another type give "0-12", a tab and "1-7".
std::string frmReport::GetErrorObjectIds(const std::string& code, FindingSet set) {
  auto rs = ReportOpen(
      "select case A.iVouchType when 0 then '0-'+cast(A.iRealCOID as nvarchar(10))  else '1-'+cast(A.iRealCOID as "
      "nvarchar(10)) end as iRealCOID  from pl_co_ErrDetails A where A.iErrorCode = '" +
      text::ReplaceAll(code, "'", "''") + "'" + SetCondition(set, "A"));
  std::string ids;
  for (; !rs->Eof(); rs->MoveNext()) ids += ReportText(rs->GetField("iRealCOID").Value()) + "\t";
  rs->Close();
  // Removes the tab after the last object; the test is needed because pop_back on an empty string
  // is undefined.
  if (!ids.empty()) ids.pop_back();
  return ids;
}

// Opens the order cost report with its filter already set to the objects of the selected code.
void frmReport::OpenOrderCostReport() {
  // Asked before the filter, which would only lead to nothing.
  if (!HasReportService()) return TellNoReportService(GetText("Norv.ca.menu.CA453"));
  auto& g = G();
  auto filter = iface::Make(iface::Services().filterService, "FilterService");
  int16_t flag = -1;  // True
  if (filter->Show(g.gLogin, kOrderCostFilter, kOrderCostFilter, "CA", "", flag)) {
    auto items = filter->Items();
    auto period = items->Item("iperiod");
    // Both ends of the range get the login period, so the report covers that one month.
    period->Value = com::Variant(std::to_string(g.gLoginPeriod));
    period->Value2 = com::Variant(std::to_string(g.gLoginPeriod));
    std::string code;
    const FindingSet set = CodeOfKey(m_SelectedKey, code);
    if (code == "1023" || code == "1019") items->Item("sDimen")->Value = com::Variant("4");
    // Takes the set of the clicked node, so the report opens on the same findings as the grid,
    // kept or new.
    items->Item("iRealCOID")->Value = com::Variant(GetErrorObjectIds(code, set));
  }
  auto report = iface::Make(iface::Services().reportService, "ReportService");
  iface::LoginPtr login = g.gLogin;
  report->OpenReport(kOrderCostReport, login, "", com::Variant(std::static_pointer_cast<com::Object>(filter)),
                     flag != 0);
  // The global login is replaced only when the local pointer is still set after the call, so it
  // cannot be emptied here.
  if (login) g.gLogin = login;
}

// --- layout -------------------------------------------------------------------------------

void frmReport::Form_Resize() {
  const long sw = ScaleWidth(), sh = ScaleHeight();
  ReportStep([&] { splitBar.SetUpperBound(sw - 300); });
  ReportStep([&] { splitBar.SetLowerBound(300); });
  ReportStep([&] { sgdData.SetTop(treErrPos.Top()); });
  ReportStep([&] { sgdData.SetWidth(sw - treErrPos.Width() - splitBar.Width() - 200); });
  ReportStep([&] { pageCtrl.SetWidth(sw - splitBar.Width() - 200); });
  ReportStep([&] { pageCtrl.SetTop(sh - 200 - pageCtrl.Height()); });
  // From the grid's own top: a grid below the toolbar would otherwise reach over the page control.
  ReportStep([&] { sgdData.SetHeight(pageCtrl.Top() - 200 - sgdData.Top()); });
  // Tree and splitter take the grid's height now, before the last step shortens the grid, so they
  // reach down beside the reason and solution.
  ReportStep([&] { treErrPos.SetHeight(sgdData.Height()); });
  ReportStep([&] { splitBar.SetHeight(sgdData.Height()); });
  ReportStep([&] { CTBCtrl1.SetWidth(sw); });
  ReportStep([&] { edtSolution.SetLeft(sgdData.Left()); });
  ReportStep([&] { edtSolution.SetTop(pageCtrl.Top() - edtSolution.Height() - 50); });
  ReportStep([&] { edtSolution.SetWidth(sgdData.Width()); });
  ReportStep([&] { lbSolution.SetLeft(sgdData.Left()); });
  ReportStep([&] { lbSolution.SetTop(edtSolution.Top() - lbSolution.Height() - 50); });
  ReportStep([&] { edtReason.SetTop(lbSolution.Top() - edtReason.Height() - 100); });
  ReportStep([&] { edtReason.SetWidth(sgdData.Width()); });
  ReportStep([&] { edtReason.SetLeft(sgdData.Left()); });
  ReportStep([&] { lbReason.SetTop(edtReason.Top() - lbReason.Height() - 50); });
  ReportStep([&] { lbReason.SetLeft(sgdData.Left()); });
  ReportStep([&] {
    // Makes room for the two texts and their labels. 250 is the sum of the gaps used above (50 +
    // 50 + 100 + 50), so the grid ends 200 above the reason's label; a changed gap must be changed
    // here too.
    sgdData.SetHeight(sgdData.Height() -
                      (edtReason.Height() + lbReason.Height() + lbSolution.Height() + edtSolution.Height() + 250));
  });
}

// Position 0 brings the bar to the front, so it stays visible over the tree and the grid while it
// is dragged.
void frmReport::splitBar_Press() { splitBar.SetZOrderPosition(0); }

void frmReport::splitBar_Move() {
  const long sw = ScaleWidth();
  // Keeps 300 free on either side, the same limits that Form_Resize gives the bar. In a window
  // 11000 wide, a drag to 100 ends at 300 and one to 10900 at 10700.
  if (splitBar.Left() < 300) splitBar.SetLeft(300);
  if (splitBar.Left() > sw - 300) splitBar.SetLeft(sw - 300);
  // The tree is sized from the corrected position: a bar at 3120 gives a tree of 3000. The widths
  // below are then worked out from the tree's new width, so this line has to come first.
  treErrPos.SetWidth(splitBar.Left() - 120);
  sgdData.SetLeft(splitBar.Left() + 50);
  sgdData.SetWidth(sw - treErrPos.Width() - 200);
  edtSolution.SetWidth(sw - treErrPos.Width() - 200);
  edtReason.SetWidth(sw - treErrPos.Width() - 100);
  // The texts and their labels follow the grid's left edge, which has just moved with the bar.
  edtSolution.SetLeft(sgdData.Left());
  lbSolution.SetLeft(sgdData.Left());
  lbReason.SetLeft(sgdData.Left());
  edtReason.SetLeft(sgdData.Left());
}

}  // namespace ca
