// Bodies of the configured actions that the helper service's calculation members run. Where no
// caller reads an effect, the body does the least its caller relies on and says so.
#include "formservice/helperactions.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/recordset.h"
#include "core/registry.h"
#include "formservice/components/adoconnection.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

using V = com::Variant;

db::ConnectionPtr RequestConnection(com::Dictionary& request) {
  db::ConnectionPtr conn = AsConnection(request.Get(V("objcon")));
  if (!conn) com::Raise(91, "Object variable or With block variable not set", "objcon");
  return conn;
}

std::vector<std::vector<std::string>> HelperActionRows(const db::ConnectionPtr& conn, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  auto rs = conn->Execute(sql);
  while (rs && !rs->Eof()) {
    std::vector<std::string> row;
    for (long i = 0; i < rs->FieldCount(); ++i) {
      V v = rs->GetField(i).Value();
      row.push_back(v.IsNull() ? "" : v.ToString());
    }
    rows.push_back(std::move(row));
    rs->MoveNext();
  }
  return rows;
}

// "@bloop": whether the pairs of ca_tmpRef (parent uses child) hold a loop. The edge that closes
// the first loop found goes into Ca_tmpCheckLoop_001 (emptied first), one row, so that the caller
// names one parent and one child.
V IsLoopRefAction(com::Dictionary& request) {
  auto conn = RequestConnection(request);
  std::map<std::string, std::vector<std::string>> uses;
  for (const auto& r : HelperActionRows(conn, "select cparent, cchild from ca_tmpRef order by cparent, cchild"))
    uses[r[0]].push_back(r[1]);
  // Depth-first walk with colours: an edge into a node still on the path closes a loop.
  std::map<std::string, int> colour;  // 0 unseen, 1 on the path, 2 done
  std::pair<std::string, std::string> closing;
  bool found = false;
  for (const auto& start : uses) {
    if (found || colour[start.first]) continue;
    std::vector<std::pair<std::string, size_t>> path{{start.first, 0}};
    colour[start.first] = 1;
    while (!path.empty() && !found) {
      auto& [node, next] = path.back();
      auto it = uses.find(node);
      if (it == uses.end() || next >= it->second.size()) {
        colour[node] = 2;
        path.pop_back();
        continue;
      }
      const std::string child = it->second[next++];
      if (colour[child] == 1) {
        closing = {node, child};
        found = true;
      } else if (colour[child] == 0) {
        colour[child] = 1;
        path.emplace_back(child, 0);
      }
    }
  }
  db::InTransaction(*conn, [&] {
    conn->Execute("delete from Ca_tmpCheckLoop_001");
    if (found)
      conn->Execute("insert into Ca_tmpCheckLoop_001 (cparent, cchild) values (" +
                    SqlQuote(closing.first) + ", " + SqlQuote(closing.second) + ")");
  });
  auto result = com::NewDictionary();
  result->Set(V("@bloop"), V(found));
  return V(com::ObjectPtr(result));
}

// The loop check's work tables are scratch of one calculation: "shrinking" the calculation's data
// empties them once the calculation is over. No caller reads anything back.
V ShrinkCalDataAction(com::Dictionary& request) {
  auto conn = RequestConnection(request);
  db::InTransaction(*conn, [&] {
    conn->Execute("delete from ca_tmpRef");
    conn->Execute("delete from Ca_tmpCheckLoop_001");
  });
  return com::Nothing();
}

// No caller reads an effect of these three, and nothing in the module describes one: they check
// what they are handed so that a wrong call still fails, and change no data.
V PrepareRevertDataAction(com::Dictionary& request) {
  RequestConnection(request);
  if (request.Get(V("@iPeriod")).ToLong() < 1) com::Raise(5, "Invalid procedure call or argument", "@iPeriod");
  return com::Nothing();
}
V NothingToDo(com::Dictionary&) { return com::Nothing(); }

// Write rights follow the departments the user may work on (CA_ManuDepts, filled at start-up):
// "rw" for one of them, "r" otherwise. A cost object's department is that of its batch-map rows.
V AuthOf(const std::string& deptCondition) {
  auto rs = detail::SuiteConn()->Execute("select count(*) from CA_ManuDepts where " + deptCondition);
  bool write = rs && !rs->Eof() && rs->GetField(0L).Value().ToLong() > 0;
  auto result = com::NewDictionary();
  result->Set(V("auth"), V(write ? "rw" : "r"));
  return V(com::ObjectPtr(result));
}

}  // namespace

void RegisterHelperActions(ModuleRegistry& registry) {
  registry.AddAction("proc", "isloopref", IsLoopRefAction);
  registry.AddAction("proc", "shrinkcaldata", ShrinkCalDataAction);
  registry.AddAction("proc", "preparerevertdata", PrepareRevertDataAction);
  registry.AddAction("cajunkmanage", "writejunkfee", NothingToDo);
  registry.AddAction("carework", "merge", NothingToDo);
  registry.AddAction("costcenter", "getauth", [](com::Dictionary& r) {
    return AuthOf("cDepCode = " + SqlQuote(r.Get(V("cdeptid")).ToString()));
  });
  // "mode" names the caller's view of the cost object; the rights do not depend on it.
  registry.AddAction("costobject", "getauth", [](com::Dictionary& r) {
    return AuthOf("cDepCode in (select cDeptID from ca_batchmap where cast(iRealCOID as nvarchar(20)) = " +
                  SqlQuote(r.Get(V("cppid")).ToString()) + ")");
  });
}

}  // namespace ca
