#include "platform/ui/control.h"

#include <cctype>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace ui {

std::string ToText(long v) { return std::to_string(v); }

std::string Upper(const std::string& s) {
  std::string out = s;
  for (auto& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

Control::Control(Form* form, std::string typeName, std::string name, int index)
    : form_(form), typeName_(std::move(typeName)), name_(std::move(name)), index_(index) {
  if (form_) form_->Register(this);
}

Control::~Control() {
  if (form_) form_->Unregister(this);
}

std::string Control::FullName() const {
  return index_ >= 0 ? name_ + "(" + std::to_string(index_) + ")" : name_;
}

bool Control::EffectiveVisible() const {
  if (!visible_) return false;
  if (container_) {
    if (!container_->EffectiveVisible()) return false;
    if (auto* tabs = dynamic_cast<const TabControl*>(container_); tabs && containerTab_ >= 0 &&
                                                                  tabs->Tab() != containerTab_)
      return false;
  }
  return !form_ || form_->Visible();
}

bool Control::EffectiveEnabled() const {
  if (!enabled_) return false;
  if (container_ && !container_->EffectiveEnabled()) return false;
  return !form_ || form_->Enabled();
}

void Control::SetContainer(Control* container, int tab) {
  for (Control* c = container; c; c = c->container_)
    if (c == this) com::Raise(5, "A control cannot contain itself", name_);
  container_ = container;
  containerTab_ = tab;
}

void Control::Move(long left, long top, long width, long height) {
  SetLeft(left);
  if (top >= 0) SetTop(top);
  if (width >= 0) SetWidth(width);
  if (height >= 0) SetHeight(height);
}

void Control::RequireUsable() const {
  if (!EffectiveVisible() || !EffectiveEnabled())
    com::Raise(5, "Invalid procedure call or argument: " + FullName() + " is not visible and enabled",
               name_);
}

void Control::SetFocus() {
  RequireUsable();
  if (form_) form_->MoveFocus(this);
}

bool Control::HasFocus() const { return form_ && form_->ActiveControl() == this; }

void Control::PressKey(int keyCode, int shift) {
  int key = keyCode;
  if (OnKeyDown) OnKeyDown(key, shift);
  if (key == 0) return;
  if (OnKeyUp) OnKeyUp(key, shift);
}

void Control::ScriptSet(const std::string&) {
  com::Raise(438, "", FullName());
}

void Control::ScriptClick() { com::Raise(438, "", FullName()); }

namespace {
bool Is(const std::string& a, const char* b) { return SameText(a, b); }
long Arg(const std::vector<com::Variant>& args, size_t i) {
  return i < args.size() ? args[i].ToLong() : -1;
}
}  // namespace

com::Variant Control::Invoke(const std::string& name, com::CallKind kind,
                             std::vector<com::Variant>& args) {
  const bool get = kind == com::CallKind::PropertyGet || kind == com::CallKind::Method;
  const bool let = kind == com::CallKind::PropertyLet;
  auto longProp = [&](long (Control::*getter)() const, void (Control::*setter)(long)) -> com::Variant {
    if (let) {
      (this->*setter)(args.back().ToLong());
      return {};
    }
    return com::Variant(static_cast<int>((this->*getter)()));
  };
  if (Is(name, "Name") && get) return com::Variant(name_);
  if (Is(name, "Index") && get) return com::Variant(index_);
  if (Is(name, "Visible")) {
    if (let) return SetVisible(args.back().ToBool()), com::Variant();
    return com::Variant(visible_);
  }
  if (Is(name, "Enabled")) {
    if (let) return SetEnabled(args.back().ToBool()), com::Variant();
    return com::Variant(enabled_);
  }
  if (Is(name, "Left")) return longProp(&Control::Left, &Control::SetLeft);
  if (Is(name, "Top")) return longProp(&Control::Top, &Control::SetTop);
  if (Is(name, "Width")) return longProp(&Control::Width, &Control::SetWidth);
  if (Is(name, "Height")) return longProp(&Control::Height, &Control::SetHeight);
  if (Is(name, "BackColor")) return longProp(&Control::BackColor, &Control::SetBackColor);
  if (Is(name, "ForeColor")) return longProp(&Control::ForeColor, &Control::SetForeColor);
  if (Is(name, "HelpContextID")) return longProp(&Control::HelpContextID, &Control::SetHelpContextID);
  if (Is(name, "Tag")) {
    if (let) return SetTag(args.back().ToString()), com::Variant();
    return com::Variant(Tag());
  }
  if (Is(name, "SetFocus") && kind == com::CallKind::Method) return SetFocus(), com::Variant();
  if (Is(name, "Move") && kind == com::CallKind::Method) {
    Move(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3));
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

}  // namespace ui
