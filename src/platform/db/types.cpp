/*
 * Carries values between SQLite's storage, the declared column types and the Variants callers work
 * with. On the way out a declared type gives a ValueKind, and one template turns a stored value,
 * from a statement's row or from memory, into a Variant or into calls on a sink, hashing it as
 * stored if asked. On the way in values are coerced and bound, and can also be followed through
 * SQLite's affinity rules to tell what the row will hold. Binding and following must agree on
 * storage class and date text, or a row described from memory would differ from the same row read
 * back.
 */
#include "platform/db/types.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/error.h"
#include "platform/com/calendar.h"
#include "platform/com/ascii.h"
#include "platform/com/moneyrange.h"
#include "platform/db/tsql/storage.h"

namespace db {

using com::CivilFromDays;
using com::DaysFromCivil;

namespace {

// 1899-12-30 relative to 1970-01-01.
constexpr long long kSerialEpoch = -25569;

// Takes at most maxDigits digits and leaves *pos on the first character not taken, so a surplus
// digit makes the caller's next check for a separator or the end fail. Without a digit it returns
// false and *out is 0.
bool ReadNumber(std::string_view s, size_t* pos, int maxDigits, int* out) {
  int n = 0, digits = 0;
  while (*pos < s.size() && std::isdigit(static_cast<unsigned char>(s[*pos])) && digits < maxDigits) {
    n = n * 10 + (s[*pos] - '0');
    ++*pos;
    ++digits;
  }
  *out = n;
  return digits > 0;
}

}  // namespace

// The name before the first parenthesis picks the type and what follows gives a length:
// nvarchar(50) becomes adVarWChar of size 50, varchar(max) the long text type. A name not listed,
// or none at all, becomes adVarWChar of size 0 read ByValue.
ColumnType ColumnTypeOf(std::string_view declType) {
  // Read at every statement a recordset describes: nothing is allocated.
  long length = -1;
  bool isMax = false;
  size_t paren = declType.find('(');
  std::string_view base = declType.substr(0, paren);
  if (paren != std::string_view::npos) {
    std::string_view inside = declType.substr(paren + 1);
    // "max" is looked for in any letter case and at any place after the parenthesis, so blanks
    // around it do no harm.
    for (size_t i = 0; i + 3 <= inside.size() && !isMax; ++i)
      isMax = com::AsciiLower(inside[i]) == 'm' &&
              com::AsciiLower(inside[i + 1]) == 'a' &&
              com::AsciiLower(inside[i + 2]) == 'x';
    if (!isMax) {
      char digits[64];
      // strtol needs a terminating zero, which a view does not promise, so the text is copied to
      // the stack; only an unusually long one costs a string. strtol stops at the first character
      // that is no digit, so "50)" gives 50.
      if (inside.size() < sizeof digits) {
        std::memcpy(digits, inside.data(), inside.size());
        digits[inside.size()] = '\0';
        length = std::strtol(digits, nullptr, 10);
      } else {
        length = std::strtol(std::string(inside).c_str(), nullptr, 10);
      }
    }
  }
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  while (!base.empty() && base.front() == ' ') base.remove_prefix(1);
  // Every name below is short; a longer one is none of them.
  char lower[24];
  // Refused before the copy below, which would otherwise run past the end of `lower`.
  if (base.size() >= sizeof lower) return {adVarWChar, 0, ValueKind::ByValue};
  for (size_t i = 0; i < base.size(); ++i) lower[i] = com::AsciiLower(base[i]);
  const std::string_view t(lower, base.size());
  auto text = [&](int ado, int longAdo, long longSize) -> ColumnType {
    if (isMax) return {longAdo, longSize, ValueKind::String};
    // A missing or zero length counts as 1, so a plain nvarchar is described as one character
    // long.
    return {ado, length > 0 ? length : 1, ValueKind::String};
  };
  if (t.empty()) return {adVarWChar, 0, ValueKind::ByValue};
  if (t == "int" || t == "integer" || t == "long" || t == "mediumint") return {adInteger, 4, ValueKind::Long};
  if (t == "bigint") return {adBigInt, 8, ValueKind::Long};
  if (t == "smallint") return {adSmallInt, 2, ValueKind::Integer};
  if (t == "tinyint" || t == "byte") return {adTinyInt, 1, ValueKind::Integer};
  if (t == "bit" || t == "boolean" || t == "yesno") return {adBoolean, 2, ValueKind::Boolean};
  if (t == "float" || t == "double" || t == "double precision") return {adDouble, 8, ValueKind::Double};
  if (t == "real" || t == "single") return {adSingle, 4, ValueKind::Double};
  if (t == "money" || t == "smallmoney" || t == "currency") return {adCurrency, 8, ValueKind::Currency};
  // The declared precision and scale are not looked at here. The kind is Double, yet a value
  // stored as a blob of digits still comes out of Read as a Decimal.
  if (t == "decimal" || t == "numeric") return {adNumeric, 19, ValueKind::Double};
  if (t == "datetime" || t == "smalldatetime" || t == "datetime2") return {adDBTimeStamp, 16, ValueKind::Date};
  if (t == "date") return {adDate, 8, ValueKind::Date};
  if (t == "nvarchar") return text(adVarWChar, adLongVarWChar, 1073741823);
  if (t == "varchar") return text(adVarChar, adLongVarChar, 2147483647);
  if (t == "nchar") return text(adWChar, adLongVarWChar, 1073741823);
  if (t == "char" || t == "character") return text(adChar, adLongVarChar, 2147483647);
  if (t == "ntext" || t == "memo" || t == "longtext") return {adLongVarWChar, 1073741823, ValueKind::String};
  if (t == "text") {
    // SQL Server's text is a long text; a length (the Jet form "TEXT (50)") makes it a short one.
    if (length > 0) return {adVarWChar, length, ValueKind::String};
    return {adLongVarChar, 2147483647, ValueKind::String};
  }
  if (t == "uniqueidentifier") return {adVarWChar, 38, ValueKind::String};
  return {adVarWChar, 0, ValueKind::ByValue};
}

// Describes a value by its own type where no column type is at hand. Null and Empty carry none and
// come out as adVarWChar, like a text.
int AdoTypeOfValue(const com::Variant& v) {
  switch (v.Type()) {
    case com::VarType::Integer: return adSmallInt;
    case com::VarType::Long: return adInteger;
    case com::VarType::Double: return adDouble;
    case com::VarType::Decimal: return adNumeric;
    case com::VarType::Currency: return adCurrency;
    case com::VarType::Date: return adDBTimeStamp;
    case com::VarType::Boolean: return adBoolean;
    default: return adVarWChar;
  }
}

// Reads by storage class alone, without a declared type: dates come out as the text they are
// stored as, and booleans as integers.
com::Variant ReadRaw(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL: return com::Variant::Null();
    case SQLITE_INTEGER: return com::Variant(static_cast<long long>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return com::Variant(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
      com::Variant d;
      // A blob that spells a decimal number becomes a Decimal; another one falls through and is
      // returned as the text of its bytes.
      if (DecimalBlob(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))), d)) return d;
      [[fallthrough]];
    }
    default: {
      // The pointer is fetched before the byte count, because the call for the text may convert
      // the value and change its length. It can be null, hence the empty string in its place.
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return com::Variant(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
    }
  }
}

namespace {

// Folds v into the running hash. The result depends on the order of the calls, so a row's columns
// have to be hashed in the same order each time for two hashes to be comparable. Unsigned
// arithmetic simply wraps.
uint64_t Mix(uint64_t hash, uint64_t v) {
  hash ^= v + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  hash *= 0xff51afd7ed558ccdULL;
  return hash ^ (hash >> 33);
}

uint64_t MixBytes(uint64_t hash, const void* data, size_t n) {
  uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a over the bytes, then mixed in with the length
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 0x100000001b3ULL;
  // The length goes in after the bytes. With n of 0 the loop does not run, so `data` may then be
  // null.
  return Mix(Mix(hash, h), n);
}

// One stored value: its storage class, then its content.
uint64_t MixStored(uint64_t hash, int type, long long integer, double real, const void* bytes, size_t n) {
  // The storage class goes in first, so the integer 1, the real 1.0 and the text "1" give
  // different input to the hash even though they look alike.
  hash = Mix(hash, static_cast<uint64_t>(type));
  switch (type) {
    case SQLITE_INTEGER: return Mix(hash, static_cast<uint64_t>(integer));
    case SQLITE_FLOAT: {
      uint64_t bits = 0;
      // The bit pattern is hashed, not the numeric value: 0.0 and -0.0 compare equal but hash
      // differently. ApplyAffinity takes care of that case for REAL columns.
      std::memcpy(&bits, &real, sizeof bits);
      return Mix(hash, bits);
    }
    case SQLITE_NULL: return hash;
    default: return MixBytes(hash, bytes, n);
  }
}

}  // namespace

// Hashes a value exactly as SQLite holds it, without a declared type. It goes through MixStored
// like the hash Read keeps, so both give the same result for the same stored value and starting
// hash.
uint64_t HashStored(uint64_t hash, sqlite3_value* v) {
  switch (int type = sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return MixStored(hash, type, sqlite3_value_int64(v), 0, nullptr, 0);
    case SQLITE_FLOAT: return MixStored(hash, type, 0, sqlite3_value_double(v), nullptr, 0);
    case SQLITE_NULL: return MixStored(hash, type, 0, 0, nullptr, 0);
    case SQLITE_BLOB: {
      const void* p = sqlite3_value_blob(v);
      return MixStored(hash, type, 0, 0, p, static_cast<size_t>(sqlite3_value_bytes(v)));
    }
    default: {
      // Asked for before the byte count: this call may convert the text to UTF-8, and the count
      // must be that of the converted form.
      const void* p = sqlite3_value_text(v);
      return MixStored(hash, type, 0, 0, p, static_cast<size_t>(sqlite3_value_bytes(v)));
    }
  }
}

uint64_t HashStored(uint64_t hash, sqlite3_stmt* stmt, int i) { return HashStored(hash, sqlite3_column_value(stmt, i)); }

namespace {

// A column of the current row of a statement, read through its value: one lookup of the column,
// where each sqlite3_column_* call finds it again and checks the statement's state.
struct ColumnSource {
  sqlite3_value* v;
  ColumnSource(sqlite3_stmt* stmt, int i) : v(sqlite3_column_value(stmt, i)) {}
  int Type() const { return sqlite3_value_type(v); }
  long long Int() const { return sqlite3_value_int64(v); }
  double Real() const { return sqlite3_value_double(v); }
  // The view points into SQLite's own memory and ends with the next step or reset of the
  // statement, or with a conversion of the value. Whoever keeps the text must copy it.
  std::string_view Text() const {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
  }
  std::string_view Blob() const {
    const char* p = static_cast<const char*>(sqlite3_value_blob(v));
    return std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
  }
};

// A value known to be stored as it stands (never a blob).
struct StoredSource {
  // Held by reference: the value must outlive the source and each view taken from it.
  const tsql::StoreValue& v;
  mutable std::string rendered;  // an integer read as a text
  int Type() const {
    switch (v.type) {
      case tsql::StoreValue::Integer: return SQLITE_INTEGER;
      case tsql::StoreValue::Real: return SQLITE_FLOAT;
      case tsql::StoreValue::Text: return SQLITE_TEXT;
      default: return SQLITE_NULL;
    }
  }
  long long Int() const { return v.i; }
  double Real() const { return v.d; }
  // SQLite writes an integer as "%lld" (a real read as a text is not followed: see ReadsStored).
  std::string_view Text() const {
    // The view returned points into `rendered`, so it lasts no longer than this source, and a
    // further call writes the string anew.
    if (v.type == tsql::StoreValue::Integer) return rendered = std::to_string(v.i);
    // A text made on the way, such as a date's, is in `owned` and wins; an empty `owned` means the
    // text is only viewed.
    return v.owned.empty() ? v.text : std::string_view(v.owned);
  }
  // Read is compiled for this source too and so needs the method, although Type() does not report
  // a blob.
  std::string_view Blob() const { return Text(); }
};

// A column's value read once: each kind's conversion says what it becomes through `out`, which
// takes Null(), Number(type, value) for Long/Integer/Boolean/Double, Whole(n) for a stored
// integer, Made(variant) for a value made with its checks (currency, date) and Text(text).
template <class Source, class Out>
void Read(const Source& src, ValueKind kind, Out& out, uint64_t* hash) {
  // The storage class picks the branch and the kind only shapes what comes out. The hash takes the
  // value before any conversion, so it does not depend on the kind asked for.
  int storage = src.Type();
  auto text = [&] { return src.Text(); };
  switch (storage) {
    case SQLITE_NULL:
      if (hash) *hash = MixStored(*hash, storage, 0, 0, nullptr, 0);
      out.Null();
      return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      bool integer = storage == SQLITE_INTEGER;
      long long n = integer ? src.Int() : 0;
      // SQLite's own conversion of an integer to a real is the plain cast.
      double d = integer ? static_cast<double>(n) : src.Real();
      if (hash) *hash = MixStored(*hash, storage, n, d, nullptr, 0);
      switch (kind) {
        case ValueKind::Integer:
          // SQLite does not hold a smallint column to its range. A stored 40000 therefore does not
          // fit the 16 bits of an Integer and goes on as a whole number, like a Long.
          if (integer && n >= -32768 && n <= 32767) return out.Number(com::VarType::Integer, d);
          [[fallthrough]];
        case ValueKind::Long:
        case ValueKind::ByValue:
          // Passed on as a 64-bit integer and not through `d`, which would round whole numbers
          // beyond 2^53. A real found in an integer column goes out as a Double with its fraction
          // intact.
          if (integer) return out.Whole(n);
          return out.Number(com::VarType::Double, d);
        // True is -1 on the way out, as in Visual Basic, while the binding below stores it as 1.
        case ValueKind::Boolean: return out.Number(com::VarType::Boolean, d != 0 ? -1 : 0);
        case ValueKind::Double: return out.Number(com::VarType::Double, d);
        case ValueKind::Currency:
          // A money column holds nothing beyond an amount's bound today, but an older version or a
          // statement outside the module may have left a value even beyond a Currency's range: it
          // is read as the number it is, so that its row can be shown and corrected, not one row
          // failing a whole list.
          if (!com::FitsCurrency(d)) return out.Number(com::VarType::Double, d);
          return out.Made(com::Variant::Currency(d));
        case ValueKind::Date: return out.Made(com::Variant::FromDate(d));
        // A number in a text column is read as the text its source gives for it: SQLite's own for
        // a column, the decimal digits of an integer for a value in memory.
        case ValueKind::String: return out.Text(text());
      }
      return;
    }
    case SQLITE_BLOB: {
      std::string_view b = src.Blob();
      if (hash) *hash = MixStored(*hash, storage, 0, 0, b.data(), b.size());
      com::Variant d;
      // The digits become a Decimal for each kind but String, which takes them as plain text
      // further down. A blob that is no number also ends up there.
      if (kind != ValueKind::String && DecimalBlob(b, d)) return out.Made(std::move(d));
      break;
    }
    default:
      break;
  }
  // A text (or a blob, read as the text of its bytes).
  std::string_view sv = text();
  // A blob was already hashed in its own branch; mixing it in again here would make the result
  // differ from HashStored's.
  if (storage != SQLITE_BLOB && hash) *hash = MixStored(*hash, storage, 0, 0, sv.data(), sv.size());
  if (kind == ValueKind::Date && storage != SQLITE_BLOB) {
    double serial = 0;
    // A text that does not parse as a date is not an error: it drops to the end and goes out as
    // the text it is.
    if (ParseDateText(sv, &serial)) return out.Made(com::Variant::FromDate(serial));
  } else if (kind == ValueKind::Boolean) {
    std::string s = com::AsciiLower(sv);
    if (s == "true") return out.Number(com::VarType::Boolean, -1);
    if (s == "false") return out.Number(com::VarType::Boolean, 0);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The number must use up the whole text: "2" is True and "0" is False, while "2x" goes out as
    // text.
    if (!s.empty() && end && *end == '\0') return out.Number(com::VarType::Boolean, d != 0 ? -1 : 0);
    return out.Text(s);
  }
  out.Text(sv);
}

struct VariantOut {
  com::Variant value;
  void Null() { value = com::Variant::Null(); }
  void Number(com::VarType type, double n) {
    switch (type) {
      // Read sends an Integer only after checking its range, so the cast loses nothing.
      case com::VarType::Integer: value = com::Variant(static_cast<int16_t>(n)); break;
      case com::VarType::Long: value = com::Variant(static_cast<int>(n)); break;
      case com::VarType::Boolean: value = com::Variant(n != 0); break;
      default: value = com::Variant(n); break;
    }
  }
  void Whole(long long n) { value = com::Variant(n); }
  void Made(com::Variant v) { value = std::move(v); }
  void Text(std::string_view text) { value = com::Variant(std::string(text)); }
};

// Passes each value straight to the caller's sink, with no Variant built except for those Read has
// to make with its checks.
struct SinkOut {
  ValueSink& sink;
  void Null() { sink.Null(); }
  void Number(com::VarType type, double n) { sink.Number(type, n); }
  void Whole(long long n) { sink.Whole(n); }
  void Made(const com::Variant& v) {
    // A Decimal is handed over as its digits, since its double could lose some of them. A date or
    // an amount is fully told by its type and raw number.
    if (v.Type() == com::VarType::Decimal) return sink.Decimal(v.StrRef());
    sink.Number(v.Type(), v.NumRaw());
  }
  void Text(std::string_view text) { sink.Text(text); }
};

}  // namespace

bool DecimalBlob(std::string_view bytes, com::Variant& out) {
  // digits, one point, a sign in front: anything else is some other blob
  if (bytes.size() < 2 || bytes.size() > 80) return false;
  size_t points = 0;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const char c = bytes[k];
    if (c == '.') ++points;
    else if ((c < '0' || c > '9') && !(c == '-' && k == 0)) return false;
  }
  if (points > 1 || bytes.back() == '.' || bytes.back() == '-') return false;
  // `out` is overwritten even when the result turns out not to be a Decimal, so callers may use it
  // only after true is returned.
  out = com::Variant::FromDigits(bytes);
  return out.Type() == com::VarType::Decimal;
}

com::Variant ReadColumn(sqlite3_stmt* stmt, int i, ValueKind kind) {
  VariantOut out;
  Read(ColumnSource(stmt, i), kind, out, nullptr);
  // The value is a member of a local, which a plain return would copy, so it is moved out by hand.
  return std::move(out.value);
}

// `hash` may be null. Otherwise it holds the running hash and is updated in place, so one variable
// can be passed along all the columns of a row.
void ReadColumnInto(sqlite3_stmt* stmt, int i, ValueKind kind, ValueSink& sink, uint64_t* hash) {
  SinkOut out{sink};
  Read(ColumnSource(stmt, i), kind, out, hash);
}

// Callers must ask this before ReadStored or ReadStoredInto. How SQLite writes a real as text is
// not reproduced here, so for a real in a text column StoredSource has no text to give.
bool ReadsStored(const tsql::StoreValue& v, ValueKind kind) {
  return !(v.type == tsql::StoreValue::Real && kind == ValueKind::String);
}

com::Variant ReadStored(const tsql::StoreValue& v, ValueKind kind) {
  VariantOut out;
  // The source is a temporary and may own the text being read. That is enough here because
  // VariantOut copies the text into its own string.
  Read(StoredSource{v, {}}, kind, out, nullptr);
  return std::move(out.value);
}

void ReadStoredInto(const tsql::StoreValue& v, ValueKind kind, ValueSink& sink, uint64_t* hash) {
  // Most columns a new row leaves out are null: no source to build for them.
  if (v.type == tsql::StoreValue::Null) {
    // Must be the same mix Read makes for a null, or leaving Read out would change the row's hash.
    if (hash) *hash = MixStored(*hash, SQLITE_NULL, 0, 0, nullptr, 0);
    sink.Null();
    return;
  }
  SinkOut out{sink};
  // A text handed to the sink may lie in this temporary source, so the view is good only during
  // the call; a sink that keeps it must copy it.
  Read(StoredSource{v, {}}, kind, out, hash);
}

// These hash a value whose storage class the caller already knows. The class has to be the one
// SQLite will store: 5 kept as an integer and 5.0 kept as a real do not hash alike.
uint64_t HashStoredInteger(uint64_t hash, long long value) { return MixStored(hash, SQLITE_INTEGER, value, 0, nullptr, 0); }
uint64_t HashStoredReal(uint64_t hash, double value) { return MixStored(hash, SQLITE_FLOAT, 0, value, nullptr, 0); }
uint64_t HashStoredNull(uint64_t hash) { return MixStored(hash, SQLITE_NULL, 0, 0, nullptr, 0); }

uint64_t HashStored(uint64_t hash, const tsql::StoreValue& v) {
  // A number or Null as it is; a text through its source (an owned or a viewed text).
  switch (v.type) {
    case tsql::StoreValue::Integer: return HashStoredInteger(hash, v.i);
    case tsql::StoreValue::Real: return HashStoredReal(hash, v.d);
    case tsql::StoreValue::Null: return HashStoredNull(hash);
    default: break;
  }
  StoredSource s{v, {}};
  int type = s.Type();
  std::string_view t = type == SQLITE_TEXT ? s.Text() : std::string_view();
  // Only the bytes count for a text; MixStored ignores the two numbers passed along with it.
  return MixStored(hash, type, v.i, v.d, t.data(), t.size());
}

// Tells how SQLite will convert what is stored into a column of this declaration. "nvarchar(50)"
// gives Text through "char", "float" gives Real through "floa", "bigint" gives Integer, and
// "decimal(18,4)" matches nothing and stays Numeric.
Affinity AffinityOf(std::string_view declType) {
  // SQLite's own scan: a rolling window of the last four letters; "INT" anywhere wins.
  if (declType.empty()) return Affinity::Blob;
  Affinity a = Affinity::Numeric;
  uint32_t h = 0;
  auto word = [](char a1, char b, char c, char d) {
    return (static_cast<uint32_t>(a1) << 24) | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(c) << 8) |
           static_cast<uint32_t>(d);
  };
  for (char ch : declType) {
    // Each letter shifts the window by eight bits and the oldest of the four falls off the top.
    // Lower case makes the match independent of how the type was written.
    h = (h << 8) + static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch)));
    if (h == word('c', 'h', 'a', 'r') || h == word('c', 'l', 'o', 'b') || h == word('t', 'e', 'x', 't')) {
      // Text replaces whatever was found earlier, while the blob and real words below apply only
      // over weaker findings. The outcome thus depends on these conditions and not just on which
      // word comes first.
      a = Affinity::Text;
    } else if (h == word('b', 'l', 'o', 'b') && (a == Affinity::Numeric || a == Affinity::Real)) {
      a = Affinity::Blob;
    } else if ((h == word('r', 'e', 'a', 'l') || h == word('f', 'l', 'o', 'a') || h == word('d', 'o', 'u', 'b')) &&
               a == Affinity::Numeric) {
      a = Affinity::Real;
    } else if ((h & 0x00FFFFFF) == word(0, 'i', 'n', 't')) {
      // Only the lowest three bytes are compared, as the word has three letters. Nothing later can
      // override it, so the scan ends here.
      return Affinity::Integer;
    }
  }
  return a;
}

namespace {

// True when SQLite could take `t` for a number (blanks, a sign, digits, one point, an exponent;
// "inf" and "nan" too, to be safe): a superset of what a numeric column converts.
bool MayReadAsNumber(std::string_view t) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  if (t.empty()) return false;
  if (t.front() == '+' || t.front() == '-') t.remove_prefix(1);
  // Only the first letter is looked at, so a word such as "Norway" also counts as a possible
  // number. That errs on the allowed side: the caller then merely declines to foretell the stored
  // form.
  if (!t.empty() && (t.front() == 'i' || t.front() == 'I' || t.front() == 'n' || t.front() == 'N')) return true;
  bool digits = false;
  for (size_t k = 0; k < t.size(); ++k) {
    char c = t[k];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == 'e' || c == 'E') {
      // A sign is taken only straight after the exponent letter. The order and number of points
      // and exponents are not checked, so "1.2.3" passes too, which a superset may do.
      if (k + 1 < t.size() && (t[k + 1] == '+' || t[k + 1] == '-')) ++k;
    } else if (c != '.') {
      return false;
    }
  }
  return digits;
}

}  // namespace

// Works out what SQLite will hold once `bound` is bound by BindVariant and stored in a column of
// affinity `a`. False means the form is not foretold and `out` must not be used. The cases must
// stay in step with BindVariant.
bool StoredForm(Affinity a, const com::Variant& bound, tsql::StoreValue& out) {
  out.type = tsql::StoreValue::Null;
  out.text = std::string_view();
  out.owned.clear();
  switch (bound.Type()) {  // as BindVariant binds it
    case com::VarType::Empty:
    case com::VarType::Null:
      // A null is the same under each affinity, so there is nothing left to apply.
      return true;
    case com::VarType::Boolean:
      out.type = tsql::StoreValue::Integer;
      out.i = bound.NumRaw() != 0 ? 1 : 0;
      break;
    case com::VarType::Integer:
    case com::VarType::Long:
      out.type = tsql::StoreValue::Integer;
      out.i = static_cast<long long>(bound.NumRaw());
      break;
    case com::VarType::Double:
    case com::VarType::Currency:
      // SQLite turns a bound NaN into NULL, so a value that is not finite is not followed as a
      // real.
      if (!std::isfinite(bound.NumRaw())) return false;
      out.type = tsql::StoreValue::Real;
      out.d = bound.NumRaw();
      break;
    case com::VarType::Date:
      out.type = tsql::StoreValue::Text;
      // The same text BindVariant binds, as both come from FormatDateText.
      out.owned = DateText(bound.NumRaw());
      break;
    case com::VarType::String:
      out.type = tsql::StoreValue::Text;
      // Only a view: `bound` must outlive `out` and stay unchanged while it is in use.
      out.text = bound.StrRef();
      break;
    default:
      // A Decimal ends here as well: it can be bound as its nearest double or, through BindDigits,
      // as a blob of digits, and nothing here tells which.
      return false;
  }
  return ApplyAffinity(a, out);
}

// Changes `out` the way the column's affinity would. It returns false where the result depends on
// a conversion of SQLite's that is not reproduced here, and the caller must then not rely on
// `out`.
bool ApplyAffinity(Affinity a, tsql::StoreValue& out) {
  switch (a) {
    case Affinity::Blob:
      return true;
    case Affinity::Text:
      if (out.type == tsql::StoreValue::Real) return false;
      if (out.type == tsql::StoreValue::Integer) {
        out.type = tsql::StoreValue::Text;
        out.owned = std::to_string(out.i);
      }
      return true;
    case Affinity::Numeric:
    case Affinity::Integer:
    case Affinity::Real:
      if (out.type == tsql::StoreValue::Text) {
        std::string_view t = out.owned.empty() ? out.text : std::string_view(out.owned);
        // A text such as "12" would be converted to a number by the column, so it is given up on;
        // one that cannot be a number, such as "abc", is stored unchanged.
        return !MayReadAsNumber(t);
      }
      if (out.type == tsql::StoreValue::Real) {
        // A real that is a whole number is kept as an integer (read back as a real in a REAL column).
        if (std::fabs(out.d) >= 4.0e18) return false;
        // The bound just above keeps this cast within the range of a 64-bit integer. In a Numeric
        // column 5.0 then becomes the integer 5, while 5.5 does not survive the round trip and
        // stays a real.
        auto whole = static_cast<long long>(out.d);
        if (static_cast<double>(whole) == out.d) {
          if (a == Affinity::Real) {
            // Not idle: -0.0 comes back from the integer as 0.0, just as SQLite reads it back, and
            // the two have different bits and therefore different hashes.
            out.d = static_cast<double>(whole);
          } else {
            out.type = tsql::StoreValue::Integer;
            out.i = whole;
          }
        }
      } else if (out.type == tsql::StoreValue::Integer && a == Affinity::Real) {
        out.type = tsql::StoreValue::Real;
        out.d = static_cast<double>(out.i);
      }
      return true;
  }
  return false;
}

// Binds a Decimal as a blob of its digits, because column affinity leaves blobs alone where it
// would turn a text into a number and lose digits. DecimalBlob recognises them when they are read.
// SQLite takes a copy, so the Variant may go away at once.
void BindDigits(sqlite3_stmt* stmt, int index, const com::Variant& decimal) {
  sqlite3_bind_blob(stmt, index, decimal.StrRef().data(), static_cast<int>(decimal.StrRef().size()), SQLITE_TRANSIENT);
}

// With textOutlivesStep SQLite keeps only a pointer to the string, so the caller must leave `v`
// alive and unchanged for as long as the statement uses the binding. Otherwise the text is copied.
// StoredForm mirrors these cases.
void BindVariant(sqlite3_stmt* stmt, int index, const com::Variant& v, bool textOutlivesStep) {
  switch (v.Type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
      sqlite3_bind_null(stmt, index);
      return;
    case com::VarType::Boolean:
      sqlite3_bind_int(stmt, index, v.NumRaw() != 0 ? 1 : 0);
      return;
    case com::VarType::Integer:
    case com::VarType::Long:
      sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(v.NumRaw()));
      return;
    case com::VarType::Double:
    case com::VarType::Currency:
    case com::VarType::Decimal:  // its nearest double: a statement compares and orders a bound value as a number
      sqlite3_bind_double(stmt, index, v.NumRaw());
      return;
    case com::VarType::Date: {
      // Made on the stack and copied by SQLite: no string of our own for each bind.
      char text[kDateTextMax];
      const size_t n = FormatDateText(v.NumRaw(), text);
      sqlite3_bind_text(stmt, index, text, static_cast<int>(n), SQLITE_TRANSIENT);
      return;
    }
    case com::VarType::String:
      sqlite3_bind_text(stmt, index, v.StrRef().data(), static_cast<int>(v.StrRef().size()),
                        textOutlivesStep ? SQLITE_STATIC : SQLITE_TRANSIENT);
      return;
    default:
      // A type that has no stored form raises error 13 instead of being bound as something else.
      com::Raise(13, "", "morvane.db");
  }
}

// Writes the text a date is stored as and returns its length. `out` must have room for
// kDateTextMax characters, and callers must go by the length, since the digits written by hand get
// no terminating zero.
size_t FormatDateText(double serial, char* out) {
  double days = std::floor(serial);
  // Time of day as a datetime keeps it: the fraction's absolute value, in steps of 1/300 second.
  long long steps = std::llround(std::fabs(serial - days) * static_cast<double>(tsql::kStepsPerDay));
  // A serial of -1.25 means day -1 at 06:00. The floor would give day -2 and three quarters of a
  // day, so day and time are taken again from the ceiling: -1 and 0.25.
  if (serial < 0 && serial != days) {
    // Negative serials count the time forward from the integral day toward zero.
    days = std::ceil(serial);
    steps = std::llround(std::fabs(serial - days) * static_cast<double>(tsql::kStepsPerDay));
  }
  // Rounding can reach a full day: 23:59:59.999 is nearer to midnight than to the step before it,
  // and becomes 00:00 of the next day instead of an hour 24.
  if (steps >= tsql::kStepsPerDay) {
    days += 1;
    steps -= tsql::kStepsPerDay;
  }
  const long long ms = tsql::MillisOfSteps(steps), seconds = ms / 1000;
  int y, m, d;
  CivilFromDays(static_cast<long long>(days) + kSerialEpoch, y, m, d);
  // The writer below has room for exactly four digits of the year, so years outside 0 to 9999 go
  // through snprintf.
  if (y < 0 || y > 9999) {
    if (seconds == 0) return static_cast<size_t>(std::snprintf(out, kDateTextMax, "%04d-%02d-%02d", y, m, d));
    return static_cast<size_t>(std::snprintf(out, kDateTextMax, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d,
                                             static_cast<int>(seconds / 3600), static_cast<int>((seconds / 60) % 60),
                                             static_cast<int>(seconds % 60)));
  }
  // Digits by hand: rows are read and checked a date at a time.
  auto two = [](char* p, int v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
  };
  two(out, y / 100);
  two(out + 2, y % 100);
  out[4] = '-';
  two(out + 5, m);
  out[7] = '-';
  two(out + 8, d);
  // Midnight is written as the date alone, 10 characters. Whole seconds take 19 and milliseconds
  // 23, so serial 1.5 gives "1899-12-31 12:00:00". Texts of four-digit years thus also sort in the
  // order of time.
  if (ms == 0) return 10;
  out[10] = ' ';
  two(out + 11, static_cast<int>(seconds / 3600));
  out[13] = ':';
  two(out + 14, static_cast<int>((seconds / 60) % 60));
  out[16] = ':';
  two(out + 17, static_cast<int>(seconds % 60));
  if (ms % 1000 == 0) return 19;
  out[19] = '.';
  out[20] = static_cast<char>('0' + ms % 1000 / 100);
  two(out + 21, static_cast<int>(ms % 100));
  return 23;
}

std::string DateText(double serial) {
  // Rows written together mostly share their dates: the last one made is kept (a date is bound,
  // then followed into the row, as the same text).
  thread_local double lastSerial = std::numeric_limits<double>::quiet_NaN();
  // Kept for each thread, so no lock is needed. The serial kept with it starts as NaN, which
  // equals nothing, so the first call cannot match and return this string while it is still empty.
  thread_local std::string lastText;
  if (serial == lastSerial) return lastText;
  char buf[kDateTextMax];
  size_t n = FormatDateText(serial, buf);
  lastSerial = serial;
  lastText.assign(buf, n);
  return lastText;
}

// Reads a date written year first, with an optional time: "1900-01-01 12:00" gives 2.5. *serial is
// set only on success; on false it keeps what it held.
bool ParseDateText(std::string_view s, double* serial) {
  size_t pos = 0;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  int y, m, d;
  size_t start = pos;
  // The year needs exactly four digits, so "24-01-05" is refused and no century is guessed. Month
  // and day may have one digit or two.
  if (!ReadNumber(s, &pos, 4, &y) || pos - start != 4) return false;
  if (pos >= s.size() || (s[pos] != '-' && s[pos] != '/')) return false;
  char sep = s[pos++];
  if (!ReadNumber(s, &pos, 2, &m)) return false;
  // Both separators must be the same: 2024/01-05 is refused.
  if (pos >= s.size() || s[pos] != sep) return false;
  ++pos;
  if (!ReadNumber(s, &pos, 2, &d)) return false;
  if (m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The leap rule covers centuries: 1900-02-29 is refused and 2000-02-29 is taken.
  if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
  double fraction = 0;
  if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) {
    size_t p = pos + 1;
    while (p < s.size() && s[p] == ' ') ++p;
    int hh = 0, mi = 0, ss = 0;
    // Blanks with nothing after them are no time at all; the fraction stays 0 and the date is
    // still accepted.
    if (p < s.size()) {
      // Hours need a colon and minutes after them, while seconds and their fraction may be left
      // out.
      if (!ReadNumber(s, &p, 2, &hh) || p >= s.size() || s[p] != ':') return false;
      ++p;
      if (!ReadNumber(s, &p, 2, &mi)) return false;
      double frac = 0;
      if (p < s.size() && s[p] == ':') {
        ++p;
        if (!ReadNumber(s, &p, 2, &ss)) return false;
        if (p < s.size() && s[p] == '.') {
          ++p;
          double scale = 0.1;
          while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
            frac += (s[p] - '0') * scale;
            scale /= 10;
            ++p;
          }
        }
      }
      if (hh > 23 || mi > 59 || ss > 59) return false;
      // The time as a part of the day: 06:00 is 21600 / 86400 = 0.25.
      fraction = (hh * 3600 + mi * 60 + ss + frac) / 86400.0;
    }
    pos = p;
  }
  while (pos < s.size() && s[pos] == ' ') ++pos;
  // What is left over refuses the whole text, so "2024-01-05 10:30 PM" is not read as half past
  // ten in the morning.
  if (pos != s.size()) return false;
  *serial = static_cast<double>(DaysFromCivil(y, m, d) -
                                kSerialEpoch) +
            fraction;
  return true;
}

// Turns a value into the kind a column gives, before it is stored. Null and Empty both become
// Null, and a conversion the Variant itself cannot make is left to its own error.
com::Variant CoerceTo(ValueKind kind, const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return com::Variant::Null();
  switch (kind) {
      case ValueKind::Long:
        // Only texts and booleans are converted. A number of another type passes as it is, so a
        // Double keeps its fraction here; fitting it to the column's type is left to
        // StoreAsAdoType.
        if (v.IsString() || v.Type() == com::VarType::Boolean) return com::Variant(v.ToLong());
        return v;
      case ValueKind::Integer:
        if (v.IsString() || v.Type() == com::VarType::Boolean) return com::Variant(v.ToInteger());
        return v;
      case ValueKind::Boolean: return com::Variant(v.ToBool());
      case ValueKind::Double:
        if (v.IsString()) return com::Variant(v.ToDouble());
        return v;
      case ValueKind::Currency: return com::Variant::Currency(v.ToDouble());
      case ValueKind::Date:
        if (v.IsString()) {
          double serial;
          // The stored form is tried first, as it is read the same way whatever the machine's
          // settings; other spellings are left to ToDate.
          if (ParseDateText(v.StrRef(), &serial)) return com::Variant::FromDate(serial);
          return com::Variant::FromDate(v.ToDate());
        }
        if (v.Type() == com::VarType::Date) return v;
        return com::Variant::FromDate(v.ToDouble());
      case ValueKind::String:
        // Uses the form in which dates are stored, so the text equals what binding the date itself
        // would write.
        if (v.Type() == com::VarType::Date) return com::Variant(DateText(v.NumRaw()));
        if (!v.IsString()) return com::Variant(v.ToString());
        return v;
      case ValueKind::ByValue: return v;
  }
  return v;
}

// Coerces the value to the kind of the ADO type, stores it by the rules of the matching SQL Server
// type, and then brings the result back to that kind. Types without such a match are only coerced.
com::Variant StoreAsAdoType(int adoType, const com::Variant& v, int precision, int scale) {
  com::Variant c = CoerceTo(KindOfAdoType(adoType), v);
  tsql::StoreType t;
  switch (adoType) {
    case adCurrency: t.kind = tsql::StoreType::Money; break;
    case adInteger: t.kind = tsql::StoreType::Int; break;
    case adSmallInt: t.kind = tsql::StoreType::SmallInt; break;
    case adTinyInt: t.kind = tsql::StoreType::TinyInt; break;
    case adBigInt: t.kind = tsql::StoreType::BigInt; break;
    case adNumeric:
    case 14 /* adDecimal */:
      // Without a precision there is no scale to fit the number to, so it goes back as coerced.
      if (precision <= 0) return c;
      t.kind = tsql::StoreType::Decimal;
      t.precision = precision;
      t.scale = scale;
      break;
    default: return c;
  }
  com::Variant stored = tsql::StoreVariant(t, c);
  // the Variant keeps the type ADO gives it
  return c.Type() == com::VarType::Currency ? com::Variant::Currency(stored.ToDouble()) : CoerceTo(KindOfAdoType(adoType), stored);
}

// Goes by the column's declaration alone, with no coercion to an ADO kind before or after, so the
// result has whatever type StoreVariant gives it.
com::Variant StoreAsDeclared(const std::string& declType, const com::Variant& v) {
  return tsql::StoreVariant(tsql::StoreTypeOf(declType), v);
}

// The kind in which values of an ADO type are handled, in line with ColumnTypeOf for the types it
// names. The exception is adVarWChar, which ColumnTypeOf also gives to unknown declarations with
// ByValue: from the ADO type alone such a column looks like a text.
ValueKind KindOfAdoType(int adoType) {
  switch (adoType) {
    case adInteger: case adBigInt: return ValueKind::Long;
    case adSmallInt: case adTinyInt: return ValueKind::Integer;
    case adBoolean: return ValueKind::Boolean;
    case adDouble: case adSingle: case adNumeric: case 14 /* adDecimal */: return ValueKind::Double;
    case adCurrency: return ValueKind::Currency;
    case adDate: case adDBTimeStamp: case 133 /* adDBDate */: return ValueKind::Date;
    case adChar: case adWChar: case adVarChar: case adVarWChar: case adLongVarChar:
    case adLongVarWChar: case 8 /* adBSTR */: return ValueKind::String;
    default: return ValueKind::ByValue;
  }
}

}  // namespace db
