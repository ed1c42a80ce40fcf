// The batch changes of the voucher line form: one summary for a kind's pending lines, one voucher
// type for a period's pending lines. Lines already numbered into a voucher (copernum) keep theirs,
// and a period whose grids are read-only (not the login period, or closed) is not changed at all.
#include <memory>

#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/db/suite.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmBatchModify.h"
#include "vouchers/lines/frmvofin.h"

namespace ca {

namespace {

// The kinds whose summary goes only to lines with a cost object; a text that is no kind counts as
// one of them.
bool SummaryNeedsCostObject(const VoucherKind* kind) {
  return !kind || kind->state == 4 || kind->state == 5 || kind->state == 7;
}

std::string BatchText(com::Dictionary& dict, const char* key) { return com::TextOf(dict.Get(com::Variant(key))); }

}  // namespace

void frmvofin::Toolbar1_ButtonMenuClick(ui::ButtonMenu& entry) {
  if (entry.Key == "batchMoType")
    BatchModifyVoucherType();
  else
    BatchModifyComment();
}

int frmvofin::PeriodShown() const { return Combo3.ListIndex() + 1; }

// One statement: it changes every line it names or none. A failure is shown by its description
// alone; the statement is no text for the user.
bool frmvofin::RunBatchStatement(const std::string& sql) {
  try {
    if (!G().gSuiteDb) com::Raise(91, "", "frmvofin");
    G().gSuiteDb->Execute(sql);
    return true;
  } catch (const com::Error& e) {
    LangMsgBox(e.Description(), vbExclamation, GetText("Norv.ca.tekvar.frmvofin.01913"));
    return false;
  }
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
  const std::string sql = "update pl_co_ca_spdf set ccomments=N" + SqlQuote(BatchText(*result, "comments")) +
                          " where ctype=N" + SqlQuote(cType) + " and bbuild=0 and copernum is null and iperiod=" +
                          std::to_string(PeriodShown()) +
                          (SummaryNeedsCostObject(kind) ? " and not (pl_CO_CA_SPDf.cppid is null)" : " ");
  if (!RunBatchStatement(sql)) return;
  if (kind) GRIDshow(static_cast<int16_t>(kind->state));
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
