// The suite's small helper classes: keys, keyed collections, cost centres, department rights,
// form helper, resource log and the caption-to-picture renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace db {
class Connection;
}
namespace ui {
class Form;
}

namespace iface {

class KeyGenerator : public com::Object {
 public:
  std::string ClassName() const override { return "KeyGenerator"; }
  // A key unique in the process (and across processes): the argument is an optional prefix.
  virtual std::string Key(const std::string& prefix = "") = 0;
};

class KeyedItem : public com::Object {
 public:
  std::string ClassName() const override { return "KeyedItem"; }
  virtual std::string Key() const = 0;
  virtual std::string Name() const = 0;
  virtual std::string Code() const = 0;
  virtual com::Variant Tag() const = 0;
  virtual com::Variant Value() const = 0;
  virtual void SetValue(const com::Variant& v) = 0;
};
using KeyedItemPtr = std::shared_ptr<KeyedItem>;

// Ordered, keys compared without regard to case; a duplicate key is error 457, a missing key or
// index error 5.
class KeyedCollection : public com::Object {
 public:
  std::string ClassName() const override { return "KeyedCollection"; }
  virtual KeyedItemPtr Add(const std::string& key, const std::string& name, const std::string& code,
                           const com::Variant& tag) = 0;
  virtual KeyedItemPtr Item(const std::string& key) const = 0;
  virtual KeyedItemPtr ItemAt(long index1) const = 0;  // 1-based
  virtual bool Exists(const std::string& key) const = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual long Count() const = 0;
  virtual void Clear() = 0;
};
using KeyedCollectionPtr = std::shared_ptr<KeyedCollection>;

class CostCenter : public com::Object {
 public:
  std::string ClassName() const override { return "CostCenter"; }
  virtual std::string Id() const = 0;
  virtual std::string Name() const = 0;
  virtual std::string Property() const = 0;
  virtual bool bIsWCid() const = 0;
};
using CostCenterPtr = std::shared_ptr<CostCenter>;

class CostCenterList : public com::Object {
 public:
  std::string ClassName() const override { return "CostCenterList"; }
  virtual CostCenterPtr Add(const std::string& id, const std::string& name,
                            const std::string& property, bool isWorkCenter) = 0;
  virtual CostCenterPtr Item(const std::string& id) const = 0;  // error 5 when missing
  virtual bool Exists(const std::string& id) const = 0;
  virtual long Count() const = 0;
  virtual void Clear() = 0;
  virtual std::vector<CostCenterPtr> Items() const = 0;  // in insertion order
  // Fills the list from the cost centres of the account database (caq_costcenter).
  virtual void Load() = 0;
};
using CostCenterListPtr = std::shared_ptr<CostCenterList>;

class UserDeptRights : public com::Object {
 public:
  std::string ClassName() const override { return "UserDeptRights"; }
  virtual std::string UserId() const = 0;
  virtual void SetUserId(const std::string& v) = 0;
  virtual std::string UserName() const = 0;
  virtual void SetUserName(const std::string& v) = 0;
  virtual bool IsAdmin() const = 0;
  virtual void SetIsAdmin(bool v) = 0;
  virtual KeyedCollectionPtr Departments() = 0;
};
using UserDeptRightsPtr = std::shared_ptr<UserDeptRights>;

class DeptRightsList : public com::Object {
 public:
  std::string ClassName() const override { return "DeptRightsList"; }
  virtual void Add(UserDeptRightsPtr entry, const std::string& key) = 0;  // 457 on a duplicate
  virtual UserDeptRightsPtr Item(const std::string& key) const = 0;       // 5 when missing
  virtual long Count() const = 0;
};
using DeptRightsListPtr = std::shared_ptr<DeptRightsList>;

// The suite's data rights: which rows of a business object a user may see.
class DataRightsService : public com::Object {
 public:
  std::string ClassName() const override { return "DataRightsService"; }
  virtual void Init(const std::string& connectionString, const std::string& userId, long a,
                    long b) = 0;
  // A SQL text (a complete statement; callers take the part from its 41st character) limiting the
  // business object to the user's rights.
  virtual std::string RightsSql(const std::string& businessObject, long a, long b) = 0;
};

class FormHelper : public com::Object {
 public:
  std::string ClassName() const override { return "FormHelper"; }
  // Whether a row of `table` meets `condition` (a WHERE condition; empty: any row).
  virtual bool Exists(db::Connection& conn, const std::string& table,
                      const std::string& condition) = 0;
  // The `valueColumn` of the first row whose `keyColumn` equals `key` (and meets `condition` when
  // given); Null when no row matches.
  virtual com::Variant Lookup(db::Connection& conn, const std::string& table,
                              const std::string& valueColumn, const std::string& keyColumn,
                              const com::Variant& key, const std::string& condition = "") = 0;
  // Shows a caught error with a text through the message boxes.
  virtual void ShowError(long number, const std::string& description, const std::string& text,
                         long flags, long mode) = 0;
  virtual void PrepareForm(ui::Form& form) = 0;
  // `value` unless Null or Empty, else `fallback`.
  virtual com::Variant ValueOrDefault(const com::Variant& value, const com::Variant& fallback) = 0;
};

// The suite's record of the multi-language resources a form loaded.
class ResourceLog : public com::Object {
 public:
  std::string ClassName() const override { return "ResourceLog"; }
  virtual void Load(const std::string& formName) = 0;
  virtual void Unload() = 0;
  virtual std::vector<std::string> Loaded() const = 0;
};

// A picture made from a caption; headless, it carries the caption and the font asked for.
class Picture : public com::Object {
 public:
  std::string ClassName() const override { return "Picture"; }
  virtual std::string Caption() const = 0;
  virtual std::string FontName() const = 0;
  virtual double FontSize() const = 0;
};

class TextToPicture : public com::Object {
 public:
  std::string ClassName() const override { return "clsTextToPic"; }
  virtual std::shared_ptr<Picture> TextToPic(const std::string& caption, const std::string& font,
                                             double size, bool bold, long charset, long a,
                                             const com::Variant& b, ui::Form* form) = 0;
};

}  // namespace iface
