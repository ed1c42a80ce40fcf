// The batch changes of the voucher line form: one summary for a kind's pending lines, one voucher
// type for a period's pending lines. Lines already numbered into a voucher (copernum) keep theirs,
// and a period whose grids are read-only (not the login period, or closed) is not changed at all.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dbaccess.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "vouchers/common/generationrun.h"
#include "vouchers/common/kinds.h"
#include "vouchers/common/linestate.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmvofin.h"

namespace ca {

namespace {

// A kind's summary goes to every pending line its tab lists, those without a cost object too (the
// labour, overhead and work-in-process tabs list them under their cost centre); a text that is no
// kind reaches only lines with a cost object.
std::string CostObjectCondition(const VoucherKind* kind) {
  return kind ? " " : " and not (pl_CO_CA_SPDf.cppid is null)";
}

std::string BatchText(com::Dictionary& dict, const char* key) { return com::TextOf(dict.Get(com::Variant(key))); }

}  // namespace

void frmvofin::Toolbar1_ButtonMenuClick(ui::ButtonMenu& entry) {
  TellLinesChangedElsewhere();
  if (entry.Key == "batchMoType")
    BatchModifyVoucherType();
  else
    BatchModifyComment();
}

int frmvofin::PeriodShown() const { return Combo3.ListIndex() + 1; }

// One statement: it changes every line it names or none, in a transaction that reads the period's
// month first: a month another user closed since the grids were loaded is not written. A failure is
// shown by its description alone; the statement is no text for the user. `changed`: the lines it
// changed. `alsoRead`, when given, reads in the same transaction after the write, so that what it
// counts agrees with what was changed.
bool frmvofin::RunBatchStatement(const std::string& sql, long* changed, const std::function<void()>& alsoRead) {
  const int period = PeriodShown();
  bool closed = false;
  try {
    long affected = 0;
    db::InTransaction(
        CurrentSuiteDb(),
        [&] {
          closed = IsClosedPeriod(period);
          if (closed) return;
          detail::SuiteConn("frmvofin")->Execute(sql, &affected, db::adExecuteNoRecords);
          if (affected > 0) NoteLinesWriter(*CurrentSuiteDb().AdoConnection(), {period});
          if (alsoRead) alsoRead();
        },
        db::TransactionMode::Write);
    if (changed) *changed = affected;
  } catch (const com::Error& e) {
    LangMsgBox(e.Description(), vbExclamation, GetText("Norv.ca.tekvar.frmvofin.01913"));
    return false;
  }
  if (closed) TellClosedMeanwhile("Norv.ca.tekvar.frmvofin.BatchClosedMeanwhile", period);
  return !closed;
}

bool frmvofin::RefuseBatchOnLockedPeriod() {
  const int period = PeriodShown();
  if (!GridsLockedFor(period)) return false;
  LangMsgBox(GetText("Norv.ca.tekvar.frmvofin.BatchReadOnly", com::Variant(period)), vbExclamation,
             GetText("Norv.ca.tekvar.frmvofin.01913"));
  return true;
}

frmvofin::HeldLines frmvofin::CountHeldLines(const std::string& fromWhere, const std::string& held) {
  HeldLines out;
  auto rs = CurrentSuiteDb().Query("select pl_co_ca_spdf.cuser, count(*) as n from pl_co_ca_spdf" + fromWhere + " and (" +
                                   held + ") group by pl_co_ca_spdf.cuser order by pl_co_ca_spdf.cuser");
  for (; !rs->Eof(); rs->MoveNext()) {
    out.count += static_cast<long>(com::Val((*rs)("n")));
    const std::string user = com::TextOf((*rs)("cuser"));
    if (!user.empty()) out.holders += (out.holders.empty() ? "" : ", ") + user;
  }
  rs->Close();
  return out;
}

std::string frmvofin::TypeHeldText(const std::string& fromWhere) {
  const std::string held = "isnull(pl_CO_CA_SPDf.bdel, 0) = 0 and (pl_CO_CA_SPDf.copernum is not null or "
                           "ltrim(rtrim(isnull(pl_CO_CA_SPDf.cuser, ''))) <> '')";
  std::vector<std::string> kinds;
  auto rs = CurrentSuiteDb().Query("select distinct pl_co_ca_spdf.ctype from pl_co_ca_spdf" + fromWhere + " and (" + held +
                                   ") order by pl_co_ca_spdf.ctype");
  for (; !rs->Eof(); rs->MoveNext()) kinds.push_back(com::TextOf((*rs)("ctype")));
  rs->Close();
  std::string told;
  for (const std::string& kind : kinds) {
    const HeldLines lines = CountHeldLines(fromWhere + " and pl_co_ca_spdf.ctype = N" + SqlQuote(kind), held);
    told += (told.empty() ? "" : kCrLf) + lines.Text("Norv.ca.tekvar.frmvofin.TypeHeld", ShownName(kKindNames, kind));
  }
  return told;
}

std::string frmvofin::BatchTold(long changed, const char* doneKey, const std::string& none, const std::string& heldText) {
  std::string told = changed > 0         ? GetText(doneKey, com::Variant(changed))
                     : !heldText.empty() ? GetText("Norv.ca.tekvar.frmvofin.BatchSummaryNoneLeft")
                                         : none;
  if (!heldText.empty()) told += kCrLf + heldText;
  return told;
}

std::string frmvofin::HeldLines::Text(const std::string& key, const std::string& kindShown) const {
  const std::string by = holders.empty() ? key : key + "By";
  return GetCountText(by + "One", by, count, kindShown, holders);
}

void frmvofin::BatchModifyComment() {
  if (RefuseBatchOnLockedPeriod()) return;
  auto result = com::NewDictionary();
  auto dialog = std::make_shared<frmBatchModify>();
  dialog->result = com::Variant(std::static_pointer_cast<com::Object>(result));
  dialog->iPeriod = PeriodShown();
  dialog->Show(ui::kModal);
  if (!result->Exists(com::Variant("ctype")) || !result->Exists(com::Variant("comments"))) return;
  const std::string cType = BatchText(*result, "ctype");
  const VoucherKind* kind = KindByType(cType);
  const std::string title = GetText("Norv.ca.tekvar.frmvofin.01913");
  // A generation run whose portal ended while its vouchers were being made gives its lines back
  // first: they are the kind's pending lines again.
  GiveBackEndedRuns([&](const std::function<void()>& step) { return RunStep(step, title); }, title);
  const std::string lines = " where ctype=N" + SqlQuote(cType) + " and bbuild=0 and iperiod=" +
                            std::to_string(PeriodShown()) + CostObjectCondition(kind);
  const std::string sql = "update pl_co_ca_spdf set ccomments=N" + SqlQuote(BatchText(*result, "comments")) + lines +
                          " and copernum is null";
  // What the batch did, none included: a batch that changed nothing is no silent success. The lines
  // of the kind a voucher being made holds are counted always, with who makes it: they kept their
  // summary whatever else changed.
  long changed = 0;
  HeldLines held;
  if (!RunBatchStatement(sql, &changed, [&] { held = CountHeldLines(lines, "copernum is not null"); }))
    return;
  if (kind) GRIDshow(static_cast<int16_t>(kind->state));
  const std::string shown = ShownName(kKindNames, cType);
  LangMsgBox(BatchTold(changed, "Norv.ca.tekvar.frmvofin.BatchSummaryDone",
                       GetText("Norv.ca.tekvar.frmvofin.BatchSummaryNone", com::Variant(PeriodShown()), shown),
                       held.count > 0 ? held.Text("Norv.ca.tekvar.frmvofin.BatchHeld", shown) : ""),
             vbInformation, title);
}

void frmvofin::BatchModifyVoucherType() {
  if (RefuseBatchOnLockedPeriod()) return;
  auto result = com::NewDictionary();
  auto dialog = std::make_shared<frmBatchModifyType>();
  dialog->result = com::Variant(std::static_pointer_cast<com::Object>(result));
  dialog->Show(ui::kModal);
  if (!result->Exists(com::Variant("cZWVouchType"))) return;
  // As the tabs' type lists: the lines a voucher being made holds, numbered into it or marked in
  // another user's generation form, keep their type, and the user is told how many did.
  const std::string lines = " where  bbuild=0 and iperiod=" + std::to_string(PeriodShown());
  long changed = 0;
  std::string held;
  if (!RunBatchStatement("update pl_co_ca_spdf set cZWVoucherType = N" + SqlQuote(BatchText(*result, "cZWVouchType")) +
                             lines + " and copernum is null and ltrim(rtrim(isnull(cuser, ''))) = '' ",
                         &changed, [&] { held = TypeHeldText(lines); }))
    return;
  LangMsgBox(BatchTold(changed, "Norv.ca.tekvar.frmvofin.BatchTypeDone",
                       GetText("Norv.ca.tekvar.frmvofin.BatchTypeNone", com::Variant(PeriodShown())), held),
             vbInformation, GetText("Norv.ca.tekvar.frmvofin.01913"));
}

}  // namespace ca
