/*
 * Lets late-bound components run SQL and transactions on a db connection: WrapConnection puts the
 * shared pointer into a dispatch object inside a Variant, and AsConnection gets the same pointer
 * back out.
 */
#include "formservice/components/adoconnection.h"

#include "platform/com/error.h"

namespace ca {

ConnectionObject::ConnectionObject(db::ConnectionPtr conn) : conn_(std::move(conn)) {
  Define("Execute", [this](com::CallKind, std::vector<com::Variant>& a) {
    // Error 450 when the statement is missing; further arguments are ignored.
    if (a.empty()) com::Raise(450);
    conn_->Execute(a[0].ToString());
    return com::Variant();
  });
  Define("BeginTrans", [this](com::CallKind, std::vector<com::Variant>&) {
    return com::Variant(static_cast<long>(conn_->BeginTrans()));
  });
  Define("CommitTrans", [this](com::CallKind, std::vector<com::Variant>&) {
    conn_->CommitTrans();
    return com::Variant();
  });
  Define("RollbackTrans", [this](com::CallKind, std::vector<com::Variant>&) {
    conn_->RollbackTrans();
    return com::Variant();
  });
}

com::Variant WrapConnection(db::ConnectionPtr conn) {
  // A null connection becomes Nothing, so this never makes a wrapper whose methods would
  // dereference null.
  if (!conn) return com::Nothing();
  return com::Variant(com::ObjectPtr(std::make_shared<ConnectionObject>(std::move(conn))));
}

db::ConnectionPtr AsConnection(const com::Variant& value) {
  if (!value.IsObject() || !value.Obj()) return nullptr;
  auto c = std::dynamic_pointer_cast<ConnectionObject>(value.Obj());
  return c ? c->Get() : nullptr;
}

}  // namespace ca
