/*
 * Turns the values entered in a filter window into SQL conditions and answers the window's events
 * while it is open. A fixed table maps the items of known filter ids to fields; FilterCondition
 * has FilterValueProblem check the items against it and raises on the first problem, so terms are
 * built only after that check. The items of a filter id outside the table are not checked, and
 * their keys serve as column names. Invoke passes events on by name: opening sets defaults, a
 * changed value adjusts dependent items, and a click can be refused. GetVoucherTypeFilter runs the
 * whole path on one filter object.
 */
#include "portal/filtercallback.h"

#include <algorithm>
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
#include "vouchers/common/kinds.h"

namespace ca {

namespace {

// GetVoucherTypeFilter picks between these two ids: gICYFTMethod 1 opens this one, any other value
// the next. Both share kVoucherLineFields and the same defaults, so a change for one normally
// belongs to both.
constexpr const char* kVoucherFilterByInventory = "AE1BDBB2-E216-4B89-8C9F-07356DDCF815";
constexpr const char* kVoucherFilterOther = "C36AC536-A750-454E-A15C-F8EAC1150EF5";

// Empty and Null are tested first, so ToString() is reached only by a value that is neither.
// Spaces alone are not blank here; callers that want them to be trim as well.
bool Blank(const com::Variant& v) { return v.IsEmpty() || v.IsNull() || v.ToString().empty(); }

std::string LoginMonthText() { return std::to_string(CurrentLogin().LoginMonth()); }

// Mind the direction: true takes the item out of use, false brings it back.
void SetInUse(iface::FilterService& flt, const char* key, bool outOfUse) {
  bool flag = outOfUse;
  flt.SetItemProperty(key, flag);
}

// Raises error 13 when the argument holds no FilterService. The reference owns nothing, so the
// caller's arguments must keep the object alive while it is used.
iface::FilterService& AsFilter(const com::Variant& v) {
  auto f = std::dynamic_pointer_cast<iface::FilterService>(v.ToObject());
  if (!f) com::Raise(13, "", "FilterCallback");
  return *f;
}

}  // namespace

// Returns the conditions with a leading " and " before each one, or "" when no end is filled. Key
// K with the values A1 and B9 gives " and K >= N'A1' and K <= N'B9'"; equal ends give one "=", and
// a single end gives only its own side. The values are escaped, but the key goes in as it stands,
// so it must be a column name.
std::string FilterItemWhere(const iface::FilterItem& item) {
  auto text = [](const com::Variant& v) {
    return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
  };
  const std::string& k = item.Key;
  std::string v1 = text(item.Value), v2 = text(item.Value2);
  auto cond = [&](const char* op, const std::string& v) {
    return " and " + k + " " + op + " N'" + SqlEscape(v) + "'";
  };
  // A single item ignores Value2, whatever it holds.
  if (item.IsSingle) return v1.empty() ? "" : cond("=", v1);
  if (v1.empty() && v2.empty()) return "";
  if (v1 == v2) return cond("=", v1);
  std::string out;
  if (!v1.empty()) out += cond(">=", v1);
  if (!v2.empty()) out += cond("<=", v2);
  return out;
}

namespace {

// Trims, so a value of spaces counts as not filled in the checks and the terms alike.
std::string ItemText(const com::Variant& v) { return Blank(v) ? std::string() : text::Trim(v.ToString()); }

// The two ends an item holds: a single item its value alone.
std::pair<std::string, std::string> Ends(const iface::FilterItem& item) {
  // Giving a single item two equal ends lets the range code treat it as one value: it ends in "="
  // and passes the one-value rule.
  const std::string v1 = ItemText(item.Value);
  return {v1, item.IsSingle ? v1 : ItemText(item.Value2)};
}

using Field = FilterField;

// The filter numbers the kinds of line in the voucher line form's tab order, 8 standing for all.
std::vector<std::pair<std::string, std::string>> VoucherLineKinds() {
  // The entry for 8 comes first, so size() - 1 numbers the kinds from 0: the first kind is pushed
  // at size 1 and gets "0". The numbers follow the order of VoucherKinds(), so reordering that
  // list changes what a chosen number selects.
  std::vector<std::pair<std::string, std::string>> kinds{{"8", ""}};
  for (const auto& kind : VoucherKinds())
    kinds.push_back({std::to_string(kinds.size() - 1), "cType = N" + SqlQuote(kind.cType)});
  return kinds;
}

// The pending voucher lines (pl_CO_CA_SPDf): the kind of line by its number (8 every kind), the
// incomplete lines alone (1: a credit or debit account still empty) or all (2), the periods.
const std::vector<Field> kVoucherLineFields = {
    {"T1.ywType", Field::kChoice, "", VoucherLineKinds()},
    {"iShowType", Field::kChoice, "", {{"1", "(isnull(cledsjtid,'') = '' or isnull(cborsjtid,'') = '')"}, {"2", ""}}},
    {"iperiod", Field::kNumber, "iperiod"},
};

// The configured functions list their rows from the filter's one period alone (every period where
// it is empty): the other items choose the column set, the rebuild or what the window offers.
std::vector<Field> PeriodFields(bool required) {
  // The last two values are the required and single flags. The period may be left empty unless the
  // caller asks for it, but it can never be a range.
  return {{"A.iperiod", Field::kNumber, "A.iPeriod", {}, required, true},
          {"A.ddate", Field::kOption},
          {"status", Field::kOption},
          {"distrtype", Field::kOption},
          {"cotype", Field::kOption},
          {"mattype", Field::kOption},
          {"showall", Field::kOption}};
}

// The update variances' kinds by the name the window stores, "全部" standing for all.
std::vector<std::pair<std::string, std::string>> VarianceKindChoices() {
  std::vector<std::pair<std::string, std::string>> kinds{{"全部", ""}};
  for (const auto& kind : VarianceKinds()) kinds.push_back({kind.name, "P.cType = " + std::to_string(kind.number)});
  return kinds;
}

struct KnownFilter {
  const char* id;
  std::vector<Field> fields;
};

// Built once, on the first call, and kept until the program ends, so the pointers that
// FilterFieldsOf and FieldOf hand out from it stay valid.
const std::vector<KnownFilter>& KnownFilters() {
  static const std::vector<KnownFilter> filters = {
      {kVoucherFilterByInventory, kVoucherLineFields},
      {kVoucherFilterOther, kVoucherLineFields},
      // The opening balances' cost objects: columns of the batch map; the batch is not applied.
      {"CA[__]ca_query_initleft",
       {{"cDeptID", Field::kText, "cDeptID"},
        {"cMOCode", Field::kText, "cMOCode"},
        {"InvCode", Field::kText, "InvCode"},
        {"cbatch", Field::kOption}}},
      {"CA[__]ca_query_ca0391", PeriodFields(false)},
      {"CA[__]ca_query_ed0314", PeriodFields(false)},
      {"CA[__]ca_query_OmCaObj", PeriodFields(false)},
      // The work in process and the outsourced materials are kept by period: they list none without.
      {"CA[__]ca_query_ed0311", PeriodFields(true)},
      {"CA[__]pl_query_mabsw", PeriodFields(true)},
      // The structured query: costed products (I = inventory) and bill versions (P).
      {"ED[__]StructedQuery", {{"cinvcode", Field::kText, "I.cInvCode"}, {"coversion", Field::kText, "P.coversion"}}},
      // The update variances (P = pl_CO_CoVerStDif) by kind, stored as its number, and item.
      {"[__]C4CC0569-0F71-42A8-94AD-2CC8417A13F0",
       {{"cType", Field::kChoice, "", VarianceKindChoices()}, {"cInvCode", Field::kText, "P.cInvCode"}}},
  };
  return filters;
}

// Ignores case, so "A.iPeriod" finds the field "A.iperiod". Null means the filter has no field for
// this key.
const Field* FieldOf(const std::vector<Field>& fields, const std::string& key) {
  for (const auto& f : fields)
    if (text::Upper(f.key) == text::Upper(key)) return &f;
  return nullptr;
}

// Digits only, so a sign, a point or an inner space fails. Nine digits at most keep the value at
// 999999999 or less, which fits a 32-bit long when std::stol reads it.
bool WholeNumberText(const std::string& s) {
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

std::string Caption(const iface::FilterItem& item) { return item.Caption.empty() ? item.Key : item.Caption; }

// What is wrong with one item's values under its field; "" nothing.
std::string ItemProblem(const iface::FilterItem& item, const Field* field) {
  const auto [v1, v2] = Ends(item);
  if (v1.empty() && v2.empty())
    return field && field->required ? GetText("Norv.ca.filter.Required", Caption(item)) : "";
  // A filled item without a field is refused rather than left out, since the list would otherwise
  // ignore a value the person entered.
  if (!field) return GetText("Norv.ca.filter.NotApplicable", Caption(item));
  // A choice must be in the field's own table; the other kinds are held against the item's
  // ValueList, where an empty list accepts everything. The match is exact, including case.
  auto offered = [&](const std::string& v) {
    if (v.empty()) return true;
    if (field->kind == Field::kChoice) {
      for (const auto& c : field->choices)
        if (c.first == v) return true;
      return false;
    }
    return item.ValueList.empty() || std::find(item.ValueList.begin(), item.ValueList.end(), v) != item.ValueList.end();
  };
  for (const std::string& v : {v1, v2})
    if (!offered(v)) return GetText("Norv.ca.filter.NotInList", Caption(item), v);
  if (field->kind == Field::kChoice || field->kind == Field::kOption) return "";
  if (field->kind == Field::kNumber)
    for (const std::string& v : {v1, v2})
      if (!v.empty() && !WholeNumberText(v)) return GetText("Norv.ca.filter.NotNumber", Caption(item), v);
  // One end alone is reported as a missing value, two different ends as more than one value: 3 and
  // 5 in a one-period filter give OneValue.
  if (field->single && v1 != v2) {
    if (v1.empty() || v2.empty()) return GetText("Norv.ca.filter.Required", Caption(item));
    return GetText("Norv.ca.filter.OneValue", Caption(item), v1, v2);
  }
  if (!v1.empty() && !v2.empty()) {
    // Numbers are compared as numbers, because as text "9" to "10" would look reversed. Text is
    // compared in upper case, so "a1" to "B2" is in order although a small "a" sorts after "B".
    const bool reversed = field->kind == Field::kNumber ? std::stol(v1) > std::stol(v2) : text::Upper(v1) > text::Upper(v2);
    if (reversed) return GetText("Norv.ca.filter.Reversed", Caption(item), v1, v2);
  }
  return "";
}

// The conditions of one item under its field.
std::vector<std::string> ItemTerms(const iface::FilterItem& item, const Field& field) {
  // Each term comes back without a leading "and"; FilterCondition joins them. An option gives
  // none, as it does not limit the rows.
  const auto [v1, v2] = Ends(item);
  switch (field.kind) {
    case Field::kOption:
      return {};
    case Field::kChoice:
      // The brackets keep an "or" inside a choice's condition from mixing with the terms joined to
      // it. A choice that stands for all has an empty condition and adds no term.
      for (const auto& c : field.choices)
        if (c.first == v1 && !c.second.empty()) return {"(" + c.second + ")"};
      return {};
    case Field::kNumber:
      // The numbers are written without quotes or escaping, so ItemProblem must have accepted them
      // as digits first.
      if (v1 == v2) return v1.empty() ? std::vector<std::string>{} : std::vector<std::string>{field.column + " = " + v1};
      {
        std::vector<std::string> out;
        if (!v1.empty()) out.push_back(field.column + " >= " + v1);
        if (!v2.empty()) out.push_back(field.column + " <= " + v2);
        return out;
      }
    case Field::kText:
      break;
  }
  // Works on a copy, so the filter's own item keeps its key and its untrimmed values.
  iface::FilterItem named = item;
  named.Key = field.column;
  named.Value = com::Variant(v1);
  named.Value2 = com::Variant(v2);
  std::string where = FilterItemWhere(named);
  // Drops the five characters of the leading " and "; an "and" between the two ends of a range
  // stays.
  return where.empty() ? std::vector<std::string>{} : std::vector<std::string>{where.substr(5)};
}

}  // namespace

// Ignores case and outer spaces in the id. Null means an unknown filter, which FilterValueProblem
// lets through and FilterCondition handles by item key.
const std::vector<FilterField>* FilterFieldsOf(const std::string& filterId) {
  const std::string id = text::Upper(text::Trim(filterId));
  for (const auto& f : KnownFilters())
    if (text::Upper(f.id) == id) return &f.fields;
  return nullptr;
}

// Returns the message for the first faulty item in the filter's order, or "" when there is none.
// Items out of use are passed over, even when their field is required.
std::string FilterValueProblem(iface::FilterService& filter) {
  const auto* fields = FilterFieldsOf(filter.FilterId());
  if (!fields || !filter.Items()) return "";
  for (const auto& item : filter.Items()->All()) {
    if (item->OutOfUse) continue;
    std::string problem = ItemProblem(*item, FieldOf(*fields, item->Key));
    if (!problem.empty()) return problem;
  }
  return "";
}

// Joins the terms of all items in use with " and ", or returns "" when nothing is filled. A key
// that contains `skip` anywhere is left out: "iperiod" also drops "A.iperiod". Skipped items are
// still checked, so a bad value in one raises error 5 all the same.
std::string FilterCondition(iface::FilterService& filter, const std::string& skip) {
  const std::string problem = FilterValueProblem(filter);
  if (!problem.empty()) com::Raise(5, problem, "FilterService");
  const auto* fields = FilterFieldsOf(filter.FilterId());
  std::string out;
  if (!filter.Items()) return out;
  for (const auto& item : filter.Items()->All()) {
    if (item->OutOfUse || (!skip.empty() && item->Key.find(skip) != std::string::npos)) continue;
    const Field* field = fields ? FieldOf(*fields, item->Key) : nullptr;
    // Used for a filter outside the table: the key itself is the column and its values are
    // compared as text. In a known filter an item without a field gets here only when empty, and
    // adds nothing.
    const Field asColumn{item->Key, Field::kText, item->Key};
    for (const auto& term : ItemTerms(*item, field ? *field : asColumn)) out += (out.empty() ? "" : " and ") + term;
  }
  return out;
}

void BuildFilterWhere(iface::FilterService& filter, const std::string& skip, std::string& strSpecial,
                      std::string& strCommon) {
  // Built before either output is assigned, so an error leaves both strings as they were. The "1 =
  // 1" lets callers append " and ..." whether or not there is a condition.
  const std::string condition = FilterCondition(filter, skip);
  strSpecial = " where 1 = 1";
  strCommon = " where 1 = 1" + (condition.empty() ? std::string() : " and " + condition);
}

void FilterCallback::CallBack_FilterClick(iface::FilterService& flt, bool& Cancel) {
  // A value the function cannot list by is refused here, where it can still be changed.
  const std::string problem = FilterValueProblem(flt);
  if (!problem.empty()) {
    ShowMessage(com::Variant(problem), static_cast<int16_t>(vbInformation));
    Cancel = true;
    return;
  }
  // The structured query shows one product in one cost version: without either there is nothing to
  // show, so the window stays open and says which is missing.
  if (flt.FilterId() != "ED[__]StructedQuery") return;
  // An item that is missing from the filter counts as blank, as does one holding only spaces.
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
  // Each default runs in its own com::Try, so a filter that lacks one item still gets the others.
  auto step = [](const std::function<void()>& s) { com::Try(s); };

  if (id == "CA[__]ca_query_defpuballoc") {
    // Matches the items in use to the type the filter opens with, before the person changes
    // anything.
    step([&] { ApplyValueChange("A.cAmoType", flt); });
  } else if (id == "CA[__]ca_query_defpuballoc_coreal" || id == "CA[__]ca_query_defpuballoc_cobase") {
    step([&] { SetInUse(flt, "T.cdeptid", true); });
    step([&] { SetInUse(flt, "T.cdepname", true); });
  } else if (id == "CA[__]ca_query_OmCaObj") {
    step([&] { flt.Items()->Item("cotype")->Value = com::Variant("委外成本对象(当月)"); });
  } else if (id == kVoucherFilterByInventory || id == kVoucherFilterOther) {
    step([&] {
      auto item = flt.Items()->Item("iperiod");
      // Only a blank end is filled, so a period already present is kept; the two ends are handled
      // separately.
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
    // Set even when a value is present, unlike the dates below, which are filled only where blank.
    // The month has no leading zero: March is "3".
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

// Adjusts the items that depend on the one just changed. Also called when the filter opens, so it
// reads the current values from the filter and takes only the key from the caller. Keys are
// compared exactly, including case.
void FilterCallback::ApplyValueChange(const std::string& key, iface::FilterService& flt) {
  const std::string id = flt.FilterId();
  if (id == "CA[__]ca_query_defpuballoc") {
    if (key != "A.cAmoType") return;
    struct Row {
      const char* value;
      std::vector<const char*> off, on;
    };
    // Every row names all ten dependent items, in `off` or in `on`, so no setting survives from
    // the type chosen before. A new item must be added to each row. A type without a row, such as
    // "2", changes nothing.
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
  // Limits the versions on offer to those of the chosen product, so the list follows each change
  // of cinvcode.
  if (id == "ED[__]StructedQuery" && key == "cinvcode") {
    const com::Variant value = flt.Items()->Item("cinvcode")->Value;
    const std::string code = Blank(value) ? "" : value.ToString();
    std::string empty;
    // No product chosen limits nothing: the versions are offered as when the filter opened,
    // rather than none at all (an empty list the person could not choose from).
    std::string condition = text::Trim(code).empty()
                                ? std::string()
                                : "fld1 in (select distinct coversion from pl_co_bom_parent inner join bas_part on "
                                  "parentid=partid where invcode='" + SqlEscape(code) + "' )";
    flt.SetItemRefer("coversion", empty, condition);
  }
}

// Names match in any case. A call with too few arguments goes on to the base class like an unknown
// name. Results travel back through `args`: the key in args[0] after a value change, the cancel
// flag in args[1] after a click.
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
    // Starts from the caller's flag, with a missing or blank one taken as false. The handler only
    // ever sets it to true, so a cancel already asked for stays.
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

// Makes sure the condition limits the period. With month2 "03", an empty filter gives "
// iperiod='03'", and one without a period gets " AND  iperiod='03'" appended; a chosen period
// stands alone.
std::string VoucherTypeCondition(iface::FilterService& flt, const std::string& month2) {
  const std::string c = FilterCondition(flt);
  const std::string period = "  iperiod='" + month2 + "'";
  if (c.empty()) return period;
  auto item = flt.Items() ? flt.Items()->Find("iperiod") : nullptr;
  // An item out of use does not count as chosen, because FilterCondition leaves it out and the
  // period would then be missing.
  const bool periodChosen = item && !item->OutOfUse && (!ItemText(item->Value).empty() || !ItemText(item->Value2).empty());
  return periodChosen ? c : c + " AND" + period;
}

std::string GetVoucherTypeFilter() {
  auto flt = iface::Make(iface::Services().filterService, "FilterService");
  // Must come before Show, so that the defaults and checks work while the window is open.
  flt->SetCallback(NewFilterCallback());
  const std::string id = G().gICYFTMethod == 1 ? kVoucherFilterByInventory : kVoucherFilterOther;
  int16_t flag = 0;
  const bool confirmed = flt->Show(G().gLogin, id, "", "", "", flag);
  // Takes the fifth and sixth characters: "202403" gives "03". A shorter text gives an empty
  // month.
  const std::string month2 = G().gLoginMonth.size() >= 6 ? G().gLoginMonth.substr(4, 2) : "";
  // A cancelled window still returns a usable condition, the login month's, so callers must read
  // gFilterCancelled to tell the two cases apart.
  if (!confirmed) {
    G().gFilterCancelled = true;
    return "  iperiod='" + month2 + "'";
  }
  std::string result = VoucherTypeCondition(*flt, month2);
  // Cleared only after the condition is built; if that raises, the flag keeps its earlier value.
  G().gFilterCancelled = false;
  return result;
}

}  // namespace ca
