/*
 * Holds the process-wide service table and the members of the row cursor, reference parameters,
 * filter items and column set that are too long for their headers. Late-bound calls come in
 * through the Invoke methods, which upper-case the member name, match it against a fixed list and
 * pass what they don't know to com::Object::Invoke. Failed lookups are mostly raised as numbered
 * COM errors, so callers see the same numbers early-bound or late-bound.
 */
#include <algorithm>
#include <cctype>

#include "interfaces/gl.h"
#include "interfaces/rows.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/ascii.h"
#include "platform/com/messages.h"

namespace iface {

namespace {

bool SameName(const std::string& a, const std::string& b) { return com::AsciiUpper(a) == com::AsciiUpper(b); }

// A function-local static is built on first use, so the table exists even when another file's
// static initializer installs services.
SuiteServices& Table() {
  static SuiteServices services;
  return services;
}

bool IsGet(com::CallKind kind) {
  return kind == com::CallKind::PropertyGet || kind == com::CallKind::Method;
}

}  // namespace

// The reference stays valid across InstallServices, which assigns into the same object: a caller
// holding it sees the new entries.
const SuiteServices& Services() { return Table(); }
void InstallServices(SuiteServices services) { Table() = std::move(services); }

void RaiseNotRegistered(const char* className) {
  com::Raise(429, std::string("ActiveX component can't create object: ") + className);
}

// ---- RowCursor ----

long RowCursor::Index(const std::string& name) const { return db::ColumnIndex(rows_, name); }

com::Variant RowCursor::FieldAt(long i) const {
  // Checked before the position, so an unknown name, whose index is negative, gives 3265 even on
  // an empty cursor.
  if (i < 0 || i >= FieldCount())
    com::Raise(3265, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  if (EOF_() || pos_ < 0)
    com::Raise(3021, "Either BOF or EOF is True, or the current record has been deleted.");
  if (!fetch_) return rows_.rows[pos_][i];
  // Each stop on a row fetches once: three fields read at position 4 call fetch_ a single time,
  // but moving to 5, reading there and coming back fetches 4 again. fetchedAt_ starts at -1, which
  // no readable position equals. It is set after the fetch, so a fetch that throws is tried again
  // on the next read.
  if (fetchedAt_ != pos_) {
    fetched_ = fetch_(pos_);
    fetchedAt_ = pos_;
  }
  // A fetched row may be shorter than the column list; its absent trailing fields read as Null.
  return i < static_cast<long>(fetched_.size()) ? fetched_[i] : com::Variant::Null();
}

com::Variant RowCursor::Field(const std::string& name) const { return FieldAt(Index(name)); }

com::Variant RowCursor::Invoke(const std::string& name, com::CallKind kind,
                               std::vector<com::Variant>& args) {
  const std::string n = com::AsciiUpper(name);
  if (n == "EOF") return EOF_();
  if (n == "BOF") return BOF();
  if (n == "RECORDCOUNT") return RecordCount();
  if (n == "MOVEFIRST") { MoveFirst(); return {}; }
  if (n == "MOVENEXT") { MoveNext(); return {}; }
  if (n == "MOVELAST") { MoveLast(); return {}; }
  // Closing does nothing, so the rows stay readable afterwards.
  if (n == "CLOSE" || n == "OCLOSE") return {};
  if ((n == "FIELDS" || n == "COLLECT" || n.empty() || n == "ITEM") && !args.empty() && IsGet(kind)) {
    // A number is a zero-based column position, anything else a field name.
    if (args[0].IsNumber()) return FieldAt(args[0].ToLong());
    return Field(args[0].ToString());
  }
  return com::Object::Invoke(name, kind, args);
}

// ---- GlReferParams ----

com::Variant GlReferParams::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = com::AsciiUpper(name);
  // The assigned value is taken from the end of the arguments, so an assignment without arguments
  // is treated as a read.
  const bool let = (kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet) && !args.empty();
  if (n == "VIEWPARA1") {
    if (let) { Viewpara1 = args.back(); return {}; }
    return Viewpara1;
  }
  // Three names for one flag: setting any of them changes what the others return.
  if (n == "ISRETURN" || n == "RETURNED" || n == "CHOICEMADE") {
    if (let) { Isreturn = args.back().ToBool(); return {}; }
    return Isreturn;
  }
  if (n == "VIEWRETURN1" || n == "RETURNEDVALUE" || n == "CHOSENVALUE") {
    if (let) { Viewreturn1 = args.back(); return {}; }
    return Viewreturn1;
  }
  if (n == "VIEWRETURN2") {
    if (let) { Viewreturn2 = args.back(); return {}; }
    return Viewreturn2;
  }
  return com::Object::Invoke(name, kind, args);
}

// ---- FilterItem / FilterItems ----

com::Variant FilterItem::Invoke(const std::string& name, com::CallKind kind,
                                std::vector<com::Variant>& args) {
  const std::string n = com::AsciiUpper(name);
  const bool let = kind == com::CallKind::PropertyLet && !args.empty();
  if (n == "KEY") return Key;
  if (n == "CAPTION") return Caption;
  if (n == "ISSINGLE") return IsSingle;
  if (n == "VALUE") {
    if (let) { Value = args.back(); return {}; }
    return Value;
  }
  if (n == "VALUE2") {
    if (let) { Value2 = args.back(); return {}; }
    return Value2;
  }
  return com::Object::Invoke(name, kind, args);
}

FilterItemPtr FilterItems::Find(const std::string& key) const {
  for (auto& item : items_)
    if (SameName(item->Key, key)) return item;
  return nullptr;
}

// On an open list, asking for an unknown key adds an item, even though the method is const.
// Starting empty, Item("dept") and then Item("DEPT") return the same object and Count is 1. Once
// closed_ is set, an unknown key raises error 5 instead. Use Find to test for a key without adding
// it.
FilterItemPtr FilterItems::Item(const std::string& key) const {
  auto item = Find(key);
  if (!item) {
    if (closed_)
      com::Raise(5,
                 com::Message("Norv.suite.filter.noitem",
                              "The filter has no item \"{0}\": fill in only the conditions the filter window lists.",
                              {key}),
                 "FilterService");
    item = std::make_shared<FilterItem>();
    item->Key = key;
    items_.push_back(item);
  }
  return item;
}

// The item must not be null, since its key is read first. closed_ is not consulted here, so a
// closed list can still be extended this way.
FilterItemPtr FilterItems::Add(FilterItemPtr item) {
  if (Find(item->Key)) com::Raise(457, "This key is already associated with an element of this collection");
  items_.push_back(item);
  return item;
}

com::Variant FilterItems::Invoke(const std::string& name, com::CallKind kind,
                                 std::vector<com::Variant>& args) {
  const std::string n = com::AsciiUpper(name);
  if (n == "COUNT") return Count();
  if ((n == "ITEM" || n.empty()) && !args.empty()) {
    // Numbers are 1-based positions and never create an item; text goes through Item and may.
    if (args[0].IsNumber()) {
      long i = args[0].ToLong();
      if (i < 1 || i > Count()) com::Raise(5);
      return com::Variant(std::static_pointer_cast<com::Object>(items_[i - 1]));
    }
    return com::Variant(std::static_pointer_cast<com::Object>(Item(args[0].ToString())));
  }
  return com::Object::Invoke(name, kind, args);
}

// ---- ColumnSet ----

ColumnInfoPtr ColumnSet::Item(long index1) const {
  if (index1 < 1 || index1 > Count()) com::Raise(5, "Invalid procedure call or argument");
  return Columns[index1 - 1];
}

// Unlike the lookup by position, a miss returns null rather than raising, so callers must test the
// result.
ColumnInfoPtr ColumnSet::Item(const std::string& field) const {
  for (auto& c : Columns)
    if (SameName(c->Field, field)) return c;
  return nullptr;
}

}  // namespace iface
