/*
 * Runs the suite's reference windows and the ledger's account check for values typed into grid
 * cells. A lookup creates its window object through the service table, gives it the session's
 * login or ledger service from G(), shows it and reads the choice back. The two account lookups
 * use one parameter object for both the question and the answer. The account check asks the
 * current ledger instead, and the colouring functions work on the grid alone.
 */
#include "portal/lookups.h"

#include <span>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/gl.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/ui/grid.h"

namespace ca {

namespace {
constexpr const char* kCheckKmSource = "***Function CheckKm of Module mdlPublic";
}

iface::ReferClientPtr& gReferClient() {
  static iface::ReferClientPtr client;
  return client;
}

// The code is matched anywhere in cInvCCode: "01" finds 01, 0102 and 201. The result comes from
// the client held in gReferClient(), which the next lookup replaces. The code itself is not
// changed here.
iface::RowCursorPtr ReferInventoryClass(const std::string& kind, std::string& code,
                                        const std::string&) {
  if (text::Lower(kind) != "invccode") return nullptr;
  gReferClient() = iface::Make(iface::Services().referClient, "KITOReferClient");
  const std::string sql =
      "Select * From InventoryClass Where cInvCCode like '%" + SqlEscape(code) + "%'";
  gReferClient()->StrRefInit(G().gLogin, false, "", sql, "", "InventoryClass");
  gReferClient()->Show();
  return gReferClient()->recmx();
}

std::string ReferAccount(const std::string& text) {
  auto params = iface::Make(iface::Services().glReferParams, "GlReferParams");
  params->Viewpara1 = com::Variant(text);
  auto refer = iface::Make(iface::Services().glAccountRefer, "GlAccountRefer");
  refer->SetGlService(G().gGLService);
  refer->SetLogin(G().gLogin);
  long status = 0;
  refer->Prepare();
  refer->SetParams(params, status);
  refer->Run(status);
  refer->GetParams(params, status);
  // Both returns contain the comma, so a caller can split the answer without testing for a cancel
  // first.
  if (!params->Isreturn) return ",";
  auto str = [](const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); };
  return str(params->Viewreturn1) + "," + str(params->Viewreturn2);
}

std::string ReferAccountEx(long kind, const com::Variant& field, std::string& text) {
  ReferAccountList(kind, "", field, text);
  return text;
}

void ReferAccountList(long kind, const std::string&, const com::Variant&, std::string& text) {
  if (kind != 20) return;
  auto list = iface::Make(iface::Services().glAccountReferList, "GlAccountReferList");
  auto params = iface::Make(iface::Services().glReferParams, "GlReferParams");
  // An unset service or login goes over as Nothing rather than as an object variant around a null
  // pointer.
  list->NewZwPub = G().gGLService ? com::Variant(std::static_pointer_cast<com::Object>(G().gGLService))
                                  : com::Nothing();
  list->NewLogIn = G().gLogin ? com::Variant(std::static_pointer_cast<com::Object>(G().gLogin))
                              : com::Nothing();
  list->RefDirect(kind);
  params->Viewpara1 = com::Variant(text);
  list->DRSetAttrib(params);
  list->DRReference();
  list->DRGetAttrib(params);
  // The ledger receives the parameters before Isreturn is tested, so it gets them after a cancel
  // too.
  CurrentLedger("ReferAccountList").SetViewAbout(com::Variant(std::static_pointer_cast<com::Object>(params)));
  if (params->Isreturn)
    text = params->Viewreturn1.IsNull() || params->Viewreturn1.IsEmpty() ? "" : params->Viewreturn1.ToString();
}

bool CheckKm(const std::string& code) {
  try {
    auto& ledger = CurrentLedger();
    std::string typed = code;
    if (ledger.NormalizeAccount(typed).empty()) {
      LangMsgBox(GetText("Norv.ca.tekvar.portal.badaccount", code), vbExclamation, "");
      return false;
    }
    // The normalized form serves only the test for emptiness; the account is loaded by the code as
    // given.
    std::string load = code;
    iface::GlAccountPtr account;
    ledger.LoadAccount(load, account);
    // A missing account and one that is not a leaf end in the same message.
    if (account && account->IsLeaf()) return true;
    LangMsgBox(GetText("Norv.ca.tekvar.portal.notleaf"), vbExclamation, "");
    return false;
  } catch (const com::Error& e) {
    // A source that starts with "***" already names the failing function and is kept; another
    // source is replaced by this function's name.
    const bool named = e.Source().rfind("***", 0) == 0;
    throw com::Error(e.Number(), e.Description(), named ? e.Source() : kCheckKmSource, e.Sql());
  }
}

void SetGridColumnColor(int col, ui::SuperGrid& grid, long colour) {
  SetGridColumnsColor(std::span<const int>(&col, 1), grid, colour);
}

void SetGridColumnsColor(std::span<const int> cols, ui::SuperGrid& grid, long colour) {
  // A single row means there is no data row; the grid's read-only colour is then left alone as
  // well.
  if (grid.Rows() <= 1 || cols.empty()) return;
  grid.SetColsCellsBackColor(cols, 1, colour);
  grid.ApplyBackColor(colour);
}

}  // namespace ca
