// The grid loader: one frame for every kind (reset, selection, query, fill with held lines and
// bands, voucher type, total row, closing step), and the rows of the kinds it loads.
#include "vouchers/lines/gridloader.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/moneyrange.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/grideditor.h"
#include "common/colours.h"

namespace ca {

namespace {

// The two band colours of the kinds that compare neighbouring rows. Row 1 takes kBandA; a later
// row changes to the other colour as soon as one of its two band cells differs from the row above.
constexpr long kBandA = 0xEDFFFD;
constexpr long kBandB = 0xCEFFFA;
constexpr const char* kGridLoaderLoadTitleKey = "Norv.ca.tekvar.frmvofin.01913";
constexpr const char* kTotalKey = "Norv.ca.tekvar.frmdefration.00642";
constexpr const char* kBadIdsKey = "Norv.ca.tekvar.frmvofin.BadLineIds";
constexpr const char* kBeyondKey = "Norv.ca.tekvar.frmvofin.amountbeyond";

using K = LineCellKind;

// The sales cost variance lines in document order; the amount, accounts, summary, the sides'
// departments and kind stand at the end, the line id last.
const std::vector<LineCell> kSalesCostCells = {
    {0, "AutoId", K::Text},     {1, "cRdName", K::Text},    {2, "cSBVCode", K::Text},  {3, "iSBVSubSN", K::Text},
    {4, "cInvCode", K::Text},   {5, "cInvName", K::Text},   {6, "cInvStd", K::Text},   {7, "iamo", K::Money},
    {14, "ID", K::Plain},       {8, "cborsjtid", K::Text},  {9, "cledsjtid", K::Text}, {10, "ccomments", K::Text},
    {11, nullptr, K::Grey},     {12, nullptr, K::Grey},     {13, "cType", K::Text, kKindNames},
};

// The lines by order (product issue and receipt variances): the order columns first, then the
// amount, accounts, summary and the sides' departments, the business department and the line id;
// the item's model text, the departments and the business department are grey on every line.
const std::vector<LineCell> kOrderCells = {
    {0, "iRealCOID", K::Text},  {1, "crdName", K::Text},     {2, "VoucherType", K::Text, kOrderKindNames}, {3, "cMOCode", K::Text},
    {4, "iMOSubSN", K::Text},   {5, "InvCode", K::Text},     {6, "cInvName", K::Text},    {7, "cInvStd", K::Text},
    {7, nullptr, K::Grey},      {8, "iamo", K::Money},       {15, "id", K::Plain},        {14, "BusDepName", K::Text},
    {14, nullptr, K::Grey},     {9, "cborsjtid", K::Text},   {10, "cledsjtid", K::Text},  {11, "ccomments", K::Text},
    {12, nullptr, K::Grey},     {13, nullptr, K::Grey},
};

// The product issue lines by process: the process and its name as they stand (a process without a
// name is an error of the load), the amount, accounts and summary, the grey departments and the
// grey line id.
const std::vector<LineCell> kProcessCells = {
    {0, "csevid", K::Plain},    {1, "cProcedureName", K::Plain}, {2, "iamo", K::Money},     {8, "id", K::Plain},
    {8, nullptr, K::Grey},      {3, "cborsjtid", K::Text},       {4, "cledsjtid", K::Text}, {5, "ccomments", K::Text},
    {6, nullptr, K::Grey},      {7, nullptr, K::Grey},
};

// The period's labour, overhead and outsourced processing lines by cost object: version, order and
// item, the amount, accounts, summary and the sides' departments; the item's model text, the
// departments and the line id are grey.
const std::vector<LineCell> kPeriodCostCells = {
    {0, "iRealCOID", K::Text},  {1, "COVersion", K::Text},  {2, "VoucherType", K::Text, kOrderKindNames}, {3, "cMOCode", K::Text},
    {4, "iMOSubSN", K::Text},   {5, "InvCode", K::Text},    {6, "cInvName", K::Text},    {7, "cInvStd", K::Text},
    {7, nullptr, K::Grey},      {8, "iamo", K::Money},      {14, "id", K::Plain},        {14, nullptr, K::Grey},
    {9, "cborsjtid", K::Text},  {10, "cledsjtid", K::Text}, {11, "ccomments", K::Text},  {12, nullptr, K::Grey},
    {13, nullptr, K::Grey},
};

// The work-in-process update variance lines: order and item, amount, accounts, summary, the sides'
// grey departments, line id. The descriptive cells of the update variance kinds end with one blank
// (the bands compare them so).
const std::vector<LineCell> kWipCells = {
    {0, "iRealCOID", K::Text},   {1, "VoucherType", K::Padded, kOrderKindNames}, {2, "cMOCode", K::Padded}, {3, "iMOSubSN", K::Padded},
    {4, "InvCode", K::Padded},   {5, "cInvName", K::Padded},    {6, "cInvStd", K::Padded}, {7, "iamo", K::Money},
    {8, "cborsjtid", K::Text},   {9, "cledsjtid", K::Text},     {10, "ccomments", K::Text}, {13, "id", K::Plain},
    {11, nullptr, K::Grey},      {12, nullptr, K::Grey},
};

// The inventory update variance lines: the item, amount, accounts, summary, the sides' grey
// departments and line id.
const std::vector<LineCell> kInventoryCells = {
    {0, "iRealCOID", K::Text},  {1, "InvCode", K::Padded},  {2, "cInvName", K::Padded}, {3, "cInvStd", K::Padded},
    {4, "iamo", K::Money},      {5, "cborsjtid", K::Text},  {6, "cledsjtid", K::Text},  {7, "ccomments", K::Text},
    {10, "id", K::Plain},       {8, nullptr, K::Grey},      {9, nullptr, K::Grey},
};

// A field of the load's records, looked up by name at its first read and read in place after
// (the frame reads the same fields of every record).
class RecordField {
 public:
  // The name is kept as a pointer, not copied, so it must outlive the object. It may be null, as
  // it is for grey cells, as long as Of is not called.
  explicit RecordField(const char* name) : name_(name) {}
  // The field found at the first call is kept whatever recordset is passed later, so one object
  // serves one recordset. A new load needs new objects, and LoadKind makes them for each run.
  const db::Field& Of(db::SuiteRecordset& rs) {
    if (!field_) field_.emplace(rs.Fields(name_));
    return *field_;
  }

 private:
  const char* name_;
  std::optional<db::Field> field_;
};

// The value as a cell shows it: a text as it stands, Null as empty, anything else as CStr.
std::string Shown(const db::Field& f) {
  std::string_view text;
  // A text comes straight from the view; the Variant is built only when the field gives no text
  // view, which covers numbers and Null.
  if (f.TextView(text)) return std::string(text);
  const com::Variant v = f.Value();
  return v.IsNull() ? std::string() : com::CStr(v);
}

// Gives the same answer as testing Shown for empty, without copying a text. Null and the empty
// text count alike, while a text of one space is not blank; LoadKind uses this to decide whether a
// line has a holder.
bool ShowsBlank(const db::Field& f) {
  std::string_view text;
  if (f.TextView(text)) return text.empty();
  const com::Variant v = f.Value();
  return v.IsNull() || com::CStr(v).empty();
}

// Stricter than ShowsBlank: an empty text is not Null here. The difference decides in LoadKind
// whether a line counts as having no voucher type.
bool IsNull(const db::Field& f) {
  std::string_view text;
  return !f.TextView(text) && f.Value().IsNull();
}

// Writes a record's cells into its row.
class RowCells {
 public:
  // Makes one RecordField for each cell at the same index, so fields_[i] always belongs to
  // cells_[i]. Grey cells get one with a null name, which Fill skips before it would be looked up.
  explicit RowCells(const std::vector<LineCell>& cells) : cells_(cells) {
    fields_.reserve(cells.size());
    for (const LineCell& c : cells) fields_.emplace_back(c.field);
  }
  // Writes the record the recordset stands on into row r and leaves the position alone; moving on
  // is the caller's task. Cells are written in list order, so a column can first get its text and
  // then its grey from a second entry.
  void Fill(ui::SuperGrid& g, db::SuiteRecordset& rs, int r) {
    // Rows are filled in order and a retried record fills its row again: only the last row's
    // amount may still change.
    if (r != lastRow_) {
      // The previous row's amount is settled only when a new row begins. With rows of 12.5 and 3,
      // row 1 leaves 125000 in lastUnits_, row 2 moves it to total_ and sets 30000; filling row 2
      // again replaces the 30000 instead of adding it twice, and AmountTotal gives 155000.
      total_ += lastUnits_;
      lastRow_ = r;
    }
    // Cleared before the cells are read, so a row whose amount is no number, or which fails before
    // its amount, adds nothing to the total.
    lastUnits_ = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
      const LineCell& c = cells_[i];
      // A grey cell has no field behind it, so it must be dealt with before Of is called on its
      // null name.
      if (c.kind == K::Grey) {
        g.SetCellBackColor(r, c.col, kHeldGrey);
        continue;
      }
      const db::Field& f = fields_[i].Of(rs);
      switch (c.kind) {
        case K::Text: g.SetTextMatrix(r, c.col, Named(c, Shown(f))); break;
        // The blank is added even to an empty value, so such a cell holds one space and not
        // nothing. Code that reads these cells back has to trim or expect it.
        case K::Padded: g.SetTextMatrix(r, c.col, Named(c, Shown(f)) + " "); break;
        case K::Money: {
          // Every place the store keeps of an amount, and its ten-thousandths for the total row. An
          // amount beyond the bound (left by an older version or a statement outside the module)
          // is shown as it is stored, and named after the load.
          const com::Variant v = f.Value();
          // What is no amount number is shown through the general money format and stays out of
          // both the total and the list of rows beyond the bound.
          if (!IsAmountNumber(v)) {
            g.SetTextMatrix(r, c.col, com::CStr(com::Format(v, G().gMoneyFormat)));
            break;
          }
          // The test on the last entry keeps a row that is filled again from being listed twice;
          // comparing with the last one is enough because rows come in ascending order.
          if (!com::FitsAmount(com::CDbl(v)) && (beyond_.empty() || beyond_.back() != r)) beyond_.push_back(r);
          // An amount that cannot be put into ten-thousandths counts as zero in the total, though
          // its own cell still shows it.
          if (!AmountUnits(v, lastUnits_)) lastUnits_ = 0;
          g.SetTextMatrix(r, c.col, LineAmountText(v));
          break;
        }
        case K::Plain: {
          std::string_view text;
          // Null is not turned into an empty text here as Shown does, so this kind suits columns
          // that must hold a value, such as the line id.
          g.SetTextMatrix(r, c.col, f.TextView(text) ? std::string(text) : com::CStr(f.Value()));
          break;
        }
        // Not reached, since grey cells are handled above the switch; it stands so that the switch
        // names each kind.
        case K::Grey: break;
      }
    }
  }
  // The sum of the rows' amounts, in ten-thousandths.
  com::Scaled AmountTotal() const { return total_ + lastUnits_; }
  // The rows of amounts beyond the bound, as "2, 5".
  std::string Beyond() const {
    std::string rows;
    for (int r : beyond_) rows += (rows.empty() ? "" : ", ") + std::to_string(r);
    return rows;
  }

 private:
  // A load shows a handful of names on many rows: each is looked up once.
  std::string Named(const LineCell& c, std::string value) {
    // A cell without a name list keeps its stored value, and an empty value stays empty instead of
    // being looked up as a name.
    if (!c.names || value.empty()) return value;
    // The key joins the name list and the value with a line break, so the same stored value under
    // two lists gets two entries.
    auto [it, added] = names_.try_emplace(std::string(c.names) + "\n" + value);
    if (added) it->second = ShownName(c.names, value);
    return it->second;
  }

  // Held by reference: the cell list passed to the constructor must outlive this object.
  const std::vector<LineCell>& cells_;
  std::vector<RecordField> fields_;
  std::map<std::string, std::string> names_;
  // Grid row numbers in ascending order, each once; row 1 is the first line under the heading.
  std::vector<int> beyond_;
  com::Scaled total_ = 0;      // of the rows before the last one filled
  // Minus one is no row number, so the first Fill takes the branch for a new row and adds a
  // lastUnits_ of zero.
  int lastRow_ = -1;
  com::Scaled lastUnits_ = 0;  // of the last row filled
};

// The line's own columns, ending in a comma, so a selection must put at least one more column
// after them. They are taken without ISNULL on purpose of the voucher type: a Null there reaches
// LoadKind, which tells lines without a type by it.
const std::string kLineCols =
    "pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf."
    "czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf."
    "cuser,";

// The cost object's columns of a selection from `t`, the free items included.
std::string CostObjectCols(const std::string& t) {
  // Ends in a comma like kLineCols. COVersion comes from the line and not from `t`. The union
  // parts for lines without a cost object must repeat this number and order of columns, so a
  // column added here has to be added there too.
  std::string cols = t + ".iRealCOID," + t + ".cDeptID," + t + ".cDepName,pl_CO_CA_SPDf.COVersion," + t +
                     ".IdentCode," + t + ".iMORouteSN," + t + ".cMOCode," + t + ".iMOSubSN," + t + ".InvCode," + t +
                     ".cInvName," + t + ".cInvStd,";
  // Gives Free1 to Free10, the same ten that BlankFrees stands in for.
  for (int i = 1; i <= 10; ++i) cols += t + ".Free" + std::to_string(i) + ",";
  return cols;
}

// Ten empty columns in the place of the free items, so that a part without a cost object lines up
// with the union parts that use CostObjectCols.
std::string BlankFrees() {
  std::string blanks;
  for (int i = 1; i <= 10; ++i) blanks += "'' as  Free" + std::to_string(i) + ",";
  return blanks;
}

// The case has no else, so a cuseppid that is Null or neither 0 nor 1 gives Null; the grid then
// shows an empty cell through Shown. The text is looked up in kOrderKindNames before display, so
// the literals here and the keys there must agree.
constexpr const char* kOrderKind =
    "case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType";

// Narrows a selection to one built voucher by its copernum. For pending lines it adds nothing, so
// it can be appended without a test by the caller.
std::string Voucher(const LoadSelection& s) {
  return s.built ? " AND (pl_CO_CA_SPDf.copernum = '" + SqlEscape(s.copernum) + "')" : "";
}

// The two order-bound parts of the labour, overhead and outsourced processing selections: own
// production orders (the id list before the department) and outsourcing orders (after it).
std::pair<std::string, std::string> PeriodCostParts(const LoadSelection& s, const std::string& typeA,
                                                    const std::string& typeB) {
  // The type tests passed in end with "bbuild=", and the digit is put straight after them: 1 for a
  // built voucher, 0 for pending lines. The department is tested only for pending lines, so a
  // built voucher shows its lines from all departments.
  const std::string dept = SqlEscape(s.dept), built = s.built ? "1" : "0";
  // Opens the bracket of the where clause and stops right after "iperiod="; the caller adds the
  // period and must close the bracket.
  auto head = [&](const std::string& t) {
    return "select distinct " + std::string(kOrderKind) + "," + CostObjectCols(t) + kLineCols +
           " isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from " + t + " inner join  pl_CO_CA_SPDf on " + t +
           ".iRealCOID=pl_CO_CA_SPDf.cppid where (pl_CO_CA_SPDf.iperiod=";
  };
  // A cUsePPID of Null counts as an own production order here, while the outsourcing part asks for
  // exactly 1, so a line with Null falls into this part alone of the two.
  std::string a = head("Caq_COReal") + "     " + s.period + " and " +
                  (s.ids.empty() ? "" : "pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ") +
                  (s.built ? "" : "  Caq_COReal.cDepName=N'" + dept + "' and ") + typeA + built +
                  " and not (pl_CO_CA_SPDf.cppid is null)" + Voucher(s) + " and isnull(cUsePPID,0)=0) ";
  std::string b = head("pl_CO_OMCOReal_Cur_v") + s.period + " and " +
                  (s.built ? "" : "  pl_CO_OMCOReal_Cur_v.cDepName=N'" + dept + "' and ") +
                  (s.ids.empty() ? "" : "     pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ") + typeB + built +
                  " and not (pl_CO_CA_SPDf.cppid is null)" + Voucher(s) + " and cUsePPID=1)";
  return {a, b};
}

// Lines of no cost object stand under their own cost centre (the empty name for none), as the
// generation lists them: a reversed voucher's lines, a document without an order.
const std::string kOwnCentreJoin =
    " left join Caq_CostCenter OwnCentre on OwnCentre.cDeptID = pl_CO_CA_SPDf.cDeptID ";
// The left join gives Null for a line whose cost centre is not found; isnull makes that the empty
// name, so an empty department selects just such lines and those of a centre with an empty name.
std::string OwnCentreIs(const std::string& dept) {
  return "isnull(OwnCentre.cDepName, '') = N'" + SqlEscape(dept) + "'";
}
// Null and 0 both mean no cost object. The parts bound to orders ask for a cppid that is not Null
// and join on it, so these lines need a part of their own in the union.
constexpr const char* kNoObject = "isnull(pl_CO_CA_SPDf.cppid,0) =0 and isnull(pl_CO_CA_SPDf.cusePPID,0)=0";

// The labour, overhead and outsourced processing lines of the kind without a cost object.
std::string NoObjectPart(const LoadSelection& s, const std::string& kind) {
  // The columns follow the order of the parts from PeriodCostParts, because a union matches
  // columns by position. The place of the order is taken by the source document: its type name
  // stands in VoucherType and its code in cMOCode. The kind is put in unescaped, so it must be a
  // fixed text, as it is in the callers.
  return "select distinct V.cVouchName as  VoucherType, '' as  iRealCOID, pl_CO_CA_SPDf.cdeptid as  cDeptID, "
         "OwnCentre.cDepName  as  cDepName, pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN,"
         " pl_CO_CA_SPDf.cVouchCode as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName "
         "as  cInvName ,'' as  cInvStd," + BlankFrees() + kLineCols +
         " isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from pl_CO_CA_SPDf" + kOwnCentreJoin +
         " left join vouchtype V on V.cVouchType = pl_CO_CA_SPDf.cVouchType left join inventory on "
         "inventory.cINvCode = pl_CO_CA_SPDf.cInvCode where (pl_CO_CA_SPDf.iperiod=" + s.period + " and " +
         (s.built ? "" : OwnCentreIs(s.dept) + " and ") +
         (s.ids.empty() ? "" : "pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ") + "pl_CO_CA_SPDf.cType=N'" + kind +
         "' and bbuild=" + (s.built ? "1" : "0") + " and " + kNoObject + Voucher(s) + ") ";
}

// One block of the work-in-process update selection, by the cost objects of `t`, or (t empty) the
// lines without a cost object by their own cost centre; its lines end with CR LF.
std::string WipBlock(const LoadSelection& s, const std::string& t, bool first) {
  // One builder serves all three blocks of the union so that their columns cannot drift apart; `t`
  // decides the source of the cost object's columns, the join and the closing conditions.
  const bool byObject = !t.empty();
  std::string sql = (first ? "SELECT DISTINCT " : "     SELECT DISTINCT ") + kCrLf;
  auto col = [&](const std::string& expr, const std::string& name, const std::string& dflt) {
    // Wraps a column in ISNULL with its default. It covers czwvouchertype too, so lines of this
    // selection never count as lines without a type in LoadKind.
    sql += "     ISNULL(" + expr + ", " + dflt + ") AS " + name + ", " + kCrLf;
  };
  // A column of the cost object: its default without one.
  auto objectCol = [&](const std::string& name, const std::string& dflt) {
    // With Caq_COReal, iMOSubSN becomes "ISNULL(Caq_COReal.iMOSubSN, 0) AS iMOSubSN"; without a
    // cost object it becomes "ISNULL(0, 0) AS iMOSubSN", which keeps the column's place and name.
    col(byObject ? t + "." + name : dflt, name, dflt);
  };
  col("pl_CO_CA_SPDf.iJDFlag", "iJDFlag", "0");
  col("pl_CO_CA_SPDf.iOrder", "iOrder", "0");
  col("pl_CO_CA_SPDf.cType", "cType", "''");
  sql += "     " + std::string(kOrderKind) + "," + kCrLf;
  objectCol("iRealCOID", "0");
  col(byObject ? t + ".cDeptID" : "pl_CO_CA_SPDf.cDeptID", "cDeptID", "''");
  col(byObject ? t + ".cDepName" : "OwnCentre.cDepName", "cDepName", "''");
  col("pl_CO_CA_SPDf.COVersion", "COVersion", "''");
  objectCol("IdentCode", "''");
  objectCol("iMORouteSN", "0");
  objectCol("cMOCode", "''");
  objectCol("iMOSubSN", "0");
  objectCol("InvCode", "''");
  objectCol("cInvName", "''");
  objectCol("cInvStd", "''");
  for (int i = 1; i <= 10; ++i) objectCol("Free" + std::to_string(i), "''");
  col("pl_CO_CA_SPDf.cppid", "cppid", "''");
  col("pl_CO_CA_SPDf.iamo", "iamo", "0");
  col("pl_CO_CA_SPDf.iJDFlag", "iJDFlag", "0");
  col("pl_CO_CA_SPDf.iamo", "iamo", "0");
  col("pl_CO_CA_SPDf.czwvouchertype", "czwvouchertype", "''");
  sql += "     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, " + kCrLf;
  // Takes the name of the cborsjtid account when iJDFlag is 0 or Null and that of the cledsjtid
  // account otherwise, with an empty name if the account is not found.
  sql += "     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE "
         "ISNULL(codee.ccode_name, '') END) AS ccode_name, " + kCrLf;
  col("pl_CO_CA_SPDf.copernum", "copernum", "''");
  col("pl_CO_CA_SPDf.id", "id", "0");
  col("pl_CO_CA_SPDf.bbuild", "bbuild", "0");
  col("pl_CO_CA_SPDf.bdel", "bdel", "0");
  col("pl_CO_CA_SPDf.cuser", "cuser", "''");
  sql += "     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments " + kCrLf;
  if (byObject) {
    sql += "FROM " + t + " INNER JOIN pl_CO_CA_SPDf ON " + kCrLf;
    sql += "     " + t + ".iRealCOID = pl_CO_CA_SPDf.cppid LEFT OUTER JOIN code codeb ON " + kCrLf;
  } else {
    sql += "FROM pl_CO_CA_SPDf" + kOwnCentreJoin + "LEFT OUTER JOIN code codeb ON " + kCrLf;
  }
  // Outer joins, so a line whose account is empty or unknown to the code table stays in the
  // result.
  sql += "     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON " + kCrLf;
  sql += "     pl_CO_CA_SPDf.cledsjtid = codee.ccode " + kCrLf;
  // The bracket opened here is closed in each of the endings below, so a new condition must go in
  // before them.
  sql += "WHERE (pl_CO_CA_SPDf.iperiod = " + s.period + " AND " + kCrLf;
  // Only pending lines are held to the department; a built voucher is found by its copernum
  // instead.
  if (!s.built)
    sql += (byObject ? "  " + t + ".cDepName=N'" + SqlEscape(s.dept) + "'" : "  " + OwnCentreIs(s.dept)) + " and ";
  sql += kCrLf;
  sql += "     (pl_CO_CA_SPDf.cType=N'结转在产更新差异') AND " + kCrLf;
  if (!s.ids.empty()) sql += "     pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ";
  sql += "     (bbuild = " + std::string(s.built ? "1" : "0") + ") AND " + kCrLf;
  // The block without a cost object ends here, and `first` plays no part in its conditions.
  if (!byObject) return sql + "     " + kNoObject + Voucher(s) + ") ";
  sql += "     NOT (pl_CO_CA_SPDf.cppid IS NULL)" + Voucher(s);
  // The first block is the one for own production orders and the second the one for outsourcing
  // orders, so `first` also selects the value of cUsePPID, with Null counted as 0.
  sql += first ? " and isnull(cUsePPID,0)=0) " : " and isnull(cUsePPID,0)=1) ";
  return sql;
}

// Each loaded line's departments, as the ledger names them (the code where it has no such
// department), in their two columns.
void ShowLineDepartments(ui::SuperGrid& g, const VoucherKind& kind, const LoadSelection& sel) {
  const LineColumns c = ColumnsOf(g, kind);
  // Reads the period and kind as a whole, without regard to the ids, department or voucher of the
  // selection; the rows in the grid pick out what they need by line id. Lines with neither
  // department are left out, as there would be nothing to write.
  auto rs = CurrentSuiteDb().Query(
      "select l.ID, isnull(b.cDepName, l.cbordepid) as cBorDep, isnull(d.cDepName, l.cleddepid) as cLedDep "
      "from pl_CO_CA_SPDf l left join department b on b.cDepCode = l.cbordepid left join department d on "
      "d.cDepCode = l.cleddepid where l.iperiod = " + sel.period + " and l.cType = N'" + SqlEscape(kind.cType) +
      "' and (l.cbordepid is not null or l.cleddepid is not null)");
  // Keyed by the id as text, because the grid holds it as text too.
  std::map<std::string, std::pair<std::string, std::string>> byId;
  for (; !rs->Eof(); rs->MoveNext())
    byId[com::TextOf((*rs)("ID"))] = {com::TextOf((*rs)("cBorDep")), com::TextOf((*rs)("cLedDep"))};
  rs->Close();
  // Starts below the heading rows and does not run at all if no line has a department. It must
  // come before the total row is added, while each row is still a line.
  for (int r = g.FixedRows(); r < g.Rows() && !byId.empty(); ++r) {
    const auto found = byId.find(text::Trim(g.TextMatrixRef(r, c.id)));
    // A row without an entry keeps its cells as they are.
    if (found == byId.end()) continue;
    g.SetTextMatrix(r, c.debitDept, found->second.first);
    g.SetTextMatrix(r, c.creditDept, found->second.second);
  }
}

}  // namespace

// Val takes the number at the front of the item and CStr writes it back, so "05" becomes "5" and
// an item without a number becomes "0". The selections put the result into SQL without quotes, so
// it has to be a bare number.
std::string PeriodText(const std::string& item) { return com::CStr(com::Variant(com::Val(com::Variant(item)))); }

// The list goes unquoted into "ID IN (...)", so each part must be plain digits. " 12, 7" comes
// back as "12,7"; an empty part, as in "12,,7" or after a closing comma, raises error 5 with the
// whole list in the message. An empty list fails as well, so LoadKind calls this only when there
// is one.
std::string CheckedLineIds(const std::string& sIDs) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t comma = sIDs.find(',', start);
    std::string id = text::Trim(sIDs.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // One to ten digits; signs, decimals and inner spaces are refused by the loop below.
    bool whole = !id.empty() && id.size() <= 10;
    for (char ch : id) whole = whole && ch >= '0' && ch <= '9';
    if (!whole) com::Raise(5, GetText(kBadIdsKey, sIDs), "frmvofin");
    out += (out.empty() ? "" : ",") + id;
    // The end is tested after the part was checked, so the last part goes through the same test as
    // the others.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Selects by period, kind, ids and state only: the sales cost lines are not bound to a department.
// The outer joins keep lines whose item or receipt style is not found, with empty names for the
// item and Null for the style.
std::string SalesCostLinesSql(const LoadSelection& s) {
  std::string sql = "SELECT DISTINCT  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName,  " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.iSBVSubSN, 0) AS iSBVSubSN, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.cSBVCode, '') AS cSBVCode, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.AutoId, 0) AS AutoId, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, " + kCrLf +
                    "     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.cInvCode, '') AS cInvCode, " + kCrLf +
                    "     ISNULL(Inventory.cInvName, '') AS cInvName, " + kCrLf +
                    "     ISNULL(Inventory.cInvStd, '') AS cInvStd, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') AS cborsjtid, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, " + kCrLf +
                    "     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, " + kCrLf +
                    "     isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments  " + kCrLf +
                    "FROM pl_CO_CA_SPDf LEFT OUTER JOIN Inventory ON  " + kCrLf +
                    "     pl_CO_CA_SPDf.cInvCode=Inventory.cInvCode  left join Rd_Style on pl_CO_CA_SPDf.crdcode = "
                    "Rd_Style.crdcode " + kCrLf +
                    "WHERE (pl_CO_CA_SPDf.iperiod = " + s.period + ") AND " + kCrLf +
                    "     (pl_CO_CA_SPDf.cType=N'结转销售成本差异') AND " + kCrLf;
  if (!s.ids.empty()) sql += "     pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ";
  sql += "     (bbuild = " + std::string(s.built ? "1" : "0") + ") " + kCrLf;
  sql += "     " + (s.built ? " AND (pl_CO_CA_SPDf.copernum = '" + SqlEscape(s.copernum) + "')" : std::string()) +
         " " + kCrLf;
  // Sorting by document and sub-number puts the lines of one document line next to each other. The
  // bands of this kind compare exactly these two columns (2 and 3), so without the order one
  // document could be split over several bands.
  sql += "ORDER BY pl_CO_CA_SPDf.cSBVCode, pl_CO_CA_SPDf.iSBVSubSN, pl_CO_CA_SPDf.iOrder ";
  return sql;
}

std::string ProductReceiptLinesSql(const LoadSelection& s) {
  const std::string dept = SqlEscape(s.dept);
  const std::string built = s.built ? "1" : "0";
  const std::string ids = s.ids.empty() ? "" : "     pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ";
  const std::string voucher = s.built ? " AND (pl_CO_CA_SPDf.copernum = '" + SqlEscape(s.copernum) + "')" : "";
  // The type is left without ISNULL, as in kLineCols, so that lines without one can be recognised
  // by Null.
  const std::string lineCols =
      "pl_CO_CA_SPDf.cppid,pl_CO_CA_SPDf.iamo,pl_CO_CA_SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf."
      "czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf."
      "cuser,";
  // One part per source of cost objects: the production orders and the outsourcing orders.
  auto ordered = [&](const std::string& t, const std::string& lead, const std::string& orderKind) {
    // Builds one complete union part; only the source, the leading blanks and the closing
    // condition differ between the two calls. orderKind must bring the bracket that closes the
    // where clause.
    std::string free;
    for (int i = 1; i <= 10; ++i) free += t + ".Free" + std::to_string(i) + ",";
    return "select distinct" + lead + "T.cDepName as BusDepName, pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, case "
           "pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType," + t + ".iRealCOID," +
           t + ".cDeptID," + t + ".cDepName,pl_CO_CA_SPDf.COVersion," + t + ".IdentCode," + t + ".iMORouteSN," + t +
           ".cMOCode," + t + ".iMOSubSN," + t + ".InvCode," + t + ".cInvName," + t + ".cInvStd," + free + lineCols +
           " isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments from " + t + " inner join  pl_CO_CA_SPDf on " + t +
           ".iRealCOID=pl_CO_CA_SPDf.cppid   left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left "
           "join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode   where (pl_CO_CA_SPDf.iperiod=" + s.period +
           " and " + (s.built ? "" : t + ".cDepName=N'" + dept + "' and ") + ids +
           "pl_CO_CA_SPDf.cType=N'结转产品入库差异' and bbuild=" + built + " and not (pl_CO_CA_SPDf.cppid is null)" +
           voucher + orderKind;
  };
  // The three parts are matched by position, so a column added to the lambda needs its counterpart
  // in the part without orders below. Union also drops rows that come out equal in two parts.
  std::string sql = ordered("Caq_COReal", " ", " and isnull(cUsePPID,0)=0)") + " Union " +
                    ordered("pl_CO_OMCOReal_Cur_v", "  ", " and cUsePPID=1)") + "  Union ";
  std::string blanks;
  for (int i = 1; i <= 10; ++i) blanks += "'' as  Free" + std::to_string(i) + ",";
  // Lines without an order have empty texts for the cost object's columns and take item code and
  // name from the line and the inventory.
  sql += "select distinct  T.cDepName as BusDepName,  pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, '' as  VoucherType,'' "
         "as  iRealCOID,'' as  cDeptID,'' as  cDepName,pl_CO_CA_SPDf.COVersion,'' as  IdentCode,'' as  iMORouteSN,'' "
         "as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  InvCode,inventory.cInvName as  cInvName, '' as  "
         "cInvStd," + blanks + lineCols +
         " isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from   pl_CO_CA_SPDf   left join Rd_Style on "
         "pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode  left join inventory   on  inventory.cINvCode = "
         "pl_CO_CA_SPDf.cInvCode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode " + kOwnCentreJoin +
         "   where (pl_CO_CA_SPDf.iperiod=" + s.period + " and " + (s.built ? "" : "   ") + ids +
         "pl_CO_CA_SPDf.cType='结转产品入库差异' and " + OwnCentreIs(s.dept) + " and bbuild=" + built +
         " and  isnull(pl_CO_CA_SPDf.cppid,0) =0  " + voucher + " and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 )" +
         "order by pl_CO_CA_SPDf.cppid";
  return sql;
}

std::string ProductReceiptTypeFixUp(const std::string& code, const LoadSelection& s) {
  // Touches only lines of a cost object whose process is listed in CA_PreDF with bbuild=0. The
  // where clause ends complete, so LoadKind can append its own conditions for held and set-aside
  // lines with "and".
  return "update pl_CO_CA_SPDf set czwvouchertype = N'" + SqlEscape(code) + "' Where (pl_CO_CA_SPDf.iperiod = " +
         s.period + " and pl_CO_CA_SPDf.cType=N'结转产品入库差异' and not (pl_CO_CA_SPDf.cppid is null) and " +
         " pl_CO_CA_SPDf.cprocedureid in (select cprocedureid from CA_PreDF where bbuild=0 ))";
}

std::string ProductIssueLinesSql(const LoadSelection& s) {
  // The three parts are own orders, outsourcing orders and lines without an order, tied by Union
  // and therefore by the position of their columns. The department narrows the first two only
  // while the lines are pending.
  const std::string dept = SqlEscape(s.dept), built = s.built ? "1" : "0";
  auto head = [&](const std::string& lead) {
    return "select distinct T.cDepName as BusDepName , pl_CO_CA_SPDf.crdcode, Rd_Style.crdName, " + lead;
  };
  // Begins with the select's last column, ccomments, because kLineCols before it ends in a comma.
  // The first part cuts off the leading blank with substr(1); that changes spacing only.
  auto joins = [](const std::string& t) {
    return " isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from " + t + " inner join  pl_CO_CA_SPDf on " + t +
           ".iRealCOID=pl_CO_CA_SPDf.cppid  left join Rd_Style on pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join "
           "department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode ";
  };
  const std::string ids = s.ids.empty() ? "" : "pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ";
  // The same filter as ids with blanks in front; empty when there is no id list.
  const std::string laterIds = s.ids.empty() ? "" : "     " + ids;
  // Own production orders: the id list before the department.
  std::string sql = head(std::string(kOrderKind) + "," + CostObjectCols("Caq_COReal")) + kLineCols +
                    joins("Caq_COReal").substr(1) + " where (pl_CO_CA_SPDf.iperiod=     " + s.period + " and " + ids +
                    (s.built ? "" : "  Caq_COReal.cDepName=N'" + dept + "' and ") +
                    "     pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=" + built +
                    " and not (pl_CO_CA_SPDf.cppid is null)" + Voucher(s) + " and isnull(cUsePPID,0)=0) ";
  // Outsourcing orders: the department before the id list.
  sql += " Union " + head(std::string(kOrderKind) + "," + CostObjectCols("pl_CO_OMCOReal_Cur_v")) + kLineCols +
         joins("pl_CO_OMCOReal_Cur_v") + "where (pl_CO_CA_SPDf.iperiod=" + s.period + " and " +
         (s.built ? "" : "  pl_CO_OMCOReal_Cur_v.cDepName=N'" + dept + "' and ") + laterIds +
         "pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=" + built + " and not (pl_CO_CA_SPDf.cppid is null)" +
         Voucher(s) + " and cUsePPID=1)";
  // Lines without an order: by their own cost centre.
  sql += " Union " +
         head("'' as  VoucherType,'' as  iRealCOID,'' as  cDeptID,'' as  cDepName,pl_CO_CA_SPDf.COVersion,'' as  "
              "IdentCode,'' as  iMORouteSN,'' as  cMOCode,'' as  iMOSubSN, pl_CO_CA_SPDf.cInvCode as  "
              "InvCode,inventory.cInvName as  cInvName,'' as  cInvStd,") +
         BlankFrees() + kLineCols +
         " isnull(pl_CO_CA_SPDf.ccomments,'')  as ccomments from   pl_CO_CA_SPDf   left join Rd_Style on "
         "pl_CO_CA_SPDf.crdcode = Rd_Style.crdcode left join inventory   on  inventory.cINvCode = "
         "pl_CO_CA_SPDf.cInvCode left join department T on T.cDepCode = pl_CO_CA_SPDf.cBusDepCode " + kOwnCentreJoin +
         " where (pl_CO_CA_SPDf.iperiod=" + s.period + " and " + (s.built ? "" : "   ") + laterIds +
         "pl_CO_CA_SPDf.cType='结转产品出库差异' and " + OwnCentreIs(s.dept) + " and bbuild=" + built +
         " and  isnull(pl_CO_CA_SPDf.cppid,0) =0  " + Voucher(s) + " and isnull(pl_CO_CA_SPDf.cusePPID,0)=0 )" +
         "order by pl_CO_CA_SPDf.cppid";
  return sql;
}

std::string ProductIssueProcessLinesSql(const LoadSelection& s) {
  // Selects pending lines with a process, by the department that owns the process and not by a
  // cost object. Both joins are inner, so a line whose process or department is not found does not
  // appear. LoadKind picks this selection when the department's cProperty is not 1.
  return "select pl_CO_CA_SPDf.COVersion,ca_predf.cprocedurename,pl_CO_CA_SPDf.csevid,pl_CO_CA_SPDf.iamo,pl_CO_CA_"
         "SPDf.cborsjtid,pl_CO_CA_SPDf.cledsjtid,pl_CO_CA_SPDf.czwvouchertype,pl_CO_CA_SPDf.copernum,pl_CO_CA_SPDf.id,"
         "pl_CO_CA_SPDf.bbuild,pl_CO_CA_SPDf.bdel,pl_CO_CA_SPDf.cuser, isnull(pl_CO_CA_SPDf.ccomments,'') as "
         "ccomments from department inner join( ca_predf inner join pl_CO_CA_SPDf on ca_predf.cprocedureid = "
         "pl_CO_CA_SPDf.csevid) on department.cdepcode = ca_predf.cdeptid  where (pl_CO_CA_SPDf.iperiod=" +
         s.period + " and department.cdepname=N'" + SqlEscape(s.dept) +
         "'and pl_CO_CA_SPDf.cType='结转产品出库差异' and bbuild=0 and not (pl_CO_CA_SPDf.csevid is null) ) order by "
         "pl_CO_CA_SPDf.csevid";
}

std::string LabourLinesSql(const LoadSelection& s) {
  // Own orders, outsourcing orders and lines without a cost object in one union. The type tests
  // end in "bbuild=" because PeriodCostParts adds the digit; the third part gets the bare kind and
  // builds its own test.
  auto [a, b] = PeriodCostParts(s, "  pl_CO_CA_SPDf.cType=N'结转本期发生人工费用' and bbuild=",
                                "pl_CO_CA_SPDf.cType=N'结转本期发生人工费用' and bbuild=");
  return a + " Union " + b + " Union " + NoObjectPart(s, "结转本期发生人工费用") + "order by pl_CO_CA_SPDf.cppid";
}

std::string OverheadLinesSql(const LoadSelection& s) {
  // Put together like the labour selection, with only the kind changed; the kind must be the same
  // in all three places or the parts would mix lines of different kinds.
  auto [a, b] = PeriodCostParts(s, "     pl_CO_CA_SPDf.cType=N'结转本期发生制造费用' and bbuild=",
                                " pl_CO_CA_SPDf.cType=N'结转本期发生制造费用' and bbuild=");
  return a + " Union " + b + " Union " + NoObjectPart(s, "结转本期发生制造费用") + "order by pl_CO_CA_SPDf.cppid";
}

std::string OmCostLinesSql(const LoadSelection& s) {
  // Union all, unlike labour and overhead, does not compare the parts with each other; each part
  // is still distinct in itself.
  auto [a, b] = PeriodCostParts(s, "     pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=",
                                " pl_CO_CA_SPDf.cType=N'结转本期发生加工费' and bbuild=");
  return a + " Union all  " + b + "  Union all " + NoObjectPart(s, "结转本期发生加工费") + "order by pl_CO_CA_SPDf.cppid";
}

std::string WipUpdateLinesSql(const LoadSelection& s) {
  // The flag is true only for the own orders block, where it selects the cUsePPID condition; the
  // empty table name asks for the lines without a cost object.
  return WipBlock(s, "Caq_COReal", true) + "     union " + kCrLf + WipBlock(s, "pl_CO_OMCOReal_Cur_v", false) +
         "     union " + kCrLf + WipBlock(s, "", false) + kCrLf +
         "ORDER BY pl_CO_OMCOReal_Cur_v.cMOCode,pl_CO_OMCOReal_Cur_v.iMOSubSN,pl_CO_CA_SPDf.iOrder ";
}

std::string InventoryUpdateLinesSql(const LoadSelection& s) {
  // These lines belong to an item and not to an order, so the cost object's columns are empty
  // texts and no department is tested. The type is wrapped in ISNULL, so lines here never count as
  // lacking one.
  std::string sql = "SELECT DISTINCT " + kCrLf;
  for (const char* line :
       {"     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, ", "     ISNULL(pl_CO_CA_SPDf.iOrder, 0) AS iOrder, ",
        "     ISNULL(pl_CO_CA_SPDf.cType, '') AS cType, ", "     ISNULL(pl_CO_CA_SPDf.COVersion, '') AS COVersion,",
        "     '' AS iRealCOID, ", "     '' AS cDeptID, ", "     '' AS cDepName, ",
        "     case pl_CO_CA_SPDf.cuseppid when 0 then '生产订单' when 1 then '委外订单' end VoucherType, ",
        "     '' AS IdentCode, ", "     '' AS iMORouteSN, ", "     '' AS cMOCode, ", "     '' AS iMOSubSN, ",
        "     ISNULL(pl_CO_CA_SPDf.cInvCode, '') AS InvCode, ", "     ISNULL(inventory.cInvName, '') AS cInvName, ",
        "     ISNULL(inventory.cInvStd, '') AS cInvStd, "})
    sql += std::string(line) + kCrLf;
  for (int i = 1; i <= 10; ++i) sql += "     '' AS Free" + std::to_string(i) + ", " + kCrLf;
  for (const char* line :
       {"     ISNULL(pl_CO_CA_SPDf.cppid, '') AS cppid, ", "     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, ",
        "     ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) AS iJDFlag, ", "     ISNULL(pl_CO_CA_SPDf.iamo, 0) AS iamo, ",
        "     ISNULL(pl_CO_CA_SPDf.czwvouchertype, '') AS czwvouchertype, ",
        "     ISNULL(pl_CO_CA_SPDf.cborsjtid, '') as cborsjtid,ISNULL(pl_CO_CA_SPDf.cledsjtid, '') AS cledsjtid, ",
        "     (CASE WHEN ISNULL(pl_CO_CA_SPDf.iJDFlag, 0) = 0 THEN ISNULL(codeb.ccode_name, '') ELSE "
        "ISNULL(codee.ccode_name, '') END) AS ccode_name, ",
        "     ISNULL(pl_CO_CA_SPDf.copernum, '') AS copernum, ", "     ISNULL(pl_CO_CA_SPDf.id, 0) AS id, ",
        "     ISNULL(pl_CO_CA_SPDf.bbuild, 0) AS bbuild, ", "     ISNULL(pl_CO_CA_SPDf.bdel, 0) AS bdel, ",
        "     ISNULL(pl_CO_CA_SPDf.cuser, '') AS cuser, ", "     isnull(pl_CO_CA_SPDf.ccomments,'') as ccomments ",
        "FROM pl_CO_CA_SPDf  ", "     LEFT OUTER JOIN code codeb ON ",
        "     pl_CO_CA_SPDf.cborsjtid = codeb.ccode LEFT OUTER JOIN code codee ON ",
        "     pl_CO_CA_SPDf.cledsjtid = codee.ccode ",
        " left outer join inventory on pl_CO_CA_SPDf.cInvCode=inventory.cinvcode "})
    sql += std::string(line) + kCrLf;
  sql += "WHERE (pl_CO_CA_SPDf.iperiod = " + s.period + " " + kCrLf + "      AND " + kCrLf +
         "     (pl_CO_CA_SPDf.cType=N'结转存货更新差异') AND " + kCrLf;
  if (!s.ids.empty()) sql += "     pl_CO_CA_SPDf.ID IN (" + s.ids + ") AND ";
  sql += "     (bbuild = " + std::string(s.built ? "1" : "0") + ") " + kCrLf;
  // The voucher condition is empty for pending lines; the bracket opened after "WHERE" closes
  // here, ahead of the sort.
  sql += "     " + Voucher(s) + " and isnull(cUsePPID,0)=0) " + kCrLf + "ORDER BY pl_CO_CA_SPDf.iOrder ";
  return sql;
}

std::string OwnOrderTypeFixUp(const std::string& code, const LoadSelection& s, const std::string& typeTest) {
  // Gives the type to pending lines whose cost object is an own production order of the selected
  // department and whose camoid is an empty text. A camoid of Null does not match. typeTest is put
  // in as it stands, so it must be a fixed condition naming the kind.
  return "UPDATE pl_CO_CA_SPDf SET czwvouchertype = N'" + SqlEscape(code) +
         "' WHERE (pl_CO_CA_SPDf.iperiod = " + s.period +
         " and pl_CO_CA_SPDf.cppid in (select Caq_COReal.iRealCOID from Caq_COReal  where Caq_COReal.cdepname=N'" +
         SqlEscape(s.dept) + "') and " + typeTest +
         " and bbuild=0 and not (pl_CO_CA_SPDf.cppid is null) and (camoid=N'' ) )";
}

std::string ProductIssueProcessTypeFixUp(const std::string& code, const LoadSelection& s) {
  // The counterpart for the process layout: pending product issue lines that carry a process,
  // without a test on the department.
  return "update pl_CO_CA_SPDf set czwvouchertype = N'" + SqlEscape(code) + "'  where iperiod=" + s.period +
         " and cType='结转产品出库差异' and bbuild=0 and not (csevid is null) ";
}

const std::vector<frmvofin::KindLoad>& KindLoads() {
  // Ties the test of a kind to OwnOrderTypeFixUp. Only the pointer is captured, which holds
  // because the callers pass string literals.
  auto ownOrders = [](const char* typeTest) {
    return [typeTest](const std::string& code, const LoadSelection& s) { return OwnOrderTypeFixUp(code, s, typeTest); };
  };
  // Built once and kept, so pointers to its entries stay valid for the whole run. State 1 has two
  // entries told apart by processLayout. heldFrom is the amount's column in the entry's cell list,
  // and in the kinds with bands bandLast lies just before it, so a band never paints over the grey
  // of a held line.
  static const std::vector<frmvofin::KindLoad> loads = {
      {.state = 1, .deptCheck = true, .resetFirst = true,
       .header = [](frmvofin& f, bool base) { f.SetupSGD1Header(base); }, .sql = ProductIssueLinesSql,
       .cells = kOrderCells, .heldFrom = 8, .captionCol = 1,
       .fixUp = ownOrders("pl_CO_CA_SPDf.cType='结转产品出库差异'")},
      {.state = 1, .processLayout = true, .deptCheck = true, .resetFirst = true,
       .header = [](frmvofin& f, bool base) { f.SetupSGD1Header(base); }, .sql = ProductIssueProcessLinesSql,
       .cells = kProcessCells, .heldFrom = 2, .captionCol = 0, .fixUp = ProductIssueProcessTypeFixUp},
      {.state = 2, .sql = ProductReceiptLinesSql, .cells = kOrderCells, .heldFrom = 8, .captionCol = 1,
       .fixUp = ProductReceiptTypeFixUp},
      {.state = 4, .resetFirst = true, .header = [](frmvofin& f, bool) { f.SetupSGD4Header(); },
       .sql = LabourLinesSql, .cells = kPeriodCostCells, .heldFrom = 8, .captionCol = 1,
       .fixUp = ownOrders("pl_CO_CA_SPDf.cType=N'结转本期发生人工费用'")},
      {.state = 5, .deptCheck = true, .resetFirst = true, .header = [](frmvofin& f, bool) { f.SetupSGD5Header(); },
       .sql = OverheadLinesSql, .cells = kPeriodCostCells, .heldFrom = 8, .captionCol = 1,
       .fixUp = ownOrders(" pl_CO_CA_SPDf.cType=N'结转本期发生制造费用'")},
      {.state = 6, .deptCheck = true, .resetFirst = true,
       .header = [](frmvofin& f, bool) { f.SetupGridOmCostHeader(); }, .sql = OmCostLinesSql,
       .cells = kPeriodCostCells, .heldFrom = 8, .captionCol = 2,
       .fixUp = ownOrders("pl_CO_CA_SPDf.cType=N'结转本期发生加工费'")},
      {.state = 7, .sql = WipUpdateLinesSql, .cells = kWipCells, .heldFrom = 7, .bandA = 6, .bandB = 2,
       .bandLast = 6, .captionCol = 1, .fixUp = {}},
      // A line held for a voucher is grey from its amount on, as in every other kind: grey cells are
      // not edited.
      {.state = 8, .pumpEvents = false, .sql = InventoryUpdateLinesSql, .cells = kInventoryCells, .heldFrom = 4,
       .bandA = 3, .bandB = 2, .bandLast = 3, .captionCol = 1, .fixUp = {}},
      {.state = 10, .resetFirst = true, .sql = SalesCostLinesSql, .cells = kSalesCostCells, .heldFrom = 7,
       .bandA = 2, .bandB = 3, .bandLast = 6, .captionCol = 2, .fixUp = {}},
  };
  return loads;
}

namespace {

// Gives null for a state without an entry; RunLoad then loads nothing and goes on to the closing
// step.
const frmvofin::KindLoad* FindLoad(int16_t state, bool processLayout) {
  for (const frmvofin::KindLoad& k : KindLoads())
    if (k.state == state && k.processLayout == processLayout) return &k;
  return nullptr;
}

}  // namespace

// Asks for the order layout in each case; for state 1, LoadKind changes to the process layout once
// it knows the department.
void frmvofin::GRIDshow(int16_t state) { RunLoad(state, FindLoad(state, false)); }

void frmvofin::RunLoad(int16_t state, const KindLoad* load) {
  // The flag is down while the load runs, since the load itself sets the voucher type list. Each
  // way out has to raise it again: the end of this method, Abandon, and the branch for an unknown
  // department.
  m_SyncVoucherType = false;
  SetMousePointer(11);
  // False means that LoadKind has already put the flag back, so the closing step is left out and
  // the method just ends.
  if (load && !LoadKind(*load)) return;
  SetMousePointer(0);
  m_SyncVoucherType = true;
  FinishGridLoad(state);
}

// True means the load went through, also when it found no lines; false means it stopped. The order
// matters: department, then layout, then selection, rows, departments of the lines, voucher type
// and last the total row.
bool frmvofin::LoadKind(const KindLoad& given) {
  // A pointer and not the reference, because the layout may be exchanged below once the department
  // is known.
  const KindLoad* load = &given;
  const VoucherKind* kind = KindByState(load->state);
  if (!kind) com::Raise(5, "", Name());
  ui::SuperGrid& g = GridOf(*kind);
  const std::string title = GetText(kGridLoaderLoadTitleKey);
  // Runs one stage under RunStep and tidies up through Abandon if it does not succeed, so the
  // caller only has to return false. A stage can be run again after a failure, so its body should
  // bear being repeated from its first line.
  auto step = [&](const std::function<void()>& body) {
    if (RunStep(body, title)) return true;
    Abandon();
    return false;
  };

  // Let pending events through once (a kind emptied first does that before).
  if (!step([&] {
        // Kinds with their own header are emptied later, together with setting it up. That is why
        // a department that is not found can still leave their grid untouched.
        if (load->resetFirst && !load->header) g.SetRows(1);
        if (load->pumpEvents) ui::DoEvents();
      }))
    return false;

  LoadSelection sel;
  // A department that no cost centre carries ends the load here: the grid keeps what it shows.
  bool known = true;
  if (!step([&] {
        // An empty combo name means the kind has no department list; sel.dept then stays empty.
        if (*kind->deptCombo) {
          ui::SuiteComboBox& dept = ComboByName(kind->deptCombo);
          sel.dept = CentreAt(dept, dept.ListIndex());
        }
        // True unless the lookup says otherwise, so kinds without a department check use their
        // normal header and layout.
        sel.base = true;
        if (!load->deptCheck || (load->state == 1 && sel.dept.empty())) return;  // none: the order layout
        auto rs = CurrentSuiteDb().Query("select cProperty as bIsBaseDep from caq_costcenter where cDepName=N'" +
                                      SqlEscape(sel.dept) + "'");
        // Both ends at once mean an empty result; only then is the department unknown.
        known = !(rs->Eof() && rs->Bof());
        if (known) sel.base = com::CDbl((*rs)("bIsBaseDep")) == 1;
        rs->Close();
      }))
    return false;
  // Nothing failed here, so Abandon is not called and the filter lists keep their choice. Pointer
  // and flag are therefore put back by hand, as RunLoad returns at once on false.
  if (!known) {
    SetMousePointer(0);
    m_SyncVoucherType = true;
    return false;
  }
  // For product issues, a department whose cProperty is 1 keeps the lines by order and any other
  // gets the lines by process. From here on `load` is the entry whose SQL, cells and fixUp are
  // used.
  if (load->state == 1 && !load->processLayout && !sel.base) load = FindLoad(1, true);

  std::string sql;
  if (!step([&] {
        if (load->header) {
          g.SetRows(1);
          load->header(*this, sel.base);
        }
        sel.period = PeriodText(Combo3.List(Combo3.ListIndex()));
        sel.copernum = copernum;
        // A copernum that is more than blanks asks for one built voucher; otherwise the pending
        // lines are loaded. This switch governs the department test, bbuild and the voucher
        // condition in the selections.
        sel.built = !text::Trim(copernum).empty();
        const std::string ids = text::Trim(sIDs);
        // A blank list means no limit by id and must not reach CheckedLineIds, which would refuse
        // it.
        sel.ids = ids.empty() ? "" : CheckedLineIds(ids);
        sql = load->sql(sel);
      }))
    return false;

  std::shared_ptr<db::SuiteRecordset> rs;
  if (!step([&] {
        rs = CurrentSuiteDb().Query(sql);
        // Emptied only after the query has succeeded, so a kind that was not reset earlier still
        // shows its old rows if the query fails.
        g.SetRows(1);
      }))
    return false;

  // Fill: one row per record; a retried record rewrites its own row.
  bool hasRecords = !rs->Eof();
  bool lineWithoutType = false;
  std::string beyond;
  com::Scaled amountTotal = 0;
  long band = kBandA;
  if (hasRecords) {
    if (!step([&] {
          // Going to the last record and back brings a failure to reach the end to light before
          // the first row is written.
          rs->MoveLast();
          rs->MoveFirst();
        }))
      return false;
    RowCells cells(load->cells);
    // Holder and type are read for each record but have no cell of their own, so they stand
    // outside RowCells.
    RecordField user("cuser"), type("czwvouchertype");
    int r = 1;
    // One body for every record (the step is given the same function each time).
    const std::function<void()> fillRow = [&] {
      // Sets the row count instead of adding a row, so running the step again for the same r
      // leaves the grid at the same size. For r = 1 that is the heading and one line.
      g.SetRows(r + 1);
      cells.Fill(g, *rs, r);
      const db::Field& holder = user.Of(*rs);
      // A line with a holder is greyed from its amount to the last column; the descriptive columns
      // before it keep their look.
      if (load->heldFrom >= 0 && !ShowsBlank(holder))
        for (int c = load->heldFrom; c < g.Cols(); ++c) g.SetCellBackColor(r, c, kHeldGrey);
      // Possible only for selections that pass the type through as stored. Those of states 7, 8
      // and 10 turn Null into an empty text, which fits their having no fixUp.
      if (IsNull(type.Of(*rs))) lineWithoutType = true;
      if (load->bandA >= 0) {
        long colour = band;
        // Row 1 has only the heading above it and is not compared. With the band cells A/1, A/1,
        // A/2 and B/2 in rows 1 to 4, the colours are kBandA, kBandA, kBandB, kBandA.
        if (r > 1 && !(g.TextMatrixRef(r, load->bandA) == g.TextMatrixRef(r - 1, load->bandA) &&
                       g.TextMatrixRef(r, load->bandB) == g.TextMatrixRef(r - 1, load->bandB)))
          colour = band == kBandA ? kBandB : kBandA;
        for (int c = 1; c <= load->bandLast; ++c) g.SetCellBackColor(r, c, colour);
        band = colour;
      }
      MarkIncomplete(g, ColumnsOf(g, *kind), r);
      // Stands last, so that when something above fails and the step runs again, the same record
      // is read again and none is skipped. The row number also moves on only after the step has
      // succeeded.
      rs->MoveNext();
    };
    for (; !rs->Eof(); ++r)
      if (!step(fillRow)) return false;
    // Taken out here because the cell writer ends with this block, while the total row and the
    // message come later.
    beyond = cells.Beyond();
    amountTotal = cells.AmountTotal();
    if (!step([&] { ShowLineDepartments(g, *kind, sel); }))
      return false;
  }

  // The voucher type: lines without one get the tab's type (once, and only pending lines that no
  // user holds or set aside; never for one voucher's built lines); otherwise the tab's list shows
  // the type of the first line that is not set aside.
  ui::SuiteComboBox& types = ComboByName(kind->voucherTypeCombo);
  if (hasRecords && !step([&] {
        // A single line without a type takes this path for the whole load, and the list then keeps
        // its choice; only when all lines have a type does the list follow them.
        if (lineWithoutType) {
          // A period shown read-only keeps its lines as stored.
          if (!load->fixUp || sel.built || GridsLockedFor(PeriodShown())) return;
          bool free = false;
          // Looks for one line without a holder that is not set aside. If there is none, the
          // update could change nothing and no transaction is opened.
          for (rs->MoveFirst(); !rs->Eof() && !free; rs->MoveNext())
            free = com::CStr(NormalizeValue((*rs)("cuser"))).empty() && !com::CBool((*rs)("bdel"));
          const std::string code = VoucherTypeCode(types.List(types.ListIndex()));
          // Without a type chosen in the list there is nothing to give the lines, so they stay as
          // they are.
          if (!free || code.empty()) return;
          // The month read where it writes: one another user closed meanwhile keeps its lines.
          db::InTransaction(
              CurrentSuiteDb(),
              [&] {
                if (IsClosedPeriod(PeriodShown())) return;
                // The conditions repeat the check made on the loaded records, because a line may
                // have been taken or set aside since then. They can be appended only as long as
                // each fixUp ends with a complete where clause.
                CurrentSuiteDb().Execute(load->fixUp(code, sel) + " and isnull(cuser, '') = '' and isnull(bdel, 0) = 0",
                                         128);
              },
              db::TransactionMode::Write);
          return;
        }
        rs->MoveFirst();
        while (!rs->Eof() && com::CBool((*rs)("bdel"))) rs->MoveNext();
        // If all lines are set aside, none of them speaks for a type and the list stays as it is.
        if (rs->Eof()) return;
        const std::string type = com::CStr(NormalizeValue((*rs)("czwvouchertype")));
        // Goes through the whole list, so if two entries had the same code the later one would
        // remain selected; without a match the choice does not change.
        for (int i = 0; i < types.ListCount(); ++i)
          if (!types.List(i).empty() && VoucherTypeCode(types.List(i)) == type) types.SetListIndex(i);
      }))
    return false;

  // The total row: the sum of the amounts as stored, added in ten-thousandths.
  if (!step([&] {
        rs->Close();
        // Only the heading is left when nothing was loaded, and an empty grid gets no total row.
        if (g.Rows() <= 1) return;
        const int amount = ColumnsOf(g, *kind).amount;
        // The total comes from the stored amounts and not from the texts in the cells, so display
        // rounding does not enter it: 125000 and 30000 ten-thousandths give the text for 15.5.
        const std::string total = AmountCellText(amountTotal);
        if (load->processLayout) {
          // The tabs put the caption into column 0, leave column 1 empty and the sum in column 2,
          // which is the amount's column in the process cells.
          g.AddRow(GetText(kTotalKey) + "\t\t" + total);
        } else {
          // The row is added empty and filled by column, since caption and amount stand in
          // different places from kind to kind.
          g.AddRow("");
          g.SetTextMatrix(g.Rows() - 1, load->captionCol, GetText(kTotalKey));
          g.SetTextMatrix(g.Rows() - 1, amount, total);
        }
        const int last = g.Rows() - 1;
        // The colour is set through the current cell, so the loop moves row and column along, and
        // the grid's current cell ends up in the total row.
        g.SetRow(last);
        for (int c = 0; c < g.Cols(); ++c) {
          g.SetCol(c);
          g.SetCellBackColor(kTotalRowColour);
        }
      }))
    return false;
  // A notice and not a failure: the rows are loaded and shown as stored, and the load still counts
  // as done. It comes last, when the row numbers it names can be seen in the finished grid.
  if (!beyond.empty())
    LangMsgBox(GetText(kBeyondKey, beyond, std::string(com::kLargestAmountText)), vbInformation, title);
  return true;
}

// Called by each stage that fails. It raises the flag again because RunLoad returns without
// reaching its own line for that, and it puts the filter lists back so they do not stay on a
// choice whose load was broken off.
void frmvofin::Abandon() {
  m_SyncVoucherType = true;
  RestoreFilterCombos();
  FromTag(Combo3);
}

}  // namespace ca
