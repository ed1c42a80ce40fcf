/*
 * Styles, fonts and lays out the module's forms and connects their toolbars, grids and panes.
 * Controls are told apart by their upper-cased type name and then cast to the toolkit class. Much
 * of the layout code runs each property change in a com::Try of its own, so one failing step does
 * not stop the next. The order of such steps still matters, because later ones read positions that
 * earlier ones have set.
 */
#include "common/formhelpers.h"

#include <functional>
#include <vector>

#include "common/recordset.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/portal.h"
#include "interfaces/services.h"
#include "interfaces/text.h"
#include "platform/com/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"

namespace ca {

namespace {

std::string TypeOf(const ui::Control& c) { return text::Upper(c.TypeName()); }

bool IsFlexFamily(const std::string& t) {
  return t == "KITOFLEXGRIDCTL" || t == "MSHFLEXGRID" || t == "VSFLEXGRID";
}

// The editable grid of the cost-input forms is "ctlbody" in the original and "GridBody" here.
bool IsSuperFamily(const std::string& t) {
  return t == "SUPERGRID" || t == "CTLBODY" || t == "GRIDBODY";
}

// Raises 438 with the control's name when it is no flex grid; inside a com::Try this skips just
// the one step.
ui::FlexGrid& Grid(ui::Control& c) {
  auto* g = dynamic_cast<ui::FlexGrid*>(&c);
  if (!g) com::Raise(438, "", c.Name());
  return *g;
}

// Super grids get a grey fixed area, so their header rows are painted light blue (0xFFE3C6 in BGR)
// cell by cell over it. Call it after SetBackColorFixed.
void ColourFixedRows(ui::FlexGrid& g) {
  if (g.FixedRows() > 0)
    for (int r = 0; r < g.FixedRows(); ++r)
      for (int c = 0; c < g.Cols(); ++c) g.SetCellBackColor(r, c, 0xFFE3C6);
}

}  // namespace

// A 9000 wide form on a 12000 wide screen gets Left 1500; a form larger than the screen gets a
// negative position and overhangs equally on both sides.
void CenterForm(ui::Form& form) {
  form.SetLeft((ui::Screen().Width() - form.Width()) / 2);
  form.SetTop((ui::Screen().Height() - form.Height()) / 2);
}

void FocusAndSelectText(ui::Control* control, ui::Control* other) {
  if (!control) return;
  // Starts as true, so a control whose state cannot be read is still tried. A control known to be
  // disabled or hidden ends the call, and `other` is then not shown either.
  bool usable = true;
  com::Try([&] { usable = control->Enabled() && control->Visible(); });
  if (!usable) return;
  com::Try([&] { control->SetFocus(); });
  com::Try([&] {
    auto& box = dynamic_cast<ui::TextBox&>(*control);
    box.SetSelStart(0);
    // The length is counted in ANSI bytes, where a Chinese character takes two, so it is never
    // shorter than the text in characters.
    box.SetSelLength(static_cast<int>(AnsiByteLength(com::Variant(box.Text()))));
  });
  com::Try([&] {
    if (other) other->SetVisible(true);
  });
}

// The column comes before the row in the parameters. A refused row still lets the column and the
// focus be set.
void FocusGridCell(ui::Control& grid, long col, long row) {
  com::Try([&] { Grid(grid).SetRow(static_cast<int>(row)); });
  com::Try([&] { Grid(grid).SetCol(static_cast<int>(col)); });
  com::Try([&] { grid.SetFocus(); });
}

// Setting Row or Col in a flex grid collapses the selection to that cell, so RowSel and ColSel
// have to follow them. With 1 fixed column out of 6, the selection ends up running from column 0
// to column 5 of the row.
void SelectGridRow(ui::Control& grid, long row) {
  int r = static_cast<int>(row);
  com::Try([&] { Grid(grid).SetCol(Grid(grid).Cols() - 1); });
  com::Try([&] { Grid(grid).SetRow(r); });
  com::Try([&] { Grid(grid).SetRowSel(r); });
  com::Try([&] { Grid(grid).SetTopRow(r); });
  com::Try([&] { Grid(grid).SetCol(Grid(grid).FixedCols() - 1); });
  com::Try([&] { Grid(grid).SetColSel(Grid(grid).Cols() - 1); });
  com::Try([&] { grid.SetFocus(); });
}

void ApplyGridColors(ui::Control& control) {
  std::string t = TypeOf(control);
  if (IsFlexFamily(t) || IsSuperFamily(t)) {
    bool super = IsSuperFamily(t);
    // The high bit marks a Windows system colour; index 5 is the window background, so the empty
    // area follows the user's colour scheme.
    com::Try([&] { Grid(control).SetBackColorBkg(static_cast<long>(0x80000005)); });
    com::Try([&] { Grid(control).SetBackColorFixed(super ? 0xE8E8E8 : 0xFFE3C6); });
    com::Try([&] { Grid(control).SetBackColorSel(0x9F6646); });
    com::Try([&] { Grid(control).SetForeColorSel(0xFFFFFF); });
    com::Try([&] { Grid(control).SetGridColor(0xAEAEAE); });
    com::Try([&] { Grid(control).SetGridColorFixed(0x888888); });
    if (super) {
      com::Try([&] { ColourFixedRows(Grid(control)); });
      com::Try([&] { dynamic_cast<ui::SuperGrid&>(control).SetBackColorTotal(0xFFE3C6); });
    }
  } else if (t == "PICTUREBOX") {
    com::Try([&] { control.SetBackColor(0xFFFFFF); });
  } else if (t == "TOOLBAR") {
    com::Try([&] { dynamic_cast<ui::Toolbar&>(control).SetAllowCustomize(false); });
  } else if (t == "KITOTOOLBAR") {
    com::Try([&] {
      // The bar takes its container's colour; without a parent it keeps its own.
      if (control.Parent()) control.SetBackColor(control.Parent()->BackColor());
    });
  }
}

// Returns the first match in the form's control order, or null. The name is upper-cased in place,
// so the caller's string is changed as well.
ui::Control* FindControlByType(ui::Form& form, std::string& typeName) {
  typeName = text::Upper(typeName);
  for (ui::Control* c : form.Controls())
    if (TypeOf(*c) == typeName) return c;
  return nullptr;
}

ui::Control* FindControlByType(ui::Form& form, const char* typeName) {
  // The other overload writes to its argument, so the literal is copied first.
  std::string t = typeName;
  return FindControlByType(form, t);
}

namespace {

// Borrowed pointers to controls of the form; either stays null when the control is missing or of
// another class.
struct ToolbarPair {
  ui::SuiteToolbar* suite = nullptr;
  ui::Toolbar* own = nullptr;
};

// A control passed in wins over the search by type name. Each lookup stands alone, so a failed one
// still leaves the other usable.
ToolbarPair FindToolbars(ui::Form& form, ui::Control* suiteToolbar, ui::Control* formToolbar) {
  ToolbarPair p;
  com::Try([&] {
    if (!suiteToolbar) suiteToolbar = FindControlByType(form, "kitotoolbar");
    p.suite = dynamic_cast<ui::SuiteToolbar*>(suiteToolbar);
  });
  com::Try([&] {
    if (!formToolbar) formToolbar = FindControlByType(form, "toolbar");
    p.own = dynamic_cast<ui::Toolbar*>(formToolbar);
  });
  return p;
}

// A step on a control that may be missing: a missing control fails the step (error 91).
template <class T>
T& Need(T* p) {
  if (!p) com::Raise(91);
  return *p;
}

}  // namespace

// Puts the suite toolbar in the place of the form's own one, copying its position and size after
// hiding it. Without `bind` the call just refreshes which buttons show.
void BindPortalToolbar(ui::Form& form, bool bind, ui::Control* suiteToolbar,
                       ui::Control* formToolbar) {
  ToolbarPair p = FindToolbars(form, suiteToolbar, formToolbar);
  if (bind) {
    com::Try([&] { Need(p.suite).SetToolbar(p.own); });
    com::Try([&] { Need(p.suite).SetDisplayStyle(2); });
    com::Try([&] { Need(p.own).SetVisible(false); });
    com::Try([&] { Need(p.suite).SetLeft(Need(p.own).Left()); });
    com::Try([&] { Need(p.suite).SetTop(Need(p.own).Top()); });
    com::Try([&] { Need(p.suite).SetWidth(Need(p.own).Width()); });
    com::Try([&] { Need(p.suite).SetHeight(Need(p.own).Height()); });
  }
  com::Try([&] { Need(p.suite).RefreshVisible(); });
}

void BindPortalToolbarEx(ui::Form& form, bool bind, ui::Control* suiteToolbar,
                         ui::Control* formToolbar, bool) {
  ToolbarPair p = FindToolbars(form, suiteToolbar, formToolbar);
  if (bind) {
    // Stays false when the suite toolbar is missing or cannot be asked, so such a form is laid out
    // as one outside the portal.
    bool inPortal = false;
    com::Try([&] { inPortal = Need(p.suite).Business() != nullptr; });
    if (!inPortal) {
      com::Try([&] { Need(p.own).SetVisible(false); });
      com::Try([&] { Need(p.suite).SetLeft(Need(p.own).Left()); });
      com::Try([&] { Need(p.suite).SetTop(Need(p.own).Top()); });
      com::Try([&] { Need(p.suite).SetWidth(Need(p.own).Width()); });
      com::Try([&] { Need(p.suite).SetHeight(Need(p.own).Height()); });
    } else {
      // Inside the portal the portal shows the buttons: both toolbars go above the form.
      com::Try([&] { Need(p.own).SetVisible(false); });
      com::Try([&] { Need(p.suite).SetVisible(false); });
      // A top of minus the height puts the lower edge at 0: a bar 600 high moves to -600.
      com::Try([&] { Need(p.own).SetTop(-Need(p.own).Height()); });
      com::Try([&] { Need(p.suite).SetTop(-Need(p.suite).Height()); });
    }
    // Both branches end in this binding, with display style 0 where BindPortalToolbar uses 2.
    com::Try([&] { Need(p.suite).SetToolbar(p.own); });
    com::Try([&] { Need(p.suite).SetDisplayStyle(0); });
  }
  com::Try([&] { Need(p.suite).RefreshVisible(); });
}

// Works through two tables: kPictures fills the image list under image keys, and kButtons maps
// button keys to those image keys. A button "PrintPreview" is looked up as "printpreview", gets
// the image "forsee" and so shows "icon:preview". An image key used in kButtons has to exist in
// kPictures too. A control of the wrong class throws from the reference cast.
void LoadToolbarImages(ui::Control& imageListControl, ui::Control& toolbarControl) {
  auto& images = dynamic_cast<ui::ImageList&>(imageListControl);
  auto& toolbar = dynamic_cast<ui::Toolbar&>(toolbarControl);
  // Emptied first, so a repeated call does not add the same keys twice.
  images.Clear();
  static const std::pair<const char*, const char*> kPictures[] = {
      {"prints", "icon:print"},     {"forsee", "icon:preview"},  {"outtofile", "icon:output"},
      {"refresh1", "icon:refresh"}, {"refresh", "bitmap:107"},   {"exit", "icon:exit"},
      {"add", "icon:add"},          {"modi", "icon:edit"},       {"save", "icon:save"},
      {"dele", "icon:delete"},      {"find", "icon:find"},       {"delall", "bitmap:204"},
      {"collect", "bitmap:308"},    {"move", "bitmap:11"},       {"help", "icon:help"},
      {"expand", "bitmap:308"},     {"last", "icon:100"},        {"colset", "icon:colset"},
      {"forecast", "icon:101"},     {"forecap", "icon:102"},     {"refore", "icon:101"},
      {"show", "bitmap:19"}};
  int index = 1;
  for (auto [key, picture] : kPictures) images.Add(index++, key, picture);
  // The list is attached once it is filled and before the buttons name their images, since those
  // names refer to its keys.
  toolbar.SetImageList(&images);
  static const std::pair<const char*, const char*> kButtons[] = {
      {"show", "show"},           {"hide", "show"},          {"refore", "refore"},
      {"forecap", "forecap"},     {"forecast", "forecast"},  {"colset", "colset"},
      {"last", "last"},           {"lastdate", "last"},      {"help", "help"},
      {"helps", "help"},          {"move", "move"},          {"prints", "prints"},
      {"print", "prints"},        {"barprint", "prints"},    {"forsee", "forsee"},
      {"printpreview", "forsee"}, {"preview", "forsee"},     {"outtofile", "outtofile"},
      {"output", "outtofile"},    {"tofile", "outtofile"},   {"outdata", "outtofile"},
      {"outfile", "outtofile"},   {"add", "add"},            {"edit", "modi"},
      {"modify", "modi"},         {"modi", "modi"},          {"delete", "dele"},
      {"del", "dele"},            {"delete1", "dele"},       {"dele", "dele"},
      {"save", "save"},           {"sav", "save"},           {"exit", "exit"},
      {"barquit", "exit"},        {"find", "find"},          {"barsearch", "find"},
      {"refresh", "refresh"},     {"getdata", "refresh"},    {"refresh1", "refresh1"},
      {"collect", "collect"},     {"delall", "delall"},      {"expand", "expand"}};
  for (int i = 1; i <= toolbar.ButtonCount(); ++i) {
    auto& button = toolbar.Buttons(i);
    std::string key = text::Lower(button.Key());
    // The first matching key wins; a button whose key is not in the table keeps the image it had.
    for (auto [k, picture] : kButtons)
      if (key == k) {
        button.SetImage(picture);
        break;
      }
  }
}

void SetToolbarStyle(ui::Control* titleLabel, ui::Form*) {
  if (!titleLabel) return;
  // The suite label's title look: enabled, bold, at size 14; a label designed hidden (one that
  // only carries the print title) stays hidden.
  titleLabel->SetEnabled(true);
  titleLabel->GetFont().Bold = true;
  titleLabel->GetFont().Size = 14;
}

// Styles the controls without any com::Try, unlike ApplyGridColors: the first error ends the call,
// and the texts are then not translated.
void SetFormStyle(ui::Form& form) {
  for (ui::Control* c : form.Controls()) {
    std::string t = TypeOf(*c);
    if (t == "KITOFLEXGRIDCTL" || t == "MSHFLEXGRID") {
      auto& g = Grid(*c);
      g.SetBackColorFixed(0xFFE3C6);
      g.SetBackColorSel(0x9F6646);
      g.SetForeColorSel(0xFFFFFF);
      g.SetGridColor(0xAEAEAE);
      g.SetGridColorFixed(0x888888);
      // Flex grids lose their fixed columns here, so code that runs later must not count on
      // FixedCols being above 0.
      if (g.FixedCols() > 0) g.SetFixedCols(0);
    } else if (t == "SUPERGRID") {
      auto& g = Grid(*c);
      g.SetBackColorFixed(0xE8E8E8);
      g.SetBackColorSel(0x9F6646);
      g.SetForeColorSel(0xFFFFFF);
      g.SetGridColor(0xAEAEAE);
      g.SetGridColorFixed(0x888888);
      // Has to follow SetBackColorFixed, whose grey it covers in the header rows.
      ColourFixedRows(g);
    } else if (t == "PICTUREBOX") {
      c->SetBackColor(0xFFFFFF);
    } else if (t == "TOOLBAR") {
      dynamic_cast<ui::Toolbar&>(*c).SetAllowCustomize(false);
    }
  }
  CurrentTextService("TextService").TranslateForm(form, "Norv.CA.tekvar.", "");
}

void SetTitleLabelStyle(ui::Control& label) {
  if (TypeOf(label) != "KITOLABEL") return;
  // Held by reference, so the assignments below reach the label's own font.
  auto& font = label.GetFont();
  font.Name = "黑体";
  font.Size = 15;
  label.SetForeColor(0);
  font.Bold = false;
}

// Both `form` and `prefix` are written back: the prefix is replaced whatever the caller passed. A
// failed text load is dropped, and the toolbar pictures are still loaded when both controls are
// given.
void InitFormText(ui::Form*& form, std::string& prefix, const std::string& key,
                  ui::Control* imageList, ui::Control* toolbar) {
  prefix = "Norv.CA.tekvar.";
  com::Try([&] {
    std::string textOut;
    bool flag = true;
    com::Variant out;
    // The service gets a local pointer that is copied back after the call has returned, so a
    // failed load leaves the caller's form pointer alone.
    ui::Form* f = form;
    CurrentTextService().LoadFormTexts(f, prefix, key, textOut, flag, out);
    form = f;
  });
  if (imageList && toolbar) {
    auto& images = dynamic_cast<ui::ImageList&>(*imageList);
    // Set before LoadToolbarImages, so the pictures are added to a list that already has its 16 by
    // 16 size.
    images.SetImageHeight(16);
    images.SetImageWidth(16);
    LoadToolbarImages(*imageList, *toolbar);
  }
}

namespace {
// Windows language id 2052 is simplified Chinese (PRC).
constexpr int kConfiguredLangId = 2052;
// Below zero means not set; SystemDefaultLangID then falls back to the configured id.
int gSystemLangId = -1;
}  // namespace

int SystemDefaultLangID() { return gSystemLangId >= 0 ? gSystemLangId : kConfiguredLangId; }
void SetSystemDefaultLangID(int id) { gSystemLangId = id; }

// Only "en-us", in any case, is decided by the argument; for other languages the system language
// id picks the font name. With "zh-cn" and id 1033 the name is SimSun, the English name of 宋体. An
// id outside the three keeps FormFont's default name, and size and charset stay at their defaults
// as well.
FormFont FontOfLanguage(const std::string& language) {
  FormFont f;
  if (text::Lower(language) == "en-us") {
    f.name = "Tahoma";
    f.size = 8;
    f.charset = 0;
    return f;
  }
  int id = SystemDefaultLangID();
  if (id == 2052) f.name = "宋体";
  else if (id == 1028 || id == 1033) f.name = "SimSun";
  return f;
}

void SetFormFont(ui::Form& form) {
  // The empty language makes SetControlFont look up the login's language for each control.
  com::Try([&] { SetControlsFont(form, ""); });
}

void SetControlsFont(ui::Form& form, const std::string& language) {
  for (ui::Control* c : form.Controls()) SetControlFont(*c, language);
}

void SetControlFont(ui::Control& control, const std::string& language) {
  std::string code = language;
  // A blank language is replaced by the login's. When that cannot be read the code stays blank,
  // and FontOfLanguage decides by the system language id.
  if (text::Trim(code).empty()) {
    com::Try([&] {
      code = CurrentLogin().LanguageCode();
    });
  }
  FormFont rule = FontOfLanguage(code);
  com::Try([&] {
    ui::Font& f = control.GetFont();
    // A rule without a name keeps the control's typeface and changes just size and charset.
    if (!rule.name.empty()) f.Name = rule.name;
    f.Size = rule.size;
    f.Charset = rule.charset;
  });
}

// Stacks upper pane, splitter, lower pane and pager, with the splitter's top as the one free
// value. With a scale height of 8000, upper top 500, splitter at 5000 and 50 high, and pager 300,
// the upper pane gets height 4500. The lower one starts at 5050 with height 2450 and ends at 7500,
// which leaves the pager's 300 plus a margin of 200.
void LayoutPanes(ui::Control& upper, ui::Control& lower, ui::Control& splitter, ui::Control& pager) {
  long scale = 0;
  com::Try([&] { scale = upper.Parent()->ScaleHeight(); });
  com::Try([&] {
    // Keeps a dragged splitter off both edges. At a scale height of 8000, a top of 900 becomes
    // 1200 and 7500 becomes 7000, while 1100 stays.
    if (splitter.Top() < 1000) splitter.SetTop(1200);
    else if (splitter.Top() > scale - 1000) splitter.SetTop(scale - 1000);
  });
  com::Try([&] { splitter.SetLeft(upper.Left()); });
  com::Try([&] { splitter.SetWidth(upper.Width()); });
  com::Try([&] { lower.SetLeft(upper.Left()); });
  // The splitter must be clamped by now; the lower pane's height further down in turn reads the
  // height set here.
  com::Try([&] { upper.SetHeight(splitter.Top() - upper.Top()); });
  com::Try([&] { lower.SetTop(splitter.Top() + splitter.Height()); });
  com::Try([&] {
    lower.SetHeight(scale - upper.Top() - upper.Height() - splitter.Height() - pager.Height() - 200);
  });
}

void SetTabPictures(ui::Form& form) {
  auto renderer = iface::Make(iface::Services().textToPicture, "KITOTextToPic.clsTextToPic");
  auto* tabs = dynamic_cast<ui::TabControl*>(FindControlByType(form, "SSTAB"));
  if (!tabs) return;
  // Without a login the empty language leaves the choice to the system language id.
  FormFont font = FontOfLanguage(G().gLogin ? CurrentLogin().LanguageCode() : "");
  for (int i = 0; i < tabs->Tabs(); ++i) {
    std::string caption = tabs->TabCaption(i);
    // Tabs done before have an empty caption, so a second call passes over them and keeps their
    // pictures.
    if (caption.empty()) continue;
    auto picture = renderer->TextToPic(caption, font.name, font.size, true, font.charset, 0,
                                       com::Variant(), &form);
    // The picture is stored as caption and font name joined by "|"; the plain caption is then
    // cleared so that the text does not show twice.
    tabs->SetTabPicture(i, picture ? picture->Caption() + "|" + picture->FontName() : "");
    tabs->SetTabCaption(i, "");
  }
}

void ReleaseResourceLog() {
  com::Try([] { iface::Make(iface::Services().resourceLog, "ResourceLog")->Unload(); });
}

void SetHelpContext(ui::Form& form, const std::string& id) {
  // The id arrives as text and goes through the Variant conversion: "1203" gives 1203.
  form.SetHelpContextID(com::Variant(id).ToLong());
}

std::string CreateToolbarTag(const std::string& action, const std::string& group,
                             const std::string& type) {
  const com::Variant& business = G().gBusiness;
  if (!business.IsObject() || !business.Obj()) return "";
  // The module's own portal class is called directly; another business object gets the same call
  // by name. Without a business object the tag is empty.
  if (auto portal = std::dynamic_pointer_cast<iface::PortalObject>(business.Obj()))
    return portal->CreatePortalToolbarTag(action, group, type);
  return com::CallMethod(business, "CreatePortalToolbarTag",
                         {com::Variant(action), com::Variant(group), com::Variant(type)})
      .ToString();
}

// Shows a column at width 1200 when some cell below the fixed rows holds a value outside `list`,
// and hides it at width 0 otherwise; both ends of the column range are included. The list needs a
// comma at each end: with ",0,0.00," a column of "0" and blanks is hidden, and one "5" shows it. A
// grid without data rows hides the whole range.
void HideColsByValueList(ui::Control& gridControl, int16_t first, int16_t last,
                         const std::string& list) {
  auto& grid = Grid(gridControl);
  for (int col = first; col <= last; ++col) {
    bool hasData = false;
    for (int row = grid.FixedRows(); row < grid.Rows() && !hasData; ++row) {
      std::string cell = text::Trim(grid.TextMatrix(row, col));
      if (!cell.empty() && list.find("," + cell + ",") == std::string::npos) hasData = true;
    }
    grid.SetColWidth(col, hasData ? 1200 : 0);
  }
}

// Lays the form out from the bottom up and then from the top down: the pagers hang on the form's
// height, the list on the label, and the splitter's top divides what is left. Each step reads
// values set by the steps before it, so they cannot be reordered freely. A missing control raises
// 91 in its own step and is passed over.
void LayoutListDetail(ui::Control* list, ui::Control* detail, ui::Control* splitter,
                      ui::Control* listPager, ui::Control* detailPager, ui::Control* label) {
  // Evaluated anew inside each step, so a missing list or parent fails there and not at the start.
  auto form = [&]() -> ui::Form& { return Need(Need(list).Parent()); };
  // Sets a property by name, since MinTop and MaxTop are not reached through the general control
  // type here.
  auto let = [](ui::Control* c, const char* name, long v) {
    std::vector<com::Variant> args{com::Variant(static_cast<int>(v))};
    Need(c).Invoke(name, com::CallKind::PropertyLet, args);
  };
  auto move = [](ui::Control* c, long left, long top, long width, long height) {
    // In a window too small for the layout the size turns negative; raising 380 before Move leaves
    // the control where it was.
    if (width < 0 || height < 0) com::Raise(380);
    Need(c).Move(left, top, width, height);
  };
  com::Try([&] { Need(detailPager).SetWidth(form().ScaleWidth() - 300); });
  // With a scale height of 8600 and a pager 400 high the top is 8000, leaving 200 free below it.
  com::Try([&] { Need(detailPager).SetTop(form().ScaleHeight() - 200 - Need(detailPager).Height()); });
  com::Try([&] { Need(detailPager).SetLeft(Need(list).Left()); });
  com::Try([&] { Need(listPager).SetWidth(Need(detailPager).Width()); });
  com::Try([&] { Need(listPager).SetTop(Need(detailPager).Top()); });
  com::Try([&] { Need(listPager).SetLeft(Need(list).Left()); });
  com::Try([&] { Need(listPager).SetHeight(Need(detailPager).Height()); });
  com::Try([&] { Need(label).SetTop(200); });
  // A label 300 high at 200 puts the list at 600.
  com::Try([&] { Need(list).SetTop(Need(label).Top() + Need(label).Height() + 100); });
  com::Try([&] { Need(list).SetWidth(Need(listPager).Width()); });
  com::Try([&] { Need(list).SetLeft(Need(label).Left()); });
  com::Try([&] { Need(detail).SetLeft(Need(label).Left()); });
  com::Try([&] { Need(detail).SetWidth(Need(list).Width()); });
  com::Try([&] { Need(splitter).SetLeft(Need(label).Left()); });
  com::Try([&] { let(splitter, "MinTop", 1000); });
  com::Try([&] { let(splitter, "MaxTop", form().ScaleHeight() - 1000); });
  com::Try([&] {
    // The list reaches down to the splitter: from 600 to a splitter at 4000 gives height 3400.
    move(list, 120, Need(list).Top(), Need(list).Width(), Need(splitter).Top() - Need(list).Top());
  });
  com::Try([&] { move(splitter, 120, Need(splitter).Top(), Need(list).Width(), 50); });
  com::Try([&] {
    // Read after the splitter has been moved, so its new height of 50 counts: the detail starts at
    // 4050 and, with the pagers at 8000, gets height 3950.
    long top = Need(splitter).Top() + Need(splitter).Height();
    move(detail, 120, top, Need(list).Width(), Need(listPager).Top() - top);
  });
  // Runs once both grids have their final size. A SuperGrid is called directly, another control by
  // name.
  auto adjust = [](ui::Control* c) {
    if (auto* g = dynamic_cast<ui::SuperGrid*>(&Need(c))) {
      g->AdJustGridWidth();
      return;
    }
    std::vector<com::Variant> none;
    Need(c).Invoke("AdJustGridWidth", com::CallKind::Method, none);
  };
  com::Try([&] { adjust(detail); });
  com::Try([&] { adjust(list); });
}

// Makes `exitForm` callable by name as "ExitForm". The handler is copied into the form, so
// whatever it refers to has to stay valid as long as the form can be called.
void ExposeExitForm(ui::Form& form, std::function<void(int16_t& cancel, int16_t& unloadMode)> exitForm) {
  form.Expose("ExitForm", [exitForm](std::vector<com::Variant>& args) {
    // Missing arguments read as 0. Both values are copied out and written back after the call, so
    // a late-bound caller sees the cancel flag the handler has set.
    int16_t cancel = args.size() > 0 ? args[0].ToInteger() : 0;
    int16_t mode = args.size() > 1 ? args[1].ToInteger() : 0;
    exitForm(cancel, mode);
    if (args.size() > 0) args[0] = com::Variant(cancel);
    if (args.size() > 1) args[1] = com::Variant(mode);
    return com::Variant();
  });
}

}  // namespace ca
