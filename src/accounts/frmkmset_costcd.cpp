// Tab 0: the ledger account of every expense item of one cost centre (pl_CO_CA_CostCDCode), and
// the outsourcing fee item every cost centre gets.
//
// The cost centre is the id kept with the combo's entry, never its name: two cost centres may share
// a name. Every text from a cell or a row goes into the statements quoted.
#include "accounts/frmkmset.h"

#include "common/funcl.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/helpers.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "portal/lookups.h"

namespace ca {

namespace {


std::shared_ptr<iface::FormHelper> Helper() {
  return iface::Make(iface::Services().formHelper, "FormHelper");
}

// Shared way out of the handlers in tab 0: the error's number and description go to the user with
// a text naming the step that failed.
void ShowCaught(const com::Error& e, const std::string& text) {
  Helper()->ShowError(e.Number(), e.Description(), text, 48, 2);
}

// The lines of a statement, each followed by CR LF.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string sql;
  for (const auto& line : lines) sql += line + kCrLf;
  return sql;
}

}  // namespace

// m_DeptIds runs parallel to the combo's entries, so both must be filled in the same order. An
// index of -1 or one past the list gives empty text, which ExecSave0 refuses.
std::string frmKMSet::ChosenDeptId() const {
  const int index = cmbCC.ListIndex();
  if (index < 0 || index >= static_cast<int>(m_DeptIds.size())) return "";
  return m_DeptIds[static_cast<size_t>(index)];
}

// Rebuilds the grid from the heading down, dropping what was typed. The outer join to the account
// table keeps items without an account, which show a blank code and name.
void frmKMSet::FillCBGrid() {
  auto& grid = Grid0;
  db::Recordset rs;
  try {
    grid.SetRows(1);
    // A null or blank item id is read as '0', both in the column shown and in the join. Such an
    // item is therefore saved under '0' by ExecSave0 and finds its account again at the next fill.
    const std::string sql = Lines({
        "SELECT  ",
        "     ISNULL(CASE CA_CostCD.cAmoID WHEN '' THEN '0' ELSE CA_CostCD.cAmoID END, '0') AS cAmoID,  ",
        "     ISNULL(CA_CostCD.cAmoName, '') AS cAmoName,  ",
        "     ISNULL(CCCode.cCode, '') AS cCode,  ",
        "     ISNULL(code.ccode_name, '') AS ccode_name  ",
        "FROM  CA_CostCD LEFT OUTER JOIN pl_CO_CA_CostCDCode CCCode ON  ",
        "     CA_CostCD.cDeptID = CCCode.cDeptID AND ",
        "     ISNULL(CASE CA_CostCD.cAmoID WHEN '' THEN '0' ELSE CA_CostCD.cAmoID END, '0') = CCCode.cAmoID "
        "LEFT OUTER JOIN code ON  ",
        "     CCCode.cCode = code.ccode LEFT OUTER JOIN caq_costcenter ON ",
        "     caq_costcenter.cDeptId = CA_CostCD.cDeptId ",
        "WHERE ",
        "     (caq_costcenter.cDeptId = " + SqlQuote(ChosenDeptId()) + ") ",
    });
    rs.Open(sql, G().gConn, db::adOpenStatic, db::adLockReadOnly);
    // Only a notice: the loop then has nothing to read and the grid keeps just its heading.
    if (rs.Eof()) ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmkmset.noitems")), 64);
    for (; !rs.Eof(); rs.MoveNext()) {
      const int row = grid.Rows();
      grid.SetRows(row + 1);
      grid.SetRow(row);
      grid.SetTextMatrix(row, 0, NullToEmpty(rs.Value("cAmoID")));
      grid.SetTextMatrix(row, 1, NullToEmpty(rs.Value("cAmoName")));
      grid.SetTextMatrix(row, 2, NullToEmpty(rs.Value("cCode")));
      grid.SetTextMatrix(row, 3, NullToEmpty(rs.Value("ccode_name")));
      for (int c : {0, 1, 3}) grid.SetCellBackColor(row, c, kReadOnlyColumnColour);
    }
    rs.Close();
  } catch (const com::Error& e) {
    // A failure can leave the recordset open. Closing it may fail as well, and that must not hide
    // the first error, which is shown next.
    if (rs.State() == db::adStateOpen) com::Try([&] { rs.Close(); });
    ShowCaught(e, GetText("Norv.ca.tekvar.frmkmset.fillfailed"));
  }
}

// The lookup answers with code and name in one text, split at the first comma. "1001,Cash, petty"
// gives code "1001" and name "Cash, petty"; an answer without a comma is all code and blanks the
// name.
void frmKMSet::Grid0_BrowUser(std::string& Text, int Row, int Col) {
  if (Col != 2) return;
  try {
    const std::string chosen = ReferAccount(Grid0.TextMatrix(Row, Col));
    const size_t comma = chosen.find(',');
    Text = chosen.substr(0, comma);
    Grid0.SetTextMatrix(Row, 3, comma == std::string::npos ? "" : chosen.substr(comma + 1));
  } catch (const com::Error& e) {
    ShowCaught(e, GetText("Norv.ca.tekvar.frmkmset.badparameter"));
  }
}

// Keeps the account name in step with the code. A blank code is accepted and clears the name; a
// code CheckKm refuses sets Result to 0 and clears it too. Otherwise Result stays as the caller
// passed it.
void frmKMSet::Grid0_CellDataCheck(std::string& Text, int& Result, int Row, int) {
  try {
    if (text::Trim(Text).empty()) {
      Grid0.SetTextMatrix(Row, 3, "");
      return;
    }
    if (!CheckKm(Text)) {
      Result = 0;
      Grid0.SetTextMatrix(Row, 3, "");
      return;
    }
    Grid0.SetTextMatrix(Row, 3, NullToEmpty(Helper()->Lookup(CurrentConn(), "code", "ccode_name", "ccode", com::Variant(Text), "")));
  } catch (const com::Error& e) {
    ShowCaught(e, GetText("Norv.ca.tekvar.frmkmset.checkfailed"));
  }
}

// Works in two stages: all checks run before the transaction opens, then the rows are written
// together or not at all. On any failure the method returns early, leaving the window in its mode
// with the typed cells intact for another try.
void frmKMSet::ExecSave0() {
  auto& grid = Grid0;
  std::string deptId;
  try {
    if (grid.Rows() <= 1) return;
    if (text::Trim(cmbCC.Text()).empty()) {
      LangMsgBox(GetText("Norv.ca.tekvar.frmkmset.nocentre"), vbExclamation, "");
      return;
    }
    // Checks all rows before the first write. Blank accounts pass, since an item may go without
    // one.
    for (int row = 1; row < grid.Rows(); ++row) {
      const std::string code = grid.TextMatrix(row, 2);
      if (!text::Trim(code).empty() && !CheckKm(code)) return;
    }
    deptId = ChosenDeptId();
    // An entry whose cost centre has gone since the list was read writes nowhere.
    if (deptId.empty() || !Helper()->Exists(CurrentConn(), "caq_costcenter", "cDeptId = " + SqlQuote(deptId))) {
      LangMsgBox(GetText("Norv.ca.tekvar.frmkmset.nocentre"), vbExclamation, "");
      return;
    }
  } catch (const com::Error& e) {
    ShowCaught(e, GetText("Norv.ca.tekvar.frmkmset.updatefailed"));
    return;
  }

  auto& conn = CurrentConn();
  // Tells the handler whether there is a transaction to roll back, as BeginTrans itself may be
  // what failed.
  bool inTransaction = false;
  try {
    conn.BeginTrans();
    inTransaction = true;
    const std::string dept = SqlQuote(deptId);
    for (int row = 1; row < grid.Rows(); ++row) {
      const std::string item = SqlQuote(grid.TextMatrix(row, 0));
      const std::string account = SqlQuote(grid.TextMatrix(row, 2));
      std::string sql;
      // An item has a row in this table only once it has been saved, so the first save inserts and
      // later ones update. A blank account is written as well, which is how an account is cleared.
      if (Helper()->Exists(conn, "pl_CO_CA_CostCDCode", "(cDeptId = " + dept + ") AND " + "(cAmoID =" + item + ") ")) {
        sql = Lines({"UPDATE pl_CO_CA_CostCDCode ", "SET ", "     cCode = " + account + " ", "WHERE ",
                     "     (cDeptId = " + dept + ") AND ", "     (cAmoID =" + item + ") "});
      } else {
        sql = Lines({"INSERT INTO pl_CO_CA_CostCDCode (", "     cDeptID, cAmoID, cAmoName, cCode) ", "VALUES (",
                     "     " + dept + ", ", "     " + item + ", ", "     " + SqlQuote(grid.TextMatrix(row, 1)) + ", ",
                     "     " + account + ") "});
      }
      long affected = 0;
      conn.Execute(sql, &affected, db::adExecuteNoRecords);
      // No row was written, for instance because someone else deleted it between the test and the
      // update. The rows already written in this run are undone too, and the message names the
      // grid row.
      if (affected == 0) {
        conn.RollbackTrans();
        // Cleared before the message, so that an error raised while showing it does not cause a
        // second rollback.
        inTransaction = false;
        LangMsgBox(GetText("Norv.ca.tekvar.frmkmset.rowbusy", row), vbExclamation, "");
        return;
      }
    }
    conn.CommitTrans();
    inTransaction = false;
  } catch (const com::Error& e) {
    if (inTransaction) com::Try([&] { conn.RollbackTrans(); });
    ShowCaught(e, GetText("Norv.ca.tekvar.frmkmset.updatefailed"));
    return;
  }
  LangMsgBox(GetText("Norv.ca.tekvar.frmkmset.saved0"), vbInformation, "");
  // The mode changes only after the commit; the refresh then reads back what was stored.
  m_Mode = kKmBrowse;
  SetButtonState();
  RefreshGrid();
  SetTabEnabled(kKmBrowse);
  if (m_EditLockHeld) ReleaseEditLock();
}

void frmKMSet::AddOutsourcingFeeItem() {
  // Without a transaction, and quietly: a cost centre left without the item still loads.
  com::Try([&] {
    // The test for -1 stands in the join, so a centre without the item comes through with nulls
    // and is picked by the Where. If A has the item and B does not, only B gets a row, and running
    // it again adds nothing.
    CurrentConn().Execute(std::string("insert into CA_CostCD(cDeptId,cAmoId,cAmotype,cAmoName)") +
                       " select cDeptId=cCode,cAmoId=-1,cAmotype=N'',cAmoName=N'委外加工费'" +
                       " from ca_costcenter t1" + " left join CA_CostCD t2 on t1.cCode=t2.cDeptId and t2.cAmoId=-1 " +
                       "Where t2.cDeptID Is Null ",
                   nullptr, db::adExecuteNoRecords);
  });
}

}  // namespace ca
