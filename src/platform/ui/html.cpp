#include "platform/ui/html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"

namespace ui {

namespace {

// The caption bar the page draws above a form's inside (22 pixels, as .form .caption is styled):
// the inside keeps the form's whole ScaleHeight below it.
constexpr long kCaptionTwips = 22 * kTwipsPerPixel;
// The portal's toolbar strip (26 pixels, as .form .portalbar is styled) above a form that shows its
// buttons there.
constexpr long kPortalBarTwips = 26 * kTwipsPerPixel;

std::string Px(long twips) { return std::to_string(twips / kTwipsPerPixel) + "px"; }

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + HtmlEscape(value) + "\"";
}

// The command a gesture sends: the words given, each made a word of the command line.
std::string Cmd(std::initializer_list<std::string> words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + CommandWord(w);
  return Attr("data-cmd", out);
}

// The command a typed or chosen value completes (the page appends the value as one word).
std::string SetCmd(std::initializer_list<std::string> words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + CommandWord(w);
  return Attr("data-set", out);
}

std::string Placed(const Control& c) {
  return "left:" + Px(c.Left()) + ";top:" + Px(c.Top()) + ";width:" + Px(c.Width()) +
         ";height:" + Px(c.Height()) + ";";
}

std::string Disabled(const Control& c) { return c.EffectiveEnabled() ? "" : " disabled"; }

// A control inside another names its container (data-in): the page's checks tell a control lying
// within its container from two lying on each other.
std::string OpenAt(const Control& c, const char* tag, const std::string& cls, const std::string& style) {
  return std::string("<") + tag + " class=\"ctl " + cls + "\"" + Attr("data-name", c.FullName()) +
         Attr("data-type", c.TypeName()) + Attr("style", style) +
         (c.Container() ? Attr("data-in", c.Container()->FullName()) : std::string());
}

std::string Open(const Control& c, const char* tag, const std::string& cls, const std::string& style = "") {
  return OpenAt(c, tag, cls, Placed(c) + style);
}

// A line runs from (X1, Y1) to (X2, Y2): a rule of one pixel, turned when it slants.
std::string LineStyle(const Line& l) {
  const double dx = static_cast<double>(l.X2() - l.X1()), dy = static_cast<double>(l.Y2() - l.Y1());
  const long length = std::lround(std::sqrt(dx * dx + dy * dy));
  std::string style = "left:" + Px(l.X1()) + ";top:" + Px(l.Y1()) + ";width:" + Px(std::max(length, kTwipsPerPixel)) +
                      ";height:0;border-top:1px solid " + CssColor(l.BorderColor()) + ";";
  if (dy != 0) {
    char turn[64];
    std::snprintf(turn, sizeof turn, "transform-origin:0 0;transform:rotate(%.2fdeg);", std::atan2(dy, dx) * 180 / 3.14159265358979);
    style += turn;
  }
  return style;
}

// Controls with nothing to show at run time (the suite's key hook among them).
bool HasNoFace(const Control& c) {
  return dynamic_cast<const Timer*>(&c) || dynamic_cast<const ImageList*>(&c) ||
         dynamic_cast<const CommonDialog*>(&c) || dynamic_cast<const CaptionManager*>(&c) ||
         c.TypeName() == "KITOKeyHookCtrl";
}

// A command's caption as shown: "&" marks the access key and is not shown ("&&" shows one).
std::string Shown(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

std::string Align(int alignment) {
  if (alignment >= 6 && alignment <= 8) return "right";
  if (alignment >= 3 && alignment <= 5) return "center";
  return "left";
}

std::string Grid(const FlexGrid& g, int maxRows) {
  auto* super = dynamic_cast<const SuperGrid*>(&g);
  std::vector<int> cols;
  for (int c = 0; c < g.Cols(); ++c)
    if (g.ColWidth(c) > 0) cols.push_back(c);
  const std::string name = g.FullName();
  const bool usable = g.EffectiveEnabled();
  std::string out = Open(g, "div", "grid", "overflow:auto;background:" + CssColor(g.BackColorBkg())) + ">";
  out += "<table><colgroup>";
  for (int c : cols) out += "<col style=\"width:" + Px(g.ColWidth(c)) + "\">";
  out += "</colgroup>";
  const int last = std::min(g.Rows(), g.FixedRows() + std::max(0, maxRows));
  // The rows a row selection reaches (a shift-click's) are drawn selected, the current one among them.
  const int selFrom = std::min(g.Row(), g.RowSel()), selTo = std::max(g.Row(), g.RowSel());
  for (int r = 0; r < last; ++r) {
    const bool fixedRow = r < g.FixedRows();
    const bool selected = !fixedRow && selFrom < selTo && r >= selFrom && r <= selTo;
    // A row whose typed values are not stored yet says so (the totals already count them).
    const bool unstored = !fixedRow && super && super->RowUnstored(r);
    if (fixedRow) out += "<tr class=\"fixed\">";
    else if (selected || unstored)
      out += std::string("<tr class=\"") + (selected ? "selected" : "") + (selected && unstored ? " " : "") +
             (unstored ? "unstored\"" + Attr("title", com::Message("Norv.portal.web.grid.unstored", "not stored yet")) : "\"") +
             ">";
    else out += "<tr>";
    for (int c : cols) {
      const bool fixed = fixedRow || c < g.FixedCols();
      const std::string text = g.ShownText(r, c);
      std::string style = "background:" + CssColor(g.ShownBackColor(r, c)) + ";text-align:" +
                          Align(g.ColAlignment(c));
      std::string cell = std::string(fixed ? "<th" : "<td") + Attr("style", style) +
                         " data-r=\"" + std::to_string(r) + "\" data-c=\"" + std::to_string(c) + "\"";
      const bool current = !fixed && r == g.Row() && c == g.Col();
      if (fixed) {
        out += cell + ">" + HtmlEscape(text) + "</th>";
        continue;
      }
      const std::string rs = std::to_string(r), cs = std::to_string(c);
      bool editable = usable && super && super->CellEditable(r, c);
      // The cell in its edit shows what is being typed (a refused text stays there to be
      // corrected); the page gives it the focus.
      const bool editing = super && super->Editing() && super->EditRow() == r && super->EditCol() == c;
      if (editable) {
        out += cell + " class=\"edit" + (current ? " current" : "") + (editing ? " editing" : "") + "\">";
        out += "<input" + Attr("value", editing ? super->EditText() : text) + SetCmd({"cell", name, rs, cs}) + ">";
        if (super->ColRefType(c) == 1) out += "<button class=\"browse\"" + Cmd({"browse", name, rs, cs}) + ">&hellip;</button>";
        out += "</td>";
      } else {
        out += cell + (current ? " class=\"ro current\"" : " class=\"ro\"");
        // A shift-click reaches the row selection from the current row to this one.
        if (usable)
          out += Cmd({"goto", name, rs, cs}) + Attr("data-dblcmd", "dblclick " + CommandWord(name) + " " + rs + " " + cs) +
                 Attr("data-shiftcmd", "rowsel " + CommandWord(name) + " " + rs);
        out += ">" + HtmlEscape(text) + "</td>";
      }
    }
    out += "</tr>";
  }
  if (super) {
    bool total = false;
    for (int c : cols)
      if (!super->TextMatrixTotal(c).empty()) total = true;
    if (total) {
      out += "<tr class=\"total\">";
      for (int c : cols)
        out += "<td" + Attr("style", "background:" + CssColor(super->BackColorTotal()) + ";text-align:" + Align(g.ColAlignment(c))) +
               ">" + HtmlEscape(super->ShownTotal(c)) + "</td>";
      out += "</tr>";
    }
  }
  out += "</table>";
  bool anyUnstored = false;
  for (int r = g.FixedRows(); super && r < last && !anyUnstored; ++r) anyUnstored = super->RowUnstored(r);
  if (anyUnstored)
    out += "<div class=\"unstored-note\" role=\"status\">" +
           HtmlEscape(com::Message("Norv.portal.web.grid.unstorednote", "The marked row holds typed values not stored yet")) +
           "</div>";
  if (last < g.Rows())
    out += "<div class=\"more\">" +
           HtmlEscape(com::Message("Norv.portal.web.grid.shown", "{0} of {1} rows shown",
                                   {std::to_string(last - g.FixedRows()), std::to_string(g.Rows() - g.FixedRows())})) +
           "</div>";
  return out + "</div>";
}

std::string TreeNodes(const TreeView& t, const std::vector<Node*>& nodes) {
  std::string out = "<ul>";
  const std::string name = t.FullName();
  for (const Node* n : nodes) {
    out += "<li>";
    if (n->Children() > 0)
      out += "<button class=\"twist\"" + Cmd({n->Expanded() ? "collapse" : "expand", name, n->Key()}) + ">" +
             (n->Expanded() ? "&minus;" : "+") + "</button>";
    out += "<span class=\"node" + std::string(n->Selected() ? " selected" : "") + "\"" +
           Cmd({"set", name, n->Key()}) + Attr("data-key", n->Key()) + ">" + HtmlEscape(n->Text()) + "</span>";
    if (n->Expanded() && n->Children() > 0) out += TreeNodes(t, n->ChildNodes());
    out += "</li>";
  }
  return out + "</ul>";
}

// The name of a toolbar button's picture in its image list, when it has one.
std::string PictureName(const Toolbar& t, const ToolbarButton& b) {
  ImageList* list = t.GetImageList();
  if (!list || b.Image().empty()) return b.Image();
  std::string picture = b.Image();
  com::Try([&] {
    const std::string& i = b.Image();
    picture = std::all_of(i.begin(), i.end(), [](char ch) { return ch >= '0' && ch <= '9'; })
                  ? list->Item(std::stoi(i)).Picture
                  : list->Item(i).Picture;
  });
  return picture;
}

// A toolbar's button as the page draws it, from the form's toolbar or the suite's mirror of one.
struct Tool {
  std::string key, caption, picture, tip;
  bool visible = true, enabled = true, pressed = false, separator = false, placeholder = false;
  std::vector<ButtonMenu> menus;  // a drop-down button's entries
};

// A placeholder keeps room in the toolbar for another control (its key tells which: "txt…" a
// text box, "combo…" a list). Nothing is placed in one here, so it shows as the room it keeps: a
// text box or list drawn there would take nothing, and would have no caption to say what it is for.
std::string Placeholder(const std::string& key) { return "<span class=\"place\"" + Attr("data-key", key) + "></span>"; }

// The buttons: each a `toolbar` command; a drop-down button a list of its entries, each a
// `toolbar NAME KEY ENTRY` command.
std::string Tools(const std::string& name, const std::vector<Tool>& tools, bool usable) {
  std::string out;
  for (const Tool& t : tools) {
    if (!t.visible) continue;
    if (t.separator) {
      out += "<span class=\"sep\"></span>";
      continue;
    }
    if (t.placeholder) {
      out += Placeholder(t.key);
      continue;
    }
    const std::string caption = t.caption.empty() ? t.key : t.caption;
    const bool enabled = t.enabled && usable;
    if (!t.menus.empty()) {
      out += "<select class=\"tool drop\"" + std::string(enabled ? "" : " disabled") + SetCmd({"toolbar", name, t.key}) +
             Attr("data-key", t.key) + "><option value=\"\" selected disabled>" + HtmlEscape(caption) + "</option>";
      for (const ButtonMenu& m : t.menus)
        if (m.Visible)
          out += "<option" + Attr("value", m.Key) + (m.Enabled ? "" : " disabled") + ">" +
                 HtmlEscape(m.Text.empty() ? m.Key : m.Text) + "</option>";
      out += "</select>";
      continue;
    }
    // A button with a picture and no caption (a reference button) shows a glyph, its picture's
    // name in its tip.
    const bool glyph = t.caption.empty() && !t.picture.empty();
    out += "<button class=\"tool" + std::string(t.pressed ? " pressed" : "") + "\"" + (enabled ? "" : " disabled") +
           Cmd({"toolbar", name, t.key}) + Attr("data-key", t.key) +
           Attr("title", !t.tip.empty() ? t.tip : glyph ? t.picture : caption) + ">" +
           (glyph ? std::string("&hellip;")
                  : (t.picture.empty() ? "" : "<span class=\"pic\">[" + HtmlEscape(t.picture) + "]</span> ") + HtmlEscape(caption)) +
           "</button>";
  }
  return out;
}

std::string SuiteTools(const SuiteToolbar& s) {
  std::vector<Tool> tools;
  for (const auto& e : s.Entries())
    tools.push_back(Tool{e.key, e.caption, "", "", e.visible, e.enabled, false, e.separator, e.placeholder, e.menus});
  // On the portal the buttons are pressed while the control itself stays hidden.
  return Tools(s.FullName(), tools, s.OnPortal() ? s.Parent() && s.Parent()->Enabled() : s.EffectiveEnabled());
}

std::string Children(const Form& form, const Control* container, int maxRows);

std::string One(const Form& form, const Control& c, int maxRows) {
  const std::string name = c.FullName();
  const std::string colours = "background:" + CssColor(c.BackColor()) + ";color:" + CssColor(c.ForeColor()) + ";";
  if (auto* g = dynamic_cast<const FlexGrid*>(&c)) return Grid(*g, maxRows);
  if (auto* l = dynamic_cast<const Line*>(&c)) return OpenAt(c, "div", "line", LineStyle(*l)) + "></div>";
  if (auto* t = dynamic_cast<const TextBox*>(&c)) {
    std::string attrs = Disabled(c) + (t->Locked() ? " readonly" : "") + SetCmd({"set", name});
    if (t->MultiLine())
      return Open(c, "textarea", "text", colours) + attrs + ">" + HtmlEscape(t->Text()) + "</textarea>";
    return Open(c, "input", "text", colours) + attrs + (t->PasswordChar().empty() ? "" : " type=\"password\"") +
           Attr("value", t->Text()) + ">";
  }
  if (auto* l = dynamic_cast<const Label*>(&c))
    return Open(c, "div", "label", "color:" + CssColor(c.ForeColor()) + ";text-align:" + Align(l->Alignment() == 1 ? 7 : l->Alignment() == 2 ? 4 : 0)) +
           ">" + HtmlEscape(l->Caption()) + "</div>";
  if (auto* b = dynamic_cast<const CommandButton*>(&c))
    return Open(c, "button", std::string("button") + (b->Default() ? " default" : "")) + Disabled(c) +
           Cmd({"click", name}) + ">" + HtmlEscape(Shown(b->Caption())) + "</button>";
  if (auto* k = dynamic_cast<const CheckBox*>(&c))
    return Open(c, "label", std::string("check") + (k->Value() == 2 ? " grey" : "")) + "><input type=\"checkbox\"" +
           Disabled(c) + (k->Value() ? " checked" : "") + Cmd({"click", name}) + "> " + HtmlEscape(Shown(k->Caption())) + "</label>";
  if (auto* o = dynamic_cast<const OptionButton*>(&c))
    return Open(c, "label", "option") + "><input type=\"radio\"" + Disabled(c) + (o->Value() ? " checked" : "") +
           Cmd({"click", name}) + "> " + HtmlEscape(Shown(o->Caption())) + "</label>";
  if (auto* cb = dynamic_cast<const ComboBox*>(&c)) {
    std::string out = Open(c, "select", "combo") + Disabled(c) + (cb->Locked() ? " disabled" : "") + SetCmd({"select", name}) + ">";
    bool chosen = false;
    for (int i = 0; i < cb->ListCount(); ++i) {
      const bool sel = i == cb->ListIndex() || (cb->ListIndex() < 0 && !chosen && cb->List(i) == cb->Text());
      chosen = chosen || sel;
      out += "<option" + Attr("value", cb->List(i)) + (sel ? " selected" : "") + ">" + HtmlEscape(cb->List(i)) + "</option>";
    }
    if (!chosen) out += "<option selected disabled" + Attr("value", cb->Text()) + ">" + HtmlEscape(cb->Text()) + "</option>";
    return out + "</select>";
  }
  if (auto* lb = dynamic_cast<const ListBox*>(&c)) {
    std::string out = Open(c, "select", "list") + " size=\"2\"" + Disabled(c) + SetCmd({"set", name}) + ">";
    for (int i = 0; i < lb->ListCount(); ++i)
      out += "<option" + Attr("value", lb->List(i)) + (lb->Selected(i) || i == lb->ListIndex() ? " selected" : "") + ">" +
             (lb->Style() == 1 ? std::string(lb->Selected(i) ? "&#9745; " : "&#9744; ") : "") + HtmlEscape(lb->List(i)) + "</option>";
    return out + "</select>";
  }
  if (auto* f = dynamic_cast<const Frame*>(&c))
    return Open(c, "fieldset", "frame", colours) + "><legend>" + HtmlEscape(Shown(f->Caption())) + "</legend>" +
           Children(form, &c, maxRows) + "</fieldset>";
  if (auto* p = dynamic_cast<const PictureBox*>(&c)) {
    // A picture that stands for a mark shows that mark, its look in words as its tip.
    const PictureMark mark = p->Mark();
    const bool marked = !mark.text.empty();
    return Open(c, "div", marked ? "picture mark " + mark.look : std::string("picture"),
                colours + (p->BorderStyle() ? "border:1px solid #888;" : "")) +
           Attr("title", marked ? mark.tip : p->Picture()) + (marked ? Attr("data-look", mark.look) : std::string()) + ">" +
           (marked ? "<span class=\"glyph\">" + HtmlEscape(mark.text) + "</span>" : std::string()) + Children(form, &c, maxRows) +
           "</div>";
  }
  if (auto* tab = dynamic_cast<const TabControl*>(&c)) {
    std::string out = Open(c, "div", "tabs") + "><div class=\"tabrow\">";
    for (int i = 0; i < tab->Tabs(); ++i) {
      if (!tab->TabVisible(i)) continue;
      out += "<button class=\"tab" + std::string(i == tab->Tab() ? " current" : "") + "\"" +
             (tab->TabEnabled(i) && c.EffectiveEnabled() ? "" : " disabled") + Cmd({"tab", name, std::to_string(i)}) +
             (tab->TabPicture(i).empty() ? "" : Attr("title", tab->TabPicture(i))) + ">" + HtmlEscape(tab->TabShownText(i)) + "</button>";
    }
    return out + "</div>" + Children(form, &c, maxRows) + "</div>";
  }
  if (auto* t = dynamic_cast<const TreeView*>(&c))
    return Open(c, "div", std::string("tree") + (c.EffectiveEnabled() ? "" : " off")) + ">" + TreeNodes(*t, t->GetNodes().Roots()) + "</div>";
  if (auto* p = dynamic_cast<const ProgressBar*>(&c)) {
    char v[64];
    std::snprintf(v, sizeof v, " max=\"%g\" value=\"%g\"", p->Max() - p->Min(), p->Value() - p->Min());
    return Open(c, "progress", "progress") + v + "></progress>";
  }
  if (auto* s = dynamic_cast<const StatusBar*>(&c)) {
    // A status bar sits along the bottom of the form, whatever its own geometry says; its height
    // is the least it takes (panels that wrap make it grow up).
    std::string out = Open(c, "div", "status", "left:0;top:auto;bottom:0;width:100%;height:auto;min-height:" + Px(c.Height()) + ";") + ">";
    if (s->Style() == 1) return out + "<span>" + HtmlEscape(s->SimpleText()) + "</span></div>";
    for (int i = 1; i <= s->PanelCount(); ++i) {
      const Panel& p = const_cast<StatusBar*>(s)->Panels(i);
      // A panel as wide as its design where there is room, else narrower, down to its text.
      if (p.Visible) out += "<span" + Attr("style", "max-width:" + Px(p.Width)) + Attr("data-key", p.Key) + ">" + HtmlEscape(p.Text) + "</span>";
    }
    return out + "</div>";
  }
  if (auto* d = dynamic_cast<const DatePicker*>(&c))
    return Open(c, "input", "date") + " type=\"date\"" + Disabled(c) + SetCmd({"set", name}) + Attr("value", d->ValueText()) + ">";
  if (auto* u = dynamic_cast<const UpDown*>(&c))
    return Open(c, "input", "updown") + " type=\"number\"" + Disabled(c) + SetCmd({"set", name}) +
           Attr("min", std::to_string(u->Min())) + Attr("max", std::to_string(u->Max())) +
           Attr("step", std::to_string(u->Increment())) + Attr("value", std::to_string(u->Value())) + ">";
  if (auto* t = dynamic_cast<const Toolbar*>(&c)) {
    std::vector<Tool> tools;
    for (int i = 1; i <= t->ButtonCount(); ++i) {
      const ToolbarButton& b = const_cast<Toolbar*>(t)->Buttons(i);
      Tool tool{b.Key(), b.Caption(), PictureName(*t, b), b.ToolTipText(), b.Visible(), b.Enabled(), b.Value() != 0,
                b.Style() == 3, b.Style() == 4, {}};
      if (b.Style() == 5) tool.menus = b.ButtonMenus();
      tools.push_back(std::move(tool));
    }
    return Open(c, "div", "toolbar") + ">" + Tools(name, tools, c.EffectiveEnabled()) + "</div>";
  }
  if (auto* s = dynamic_cast<const SuiteToolbar*>(&c))
    return Open(c, "div", "toolbar") + ">" + SuiteTools(*s) + "</div>";
  if (auto* p = dynamic_cast<const PageControl*>(&c)) {
    // The suite's pager: first, previous, the page typed, next, last; each a `page` command.
    std::string out = Open(c, "div", "pager") + ">";
    const long count = p->PageCount();
    const int page = p->Page();
    if (count <= 0 || page <= 0) return out + "<span class=\"pages\">" + HtmlEscape(c.Describe()) + "</span></div>";
    const bool usable = c.EffectiveEnabled();
    auto go = [&](const char* face, const std::string& title, long to, bool enabled) {
      return "<button" + std::string(usable && enabled ? Cmd({"page", name, std::to_string(to)}) : " disabled") +
             Attr("title", title) + ">" + face + "</button>";
    };
    out += go("&laquo;", com::Message("Norv.portal.web.pager.first", "first page"), 1, page > 1) +
           go("&lsaquo;", com::Message("Norv.portal.web.pager.previous", "previous page"), page - 1, page > 1);
    out += "<input type=\"number\" class=\"page\"" + std::string(usable ? "" : " disabled") + SetCmd({"page", name}) +
           Attr("min", "1") + Attr("max", std::to_string(count)) + Attr("value", std::to_string(page)) + ">";
    out += "<span class=\"pages\">/ " + std::to_string(count) + "</span>";
    out += go("&rsaquo;", com::Message("Norv.portal.web.pager.next", "next page"), page + 1, page < count) +
           go("&raquo;", com::Message("Norv.portal.web.pager.last", "last page"), count, page < count);
    return out + "</div>";
  }
  // A shape (the swatch of a colour beside its label) is a bordered box filled with its colour.
  if (c.TypeName() == "Shape")
    return Open(c, "div", "shape", "border:1px solid " + CssColor(c.ForeColor()) + ";background:" + CssColor(c.BackColor()) + ";") +
           "></div>";
  // Any other control that holds others (a splitter) is only where they lie: it shows nothing of
  // its own that they would leave uncovered.
  const auto& all = form.Controls();
  if (std::any_of(all.begin(), all.end(), [&](const Control* k) { return k->Container() == &c; }))
    return Open(c, "div", "box") + "></div>";
  // Anything else shows its type and state.
  const std::string state = c.Describe();
  return Open(c, "div", "other") + ">" + HtmlEscape(c.TypeName() + (state.empty() ? "" : ": " + state)) + "</div>";
}

// A suite toolbar mirroring no form toolbar has no buttons, and a page control bound to nothing
// has no pages: there is nothing of them to draw.
bool NothingToDraw(const Control& c) {
  auto* bar = dynamic_cast<const SuiteToolbar*>(&c);
  auto* pager = dynamic_cast<const PageControl*>(&c);
  return (bar && bar->Entries().empty()) || (pager && !pager->Pageable());
}

// Whether the page draws the control (its container drawn): nothing of one without width or height
// shows, not even its border.
bool Drawn(const Control& c) {
  return c.EffectiveVisible() && !HasNoFace(c) && !NothingToDraw(c) && c.Width() > 0 && c.Height() > 0;
}

std::string Children(const Form& form, const Control* container, int maxRows) {
  std::string out;
  for (const Control* c : form.Controls()) {
    if (c->Container() != container || !Drawn(*c)) continue;
    out += One(form, *c, maxRows);
    // Frames, picture boxes and tabbed dialogs hold their controls; any other container's sit
    // over it, placed within it.
    if (dynamic_cast<const Frame*>(c) || dynamic_cast<const PictureBox*>(c) || dynamic_cast<const TabControl*>(c))
      continue;
    const std::string inner = Children(form, c, maxRows);
    if (!inner.empty())
      out += "<div class=\"ctl holder\"" + Attr("data-holder", c->FullName()) + Attr("style", Placed(*c)) + ">" + inner + "</div>";
  }
  return out;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CommandWord(const std::string& text) {
  if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) return text;
  std::string word = "\"";
  for (char c : text) word += c == '"' ? std::string("\"\"") : std::string(1, c);
  return word + "\"";
}

std::string CssColor(long ole) {
  const unsigned long bits = static_cast<unsigned long>(ole) & 0xFFFFFFFFul;
  if (bits & 0x80000000ul) {
    switch (bits & 0xFF) {
      case 0x05: return "#ffffff";  // window
      case 0x08: return "#000000";  // window text
      case 0x0C: return "#ababab";  // application workspace
      case 0x0D: return "#0078d7";  // highlight
      case 0x0E: return "#ffffff";  // highlight text
      case 0x12: return "#000000";  // button text
      default: return "#f0f0f0";    // button face and the rest
    }
  }
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", static_cast<unsigned>(ole & 0xFF),
                static_cast<unsigned>((ole >> 8) & 0xFF), static_cast<unsigned>((ole >> 16) & 0xFF));
  return out;
}

std::vector<std::pair<std::string, std::string>> OverlappingControls(const Form& form) {
  struct Box {
    const Control* control;
    long left, top, right, bottom;
  };
  std::vector<Box> boxes;
  // Placed within its container, as the page places it.
  auto collect = [&](auto&& self, const Control* container, long left, long top) -> void {
    for (const Control* c : form.Controls()) {
      if (c->Container() != container || !Drawn(*c)) continue;
      long l = left + c->Left(), t = top + c->Top();
      // A status bar sits along the bottom of the form, whatever its own geometry says.
      if (dynamic_cast<const StatusBar*>(c) && !container) {
        l = 0;
        t = form.ScaleHeight() - c->Height();
      }
      auto* label = dynamic_cast<const Label*>(c);
      const bool covers = !dynamic_cast<const Line*>(c) && !(label && label->Caption().empty());
      if (covers) boxes.push_back({c, l, t, l + c->Width(), t + c->Height()});
      self(self, c, l, t);
    }
  };
  collect(collect, nullptr, 0, 0);
  auto holds = [](const Control* outer, const Control* inner) {
    for (const Control* c = inner->Container(); c; c = c->Container())
      if (c == outer) return true;
    return false;
  };
  // A frame is its border and caption: a control wholly within its inside lies on nothing of it.
  auto inside = [](const Box& frame, const Box& b) {
    return dynamic_cast<const Frame*>(frame.control) && b.left >= frame.left + kTwipsPerPixel &&
           b.right <= frame.right - kTwipsPerPixel && b.top >= frame.top + 12 * kTwipsPerPixel &&
           b.bottom <= frame.bottom - kTwipsPerPixel;
  };
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& a = boxes[i];
      const Box& b = boxes[j];
      if (holds(a.control, b.control) || holds(b.control, a.control) || inside(a, b) || inside(b, a)) continue;
      const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
      const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      if (w > kTwipsPerPixel && h > kTwipsPerPixel) out.emplace_back(a.control->FullName(), b.control->FullName());
    }
  return out;
}

std::string RenderHtml(const Form& form, int maxGridRows) {
  // The toolbars the form shows on the portal's toolbar: a strip under the caption, above the
  // form's inside.
  std::string bar;
  for (const Control* c : form.Controls())
    if (auto* s = dynamic_cast<const SuiteToolbar*>(c); s && s->OnPortal() && !s->Entries().empty())
      bar += "<div class=\"portalbar toolbar\"" + Attr("data-name", s->FullName()) + ">" + SuiteTools(*s) + "</div>";
  const long barTwips = bar.empty() ? 0 : kPortalBarTwips;
  std::string out = "<div class=\"form\"" + Attr("data-form", form.Name()) +
                    Attr("style", "width:" + Px(form.ScaleWidth()) + ";height:" +
                                      Px(form.ScaleHeight() + kCaptionTwips + barTwips) +
                                      ";background:" + CssColor(form.BackColor())) + ">";
  out += "<div class=\"caption\">" + HtmlEscape(form.Caption()) + "</div>" + bar + "<div class=\"inside\"" +
         (bar.empty() ? "" : Attr("style", "top:" + Px(kCaptionTwips + barTwips))) + ">";
  out += Children(form, nullptr, maxGridRows);
  return out + "</div></div>";
}

}  // namespace ui
