#include "stdcost/calculation/calcinputs.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/ascii.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/digest.h"
#include "platform/db/types.h"

namespace ca {

namespace {

constexpr ReadKind kInput = ReadKind::Input;

// The rows of a run's period, and of its version.
constexpr const char* kPeriod = "t.iPeriod = :period";
constexpr const char* kVersion = "t.COVersion = :version";
// The documents a run reads: those dated up to its last day.
constexpr const char* kToDate = "date(t.dDate) <= date(:end)";

}  // namespace

// Every table the calculation reads, from its checks to its last statement (the procedures' and
// the module's own), and what it is to the results; a test runs the calculation under the access
// trace and fails on a read this list does not name.
const std::vector<CalculationRead>& CalculationReads() {
  static const std::vector<CalculationRead> reads = {
      // The cost inputs of the month.
      {kInput, "pl_CO_OMCOReal", "CA0115", "OMCOReal", "", kPeriod,
       "t.iRealCOID t.MODetailsID t.cInvCode t.cDeptID t.cBOMVer", "", "t.iPeriod"},
      {kInput, "ca_batchmap", "CA0311", "batchmap", "", kPeriod,
       "t.iRealCOID t.InvCode t.cDeptID t.cMOCode t.iMOSubSN t.cbatch", "", "t.iPeriod t.AutoId"},
      // A row of work in process counts though its quantity be 0: the quantity of the object's
      // order then stands in its place. A row without a quantity does not.
      {kInput, "ca_enmop", "CA0311", "enmop", "", "t.iperiod = :period and t.iOnPdtAmo is not null",
       "t.cPPID t.iOnPdtAmo", "", "t.iperiod"},
      {kInput, "pl_CO_OmBSW", "CA0390", "OmBSW", "", kPeriod, "t.iRealCOID t.cInvCode", "t.iOutQua t.iOutMoney",
       "t.iPeriod"},
      {kInput, "pl_CO_OmCost", "CA0391", "OmCost", "", kPeriod, "t.iRealCOID", "t.fRelCost", "t.iPeriod"},
      {kInput, "ca_mabsw", "CA010101", "mabsw", "", kPeriod, "t.iRealCOID t.cInvCode", "t.iQua t.iMoney", "t.iPeriod"},
      {kInput, "pl_CO_CcCostRate", "GL", "CcCostRate", "", kPeriod, "t.cDeptId t.cAmoId", "t.fRlCost", "t.iPeriod"},

      // The opening balances, and the results of the months before: where the month starts.
      {kInput, "pl_CO_CalResult", "CA0155", "OpenResult", "", "t.iPeriod = 0",
       "t.iRealCOID t.Vouchtype t.cDeptId t.Modid",
       "t.OnLineQuan t.fInvStdCostE t.fInvPriceDifE t.fInvQuanDifE t.fInvQuanDifLE t.fInvVerDifE "
       "t.fLaborStdCostE t.fLaborPriceDifE t.fLaborQuanDifE t.fLaborPriceDifLE t.fLaborQuanDifLE t.fManuFixStdCostE "
       "t.fManuFixPriceDifE t.fManuFixQuanDifE t.fManuFixPriceDifLE t.fManuFixQuanDifLE t.fManuVarStdCostE "
       "t.fManuVarPriceDifE t.fManuVarQuanDifE t.fManuVarPriceDifLE t.fManuVarQuanDifLE t.fOmCostE t.fOmCostDifE "
       "t.fOmCostDifLE",
       "t.iPeriod t.ID"},
      {kInput, "pl_CO_CalResults", "CA0155", "OpenResults", "pl_CO_CalResult j on j.ID = t.ID", "t.iPeriod = 0",
       "j.iRealCOID j.Vouchtype t.cInvCode",
       "t.stdQuanES t.stdQuanED t.StdCostE t.QuanDifE t.quanDifLE t.prcDifE t.fLaborPriceDifLE t.fLaborQuanDifLE "
       "t.fVerDifE",
       "t.iPeriod t.ID j.ID"},
      {kInput, "pl_CO_CalResultCost", "CA0155", "OpenResultCost", "pl_CO_CalResult j on j.ID = t.ID", "t.iPeriod = 0",
       "j.iRealCOID j.Vouchtype t.cAmoID", "t.iAttribute t.fStdCostE t.fPriceDifE t.fQuanDifE", "t.iPeriod t.ID j.ID"},
      {kInput, "pl_CO_InvPriceDif", "CA0155", "OpenInvDif", "", "t.iPeriod = 0", "t.cInvCode",
       "t.fInvPriceDifE t.fInvQuanDifE t.fLaborPriceDifE t.fLaborQuanDifE t.fManuFixPriceDifE t.fManuFixQuanDifE "
       "t.fManuVarPriceDifE t.fManuVarQuanDifE",
       "t.iPeriod"},
      {kInput, "pl_CO_CalResult", "CA0411", "EarlierResult", "", "t.iPeriod > 0 and t.iPeriod < :period",
       "t.iPeriod t.iRealCOID t.Vouchtype", "t.OnLineQuan", "t.ID"},
      {kInput, "pl_CO_CalResults", "CA0411", "EarlierResults", "pl_CO_CalResult j on j.ID = t.ID",
       "t.iPeriod > 0 and t.iPeriod < :period", "t.iPeriod j.iRealCOID j.Vouchtype t.cInvCode", "t.stdQuanED",
       "t.ID j.ID"},
      {kInput, "pl_co_invdif", "CA0411", "EarlierInvDif", "", "t.iPeriod = :prev and :prev > 0", "t.cInvCode",
       "t.fCloseDif", "t.iPeriod"},
      {kInput, "pl_co_invdif_details", "CA0411", "EarlierInvDifWh", "", "t.iPeriod = :prev and :prev > 0",
       "t.cInvCode t.cWhCode", "t.fCloseDif", "t.iPeriod"},

      // The base version: which it is, and its unit costs and bills (the version of the month
      // before for the revaluation of the material in process).
      {kInput, "pl_CO_CoVersion", "CA0412", "BaseVersion", "", "t.DefaultVer = '1'", "t.CoVersion", "",
       "t.DefaultVer t.CoMonth t.CoVersionDesc"},
      {kInput, "CostJustVouchs", "CA0412", "CostJustVouch", "CostJustVouch j on j.ID = t.ID",
       "cast(strftime('%m', j.dCJVDate) as integer) = :period", "t.cInvCode", "t.iPrice", "t.ID j.ID j.dCJVDate"},
      {kInput, "pl_CO_InvStdPrice", "CA0410", "InvStdPrice", "", "t.COVersion in (:version, :oldversion)",
       "t.COVersion t.cInvCode", "t.fInvStdCost t.fOmCostB", ""},
      {kInput, "pl_CO_bom_bom", "CA0410", "bom_bom", "", kVersion, "t.bomid", "", "t.COVersion"},
      {kInput, "pl_CO_Bom_Parent", "CA0410", "bom_parent", "", kVersion, "t.bomid t.ParentId", "", "t.CoVersion"},
      {kInput, "pl_CO_bom_opcomponent", "CA0410", "bom_opcomponent", "", kVersion,
       "t.bomid t.ComponentId t.ByproductFlag", "t.BaseQty", "t.COVersion"},
      {kInput, "pl_CO_bom_AmoCosts", "CA0410", "bom_AmoCosts", "", kVersion, "t.bomid t.cAmoID", "t.fStdCostB",
       "t.COVersion"},
      {kInput, "pl_co_wcmanurate", "CA0410", "wcmanurate", "", kVersion, "t.cDeptID t.cAmoID", "t.fRate",
       "t.COVersion"},

      // The account settings and the options the calculation reads.
      {kInput, "pl_CO_InvCCode", "CA010901", "InvCCode", "", "", "t.cType t.cInvCCode t.cInvType",
       "t.cInvCode t.cInvPrcDifCode t.cInvQanDifCode t.cInvVerDifCode t.cLbrCode t.cLbrPrcDifCode t.cManFixCode "
       "t.cManFixPrcDifCode t.cManVarCode t.cManVarPrcDifCode t.cOMCostCode t.cOMCostDifCode",
       "t.AutoId"},
      {kInput, "pl_CO_CA_CostCDCode", "CA010901", "CostCDCode", "", "", "t.cDeptID t.cAmoID", "t.cCode", ""},
      {kInput, "CA_CostCD", "CA010901", "CostCD", "", "", "t.cDeptID t.cAmoID t.cAmoType", "t.iAttribute", ""},
      // An option without a value reads as on, unlike an option without a row: the value counts as a key.
      {kInput, "accinformation", "CA010101", "options", "",
       "(t.cSysID = 'ca' and t.cName in ('ICYFTMethod', 'bCalDifOnClosed')) or "
       "(t.cSysID = 'aa' and t.cName in ('iStrsPriDecDgt', 'iStrsQuanDecDgt'))",
       "t.cSysID t.cName t.cValue", "", ""},
      {kInput, "CA_IDMAC", "CA010101", "IDMAC", "", "", "t.bType t.cOutID", "", ""},

      // What the neighbouring modules keep: the orders, the bills, the documents and their
      // accounting, the sales, the ledger's accounts and the item master.
      {kInput, "ca_coreal", "MO", "coreal", "",
       "t.iRealCOID in (select iRealCOID from ca_batchmap where iPeriod = :period)",
       "t.iRealCOID t.Modid t.bomid t.cDeptID t.iPartID", "", ""},
      {kInput, "mom_orderdetail", "MO", "orderdetail", "",
       "t.MoDId in (select c.Modid from ca_coreal c join ca_batchmap b on b.iRealCOID = c.iRealCOID "
       "where b.iPeriod = :period)",
       "t.MoDId", "t.Qty t.StartDate t.Status", ""},
      {kInput, "OM_MODetails", "OM", "MODetails", "",
       "t.MODetailsID in (select MODetailsID from pl_CO_OMCOReal where iPeriod = :period)", "t.MODetailsID",
       "t.iQuantity t.dCloseDate", ""},
      {kInput, "bas_part", "BO", "part", "", "t.InvCode in (select cInvCode from pl_CO_OMCOReal where iPeriod = :period)",
       "t.InvCode t.PartId", "", ""},
      {kInput, "bom_parent", "BO", "bomparent", "",
       "t.ParentId in (select p.PartId from bas_part p join pl_CO_OMCOReal o on o.cInvCode = p.InvCode "
       "where o.iPeriod = :period)",
       "t.BomId t.ParentId", "", ""},
      {kInput, "bom_bom", "BO", "bom", "",
       "t.BomId in (select b.BomId from bom_parent b join bas_part p on p.PartId = b.ParentId "
       "join pl_CO_OMCOReal o on o.cInvCode = p.InvCode where o.iPeriod = :period)",
       "t.BomId t.Version", "", ""},
      {kInput, "rdrecord", "ST", "rdrecord", "", kToDate, "t.bRdFlag t.cVouchType t.cWhCode t.cRdCode t.dDate", "",
       "t.ID"},
      {kInput, "rdrecords", "ST", "rdrecords", "rdrecord j on j.ID = t.ID", "date(j.dDate) <= date(:end)",
       "t.cInvCode t.cmocode t.imoseq t.iOMoDID", "t.iQuantity", "t.ID t.AutoID j.ID"},
      {kInput, "IA_Subsidiary", "IA", "IASubsidiary", "",
       "t.iMonth <= :period or date(t.dVouDate) between date(:begin) and date(:end)",
       "t.iMonth t.dVouDate t.bRdFlag t.bSale t.cVouType t.cRdCode t.cInvCode t.cWhCode t.cDepCode",
       "t.iInQuantity t.iOutQuantity t.iInCost t.iOutCost t.iAInPrice t.iAOutPrice t.iDebitDifCost", "t.AutoID"},
      {kInput, "IA_Summary", "IA", "IASummary", "", "t.iMonth = :period", "t.cInvCode t.cWhCode", "t.iNum",
       "t.iMonth"},
      // A sales line's own id goes into the voucher line of its variance.
      {kInput, "SaleBillVouchs", "SA", "sales", "SaleBillVouch j on j.SBVID = t.SBVID",
       "date(j.dDate) between date(:begin) and date(:end)", "j.cSBVCode t.iSBVSubSN t.AutoID t.cInvCode t.cWhCode",
       "t.iQuantity", "t.SBVID j.SBVID j.dDate"},
      {kInput, "code", "GL", "accounts", "",
       "t.ccode in (select cCode from pl_CO_CA_CostCDCode union select cInvCode from pl_CO_InvCCode "
       "union select cInvPrcDifCode from pl_CO_InvCCode union select cInvQanDifCode from pl_CO_InvCCode "
       "union select cInvVerDifCode from pl_CO_InvCCode union select cLbrCode from pl_CO_InvCCode "
       "union select cLbrPrcDifCode from pl_CO_InvCCode union select cManFixCode from pl_CO_InvCCode "
       "union select cManFixPrcDifCode from pl_CO_InvCCode union select cManVarCode from pl_CO_InvCCode "
       "union select cManVarPrcDifCode from pl_CO_InvCCode union select cOMCostCode from pl_CO_InvCCode "
       "union select cOMCostDifCode from pl_CO_InvCCode)",
       "t.ccode", "t.bdept", ""},
      {kInput, "dSign", "GL", "voucherkinds", "", "", "t.csign t.iAdjustFlag t.isignseq", "", ""},
      {kInput, "ca_costcentermap", "BA", "costcentremap", "", "", "t.cCostCenterCode t.cDepCode", "", ""},
      {kInput, "inventory", "BA", "items", "",
       "t.cInvCode in (select cInvCode from pl_CO_InvStdPrice where COVersion = :version)", "t.cInvCode",
       "t.cInvCCode t.cComUnitCode", ""},

      // What the run writes: its results and findings of the month, the month's finished
      // quantities and work in process, its work tables.
      {ReadKind::Output, "pl_CO_CalOption"},
      {ReadKind::Output, "pl_CO_CalResult"},
      {ReadKind::Output, "pl_CO_CalResults"},
      {ReadKind::Output, "pl_CO_CalResultCost"},
      {ReadKind::Output, "pl_CO_CcCostRate"},
      {ReadKind::Output, "pl_co_invdif"},
      {ReadKind::Output, "pl_co_invdif_details"},
      {ReadKind::Output, "pl_CO_CA_SPDf"},
      {ReadKind::Output, "pl_co_ErrDetails"},
      {ReadKind::Output, "pl_CO_CalInputs"},
      {ReadKind::Output, "CA_AmoCt"},
      {ReadKind::Output, "CA_enmom"},
      {ReadKind::Output, "ca_pronb"},
      {ReadKind::Output, "ca_costbom_inv"},
      {ReadKind::Output, "pl_co_inventorynum_details"},
      {ReadKind::Output, "pl_co_temp_feerealcost"},
      {ReadKind::Output, "pl_co_temp_instock_rdcode"},
      {ReadKind::Output, "pl_co_temp_issuedif"},
      {ReadKind::Output, "pl_co_temp_mabsw"},
      {ReadKind::Output, "pl_co_temp_maincoreal"},
      {ReadKind::Output, "pl_co_temp_omdif"},
      {ReadKind::Output, "pl_co_temp_sacost"},
      {ReadKind::Output, "pl_co_temp_usemat"},
      // What the run stands on besides its inputs, confirmed where it writes: the earlier months
      // closed and the month open (and who closed it), the opening balances posted (their figures
      // are inputs), no voucher made of the month, the lines not taken by another user.
      {ReadKind::State, "gl_mend"},
      {ReadKind::State, "CA_cbsys"},
      {ReadKind::State, "pl_CO_InitPost"},
      {ReadKind::State, "GL_accvouch"},
      {ReadKind::State, "CA_control"},
      // The period's mark that its pending lines were replaced, raised for open line forms.
      {ReadKind::State, "CA_LineChange"},
      // The writes counted on the largest inputs, read with their digests.
      {ReadKind::State, "CA_InputWrites"},
      // The names of cost centres in the run's messages.
      {ReadKind::Words, "caq_costcenter"},
      {ReadKind::Words, "ca_depdf"},
      {ReadKind::Words, "department"},
      {ReadKind::Words, "sfc_workcenter"},
      {ReadKind::Fixed, "pl_co_Error_Hint"},
  };
  return reads;
}

namespace {

constexpr const char* kSelectionKey = "@selection";

std::vector<std::string> Words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The statement of an input's digest: its keys, then its figures.
std::string DigestStatement(const CalculationRead& input) {
  const std::vector<std::string> keys = Words(input.keys), figures = Words(input.figures);
  std::string sql = std::string("SELECT ") + db::kDigestFunction + "(" + std::to_string(keys.size());
  for (const auto& list : {keys, figures})
    for (const std::string& column : list) sql += ", " + column;
  sql += std::string(") FROM ") + input.table + " t";
  if (*input.join) sql += std::string(" JOIN ") + input.join;
  if (*input.where) sql += std::string(" WHERE ") + input.where;
  return sql;
}

// Which rows a run of the period read: its dates and earlier period as recorded with its digests,
// its version and the version of the month before as the results hold them.
struct Selection {
  std::string begin, end;
  int prev = 0;
};

std::string SelectionText(const Selection& s) { return s.begin + " " + s.end + " " + std::to_string(s.prev); }

bool ParseSelection(const std::string& text, Selection& s) {
  std::istringstream in(text);
  return static_cast<bool>(in >> s.begin >> s.end >> s.prev);
}

std::string DateOf(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? "" : db::DateText(v.ToDouble()).substr(0, 10); }

std::vector<std::pair<std::string, com::Variant>> Binds(db::Connection& conn, int period, const Selection& s) {
  auto version = [&](int p) {
    const com::Variant v = conn.Scalar("SELECT sVersion FROM pl_CO_CalOption WHERE iPeriod = ?", {{"", com::Variant(p)}});
    return v.IsNull() ? com::Variant("") : v;
  };
  return {{":period", com::Variant(period)},  {":prev", com::Variant(s.prev)},
          {":version", version(period)},      {":oldversion", version(period - 1)},
          {":begin", com::Variant(s.begin)},  {":end", com::Variant(s.end)}};
}

std::string Digest(db::Connection& conn, const std::string& statement,
                   const std::vector<std::pair<std::string, com::Variant>>& binds) {
  return conn.Scalar(statement, binds).ToString();
}

// The write counts of the tables whose writes are counted, by table in lower case: only of a table
// that has all three of its triggers, since a table made again has none until start-up makes them
// (and starts its count afresh). None in a company without the counts.
std::map<std::string, std::string> WriteCounts(db::Connection& conn) {
  std::map<std::string, std::string> counts;
  std::map<std::string, int> triggers;
  bool counted = false;
  for (const auto& row : conn.Run("SELECT type, lower(tbl_name), lower(name) FROM sqlite_master WHERE "
                                  "(type = 'table' AND lower(name) = 'ca_inputwrites') OR "
                                  "(type = 'trigger' AND lower(name) LIKE 'ca\\_inputwrites\\_%' ESCAPE '\\')",
                                  {})
                             .rows.rows) {
    const std::string table = row[1].ToString(), name = row[2].ToString();
    if (row[0].ToString() == "table") counted = true;
    for (const char* event : {"_insert", "_delete", "_update"})
      if (name == "ca_inputwrites_" + table + event) ++triggers[table];
  }
  if (!counted) return counts;
  for (const auto& row : conn.Run("SELECT lower(cTable), iWrites FROM CA_InputWrites", {}).rows.rows)
    if (triggers[row[0].ToString()] == 3 && !row[1].IsNull()) counts[row[0].ToString()] = row[1].ToString();
  return counts;
}

// What an input's digest stands on besides the rows: the write counts of the tables its statement
// reads (each name after FROM or JOIN) and the values of the selection it uses. "" when a table it
// reads is not counted: its digest is then taken every time.
std::string Stamp(const std::string& statement, const std::map<std::string, std::string>& counts,
                  const std::vector<std::pair<std::string, com::Variant>>& binds) {
  std::string stamp, word, last;
  for (size_t i = 0; i <= statement.size(); ++i) {
    const char c = i < statement.size() ? statement[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += com::AsciiLower(c);
      continue;
    }
    if (word.empty()) continue;
    if (last == "from" || last == "join") {
      const auto it = counts.find(word);
      if (it == counts.end()) return "";
      stamp += word + "=" + it->second + " ";
    }
    last = std::move(word);
    word.clear();
  }
  for (const auto& [name, value] : binds)
    if (statement.find(name) != std::string::npos) stamp += name + "=" + value.ToString() + " ";
  return stamp;
}

}  // namespace

void RecordCalculationInputs(db::Connection& conn, int period) {
  const Selection s{DateOf(G().gCalBeginDate), DateOf(G().gCalEndDate), G().gCalPrevPeriod};
  const com::Variant p(period);
  // The digests the period's last run recorded: one whose stamp still holds is taken again as it is.
  std::map<std::string, std::pair<std::string, std::string>> before;
  for (const auto& row : conn.Run("SELECT cFunction, cDigest, cStamp FROM pl_CO_CalInputs WHERE iPeriod = ? AND "
                                  "cStamp IS NOT NULL",
                                  {{"", p}})
                             .rows.rows)
    before[row[0].ToString()] = {row[1].ToString(), row[2].ToString()};
  conn.Run("DELETE FROM pl_CO_CalInputs WHERE iPeriod = ?", {{"", p}});
  const std::string insert = "INSERT INTO pl_CO_CalInputs (iPeriod, cFunction, cDigest, cStamp) VALUES (?, ?, ?, ?)";
  conn.Run(insert, {{"", p}, {"", com::Variant(kSelectionKey)}, {"", com::Variant(SelectionText(s))}, {"", com::Variant::Null()}});
  const auto binds = Binds(conn, period, s);
  const auto counts = WriteCounts(conn);
  for (const CalculationRead& input : CalculationReads()) {
    if (input.kind != ReadKind::Input) continue;
    const std::string statement = DigestStatement(input), stamp = Stamp(statement, counts, binds);
    const auto it = before.find(input.key);
    const std::string digest =
        !stamp.empty() && it != before.end() && it->second.second == stamp ? it->second.first : Digest(conn, statement, binds);
    conn.Run(insert, {{"", p},
                      {"", com::Variant(input.key)},
                      {"", com::Variant(digest)},
                      {"", stamp.empty() ? com::Variant::Null() : com::Variant(stamp)}});
  }
}

std::vector<std::string> ChangedCalculationInputs(db::Connection& conn, int period) {
  std::map<std::string, std::pair<std::string, std::string>> recorded;
  for (const auto& row : conn.Run("SELECT cFunction, cDigest, ifnull(cStamp, '') FROM pl_CO_CalInputs WHERE iPeriod = ?",
                                  {{"", com::Variant(period)}})
                             .rows.rows)
    recorded[row[0].ToString()] = {row[1].ToString(), row[2].ToString()};
  std::vector<std::string> changed;
  // A month calculated before its runs recorded their selection holds digests of another kind:
  // its inputs stand as read until it is calculated again.
  Selection s;
  const auto selection = recorded.find(kSelectionKey);
  if (selection == recorded.end() || !ParseSelection(selection->second.first, s)) return changed;
  const auto binds = Binds(conn, period, s);
  const auto counts = WriteCounts(conn);
  for (const CalculationRead& input : CalculationReads()) {
    if (input.kind != ReadKind::Input) continue;
    // An input known since the month was calculated stands as read too.
    const auto it = recorded.find(input.key);
    if (it == recorded.end() || std::find(changed.begin(), changed.end(), input.function) != changed.end()) continue;
    // Tables not written since the digest was taken hold the rows it was taken of.
    const std::string statement = DigestStatement(input);
    if (!it->second.second.empty() && it->second.second == Stamp(statement, counts, binds)) continue;
    if (it->second.first != Digest(conn, statement, binds)) changed.emplace_back(input.function);
  }
  return changed;
}

std::string InputFunctionList(const std::vector<std::string>& codes) {
  std::string out;
  for (const std::string& c : codes) {
    // A menu code as the user finds it in the menu; a neighbouring module by its name.
    const std::string shown = c.rfind("CA", 0) == 0 ? c : GetText("Norv.ca.tekvar.calcinputs.module." + c);
    out += (out.empty() ? "" : ", ") + shown;
  }
  return out;
}

}  // namespace ca
