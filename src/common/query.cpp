// Queries answering a recordset, a value or nothing.
#include "common/dbaccess.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace ca {

// Late-bound access to the wrapped recordset: names match without regard to case, an empty name is
// the default member, and names not handled here go on to the base class.
com::Variant RecordsetObject::Invoke(const std::string& name, com::CallKind kind,
                                     std::vector<com::Variant>& args) {
  std::string n = text::Upper(name);
  if (!rs_) com::Raise(91);
  if (n == "EOF") return com::Variant(rs_->Eof());
  if (n == "BOF") return com::Variant(rs_->Bof());
  if (n == "RECORDCOUNT") return com::Variant(static_cast<int>(rs_->RecordCount()));
  if (n == "STATE") return com::Variant(static_cast<int>(rs_->State()));
  // The comma operator runs the move and then returns an Empty variant, as these members have no
  // result of their own.
  if (n == "MOVEFIRST") return rs_->MoveFirst(), com::Variant();
  if (n == "MOVENEXT") return rs_->MoveNext(), com::Variant();
  if (n == "MOVELAST") return rs_->MoveLast(), com::Variant();
  if (n == "CLOSE" || n == "OCLOSE") return rs_->Close(), com::Variant();
  // A text argument selects the field by name; other arguments are converted to a number and used
  // as its position.
  if ((n == "FIELDS" || n == "ITEM" || n == "COLLECT" || n.empty()) && args.size() == 1) {
    auto field = args[0].IsString() ? rs_->GetField(args[0].StrRef())
                                    : rs_->GetField(static_cast<long>(args[0].ToLong()));
    // Fields are read-only through this wrapper, so an assignment is refused with 3251, ADO's
    // error for an unsupported operation.
    if (kind == com::CallKind::PropertyLet) com::Raise(3251);
    return field.Value();
  }
  return com::Object::Invoke(name, kind, args);
}

com::Variant WrapRecordset(RecordsetPtr rs) {
  return com::Variant(com::ObjectPtr(std::make_shared<RecordsetObject>(std::move(rs))));
}

// The dynamic cast lets an object of another class come back as null instead of being misread as a
// recordset.
RecordsetPtr AsRecordset(const com::Variant& v) {
  if (!v.IsObject() || !v.Obj()) return nullptr;
  auto o = std::dynamic_pointer_cast<RecordsetObject>(v.Obj());
  return o ? o->Get() : nullptr;
}

namespace {

// DigitAt writes its argument back, so it works on a local variant and the caller's mode stays as
// it was.
int ModeDigit(long mode, long n) {
  com::Variant m(static_cast<int>(mode));
  return DigitAt(m, n);
}

// The shared rule of both openers: a value, Null, a recordset or nothing (nullptr, false).
struct Outcome {
  bool isValue = false;
  com::Variant value;
  RecordsetPtr rs;
};

// Mode 11 on a one-column query gives the first row's value, or Null without rows; on a
// three-column query it gives the recordset even when empty. Mode 1 on that same empty query
// leaves rs null. An options value of 0 is passed on as -1, ADO's mark for unspecified.
Outcome Open(const std::string& sql, const ConnectionPtr& conn, long mode, long cursorType,
             long lockType, long options) {
  auto rs = std::make_shared<db::Recordset>();
  rs->Open(sql, conn, cursorType, lockType, options == 0 ? -1 : options);
  bool empty = rs->Bof() || rs->Eof();
  bool single = rs->FieldCount() == 1 && ModeDigit(mode, 1) != 0;
  Outcome out;
  if (single) {
    out.isValue = true;
    out.value = empty ? com::Variant::Null() : rs->GetField(0L).Value();
    return out;
  }
  if (!empty || ModeDigit(mode, 2) != 0) out.rs = rs;
  return out;
}

}  // namespace

// The result starts as Null and is replaced only after the query has opened, so an error caught on
// the way leaves Null. In the value modes a caller therefore cannot tell a failure from a missing
// row or a stored Null.
com::Variant OpenRecordset(const com::Variant& sql, const ConnectionPtr& conn, long mode,
                           long cursorType, long lockType, long options) {
  com::Variant result = com::Variant::Null();
  com::Try([&] {
    if (!conn) com::Raise(91);
    // This changes the connection itself and is not set back, so later recordsets opened on it are
    // affected too.
    conn->CursorLocation = db::adUseClient;
    Outcome o = Open(sql.ToString(), conn, mode, cursorType, lockType, options);
    if (o.isValue)
      result = o.value;
    else
      result = o.rs ? WrapRecordset(o.rs) : com::Nothing();
  });
  return result;
}

com::Variant OpenRecordsetInto(RecordsetPtr& rs, const com::Variant& sql, const ConnectionPtr& conn,
                               long mode, long cursorType, long lockType, long options) {
  if (!conn) return com::Variant::Null();
  conn->CursorLocation = db::adUseClient;
  // The old recordset is dropped before the new query runs, so an error raised by Open leaves rs
  // empty and not pointing at earlier rows. A failure to close it is ignored.
  if (rs) {
    com::Try([&] { rs->Close(); });
    rs.reset();
  }
  Outcome o = Open(sql.ToString(), conn, mode, cursorType, lockType, options);
  if (o.isValue) return o.value;
  rs = o.rs;
  // Empty, unlike Null, tells the caller to look at rs, which may still be null when the query had
  // no rows and the mode's tens digit is 0.
  return com::Variant();
}

namespace detail {

// The source names the caller in the error raised when there is no connection, so callers may use
// the returned pointer without testing it.
ConnectionPtr SuiteConn(const char* source) {
  ConnectionPtr conn = CurrentSuiteDb(source).AdoConnection();
  if (!conn) com::Raise(91, "", source);
  return conn;
}

ConnectionPtr ModuleConn(std::string_view source) {
  CurrentConn(source);  // its error 91 while start-up has not opened the connection
  return G().gConn;
}

// Unlike OpenRecordset, this lets errors through and returns an empty result as an open recordset,
// so callers must test for rows before reading a field.
RecordsetPtr OpenClient(const std::string& sql, const ConnectionPtr& conn, long cursorType,
                        long lockType) {
  if (!conn) com::Raise(91);
  conn->CursorLocation = db::adUseClient;
  auto rs = std::make_shared<db::Recordset>();
  rs->Open(sql, conn, cursorType, lockType);
  return rs;
}

// Reads the row the recordset stands on, which is the first only while nobody has moved it; rs
// itself must not be null.
com::Variant FirstValue(const RecordsetPtr& rs, const std::string& field) {
  if (rs->Bof() || rs->Eof()) return com::Variant::Null();
  return rs->GetField(field).Value();
}

// Meant for cleanup: a null or already closed recordset is passed over, and an error from Close
// does not replace the caller's result.
void CloseQuietly(const RecordsetPtr& rs) {
  com::Try([&] {
    if (rs && rs->State() == db::adStateOpen) rs->Close();
  });
}

}  // namespace detail

}  // namespace ca
