/*
 * Loads the module's options from accinformation into the shared globals, switches the option for
 * outsourced processes, and answers questions about the inventory-accounting setup.
 * ReloadCaOptions writes gOption, gAssMode and gBatchMode and then hands the earlier option and
 * batch mode to the registered changeOption, which must be in place before the call.
 * SetCountOmOption gathers its statements first and runs them in one transaction. The inventory
 * tests share GuardedTest, which turns a failed query into a message and false.
 */
#include "common/options.h"

#include <functional>
#include <vector>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace detail {
bool IsDateValue(const com::Variant& v, double* serial);
}

namespace {


// The option row's cValue; Empty when the row is missing.
com::Variant OptionRowValue(const ConnectionPtr& conn, const std::string& cid) {
  auto rs = detail::OpenClient(
      "select * from accinformation where csysid='ca' and cid='" + cid + "'", conn);
  com::Variant v;
  if (!rs->Bof() && !rs->Eof()) v = rs->GetField("cValue").Value();
  detail::CloseQuietly(rs);
  return v;
}

// A missing row, a Null or a number 1 is not on; only the text 1 is.
bool IsOne(const com::Variant& v) { return v.IsString() && v.StrRef() == "1"; }

}  // namespace

void ReloadCaOptions(bool changed) {
  auto& g = G();
  // Both are saved before the globals are overwritten, because changeOption below gets the old
  // modes.
  int16_t previousOption = g.gOption;
  int16_t previousBatchMode = g.gBatchMode;
  auto conn = detail::SuiteConn();

  bool scZZ = IsOne(OptionRowValue(conn, "8601"));
  bool gxCP = IsOne(OptionRowValue(conn, "8602"));
  // Both on give 2, 8601 alone 1, both off 0.
  if (scZZ && gxCP)
    g.gOption = 2;
  else if (scZZ)
    g.gOption = 1;
  else if (!gxCP)
    g.gOption = 0;
  // 8601 off with 8602 on leaves the mode as it was.

  auto rs = detail::OpenClient("select * from accinformation where csysid='ca' and cid='8503'", conn);
  // Without a row the mode in force stays.
  if (!rs->Bof() && !rs->Eof()) {
    com::Variant v = rs->GetField("cValue").Value();
    g.gAssMode = NormalizeValue(v, true).ToBool();
  }
  detail::CloseQuietly(rs);

  rs = detail::OpenClient("select * from accinformation where csysid='ca' and cid='06'", conn);
  if (!rs->Bof() && !rs->Eof()) {
    com::Variant v = rs->GetField("cValue").Value();
    g.gBatchMode = NormalizeValue(v, true).ToInteger();
  }
  detail::CloseQuietly(rs);

  clsCAHelper& helper = EnsureCAHelper();
  const auto& changeOption = Registry().services.changeOption;
  if (!changeOption) com::Raise(438, "", "clsCAHelper.ChangeOption");
  changeOption(helper, changed, previousOption, previousBatchMode);
}

namespace {

// Builds a batch that updates row 8713 when it exists and inserts it otherwise, so it can run
// repeatedly. The value is put into the statement as given; the callers pass 0 or 1.
std::string CountOmBatch(const char* value) {
  std::string v = value;
  return std::string("if exists (select cvalue from accinformation where csysid=N'ca' and cid=N'8713')") +
         kCrLf + "    begin" + kCrLf +
         "        update accinformation set cvalue=N'" + v +
         "' where csysid=N'ca' and cid=N'8713'" + kCrLf + "    End" + kCrLf + "Else" + kCrLf +
         "    begin" + kCrLf +
         "         Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue) "
         "values(N'CA',N'8713',N'bCountOM',N'是否核算委外工序',N'Boolean',N'" +
         v + "')" + kCrLf + "    End" + kCrLf;
}

}  // namespace

void SetCountOmOption() {
  auto conn = detail::SuiteConn();
  bool on8601 = false;
  {
    auto rs = detail::OpenClient(
        "select cvalue from accinformation where csysid=N'ca' and cid=N'8601'", conn);
    if (!rs->Bof() && !rs->Eof()) {
      com::Variant v = rs->GetField("cvalue").Value();
      try {
        // Compared as a number, so 1.0 counts as on here though IsOne would refuse it; text that
        // is no number raises and counts as off.
        on8601 = !v.IsNull() && v.ToDouble() == 1;
      } catch (const com::Error&) {
        on8601 = false;
      }
    }
    detail::CloseQuietly(rs);
  }

  std::vector<std::string> statements;
  if (on8601 && IsSysStarted("HY")) {
    // Read before the row is deleted, so a name already stored for item 0 of type 4 is inserted
    // again; the default serves when there is no row.
    std::string name =
        GetCostItemName("4", GetText("Norv.ca.tekvar.Norv71.00030"), false, "0").ToString();
    statements.push_back("delete from ca_costcd where camotype=N'4' and camoid=N'0'");
    statements.push_back("insert into ca_costcd (cAmoID,camoname,cAmoType,iAttribute)values('0','" +
                         SqlEscape(name) + "','4',0 )");
    statements.push_back(CountOmBatch("1"));
    statements.push_back("update accinformation set cvalue=N'0' where csysid=N'ca' and cid=N'05'");
  } else {
    // Only the login period's rows of item 0 go; other periods keep theirs.
    statements.push_back("delete from ca_onlia where cothamoid=N'0' and iperiod=" +
                         std::to_string(G().gLoginPeriod));
    statements.push_back(CountOmBatch("0"));
  }

  // The item, its rows and the options change together or not at all.
  db::InTransaction(*conn, [&] {
    // The order matters: the delete must clear the item before the insert adds it again.
    for (const auto& sql : statements) conn->Execute(sql, nullptr, db::adExecuteNoRecords);
  });
}

bool IsSysStarted(const std::string& sysId) {
  auto rs = detail::OpenClient("select cValue from accinformation where csysid=N'" +
                                   SqlEscape(sysId) + "' and cid=N'603'",
                               detail::SuiteConn());
  bool started = false;
  // Any date in the row counts, even a future one; a missing row or other text means not started.
  if (!rs->Bof() && !rs->Eof()) started = detail::IsDateValue(rs->GetField("cValue").Value(), nullptr);
  detail::CloseQuietly(rs);
  return started;
}

namespace {

// The inventory-accounting tests: a failure is shown in a plain box and answers false.
bool GuardedTest(const std::string& sql, const std::function<bool(db::Recordset&)>& test,
                 bool* failed = nullptr) {
  bool result = false;
  // Cleared first, so a flag used again does not keep an earlier failure.
  if (failed) *failed = false;
  RecordsetPtr rs;
  try {
    rs = detail::OpenClient(sql, detail::SuiteConn());
    result = test(*rs);
    rs->Close();
  } catch (const com::Error& e) {
    LangMsgBox(e.Description(), vbOKOnly, "");
    if (failed) *failed = true;
  } catch (const std::exception& e) {
    LangMsgBox(e.what(), vbOKOnly, "");
    if (failed) *failed = true;
  }
  return result;
}

bool FirstValueIs(db::Recordset& rs, const char* expected) {
  if (rs.Bof() && rs.Eof()) return false;
  com::Variant v = rs.GetField(0L).Value();
  return !v.IsNull() && v.ToString() == expected;
}

}  // namespace

bool IsIAByInventory() {
  return GuardedTest(
      "select cvalue from accinformation with(nolock) where csysid='IA' and cname='cvaluestyle'",
      [](db::Recordset& rs) { return FirstValueIs(rs, "按存货核算"); });
}

bool IsIAEstimateByInvoice() {
  return GuardedTest(
      "select cvalue from accinformation with(nolock) where csysid='IA' and cname='cEstimate'",
      [](db::Recordset& rs) { return FirstValueIs(rs, "单到补差"); });
}

// Looks for an item with another value type, so an empty Inventory answers true. SQL's <> skips a
// Null type, which therefore does not count against it; a failed query answers false.
bool IsAllInvPlanPrice() {
  return GuardedTest("select cValueType from Inventory where cValueType <> N'计划价法'",
                     [](db::Recordset& rs) { return rs.Bof() && rs.Eof(); });
}

// The flag is dropped here, so a failed query looks like an empty table; callers who must tell
// them apart use the other overload.
bool HasIASubsidiary(bool allRows) {
  bool failed = false;
  return HasIASubsidiary(allRows, failed);
}

bool HasIASubsidiary(bool allRows, bool& failed) {
  return GuardedTest(allRows ? "select iMonth from IA_Subsidiary with(nolock)"
                             : "select iMonth from IA_Subsidiary with(nolock) where iMonth <> 0",
                     [](db::Recordset& rs) { return !(rs.Bof() && rs.Eof()); }, &failed);
}

com::Variant GetCostItemName(const std::string& type, const std::string& defaultName, bool anyId,
                             const std::string& id) {
  std::string sql;
  const std::string base = "select top 1 camoname from ca_costcd where camotype=N'";
  if (type == "1") {
    sql = base + "1'";
  } else if (type == "3" || type == "4") {
    if (anyId) {
      sql = base + type + "'";
    } else {
      double n = com::Variant(id).ToDouble();  // a text that is no number: error 13
      // Id 2.0 becomes '2'; type 3 with id 5 or type 4 with id 1 leaves sql empty and ends in
      // error 3001.
      if (type == "3" && (n == 0 || n == 1 || n == 2 || n == -2))
        sql = base + "3' and camoid=N'" + std::to_string(static_cast<int>(n)) + "'";
      else if (type == "4" && n == 0)
        sql = base + "4' and camoid=N'0'";
    }
  }
  if (sql.empty())
    com::Raise(3001, "No expense item query for type '" + type + "' and id '" + id + "'",
               "GetCostItemName");
  auto rs = detail::OpenClient(sql, detail::SuiteConn());
  com::Variant name(defaultName);
  // The default stands only for a missing row; a Null stored name is returned as Null.
  if (!rs->Bof() && !rs->Eof()) name = rs->GetField("camoname").Value();
  detail::CloseQuietly(rs);
  return name;
}

}  // namespace ca
