/*
 * Keeps two constant tables, the voucher line kinds and the variance kinds, and answers lookups by
 * walking the first one from its start. The KindBy functions hand out pointers into that table,
 * and the tab and amount-column helpers work from the entry found. The name functions form a pair
 * around the text service, one turning stored values into shown ones and the other turning them
 * back. The remaining helpers read list entries or build SQL text, and nothing here changes state.
 */
#include "vouchers/common/kinds.h"

#include <algorithm>

#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/text.h"
#include "platform/com/variant.h"
#include "platform/ui/controls.h"

namespace ca {

// Built on the first call and never altered afterwards, so pointers into it stay valid while the
// program runs. The values fill VoucherKind by position, so a new field in the middle of the
// struct shifts every row.
const std::vector<VoucherKind>& VoucherKinds() {
  // Tabs 0 and 1 by order: 16 columns, the amount at cols - 8; tab 0 of a cost centre that is no
  // base department by process: 9 columns, the amount at cols - 7 (column 2).
  static const std::vector<VoucherKind> kinds = {
      {0, 1, "SGD1", "结转产品出库差异", "Combo1", {"KITOComboBox8"}, "Combo2", {{16, 8}, {9, 7}}, "Combo1", 'L', 5},
      {1, 2, "SGD2", "结转产品入库差异", "Combo4", {"Combo5", "KITOComboBox7"}, "Combo6", {{16, 8}}, "Combo4", 'L', 6},
      {3, 4, "SGD4", "结转本期发生人工费用", "Combo10", {"KITOComboBox2"}, "Combo9", {{15, 7}}, "Combo10", 'A', 5},
      {4, 5, "SGD5", "结转本期发生制造费用", "Combo13", {"KITOComboBox5", "KITOComboBox10"}, "Combo14", {{15, 7}},
       "Combo13", 'A', 5},
      {5, 6, "GridOmCost", "结转本期发生加工费", "ComboOmCost1", {}, "ComboOmCost2", {{15, 7}}, "ComboOmCost1", 'B', 5},
      {6, 10, "SGD7", "结转销售成本差异", "", {}, "KITOComboBox3", {{15, 8}}, "", 0, 6},
      {7, 7, "SGD8", "结转在产更新差异", "KITOComboBox4", {}, "KITOComboBox6", {{14, 7}}, "KITOComboBox4", 'C', 6},
      {8, 8, "JZCHGrid", "结转存货更新差异", "", {"JZRGCombox1"}, "JZCHCombo2", {{11, 7}}, "JZRGCombox1", 'C', 6},
  };
  return kinds;
}

const std::vector<VarianceKind>& VarianceKinds() {
  static const std::vector<VarianceKind> kinds = {
      {1, "存货材料更新差异", "Norv.suite.filter.variance.1"},
      {2, "直接人工更新差异", "Norv.suite.filter.variance.2"},
      {3, "固定制造更新差异", "Norv.suite.filter.variance.3"},
      {4, "变动制造更新差异", "Norv.suite.filter.variance.4"},
      {5, "标准加工费更新差异", "Norv.suite.filter.variance.5"},
  };
  return kinds;
}

namespace {

template <class Pred>
const VoucherKind* Find(Pred pred) {
  const auto& kinds = VoucherKinds();
  auto it = std::find_if(kinds.begin(), kinds.end(), pred);
  return it == kinds.end() ? nullptr : &*it;
}

}  // namespace

// An index outside the list, such as -1, gives "" just as the no-centre entry does, so the result
// alone cannot tell the two apart.
std::string CentreAt(const ui::ListControl& list, int index) {
  if (index < 0 || index >= list.ListCount()) return "";
  return list.ItemData(index) == kNoCentreItem ? "" : list.List(index);
}

int NoCentreItem(const ui::ListControl& list) {
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.ItemData(i) == kNoCentreItem) return i;
  return -1;
}

const VoucherKind* KindByState(int state) {
  return Find([&](const VoucherKind& k) { return k.state == state; });
}

const VoucherKind* KindByTab(int tab) {
  return Find([&](const VoucherKind& k) { return k.tab == tab; });
}

// Compares exactly, blanks and case included, whereas KindByGrid ignores case.
const VoucherKind* KindByType(const std::string& cType) {
  return Find([&](const VoucherKind& k) { return cType == k.cType; });
}

const VoucherKind* KindByGrid(const std::string& grid) {
  return Find([&](const VoucherKind& k) { return text::Upper(grid) == text::Upper(k.grid); });
}

// A grid of 9 columns on tab 0 gives 9 - 7 = 2; one of 12 columns matches no layout and takes the
// first, giving 12 - 8 = 4. Each kind needs at least one layout, because front() on an empty
// vector is undefined.
int AmountColumn(const VoucherKind& kind, int cols) {
  const GridLayout* layout = &kind.layouts.front();
  for (const GridLayout& l : kind.layouts)
    if (l.cols == cols) layout = &l;
  return cols - layout->offset;
}

int VoucherKindTab(const std::string& cType) {
  const VoucherKind* kind = KindByType(cType);
  return kind ? kind->tab : -1;
}

std::string ShownName(const char* names, const std::string& stored) {
  if (!G().gTextService || stored.empty()) return stored;
  const std::string shown = CurrentTextService().Lookup("", 3, {com::Variant(names), com::Variant(stored)});
  // The lookup trims what it finds no name for: a value without a name keeps its own blanks.
  return shown == text::Trim(stored) ? stored : shown;
}

std::string StoredName(const char* names, const std::string& shown) {
  if (!G().gTextService || shown.empty()) return shown;
  const std::string stored = CurrentTextService().Lookup("", 4, {com::Variant(names), com::Variant(shown)});
  return stored == text::Trim(shown) ? shown : stored;
}

// Cuts at the first space: "A B C" gives "A", and an item that starts with a space gives "".
std::string VoucherTypeCode(const std::string& item) {
  const auto blank = item.find(' ');
  return blank == std::string::npos ? item : item.substr(0, blank);
}

std::string CentreDepartmentSql(const std::string& centre) { return "dbo.CaF_CostCenterDept(" + centre + ")"; }

// The inner function settles the line's cost centre and the outer one turns it into a department.
// The arguments go in unquoted, so they must already be SQL expressions.
std::string LineDepartmentSql(const std::string& centre, const std::string& outsourced, const std::string& object) {
  return CentreDepartmentSql("dbo.CaF_LineCostCenter(" + centre + ", " + outsourced + ", " + object + ")");
}

}  // namespace ca
