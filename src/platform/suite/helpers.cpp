/*
 * Implements small service objects, several of which can also be called by name through Invoke,
 * which tries its own members and hands other names to com::Object. The collections keep shared
 * entries in the order they were added, refuse a duplicate key with error 457 and raise error 5
 * for an unknown one. Cost centres are read from the account database by Load, and a rights
 * statement can be built only after Init has set the user. The form methods check table and column
 * names before these go into SQL, and take language and texts from the shared context.
 */
#include "platform/suite/helpers.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/form.h"
#include "platform/ui/interactions.h"

namespace suite {

namespace {

com::Variant Obj(const com::ObjectPtr& o) { return com::Variant(o); }

// Entry made by Keyed::Add. Key, name, code and tag are fixed at construction, so the uniqueness
// Add checked cannot be undone through the entry; only the value changes.
class KeyedEntry : public iface::KeyedItem {
 public:
  KeyedEntry(std::string key, std::string name, std::string code, com::Variant tag)
      : key_(std::move(key)), name_(std::move(name)), code_(std::move(code)), tag_(std::move(tag)) {}
  std::string Key() const override { return key_; }
  std::string Name() const override { return name_; }
  std::string Code() const override { return code_; }
  com::Variant Tag() const override { return tag_; }
  com::Variant Value() const override { return value_; }
  void SetValue(const com::Variant& v) override { value_ = v; }
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override {
    const std::string n = UpperTrim(name);
    if (n == "KEY") return key_;
    if (n == "NAME") return name_;
    if (n == "CODE") return code_;
    if (n == "TAG") return tag_;
    if (n == "VALUE") {
      // On an assignment the new value is the last argument, hence back(). A read falls through
      // and returns the current value.
      if ((kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet) && !args.empty()) {
        value_ = args.back();
        return {};
      }
      return value_;
    }
    return com::Object::Invoke(name, kind, args);
  }

 private:
  std::string key_, name_, code_;
  com::Variant tag_, value_;
};

// Read-only cost centre built by CostCenters::Add. Invoke answers to the plain names and to the
// column names of caq_costcenter.
class Center : public iface::CostCenter {
 public:
  Center(std::string id, std::string name, std::string property, bool wc)
      : id_(std::move(id)), name_(std::move(name)), property_(std::move(property)), wc_(wc) {}
  std::string Id() const override { return id_; }
  std::string Name() const override { return name_; }
  std::string Property() const override { return property_; }
  bool bIsWCid() const override { return wc_; }
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override {
    const std::string n = UpperTrim(name);
    if (n == "ID" || n == "CDEPTID") return id_;
    if (n == "NAME" || n == "CDEPNAME") return name_;
    if (n == "PROPERTY" || n == "CPROPERTY") return property_;
    if (n == "BISWCID") return wc_;
    return com::Object::Invoke(name, kind, args);
  }

 private:
  std::string id_, name_, property_;
  bool wc_;
};

// No image is drawn: the caption, font name and size are all the picture holds.
class Pic : public iface::Picture {
 public:
  Pic(std::string caption, std::string font, double size) : caption_(std::move(caption)), font_(std::move(font)), size_(size) {}
  std::string Caption() const override { return caption_; }
  std::string FontName() const override { return font_; }
  double FontSize() const override { return size_; }
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override {
    const std::string n = UpperTrim(name);
    if (n == "CAPTION") return caption_;
    if (n == "FONTNAME") return font_;
    if (n == "FONTSIZE") return size_;
    return com::Object::Invoke(name, kind, args);
  }

 private:
  std::string caption_, font_;
  double size_;
};

}  // namespace

// ---- Keys ----

std::string Keys::Key(const std::string& prefix) {
  // Unique across processes and computers sharing a folder: host, process, time and a counter.
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  char buf[96];
  // The counter is raised before use, so the first key of process 4711 on host PC1 with prefix "T"
  // is TPC1-4711-, the time in hex, then -1. Two calls within one microsecond still differ by the
  // counter, which is atomic so that threads never draw the same number.
  std::snprintf(buf, sizeof buf, "%s-%d-%llx-%u", HostName().c_str(), static_cast<int>(getpid()),
                static_cast<unsigned long long>(micros), ++counter);
  return prefix + buf;
}

com::Variant Keys::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  // KEY draws a new key on each call too, so reading it twice gives two different texts.
  if (n == "KEY" || n == "NEWKEY" || n == "GETKEY") return Key(args.empty() ? "" : com::TextOf(args[0]));
  return com::Object::Invoke(name, kind, args);
}

// ---- Keyed ----

long Keyed::Find(const std::string& key) const {
  // The key is compared as given, without the trimming that CostCenters applies to its ids.
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i]->Key(), key)) return static_cast<long>(i);
  return -1;
}

iface::KeyedItemPtr Keyed::Add(const std::string& key, const std::string& name, const std::string& code,
                               const com::Variant& tag) {
  if (Find(key) >= 0) com::Raise(457, "", "KeyedCollection");
  items_.push_back(std::make_shared<KeyedEntry>(key, name, code, tag));
  return items_.back();
}

iface::KeyedItemPtr Keyed::Item(const std::string& key) const {
  long i = Find(key);
  // Raise does not return, which keeps index -1 from being used on the next line; Remove relies on
  // the same.
  if (i < 0) com::Raise(5, "", "KeyedCollection");
  return items_[i];
}

iface::KeyedItemPtr Keyed::ItemAt(long index1) const {
  // Positions count from 1: with three entries, 1 to 3 are valid and 0 or 4 raises error 5.
  if (index1 < 1 || index1 > Count()) com::Raise(5, "", "KeyedCollection");
  return items_[index1 - 1];
}

bool Keyed::Exists(const std::string& key) const { return Find(key) >= 0; }

void Keyed::Remove(const std::string& key) {
  long i = Find(key);
  if (i < 0) com::Raise(5, "", "KeyedCollection");
  // Later entries move up one place, so positions noted before the removal no longer fit.
  items_.erase(items_.begin() + i);
}

com::Variant Keyed::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  if (n == "COUNT") return Count();
  if (n == "CLEAR") { Clear(); return {}; }
  if (n == "ADD" && !args.empty())
    return Obj(Add(com::TextOf(args[0]), args.size() > 1 ? com::TextOf(args[1]) : "", args.size() > 2 ? com::TextOf(args[2]) : "",
                   args.size() > 3 ? args[3] : com::Variant()));
  // The empty name is the default member and acts as Item. A numeric argument is a position,
  // anything else a key: 2 fetches the second entry, the text "2" looks for that key.
  if ((n == "ITEM" || n.empty()) && !args.empty())
    return Obj(args[0].IsNumber() ? ItemAt(args[0].ToLong()) : Item(com::TextOf(args[0])));
  if (n == "REMOVE" && !args.empty()) { Remove(com::TextOf(args[0])); return {}; }
  if (n == "EXISTS" && !args.empty()) return Exists(com::TextOf(args[0]));
  return com::Object::Invoke(name, kind, args);
}

// ---- CostCenters ----

iface::CostCenterPtr CostCenters::Add(const std::string& id, const std::string& name,
                                      const std::string& property, bool isWorkCenter) {
  // Exists trims both sides, so "D01 " is refused once "D01" is in the list.
  if (Exists(id)) com::Raise(457, "", "CostCenterList");
  items_.push_back(std::make_shared<Center>(id, name, property, isWorkCenter));
  return items_.back();
}

iface::CostCenterPtr CostCenters::Item(const std::string& id) const {
  for (auto& c : items_)
    if (SameText(Trim(c->Id()), Trim(id))) return c;
  com::Raise(5, "", "CostCenterList");
}

bool CostCenters::Exists(const std::string& id) const {
  for (auto& c : items_)
    if (SameText(Trim(c->Id()), Trim(id))) return true;
  return false;
}

// The list is emptied before the query, so a failing query leaves no entries. An id repeated in
// the table raises error 457 from Add, with the earlier rows already in the list.
void CostCenters::Load() {
  Clear();
  auto rs = ctx_->Account().Query(
      "select cDeptID, cDepName, cProperty, ifnull(bIsWCid, 0) from caq_costcenter order by cDeptID");
  for (auto& row : rs.rows) Add(com::TextOf(row[0]), com::TextOf(row[1]), com::TextOf(row[2]), row[3].ToDouble() != 0);
}

// ---- rights ----

void RightsList::Add(iface::UserDeptRightsPtr entry, const std::string& key) {
  for (auto& e : entries_)
    if (SameText(e.first, key)) com::Raise(457, "", "DeptRightsList");
  entries_.emplace_back(key, std::move(entry));
}

iface::UserDeptRightsPtr RightsList::Item(const std::string& key) const {
  for (auto& e : entries_)
    if (SameText(e.first, key)) return e.second;
  com::Raise(5, "", "DeptRightsList");
}

// Only the user id is used; the connection string and the two numbers are ignored. A second call
// switches the user for later statements.
void DataRights::Init(const std::string&, const std::string& userId, long, long) {
  userId_ = userId;
  ready_ = true;
}

std::string DataRights::RightsSql(const std::string& businessObject, long, long) {
  if (!ready_) com::Raise(91, com::Message("Norv.suite.rights.notready", "The data rights service was not initialised"), "DataRightsService");
  // A complete statement whose first 40 characters are the select list and table, so that a caller
  // can continue its own join with the condition from the 41st character on.
  std::string head = "select cACCode from aa_holdauth";
  // The text has 31 characters and gets 9 blanks, so the condition starts at the 41st. A longer
  // column or table name must still fit into 40, because resize would cut off the rest.
  head.resize(40, ' ');
  return head + " where aa_holdauth.cUserId = '" + QuoteSql(userId_) + "' and aa_holdauth.cBusObId = '" +
         QuoteSql(businessObject) + "'";
}

// ---- form helper ----

namespace {

// Table and column names are the callers' own texts: only names pass, never SQL.
void RequireName(const std::string& name, bool table) {
  // An empty name fails from the start. Bytes from 0x80 up pass, so UTF-8 names are accepted,
  // while blanks, quotes and semicolons are refused: "dbo.[Table]" passes, "t where 1=1" does not.
  bool ok = !name.empty();
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '#' || c == '[' || c == ']' ||
          static_cast<unsigned char>(c) >= 0x80))
      ok = false;
  if (ok) return;
  com::Raise(5,
             table ? com::Message("Norv.suite.forms.badtable", "Invalid table: {0}", {name})
                   : com::Message("Norv.suite.forms.badcolumn", "Invalid column: {0}", {name}),
             "FormHelper");
}

// Writes a value as SQL text. Null and empty both become NULL and numbers go in bare, but a
// Boolean is quoted like a string.
std::string Literal(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return "NULL";
  if (v.IsNumber() && v.Type() != com::VarType::Boolean) return v.ToString();
  return "N'" + QuoteSql(v.ToString()) + "'";
}

}  // namespace

// Only presence matters, so one row is enough. A blank condition drops the where clause, and the
// question becomes whether the table has any row.
bool Forms::Exists(db::Connection& conn, const std::string& table, const std::string& condition) {
  RequireName(table, true);
  const std::string sql =
      "select top 1 1 as found from " + table + (Trim(condition).empty() ? "" : " where " + condition);
  auto rs = conn.Execute(sql);
  return rs && rs->State() == db::adStateOpen && !rs->Eof();
}

com::Variant Forms::Lookup(db::Connection& conn, const std::string& table, const std::string& valueColumn,
                           const std::string& keyColumn, const com::Variant& key, const std::string& condition) {
  RequireName(table, true);
  RequireName(valueColumn, false);
  RequireName(keyColumn, false);
  // The extra condition is bracketed so that an "or" inside it cannot widen the key test. A null
  // key gives "= NULL", which is true for no row, so the answer is Null.
  const std::string sql = "select top 1 " + valueColumn + " from " + table + " where " + keyColumn + " = " +
                          Literal(key) + (Trim(condition).empty() ? "" : " and (" + condition + ")");
  auto rs = conn.Execute(sql);
  // No row and a found row with a null column both give Null, so a caller cannot tell them apart.
  if (!rs || rs->State() != db::adStateOpen || rs->Eof()) return com::Variant::Null();
  return rs->GetField(0L).Value();
}

// Text "Save failed" with number 5 and description "Bad key" shows "Save failed" and below it "[5]
// Bad key"; with number 0 and no description the text stands alone. The title is empty when the
// context has no texts.
void Forms::ShowError(long number, const std::string& description, const std::string& text, long flags, long) {
  std::string prompt = text;
  if (number != 0 || !description.empty())
    prompt += (prompt.empty() ? "" : "\n") + ("[" + std::to_string(number) + "] " + description);
  ui::MsgBox(prompt, flags, ctx_->texts ? ctx_->texts->Lookup("Norv.ca.tekvar.frmabout.00935") : "");
}

void Forms::PrepareForm(ui::Form& form) {
  // The suite's font for the login language, on the form and every control.
  const bool english = ctx_->login && SameText(ctx_->login->LanguageCode(), "en-US");
  // Name, size and charset change together as one choice. Without a login the non-English set
  // applies.
  auto apply = [&](ui::Font& f) {
    f.Name = english ? "Tahoma" : "宋体";
    f.Size = english ? 8 : 9;
    f.Charset = english ? 0 : 134;
  };
  apply(form.GetFont());
  for (ui::Control* c : form.Controls()) apply(c->GetFont());
}

// Only null and empty give way to the fallback; a zero is a value and stays.
com::Variant Forms::ValueOrDefault(const com::Variant& value, const com::Variant& fallback) {
  return value.IsNull() || value.IsEmpty() ? fallback : value;
}

// ---- resource log and pictures ----

com::Variant Resources::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  if (n == "UNLOAD") { Unload(); return {}; }
  if (n == "LOAD" && !args.empty()) { Load(com::TextOf(args[0])); return {}; }
  return com::Object::Invoke(name, kind, args);
}

std::shared_ptr<iface::Picture> TextPictures::TextToPic(const std::string& caption, const std::string& font,
                                                        double size, bool, long, long, const com::Variant&,
                                                        ui::Form*) {
  return std::make_shared<Pic>(caption, font, size);
}

com::Variant TextPictures::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  // Called by name, only the caption is required: a missing font stays empty, and a missing or
  // non-numeric size becomes 9.
  if (n == "TEXTTOPIC" && !args.empty())
    return Obj(TextToPic(com::TextOf(args[0]), args.size() > 1 ? com::TextOf(args[1]) : "",
                         args.size() > 2 && args[2].IsNumber() ? args[2].ToDouble() : 9, false, 0, 0, {}, nullptr));
  return com::Object::Invoke(name, kind, args);
}

}  // namespace suite
