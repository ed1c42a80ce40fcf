// The voucher line form's choices: the period, the department and sub-kind filters that reload a
// tab, and the voucher type each kind's pending lines of the period carry.
#include <memory>

#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "monthend/monthstate.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "vouchers/common/kinds.h"
#include "vouchers/lines/frmvofin.h"
#include "vouchers/lines/gridloader.h"

namespace ca {

namespace {

constexpr const char* kTypeTitleKey = "Norv.ca.tekvar.frmbackground.00705";

std::string IndexText(const ui::SuiteComboBox& list) { return std::to_string(list.ListIndex()); }

// The kind a filter list reloads.
int16_t FilterKind(const std::string& list) {
  static const std::pair<const char*, int16_t> kLists[] = {
      {"Combo1", 1},        {"KITOComboBox8", 1},  {"Combo4", 2},        {"KITOComboBox7", 2}, {"Combo5", 2},
      {"Combo10", 4},       {"KITOComboBox2", 4},  {"Combo13", 5},       {"KITOComboBox5", 5}, {"KITOComboBox10", 5},
      {"ComboOmCost1", 6},  {"KITOComboBox4", 7},  {"JZRGCombox1", 8}};
  for (auto [name, state] : kLists)
    if (list == name) return state;
  com::Raise(5, "", list);
}

}  // namespace

bool frmvofin::GridsLockedFor(int period) {
  const auto& g = G();
  const bool beforeCosting = g.gLogin && CurrentLogin().LoginMonth() < g.gCurPeriod;
  return period != g.gLoginPeriod || beforeCosting;
}

void frmvofin::LockGridsFor(int period) {
  const bool locked = GridsLockedFor(period);
  for (ui::SuperGrid* grid : Grids()) grid->SetEditLock(locked);
}

void frmvofin::TellPeriodReadOnly() {
  const auto& g = G();
  const int shown = PeriodShown();
  const bool loginClosed = g.gLogin && CurrentLogin().LoginMonth() < g.gCurPeriod;
  std::string text = GetText(shown < g.gCurPeriod ? "Norv.ca.tekvar.frmvofin.ReadOnlyClosed"
                                                  : "Norv.ca.tekvar.frmvofin.ReadOnlyNotLogin",
                             shown);
  const int login = g.gLoginPeriod, current = g.gCurPeriod;
  text += kCrLf + (loginClosed ? GetText("Norv.ca.tekvar.frmvofin.EditInCurrent", login, current)
                                  : GetText("Norv.ca.tekvar.frmvofin.EditInLogin", login));
  LangMsgBox(text, vbInformation, GetText("Norv.ca.tekvar.frmvofin.01913"));
}

void frmvofin::TellClosedMeanwhile(const char* key, int period) {
  LangMsgBox(GetText(key, period), vbExclamation, GetText("Norv.ca.tekvar.frmvofin.01913"));
  // The form learns of the close as a new opening would.
  com::Try([] { RecomputeCurPeriod(); });
  LockGridsFor(PeriodShown());
}

void frmvofin::FilterChoice(ui::SuiteComboBox& list) {
  if (list.Tag() == IndexText(list)) return;
  TellLinesChangedElsewhere();
  if (&list == &KITOComboBox10 && KITOComboBox10.ListIndex() + 1 < Combo10.ListCount())
    Combo10.SetListIndex(KITOComboBox10.ListIndex() + 1);
  if (ShowOk) {
    const int16_t state = FilterKind(list.Name());
    // A reload would drop the grid's pending edit with its row lock: a refused edit keeps the choice.
    if (GridOf(*KindByState(state)).EndEdit() != ui::kEditEnded) {
      FromTag(list);
      return;
    }
    GRIDshow(state);
  }
  list.SetTag(IndexText(list));
}

void frmvofin::Combo3_SelChange() {
  if (Combo3.Tag() == IndexText(Combo3)) return;
  if (ShowOk)
    for (ui::SuperGrid* grid : Grids())
      if (grid->EndEdit() != ui::kEditEnded) {
        FromTag(Combo3);
        return;
      }
  auto shown = [this] { return static_cast<int>(com::Val(com::Variant(Combo3.List(Combo3.ListIndex())))); };
  LockGridsFor(shown());
  if (ShowOk) {
    // Read before the grids: a change after this is told at the next use.
    NoteLinesShown();
    for (int16_t state = 1; state <= 10; ++state) GRIDshow(state);
  }
  Combo3.SetTag(IndexText(Combo3));
  // A load given up puts the previous period back: the locks follow the period shown.
  LockGridsFor(shown());
}

void frmvofin::VoucherTypeChoice(ui::SuiteComboBox& list) {
  const VoucherKind* kind = nullptr;
  for (const VoucherKind& k : VoucherKinds())
    if (list.Name() == k.voucherTypeCombo) kind = &k;
  if (!kind) com::Raise(5, "", list.Name());
  ui::SuperGrid& grid = GridOf(*kind);
  const bool byDepartment = &list == &Combo2;
  const bool endEditFirst = byDepartment || &list == &Combo14 || &list == &JZCHCombo2;
  const std::string title = GetText(kTypeTitleKey);

  std::shared_ptr<db::SuiteRecordset> rs;
  // Given up: the choice handled last comes back (a forced run keeps the choice shown).
  auto step = [&](const std::function<void()>& body) {
    if (RunStep(body, title)) return true;
    if (rs) com::Try([&] { rs->Close(); });
    const std::string tag = text::Trim(list.Tag());
    if (tag == "-1") return false;
    if (tag.empty()) list.SetTag("0");
    FromTag(list);
    return false;
  };

  if (endEditFirst && !step([&] { grid.EndEdit(); })) return;
  if (list.Tag() == IndexText(list)) return;
  // The choice writes the lines: a change by another user since they were read is told first.
  TellLinesChangedElsewhere();
  if (!endEditFirst && !step([&] { grid.EndEdit(); })) return;
  if (list.ListCount() == 0 || list.List(list.ListIndex()).empty()) return;
  if (!m_SyncVoucherType) {
    list.SetTag(IndexText(list));
    return;
  }
  // A period shown read-only is never written: the choice forced after a load leaves the lines'
  // types as stored, and the user's own choice is refused as a batch change is.
  if (GridsLockedFor(PeriodShown())) {
    if (text::Trim(list.Tag()) != "-1") {
      LangMsgBox(GetText("Norv.ca.tekvar.frmvofin.TypeReadOnly", com::Variant(PeriodShown())), vbExclamation,
                 GetText("Norv.ca.tekvar.frmvofin.01913"));
      FromTag(list);
    }
    list.SetTag(IndexText(list));
    return;
  }

  // Only pending lines that are not part of a voucher take the type.
  std::string code, sql, lines;
  if (!step([&] {
        const std::string item = list.List(list.ListIndex());
        if (item.find(' ') == std::string::npos) com::Raise(5, "Invalid procedure call or argument", list.Name());
        code = VoucherTypeCode(item);
        const std::string period = PeriodText(Combo3.List(Combo3.ListIndex()));
        if (byDepartment) {
          lines = " INNER JOIN Caq_COReal ON Caq_COReal.iRealCOID=pl_CO_CA_SPDf.cppid where "
                  "pl_CO_CA_SPDf.ctype='结转产品出库差异' and iperiod=" +
                  period + " and bbuild=0 and Caq_COReal.cDepName =N'" + SqlEscape(CentreAt(Combo1, Combo1.ListIndex())) + "'";
          sql = "select pl_CO_CA_SPDf.* from pl_CO_CA_SPDf" + lines + " and copernum is null";
        } else {
          lines = " where ctype='" + std::string(kind->cType) + "' and iperiod=" + period + " and bbuild=0";
          sql = "select * from pl_CO_CA_SPDf" + lines + " and copernum is null";
        }
      }))
    return;
  // The lines a voucher being made holds keep their type: the user's own choice says how many, so
  // that the list is not taken for the type of every line.
  std::string held;
  const bool own = text::Trim(list.Tag()) != "-1";
  // The lines are read and written in one transaction that reads their month first: a month
  // another user closed since the grids were read keeps its lines as stored.
  auto& suiteDb = CurrentSuiteDb(Name());
  bool inTransaction = false, closed = false;
  auto rollBack = [&] {
    if (inTransaction) com::Try([&] { suiteDb.Rollback(); });
    inTransaction = false;
  };
  if (!step([&] {
        suiteDb.BeginTrans(db::TransactionMode::Write);
        inTransaction = true;
      }))
    return;
  if (!step([&] {
        closed = IsClosedPeriod(PeriodShown());
        if (!closed) rs = suiteDb.Query(sql);
      }))
    return rollBack();
  if (closed) {
    rollBack();
    // The choice forced after a load says nothing: the user's own goes back, told why.
    if (text::Trim(list.Tag()) != "-1") {
      TellClosedMeanwhile("Norv.ca.tekvar.frmvofin.BatchClosedMeanwhile", PeriodShown());
      FromTag(list);
    } else {
      com::Try([] { RecomputeCurPeriod(); });
      LockGridsFor(PeriodShown());
    }
    list.SetTag(IndexText(list));
    return;
  }
  for (;;) {
    bool more = false;
    if (!step([&] {
          more = !rs->Eof();
          if (!more) return;
          const com::Variant del = (*rs)("bdel");
          if (!com::CStr(NormalizeValue((*rs)("cuser"))).empty() || del.IsNull() || com::CBool(del)) return;
          if (byDepartment) {
            CurrentHoldConn(Name()).Execute("UPDATE pl_CO_CA_SPDf SET czwvouchertype = '" + SqlEscape(code) +
                                                "' WHERE id = " + com::CStr((*rs)("ID")) + " ",
                                            nullptr, -1);
          } else {
            rs->Edit();
            rs->Fields("cZwVoucherType").SetValue(com::Variant(code));
            rs->Update();
          }
        }))
      return rollBack();
    if (!more) break;
    if (!step([&] { rs->MoveNext(); })) return rollBack();
  }
  rs->Close();
  if (own && !step([&] {
        held = TypeHeldText(lines);
      }))
    return rollBack();
  if (!step([&] { suiteDb.CommitTrans(); })) return rollBack();
  inTransaction = false;
  list.SetTag(IndexText(list));
  if (!held.empty()) LangMsgBox(held, vbInformation, GetText("Norv.ca.tekvar.frmvofin.01913"));
}

}  // namespace ca
