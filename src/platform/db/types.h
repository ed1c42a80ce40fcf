// How declared SQL Server-style column types map to ADO type codes and to the Variants read back,
// and how Variants are written: the one place where values cross between SQLite and the module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace db {

namespace tsql {
struct StoreValue;
}

// ADO type codes the layer reports.
enum AdoType : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBoolean = 11,
  adTinyInt = 17,
  adBigInt = 20,
  adNumeric = 131,
  adDBTimeStamp = 135,
  adChar = 129,
  adWChar = 130,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
};

// How a column's stored values become Variants.
enum class ValueKind { ByValue, Long, Integer, Boolean, Double, Currency, Date, String };

struct ColumnType {
  int adoType = adVarWChar;
  long definedSize = 0;
  ValueKind kind = ValueKind::ByValue;
};

// Maps a declared type ("nvarchar(20)", "money", "INTEGER", "TEXT (50)", "memo", ...). An empty
// or unknown declaration reads values by their stored class.
ColumnType ColumnTypeOf(std::string_view declType);

// The ADO type a computed column reports, from the first value that is not Null.
int AdoTypeOfValue(const com::Variant& v);

// Reads column `i` of the current row as `kind` says. Dates stored as text become Date Variants;
// Null stays Null.
com::Variant ReadColumn(sqlite3_stmt* stmt, int i, ValueKind kind);
// Where ReadColumnInto puts a value: a Variant, or a row store's cell without making one.
class ValueSink {
 public:
  virtual void Null() = 0;
  // A Long, Integer, Boolean (-1/0), Double, Currency (rounded) or Date with its number.
  virtual void Number(com::VarType type, double value) = 0;
  // A stored whole number (a Long when it fits, else a Double as a Variant holds it).
  virtual void Whole(long long value) = 0;
  virtual void Text(std::string_view text) = 0;
  // A Decimal (see DecimalBlob) by its digits.
  virtual void Decimal(std::string_view digits) = 0;

 protected:
  ~ValueSink() = default;
};
// ReadColumn into `sink`; with `hash`, also mixes the column's stored value into it (as HashStored
// does), reading the value only once.
void ReadColumnInto(sqlite3_stmt* stmt, int i, ValueKind kind, ValueSink& sink, uint64_t* hash = nullptr);
// The same for a value known to be stored as `v` (null, integer, real or text), where ReadsStored
// (not for a real read as a text: SQLite's rendering of it is its own).
bool ReadsStored(const tsql::StoreValue& v, ValueKind kind);
com::Variant ReadStored(const tsql::StoreValue& v, ValueKind kind);
void ReadStoredInto(const tsql::StoreValue& v, ValueKind kind, ValueSink& sink, uint64_t* hash = nullptr);
// Reads column `i` by its storage class only (integer, real, text, Null, a decimal's blob): the
// value as stored.
com::Variant ReadRaw(sqlite3_stmt* stmt, int i);

// A decimal of more digits than a double gives back (a quotient to 20 places, a decimal(38,30)), as
// SQLite holds it: a blob of its digits ("0.14285714285714285714"; tsql_decimal makes it), which no
// column's affinity rounds and which SQLite's own arithmetic reads as the number (to a double's
// digits). True, with the Decimal in `out`, when `bytes` are such digits; a value a double gives
// back is never kept so.
bool DecimalBlob(std::string_view bytes, com::Variant& out);

// A row's values as stored (storage class and content), hashed one after the other from
// kRowHashSeed: an update or delete finds by it that the row is still as it was read. The SQL
// function kRowHashFunction (every connection has it) hashes its arguments the same way.
// The finished hash keeps kRowHashBits: a bound number travels as a double and stays exact.
inline constexpr uint64_t kRowHashSeed = 0x6d6f7276616e6531ULL;
inline constexpr uint64_t kRowHashBits = (uint64_t{1} << 53) - 1;
inline constexpr const char* kRowHashFunction = "morvane_rowhash";
// The same with the row id first, for an update that wants its row's hash after it (see
// Connection::ExpectRowHash).
inline constexpr const char* kRowHashAfterFunction = "morvane_rowhash_after";
uint64_t HashStored(uint64_t hash, sqlite3_stmt* stmt, int i);
uint64_t HashStored(uint64_t hash, sqlite3_value* value);
uint64_t HashStored(uint64_t hash, const tsql::StoreValue& value);
// The same for a stored integer, real or Null, without a value made for it (a row's cells hashed
// on each write).
uint64_t HashStoredInteger(uint64_t hash, long long value);
uint64_t HashStoredReal(uint64_t hash, double value);
uint64_t HashStoredNull(uint64_t hash);

// SQLite's affinity of a column of a declared type (its rules, with their oddities: "floating
// point" holds integers, a column without a type holds values as given).
enum class Affinity { Blob, Text, Numeric, Integer, Real };
Affinity AffinityOf(std::string_view declType);
// What a column of affinity `a` holds, as a SELECT of it reads it, after `bound` was written into
// it through BindVariant. False where the layer does not follow SQLite's conversion (a real into a
// text column, a text that may read as a number into a numeric one, NaN, huge reals): the caller
// reads the row back instead. A text result may point into `bound`.
bool StoredForm(Affinity a, const com::Variant& bound, tsql::StoreValue& out);
// The same for a value already in SQLite's terms (a default's literal); `v` changes in place.
bool ApplyAffinity(Affinity a, tsql::StoreValue& v);

// Binds a Variant: Empty/Null as NULL, Boolean as 1/0, numbers as numbers, Date as its canonical
// text. Objects and arrays raise error 13.
// With `textOutlivesStep`, a text is bound without a copy: the caller keeps `v` unchanged until
// the statement is reset or its bindings cleared.
void BindVariant(sqlite3_stmt* stmt, int index, const com::Variant& v, bool textOutlivesStep = false);
// A Decimal as a decimal column of more digits than a double keeps holds it (see DecimalBlob): the
// blob of its digits. For a value stored into such a column (a Decimal comes out of a store into
// no other).
void BindDigits(sqlite3_stmt* stmt, int index, const com::Variant& decimal);

// Canonical stored text of a date serial: "YYYY-MM-DD" at midnight, else "YYYY-MM-DD hh:mm:ss", with
// ".mmm" where its time is not on a whole second (a datetime's steps of 1/300 second, see
// tsql/storage.h).
std::string DateText(double serial);
// The same into `out` (room for kDateTextMax bytes); returns its length.
inline constexpr size_t kDateTextMax = 96;
size_t FormatDateText(double serial, char* out);
// Reads "YYYY-MM-DD", "YYYY/MM/DD", "YYYY-M-D", each optionally followed by " hh:mm[:ss[.fff]]"
// (or "T" instead of the blank). False when the text is no such date.
bool ParseDateText(std::string_view text, double* serial);

// Converts a value to what a column of `kind` holds (text "12" into a Long column gives 12; a
// date text into a Date column gives a Date). Values that cannot convert are kept as given.
com::Variant CoerceTo(ValueKind kind, const com::Variant& v);

// The kind an ADO parameter type code asks for.
ValueKind KindOfAdoType(int adoType);

// A parameter value converted to its ADO type and then as SQL Server converts to that type:
// currency to four decimals, numeric (with a precision) to `scale` decimals, integers
// range-checked. A value that does not fit raises the provider error with SQL Server's text.
com::Variant StoreAsAdoType(int adoType, const com::Variant& v, int precision = 0, int scale = 0);

// A value as a column of the declared type stores it (see tsql/storage.h).
com::Variant StoreAsDeclared(const std::string& declType, const com::Variant& v);

}  // namespace db
