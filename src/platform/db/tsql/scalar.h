// The interpreter's fast path for the conditions and assignments of a batch: a step whose text is
// "SELECT e" or "SELECT CASE WHEN c THEN 1 ELSE 0 END" over variables, @@rowcount, integer literals
// and Null only is evaluated here instead of by a statement, as long as every value stays an integer
// or Null and no operation reaches a case (overflow, division by zero, a value of another type, an
// undeclared variable) whose outcome is the statement's to give: then the statement runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/variant.h"

namespace db::tsql {

// A batch's variables by their places: the translator numbers each variable name of a batch once
// (Step::paramSlots, Step::targetSlots, ProcArg::slot, a scalar's variables), so that a loop finds
// its variables at their places on every pass instead of by their names.
class Variables {
 public:
  // The value of the variable at `slot`; null while it is not declared.
  const com::Variant* Find(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < slots_.size() && slots_[static_cast<size_t>(slot)].declared
               ? &slots_[static_cast<size_t>(slot)].value
               : nullptr;
  }
  com::Variant* Find(int slot) {
    return const_cast<com::Variant*>(static_cast<const Variables*>(this)->Find(slot));
  }
  // Declares the variable at `slot`; its value is Null until set.
  com::Variant& Declare(int slot) {
    if (static_cast<size_t>(slot) >= slots_.size()) slots_.resize(static_cast<size_t>(slot) + 1);
    Slot& s = slots_[static_cast<size_t>(slot)];
    s.declared = true;
    s.value = com::Variant::Null();
    return s.value;
  }
  void clear() { slots_.clear(); }

 private:
  struct Slot {
    bool declared = false;
    com::Variant value;
  };
  std::vector<Slot> slots_;
};

class ScalarExpr {
 public:
  // The expression of a translated step's text, or nullptr when the text is not of that kind.
  // `slotOf` gives a variable's place by its name (lower case, without '@').
  static std::shared_ptr<const ScalarExpr> Compile(std::string_view sql,
                                                   const std::function<int(const std::string&)>& slotOf);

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
    Exact,        // tsql_exact of two integers: the operator, the operands, their scales, the code
  };
  struct Node {
    Op op = Op::Null;
    long long value = 0;    // Literal
    int slot = -1;          // Variable: its place (see Variables)
    std::vector<int> kids;  // operands, by index into the nodes
    int first = -1, second = -1;  // the first two of them (-1: none), read without the list
  };
  // Left unset until evaluated: an expression's values are kept on the stack, one per node.
  struct Value {
    bool null;
    long long i;
  };
  // The same as the integer (or Null) itself, without a Variant.
  bool EvaluateInteger(const Variables& vars, long long rowcount, Value& out) const;

 private:
  friend class ScalarParser;
  bool EvalNode(const Node& n, const Value* values, const Variables& vars, long long rowcount, Value& out) const;
  std::vector<Node> nodes_;  // the root is the last
};

}  // namespace db::tsql
