// A double click on a line of the generation list (and "edit", F8): the voucher line form opens on
// the line and the others of its group (same business department and order line) and is placed on
// the clicked line: its period, its department, its grid row and its tab. The line form is reached
// by its public members and controls by name only.
#include "common/formhelpers.h"
#include "common/recordset.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "core/registry.h"
#include "interfaces/portal.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/suite.h"
#include "platform/ui/ui.h"
#include "portal/hosting.h"
#include "vouchers/common/kinds.h"
#include "vouchers/generation/frmvocre.h"

namespace ca {

namespace {

constexpr const char* kLineFormKey = "定义凭证frmvofin";

// The voucher line form while it is loaded (there is one).
ui::Form* LoadedLineForm() {
  for (ui::Form* f : ui::LoadedForms())
    if (text::Upper(f->Name()) == "FRMVOFIN") return f;
  return nullptr;
}

com::Variant GetVar(ui::Form& form, const char* name) {
  std::vector<com::Variant> args;
  return form.Invoke(name, com::CallKind::PropertyGet, args);
}

void SetVar(ui::Form& form, const char* name, const com::Variant& value) {
  std::vector<com::Variant> args{value};
  form.Invoke(name, com::CallKind::PropertyLet, args);
}

bool IsOpen(ui::Form* form) { return form && form->Loaded() && GetVar(*form, "gOpen").ToBool(); }

template <class C>
C& ControlOf(ui::Form& form, const char* name) {
  auto* control = dynamic_cast<C*>(&form.ControlByName(name));
  if (!control) com::Raise(13, "", "frmvocre");
  return *control;
}

// A cost object's id as a whole number inside the quotes the lookup has always had.
std::string IdText(const com::Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return "";
  return std::to_string(static_cast<long long>(com::Val(value)));
}

std::string CostObjectLookup(const com::Variant& ppid) {
  return "select Caq_COReal.cdepname  from Caq_COReal where Caq_COReal.iRealCOID=N'" + IdText(ppid) + "'";
}

std::string OutsourcedLookup(const com::Variant& ppid) {
  return "select pl_CO_OMCOReal_Cur_v.cdepname  from pl_CO_OMCOReal_Cur_v where pl_CO_OMCOReal_Cur_v.iRealCOID=N'" +
         IdText(ppid) + "'";
}

bool IsZero(const com::Variant& v) { return !v.IsNull() && !v.IsEmpty() && com::Val(v) == 0; }
bool IsZeroOrNone(const com::Variant& v) { return v.IsNull() || v.IsEmpty() || com::Val(v) == 0; }

}  // namespace

std::string frmvocre::DepartmentLookup(char from, db::SuiteRecordset& line) {
  const com::Variant ppid = line("cPPid"), use = line("cUsePPID");
  switch (from) {
    case 'A': {
      const com::Variant procedure = line("csevid");
      if (procedure.IsNull()) return CostObjectLookup(ppid);
      return "select department.cdepname  from department inner join Ca_predf on(department.cdepcode=ca_predf.cdeptid ) "
             "where ca_predf.cprocedureid=N" +
             SqlQuote(CellText(procedure));
    }
    case 'B':
      if (use.IsNull())
        return "select cName as cDepName from CA_CostCenter  where cCode  = N" + SqlQuote(CellText(line("cDeptID")));
      return IsZero(use) ? CostObjectLookup(ppid) : OutsourcedLookup(ppid);
    case 'C': return IsZero(use) ? CostObjectLookup(ppid) : OutsourcedLookup(ppid);
    default: return "";
  }
}

std::string frmvocre::LineQuery(long id) { return "select * from pl_CO_CA_SPDf where id =" + std::to_string(id); }

void frmvocre::SGD1_DblClick() {
  if (m_OpeningGroup) return;
  const int r = SGD1.Row();
  if (r == 0 || SGD1.Rows() <= 1 || SGD1.Col() == vocre::kMark) return;
  if (SGD1.TextMatrix(r, vocre::kMark) == "Y") {
    LangMsgBox(GetText("Norv.ca.tekvar.frmvocre.04563"), vbInformation, GetText("Norv.ca.tekvar.frmvocre.04509"));
    return;
  }
  m_OpeningGroup = true;
  try {
    std::string rows;
    const std::string ids = GetIdsByGroup(r, rows);
    if (!text::Trim(ids).empty()) {
      OpenLineForm(ids);
      PlaceLineForm(LineIdAt(r), r);
    }
  } catch (const com::Error& e) {
    // What was done stays: the line form may be open already and keeps its lock.
    LangMsgBox(e.Description(), vbExclamation, GetText("Norv.ca.tekvar.frmbackground.00706"));
  }
  m_OpeningGroup = false;
}

void frmvocre::OpenLineForm(const std::string& ids) {
  if (ui::Form* open = LoadedLineForm(); IsOpen(open)) {
    std::vector<com::Variant> args{com::Variant(int16_t{0}), com::Variant(int16_t{0})};
    open->Invoke("ExitForm", com::CallKind::Method, args);
  }
  // Refused: the gate has said why; a line form that would not close is placed as it is.
  if (!ApplyTask(OpeningLock("CA0619"))) return;
  auto form = Registry().NewForm("frmvofin", "CA0619");
  SetVar(*form, "copernum", com::Variant(""));
  SetVar(*form, "sIDs", com::Variant(ids));
  form->Load();
  if (!GetVar(*form, "gOpen").ToBool()) {
    ClosePortalForm(*form, false);
    return;
  }
  // The key is kept in the form, so that closing it later closes it in the portal too.
  if (auto portal = iface::AsPortal(G().gBusiness)) {
    const com::Variant env = portal->CreateFormEnv(kLineFormKey, form.get());
    form->Setproxykey(kLineFormKey);
    portal->ShowForm(form.get(), "DP", kLineFormKey, false, true, env);
  }
  form->Show(ui::kModeless);
}

void frmvocre::PlaceLineForm(long id, int listRow) {
  ui::Form* form = LoadedLineForm();
  if (!IsOpen(form)) return;
  auto line = CurrentSuiteDb("frmvocre").Query(LineQuery(id));
  if (line->Eof()) return;
  ControlOf<ui::ComboBox>(*form, "Combo3").SetListIndex(static_cast<int>(com::Val((*line)("iPeriod"))) - 1);
  const VoucherKind* kind = KindByType(CellText((*line)("cType")));
  if (!kind) return;
  if (*kind->placeCombo) {
    std::string name;
    // A line of no cost object (a reversed voucher's line, a document without an order) stands
    // under its own cost centre in the line form, the name the list shows.
    const bool ownCentre = IsZeroOrNone((*line)("cPPid")) && IsZeroOrNone((*line)("cUsePPID"));
    if (kind->deptNameFrom == 'L' || ownCentre) {
      name = SGD1.TextMatrix(listRow, vocre::kCostCentre);
    } else {
      // A lookup that finds no department leaves the list as it is: the row is sought in it below.
      auto found = CurrentSuiteDb("frmvocre").Query(DepartmentLookup(kind->deptNameFrom, *line));
      if (!found->Eof()) name = CellText((*found)("cDepName"));
    }
    auto& combo = ControlOf<ui::ComboBox>(*form, kind->placeCombo);
    for (int i = 0; i < combo.ListCount(); ++i)
      if (CentreAt(combo, i) == name) {
        combo.SetListIndex(i);
        break;
      }
  }
  auto& grid = ControlOf<ui::SuperGrid>(*form, kind->grid);
  auto placeRow = [&] {
    for (int r = 1; r < grid.Rows(); ++r)
      if (grid.TextMatrix(r, grid.Cols() - 1) == std::to_string(id)) {
        grid.SetRow(r);
        grid.SetCol(1);
        grid.SetColSel(kind->selectionEnd);
        return true;
      }
    return false;
  };
  placeRow();
  ControlOf<ui::TabControl>(*form, "SSTab1").SetTab(kind->tab);
  // A grid is filled again when its tab is first shown (after a department other than the first
  // was chosen it was already filled once, and the line found there): the line is sought once
  // more in what the tab shows.
  placeRow();
}

}  // namespace ca
