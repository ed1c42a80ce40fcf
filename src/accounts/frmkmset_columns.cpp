// The columns of the account grids and the rows of the inventory-class tabs.
#include "accounts/frmkmset.h"

#include "common/funcl.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "portal/lookups.h"

namespace ca {

namespace {

constexpr long kBlue = 0xFF0000;
constexpr int kColNo = 0, kColType = 1, kColClass = 2, kColClassName = 3;

// The columns every set begins and ends with.
const KmColumn kNo{"No", "序 号", 800};
const KmColumn kType{"cInvType", "类型", 0};
const KmColumn kClass{"cInvCCode", "存货分类编码", 1500};
const KmColumn kClassName{"cInvCName", "存货分类名称", 1500};
const KmColumn kId{"ID", "ID", 0};

KmColumnSet MakeSet(const char* name, std::vector<KmColumn> accounts) {
  KmColumnSet set{name, {kNo, kType, kClass, kClassName}};
  set.columns.insert(set.columns.end(), accounts.begin(), accounts.end());
  set.columns.push_back(kId);
  return set;
}

const KmColumnSet& Set1A() {
  static const KmColumnSet set = MakeSet("1A", {{"cInvVerDifCode", "直接材料更新差异", 1760},
                                                {"cLbrVerDifCode", "人工费用更新差异", 1760},
                                                {"cManFixVerDifCode", "固定制造费用更新差异", 2200},
                                                {"cManVarVerDifCode", "变动制造费用更新差异", 2200},
                                                {"cOMCostVerDifCode", "委外加工费用更新差异", 2200}});
  return set;
}

const KmColumnSet& Set1B() {
  static const KmColumnSet set = MakeSet("1B", {{"cInvQanDifCode", "材料量差", 880},
                                                {"cInvPrcDifCode", "材料价差", 880},
                                                {"cInvVerDifCode", "直接材料更新差异", 1760},
                                                {"cLbrQanDifCode", "人工费用效率差", 1540},
                                                {"cLbrPrcDifCode", "人工费用费率差", 1540},
                                                {"fSemiLaborDif", "耗用半成品人工差异", 1980},
                                                {"cLbrVerDifCode", "人工费用更新差异", 1760},
                                                {"cManFixQanDifCode", "固定制造费用效率差", 1980},
                                                {"cManFixPrcDifCode", "固定制造费用费率差", 1980},
                                                {"fSemiManuFixDif", "耗用半成品固定制造差异", 2420},
                                                {"cManFixVerDifCode", "固定制造费用更新差异", 2200},
                                                {"cManVarQanDifCode", "变动制造费用效率差", 1980},
                                                {"cManVarPrcDifCode", "变动制造费用费率差", 1980},
                                                {"fSemiManuVarDif", "耗用半成品变动制造差异", 2420},
                                                {"cManVarVerDifCode", "变动制造费用更新差异", 2200},
                                                {"cOMCostDifCode", "委外加工费差异", 1540},
                                                {"fSemiOMCostDif", "耗用半成品委外加工费差异", 2640},
                                                {"cOMCostVerDifCode", "委外加工费用更新差异", 2200}});
  return set;
}

const KmColumnSet& Set4A() {
  static const KmColumnSet set = MakeSet("4A", {{"cLbrCode", "标准人工费用", 1320},
                                                {"cLbrPrcDifCode", "人工费用费率差异", 1760},
                                                {"cLbrQanDifCode", "人工费用效率差异", 1760},
                                                {"cManFixCode", "标准固定制造费用", 1760},
                                                {"cManFixPrcDifCode", "固定制造费用费率差异", 2200},
                                                {"cManFixQanDifCode", "固定制造费用效率差异", 2200},
                                                {"cManVarCode", "标准变动制造费用", 1760},
                                                {"cManVarPrcDifCode", "变动制造费用费率差异", 2200},
                                                {"cManVarQanDifCode", "变动制造费用效率差异", 2200},
                                                {"cOMCostCode", "标准委外加工费", 1540},
                                                {"cOMCostDifCode", "委外加工费差异", 1540}});
  return set;
}

// Column 4 (standard material) is hidden once the columns are defined.
const KmColumnSet& Set4B() {
  static const KmColumnSet set = MakeSet("4B", {{"cInvCode", "标准材料", 880},
                                                {"cLbrCode", "标准人工费用", 1320},
                                                {"cManFixCode", "标准固定制造费用", 1760},
                                                {"cManVarCode", "标准变动制造费用", 1760},
                                                {"cOMCostCode", "委外标准加工费", 1540}});
  return set;
}

std::string FieldText(db::Recordset& rs, const std::string& name) { return NullToEmpty(rs.Value(name)); }

// The text colour of one cell, through the grid's current cell.
void SetCellFore(ui::SuperGrid& grid, int row, int col, long colour) {
  grid.SetRow(row);
  grid.SetCol(col);
  grid.SetCellForeColor(colour);
}

}  // namespace

const KmColumnSet& KmColumnSetOf(int tab, int16_t icyftMethod, int16_t calDifOnClosed) {
  if (tab == 1) return icyftMethod == 1 ? Set1A() : Set1B();
  return icyftMethod == 1 || calDifOnClosed != 0 ? Set4A() : Set4B();
}

void frmKMSet::InitGridColumns(ui::SuperGrid& grid, int16_t tab) {
  const KmColumnSet& set = KmColumnSetOf(tab, G().gICYFTMethod, G().gCalDifOnClosed);
  m_ColumnKeys.clear();
  for (size_t c = 0; c < set.columns.size(); ++c) m_ColumnKeys += (c ? "," : "") + std::string(set.columns[c].field);

  grid.ResetGrid();
  grid.SetRows(1);
  const int cols = static_cast<int>(set.columns.size());
  grid.SetCols(cols);
  for (int c = 0; c < cols; ++c) {
    const KmColumn& column = set.columns[static_cast<size_t>(c)];
    grid.SetTextMatrix(0, c, column.caption);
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
      grid.SetColBodyAlignment(c, 1);
    } else {
      grid.SetColRefType(c, 1);
      grid.SetColBodyAlignment(c, 1);
      grid.SetColMaxLength(c, 15);
    }
  }
  grid.SetReadOnlyColor(kReadOnlyColumnColour);

  if (!G().gConn) com::Raise(91, "Object variable or With block variable not set", "frmKMSet");
  db::Recordset sizes;
  sizes.Open("Select * From " + m_TableName + " Where 1=2", G().gConn, db::adOpenStatic, db::adLockReadOnly);
  grid.SetColMaxLength(kColClass, static_cast<int>(sizes.GetField("cInvCCode").DefinedSize()));
  const int accountLength = static_cast<int>(sizes.GetField(3L).DefinedSize());
  for (int c = kColClassName + 1; c < cols - 1; ++c) grid.SetColMaxLength(c, accountLength);
  sizes.Close();

  SetCellFore(grid, 0, kColClass, kBlue);
  if (std::string(set.name) == "4B") grid.SetColWidth(4, 0);
}

void frmKMSet::FillGrid(ui::SuperGrid& grid, const std::string& extra) {
  const int tab = SSTab1.Tab();
  const std::string sql = "Select " + m_TableName + ".*,IC.cInvCName From " + m_TableName +
                          " INNER JOIN InventoryClass IC ON " + m_TableName +
                          ".cInvCCode=IC.cInvCCode Where 2>1 " + " And cType='" + std::to_string(tab) +
                          "'" + extra + " Order By " + m_TableName + ".cInvCCode";
  if (!G().gConn) com::Raise(91, "Object variable or With block variable not set", "frmKMSet");
  db::Recordset rs;
  rs.Open(sql, G().gConn, db::adOpenKeyset, db::adLockReadOnly);
  const KmColumnSet& set = KmColumnSetOf(tab, G().gICYFTMethod, G().gCalDifOnClosed);
  const int cols = static_cast<int>(set.columns.size());
  if (rs.RecordCount() > 0) {
    grid.SetRows(static_cast<int>(rs.RecordCount()) + 1);
    for (int i = 1; !rs.Eof(); ++i, rs.MoveNext()) {
      grid.SetTextMatrix(i, kColNo, std::to_string(i));
      const com::Variant type = rs.Value("cInvType");
      const bool production = type.IsNull() || text::Trim(NullToEmpty(type)) == "0";
      grid.SetTextMatrix(i, kColType, production ? "生产" : "委外");
      grid.SetTextMatrix(i, kColClass, FieldText(rs, "cInvCCode"));
      grid.SetTextMatrix(i, kColClassName, FieldText(rs, "cInvCName"));
      for (int c = kColClassName + 1; c < cols - 1; ++c)
        grid.SetTextMatrix(i, c, FieldText(rs, set.columns[static_cast<size_t>(c)].field));
      grid.SetTextMatrix(i, cols - 1, FieldText(rs, "AutoId"));
    }
  }
  rs.Close();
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
  g.SetFormatString("^费用编码|^费用名称|^科目编码|^科目名称");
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
