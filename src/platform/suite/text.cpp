#include "platform/suite/text.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/suite/store.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"

namespace suite {

namespace {

std::string Unescape(std::string_view s) {
  std::string out;
  // Most texts have nothing to unescape: taken whole.
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == 'n') { out += '\n'; ++i; continue; }
      if (n == 'r') { out += '\r'; ++i; continue; }
      if (n == 't') { out += '\t'; ++i; continue; }
      if (n == '\\') { out += '\\'; ++i; continue; }
    }
    out += s[i];
  }
  return out;
}

std::string ValueText(const com::Variant& v) {
  return v.IsNull() || v.IsEmpty() ? "" : v.ToString();
}

// The values of a collection handed in one element: an array, a dictionary (its items in order) or
// an object with Count and Item by 1-based index.
std::vector<std::string> CollectionValues(const com::Variant& c) {
  std::vector<std::string> out;
  if (c.IsArray()) {
    for (auto& v : c.Items()) out.push_back(ValueText(v));
  } else if (auto dict = c.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(c.Obj()) : nullptr) {
    for (auto& v : dict->Items()) out.push_back(ValueText(v));
  } else if (c.IsObject() && c.Obj()) {
    const long n = com::GetProperty(c, "Count").ToLong();
    for (long i = 1; i <= n; ++i) out.push_back(ValueText(com::CallMethod(c, "Item", {com::Variant(i)})));
  } else if (!c.IsEmpty()) {
    out.push_back(ValueText(c));
  }
  return out;
}

struct MissingLog {
  std::mutex lock;
  std::set<std::string> seen;
  std::vector<std::string> order;
};
// Some callers look up a text that may already be a message (an error's description): only what
// has the shape of a key ("Norv.ca.tekvar.frmoff.01683") counts as a key without its text.
bool LooksLikeKey(const std::string& key) {
  if (key.find('.') == std::string::npos) return false;
  for (unsigned char c : key)
    if (!std::isalnum(c) && c != '.' && c != '_') return false;
  return true;
}

MissingLog& Missing() {
  static MissingLog log;
  return log;
}

}  // namespace

std::vector<std::string> KeysWithoutText() {
  std::lock_guard<std::mutex> hold(Missing().lock);
  return Missing().order;
}

void ClearKeysWithoutText() {
  std::lock_guard<std::mutex> hold(Missing().lock);
  Missing().seen.clear();
  Missing().order.clear();
}

std::string FillParameters(const std::string& text, const std::vector<std::string>& values) {
  if (values.empty()) return text;
  bool braces = false;
  std::string out = com::FillBraces(text, values, &braces);
  if (braces) return out;
  out.clear();
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      out += next < values.size() ? values[next++] : "";
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

Texts::Texts(const std::filesystem::path& resDir, std::string language)
    : language_(std::move(language)) {
  auto table = std::make_shared<Table>();
  // Read whole, then taken line by line where it lies: a language has some thousands of texts, read
  // at every start.
  std::ifstream in(resDir / ("texts." + language_ + ".tsv"), std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 0; at < file.size();) {
    size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    std::string_view line(file.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string key = Trim(std::string(line.substr(0, tab)));
    std::string text = Unescape(line.substr(tab + 1));
    std::string upper = UpperTrim(key);
    if (upper.rfind("ENUM:", 0) == 0) table->enums.emplace_back(key, text);
    table->texts[std::move(upper)] = std::move(text);
  }
  table_ = std::move(table);
}

bool Texts::Has(const std::string& key) const { return table_->texts.count(UpperTrim(key)) > 0; }

bool Texts::Find(const std::string& key, std::string& text) const {
  auto it = table_->texts.find(UpperTrim(key));
  if (it == table_->texts.end()) return false;
  text = it->second;
  return true;
}

std::string Texts::Raw(const std::string& key) const {
  auto it = table_->texts.find(UpperTrim(key));
  if (it != table_->texts.end()) return it->second;
  if (!LooksLikeKey(Trim(key))) return key;
  std::lock_guard<std::mutex> hold(Missing().lock);
  if (Missing().seen.insert(language_ + "\t" + UpperTrim(key)).second)
    Missing().order.push_back(language_ + "\t" + Trim(key));
  return key;
}

std::string Texts::Lookup(const std::string& key, long mode, const std::vector<com::Variant>& params) {
  switch (mode) {
    case 0:
      return Raw(key);
    case 1: {
      std::vector<std::string> values;
      for (auto& p : params) values.push_back(ValueText(p));
      return FillParameters(Raw(key), values);
    }
    case 2:
      return FillParameters(Raw(key), params.empty() ? std::vector<std::string>{}
                                                      : CollectionValues(params[0]));
    case 3: {
      if (params.size() < 2) com::Raise(5, "Lookup mode 3 needs an enumeration and a value", "TextService");
      const std::string stored = Trim(ValueText(params[1]));
      auto it = table_->texts.find(UpperTrim("enum:" + ValueText(params[0]) + ":" + stored));
      return it == table_->texts.end() ? stored : it->second;
    }
    case 4: {
      if (params.size() < 2) com::Raise(5, "Lookup mode 4 needs an enumeration and a text", "TextService");
      const std::string prefix = UpperTrim("enum:" + ValueText(params[0]) + ":");
      const std::string display = Trim(ValueText(params[1]));
      for (auto& [k, v] : table_->enums)
        if (UpperTrim(k).rfind(prefix, 0) == 0 && Trim(v) == display) return k.substr(prefix.size());
      return display;
    }
    default:
      com::Raise(5, "Unknown lookup mode " + std::to_string(mode), "TextService");
  }
}

long Texts::MsgBox(const std::string& prompt, long flags, const std::string& title,
                   const std::string&, long) {
  return ui::MsgBox(prompt, flags, title);
}

void Texts::TranslateForm(ui::Form& form, const std::string& prefix, const std::string&) {
  const std::string base = prefix + form.Name() + ".";
  if (Has(base + "Caption")) form.SetCaption(Raw(base + "Caption"));
  for (ui::Control* c : form.Controls()) {
    std::string path = c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "");
    for (ui::Control* k = c->Container(); k; k = k->Container()) path = k->Name() + "." + path;
    // A toolbar's buttons by their keys: "<prefix><form>.<toolbar path>.<button key>.Caption".
    if (auto* bar = dynamic_cast<ui::Toolbar*>(c))
      for (int i = 1; i <= bar->ButtonCount(); ++i) {
        ui::ToolbarButton& b = bar->Buttons(i);
        const std::string buttonKey = base + path + "." + b.Key() + ".Caption";
        if (!b.Key().empty() && Has(buttonKey)) b.SetCaption(Raw(buttonKey));
      }
    const std::string key = base + path + ".Caption";
    if (!Has(key)) continue;
    const std::string text = Raw(key);
    if (auto* l = dynamic_cast<ui::Label*>(c)) l->SetCaption(text);
    else if (auto* b = dynamic_cast<ui::CommandButton*>(c)) b->SetCaption(text);
    else if (auto* x = dynamic_cast<ui::CheckBox*>(c)) x->SetCaption(text);
    else if (auto* o = dynamic_cast<ui::OptionButton*>(c)) o->SetCaption(text);
    else if (auto* f = dynamic_cast<ui::Frame*>(c)) f->SetCaption(text);
    else if (auto* m = dynamic_cast<ui::CaptionManager*>(c)) m->SetCaption(text);
  }
}

void Texts::LoadFormTexts(ui::Form*& form, const std::string& prefix, const std::string&,
                          std::string&, bool& flag, com::Variant& out) {
  if (form) TranslateForm(*form, prefix);
  flag = true;
  out = com::Variant(language_);
}

void Texts::SetSystem(const std::string& sys, com::Variant& out) {
  system_ = sys;
  out = com::Variant(language_);
}

com::Variant Texts::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  if (n == "LOOKUP" && !args.empty()) {
    const long mode = args.size() > 1 ? args[1].ToLong() : 0;
    std::vector<com::Variant> params;
    if (args.size() > 2) {
      if (args[2].IsArray()) params = args[2].Items();
      else params.push_back(args[2]);
    }
    return Lookup(ValueText(args[0]), mode, params);
  }
  if (n == "MSGBOX" && !args.empty())
    return MsgBox(ValueText(args[0]), args.size() > 1 ? args[1].ToLong() : 0,
                  args.size() > 2 ? ValueText(args[2]) : "");
  if (n == "LANGUAGECODE") return language_;
  return com::Object::Invoke(name, kind, args);
}

std::string MenuCaptionKey(const std::string& menuCode) { return "Norv.ca.menu." + menuCode; }

}  // namespace suite
