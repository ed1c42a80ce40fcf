// A form of the headless toolkit. The module's forms derive from it, hold their controls as members
// and wire their handlers in the constructor (see control.h for the pattern).
//
// Lifecycle: Load() raises Load once (a form whose Load unloads it cannot be shown: error 364); Show() loads, makes the form visible and raises Activate
// (and Resize the first time); Show(kModal) then runs the driver queued for the form (kind "modal",
// see interactions.h) and returns when the form is hidden or unloaded. With no driver, or a driver
// that leaves the form open, the dialog is closed as by its close box and the record is flagged.
// Unload() raises QueryUnload(cancel, mode) and Unload(cancel); either may keep the form loaded.
//
// Ownership: a form made shared (std::make_shared) is owned by the list of loaded forms from Load
// to Unload, so a modeless window outlives whoever opened it and its Unload always runs. A form
// that unloads itself inside a toolkit call (its own button's handler) is released when that call
// returns. A form that is not shared (a member, a local) is listed but not owned.
//
// Public members: a form declares them once in its constructor, `Expose("gOpen", gOpen)`, and its
// public methods `Expose("ReLoadData", [this] { ReLoadData(); })`; late-bound callers (the openers'
// SetVar/GetVar/Call) reach them by name, without regard to case. "<toolbar>_ButtonClick" with a
// button key reaches that toolbar's OnButtonClick handler.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/com/object.h"
#include "platform/ui/control.h"

namespace ui {

constexpr int kModeless = 0;
constexpr int kModal = 1;

// QueryUnload modes.
constexpr int vbFormControlMenu = 0;  // the close box
constexpr int vbFormCode = 1;         // Unload in code
constexpr int vbAppWindows = 2;
constexpr int vbAppTaskManager = 3;
constexpr int vbFormMDIForm = 4;
constexpr int vbFormOwner = 5;

// Shift masks of key events.
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

class Form : public com::Object {
 public:
  explicit Form(std::string name);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  std::string ClassName() const override { return name_; }

  // Lifecycle.
  bool Loaded() const { return loaded_; }
  void Load();
  void Show(int modal = kModeless);
  void Hide();
  // Unload in code; false when QueryUnload or Unload cancelled it.
  bool Unload() { return UnloadWith(vbFormCode); }
  // The user closes the window by its close box.
  bool Close() { return UnloadWith(vbFormControlMenu); }
  bool UnloadWith(int mode);
  bool Modal() const { return modal_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  UI_TEXT_PROPERTY(Caption)
  UI_TEXT_PROPERTY(Icon)
  UI_TEXT_PROPERTY(Tag)
  // The key a portal form is hosted under; the portal sets it, the form's unload hands it back.
  UI_TEXT_PROPERTY(proxykey)
  // A number unique to the form, for the calls that identify a window by its handle.
  long hWnd() const { return hWnd_; }
  UI_PROPERTY(long, HelpContextID, 0)
  UI_PROPERTY(int, MousePointer, 0)
  UI_PROPERTY(bool, KeyPreview, false)
  UI_PROPERTY(bool, Enabled, true)
  UI_PROPERTY(int, BorderStyle, 2)
  UI_PROPERTY(int, WindowState, 0)
  UI_PROPERTY(long, BackColor, kColorButtonFace)

  // Geometry in twips. A change of size on a loaded form raises Resize.
  long Left() const { return left_; }
  void SetLeft(long v) { left_ = v; }
  long Top() const { return top_; }
  void SetTop(long v) { top_ = v; }
  long Width() const { return width_; }
  void SetWidth(long v);
  long Height() const { return height_; }
  void SetHeight(long v);
  void Move(long left, long top = -1, long width = -1, long height = -1);
  // The inside: the size less the borders (60 twips each side on a sizable or fixed border) and the
  // caption bar (330 twips). BorderStyle 0 has neither.
  long ScaleWidth() const;
  long ScaleHeight() const;
  Font& GetFont() { return font_; }

  // Controls in creation order.
  const std::vector<Control*>& Controls() const { return controls_; }
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // By name without regard to case; `index` for an element of a control array. nullptr when absent.
  Control* Find(const std::string& name, int index = -1) const;
  // "name" or "name(index)"; error 730 ("Control 'x' not found") when absent.
  Control& ControlByName(const std::string& reference) const;
  // The first control whose upper-cased type name equals the upper-cased `typeName`.
  Control* FindByType(const std::string& typeName) const;

  Control* ActiveControl() const { return active_; }

  // Events.
  std::function<void()> OnLoad;
  std::function<void()> OnActivate;
  std::function<void()> OnDeactivate;
  std::function<void(int& cancel, int mode)> OnQueryUnload;
  std::function<void(int& cancel)> OnUnload;
  std::function<void()> OnResize;
  std::function<void(int& keyCode, int shift)> OnKeyDown;
  std::function<void(int& keyCode, int shift)> OnKeyUp;
  std::function<void(int& keyAscii)> OnKeyPress;
  std::function<void()> OnClick;

  // A key pressed on the form: with KeyPreview (or with no control focused) the form's KeyDown sees it first (a handler setting
  // the key code to 0 swallows it), then the active control's; KeyUp likewise.
  void PressKey(int keyCode, int shift = 0);

  // The script's gestures by control name ("name" or "name(index)").
  void ScriptSet(const std::string& control, const std::string& value);
  void ScriptClick(const std::string& control);
  int ScriptCell(const std::string& grid, int row, int col, const std::string& text);
  void ScriptSelect(const std::string& combo, const std::string& item);
  void ScriptToolbar(const std::string& toolbar, const std::string& key);

  // Late-bound members: Name, Caption, Visible, Enabled, Left, Top, Width, Height, ScaleWidth,
  // ScaleHeight, HelpContextID, MousePointer, Tag, Show, Hide, Refresh, ZOrder, Controls count
  // as "ControlCount".
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;

  // Public members declared by the form (see the top of this file).
  template <class T>
  void Expose(const std::string& name, T& member);
  void Expose(const std::string& name, std::function<void()> method);
  void Expose(const std::string& name, std::function<com::Variant(std::vector<com::Variant>&)> method);

  // For controls.
  void Register(Control* c);
  void Unregister(Control* c);
  // Moves the focus; false when the active control's Validate kept it.
  bool MoveFocus(Control* to);
  void ClearFocus(Control* c);

 private:
  void RunModal();
  struct Member {
    std::function<com::Variant()> get;
    std::function<void(const com::Variant&)> let;
    std::function<com::Variant(std::vector<com::Variant>&)> call;
  };
  std::map<std::string, Member> members_;  // upper-cased names
  std::string name_;
  bool loaded_ = false;
  bool visible_ = false;
  bool modal_ = false;
  bool shownOnce_ = false;
  long hWnd_;
  long left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
  Font font_;
  std::vector<Control*> controls_;
  Control* active_ = nullptr;
};

template <class T>
void Form::Expose(const std::string& name, T& member) {
  Member m;
  m.get = [&member] { return com::Variant(member); };
  m.let = [&member](const com::Variant& v) {
    if constexpr (std::is_same_v<T, com::Variant>) member = v;
    else if constexpr (std::is_same_v<T, std::string>) member = v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
    else if constexpr (std::is_same_v<T, bool>) member = v.ToBool();
    else if constexpr (std::is_same_v<T, int16_t>) member = v.ToInteger();
    else if constexpr (std::is_integral_v<T>) member = static_cast<T>(v.ToLong());
    else member = static_cast<T>(v.ToDouble());
  };
  members_[Upper(name)] = std::move(m);
}

// The forms that are loaded, in load order (VB's Forms collection).
std::vector<Form*> LoadedForms();
// The form a user would be looking at: the last one shown or activated that is still visible;
// nullptr when none is.
Form* ActiveForm();

}  // namespace ui
