// A data-access connection handed to configured components as a late-bound object ("$gcn$",
// "objcon", "datasource"). Members: Execute(sql), BeginTrans, CommitTrans, RollbackTrans.
#pragma once

#include <memory>

#include "platform/com/object.h"
#include "platform/db/connection.h"

namespace ca {

class ConnectionObject : public com::DispatchObject {
 public:
  explicit ConnectionObject(db::ConnectionPtr conn);
  std::string ClassName() const override { return "Connection"; }
  const db::ConnectionPtr& Get() const { return conn_; }

 private:
  db::ConnectionPtr conn_;
};

com::Variant WrapConnection(db::ConnectionPtr conn);
// The connection behind a value made by WrapConnection; null otherwise.
db::ConnectionPtr AsConnection(const com::Variant& value);

}  // namespace ca
