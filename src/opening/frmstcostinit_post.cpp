// Saving the typed columns of the opening balance form, posting and unposting the opening
// balances of work in process (the 'MO' mark of pl_CO_InitPost), and the portal's close entry.
#include <vector>

#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "monthend/monthstate.h"
#include "opening/cellvalues.h"
#include "opening/frmstcostinit.h"
#include "opening/gridcommands.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

namespace {

// The first value of a query, Null when it gives no row.
com::Variant FirstValue(db::Connection& conn, const std::string& sql) {
  db::RecordsetPtr rs = conn.Execute(sql);
  if (!rs || rs->Eof() || rs->FieldCount() == 0) return com::Variant::Null();
  return rs->GetField(0L).Value();
}

}  // namespace

std::vector<NumberColumn> FrmStCostInit::SavedNumbers() {
  return {{FieldCol("ID"), "pl_CO_CalResult", "ID", false},
          {FieldCol("OnLineQuan"), "pl_CO_CalResult", "OnLineQuan", false},
          {FieldCol("fLaborStdCostE"), "pl_CO_CalResult", "fLaborStdCostE", true},
          {FieldCol("fLaborPriceDifE"), "pl_CO_CalResult", "fLaborPriceDifE", true},
          {FieldCol("fLaborQuanDifE"), "pl_CO_CalResult", "fLaborQuanDifE", true},
          {FieldCol("cOmCostDifE"), "pl_CO_CalResultCost", "fQuanDifE", true}};
}

bool FrmStCostInit::SaveOpeningRows() {
  auto& grid = SuperGridVouch;
  const int idCol = FieldCol("ID");
  const int n = FieldCol("OnLineQuan"), l = FieldCol("fLaborStdCostE"), lp = FieldCol("fLaborPriceDifE"),
            lq = FieldCol("fLaborQuanDifE"), o = FieldCol("cOmCostDifE");
  // Every cell that goes into a statement unquoted is a number, or nothing is written.
  if (!CheckNumberCells(grid, SavedNumbers())) return false;
  // Each number as its exact literal, "1,000.5" written 1000.5.
  auto cell = [&](int row, int col) { return col > 0 ? SqlNumber(grid.TextMatrix(row, col)) : std::string("0"); };
  auto statements = [&](db::Connection& conn) {
    for (int i = 1; i < grid.Rows(); ++i) {
      const std::string id = cell(i, idCol);
      const std::string labour = cell(i, l);
      conn.Execute(" update pl_CO_CalResult set OnLineQuan=" + cell(i, n) + " ,flaborstdcostE=" + labour +
                   ",fLaborQuanDifE=" + cell(i, lq) + " , fLaborPriceDifE=" + cell(i, lp) + " " +
                   " where ID='" + id + "' and iPeriod=0 " +
                   " delete pl_CO_CalResultCost where ID='" + id + "' and iperiod=0 and cAmoId='0'" +
                   " insert into pl_CO_CalResultCost(iPeriod,ID,cAmoId,fStdCostE,iAttribute)values(0," + id +
                   ",'0'," + labour + ",Null)" +
                   " delete from pl_CO_CalResultCost where iPeriod=0 and ID=" + id + " and cAmoId='-1'\r\n" +
                   " insert into pl_CO_CalResultCost(iPeriod,ID,cAmoId,fQuanDifE,iAttribute)values(0," + id +
                   ",'-1'," + cell(i, o) + ",Null)" +
                   " update pl_CO_CalResultCost set Modid=M.Modid from pl_CO_CalResult M "
                   "where M.ID=pl_CO_CalResultCost.ID and M.ID='" + id + "'");
    }
  };
  if (!SaveInOneTransaction("MO", statements)) return false;
  CTBCtrl1_ButtonKey(0, "refresh1", "");
  return true;
}

bool FrmStCostInit::PostOpening() {
  const OpeningPost post =
      PostOpeningStanding({"MO", "FrmStCostInit", true, "Norv.ca.tekvar.opening.basemoved"}, listedBase_);
  // The balances listed again under the base as it stands, for the user to check before posting.
  if (post.baseMoved) ListVersionData();
  return post.posted;
}

bool FrmStCostInit::UnpostOpening() {
  auto& g = G();
  try {
    db::Connection& conn = CurrentConn();
    const com::Variant first = FirstValue(conn, "Select dbo.caf_IsFirstYear()");
    const bool firstYear = !first.IsNull() && first.ToBool();
    // The months as they are now; the unposting confirms them where it writes.
    auto& suiteDb = CurrentSuiteDb("FrmStCostInit");
    const MonthState checked = ReadMonthState(suiteDb);
    const long current = 1 + (checked.closedMonths.empty() ? 0 : checked.closedMonths.back());
    if (firstYear || current != 1) {
      if (!CurrentLogin().IsAdmin()) com::Raise(8888, GetText("Norv.ca.tekvar.jorva870.00015"), "FrmStCostInit");
      if (!IsCAStartInYear()) com::Raise(8888, GetText("Norv.ca.tekvar.jorva870.00012"), "FrmStCostInit");
      const com::Variant d = com::CDate(FirstValue(conn, "select cvalue from accinformation where csysid='ca' and cid='601'"));
      if (com::CLng(com::Year(d)) != com::CLng(com::Variant(CurrentLogin().LoginYear())) ||
          com::CLng(com::Month(d)) != current)
        com::Raise(8888, GetText("Norv.ca.tekvar.NorvCostProject.pelkor.00023"), "FrmStCostInit");
    }
    const std::string month = std::to_string(com::CLng(com::Variant(CurrentLogin().LoginYear()))) +
                              com::Format(com::Variant(g.gLoginPeriod), "00").ToString();
    db::RecordsetPtr rs = conn.Execute("select * from pl_CO_CoVersion Where CoMonth ='" + month + "'");
    if (rs && !rs->Eof()) ShowInfo(GetText("Norv.ca.tekvar.opening.calculated"));
    if (rs) com::Try([&] { rs->Close(); });
    // A month closed or restored by another session meanwhile (while the box above waited, say)
    // changes what was checked: refused, naming it, the balances left posted.
    db::InTransaction(conn, [&] {
      ConfirmMonthState(suiteDb, checked, MonthStep::Unpost);
      conn.Execute(" update pl_CO_InitPost set isPosted='0' where Item='MO' ");
    }, db::TransactionMode::Write);
    return true;
  } catch (const com::Error& e) {
    ShowInfo(e.Description());
    return false;
  }
}

void FrmStCostInit::ExitForm(int16_t& cancel, int16_t& unloadMode) { ExitOpeningForm(*this, cancel, unloadMode); }

}  // namespace ca
