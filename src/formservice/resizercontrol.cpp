#include "formservice/resizercontrol.h"

#include <cmath>

#include "platform/com/error.h"
#include "platform/ui/form.h"

namespace ca {

namespace {
long Narrow16(long v) {
  if (v < -32768 || v > 32767) com::Raise(6, "Overflow");
  return v;
}
// System colours have the high bit set: stored as the signed 32-bit Long they are.
int32_t OleColor(long c) { return static_cast<int32_t>(static_cast<uint32_t>(c)); }
}  // namespace

Resizer::Resizer(ui::Form* form, std::string name)
    : ui::Control(form, "Resizer", std::move(name)),
      bar_(std::make_unique<ui::Label>(form, "lblResizer")) {
  SetWidth(4800);
  SetHeight(3600);
  bar_->SetContainer(this);
}

Resizer::~Resizer() = default;

std::vector<ui::Control*> Resizer::Contained() const {
  std::vector<ui::Control*> out;
  if (!Parent()) return out;
  for (ui::Control* c : Parent()->Controls())
    if (c != bar_.get() && c->Container() == this) out.push_back(c);
  return out;
}

ui::Control* Resizer::PaneControl(int slot) {
  auto panes = Contained();
  if (panes.size() < 2) return nullptr;
  return (slot == 1) != layout_.InvertControls() ? panes[0] : panes[1];
}

void Resizer::WithPanes(const std::function<void()>& step) {
  auto panes = Contained();
  ui::Control* ctl[2] = {panes.size() > 0 ? panes[0] : nullptr, panes.size() > 1 ? panes[1] : nullptr};
  PaneRect* rect[2] = {&layout_.a, &layout_.b};
  for (int i = 0; i < 2; ++i) {
    *rect[i] = PaneRect{};
    if (!ctl[i]) continue;
    rect[i]->present = true;
    rect[i]->left = static_cast<double>(ctl[i]->Left());
    rect[i]->top = static_cast<double>(ctl[i]->Top());
    rect[i]->width = static_cast<double>(ctl[i]->Width());
    rect[i]->height = static_cast<double>(ctl[i]->Height());
    rect[i]->visible = ctl[i]->Visible();
  }
  layout_.outerWidth = static_cast<double>(Width());
  layout_.outerHeight = static_cast<double>(Height());
  layout_.innerWidth = static_cast<double>(InnerWidth());
  layout_.innerHeight = static_cast<double>(InnerHeight());
  com::Try(step);
  for (int i = 0; i < 2; ++i) {
    if (!ctl[i]) continue;
    ctl[i]->Move(std::lround(rect[i]->left), std::lround(rect[i]->top), std::lround(rect[i]->width),
                 std::lround(rect[i]->height));
    ctl[i]->SetVisible(rect[i]->visible);
  }
  bar_->SetMousePointer(layout_.mousePointer);
}

void Resizer::Layout() {
  bar_->Move(0, 0, Width(), Height());
  WithPanes([&] { layout_.Layout(); });
}

void Resizer::Show() { Layout(); }

void Resizer::Resize(long width, long height) {
  SetWidth(width);
  SetHeight(height);
  Layout();
}

void Resizer::BarMouseDown(int button, float x, float y) {
  if (button == 1) layout_.MouseDown(x, y);
}

void Resizer::BarMouseMove(int button, float x, float y) {
  WithPanes([&] { layout_.MouseMove(button, x, y); });
}

void Resizer::SetSeparatorSize(int32_t v) {
  if (v >= 15) {
    bar_->Move(0, 0, Width(), Height());
    WithPanes([&] { layout_.SetSeparatorSize(v); });
  }
  Changed("SeparatorSize");
}

void Resizer::SetOrientation(int32_t v) {
  bar_->Move(0, 0, Width(), Height());
  WithPanes([&] { layout_.SetOrientation(v); });
  Changed("Orientation");
}

void Resizer::SetBorderStyle(long v) {
  borderStyle_ = Narrow16(v);
  Changed("BorderStyle");
}

void Resizer::SetInvertControls(bool v) {
  bar_->Move(0, 0, Width(), Height());
  WithPanes([&] { layout_.SetInvertControls(v); });
  Changed("InvertControls");
}

void Resizer::SetBackColorProperty(long v) {
  SetBackColor(v);
  Changed("BackColor");
}

void Resizer::SetAppearance(long v) {
  appearance_ = Narrow16(v);
  Changed("Appearance");
}

void Resizer::SetEnabledAll(bool v) {
  SetEnabled(v);
  for (ui::Control* c : Contained()) c->SetEnabled(v);
  Changed("Enabled");
}

std::string Resizer::ControlName(int slot) {
  ui::Control* c = PaneControl(slot);
  return c ? c->Name() : std::string();
}

void Resizer::SetMinControlSize(int slot, int32_t v) {
  layout_.SetMinControlSize(slot, v);
  Changed(slot == 1 ? "MinControlSize1" : "MinControlSize2");
}

void Resizer::SetControlVisible(int slot, bool v) {
  bool otherBefore = layout_.ControlVisible(3 - slot);
  bar_->Move(0, 0, Width(), Height());
  WithPanes([&] { layout_.SetControlVisible(slot, v); });
  if (!otherBefore && layout_.ControlVisible(3 - slot))
    Changed(slot == 1 ? "Control2Visible" : "Control1Visible");
  Changed(slot == 1 ? "Control1Visible" : "Control2Visible");
}

void Resizer::WriteProperties(PropertyBag& bag) const {
  auto put = [&](const char* name, const com::Variant& v, bool isDefault) {
    if (isDefault) bag.erase(name);
    else bag[name] = v;
  };
  // The numbered names follow container order, whatever the invert flag.
  bool inv = layout_.InvertControls();
  int32_t minA = layout_.MinControlSize(inv ? 2 : 1), minB = layout_.MinControlSize(inv ? 1 : 2);
  bool visA = layout_.ControlVisible(inv ? 2 : 1), visB = layout_.ControlVisible(inv ? 1 : 2);
  put("SeparatorSize", com::Variant(layout_.SeparatorSize()), layout_.SeparatorSize() == 45);
  put("Orientation", com::Variant(layout_.Orientation()), layout_.Orientation() == 1);
  put("BorderStyle", com::Variant::Integer(static_cast<int16_t>(borderStyle_)), borderStyle_ == 1);
  put("InvertControls", com::Variant(inv), !inv);
  put("BackColor", com::Variant(OleColor(BackColor())), BackColor() == ui::kColorButtonFace);
  put("Appearance", com::Variant::Integer(static_cast<int16_t>(appearance_)), appearance_ == 1);
  put("Enabled", com::Variant(Enabled()), Enabled());
  put("ControlName1", com::Variant(storedName1_), storedName1_.empty());
  put("ControlName2", com::Variant(storedName2_), storedName2_.empty());
  put("MinControlSize1", com::Variant(minA), minA == 90);
  put("MinControlSize2", com::Variant(minB), minB == 90);
  put("Control1Visible", com::Variant(visA), visA);
  put("Control2Visible", com::Variant(visB), visB);
}

void Resizer::ReadProperties(const PropertyBag& bag) {
  auto get = [&](const char* name, const com::Variant& def) {
    auto it = bag.find(name);
    return it == bag.end() ? def : it->second;
  };
  // Stored values replace the state without laying out: no pane moves until the control is shown.
  layout_.a = PaneRect{};
  layout_.b = PaneRect{};
  layout_.SetInvertControls(false);
  layout_.SetSeparatorSize(get("SeparatorSize", com::Variant(45)).ToLong());
  layout_.SetOrientation(get("Orientation", com::Variant(1)).ToLong());
  borderStyle_ = Narrow16(get("BorderStyle", com::Variant(1)).ToLong());
  SetBackColor(static_cast<long>(static_cast<uint32_t>(
      get("BackColor", com::Variant(OleColor(ui::kColorButtonFace))).ToLong())));
  appearance_ = Narrow16(get("Appearance", com::Variant(1)).ToLong());
  SetEnabled(get("Enabled", com::Variant(true)).ToBool());
  storedName1_ = get("ControlName1", com::Variant("")).ToString();
  storedName2_ = get("ControlName2", com::Variant("")).ToString();
  layout_.SetMinControlSize(1, get("MinControlSize1", com::Variant(90)).ToLong());
  layout_.SetMinControlSize(2, get("MinControlSize2", com::Variant(90)).ToLong());
  layout_.SetControlVisible(1, get("Control1Visible", com::Variant(true)).ToBool());
  layout_.SetControlVisible(2, get("Control2Visible", com::Variant(true)).ToBool());
  layout_.SetInvertControls(get("InvertControls", com::Variant(false)).ToBool());
}

com::Variant Resizer::Invoke(const std::string& name, com::CallKind kind,
                             std::vector<com::Variant>& args) {
  bool let = kind == com::CallKind::PropertyLet && !args.empty();
  auto slotOf = [&](const char* base) -> int {
    if (name == std::string(base) + "1") return 1;
    if (name == std::string(base) + "2") return 2;
    return 0;
  };
  if (name == "SeparatorSize") {
    if (let) SetSeparatorSize(args.back().ToLong());
    return com::Variant(SeparatorSize());
  }
  if (name == "Orientation") {
    if (let) SetOrientation(args.back().ToLong());
    return com::Variant(Orientation());
  }
  if (name == "BorderStyle") {
    if (let) SetBorderStyle(args.back().ToLong());
    return com::Variant(BorderStyle());
  }
  if (name == "InvertControls") {
    if (let) SetInvertControls(args.back().ToBool());
    return com::Variant(InvertControls());
  }
  if (name == "BackColor") {
    if (let) SetBackColorProperty(static_cast<long>(static_cast<uint32_t>(args.back().ToLong())));
    return com::Variant(OleColor(BackColor()));
  }
  if (name == "Appearance") {
    if (let) SetAppearance(args.back().ToLong());
    return com::Variant(Appearance());
  }
  if (name == "Enabled") {
    if (let) SetEnabledAll(args.back().ToBool());
    return com::Variant(Enabled());
  }
  if (int s = slotOf("ControlName")) {
    if (let && PaneControl(s)) com::Raise(382, "'Name' property cannot be set at run time");
    if (let) Changed(name);
    return com::Variant(ControlName(s));
  }
  if (int s = slotOf("MinControlSize")) {
    if (let) SetMinControlSize(s, args.back().ToLong());
    return com::Variant(MinControlSize(s));
  }
  if (name == "Control1Visible" || name == "Control2Visible") {
    int s = name[7] - '0';
    if (let) SetControlVisible(s, args.back().ToBool());
    return com::Variant(ControlVisible(s));
  }
  return ui::Control::Invoke(name, kind, args);
}

}  // namespace ca
