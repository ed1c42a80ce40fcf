#include "portal/filtercallback.h"

#include <utility>
#include <vector>

#include "common/recordset.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"

namespace ca {

namespace {

constexpr const char* kVoucherFilterByInventory = "AE1BDBB2-E216-4B89-8C9F-07356DDCF815";
constexpr const char* kVoucherFilterOther = "C36AC536-A750-454E-A15C-F8EAC1150EF5";

bool Blank(const com::Variant& v) { return v.IsEmpty() || v.IsNull() || v.ToString().empty(); }

std::string LoginMonthText() { return std::to_string(CurrentLogin().LoginMonth()); }

void SetInUse(iface::FilterService& flt, const char* key, bool outOfUse) {
  bool flag = outOfUse;
  flt.SetItemProperty(key, flag);
}

iface::FilterService& AsFilter(const com::Variant& v) {
  auto f = std::dynamic_pointer_cast<iface::FilterService>(v.ToObject());
  if (!f) com::Raise(13, "", "FilterCallback");
  return *f;
}

}  // namespace

std::string FilterItemWhere(const iface::FilterItem& item) {
  auto text = [](const com::Variant& v) {
    return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
  };
  const std::string& k = item.Key;
  std::string v1 = text(item.Value), v2 = text(item.Value2);
  auto cond = [&](const char* op, const std::string& v) {
    return " and " + k + " " + op + " N'" + SqlEscape(v) + "'";
  };
  if (item.IsSingle) return v1.empty() ? "" : cond("=", v1);
  if (v1.empty() && v2.empty()) return "";
  if (v1 == v2) return cond("=", v1);
  std::string out;
  if (!v1.empty()) out += cond(">=", v1);
  if (!v2.empty()) out += cond("<=", v2);
  return out;
}

void BuildFilterWhere(iface::FilterService& filter, const std::string& specialList,
                      const std::string& skip, std::string& strSpecial, std::string& strCommon) {
  strSpecial = " where 1 = 1";
  strCommon = " where 1 = 1";
  for (const auto& item : filter.Items()->All()) {
    const std::string& key = item->Key;
    if (key.find(skip) != std::string::npos) continue;
    std::string cond = FilterItemWhere(*item);
    if (specialList.find("," + key + ",") != std::string::npos) {
      std::string prefix = key.substr(0, 2);
      if (!prefix.empty()) {
        for (size_t p; (p = cond.find(prefix)) != std::string::npos;) cond.erase(p, prefix.size());
      }
      strSpecial += cond;
    } else {
      strCommon += cond;
    }
  }
}

void FilterCallback::CallBack_FilterClick(iface::FilterService& flt, bool& Cancel) {
  // The structured query shows one product in one cost version: without either there is nothing to
  // show, so the window stays open and says which is missing.
  if (flt.FilterId() != "ED[__]StructedQuery") return;
  auto blank = [&](const char* key) {
    auto item = flt.Items() ? flt.Items()->Find(key) : nullptr;
    return !item || text::Trim(Blank(item->Value) ? std::string() : item->Value.ToString()).empty();
  };
  const bool noItem = blank("cinvcode"), noVersion = blank("coversion");
  if (!noItem && !noVersion) return;
  const char* key = noItem && noVersion ? "Norv.ca.StructuredQuery.NoItemNoVersion"
                    : noItem            ? "Norv.ca.StructuredQuery.NoItem"
                                        : "Norv.ca.StructuredQuery.NoVersion";
  LangMsgBox(GetText(key), vbInformation, GetText("Norv.ca.menu.CA0621"));
  Cancel = true;
}

void FilterCallback::CallBack_FilterInit(iface::FilterService& flt) {
  std::string id;
  if (com::Try([&] { id = flt.FilterId(); })) return;
  auto step = [](const std::function<void()>& s) { com::Try(s); };

  if (id == "CA[__]ca_query_defpuballoc") {
    step([&] { ApplyValueChange("A.cAmoType", flt); });
  } else if (id == "CA[__]ca_query_defpuballoc_coreal" || id == "CA[__]ca_query_defpuballoc_cobase") {
    step([&] { SetInUse(flt, "T.cdeptid", true); });
    step([&] { SetInUse(flt, "T.cdepname", true); });
  } else if (id == "CA[__]ca_query_OmCaObj") {
    step([&] { flt.Items()->Item("cotype")->Value = com::Variant("委外成本对象(当月)"); });
  } else if (id == kVoucherFilterByInventory || id == kVoucherFilterOther) {
    step([&] {
      auto item = flt.Items()->Item("iperiod");
      if (Blank(item->Value)) item->Value = com::Variant(LoginMonthText());
    });
    step([&] {
      auto item = flt.Items()->Item("iperiod");
      if (Blank(item->Value2)) item->Value2 = com::Variant(LoginMonthText());
    });
  } else if (id == "ED[__]StructedQuery") {
    step([&] {
      std::string empty;
      std::string condition =
          "InventoryEntity_Inventory.cInvCode in (select cinvcode from inventory where bBomMain='1' )";
      flt.SetItemRefer("cinvcode", empty, condition);
    });
  } else {
    if (id == "CA[__]pl_query_mabsw") {
      step([&] { SetInUse(flt, "mattype", true); });
      step([&] {
        auto item = flt.Items()->Item("showall");
        if (Blank(item->Value)) item->Value = com::Variant(GetText("String.Norv.AA.Admin.9943"));
      });
    }
    step([&] { flt.Items()->Item("A.iperiod")->Value = com::Variant(LoginMonthText()); });
    step([&] {
      auto item = flt.Items()->Item("A.ddate");
      if (Blank(item->Value)) item->Value = com::Variant(text::IsoDate(CurrentLogin().LoginDate().ToDate()));
    });
    step([&] {
      auto item = flt.Items()->Item("A.ddate");
      if (Blank(item->Value2)) item->Value2 = com::Variant(text::IsoDate(CurrentLogin().LoginDate().ToDate()));
    });
    step([&] { flt.Items()->Item("status")->Value2 = com::Variant("0"); });
  }
}

void FilterCallback::CallBack_ValueChange(std::string& key, iface::FilterService& flt) {
  const std::string id = flt.FilterId();
  if (id == "CA[__]ca_query_defpuballoc" || id == "ED[__]StructedQuery") ApplyValueChange(key, flt);
}

void FilterCallback::ApplyValueChange(const std::string& key, iface::FilterService& flt) {
  const std::string id = flt.FilterId();
  if (id == "CA[__]ca_query_defpuballoc") {
    if (key != "A.cAmoType") return;
    struct Row {
      const char* value;
      std::vector<const char*> off, on;
    };
    static const std::vector<Row> table = {
        {"0",
         {"A.cAmoId_dir", "A.cAmoId_man", "C.cAmoName_dir", "C.cAmoName_man"},
         {"A.cAmoId", "C.cAmoName", "A.cInvc", "D.cInvcName", "A.iRdCode", "E.coutName"}},
        {"1",
         {"A.cAmoId", "A.cAmoId_man", "C.cAmoName", "C.cAmoName_man", "A.cInvc", "D.cInvcName",
          "A.iRdCode", "E.coutName"},
         {"A.cAmoId_dir", "C.cAmoName_dir"}},
        {"3",
         {"A.cAmoId", "A.cAmoId_dir", "C.cAmoName", "C.cAmoName_dir", "A.cInvc", "D.cInvcName",
          "A.iRdCode", "E.coutName"},
         {"A.cAmoId_man", "C.cAmoName_man"}},
        {"",
         {"A.cAmoId", "A.cAmoId_dir", "A.cAmoId_man", "C.cAmoName", "C.cAmoName_dir",
          "C.cAmoName_man", "A.cInvc", "D.cInvcName", "A.iRdCode", "E.coutName"},
         {}},
    };
    const std::string v = flt.ItemValue("A.cAmoType");
    for (auto& row : table) {
      if (v != row.value) continue;
      for (auto* k : row.off) SetInUse(flt, k, true);
      for (auto* k : row.on) SetInUse(flt, k, false);
      return;
    }
    return;
  }
  if (id == "ED[__]StructedQuery" && key == "cinvcode") {
    const com::Variant value = flt.Items()->Item("cinvcode")->Value;
    const std::string code = Blank(value) ? "" : value.ToString();
    std::string empty;
    std::string condition =
        "fld1 in (select distinct coversion from pl_co_bom_parent inner join bas_part on "
        "parentid=partid where invcode='" + SqlEscape(code) + "' )";
    flt.SetItemRefer("coversion", empty, condition);
  }
}

com::Variant FilterCallback::Invoke(const std::string& name, com::CallKind kind,
                                    std::vector<com::Variant>& args) {
  const std::string n = text::Upper(name);
  if (n == "CALLBACK_FILTERINIT" && !args.empty()) {
    CallBack_FilterInit(AsFilter(args[0]));
    return {};
  }
  if (n == "CALLBACK_VALUECHANGE" && args.size() >= 2) {
    std::string key = args[0].ToString();
    CallBack_ValueChange(key, AsFilter(args[1]));
    args[0] = com::Variant(key);
    return {};
  }
  if (n == "CALLBACK_FILTERCLICK" && !args.empty()) {
    bool cancel = args.size() >= 2 && !Blank(args[1]) && args[1].ToBool();
    CallBack_FilterClick(AsFilter(args[0]), cancel);
    if (args.size() >= 2) args[1] = com::Variant(cancel);
    return {};
  }
  if (n == "APPLYVALUECHANGE" && args.size() >= 2) {
    ApplyValueChange(args[0].ToString(), AsFilter(args[1]));
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

com::ObjectPtr NewFilterCallback() { return std::make_shared<FilterCallback>(); }

std::string VoucherTypeCondition(std::string c, const std::string& month2) {
  static const std::vector<std::pair<const char*, const char*>> replacements = {
      {"T1.ywType = N'8'", "1 = 1"},
      {"T1.ywType = N'0'", "cType = N'结转产品出库差异'"},
      {"T1.ywType = N'1'", "cType = N'结转产品入库差异'"},
      {"T1.ywType = N'2'", "cType = N'结转本期发生人工费用'"},
      {"T1.ywType = N'3'", "cType = N'结转本期发生制造费用'"},
      {"T1.ywType = N'4'", "cType = N'结转本期发生加工费'"},
      {"T1.ywType = N'5'", "cType = N'结转销售成本差异'"},
      {"T1.ywType = N'6'", "cType = N'结转在产更新差异'"},
      {"T1.ywType = N'7'", "cType = N'结转存货更新差异'"},
      {"(iShowType = N'2')", "1=1"},
      {"(iShowType = N'1')", " ( isnull(cledsjtid,'') = '' or isnull(cborsjtid,'') = '' ) "},
  };
  for (auto& [from, to] : replacements) c = text::ReplaceAll(std::move(c), from, to);
  const std::string period = "  iperiod='" + month2 + "'";
  if (c.empty()) return period;
  if (c.find("iperiod") == std::string::npos) return c + " AND" + period;
  return c;
}

std::string GetVoucherTypeFilter() {
  auto flt = iface::Make(iface::Services().filterService, "FilterService");
  flt->SetCallback(NewFilterCallback());
  const std::string id = G().gICYFTMethod == 1 ? kVoucherFilterByInventory : kVoucherFilterOther;
  int16_t flag = 0;
  const bool confirmed = flt->Show(G().gLogin, id, "", "", "", flag);
  const std::string month2 = G().gLoginMonth.size() >= 6 ? G().gLoginMonth.substr(4, 2) : "";
  if (!confirmed) {
    G().gFilterCancelled = true;
    return "  iperiod='" + month2 + "'";
  }
  std::string result = VoucherTypeCondition(flt->Condition(), month2);
  G().gFilterCancelled = false;
  return result;
}

}  // namespace ca
