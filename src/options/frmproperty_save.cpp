// The options dialog's save. The checks run first; then every option row and every mapping table
// is written in one transaction, so that a failure anywhere leaves the options as they were and
// the dialog dirty. What lies outside the database (the module's globals, the helper service's
// configuration and views, the constraint of the cost-object map, the configured actions) follows
// the commit, and its failures are shown.
#include <string>
#include <utility>
#include <vector>

#include "common/cahelper.h"
#include "common/dbaccess.h"
#include "common/options.h"
#include "common/recordset.h"
#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "formservice/clscahelper.h"
#include "interfaces/login.h"
#include "options/frmproperty.h"
#include "options/optionrows.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

// Each head stops at the open bracket of its values list. The caller's piece supplies the fixed
// columns and ends inside an open quote, so the value follows directly. kH2 names three more
// columns than the others, so its caller must pass a tail that fills them.
const char* kH1 = "Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue) values(";
const char* kH2 = "Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue,cdefault,bvisible,benable) values(";
const char* kH3 = "Insert Into AccInformation(cSysID,cID,cName,cCaption,cType,cValue) Values (";
const char* kH4 = "insert into accinformation(cSysID,cID,cName,cCaption,cType,cValue) values (";

// Only the value 1 counts as ticked; any other state of the box is stored as "0".
std::string PropertySaveBox(const ui::CheckBox& box) { return box.Value() == 1 ? "1" : "0"; }

// Pattern B: the row found by `lookup` takes the value; without one the insert creates it.
void WriteOrInsert(const std::string& lookup, const std::string& head, const std::string& piece,
                   const std::string& value, const std::string& tail = "')") {
  auto& db = CurrentSuiteDb();
  auto rs = db.Query(lookup);
  if (rs->Eof()) {
    rs->Close();
    // The value is escaped because it lands inside the quote that piece left open, and the tail
    // closes it. For 8503 with the box ticked, the statement ends in 'Boolean','1').
    db.Execute(head + piece + SqlEscape(value) + tail);
    return;
  }
  // An existing row changes in cValue alone; its caption, type and the other columns stay,
  // whatever piece says.
  rs->Edit();
  rs->Fields("cValue").SetValue(com::Variant(value));
  rs->Update();
  rs->Close();
}

// The index of the first selected button of the group, -1 when none is.
template <class Group>
int Selected(Group& group) {
  for (int i = 0; i < static_cast<int>(group.Count()); ++i)
    if (group[i].Value()) return i;
  // The -1 is not an index to store: setIndex in WriteOptions leaves the row alone for it.
  return -1;
}

// The rows of a collection appended to a table, the fixed fields first.
void AddRows(const std::string& table, const iface::KeyedCollectionPtr& items,
             const std::vector<std::pair<std::string, com::Variant>>& fixed, const char* keyField,
             const char* nameField) {
  // Callers delete the old rows first, so a null collection leaves the table without rows of that
  // kind, just as an empty one does.
  if (!items) return;
  auto rs = CurrentSuiteDb().Query(table);
  // The collection counts from 1, so the last item is at Count().
  for (long i = 1; i <= items->Count(); ++i) {
    auto item = items->ItemAt(i);
    rs->AddNew();
    for (const auto& [field, value] : fixed) rs->Fields(field).SetValue(value);
    rs->Fields(keyField).SetValue(com::Variant(item->Key()));
    // A null nameField is for tables where only the key is stored, such as
    // pl_CO_OrtherRdStyleToCalDif.
    if (nameField) rs->Fields(nameField).SetValue(com::Variant(item->Name()));
    rs->Update();
  }
  rs->Close();
}

// Accepts exactly one character from 0 to 8, so "2" passes while "", "9", "10" and "-1" fail.
// AfterSave relies on this when it converts the same text with std::stoi, which throws on text
// that is not a number.
bool WholeDigits(const std::string& text) {
  return text.size() == 1 && text[0] >= '0' && text[0] <= '8';
}

}  // namespace

// The null argument becomes an empty function, which SaveOptions skips, so only the options
// themselves are written.
bool frmProperty::cmdApply_Click() { return SaveOptions(nullptr); }

// CorrectDigits runs on both boxes before any test, so the test sees the text it leaves behind.
// The first box that still fails stops the save with a message.
bool frmProperty::CheckDigits() {
  for (int16_t i = 0; i < 2; ++i) CorrectDigits(i);
  for (auto& box : edDigits) {
    if (!WholeDigits(text::Trim(box->Text()))) {
      ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmproperty.baddigits")), 64);
      return false;
    }
  }
  return true;
}

// Returns false when a check fails, the user gives up on a lock or the writes fail, and true once
// the commit is through, even if AfterSave then reports a problem. The work in first shares the
// transaction and comes before the options. It runs again on every retry, so it must bear being
// repeated after a rollback.
bool frmProperty::SaveOptions(const std::function<void()>& first) {
  if (!CheckDigits()) return false;
  if (MaterialTypesMissing()) {
    ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmproperty.nomaterialtypes")), 64);
    return false;
  }
  // Per cost centre, every centre needs its method before anything is written.
  if (m_iCalMode != 0) {
    // SaveDeptMethods makes the same test and raises an error; finding the gap here shows the
    // message before a transaction is opened.
    for (int row = sgdMethod.FixedRows(); row < sgdMethod.Rows(); ++row) {
      if (text::Trim(sgdMethod.TextMatrix(row, 2)).empty() && text::Trim(sgdMethod.TextMatrix(row, 3)).empty()) {
        ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmproperty.nomethod", sgdMethod.TextMatrix(row, 1))), 64);
        return false;
      }
    }
  }
  auto& db = CurrentSuiteDb();
  bool assistChanged = false;
  // A locked database is asked about, a few times at most: an unattended run answers Retry.
  constexpr int kMaxRetries = 5;
  // The counter starts at 0 and a retry is offered while it is below 5, so there are at most six
  // attempts. A lock on the sixth is shown like any other failure.
  for (int retries = 0;; ++retries) {
    com::ErrInfo failure = com::Try([&] {
      db.BeginTrans();
      try {
        if (first) first();
        WriteOptions(assistChanged);
      } catch (...) {
        // The rollback has its own Try so that an error from it cannot replace the one that caused
        // it; the rethrow then passes the first error on to the code below.
        com::Try([&] { db.Rollback(); });
        throw;
      }
      db.CommitTrans();
    });
    if (!failure) break;
    if (failure.Number == db::kErrRecordLocked && retries < kMaxRetries) {
      com::Variant prompt(GetText("Norv.ca.tekvar.frmproperty.03115"));
      std::string title = GetText("Norv.ca.tekvar.frmproperty.03117");
      // The answer 4 is Retry and starts the loop again with a new transaction. Any other answer
      // ends the save, with the earlier attempt already rolled back.
      if (ShowMessage(prompt, 69, title) == 4) continue;
      return false;
    }
    ShowMessage(com::Variant(failure.Description), 64);
    return false;
  }
  // Cleared only after the commit: a retry, or a later save after a failed one, must still see the
  // flag to delete the piece-rate rows.
  m_bPieceRateDropped = false;
  // The result is not used, because the rows are committed by now and AfterSave has shown its own
  // failures.
  AfterSave(assistChanged);
  cmdApply.SetEnabled(false);
  return true;
}

// Compares the stored difference options with the dialog's and raises an error if either would
// change after the first calculation. It runs inside the save's transaction and ahead of the other
// writes, so the error cancels the whole save.
void frmProperty::ConfirmDifferenceHandling() {
  if (IsFirstCalculation()) return;
  OptionRows o;
  // Stored as the loader shows it: 0 keeps the variances, any other number adjusts.
  const com::Variant method = o.ByName("ICYFTMethod") ? o.Value() : com::Variant::Null();
  const bool numeric = !method.IsNull() && com::IsNumeric(method) && !text::Trim(method.ToString()).empty();
  // A missing, blank or non-numeric value becomes -1, which matches neither button, so picking one
  // counts as a change. A stored 2 becomes 1 and agrees with the second button.
  const int stored = numeric ? (com::Val(method) == 0 ? 0 : 1) : -1;
  const int chosen = CYFTOpt[0].Value() ? 0 : CYFTOpt[1].Value() ? 1 : -1;
  const bool onClosed = o.ById("87253") && o.Text() == "1";
  // No button selected counts as unchanged, since WriteOptions then leaves that row alone. The
  // tick for closed orders must match as well; a missing row 87253 counts as not ticked.
  if ((chosen < 0 || chosen == stored) && onClosed == (chkCaldifOnClosed.Value() == 1)) return;
  auto rs = detail::SuiteConn()->Execute(
      "select max(iPeriod) as iPeriod from pl_CO_CalOption where bCalOk = 1 and iPeriod < dbo.caf_getcurperiod()");
  // The month only serves the message. With no matching row, max gives null and the message gets
  // 0.
  const com::Variant month = rs->GetField("iPeriod").Value();
  rs->Close();
  com::Raise(8888, GetText("Norv.ca.tekvar.frmproperty.variancefixed", month.IsNull() ? 0 : month.ToLong()),
             "frmProperty");
}

// Needs the transaction SaveOptions has open, since it deletes and refills whole tables; any error
// thrown here must reach the caller to undo them. assistChanged tells AfterSave whether the helper
// service has to be updated.
void frmProperty::WriteOptions(bool& assistChanged) {
  auto& db = CurrentSuiteDb();
  // The dialog opened these choices when no month's calculation was closed; another user may have
  // closed one since, after which the calculation's variances stand on them as they are.
  ConfirmDifferenceHandling();
  {
    OptionRows o;
    // Rewrite takes no name and works on the row the last lookup found, so each lookup must come
    // directly before its rewrite. A missing row is skipped here, whereas WriteOrInsert would
    // create it.
    auto set = [&](bool found, const std::string& value) {
      if (found) o.Rewrite(value);
    };
    // A group with no button selected gives -1, and the stored choice then stays.
    auto setIndex = [&](const std::string& name, int index) {
      if (index >= 0) set(o.ByName(name), std::to_string(index));
    };
    set(o.ById("8721"), std::to_string(m_iCalMode));
    // Mode 0 writes one method for all cost centres; any other mode takes the method of each
    // centre from the grid.
    if (m_iCalMode == 0) {
      const int method = Selected(optMethod);
      if (o.ByName("iMannerCalcCostting")) {
        if (method < 0) {
          com::Variant prompt(GetText("Norv.ca.tekvar.frmproperty.03118"));
          std::string title = GetText("Norv.ca.tekvar.frmotherdetails.00006");
          ShowMessage(prompt, 64, title);
        } else {
          o.Rewrite(std::to_string(method));
        }
      }
      SaveUniformMethod();
    } else {
      SaveDeptMethods();
    }
    setIndex("iCostSourcePerson", Selected(optManpower));
    // The difference handling offers its first two choices.
    setIndex("ICYFTMethod", CYFTOpt[0].Value() ? 0 : CYFTOpt[1].Value() ? 1 : -1);
    set(o.ByName("cGZGradeID"), m_cGZGradeID);

    // The ticks of the allocation list belong to the wage category shown.
    const bool ftRow = o.ByName("cGZFTNum");
    auto scot = WageItems(m_cGZGradeID);
    KeepWageTicks(scot);
    if (ftRow) {
      std::string keys;
      // Each ticked key is followed by a comma, and the last comma is removed afterwards: "01,02,"
      // becomes "01,02". A null list or one without ticks stores an empty text.
      for (long i = 1; scot && i <= scot->Count(); ++i)
        if (Ticked(scot->ItemAt(i))) keys += scot->ItemAt(i)->Key() + ",";
      if (!keys.empty()) keys.pop_back();
      o.ByName("cGZFTNum");
      o.Rewrite(keys);
      m_cGZFTNum.clear();
    }
    m_colScotType.reset();

    setIndex("iMaterialDataSrc", Selected(optMaterial));
    setIndex("iCostSourceMake", Selected(optManu));
    setIndex("iCostSourceDepr", Selected(optDepre));
    setIndex("iCostSourceOther", Selected(optOthers));
    set(o.ByName("bNoManuDetials"), std::to_string(chkNoDetails[0].Value()));
    set(o.ByName("bNoOthersDetials"), std::to_string(chkNoDetails[1].Value()));
    set(o.ByName("iCurrencyDigits"), text::Trim(edDigits[0].Text()));
    set(o.ByName("iQuantityDigits"), text::Trim(edDigits[1].Text()));
  }
  // Only the rows are written here. ApplyManufacturingOptions, which reloads the options and drops
  // the constraint, waits for AfterSave so that it works from committed values.
  WriteManufacturingOptions();

  // This row is found by its caption, so the caption in the lookup and the one in the insert must
  // stay identical; otherwise a later save would not find the row it created.
  WriteOrInsert("select * from accinformation where ccaption='是否采用辅助计量单位统计产量'", kH1,
                "'CA','8503','bFZJL','是否采用辅助计量单位统计产量','Boolean','", PropertySaveBox(chkFZJL));
  // Measured against the state held in m_bFZJLAtEdit, not the stored row, and assigned afresh on
  // each attempt.
  assistChanged = (chkFZJL.Value() == 1) != m_bFZJLAtEdit;
  WriteOrInsert("select * from accinformation where csysid='ca' And cname='bCalDifOnClosed'", kH2,
                "'CA','87253','bCalDifOnClosed','订单关闭时计算差异','Boolean','", PropertySaveBox(chkCaldifOnClosed),
                "','0',0,0)");

  // The mapping tables, from the collections the lists show.
  db.Execute("DELETE FROM CA_IDMAC WHERE bType=0");
  // Material and product types share this table and differ only in bType, so each delete must be
  // limited to its own kind.
  AddRows("CA_IDMAC", m_colAsMtl, {{"bType", com::Variant(0)}}, "coutid", "cOutName");
  db.Execute("DELETE FROM CA_IDMAC WHERE bType=1");
  AddRows("CA_IDMAC", m_colAsProd, {{"bType", com::Variant(1)}}, "coutid", "cOutName");
  db.Execute("DELETE FROM pl_CO_OrtherRdStyleToCalDif WHERE bType=0");
  AddRows("pl_CO_OrtherRdStyleToCalDif", m_colOtherOutType, {{"bType", com::Variant(0)}}, "cRdCode", nullptr);
  db.Execute("DELETE FROM pl_CO_OrtherRdStyleToCalDif WHERE bType=1");
  AddRows("pl_CO_OrtherRdStyleToCalDif", m_colOtherInType, {{"bType", com::Variant(1)}}, "cRdCode", nullptr);
  db.Execute("DELETE  FROM CA_MAPC");
  // The table was emptied as a whole, so both collections have to be added again. cInAmoType tells
  // them apart, 3 for these rows and 1 for the next, and only these carry a cInAmoID.
  AddRows("CA_MAPC", m_colAsManu, {{"cInAmoID", com::Variant("2")}, {"cInAmoType", com::Variant(3)}}, "iPepCtyID",
          "cPepCtyName");
  AddRows("CA_MAPC", m_colAsMp, {{"cInAmoType", com::Variant(1)}}, "iPepCtyID", "cPepCtyName");

  // Both conditions are needed: ticking the box again before saving keeps the rows in
  // ca_feebyquantity.
  if (m_bPieceRateDropped && chkJJGZ.Value() == 0) db.Execute("delete from ca_feebyquantity");
  // A ticked but disabled box is stored as "0".
  WriteOrInsert("select * from accinformation where cName='bAccPieceRate'", kH1,
                "'CA','8703','bAccPieceRate','核算计件工资','Boolean','",
                chkJJGZ.Value() == 1 && chkJJGZ.Enabled() ? "1" : "0");
  WriteOrInsert("select * from accinformation where csysid='ca' And cID = 8704", kH3,
                "'CA','8704','bUseNewReport','完工在产入库使用新报表','Boolean','", PropertySaveBox(chkUseNewReport));
  SetNewReportFlags();
  {
    // This option is only updated; without a row nothing is written.
    auto rs = db.Query("select * from accinformation where csysid='ca' And cID = 8705");
    if (!rs->Eof()) {
      rs->Edit();
      rs->Fields("cValue").SetValue(com::Variant(PropertySaveBox(chkCspCreateBom)));
      rs->Update();
    }
    rs->Close();
  }
  WriteOrInsert("select * from accinformation where csysid='ca' And cID = 8706", kH4,
                "    N'CA',N'8706',N'bLpShareComFee',N'主产品和联产品做为联合体计算',N'Boolean',N'",
                PropertySaveBox(chkLProAllocPublic));

  // The rework type changes only by the user's pick: a combo emptied by a refill keeps it.
  if (m_bReworkChosen) {
    std::string code;
    if (m_colAsMtl) {
      // The combo holds a name while the tables need the key, so the key is looked up by name. If
      // several items share the name, the last one wins; if none has it, the code stays empty.
      for (long i = 1; i <= m_colAsMtl->Count(); ++i)
        if (m_colAsMtl->ItemAt(i)->Name() == cboReworkOutType.Text()) code = m_colAsMtl->ItemAt(i)->Key();
    }
    const bool blank = text::Trim(cboReworkOutType.Text()).empty();
    WriteOrInsert("select * from accinformation where csysid='ca' And cID = 8717", kH3,
                  "'CA','8717','cReworkOutType','返工返修出库类别','Text','", blank ? std::string() : code);
    // Only ranges that already carry a type are switched to the new one; those with an empty
    // iRdcode stay empty.
    db.Execute("update Ca_AllocRangeDef set iRdcode=N" + SqlQuote(code) + " where iRdcode<>''");
    // Clearing the type also removes the current period's rows that carry one; other periods are
    // left as they are.
    if (blank) {
      const std::string period = std::to_string(G().gCurPeriod);
      db.Execute("delete from ca_mabsw where iRdCode<>0 and iPeriod=" + period + kCrLf +
                 "delete from ca_enmmc where iRdCode<>0 and iPeriod=" + period);
    }
  }

  WriteOrInsert("select * from accinformation where csysid='ca' and cName='iUnit'", kH1,
                "'CA','8711','iUnit','浮动换算率计算基准','Integer','", optUnit[0].Value() ? "0" : "1");
  WriteOrInsert("select * from accinformation where csysid='ca' and cName='bWaste'", kH1,
                "'CA','8712','bWaste','产品完全报废时是否按制造费用摊销','Boolean','", PropertySaveBox(chkWaste));
  if (chkWaste.Value() != 0) {
    const std::string name = GetCostItemName("3", GetText("Norv.ca.tekvar.Norv71.00029"), false, "0").ToString();
    // Deleting first keeps repeated saves from piling up rows for item 0 of type 3; the insert
    // then gives the cost centres with cproperty=1 that item again under its current name.
    db.Execute("delete from ca_costcd where camotype='3' and camoid='0'");
    db.Execute("insert into ca_costcd (cDeptID,cAmoID,camoname,cAmoType,cFormula,iAttribute)"
               "select caq_costcenter.cdeptid,'0'," +
               SqlQuote(name) + ",'3','',0 from caq_costcenter where cproperty=1");
  } else {
    db.Execute("delete from ca_costcd where camoid='0' and camotype='3'");
  }
  WriteOrInsert("select * from accinformation where csysid='ca' and cname='bCountOM'", kH1,
                "'CA','8713','bCountOM','是否核算委外工序','Boolean','", PropertySaveBox(chkCountOM));
  SetCountOmOption();
  // In the per-centre mode, row 8601 becomes 1 as soon as one centre has a Y in column 3 of the
  // grid, and 0 otherwise.
  if (optMode[1].Value()) SaveSczzFromGrid();
}

// Brings the module's state into line with the committed options. A failing step does not stop the
// later ones; the error texts are collected and shown together, and nothing saved is undone.
bool frmProperty::AfterSave(bool assistChanged) {
  auto& g = G();
  std::vector<std::string> failures;
  auto step = [&](const std::function<void()>& f) {
    if (auto e = com::Try(f)) failures.push_back(e.Description);
  };
  // The digits were checked to be whole numbers 0-8 before anything was written.
  g.gCurrencyDigits = static_cast<int16_t>(std::stoi(text::Trim(edDigits[0].Text())));
  g.gQuantityDigits = static_cast<int16_t>(std::stoi(text::Trim(edDigits[1].Text())));
  g.gRatioFormat = "0.0000";
  // Two digits give "############0.00". Zero digits need the separate form, or the format would
  // end in a bare decimal point.
  g.gMoneyFormat = g.gCurrencyDigits == 0 ? "############0" : "############0." + std::string(g.gCurrencyDigits, '0');
  g.gQuanFormat = "##############0";
  if (g.gQuantityDigits != 0) g.gQuanFormat += "." + std::string(g.gQuantityDigits, '0');
  step([&] { ApplyManufacturingOptions(); });
  if (assistChanged) {
    g.gAssMode = chkFZJL.Value() != 0;
    step([&] { EnsureCAHelper().ChangeOption(false, 0, 0); });
    // Each function is its own step, so one that fails does not keep the others from being told of
    // the change.
    for (const char* function : {"ca0309", "ca0311", "ca0312", "ca0313"})
      step([&] { EnsureCAHelper().ExecuteActionEx(function, "changeassopt"); });
  }
  if (failures.empty()) return true;
  std::string text;
  for (const auto& f : failures) text += (text.empty() ? "" : kCrLf) + f;
  ShowMessage(com::Variant(text), 64);
  return false;
}

// The reports are picked by their exact names, so a renamed report would no longer follow the
// option.
void frmProperty::SetNewReportFlags() {
  detail::SuiteConn()->Execute(
      std::string("update rpt_glbdef_base set bnewrpt = ") + (chkUseNewReport.Value() == 1 ? "1" : "0") +
      " where systemid = 'ca' and name in (N'辅助服务成本汇总表',N'批次成本汇总表',N'材料及外购半成品耗用统计表',"
      "N'产品成本汇总表',N'分阶完工成本汇总表')");
}

void frmProperty::SetApplyEnabled() { cmdApply.SetEnabled(true); }

// Order lines copy the cost item of their BOM part from fitemss99. Each statement may fail on its
// own (the dialect may not know the construct); the next one runs all the same.
void frmProperty::CreateCostItemTriggers() {
  auto conn = detail::SuiteConn();
  com::Variant link;
  com::Try([&] {
    auto rs = conn->Execute("select dbo.CaF_NeedToLinkPMAndMM()");
    if (!rs->Eof()) link = rs->GetField(0L).Value();
    rs->Close();
  });
  // Only a clear numeric 0 skips the triggers. If the query fails or gives null, they are created
  // all the same.
  if (!link.IsNull() && !link.IsEmpty() && com::IsNumeric(link) && com::Val(link) == 0) return;
  // Each drop comes before its create, and they are sent separately because SQL Server wants
  // create trigger first in its batch. The update trigger's own update touches neither BomId nor
  // PartId, so its test would be false if it fired again. Where fitemss99 has no match, the insert
  // trigger leaves the line alone, while the update trigger sets both item columns to null.
  const std::string statements[] = {
      "if exists (select * from sysobjects where id = object_id('dbo.Utr_MO_Orderdetail_Ins_UpdItemCode') )" + kCrLf +
          "        drop trigger dbo.Utr_MO_Orderdetail_Ins_UpdItemCode",
      "create trigger Utr_MO_Orderdetail_Ins_UpdItemCode on mom_orderdetail" + kCrLf + "for insert" + kCrLf + "as" +
          kCrLf + " Update mom_orderdetail" + kCrLf + "  set CostItemCode = f.citemcode," + kCrLf +
          "    CostItemName = f.citemname" + kCrLf + "   from inserted i, fitemss99 f" + kCrLf +
          "  Where i.bomid = f.bomid And i.PartId = f.PartId and i.MoDId = mom_orderdetail.MoDId",
      "if exists (select * from sysobjects where id = object_id('dbo.Utr_MO_Orderdetail_Upd_UpdItemCode') )" + kCrLf +
          "        drop trigger dbo.Utr_MO_Orderdetail_Upd_UpdItemCode",
      "create trigger Utr_MO_Orderdetail_Upd_UpdItemCode on mom_orderdetail" + kCrLf + "for update" + kCrLf + "as" +
          kCrLf + " if update(BomId) or update(PartId)" + kCrLf + " Update d" + kCrLf +
          "    set CostItemCode = (select f.citemcode from fitemss99 f where i.bomid = f.bomid And i.PartId = f.PartId )," +
          kCrLf +
          "        CostItemName = (select f.citemname from fitemss99 f where i.bomid = f.bomid And i.PartId = f.PartId )" +
          kCrLf + "   from mom_orderdetail d," + kCrLf + "        inserted i" + kCrLf + "  Where d.MoDId = i.MoDId"};
  for (const auto& sql : statements) com::Try([&] { conn->Execute(sql); });
}

// The year-end transfer hands the login back; without one coming back the current login stays.
void frmProperty::RunYearEndTransfer() {
  auto& g = G();
  com::ObjectPtr transfer = com::CreateObject("kitocaendy.endyear");
  std::vector<com::Variant> args{com::Variant(""), com::Variant(""), com::Variant(""), com::Variant(""),
                                 com::Variant(std::static_pointer_cast<com::Object>(g.gLogin)), com::Variant(""),
                                 com::Variant(com::ObjectPtr())};
  // The login goes in as the fifth argument and is read back from the same place, args[4], after
  // the call.
  transfer->Invoke("transfer", com::CallKind::Method, args);
  if (!args[4].IsObject()) return;
  auto login = std::dynamic_pointer_cast<iface::LoginObject>(args[4].Obj());
  // The cast gives null for an object of another kind, and the current login is then kept.
  if (login) g.gLogin = login;
}

}  // namespace ca
