// The options dialog's life cycle: loading the lists and the option values, the read-only view,
// edit mode under "CA0101", the one-time confirmation with its summary, and closing.
#include <string>
#include <vector>

#include "common/formhelpers.h"
#include "common/options.h"
#include "common/recordset.h"
#include "common/taskgate.h"
#include "common/textutil.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/services.h"
#include "options/frmproperty.h"
#include "options/optionrows.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/hosting.h"

namespace ca {

namespace {

// Each call gives a separate, empty collection, so entries added to one never show up in another.
iface::KeyedCollectionPtr NewCollection() {
  return iface::Make(iface::Services().keyedCollection, "KeyedCollection");
}

// Turns a Null field into an empty string, so the caller can test the text with empty() and need
// not handle Null itself.
std::string PropertyLoadFieldText(db::SuiteRecordset& rs, const std::string& field) {
  com::Variant v = rs.Fields(field).Value();
  return v.IsNull() ? std::string() : v.ToString();
}

// Adds every row of the query to the collection (and to the list when there is one), in query
// order; rows without a key or a name are not offered.
void FillFromQuery(ui::ListControl* list, const iface::KeyedCollectionPtr& items, const std::string& sql,
                   const std::string& keyField, const std::string& nameField) {
  // The result is walked once from its first row; the collection and the list are filled in the
  // same pass, which keeps their order the same.
  auto rs = CurrentSuiteDb().Query(sql);
  for (; !rs->Eof(); rs->MoveNext()) {
    com::Variant key = rs->Fields(keyField).Value();
    com::Variant name = rs->Fields(nameField).Value();
    if (key.IsNull() || name.IsNull()) continue;
    // com::Try yields a true value when the call failed. An entry the collection refuses is
    // therefore left out of the list too, and the two stay in step.
    if (com::Try([&] { items->Add(key.ToString(), name.ToString(), key.ToString(), com::Variant("")); })) continue;
    if (list) list->AddItem(name.ToString());
  }
  rs->Close();
}

// The text ends in a blank and has no WHERE of its own, because LoadOptionLists appends one of the
// two leaf conditions below.
const char* kOtherTypes =
    "SELECT Rd_Style.cRdCode, Rd_Style.cRdName FROM pl_CO_OrtherRdStyleToCalDif INNER JOIN Rd_Style ON "
    "pl_CO_OrtherRdStyleToCalDif.cRdCode = Rd_Style.cRdCode ";
// The right outer join keeps every Rd_Style row, and cOutID is Null for a type found in neither
// CA_IDMAC nor pl_CO_OrtherRdStyleToCalDif. The caller adds the IS NULL test that picks out these
// free types.
const char* kUnassignedTypes =
    "SELECT DISTINCT Rd_Style.cRdCode, Rd_Style.cRdName FROM (select cOutID,bType from CA_IDMAC union select "
    "crdcode,btype from pl_CO_OrtherRdStyleToCalDif) CA_IDMAC RIGHT OUTER JOIN Rd_Style ON CA_IDMAC.cOutID = "
    "Rd_Style.cRdCode ";
const char* kAssignedTypes =
    "SELECT Rd_Style.cRdCode, Rd_Style.cRdName FROM CA_IDMAC INNER JOIN Rd_Style ON CA_IDMAC.cOutID = "
    "Rd_Style.cRdCode ";
// Carries its own WHERE, so it fits only behind a query that has none. The lists of free types
// spell out their condition in full because they need the IS NULL test as well.
const char* kDispatchLeaves = "WHERE (Rd_Style.bRdFlag = 0) AND (Rd_Style.bRdEnd = 1)";
const char* kReceiveLeaves = "WHERE (Rd_Style.bRdFlag = 1) AND (Rd_Style.bRdEnd = 1)";

// The type goes between the quotes as it stands, without SqlQuote; the callers here pass the
// literals "3" and "1".
std::string PersonCategories(const char* type) {
  return std::string(
             "SELECT CA_MAPC.iPepCtyID, CA_MAPC.cPepCtyName FROM CA_MAPC INNER JOIN WA_grade ON CA_MAPC.iPepCtyID = "
             "WA_grade.iPsnGrd_id WHERE (((CA_MAPC.cInAmoType)='") +
         type + "')) ORDER BY CA_MAPC.iPepCtyID;";
}

// "as a number": a text that is no number leaves `target` as it was.
bool AsNumber(const com::Variant& v, int16_t& target) {
  // Null, non-numeric and blank values are turned away before the conversion. The assignment runs
  // only once ToInteger has returned, so a failing conversion also leaves the target alone. The
  // false result lets a caller write a default back to the row.
  if (v.IsNull() || !com::IsNumeric(v) || text::Trim(v.ToString()).empty()) return false;
  return !com::Try([&] { target = v.ToInteger(); });
}

// Works like AsNumber but has no test for numbers: whatever ToBool accepts counts, and a Null or a
// failed conversion keeps the default the caller set beforehand.
bool AsFlag(const com::Variant& v, bool& target) {
  if (v.IsNull()) return false;
  return !com::Try([&] { target = v.ToBool(); });
}

// Val reads the number at the start of the text, so "1 x" gives 1 and a blank text gives 0. Unlike
// AsNumber it has no way to report an unusable text; that simply reads as 0.
int16_t LeadingNumber(const std::string& s) {
  return com::Round(com::Variant(com::Val(com::Variant(s)))).ToInteger();
}

}  // namespace

void frmProperty::Form_Load() {
  CodeScope scope(*this);
  for (ui::Control* c : std::vector<ui::Control*>{&CYFTMLabel, &CYFTOpt[0], &CYFTOpt[1], &CyFtframe})
    c->SetVisible(true);
  LoadCaptions();
  m_bFCInUse = IsSysStarted("FC");
  m_bMOInUse = IsSysStarted("MO");
  m_bWasteStored = GetBoolOption("bWaste");
  m_bCountOMStored = GetBoolOption("bCountOM");
  // Stays false until Command1_Click has obtained the edit lock; cmdOk_Click and cmdYes_Click save
  // nothing while it is false.
  m_bEditMode = false;
  InitMethodGrid();
  LoadOptions();
  sstbProp.SetTabVisible(5, false);
  FixStandardCostOptions();
  // Has to follow LoadOptions, because loading enables some controls itself, for instance the unit
  // buttons when chkFZJL is ticked. Locked any earlier, those would be open in the read-only view.
  LockOptionControls();
  sstbProp.SetTab(0);
  cboReworkOutType.SetVisible(false);
}

// Runs when the form opens and again when editing starts. The lists come first because the values
// depend on them: the stored wage category is checked against m_colWageType, and the piece-rate
// box needs m_bPRInUse.
void frmProperty::LoadOptions() {
  CodeScope scope(*this);
  LoadOptionLists();
  LoadOptionValues();
}

// The lists and collections are only read here: the mapping tables CA_IDMAC and CA_MAPC are
// written by the save alone, so that merely looking at the options changes nothing. Rows whose
// type or category no longer exists simply do not come back into the collections.
void frmProperty::LoadOptionLists() {
  auto& g = G();
  // New collections replace the old ones, so a second load does not add to the entries of the
  // first.
  for (auto* items : {&m_colOutType, &m_colAsMtl, &m_colInType, &m_colAsProd, &m_colMpType, &m_colAsManu,
                      &m_colAsMp, &m_colWageType, &m_colOtherInType, &m_colOtherOutType}) {
    *items = NewCollection();
  }
  // Each query runs under its own com::Try: one that fails leaves its collection with what was
  // read so far, and the remaining lists are still loaded.
  auto fill = [](ui::ListControl* list, const iface::KeyedCollectionPtr& items, const std::string& sql,
                 const char* key, const char* name) {
    com::Try([&] { FillFromQuery(list, items, sql, key, name); });
  };
  fill(&OtherOutType, m_colOtherOutType, std::string(kOtherTypes) + kDispatchLeaves, "cRdCode", "cRdName");
  fill(&OtherInType, m_colOtherInType, std::string(kOtherTypes) + kReceiveLeaves, "cRdCode", "cRdName");
  // Offers the dispatch types not yet taken, neither as a material type in CA_IDMAC nor as one of
  // the other types loaded above.
  fill(&lstOutType, m_colOutType,
       std::string(kUnassignedTypes) + "WHERE (CA_IDMAC.cOutID IS NULL) AND (Rd_Style.bRdFlag = 0) AND (Rd_Style.bRdEnd = 1)",
       "cRdCode", "cRdName");
  fill(&lstAsMtl, m_colAsMtl, std::string(kAssignedTypes) + kDispatchLeaves, "cRdCode", "cRdName");
  com::Try([&] { RefreshMaterialButtons(); });

  // The rework combo offers the material dispatch types after an empty choice.
  com::Try([&] {
    // Needs m_colAsMtl, which the fill of lstAsMtl above has just loaded.
    FillReworkTypes();
    auto rs = CurrentSuiteDb().Query("select * from accinformation where csysid='ca' And cID = 8717");
    if (!rs->Eof()) {
      // The row stores a code while the combo shows names, so the code is looked up among the
      // assigned material types. A code that is no longer there sets no text.
      const std::string code = PropertyLoadFieldText(*rs, "cValue");
      if (code.empty()) {
        cboReworkOutType.SetText("");
      } else {
        for (long i = 1; i <= m_colAsMtl->Count(); ++i)
          if (m_colAsMtl->ItemAt(i)->Key() == code) cboReworkOutType.SetText(m_colAsMtl->ItemAt(i)->Name());
      }
    }
    rs->Close();
  });
  // Cleared after the combo has been filled and its text set, so nothing done while loading counts
  // as a choice.
  m_bReworkChosen = false;

  fill(&lstInType, m_colInType,
       std::string(kUnassignedTypes) + "WHERE (CA_IDMAC.cOutID IS NULL) AND (Rd_Style.bRdFlag = 1) AND (Rd_Style.bRdEnd = 1)",
       "cRdCode", "cRdName");
  fill(&lstAsProd, m_colAsProd, std::string(kAssignedTypes) + kReceiveLeaves, "cRdCode", "cRdName");
  // Called a second time because the receiving lists have been filled only now.
  com::Try([&] { RefreshMaterialButtons(); });

  // Wage categories (flag 0) and wage classes (flag 1); the category "000" is never offered.
  com::Try([&] {
    // An account without a class comes back itself with flag 0; one with a class is represented by
    // that class with flag 1. With account 001 unclassed and 002 and 003 both in class 10, the
    // result is 001 with 0 and 10 with 1. The class columns arrive under the names of the first
    // SELECT, which the loop reads.
    auto rs = CurrentSuiteDb().Query(
        "select cGZGradeNum,cGZGradeName,0 as bDCFF from wa_account where cGZDLcode is null and cGZGradeNum<>'000'\r\n"
        " union\r\n"
        "   select distinct b.cGZDLCode,b.cGZDLName,1  from wa_account a join Wa_GZDL b on a.cGZDLCode=b.cGZDLCode\r\n"
        "     where a.cgzgradenum<>'000' and a.cgzdlcode is not null");
    for (; !rs->Eof(); rs->MoveNext()) {
      com::Variant num = rs->Fields("cGZGradeNum").Value();
      com::Variant name = rs->Fields("cGZGradeName").Value();
      // The SQL tests the account number only, so this check also drops a class whose own code is
      // "000".
      if (num.IsNull() || name.IsNull() || num.ToString() == "000") continue;
      // The try is per row: an entry that cannot be added is lost alone. Its flag is kept as text
      // in the tag, where the loop below reads it back.
      com::Try([&] {
        m_colWageType->Add(num.ToString(), name.ToString(), num.ToString(),
                           com::Variant(rs->Fields("bDCFF").Value().ToString()));
      });
    }
    rs->Close();
  });
  // Each wage entry's allocation items; a class collects those of all its categories.
  for (long i = 1; i <= m_colWageType->Count(); ++i) {
    auto entry = m_colWageType->ItemAt(i);
    const std::string key = SqlQuote(entry->Key());
    // Tag 0 marks a category, whose items are found by its own number; any other tag marks a
    // class, whose items are reached through Wa_Account.
    const bool category = com::Val(entry->Tag()) == 0;
    // The class query needs DISTINCT because several categories of one class can have the same
    // allocation item, which would otherwise come back once for each of them.
    const std::string sql =
        category ? "SELECT WA_FTName.iJT_id, WA_FTName.cJT_Name From WA_FTName WHERE (((WA_FTName.cGZGradeNum)=" + key +
                       ")) ORDER BY WA_FTName.iJT_id;"
                 : "SELECT distinct WA_FTName.iJT_id, WA_FTName.cJT_Name  From WA_FTName  join Wa_Account on "
                   "WA_FTName.cGZGradeNum=Wa_Account.cGZGradeNum WHERE Wa_Account.cGZDLCode=" +
                       key + "  ORDER BY WA_FTName.iJT_id;";
    auto items = NewCollection();
    fill(nullptr, items, sql, "iJT_id", "cJT_Name");
    // The item collection becomes the value of its wage entry, so whoever holds the entry reaches
    // its allocation items without another query.
    entry->SetValue(com::Variant(std::static_pointer_cast<com::Object>(items)));
  }
  m_colScotType.reset();

  // Passes a name instead of a SELECT, as cmdYes_Click does with AccInformation.
  fill(&lstMpType, m_colMpType, "CAQ_MpTypes", "iPsnGrd_id", "cPsnGrd");
  // No list control is passed here, so these two calls fill the collections alone.
  fill(nullptr, m_colAsManu, PersonCategories("3"), "iPepCtyID", "cPepCtyName");
  fill(nullptr, m_colAsMp, PersonCategories("1"), "iPepCtyID", "cPepCtyName");

  // Becomes true only when payroll is in use and the dPRFirstDate row holds a real date; a missing
  // row, another kind of value or a failed query leaves it false.
  m_bPRInUse = false;
  if (g.gWAInUse) {
    com::Try([&] {
      auto rs = CurrentSuiteDb().Query(
          "select csysid,cname,cvalue from AccInformation where csysid = N'PR' And cname = N'dPRFirstDate'");
      if (!rs->Eof()) m_bPRInUse = com::IsDate(rs->Fields("cvalue").Value());
      rs->Close();
    });
  }
  com::Try([&] { RefreshLabourButtons(); });
}

void frmProperty::LoadOptionValues() {
  auto& g = G();
  std::unique_ptr<OptionRows> rows;
  // If the option rows cannot be opened, the method returns before it has changed any member or
  // control.
  if (com::Try([&] { rows = std::make_unique<OptionRows>(); })) return;
  OptionRows& o = *rows;
  // Each option is read under its own com::Try, so a failure in one step does not keep the later
  // ones from running. The steps share `o`, which stands on the row found last: Value, Text and
  // Rewrite refer to that row, so every step looks up its own first.
  auto step = [](const std::function<void()>& f) { com::Try(f); };

  step([&] {
    // The default is set before the lookup, so a missing or unreadable row counts as not
    // confirmed.
    m_bAccInfoAvailable = false;
    if (o.ByName("bAccInfoAvailable")) AsFlag(o.Value(), m_bAccInfoAvailable);
  });
  // Calculation mode and the uniform costing method; the loader adds their rows when missing.
  step([&] {
    if (!o.ById("8721")) {
      o.Add("8721", "iCalMode", "成本计算方式", "Long", "0");
      m_iCalMode = 0;
      m_iMethod = 0;
    } else {
      if (!AsNumber(o.Value(), m_iCalMode)) o.Rewrite("0");
      // One method for all is read in mode 0 only. In any other mode the methods come from
      // LoadDeptMethods, and the grid takes the place of the option buttons.
      if (m_iCalMode == 0) {
        if (!o.ByName("iMannerCalcCostting")) {
          o.Add("06", "iMannerCalcCostting", GetText("Norv.ca.tekvar.frmproperty.03129"), "Long", "0");
        } else if (!AsNumber(o.Value(), m_iMethod)) {
          o.Rewrite("0");
        }
        if (m_iMethod >= 0 && m_iMethod <= 3) optMethod[m_iMethod].SetValue(true);
        sgdMethod.SetVisible(false);
        fraMethod.SetVisible(true);
      } else {
        LoadDeptMethods();
        sgdMethod.SetVisible(true);
        fraMethod.SetVisible(false);
      }
    }
    // The stored number is used as an index, so it is checked against the buttons that exist; a
    // value outside the range selects none.
    if (m_iCalMode == 0 || m_iCalMode == 1) optMode[m_iCalMode].SetValue(true);
    if (m_iMethod >= 0 && m_iMethod <= 3) optMethod[m_iMethod].SetValue(true);
  });
  step([&] {
    m_bNoManuDetails = false;
    if (o.ByName("bNoManuDetials")) AsFlag(o.Value(), m_bNoManuDetails);
    if (m_bNoManuDetails) chkNoDetails[0].SetValue(1);
  });
  // Every reader takes a value other than 0 as the adjustment of sales and inventory cost: the
  // dialog shows it as that choice, so that what it offers is what the calculation does.
  step([&] {
    // A stored 0 selects the first button, 1 or 5 the second. When the row is missing or
    // unreadable, the condition fails and neither button is touched.
    int16_t method = -1;
    if (o.ByName("ICYFTMethod") && AsNumber(o.Value(), method)) CYFTOpt[method == 0 ? 0 : 1].SetValue(true);
  });
  // The stored wage category must still be one of the categories or classes offered.
  step([&] {
    m_cGZGradeID.clear();
    if (o.ByName("cGZGradeID") && !o.Value().IsNull()) {
      m_cGZGradeID = text::Trim(o.Text());
      bool known = false;
      // The search relies on m_colWageType from LoadOptionLists and covers categories and classes
      // alike, since both are entries of that collection.
      for (long i = 1; i <= m_colWageType->Count() && !known; ++i) known = m_colWageType->ItemAt(i)->Key() == m_cGZGradeID;
      if (!known) {
        m_cGZGradeID.clear();
        o.Rewrite("");
      }
    }
  });
  step([&] {
    m_cGZFTNum.clear();
    if (o.ByName("cGZFTNum") && !o.Value().IsNull()) m_cGZFTNum = text::Trim(o.Text());
  });
  // Material source: from inventory only when inventory accounting is in use.
  step([&] {
    m_iMaterialSrc = 0;
    if (!o.ByName("iMaterialDataSrc")) {
      o.Add("20", "iMaterialDataSrc", GetText("Norv.ca.tekvar.frmproperty.03183"), "Long", "0");
    } else {
      m_iMaterialSrc = LeadingNumber(o.Text());
    }
  });
  step([&] {
    if (!g.gIAInUse) {
      optMaterial[1].SetEnabled(false);
      if (m_iMaterialSrc == 1) {
        m_iMaterialSrc = 0;
        // Other steps may have moved `o` since the row was read, so it is found again before
        // Rewrite; otherwise the "0" could land in another option's row.
        o.ByName("iMaterialDataSrc");
        o.Rewrite("0");
      }
    }
    // The handler runs before the block that disables the lists and buttons, so that without
    // inventory accounting the disabling has the last word.
    optMaterial_Click(m_iMaterialSrc);
    if (!g.gIAInUse) {
      for (ui::Control* c : std::vector<ui::Control*>{&lstOutType, &lstAsMtl, &lstInType, &lstAsProd, &cboReworkOutType})
        c->SetEnabled(false);
      for (int i = 0; i <= 7; ++i) cmdOperate[i].SetEnabled(false);
    }
    if (m_iMaterialSrc == 0 || m_iMaterialSrc == 1) optMaterial[m_iMaterialSrc].SetValue(true);
  });
  // Labour source: payroll and the general ledger only when in use.
  step([&] {
    // The result is kept because the fallbacks below may rewrite the row only if it exists. With
    // no usable row m_iPersonSrc keeps the value it already had, as no default is set here.
    const bool found = o.ByName("iCostSourcePerson");
    if (found) AsNumber(o.Value(), m_iPersonSrc);
    if (!g.gGLInUse) {
      optManpower[2].SetEnabled(false);
      // A stored 2 without the general ledger becomes 0 in the member and in the row, so the
      // dialog never shows a disabled source as the chosen one.
      if (m_iPersonSrc == 2) {
        m_iPersonSrc = 0;
        if (found) o.Rewrite("0");
      }
    }
    m_bPieceRateDropped = false;
    if (g.gWAInUse) {
      // The box is ticked only if all three hold: m_bPRInUse is set, the row exists and its number
      // is 1. The order matters, because Text() is meaningful only after ByName has found the row.
      chkJJGZ.SetValue(m_bPRInUse && o.ByName("bAccPieceRate") && LeadingNumber(o.Text()) == 1 ? 1 : 0);
    } else {
      optManpower[1].SetEnabled(false);
      if (m_iPersonSrc == 1) {
        m_iPersonSrc = 0;
        if (o.ByName("iCostSourcePerson")) o.Rewrite("0");
      }
      chkJJGZ.SetValue(0);
    }
    if (m_iPersonSrc == 1) lstMpType.SetEnabled(false);
    optManpower_Click(m_iPersonSrc);
    if (m_iPersonSrc >= 0 && m_iPersonSrc <= 2) optManpower[m_iPersonSrc].SetValue(true);
  });
  // Depreciation: no choice at all without manufacturing details.
  step([&] {
    m_iDeprSrc = 0;
    if (m_bNoManuDetails) {
      for (auto& d : optDepre) d->SetEnabled(false);
      for (auto& d : optDepre) d->SetValue(false);
      // Leaves this step only, not the method; m_iDeprSrc stays 0 and the steps below still run.
      return;
    }
    const bool found = o.ByName("iCostSourceDepr");
    if (found) AsNumber(o.Value(), m_iDeprSrc);
    if (!g.gGLInUse) {
      optDepre[2].SetEnabled(false);
      // Source 2 needs the general ledger and source 1 fixed assets. Without its module, either
      // falls back to 0, which is always open here.
      if (m_iDeprSrc == 2) {
        m_iDeprSrc = 0;
        if (found) o.Rewrite("0");
      }
    }
    if (!g.gFAInUse) {
      optDepre[1].SetEnabled(false);
      if (m_iDeprSrc == 1) {
        m_iDeprSrc = 0;
        if (found) o.Rewrite("0");
      }
    }
    if (m_iDeprSrc >= 0 && m_iDeprSrc <= 2) optDepre[m_iDeprSrc].SetValue(true);
  });
  step([&] {
    m_iMakeSrc = 0;
    const bool found = o.ByName("iCostSourceMake");
    if (found) AsNumber(o.Value(), m_iMakeSrc);
    if (!g.gGLInUse) {
      optManu[1].SetEnabled(false);
      // Here source 1 is the one that depends on the general ledger, and it falls back to 0.
      if (m_iMakeSrc == 1) {
        m_iMakeSrc = 0;
        if (found) o.Rewrite("0");
      }
    }
    if (m_iMakeSrc == 0 || m_iMakeSrc == 1) optManu[m_iMakeSrc].SetValue(true);
  });
  step([&] {
    m_bNoOthersDetails = false;
    if (o.ByName("bNoOthersDetials")) AsFlag(o.Value(), m_bNoOthersDetails);
    if (m_bNoOthersDetails) chkNoDetails[1].SetValue(1);
  });
  step([&] {
    // The default and the fallback are 1, not 0 as for the other sources, because 0 also locks the
    // details box at the end of this step. A stored 2 without the general ledger therefore becomes
    // 1.
    m_iOtherSrc = 1;
    const bool found = o.ByName("iCostSourceOther");
    if (found) AsNumber(o.Value(), m_iOtherSrc);
    if (!g.gGLInUse) {
      optOthers[2].SetEnabled(false);
      if (m_iOtherSrc == 2) {
        m_iOtherSrc = 1;
        if (found) o.Rewrite("1");
      }
    }
    if (m_iOtherSrc >= 0 && m_iOtherSrc <= 2) optOthers[m_iOtherSrc].SetValue(true);
    if (m_iOtherSrc == 0) {
      // Takes back a tick the preceding step may have set. m_bNoOthersDetails keeps its value, but
      // BuildSummary looks at it only for sources 1 and 2.
      chkNoDetails[1].SetValue(0);
      chkNoDetails[1].SetEnabled(false);
    }
  });
  step([&] {
    edDigits[0].SetText(std::to_string(g.gCurrencyDigits));
    edDigits[1].SetText(std::to_string(g.gQuantityDigits));
    // Once the options are confirmed, the methods and both details boxes are fixed. Source 0 for
    // the other costs can then be neither chosen nor left: with 0 stored all three buttons are
    // disabled, otherwise only the first is locked here.
    if (m_bAccInfoAvailable) {
      for (auto& m : optMethod) m->SetEnabled(false);
      chkNoDetails[0].SetEnabled(false);
      chkNoDetails[1].SetEnabled(false);
      optOthers[0].SetEnabled(false);
      if (m_iOtherSrc == 0) {
        optOthers[1].SetEnabled(false);
        optOthers[2].SetEnabled(false);
      }
    }
  });
  // Check boxes and the unit basis.
  // Ticked when the row is found and its value passes the test; a missing row gives `missing`.
  auto tick = [&](ui::CheckBox& box, bool found, bool (*test)(const std::string&), bool missing = false) {
    box.SetValue((found ? test(o.Text()) : missing) ? 1 : 0);
  };
  auto one = [](const std::string& v) { return v == "1"; };
  auto trimmedOne = [](const std::string& v) { return text::Trim(v) == "1"; };
  step([&] { tick(chkSCZZ, o.ById("8601"), one); });
  step([&] { tick(chkGXCP, o.ById("8602"), one); });
  // The row is found by its caption, so this text is a search key and must match the stored one
  // exactly; translating it would leave the box unticked.
  step([&] { tick(chkFZJL, o.ByCaption("是否采用辅助计量单位统计产量"), one); });
  step([&] {
    // The first basis is the default for a missing row. With a row, "0" keeps it and any other
    // text selects the second.
    optUnit[0].SetValue(true);
    if (o.ByCaption("浮动换算率计算基准")) optUnit[o.Text() == "0" ? 0 : 1].SetValue(true);
    // Reads the box ticked by the step just above, so the two steps must stay in this order.
    const bool assist = chkFZJL.Value() == 1;
    lblUnit.SetEnabled(assist);
    optUnit[0].SetEnabled(assist);
    optUnit[1].SetEnabled(assist);
  });
  step([&] { tick(chkWaste, o.ByCaption("产品完全报废时是否按制造费用摊销"), one); });
  // The one box that is ticked when its row is missing; a row that exists decides by its own
  // value.
  step([&] { tick(chkUseNewReport, o.ById("8704"), trimmedOne, true); });
  step([&] { tick(chkCspCreateBom, o.ById("8705"), trimmedOne); });
  step([&] { tick(chkLProAllocPublic, o.ById("8706"), trimmedOne); });
  step([&] { tick(chkCountOM, o.ByName("bCountOM"), one); });
  step([&] { tick(chkCaldifOnClosed, o.ById("87253"), one); });
  // Gives up the option rows before the controls are refreshed. `o` refers to the object destroyed
  // here, so nothing below may use it or `tick`.
  rows.reset();

  // Comes after the controls have been set, so a freshly loaded dialog has nothing to apply.
  cmdApply.SetEnabled(false);
  step([&] { RefreshMethodChecks(); });
  step([&] { RefreshModeControls(); });
  step([&] { SetHelpContext(*this, "310101"); });
  step([&] { FixStandardCostOptions(); });
}

// The values are loaded again once the lock is granted, so editing starts from what is stored now,
// not from what the form read on opening. Unlocking comes before the reload because the loader
// then disables the choices that the modules in use or an earlier confirmation rule out.
void frmProperty::Command1_Click() {
  const bool granted = ApplyTask(EditLock("CA010101"));
  if (granted) {
    UnlockOptionControls();
    LoadOptions();
    RefreshMaterialButtons();
    // Taken after the reload, so it holds the stored state of the box before the user can change
    // it.
    m_bFZJLAtEdit = chkFZJL.Value() == 1;
    m_bEditMode = true;
    Command1.SetEnabled(false);
    // The opening lock is given up at the very end, when the edit lock is already held and the
    // dialog is in edit mode.
    ReleaseTask(OpeningLock("CA010101"));
  }
  for (auto& label : lblDigits) label->SetCaption(label->Caption());
  // A refused lock leaves the view read-only and clean: nothing may be saved without "CA0101".
  if (granted) SetDirty();
}

// Once the options are confirmed, this saves pending changes and closes. Before that it writes
// nothing: it swaps the pages for the summary and leaves the decision to cmdYes_Click or
// cmdNo_Click.
void frmProperty::cmdOk_Click() {
  com::ErrInfo failure = com::Try([&] {
    if (m_bAccInfoAvailable) {
      bool saved = true;
      if (m_bEditMode && Dirty()) {
        ValidateMaterialSource();
        saved = cmdApply_Click();
      }
      // A save that returns false keeps the dialog open with the user's entries; without edit mode
      // or changes there is nothing to save, and it closes at once.
      if (saved) ClosePortalForm(*this, false);
      return;
    }
    const std::string summary = BuildSummary();
    txtIssue.SetText(summary);
    for (ui::Control* c : std::vector<ui::Control*>{&picIssue, &txtIssue, &cmdYes, &cmdNo}) c->SetVisible(true);
    for (ui::Control* c : std::vector<ui::Control*>{&sstbProp, &cmdOk, &cmdCancel, &cmdApply}) c->SetVisible(false);
  });
  // The returns above leave only the lambda, so this check is reached on every path. An error is
  // shown here and the form stays open.
  if (failure) ShowMessage(com::Variant(failure.Description), 64);
  ui::DoEvents();
}

void frmProperty::cmdYes_Click() {
  com::ErrInfo failure = com::Try([&] {
    // The read-only view confirms and writes nothing: the options may be changed only in edit mode.
    // The user is told so and taken back to the pages, where the edit button is.
    if (!m_bEditMode) {
      ShowMessage(com::Variant(GetText("Norv.ca.tekvar.frmProperty.ConfirmReadOnly")), 64);
      cmdNo_Click();
      return;
    }
    // The confirmation (the options marked available, the uniform method) is written in one
    // transaction; with changes, in the save's own after its checks, so that a refused or failed
    // save writes nothing of it either.
    auto confirm = [&] {
      auto rs = CurrentSuiteDb().Query("AccInformation");
      // When the row is not found, nothing is added; the transaction goes on with the uniform
      // method.
      if (rs->FindFirst("csysid='CA' and cname='bAccInfoAvailable'") && !rs->NoMatch()) {
        rs->Edit();
        rs->Fields("cValue").SetValue(com::Variant("1"));
        rs->Update();
      }
      rs->Close();
      SaveUniformMethod();
    };
    if (Dirty()) {
      ValidateMaterialSource();
      // Set before the save runs and taken back when the save returns false, so the dialog then
      // still counts as unconfirmed.
      m_bAccInfoAvailable = true;
      if (!SaveOptions(confirm)) {
        m_bAccInfoAvailable = false;
        return;
      }
    } else {
      // Without changes there is no save to join, so the confirmation gets a transaction of its
      // own, and the flag is set only after that has returned without an error.
      db::InTransaction(CurrentSuiteDb(), confirm);
      m_bAccInfoAvailable = true;
    }
    ClosePortalForm(*this, false);
  });
  if (failure) ShowMessage(com::Variant(failure.Description), 64);
}

// The exact reverse of the switch in cmdOk_Click. Both lists of controls must stay the same in the
// two methods, or a control would remain hidden or lie over the pages.
void frmProperty::cmdNo_Click() {
  for (ui::Control* c : std::vector<ui::Control*>{&sstbProp, &cmdOk, &cmdCancel, &cmdApply}) c->SetVisible(true);
  for (ui::Control* c : std::vector<ui::Control*>{&picIssue, &txtIssue, &cmdYes, &cmdNo}) c->SetVisible(false);
}

void frmProperty::cmdCancel_Click() { ClosePortalForm(*this, false); }

// Help is opened through the F1 key, which uses the help context LoadOptionValues has set for the
// form.
void frmProperty::cmdHelp_Click() { ui::SendKeys("{F1}", false); }

namespace {

// The items in order as the login's language lists them ("A、B、C", "A, B and C"); `one` is
// the text of a single item.
std::string ListText(const std::vector<std::string>& items, const char* one = nullptr) {
  const size_t n = items.size();
  if (n == 0) return "";
  if (n == 1) return one ? GetText(one, items[0]) : items[0];
  // The last item is joined by its own text, the others by the separator. For A, B and C the loop
  // adds only B to the head, and listlast then joins "A sep B" with C; for two items the loop does
  // not run at all.
  std::string head = items[0];
  for (size_t i = 1; i + 1 < n; ++i) head += GetText("Norv.ca.tekvar.frmproperty.listsep") + items[i];
  return GetText("Norv.ca.tekvar.frmproperty.listlast", head, items[n - 1]);
}

// Takes every entry of the list, selected or not.
std::string ListOf(const ui::ListControl& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return ListText(items);
}

}  // namespace

// Describes the state of the dialog, partly from the controls and partly from the members, so
// changes not yet saved are included. It writes nothing, and each statement forms a paragraph of
// its own.
std::string frmProperty::BuildSummary() {
  std::string s = GetText("Norv.ca.tekvar.frmproperty.03125") + kCrLf + kCrLf;
  s += GetText("Norv.ca.tekvar.frmproperty.notice") + kCrLf + kCrLf + kCrLf;
  if (optMode[0].Value()) {
    s += GetText("Norv.ca.tekvar.Norv72.00158") + kCrLf;
    // The index is checked before the array is read; a method outside 0 to 3 gives an empty
    // caption in the sentence.
    const std::string caption = m_iMethod >= 0 && m_iMethod <= 3 ? optMethod[m_iMethod].Caption() : std::string();
    s += GetTextWith("Norv.ca.tekvar.frmproperty.03137", {com::Variant(caption)}) + kCrLf + kCrLf;
    if (chkSCZZ.Value() == 1) {
      s += GetText("Norv.ca.tekvar.frmproperty.03136");
      if (chkGXCP.Value() == 1) s += GetText("Norv.ca.tekvar.frmproperty.03138");
      s += kCrLf + kCrLf;
    }
  } else {
    s += GetText("Norv.ca.tekvar.Norv72.00159") + kCrLf + kCrLf;
    // Starts after the fixed heading rows. Column 1 goes into the sentence as it is, and a "Y" in
    // column 2 selects the first of the two method texts, anything else the second.
    for (int row = sgdMethod.FixedRows(); row < sgdMethod.Rows(); ++row) {
      s += GetText("Norv.ca.tekvar.frmproperty.centremethod", sgdMethod.TextMatrix(row, 1),
                   text::Trim(sgdMethod.TextMatrix(row, 2)) == "Y" ? GetText("Norv.ca.tekvar.Norv72.00162")
                                                                    : GetText("Norv.ca.tekvar.Norv72.00163")) +
           kCrLf + kCrLf;
    }
  }
  if (chkFZJL.Value() == 1) s += GetText("Norv.ca.tekvar.frmproperty.03139") + kCrLf + kCrLf;
  s += GetTextWith("Norv.ca.tekvar.frmproperty.03140", {com::Variant(edDigits[0].Text()), com::Variant(edDigits[1].Text())}) +
       kCrLf + kCrLf;
  if (m_iMaterialSrc == 0) {
    s += GetText("Norv.ca.tekvar.frmproperty.03144") + kCrLf + kCrLf;
  } else {
    s += GetText("Norv.ca.tekvar.frmproperty.03145") + kCrLf + kCrLf;
    // An empty list drops the whole paragraph, so no heading is left without entries.
    if (lstAsMtl.ListCount() > 0) s += GetText("Norv.ca.tekvar.frmproperty.03146") + ListOf(lstAsMtl) + kCrLf + kCrLf;
    if (lstAsProd.ListCount() > 0) s += GetText("Norv.ca.tekvar.frmproperty.03148") + ListOf(lstAsProd) + kCrLf + kCrLf;
  }
  if (m_iPersonSrc == 0) {
    s += GetText("Norv.ca.tekvar.frmproperty.03150") + kCrLf + kCrLf;
  } else if (m_iPersonSrc == 1) {
    s += GetText("Norv.ca.tekvar.frmproperty.03151") + kCrLf + kCrLf + GetText("Norv.ca.tekvar.frmproperty.03152") + cboWageType.Text() + kCrLf + kCrLf;
    std::vector<std::string> ticked;
    // Only the ticked items count here, so ListOf, which takes them all, does not fit.
    for (int i = 0; i < lstScotType.ListCount(); ++i)
      if (lstScotType.Selected(i)) ticked.push_back(lstScotType.List(i));
    // A single ticked item keeps the separator after it in Chinese.
    if (!ticked.empty())
      s += GetText("Norv.ca.tekvar.frmproperty.03153") + ListText(ticked, "Norv.ca.tekvar.frmproperty.listone") + kCrLf + kCrLf;
  } else if (m_iPersonSrc == 2) {
    s += GetText("Norv.ca.tekvar.frmproperty.03155") + kCrLf + kCrLf;
  }
  // Without manufacturing details the paragraphs on depreciation and on the assigned categories
  // are left out, in line with the loader, which then offers no depreciation choice.
  if (m_bNoManuDetails) {
    s += (m_iMakeSrc != 0 ? GetText("Norv.ca.tekvar.frmproperty.03157") : GetText("Norv.ca.tekvar.frmproperty.03159")) + kCrLf + kCrLf;
  } else {
    s += (m_iMakeSrc != 0 ? GetText("Norv.ca.tekvar.frmproperty.03160") : GetText("Norv.ca.tekvar.frmproperty.03161")) + kCrLf + kCrLf;
    if (m_iDeprSrc == 0) s += GetText("Norv.ca.tekvar.frmproperty.03162") + kCrLf + kCrLf;
    if (m_iDeprSrc == 1) s += GetText("Norv.ca.tekvar.frmproperty.03163") + kCrLf + kCrLf;
    if (m_iDeprSrc == 2) s += GetText("Norv.ca.tekvar.frmproperty.03164") + kCrLf + kCrLf;
    if (lstAsManu.ListCount() > 0) s += GetText("Norv.ca.tekvar.frmproperty.03165") + ListOf(lstAsManu) + kCrLf + kCrLf;
  }
  if (m_iOtherSrc == 0) {
    s += GetText("Norv.ca.tekvar.frmproperty.03167") + kCrLf + kCrLf;
  } else if (m_iOtherSrc == 1) {
    s += (m_bNoOthersDetails ? GetText("Norv.ca.tekvar.frmproperty.03173") : GetText("Norv.ca.tekvar.frmproperty.03174")) + kCrLf + kCrLf;
  } else if (m_iOtherSrc == 2) {
    s += (m_bNoOthersDetails ? GetText("Norv.ca.tekvar.frmproperty.03176") : GetText("Norv.ca.tekvar.frmproperty.03160")) + kCrLf;
  }
  return s;
}

}  // namespace ca
