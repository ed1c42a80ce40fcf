// The base of every control of the headless forms toolkit.
//
// The pattern every form follows (see tests/platform/ui/sample_form_test.cpp):
//   - A form is a class deriving from ui::Form; its controls are members, named as the module names
//     them, each constructed with the form and its name: `ui::TextBox Text1{this, "Text1"};`.
//     Construction order is creation order, which is the order of `Controls`.
//   - Events are public std::function members named On<Event> (`Command1.OnClick`,
//     `SGD1.OnCellDataCheck`). The form assigns them in its constructor to its handler member
//     functions, named as the module names them (`Command1_Click`). An unassigned event is simply
//     not handled, as in the original.
//   - Properties are getter/setter pairs: `Text()` / `SetText(v)`, indexed ones take the index
//     first: `TextMatrix(r, c)` / `SetTextMatrix(r, c, v)`. Setting a property raises what the
//     original raised for a change made in code (a TextBox's Change, a flex grid's RowColChange).
//   - What a user does is a method named after the gesture (`Click()`, `Type(text)`, `SelectItem(i)`,
//     a grid's `EditCell(...)`): it raises the events in the order a real user's action raises them.
//     The portal's script reaches the same gestures by name through Form::Find() and the Script*
//     members below.
// Colours are OLE colours (long, low byte red); geometry is in twips. Nothing is drawn.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/object.h"

// A plain property: a getter `Name()`, a setter `SetName(v)` and its storage. Used inside a public
// section; leaves the section public.
#define UI_PROPERTY(Type, Name, Init)              \
  Type Name() const { return Name##_; }            \
  void Set##Name(Type v) { Name##_ = v; }          \
                                                   \
 private:                                          \
  Type Name##_ = Init;                             \
                                                   \
 public:
#define UI_TEXT_PROPERTY(Name)                                   \
  const std::string& Name() const { return Name##_; }            \
  void Set##Name(const std::string& v) { Name##_ = v; }          \
                                                                 \
 private:                                                        \
  std::string Name##_;                                           \
                                                                 \
 public:

namespace ui {

class Form;

// One late-bound call as a control's Invoke sees it, with helpers answering plain properties.
struct LateCall {
  const std::string& name;
  com::CallKind kind;
  std::vector<com::Variant>& args;
  bool Is(const char* member) const;
  bool Let() const { return kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet; }
  const com::Variant& Value() const;  // the value of a let (error 450 without one)
  long Arg(size_t i) const;           // an index argument (error 450 when missing)
  com::Variant Long(const std::function<long()>& get, const std::function<void(long)>& set) const;
  com::Variant Text(const std::function<std::string()>& get, const std::function<void(const std::string&)>& set) const;
  com::Variant Bool(const std::function<bool()>& get, const std::function<void(bool)>& set) const;
};

struct Font {
  std::string Name = "SimSun";
  double Size = 9;
  bool Bold = false;
  bool Italic = false;
  int Charset = 134;
};

// OLE colours the toolkit uses as defaults (system colours have the high bit set).
constexpr long kColorWindow = static_cast<long>(0x80000005);
constexpr long kColorWindowText = static_cast<long>(0x80000008);
constexpr long kColorButtonFace = static_cast<long>(0x8000000F);
constexpr long kColorHighlight = static_cast<long>(0x8000000D);
constexpr long kColorHighlightText = static_cast<long>(0x8000000E);

class Control : public com::Object {
 public:
  // `index` >= 0 makes the control an element of a control array.
  Control(Form* form, std::string typeName, std::string name, int index = -1);
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form* Parent() const { return form_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // -1 outside a control array
  // The type name as the runtime's TypeName() gives it ("TextBox", "SuperGrid", ...).
  const std::string& TypeName() const { return typeName_; }
  std::string ClassName() const override { return typeName_; }
  // "Name" or "Name(Index)".
  std::string FullName() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  // Visible and inside a visible container, on the container's current tab when it is a tabbed
  // dialog, on a visible form: what a user could see.
  bool EffectiveVisible() const;
  // Usable by a user: effectively visible and enabled, with every container enabled.
  bool EffectiveEnabled() const;

  // The container (a Frame, PictureBox or tabbed dialog; none: the form) and, for a tabbed dialog,
  // the tab the control sits on.
  Control* Container() const { return container_; }
  int ContainerTab() const { return containerTab_; }
  void SetContainer(Control* container, int tab = -1);

  UI_PROPERTY(long, Left, 0)
  UI_PROPERTY(long, Top, 0)
  UI_PROPERTY(long, Width, 1215)
  UI_PROPERTY(long, Height, 375)
  UI_PROPERTY(long, BackColor, kColorButtonFace)
  UI_PROPERTY(long, ForeColor, kColorWindowText)
  UI_PROPERTY(int, TabIndex, 0)
  UI_PROPERTY(bool, TabStop, true)
  UI_PROPERTY(long, HelpContextID, 0)
  UI_PROPERTY(int, MousePointer, 0)
  UI_TEXT_PROPERTY(Tag)
  UI_TEXT_PROPERTY(ToolTipText)
  void Move(long left, long top = -1, long width = -1, long height = -1);
  Font& GetFont() { return font_; }
  const Font& GetFont() const { return font_; }

  // Focus. SetFocus on a hidden or disabled control is error 5, as in the original.
  void SetFocus();
  bool HasFocus() const;

  // Events every control raises.
  std::function<void()> OnGotFocus;
  std::function<void()> OnLostFocus;
  std::function<void(int& keyCode, int shift)> OnKeyDown;
  std::function<void(int& keyCode, int shift)> OnKeyUp;
  std::function<void(int& keyAscii)> OnKeyPress;

  // A key pressed while this control has the focus (after the form's key preview).
  void PressKey(int keyCode, int shift = 0);
  // What the control itself does with a key its KeyDown handlers left alone (Escape in a grid
  // cancels the cell being edited); the form's PressKey calls it too.
  virtual void KeyDefault(int keyCode, int shift) { (void)keyCode, (void)shift; }

  // Raised before the focus leaves the control; a handler setting cancel keeps the focus here.
  // Controls without a Validate event answer false.
  virtual bool RaiseValidate() { return false; }

  // The script's gestures. `text` is what the script gives; controls that cannot take it raise
  // error 438 as a late-bound call would.
  virtual void ScriptSet(const std::string& text);
  virtual void ScriptClick();
  // One line of state for render(): "" when the control has none worth showing.
  virtual std::string Describe() const { return ""; }

  // Late-bound access to the common members (Name, Visible, Enabled, Left, Top, Width, Height, Tag,
  // BackColor, ForeColor, TabIndex, HelpContextID, SetFocus, Move); controls add their own.
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 protected:
  // Raises error 5 unless a user could reach the control now.
  void RequireUsable() const;

 private:
  friend class Form;
  Form* form_;
  std::string typeName_;
  std::string name_;
  int index_;
  bool visible_ = true;
  bool enabled_ = true;
  Control* container_ = nullptr;
  int containerTab_ = -1;
  Font font_;
};

// A control array: elements created with indexes 0..count-1 (VB's Load adds more).
template <class T>
class ControlArray {
 public:
  ControlArray(Form* form, const std::string& name, int count) : form_(form), name_(name) {
    for (int i = 0; i < count; ++i) Load(i);
  }
  T& operator[](int index) {
    for (auto& e : items_)
      if (e->Index() == index) return *e;
    com::Raise(340, "Control array element '" + std::to_string(index) + "' doesn't exist");
  }
  T& operator()(int index) { return (*this)[index]; }
  int Count() const { return static_cast<int>(items_.size()); }
  int LBound() const { return items_.empty() ? 0 : items_.front()->Index(); }
  int UBound() const { return items_.empty() ? -1 : items_.back()->Index(); }
  // Load statement: a new element (error 360 when the index is taken).
  T& Load(int index) {
    for (auto& e : items_)
      if (e->Index() == index) com::Raise(360, "Object already loaded");
    items_.push_back(std::make_unique<T>(form_, name_, index));
    return *items_.back();
  }
  // Wires one handler, taking the index, to every element's event.
  template <class Member, class Handler>
  void Each(Member member, Handler handler) {
    for (auto& e : items_) {
      int i = e->Index();
      (e.get()->*member) = [handler, i](auto&&... args) { handler(i, args...); };
    }
  }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }

 private:
  Form* form_;
  std::string name_;
  std::vector<std::unique_ptr<T>> items_;
};

// Text of a long for renders and errors.
std::string ToText(long v);
// Upper-cases ASCII letters (type names, keys).
std::string Upper(const std::string& s);
bool SameText(const std::string& a, const std::string& b);

}  // namespace ui
