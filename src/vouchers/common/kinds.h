// The kinds of carry-forward voucher line: one per tab of the voucher line form, each with its
// grid, the state its loader is called with, the kind text the lines carry in cType, the lists that
// go with it and the shape of its grid. The loader, the form's shell, the editing handlers and the
// host's opener all read this one table.
#pragma once

#include <string>
#include <vector>

namespace ui {
class ListControl;
}

namespace ca {

// A layout of a kind's grid: with `cols` columns the amount stands in column cols - offset, then
// the debit and the credit account, the summary, the debit and the credit department; the line
// id is the last column.
struct GridLayout {
  int cols;
  int offset;
};

struct VoucherKind {
  int tab;                                // tab of SSTab1
  int state;                              // what GRIDshow is given for the kind
  const char* grid;                       // the tab's grid
  const char* cType;                      // kind text of the lines
  const char* deptCombo;                  // department list the loader reads ("" none)
  std::vector<const char*> reloadCombos;  // further lists whose change reloads the kind
  const char* voucherTypeCombo;           // voucher-type list of the tab
  // The grid's layouts by its header: the first one the usual, SGD1's second one by process.
  std::vector<GridLayout> layouts;
  // Placing the form on one line of the kind (the generation form's double click): the department
  // list to choose the line's department in ("" none), where that department's name comes from,
  // and the column the found row's selection reaches.
  const char* placeCombo = "";
  char deptNameFrom = 0;  // 'L' the generation list's cost-centre cell; 'A', 'B', 'C' a lookup; 0 none
  int selectionEnd = 0;
};

// The entry of a kind's cost-centre list under which its lines of no cost centre stand (a reversed
// voucher's line comes back so): captioned in the login's language, known by this ItemData.
inline constexpr long kNoCentreItem = -1;
inline constexpr const char* kNoCentreKey = "Norv.ca.tekvar.frmvofin.nocentre";
// The cost centre item `index` of `list` stands for: "" for the no-centre entry, else its name.
std::string CentreAt(const ui::ListControl& list, int index);
// The no-centre entry of `list`; -1 when it has none.
int NoCentreItem(const ui::ListControl& list);

// The eight kinds in tab order (tab 2 has none).
const std::vector<VoucherKind>& VoucherKinds();
// The kind by its loader state, tab, kind text or grid name; nullptr when none.
const VoucherKind* KindByState(int state);
const VoucherKind* KindByTab(int tab);
const VoucherKind* KindByType(const std::string& cType);
const VoucherKind* KindByGrid(const std::string& grid);
// The amount's column of the kind's grid with `cols` columns: by the layout of that many columns,
// the first one when none has.
int AmountColumn(const VoucherKind& kind, int cols);
// The tab of the kind text; -1 for a text that is no kind.
int VoucherKindTab(const std::string& cType);

// Names the module gives to stored values (the kind of a line, the kind of an order) as the
// login's language shows them: through the texts' enumeration `names` ("enum:<names>:<stored>").
// A value without a name there, and every value before the text service is up, stands as stored.
std::string ShownName(const char* names, const std::string& stored);
// The stored value of a shown name: the name's enumeration entry, else the text as it stands.
std::string StoredName(const char* names, const std::string& shown);
// The enumerations of the line kinds (cType) and of the order kinds of the lines' grids.
constexpr const char* kKindNames = "enum_ca_ctype";
constexpr const char* kOrderKindNames = "enum_ca_ordertype";

// The kinds of update variance a version change records (pl_CO_CoVerStDif.cType, stored as its
// number): the name the suite's filter window stores for it and the text that names it.
struct VarianceKind {
  int number;
  const char* name;
  const char* textKey;
};
const std::vector<VarianceKind>& VarianceKinds();

// The voucher-type code of a voucher-type list item ("code name"): the text before its first
// blank. An item without a blank is taken as a code alone.
std::string VoucherTypeCode(const std::string& item);

// The ledger department of a line's cost centre (its own centre, else its cost object's), as an SQL
// expression over the line's columns: the account database's one rule, which the calculation's
// voucher lines take too. `centre` alone (no cost object) for a row that names its centre.
std::string LineDepartmentSql(const std::string& centre, const std::string& outsourced, const std::string& object);
std::string CentreDepartmentSql(const std::string& centre);

}  // namespace ca
