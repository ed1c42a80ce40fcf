// The columns of the account grids and the rows of the inventory-class tabs.
#include "accounts/frmkmset.h"

#include "common/dbaccess.h"
#include "common/funcl.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "portal/lookups.h"

namespace ca {

namespace {

// Colour values carry blue in the high byte, as Windows colours do, so 0xFF0000 is blue and not
// red.
constexpr long kBlue = 0xFF0000;
// These positions hold for each set because MakeSet puts the same four columns first. The class
// tabs' cell checks and save keep their own constants for the same positions, so a column added or
// moved here has to be moved there too.
constexpr int kColNo = 0, kColType = 1, kColClass = 2, kColClassName = 3;

// The columns every set begins and ends with.
const KmColumn kNo{"No", "Norv.ca.tekvar.frmkmset.col.no", 800};
// Width 0 takes the column out of sight, but its cells are still filled, compared for duplicates
// and read by the save.
const KmColumn kType{"cInvType", "Norv.ca.tekvar.frmkmset.col.type", 0};
const KmColumn kClass{"cInvCCode", "Norv.ca.tekvar.frmkmset.col.classcode", 1500};
const KmColumn kClassName{"cInvCName", "Norv.ca.tekvar.frmkmset.col.classname", 1500};
// No caption key, so the heading is the word ID itself. The cells come from the table's AutoId
// field, not from a field of this name, and tell the save which record a row belongs to.
const KmColumn kId{"ID", nullptr, 0};

// Puts the account columns between the four fixed ones and the row key. Code elsewhere finds them
// by position alone: accounts run from column 4 to the last but one, and the row key is last. Five
// accounts give 4 + 5 + 1 = 10 columns, with accounts in 4 to 8 and the key in 9.
KmColumnSet MakeSet(const char* name, std::vector<KmColumn> accounts) {
  KmColumnSet set{name, {kNo, kType, kClass, kClassName}};
  set.columns.insert(set.columns.end(), accounts.begin(), accounts.end());
  set.columns.push_back(kId);
  return set;
}

// Built on the first call and kept for the life of the program, so the reference handed out stays
// valid; the other sets work the same way.
const KmColumnSet& Set1A() {
  static const KmColumnSet set = MakeSet("1A", {{"cInvVerDifCode", "Norv.ca.tekvar.frmkmset.col.matverdif", 1760},
                                                {"cLbrVerDifCode", "Norv.ca.tekvar.frmkmset.col.lbrverdif", 1760},
                                                {"cManFixVerDifCode", "Norv.ca.tekvar.frmkmset.col.fixverdif", 2200},
                                                {"cManVarVerDifCode", "Norv.ca.tekvar.frmkmset.col.varverdif", 2200},
                                                {"cOMCostVerDifCode", "Norv.ca.tekvar.frmkmset.col.omverdif", 2200}});
  return set;
}

// The widest set: 18 accounts make 23 columns, with accounts in 4 to 21 and the row key in 22. The
// field names must be those of the table, since the fill reads and the save writes through them.
const KmColumnSet& Set1B() {
  static const KmColumnSet set = MakeSet("1B", {{"cInvQanDifCode", "Norv.ca.tekvar.frmkmset.col.matqtydif", 880},
                                                {"cInvPrcDifCode", "Norv.ca.tekvar.frmkmset.col.matprcdif", 880},
                                                {"cInvVerDifCode", "Norv.ca.tekvar.frmkmset.col.matverdif", 1760},
                                                {"cLbrQanDifCode", "Norv.ca.tekvar.frmkmset.col.lbrqtydif", 1540},
                                                {"cLbrPrcDifCode", "Norv.ca.tekvar.frmkmset.col.lbrprcdif", 1540},
                                                {"fSemiLaborDif", "Norv.ca.tekvar.frmkmset.col.semilbrdif", 1980},
                                                {"cLbrVerDifCode", "Norv.ca.tekvar.frmkmset.col.lbrverdif", 1760},
                                                {"cManFixQanDifCode", "Norv.ca.tekvar.frmkmset.col.fixqtydif", 1980},
                                                {"cManFixPrcDifCode", "Norv.ca.tekvar.frmkmset.col.fixprcdif", 1980},
                                                {"fSemiManuFixDif", "Norv.ca.tekvar.frmkmset.col.semifixdif", 2420},
                                                {"cManFixVerDifCode", "Norv.ca.tekvar.frmkmset.col.fixverdif", 2200},
                                                {"cManVarQanDifCode", "Norv.ca.tekvar.frmkmset.col.varqtydif", 1980},
                                                {"cManVarPrcDifCode", "Norv.ca.tekvar.frmkmset.col.varprcdif", 1980},
                                                {"fSemiManuVarDif", "Norv.ca.tekvar.frmkmset.col.semivardif", 2420},
                                                {"cManVarVerDifCode", "Norv.ca.tekvar.frmkmset.col.varverdif", 2200},
                                                {"cOMCostDifCode", "Norv.ca.tekvar.frmkmset.col.omdif", 1540},
                                                {"fSemiOMCostDif", "Norv.ca.tekvar.frmkmset.col.semiomdif", 2640},
                                                {"cOMCostVerDifCode", "Norv.ca.tekvar.frmkmset.col.omverdif", 2200}});
  return set;
}

const KmColumnSet& Set4A() {
  static const KmColumnSet set = MakeSet("4A", {{"cLbrCode", "Norv.ca.tekvar.frmkmset.col.stdlbr", 1320},
                                                {"cLbrPrcDifCode", "Norv.ca.tekvar.frmkmset.col.lbrprcvar", 1760},
                                                {"cLbrQanDifCode", "Norv.ca.tekvar.frmkmset.col.lbrqtyvar", 1760},
                                                {"cManFixCode", "Norv.ca.tekvar.frmkmset.col.stdfix", 1760},
                                                {"cManFixPrcDifCode", "Norv.ca.tekvar.frmkmset.col.fixprcvar", 2200},
                                                {"cManFixQanDifCode", "Norv.ca.tekvar.frmkmset.col.fixqtyvar", 2200},
                                                {"cManVarCode", "Norv.ca.tekvar.frmkmset.col.stdvar", 1760},
                                                {"cManVarPrcDifCode", "Norv.ca.tekvar.frmkmset.col.varprcvar", 2200},
                                                {"cManVarQanDifCode", "Norv.ca.tekvar.frmkmset.col.varqtyvar", 2200},
                                                {"cOMCostCode", "Norv.ca.tekvar.frmkmset.col.stdom", 1540},
                                                {"cOMCostDifCode", "Norv.ca.tekvar.frmkmset.col.omdif", 1540}});
  return set;
}

// Column 4 (standard material) is hidden once the columns are defined.
const KmColumnSet& Set4B() {
  static const KmColumnSet set = MakeSet("4B", {{"cInvCode", "Norv.ca.tekvar.frmkmset.col.stdmat", 880},
                                                {"cLbrCode", "Norv.ca.tekvar.frmkmset.col.stdlbr", 1320},
                                                {"cManFixCode", "Norv.ca.tekvar.frmkmset.col.stdfix", 1760},
                                                {"cManVarCode", "Norv.ca.tekvar.frmkmset.col.stdvar", 1760},
                                                {"cOMCostCode", "Norv.ca.tekvar.frmkmset.col.omstd", 1540}});
  return set;
}

// Turns a null field into empty text, so an account that was never entered shows as a blank cell.
std::string KmColumnsFieldText(db::Recordset& rs, const std::string& name) { return NullToEmpty(rs.Value(name)); }

// The text colour of one cell, through the grid's current cell.
void SetCellFore(ui::SuperGrid& grid, int row, int col, long colour) {
  // The colour call takes no position, so the cell has to be made current first. The grid's
  // current cell stays there afterwards.
  grid.SetRow(row);
  grid.SetCol(col);
  grid.SetCellForeColor(colour);
}

}  // namespace

// Tab 1 depends on the method alone. Any other tab number gets a tab 4 set: method 1, or a nonzero
// calDifOnClosed under another method, gives 4A. For example tab 4 with method 0 gives 4B when
// calDifOnClosed is 0 and 4A when it is 1.
const KmColumnSet& KmColumnSetOf(int tab, int16_t icyftMethod, int16_t calDifOnClosed) {
  if (tab == 1) return icyftMethod == 1 ? Set1A() : Set1B();
  return icyftMethod == 1 || calDifOnClosed != 0 ? Set4A() : Set4B();
}

// Must run before FillGrid and with the same tab and options, because the fill works out the set
// again and writes by column number without checking the grid's width. m_TableName has to be set
// by then, as the lengths are read from that table.
void frmKMSet::InitGridColumns(ui::SuperGrid& grid, int16_t tab) {
  const KmColumnSet& set = KmColumnSetOf(tab, G().gICYFTMethod, G().gCalDifOnClosed);
  m_ColumnKeys.clear();
  // Joins the fields in column order, for example "No,cInvType,cInvCCode,cInvCName,...,ID".
  // ExecSave splits this text and takes the entry at a cell's column number as the field to write,
  // so the order must match the grid and no field may contain a comma.
  for (size_t c = 0; c < set.columns.size(); ++c) m_ColumnKeys += (c ? "," : "") + std::string(set.columns[c].field);

  grid.ResetGrid();
  // The one row left is the heading; data rows start at 1.
  grid.SetRows(1);
  const int cols = static_cast<int>(set.columns.size());
  grid.SetCols(cols);
  for (int c = 0; c < cols; ++c) {
    const KmColumn& column = set.columns[static_cast<size_t>(c)];
    grid.SetTextMatrix(0, c, column.caption ? GetText(column.caption) : std::string(column.field));
    grid.SetColAlignment(c, 4);
    grid.SetColWidth(c, column.width);
    grid.SetColDataType(c, 1);
    grid.SetColRefType(c, 0);
    if (c == kColNo) {
      grid.SetColDataType(c, 3);
      grid.SetColBodyAlignment(c, 4);
    } else if (c == kColType) {
      grid.SetColRefType(c, 4);
      grid.SetColBodyAlignment(c, 1);
    } else if (c == kColClass) {
      grid.SetColRefType(c, 1);
      grid.SetColBodyAlignment(c, 1);
    } else if (c == kColClassName) {
      grid.SetColBodyAlignment(c, 1);
      grid.SetCellForeColor(kBlue);
    } else if (c == cols - 1) {
      // Tested before the general case, so that the row key does not get the lookup of an account
      // column.
      grid.SetColBodyAlignment(c, 1);
    } else {
      grid.SetColRefType(c, 1);
      grid.SetColBodyAlignment(c, 1);
      // A provisional length; the table's own field size replaces it further down.
      grid.SetColMaxLength(c, 15);
    }
  }
  grid.SetReadOnlyColor(kReadOnlyColumnColour);

  db::Recordset sizes;
  // The condition is never true, so no rows are read; the recordset is opened only for the defined
  // sizes of its fields.
  sizes.Open("Select * From " + m_TableName + " Where 1=2", detail::ModuleConn("frmKMSet"), db::adOpenStatic,
             db::adLockReadOnly);
  grid.SetColMaxLength(kColClass, static_cast<int>(sizes.GetField("cInvCCode").DefinedSize()));
  // Taken by position and applied to all account columns, so it depends on the order of the fields
  // in the table.
  const int accountLength = static_cast<int>(sizes.GetField(3L).DefinedSize());
  for (int c = kColClassName + 1; c < cols - 1; ++c) grid.SetColMaxLength(c, accountLength);
  sizes.Close();

  SetCellFore(grid, 0, kColClass, kBlue);
  // Column 4 of this set is cInvCode. It is hidden rather than left out, so the fill and the save
  // still carry its value and the other accounts keep their positions.
  if (std::string(set.name) == "4B") grid.SetColWidth(4, 0);
}

// Reads the rows of the tab now selected, so that tab must be the one the grid was set up for. The
// extra text goes into the statement as it stands and has to begin with its own And.
void frmKMSet::FillGrid(ui::SuperGrid& grid, const std::string& extra) {
  const int tab = SSTab1.Tab();
  // The inner join supplies the class name and also drops rows whose class is no longer in
  // InventoryClass. The condition that is always true lets each further one start with And.
  const std::string sql = "Select " + m_TableName + ".*,IC.cInvCName From " + m_TableName +
                          " INNER JOIN InventoryClass IC ON " + m_TableName +
                          ".cInvCCode=IC.cInvCCode Where 2>1 " + " And cType='" + std::to_string(tab) +
                          "'" + extra + " Order By " + m_TableName + ".cInvCCode";
  db::Recordset rs;
  // A keyset cursor knows its record count, which sizes the grid before the loop.
  rs.Open(sql, detail::ModuleConn("frmKMSet"), db::adOpenKeyset, db::adLockReadOnly);
  const KmColumnSet& set = KmColumnSetOf(tab, G().gICYFTMethod, G().gCalDifOnClosed);
  const int cols = static_cast<int>(set.columns.size());
  if (rs.RecordCount() > 0) {
    grid.SetRows(static_cast<int>(rs.RecordCount()) + 1);
    for (int i = 1; !rs.Eof(); ++i, rs.MoveNext()) {
      grid.SetTextMatrix(i, kColNo, std::to_string(i));
      const com::Variant type = rs.Value("cInvType");
      // A null type counts as production, like "0" with or without blanks around it; any other
      // value shows as outsourced.
      const bool production = type.IsNull() || text::Trim(NullToEmpty(type)) == "0";
      grid.SetTextMatrix(i, kColType, KmTypeText(!production));
      grid.SetTextMatrix(i, kColClass, KmColumnsFieldText(rs, "cInvCCode"));
      grid.SetTextMatrix(i, kColClassName, KmColumnsFieldText(rs, "cInvCName"));
      // Stops before the last column, whose field name ID is not what the table calls its key.
      for (int c = kColClassName + 1; c < cols - 1; ++c)
        grid.SetTextMatrix(i, c, KmColumnsFieldText(rs, set.columns[static_cast<size_t>(c)].field));
      grid.SetTextMatrix(i, cols - 1, KmColumnsFieldText(rs, "AutoId"));
    }
  }
  rs.Close();
  // Puts the current cell on the last row. Without records, in a grid just set up, that is heading
  // row 0 and the count shown is 0.
  grid.SetRow(grid.Rows() - 1);
  grid.SetCol(kColType);
  SetRecordCount(grid.Rows() - 1);
  SetGridColumnColor(kColClassName, grid, kReadOnlyColumnColour);
}

void frmKMSet::InitGridColumns0() {
  auto& g = Grid0;
  g.ResetGrid();
  g.SetRows(1);
  g.SetCols(4);
  g.SetEditLock(true);
  // Collects the four captions into one text, each led by a caret and parted by bars, as in
  // "^a|^b|^c|^d".
  std::string format;
  for (const char* key : {"Norv.ca.tekvar.frmkmset.col.itemcode", "Norv.ca.tekvar.frmkmset.col.itemname",
                          "Norv.ca.tekvar.frmkmset.col.accountcode", "Norv.ca.tekvar.frmkmset.col.accountname"})
    format += (format.empty() ? "^" : "|^") + GetText(key);
  g.SetFormatString(format);
  // Column 2, the account code, is left out because it alone gets a lookup and a length limit; the
  // other three are greyed row by row in FillCBGrid.
  for (int c : {0, 1, 3}) {
    g.SetColAlignment(c, 4);
    g.SetColWidth(c, 2500);
    g.SetColDataType(c, 1);
    g.SetColBodyAlignment(c, 1);
  }
  g.SetColMaxLength(2, 15);
  g.SetColAlignment(2, 4);
  g.SetColWidth(2, 3000);
  g.SetColRefType(2, 1);
  g.SetColDataType(2, 1);
  g.SetColBodyAlignment(2, 1);
  g.SetReadOnlyColor(kReadOnlyColumnColour);
}

}  // namespace ca
