// The options dialog's control states: read-only and edit, the option set of the standard-cost
// module, and the enable rules of the transfer buttons, the method boxes and the mode buttons.
#include <string>

#include "common/dbaccess.h"
#include "core/globals.h"
#include "options/frmproperty.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

// Stored option of the module by code is on: a row whose value reads as the number 1.
bool StoredOn(const std::string& id) {
  // Callers pass fixed codes such as "8601"; the id goes into the statement as it stands.
  auto rs = detail::OpenClient("select cvalue from accinformation where csysid=N'ca' and cid=N'" + id + "'",
                               detail::SuiteConn());
  // Off is the starting answer, so a missing row and a null value both read as off.
  bool on = false;
  if (!rs->Eof()) {
    com::Variant v = rs->GetField("cvalue").Value();
    on = !v.IsNull() && com::Val(v) == 1;
  }
  detail::CloseQuietly(rs);
  return on;
}

}  // namespace

// Runs no option set afterwards: the read-only pass disables the controls and leaves the values
// and the hiding done by FixStandardCostOptions as they are.
void frmProperty::LockOptionControls() {
  SetOptionControls(false);
}

// The order matters. The edit pass enables chkSCZZ and both optMaterial buttons, and
// FixStandardCostOptions then closes them again; the other way round they would stay open to the
// user.
void frmProperty::UnlockOptionControls() {
  SetOptionControls(true);
  FixStandardCostOptions();
}

// Both states set the same controls in the same order; the edit state opens some of them only
// under the subsystems in use and the dialog's settings.
void frmProperty::SetOptionControls(bool edit) {
  auto& g = G();
  // A control with a condition is disabled in the read-only state whatever the condition says; in
  // the edit state the condition alone decides.
  auto when = [edit](bool condition) { return edit && condition; };
  fraMethod.SetEnabled(edit);
  fraPrecision.SetEnabled(edit);
  for (auto& c : chkNoDetails) c->SetEnabled(edit);
  optManu[0].SetEnabled(edit);
  optManu[1].SetEnabled(when(g.gGLInUse));
  for (auto& o : optMaterial) o->SetEnabled(edit);
  for (auto& b : cmdOperate) b->SetEnabled(edit);
  optDepre[0].SetEnabled(edit);
  optDepre[1].SetEnabled(when(g.gFAInUse));
  optDepre[2].SetEnabled(when(g.gGLInUse));
  lstScotType.SetEnabled(edit);
  optManpower[0].SetEnabled(edit);
  optManpower[1].SetEnabled(when(g.gWAInUse));
  optManpower[2].SetEnabled(when(g.gGLInUse));
  cboWageType.SetEnabled(edit);
  for (auto& b : cmdToManu) b->SetEnabled(edit);
  for (auto& b : cmdToMp) b->SetEnabled(edit);
  for (auto& o : optMethod) o->SetEnabled(edit);
  chkSCZZ.SetEnabled(edit);
  chkGXCP.SetEnabled(edit);
  chkFZJL.SetEnabled(edit);
  for (auto& e : edDigits) e->SetEnabled(edit);
  for (auto& u : updDigits) u->SetEnabled(edit);
  optOthers[0].SetEnabled(edit);
  optOthers[1].SetEnabled(edit);
  optOthers[2].SetEnabled(when(g.gGLInUse));
  chkJJGZ.SetEnabled(edit);
  chkUseNewReport.SetEnabled(edit);
  lblUnit.SetEnabled(edit);
  for (auto& o : optUnit) o->SetEnabled(edit);
  chkWaste.SetEnabled(edit);
  chkCountOM.SetEnabled(edit);
  chkCountOM.SetVisible(false);
  // With m_iCalMode at 0 the box opens only when chkSCZZ is ticked and optMaterial[1] is chosen;
  // with another mode it opens on edit alone. The two values are read as they stand at this point,
  // before UnlockOptionControls goes on to FixStandardCostOptions, which sets them both.
  cboReworkOutType.SetEnabled(
      when(m_iCalMode != 0 || (chkSCZZ.Value() == 1 && optMaterial[1].Value())));
  lblMode.SetEnabled(edit);
  for (auto& o : optMode) o->SetEnabled(edit);
  if (edit) {
    // The edit state opens the difference handling before the grid and the create-BOM box.
    CYFTOpt[0].SetEnabled(true);
    CYFTOpt[1].SetEnabled(true);
    CYFTMLabel.SetEnabled(true);
    sgdMethod.SetEditLock(false);
    // This costs a query, run in the edit state only. A stored level of -1 opens the box; 0, a
    // higher level or no row closes it.
    chkCspCreateBom.SetEnabled(!IsCompRollLevelNonNegative());
    chkLProAllocPublic.SetEnabled(true);
    // The order-close box keeps what the standard-cost option set gives it.
  } else {
    sgdMethod.SetEditLock(true);
    chkCspCreateBom.SetEnabled(false);
    chkLProAllocPublic.SetEnabled(false);
    CYFTOpt[0].SetEnabled(false);
    CYFTOpt[1].SetEnabled(false);
    CYFTMLabel.SetEnabled(false);
    // The read-only state closes this box and no branch here reopens it; FixStandardCostOptions
    // does so when the calculation is the first.
    chkCaldifOnClosed.SetEnabled(false);
  }
  fraDirection[0].SetEnabled(edit);
}

// Forces the values this module works with and hides or closes their controls. It has to run after
// code that enables the same controls, which is why UnlockOptionControls and RefreshMethodChecks
// call it as their last step. Running it again gives the same result as long as the answer of
// IsFirstCalculation is unchanged.
void frmProperty::FixStandardCostOptions() {
  CodeScope scope(*this);
  chkUseNewReport.SetVisible(false);
  optMode[0].SetValue(true);
  optMode[1].SetVisible(false);
  // Method 0 is chosen before buttons 1 to 3 disappear, so no hidden button is left as the chosen
  // one.
  optMethod[0].SetValue(true);
  for (int i = 1; i <= 3; ++i) optMethod[i].SetVisible(false);
  chkSCZZ.SetValue(1);
  chkSCZZ.SetEnabled(false);
  chkGXCP.SetValue(0);
  chkGXCP.SetVisible(false);
  sgdMethod.SetVisible(false);
  lblDirection[0].SetVisible(false);
  lblMode.SetVisible(false);
  optMode[0].SetVisible(false);
  lblRework.SetVisible(false);
  chkJJGZ.SetValue(0);
  chkJJGZ.SetVisible(false);
  chkWaste.SetValue(0);
  chkWaste.SetVisible(false);
  chkCspCreateBom.SetVisible(false);
  fraPrecision.SetVisible(false);
  chkLProAllocPublic.SetEnabled(false);
  chkLProAllocPublic.SetVisible(false);
  // The choice is fixed first and both buttons are closed after it, so the user sees
  // optMaterial[1] chosen but can't change it.
  optMaterial[1].SetValue(true);
  optMaterial[0].SetEnabled(false);
  optMaterial[1].SetEnabled(false);
  // Asked once and used for four controls: the difference handling and the order-close box stay
  // open only until a first calculation is no longer due.
  const bool first = IsFirstCalculation();
  CYFTOpt[0].SetEnabled(first);
  CYFTOpt[1].SetEnabled(first);
  CYFTMLabel.SetEnabled(first);
  chkCaldifOnClosed.SetEnabled(first);
}

// The database decides: one function gives the current period and a second one tells whether that
// period's calculation is the first. A select without a table returns exactly one row, so the
// field is read with no test for an empty result.
bool frmProperty::IsFirstCalculation() {
  auto rs = detail::SuiteConn()->Execute(
      "declare @iPeriod int\r\nselect @iPeriod=dbo.caf_getcurperiod()\r\n"
      "select bFirst=dbo.CaF_IsFirstCal(@iPeriod)");
  const bool first = rs->GetField("bFirst").Value().ToBool();
  rs->Close();
  return first;
}

void frmProperty::RefreshMaterialButtons() {
  // Each pair of buttons moves items out of one list.
  const ui::ListBox* sources[] = {&lstOutType, &lstAsMtl,     &lstInType,   &lstAsProd,
                                  &OtherOutType, &lstOutType, &OtherInType, &lstInType};
  // List number pair governs buttons 2 * pair and 2 * pair + 1, so pair 3, lstAsProd, sets buttons
  // 6 and 7. The order of the lists must therefore match the button indexes, and cmdOperate needs
  // 16 buttons. lstOutType and lstInType occur twice and so drive four buttons each.
  for (int pair = 0; pair < 8; ++pair) {
    const bool any = sources[pair]->ListCount() > 0;
    cmdOperate[2 * pair].SetEnabled(any);
    cmdOperate[2 * pair + 1].SetEnabled(any);
  }
}

void frmProperty::RefreshLabourButtons() {
  // lstMpType feeds the first two buttons of both groups; the last two of each group depend on
  // that group's own assigned list.
  const bool offered = lstMpType.ListCount() > 0;
  cmdToMp[0].SetEnabled(offered);
  cmdToMp[1].SetEnabled(offered);
  cmdToManu[0].SetEnabled(offered);
  cmdToManu[1].SetEnabled(offered);
  cmdToManu[2].SetEnabled(lstAsManu.ListCount() > 0);
  cmdToManu[3].SetEnabled(lstAsManu.ListCount() > 0);
  cmdToMp[2].SetEnabled(lstAsMp.ListCount() > 0);
  cmdToMp[3].SetEnabled(lstAsMp.ListCount() > 0);
  // Must stay after the rules above, since it overrides what they gave cmdToManu. The selection is
  // cleared too, so no row stays marked in the closed list.
  if (m_bNoManuDetails) {
    for (auto& b : cmdToManu) b->SetEnabled(false);
    Label3.SetEnabled(false);
    lstAsManu.SetListIndex(-1);
  }
}

// Works in steps that build on each other: open both boxes, close them by the current values and
// modules, reopen them where nothing stored binds the choice, then apply the fixed option set.
void frmProperty::RefreshMethodChecks() {
  auto rs = detail::OpenClient("select count(*) as icount from caq_cobase", detail::SuiteConn());
  // A count returns a row even for an empty table, so no test for the end is needed.
  const bool costObjects = rs->GetField("iCount").Value().ToLong() > 0;
  detail::CloseQuietly(rs);
  const bool sczzStored = StoredOn("8601");
  const bool gxcpStored = StoredOn("8602");

  chkSCZZ.SetEnabled(true);
  chkGXCP.SetEnabled(true);
  // A box that is already ticked starts out closed; the block for methods 0 and 3 may open it
  // again.
  if (chkSCZZ.Value() == 1 || m_iMethod == 1 || m_iMethod == 2 || !m_bMOInUse) chkSCZZ.SetEnabled(false);
  if (chkGXCP.Value() == 1 || chkSCZZ.Value() == 0 || !m_bFCInUse) chkGXCP.SetEnabled(false);
  // Without option data or cost objects both boxes can reopen. Once both exist, a stored 8601
  // keeps them closed, and a stored 8602 keeps chkGXCP closed.
  if (m_iMethod == 0 || m_iMethod == 3) {
    if (!m_bAccInfoAvailable || !costObjects) {
      if (m_bMOInUse) chkSCZZ.SetEnabled(true);
      if (chkSCZZ.Value() == 1 && m_bFCInUse) chkGXCP.SetEnabled(true);
    } else if (!sczzStored) {
      if (m_bMOInUse) chkSCZZ.SetEnabled(true);
      if (chkSCZZ.Value() == 1 && m_bFCInUse && !gxcpStored) chkGXCP.SetEnabled(true);
    }
  }
  // Comes last so that the option set has the final word: chkSCZZ ends ticked and disabled
  // whatever the rules above gave.
  FixStandardCostOptions();
}

void frmProperty::RefreshModeControls() {
  const bool open = !m_bAccInfoAvailable;
  optMode[0].SetEnabled(open);
  optMode[1].SetEnabled(open);
  // The grid's lock is lifted in both cases, unlike the other controls here.
  sgdMethod.SetEditLock(false);
  // FixStandardCostOptions sets these three controls by another test, so whichever of the two
  // methods runs last decides their state.
  CYFTOpt[0].SetEnabled(open);
  CYFTOpt[1].SetEnabled(open);
  CYFTMLabel.SetEnabled(open);
}

bool frmProperty::IsCompRollLevelNonNegative() {
  auto rs = CurrentSuiteDb().Query(
      "select isnull(cvalue,0) as cvalue from accinformation where csysid='ca' and cname='iCompRollLevel'");
  // A missing row reads as level 0, as a null value does.
  double level = 0;
  if (!rs->Eof()) level = rs->Fields("cValue").Value().ToDouble();
  rs->Close();
  return level >= 0;
}

}  // namespace ca
