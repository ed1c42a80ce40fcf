// Late-bound objects, the Scripting dictionary and the ProgID registry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/variant.h"

namespace com {

enum class CallKind { Method = 1, PropertyGet = 2, PropertyLet = 4, PropertySet = 8 };

// An object callable by member name. Arguments are passed by reference so that a member can write
// back into a by-reference argument, as Automation allows.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // The class name as the runtime's TypeName() reports it.
  virtual std::string ClassName() const { return "Object"; }
  // Default: error 438 "Object doesn't support this property or method". Member names are
  // compared without regard to case.
  virtual Variant Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args);
};

// Late-bound helpers on a Variant that holds an object (error 91 on Nothing, 424 on a non-object).
Variant CallMethod(const Variant& target, const std::string& name, std::vector<Variant> args = {});
Variant GetProperty(const Variant& target, const std::string& name, std::vector<Variant> args = {});
void LetProperty(const Variant& target, const std::string& name, const Variant& value,
                 std::vector<Variant> args = {});

// An Object whose members are registered by name: the usual way to expose a C++ class late-bound.
class DispatchObject : public Object {
 public:
  using Member = std::function<Variant(CallKind, std::vector<Variant>&)>;
  Variant Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) override;

 protected:
  void Define(const std::string& name, Member member);

 private:
  std::map<std::string, Member> members_;  // upper-cased names
};

// Scripting.Dictionary: insertion-ordered, Add of an existing key is error 457, Item of a missing
// key adds it (as the original does), keys compared binary or text by CompareMode.
class Dictionary : public Object {
 public:
  std::string ClassName() const override { return "Dictionary"; }
  Variant Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) override;

  void Add(const Variant& key, const Variant& item);
  bool Exists(const Variant& key) const;
  Variant Item(const Variant& key);               // adds Empty under a missing key
  Variant Get(const Variant& key) const;          // no side effect: Empty when missing
  void Set(const Variant& key, const Variant& item);  // Item(key) = value (adds when missing)
  void Remove(const Variant& key);                // error 32811 when missing
  void RemoveAll();
  std::vector<Variant> Keys() const;
  std::vector<Variant> Items() const;
  long Count() const;
  CompareMode GetCompareMode() const { return mode_; }
  void SetCompareMode(CompareMode mode);  // error 5 once the dictionary holds items
  void RenameKey(const Variant& oldKey, const Variant& newKey);  // d.Key(old) = new

 private:
  size_t Find(const Variant& key) const;  // npos when missing
  CompareMode mode_ = CompareMode::Binary;
  std::vector<std::pair<Variant, Variant>> entries_;
};

std::shared_ptr<Dictionary> NewDictionary();

// ProgID registry. CreateObject of an unknown ProgID is error 429. "Scripting.Dictionary" is
// always registered. A ProgID not registered in-process is looked up in the registry file of
// module_library.h, whose library is then loaded.
using Factory = std::function<ObjectPtr()>;
void RegisterProgId(const std::string& progId, Factory factory);
bool IsProgIdRegistered(const std::string& progId);
ObjectPtr CreateObject(const std::string& progId);

}  // namespace com
