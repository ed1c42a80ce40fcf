// Tabs 1 and 4: the cells of the inventory-class grids and their save, one transaction on gConn.
#include <string_view>

#include "accounts/frmkmset.h"
#include "common/funcl.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/helpers.h"
#include "interfaces/rows.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "portal/lookups.h"

namespace ca {

namespace {

// The same positions as in the column sets; accounts run from 4 to the last column but one.
constexpr int kInvClassColType = 1, kInvClassColClass = 2, kInvClassColClassName = 3, kFirstAccount = 4;
// Characters refused in a class code when the rows are saved.
constexpr std::string_view kForbidden = "|'><!@$#%^&*~,.\\";

std::shared_ptr<iface::FormHelper> InvClassHelper() {
  return iface::Make(iface::Services().formHelper, "FormHelper");
}

// Undoes the joining done in InitGridColumns. Empty entries are kept, so that entry n still
// belongs to grid column n: "No,cInvType" gives two entries, and empty text gives one empty entry.
std::vector<std::string> SplitKeys(const std::string& keys) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t comma = keys.find(',', start);
    out.push_back(keys.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// The row key as a number; a text that is none raises.
long RowKey(const std::string& key) { return com::CLng(com::Variant(key)); }

}  // namespace

// The fill, the drop-down list and the save all take the text from here, because the save
// recognises production by comparing texts. The two texts must differ, and the language must not
// change while rows are being edited.
std::string KmTypeText(bool outsourced) {
  return GetText(outsourced ? "Norv.ca.tekvar.frmkmset.outsourced" : "Norv.ca.tekvar.frmkmset.production");
}

void frmKMSet::ClassGrid_CellDropDown(ui::CellListItems& List) {
  List.Clear();
  List.AddItem(KmTypeText(false));
  List.AddItem(KmTypeText(true));
}

// A choice that is cancelled or empty leaves the class code and name as they were. The upper bound
// for accounts keeps the row key in the last column out of the lookup.
void frmKMSet::ClassGrid_BrowUser(ui::SuperGrid& grid, std::string& Text, int Row, int Col) {
  if (Col == kInvClassColClass) {
    auto chosen = ReferInventoryClass("InvCCode", Text);
    if (chosen && !chosen->EOF_()) {
      Text = NullToEmpty(chosen->Field("cInvCCode"));
      grid.SetTextMatrix(Row, kInvClassColClassName, NullToEmpty(chosen->Field("cInvCName")));
    }
  } else if (Col >= kFirstAccount && Col <= grid.Cols() - 2) {
    Text = ReferAccountEx(20, com::Variant(), Text);
  }
}

// Result becomes 0 only for an unknown class or an account CheckKm refuses. Blank texts pass here,
// though a blank class is stopped later by CheckClassRows.
void frmKMSet::ClassGrid_CellDataCheck(ui::SuperGrid& grid, std::string& Text, int& Result, int Row, int Col) {
  try {
    if (Col == kInvClassColType) return;
    if (Col == kInvClassColClass) {
      if (text::Trim(Text).empty()) {
        grid.SetTextMatrix(Row, kInvClassColClassName, "");
        return;
      }
      if (!InvClassHelper()->Exists(CurrentConn(), "InventoryClass", "cInvCCode = " + SqlQuote(Text))) {
        LangMsgBox(GetText("Norv.ca.tekvar.frmkmset.noclass", Text), vbExclamation, "");
        Result = 0;
        return;
      }
      grid.SetTextMatrix(Row, kInvClassColClassName,
                         NullToEmpty(InvClassHelper()->Lookup(CurrentConn(), "InventoryClass", "cInvCName", "cInvCCode",
                                                      com::Variant(Text), "")));
      return;
    }
    if (!text::Trim(Text).empty() && !CheckKm(Text)) Result = 0;
  } catch (const com::Error& e) {
    InvClassHelper()->ShowError(e.Number(), e.Description(), GetText("Norv.ca.tekvar.frmkmset.checkfailed"), 48, 2);
  }
}

// Goes row by row and stops at the first failure, so the user sees one problem at a time. It only
// reads, which lets ExecSave call it before opening the transaction.
bool frmKMSet::CheckClassRows(ui::SuperGrid& grid) {
  const int rows = grid.Rows(), cols = grid.Cols();
  for (int j = 1; j < rows; ++j) {
    const std::string code = text::Trim(grid.TextMatrix(j, kInvClassColClass));
    const std::string type = text::Trim(grid.TextMatrix(j, kInvClassColType));
    if (code.empty()) {
      ShowKmMessage(GetText("Norv.ca.tekvar.frmkmset.emptyclass", j));
      // Moves the current cell to the missing code so that the user can type it at once.
      grid.SetRow(j);
      grid.SetCol(kInvClassColClass);
      return false;
    }
    if (code.find_first_of(kForbidden) != std::string::npos) {
      ShowKmMessage(GetText("Norv.ca.tekvar.frmkmset.badchars"));
      return false;
    }
    if (!InvClassHelper()->Exists(CurrentConn(), "InventoryClass", "cInvCCode=" + SqlQuote(grid.TextMatrix(j, kInvClassColClass)))) {
      ShowKmMessage(GetText("Norv.ca.tekvar.frmkmset.unknownclass"));
      return false;
    }
    // Codes are stored trimmed, so rows differing by blanks alone would collide once saved.
    for (int k = j + 1; k < rows; ++k) {
      if (text::Trim(grid.TextMatrix(k, kInvClassColType)) == type && text::Trim(grid.TextMatrix(k, kInvClassColClass)) == code) {
        ShowKmMessage(GetText("Norv.ca.tekvar.frmkmset.sameclass", j, code, k));
        return false;
      }
    }
    for (int c = kFirstAccount; c <= cols - 2; ++c) {
      const std::string account = grid.TextMatrix(j, c);
      if (!text::Trim(account).empty() && !CheckKm(account)) return false;
    }
  }
  return true;
}

// Returns true only once the rows are committed. A failed check or a database error returns false,
// with the mode, the edit lock and the typed cells left as they were.
bool frmKMSet::ExecSave(ui::SuperGrid& grid) {
  if (grid.Rows() <= 1) {
    m_Mode = kKmBrowse;
    SetButtonState();
    RefreshGrid();
    SetTabEnabled(kKmBrowse);
    return false;
  }
  // Declared outside the try so that the handler can reach the connection for the rollback.
  db::Connection* conn = nullptr;
  bool inTransaction = false;
  try {
    if (!CheckClassRows(grid)) return false;
    conn = &CurrentConn();
    const std::vector<std::string> keys = SplitKeys(m_ColumnKeys);
    const int cols = grid.Cols();
    const std::string tab = std::to_string(SSTab1.Tab());
    conn->BeginTrans();
    inTransaction = true;
    for (int j = 1; j < grid.Rows(); ++j) {
      // The hidden last column holds the record's key; it is blank for a row added in the grid.
      const std::string key = text::Trim(grid.TextMatrix(j, cols - 1));
      db::Recordset rs;
      bool exists = false;
      std::string rowSql;
      if (!key.empty()) {
        // Going through a number means that a key that is not numeric raises an error here, and
        // the whole save is rolled back.
        rowSql = "Select * From " + m_TableName + " Where AutoID=" + std::to_string(RowKey(key));
        db::Recordset probe;
        probe.Open(rowSql, G().gConn, db::adOpenKeyset, db::adLockReadOnly);
        // A row whose record has been deleted since the fill is not lost: it takes the insert
        // branch and gets stored as a new record.
        exists = !probe.Eof();
        probe.Close();
      }
      if (exists) {
        rs.Open(rowSql, G().gConn, db::adOpenKeyset, db::adLockOptimistic);
        rs.Edit();
      } else {
        rs.Open(m_TableName, G().gConn, db::adOpenKeyset, db::adLockOptimistic);
        rs.AddNew();
        // Set for new records only; an existing record keeps the tab number it was stored under.
        rs.Fields("cType") = com::Variant(tab);
      }
      rs.Fields("cInvCCode") = com::Variant(text::Trim(grid.TextMatrix(j, kInvClassColClass)));
      // The reverse of the fill: the production text is stored as "0" and any other text, a blank
      // one included, as "1".
      rs.Fields("cInvType") = com::Variant(grid.TextMatrix(j, kInvClassColType) == KmTypeText(false) ? "0" : "1");
      // The column number picks the field name, so in set 4B column 4 goes to cInvCode even though
      // it is hidden.
      for (int c = kFirstAccount; c <= cols - 2; ++c)
        rs.Fields(keys.at(static_cast<size_t>(c))) = com::Variant(grid.TextMatrix(j, c));
      rs.Update();
      rs.Close();
    }
    conn->CommitTrans();
    inTransaction = false;
  } catch (const com::Error& e) {
    // Undoes the rows already updated in this run, so a failure at row 5 leaves rows 1 to 4
    // unchanged in the table too.
    if (inTransaction && conn) com::Try([&] { conn->RollbackTrans(); });
    ShowKmMessage(GetText("Norv.ca.tekvar.frmkmset.savefailed", e.Description()));
    return false;
  }
  ShowKmMessage(GetText("Norv.ca.tekvar.frmkmset.saved"));
  // Released only after the commit, so that nobody else can start editing while rows are still
  // being written.
  if (m_EditLockHeld) ReleaseEditLock();
  m_Mode = kKmBrowse;
  SetButtonState();
  RefreshGrid();
  SetTabEnabled(kKmBrowse);
  return true;
}

}  // namespace ca
