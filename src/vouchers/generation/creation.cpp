// The generation run ("vouch"): under the run lock, the marked lines get their run's voucher
// numbers, their rows in the ledger's voucher interface table and their voucher recorded, all in
// one transaction on the module connection; then the ledger's voucher window shows the vouchers.
#include <map>
#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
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
#include "vouchers/common/kinds.h"
#include "vouchers/generation/frmvocre.h"
#include "vouchers/generation/runnumber.h"
#include "vouchers/generation/voucherrows.h"

namespace ca {

namespace {

constexpr const char* kCreationErrorTitleKey = "Norv.ca.tekvar.frmbackground.00706";
// The label of a run's one voucher as stored in the ledger; the screens show it by its name in the
// texts' enumeration of voucher labels (enum_ca_coutsign), as they show a kind by its name.
constexpr const char* kOneVoucherLabel = "结转标准及差异";

// The login date as "yyyy-m-d", without leading zeros.
std::string CreationDateText(const com::Variant& date) {
  return com::CStr(com::Year(date)) + "-" + com::CStr(com::Month(date)) + "-" + com::CStr(com::Day(date));
}

}  // namespace

std::string frmvocre::ClaimStatements(const std::vector<std::string>& lists, const std::string& userId) {
  const std::string user = SqlEscape(userId);
  std::string sql;
  for (const std::string& list : lists)
    sql += "  update pl_CO_CA_SPDf set cuser = N'" + user + "' where id in (" + list +
           ")  and isnull(cuser,'') = '' or cuser = N'" + user + "'";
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

std::string frmvocre::UnbalancedQuery(const std::string& table) {
  return "select coutno_id from " + table +
         " where coutsysname = N'CA' group by coutno_id having abs(sum(md) - sum(mc)) > 0.00005";
}

void frmvocre::Vouch() {
  if (!HasSelectedLine()) return;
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
  // Emptied only under the run lock: another run's rows may be in the table until then.
  if (!RunStep([&] {
        CurrentTempDb().Execute("DELETE from " + CurrentLedger().InterfaceTableName(), 128);
      })) {
    com::Try([&] { ReleaseTaskLock(); });
    return;
  }
  SetMousePointer(11);
  ui::DoEvents();
  const bool ran = CreateVouchers(gKMunit);
  SetMousePointer(0);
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

  // Each marked line's voucher (the first row of an id wins, numbered once the run has its
  // number) and the id lists of the run.
  std::vector<std::pair<long, std::string>> kinds;
  std::vector<std::string> lists;
  m_LineIdList.clear();
  size_t inList = 0;
  for (int r = 1; r < SGD1.Rows(); ++r) {
    if (SGD1.TextMatrix(r, vocre::kMark).empty()) continue;
    const long id = static_cast<long>(com::Val(com::Variant(SGD1.TextMatrix(r, vocre::kId))));
    // The list shows the kind's name; the voucher carries the stored kind.
    kinds.emplace_back(id, StoredName(kKindNames, SGD1.TextMatrix(r, vocre::kType)));
    if (SGD1.TextMatrix(r, vocre::kMark) != "Y") continue;
    if (inList == 0) lists.emplace_back();
    lists.back() += (inList ? "," : "") + std::to_string(id);
    m_LineIdList += (m_LineIdList.empty() ? "" : ",") + std::to_string(id);
    if (++inList == kIdsPerList) inList = 0;
  }

  const std::string user = SqlEscape(userId);
  const std::string marked = "where ( cuser <>N'' and bbuild=0 and bdel=0 and cuser= N'" + user + "')";
  // Only a line that gets rows gets the run's number: a number without rows would be marked built
  // when the ledger saves the voucher.
  rows.condition = marked + " and ccomments <> '' and cledsjtid <> '' and cborsjtid <> '' ";
  // A retry runs the whole transaction again: one statement cannot run on its own after the
  // rollback. The retries have the handler's bound.
  std::string refusal;
  const bool written = RunStep([&] {
      refusal.clear();
      auto& conn = CurrentConn();
      db::InTransaction(conn, [&] {
        // Numbered under the write lock: a run of another user that ends meanwhile has its number
        // on its lines by now, and none is given twice.
        run = NextRunNumber(conn);
        rows.vouchers.clear();
        for (const auto& [id, kind] : kinds)
          rows.vouchers.emplace(id, gAutoCard ? std::make_pair(kind + "_" + std::to_string(run), kind)
                                              : std::make_pair(std::to_string(run), std::string(kOneVoucherLabel)));
        conn.Execute("update pl_CO_CA_SPDf set cuser = '' where cuser= N'" + user + "'  ", nullptr, 128);
        conn.Execute(ClaimStatements(lists, userId), nullptr, 128);
        auto first = conn.Execute("select cZwVoucherType from pl_CO_CA_SPDf " + marked + " order by id");
        if (!first || first->Eof()) {
          refusal = NoLineOfRunText(conn, lists, userId);
          com::Raise(db::kErrNoCurrentRecord, refusal, "frmvocre");
        }
        const com::Variant type = first->Fields(0L).Value();
        rows.voucherType = type.IsNull() ? "" : type.ToString();
        conn.Execute("update pl_CO_CA_SPDf set copernum=N'" + std::to_string(run) + "',czwvouchertype=N'" +
                         SqlEscape(rows.voucherType) + "' " + rows.condition,
                     nullptr, 128);
        BuildVoucherRows(conn, rows);
        conn.Execute("update pl_CO_CA_SPDf set copernum = A.coutid, cbordepart =  'B'+ A.cnum , cleddepart =  'L'+ "
                     "A.cnum ,ddate = '" +
                         rows.billDate + "' from #ZWTable A  where pl_CO_CA_SPDf.id = A.id ",
                     nullptr, 128);
        // The ledger would refuse an entry its account asks a department of: the run is not kept.
        refusal = EntriesWithoutDepartment(conn, rows.table);
        if (!refusal.empty()) com::Raise(5, refusal, "frmvocre");
        // Every voucher must balance before the run is kept.
        auto unbalanced = conn.Execute(UnbalancedQuery(rows.table));
        if (unbalanced && !unbalanced->Eof())
          com::Raise(5, GetText("Norv.ca.tekvar.frmvocre.unbalanced", unbalanced->Fields(0L).Value().ToString()),
                     "frmvocre");
      }, db::TransactionMode::Write);
  });
  if (!written) {
    // A run refused for want of lines has said why; any other failure is told here.
    if (refusal.empty()) LangMsgBox(GetText(vocre::kGenerateFailedKey), vbInformation, title);
    SetMousePointer(0);
    return true;
  }
  RunStep([&] {
    gg->SetGlService(G().gGLService);
    gg->SetLogin(G().gLogin);
    gg->ShowVouchers("CA", "CA0602", 0);
  });
  SetMousePointer(0);
  return true;
}

}  // namespace ca
