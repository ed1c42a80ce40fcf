/*
 * Shows the costed bill of one product in one cost version: a material tree on the left, and on
 * the right a read-only card of the selected part, which can be printed, previewed or output.
 * RunFilter chooses the product and version and stores them in the m_ fields; ReLoadData then
 * prepares the voucher control, rebuilds the tree and loads the card. The tree keys carry the part
 * ids: AddComponent writes them, and expanding or clicking a node parses them back.
 * LoadSingleLevel turns the rows found into XML for VoucherBox, which draws the resulting card as
 * labels and a grid. The voucher control has to be created before a card can appear.
 */
#include "stdcost/versions/frmmutirpt.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/utf8.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "portal/filtercallback.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

namespace {

constexpr const char* kMutiRptFuncCode = "CA0621";
constexpr const char* kCard = "CA50";
constexpr long kTreeWidth = 2565;
// The template combo's row above the voucher control.
constexpr long kComboTop = 90;

// The buttons by their keys, with their captions' texts and their actions on the portal's toolbar;
// "Find" asks the filter again, as a query does.
struct MutiRptButtonDef {
  const char* key;
  const char* captionKey;
  const char* action;
};
// The order matters: Form_Load pairs the toolbar's buttons with these rows by position, and sets
// the print and preview tooltips on the first two buttons. The keys are what CTBCtrl1_ButtonKey
// compares, upper and lower case included.
constexpr MutiRptButtonDef kMutiRptButtons[] = {
    {"print", "Norv.ca.tekvar.toolbar.print", "print"},
    {"preview", "Norv.ca.tekvar.toolbar.preview", "print preview"},
    {"output", "Norv.ca.tekvar.toolbar.output", "output"},
    {"Find", "Norv.ca.tekvar.toolbar.query", "against inspect"},
    {"refresh1", "Norv.ca.tekvar.toolbar.refresh", "refresh"},
    {"help", "Norv.ca.tekvar.toolbar.help", "help"}};

std::string MutiRptFieldText(db::Recordset& rs, const char* name) {
  return NullToDefault(rs.Value(name), "");
}

// The first value of a query on the suite database's own connection; Null for no row.
com::Variant SuiteValue(const std::string& sql) {
  auto rs = CurrentSuiteDb().Query(sql);
  if (rs->Eof()) return com::Variant::Null();
  return rs->Fields(0L).Value();
}

// A filter without items, an unknown key and a Null or empty value all come back as an empty text,
// so the caller needs no test of its own.
std::string MutiRptItemText(iface::FilterService& filter, const std::string& key) {
  auto items = filter.Items();
  if (!items) return "";
  auto item = items->Item(key);
  if (!item) return "";
  return item->Value.IsNull() || item->Value.IsEmpty() ? "" : item->Value.ToString();
}

// The keep of a window whose unload dropped the last shared reference: it is let go at the
// next unload, never inside its own.
std::shared_ptr<ui::Form>& Unloading() {
  static std::shared_ptr<ui::Form> form;
  return form;
}

}  // namespace

// ---- helpers ----

std::string RowsToXml(db::Recordset& rs) {
  // Starts at the recordset's current row and leaves it at the end, so anything else needed from
  // the rows has to be read first. No rows still give a document with an empty root element.
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("rows");
  const long n = rs.Fields().Count();
  for (; !rs.Eof(); rs.MoveNext()) {
    pugi::xml_node row = root.append_child("row");
    for (long i = 0; i < n; ++i) {
      db::Field f = rs.GetField(i);
      com::Variant v = f.Value();
      // An empty field is left out instead of written as an empty attribute: a row with bomid 7
      // and a Null second field carries the one attribute bomid.
      if (v.IsNull() || v.IsEmpty()) continue;
      row.append_attribute(f.Name().c_str()) = v.ToString().c_str();
    }
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// Drops the leading letter and takes the text before the first bracket. "r12" gives "12", the
// repeated "r12 [3" gives "12" after trimming, and so does a deeper key such as "r12 [A01]Desk".
// Without a bracket maxChars limits the length. A key of fewer than two characters holds no id.
std::string PartIdOfKey(const std::string& key, size_t maxChars) {
  if (key.size() < 2) return "";
  const std::string rest = key.substr(1);
  const size_t bracket = rest.find('[');
  if (bracket != std::string::npos) return text::Trim(rest.substr(0, bracket));
  return text::Trim(rest.substr(0, maxChars));
}

// Relies on the single space that AddComponent puts before the first bracket. In "r12 [3" the
// bracket is at index 4, so two characters are taken from index 1: "12". A key format without that
// space would lose the last digit of the id here, though PartIdOfKey would still read it.
std::string PartIdOfClickedKey(const std::string& key) {
  if (key.size() < 2) return "";
  const size_t bracket = key.size() > 2 ? key.find('[', 2) : std::string::npos;
  if (bracket == std::string::npos) return key.substr(1, 20);
  // Position (1-based) minus 3 characters from the second one.
  return bracket >= 3 ? key.substr(1, bracket - 2) : "";
}

namespace {

// The card's geometry in twips: the margin inside its border, the top of its first line (below the
// border's caption line), a line's height and the room under it, the room between a caption and its
// value and between two places of a line.
constexpr long kCardMargin = 120, kCardTop = 240, kCardLine = 300, kCardLineGap = 60, kCaptionGap = 60,
               kCardGap = 240;
// Alignments of a label and of a grid's column.
constexpr int kLabelLeft = 0, kLabelRight = 1, kColumnLeft = 1, kColumnRight = 7;

// Room for a caption: its display cells at the card's font, with a little to spare.
long CaptionWidth(const std::string& caption) { return com::utf8::Cells(caption) * 100 + 120; }

}  // namespace

VoucherBox::VoucherBox(ui::Form* form, const std::string& name)
    : ui::Frame(form, "VoucherControl", name, -1),
      lblVoucherCaption(form, "lblVoucherCaption", 0),
      lblVoucherValue(form, "lblVoucherValue", 0) {}

VoucherBox::~VoucherBox() = default;

// Both texts are kept even without a control, but the card then stays blank, as Layout gets its
// content from the control. Layout comes last because it reads the card that the control derives
// from the head and body just handed over.
void VoucherBox::SetData(const std::string& head, const std::string& body) {
  if (control) {
    control->SetData(head);
    control->SetData(body);
  }
  headXml = head;
  bodyXml = body;
  Layout();
}

// Works in passes: measure the width of each place over all head lines, turn the widths into left
// edges, then position the labels and the grid. It can be called again at any time, as a resize
// does, because labels and grid are reused. Without a control the card is empty and whatever was
// shown before is hidden.
void VoucherBox::Layout() {
  const iface::VoucherCard card = control ? control->Card() : iface::VoucherCard{};
  // The places of the head line up across its lines: each is as wide as its widest caption and
  // value.
  std::map<int, std::pair<long, long>> places;  // place -> caption width, value width
  int lines = 0;
  for (const auto& f : card.head) {
    auto& [caption, value] = places[f.place];
    caption = std::max(caption, CaptionWidth(f.caption));
    // The width the card asks for is a minimum; a longer text widens the place on all lines.
    value = std::max(value, std::max(f.width, CaptionWidth(f.text)));
    lines = std::max(lines, f.line);
  }
  std::map<int, long> left;
  long x = kCardMargin;
  // The map runs in ascending place order, which gives the order from left to right. With a
  // caption of 500 and a value of 1500 in the first place, the second one starts at 120 + 500 +
  // 1500 + 240 = 2360.
  for (const auto& [place, widths] : places) {
    left[place] = x;
    x += widths.first + widths.second + kCardGap;
  }
  for (size_t i = 0; i < card.head.size(); ++i) {
    const auto& f = card.head[i];
    const int index = static_cast<int>(i);
    // Labels are added as a card needs more than any before it. Both arrays grow together, so the
    // bound of the caption array serves for the value array too.
    if (index > lblVoucherCaption.UBound()) {
      lblVoucherCaption.Load(index).SetContainer(this);
      lblVoucherValue.Load(index).SetContainer(this);
    }
    // Lines count from 1: the first is at 240, the second at 240 + 360 = 600.
    const long top = kCardTop + (f.line - 1) * (kCardLine + kCardLineGap);
    const auto& [captionWidth, valueWidth] = places[f.place];
    ui::Label& caption = lblVoucherCaption[index];
    caption.SetCaption(f.caption);
    caption.SetAlignment(kLabelRight);
    // Captions are aligned right and end 60 twips before their value, so that the two read as a
    // pair whatever the caption's length.
    caption.Move(left[f.place], top, captionWidth - kCaptionGap, kCardLine);
    caption.SetVisible(true);
    ui::Label& value = lblVoucherValue[index];
    value.SetCaption(f.text);
    value.SetAlignment(f.number ? kLabelRight : kLabelLeft);
    value.Move(left[f.place] + captionWidth, top, valueWidth, kCardLine);
    value.SetVisible(true);
  }
  // Labels left over from a larger card are hidden, not removed, and wait for the next card that
  // needs them.
  for (int i = static_cast<int>(card.head.size()); i <= lblVoucherCaption.UBound(); ++i) {
    lblVoucherCaption[i].SetVisible(false);
    lblVoucherValue[i].SetVisible(false);
  }
  // A card with a head alone has no use for the grid, which may not even exist yet.
  if (card.columns.empty()) {
    if (body_) body_->SetVisible(false);
    return;
  }
  if (!body_) {
    body_ = std::make_unique<ui::FlexGrid>(Parent(), "grdVoucherBody");
    body_->SetContainer(this);
  }
  ui::FlexGrid& grid = *body_;
  const int cols = static_cast<int>(card.columns.size());
  // The fixed counts go to 0 before the sizes change, so that a smaller new size never falls below
  // the fixed rows or columns of the previous card. The header row is fixed again once the rows
  // are there.
  grid.SetFixedCols(0);
  grid.SetFixedRows(0);
  grid.SetRows(1 + static_cast<int>(card.rows.size()));
  grid.SetCols(cols);
  grid.SetFixedRows(1);
  for (int c = 0; c < cols; ++c) {
    const auto& column = card.columns[c];
    grid.SetTextMatrix(0, c, column.caption);
    grid.SetColWidth(c, std::max(column.width, CaptionWidth(column.caption)));
    grid.SetColAlignment(c, column.number ? kColumnRight : kColumnLeft);
    // A row with fewer values than columns is filled up with empty texts, which also wipes what an
    // earlier card left in those cells.
    for (size_t r = 0; r < card.rows.size(); ++r)
      grid.SetTextMatrix(static_cast<int>(r) + 1, c, c < static_cast<int>(card.rows[r].size()) ? card.rows[r][c] : "");
  }
  // The card is read, not edited: the current cell rests on the first row's first column.
  if (!card.rows.empty()) {
    // Row 0 holds the captions, so the first data row is 1.
    grid.SetRow(1);
    grid.SetCol(0);
  }
  // Two head lines put the grid at 240 + 2 * 360 + 120 = 1080. The grid takes the rest of the
  // frame, and the lower limit of 0 keeps a small window from giving it a negative size.
  const long top = kCardTop + lines * (kCardLine + kCardLineGap) + kCardMargin;
  grid.Move(kCardMargin, top, std::max(0L, Width() - 2 * kCardMargin), std::max(0L, Height() - top - kCardMargin));
  grid.SetVisible(true);
}

// ---- the window ----

FrmMutiRpt::FrmMutiRpt()
    : ui::Form("FrmMutiRpt"),
      Tobmanct(this, "Tobmanct"),
      ImageList1(this, "ImageList1"),
      CTBCtrl1(this, "CTBCtrl1"),
      Resizer1(this, "Resizer1"),
      PictureRight(this, "PictureRight"),
      TreeViewInv(this, "TreeViewInv"),
      ctlVoucher1(this, "ctlVoucher1"),
      ComTemplatePRN(this, "ComTemplatePRN") {
  SetWidth(9345);
  SetHeight(7215);
  Tobmanct.SetImageList(&ImageList1);
  for (const auto& b : kMutiRptButtons) Tobmanct.AddButton(-1, b.key, GetText(b.captionKey));
  // This toolbar only defines the buttons; the user works with CTBCtrl1. Clicks from either end in
  // CTBCtrl1_ButtonKey.
  Tobmanct.SetVisible(false);
  CTBCtrl1.Move(0, 0, 9345, 660);
  Resizer1.Move(0, 675, 9285, 6495);
  Resizer1.SetSeparatorSize(50);
  Resizer1.SetBorderStyle(0);
  Resizer1.SetInvertControls(true);
  Resizer1.SetOrientation(1);
  PictureRight.SetContainer(&Resizer1);
  PictureRight.SetBackColor(0xFFFFFF);
  TreeViewInv.SetContainer(&Resizer1);
  TreeViewInv.SetWidth(kTreeWidth);
  ctlVoucher1.SetContainer(&PictureRight);
  ctlVoucher1.Move(180, 150, 6225, 6105);
  ctlVoucher1.GetFont().Name = "Tahoma";
  ctlVoucher1.GetFont().Size = 8.25;
  ComTemplatePRN.SetContainer(&PictureRight);
  ComTemplatePRN.Move(3480, 240, 2895, 300);

  OnLoad = [this] { Form_Load(); };
  OnActivate = [this] { Form_Activate(); };
  OnResize = [this] { Form_Resize(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  CTBCtrl1.OnButtonKey = [this](int flag, const std::string& key, const std::string&) {
    CTBCtrl1_ButtonKey(flag, key);
  };
  Tobmanct.OnButtonClick = [this](ui::ToolbarButton& b) { CTBCtrl1_ButtonKey(0, b.Key()); };
  // Form_Load already runs ReLoadData, which queries with these fields, so whoever opens the
  // window has to fill them before it loads.
  Expose("m_PartId", m_PartId);
  Expose("m_InvCode", m_InvCode);
  Expose("m_InvName", m_InvName);
  Expose("m_CoVersion", m_CoVersion);
  Expose("ReLoadData", [this] { ReLoadData(); });
  Expose("setVoucherData", [this] { setVoucherData(); });
  Expose("setVoucherTemp", [this](std::vector<com::Variant>& args) {
    setVoucherTemp(args.empty() ? com::Variant() : args[0]);
    return com::Variant();
  });
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
  ComTemplatePRN.OnSelChange = [this] { ComTemplatePRN_SelChange(); };
  TreeViewInv.OnExpand = [this](ui::Node& n) { TreeViewInv_Expand(n); };
  TreeViewInv.OnNodeClick = [this](ui::Node& n) { TreeViewInv_NodeClick(n); };
}

FrmMutiRpt::~FrmMutiRpt() = default;

void FrmMutiRpt::Form_Load() {
  SetCaption(GetText("Norv.ca.tekvar.FrmMutiRpt.caption"));
  ui::Form* self = this;
  std::string prefix;
  InitFormText(self, prefix, "", &ImageList1, &Tobmanct);
  // A business object that cannot be handed over is passed over, and the window still opens.
  com::Try([&] { CTBCtrl1.SetBusiness(G().gBusiness.IsObject() ? G().gBusiness.Obj() : nullptr); });
  for (int i = 0; i < Tobmanct.ButtonCount(); ++i) {
    // Buttons count from 1, the definition table from 0.
    ui::ToolbarButton& b = Tobmanct.Buttons(i + 1);
    b.SetTag(CreateToolbarTag(kMutiRptButtons[i].action, "ICOMMON", "PortalToolbar"));
  }
  Tobmanct.Buttons(1).SetToolTipText(GetText("Norv.ca.tekvar.toolbar.print"));
  Tobmanct.Buttons(2).SetToolTipText(GetText("Norv.ca.tekvar.toolbar.preview"));
  LayoutReportToolbar(*this, Tobmanct, CTBCtrl1);
  CTBCtrl1.SetWidth(Width());
  LoadTemplateList();
  ReLoadData();
  SetHelpContextID(330501);
}

// The order counts: setVoucherTemp creates the control that the card is drawn from, and the tree
// is rebuilt before the card is loaded because LoadSingleLevel looks at the tree's selected node
// for a part without a bill.
void FrmMutiRpt::ReLoadData() {
  setVoucherTemp(com::Variant());
  InitMaterialTree();
  LoadSingleLevel(m_PartId);
  TreeViewInv.SetWidth(kTreeWidth);
  PictureRight_Resize();
}

// The argument is not used; the template is looked up by the card number each time. It is accepted
// so that the exposed method can be called with one.
void FrmMutiRpt::setVoucherTemp(const com::Variant&) {
  const std::string templateId = GetVoucherTemplateId(kCard, 0);
  iface::RowCursorPtr templateRows = OpenVoucherTemplate(kCard, templateId);
  std::shared_ptr<iface::VoucherDataSource> source;
  // A data source that cannot be created is reported but does not stop the method: the control
  // still gets its login and template, so the card can be shown.
  if (com::Try([&] { source = iface::Make(iface::Services().voucherDataSource, "VoucherDataSource"); }) ||
      !source) {
    LangMsgBox(GetText("Norv.ca.tekvar.FrmMutiRpt.nosource"), 48, "");
  }
  if (source) source->SetLogin(G().gLogin);
  if (!ctlVoucher1.control)
    ctlVoucher1.control = iface::Make(iface::Services().voucherControl, "VoucherControl");
  auto& control = *ctlVoucher1.control;
  control.Login(G().gLogin);
  control.Prepare();
  control.Mode = 3;
  control.SetTemplate(templateRows);
}

// ---- the material tree ----

std::shared_ptr<db::Recordset> FrmMutiRpt::Components(const std::string& partId) {
  // Reads one level of the bill only. The version is cut to nine characters, the length of a
  // version number: six for the month and three for the sequence. isSelf tells AddComponent
  // whether the part may have components of its own.
  return CurrentServerData().OpenX(
      " select I.cInvCode,I.cInvName,C.ComponentId,isSelf=Case when I.bSelf='1' or "
      "I.bProxyForeign='1' then '1' else 0 end from pl_co_bom_opcomponent C inner join "
      " pl_co_bom_parent P on C.bomid=P.bomid inner join bas_part B on B.partId=C.ComponentId "
      "inner join inventory I on I.cInvCode=B.InvCode  where P.parentid=" +
      SqlQuote(partId) + " and P.CoVersion=C.CoVersion and C.CoVersion=" +
      SqlQuote(com::Left(com::Variant(m_CoVersion), com::Variant(9)).ToString()));
}

// Returns the base itself while it is free. Otherwise a number is added: with "r12" taken and the
// counter at 4, the separator " [" gives "r12 [5". The counter is shared by the whole tree, and
// the loop steps past any key that already exists.
std::string FrmMutiRpt::UniqueKey(const std::string& base, const std::string& separator) {
  if (!TreeViewInv.GetNodes().Exists(base)) return base;
  std::string key;
  do {
    key = base + separator + std::to_string(++m_KeySeq);
  } while (TreeViewInv.GetNodes().Exists(key));
  return key;
}

// Keys must be unique in the tree, yet the same part can occur under many parents. Below the first
// level the parent's path is therefore added to the key, after a space. The id stays in front,
// where PartIdOfKey and PartIdOfClickedKey expect it, so a change to this format has to be made in
// those two as well.
void FrmMutiRpt::AddComponent(ui::Node& parent, db::Recordset& rs, bool firstLevel) {
  const std::string id = MutiRptFieldText(rs, "ComponentId");
  const std::string text = "[" + MutiRptFieldText(rs, "cInvCode") + "]" + MutiRptFieldText(rs, "cInvName");
  // A repeated component keeps its part id readable: the number goes after a "[".
  const std::string key = firstLevel ? UniqueKey("r" + id, " [")
                                     : UniqueKey("r" + id + " " + parent.FullPath(), "[");
  auto& nodes = TreeViewInv.GetNodes();
  nodes.Add(parent.Key(), ui::tvwChild, key, text);
  // A part made in-house or by a proxy gets a dummy child, which lets the node be expanded without
  // its components being queried yet. TreeViewInv_Expand replaces the dummy with the real rows.
  if (MutiRptFieldText(rs, "isSelf") == "1") {
    const std::string placeholder = firstLevel ? UniqueKey("r" + id + "11111", "_")
                                               : "r" + id + "_" + std::to_string(++m_KeySeq);
    nodes.Add(key, ui::tvwChild, UniqueKey(placeholder, "_"), "Tmp");
  }
}

// Loads the root and its direct components; deeper levels wait until a node is expanded. The tree
// is cleared before the query, so a product without components, or a failed query, leaves it empty
// instead of showing the previous product.
void FrmMutiRpt::InitMaterialTree() {
  auto& nodes = TreeViewInv.GetNodes();
  try {
    nodes.Clear();
    auto rs = Components(m_PartId);
    if (!rs->Eof()) {
      nodes.Clear();
      ui::Node& root = nodes.Add("", ui::tvwLast, "r" + text::Trim(m_PartId),
                                 "[" + m_InvCode + "]" + m_InvName);
      for (; !rs->Eof(); rs->MoveNext()) AddComponent(root, *rs, true);
    }
    if (nodes.Count() > 0) nodes.Item(1).SetExpanded(true);
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.FrmMutiRpt.treefailed", e.Description()));
  }
}

void FrmMutiRpt::TreeViewInv_Expand(ui::Node& node) {
  auto& nodes = TreeViewInv.GetNodes();
  // The root is skipped because InitMaterialTree has already filled in its children, and it did so
  // with first-level keys.
  if (nodes.Count() == 0 || &node == &nodes.Item(1)) return;
  try {
    // The query comes before the old children are removed, so a failure leaves the node as it was.
    // Each expansion reads the level again, which also discards whatever had been opened beneath
    // it.
    auto rs = Components(PartIdOfKey(node.Key()));
    while (node.Child()) nodes.Remove(node.Child()->Key());
    for (; !rs->Eof(); rs->MoveNext()) AddComponent(node, *rs, false);
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.FrmMutiRpt.treefailed", e.Description()));
  }
}

void FrmMutiRpt::TreeViewInv_NodeClick(ui::Node& node) { LoadSingleLevel(PartIdOfClickedKey(node.Key())); }

// ---- single-level data ----

void FrmMutiRpt::LoadSingleLevel(const std::string& partId) {
  // A part with a bill of its own shows that bill's head and component lines. A part without one
  // shows its line in the parent's bill as the head, over an empty body. The voucher is set at the
  // very end, so a failure on the way shows its message and keeps the card displayed before.
  try {
    const std::string version = SqlQuote(m_CoVersion);
    auto head = CurrentServerData().OpenX(" select * from v_CO_CoBomHead where partid=" + SqlQuote(partId) +
                                   " and CoVersion=" + version);
    // An empty id is what marks a part without a bill; it comes from a missing head row or a Null
    // bomid.
    const std::string bomId = head->Eof() ? "" : MutiRptFieldText(*head, "bomid");
    std::string headXml, bodyXml;
    if (!bomId.empty()) {
      headXml = RowsToXml(*head);
      auto body = CurrentServerData().OpenX(" select * from v_CO_CoBomBody where bomid=" + SqlQuote(bomId) +
                                     " and CoVersion=" + version);
      bodyXml = RowsToXml(*body);
    } else {
      // A part without a bill of its own: its line in the bill of the node above it.
      ui::Node* selected = TreeViewInv.SelectedItem();
      ui::Node* parent = selected ? selected->Parent() : nullptr;
      // The root has no parent, and right after a reload no node may be selected. For a product
      // without a costed bill this ends in the message below instead of a card.
      if (!parent) com::Raise(91, "Object variable or With block variable not set", Name());
      const std::string parentSql = " select bomid from v_CO_CoBomHead where partid=" +
                                    SqlQuote(PartIdOfKey(parent->Key(), 30)) + " and CoVersion=" + version;
      auto parentBom = CurrentServerData().OpenX(parentSql);
      const std::string parentBomId = parentBom->Eof() ? "" : MutiRptFieldText(*parentBom, "bomid");
      auto line = text::Trim(parentBomId).empty()
                      ? CurrentServerData().OpenX(parentSql)
                      : CurrentServerData().OpenX(" select * from v_CO_Component where PartId=" + SqlQuote(partId) +
                                           " and CoVersion=" + version + " and bomid=" + SqlQuote(parentBomId));
      headXml = RowsToXml(*line);
      // The condition is never true: the query supplies a recordset without rows, so the body
      // becomes an empty document and the lines of the previous part disappear.
      auto body = CurrentServerData().OpenX(" select * from v_CO_CoBomBody where 1=2 ");
      bodyXml = RowsToXml(*body);
    }
    ctlVoucher1.SetData(headXml, bodyXml);
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.FrmMutiRpt.levelfailed", e.Description()));
  }
}

// ---- print templates ----

void FrmMutiRpt::LoadTemplateList() {
  // Each step stands in its own Try, so trouble with the list does not keep the window from
  // opening. At worst the combo stays empty and m_PrintTemplate keeps its former value.
  db::RecordsetPtr rs;
  com::Try([&] {
    rs = CurrentServerData().OpenX(std::string("select VT_ID ,VT_Name  from vouchertemplates where vt_cardnumber='") +
                            kCard + "' and vt_templatemode='1'");
  });
  if (!rs || rs->Eof()) return;
  // The first template becomes the default, matching the entry that is put into the combo at the
  // end.
  com::Try([&] { m_PrintTemplate = MutiRptFieldText(*rs, "VT_ID"); });
  com::Try([&] { ComTemplatePRN.Clear(); });
  // The entry's text carries the id in front of the first space, where ComTemplatePRN_SelChange
  // picks it up again. A row that fails is left out and the loop goes on.
  for (; !rs->Eof(); rs->MoveNext())
    com::Try([&] { ComTemplatePRN.AddItem(MutiRptFieldText(*rs, "VT_ID") + " " + MutiRptFieldText(*rs, "VT_Name")); });
  com::Try([&] { ComTemplatePRN.SetText(ComTemplatePRN.List(0)); });
}

void FrmMutiRpt::ComTemplatePRN_SelChange() {
  const std::string& text = ComTemplatePRN.Text();
  // "131 Standard" gives "131". A text without a space is taken whole, because find then returns
  // npos.
  m_PrintTemplate = text.substr(0, text.find(' '));
}

// ---- toolbar and filter ----

bool FrmMutiRpt::RunFilter() {
  // Asks again until the condition matches at least one costed product or the user cancels. The m_
  // fields are assigned only after the loop, so a cancelled filter leaves the product on display
  // and its data untouched.
  auto filter = iface::Make(iface::Services().filterService, "FilterService");
  filter->SetCallback(Registry().NewClass("FilterCallback", kMutiRptFuncCode));
  std::string condition;
  for (;;) {
    int16_t flag = 0;
    if (!filter->Show(G().gLogin, "", "StructedQuery", "ED", "", flag)) return false;
    condition = FilterCondition(*filter);
    // A filter that gives no condition matches every costed product.
    if (text::Trim(condition).empty()) condition = "1=1";
    // Joins the costed bills, so a main product that exists in the item master but was never
    // rolled up counts as no match.
    com::Variant n = SuiteValue(
        "select count(1) from bas_part B inner join inventory I on B.invCode=I.cInvCode  inner join "
        "pl_co_bom_parent P on P.parentid=B.partid  where I.bBomMain='1' and " +
        condition);
    if (!n.IsNull() && n.ToDouble() != 0) break;
    ShowInfo(GetText("Norv.ca.tekvar.FrmMutiRpt.nocosts"));
  }
  m_PartId = NullToDefault(SuiteValue("select top 1 partid from bas_part B inner join inventory I on "
                                      "B.invCode=I.cInvCode inner join pl_co_bom_parent P on "
                                      "P.parentid=B.partid where I.bBomMain='1' and " +
                                      condition),
                           "");
  // Version and item code come from the filter's own fields, not from the row found. An entry left
  // blank there ends up as an empty text here.
  m_CoVersion = MutiRptItemText(*filter, "coversion");
  m_InvCode = MutiRptItemText(*filter, "cinvcode");
  m_InvName = NullToDefault(SuiteValue("select cinvname from inventory I where cinvcode = " + SqlQuote(m_InvCode)), "");
  return true;
}

void FrmMutiRpt::CTBCtrl1_ButtonKey(int flag, const std::string& key) {
  // Only calls with flag 0 are carried out; the hidden toolbar passes 0 itself for that reason.
  if (flag != 0) return;
  if (key == "exit") {
    ClosePortalForm(*this, false);
  } else if (key == "Find") {
    // A cancelled query ends here, before anything is reloaded.
    if (!RunFilter()) return;
    ReLoadData();
    std::vector<com::Variant> args;
    // ZOrder without an argument brings the window to the front, since the filter dialog may have
    // left it behind others.
    Invoke("ZOrder", com::CallKind::Method, args);
  } else if (key == "refresh1") {
    // A refresh reads the tree and the product's card again but keeps the voucher template, unlike
    // ReLoadData. The card goes back to the product itself, whichever node was selected.
    InitMaterialTree();
    LoadSingleLevel(m_PartId);
  } else if (key == "help") {
    ui::SendKeys("{F1}");
  } else if (key == "print" || key == "preview" || key == "output") {
    // Printing works on the voucher control, which exists once setVoucherTemp has run.
    if (!ctlVoucher1.control) com::Raise(91, "Object variable or With block variable not set", Name());
    db::Connection& conn = *detail::SuiteConn();
    if (key == "output")
      LoadVoucherTemplateData(conn, *ctlVoucher1.control, kCard, m_PrintTemplate);
    else
      LoadVoucherTemplate(conn, *ctlVoucher1.control, kCard, m_PrintTemplate, key == "preview");
  }
}

// ---- layout and life ----

// The template combo sits at the right of the row above the voucher control, not over the
// voucher's head.
void FrmMutiRpt::PlaceTemplateCombo() {
  // Lines the combo up 150 twips inside the voucher's right edge. It reads the voucher's position,
  // so PictureRight_Resize has to run first, as both callers see to.
  ComTemplatePRN.SetLeft(ctlVoucher1.Left() + ctlVoucher1.Width() - ComTemplatePRN.Width() - 150);
  ComTemplatePRN.SetTop(kComboTop);
}

void FrmMutiRpt::PictureRight_Resize() {
  PictureRight.SetHeight(TreeViewInv.Height());
  // With a combo 300 high the voucher starts at 90 + 300 + 60 = 450, clear of the combo.
  const long top = kComboTop + ComTemplatePRN.Height() + 60;
  ctlVoucher1.Move(0, top, PictureRight.Width(), std::max(0L, PictureRight.Height() - top));
  // Moving the frame does not arrange its content; this fits the grid to the new width and height.
  ctlVoucher1.Layout();
}

void FrmMutiRpt::Form_Activate() {
  TreeViewInv.SetWidth(kTreeWidth);
  Resizer1.SetSeparatorSize(50);
  PictureRight_Resize();
  PlaceTemplateCombo();
}

void FrmMutiRpt::Form_Resize() {
  CTBCtrl1.SetWidth(Width());
  // Under the toolbar the form shows, not under its buttons.
  const long top = CTBCtrl1.Visible() ? CTBCtrl1.Top() + CTBCtrl1.Height() : 0;
  Resizer1.Move(Resizer1.Left(), top, Width() - 50, std::max(0L, ScaleHeight() - top));
  // The splitter has to place its two panes first, because PictureRight_Resize reads the tree's
  // height and the right pane's width.
  Resizer1.Layout();
  PictureRight_Resize();
  PlaceTemplateCombo();
}

void FrmMutiRpt::Form_Unload(int&) {
  com::Try([&] {
    // The global may hold the last reference to this window. Moving it into the static keeps the
    // object alive while its own unload handler is still running; the assignment lets go of the
    // window kept from an earlier unload.
    if (G().gFrmMutiRpt.get() == this) Unloading() = std::move(G().gFrmMutiRpt);
    G().gFrmMutiRpt.reset();
  });
  com::Try([&] { CTBCtrl1.SetBusiness(nullptr); });
  // Each step of the unload has its own Try, so the function is released even when an earlier step
  // fails.
  com::Try([&] { ReleaseFunction(kMutiRptFuncCode); });
}

// Closes the window through the portal, then reports 0 in both arguments so that the host sees no
// request to cancel.
void FrmMutiRpt::ExitForm(int16_t& Cancel, int16_t& UnloadMode) {
  ClosePortalForm(*this, false);
  Cancel = 0;
  UnloadMode = 0;
}

}  // namespace ca
