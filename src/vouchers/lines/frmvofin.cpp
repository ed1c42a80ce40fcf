/*
 * Builds the voucher line form and holds the helpers its grid loading relies on. The constructor
 * sets up the toolbar, spreads grids and lists over the tab pages, wires the events, attaches the
 * grids to the one shared editor and exposes the public members by name. Grids and lists are found
 * by their control names, which the voucher kinds and grid profiles carry, so renaming a control
 * breaks those lookups. A load ends in FinishGridLoad, which reruns the tab's voucher-type choice;
 * after a failed one RestoreFilterCombos puts the lists back to the positions kept in their Tags.
 */
#include "vouchers/lines/frmvofin.h"

#include "common/formhelpers.h"
#include "common/freeitems.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "interfaces/services.h"
#include "vouchers/common/kinds.h"

namespace ca {

namespace {

// The form toolbar by position: key, caption, style (0 button, 3 separator, 4 placeholder, 5
// drop-down).
struct VofinButtonDef {
  const char* key;
  const char* captionKey;  // "": no caption
  int style;
};
constexpr const char* kBatchKey = "Norv.ca.tekvar.frmvofin.batchModify";
constexpr const char* kVoucherTypeKey = "Norv.ca.tekvar.frmvofin.voucherType";
// The order is the order on the toolbar. Entries without a key only part or pad the buttons, and
// "batchModify" must stay, as the constructor looks it up by key to add its menu.
constexpr VofinButtonDef kVofinButtons[] = {
    {"Print", "Norv.ca.tekvar.toolbar.print", 0},
    {"Preview", "Norv.ca.tekvar.toolbar.preview", 0},
    {"ToFile", "Norv.ca.tekvar.toolbar.output", 0},
    {"", "", 3},
    {"batchModify", kBatchKey, 5},
    {"Add", "Norv.ca.tekvar.toolbar.refresh", 0},
    {"Modify", "", 3},
    {"Help", "Norv.ca.tekvar.toolbar.help", 0},
    {"Exit", "Norv.ca.tekvar.toolbar.exit", 0},
    {"", "", 3}, {"", "", 3}, {"", "", 3}, {"", "", 3}, {"", "", 3}, {"", "", 3},
    {"txt", "", 4}, {"", "", 3}, {"combol", "", 4}};

}  // namespace

frmvofin::frmvofin() : Form("frmvofin") {
  SetCaption(GetText("Norv.ca.tekvar.frmvofin.01913"));
  Label1.SetCaption(GetText("String.Norv.AA.Admin.6260"));
  for (ui::Label* l : {&Label3, &Label2, &Label13}) l->SetCaption(GetText("Norv.suite.filter.dept"));
  for (ui::Label* l : {&Label5, &Label6, &Label12, &Label15, &LabelOmCost2}) l->SetCaption(GetText(kVoucherTypeKey));
  SetKeyPreview(true);
  // Nine pages, numbered 0 to 8. Page 2 has no kind and gets no controls below.
  SSTab1.SetTabs(9);
  Toolbar1.SetVisible(false);
  for (const VofinButtonDef& b : kVofinButtons)
    Toolbar1.AddButton(-1, b.key, *b.captionKey ? GetText(b.captionKey) : std::string(), b.style);
  // The lookup needs the button to exist, so it follows the loop that adds the buttons.
  ui::ToolbarButton& batch = Toolbar1.Buttons("batchModify");
  batch.AddMenu("batchMoComment", GetText("Norv.ca.tekvar.frmvofin.summary"));
  batch.AddMenu("batchMoType", GetText(kVoucherTypeKey));
  // Each tab page holds its grid and lists; the tab control shows the current page only.
  struct Page {
    int tab;
    std::vector<ui::Control*> controls;
  };
  const Page pages[] = {
      {0, {&SGD1, &Label3, &Combo1, &Label5, &Combo2, &Label7, &Combo11, &Combo12, &KITOLabel10, &KITOComboBox8}},
      {1, {&SGD2, &Label2, &Combo4, &Label4, &Combo5, &Label6, &Combo6, &KITOComboBox7}},
      {3, {&SGD4, &Label13, &Combo10, &Label12, &Combo9, &KITOLabel4, &KITOComboBox2}},
      {4, {&SGD5, &Combo13, &Label15, &Combo14, &KITOLabel5, &KITOComboBox5, &KITOComboBox10}},
      {5, {&GridOmCost, &ComboOmCost1, &LabelOmCost2, &ComboOmCost2, &ComboOmCost3}},
      {6, {&SGD7, &KITOComboBox3}},
      {7, {&SGD8, &KITOComboBox4, &KITOComboBox6}},
      {8, {&JZCHGrid, &JZRGCombox1, &JZCHCombo2}},
  };
  for (const Page& p : pages)
    for (ui::Control* c : p.controls) c->SetContainer(&SSTab1, p.tab);
  // Lists and labels shown by no tab.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&KITOLabel10, &KITOComboBox8, &KITOComboBox7, &KITOLabel4,
                                                            &KITOComboBox2, &KITOLabel5, &KITOComboBox5, &KITOComboBox10,
                                                            &ComboOmCost3, &JZRGCombox1, &Combo11, &Combo12})
    c->SetVisible(false);

  // The design's geometry (twips): the toolbar along the top (the portal's toolbar takes its
  // place); the top panel under it holds the title, the period's
  // square mark, caption and list; each tab page holds its lists in one row under the tabs, its
  // grid below them (placed by Form_Resize).
  Toolbar1.Move(0, 0, 7632, 375);
  Picture1.Move(0, 0, 7632, 600);
  // Their positions below are therefore relative to Picture1, not to the form.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label14, &Shape1, &Label1, &Combo3}) c->SetContainer(&Picture1);
  Label14.Move(120, 90, 3000, 420);
  Shape1.Move(0, 210, 180, 180);  // beside Label14, placed by Form_Load
  Label1.Move(0, 180, 840, 255);
  Combo3.Move(7920, 135, 900, 300);
  for (const Page& p : pages) {
    // Controls are placed from left to right in the order of the page's list. On tab 1, Label2
    // stands at 120, Combo4 at 120 + 840 + 60 = 1020 and Label4 at 1020 + 2100 + 240 = 3360. Grids
    // are left out, since Form_Resize places them.
    long left = 120;
    for (ui::Control* c : p.controls) {
      if (dynamic_cast<ui::FlexGrid*>(c) || !c->Visible()) continue;
      const bool label = dynamic_cast<ui::Label*>(c) != nullptr;
      const long width = label ? 840 : 2100;
      c->Move(left, label ? 480 : 420, width, label ? 255 : 300);
      left += width + (label ? 60 : 240);
    }
  }

  OnLoad = [this] { Form_Load(); };
  OnKeyUp = [this](int& keyCode, int shift) { Form_KeyUp(keyCode, shift); };
  OnResize = [this] { Form_Resize(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  SSTab1.OnClick = [this](int) { SSTab1_Click(); };
  Toolbar1.OnButtonClick = [this](ui::ToolbarButton& b) { Toolbar1_ButtonClick(b); };
  Toolbar1.OnButtonMenuClick = [this](ui::ToolbarButton&, ui::ButtonMenu& m) { Toolbar1_ButtonMenuClick(m); };
  KITOToolbar1.OnButtonKey = [this](int kind, const std::string& key, const std::string& menuKey) {
    PortalButtonKey(kind, key, menuKey);
  };
  // Copies the handler just assigned, so this line must stay after that assignment; a later change
  // to one toolbar's handler does not reach the other.
  CTBCtrl1.OnButtonKey = KITOToolbar1.OnButtonKey;
  Combo3.OnSelChange = [this] { Combo3_SelChange(); };
  for (ui::SuiteComboBox* list : {&Combo1, &KITOComboBox8, &Combo4, &KITOComboBox7, &Combo5, &Combo10, &KITOComboBox2,
                                  &Combo13, &KITOComboBox5, &KITOComboBox10, &ComboOmCost1, &KITOComboBox4, &JZRGCombox1})
    list->OnSelChange = [this, list] { FilterChoice(*list); };
  for (ui::SuiteComboBox* list : {&Combo2, &Combo6, &Combo9, &Combo14, &KITOComboBox3, &KITOComboBox6, &JZCHCombo2})
    list->OnSelChange = [this, list] { VoucherTypeChoice(*list); };

  // Every line grid with a profile edits through the one editor.
  for (const GridProfile& profile : GridProfiles())
    if (auto* grid = dynamic_cast<ui::SuperGrid*>(Find(profile.grid))) m_Editor.Attach(*grid, profile);

  Expose("ShowOk", ShowOk);
  Expose("gExit", gExit);
  Expose("gCard", gCard);
  Expose("gOpen", gOpen);
  Expose("copernum", copernum);
  Expose("sIDs", sIDs);
  Expose("cAmoID", cAmoID);
  Expose("GRIDshow", [this](std::vector<com::Variant>& args) {
    // Called without an argument it runs state 0.
    GRIDshow(args.empty() ? int16_t{0} : com::CInt(args[0]));
    return com::Variant();
  });
  Expose("SetAlign", [this](std::vector<com::Variant>& args) {
    ui::Control* grid = nullptr;
    // The grid may be given as an object or by its control name; the name is tried when the object
    // is no control. If neither leads to one, error 13, the Visual Basic "type mismatch", is
    // raised.
    if (!args.empty() && args[0].IsObject()) grid = dynamic_cast<ui::Control*>(args[0].Obj().get());
    if (!grid && !args.empty()) grid = Find(com::CStr(args[0]));
    if (!grid) com::Raise(13, "", Name());
    SetAlign(*grid);
    return com::Variant();
  });
  Expose("SetCtrlColor", [this] { SetCtrlColor(); });
  Expose("printtable", [this] { printtable(); });
  Expose("printpreview", [this] { printpreview(); });
  Expose("PrintToFile", [this] { PrintToFile(); });
  Expose("SetupPrint", [this] { SetupPrint(); });
  Expose("SetTBStyle", [this] { SetTBStyle(); });
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
}

std::array<ui::SuperGrid*, 8> frmvofin::Grids() {
  // The index is not the tab number, because tab 2 has no grid: element 2 is SGD4, which sits on
  // tab 3.
  return {&SGD1, &SGD2, &SGD4, &SGD5, &GridOmCost, &SGD7, &SGD8, &JZCHGrid};
}

iface::ReportPrinter& frmvofin::RTPrn() {
  // The report name is set once, on creation; later calls return the same object with whatever
  // settings it has gathered since.
  if (!m_Printer) {
    m_Printer = iface::Make(iface::Services().reportPrinter, "ReportPrinter");
    m_Printer->ReportName = "CA0619";
  }
  return *m_Printer;
}

ui::SuperGrid& frmvofin::GridOf(const VoucherKind& kind) {
  auto* grid = dynamic_cast<ui::SuperGrid*>(Find(kind.grid));
  // Error 91 also covers a control of that name that is not a SuperGrid, so the caller always gets
  // a usable reference.
  if (!grid) com::Raise(91, "", Name());
  return *grid;
}

ui::SuiteComboBox& frmvofin::ComboByName(const std::string& name) {
  auto* combo = dynamic_cast<ui::SuiteComboBox*>(Find(name));
  if (!combo) com::Raise(91, "", Name());
  return *combo;
}

com::Variant frmvofin::NullToEmpty(com::Variant& value) {
  if (value.IsNull()) value = com::Variant("");
  return value;
}

bool frmvofin::HandleDbError(long number, const std::string& message, const std::string& title) {
  return m_DbErrors.HandleDbError(number, message, title);
}

bool frmvofin::RunStep(const std::function<void()>& step, const std::string& title) {
  return m_DbErrors.RunStep(step, title);
}

void frmvofin::SetCtrlColor() { SetFormStyle(*this); }

void frmvofin::FinishGridLoad(int16_t state) {
  // For these states the kind must exist and name a voucher-type list of this form. Other states,
  // including those without a kind, skip to the colours and the redraw.
  if (state == 1 || state == 2 || state == 4 || state == 5) {
    const VoucherKind* kind = KindByState(state);
    ui::SuiteComboBox& types = ComboByName(kind->voucherTypeCombo);
    // The tab's voucher-type choice runs once more, now allowed to write to the lines.
    types.SetTag("-1");
    // The handler is called directly, so the choice runs although the selection has not changed.
    // Calling an empty std::function would throw, hence the test.
    if (types.OnSelChange) types.OnSelChange();
    SetFreeItemCols(GridOf(*kind));
  }
  SetCtrlColor();
  // Set after SetCtrlColor, so that the top panel keeps the button-face colour whatever the form
  // style gave it.
  Picture1.SetBackColor(ui::kColorButtonFace);
  for (ui::SuperGrid* g : {&SGD1, &SGD2, &SGD4, &SGD5, &SGD7, &SGD8, &JZCHGrid}) g->SetRedraw(true);
}

void frmvofin::FromTag(ui::SuiteComboBox& combo) {
  const std::string tag = text::Trim(combo.Tag());
  if (tag.empty()) return;
  const int index = static_cast<int>(com::Val(com::Variant(tag)));
  // With four items, -1 to 3 are accepted and 4 is ignored. -1 means no selection, which is also
  // what FinishGridLoad records for a voucher-type list.
  if (index >= -1 && index < combo.ListCount()) combo.SetListIndex(index);
}

void frmvofin::RestoreFilterCombos() {
  // The pointer is put back first, so this happens on every tab, also on those without lists to
  // restore.
  SetMousePointer(0);
  const int tab = SSTab1.Tab();
  if (tab == 1) {
    // Tab 1 has one list to restore; with nothing recorded for it, the tab itself is selected
    // again.
    if (text::Trim(Combo4.Tag()).empty())
      SSTab1.SetTab(1);
    else
      FromTag(Combo4);
    return;
  }
  // The tab's department list decides; its second list follows.
  struct Lists {
    int tab;
    ui::SuiteComboBox *department, *second;
  };
  for (const Lists& l : {Lists{0, &Combo1, &Combo11}, Lists{3, &Combo10, &Combo9}, Lists{4, &Combo13, &Combo14},
                         Lists{7, &KITOComboBox4, &KITOComboBox6}}) {
    // At most one entry matches the current tab. With a blank department Tag the second list is
    // left alone too, even if its own Tag holds an index; tabs 5, 6 and 8 have no entry and keep
    // their lists.
    if (l.tab != tab || text::Trim(l.department->Tag()).empty()) continue;
    FromTag(*l.department);
    FromTag(*l.second);
  }
}

}  // namespace ca
