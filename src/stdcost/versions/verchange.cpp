// The change of base version of clsUnitStCost: variances, item costs, the cost adjustment voucher
// with its inventory-accounting rows, and the base flag.
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/types.h"
#include "portal/templates.h"
#include "stdcost/calculation/runguards.h"
#include "stdcost/versions/access.h"
#include "stdcost/versions/clsunitstcost.h"

namespace ca {

namespace {

// Written into the adjustment documents: the ledger keeps the text as written.
constexpr const char* kMemo = "标准成本材料更新差异";

// The login date as every statement of the change writes and compares it.
std::string LoginDay() { return FormatValidDate(CurrentLogin().LoginDate()); }

// The N prefix makes the literal Unicode, so that Chinese text such as kMemo is kept whatever the
// code page of the database.
std::string National(const std::string& text) { return "N" + SqlQuote(text); }

// A version number as a whole number (a text that is none raises the conversion's error).
double Number(const std::string& version) { return com::CDbl(com::Variant(com::TrimBlanks(version))); }

// The key of the change's variance rows, as the procedure stored them.
std::string ChangeKey(const std::string& oldVersion, const std::string& newVersion) {
  // The condition expects the variance table under the alias C and brings no leading "and":
  // callers end their text with it. The day has to be the text MakeVerChgInfo passed as dDate. A
  // differing one would find no rows, and MakeCostJustVouch would then return without a voucher.
  return " C.OldVersion = " + SqlQuote(oldVersion) + " and C.NewVersion = " + SqlQuote(newVersion) + " \r\nand dDate = " +
         SqlQuote(LoginDay());
}

}  // namespace

// The assignments for the set clause of an update whose from clause names the price row P. The
// fCurL columns take the B part of each cost, the fNextL columns the total less that part, with
// null counted as 0: a fLaborStdCost of 12 with a fLaborStdCostB of 5 gives fCurLLaborCost 5 and
// fNextLLaborCost 7.
std::string LevelCostAssignments() {
  return "fCurLLaborCost = isnull(P.fLaborStdCostB,0),  fCurLVarManuCost = isnull(P.fManuVarCostB,0),  "
         "fCurLFixManuCost = isnull(P.fManuFixCostB,0),  fCurLOMCost = isnull(P.fOmCostB,0),  "
         "fNextLLaborCost = isnull(P.fLaborStdCost,0) - isnull(P.fLaborStdCostB,0),  "
         "fNextLVarManuCost = isnull(P.fManuVarCost,0) - isnull(P.fManuVarCostB,0),  "
         "fNextLFixManuCost = isnull(P.fManuFixCost,0) - isnull(P.fManuFixCostB,0),  "
         "fNextLOMCost = isnull(P.fOmCost,0) - isnull(P.fOmCostB,0) ";
}

void clsUnitStCost::RefuseWhileCalculating() {
  const std::string holder = RunningCalculation();
  if (!holder.empty())
    com::Raise(kErrCalculationRefused, GetText("Norv.ca.tekvar.frmVersionManage.calculating", holder), "clsUnitStCost");
}

// Compares the version flagged in the table now with the one the caller took for the base, as
// another user may have changed it meanwhile. With no version flagged, base is empty and a real
// oldVersion is refused.
void clsUnitStCost::ConfirmBaseVersion(const std::string& oldVersion) {
  auto rs = detail::OpenClient("select CoVersion from pl_CO_CoVersion where DefaultVer='1' order by CoVersion",
                               detail::ModuleConn());
  const std::string base = rs->Eof() ? "" : com::TrimBlanks(NullToDefault(rs->GetField(0L).Value(), ""));
  rs->Close();
  if (base != com::TrimBlanks(oldVersion))
    com::Raise(kErrCalculationRefused,
               GetText("Norv.ca.tekvar.frmVersionManage.basemoved", base, com::TrimBlanks(oldVersion)), "clsUnitStCost");
}

// Reads what SetDefaultVer stored when this version became the base. An unknown version or a null
// gives an empty text, which equals no version number, so SetChgVersionData then refuses every
// step back from it.
std::string clsUnitStCost::GetLastVersion(const std::string& version) {
  auto rs = detail::OpenClient("select CoversionLast from pl_co_coversion where Coversion=" + SqlQuote(version),
                               detail::ModuleConn());
  std::string last = rs->Eof() ? "" : com::TrimBlanks(NullToDefault(rs->GetField(0L).Value(), ""));
  rs->Close();
  return last;
}

// Gives the text of the first check that fails, or an empty one when both pass. It raises nothing
// itself: the caller decides what a failure means.
std::string clsUnitStCost::InventoryAccountingFailure() {
  if (CheckIACurPeriod() < G().gLoginPeriod) return GetText("Norv.ca.tekvar.frmVersionManage.iabehind");
  int16_t month = CurrentLogin().LoginMonth();
  if (GetIACheckedThisMonth(month)) return GetText("Norv.ca.tekvar.frmVersionManage.iaposted");
  return "";
}

void clsUnitStCost::SetChgVersionData(std::string& oldVersion, std::string& newVersion,
                                      const MonthState& checkedMonths) {
  // Versions are compared as numbers because as text "10" would sort before "9". Converting them
  // here also lets a version that is no number fail before anything is written.
  const double oldNumber = Number(oldVersion);
  const double newNumber = Number(newVersion);
  // Any higher version may become the base, but the way back leads only to the recorded
  // predecessor. With base 5 whose CoVersionLast is 4, version 4 is accepted and version 3 gets
  // the message.
  if (newNumber < oldNumber && com::TrimBlanks(newVersion) != GetLastVersion(oldVersion)) {
    ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.onlyprevious"));
    return;
  }
  // A running calculation reads the base version where it writes: the change waits for none, it
  // is refused naming the calculation's holder, before anything is written and again under the
  // write lock, which a run begun meanwhile holds to its end.
  RefuseWhileCalculating();
  // The parents are gathered before the transaction, as the procedure has always run.
  GatherParentLLC(oldVersion, newVersion);
  // The checks are repeated and all the writes made in one transaction: an error raised by any
  // step takes back the steps before it, so item costs, voucher and base flag change together or
  // not at all.
  db::InTransaction(CurrentConn(), [&] {
    RefuseWhileCalculating();
    ConfirmBaseVersion(oldVersion);
    // The month and inventory accounting as the window's check found them: another user's close
    // of the month, or inventory accounting gone on in it, leaves the base where it is.
    ConfirmMonthState(CurrentSuiteDb("clsUnitStCost"), checkedMonths, MonthStep::VersionChange,
                      CurrentLogin().LoginMonth());
    if (const std::string failure = InventoryAccountingFailure(); !failure.empty())
      com::Raise(kErrCalculationRefused, failure, "clsUnitStCost");
    // This comes before the voucher, which is built from the variance rows stored here.
    MakeVerChgInfo(oldVersion, newVersion);
    UpdateInvStdCost(newVersion);
    // Only a change to a higher version makes an adjustment voucher. A step back from 5 to 4 still
    // stores variances and updates the item costs.
    if (newNumber > oldNumber) MakeCostJustVouch(oldVersion, newVersion);
    SetDefaultVer(oldVersion, newVersion);
  }, db::TransactionMode::Write);
  ShowInfo(GetText("Norv.ca.tekvar.frmVersionManage.done"));
}

void clsUnitStCost::GatherParentLLC(const std::string& oldVersion, const std::string& newVersion) {
  RunProcedure("Sp_CO_GatherParentLLC",
               {{"iPeriod", db::adInteger, 0, com::Variant(static_cast<int32_t>(CurrentLogin().LoginMonth()))},
                {"NewVersion", db::adVarChar, 20, com::Variant(newVersion)},
                {"OldVersion", db::adVarChar, 20, com::Variant(oldVersion)}},
               false);
}

void clsUnitStCost::MakeVerChgInfo(const std::string& oldVersion, const std::string& newVersion) {
  RunProcedure("Sp_CO_CoVerChgInfo",
               {{"NewVersion", db::adVarChar, 20, com::Variant(newVersion)},
                {"OldVersion", db::adVarChar, 20, com::Variant(oldVersion)},
                {"cChgMan", db::adVarChar, 20, com::Variant(CurrentLogin().UserName())},
                {"dDate", db::adVarChar, 10, com::Variant(LoginDay())}});
}

// Both updates run as one batch because they share the variable @NewVersion, which lives no longer
// than its batch. The inner joins leave items without a price row in the new version at their
// present costs, while a price row with a null cost sets iInvRCost to 0.
void clsUnitStCost::UpdateInvStdCost(const std::string& newVersion) {
  const std::string made =
      " from pl_CO_InvStdPrice P inner join inventory I on I.cInvCode=P.cInvCode";
  const std::string where = " where P.COVersion=@NewVersion and (I.bSelf='1' or I.bProxyForeign='1')";
  CurrentConn().Execute("declare @NewVersion nvarchar(20)\r\nset @NewVersion=" + SqlQuote(newVersion) + kCrLf +
                 "update I set iInvRCost=isnull(P.fInvStdCost,0)" + made + where + kCrLf +
                 "update S set " + LevelCostAssignments() + made + " inner join inventory_sub S on S.cInvSubCode=I.cInvCode" + where);
}

// Writes the voucher header, then its lines from the variance rows, then posts both through
// PostCostJustToIA. It runs inside the transaction of SetChgVersionData and relies on
// MakeVerChgInfo having run for the same versions and day.
void clsUnitStCost::MakeCostJustVouch(const std::string& oldVersion, const std::string& newVersion) {
  const std::string key = ChangeKey(oldVersion, newVersion);
  // Looks for one variance other than 0 first, so that a change without differences leaves no
  // empty voucher header behind.
  auto any = detail::OpenClient("select top 1 1 from pl_CO_CoVerStDif C where  C.cType = 1 and C.fStDif<>0 and" + key,
                                detail::ModuleConn());
  const bool variances = !any->Eof();
  any->Close();
  if (!variances) return;
  const std::string day = National(LoginDay());
  const std::string user = National(CurrentLogin().UserName());
  CurrentConn().Execute("insert into CostJustVouch (dCJVDate,cMaker,cAccounter,cMemo) values (" + day + "," + user + "," +
                 user + "," + National(kMemo) + ")");
  // The row just inserted, whatever other users insert meanwhile.
  auto rs = detail::OpenClient("select AutoID=@@IDENTITY", detail::ModuleConn());
  const com::Variant identity = rs->Eof() ? com::Variant::Null() : rs->GetField(0L).Value();
  rs->Close();
  // Without the header's key the lines could not be tied to it, so the error ends the whole
  // change.
  if (identity.IsNull()) com::Raise(3021, "CostJustVouch", "clsUnitStCost");
  const long id = identity.ToLong();
  const std::string voucher = std::to_string(id);
  // From here id and AutoID are the same number. A header with AutoID 57 gets id 57 and its lines
  // ID 57, and the last update of PostCostJustToIA finds the header by that id.
  CurrentConn().Execute("update costjustvouch set id=autoid where autoid=" + voucher);
  // The line's iPrice holds the difference fStDif, not a price. The old and new prices go to
  // iCjvbcost and iCjvaCost.
  CurrentConn().Execute(
      "insert into CostJustVouchs (ID,cUnitCode,cInvCode,iNum,iCjvbcost,iCjvaCost,iPrice) select " + voucher +
      ",Null,C.cInvCode,C.fInvQuan,C.fOldPrice,C.fNewPrice,C.fStDif from pl_CO_CoVerStDif C where C.cType = 1 and" +
      key + " order by C.cInvCode");
  PostCostJustToIA(id);
}

void clsUnitStCost::PostCostJustToIA(long voucherId) {
  const std::string voucher = std::to_string(voucherId);
  const std::string day = National(LoginDay());
  const std::string user = National(CurrentLogin().UserName());
  const std::string month = std::to_string(CurrentLogin().LoginMonth());
  std::string frees, lineFrees, freesMatch;
  // The two column lists must keep the same order, since the insert pairs them by position. In the
  // match, a summary row with a blank cFree column accepts any line, while one holding a value
  // accepts only lines with that value.
  for (int i = 1; i <= 10; ++i) {
    const std::string c = "cFree" + std::to_string(i);
    frees += "," + c;
    lineFrees += ",B." + c;
    freesMatch += " and (isnull(S." + c + ",'')='' or S." + c + "=isnull(B." + c + ",''))";
  }
  // Each voucher line becomes one row, with the difference both as incoming amount (iAInPrice) and
  // as credit difference (iCreditDifCost). Columns and select list are paired by position, so a
  // column added to one needs its value at the same place in the other.
  CurrentConn().Execute(
      "insert into IA_Subsidiary (bRdFlag,cVouType,bMoneyFlag,cInvCode,iInCost,iAInPrice,cWhCode,dVouDate,"
      "iDebitDifCost,iCreditDifCost,cDepCode,cBusType,cBusCode,cVouCode,iPZID,ID,bFlag,bSale,cMemo,dKeepDate,iMonth,"
      "cAccounter,cMaker" +
      frees + ") select 1,'22',1,B.cInvCode,B.iCjvaCost,B.iPrice,B.cUnitCode," + day +
      ",Null,B.iPrice,Null,Null,Null,A.AutoID,A.AutoID,B.AutoID,0,0," + National(kMemo) + "," + day + "," + month + "," +
      user + "," + user + lineFrees +
      " from CostJustVouch A inner join CostJustVouchs B on B.ID=A.AutoID where A.AutoID=" + voucher +
      " order by B.AutoID");
  // The amount rises by what the difference columns fall, so their sum stays the same: iMoney 500
  // and iDif 20 with a line of 30 become 530 and -10. Only rows already there for the login month
  // are changed; none are added.
  CurrentConn().Execute(
      "update S set iIMoney=isnull(S.iIMoney,0)+isnull(B.iPrice,0),iMoney=isnull(S.iMoney,0)+isnull(B.iPrice,0),"
      "iIDif=isnull(S.iIDif,0)-isnull(B.iPrice,0),iDif=isnull(S.iDif,0)-isnull(B.iPrice,0) "
      "from IA_Summary S inner join CostJustVouchs B on B.cInvCode=S.cInvCode where B.ID=" +
      voucher + " and S.iMonth=" + month + freesMatch);
  CurrentConn().Execute("update costjustvouch set caccounter=" + user + " where id=" + voucher);
}

// Gives each llc value once, the highest first, and an empty list when the table has no rows.
std::vector<int16_t> clsUnitStCost::GetParentLLCList() {
  std::vector<int16_t> out;
  auto rs = detail::OpenClient("select llc from (select distinct llc from pl_co_temp_parentInfo_llc)A order by llc desc",
                               detail::ModuleConn());
  for (; !rs->Eof(); rs->MoveNext()) out.push_back(com::Variant(rs->GetField(0L).Value()).ToInteger());
  rs->Close();
  return out;
}

void clsUnitStCost::SetDefaultVer(const std::string& oldVersion, const std::string& newVersion) {
  // The flag is cleared on all versions before it is set on one. The other way round the new base
  // would lose it again.
  std::string sql = "update pl_CO_CoVersion set DefaultVer='0'\r\nupdate pl_CO_CoVersion set DefaultVer='1' where CoVersion=" +
                    SqlQuote(newVersion);
  // The predecessor is recorded only on the way up. Going from 4 to 5 stores 4 on version 5; going
  // back to 4 leaves the predecessor stored on 4 as it was, say 3, so a further step back to 3
  // stays possible.
  if (Number(oldVersion) < Number(newVersion))
    sql += "\r\nupdate pl_CO_CoVersion set CoVersionLast = " + SqlQuote(oldVersion) + " where CoVersion=" +
           SqlQuote(newVersion);
  CurrentConn().Execute(sql);
}

}  // namespace ca
