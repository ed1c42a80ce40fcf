// The generation run ("vouch"): under the run lock, the marked lines get their run's voucher
// numbers, their rows in the ledger's voucher interface table and their voucher recorded, all in
// one transaction on the module connection; then the ledger's voucher window shows the vouchers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/handle.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/common/kinds.h"
#include "vouchers/common/linestate.h"
#include "vouchers/generation/completeline.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/generation/runnumber.h"
#include "vouchers/generation/voucherrows.h"

namespace ca {

namespace {

// Empties a list and gives its memory back: assigning `{}` or clear() keeps a vector's room.
template <class List>
void GiveBack(List& list) {
  List().swap(list);
}

constexpr const char* kCreationErrorTitleKey = "Norv.ca.tekvar.frmbackground.00706";
// The label of a run's one voucher as stored in the ledger; the screens show it by its name in the
// texts' enumeration of voucher labels (enum_ca_coutsign), as they show a kind by its name.
constexpr const char* kOneVoucherLabel = "结转标准及差异";
// The login date as "yyyy-m-d", without leading zeros.
std::string CreationDateText(const com::Variant& date) {
  return com::CStr(com::Year(date)) + "-" + com::CStr(com::Month(date)) + "-" + com::CStr(com::Day(date));
}

// `lines` (line id, what goes with it, in the rows' order) sorted by id, the first of each id kept:
// a month's run names a hundred thousand lines, kept as a sorted list rather than a tree of nodes.
template <class T>
void FirstOfEachId(std::vector<std::pair<long, T>>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  lines.erase(std::unique(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              lines.end());
}

// `ids` in ascending order, each once, as lists of kIdsPerList ids for "id in (...)".
std::vector<std::string> IdLists(std::vector<long> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<std::string> lists;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i % kIdsPerList == 0) lists.emplace_back();
    lists.back() += (i % kIdsPerList ? "," : "") + std::to_string(ids[i]);
  }
  return lists;
}

// The run's lines, named once in a work table at the start of its transaction: the month check,
// the record of the lines, the claims and the look at the claimed lines read their ids from it,
// where each named a month's hundred thousand ids again in a text of its own. The table's ids as
// the statements name them, "id in (...)".
const char* const kRunLinesTable = "#RunLines";
const char* const kRunLineIds = "select ID from #RunLines";

// The work table filled with the lines of `keyLists` (lists of ascending ids) that the line table
// holds.
void FillRunLines(db::Connection& conn, const std::vector<std::string>& keyLists) {
  conn.Execute(DropTempTable(kRunLinesTable), nullptr, db::adExecuteNoRecords);
  conn.Execute(std::string("create table ") + kRunLinesTable + " (ID int not null primary key)", nullptr,
               db::adExecuteNoRecords);
  for (const std::string& list : keyLists)
    conn.Execute(std::string("insert into ") + kRunLinesTable + " (ID) select ID from pl_CO_CA_SPDf where ID in (" +
                     list + ")",
                 nullptr, db::adExecuteNoRecords);
}

}  // namespace

std::string frmvocre::ClaimStatements(const std::vector<std::string>& lists, const std::string& userId) {
  const std::string user = SqlEscape(userId);
  std::string sql;
  // The test of the claim is bracketed: unbracketed, "or cuser = user" made each statement rewrite
  // every line the earlier lists had claimed, which grew with the square of a month's lines.
  for (const std::string& list : lists)
    sql += "  update pl_CO_CA_SPDf set cuser = N'" + user + "' where id in (" + list +
           ")  and (isnull(cuser,'') = '' or cuser = N'" + user + "')";
  return sql;
}

std::string frmvocre::NoLineOfRunText(db::Connection& conn, const std::vector<std::string>& lists,
                                      const std::string& userId) {
  // The marked lines the run could not claim: taken by other users since they were marked, or
  // built or set aside meanwhile.
  std::string users;
  for (const std::string& list : lists) {
    auto rs = conn.Execute("select distinct cuser from pl_CO_CA_SPDf where id in (" + list +
                           ") and isnull(cuser, '') <> '' and cuser <> N'" + SqlEscape(userId) + "' order by cuser");
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      const std::string user = com::CStr(NormalizeValue(rs->Fields(0L).Value()));
      if (!user.empty() && (", " + users + ", ").find(", " + user + ", ") == std::string::npos)
        users += (users.empty() ? "" : ", ") + user;
    }
  }
  return users.empty() ? GetText("Norv.ca.tekvar.frmvocre.NoLineLeft")
                       : GetText("Norv.ca.tekvar.frmvocre.ClaimedByOthers", com::Variant(users));
}

std::string frmvocre::UnbalancedQuery(const std::string& table, const std::vector<std::string>& numbers) {
  return "select coutno_id from " + table + " where coutsysname = N'CA' and " + OfVouchers("coutno_id", numbers) +
         " group by coutno_id having abs(sum(md) - sum(mc)) > 0.00005";
}

void frmvocre::Vouch() {
  // Nothing marked: the run ends at once, and says so.
  if (!HasSelectedLine()) {
    LangMsgBox(GetText("Norv.ca.tekvar.frmvocre.NothingMarked"), vbInformation, GetText("Norv.ca.tekvar.frmvocre.04509"));
    return;
  }
  std::string userId;
  if (!RunStep([&] {
        userId = CurrentLogin().UserId();
        if (!m_TaskLock) m_TaskLock = std::make_unique<handle>();
        m_TaskLock->gid = "0";
        m_TaskLock->gAuth = gAutoCard ? "1" : "0";
        m_TaskLock->guser = userId;
        m_TaskLock->gcomputer = CurrentLedger().ComputerName();
        m_TaskLock->gsource = "create";
      }))
    return;
  if (!m_TaskLock->funtask()) {
    if (!m_TaskLock->gDescription.empty())
      LangMsgBox(m_TaskLock->gDescription, vbInformation, GetText("Norv.ca.tekvar.frmvocre.04509"));
    return;
  }
  // A run whose portal ended at its window gives its lines back before this one looks at them.
  GiveBackEndedRuns([this](const std::function<void()>& step) { return RunStep(step); },
                    GetText("Norv.ca.tekvar.frmvocre.04509"));
  // The interface table is not emptied: it is this computer's, and holds the vouchers that the
  // windows of its other users show. The run writes, checks and shows the rows of its own vouchers
  // alone, under numbers no other run or reversal has.
  SetMousePointer(11);
  ui::DoEvents();
  const bool ran = CreateVouchers(gKMunit);
  SetMousePointer(0);
  // The vouchers the window did not save give their lines back before anyone may edit them.
  UndoUnsavedVouchers();
  ReleaseRunLines();
  com::Try([&] { ReleaseTaskLock(); });
  if (!ran) return;
  subshow();
  RunStep([&] {
    CurrentSuiteDb("frmvocre").Execute(
        "update pl_CO_CA_SPDf set cuser = '' where cuser= N'" + SqlEscape(userId) + "'  ", 128);
  });
  ClearSelection();
  RestoreSelectCaption();
  com::Try([&] { SetTBStyle(); });
}

bool frmvocre::CreateVouchers(bool merge) {
  SetMousePointer(11);
  const std::string title = GetText(kCreationErrorTitleKey);
  int32_t run = 0;
  VoucherRowRun rows;
  std::string userId;
  if (!RunStep([&] {
        AssignVoucherGroups();
        auto& login = CurrentLogin();
        userId = login.UserId();
        rows.merge = merge;
        rows.several = gAutoCard;
        rows.period = G().gLoginPeriod;
        rows.billDate = CreationDateText(login.LoginDate());
        rows.maker = login.UserName();
        rows.year = login.LoginYear();
        rows.table = CurrentLedger().InterfaceTableName();
      }))
    return false;

  // The run holds the record lock of each marked line, as a single mark takes it, until it ends:
  // a line another user is editing is left out and named, and nobody starts editing a line while
  // it goes into a voucher.
  // A probe's earlier run may still hold its lines.
  ReleaseRunLines();
  CutList leftOut;
  // The marked rows, and by line id the first row of each id.
  std::vector<std::pair<long, int>> inRowOrder;
  for (int r = 1; r < SGD1.Rows(); ++r)
    if (SGD1.TextMatrix(r, vocre::kMark) == "Y") inRowOrder.emplace_back(LineIdAt(r), r);
  std::vector<std::pair<long, int>> markedRows = inRowOrder;
  FirstOfEachId(markedRows);
  const auto rowOfId = [&](long id) {
    const auto at = std::lower_bound(markedRows.begin(), markedRows.end(), std::make_pair(id, 0));
    return at != markedRows.end() && at->first == id ? at->second : -1;
  };
  std::vector<std::string> markedIds;
  for (const auto& [id, r] : inRowOrder)
    if (rowOfId(id) == r) markedIds.push_back(std::to_string(id));
  GiveBack(inRowOrder);
  // Locked in the order of the lock table's key; the lines refused are named in the rows' order.
  std::sort(markedIds.begin(), markedIds.end());
  std::vector<std::pair<std::string, std::string>> refused;
  if (!RunStep([&] { m_RunLocked = SetUpLineLock(m_RunLineLock, "").funtaskEach(markedIds, refused); })) return false;
  GiveBack(markedIds);  // the ids the run holds are m_RunLocked now
  std::stable_sort(refused.begin(), refused.end(),
                   [&](const auto& a, const auto& b) { return rowOfId(std::stol(a.first)) < rowOfId(std::stol(b.first)); });
  for (const auto& [id, why] : refused) {
    const int r = rowOfId(std::stol(id));
    SGD1.SetTextMatrix(r, vocre::kMark, "");
    if (leftOut.NextShown()) leftOut.Add(LineLabel(r) + ": " + why);
  }
  // The rows of the lines the run holds, by id; `found` tells which of them the run read again.
  std::vector<std::pair<long, int>> rowOf;
  rowOf.reserve(m_RunLocked.size());
  for (const std::string& id : m_RunLocked) rowOf.emplace_back(std::stol(id), rowOfId(std::stol(id)));
  std::sort(rowOf.begin(), rowOf.end());
  GiveBack(markedRows);
  std::vector<char> found;
  auto tellLeftOut = [&](const CutList& list) {
    if (list.Count() == 0) return;
    LangMsgBox(GetCountText("Norv.ca.tekvar.frmvocre.RunLeftOutOne", "Norv.ca.tekvar.frmvocre.RunLeftOut",
                            list.Count()) + list.Text(),
               vbInformation, GetText("Norv.ca.tekvar.frmvocre.04509"));
  };
  if (!HasSelectedLine()) {
    tellLeftOut(leftOut);
    SetMousePointer(0);
    return true;
  }

  // Each marked line's voucher (the first row of an id wins, numbered once the run has its
  // number) and the id lists of the run. A line keeps the number of its kind (and centre) among
  // the few the run names.
  struct Kind {
    std::string kind, centre;
  };
  std::vector<Kind> kinds;
  std::map<std::pair<std::string, std::string>, uint32_t> kindNumbers;
  std::map<std::string, std::string> storedKinds;  // the name shown -> the stored kind
  std::vector<std::pair<long, uint32_t>> lineKinds;
  std::vector<long> listed;  // the marked lines' ids, in the rows' order
  m_LineIdList.clear();
  for (int r = 1; r < SGD1.Rows(); ++r) {
    if (SGD1.TextMatrix(r, vocre::kMark).empty()) continue;
    const long id = LineIdAt(r);
    // The list shows the kind's name; the voucher carries the stored kind.
    const std::string& shown = SGD1.TextMatrix(r, vocre::kType);
    auto stored = storedKinds.find(shown);
    if (stored == storedKinds.end()) stored = storedKinds.emplace(shown, StoredName(kKindNames, shown)).first;
    const auto [number, added] = kindNumbers.emplace(
        std::make_pair(stored->second, gDeppart ? text::Trim(SGD1.TextMatrix(r, vocre::kCostCentre)) : std::string()),
        static_cast<uint32_t>(kinds.size()));
    if (added) kinds.push_back({number->first.first, number->first.second});
    lineKinds.emplace_back(id, number->second);
    if (SGD1.TextMatrix(r, vocre::kMark) != "Y") continue;
    listed.push_back(id);
    m_LineIdList += (m_LineIdList.empty() ? "" : ",") + std::to_string(id);
  }

  FirstOfEachId(lineKinds);
  // The marked lines in lists of ascending ids, for the run's table of its lines: a list in the
  // rows' order spans the whole table, so that each list's writes went to pages all over it.
  std::vector<std::string> keyLists = IdLists(listed);
  GiveBack(listed);

  const std::string user = SqlEscape(userId);
  const std::string marked = "where ( cuser <>N'' and bbuild=0 and bdel=0 and cuser= N'" + user + "')";
  // Only a line that gets rows gets the run's number: a number without rows would be marked built
  // when the ledger saves the voucher.
  rows.condition = marked + " and ccomments <> '' and cledsjtid <> '' and cborsjtid <> '' ";

  // A claimed line whose figures differ from what its row shows: its row and the stored figures.
  struct Changed {
    int row;
    std::map<int, std::string> now;  // column of SGD1 -> the stored value as the cell shows it
  };
  std::vector<Changed> changes;
  struct ChangedSinceShown {};
  CutList runLeftOut;
  // Reads the marked lines after the claim: those the run does not take are named with why; a
  // taken line must still be what its row shows.
  auto compareWithShown = [&](db::Connection& conn) {
    auto rs = conn.Execute("select id, cuser, bbuild, bdel, " + LinePartColumns() +
                           " from pl_CO_CA_SPDf where id in (" + kRunLineIds + ") order by id");
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      // A field as its cell shows it: trimmed, "" for Null (what NormalizeValue and CellText
      // make of it, without their wrapping for each of a month's hundred thousand lines).
      auto field = [&](const char* name) { return text::Trim(com::TextOf(rs->Fields(name).Value())); };
      auto flag = [&](const char* name) { return com::CBool(com::Variant(field(name))); };
      const long id = static_cast<long>(rs->Fields(0L).Value().ToDouble());
      const auto at = std::lower_bound(rowOf.begin(), rowOf.end(), std::make_pair(id, 0));
      if (at == rowOf.end() || at->first != id || found[at - rowOf.begin()]) continue;
      const int r = at->second;
      found[at - rowOf.begin()] = 1;
      const std::string cuser = field("cuser");
      std::string why;
      const LineValues line = LineValuesOf([&](const char* column) {
        std::string v = field(column);
        return std::strcmp(column, "iamo") == 0 ? com::CStr(com::Format(com::Variant(std::move(v)), G().gMoneyFormat))
                                                : v;
      });
      if (flag("bbuild")) {
        why = GetText("Norv.ca.tekvar.frmvocre.04559");
      } else if (flag("bdel")) {
        why = GetText("Norv.ca.tekvar.frmvocre.SetAsideSince");
      } else if (!IsOwnClaim(cuser)) {
        why = GetText("Norv.ca.tekvar.frmvocre.04556", com::Variant(cuser));
      } else if (const std::string missing = MissingLineParts(line); !missing.empty()) {
        why = missing;
      } else {
        Changed c{r, {}};
        const std::pair<int, const std::string*> shown[] = {{vocre::kAmount, &line.amount},
                                                            {vocre::kSummary, &line.summary},
                                                            {vocre::kDebit, &line.debit},
                                                            {vocre::kCredit, &line.credit},
                                                            {vocre::kVoucherType, &line.voucherType}};
        for (const auto& [col, now] : shown)
          if (SGD1.TextMatrix(r, col) != *now) c.now[col] = *now;
        if (!c.now.empty()) changes.push_back(std::move(c));
        continue;
      }
      if (runLeftOut.NextShown()) runLeftOut.Add(LineLabel(r) + ": " + why);
    }
    // Lines no longer in the table.
    for (size_t i = 0; i < rowOf.size(); ++i)
      if (!found[i] && runLeftOut.NextShown())
        runLeftOut.Add(LineLabel(rowOf[i].second) + ": " + GetText("Norv.ca.tekvar.frmvocre.04559"));
    if (!changes.empty()) throw ChangedSinceShown{};
  };

  // The pages the list and select all read stay in the connection's cache (up to 256 MB) beside
  // what the run reads and writes: the run reads its lines again from the file's cache.
  RunStep([&] { CurrentConn().ReleaseCache(); });
  // A retry runs the whole transaction again: one statement cannot run on its own after the
  // rollback. The retries have the handler's bound; a line changed since it was shown is posted
  // only once its user has seen the new figures and chosen them.
  constexpr int kMostQuestions = 3;
  std::string refusal;
  bool written = false;
  for (int asked = 0;; ++asked) {
    changes.clear();
    written = RunStep([&] {
      refusal.clear();
      changes.clear();
      found.assign(rowOf.size(), 0);
      runLeftOut = leftOut;
      auto& conn = CurrentConn();
      try {
        db::InTransaction(conn, [&] {
          // Each month of the lines must still stand on its calculation where the run writes: a
          // month whose inputs changed since has lines its calculation would no longer write.
          FillRunLines(conn, keyLists);
          const std::vector<int> periods = PeriodsOfLines(conn, std::string("id in (") + kRunLineIds + ")");
          refusal = StaleCalculationText(conn, periods, "Norv.ca.tekvar.frmvocre.RunStale");
          if (!refusal.empty()) com::Raise(kErrLinesRefused, refusal, "frmvocre");
          // Numbered under the write lock: a run of another user that ends meanwhile has its number
          // on its lines by now, and none is given twice.
          run = NextRunNumber(conn);
          rows.vouchers.clear();
          // Several vouchers: one per kind, and per cost centre as well when so chosen.
          std::vector<std::vector<long>*> voucherOfKind;
          for (const Kind& k : kinds)
            voucherOfKind.push_back(&rows.vouchers[gAutoCard ? std::make_pair(k.kind + "_" + std::to_string(run) +
                                                                                  (k.centre.empty() ? "" : "_" + k.centre),
                                                                              k.kind)
                                                             : std::make_pair(std::to_string(run),
                                                                              std::string(kOneVoucherLabel))]);
          for (const auto& [id, kind] : lineKinds) voucherOfKind[kind]->push_back(id);
          // The run and what its lines hold before it, kept for a voucher the window does not save
          // (and for the next user, should this portal end while the window is open).
          RecordRun(conn, run, userId, CurrentLedger().ComputerName(), rows.table);
          RecordRunLines(conn, run, kRunLineIds);
          conn.Execute("update pl_CO_CA_SPDf set cuser = '' where cuser= N'" + user + "'  ", nullptr, 128);
          conn.Execute(ClaimStatements({kRunLineIds}, userId), nullptr, 128);
          compareWithShown(conn);
          auto first = conn.Execute("select cZwVoucherType from pl_CO_CA_SPDf " + marked + " order by id");
          if (!first || first->Eof()) {
            refusal = NoLineOfRunText(conn, {kRunLineIds}, userId);
            com::Raise(db::kErrNoCurrentRecord, refusal, "frmvocre");
          }
          const com::Variant type = first->Fields(0L).Value();
          rows.voucherType = type.IsNull() ? "" : type.ToString();
          conn.Execute("update pl_CO_CA_SPDf set copernum=N'" + std::to_string(run) + "',czwvouchertype=N'" +
                           SqlEscape(rows.voucherType) + "' " + rows.condition,
                       nullptr, 128);
          BuildVoucherRows(conn, rows);
          // A line has a row per side in #ZWTable, both of its voucher: the line is written once.
          conn.Execute("update pl_CO_CA_SPDf set copernum = A.coutid, cbordepart =  'B'+ A.cnum , cleddepart =  'L'+ "
                       "A.cnum ,ddate = '" +
                           rows.billDate + "' from #ZWTable A  where pl_CO_CA_SPDf.id = A.id and A.flag = 1",
                       nullptr, 128);
          RecordRunNumbers(conn, run);
          MarkLinesChanged(conn, periods, "CA0618");
          // The ledger would refuse an entry its account asks a department of: the run is not kept.
          const std::vector<std::string> numbers = RunVoucherNumbers(rows);
          refusal = EntriesWithoutDepartment(conn, rows.table, numbers);
          if (!refusal.empty()) com::Raise(5, refusal, "frmvocre");
          // Every voucher must balance before the run is kept.
          auto unbalanced = conn.Execute(UnbalancedQuery(rows.table, numbers));
          if (unbalanced && !unbalanced->Eof())
            com::Raise(5, GetText("Norv.ca.tekvar.frmvocre.unbalanced", unbalanced->Fields(0L).Value().ToString()),
                       "frmvocre");
        }, db::TransactionMode::Write);
      } catch (const ChangedSinceShown&) {
        // Rolled back: the user chooses below.
      }
    });
    if (!written || changes.empty()) break;
    if (asked == kMostQuestions) {
      // Chosen, but changed yet again each time: nothing is posted, and the user is told so.
      LangMsgBox(GetText("Norv.ca.tekvar.frmvocre.KeptChanging"), vbInformation,
                 GetText("Norv.ca.tekvar.frmvocre.04509"));
      tellLeftOut(leftOut);
      SetMousePointer(0);
      return true;
    }
    CutList named;
    for (const Changed& c : changes) {
      if (!named.NextShown()) continue;
      std::string what;
      for (const auto& [col, now] : c.now)
        what += (what.empty() ? "" : "; ") + SGD1.TextMatrix(0, col) + " " + SGD1.TextMatrix(c.row, col) + " -> " + now;
      named.Add(LineLabel(c.row) + ": " + what);
    }
    const bool post =
        LangMsgBox(GetCountText("Norv.ca.tekvar.frmvocre.ChangedSinceShownOne", "Norv.ca.tekvar.frmvocre.ChangedSinceShown",
                                named.Count()) +
                       named.Text() + kCrLf + kCrLf + GetText("Norv.ca.tekvar.frmvocre.PostOrRefresh"),
                   vbYesNo + vbQuestion, GetText("Norv.ca.tekvar.frmvocre.04509")) == vbYes;
    // The rows show the stored figures either way: chosen, they are what the voucher carries.
    for (const Changed& c : changes)
      for (const auto& [col, now] : c.now) SGD1.SetTextMatrix(c.row, col, now);
    if (!post) {
      tellLeftOut(leftOut);
      SetMousePointer(0);
      return true;
    }
  }
  if (!written) {
    // A run refused for want of lines has said why; any other failure is told here.
    if (refusal.empty()) LangMsgBox(GetText(vocre::kGenerateFailedKey), vbInformation, title);
    tellLeftOut(leftOut);
    SetMousePointer(0);
    return true;
  }
  // Held by this window until it is done: nobody gives the run back meanwhile.
  m_Run = run;
  m_RunWindow = std::make_unique<RunInWindow>(run);
  tellLeftOut(runLeftOut);
  const std::vector<std::string> numbers = RunVoucherNumbers(rows);
  // The window is open for as long as its user takes, and saving a month's vouchers needs memory
  // of its own: the run's lists of lines, a hundred thousand ids each, go before it opens.
  GiveBack(rowOf);
  GiveBack(found);
  GiveBack(lineKinds);
  GiveBack(keyLists);
  rows.vouchers.clear();
  // So are the run's pages: the window reads the run's rows once on this connection and saves them
  // through its own, while this one's cache would keep both.
  RunStep([&] { CurrentConn().ReleaseCache(); });
  RunStep([&] {
    gg->SetGlService(G().gGLService);
    gg->SetLogin(G().gLogin);
    // The window shows the run's own vouchers: the table holds other users' as well.
    gg->ShowVouchers("CA", "CA0602", 0, std::vector<com::Variant>(numbers.begin(), numbers.end()));
  });
  SetMousePointer(0);
  return true;
}

void frmvocre::ReleaseRunLines() {
  if (m_RunLocked.empty()) return;
  com::Try([&] { m_RunLineLock.funendtaskEach(m_RunLocked); });
  m_RunLocked.clear();
}

void frmvocre::UndoUnsavedVouchers() {
  if (m_Run == 0) return;
  GiveBackOwnRun(m_Run, [this](const std::function<void()>& step) { return RunStep(step); },
                 GetText("Norv.ca.tekvar.frmvocre.04509"));
  // A run not given back now is given back by the next one who meets it.
  m_Run = 0;
  m_RunWindow.reset();
  // The give-back read the run's ledger rows and wrote its lines on this connection: the list shown
  // again reads only what is still pending, and the pages stay in the file's cache.
  RunStep([&] { CurrentConn().ReleaseCache(); });
}

}  // namespace ca
