/*
 * Asks for a parent item and one of its cost versions, then hands both to the cost bill window.
 * The item comes either from the lookup list or from a typed code, and both ways end in
 * ShowChosen, which fills the name, free items, hidden part id and version list. The controls
 * themselves hold the state between events, so the part id label has to be filled before OK can
 * succeed. OK reads everything out of the controls, closes this form, and then refreshes the query
 * window already open or creates one.
 */
#include "stdcost/versions/frmrptfilter.h"

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/portal.h"
#include "interfaces/rows.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

namespace {

constexpr const char* kRptFilterFuncCode = "CA0621";
// Used both to create the form environment and to show the form, so the portal sees one key for
// the two calls.
constexpr const char* kQueryKey = "FrmMutiRpt_key";

// Both users append their own where clause. The join to pl_co_bom_parent keeps only parts that
// have a cost version, and distinct folds a part with several versions into one row. The column
// order must match the captions and widths passed in CmdDdbh_Click.
const std::string kParentSql =
    std::string(" select distinct I.cInvCode,I.cInvName,I.cInvStd,B.Free1,B.Free2,B.Free3,B.Free4,B.Free5,"
                "B.Free6,B.Free7,B.Free8,B.Free9,B.Free10,B.Partid ") +
    " from bas_part B inner join inventory I on B.invCode=I.cInvCode" +
    "                 inner join pl_co_bom_parent P on P.parentid=B.partid";

// Sets the property by name at run time, so the target is needed only as a ui::Form and its class
// is not included here. The name must match one the form answers to.
void SetText(ui::Form& form, const char* name, const std::string& value) {
  std::vector<com::Variant> args{com::Variant(value)};
  form.Invoke(name, com::CallKind::PropertyLet, args);
}

}  // namespace

FrmRptFilter::FrmRptFilter()
    : ui::Form("FrmRptFilter"),
      LabelInvCode(this, "LabelInvCode"),
      TextcInvCode(this, "TextcInvCode"),
      CmdDdbh(this, "CmdDdbh"),
      LabelVersion(this, "LabelVersion"),
      ComboVersion(this, "ComboVersion"),
      Label1(this, "Label1"),
      TextcInvName(this, "TextcInvName"),
      LabelFree(this, "LabelFree", 10),
      LabelFreeValue(this, "LabelFreeValue", 10),
      Line1(this, "Line1", 10),
      labelpartID(this, "labelpartID"),
      cmdOk(this, "cmdOk"),
      cmdCancel(this, "cmdCancel") {
  SetBorderStyle(3);
  // The design's 6765 x 3915 twips are the inside; the border and the title bar come on top.
  SetWidth(6765 + 120);
  SetHeight(3915 + 450);
  // The design's geometry (twips): the item with its lookup and the version on the first line,
  // the name on the second, the free items below, the buttons at the foot.
  LabelInvCode.Move(240, 270, 960, 255);
  TextcInvCode.Move(1260, 240, 1800, 300);
  CmdDdbh.Move(3060, 240, 300, 300);
  CmdDdbh.SetCaption("...");
  LabelVersion.Move(3480, 270, 900, 255);
  ComboVersion.Move(4440, 240, 2040, 300);
  Label1.Move(240, 750, 960, 255);
  TextcInvName.Move(1260, 720, 5220, 300);
  cmdOk.Move(4080, 3450, 1140, 375);
  cmdCancel.Move(5340, 3450, 1140, 375);
  TextcInvCode.SetMaxLength(20);
  ComboVersion.SetStyle(2);
  TextcInvName.SetLocked(true);
  for (int i = 0; i < 10; ++i) {
    // Two per line below the name, odd numbers on the left.
    const long left = i % 2 == 0 ? 240 : 3480, top = 1680 + (i / 2) * 360;
    LabelFree[i].Move(left, top, 900, 255);
    LabelFreeValue[i].Move(left + 960, top, 2100, 255);
    Line1[i].Move(left + 960, top + 255, 2100, 15);
    // The free item rows stay hidden until ShowFreeItems knows which of them the chosen item uses.
    LabelFree[i].SetVisible(false);
    LabelFreeValue[i].SetVisible(false);
    Line1[i].SetVisible(false);
  }
  labelpartID.SetVisible(false);
  OnLoad = [this] { SetTexts(); };

  cmdCancel.OnClick = [this] { cmdCancel_Click(); };
  cmdOk.OnClick = [this] { cmdOk_Click(); };
  CmdDdbh.OnClick = [this] { CmdDdbh_Click(); };
  TextcInvCode.OnValidate = [this](bool& cancel) { TextcInvCode_Validate(cancel); };
}

FrmRptFilter::~FrmRptFilter() = default;

void FrmRptFilter::SetTexts() {
  SetCaption(GetText("Norv.ca.tekvar.FrmRptFilter.caption"));
  LabelInvCode.SetCaption(GetText("Norv.ca.tekvar.FrmRptFilter.parentcode"));
  LabelVersion.SetCaption(GetText("Norv.ca.tekvar.FrmRptFilter.version"));
  Label1.SetCaption(GetText("Norv.ca.tekvar.FrmRptFilter.parentname"));
  for (int i = 0; i < 10; ++i) LabelFree[i].SetCaption(GetText("Norv.ca.tekvar.FrmRptFilter.freeitem", i + 1));
  cmdOk.SetCaption(GetText("Norv.portal.web.ok"));
  cmdCancel.SetCaption(GetText("Norv.portal.web.cancel"));
}

void FrmRptFilter::cmdCancel_Click() {
  TextcInvCode.SetText("");
  ClosePortalForm(*this, false);
}

// `field` hides whether the row comes from the lookup's cursor or from a recordset; a Null becomes
// an empty text. The order matters: ShowFreeItems reads the item code back from TextcInvCode, and
// InitVersionList takes the part id from the label, so both are set first.
void FrmRptFilter::ShowChosen(const std::function<com::Variant(const std::string&)>& field) {
  labelpartID.SetCaption(NullToDefault(field("Partid"), ""));
  TextcInvCode.SetText(NullToDefault(field("cInvCode"), ""));
  ShowFreeItems();
  SetFreeItemCaptions();
  TextcInvName.SetText(NullToDefault(field("cInvName"), ""));
  for (int i = 0; i < 10; ++i) LabelFreeValue[i].SetCaption(NullToDefault(field("Free" + std::to_string(i + 1)), ""));
  InitVersionList(com::Variant(labelpartID.Caption()).ToLong());
}

void FrmRptFilter::CmdDdbh_Click() {
  auto refer = iface::Make(iface::Services().referClient, "ReferClient");
  std::string captions = GetText("Norv.ca.tekvar.FrmRptFilter.refercolumns");
  for (int i = 1; i <= 10; ++i) captions += "," + GetText("Norv.ca.tekvar.FrmRptFilter.itemfreeitem", i);
  // This makes 14 captions for the 14 selected columns. The last width below is 0, which keeps
  // Partid out of sight while ShowChosen can still read it.
  captions += ",Partid";
  if (!refer->StrRefInit(G().gLogin, false, "", kParentSql + " where I.bBomMain='1' order by I.cInvCode ", captions,
                         "1200,2000,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000,1000,0"))
    return;
  refer->Show();
  iface::RowCursorPtr chosen = refer->recmx();
  // A row was chosen.
  if (!chosen || chosen->EOF_()) return;
  ShowChosen([&](const std::string& name) { return chosen->Field(name); });
}

// Fills the form as a side effect when the code exists as a main BOM item with a cost version;
// otherwise nothing on the form changes and the result is false.
bool FrmRptFilter::LookupParentCode(std::string& code) {
  db::Recordset rs;
  rs.Open(kParentSql + " where I.bBomMain='1' and I.cInvCode=" + SqlQuote(code), detail::ModuleConn(Name()),
          db::adOpenStatic, db::adLockReadOnly);
  bool found = !rs.Eof();
  if (found) ShowChosen([&](const std::string& name) { return rs.Value(name); });
  rs.Close();
  return found;
}

void FrmRptFilter::TextcInvCode_Validate(bool& cancel) {
  std::string code = text::Trim(TextcInvCode.Text());
  // An empty code may be left behind here; cmdOk_Click is what refuses it.
  if (code.empty()) return;
  if (LookupParentCode(code)) return;
  TextcInvCode.SetText("");
  // Cancelling the validation keeps the focus in the code box, now empty.
  cancel = true;
  ShowInfo(GetText("Norv.ca.tekvar.FrmRptFilter.nocosts"));
}

void FrmRptFilter::InitVersionList(long partId) {
  try {
    // Descending order puts the highest version first, so index 0 below preselects it.
    auto rs = CurrentServerData().OpenX(" select CoVersion,CoVersionDesc from pl_co_bom_parent P  where P.parentid=" +
                                 SqlQuote(std::to_string(partId)) + " order by CoVersion desc ");
    ComboVersion.Clear();
    for (; !rs->Eof(); rs->MoveNext())
      ComboVersion.AddItem(NullToDefault(rs->Value("CoVersion"), "") + " | " +
                           NullToDefault(rs->Value("CoVersionDesc"), ""));
    if (ComboVersion.ListCount() > 0) ComboVersion.SetListIndex(0);
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.FrmRptFilter.versionsfailed", e.Description()));
  }
}

void FrmRptFilter::ShowFreeItems() {
  try {
    auto rs = CurrentServerData().OpenX(" select * from inventory  where cInvCode=" + SqlQuote(text::Trim(TextcInvCode.Text())));
    // Column bfree1 belongs to array index 0, bfree10 to index 9.
    for (int n = 1; n <= 10; ++n) {
      // No item (EOF) or a Null flag ends here with the message.
      const bool visible = rs->Value("bfree" + std::to_string(n)).ToBool();
      LabelFree[n - 1].SetVisible(visible);
      LabelFreeValue[n - 1].SetVisible(visible);
      Line1[n - 1].SetVisible(visible);
    }
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.FrmRptFilter.freeitemsfailed", e.Description()));
  }
}

void FrmRptFilter::SetFreeItemCaptions() {
  try {
    // The standard captions go in first, so a free item without a name of its own in userdef keeps
    // a caption and none is left over from the previous item.
    for (int i = 0; i < 10; ++i) LabelFree[i].SetCaption(GetText("Norv.ca.tekvar.FrmRptFilter.freeitem", i + 1));
    auto rs = CurrentServerData().OpenX(
        " select I=RTrim(substring(cItem,4,2)),cItemName from userdef where cClass='存货' and cItem like "
        "'自由项%' and cItemName is not null ");
    for (; !rs->Eof(); rs->MoveNext()) {
      // The fixed prefix is three characters long, so the number starts at the fourth: an entry
      // ending in 10 gives I = 10 and sets LabelFree[9].
      const int i = static_cast<int>(rs->Value("I").ToLong());
      LabelFree[i - 1].SetCaption(NullToDefault(rs->Value("cItemName"), ""));
    }
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.FrmRptFilter.freeitemsfailed", e.Description()));
  }
}

void FrmRptFilter::cmdOk_Click() {
  const std::string code = text::Trim(TextcInvCode.Text());
  const std::string version = text::Trim(ComboVersion.Text());
  if (code.empty() || version.empty()) return ShowInfo(GetText("Norv.ca.tekvar.FrmRptFilter.needparent"));
  const std::string partId = text::Trim(labelpartID.Caption());
  if (partId.empty()) return ShowInfo(GetText("Norv.ca.tekvar.FrmRptFilter.needitem"));
  // The entry reads code, " | ", description. With a nine-character code the cut ends exactly
  // before the separator; with eight characters it also takes one blank, which Trim removes.
  const std::string coVersion = text::Trim(com::Left(com::Variant(ComboVersion.Text()), com::Variant(9)).ToString());
  const std::string name = text::Trim(TextcInvName.Text());
  // Has to run before ReLoadData or the first showing, since the query window works from these
  // four values.
  auto handOver = [&](ui::Form& query) {
    SetText(query, "m_PartId", partId);
    SetText(query, "m_CoVersion", coVersion);
    SetText(query, "m_InvCode", code);
    SetText(query, "m_InvName", name);
  };
  // All values were copied into local strings above, so nothing below reads this form's controls
  // again.
  ClosePortalForm(*this, false);
  // An open query window is reused: it gets the new values, reloads and comes to the front.
  // ApplyFunction is asked only when a new window is needed.
  if (auto open = G().gFrmMutiRpt) {
    handOver(*open);
    std::vector<com::Variant> none;
    open->Invoke("ReLoadData", com::CallKind::Method, none);
    open->Invoke("ZOrder", com::CallKind::Method, none);
    return;
  }
  if (!ApplyFunction(kRptFilterFuncCode)) return;
  auto query = Registry().NewForm("FrmMutiRpt", kRptFilterFuncCode);
  handOver(*query);
  if (auto portal = iface::AsPortal(G().gBusiness)) {
    com::Variant env = portal->CreateFormEnv(kQueryKey, query.get());
    portal->ShowForm(query.get(), "DP", kQueryKey, false, true, env);
  } else {
    // Without a portal the window is shown modeless, as the menu's opener shows it.
    query->Show(ui::kModeless);
  }
  // Remembered globally so that the next OK finds this window and takes the reuse branch above.
  G().gFrmMutiRpt = query;
}

}  // namespace ca
