#include "platform/suite/windows.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/moneyrange.h"
#include "platform/com/utf8.h"
#include "platform/db/collation.h"
#include "platform/db/sqltext.h"
#include "platform/db/tsql/storage.h"
#include "platform/suite/gl.h"
#include "platform/suite/store.h"
#include "platform/ui/interactions.h"

namespace suite {

namespace {

template <class T>
com::Variant ObjVar(const std::shared_ptr<T>& p) {
  return com::Variant(std::static_pointer_cast<com::Object>(p));
}

// Takes the script's answer for a window, or records the window as unscripted. `view` draws the
// window for a person who answers it.
bool Ask(const std::string& kind, const std::string& target, ui::Scripted& out, const std::string& prompt = "",
         const std::function<ui::WindowView()>& view = nullptr) {
  if (ui::Interactions().Take(kind, target, out, view)) return true;
  ui::InteractionRecord rec;
  rec.kind = kind;
  rec.target = target;
  rec.prompt = prompt;
  rec.scripted = false;
  rec.note = "no answer queued: closed as cancelled";
  ui::Interactions().Record(rec);
  return false;
}

void Record(const std::string& kind, const std::string& target, const com::Variant& answer,
            const std::string& prompt = "", const std::string& note = "", bool scripted = true) {
  ui::InteractionRecord rec;
  rec.kind = kind;
  rec.target = target;
  rec.prompt = prompt;
  rec.answer = answer;
  rec.note = note;
  rec.scripted = scripted;
  ui::Interactions().Record(rec);
}

bool IsCancel(const com::Variant& v) {
  if (v.IsEmpty() || v.IsNull()) return true;
  if (v.Type() == com::VarType::Boolean) return !v.ToBool();
  if (v.IsString()) return SameText(Trim(v.StrRef()), "cancel");
  return false;
}

std::shared_ptr<com::Dictionary> AsDictionary(const com::Variant& v) {
  return v.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(v.Obj()) : nullptr;
}

// The pending voucher lines' filter: the kind of line (its number; 8 all kinds), the incomplete
// lines alone (1) or all (2), and the periods.
std::vector<FilterItemDef> VoucherLineItems() {
  std::vector<std::string> kinds, kindNames;
  for (const char* k : {"8", "0", "1", "2", "3", "4", "5", "6", "7"}) {
    kinds.push_back(k);
    kindNames.push_back(std::string("@Norv.suite.filter.linekind.") + k);
  }
  return {{"T1.ywType", "@Norv.suite.filter.linekind", true, "", "", kinds, kindNames},
          {"iShowType", "@Norv.suite.filter.lines", true, "", "", {"1", "2"},
           {"@Norv.suite.filter.lines.1", "@Norv.suite.filter.lines.2"}},
          {"iperiod", "@String.Norv.AA.Admin.6260", false, "", ""}};
}

std::map<std::string, std::vector<FilterItemDef>>& Definitions() {
  // The suite's definitions of the module's filters, each item captioned in the login's language;
  // tests and scripts register others. A list the module compares by its stored values offers
  // them by name.
  const std::string period = "@String.Norv.AA.Admin.6260";
  static std::map<std::string, std::vector<FilterItemDef>> defs = {
      // The opening balances' filter: columns of ca_batchmap.
      {"CA[__]CA_QUERY_INITLEFT",
       {{"cDeptID", "@Norv.suite.filter.dept", true, "", ""},
        {"cMOCode", "@Norv.suite.filter.mocode", true, "", ""},
        {"InvCode", "@Norv.suite.filter.product", true, "", ""},
        {"cbatch", "@Norv.suite.filter.batch", true, "", ""}}},
      // The outsourced processing costs' filter: the period of pl_CO_OmCost.
      {"CA[__]CA_QUERY_CA0391", {{"A.iperiod", period, true, "", ""}}},
      // The piece-rate wages' filter: the period of the batch map and the distribution type.
      {"CA[__]CA_QUERY_ED0314",
       {{"A.iperiod", period, true, "", ""},
        {"distrtype", "@Norv.suite.filter.distrtype", true, "", "",
         {"@Norv.ca.tekvar.NorvCostProject.pelkor.00041", "@Norv.ca.tekvar.costinput.distrtype.hours"}}}},
      // The outsourced cost objects' filter: the period of pl_CO_OMCOReal and the rebuild's kind.
      {"CA[__]CA_QUERY_OMCAOBJ",
       {{"A.iperiod", period, true, "", ""},
        {"cotype", "@Norv.suite.filter.cotype", true, "", "", {"委外成本对象", "委外成本对象(当月)"},
         {"@Norv.suite.filter.cotype.all", "@Norv.suite.filter.cotype.month"}}}},
      // The work in process: the period, the documents' dates and their status.
      {"CA[__]CA_QUERY_ED0311",
       {{"A.iperiod", period, true, "", ""},
        {"A.ddate", "@Norv.suite.filter.date", false, "", ""},
        {"status", "@Norv.suite.filter.status", true, "", ""}}},
      // The outsourced material consumption: as the work in process, with the material type and
      // whether every cost object is listed.
      {"CA[__]PL_QUERY_MABSW",
       {{"mattype", "@Norv.suite.filter.mattype", true, "", ""},
        {"showall", "@Norv.suite.filter.showall", true, "", "", {"@Norv.suite.filter.yes", "@String.Norv.AA.Admin.9943"}},
        {"A.iperiod", period, true, "", ""},
        {"A.ddate", "@Norv.suite.filter.date", false, "", ""},
        {"status", "@Norv.suite.filter.status", true, "", ""}}},
      // The voucher generation's pending lines: their kind, the incomplete ones or all, the periods.
      {"AE1BDBB2-E216-4B89-8C9F-07356DDCF815", VoucherLineItems()},
      {"C36AC536-A750-454E-A15C-F8EAC1150EF5", VoucherLineItems()},
      // The structured unit cost query: the product and its cost version.
      {"ED[__]STRUCTEDQUERY",
       {{"cinvcode", "@Norv.suite.filter.product", true, "", ""},
        {"coversion", "@Norv.suite.filter.version", true, "", ""}}},
      // The update variance query: the kind of variance (compared by its name) and the item.
      {"[__]C4CC0569-0F71-42A8-94AD-2CC8417A13F0",
       {{"cType", "@Norv.suite.filter.variance", true, "", "",
         {"全部", "存货材料更新差异", "直接人工更新差异", "固定制造更新差异", "变动制造更新差异", "标准加工费更新差异"},
         {"@Norv.suite.filter.variance.all", "@Norv.suite.filter.variance.1", "@Norv.suite.filter.variance.2",
          "@Norv.suite.filter.variance.3", "@Norv.suite.filter.variance.4", "@Norv.suite.filter.variance.5"}},
        {"cInvCode", "@Norv.suite.filter.item", true, "", ""}}},
      // The orders' cost report of the check report's drill-down.
      {"A70F0229-B954-4966-934C-24B7EA670593",
       {{"iperiod", period, false, "", ""},
        {"sDimen", "@Norv.suite.filter.dimension", true, "", ""},
        {"iRealCOID", "@Norv.suite.filter.costobjects", true, "", ""}}},
  };
  return defs;
}

bool SafeIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The parts of a comma-separated list, trimmed, empty ones kept in their place.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  std::string list = text + ",";
  for (size_t at = list.find(','); at != std::string::npos; at = list.find(',')) {
    out.push_back(Trim(list.substr(0, at)));
    list.erase(0, at + 1);
  }
  return out;
}

// Picks rows of a listing by the script's answer: row numbers, a code of the first column, or
// column values.
db::ResultSet Pick(const db::ResultSet& all, const com::Variant& pick, std::string& note) {
  db::ResultSet out;
  out.columns = all.columns;
  auto take = [&](size_t i) {
    if (i < all.rows.size()) out.rows.push_back(all.rows[i]);
    else note = "row " + std::to_string(i + 1) + " is not in the list";
  };
  if (pick.IsArray()) {
    for (auto& n : pick.Items()) take(static_cast<size_t>(n.ToLong() - 1));
  } else if (auto dict = AsDictionary(pick)) {
    auto keys = dict->Keys();
    for (auto& row : all.rows) {
      bool match = true;
      for (auto& k : keys) {
        const long col = db::ColumnIndex(all, k.ToString());
        if (col < 0 || Trim(com::TextOf(row[col])) != Trim(com::TextOf(dict->Get(k)))) match = false;
      }
      if (match) {
        out.rows.push_back(row);
        break;
      }
    }
    if (out.rows.empty()) note = "no row matches the script's values";
  } else if (pick.IsNumber()) {
    take(static_cast<size_t>(pick.ToLong() - 1));
  } else {
    // A code, or several separated by commas, picked in that order.
    for (const std::string& code : SplitCommas(com::TextOf(pick))) {
      if (code.empty()) continue;
      bool found = false;
      for (auto& row : all.rows)
        if (!row.empty() && SameText(Trim(com::TextOf(row[0])), code)) {
          out.rows.push_back(row);
          found = true;
          break;
        }
      if (!found) note += (note.empty() ? "\"" : ", \"") + code + "\" is not in the list";
    }
  }
  return out;
}

// The text of a key in the login's language; false when the language has none.
bool FindText(const Context* ctx, const std::string& key, std::string& text) {
  return ctx && ctx->texts && ctx->texts->Find(key, text);
}

// Columns that hold a yes/no flag: the window says yes or no in the login's language.
bool IsFlagColumn(const std::string& name) { return SameText(name, "bend") || SameText(name, "binvcend"); }

// A listing as a window shows it to pick from: the first rows, each column under its caption in
// the login's language. `captions` (comma-separated, in the columns' order) are the caller's; a
// column without one takes the suite's caption of its name ("Norv.suite.column.<name>"). A column
// that neither names is an inner field (an id, a class's level), left out of the window, except
// the first: it is the code a row is picked by.
constexpr size_t kShownRows = 500;
// The places the ledger shows an amount with at least; a stored further place shows too, up to an
// amount's four.
constexpr int kLedgerAmountPlaces = 2;

bool IsMoneyColumn(const db::ColumnInfo& column) {
  const db::tsql::StoreType::Kind kind = db::tsql::StoreTypeOf(column.declType).kind;
  return kind == db::tsql::StoreType::Money || kind == db::tsql::StoreType::SmallMoney;
}

// An amount as the ledger shows it: "32.50", "0.00", "-1295.45", "0.0049".
std::string LedgerAmountText(const com::Variant& amount) {
  com::Scaled units = 0;
  if (!amount.IsNumber() || !com::ToScaled(amount.ToDouble(), com::kAmountDecimals, units)) return Trim(com::TextOf(amount));
  return com::ScaledText(units, com::kAmountDecimals, kLedgerAmountPlaces);
}

// `amounts`: the money columns show as the ledger shows an amount (the voucher window), not as
// their raw numbers.
ui::WindowView Listing(const Context* ctx, const db::ResultSet& all, bool multi, bool pick,
                       const std::string& title = "", const std::string& captions = "", bool amounts = false,
                       const std::string& search = "") {
  ui::WindowView v;
  v.multi = multi;
  v.pickRows = pick;
  v.title = title;
  v.search = Trim(search);
  const std::vector<std::string> given = SplitCommas(captions);
  std::vector<size_t> shown;
  for (size_t i = 0; i < all.columns.size(); ++i) {
    const std::string& name = all.columns[i].name;
    std::string caption = i < given.size() ? given[i] : "";
    if (caption.empty() && !FindText(ctx, "Norv.suite.column." + com::AsciiLower(name), caption) && i > 0) continue;
    v.columns.push_back(caption.empty() ? name : caption);
    shown.push_back(i);
  }
  std::string yes = "1", no = "0";
  FindText(ctx, "Norv.suite.filter.yes", yes);
  FindText(ctx, "String.Norv.AA.Admin.9943", no);
  for (size_t r = 0; r < all.rows.size() && r < kShownRows; ++r) {
    std::vector<std::string> row;
    for (size_t i : shown) {
      const com::Variant& cell = all.rows[r][i];
      if (cell.IsNull()) row.push_back("");
      else if (IsFlagColumn(all.columns[i].name)) row.push_back(cell.ToDouble() != 0 ? yes : no);
      else if (amounts && IsMoneyColumn(all.columns[i])) row.push_back(LedgerAmountText(cell));
      else row.push_back(Trim(com::TextOf(cell)));
    }
    v.rows.push_back(std::move(row));
  }
  v.moreRows = all.rows.size() > kShownRows ? all.rows.size() - kShownRows : 0;
  return v;
}

// The title of a reference window: what it refers to, in the login's language ("" when the
// suite has no name for it).
std::string ReferTitle(const Context* ctx, const std::string& target) {
  std::string title;
  FindText(ctx, "Norv.suite.refer.title." + com::AsciiLower(target), title);
  return title;
}

// A reference opened with a text typed before it: the rows whose code or name holds the text
// (without regard to ASCII case, as a code is compared) come first, so that the window lists them
// however long the list; the others follow for the person who searches again.
db::ResultSet SearchedFirst(db::ResultSet all, const std::string& search) {
  const std::string t = com::AsciiLower(Trim(search));
  if (t.empty()) return all;
  auto holds = [&](const std::vector<com::Variant>& row, size_t i) {
    return i < row.size() && !row[i].IsNull() && com::AsciiLower(com::TextOf(row[i])).find(t) != std::string::npos;
  };
  std::stable_partition(all.rows.begin(), all.rows.end(), [&](const auto& row) { return holds(row, 0) || holds(row, 1); });
  return all;
}

// What a reference window is recorded as showing: its query, and the text it searched for.
std::string Shown(const std::string& run, const std::string& search) {
  return Trim(search).empty() ? run : run + " searched for \"" + Trim(search) + "\"";
}

std::string Codes(const db::ResultSet& rs) {
  std::string s;
  for (auto& r : rs.rows) s += (s.empty() ? "" : ",") + (r.empty() ? std::string() : Trim(com::TextOf(r[0])));
  return s;
}

}  // namespace

// ---- script helpers ----

std::optional<std::vector<FilterItemDef>> DefineFilter(const std::string& filterId, std::vector<FilterItemDef> items) {
  std::optional<std::vector<FilterItemDef>> before;
  auto& slot = Definitions()[UpperTrim(filterId)];
  if (!slot.empty()) before = slot;
  slot = std::move(items);
  return before;
}

void RestoreFilter(const std::string& filterId, std::optional<std::vector<FilterItemDef>> items) {
  if (items)
    Definitions()[UpperTrim(filterId)] = std::move(*items);
  else
    Definitions().erase(UpperTrim(filterId));
}

void QueueFilter(const std::string& filterId, const std::vector<std::pair<std::string, com::Variant>>& values) {
  auto dict = com::NewDictionary();
  for (auto& [k, v] : values) dict->Add(com::Variant(k), v);
  ui::Interactions().Queue(ui::Scripted{"filter", filterId, ObjVar(dict), {}});
}

void QueueCancel(const std::string& kind, const std::string& target) {
  ui::Interactions().Queue(ui::Scripted{kind, target, com::Variant(false), {}});
}

void QueueRefer(const std::string& target, const com::Variant& pick) {
  ui::Interactions().Queue(ui::Scripted{"refer", target, pick, {}});
}

void QueueVoucherSave(const std::string& func, const com::Variant& which) {
  ui::Interactions().Queue(ui::Scripted{"voucher", func, which, {}});
}

// ---- Filter ----

com::Variant Filter::Self() { return com::Variant(shared_from_this()); }

bool Filter::Show(iface::LoginPtr, const std::string& definitionId, const std::string& key,
                  const std::string& sys, const std::string&, int16_t&) {
  id_ = !Trim(definitionId).empty() ? Trim(definitionId) : sys + "[__]" + key;
  condition_.clear();
  items_->Clear();
  auto def = Definitions().find(UpperTrim(id_));
  items_->SetClosed(false);
  names_.clear();
  if (def != Definitions().end())
    for (auto& d : def->second) {
      auto item = std::make_shared<iface::FilterItem>();
      item->Key = d.key;
      item->Caption = Text(d.caption);
      item->IsSingle = d.single;
      item->Value = com::Variant(d.value);
      item->Value2 = com::Variant(d.value2);
      for (const auto& v : d.values) item->ValueList.push_back(Text(v));
      auto& names = names_[UpperTrim(d.key)];
      for (const auto& n : d.names) names.push_back(Text(n));
      items_->Add(item);
    }
  items_->SetClosed(def != Definitions().end());
  if (callback_) {
    std::vector<com::Variant> args{Self()};
    callback_->Invoke("CallBack_FilterInit", com::CallKind::Method, args);
  }
  for (;;) {
    ui::Scripted answer;
    if (!Ask("filter", id_, answer, "", [this] {
          ui::WindowView v;
          for (const auto& item : items_->All()) {
            if (item->OutOfUse) continue;
            ui::WindowView::Field f;
            f.key = item->Key;
            f.caption = item->Caption.empty() ? item->Key : item->Caption;
            f.value = Trim(com::TextOf(item->Value));
            f.value2 = Trim(com::TextOf(item->Value2));
            f.range = !item->IsSingle;
            f.choices = item->ValueList;
            const auto names = names_.find(UpperTrim(item->Key));
            if (names != names_.end() && names->second.size() == f.choices.size()) f.choiceCaptions = names->second;
            if (f.choices.empty()) ReferChoices(*item, f);
            v.fields.push_back(std::move(f));
          }
          return v;
        }))
      return false;
    if (IsCancel(answer.value)) {
      Record("filter", id_, com::Variant(false), "", "cancelled by the script");
      return false;
    }
    auto dict = AsDictionary(answer.value);
    if (!dict) com::Raise(13, "A filter answer is a dictionary of item values", "FilterService");
    // A value with a byte that is no UTF-8 is refused where it was typed: the window stays open.
    std::string notText;
    for (auto& k : dict->Keys()) {
      const com::Variant v = dict->Get(k);
      for (const auto& part : v.IsArray() ? v.Items() : std::vector<com::Variant>{v}) {
        const std::string typed = com::TextOf(part);
        if (!notText.empty() || com::utf8::Valid(typed)) continue;
        const auto item = items_->Find(k.ToString());
        const std::string name = item && !item->Caption.empty() ? item->Caption : k.ToString();
        notText = com::Message("Norv.suite.filter.nottext",
                               "The value of {0} holds bytes that are not UTF-8 text ({1}); type it again.",
                               {com::utf8::Shown(name), com::utf8::Shown(typed)});
      }
    }
    if (!notText.empty()) {
      ui::MsgBox(notText, 48, Text("@Norv.portal.web.window.filter"));
      continue;
    }
    for (auto& k : dict->Keys()) {
      const std::string itemKey = k.ToString();
      auto item = items_->Item(itemKey);
      const com::Variant v = dict->Get(k);
      // An item with a list is a choice: the window offers no other value, so an answer with one
      // fits no window and closes it as cancelled.
      if (!item->ValueList.empty() && !v.IsArray() && !Trim(com::TextOf(v)).empty() &&
          std::find(item->ValueList.begin(), item->ValueList.end(), Trim(com::TextOf(v))) == item->ValueList.end()) {
        std::string offered;
        for (const auto& o : item->ValueList) offered += (offered.empty() ? "" : ", ") + o;
        Record("filter", id_, com::Variant(false), "",
               "\"" + Trim(com::TextOf(v)) + "\" is not in the list of " + itemKey + " (" + offered + ")", false);
        return false;
      }
      if (v.IsArray()) {
        item->IsSingle = false;
        item->Value = v.Items().size() > 0 ? v.Items()[0] : com::Variant("");
        item->Value2 = v.Items().size() > 1 ? v.Items()[1] : com::Variant("");
      } else {
        item->Value = v;
      }
      if (callback_) {
        std::vector<com::Variant> args{com::Variant(itemKey), Self()};
        callback_->Invoke("CallBack_ValueChange", com::CallKind::Method, args);
      }
    }
    bool cancel = false;
    if (callback_) {
      std::vector<com::Variant> args{Self(), com::Variant(false)};
      callback_->Invoke("CallBack_FilterClick", com::CallKind::Method, args);
      cancel = !args[1].IsEmpty() && !args[1].IsNull() && args[1].ToBool();
    }
    if (cancel) {
      // The dialog stays open: the script's next answer for this filter decides.
      Record("filter", id_, com::Variant(false), "", "confirmation refused by the callback");
      continue;
    }
    condition_ = BuildCondition();
    Record("filter", id_, com::Variant(condition_));
    return true;
  }
}

namespace {

// Filter items that refer to a list: what the list holds, under the names the module's condition
// on the item's reference uses (SetItemRefer), code first and name second.
struct ItemRefer {
  const char* key;
  const char* sql;
};
const ItemRefer kItemRefers[] = {
    {"coversion", "select fld1, fld2 from (select CoVersion as fld1, CoVersionDesc as fld2 from pl_CO_CoVersion) v"},
    {"cinvcode",
     "select InventoryEntity_Inventory.cInvCode, InventoryEntity_Inventory.cInvName from inventory "
     "InventoryEntity_Inventory"},
};

}  // namespace

void Filter::ReferChoices(const iface::FilterItem& item, ui::WindowView::Field& field) const {
  if (!ctx_) return;
  for (const auto& r : kItemRefers) {
    if (!SameText(item.Key, r.key)) continue;
    // A list whose rows the module narrowed to none is still a list: the window keeps its kind.
    field.list = true;
    const std::string cond = Trim(item.ReferCondition);
    const db::ResultSet rows = ctx_->Select(std::string(r.sql) + (cond.empty() ? "" : " where (" + cond + ")") + " order by 1");
    for (const auto& row : rows.rows) {
      const std::string code = Trim(com::TextOf(row[0])), name = row[1].IsNull() ? "" : Trim(com::TextOf(row[1]));
      field.choices.push_back(code);
      field.choiceCaptions.push_back(name.empty() ? code : code + " " + name);
    }
    // A value the list lacks is still offered: the window shows what the item holds.
    if (!field.value.empty() && std::find(field.choices.begin(), field.choices.end(), field.value) == field.choices.end()) {
      field.choices.push_back(field.value);
      field.choiceCaptions.push_back(field.value);
    }
    return;
  }
}

std::string Filter::Text(const std::string& text) const {
  if (text.rfind('@', 0) != 0) return text;
  return ctx_ && ctx_->texts ? ctx_->texts->Lookup(text.substr(1)) : text.substr(1);
}

std::string Filter::BuildCondition() const {
  std::string out;
  auto add = [&](const std::string& term) { out += (out.empty() ? "" : " and ") + term; };
  for (auto& item : items_->All()) {
    if (item->OutOfUse) continue;
    const std::string v1 = Trim(com::TextOf(item->Value)), v2 = Trim(com::TextOf(item->Value2));
    const std::string k = item->Key;
    if (item->IsSingle || v1 == v2) {
      if (!v1.empty()) add(k + " = N'" + QuoteSql(v1) + "'");
      else if (!item->IsSingle && !v2.empty()) add(k + " = N'" + QuoteSql(v2) + "'");
      continue;
    }
    if (!v1.empty()) add(k + " >= N'" + QuoteSql(v1) + "'");
    if (!v2.empty()) add(k + " <= N'" + QuoteSql(v2) + "'");
  }
  return out;
}

std::string Filter::ItemValue(const std::string& key) const { return com::TextOf(items_->Item(key)->Value); }

void Filter::SetItemProperty(const std::string& key, bool& outOfUse) { items_->Item(key)->OutOfUse = outOfUse; }

void Filter::SetItemRefer(const std::string& key, std::string&, std::string& condition) {
  items_->Item(key)->ReferCondition = condition;
}

com::Variant Filter::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  if (n == "CONDITION") return condition_;
  if (n == "FILTERID") return id_;
  if (n == "ITEMS") return ObjVar(items_);
  if (n == "ITEMVALUE" && !args.empty()) return ItemValue(com::TextOf(args[0]));
  if (n == "SETITEMPROPERTY" && args.size() >= 2) {
    bool flag = args[1].ToBool();
    SetItemProperty(com::TextOf(args[0]), flag);
    return {};
  }
  if (n == "SETITEMREFER" && args.size() >= 3) {
    std::string empty = com::TextOf(args[1]), cond = com::TextOf(args[2]);
    SetItemRefer(com::TextOf(args[0]), empty, cond);
    return {};
  }
  if (n == "SETCALLBACK" && !args.empty()) {
    SetCallback(args[0].ToObject());
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

// ---- Refer ----

namespace {

struct KindDef {
  long kind;
  const char* target;
  const char* sql;
};

const KindDef kKinds[] = {
    {1, "department", "select cDepCode as cdepcode, cDepName as cdepname from department"},
    {2, "person", "select cPersonCode as cpersoncode, cPersonName as cpersonname, cDepCode as cdepcode from person"},
    {11, "customer", "select cCusCode as ccuscode, cCusAbbName as ccusabbname, cCusName as ccusname from customer"},
    {12, "vendor", "select cVenCode as cvencode, cVenAbbName as cvenabbname, cVenName as cvenname from vendor"},
    {26, "customerclass", "select cCCCode as ccccode, cCCName as cccname from customerclass"},
    {27, "vendorclass", "select cVCCode as cvccode, cVCName as cvcname from vendorclass"},
    {28, "districtclass", "select cDCCode as cdccode, cDCName as cdcname from districtclass"},
};

const KindDef* FindKind(long kind) {
  for (auto& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

}  // namespace

void Refer::SetReferDisplayMode(long, bool) {}

bool Refer::StrRefInit(iface::LoginPtr login, bool multi, const std::string&, const std::string& sql,
                       const std::string& captions, const std::string& table, bool, long, long, long) {
  if (login) login_ = std::move(login);
  multi_ = multi;
  sql_ = sql;
  table_ = table;
  captions_ = captions;
  try {
    ctx_->Select(Sql());
  } catch (const com::Error&) {
    return false;
  }
  return true;
}

bool Refer::ItemRefInit(iface::LoginPtr login, bool multi, const std::string& classCode, const std::string& filter) {
  if (login) login_ = std::move(login);
  multi_ = multi;
  const std::string cls = Trim(classCode);
  filter_ = filter;
  if (SameText(cls, "ch")) {
    table_ = "inventory";
    sql_ = "select cInvCode as cinvcode, cInvName as cinvname, cInvStd as cinvstd from inventory";
    return true;
  }
  if (!SafeIdentifier(cls) || !ctx_->Account().TableExists("fitemss" + cls)) return false;
  table_ = "fitemss" + cls;
  itemClass_ = cls;
  sql_ = "select citemcode, citemname from " + table_;
  return true;
}

std::string Refer::Sql() const {
  // The filter names the listed table's own columns ("department.cdepcode"), so it goes straight
  // onto the listing's query.
  std::string base = sql_;
  if (base.empty())
    if (auto* k = FindKind(kind_)) base = k->sql;
  if (base.empty() || Trim(filter_).empty()) return base;
  std::string lower = base;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base + (lower.find(" where ") == std::string::npos ? " where (" : " and (") + filter_ + ")";
}

std::string Refer::Target() const {
  // The table named at initialisation when it is a name; else the first table of the query
  // (callers that pass captions and widths in that place still get a stable target).
  if (SafeIdentifier(table_)) return table_;
  std::string lower = sql_;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto from = lower.find(" from ");
  if (from != std::string::npos) {
    size_t b = from + 6;
    while (b < sql_.size() && sql_[b] == ' ') ++b;
    size_t e = b;
    while (e < sql_.size() && (std::isalnum(static_cast<unsigned char>(sql_[e])) || sql_[e] == '_')) ++e;
    if (e > b) return sql_.substr(b, e - b);
  }
  if (auto* k = FindKind(kind_)) return k->target;
  return "kind " + std::to_string(kind_);
}

void Refer::Show() {
  picked_ = std::make_shared<iface::RowCursor>();
  const std::string run = Sql();
  if (run.empty()) com::Raise(5, com::Message("Norv.suite.refer.nokind", "The reference does not know what to list (kind {0})", {std::to_string(kind_)}),
                              "KITOReferClient.Show");
  const db::ResultSet all = SearchedFirst(ctx_->Select(run), search_);
  const std::string shown = Shown(run, search_);
  ui::Scripted answer;
  if (!Ask("refer", Target(), answer, shown, [&] { return View(all); })) return;
  if (IsCancel(answer.value)) {
    Record("refer", Target(), com::Variant(false), shown, "cancelled by the script");
    return;
  }
  std::string note;
  db::ResultSet chosen = Pick(all, answer.value, note);
  if (!multi_ && chosen.rows.size() > 1) chosen.rows.resize(1);
  picked_ = std::make_shared<iface::RowCursor>(chosen);
  Record("refer", Target(), com::Variant(Codes(chosen)), shown, note);
}

ui::WindowView Refer::View(const db::ResultSet& all) const {
  // Callers that pass captions give the columns' widths in the table's place: a column of width
  // 0 is an inner field the window does not show.
  std::string captions = captions_;
  if (!table_.empty() && table_.find_first_not_of("0123456789, ") == std::string::npos) {
    const std::vector<std::string> names = SplitCommas(captions), widths = SplitCommas(table_);
    captions.clear();
    for (size_t i = 0; i < widths.size(); ++i)
      captions += (i ? "," : "") + (widths[i] == "0" || i >= names.size() ? std::string("-") : names[i]);
  }
  ui::WindowView v = Listing(ctx_.get(), all, multi_, true, ReferTitle(ctx_.get(), Target()), captions, false, search_);
  // "-": a hidden column (see above) leaves the window.
  for (size_t i = v.columns.size(); i-- > 1;)
    if (v.columns[i] == "-") {
      v.columns.erase(v.columns.begin() + static_cast<long>(i));
      for (auto& row : v.rows) row.erase(row.begin() + static_cast<long>(i));
    }
  return v;
}

com::Variant Refer::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  auto login = [&](size_t i) { return i < args.size() ? iface::AsLogin(args[i]) : nullptr; };
  auto text = [&](size_t i) { return i < args.size() ? com::TextOf(args[i]) : std::string(); };
  auto flag = [&](size_t i) { return i < args.size() && !args[i].IsEmpty() && args[i].ToBool(); };
  if (n == "SETLOGIN") { SetLogin(login(0)); return {}; }
  if (n == "SETREFERDISPLAYMODE") return {};
  if (n == "SETREFERDATATYPE" && !args.empty()) { long k = args[0].ToLong(); SetReferDataType(k); return {}; }
  if (n == "SETREFERFILTERSTRING") { SetReferFilterString(text(0)); return {}; }
  if (n == "SETREFERSEARCHTEXT") { SetReferSearchText(text(0)); return {}; }
  if (n == "STRREFINIT") return StrRefInit(login(0), flag(1), text(2), text(3), text(4), text(5));
  if (n == "ITEMREFINIT") return ItemRefInit(login(0), flag(1), text(2), text(3));
  if (n == "SHOW") { Show(); return {}; }
  if (n == "RECMX") return ObjVar(picked_);
  return com::Object::Invoke(name, kind, args);
}

// ---- ReferDialog ----

bool ReferDlg::Show(iface::LoginPtr, iface::RowCursorPtr& classRows, iface::RowCursorPtr& gridRows, std::string& text) {
  struct TypeDef {
    const char* type;
    const char* sql;
  };
  static const TypeDef types[] = {
      {"resource_mm", "select ResCode, Description, ResType, CostRate from sfc_resource"},
      {"resource", "select ResCode, Description, ResType, CostRate from sfc_resource"},
      {"inventory", ""},
      {"inventoryclass", "select cInvCCode as cinvccode, cInvCName as cinvcname from InventoryClass"},
      {"department", "select cDepCode as cdepcode, cDepName as cdepname from department"},
      {"person", "select cPersonCode as cpersoncode, cPersonName as cpersonname from person"},
      {"warehouse", "select cWhCode as cwhcode, cWhName as cwhname from warehouse"},
      {"costcenter", "select cDeptID as cdeptid, cDepName as cdepname from caq_costcenter"},
      {"vendor", "select cVenCode as cvencode, cVenAbbName as cvenabbname, cVenName as cvenname from vendor"},
  };
  const TypeDef* def = nullptr;
  for (auto& t : types)
    if (SameText(Trim(ReferType), t.type)) def = &t;
  if (!def) com::Raise(5, com::Message("Norv.suite.refer.badtype", "Unknown reference type {0}", {ReferType}), "ReferDialog.Show");
  std::string sql = def->sql;
  if (std::string(def->type) == "inventory")
    sql = "select i.cInvCode as cinvcode, i.cInvName as cinvname, i.cInvStd as cinvstd, p.PartId as iPartID "
          "from inventory i left join bas_part p on p.InvCode = i.cInvCode";
  // The search text is the window's search: the rows listed are the filter's, those the text
  // finds first.
  const std::string run = "select * from (" + sql + ") r" + (Trim(FilterSql).empty() ? "" : " where (" + FilterSql + ")");
  const db::ResultSet all = SearchedFirst(ctx_->Select(run), SearchText);
  const std::string shown = Shown(run, SearchText);
  classRows = std::make_shared<iface::RowCursor>();
  gridRows = std::make_shared<iface::RowCursor>();
  ui::Scripted answer;
  const bool multi = com::TextOf(RefSettings).find("bMultiSel='1'") != std::string::npos;
  if (!Ask("refer", ReferType, answer, shown,
           [&] { return Listing(ctx_.get(), all, multi, true, ReferTitle(ctx_.get(), def->type), "", false, SearchText); }))
    return false;
  if (IsCancel(answer.value)) {
    Record("refer", ReferType, com::Variant(false), shown, "cancelled by the script");
    return false;
  }
  std::string note;
  db::ResultSet chosen = Pick(all, answer.value, note);
  if (!multi && chosen.rows.size() > 1) chosen.rows.resize(1);
  gridRows = std::make_shared<iface::RowCursor>(chosen);
  text = chosen.rows.empty() ? "" : Trim(com::TextOf(chosen.rows[0][0]));
  Record("refer", ReferType, com::Variant(Codes(chosen)), shown, note);
  return !chosen.rows.empty();
}

// ---- account references ----

namespace {

// Runs the account window: the script names an account; a code the chart lacks is no choice.
void PickAccount(Context& ctx, iface::GlReferParams& state) {
  state.Clear();
  ui::Scripted answer;
  const std::string hint = com::TextOf(state.Viewpara1);
  // The chart lists every account with whether it ends a branch: the module refuses a choice that
  // does not where it needs a last-level account, and says so in its own words.
  if (!Ask("glaccount", "", answer, hint, [&] {
        return Listing(&ctx, ctx.Account().Query("select ccode, ccode_name, bend from code order by ccode"), false, true,
                       ReferTitle(&ctx, "glaccount"));
      }))
    return;
  if (IsCancel(answer.value)) {
    Record("glaccount", "", com::Variant(false), hint, "cancelled by the script");
    return;
  }
  const std::string code = Trim(com::TextOf(answer.value));
  auto rs = ctx.Account().Query("select ccode, ccode_name, bend from code where ccode = ?", {com::Variant(code)});
  if (rs.rows.empty()) {
    Record("glaccount", "", com::Variant(false), hint, "account " + code + " is not in the chart", false);
    return;
  }
  state.Isreturn = true;
  state.Viewreturn1 = rs.rows[0][0];
  state.Viewreturn2 = rs.rows[0][1];
  Record("glaccount", "", rs.rows[0][0], hint);
}

void CopyResult(const iface::GlReferParams& from, iface::GlReferParams& to) {
  to.Isreturn = from.Isreturn;
  to.Viewreturn1 = from.Viewreturn1;
  to.Viewreturn2 = from.Viewreturn2;
}

}  // namespace

void AccountRefer::SetParams(iface::GlReferParamsPtr params, long& status) {
  if (!params) com::Raise(91, "", "GlAccountRefer.SetParams");
  state_.Viewpara1 = params->Viewpara1;
  status = 0;
}

void AccountRefer::Run(long& status) {
  PickAccount(*ctx_, state_);
  status = state_.Isreturn ? 1 : 0;
}

void AccountRefer::GetParams(iface::GlReferParamsPtr params, long& status) {
  if (!params) com::Raise(91, "", "GlAccountRefer.GetParams");
  CopyResult(state_, *params);
  status = state_.Isreturn ? 1 : 0;
}

long AccountRefer::Open(iface::GlReferParamsPtr params) {
  long status = 0;
  SetParams(params, status);
  return 1;
}

void AccountRefer::Show(long) {
  long status = 0;
  Run(status);
}

void AccountRefer::Collect(iface::GlReferParamsPtr params, long) {
  long status = 0;
  GetParams(params, status);
}

void AccountReferList::DRSetAttrib(iface::GlReferParamsPtr params) {
  if (!params) com::Raise(91, "", "GlAccountReferList.DRSetAttrib");
  state_.Viewpara1 = params->Viewpara1;
}

void AccountReferList::DRReference() { PickAccount(*ctx_, state_); }

void AccountReferList::DRGetAttrib(iface::GlReferParamsPtr params) {
  if (!params) com::Raise(91, "", "GlAccountReferList.DRGetAttrib");
  CopyResult(state_, *params);
}

com::Variant AccountReferList::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  auto params = [&]() {
    auto p = args.empty() || !args[0].IsObject() ? nullptr : std::dynamic_pointer_cast<iface::GlReferParams>(args[0].Obj());
    if (!p) com::Raise(13, "", "GlAccountReferList");
    return p;
  };
  const bool let = (kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet) && !args.empty();
  if (n == "NEWZWPUB") { if (let) NewZwPub = args.back(); return let ? com::Variant() : NewZwPub; }
  if (n == "NEWLOGIN") { if (let) NewLogIn = args.back(); return let ? com::Variant() : NewLogIn; }
  if (n == "REFDIRECT") { RefDirect(args.empty() ? 0 : args[0].ToLong()); return {}; }
  if (n == "DRSETATTRIB") { DRSetAttrib(params()); return {}; }
  if (n == "DRREFERENCE") { DRReference(); return {}; }
  if (n == "DRGETATTRIB") { DRGetAttrib(params()); return {}; }
  return com::Object::Invoke(name, kind, args);
}

void Summary::Show() {
  if (!gl_) com::Raise(91, com::Message("Norv.suite.refer.nogl", "The summary reference has no ledger service"), "SummaryRefer.Show");
  auto params = gl_->ReferParams();
  params->Clear();
  ui::Scripted answer;
  // The summaries the ledger's vouchers already use, to pick one from; any other text is typed.
  if (!Ask("summary", "", answer, "", [&] {
        if (!ctx_) return ui::WindowView{};
        return Listing(ctx_.get(),
                       ctx_->Account().Query("select distinct trim(cdigest) as cdigest from GL_accvouch "
                                             "where trim(ifnull(cdigest, '')) <> '' order by 1"),
                       false, true, ReferTitle(ctx_.get(), "summary"));
      }))
    return;
  if (IsCancel(answer.value)) {
    Record("summary", "", com::Variant(false), "", "cancelled by the script");
    return;
  }
  params->Isreturn = true;
  params->Viewreturn1 = com::Variant(com::TextOf(answer.value));
  Record("summary", "", params->Viewreturn1);
}

com::Variant Summary::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = UpperTrim(name);
  const bool let = (kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet) && !args.empty();
  if (n == "LOGIN" || n == "SETLOGIN") {
    if (let || n == "SETLOGIN") { SetLogin(args.empty() ? nullptr : iface::AsLogin(args.back())); return {}; }
    return login_ ? ObjVar(login_) : com::Nothing();
  }
  if (n == "GLOBJECT" || n == "GLSERVICE" || n == "SETGLSERVICE") {
    if (let || n == "SETGLSERVICE") {
      auto v = args.empty() ? com::Variant() : args.back();
      SetGlService(v.IsObject() ? std::dynamic_pointer_cast<iface::GlService>(v.Obj()) : nullptr);
      return {};
    }
    return gl_ ? ObjVar(gl_) : com::Nothing();
  }
  if (n == "OPTION" || n == "SETOPTION" || n == "SETMODE" || n == "SETOPTIONFLAG") {
    if (!args.empty()) { option_ = args.back().ToLong(); return {}; }
    return option_;
  }
  if (n == "SHOW" || n == "SHOWREFER") { Show(); return {}; }
  return com::Object::Invoke(name, kind, args);
}

// ---- column sets ----

void ColumnSets::Init(const std::string&, const std::string& userId, com::Variant& out) {
  user_ = userId;
  out = com::Variant(true);
}

iface::ColumnSetPtr ColumnSets::Read(const std::string& key) {
  auto set = std::make_shared<iface::ColumnSet>();
  auto rs = ctx_->Account().Query(
      "select cfld, cCaption, iColWidth, ifnull(bShow, 1) from aa_columnset where ckey = ? order by iColPos, AutoId",
      {com::Variant(key)});
  long col = 0;
  for (auto& r : rs.rows) {
    auto c = std::make_shared<iface::ColumnInfo>();
    c->Field = com::TextOf(r[0]);
    c->Caption = com::TextOf(r[1]);
    if (!r[2].IsNull()) c->Width = r[2].ToLong();
    c->Visible = r[3].ToDouble() != 0;
    c->Hidden = !c->Visible;
    c->GridCol = col++;
    set->Columns.push_back(c);
  }
  return set;
}

bool ColumnSets::Load(const std::string& name, long, long, com::Variant& out) {
  name_ = name;
  set_ = Read(name + "@" + user_);
  if (set_->Count() == 0) set_ = Read(name);
  out = com::Variant(set_->Count());
  return set_->Count() > 0;
}

void ColumnSets::ResetToDefaults() {
  ctx_->Account().Execute("delete from aa_columnset where ckey = ?", {com::Variant(name_ + "@" + user_)});
  set_ = Read(name_);
}

void ColumnSets::Save() {
  const std::string key = name_ + "@" + user_;
  Store::Transaction tx(ctx_->Account());
  ctx_->Account().Execute("delete from aa_columnset where ckey = ?", {com::Variant(key)});
  long pos = 0;
  for (auto& c : set_->Columns)
    ctx_->Account().Execute(
        "insert into aa_columnset (ckey, cfld, cCaption, iColPos, iColWidth, bShow) values (?, ?, ?, ?, ?, ?)",
        {com::Variant(key), com::Variant(c->Field), com::Variant(c->Caption), com::Variant(pos++),
         com::Variant(c->Width), com::Variant(c->Visible ? 1 : 0)});
  tx.Commit();
}

bool ColumnSets::ShowDialog() {
  ui::Scripted answer;
  if (!Ask("columnset", name_, answer)) return false;
  if (IsCancel(answer.value)) {
    Record("columnset", name_, com::Variant(false), "", "cancelled by the script");
    return false;
  }
  auto dict = AsDictionary(answer.value);
  // A portal script confirms the set unchanged with "ok".
  if (!dict && answer.value.IsString() && SameText(Trim(answer.value.StrRef()), "ok"))
    dict = com::NewDictionary();
  if (!dict) com::Raise(13, "A column-set answer is a dictionary of fields", "ColumnSetService");
  std::string note;
  for (auto& k : dict->Keys()) {
    auto col = set_->Item(k.ToString());
    if (!col) {
      note += "no column " + k.ToString() + "; ";
      continue;
    }
    const com::Variant v = dict->Get(k);
    if (v.Type() == com::VarType::Boolean) {
      col->Visible = v.ToBool();
      col->Hidden = !col->Visible;
    } else if (v.IsNumber()) {
      col->Width = v.ToLong();
    } else {
      col->Caption = com::TextOf(v);
    }
  }
  Save();
  Record("columnset", name_, com::Variant(true), "", note);
  return true;
}

// ---- the ledger's voucher window ----

bool VoucherWindow::SaveNew(const std::string& table, const std::string& number, std::string& note, std::string& why) {
  auto& acc = ctx_->Account();
  // The voucher's rows are read twice, one row at a time, and never held whole: once for what the
  // ledger checks, once into the ledger. A large month's voucher has a hundred thousand rows. Both
  // reads run on the store's own connection, so that the second finds in its cache what the first
  // read, up to the save's commit. Its usual cache: one that held a month's single voucher of four
  // hundred thousand rows whole took 190 MB more at the peak and saved no time, the pages it misses
  // being read again from the system's file cache.
  std::optional<Store::OwnReads> ownReads(std::in_place, acc);
  const std::string from = " from " + table + " where coutno_id = ? order by rowid";
  const Binds voucherBind{com::Variant(number)};
  // The interface's columns; one it lacks gives Null.
  std::vector<db::ColumnInfo> columns;
  for (const auto& r : acc.Query("select name from pragma_table_info(?)", {com::Variant(table)}).rows) {
    columns.emplace_back();
    columns.back().name = com::TextOf(r[0]);
  }
  const auto column = [&](const char* name) {
    const long i = db::ColumnIndex(columns, name);
    return i < 0 ? std::string("NULL") : db::QuoteIdentifier(columns[static_cast<size_t>(i)].name);
  };
  long count = 0;
  double debit = 0, credit = 0;
  com::Variant firstSign, period;
  // The rows on an account kept by department that have none, by their line numbers, for the
  // department check: only these are read whole, since most of a large voucher's rows need none.
  const std::set<std::string> keptByDepartment = AccountsKeptByDepartment(*ctx_);
  std::vector<size_t> undepartmentedLines;
  acc.Each("select " + column("csign") + ", " + column("ioutperiod") + ", " + column("md") + ", " + column("mc") + ", " +
               column("cdept_id") + ", " + column("cCode") + from,
           voucherBind, [&](const std::vector<db::ColumnInfo>&, const std::vector<com::Variant>& r) {
             enum { Sign, Period, Debit, Credit, Dept, Code };
             if (count++ == 0) {
               firstSign = r[Sign];
               period = r[Period];
             }
             debit += r[Debit].IsNull() ? 0 : r[Debit].ToDouble();
             credit += r[Credit].IsNull() ? 0 : r[Credit].ToDouble();
             if (Trim(com::TextOf(r[Dept])).empty() && keptByDepartment.count(UpperTrim(com::TextOf(r[Code]))))
               undepartmentedLines.push_back(static_cast<size_t>(count));
           });
  if (count == 0) {
    note += number + ": no such voucher; ";
    why = Say("Norv.suite.voucher.why.missing");
    return false;
  }
  if (std::fabs(debit - credit) >= 0.005) {
    note += number + ": debit and credit differ; ";
    why = Say("Norv.suite.voucher.why.unbalanced");
    return false;
  }
  // An entry on an account kept by department needs its department, as a ledger asks.
  if (!undepartmentedLines.empty()) {
    db::ResultSet undepartmented;
    size_t line = 0, next = 0;
    acc.Each("select *" + from, voucherBind,
             [&](const std::vector<db::ColumnInfo>& all, const std::vector<com::Variant>& r) {
               if (line++ == 0) undepartmented.columns = all;
               if (next < undepartmentedLines.size() && undepartmentedLines[next] == line) {
                 undepartmented.rows.push_back(r);
                 ++next;
               }
             });
    if (const std::string entries = EntriesWithoutDepartment(*ctx_, keptByDepartment, undepartmented, undepartmentedLines);
        !entries.empty()) {
      note += number + ": an entry has no department; ";
      why = Say("Norv.suite.voucher.why.nodept", entries);
      return false;
    }
  }
  std::string sign = Trim(com::TextOf(firstSign));
  auto signRow = sign.empty() ? acc.Query("select csign, isignseq from dSign order by isignseq limit 1")
                              : acc.Query("select csign, isignseq from dSign where csign = ?", {com::Variant(sign)});
  if (signRow.rows.empty()) {
    note += number + ": voucher type " + sign + " is unknown; ";
    why = Say("Norv.suite.voucher.why.sign");
    return false;
  }
  sign = com::TextOf(signRow.rows[0][0]);
  const com::Variant seq = signRow.rows[0][1];
  const std::string user = login_ ? login_->UserName() : "";
  // The interface rows as they were read, kept aside on the store's own connection until the save
  // event has accepted the voucher, so that a refusal puts them back: in a database of this save's
  // own, which goes with them (a large month's voucher keeps a hundred thousand rows there).
  std::optional<Store::Scratch> keep;
  if (OnSave) keep.emplace(acc, "aside");
  const std::string aside = "aside." + db::QuoteIdentifier("unposted_" + table);
  int voucherNo = 0;
  long long firstId = 0, lastId = 0;
  {
    // The number, the ledger rows and the end of the interface rows are one step: a second portal
    // waits for its number behind this one, and a failure midway leaves the voucher unposted and
    // still waiting in the interface.
    Store::Transaction tx(acc);
    voucherNo = static_cast<int>(
        acc.Scalar("select ifnull(max(ino_id), 0) + 1 from GL_accvouch where iperiod = ? and isignseq = ?",
                   {period, seq}).ToDouble());
    // Each interface row to one ledger row, numbered from 1 in the interface's order: the bill's
    // date, else the row's; the maker, where the row names none.
    const std::string rows =
        "select ?, ?, ?, ?, " + ("ifnull(" + column("doutbilldate") + ", " + column("doutdate") + ")") + ", " +
        column("idoc") + ", " +
        ("case when length(" + column("cbill") + ") > 0 then " + column("cbill") + " else ? end") + ", " +
        column("cdigest") + ", " + column("cCode") + ", " + column("md") + ", " + column("mc") + ", " +
        column("md_f") + ", " + column("mc_f") + ", " + column("nfrat") + ", " + column("nd_s") + ", " +
        column("nc_s") + ", " + column("cdept_id") + ", " + column("cperson_id") + ", " + column("ccus_id") + ", " +
        column("csup_id") + ", " + column("citem_id") + ", " + column("citem_class") + ", " + column("coutaccset") +
        ", " + column("ioutyear") + ", " + column("coutsysname") + ", " + column("coutsysver") + ", " +
        column("doutbilldate") + ", ?, " + column("coutsign") + ", ?, " + column("doutdate") + ", " +
        column("coutid") + ", " + column("ioutyear") + ", rowid";
    // The voucher is written a stretch of its interface rows at a time, each stretch copied into the
    // ledger, kept aside and deleted while its pages are in the connection's cache: written whole, a
    // large voucher outgrew the cache, and each of the three steps read all of its rows again.
    const std::string stretch = " from " + table + " where coutno_id = ? and rowid > ? order by rowid limit " +
                                std::to_string(rowsPerStretch_);
    const std::string within = " from " + table + " where coutno_id = ? and rowid between ? and ?";
    long long written = 0;
    // Below any row id: the first stretch starts at the voucher's first row.
    com::Variant after(-9.3e18);
    for (bool first = true;; first = false) {
      Store::Span span;
      const long long copied = acc.CopyRows(
          rows + stretch,
          {period, com::Variant(sign), seq, com::Variant(voucherNo), com::Variant(user), period, com::Variant(number),
           com::Variant(number), after},
          "insert into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, dbill_date, idoc, cbill, cdigest, ccode, "
          "md, mc, md_f, mc_f, nfrat, nd_s, nc_s, cdept_id, cperson_id, ccus_id, csup_id, citem_id, citem_class, "
          "coutaccset, ioutyear, coutsysname, coutsysver, doutbilldate, ioutperiod, coutsign, coutno_id, doutdate, "
          "coutid, iyear) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?, ?, ?, ?)",
          5, &span, written + 1);
      if (copied == 0 && !first) break;
      written += copied;
      // Taken before the rows kept aside are inserted, which sets the connection's last row id.
      if (copied > 0) lastId = acc.LastInsertId();
      // Nothing else writes in this transaction: the rows the copy read are all the stretch's, and
      // lie between the first and the last row id it read. The rows kept aside and their delete read
      // that stretch of the interface instead of the whole table; the voucher's condition still
      // picks the rows.
      const Binds withinBind{com::Variant(number), com::Variant(span.first), com::Variant(span.last)};
      // Kept aside for a refusal of the save event.
      if (OnSave && first) acc.Execute("create table " + aside + " as select * from " + table + " where 0");
      if (OnSave) acc.Execute("insert into " + aside + " select *" + within + " order by rowid", withinBind);
      acc.Execute("delete" + within, withinBind);
      if (copied < rowsPerStretch_) break;
      after = com::Variant(span.last);
    }
    // One write transaction numbered the rows in a row.
    if (written > 0) firstId = lastId - written + 1;
    tx.Commit();
  }
  ownReads.reset();
  // The save event runs with nothing held, so that the handler can write through its own
  // connections; a refusal takes the voucher out of the ledger and puts its interface rows back,
  // as they were read. The handler's cursor reads the ledger's rows as it reaches them (one
  // transaction numbered them in a row).
  bool accepted = true;
  if (OnSave) {
    accepted = false;
    const Binds firstBind{com::Variant(firstId)};
    auto columns = acc.Query("select * from GL_accvouch where i_id = ?", firstBind).columns;
    iface::RowCursorPtr rst = std::make_shared<iface::RowCursor>(
        std::move(columns), static_cast<long>(lastId - firstId + 1), [&acc, firstId](long at) {
          auto row = acc.Query("select * from GL_accvouch where i_id = ?", {com::Variant(firstId + at)});
          return row.rows.empty() ? std::vector<com::Variant>{} : std::move(row.rows[0]);
        });
    OnSave(rst, accepted);
  }
  if (!accepted) {
    Store::Transaction tx(acc);
    acc.Execute("delete from GL_accvouch where i_id between ? and ?", {com::Variant(firstId), com::Variant(lastId)});
    acc.Execute("insert into " + table + " select * from " + aside + " order by rowid");
    tx.Commit();
    note += number + ": the save was refused; ";
    why = Say("Norv.suite.voucher.why.refused");
    saved_.push_back(Saved{number, sign, static_cast<int>(period.ToDouble()), voucherNo, false});
    return false;
  }
  saved_.push_back(Saved{number, sign, static_cast<int>(period.ToDouble()), voucherNo, true});
  return true;
}

bool VoucherWindow::SaveExisting(const std::string& sys, int period, const std::string& kind, const std::string& number,
                                 std::string& note) {
  auto& acc = ctx_->Account();
  auto rows = acc.Query(
      "select * from GL_accvouch where coutsysname = ? and iperiod = ? and coutsign = ? and coutno_id = ? "
      "and ifnull(iflag, 2) <> 1 order by i_id",
      {com::Variant(sys), com::Variant(period), com::Variant(kind), com::Variant(number)});
  if (rows.rows.empty()) {
    note = number + ": no such voucher in the ledger";
    return false;
  }
  bool accepted = true;
  if (OnSave) {
    accepted = false;
    auto rst = std::make_shared<iface::RowCursor>(rows);
    OnSave(rst, accepted);
  }
  saved_.push_back(Saved{number, com::TextOf(rows.rows[0][2]), period, 0, accepted});
  if (!accepted) note = number + ": the save was refused";
  return accepted;
}

void VoucherWindow::ShowVouchers(const std::string& sys, const std::string& func, long mode,
                                 const std::vector<com::Variant>& more) {
  if (!gl_) com::Raise(91, com::Message("Norv.suite.voucher.nogl", "The voucher window has no ledger service"), "GlVoucherService.ShowVouchers");
  const std::string what = "mode " + std::to_string(mode) + " " + sys;
  if (mode == 0) {
    const std::string table = InterfaceTableOf(gl_->InterfaceTableName());
    // The computer's table is shared by its users, each with the vouchers of their own window: the
    // window shows and saves the vouchers its caller names (the numbers in `more`), none of
    // another's. A caller that names none is shown every voucher of its system.
    std::string own;
    Binds scope{com::Variant(sys)};
    for (const com::Variant& v : more) {
      const std::string number = Trim(com::TextOf(v));
      if (number.empty()) continue;
      own += own.empty() ? "?" : ", ?";
      scope.push_back(com::Variant(number));
    }
    const std::string where = " where coutsysname = ?" + (own.empty() ? std::string() : " and coutno_id in (" + own + ")");
    // Each voucher once, in the order of its first row and as its first row writes it: what
    // "group by coutno_id order by min(rowid)" gives (a bare column takes the row of the min), read
    // in the table's order without sorting every row, the numbers told apart by their collation.
    std::vector<com::Variant> numbers;
    {
      std::set<std::string> seen;
      bool nullSeen = false;
      ctx_->Account().Each("select coutno_id from " + table + where + " order by rowid", scope,
                           [&](const std::vector<db::ColumnInfo>&, const std::vector<com::Variant>& r) {
                             bool first = false;
                             if (r[0].IsNull()) {
                               first = !std::exchange(nullSeen, true);
                             } else {
                               const std::string text = com::TextOf(r[0]);
                               first = seen.insert(db::CollateKey(text.data(), static_cast<int>(text.size()))).second;
                             }
                             if (first) numbers.push_back(r[0]);
                           });
    }
    std::map<std::string, std::string> shown;  // a number as compared -> as stored
    for (auto& n : numbers) shown.emplace(UpperTrim(com::TextOf(n)), Trim(com::TextOf(n)));
    ui::Scripted answer;
    if (!Ask("voucher", func, answer, what, [&] {
          return Listing(ctx_.get(),
                         ctx_->Account().Query("select coutno_id, csign, cdigest, cCode as ccode, md, mc from " + table +
                                                   where + " order by rowid",
                                               scope),
                         true, true, "", "", true);
        }))
      return;
    std::vector<std::string> chosen;
    if (answer.value.IsArray()) {
      for (auto& v : answer.value.Items()) chosen.push_back(Trim(com::TextOf(v)));
    } else if (!IsCancel(answer.value) && Trim(com::TextOf(answer.value)) == "*") {
      for (auto& n : numbers) chosen.push_back(Trim(com::TextOf(n)));
    } else if (!IsCancel(answer.value)) {
      // Several numbers, as a person picks them in the window, are separated by commas.
      for (const std::string& number : SplitCommas(com::TextOf(answer.value)))
        if (!number.empty() && std::find(chosen.begin(), chosen.end(), number) == chosen.end()) chosen.push_back(number);
    }
    std::string note, done, told, missed;
    for (auto& typed : chosen) {
      std::string why;
      // A number the window does not show is no voucher of this window's.
      const auto stored = shown.find(UpperTrim(typed));
      if (stored == shown.end()) {
        note += typed + ": not a voucher of this window; ";
        missed += (missed.empty() ? "" : ", ") + typed + " (" + Say("Norv.suite.voucher.why.missing") + ")";
        continue;
      }
      const std::string& n = stored->second;
      if (SaveNew(table, n, note, why)) {
        done += (done.empty() ? "" : ",") + n;
        const Saved& s = saved_.back();
        char number[32];
        std::snprintf(number, sizeof number, "%s-%04d", s.sign.c_str(), s.voucherNo);
        told += (told.empty() ? "" : ", ") + std::string(number);
      } else {
        missed += (missed.empty() ? "" : ", ") + n + " (" + why + ")";
      }
    }
    Record("voucher", func, com::Variant(done), what, note);
    // The person is told the numbers the ledger gave, and what was not saved and why.
    std::string message;
    if (!told.empty()) message = Say("Norv.suite.voucher.saved", told);
    if (!missed.empty()) message += (message.empty() ? "" : "\n") + Say("Norv.suite.voucher.notsaved", missed);
    if (!message.empty()) Record("notice", func, com::Variant(message), what);
    return;
  }
  // One voucher to edit (mode 2) or to look at (mode 3); mode 2 with "CN" alone is the query.
  ui::Scripted answer;
  if (!Ask("voucher", func, answer, what, [&] {
        if (more.size() < 5) return ui::WindowView{};
        return Listing(ctx_.get(), ctx_->Account().Query(
                           "select ino_id, csign, cdigest, ccode, md, mc from GL_accvouch where coutsysname = ? and "
                           "iperiod = ? and coutsign = ? and coutno_id = ? and ifnull(iflag, 2) <> 1 order by i_id",
                           {com::Variant(com::TextOf(more[1]).empty() ? sys : com::TextOf(more[1])),
                            com::Variant(static_cast<int>(more[2].ToDouble())), com::Variant(com::TextOf(more[3])),
                            com::Variant(Trim(com::TextOf(more[4])))}),
                       false, false, "", "", true);
      }))
    return;
  if (mode == 2 && more.size() >= 5 && !IsCancel(answer.value)) {
    std::string note;
    const std::string number = Trim(com::TextOf(more[4]));
    const bool saved = SaveExisting(com::TextOf(more[1]).empty() ? sys : com::TextOf(more[1]), static_cast<int>(more[2].ToDouble()),
                                    com::TextOf(more[3]), number, note);
    Record("voucher", func, com::Variant(saved ? number : ""), what, note);
    return;
  }
  Record("voucher", func, com::Variant(""), what, mode == 3 ? "shown" : "closed");
}

std::string VoucherWindow::Say(const std::string& key, const std::string& value) const {
  if (!ctx_->texts) return key + (value.empty() ? "" : " " + value);
  return ctx_->texts->Lookup(key, 1, {com::Variant(value)});
}

int16_t TextEditor::Show() {
  ui::Scripted answer;
  com::Variant text;
  GetParam(2, text);
  const std::string hint = com::TextOf(text);
  if (!Ask("texteditor", "", answer, hint)) return 0;
  if (IsCancel(answer.value)) {
    Record("texteditor", "", com::Variant(false), hint, "cancelled by the script");
    return 0;
  }
  params_[2] = com::Variant(com::TextOf(answer.value));
  Record("texteditor", "", answer.value, hint);
  return -1;
}

void TextEditor::GetParam(long index, com::Variant& value) {
  auto found = params_.find(index);
  value = found == params_.end() ? com::Variant() : found->second;
}

}  // namespace suite
