/*
 * Keeps the option table and turns its entries into SQL text, without touching the database
 * itself. A caller gets an entry from OptionCatalogue or CatalogueEntry and hands it to
 * CatalogueCondition to find the row, or to CatalogueInsert to create it, so that both statements
 * use the same keys. The table is built at the first call and is constant afterwards, which lets
 * callers keep references to its entries.
 */
#include "options/catalogue.h"

#include "common/recordset.h"
#include "platform/com/error.h"
#include "platform/ui/control.h"

namespace ca {

namespace {

// Builds one row of the table. The system and the saved flag come last because nearly all rows
// take their defaults; a row that is not saved has to give its system too, as the arguments go by
// position.
OptionEntry Entry(std::string id, std::string name, std::string caption, bool captionIsKey,
                  std::string type, FoundBy foundBy, CreatedBy createdBy, std::string control,
                  std::string sysId = "CA", bool saved = true) {
  OptionEntry e;
  e.sysId = std::move(sysId);
  e.id = std::move(id);
  e.name = std::move(name);
  e.caption = std::move(caption);
  e.captionIsKey = captionIsKey;
  e.type = std::move(type);
  e.foundBy = foundBy;
  e.createdBy = createdBy;
  e.control = std::move(control);
  e.saved = saved;
  return e;
}

// Short names that keep the table's rows readable. The two ways of finding a row without its
// system are rare and written out in full there.
constexpr FoundBy kCatalogueId = FoundBy::kId, kCatalogueName = FoundBy::kName;
constexpr CreatedBy kNever = CreatedBy::kNever, kLoading = CreatedBy::kLoading,
                    kSave = CreatedBy::kSave;

}  // namespace

const std::vector<OptionEntry>& OptionCatalogue() {
  // Rows with kNever leave caption and type empty, since those two are needed for an insert alone.
  // A row that gets created must have both. Where captionIsKey is true, the caption is a text key
  // and has to be turned into its text before it goes to CatalogueInsert.
  static const std::vector<OptionEntry> table = {
      Entry("8721", "iCalMode", "成本计算方式", false, "Long", kCatalogueId, kLoading, "optMode"),
      Entry("06", "iMannerCalcCostting", "Norv.ca.tekvar.frmproperty.03129", true, "Long", kCatalogueName,
            kLoading, "optMethod"),
      Entry("", "iCostSourcePerson", "", false, "", kCatalogueName, kNever, "optManpower"),
      Entry("", "ICYFTMethod", "", false, "", kCatalogueName, kNever, "CYFTOpt"),
      Entry("", "cGZGradeID", "", false, "", kCatalogueName, kNever, "cboWageType"),
      Entry("", "cGZFTNum", "", false, "", kCatalogueName, kNever, "lstScotType"),
      Entry("20", "iMaterialDataSrc", "Norv.ca.tekvar.frmproperty.03183", true, "Long", kCatalogueName,
            kLoading, "optMaterial"),
      Entry("", "iCostSourceMake", "", false, "", kCatalogueName, kNever, "optManu"),
      Entry("", "iCostSourceDepr", "", false, "", kCatalogueName, kNever, "optDepre"),
      Entry("", "iCostSourceOther", "", false, "", kCatalogueName, kNever, "optOthers"),
      Entry("", "bNoManuDetials", "", false, "", kCatalogueName, kNever, "chkNoDetails(0)"),
      Entry("", "bNoOthersDetials", "", false, "", kCatalogueName, kNever, "chkNoDetails(1)"),
      Entry("", "iCurrencyDigits", "", false, "", kCatalogueName, kNever, "edDigits(0)"),
      Entry("", "iQuantityDigits", "", false, "", kCatalogueName, kNever, "edDigits(1)"),
      Entry("8601", "bSCZZ", "启用生产制造数据来源", false, "Boolean", kCatalogueId, kSave, "chkSCZZ"),
      Entry("8602", "bGXCP", "核算工序产品成本", false, "Boolean", kCatalogueId, kSave, "chkGXCP"),
      Entry("8503", "bFZJL", "是否采用辅助计量单位统计产量", false, "Boolean",
            FoundBy::kCaptionAlone, kSave, "chkFZJL"),
      Entry("87253", "bCalDifOnClosed", "订单关闭时计算差异", false, "Boolean", kCatalogueName, kSave,
            "chkCaldifOnClosed"),
      Entry("8703", "bAccPieceRate", "核算计件工资", false, "Boolean", FoundBy::kNameAlone, kSave,
            "chkJJGZ"),
      Entry("8704", "bUseNewReport", "完工在产入库使用新报表", false, "Boolean", kCatalogueId, kSave,
            "chkUseNewReport"),
      Entry("8705", "", "", false, "", kCatalogueId, kNever, "chkCspCreateBom"),
      Entry("8706", "bLpShareComFee", "主产品和联产品做为联合体计算", false, "Boolean", kCatalogueId, kSave,
            "chkLProAllocPublic"),
      Entry("8717", "cReworkOutType", "返工返修出库类别", false, "Text", kCatalogueId, kSave,
            "cboReworkOutType"),
      Entry("8711", "iUnit", "浮动换算率计算基准", false, "Integer", kCatalogueName, kSave, "optUnit"),
      Entry("8712", "bWaste", "产品完全报废时是否按制造费用摊销", false, "Boolean", kCatalogueName, kSave,
            "chkWaste"),
      Entry("8713", "bCountOM", "是否核算委外工序", false, "Boolean", kCatalogueName, kSave, "chkCountOM"),
      // Read by the dialog, written elsewhere or never.
      Entry("", "bAccInfoAvailable", "", false, "", kCatalogueName, kNever, "m_bAccInfoAvailable", "CA",
            false),
      Entry("", "iCompRollLevel", "", false, "", kCatalogueName, kNever, "chkCspCreateBom", "CA", false),
      Entry("", "dPRFirstDate", "", false, "", kCatalogueName, kNever, "m_bPRInUse", "PR", false),
  };
  return table;
}

const OptionEntry& CatalogueEntry(const std::string& nameOrId) {
  for (const auto& e : OptionCatalogue()) {
    // An entry that has a name is matched by that name and not by its id: "bSCZZ" finds its entry,
    // "8601" ends in the error, while "8705" is found because that entry has no name. The first
    // match wins.
    if (!e.name.empty() ? ui::SameText(e.name, nameOrId) : e.id == nameOrId) return e;
  }
  // Raises instead of returning a default, because the function hands out a reference and has no
  // entry to refer to.
  com::Raise(5, "no option " + nameOrId, "OptionCatalogue");
}

std::string CatalogueCondition(const OptionEntry& entry) {
  // Used by the first two cases only. The N before each quoted text makes it a Unicode literal,
  // which the Chinese captions need.
  const std::string sys = "cSysID=N" + SqlQuote(entry.sysId) + " and ";
  switch (entry.foundBy) {
    case FoundBy::kId:
      return sys + "cID=N" + SqlQuote(entry.id);
    case FoundBy::kName:
      return sys + "cName=N" + SqlQuote(entry.name);
    case FoundBy::kCaptionAlone:
      // Compares with the caption as it stands in the table, so an entry found this way must hold
      // the text itself and not a text key. Without the system in the condition, rows of other
      // systems with the same caption match as well.
      return "cCaption=N" + SqlQuote(entry.caption);
    case FoundBy::kNameAlone:
      // For bAccPieceRate this gives cName=N'bAccPieceRate' with no system, so sysId plays no part
      // in finding the row, though CatalogueInsert still stores it.
      return "cName=N" + SqlQuote(entry.name);
  }
  // Reached only by a value outside the four enumerators, each of which has its case above.
  return "";
}

std::string CatalogueInsert(const OptionEntry& entry, const std::string& caption,
                            const std::string& value) {
  // The values follow the order of the column list, so a new column has to be added at the same
  // place in both. The caption comes from the parameter because entry.caption may be a key.
  return "Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue) values(N" +
         SqlQuote(entry.sysId) + ",N" + SqlQuote(entry.id) + ",N" + SqlQuote(entry.name) + ",N" +
         SqlQuote(caption) + "," + SqlQuote(entry.type) + "," + SqlQuote(value) + ")";
}

}  // namespace ca
