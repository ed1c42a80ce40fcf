// The interpreter's fast path for the conditions and assignments of a batch: a step whose text is
// "SELECT e" or "SELECT CASE WHEN c THEN 1 ELSE 0 END" over variables, @@rowcount, integer literals
// and Null only is evaluated here instead of by a statement, as long as every value stays an integer
// or Null and no operation reaches a case (overflow, division by zero, a value of another type, an
// undeclared variable) whose outcome is the statement's to give: then the statement runs.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/variant.h"

namespace db::tsql {

// A batch's variables (or what it knows of each) by name, lower case without '@'. A batch declares
// a few and a loop reads them on every pass: a short list (a string compares its length first)
// finds one sooner than a tree of names does.
template <class T>
class NameList {
 public:
  using Entries = std::vector<std::pair<std::string, T>>;
  using iterator = typename Entries::iterator;
  using const_iterator = typename Entries::const_iterator;

  iterator find(const std::string& name) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
  }
  const_iterator find(const std::string& name) const { return const_cast<NameList*>(this)->find(name); }
  iterator end() { return entries_.end(); }
  const_iterator end() const { return entries_.end(); }
  size_t count(const std::string& name) const { return find(name) == end() ? 0 : 1; }
  T& operator[](const std::string& name) {
    auto it = find(name);
    if (it != end()) return it->second;
    entries_.emplace_back(name, T{});
    return entries_.back().second;
  }
  void clear() { entries_.clear(); }

 private:
  Entries entries_;
};

using Variables = NameList<com::Variant>;

class ScalarExpr {
 public:
  // The expression of a translated step's text, or nullptr when the text is not of that kind.
  static std::shared_ptr<const ScalarExpr> Compile(std::string_view sql);

  // The value the statement would give (an integer as the data layer reads one, or Null); false
  // when only the statement can tell.
  bool Evaluate(const Variables& vars, long long rowcount, com::Variant& out) const;

  enum class Op {
    Literal, Null, Variable, RowCount,
    Add,          // tsql_add: "+" of the dialect, any number of operands
    Div, Mod, Cmp,  // tsql_div, tsql_mod, tsql_cmp
    Plus, Minus, Times, BitAnd, BitOr,  // SQLite's own operators
    Eq, Ne, Lt, Gt, Le, Ge,
    And, Or, Not, IsNull, IsNotNull, Negate, Identity, BitNot,
    Truth,        // CASE WHEN c THEN 1 ELSE 0 END
    Typed,        // tsql_typed (typing.h)
  };
  struct Node {
    Op op = Op::Null;
    long long value = 0;    // Literal
    std::string name;       // Variable: lower case, without '@'
    std::vector<int> kids;  // operands, by index into the nodes
  };
  struct Value {
    bool null = true;
    long long i = 0;
  };

 private:
  friend class ScalarParser;
  bool Eval(int node, const Variables& vars, long long rowcount, Value& out) const;
  std::vector<Node> nodes_;  // the root is the last
};

}  // namespace db::tsql
