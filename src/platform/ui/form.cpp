/*
 * Runs the life of a form: load, show, modal wait, focus, keys, unload, and access to it by name
 * from scripts. Loading lists the form and, if it is shared, holds a reference to it; unloading
 * moves that reference to a second list, emptied when the outermost guarded call returns. Showing
 * loads first, then raises the resize and activation handlers, and a modal show is answered by a
 * queued driver or ends as if the close box were used. The Script methods and Invoke resolve a
 * name to a control, an exposed member or a built-in property and pass the work on. Handlers can
 * unload or hide the form under the running code, so state is tested again after several of them.
 */
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"

namespace ui {

namespace {
// The lists are never destroyed: a form held by a static (a window kept for the whole run) is
// destroyed at exit, possibly after lists created later, and its destructor still reaches them.
struct LoadedForm {
  // Not owning: the destructor must remove the entry, or the list would keep a dangling pointer.
  Form* form;
  std::shared_ptr<Form> owner;  // null for a form nobody shares
};
std::vector<LoadedForm>& LoadedList() {
  static auto* forms = new std::vector<LoadedForm>;
  return *forms;
}

// Forms unloaded during a toolkit call, released when the outermost call returns: a form that
// unloads itself from its own handler is still running that handler.
std::vector<std::shared_ptr<Form>>& Unloaded() {
  static auto* forms = new std::vector<std::shared_ptr<Form>>;
  return *forms;
}
int gCallDepth = 0;
// Guard for calls that may run handlers. Guards nest, and only the one that brings the depth back
// to zero releases the unloaded forms.
class InCall {
 public:
  InCall() { ++gCallDepth; }
  ~InCall() {
    if (--gCallDepth > 0) return;
    // The references move to a local first, so they are dropped after the shared list is already
    // empty. A form destructor that enters the toolkit again then finds nothing to release twice.
    auto released = std::move(Unloaded());
    Unloaded().clear();
  }
  InCall(const InCall&) = delete;
  InCall& operator=(const InCall&) = delete;
};
}  // namespace

// Returns a copy, so a caller may load or unload forms while walking it. The pointers do not keep
// the forms alive.
std::vector<Form*> LoadedForms() {
  std::vector<Form*> out;
  for (const auto& l : LoadedList()) out.push_back(l.form);
  return out;
}

namespace {
// Forms in the order they were last activated; the active one is the last still visible.
std::vector<Form*>& Activations() {
  static auto* order = new std::vector<Form*>;
  return *order;
}
// Removes the form before appending it, so it is listed once. Activating A, B, A leaves B, A; when
// A is then hidden, ActiveForm falls back to B.
void Activated(Form* f) {
  auto& a = Activations();
  a.erase(std::remove(a.begin(), a.end(), f), a.end());
  a.push_back(f);
}
void Forget(Form* f) {
  auto& a = Activations();
  a.erase(std::remove(a.begin(), a.end(), f), a.end());
}
}  // namespace

// Hidden forms stay in the order and are skipped here. Null when no activated form is visible.
Form* ActiveForm() {
  auto& a = Activations();
  for (auto it = a.rbegin(); it != a.rend(); ++it)
    if ((*it)->Visible()) return *it;
  return nullptr;
}

Form::Form(std::string name) : name_(std::move(name)) {
  static long next = 0x10000;
  // Handles are unique per form and step by 4: the first form gets 0x10004, the next 0x10008.
  hWnd_ = next += 4;
}

// A form without a shared owner can arrive here still loaded, so it takes itself off both lists. A
// shared one cannot, since its loaded entry holds a reference. No unload handler runs here.
Form::~Form() {
  auto& l = LoadedList();
  l.erase(std::remove_if(l.begin(), l.end(), [this](const LoadedForm& f) { return f.form == this; }),
          l.end());
  Forget(this);
  // Controls outliving their form (created apart from it) must not reach back into it.
  for (Control* c : controls_) c->form_ = nullptr;
}

void Form::Register(Control* c) { controls_.push_back(c); }

void Form::Unregister(Control* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  // The focus must not stay on a control that is gone, as PressKey and MoveFocus dereference it.
  if (active_ == c) active_ = nullptr;
}

void Form::Load() {
  if (loaded_) return;
  InCall call;
  // Set before OnLoad, so a handler that loads or shows its own form does not load it a second
  // time.
  loaded_ = true;
  // The lock gives null when no shared_ptr manages the form; otherwise the entry keeps the form
  // alive while loaded, even if its creator lets go.
  LoadedList().push_back({this, std::static_pointer_cast<Form>(weak_from_this().lock())});
  if (OnLoad) OnLoad();
}

void Form::Show(int modal) {
  // Spans the handlers and the modal run, so a shared form unloaded by one of them still exists
  // while the rest of this method reads its members.
  InCall call;
  Load();
  // OnLoad may have unloaded the form again.
  if (!loaded_) com::Raise(364, "Object was unloaded", name_);
  if (modal == kModal && visible_ && !modal_)
    com::Raise(400, "Form already displayed; can't show modally", name_);
  modal_ = modal == kModal;
  visible_ = true;
  if (!shownOnce_) {
    // Marked before the call, so a nested Show from OnResize does not raise it again. Unloading
    // resets the mark, and the next load gets a fresh first resize.
    shownOnce_ = true;
    if (OnResize) OnResize();
  }
  Activated(this);
  if (OnActivate) OnActivate();
  // Tests the member, not the argument: if OnActivate hid or unloaded the form, there is no modal
  // run left to do.
  if (modal_) RunModal();
}

void Form::RunModal() {
  InteractionRecord rec;
  rec.kind = "modal";
  rec.target = name_;
  Scripted driver;
  // Taking a driver and having one to call are separate tests; an empty driver is handled like
  // none queued.
  if (Interactions().Take("modal", name_, driver) && driver.driver) {
    try {
      driver.driver(*this);
    } catch (...) {
      // The error reaches the opener, as one raised inside a modal dialog does; the dialog is
      // left loaded but no longer modal.
      modal_ = false;
      visible_ = false;
      throw;
    }
    // Hiding ends a modal run just as unloading does, so a driver may leave the form loaded with
    // its state readable by the opener.
    if (!loaded_ || !visible_) {
      rec.answer = com::Variant("closed by its driver");
      Interactions().Record(std::move(rec));
      modal_ = false;
      return;
    }
    rec.note = "the driver left the dialog open";
  } else {
    rec.note = "no driver queued";
  }
  // Nobody closed it: the user gives up by the close box. A close refused by the form still ends
  // the modal loop here, since nobody is left to answer it.
  rec.scripted = false;
  bool closed = Close();
  if (!closed) {
    rec.note += "; the close box was refused";
    // After a refusal the form stays loaded and is only hidden.
    visible_ = false;
  }
  rec.answer = com::Variant("close box");
  Interactions().Record(std::move(rec));
  modal_ = false;
}

void Form::Hide() {
  visible_ = false;
  modal_ = false;
}

void Form::SetVisible(bool v) {
  if (v)
    Show(kModeless);
  else
    Hide();
}

// Returns false if either handler sets cancel, leaving the form loaded; OnUnload is not asked once
// OnQueryUnload has refused. A form that is not loaded counts as unloaded, and no handler runs.
bool Form::UnloadWith(int mode) {
  if (!loaded_) return true;
  InCall call;
  int cancel = 0;
  if (OnQueryUnload) OnQueryUnload(cancel, mode);
  if (cancel) return false;
  if (OnUnload) OnUnload(cancel);
  if (cancel) return false;
  loaded_ = false;
  visible_ = false;
  modal_ = false;
  shownOnce_ = false;
  // Focus is dropped without validation or lost-focus events, unlike in MoveFocus.
  active_ = nullptr;
  auto& l = LoadedList();
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (it->form != this) continue;
    // The reference is moved, not dropped, because this may be the last one and the form's own
    // code is still running.
    if (it->owner) Unloaded().push_back(std::move(it->owner));
    l.erase(it);
    // The erase invalidates the iterator, so the loop must stop here.
    break;
  }
  return true;
}

void Form::SetWidth(long v) {
  bool changed = v != width_;
  width_ = v;
  // The new size is stored first, so OnResize reads it, and setting the same width again inside
  // the handler does not recurse. Before loading, the size is only stored.
  if (changed && loaded_ && OnResize) OnResize();
}

void Form::SetHeight(long v) {
  bool changed = v != height_;
  height_ = v;
  if (changed && loaded_ && OnResize) OnResize();
}

// A negative top, width or height means "leave as is", while left is always taken. Move(100, -1,
// 5000, -1) changes left and width only. OnResize runs at most once, even if both sizes change,
// and not for a change of position alone.
void Form::Move(long left, long top, long width, long height) {
  left_ = left;
  if (top >= 0) top_ = top;
  bool changed = (width >= 0 && width != width_) || (height >= 0 && height != height_);
  if (width >= 0) width_ = width;
  if (height >= 0) height_ = height;
  if (changed && loaded_ && OnResize) OnResize();
}

long Form::ScaleWidth() const { return std::max(0L, width_ - (BorderStyle() ? 120 : 0)); }

// With a border, a height of 3000 gives 2550; a height below 450 gives 0, not a negative size.
long Form::ScaleHeight() const { return std::max(0L, height_ - (BorderStyle() ? 120 + 330 : 0)); }

Control* Form::Find(const std::string& name, int index) const {
  for (Control* c : controls_)
    if (SameText(c->Name(), name) && c->Index() == index) return c;
  return nullptr;
}

// Accepts "name" or "name(index)". For "txt(3)" the parenthesis is at 3 and the size is 6, so one
// character, "3", is parsed. Without an index, -1 is looked up. "txt()" fails to parse and raises
// the same error 730 as an unknown control.
Control& Form::ControlByName(const std::string& reference) const {
  std::string name = reference;
  int index = -1;
  auto open = reference.find('(');
  if (open != std::string::npos && reference.back() == ')') {
    name = reference.substr(0, open);
    try {
      index = std::stoi(reference.substr(open + 1, reference.size() - open - 2));
    } catch (const std::exception&) {
      com::Raise(730, "Control '" + reference + "' not found", name_);
    }
  }
  Control* c = Find(name, index);
  if (!c) com::Raise(730, "Control '" + reference + "' not found", name_);
  return *c;
}

Control* Form::FindByType(const std::string& typeName) const {
  std::string wanted = Upper(typeName);
  for (Control* c : controls_)
    if (Upper(c->TypeName()) == wanted) return c;
  return nullptr;
}

// Returns false, with the focus unchanged, when the current control's validation refuses.
// OnLostFocus runs while the old control is still active, OnGotFocus once the new one is. Null
// takes the focus away from all controls.
bool Form::MoveFocus(Control* to) {
  if (active_ == to) return true;
  if (active_) {
    Control* from = active_;
    if (from->RaiseValidate()) return false;
    if (from->OnLostFocus) from->OnLostFocus();
  }
  active_ = to;
  if (to && to->OnGotFocus) to->OnGotFocus();
  return true;
}

void Form::ClearFocus(Control* c) {
  if (active_ == c) active_ = nullptr;
}

// A key that is 0 after the key-down handlers is swallowed: no default action and no key-up
// follow. The focus is read afresh at each step, so a handler that moves it sends the rest to the
// new control.
void Form::PressKey(int keyCode, int shift) {
  InCall call;
  int key = keyCode;
  // The form sees the key first with KeyPreview, and as the one receiving it when no control has
  // the focus.
  if ((KeyPreview() || !active_) && OnKeyDown) OnKeyDown(key, shift);
  if (key != 0 && active_ && active_->OnKeyDown) active_->OnKeyDown(key, shift);
  if (key == 0) return;
  if (active_) active_->KeyDefault(key, shift);
  // Key-up starts from the original code, not from one changed during key-down.
  int up = keyCode;
  if ((KeyPreview() || !active_) && OnKeyUp) OnKeyUp(up, shift);
  if (up != 0 && active_ && active_->OnKeyUp) active_->OnKeyUp(up, shift);
}

void Form::ScriptSet(const std::string& control, const std::string& value) {
  InCall call;
  ControlByName(control).ScriptSet(value);
}

void Form::ScriptClick(const std::string& control) {
  InCall call;
  ControlByName(control).ScriptClick();
}

int Form::ScriptCell(const std::string& grid, int row, int col, const std::string& text) {
  InCall call;
  Control& c = ControlByName(grid);
  if (auto* g = dynamic_cast<SuperGrid*>(&c)) return g->EditCell(row, col, text);
  if (auto* f = dynamic_cast<FlexGrid*>(&c)) {
    // A plain flex grid is not editable by a user: the script can only move to the cell.
    if (!text.empty()) com::Raise(383, "'Text' property is read-only", c.FullName());
    return f->ClickCell(row, col) ? kEditEnded : kEditNotBegun;
  }
  com::Raise(438, "", c.FullName());
}

void Form::ScriptSelect(const std::string& combo, const std::string& item) {
  InCall call;
  Control& c = ControlByName(combo);
  if (auto* cb = dynamic_cast<ComboBox*>(&c)) return cb->SelectText(item);
  if (auto* lb = dynamic_cast<ListBox*>(&c)) return lb->ScriptSet(item);
  com::Raise(438, "", c.FullName());
}

void Form::ScriptToolbar(const std::string& toolbar, const std::string& key) {
  InCall call;
  Control& c = ControlByName(toolbar);
  if (auto* t = dynamic_cast<Toolbar*>(&c)) return t->ClickButton(key);
  if (auto* s = dynamic_cast<SuiteToolbar*>(&c)) return s->ClickButton(key);
  com::Raise(438, "", c.FullName());
}

void Form::Expose(const std::string& name, std::function<void()> method) {
  Member m;
  m.call = [method = std::move(method)](std::vector<com::Variant>&) {
    method();
    return com::Variant();
  };
  // Keyed in upper case, so lookup ignores case; exposing a name again replaces the earlier
  // member.
  members_[Upper(name)] = std::move(m);
}

void Form::Expose(const std::string& name,
                  std::function<com::Variant(std::vector<com::Variant>&)> method) {
  Member m;
  m.call = std::move(method);
  members_[Upper(name)] = std::move(m);
}

// Resolves in order: exposed members, toolbar click handlers, built-in properties and methods,
// then the base object. An exposed member therefore hides a built-in of the same name.
com::Variant Form::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  InCall call;
  const bool let = kind == com::CallKind::PropertyLet;
  if (auto m = members_.find(Upper(name)); m != members_.end()) {
    const Member& member = m->second;
    if (member.call) return member.call(args);
    if (let || kind == com::CallKind::PropertySet) {
      if (args.empty()) com::Raise(450, "Wrong number of arguments or invalid property assignment", name_);
      // The assigned value is the last argument.
      member.let(args.back());
      return com::Variant();
    }
    return member.get();
  }
  // A toolbar's click handler by its event name, as the form's own code calls it.
  const std::string suffix = "_BUTTONCLICK";
  const std::string upper = Upper(name);
  // Strictly longer, so something is left as the control name: "tbrMain_ButtonClick" yields
  // "tbrMain". If that is not a toolbar, the lookup goes on below.
  if (upper.size() > suffix.size() && upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) == 0) {
    if (auto* toolbar = dynamic_cast<Toolbar*>(Find(name.substr(0, name.size() - suffix.size())))) {
      if (args.empty()) com::Raise(450, "Wrong number of arguments or invalid property assignment", name_);
      ToolbarButton& button = toolbar->Buttons(args[0].ToString());
      if (toolbar->OnButtonClick) toolbar->OnButtonClick(button);
      return com::Variant();
    }
  }
  auto is = [&](const char* n) { return SameText(name, n); };
  auto number = [&](long v) { return com::Variant(static_cast<int>(v)); };
  if (is("Name")) return com::Variant(name_);
  if (is("Caption")) {
    if (let) return SetCaption(args.back().ToString()), com::Variant();
    return com::Variant(Caption());
  }
  if (is("Visible")) {
    if (let) return SetVisible(args.back().ToBool()), com::Variant();
    return com::Variant(visible_);
  }
  if (is("Enabled")) {
    if (let) return SetEnabled(args.back().ToBool()), com::Variant();
    return com::Variant(Enabled());
  }
  if (is("Left")) return let ? (SetLeft(args.back().ToLong()), com::Variant()) : number(left_);
  if (is("Top")) return let ? (SetTop(args.back().ToLong()), com::Variant()) : number(top_);
  if (is("Width")) return let ? (SetWidth(args.back().ToLong()), com::Variant()) : number(width_);
  if (is("Height")) return let ? (SetHeight(args.back().ToLong()), com::Variant()) : number(height_);
  if (is("ScaleWidth")) return number(ScaleWidth());
  if (is("ScaleHeight")) return number(ScaleHeight());
  if (is("HelpContextID"))
    return let ? (SetHelpContextID(args.back().ToLong()), com::Variant()) : number(HelpContextID());
  if (is("MousePointer"))
    return let ? (SetMousePointer(args.back().ToLong()), com::Variant()) : number(MousePointer());
  if (is("Tag")) return let ? (SetTag(args.back().ToString()), com::Variant()) : com::Variant(Tag());
  if (is("proxykey"))
    return let ? (Setproxykey(args.back().ToString()), com::Variant()) : com::Variant(proxykey());
  if (is("hWnd")) return number(hWnd_);
  if (is("ControlCount")) return number(ControlCount());
  if (is("Show")) {
    Show(args.empty() ? kModeless : args[0].ToLong());
    return {};
  }
  if (is("Hide")) return Hide(), com::Variant();
  // Accepted and ignored, so callers that use them do not fail.
  if (is("Refresh") || is("ZOrder")) return {};
  return com::Object::Invoke(name, kind, args);
}

}  // namespace ui
