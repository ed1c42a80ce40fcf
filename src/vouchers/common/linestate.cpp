/*
 * Reads and marks the pending voucher lines in pl_CO_CA_SPDf, with one row per period in
 * CA_LineChange carrying a change stamp and the last writer. A write that changes lines raises the
 * stamp, and a reader compares the stamp it kept with the current one. Hand edits take three steps
 * in a fixed order: they are collected before the calculation deletes its lines, matched with the
 * new lines afterwards, and then put into a message. Old and new lines are matched by a text key
 * made of their origin columns, since the ids of replaced lines do not carry over.
 */
#include "vouchers/common/linestate.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/funcl.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/text.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "stdcost/calculation/calcinputs.h"
#include "vouchers/common/kinds.h"

namespace ca {

namespace {

// A null or closed recordset counts as one without rows, so the read loops below simply do not
// run.
bool Open(const db::RecordsetPtr& rs) { return rs && rs->State() == db::adStateOpen; }
void CloseIfOpen(const db::RecordsetPtr& rs) {
  if (Open(rs)) rs->Close();
}

// Goes through a whole number so that the text has no decimals: 123.0 becomes "123". LineLabels
// keys its map with this form, so callers must look lines up by plain digits.
std::string IdText(const com::Variant& id) { return std::to_string(static_cast<long long>(id.ToDouble())); }

std::string Amount(const com::Variant& amount) { return com::Format(amount, G().gMoneyFormat).ToString(); }

// What a line books and where it comes from: what the calculation writes a line for once, so that a
// new line with the same values stands in the place of an old one.
constexpr const char* kOriginColumns[] = {"cType",   "cPPid",    "cUsePPID",  "cAmoID", "cDeptID",
                                          "cInvCode", "cSBVCode", "iSBVSubSN", "iOrder"};

// Every column gets a leading comma, so the result can only follow another column in the select
// list, and the query must call the lines table l.
std::string OriginSelect() {
  std::string columns;
  for (const char* c : kOriginColumns) columns += std::string(", l.") + c;
  return columns;
}

// Null and blank values give the same key part. The separator after each part keeps "ab","c" apart
// from "a","bc". Both queries whose keys are compared must select through OriginSelect.
std::string OriginKey(db::Recordset& rs) {
  std::string key;
  for (const char* c : kOriginColumns) {
    const com::Variant v = rs.Value(c);
    key += (v.IsNull() ? std::string() : text::Trim(v.ToString())) + '\x1f';
  }
  return key;
}

// Each period once, ascending.
std::vector<int> Distinct(std::vector<int> periods) {
  // unique drops only neighbouring repeats, so the sort has to come first: 3, 1, 3 becomes 1, 3.
  std::sort(periods.begin(), periods.end());
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  return periods;
}

}  // namespace

std::vector<int> PeriodsOfLines(db::Connection& conn, const std::string& where) {
  std::vector<int> periods;
  auto rs = conn.Execute("select distinct iPeriod from pl_CO_CA_SPDf where " + where + " order by iPeriod");
  for (; Open(rs) && !rs->Eof(); rs->MoveNext()) {
    const com::Variant p = rs->Value("iPeriod");
    // Distinct returns a row for null as well, and lines without a period are left out here.
    if (!p.IsNull()) periods.push_back(static_cast<int>(p.ToDouble()));
  }
  CloseIfOpen(rs);
  return periods;
}

std::string StaleCalculationText(db::Connection& conn, const std::vector<int>& periods, const std::string& key,
                                 const std::string& what) {
  std::string text;
  // A month given twice is checked and reported once, and the messages come out in month order.
  for (int period : Distinct(periods)) {
    const std::vector<std::string> changed = ChangedCalculationInputs(conn, period);
    if (!changed.empty())
      text += (text.empty() ? "" : kCrLf) + GetText(key, InputFunctionList(changed), period, what);
  }
  return text;
}

std::map<std::string, std::string> LineLabels(db::Connection& conn, const std::vector<std::string>& ids,
                                              bool withAmount, bool withOrder) {
  std::map<std::string, std::string> labels;
  // Without ids the query would end in "in ()", which is not valid SQL.
  if (ids.empty()) return labels;
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + id;
  // The cost object's order line and product: an own production object, or an outsourced one of
  // the line's period.
  const std::string order =
      withOrder ? ",case when isnull(l.cUsePPID,0)=1 then o.cOmCode+'-'+convert(nvarchar(10),o.iOmSubSN)+' '+o.cInvCode "
                  "else c.cMOCode+'-'+convert(nvarchar(10),c.iMOSubSN)+' '+c.InvCode end as cOrder"
                : "";
  const std::string objects = withOrder ? " left join caq_coreal_all c on c.iRealCOID=l.cPPid left join "
                                          "pl_CO_OMCOReal o on o.iRealCOID=l.cPPid and o.iPeriod=l.iPeriod"
                                        : "";
  // The left joins keep a line whose department or cost object is not found; the centre then shows
  // its stored code. An id with no line gets no entry in the map, so callers must allow for a
  // missing one.
  auto rs = conn.Execute("select l.ID,l.cType,l.cInvCode,isnull(d.cDepName,l.cDeptID) as cCentre,l.iamo" + order +
                         " from pl_CO_CA_SPDf l left join department d on d.cDepCode=l.cDeptID" + objects +
                         " where l.ID in (" + list + ")");
  for (; Open(rs) && !rs->Eof(); rs->MoveNext()) {
    std::string label = ShownName(kKindNames, NullToEmpty(rs->Value("cType")));
    for (const char* field : {"cOrder", "cInvCode", "cCentre"}) {
      // cOrder is in the select list only when withOrder is set, so it must not be read otherwise.
      if (!withOrder && std::string(field) == "cOrder") continue;
      const std::string part = text::Trim(NullToEmpty(rs->Value(field)));
      // Empty parts are skipped together with their blank, so a line with only an item reads as
      // kind, space, item.
      if (!part.empty()) label += " " + part;
    }
    const com::Variant amount = rs->Value("iamo");
    if (withAmount && !amount.IsNull()) label += " " + Amount(amount);
    labels[IdText(rs->Value("ID"))] = label;
  }
  CloseIfOpen(rs);
  return labels;
}

// --- another user's change of a period's lines ----------------------------------------------------

void MarkLinesChanged(db::Connection& conn, const std::vector<int>& periods, const std::string& function) {
  const std::string user = G().gLogin ? CurrentLogin().UserId() : "";
  for (int period : Distinct(periods)) {
    const std::string p = std::to_string(period);
    long changed = 0;
    // The update's row count decides whether the period already has its row. A stamp of 4 becomes
    // 5, while a period without a row gets one with stamp 1.
    conn.Execute("update CA_LineChange set iStamp = iStamp + 1, cFunction = N" + SqlQuote(function) + ", cuser = N" +
                     SqlQuote(user) + ", dChanged = getdate() where iPeriod = " + p,
                 &changed, db::adExecuteNoRecords);
    if (changed == 0)
      conn.Execute("insert into CA_LineChange (iPeriod, iStamp, cFunction, cuser, dChanged) values (" + p + ", 1, N" +
                       SqlQuote(function) + ", N" + SqlQuote(user) + ", getdate())",
                   nullptr, db::adExecuteNoRecords);
  }
  // Runs after the loop, when each period has its row, so it only fills in the writer and leaves
  // the new stamp as it is.
  NoteLinesWriter(conn, periods);
}

void NoteLinesWriter(db::Connection& conn, const std::vector<int>& periods) {
  // Both values are quoted here once, so the statements below add only the N prefix.
  const std::string user = SqlQuote(G().gLogin ? CurrentLogin().UserId() : ""), computer = SqlQuote(SessionComputer());
  for (int period : Distinct(periods)) {
    const std::string p = std::to_string(period);
    long noted = 0;
    conn.Execute("update CA_LineChange set cWriter = N" + user + ", cWriterComputer = N" + computer + " where iPeriod = " + p,
                 &noted, db::adExecuteNoRecords);
    // A new row starts at stamp 0, the value ReadLinesChange also gives for a period without a
    // row. Noting a writer therefore never looks like a change, and the first real change then
    // raises the stamp to 1.
    if (noted == 0)
      conn.Execute("insert into CA_LineChange (iPeriod, iStamp, cWriter, cWriterComputer) values (" + p + ", 0, N" + user +
                       ", N" + computer + ")",
                   nullptr, db::adExecuteNoRecords);
  }
}

LinesWriter LastLinesWriter(db::Connection& conn, int period) {
  LinesWriter writer;
  auto rs = conn.Execute("select cWriter, cWriterComputer from CA_LineChange where iPeriod = " + std::to_string(period));
  if (Open(rs) && !rs->Eof()) {
    writer.user = text::Trim(NullToEmpty(rs->Value("cWriter")));
    writer.computer = text::Trim(NullToEmpty(rs->Value("cWriterComputer")));
  }
  CloseIfOpen(rs);
  return writer;
}

LinesChange ReadLinesChange(db::Connection& conn, int period) {
  LinesChange change;
  auto rs = conn.Execute("select iStamp, cFunction, cuser from CA_LineChange where iPeriod = " + std::to_string(period));
  if (Open(rs) && !rs->Eof()) {
    change.stamp = static_cast<long long>(rs->Value("iStamp").ToDouble());
    change.function = text::Trim(NullToEmpty(rs->Value("cFunction")));
    change.user = text::Trim(NullToEmpty(rs->Value("cuser")));
  }
  CloseIfOpen(rs);
  return change;
}

std::string LinesChangedText(int period, const LinesChange& change) {
  // The reopen mark is no menu code, so it has its own text and must be caught before the menu
  // lookup below.
  if (change.function == kLinesReopened) return GetText("Norv.ca.tekvar.linestate.reopened", period, change.user);
  // The function by its menu's name and code, as the lock refusals name it.
  return GetText("Norv.ca.tekvar.linestate.changed", period, change.user,
                 CurrentTextService().Lookup("Norv.ca.menu." + change.function, 0), change.function);
}

// --- hand edits the calculation replaces ------------------------------------------------------------

std::vector<HandEdit> StoredHandEdits(db::Connection& conn, int period) {
  std::vector<HandEdit> edits;
  std::vector<std::string> ids;
  // Takes unbuilt lines whose amount differs from the calculated one, such as 120 over 100. A null
  // amount counts as 0, so it is an edit against 100 but not against 0. Lines without a calculated
  // amount are left out.
  auto rs = conn.Execute("select l.ID, l.iamo, l.iCalAmo" + OriginSelect() + " from pl_CO_CA_SPDf l where l.iPeriod = " +
                         std::to_string(period) +
                         " and isnull(l.bbuild, 0) = 0 and l.iCalAmo is not null and isnull(l.iamo, 0) <> l.iCalAmo "
                         "order by l.ID");
  for (; Open(rs) && !rs->Eof(); rs->MoveNext()) {
    HandEdit e;
    // The id stands in as the label until all rows are read, so that one query after the loop can
    // name them all. An edit whose line gets no label keeps its id.
    e.label = IdText(rs->Value("ID"));
    e.key = OriginKey(*rs);
    e.stored = rs->Value("iamo");
    e.calculated = rs->Value("iCalAmo");
    ids.push_back(e.label);
    edits.push_back(std::move(e));
  }
  CloseIfOpen(rs);
  const auto labels = LineLabels(conn, ids, false, true);
  for (HandEdit& e : edits)
    if (const auto at = labels.find(e.label); at != labels.end()) e.label = at->second;
  return edits;
}

void FindReplacements(db::Connection& conn, int period, std::vector<HandEdit>& edits) {
  if (edits.empty()) return;
  // The first new line of each kind and origin (the calculation writes one).
  std::map<std::string, com::Variant> written;
  auto rs = conn.Execute("select l.iamo" + OriginSelect() + " from pl_CO_CA_SPDf l where l.iPeriod = " +
                         std::to_string(period) + " and isnull(l.bbuild, 0) = 0 order by l.ID");
  for (; Open(rs) && !rs->Eof(); rs->MoveNext()) written.emplace(OriginKey(*rs), rs->Value("iamo"));
  CloseIfOpen(rs);
  for (HandEdit& e : edits) {
    const auto at = written.find(e.key);
    // Only the key decides this, so a new line whose amount is null still counts as a replacement.
    e.replaced = at != written.end();
    e.replacedBy = e.replaced ? at->second : com::Variant();
  }
}

std::string ReplacedHandEditsMessage(const std::vector<HandEdit>& edits) {
  if (edits.empty()) return "";
  CutList list;
  // Both texts get their values in the same order; for an edit without a new line the third one is
  // empty, which keeps the calculated amount in fourth place.
  for (const HandEdit& e : edits)
    if (list.NextShown())
      list.Add(GetText(e.replaced ? "Norv.ca.tekvar.linestate.editreplaced" : "Norv.ca.tekvar.linestate.editgone",
                       e.label, Amount(e.stored), e.replaced ? Amount(e.replacedBy) : std::string(),
                       Amount(e.calculated)));
  return GetCountText("Norv.ca.tekvar.linestate.editsreplacedone", "Norv.ca.tekvar.linestate.editsreplaced",
                      list.Count()) +
         list.Text();
}

}  // namespace ca
