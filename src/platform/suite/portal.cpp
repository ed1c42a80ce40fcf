/*
 * Keeps the list of forms shown through the portal and answers calls made by name. ShowForm lists
 * a form and shows it; closeform and CloseAll take the entry out before they unload the form, and
 * lookups of hosted forms first drop entries whose form is no longer loaded. Invoke turns loose
 * arguments into the typed calls, filling in those left out. The client size is applied to
 * modeless forms both when they are shown and when it changes.
 */
#include "platform/suite/portal.h"

#include <algorithm>

#include "platform/com/error.h"
#include "platform/suite/store.h"
#include "platform/ui/form.h"

namespace suite {

namespace {

// The form environment: what the portal knows of a form before it shows it.
class FormEnv : public com::Object {
 public:
  FormEnv(std::string key, std::string formName) : key_(std::move(key)), form_(std::move(formName)) {}
  std::string ClassName() const override { return "FormEnv"; }
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override {
    const std::string n = UpperTrim(name);
    if (n == "KEY") return key_;
    if (n == "FORMNAME") return form_;
    return com::Object::Invoke(name, kind, args);
  }

 private:
  std::string key_, form_;
};

// Null both for a variant without an object and for an object that is no form, so callers have one
// case to test.
ui::Form* FormOf(const com::Variant& v) {
  return v.IsObject() ? dynamic_cast<ui::Form*>(v.Obj().get()) : nullptr;
}

// Compares addresses only and never follows f, so f may be a pointer whose form is gone.
bool IsLoaded(ui::Form* f) {
  auto forms = ui::LoadedForms();
  return std::find(forms.begin(), forms.end(), f) != forms.end();
}

}  // namespace

void Portal::Prune() {
  open_.erase(std::remove_if(open_.begin(), open_.end(),
                             [](const Hosted& h) { return !h.form || !IsLoaded(h.form); }),
              open_.end());
}

com::Variant Portal::CreateFormEnv(const std::string& key, ui::Form* form) {
  return com::Variant(std::static_pointer_cast<com::Object>(
      std::make_shared<FormEnv>(key, form ? form->Name() : "")));
}

void Portal::ShowForm(ui::Form* form, const std::string& sys, const std::string& key, bool modal,
                      bool, const com::Variant&) {
  if (!form) com::Raise(91, "", "PortalObject.ShowForm");
  Prune();
  // Empty when no shared pointer owns the form; the entry then has only the raw pointer, which is
  // why h.form goes through IsLoaded before use.
  com::ObjectPtr hold = form->weak_from_this().lock();
  if (modal) {
    // Listed while it is up, so that the portal shows it above the others; gone once closed.
    open_.push_back(Hosted{key, sys, form, hold});
    try {
      form->Show(ui::kModal);
    } catch (...) {
      // Searched again by form, because code run while the modal form is up can change open_ and
      // make an iterator stale.
      open_.erase(std::remove_if(open_.begin(), open_.end(), [&](const Hosted& h) { return h.form == form; }),
                  open_.end());
      throw;
    }
    open_.erase(std::remove_if(open_.begin(), open_.end(), [&](const Hosted& h) { return h.form == form; }),
                open_.end());
    return;
  }
  auto it = std::find_if(open_.begin(), open_.end(), [&](const Hosted& h) { return h.form == form; });
  // A form shown again keeps its place and its sys; only the key is replaced.
  if (it == open_.end()) open_.push_back(Hosted{key, sys, form, hold});
  else it->key = key;
  form->Show(ui::kModeless);
  // Must follow Show, since Fit skips a form that is not loaded.
  Fit(*form);
}

void Portal::Fit(ui::Form& form) const {
  if (clientWidth_ <= 0 || clientHeight_ <= 0 || !form.Loaded()) return;
  form.Move(0, 0, clientWidth_, clientHeight_);
}

void Portal::SetClientSize(long width, long height) {
  clientWidth_ = std::max(0L, width);
  clientHeight_ = std::max(0L, height);
  // Walks a copy, so a form that shows or closes others while it is resized cannot upset the loop;
  // hence each is checked again.
  for (const auto& h : OpenForms())
    if (h.form && IsLoaded(h.form) && !h.form->Modal()) Fit(*h.form);
}

void Portal::closeform(const std::string& key, ui::Form* form) {
  // Either the form or a non-empty key is enough, and the earliest entry that matches is taken.
  auto it = std::find_if(open_.begin(), open_.end(), [&](const Hosted& h) {
    return (form && h.form == form) || (!key.empty() && h.key == key);
  });
  if (it == open_.end()) return;
  Hosted h = *it;
  // With the entry gone first, a closeform for the same form during Unload does not find it again;
  // the copy h keeps a shared form alive until then.
  open_.erase(it);
  if (h.form && IsLoaded(h.form)) h.form->Unload();
}

std::string Portal::CreatePortalToolbarTag(const std::string& action, const std::string& group,
                                           const std::string& kind) {
  // Action "Save", group "Edit" and kind "Button" give "Button|Edit|Save"; asking again returns
  // the same tag without a second entry.
  std::string tag = kind + "|" + group + "|" + action;
  if (std::none_of(tags_.begin(), tags_.end(), [&](const Tag& t) { return t.tag == tag; }))
    tags_.push_back(Tag{tag, action, group, kind});
  return tag;
}

Portal::Tag Portal::TagInfo(const std::string& tag) const {
  for (auto& t : tags_)
    if (t.tag == tag) return t;
  return {};
}

std::vector<Portal::Hosted> Portal::OpenForms() {
  Prune();
  return open_;
}

ui::Form* Portal::FormByKey(const std::string& key) {
  Prune();
  for (auto& h : open_)
    if (h.key == key) return h.form;
  return nullptr;
}

void Portal::CloseAll() {
  Prune();
  // Closes the last listed first and rereads open_ each round, so forms opened or closed by an
  // Unload are accounted for.
  while (!open_.empty()) {
    Hosted h = open_.back();
    open_.pop_back();
    if (h.form && IsLoaded(h.form)) h.form->Unload();
  }
}

com::Variant Portal::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  // A missing, Null or Empty argument reads as "".
  auto text = [&](size_t i) { return i < args.size() && !args[i].IsNull() && !args[i].IsEmpty() ? args[i].ToString() : std::string(); };
  if (n == "CREATEFORMENV") return CreateFormEnv(text(0), args.size() > 1 ? FormOf(args[1]) : nullptr);
  if (n == "SHOWFORM") {
    ui::Form* f = args.empty() ? nullptr : FormOf(args[0]);
    ShowForm(f, text(1), text(2), args.size() > 3 && args[3].ToBool(), args.size() > 4 && args[4].ToBool(),
             args.size() > 5 ? args[5] : com::Variant());
    return {};
  }
  if (n == "CLOSEFORM") {
    closeform(text(0), args.size() > 1 ? FormOf(args[1]) : nullptr);
    return {};
  }
  if (n == "CREATEPORTALTOOLBARTAG") return CreatePortalToolbarTag(text(0), text(1), text(2));
  return com::Object::Invoke(name, kind, args);
}

}  // namespace suite
