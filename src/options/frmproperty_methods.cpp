// The options dialog's manufacturing-data options, its per-cost-centre method grid, and the
// option reads and checks it runs before it lets an option go.
#include <functional>
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/options.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "options/catalogue.h"
#include "options/frmproperty.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "common/colours.h"

namespace ca {

namespace {


// Runs the writes on the module's database object as one transaction: a failing statement leaves
// every table as it was.
void Atomically(const std::function<void()>& writes) { db::InTransaction(CurrentSuiteDb(), writes); }

void ExecuteAtomically(const std::string& sql) {
  Atomically([&] { CurrentSuiteDb().Execute(sql); });
}

// Writes one Boolean option found by code: an update of its value, or the six columns of a new row.
void WriteCodedOption(const std::string& name, const std::string& value) {
  auto& suiteDb = CurrentSuiteDb();
  const OptionEntry& entry = CatalogueEntry(name);
  auto rs = suiteDb.Query("select * from accinformation where csysid=N'ca' and cid=N'" + entry.id + "'");
  if (rs->Eof()) {
    rs->Close();
    suiteDb.Execute(CatalogueInsert(entry, entry.caption, value));
    return;
  }
  rs->Edit();
  rs->Fields("cValue").SetValue(com::Variant(value));
  rs->Update();
  rs->Close();
}

}  // namespace

void frmProperty::SaveManufacturingOptions() {
  Atomically([this] { WriteManufacturingOptions(); });
  ApplyManufacturingOptions();
}

void frmProperty::WriteManufacturingOptions() {
  WriteCodedOption("bSCZZ", chkSCZZ.Value() == 1 ? "1" : "0");
  // Process products are costed only when one mode holds for all cost centres.
  WriteCodedOption("bGXCP", chkGXCP.Value() == 1 && optMode[0].Value() ? "1" : "0");
}

void frmProperty::ApplyManufacturingOptions() {
  auto& suiteDb = CurrentSuiteDb();
  ReloadCaOptions(true);
  // The cost-object map of the mode just saved keeps no unique key.
  if (G().gOption == 0) {
    suiteDb.Execute("if exists(select * from sysobjects where name='IX_Ca_COReal2')\r\n"
                    "   alter table ca_coreal2 drop constraint IX_Ca_COReal2");
  } else {
    suiteDb.Execute("if exists(select * from sysobjects where name='IX_Ca_COReal3')\r\n"
                    "  alter table ca_coreal3 drop constraint IX_Ca_COReal3");
  }
}

void frmProperty::InitMethodGrid() {
  auto rs = CurrentSuiteDb().Query("select distinct cdeptid,cdepName from caq_costcenter where cproperty=1");
  sgdMethod.SetHeight(fraMethod.Height());
  // The header text sets the columns as it describes them; the shape is set after it.
  sgdMethod.SetFormatString(GetText("Norv.ca.tekvar.Norv72.00160"));
  sgdMethod.Setcols(4);
  sgdMethod.SetFixedCols(2);
  sgdMethod.SetFixedRows(1);
  sgdMethod.SetRows(static_cast<int>(rs->RecordCount()) + sgdMethod.FixedRows());
  const long widths[] = {1176, 1600, 1600, 1300};
  for (int c = 0; c < 4; ++c) sgdMethod.SetColWidth(c, widths[c]);
  for (int row = sgdMethod.FixedRows(); !rs->Eof(); rs->MoveNext(), ++row) {
    sgdMethod.SetTextMatrix(row, 0, rs->Fields("cDeptID").Value().ToString());
    sgdMethod.SetTextMatrix(row, 1, rs->Fields("cDepName").Value().ToString());
    sgdMethod.SetTextMatrix(row, 2, "Y");
  }
  rs->Close();
  for (int row = sgdMethod.FixedRows(); row < sgdMethod.Rows(); ++row)
    for (int col = sgdMethod.FixedCols(); col < sgdMethod.cols(); ++col)
      sgdMethod.SetCellBackColor(row, col, kHeldGrey);
}

void frmProperty::LoadDeptMethods() {
  CurrentSuiteDb().Execute(
      "insert into ca_depMethod(cDeptid,iMethod,iOption) select distinct A.cdeptid,0,0 from caq_costcenter A "
      "left join ca_depMethod B on A.cdeptid=B.cdeptid where B.cdeptid is null and A.cProperty=1");
  auto rs = CurrentSuiteDb().Query(
      "select distinct A.cDeptid as cDeptID,A.cDepName as cDepName,isnull(B.iOption,0) as iOption from "
      "caq_costcenter A left join ca_depMethod B on A.cDeptid=B.cdeptid where cProperty=1 order by A.cDeptid");
  for (int row = sgdMethod.FixedRows(); !rs->Eof(); rs->MoveNext(), ++row) {
    // A cost centre added since the grid was built gets a row of its own.
    if (row >= sgdMethod.Rows()) {
      sgdMethod.SetRows(row + 1);
      for (int col = sgdMethod.FixedCols(); col < sgdMethod.cols(); ++col)
        sgdMethod.SetCellBackColor(row, col, kHeldGrey);
    }
    sgdMethod.SetTextMatrix(row, 2, "");
    sgdMethod.SetTextMatrix(row, 3, "");
    sgdMethod.SetTextMatrix(row, 0, rs->Fields("cDeptID").Value().ToString());
    sgdMethod.SetTextMatrix(row, 1, rs->Fields("cDepName").Value().ToString());
    // Choice 0 is column 2; the manufacturing data (1, and 2 with process products) column 3.
    const long option = rs->Fields("iOption").Value().ToLong();
    sgdMethod.SetTextMatrix(row, option == 0 ? 2 : 3, "Y");
  }
  rs->Close();
}

void frmProperty::sgdMethod_Click() {
  const int row = sgdMethod.Row();
  if (row < sgdMethod.FixedRows() || sgdMethod.Col() < sgdMethod.FixedCols()) return;
  // The method of a cost centre that already has cost objects stays as it is.
  if (DeptHasCostObjects(text::Trim(sgdMethod.TextMatrix(row, 0)))) return;
  for (int col = 2; col < sgdMethod.cols(); ++col) {
    if (!sgdMethod.CellTextAt(row * sgdMethod.cols() + col).empty()) sgdMethod.SetTextMatrix(row, col, "");
  }
  sgdMethod.SetTextMatrix(row, sgdMethod.Col(), "Y");
  SetMousePointer(0);
  SetDirty();
}

void frmProperty::sgdMethod_CellDataCheck(std::string& text, int& result, int, int) {
  text = "Y";
  result = 2;
}

bool frmProperty::DeptHasCostObjects(const std::string& code) {
  auto rs = CurrentSuiteDb().Query("select count(*) as icount from caq_cobase where cDeptid=" + SqlQuote(code));
  const bool any = rs->Fields("iCount").Value().ToLong() > 0;
  rs->Close();
  return any;
}

void frmProperty::SaveDeptMethods() {
  std::string sql = "delete ca_depmethod";
  for (int row = sgdMethod.FixedRows(); row < sgdMethod.Rows(); ++row) {
    const std::string m2 = text::Trim(sgdMethod.TextMatrix(row, 2));
    const std::string m3 = text::Trim(sgdMethod.TextMatrix(row, 3));
    if (m2.empty() && m3.empty()) {
      com::Raise(8888, GetText("Norv.ca.tekvar.frmproperty.nomethod", sgdMethod.TextMatrix(row, 1)), Name());
    }
    sql += "\r\ninsert into ca_depmethod(cDeptid,iMethod,iOption) select " + SqlQuote(sgdMethod.TextMatrix(row, 0)) +
           ",0 ," + (m2 == "Y" ? "0" : "1");
  }
  ExecuteAtomically(sql);
}

void frmProperty::SaveUniformMethod() {
  int method = 0;
  for (int i = 0; i <= 3; ++i) {
    if (optMethod[i].Value()) {
      method = i;
      break;
    }
  }
  int choice = 0;
  if (chkSCZZ.Value() == 1 && chkGXCP.Value() == 0) choice = 1;
  if (chkSCZZ.Value() == 1 && chkGXCP.Value() == 1) choice = 2;
  ExecuteAtomically("delete ca_depmethod\r\ninsert into ca_depmethod(cDeptid,iMethod,iOption) select distinct cDeptID," +
                    std::to_string(method) + " ," + std::to_string(choice) +
                    " from caq_costcenter where cProperty=1");
}

void frmProperty::SaveSczzFromGrid() {
  bool any = false;
  for (int row = sgdMethod.FixedRows(); row < sgdMethod.Rows() && !any; ++row)
    any = text::Trim(sgdMethod.TextMatrix(row, 3)) == "Y";
  CurrentSuiteDb().Execute(std::string("update accinformation set cvalue=") + (any ? "1" : "0") +
                        " where csysid='ca' and cid='8601'");
}

bool frmProperty::GetBoolOption(const std::string& name) {
  auto rs = detail::OpenClient("select cValue from accinformation where csysid=N'ca' and cName=N" + SqlQuote(name),
                               detail::SuiteConn());
  const bool on = !rs->Eof() && rs->GetField("cValue").Value().ToBool();
  rs->Close();
  return on;
}

bool frmProperty::IsSpecialCostItemUsed(const std::string& type, const std::string&) {
  const std::string t = SqlQuote(type);
  auto typed = [&](const char* table) {
    return std::string("SELECT top 1 1 FROM ") + table + " WHERE cAmotype = " + t + " AND cAmoID = '0'";
  };
  std::vector<std::string> queries = {typed("CA_AmoCt"), typed("CA_AWPC")};
  if (type == "3") queries.push_back("SELECT top 1 1 FROM CA_ManCt WHERE CA_ManCt.cAmoID = '0'");
  for (const char* table : {"CA_OnpB", "CA_OnpQuo", "CA_PlanC", "CA_Quo", "CA_SAmoCt"}) queries.push_back(typed(table));
  if (type == "3") queries.push_back("SELECT top 1 1 FROM CA_SPDF WHERE cAmoID = '0'");
  if (type == "4") queries.push_back("SELECT top 1 1 FROM CA_OnlIA WHERE cOthAmoID = '0'");
  // The first table that holds the item answers; a query that fails ends the search, and only the
  // provider's "in use" error counts as a hit.
  constexpr long kInUse = -2147220991;  // 0x80040201
  try {
    for (const auto& sql : queries) {
      auto rs = CurrentSuiteDb().Query(sql);
      const bool hit = rs->RecordCount() > 0;
      rs->Close();
      if (hit) return true;
    }
  } catch (const com::Error& e) {
    return e.Number() == kInUse;
  }
  return false;
}

void frmProperty::ValidateMaterialSource() {
  bool applies = false;
  if (m_iCalMode == 1) {
    bool withoutData = false;
    for (int row = sgdMethod.FixedRows(); row < sgdMethod.Rows() && !withoutData; ++row)
      withoutData = text::Trim(sgdMethod.TextMatrix(row, 2)) == "Y";
    applies = withoutData && optMaterial[1].Value();
  } else {
    applies = chkSCZZ.Value() == 0 && optMaterial[1].Value();
  }
  if (!applies) return;
  auto rs = CurrentSuiteDb().Query("select top 1 1 from sysobjects where id = object_id('fitemss99') and type = 'u'");
  if (rs->Eof()) {
    com::Raise(8888, GetText(m_iCalMode == 1 ? "Norv.ca.tekvar.Norv72.00161" : "Norv.ca.tekvar.Norv71.00096"), Name());
  }
  rs->Close();
}

// Material from inventory accounting is what the dispatches of the listed types issued: with no
// type listed the calculation would take no material and say nothing.
bool frmProperty::MaterialTypesMissing() {
  return optMaterial[1].Value() && (!m_colAsMtl || m_colAsMtl->Count() == 0);
}

}  // namespace ca
