// The suite's helper classes: keys, keyed collections, cost centres, department rights, data
// rights, the form helper, the resource log and the caption-to-picture renderer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/helpers.h"
#include "platform/suite/context.h"

namespace suite {

// Holds no state of its own: the counter behind the keys belongs to the process, so separate Keys
// objects draw from one sequence.
class Keys : public iface::KeyGenerator {
 public:
  std::string Key(const std::string& prefix = "") override;
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
};

// Ordered collection reached by unique key or by position. There is no index, so each lookup by
// key searches items_ from the front.
class Keyed : public iface::KeyedCollection {
 public:
  iface::KeyedItemPtr Add(const std::string& key, const std::string& name, const std::string& code,
                          const com::Variant& tag) override;
  iface::KeyedItemPtr Item(const std::string& key) const override;
  iface::KeyedItemPtr ItemAt(long index1) const override;
  bool Exists(const std::string& key) const override;
  void Remove(const std::string& key) override;
  long Count() const override { return static_cast<long>(items_.size()); }
  void Clear() override { items_.clear(); }
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;

 private:
  // Gives a position counted from 0, or -1 when the key is absent, unlike ItemAt, which counts
  // from 1.
  long Find(const std::string& key) const;
  std::vector<iface::KeyedItemPtr> items_;
};

// Cost centres held in memory, added one by one or read from the account database by Load; ids are
// unique after trimming.
class CostCenters : public iface::CostCenterList {
 public:
  explicit CostCenters(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  iface::CostCenterPtr Add(const std::string& id, const std::string& name, const std::string& property,
                           bool isWorkCenter) override;
  iface::CostCenterPtr Item(const std::string& id) const override;
  bool Exists(const std::string& id) const override;
  long Count() const override { return static_cast<long>(items_.size()); }
  void Clear() override { items_.clear(); }
  // Returns a copy of the list, so a later Clear or Load leaves it intact, while the centres in it
  // are shared.
  std::vector<iface::CostCenterPtr> Items() const override { return items_; }
  // Discards entries added by hand before it reads the table.
  void Load() override;

 private:
  ContextPtr ctx_;
  std::vector<iface::CostCenterPtr> items_;
};

// Plain record of one user's rights. The caller fills it in, and the admin flag has no effect on
// the department list.
class UserRights : public iface::UserDeptRights {
 public:
  std::string UserId() const override { return userId_; }
  void SetUserId(const std::string& v) override { userId_ = v; }
  std::string UserName() const override { return userName_; }
  void SetUserName(const std::string& v) override { userName_ = v; }
  bool IsAdmin() const override { return admin_; }
  void SetIsAdmin(bool v) override { admin_ = v; }
  // Hands out the record's own collection, so a caller's changes to it are seen by the next
  // reader.
  iface::KeyedCollectionPtr Departments() override { return departments_; }

 private:
  std::string userId_, userName_;
  bool admin_ = false;
  iface::KeyedCollectionPtr departments_ = std::make_shared<Keyed>();
};

// Rights records under keys the caller chooses. An entry can be added and read, but not replaced
// or removed.
class RightsList : public iface::DeptRightsList {
 public:
  void Add(iface::UserDeptRightsPtr entry, const std::string& key) override;
  iface::UserDeptRightsPtr Item(const std::string& key) const override;
  long Count() const override { return static_cast<long>(entries_.size()); }

 private:
  // The key is kept beside the record, so changing the record's user id later does not change
  // where Item finds it.
  std::vector<std::pair<std::string, iface::UserDeptRightsPtr>> entries_;
};

// Rights of a user on a business object come from the suite's rights table aa_holdauth.
class DataRights : public iface::DataRightsService {
 public:
  void Init(const std::string& connectionString, const std::string& userId, long a, long b) override;
  std::string RightsSql(const std::string& businessObject, long a, long b) override;

 private:
  std::string userId_;
  // Set by Init alone; while it is false, RightsSql raises error 91 instead of building a
  // condition for an empty user id.
  bool ready_ = false;
};

// The suite's form service: row tests and lookups on a connection, error boxes, form set-up.
class Forms : public iface::FormHelper {
 public:
  explicit Forms(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  bool Exists(db::Connection& conn, const std::string& table, const std::string& condition) override;
  com::Variant Lookup(db::Connection& conn, const std::string& table, const std::string& valueColumn,
                      const std::string& keyColumn, const com::Variant& key,
                      const std::string& condition = "") override;
  void ShowError(long number, const std::string& description, const std::string& text, long flags,
                 long mode) override;
  void PrepareForm(ui::Form& form) override;
  com::Variant ValueOrDefault(const com::Variant& value, const com::Variant& fallback) override;

 private:
  // Needed for the message title and the login's language; the row tests use the connection passed
  // to them.
  ContextPtr ctx_;
};

// Keeps a list of form names only; no resource is loaded or freed here. A name loaded twice is
// listed twice.
class Resources : public iface::ResourceLog {
 public:
  void Load(const std::string& formName) override { loaded_.push_back(formName); }
  // Empties the whole list whichever forms are in it, and counts the call even when nothing was
  // loaded.
  void Unload() override { loaded_.clear(); ++unloads_; }
  std::vector<std::string> Loaded() const override { return loaded_; }
  int Unloads() const { return unloads_; }
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;

 private:
  std::vector<std::string> loaded_;
  int unloads_ = 0;
};

class TextPictures : public iface::TextToPicture {
 public:
  // Only caption, font and size reach the picture; the other arguments have no effect.
  std::shared_ptr<iface::Picture> TextToPic(const std::string& caption, const std::string& font, double size,
                                            bool bold, long charset, long a, const com::Variant& b,
                                            ui::Form* form) override;
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
};

}  // namespace suite
