// Conditions and assignments of variables without a statement (see scalar.h). The grammar is the
// translator's own output for such expressions: every operator sits in its own parentheses, so the
// parser needs no precedence; anything else (a column, a text, a decimal literal, a function other
// than the dialect's arithmetic) makes the step keep its statement.
#include "platform/db/tsql/scalar.h"
#include "platform/db/tsql/typing.h"

#include <cctype>
#include <cstring>

namespace db::tsql {

namespace {

// Integers up to 2^53 are exact as doubles: the runtime's division, modulo and comparison go
// through doubles, so beyond this only the statement gives their exact outcome.
constexpr long long kExact = 1LL << 53;

bool Exact(long long v) { return v >= -kExact && v <= kExact; }

bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

class ScalarParser {
 public:
  ScalarParser(std::string_view text, const std::function<int(const std::string&)>& slotOf)
      : s_(text), slotOf_(slotOf) {}

  std::shared_ptr<const ScalarExpr> Parse() {
    if (!Word("SELECT")) return nullptr;
    int root;
    if (Word("CASE")) {
      if (!Word("WHEN")) return nullptr;
      int c = Primary();
      if (c < 0 || !Word("THEN") || !Word("1") || !Word("ELSE") || !Word("0") || !Word("END")) return nullptr;
      root = Add(ScalarExpr::Op::Truth, {c});
    } else {
      root = Primary();
    }
    Blanks();
    if (root < 0 || pos_ != s_.size()) return nullptr;
    // the root is the last node, and every other node an operand of exactly one later node: the
    // nodes evaluated in order are the expression's tree evaluated, as Evaluate does
    const auto& nodes = expr_->nodes_;
    if (root != static_cast<int>(nodes.size()) - 1) return nullptr;
    std::vector<int> uses(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
      for (int k : nodes[i].kids) {
        if (k < 0 || static_cast<size_t>(k) >= i) return nullptr;
        ++uses[static_cast<size_t>(k)];
      }
    }
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
      if (uses[i] != 1) return nullptr;
    return expr_;
  }

 private:
  using Op = ScalarExpr::Op;

  void Blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  bool At(std::string_view sym) {
    Blanks();
    return s_.substr(pos_, sym.size()) == sym;
  }
  bool Sym(std::string_view sym) {
    if (!At(sym)) return false;
    pos_ += sym.size();
    return true;
  }
  // A keyword or a number as a whole word.
  bool Word(std::string_view w) {
    if (!At(w)) return false;
    size_t end = pos_ + w.size();
    if (end < s_.size() && NameChar(s_[end])) return false;
    pos_ = end;
    return true;
  }

  int Add(Op op, std::vector<int> kids, long long value = 0, int slot = -1) {
    ScalarExpr::Node n;
    n.op = op;
    n.kids = std::move(kids);
    n.first = n.kids.size() > 0 ? n.kids[0] : -1;
    n.second = n.kids.size() > 1 ? n.kids[1] : -1;
    n.value = value;
    n.slot = slot;
    expr_->nodes_.push_back(std::move(n));
    return static_cast<int>(expr_->nodes_.size()) - 1;
  }

  int Primary() {
    if (++depth_ > 200) return -1;
    int r = PrimaryInner();
    --depth_;
    return r;
  }

  int PrimaryInner() {
    Blanks();
    if (pos_ >= s_.size()) return -1;
    char c = s_[pos_];
    if (std::isdigit(static_cast<unsigned char>(c))) return Number();
    if (c == ':') return Parameter();
    if (c == '(') {
      ++pos_;
      int e = Parenthesized();
      if (e < 0 || !Sym(")")) return -1;
      return e;
    }
    if (Word("NULL")) return Add(Op::Null, {});
    for (auto [name, op, arity] : {std::tuple{"tsql_add(", Op::Add, 0}, {"tsql_div(", Op::Div, 2},
                                   {"tsql_mod(", Op::Mod, 2}, {"tsql_cmp(", Op::Cmp, 2},
                                   {"tsql_typed(", Op::Typed, 2}, {"tsql_exact(", Op::Exact, 6}}) {
      if (!Sym(name)) continue;
      std::vector<int> args;
      do {
        int a = Operand();
        if (a < 0) return -1;
        args.push_back(a);
      } while (Sym(","));
      if (!Sym(")")) return -1;
      if (arity ? static_cast<int>(args.size()) != arity : args.size() < 2) return -1;
      return Add(op, std::move(args));
    }
    return -1;
  }

  // A literal SQLite reads as an integer; anything with a point, an exponent or beyond 64 bits
  // is a real to it.
  int Number() {
    long long v = 0;
    size_t start = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      int d = s_[pos_] - '0';
      if (v > (9223372036854775807LL - d) / 10) return -1;
      v = v * 10 + d;
      ++pos_;
    }
    if (pos_ < s_.size() && (NameChar(s_[pos_]) || s_[pos_] == '.')) return -1;
    if (pos_ - start > 1 && s_[start] == '0') return -1;  // keep to plain decimal literals
    return Add(Op::Literal, {}, v);
  }

  int Parameter() {
    size_t start = ++pos_;
    while (pos_ < s_.size() && NameChar(s_[pos_])) ++pos_;
    std::string_view name = s_.substr(start, pos_ - start);
    if (name == "g_rowcount") return Add(Op::RowCount, {});
    if (name.size() > 2 && name.substr(0, 2) == "v_") return Add(Op::Variable, {}, 0, slotOf_(std::string(name.substr(2))));
    return -1;
  }

  // A value with an optional "COLLATE SQLSRV": the collation orders texts only.
  int Operand() {
    int e = Primary();
    if (e >= 0 && Word("COLLATE")) {
      if (!Word("SQLSRV")) return -1;
    }
    return e;
  }

  // What stands inside parentheses: a unary operator and its operand, "x IS [NOT] NULL", or
  // operands joined by one binary operator (chains only for the associative ones).
  int Parenthesized() {
    if (Sym("-")) return Unary(Op::Negate);
    if (Sym("+")) return Unary(Op::Identity);
    if (Sym("~")) return Unary(Op::BitNot);
    if (Word("NOT")) return Unary(Op::Not);
    int first = Operand();
    if (first < 0) return -1;
    if (At(")")) return first;
    if (Word("IS")) {
      bool negated = Word("NOT");
      if (!Word("NULL")) return -1;
      return Add(negated ? Op::IsNotNull : Op::IsNull, {first});
    }
    struct Binary {
      const char* text;
      Op op;
      bool word;
      bool chains;
    };
    // longer symbols first
    static const Binary kOps[] = {{"<>", Op::Ne, false, false}, {"<=", Op::Le, false, false}, {">=", Op::Ge, false, false},
                                  {"=", Op::Eq, false, false},  {"<", Op::Lt, false, false},  {">", Op::Gt, false, false},
                                  {"+", Op::Plus, false, true}, {"-", Op::Minus, false, true}, {"*", Op::Times, false, true},
                                  {"&", Op::BitAnd, false, true}, {"|", Op::BitOr, false, true}, {"AND", Op::And, true, true},
                                  {"OR", Op::Or, true, true}};
    for (const Binary& b : kOps) {
      if (!(b.word ? Word(b.text) : Sym(b.text))) continue;
      int acc = first;
      do {
        int next = Operand();
        if (next < 0) return -1;
        acc = Add(b.op, {acc, next});
      } while (b.chains && (b.word ? Word(b.text) : Sym(b.text)));
      return acc;
    }
    return -1;
  }

  int Unary(Op op) {
    // "--" would start a comment
    if (At("-") && op == Op::Negate) return -1;
    int e = Primary();
    return e < 0 ? -1 : Add(op, {e});
  }

  std::string_view s_;
  const std::function<int(const std::string&)>& slotOf_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::shared_ptr<ScalarExpr> expr_ = std::make_shared<ScalarExpr>();
};

std::shared_ptr<const ScalarExpr> ScalarExpr::Compile(std::string_view sql,
                                                      const std::function<int(const std::string&)>& slotOf) {
  return ScalarParser(sql, slotOf).Parse();
}

bool ScalarExpr::Evaluate(const Variables& vars, long long rowcount, com::Variant& out) const {
  Value v{true, 0};
  if (!EvaluateInteger(vars, rowcount, v)) return false;
  // as the data layer reads an integer column: a Long when it fits, else a Double
  out = v.null ? com::Variant::Null() : com::Variant(v.i);
  return true;
}

// Inlined into the loop of EvaluateInteger: a node is a few instructions, a call would be as many again.
[[gnu::always_inline]] inline bool ScalarExpr::EvalNode(const Node& n, const Value* values, const Variables& vars, long long rowcount,
                          Value& out) const {
  auto integer = [&](long long i) {
    out.null = false;
    out.i = i;
    return true;
  };
  auto null = [&] {
    out.null = true;
    out.i = 0;
    return true;
  };
  switch (n.op) {
    case Op::Literal:
      return integer(n.value);
    case Op::Null:
      return null();
    case Op::RowCount:
      // bound as a Long: beyond that it is a real to the statement
      if (rowcount < -2147483648LL || rowcount > 2147483647LL) return false;
      return integer(rowcount);
    case Op::Variable: {
      const com::Variant* found = vars.Find(n.slot);
      if (!found) return false;  // the statement reports the undeclared variable
      const com::Variant& v = *found;
      switch (v.Type()) {
        case com::VarType::Null:
        case com::VarType::Empty:
          return null();
        case com::VarType::Integer:
        case com::VarType::Long:
          return integer(static_cast<long long>(v.NumRaw()));
        case com::VarType::Boolean:
          return integer(v.NumRaw() != 0 ? 1 : 0);
        default:
          return false;  // reals, texts, dates: the statement's conversions apply
      }
    }
    case Op::Add: {
      // Null as soon as an operand is Null, as the runtime's "+" does before it adds
      long long acc = 0;
      for (size_t k = 0; k < n.kids.size(); ++k) {
        const Value& a = values[n.kids[k]];
        if (a.null) return null();
        if (k == 0) acc = a.i;
        else if (__builtin_add_overflow(acc, a.i, &acc)) return false;
      }
      return integer(acc);
    }
    default:
      break;
  }
  const Value none{true, 0};
  const Value& x = n.first >= 0 ? values[n.first] : none;
  const Value& y = n.second >= 0 ? values[n.second] : none;
  const bool anyNull = (n.first >= 0 && x.null) || (n.second >= 0 && y.null);
  auto truth = [](const Value& v) { return !v.null && v.i != 0; };
  auto falsity = [](const Value& v) { return !v.null && v.i == 0; };
  switch (n.op) {
    case Op::And:
      if (falsity(x) || falsity(y)) return integer(0);
      return anyNull ? null() : integer(1);
    case Op::Or:
      if (truth(x) || truth(y)) return integer(1);
      return anyNull ? null() : integer(0);
    case Op::IsNull:
      return integer(x.null ? 1 : 0);
    case Op::IsNotNull:
      return integer(x.null ? 0 : 1);
    case Op::Truth:
      return integer(truth(x) ? 1 : 0);
    default:
      break;
  }
  if (n.op == Op::Exact) {
    // of integers (both scales 0), a product or a remainder is an integer as the runtime gives it;
    // a quotient has places: the statement's
    const long long op = values[n.kids[0]].i;
    const Value& l = values[n.kids[1]];
    const Value& rr = values[n.kids[2]];
    if (values[n.kids[0]].null || values[n.kids[3]].null || values[n.kids[4]].null || values[n.kids[3]].i != 0 ||
        values[n.kids[4]].i != 0)
      return false;
    if (l.null || rr.null) return null();
    long long r = 0;
    if (op == '*' && !__builtin_mul_overflow(l.i, rr.i, &r)) return integer(r);
    if (op == '%' && rr.i != 0 && Exact(l.i) && Exact(rr.i)) return integer(l.i % rr.i);
    return false;
  }
  if (anyNull) return null();
  long long a = x.i, b = y.i, r = 0;
  switch (n.op) {
    case Op::Plus:
      if (__builtin_add_overflow(a, b, &r)) return false;
      return integer(r);
    case Op::Minus:
      if (__builtin_sub_overflow(a, b, &r)) return false;
      return integer(r);
    case Op::Times:
      if (__builtin_mul_overflow(a, b, &r)) return false;
      return integer(r);
    case Op::Div:
    case Op::Mod:
      if (b == 0 || !Exact(a) || !Exact(b)) return false;  // the statement raises or rounds
      return integer(n.op == Op::Div ? a / b : a % b);
    case Op::Cmp:
      if (!Exact(a) || !Exact(b)) return false;
      return integer(a < b ? -1 : a > b ? 1 : 0);
    case Op::BitAnd: return integer(a & b);
    case Op::BitOr: return integer(a | b);
    case Op::Eq: return integer(a == b);
    case Op::Ne: return integer(a != b);
    case Op::Lt: return integer(a < b);
    case Op::Gt: return integer(a > b);
    case Op::Le: return integer(a <= b);
    case Op::Ge: return integer(a >= b);
    case Op::Not: return integer(a == 0);
    case Op::Negate:
      if (a == -9223372036854775807LL - 1) return false;
      return integer(-a);
    case Op::Identity: return integer(a);
    case Op::Typed:
      // an integer stays itself under every code but the ranges of int and the narrower types,
      // past which the statement fails
      if (const IntegerRange* range = b == kBigIntRange ? nullptr : RangeOfCode(b)) {
        if (static_cast<double>(a) < range->lo || static_cast<double>(a) > range->hi) return false;
      }
      return integer(a);
    case Op::BitNot: return integer(~a);
    default:
      return false;
  }
}

bool ScalarExpr::EvaluateInteger(const Variables& vars, long long rowcount, Value& out) const {
  // Operands come before their operator (see ScalarParser::Parse): one pass in order evaluates the
  // tree, each value kept at its node's place.
  const size_t count = nodes_.size();
  if (count == 0) return false;
  constexpr size_t kLocal = 16;
  Value local[kLocal];
  std::unique_ptr<Value[]> heap;
  Value* values = local;
  if (count > kLocal) {
    heap.reset(new Value[count]);
    values = heap.get();
  }
  for (size_t i = 0; i < count; ++i)
    if (!EvalNode(nodes_[i], values, vars, rowcount, values[i])) return false;
  out = values[count - 1];
  return true;
}

}  // namespace db::tsql
