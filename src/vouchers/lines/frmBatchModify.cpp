#include "vouchers/lines/frmBatchModify.h"

#include "common/dbaccess.h"
#include "common/formhelpers.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "portal/templates.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/grideditor.h"

namespace ca {

namespace {

constexpr const char* kOkKey = "Norv.CA.tekvar.frmConsultDept.cmdOk.Caption";
constexpr const char* kCancelKey = "Norv.CA.tekvar.frmConsultDept.cmdCancel.Caption";

com::Dictionary& ResultOf(const com::Variant& result, const char* form) {
  auto* dict = result.IsObject() ? dynamic_cast<com::Dictionary*>(result.Obj().get()) : nullptr;
  if (!dict) com::Raise(91, "", form);
  return *dict;
}

}  // namespace

frmBatchModify::frmBatchModify() : Form("frmBatchModify") {
  OnLoad = [this] { Form_Load(); };
  BtnOK.OnClick = [this] { BtnOK_Click(); };
  BtnCancel.OnClick = [this] { BtnCancel_Click(); };
  Edit1.OnKeyPress = [](int& keyAscii) {
    if (keyAscii > 0 && keyAscii < 128 && kRefusedSummaryChars.find(static_cast<char>(keyAscii)) != std::string_view::npos)
      keyAscii = 0;
  };
  SetBorderStyle(3);
  KITOFrmCaptionMgr.SetCaption(GetText("Norv.ca.tekvar.frmvofin.batchModify"));
  SetCaption(GetText("Norv.ca.tekvar.frmBatchModify.caption"));
  Label1.SetCaption(GetText("Norv.ca.tekvar.frmBatchModify.kind"));
  Label2.SetCaption(GetText("Norv.ca.tekvar.frmvofin.summary"));
  BtnOK.SetCaption(GetText(kOkKey));
  BtnCancel.SetCaption(GetText(kCancelKey));
  // The design's geometry (twips): the kind and the summary, each with its label, the buttons
  // below them.
  Move(0, 0, 4800 + 120, 1860 + 450);
  Label1.Move(240, 270, 960, 255);
  Combo1.Move(1260, 240, 3300, 300);
  Label2.Move(240, 750, 960, 255);
  Edit1.Move(1260, 720, 3300, 300);
  BtnOK.Move(2100, 1320, 1140, 375);
  BtnCancel.Move(3420, 1320, 1140, 375);
  Expose("result", result);
  Expose("iPeriod", iPeriod);
}

void frmBatchModify::Form_Load() {
  FillKindCombo();
  // The summary cell's rule: what the batch writes, a user could have typed into each line.
  Edit1.SetMaxLength(kSummaryCellLength);
}

void frmBatchModify::FillKindCombo() {
  auto rs = detail::SuiteConn("frmBatchModify")->Execute(
      "select distinct isnull(ctype,'') from pl_co_ca_spdf where bbuild=0 and iperiod=" + std::to_string(iPeriod));
  Combo1.Clear();
  for (; !rs->Eof(); rs->MoveNext()) {
    const std::string kind = com::TextOf(rs->Fields(0).Value());
    if (!kind.empty()) Combo1.AddItem(ShownName(kKindNames, kind));
  }
  rs->Close();
  if (Combo1.ListCount() > 0) Combo1.SetListIndex(0);
}

void frmBatchModify::BtnOK_Click() {
  const std::string summary = Edit1.Text();
  if (text::Trim(summary).empty()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmBatchModify.noSummary"));
    return;
  }
  // A text put in whole (pasted, or set by a script) passes no key filter: it is held to the
  // summary cell's rule here, the dialog left open to correct it.
  if (const long length = text::CharLength(summary); length > kSummaryCellLength) {
    ShowInfo(GetText("Norv.ca.tekvar.frmBatchModify.tooLong", com::Variant(static_cast<long>(kSummaryCellLength)),
                     com::Variant(length)));
    return;
  }
  std::string refused;
  for (char ch : kRefusedSummaryChars)
    if (summary.find(ch) != std::string::npos) refused += (refused.empty() ? "" : " ") + std::string(1, ch);
  if (!refused.empty()) {
    ShowInfo(GetText("Norv.ca.tekvar.frmBatchModify.refusedChars", refused));
    return;
  }
  auto& dict = ResultOf(result, "frmBatchModify");
  dict.Set(com::Variant("ctype"), com::Variant(StoredName(kKindNames, Combo1.Text())));
  dict.Set(com::Variant("comments"), com::Variant(summary));
  ClosePortalForm(*this, false);
}

void frmBatchModify::BtnCancel_Click() { ClosePortalForm(*this, false); }

frmBatchModifyType::frmBatchModifyType() : Form("frmBatchModifyType") {
  OnLoad = [this] { Form_Load(); };
  BtnOK.OnClick = [this] { BtnOK_Click(); };
  BtnCancel.OnClick = [this] { BtnCancel_Click(); };
  SetBorderStyle(3);
  KITOFrmCaptionMgr.SetCaption(GetText("Norv.ca.tekvar.frmBatchModifyType.caption"));
  SetCaption(GetText("Norv.ca.tekvar.frmBatchModifyType.caption"));
  Label1.SetCaption(GetText("Norv.ca.tekvar.frmvofin.voucherType"));
  BtnOK.SetCaption(GetText(kOkKey));
  BtnCancel.SetCaption(GetText(kCancelKey));
  // The design's geometry (twips): the voucher type with its label, the buttons below it.
  Move(0, 0, 4800 + 120, 1380 + 450);
  Label1.Move(240, 270, 960, 255);
  ComboType.Move(1260, 240, 3300, 300);
  BtnOK.Move(2100, 840, 1140, 375);
  BtnCancel.Move(3420, 840, 1140, 375);
  Expose("result", result);
}

void frmBatchModifyType::Form_Load() {
  CurrentLedger("frmBatchModifyType")
      .FillVoucherTypes([this](const std::string& item) { ComboType.AddItem(item); }, false);
}

// The code of the chosen type is the entry's text before its first blank, as the tabs' voucher-type
// choices store it.
void frmBatchModifyType::BtnOK_Click() {
  if (!ComboType.Text().empty())
    ResultOf(result, "frmBatchModifyType").Set(com::Variant("cZWVouchType"), com::Variant(VoucherTypeCode(ComboType.Text())));
  ClosePortalForm(*this, false);
}

void frmBatchModifyType::BtnCancel_Click() { ClosePortalForm(*this, false); }

}  // namespace ca
