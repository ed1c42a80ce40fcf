/*
 * Works out the login user's departments at start-up and sets up the general-ledger service.
 * InitDeptRights picks one of two department queries, adds each code found to the user's entry in
 * gDeptRights and collects the same codes as rows, which WriteManuDepts stores in CA_ManuDepts.
 * The steps before the loop run under com::Try, so one that raises leaves its default and the next
 * still runs. InitAccountHelper has no such guard and lets errors out.
 */
#include "host/deptrights.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/deps.h"
#include "host/hostdb.h"
#include "interfaces/gl.h"
#include "interfaces/helpers.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/procedures.h"
#include "platform/db/suite.h"
#include "platform/db/types.h"

namespace ca {

namespace {

// CA_ManuDepts made to hold `rows` (code, name, property, right; the memo empty), in one
// transaction; a table that holds them already is not written, as every start-up comes here.
void WriteManuDepts(std::vector<std::vector<std::string>> rows) {
  db::Connection& conn = hostdb::AdoConnection(CurrentSuiteDb());
  db::InTransaction(conn, [&] {
    std::vector<std::vector<std::string>> held;
    for (const auto& row : hostdb::Query(conn, "select cDepCode,cDepName,cProperty,cFuncID,cMemo from CA_ManuDepts")) {
      held.emplace_back();
      // A NULL becomes a text of one zero character, to keep it apart from an empty one: a row
      // whose memo is NULL differs from the wanted '' and causes a rewrite.
      for (size_t i = 0; i < row.fields.size(); ++i)
        held.back().push_back(row.At(i).IsNull() ? std::string(1, '\0') : row.At(i).ToString());
    }
    // The empty fifth value stands for the memo; without it no wanted row would equal a stored
    // one, which has five columns.
    for (auto& row : rows) row.emplace_back();
    // The select has no order, so both sides are sorted before they are compared; sorting a copy
    // keeps the inserts in the order the rows were collected.
    std::sort(held.begin(), held.end());
    std::vector<std::vector<std::string>> wanted = rows;
    std::sort(wanted.begin(), wanted.end());
    if (held == wanted) return;
    using hostdb::Quote;
    std::string sql = "delete from CA_ManuDepts";
    for (const auto& r : rows)
      sql += ";\r\ninsert into CA_ManuDepts values('" + Quote(r[0]) + "','" + Quote(r[1]) + "','" + Quote(r[2]) +
             "','" + Quote(r[3]) + "','')";
    conn.Execute(sql);
  });
}

}  // namespace

void InitDeptRights() {
  auto& g = G();
  const std::string title = "Norv.ca.tekvar.frmconsultdept.00003";

  com::Try([&] { g.gDeptRights = NewSuite(iface::Services().deptRightsList, "DeptRightsList"); });
  // Stays false when the check below raises, so a failed check ends in the message of the else
  // branch, with no department added.
  bool allowed = false;
  com::Try([&] {
    com::Variant value(0);
    allowed = CurrentLogin().SysValue(120, value);
  });

  if (allowed) {
    // Add comes last in this one guarded step: if creating or filling the entry raises, no
    // half-filled entry gets into the list.
    com::Try([&] {
      g.gDeptRight = NewSuite(iface::Services().userDeptRights, "UserDeptRights");
      Obj(g.gDeptRight).SetUserId(CurrentLogin().UserId());
      Obj(g.gDeptRight).SetUserName(CurrentLogin().UserName());
      Obj(g.gDeptRight).SetIsAdmin(CurrentLogin().IsAdmin());
      Obj(g.gDeptRights).Add(g.gDeptRight, CurrentLogin().UserId());
    });
    // Dropped until the end of the function, which takes it from the list again; after an error in
    // the loop it stays empty.
    g.gDeptRight.reset();

    std::string rightsSql;
    com::Try([&] {
      auto service = NewSuite(iface::Services().dataRightsService, "DataRightsService");
      service->Init(CurrentLogin().ConnectionString(), CurrentLogin().UserId(), 0, 0);
      rightsSql = service->RightsSql("department", 0, 0);
    });

    // Stays false when the row is absent, its flag is NULL or the query fails; the full cost
    // centre list is then used.
    bool control = false;
    com::Try([&] {
      auto rows = hostdb::Query(CurrentSuiteDb(),
                                "select * from aa_busobject where iauthtype=0 and cbusobid='department'");
      if (!rows.empty()) {
        const com::Variant& v = rows[0]["bAuthControl"];
        control = !v.IsNull() && v.ToBool();
      }
    });

    bool admin = false;
    com::Try([&] { admin = CurrentLogin().IsAdmin(); });
    std::string sql;
    if (admin || !control) {
      sql = "select cdeptid,cdepname,cProperty,'RW' as cfuncid from caq_costcenter order by cdeptid";
    } else {
      // Unlike the other select this one has no cProperty, so the loop must look it up. The
      // descending right puts RW before R for the same department, and as the first one met is
      // kept, RW wins.
      sql = "select distinct b.cdepcode as cdeptid ,b.cdepname,cFuncID from aa_holdauth join ";
      sql += " department b on aa_holdauth.cACCode=b.cdepcode ";
      // Only what follows the first 40 characters is appended to the join: a text of 40 adds
      // nothing, one of 41 adds its last character.
      if (rightsSql.size() > 40) sql += rightsSql.substr(40);
      sql += " order by b.cdepcode,b.cdepname,cfuncid desc";
    }

    std::vector<hostdb::Row> depts;
    com::Try([&] { depts = hostdb::Query(CurrentSuiteDb(), sql); });

    try {
      std::string user = CurrentLogin().UserId();
      // The list is keyed by user id; the entry must carry exactly the login's id.
      std::shared_ptr<iface::UserDeptRights> entry;
      com::Try([&] { entry = Obj(g.gDeptRights).Item(user); });
      if (entry && entry->UserId() != user) entry.reset();
      // The rows of CA_ManuDepts, as they are added: code, name, property, right (none without
      // the login's entry).
      std::vector<std::vector<std::string>> rows;
      if (entry) {
        auto deps = entry->Departments();
        using hostdb::Quote;
        // The work centres of each department: one text with the department bound, translated and
        // compiled once for all of them.
        db::Command workCentres;
        workCentres.ActiveConnection = CurrentSuiteDb().AdoConnection();
        workCentres.CommandText =
            "SELECT a.WcCode, a.Description FROM sfc_workcenter a INNER JOIN Caq_CostCenter b ON "
            "a.WcCode = b.cDeptID WHERE (a.DeptCode = ?) AND (b.bIsWCID = 1)";
        auto& deptParameter = workCentres.GetParameters();
        deptParameter.Append(workCentres.CreateParameter("", db::adVarWChar, db::adParamInput, 20));
        // A code met again (a work centre that is also listed as a cost centre, a department
        // with two rights texts) is written once, with what came first.
        auto seen = [&](const std::string& key) { return deps->Exists(Trim(key)); };
        for (const auto& d : depts) {
          std::string id = d["cDeptID"].ToString();
          std::string name = d["cDepName"].ToString();
          std::string func = d["cFuncId"].ToString();
          deptParameter.Item(0L).Value = com::Variant(id);
          const auto wcs = workCentres.ExecuteValues();
          // A department with work centres is represented by them and is not added under its own
          // code.
          if (!wcs.empty()) {
            for (const auto& w : wcs) {
              std::string code = w.at(0).ToString(), desc = w.at(1).ToString();
              if (seen(code)) continue;
              auto item = deps->Add(Trim(code), Trim(desc), Trim(code), com::Variant(Trim(func)));
              item->SetValue(com::Variant(1));
              rows.push_back({code, desc, "1", func});
            }
          } else if (seen(id)) {
            continue;
          } else if (control) {
            // A department without a row in ca_depdf is left out of both the list and the table.
            auto props = hostdb::Query(
                CurrentSuiteDb(), "select cproperty from ca_depdf where cdeptid='" + Quote(id) + "'");
            if (!props.empty()) {
              std::string prop = props[0]["cproperty"].ToString();
              auto item = deps->Add(Trim(id), Trim(name), Trim(id), com::Variant(Trim(func)));
              item->SetValue(com::Variant(Trim(prop)));
              rows.push_back({id, name, prop, func});
            }
          } else {
            std::string prop = d["cProperty"].ToString();
            auto item = deps->Add(Trim(id), Trim(name), Trim(id), com::Variant(Trim(func)));
            item->SetValue(com::Variant(Trim(prop)));
            rows.push_back({id, name, prop, func});
          }
        }
      }
      WriteManuDepts(rows);
    } catch (const com::Error& e) {
      com::Try([&] { LangBox(e.Description(), 48, TextOf(title)); });
      // Entries added before the error stay in the list, but an error in the loop means
      // CA_ManuDepts was not touched, as it is written only after the loop.
      return;
    } catch (const std::exception& e) {
      com::Try([&] { LangBox(e.what(), 48, TextOf(title)); });
      return;
    }
  } else {
    com::Try([&] { LangBox(TextOf("Norv.ca.tekvar.mdlinitsys.05162"), 16, TextOf(title)); });
  }

  // The login user's entry, with the administrator flag read again.
  com::Try([&] {
    auto entry = Obj(g.gDeptRights).Item(CurrentLogin().UserId());
    g.gDeptRight = entry;
    entry->SetIsAdmin(CurrentLogin().IsAdmin());
  });
}

void InitAccountHelper() {
  auto& g = G();
  g.gLoginDb = CurrentLogin().OwnDatabase();
  auto gl = NewSuite(iface::Services().glService, "GlService");
  gl->SetLogin(std::dynamic_pointer_cast<iface::LoginObject>(CurrentLogin().shared_from_this()));
  int16_t year = com::Variant(CurrentLogin().LoginYear()).ToInteger();
  // The database objects are not late-bound objects here; the service reads the login's own.
  gl->Init("CA", com::Variant(), com::Variant(), CurrentLogin().AccountId(), year, CurrentLogin().UserId(),
           CurrentLogin().LoginDate(), CurrentLogin().GlInitText());
  // Set only after Init has succeeded; when a step above raises, gGLService keeps its former
  // value.
  g.gGLService = gl;
}

}  // namespace ca
