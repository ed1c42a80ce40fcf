/*
 * Runs a statement set by the caller and lists its result in a grid under a caption. Form_Load
 * calls ListStatement, which fills the grid and returns the field types that then decide the
 * alignment of the columns. An empty or failed result closes the dialog while it is still loading.
 * Layout is done in small guarded steps, so that one failing leaves the others standing. Invoke
 * offers the settings by name, and the record count stays readable after closing.
 */
#include "costinput/frmpdtinfo.h"

#include <algorithm>
#include <functional>

#include "common/formhelpers.h"
#include "common/numbercheck.h"
#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "portal/hosting.h"

namespace ca {

namespace {

// Each step of loading and layout goes on past its own failure.
void Step(const std::function<void()>& f) { com::Try(f); }

}  // namespace

frmPdtInfo::frmPdtInfo()
    : ui::Form("frmPdtInfo"),
      lbInfo(this, "lbInfo"),
      sgdData(this, "sgdData"),
      cmdOk(this, "cmdOk"),
      KITOFrmCaptionMgr(this, "KITOFrmCaptionMgr") {
  SetBorderStyle(3);
  SetWidth(8625);
  SetHeight(5325);
  lbInfo.Move(120, 120, 7140, 540);
  sgdData.Move(105, 750, 8385, 4020);
  cmdOk.Move(7395, 4920, 1125, 300);
  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  cmdOk.OnClick = [this] { cmdOk_Click(); };
}

// Element f of the returned types belongs to grid column f + 1, as column 0 is the leading one.
std::vector<long> frmPdtInfo::ListStatement() {
  std::vector<long> types;
  // Each showing starts from the design: the leading column and the header row.
  sgdData.SetCols(2);
  sgdData.SetFixedCols(1);
  sgdData.SetRows(2);
  sgdData.Clear();
  auto conn = db::OpenConnection(CurrentLogin(Name()).ConnectionString());
  auto rs = conn->Execute(m_RecordStr);
  // A statement that opens no recordset counts as no records, which makes Form_Load close the
  // dialog.
  if (!rs || rs->State() != db::adStateOpen) {
    m_RecordCount = 0;
    return types;
  }
  const long fields = rs->FieldCount();
  const long rows = rs->RecordCount();
  sgdData.SetCols(static_cast<int>(fields + 1));
  // The grid is sized before a record is read, so the fill below relies on RecordCount matching
  // the records: 3 records give 4 rows with the header. An empty result still keeps 2 rows.
  sgdData.SetRows(static_cast<int>(rows + 1 > 2 ? rows + 1 : 2));
  for (long f = 0; f < fields; ++f) {
    sgdData.SetTextMatrix(0, static_cast<int>(f + 1), rs->GetField(f).Name());
    types.push_back(rs->GetField(f).Type());
  }
  // The values are held back because the format of a column depends on all its rows: a decimal in
  // the last one changes the text of the first.
  std::vector<std::vector<com::Variant>> values;
  for (; !rs->Eof(); rs->MoveNext()) {
    values.emplace_back();
    for (long f = 0; f < fields; ++f) values.back().push_back(rs->GetField(f).Value());
  }
  // A column that holds a decimal in any row (the openers' exact sums; a union's column is of one
  // type throughout) shows every number of it by the exact-total rule: every place it holds, at
  // least the money format's, as every amount of the module is shown: 5.50 and 27178.00, not 5.5
  // and 27178, and a quantity's 0.123457 whole.
  std::vector<bool> decimal(static_cast<size_t>(fields), false);
  for (long f = 0; f < fields; ++f) {
    // The field's type decides first; a single Double or Currency value then turns the whole
    // column, and nothing turns it back.
    decimal[static_cast<size_t>(f)] = FieldTypeClass(types[static_cast<size_t>(f)]) == 1;
    for (const auto& r : values) {
      const com::VarType t = r[static_cast<size_t>(f)].Type();
      if (t == com::VarType::Double || t == com::VarType::Currency) decimal[static_cast<size_t>(f)] = true;
    }
  }
  // A negative setting counts as no decimal places.
  const int moneyPlaces = std::max(0, static_cast<int>(G().gMoneyDec));
  int row = 1;
  for (const auto& r : values) {
    for (long f = 0; f < fields; ++f) {
      const com::Variant& v = r[static_cast<size_t>(f)];
      std::string text;
      // Null is shown as blank rather than as 0. A value that is no number keeps its own text even
      // in a decimal column.
      if (v.IsNull() || v.IsEmpty())
        text.clear();
      else if (decimal[static_cast<size_t>(f)] && v.IsNumber())
        text = ExactSumText(com::CDbl(v), moneyPlaces);
      else
        text = v.ToString();
      sgdData.SetTextMatrix(row, static_cast<int>(f + 1), text);
    }
    ++row;
  }
  // Set only after the grid is filled; an error before this point ends in Form_Load, which puts
  // the count at 0.
  m_RecordCount = rows;
  return types;
}

void frmPdtInfo::Form_Load() {
  // The captions in the login's language: the dialog may be made before the login is known.
  Step([&] { cmdOk.SetCaption(GetText("Norv.CA.tekvar.frmConsultDept.cmdOk.Caption")); });
  Step([&] { KITOFrmCaptionMgr.SetCaption(GetText("Norv.ca.tekvar.frmpdtinfo.title")); });
  Step([&] { lbInfo.SetCaption(m_InfoStr); });
  std::vector<long> types;
  bool failed = false;
  std::string error;
  try {
    types = ListStatement();
  } catch (const com::Error& e) {
    // A statement that cannot run lists nothing: no count of an earlier showing is kept.
    failed = true;
    error = e.Description();
    m_RecordCount = 0;
    Step([&] {
      sgdData.SetRows(2);
      sgdData.Clear();
    });
  }
  if (failed) Step([&] { ShowMessage(com::Variant(error)); });
  // Covers both the empty and the failed statement, so the hint and the column layout below are
  // reached only with records present.
  if (m_RecordCount == 0) {
    cmdOk_Click();
    return;
  }
  if (m_NeedHint) Step([&] { ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmpronb.07237"))); });
  Step([&] { lbInfo.SetCaption(m_InfoStr); });
  Step([&] {
    sgdData.SetColWidth(0, 200);
    sgdData.SetRow(0);
  });
  // The grid has one column more than there are fields, so c - 1 stays within types.
  for (int c = 1; c < sgdData.Cols(); ++c) {
    Step([&] {
      sgdData.SetColWidth(c, 1800);
      sgdData.SetCol(c);
      const long kind = FieldTypeClass(types.at(static_cast<size_t>(c - 1)));
      if (kind == 1 || kind == 2 || kind == 4) sgdData.SetColAlignment(c, 6);
      else if (kind == 3) sgdData.SetColAlignment(c, 4);
      // Acts on the current cell, the header in row 0 selected above, so headings are aligned
      // apart from the data beneath them.
      sgdData.SetCellAlignment(4);
    });
  }
  // A width given by the caller skips this hiding of columns.
  if (GridColWidth == 0) Step([&] { HideColsByValueList(sgdData, 8, 17, ""); });
  Step([&] { SetFormStyle(*this); });
}

void frmPdtInfo::CenterInfoLabel() {
  lbInfo.SetLeft((ScaleWidth() - lbInfo.Width()) / 2);
  lbInfo.SetAlignment(2);
}

// The order matters: the grid's top follows the label, and its height is worked out from that top.
// With a scale height of 5000, a top of 760 and a button height of 300, the grid is 3640 high and
// ends at 4400, while the button starts at 4600.
void frmPdtInfo::Form_Resize() {
  Step([&] { CenterInfoLabel(); });
  Step([&] { sgdData.SetTop(lbInfo.Top() + lbInfo.Height() + 100); });
  Step([&] { sgdData.SetWidth(ScaleWidth() - 200); });
  Step([&] { sgdData.SetHeight(ScaleHeight() - 300 - cmdOk.Height() - sgdData.Top()); });
  Step([&] { cmdOk.SetTop(ScaleHeight() - 100 - cmdOk.Height()); });
  Step([&] { cmdOk.SetLeft(ScaleWidth() - 100 - cmdOk.Width()); });
}

void frmPdtInfo::cmdOk_Click() { ClosePortalForm(*this, false); }

// The hint and the column width hold for one showing and must be set again before the next; the
// caption text, the statement and the record count are kept.
void frmPdtInfo::Form_Unload(int&) {
  m_NeedHint = false;
  GridColWidth = 0;
  Step([] { ReleaseResourceLog(); });
}

com::Variant frmPdtInfo::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const bool let = kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet;
  auto is = [&](const char* n) { return ui::SameText(name, n); };
  // In a property assignment the new value is the last argument. Each branch assigns it and
  // returns an empty Variant.
  if (let && !args.empty()) {
    if (is("InfoStr")) return SetInfoStr(args.back().ToString()), com::Variant();
    if (is("RecordStr")) return SetRecordStr(args.back().ToString()), com::Variant();
    if (is("NeedHint")) return SetNeedHint(args.back().ToBool()), com::Variant();
    if (is("GridColWidth")) return GridColWidth = static_cast<float>(args.back().ToDouble()), com::Variant();
  }
  if (is("GridColWidth")) return com::Variant(static_cast<double>(GridColWidth));
  // The count can only be read: an attempt to assign it falls through to the base form, as do
  // names not handled here.
  if (is("RecordCount") && !let) return com::Variant(static_cast<int32_t>(m_RecordCount));
  return ui::Form::Invoke(name, kind, args);
}

}  // namespace ca
