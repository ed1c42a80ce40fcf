/*
 * Loads one language's tab-separated texts and answers lookups by key, whatever the key's case and
 * outer blanks. The constructor reads the file into a table of offsets that stays unchanged
 * afterwards, so copies of a service can share it. Lookups by key go through Raw, which unescapes
 * the text on demand or hands back the key, and then fill in parameters; the enumeration modes
 * search the table directly. Form translation asks Has before Raw, so a caption without a text
 * stays as it is. Key-shaped misses collect in one process-wide log behind a mutex.
 */
#include "platform/suite/text.h"

#include <cctype>
#include <fstream>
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
    // A backslash that ends the text, or stands before any other character, falls through and is
    // kept as written.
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

// Null and Empty both count as an empty text, so ToString is never asked of either.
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
    // A single value counts as a collection of one; Null gives one empty text, while Empty gives
    // no values at all.
    out.push_back(ValueText(c));
  }
  return out;
}

// `seen` rejects repeats and `order` keeps the keys in the order they were first missed; `lock`
// guards both, which must change together.
struct MissingLog {
  std::mutex lock;
  std::set<std::string> seen;
  std::vector<std::string> order;
};
// Some callers look up a text that may already be a message (an error's description): only what
// has the shape of a key ("Norv.ca.tekvar.frmoff.01683") counts as a key without its text.
bool LooksLikeKey(const std::string& key) {
  if (key.find('.') == std::string::npos) return false;
  // Unsigned, because isalnum is undefined for the negative values that bytes of non-ASCII text
  // can have as plain char.
  for (unsigned char c : key)
    if (!std::isalnum(c) && c != '.' && c != '_') return false;
  return true;
}

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
MissingLog& Missing() {
  static MissingLog log;
  return log;
}

}  // namespace

std::vector<std::string> KeysWithoutText() {
  std::lock_guard<std::mutex> hold(Missing().lock);
  // The copy is made while the lock is still held, so the caller's list doesn't change under later
  // misses.
  return Missing().order;
}

void ClearKeysWithoutText() {
  std::lock_guard<std::mutex> hold(Missing().lock);
  // Both go together: a key left in `seen` would not be reported again after a clear.
  Missing().seen.clear();
  Missing().order.clear();
}

std::string FillParameters(const std::string& text, const std::vector<std::string>& values) {
  // Without values the markers stay visible in the text instead of being blanked.
  if (values.empty()) return text;
  bool braces = false;
  std::string out = com::FillBraces(text, values, &braces);
  // One numbered marker settles the style: any "%s" in the same text is then left to stand.
  if (braces) return out;
  out.clear();
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      // Markers beyond the values become empty and surplus values are dropped: "%s of %s" with
      // only "3" gives "3 of ". Inserted values are not scanned again, so a "%s" inside one
      // survives.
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
  // Read in one piece: a language has some thousands of texts, read at every start.
  std::ifstream in(resDir / ("texts." + language_ + ".tsv"), std::ios::binary | std::ios::ate);
  if (in) {
    // The stream was opened at its end, so its position is the file's size.
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size > 0) {
      table->file.resize(static_cast<size_t>(size));
      in.read(table->file.data(), size);
      // Cut to what was really read, so that a short read leaves no zero bytes to be parsed as
      // lines.
      table->file.resize(static_cast<size_t>(in.gcount()));
    }
  }
  const std::string& file = table->file;
  // Never grows past the file's size, so the index's views into it stay where they point.
  table->upperKeys.reserve(file.size());
  table->index.reserve(file.size() / 32);
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  for (size_t at = 0; at < file.size();) {
    size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    std::string_view line(file.data() + at, end - at);
    const size_t lineAt = at;
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string_view key = line.substr(0, tab);
    const size_t first = key.find_first_not_of(kSpace);
    key = first == std::string_view::npos ? std::string_view() : key.substr(first, key.find_last_not_of(kSpace) - first + 1);
    // Offsets count from the start of the file. A line "ab<TAB>x" at 10 gives key 10 with length 2
    // and text 13 with length 1. An empty key may have no data pointer to subtract from, so it
    // takes the line's start.
    Table::Entry e{static_cast<uint32_t>(key.empty() ? lineAt : key.data() - file.data()),
                   static_cast<uint32_t>(key.size()), static_cast<uint32_t>(lineAt + tab + 1),
                   static_cast<uint32_t>(line.size() - tab - 1)};
    const size_t upperAt = table->upperKeys.size();
    table->upperKeys.append(key);
    for (size_t i = upperAt; i < table->upperKeys.size(); ++i) {
      char& c = table->upperKeys[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // This must be a view into `upperKeys` itself, since the index keeps it as its key; a
    // temporary string here would leave it dangling.
    const std::string_view upper = std::string_view(table->upperKeys).substr(upperAt, key.size());
    const auto n = static_cast<uint32_t>(table->entries.size());
    table->entries.push_back(e);
    if (upper.rfind("ENUM:", 0) == 0) table->enums.push_back(n);
    // With a repeated key the later line wins for lookups, but the earlier entry stays in
    // `entries` and, for an enumeration, in `enums`.
    table->index.insert_or_assign(upper, n);
  }
  // Only the pointer moves; the table stays at its address, so the index's views remain valid.
  table_ = std::move(table);
}

const Texts::Table::Entry* Texts::Table::Find(const std::string& upperKey) const {
  auto it = index.find(upperKey);
  return it == index.end() ? nullptr : &entries[it->second];
}

std::string Texts::Table::Text(const Entry& e) const {
  return Unescape(std::string_view(file).substr(e.textAt, e.textLength));
}

bool Texts::Has(const std::string& key) const { return table_->Find(UpperTrim(key)) != nullptr; }

// Leaves `text` untouched on a miss, which lets callers such as Listing set a default first.
bool Texts::Find(const std::string& key, std::string& text) const {
  const Table::Entry* e = table_->Find(UpperTrim(key));
  if (!e) return false;
  text = table_->Text(*e);
  return true;
}

// Never fails: a miss returns the key exactly as passed, and is logged only if it looks like a
// key.
std::string Texts::Raw(const std::string& key) const {
  if (const Table::Entry* e = table_->Find(UpperTrim(key))) return table_->Text(*e);
  if (!LooksLikeKey(Trim(key))) return key;
  std::lock_guard<std::mutex> hold(Missing().lock);
  // Repeats are recognised per language and without regard to case, while the list keeps the first
  // spelling asked for.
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
    // Only the first parameter counts here: it holds the whole collection of values.
    case 2:
      return FillParameters(Raw(key), params.empty() ? std::vector<std::string>{}
                                                      : CollectionValues(params[0]));
    case 3: {
      if (params.size() < 2) com::Raise(5, "Lookup mode 3 needs an enumeration and a value", "TextService");
      const std::string stored = Trim(ValueText(params[1]));
      // Enumeration "Status" with value "1" looks up "ENUM:STATUS:1". A miss shows the stored
      // value and is not logged, as Raw is bypassed.
      const Table::Entry* e = table_->Find(UpperTrim("enum:" + ValueText(params[0]) + ":" + stored));
      return e ? table_->Text(*e) : stored;
    }
    case 4: {
      if (params.size() < 2) com::Raise(5, "Lookup mode 4 needs an enumeration and a text", "TextService");
      const std::string prefix = UpperTrim("enum:" + ValueText(params[0]) + ":");
      const std::string display = Trim(ValueText(params[1]));
      // Mode 3 in reverse: walks the enumerations in file order and takes the first whose display
      // text matches exactly, case included, apart from outer blanks.
      for (uint32_t n : table_->enums) {
        const Table::Entry& e = table_->entries[n];
        const std::string k(table_->Key(e));
        // The stored value is cut from the key as written, so it keeps its case: "enum:Status:a1"
        // less the 12 characters of "ENUM:STATUS:" leaves "a1".
        if (UpperTrim(k).rfind(prefix, 0) == 0 && Trim(table_->Text(e)) == display) return k.substr(prefix.size());
      }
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
    // The path runs from the outermost container inwards, with an index only for members of a
    // control array: button Cmd(2) in frame Fra gives "Fra.Cmd(2)".
    std::string path = c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "");
    for (ui::Control* k = c->Container(); k; k = k->Container()) path = k->Name() + "." + path;
    // A toolbar's buttons by their keys: "<prefix><form>.<toolbar path>.<button key>.Caption".
    if (auto* bar = dynamic_cast<ui::Toolbar*>(c))
      for (int i = 1; i <= bar->ButtonCount(); ++i) {
        ui::ToolbarButton& b = bar->Buttons(i);
        const std::string buttonKey = base + path + "." + b.Key() + ".Caption";
        // Buttons without a key have no name to look a caption up by, so they are passed over.
        if (!b.Key().empty() && Has(buttonKey)) b.SetCaption(Raw(buttonKey));
      }
    const std::string key = base + path + ".Caption";
    // Has comes first because Raw would return the key itself and show it as the caption, besides
    // logging it as missing.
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
  // A null form is accepted: nothing is translated, yet the flag and the language are still set.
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
    // An array is taken as the parameter list itself; anything else becomes a single parameter, so
    // a dictionary for mode 2 arrives whole as the first one.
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
  // Unknown names, and LOOKUP or MSGBOX without arguments, are left to the base class.
  return com::Object::Invoke(name, kind, args);
}

std::string MenuCaptionKey(const std::string& menuCode) { return "Norv.ca.menu." + menuCode; }

}  // namespace suite
