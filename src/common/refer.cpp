/*
 * Opens a reference window for one kind of record and hands the chosen row back as a code, a name
 * and, for kind 2, a department name. The client is prepared first, with its login, search text
 * and filter, then shown, and its rows are read afterwards. Optional settings are tried one by
 * one, so a failed one does not stop the window from opening. The caller's code, name and
 * department are written at the very end, so they keep their old values when nothing is chosen or
 * a read fails.
 */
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

struct Columns {
  const char* code;
  const char* name;
};

// Maps a kind to the columns holding its code and name; only kind 4 depends on inventory. A kind
// answered with false still gets its window, but the choice is not handed back, so a new kind
// needs a row here.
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
  // Kinds 3 and 4 receive the login through their own initialising calls further down.
  if (kind != 3 && kind != 4) {
    com::Try([&] { client->SetLogin(login); });
    com::Try([&] { client->SetReferDisplayMode(1, false); });
    com::Try([&] {
      long k = kind;
      client->SetReferDataType(k);
    });
  }
  std::string dept;
  // If the department cannot be read as text, dept stays empty and the list is simply not
  // narrowed.
  com::Try([&] {
    if (department && !department->IsNull() && !department->IsEmpty()) dept = department->ToString();
  });
  // The text is cut by characters and not bytes, so a Chinese character is never split. The first
  // two are the head, the third is skipped as a separator and the remainder is searched: "01:abc"
  // gives "01" and "abc", while "01:" gives an empty rest.
  std::u32string chars = text::Decode(typed);
  std::string head = text::Encode(chars.substr(0, 2));
  std::string rest = chars.size() > 3 ? text::Encode(chars.substr(3)) : "";
  bool inventory = kind == 4 && text::Lower(head) == "ch";

  // A person's list keeps to the department given.
  const std::string inDepartment = dept.empty() ? "" : "person.cdepcode like '%" + SqlEscape(dept) + "%'";
  if (!typed.empty()) {
    std::string filter;
    bool stop = false;
    switch (kind) {
      // What was typed is searched in the window, by code or name, where the person sees it and
      // may search again: the window lists the whole reference, not only what the text found.
      case 1:
      case 11:
      case 12:
      case 26:
      case 27:
      case 28: com::Try([&] { client->SetReferSearchText(typed); }); break;
      case 2:
        com::Try([&] { client->SetReferSearchText(typed); });
        filter = inDepartment;
        break;
      case 3: {
        std::string n = "0";
        // Val reads the leading number and drops the zero in front, so "05" becomes "5" to match
        // the item's name in the query; text without a number gives "0".
        com::Try([&] { n = com::CStr(com::Variant(com::Val(com::Variant(head)))); });
        std::string sql =
            "select * from userdefine where cid =(select cId from userdef where cclass='单据头' and "
            "citem='自定义项" + n + "')";
        // The text after the item's number is searched, as above.
        if (!rest.empty()) com::Try([&] { client->SetReferSearchText(rest); });
        // Starting from false makes an error raised by the call count as a refusal, and the
        // function then returns without showing the window. Kind 4 follows the same pattern.
        bool ok = false;
        com::Try([&] { ok = client->StrRefInit(login, false, "", sql, "", "userdefine", true, 3, 1, 1); });
        stop = !ok;
        break;
      }
      case 4: {
        // The text after the item class is searched, as above.
        if (!rest.empty()) com::Try([&] { client->SetReferSearchText(rest); });
        bool ok = false;
        com::Try([&] { ok = client->ItemRefInit(login, false, head, ""); });
        stop = !ok;
        break;
      }
      default: filter = typed; break;
    }
    if (stop) return;
    // Of the kinds with a case of their own, only kind 2 sets a filter, so its search text and
    // department limit apply together.
    if (kind != 3 && kind != 4 && !filter.empty()) com::Try([&] { client->SetReferFilterString(filter); });
  } else if (!inDepartment.empty()) {
    com::Try([&] { client->SetReferFilterString(inDepartment); });
  }
  com::Try([&] { client->Show(); });

  // The rows are read right after Show returns, so the choice must be in place by then. An error
  // in this block ends it quietly.
  com::Try([&] {
    auto rows = client->recmx();
    Columns c{};
    if (!rows || rows->EOF_() || !ReferColumnsOf(kind, inventory, c)) return;
    std::string chosenCode = rows->Field(c.code).ToString();
    com::Variant chosenName = rows->Field(c.name);
    // A Null name abandons the whole choice: the error, 94 for invalid use of Null, is caught by
    // the surrounding Try before an output has been written.
    if (chosenName.IsNull()) com::Raise(94);
    std::string deptName;
    // The department comes in as a code for the filter and goes back as the name belonging to the
    // chosen person's own department code.
    bool withDept = kind == 2 && department;
    if (withDept) {
      deptName = CurrentLedger().DepartmentName(rows->Field("cdepcode").ToString(), 1);
    }
    // The assignments wait until the reads and the department lookup have succeeded, so the caller
    // does not get a new code beside an old name.
    code = chosenCode;
    name = chosenName;
    if (withDept) *department = com::Variant(deptName);
  });
}

}  // namespace ca
