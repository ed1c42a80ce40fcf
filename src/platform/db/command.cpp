#include "platform/db/command.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/tsql/scan.h"
#include "platform/db/tsql/storage.h"
#include "platform/db/types.h"

namespace db {

namespace {

com::Variant Converted(const Parameter& p) {
  if (p.Value.IsNull() || p.Value.IsEmpty()) return com::Variant::Null();
  return StoreAsAdoType(p.Type, p.Value, p.Precision, p.NumericScale);
}

// True when Converted gives the parameter's value as it is: a value already of its type's kind,
// which that type does not round or range-check.
bool AsItIs(const Parameter& p) {
  const com::VarType t = p.Value.Type();
  switch (p.Type) {
    case adDouble:
    case adSingle:
      return t == com::VarType::Double;
    case adNumeric:
    case 14 /* adDecimal */:
      return t == com::VarType::Double && p.Precision <= 0;
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
      return t == com::VarType::String;
    case adDate:
    case adDBTimeStamp:
      return t == com::VarType::Date;
    case adInteger:
      return t == com::VarType::Long;
    default:
      return false;
  }
}

// The dates a datetime column keeps as the text BindVariant binds (see tsql::StoreVariant).
bool DatetimeInRange(double serial) { return serial >= -53690 && serial < 2958466; }

std::string Marker(size_t n) { return "'" + std::string(tsql::kParameterMarkerHead) + std::to_string(n) + "}'"; }

// The "?" markers of a text, outside quotes, brackets and comments, become text literals that the
// dialect translator carries through unchanged; they are turned into SQLite parameters afterwards.
std::string MarkParameters(const std::string& text, size_t* count) {
  std::string out;
  out.reserve(text.size() + 16);
  *count = 0;
  tsql::Scanner scan(text, tsql::ScanMode{true, false, false});
  for (tsql::Lexeme p = scan.Next(); p.kind != tsql::Lexeme::End; p = scan.Next()) {
    if (p.kind == tsql::Lexeme::Parameter) out += Marker(++*count);
    else out += scan.Text(p);
  }
  return out;
}

// The "?n" markers of a translated text in place of their literals (Marker): each must stand there,
// once or more (a translation may repeat an expression: nullif's value compared and given, "^"),
// once only where the original text has a text of a marker's look of its own, which is no
// parameter; `standing` counts where. The text is read once, however many parameters a statement
// has (a block of locks binds thousands). Throws naming the first parameter that cannot be placed.
std::string PlaceParameters(const std::string& sql, size_t count, const std::string& original, std::vector<unsigned>* standing) {
  const bool once = original.find(tsql::kParameterMarkerHead) != std::string::npos;
  static const std::string kHead = "'" + std::string(tsql::kParameterMarkerHead);
  struct Found {
    size_t at, size, n;
  };
  std::vector<Found> found;
  std::vector<unsigned> seen(count + 1, 0);
  for (size_t at = sql.find(kHead); at != std::string::npos; at = sql.find(kHead, at + 1)) {
    size_t end = at + kHead.size(), n = 0;
    while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end])) && n <= count)
      n = n * 10 + static_cast<size_t>(sql[end++] - '0');
    if (n < 1 || n > count || sql.compare(end, 2, "}'") != 0 || Marker(n).size() != end + 2 - at) continue;
    found.push_back({at, end + 2 - at, n});
    ++seen[n];
  }
  // Of two markers that share a quote, the one placed second is gone once the first is replaced.
  for (size_t i = 1; i < found.size(); ++i)
    if (found[i].at < found[i - 1].at + found[i - 1].size) seen[std::max(found[i].n, found[i - 1].n)] = 0;
  if (once)
    for (unsigned& n : seen) n = n == 1 ? 1 : 0;
  std::string out;
  out.reserve(sql.size());
  size_t from = 0;
  for (const Found& f : found) {
    if (seen[f.n] == 0) continue;
    out.append(sql, from, f.at - from).append("?" + std::to_string(f.n));
    from = f.at + f.size;
  }
  out.append(sql, from, std::string::npos);
  for (size_t n = 1; n <= count; ++n) {
    if (seen[n] != 0) continue;
    // The text as the markers before this one left it.
    std::string shown;
    from = 0;
    for (const Found& f : found) {
      if (f.n >= n || seen[f.n] == 0) continue;
      shown.append(sql, from, f.at - from).append("?" + std::to_string(f.n));
      from = f.at + f.size;
    }
    shown.append(sql, from, std::string::npos);
    throw com::Error(kErrProvider, "Parameter " + std::to_string(n) + " of the command could not be placed in the translated text.",
                     "morvane.db", "SQL: " + shown + "\nOriginal SQL: " + original);
  }
  *standing = std::move(seen);
  return out;
}

// A parameter that is a stored value on its own ("tsql_store(?3, 10904)") is converted here, in
// the bind, instead of by a call in the statement for every row. One that stands in the text more
// than once (`standing`, see PlaceParameters) keeps its calls. The text is read once, as
// PlaceParameters reads it.
std::string TakeStorage(const std::string& sql, size_t count, const std::vector<unsigned>& standing, std::vector<long long>* codes) {
  static const std::string kHead = "tsql_store(?";
  codes->assign(count, 0);
  struct Found {
    size_t at, end, n, codeAt;
  };
  std::vector<Found> found;
  std::vector<unsigned> seen(count + 1, 0);
  for (size_t at = sql.find(kHead); at != std::string::npos; at = sql.find(kHead, at + kHead.size())) {
    size_t digits = at + kHead.size(), end = digits;
    while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
    // The parameter's number as its marker writes it, then ", ".
    if (end == digits || sql[digits] == '0' || end - digits > 19 || sql.compare(end, 2, ", ") != 0) continue;
    const unsigned long long n = std::stoull(sql.substr(digits, end - digits));
    if (n < 1 || n > count) continue;
    ++seen[n];
    // Its type's code, then the call's end.
    size_t codeAt = end + 2, codeEnd = codeAt;
    while (codeEnd < sql.size() && std::isdigit(static_cast<unsigned char>(sql[codeEnd]))) ++codeEnd;
    if (codeEnd == codeAt || codeEnd >= sql.size() || sql[codeEnd] != ')') continue;
    found.push_back({at, codeEnd + 1, static_cast<size_t>(n), codeAt});
  }
  std::string out;
  out.reserve(sql.size());
  size_t from = 0;
  for (const Found& f : found) {
    if (seen[f.n] != 1 || standing[f.n] != 1) continue;
    (*codes)[f.n - 1] = std::stoll(sql.substr(f.codeAt, f.end - 1 - f.codeAt));
    out.append(sql, from, f.at - from).append("?" + std::to_string(f.n));
    from = f.end;
  }
  out.append(sql, from, std::string::npos);
  return out;
}

// The uses of a parameter that read a decimal's digits, an argument of tsql_cmp_digits (a
// comparison with a decimal of more digits than a double keeps) or the value of tsql_store (where
// the parameter stands more than once, see TakeStorage), take its twin "?{count + n}", which binds a
// Decimal as the blob of its digits (see ParameterBinder). Its other uses take its nearest double,
// a number to SQLite's own arithmetic and comparisons. `twins` says which parameters have one.
std::string TwinDigitsUses(const std::string& sql, size_t count, std::vector<bool>* twins) {
  twins->assign(count, false);
  struct Use {
    size_t at, size, n;
  };
  std::vector<Use> uses;
  // the arguments of the call whose "(" ends at `open`, at its own depth, outside quotes
  auto arguments = [&](size_t open, bool firstOnly) {
    size_t start = open, depth = 0;
    for (size_t k = open; k < sql.size(); ++k) {
      const char c = sql[k];
      if (c == '\'' || c == '"') {
        const size_t close = sql.find(c, k + 1);
        if (close == std::string::npos) return;
        k = close;
      } else if (c == '(') {
        ++depth;
      } else if ((c == ',' || c == ')') && depth == 0) {
        size_t a = start, b = k;
        while (a < b && sql[a] == ' ') ++a;
        while (b > a && sql[b - 1] == ' ') --b;
        if (b - a > 1 && b - a <= 10 && sql[a] == '?' && sql.find_first_not_of("0123456789", a + 1) >= b) {
          const size_t n = std::stoul(sql.substr(a + 1, b - a - 1));
          if (n >= 1 && n <= count) uses.push_back({a, b - a, n});
        }
        if (c == ')' || firstOnly) return;
        start = k + 1;
      } else if (c == ')') {
        --depth;
      }
    }
  };
  for (const char* call : {"tsql_cmp_digits(", "tsql_store("}) {
    const std::string head = call;
    for (size_t at = sql.find(head); at != std::string::npos; at = sql.find(head, at + head.size()))
      arguments(at + head.size(), head == "tsql_store(");
  }
  if (uses.empty()) return sql;
  std::sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.at < b.at; });
  std::string out;
  size_t from = 0;
  for (const Use& u : uses) {
    out.append(sql, from, u.at - from).append("?" + std::to_string(count + u.n));
    from = u.at + u.size;
    (*twins)[u.n - 1] = true;
  }
  return out.append(sql, from, std::string::npos);
}

}  // namespace

void Parameters::Append(ParameterPtr parameter) {
  if (!parameter) com::Raise(kErrArguments, com::Message("Norv.db.3001.noparameter", "No parameter to append."), "morvane.db");
  if (!parameter->Name.empty()) {
    for (const auto& p : items_)
      if (BareParameterName(p->Name) == BareParameterName(parameter->Name))
        com::Raise(3367, com::Message("Norv.db.3367", "Cannot append. An object with that name is already in the collection."), "morvane.db");
  }
  items_.push_back(std::move(parameter));
}

void Parameters::Delete(const std::string& name) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (BareParameterName((*it)->Name) == BareParameterName(name)) {
      items_.erase(it);
      return;
    }
  com::Raise(kErrItemNotFound, com::Message("Norv.db.3265", "Item cannot be found in the collection corresponding to the requested name or ordinal ({0}).", {name}), "morvane.db");
}

Parameter& Parameters::Item(const std::string& name) {
  for (auto& p : items_)
    if (BareParameterName(p->Name) == BareParameterName(name)) return *p;
  com::Raise(kErrItemNotFound, com::Message("Norv.db.3265", "Item cannot be found in the collection corresponding to the requested name or ordinal ({0}).", {name}), "morvane.db");
}

void Parameters::Missing(long index) {
  com::Raise(kErrItemNotFound, com::Message("Norv.db.3265", "Item cannot be found in the collection corresponding to the requested name or ordinal ({0}).", {std::to_string(index)}), "morvane.db");
}

ParameterPtr Command::CreateParameter(const std::string& name, int type, int direction, long size,
                                      const com::Variant& value) const {
  return std::make_shared<Parameter>(name, type, direction, size, value);
}

class Command::ParameterBinder final : public Connection::Binder {
 public:
  explicit ParameterBinder(const Command& command) : c_(command) {}
  void Check(const std::string& sqliteSql) const override {
    for (size_t i : c_.texts_) RequireText(Bound(i).StrRef(), sqliteSql);
  }
  // the parameters, then their twins where one has a twin (see TwinDigitsUses)
  size_t Count() const override {
    const bool twins = std::find(c_.twins_.begin(), c_.twins_.end(), true) != c_.twins_.end();
    return c_.bindAs_.size() * (twins ? 2 : 1);
  }
  // The value parameter `i` binds.
  const com::Variant& Bound(size_t i) const {
    return c_.bindAs_[i] == BindAs::Made ? c_.binds_[i].second : c_.parameters_.All()[i]->Value;
  }
  void Bind(sqlite3_stmt* stmt, int index) const override {
    const size_t count = c_.bindAs_.size(), place = static_cast<size_t>(index - 1);
    const bool twin = place >= count;
    const size_t i = twin ? place - count : place;
    if (twin && !c_.twins_[i]) return;
    const com::Variant& value = c_.parameters_.All()[i]->Value;
    switch (c_.bindAs_[i]) {
      case BindAs::Null:
        sqlite3_bind_null(stmt, index);
        return;
      case BindAs::Whole:
        sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.NumRaw()));
        return;
      case BindAs::Real:
        sqlite3_bind_double(stmt, index, value.NumRaw());
        return;
      case BindAs::Amount:
        sqlite3_bind_double(stmt, index, c_.amounts_[i]);
        return;
      case BindAs::Text:
      case BindAs::Date:
        // the parameter's text does not change while the command runs
        BindVariant(stmt, index, value, true);
        return;
      case BindAs::Made: {
        const com::Variant& made = c_.binds_[i].second;
        // a Decimal stored into a column of its digits (a decimal of more digits than a double keeps),
        // or where a twin reads its digits: the blob of the digits, as such a column holds them
        if (made.Type() == com::VarType::Decimal && (c_.storeCodes_[i] != 0 || twin)) return BindDigits(stmt, index, made);
        BindVariant(stmt, index, made, true);
        return;
      }
    }
  }

 private:
  const Command& c_;
};

RecordsetPtr Command::Execute(long* recordsAffected, long options) {
  StatementResult result = Run(true);
  if (recordsAffected) *recordsAffected = static_cast<long>(result.rowsAffected);
  if (options != -1 && (options & adExecuteNoRecords)) return nullptr;
  if (result.hasRows) return Recordset::FromResult(std::move(result.rows));
  return std::make_shared<Recordset>();
}

std::vector<std::vector<com::Variant>> Command::ExecuteValues(long* recordsAffected) {
  StatementResult result = Run(false);
  if (recordsAffected) *recordsAffected = static_cast<long>(result.rowsAffected);
  return std::move(result.rows.rows);
}

StatementResult Command::Run(bool describeColumns) {
  if (!ActiveConnection || ActiveConnection->State() != adStateOpen)
    com::Raise(3709, com::Message("Norv.db.3709", "The connection cannot be used to perform this operation. It is either closed or invalid in this context."), "morvane.db");
  Connection& c = *ActiveConnection;
  StatementResult result;
  if (CommandType == adCmdTypeStoredProc) {
    std::vector<std::pair<std::string, com::Variant>> args;
    std::vector<Parameter*> passed;
    Parameter* returnParam = nullptr;
    for (auto& p : parameters_.All()) {
      if (p->Direction == adParamReturnValue) {
        returnParam = p.get();
        continue;
      }
      args.emplace_back("", Converted(*p));
      passed.push_back(p.get());
    }
    com::Variant returnValue;
    c.SetOriginal("EXEC " + CommandText);
    struct Reset {
      Connection& c;
      ~Reset() { c.SetOriginal(""); }
    } reset{c};
    result = c.CallProcedure(CommandText, args, &returnValue);
    for (size_t i = 0; i < passed.size(); ++i) {
      if (passed[i]->Direction == adParamOutput || passed[i]->Direction == adParamInputOutput)
        passed[i]->Value = args[i].second;
    }
    if (returnParam) returnParam->Value = returnValue;
  } else if (parameters_.Count() == 0) {
    std::vector<StatementResult> results = c.ExecuteBatch(CommandText);
    for (auto r = results.rbegin(); r != results.rend(); ++r) {
      if (r->hasRows) {
        result = std::move(*r);
        break;
      }
      if (result.rowsAffected < 0) result.rowsAffected = r->rowsAffected;
    }
  } else {
    if (translatedFor_ != CommandText) {
      size_t markers = 0;
      std::string marked = MarkParameters(CommandText, &markers);
      c.SetOriginal(CommandText);
      struct Reset {
        Connection& c;
        ~Reset() { c.SetOriginal(""); }
      } reset{c};
      std::string sql = c.Session().TranslateQuery(marked);
      std::vector<unsigned> standing;
      sql = PlaceParameters(sql, markers, CommandText, &standing);
      if (static_cast<long>(markers) != parameters_.Count())
        com::Raise(kErrArguments, com::Message("Norv.db.3001.markers", "The command text has {0} parameter markers but {1} parameters were appended.", {std::to_string(markers), std::to_string(parameters_.Count())}), "morvane.db");
      translated_ = TwinDigitsUses(TakeStorage(sql, markers, standing, &storeCodes_), markers, &twins_);
      kept_ = Connection::Kept{};
      storeTypes_.clear();
      for (long long code : storeCodes_) storeTypes_.push_back(tsql::StoreTypeFromCode(code));
      translatedFor_ = CommandText;
    }
    const std::vector<ParameterPtr>& all = parameters_.All();
    const size_t count = all.size();
    binds_.resize(count);
    bindAs_.resize(count);
    texts_.clear();
    for (size_t i = 0; i < count; ++i) {
      const Parameter& p = *all[i];
      BindAs as = BindAs::Made;
      if (p.Value.IsNull() || p.Value.IsEmpty()) {
        as = BindAs::Null;
      } else if (AsItIs(p)) {
        // The common cases bind the parameter's own value, as the value made below would bind.
        const tsql::StoreType::Kind kind = storeTypes_[i].kind;
        switch (p.Value.Type()) {
          case com::VarType::Long:
            if (kind == tsql::StoreType::None || kind == tsql::StoreType::Int || kind == tsql::StoreType::Float)
              as = BindAs::Whole;
            break;
          case com::VarType::Double:
            if (kind == tsql::StoreType::None || kind == tsql::StoreType::Float)
              as = BindAs::Real;
            else if (kind == tsql::StoreType::Money || kind == tsql::StoreType::SmallMoney ||
                     kind == tsql::StoreType::Decimal) {
              // rounded (or refused beyond the column's range) before anything runs
              if (amounts_.size() < count) amounts_.resize(count);
              amounts_[i] = tsql::StoreAmount(storeTypes_[i], p.Value.NumRaw());
              as = BindAs::Amount;
            }
            break;
          case com::VarType::String:
            if (kind == tsql::StoreType::None) {
              as = BindAs::Text;
              texts_.push_back(i);
            }
            break;
          case com::VarType::Date:
            if (kind == tsql::StoreType::None ||
                (kind == tsql::StoreType::DateTime && DatetimeInRange(p.Value.NumRaw())))
              as = BindAs::Date;
            break;
          default:
            break;
        }
      }
      bindAs_[i] = as;
      if (as != BindAs::Made) continue;
      com::Variant& bound = binds_[i].second;
      // A value taken as it is is copied into the last row's bind, whose text buffer serves again.
      if (AsItIs(p))
        bound = p.Value;
      else
        bound = Converted(p);
      if (storeCodes_[i] != 0) tsql::StoreVariantInPlace(storeTypes_[i], bound);
      if (bound.IsString()) texts_.push_back(i);
    }
    if (keptOn_.owner_before(ActiveConnection) || ActiveConnection.owner_before(keptOn_)) {
      kept_ = Connection::Kept{};
      keptOn_ = ActiveConnection;
    }
    try {
      return c.RunBound(translated_, ParameterBinder(*this), kept_, !describeColumns);
    } catch (const com::Error& e) {
      // The module's text goes with the error (kept out of the way of the prepared fast path).
      if (e.Sql().find(CommandText) != std::string::npos) throw;
      throw com::Error(e.Number(), e.Description(), e.Source(),
                       (e.Sql().empty() ? "" : e.Sql() + "\n") + "Original SQL: " + CommandText);
    }
  }
  return result;
}

Command& KeptCommands::Bound(const ConnectionPtr& connection, const std::string& text,
                            const std::vector<com::Variant>& values) {
  if (connection != on_) {
    byText_.clear();
    on_ = connection;
  }
  std::unique_ptr<Command>& kept = byText_[text];
  if (!kept) {
    kept = std::make_unique<Command>();
    kept->ActiveConnection = connection;
    kept->CommandText = text;
    for (size_t i = 0; i < values.size(); ++i) kept->GetParameters().Append(kept->CreateParameter());
  }
  for (size_t i = 0; i < values.size(); ++i) {
    Parameter& parameter = kept->GetParameters().Item(static_cast<long>(i));
    parameter.Type = AdoTypeOfValue(values[i]);
    parameter.Value = values[i];
  }
  return *kept;
}

}  // namespace db
