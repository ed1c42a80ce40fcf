// Queries that answer a recordset, one value or nothing, and the small value helpers every form
// uses on what it reads from controls and fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace db {
class Connection;
class Recordset;
}  // namespace db

namespace ca {

using ConnectionPtr = std::shared_ptr<db::Connection>;
using RecordsetPtr = std::shared_ptr<db::Recordset>;

// A recordset held as a tagged value (what OpenRecordset answers). Late-bound members: EOF, BOF,
// RecordCount, MoveFirst, MoveNext, MoveLast, Close, Fields/default member with a field name.
class RecordsetObject : public com::Object {
 public:
  explicit RecordsetObject(RecordsetPtr rs) : rs_(std::move(rs)) {}
  std::string ClassName() const override { return "Recordset"; }
  const RecordsetPtr& Get() const { return rs_; }
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  RecordsetPtr rs_;
};

com::Variant WrapRecordset(RecordsetPtr rs);
// The recordset a tagged value holds; null when it holds none (Null, Nothing, a value).
RecordsetPtr AsRecordset(const com::Variant& v);

// Opens `sql` client-side on `conn`. `mode` is read by its decimal digits: units digit non-zero
// with a one-column result answers that column's first value (Null without rows); tens digit
// non-zero keeps an empty recordset instead of Nothing. Any failure answers Null.
//   mode 0: recordset / Nothing     mode 1: value, Null / recordset, Nothing
//   mode 10: recordset always       mode 11: value, Null / recordset always
com::Variant OpenRecordset(const com::Variant& sql, const ConnectionPtr& conn, long mode,
                           long cursorType = 0, long lockType = 1, long options = 0);

// As OpenRecordset, but a recordset comes back through `rs` (closed and cleared first) and the
// result is then Empty; a single value comes back as the result with `rs` left empty. A failure to
// open the query propagates (with `rs` empty).
com::Variant OpenRecordsetInto(RecordsetPtr& rs, const com::Variant& sql, const ConnectionPtr& conn,
                               long mode, long cursorType = 0, long lockType = 1, long options = 0);

// The n-th decimal digit (1 = units) of |value|, writing |value| back; 0 for non-numbers and for n
// outside the digits. A non-digit at the asked place (the point of 12.5) raises error 13.
int DigitAt(com::Variant& value, long n);

// Trims `value` (writing the trimmed text back; Nothing and Null become Null) and answers it, or
// for an empty value Null (nullIfEmpty), 0 (numeric) or "". With `quote` the answer is SQL text:
// "null" for Null, else the text in single quotes with inner quotes doubled.
com::Variant NormalizeValue(com::Variant& value, bool numeric = false, bool nullIfEmpty = false,
                            bool quote = false);
com::Variant NormalizeValue(const com::Variant& value, bool numeric = false,
                            bool nullIfEmpty = false, bool quote = false);

// Class of an ADO type code: 1 non-integer numbers, 2 whole numbers and single, 3 dates,
// 4 Boolean, 5 texts and long binary, 6 anything else.
long FieldTypeClass(long adoType);

// Next token of `text` after `position` (1-based) up to `separator`, skipping repeated separators.
// Writes the normalised text and trimmed separator back; false when nothing is left.
bool NextToken(com::Variant& text, com::Variant& token, int16_t& position, std::string& separator);

// True when the object's item accessor answers `key`.
bool CollectionHasKey(const com::Variant& object, const std::string& key);

// Characters after the last occurrence of `find` in `text` (4 for "0.0000" and "."); 0 when absent.
long CharsAfterLast(const com::Variant& text, const std::string& find);

// Bytes of the normalised text in the ANSI code page (GBK: two per Chinese character).
long AnsiByteLength(com::Variant& value);
long AnsiByteLength(const com::Variant& value);

// Replaces every "." of the value's text by "-"; a value without text form is left unchanged.
void DotsToDashes(com::Variant& value);

// SQL text literal: the text between single quotes with inner quotes doubled.
std::string SqlQuote(const std::string& text);
// The text with inner quotes doubled, for splicing between quotes the statement already has.
std::string SqlEscape(const std::string& text);

}  // namespace ca
