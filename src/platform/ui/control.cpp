/*
 * Shared behaviour of a form's controls: registration, inherited visibility and enabling,
 * containers, focus, key presses and late-bound access to members by name. A control registers
 * with its form when built and unregisters when destroyed, so a form it was given must still exist
 * at that point. Whether it can be used is worked out up the container chain and then at the form,
 * while the Visible and Enabled properties give back the control's own flag alone. A late-bound
 * call arrives at Control::Invoke, which wraps it in a LateCall and passes a getter and setter to
 * Long, Text or Bool; the call kind decides which one runs.
 */
#include "platform/ui/control.h"

#include <cctype>
#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/com/ascii.h"

namespace ui {

std::string ToText(long v) { return std::to_string(v); }

std::string Upper(const std::string& s) { return com::AsciiUpper(s); }

bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

Control::Control(Form* form, std::string typeName, std::string name, int index)
    : form_(form), typeName_(std::move(typeName)), name_(std::move(name)), index_(index) {
  // Runs while only the Control part exists, so a virtual call made from Register would not reach
  // the derived control.
  if (form_) form_->Register(this);
}

Control::~Control() {
  if (form_) form_->Unregister(this);
}

std::string Control::FullName() const {
  // A negative index means the control stands alone; index 0 is a real element, so "Text" with 0
  // gives "Text(0)" and with -1 gives "Text".
  return index_ >= 0 ? name_ + "(" + std::to_string(index_) + ")" : name_;
}

bool Control::EffectiveVisible() const {
  if (!visible_) return false;
  if (container_) {
    if (!container_->EffectiveVisible()) return false;
    // A negative containerTab_ ties the control to no page. With containerTab_ 1 and page 2
    // showing, the control is hidden though its own flag stays set.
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
  // Walks up from the new container, so an indirect loop is refused as well; a loop would make
  // EffectiveVisible and EffectiveEnabled recurse without end. The check precedes the assignment,
  // so a refused call keeps the old container.
  for (Control* c = container; c; c = c->container_)
    if (c == this) com::Raise(5, "A control cannot contain itself", name_);
  container_ = container;
  containerTab_ = tab;
}

void Control::Move(long left, long top, long width, long height) {
  SetLeft(left);
  // A negative top, width or height means "leave as it is"; left is set whatever its value.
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
  // Raises error 5 before the form is asked, so a refused call leaves the focus where it was.
  RequireUsable();
  if (form_) form_->MoveFocus(this);
}

bool Control::HasFocus() const { return form_ && form_->ActiveControl() == this; }

void Control::PressKey(int keyCode, int shift) {
  int key = keyCode;
  if (OnKeyDown) OnKeyDown(key, shift);
  // A key of 0 after OnKeyDown means the handler swallowed it: neither the control's default
  // action nor OnKeyUp follows.
  if (key == 0) return;
  KeyDefault(key, shift);
  if (OnKeyUp) OnKeyUp(key, shift);
}

void Control::ScriptSet(const std::string&) {
  com::Raise(438, "", FullName());
}

void Control::ScriptClick() { com::Raise(438, "", FullName()); }

namespace {
long Arg(const std::vector<com::Variant>& args, size_t i) {
  // An omitted argument becomes -1, which Move skips for top, width and height: a late-bound Move
  // with only 100 changes left alone.
  return i < args.size() ? args[i].ToLong() : -1;
}
}  // namespace

bool LateCall::Is(const char* member) const { return SameText(name, member); }

const com::Variant& LateCall::Value() const {
  if (args.empty()) com::Raise(450, "Wrong number of arguments or invalid property assignment");
  // In an assignment the assigned value comes last, after any indices.
  return args.back();
}

long LateCall::Arg(size_t i) const {
  // The assigned value does not count as an index: with arguments (2, "x") in an assignment,
  // Arg(0) is 2 and Arg(1) raises 450. The empty test keeps the unsigned size from wrapping below
  // zero.
  size_t available = Let() ? args.size() - (args.empty() ? 0 : 1) : args.size();
  if (i >= available) com::Raise(450, "Wrong number of arguments or invalid property assignment");
  return args[i].ToLong();
}

com::Variant LateCall::Long(const std::function<long()>& get, const std::function<void(long)>& set) const {
  if (Let()) {
    // An empty setter marks the property read-only, as Invoke does for Name and Index.
    if (!set) com::Raise(383, "Property is read-only");
    set(Value().ToLong());
    return {};
  }
  long v = get();
  // Where long is wider than 32 bits, a value outside the int range goes out as a double:
  // 3000000000 would not fit an int.
  if (v >= INT32_MIN && v <= INT32_MAX) return com::Variant(static_cast<int>(v));
  return com::Variant(static_cast<double>(v));
}

com::Variant LateCall::Text(const std::function<std::string()>& get,
                            const std::function<void(const std::string&)>& set) const {
  if (Let()) {
    if (!set) com::Raise(383, "Property is read-only");
    set(Value().ToString());
    return {};
  }
  return com::Variant(get());
}

com::Variant LateCall::Bool(const std::function<bool()>& get, const std::function<void(bool)>& set) const {
  if (Let()) {
    if (!set) com::Raise(383, "Property is read-only");
    set(Value().ToBool());
    return {};
  }
  return com::Variant(get());
}

com::Variant Control::Invoke(const std::string& name, com::CallKind kind,
                             std::vector<com::Variant>& args) {
  LateCall c{name, kind, args};
  if (c.Is("Name")) return c.Text([&] { return name_; }, nullptr);
  if (c.Is("Index")) return c.Long([&] { return index_; }, nullptr);
  if (c.Is("Visible")) return c.Bool([&] { return visible_; }, [&](bool v) { SetVisible(v); });
  if (c.Is("Enabled")) return c.Bool([&] { return enabled_; }, [&](bool v) { SetEnabled(v); });
  if (c.Is("Left")) return c.Long([&] { return Left(); }, [&](long v) { SetLeft(v); });
  if (c.Is("Top")) return c.Long([&] { return Top(); }, [&](long v) { SetTop(v); });
  if (c.Is("Width")) return c.Long([&] { return Width(); }, [&](long v) { SetWidth(v); });
  if (c.Is("Height")) return c.Long([&] { return Height(); }, [&](long v) { SetHeight(v); });
  if (c.Is("BackColor")) return c.Long([&] { return BackColor(); }, [&](long v) { SetBackColor(v); });
  if (c.Is("ForeColor")) return c.Long([&] { return ForeColor(); }, [&](long v) { SetForeColor(v); });
  if (c.Is("TabIndex")) return c.Long([&] { return TabIndex(); }, [&](long v) { SetTabIndex(static_cast<int>(v)); });
  if (c.Is("HelpContextID"))
    return c.Long([&] { return HelpContextID(); }, [&](long v) { SetHelpContextID(v); });
  if (c.Is("MousePointer"))
    return c.Long([&] { return MousePointer(); }, [&](long v) { SetMousePointer(static_cast<int>(v)); });
  if (c.Is("Tag")) return c.Text([&] { return Tag(); }, [&](const std::string& v) { SetTag(v); });
  if (c.Is("ToolTipText"))
    return c.Text([&] { return ToolTipText(); }, [&](const std::string& v) { SetToolTipText(v); });
  // Asked for with any kind but Method, this name falls through to com::Object::Invoke.
  if (c.Is("SetFocus") && kind == com::CallKind::Method) return SetFocus(), com::Variant();
  if (c.Is("Move") && kind == com::CallKind::Method) {
    Move(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3));
    return {};
  }
  if (c.Is("FontName")) return c.Text([&] { return font_.Name; }, [&](const std::string& v) { font_.Name = v; });
  if (c.Is("FontSize"))
    return c.Long([&] { return static_cast<long>(font_.Size); }, [&](long v) { font_.Size = static_cast<double>(v); });
  if (c.Is("FontBold")) return c.Bool([&] { return font_.Bold; }, [&](bool v) { font_.Bold = v; });
  if (c.Is("FontCharset")) return c.Long([&] { return font_.Charset; }, [&](long v) { font_.Charset = static_cast<int>(v); });
  return com::Object::Invoke(name, kind, args);
}

}  // namespace ui
