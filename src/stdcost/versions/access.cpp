/*
 * Gives the costing services three ways into the database. HasRow and ExecuteXWhole go through the
 * shared server data helper, while RunProcedure builds a command on the module connection. HasRow
 * turns a failure into a message and a chosen answer; the other two let it reach the caller.
 */
#include "stdcost/versions/access.h"

#include "common/dbaccess.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/db/types.h"
#include "portal/templates.h"

namespace ca {

bool HasRow(const std::string& sql, const std::string& failureKey, bool onFailure) {
  bool found = false;
  com::ErrInfo e = com::Try([&] {
    auto rs = CurrentServerData().OpenX(sql);
    found = !rs->Eof();
    rs->Close();
  });
  // A failure while closing also lands below, so onFailure wins even when a row was already found.
  if (!e) return found;
  ShowInfo(GetText(failureKey, e.Description));
  return onFailure;
}

bool ExecuteXWhole(const std::string& sql) {
  auto conn = CurrentServerData().GetConnection();
  if (!conn) com::Raise(3704, "", "ServerDataHelper");
  bool done = false;
  db::InTransaction(*conn, [&] { done = CurrentServerData().ExecuteX(sql); });
  return done;
}

void RunProcedure(const std::string& name, const std::vector<ProcedureArgument>& arguments, bool prepared) {
  db::Command cmd;
  cmd.ActiveConnection = detail::ModuleConn();
  // In ADO zero means no time limit, so a long calculation is not cut off.
  cmd.CommandTimeout = 0;
  cmd.CommandType = db::adCmdTypeStoredProc;
  cmd.CommandText = name;
  cmd.Prepared = prepared;
  auto& params = cmd.GetParameters();
  for (const auto& a : arguments)
    params.Append(cmd.CreateParameter(a.name, a.type, db::adParamInput, a.size));
  for (const auto& a : arguments) params(a.name).Value = a.value;
  cmd.Execute();
}

}  // namespace ca
