#include "common/refer.h"

#include <functional>

#include "common/recordset.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

// "a like '%t%' or b like '%t%'" with the typed text's quotes doubled; its wildcards stay.
std::string LikeEither(const std::string& a, const std::string& b, const std::string& t) {
  std::string e = SqlEscape(t);
  return a + " like '%" + e + "%' or " + b + " like '%" + e + "%'";
}

struct Columns {
  const char* code;
  const char* name;
};

bool ReferColumnsOf(int kind, bool inventory, Columns& c) {
  switch (kind) {
    case 1: c = {"cdepcode", "cdepname"}; return true;
    case 2: c = {"cpersoncode", "cpersonname"}; return true;
    case 3: c = {"cValue", "cAlias"}; return true;
    case 4: c = inventory ? Columns{"cinvcode", "cinvname"} : Columns{"citemcode", "citemname"}; return true;
    case 11: c = {"ccuscode", "ccusabbname"}; return true;
    case 12: c = {"cvencode", "cvenabbname"}; return true;
    case 26: c = {"ccccode", "cccname"}; return true;
    case 27: c = {"cvccode", "cvcname"}; return true;
    case 28: c = {"cdccode", "cdcname"}; return true;
    default: return false;
  }
}

}  // namespace

void ShowRefer(int16_t& kind, const std::string& typed, std::string& code, com::Variant& name,
               com::Variant* department) {
  iface::ReferClientPtr client;
  com::Try([&] { client = iface::Make(iface::Services().referClient, "KITOReferC.KITOReferClient"); });
  if (!client) return;
  auto login = G().gLogin;
  if (kind != 3 && kind != 4) {
    com::Try([&] { client->SetLogin(login); });
    com::Try([&] { client->SetReferDisplayMode(1, false); });
    com::Try([&] {
      long k = kind;
      client->SetReferDataType(k);
    });
  }
  std::string dept;
  com::Try([&] {
    if (department && !department->IsNull() && !department->IsEmpty()) dept = department->ToString();
  });
  std::u32string chars = text::Decode(typed);
  std::string head = text::Encode(chars.substr(0, 2));
  std::string rest = chars.size() > 3 ? text::Encode(chars.substr(3)) : "";
  bool inventory = kind == 4 && text::Lower(head) == "ch";

  if (!typed.empty()) {
    std::string filter;
    bool stop = false;
    switch (kind) {
      case 1: filter = LikeEither("department.cdepcode", "department.cdepname", typed); break;
      case 2:
        filter = LikeEither("person.cpersoncode", "person.cpersonname", typed);
        if (!dept.empty())
          filter = "(" + filter + ") and person.cdepcode like '%" + SqlEscape(dept) + "%'";
        break;
      case 11: filter = LikeEither("customer.ccuscode", "customer.ccusabbname", typed); break;
      case 12: filter = LikeEither("vendor.cvencode", "vendor.cvenabbname", typed); break;
      case 26: filter = LikeEither("customerclass.ccccode", "customerclass.cccname", typed); break;
      case 27: filter = LikeEither("vendorclass.cvccode", "vendorclass.cvcname", typed); break;
      case 28: filter = LikeEither("districtclass.cdccode", "districtClass.cdcname", typed); break;
      case 3: {
        std::string n = "0";
        com::Try([&] { n = com::CStr(com::Variant(com::Val(com::Variant(head)))); });
        std::string sql =
            "select * from userdefine where cid =(select cId from userdef where cclass='单据头' and "
            "citem='自定义项" + n + "')";
        if (chars.size() > 3) {
          std::string e = SqlEscape(rest);
          sql += " and (cValue like '%" + e + "%' or cAlias like '%" + e + "%')";
        }
        bool ok = false;
        com::Try([&] { ok = client->StrRefInit(login, false, "", sql, "", "userdefine", true, 3, 1, 1); });
        stop = !ok;
        break;
      }
      case 4: {
        std::string itemFilter;
        if (chars.size() >= 4)
          itemFilter = inventory ? LikeEither("cinvcode", "cinvname", rest)
                                 : LikeEither("citemcode", "citemname", rest);
        bool ok = false;
        com::Try([&] { ok = client->ItemRefInit(login, false, head, itemFilter); });
        stop = !ok;
        break;
      }
      default: filter = typed; break;
    }
    if (stop) return;
    if (kind != 3 && kind != 4) com::Try([&] { client->SetReferFilterString(filter); });
  } else if (!dept.empty()) {
    com::Try([&] { client->SetReferFilterString("person.cdepcode like '%" + SqlEscape(dept) + "%'"); });
  }
  com::Try([&] { client->Show(); });

  com::Try([&] {
    auto rows = client->recmx();
    Columns c{};
    if (!rows || rows->EOF_() || !ReferColumnsOf(kind, inventory, c)) return;
    std::string chosenCode = rows->Field(c.code).ToString();
    com::Variant chosenName = rows->Field(c.name);
    if (chosenName.IsNull()) com::Raise(94);
    std::string deptName;
    bool withDept = kind == 2 && department;
    if (withDept) {
      if (!G().gGLService) com::Raise(91);
      deptName = G().gGLService->DepartmentName(rows->Field("cdepcode").ToString(), 1);
    }
    code = chosenCode;
    name = chosenName;
    if (withDept) *department = com::Variant(deptName);
  });
}

}  // namespace ca
