// The batch changes of the voucher line form: one summary for a kind's pending lines, one voucher
// type for a period's pending lines. Lines already numbered into a voucher (copernum) keep theirs,
// and a period whose grids are read-only (not the login period, or closed) is not changed at all.
#include <functional>
#include <memory>
#include <string>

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
// changed.
bool frmvofin::RunBatchStatement(const std::string& sql, long* changed) {
  const int period = PeriodShown();
  bool closed = false;
  try {
    long affected = 0;
    db::InTransaction(
        CurrentSuiteDb(),
        [&] {
          closed = IsClosedPeriod(period);
          if (!closed) detail::SuiteConn("frmvofin")->Execute(sql, &affected, db::adExecuteNoRecords);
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
  long changed = 0;
  if (!RunBatchStatement(sql, &changed)) return;
  if (kind) GRIDshow(static_cast<int16_t>(kind->state));
  // What the batch did, none included: a batch that changed nothing is no silent success. When it
  // changed none, the lines of the kind a voucher being made holds are counted, with who makes it.
  long held = 0;
  std::string holders;
  if (changed == 0) {
    com::Try([&] {
      auto rs = CurrentSuiteDb().Query("select cuser, count(*) as n from pl_co_ca_spdf" + lines +
                                       " and copernum is not null group by cuser order by cuser");
      for (; !rs->Eof(); rs->MoveNext()) {
        held += static_cast<long>(com::Val((*rs)("n")));
        const std::string user = com::TextOf((*rs)("cuser"));
        if (!user.empty()) holders += (holders.empty() ? "" : ", ") + user;
      }
      rs->Close();
    });
  }
  const std::string shown = ShownName(kKindNames, cType);
  std::string told = changed > 0 ? GetText("Norv.ca.tekvar.frmvofin.BatchSummaryDone", com::Variant(changed))
                     : held > 0  ? GetText("Norv.ca.tekvar.frmvofin.BatchSummaryNoneLeft")
                                 : GetText("Norv.ca.tekvar.frmvofin.BatchSummaryNone", com::Variant(PeriodShown()), shown);
  if (held > 0) {
    const std::string key = holders.empty() ? "Norv.ca.tekvar.frmvofin.BatchHeld" : "Norv.ca.tekvar.frmvofin.BatchHeldBy";
    told += kCrLf + GetCountText(key + "One", key, held, shown, holders);
  }
  LangMsgBox(told, vbInformation, title);
}

void frmvofin::BatchModifyVoucherType() {
  if (RefuseBatchOnLockedPeriod()) return;
  auto result = com::NewDictionary();
  auto dialog = std::make_shared<frmBatchModifyType>();
  dialog->result = com::Variant(std::static_pointer_cast<com::Object>(result));
  dialog->Show(ui::kModal);
  if (!result->Exists(com::Variant("cZWVouchType"))) return;
  RunBatchStatement("update pl_co_ca_spdf set cZWVoucherType = N" + SqlQuote(BatchText(*result, "cZWVouchType")) +
                    " where  bbuild=0 and copernum is null and iperiod=" + std::to_string(PeriodShown()) + " ");
}

}  // namespace ca
