/*
 * Routes late-bound calls, given as a member name and an argument vector, to C++ objects, and
 * creates such objects from a ProgID. The free helpers unwrap a Variant and call the virtual
 * Invoke; DispatchObject answers from a table of functions, while Dictionary matches the name
 * against its own members and forwards to its typed methods. Dictionary keeps its pairs in a
 * vector and finds a key by scanning it, so a lookup takes time in proportion to the count. The
 * ProgID table is process-wide and guarded by its own mutex.
 */
#include "platform/com/object.h"

#include <mutex>

#include "platform/com/convert.h"
#include "platform/com/error.h"
#include "platform/com/module_library.h"

namespace com {

using detail::UpperAscii;

Variant Object::Invoke(const std::string&, CallKind, std::vector<Variant>&) { Raise(438); }

namespace {

// The returned reference is valid only while something keeps the object alive; here that is the
// caller's Variant.
Object& Target(const Variant& target) {
  if (!target.IsObject()) Raise(424);
  if (!target.Obj()) Raise(91);
  return *target.Obj();
}

}  // namespace

Variant CallMethod(const Variant& target, const std::string& name, std::vector<Variant> args) {
  return Target(target).Invoke(name, CallKind::Method, args);
}

Variant GetProperty(const Variant& target, const std::string& name, std::vector<Variant> args) {
  return Target(target).Invoke(name, CallKind::PropertyGet, args);
}

void LetProperty(const Variant& target, const std::string& name, const Variant& value,
                 std::vector<Variant> args) {
  // The assigned value travels last, after any index arguments: d.Item(k) = v reaches Invoke as
  // {k, v}, the order Dictionary::Invoke reads.
  args.push_back(value);
  Target(target).Invoke(name, value.IsObject() ? CallKind::PropertySet : CallKind::PropertyLet,
                        args);
}

Variant DispatchObject::Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) {
  auto it = members_.find(UpperAscii(name));
  if (it == members_.end()) Raise(438);
  return it->second(kind, args);
}

void DispatchObject::Define(const std::string& name, Member member) {
  // Stored under the same folding that Invoke looks up with. Defining a name again, in whatever
  // case, replaces the earlier member.
  members_[UpperAscii(name)] = std::move(member);
}

// ---- Dictionary ----

namespace {

// A Date joins the numbers, so a date and the number equal to its serial are one key.
bool NumericKey(const Variant& v) {
  return v.IsNumber() || v.Type() == VarType::Date;
}

// The text "1" and the number 1 are two keys, while 1 as an Integer and 1 as a Double are one.
// Objects match by identity, not by content. Empty matches only Empty, Null only Null, and an
// array matches nothing, not even itself.
bool SameKey(const Variant& a, const Variant& b, CompareMode mode) {
  if (a.IsString() && b.IsString()) {
    return mode == CompareMode::Text ? UpperAscii(a.StrRef()) == UpperAscii(b.StrRef())
                                     : a.StrRef() == b.StrRef();
  }
  if (NumericKey(a) && NumericKey(b)) return a.NumRaw() == b.NumRaw();
  if (a.IsObject() && b.IsObject()) return a.Obj() == b.Obj();
  return a.Type() == b.Type() && (a.IsEmpty() || a.IsNull());
}

// Must run before args is indexed. Arguments beyond the needed ones are ignored.
void Need(const std::vector<Variant>& args, size_t n) {
  if (args.size() < n) Raise(449);
}

}  // namespace

size_t Dictionary::Find(const Variant& key) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameKey(entries_[i].first, key, mode_)) return i;
  return std::string::npos;
}

void Dictionary::Add(const Variant& key, const Variant& item) {
  if (key.IsArray()) Raise(13);
  if (Find(key) != std::string::npos) Raise(457);
  entries_.emplace_back(key, item);
}

bool Dictionary::Exists(const Variant& key) const { return Find(key) != std::string::npos; }

Variant Dictionary::Item(const Variant& key) {
  size_t i = Find(key);
  if (i == std::string::npos) {
    // Find never matches an array, so an array key ends up here and is refused before it can be
    // stored.
    if (key.IsArray()) Raise(13);
    entries_.emplace_back(key, Variant());
    return Variant();
  }
  return entries_[i].second;
}

Variant Dictionary::Get(const Variant& key) const {
  size_t i = Find(key);
  return i == std::string::npos ? Variant() : entries_[i].second;
}

void Dictionary::Set(const Variant& key, const Variant& item) {
  size_t i = Find(key);
  if (i == std::string::npos) {
    if (key.IsArray()) Raise(13);
    entries_.emplace_back(key, item);
  } else {
    // Overwriting in place keeps the entry's position and its key's spelling: in text mode,
    // setting "ABC" over "abc" leaves "abc" in Keys().
    entries_[i].second = item;
  }
}

void Dictionary::Remove(const Variant& key) {
  size_t i = Find(key);
  if (i == std::string::npos) Raise(32811);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Dictionary::RemoveAll() { entries_.clear(); }

std::vector<Variant> Dictionary::Keys() const {
  std::vector<Variant> r;
  r.reserve(entries_.size());
  for (const auto& e : entries_) r.push_back(e.first);
  return r;
}

std::vector<Variant> Dictionary::Items() const {
  std::vector<Variant> r;
  r.reserve(entries_.size());
  for (const auto& e : entries_) r.push_back(e.second);
  return r;
}

long Dictionary::Count() const { return static_cast<long>(entries_.size()); }

void Dictionary::SetCompareMode(CompareMode mode) {
  // A switch with entries present could make two stored keys equal, such as "a" and "A" on going
  // to text, and Find would then reach only the first.
  if (!entries_.empty()) Raise(5);
  mode_ = mode;
}

void Dictionary::RenameKey(const Variant& oldKey, const Variant& newKey) {
  size_t i = Find(oldKey);
  if (i == std::string::npos) Raise(32811);
  size_t j = Find(newKey);
  // Finding the same entry is no clash, so in text mode "abc" can be renamed to "ABC". The entry
  // keeps its place and its item.
  if (j != std::string::npos && j != i) Raise(457);
  entries_[i].first = newKey;
}

Variant Dictionary::Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) {
  std::string n = UpperAscii(name);
  bool put = kind == CallKind::PropertyLet || kind == CallKind::PropertySet;
  // An empty name is served as Item, so d(key) and d.Item(key) can take one path.
  if (n == "ITEM" || n.empty()) {
    if (put) {
      Need(args, 2);
      Set(args[0], args[1]);
      return Variant();
    }
    Need(args, 1);
    // A late-bound read goes through Item, not Get, so it too adds a missing key.
    return Item(args[0]);
  }
  if (n == "ADD") {
    Need(args, 2);
    Add(args[0], args[1]);
    return Variant();
  }
  if (n == "EXISTS") {
    Need(args, 1);
    return Variant(Exists(args[0]));
  }
  if (n == "REMOVE") {
    Need(args, 1);
    Remove(args[0]);
    return Variant();
  }
  if (n == "REMOVEALL") {
    RemoveAll();
    return Variant();
  }
  if (n == "KEYS") return Variant::Array(Keys());
  if (n == "ITEMS") return Variant::Array(Items());
  if (n == "COUNT") return Variant(static_cast<int>(Count()));
  if (n == "COMPAREMODE") {
    if (put) {
      Need(args, 1);
      SetCompareMode(args[0].ToLong() == 0 ? CompareMode::Binary : CompareMode::Text);
      return Variant();
    }
    return Variant(static_cast<int>(mode_));
  }
  // Only the assignment is served; reading Key falls through to 438.
  if (n == "KEY" && put) {
    Need(args, 2);
    RenameKey(args[0], args[1]);
    return Variant();
  }
  Raise(438);
}

std::shared_ptr<Dictionary> NewDictionary() { return std::make_shared<Dictionary>(); }

// ---- ProgID registry ----

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, Factory> factories;  // upper-cased ProgIDs
};

// Built on first use, so it can be called from static initialisers elsewhere, and never deleted,
// so it still works while statics are destroyed at exit. The language runs the initialiser once
// even with several threads.
Registry& TheRegistry() {
  static Registry* r = [] {
    auto* reg = new Registry;
    reg->factories["SCRIPTING.DICTIONARY"] = [] { return NewDictionary(); };
    return reg;
  }();
  return *r;
}

}  // namespace

void RegisterProgId(const std::string& progId, Factory factory) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.factories[UpperAscii(progId)] = std::move(factory);
}

bool IsProgIdRegistered(const std::string& progId) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.factories.count(UpperAscii(progId)) != 0;
}

ObjectPtr CreateObject(const std::string& progId) {
  Factory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.factories.find(UpperAscii(progId));
    // The factory is copied out and run after the lock is released; one that itself calls
    // CreateObject or RegisterProgId would otherwise block on this non-recursive mutex.
    if (it != r.factories.end()) factory = it->second;
  }
  ObjectPtr o;
  if (factory) {
    o = factory();
  } else {
    // Not served in-process: the registry file may name a library that serves it.
    o = CreateObjectFromRegistryFile(progId);
  }
  // Both paths meet here, so a factory that returns null is an error too and callers never receive
  // a null pointer.
  if (!o) Raise(429, "", progId);
  return o;
}

}  // namespace com
