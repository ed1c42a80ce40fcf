// The suite's windows, answered from the toolkit's script queue (ui::Interactions()). The kinds
// and payloads a script queues (target: what the window is shown for; empty answers the next one):
//   "filter"     target the filter id ("CA[__]ca_query_initleft" or a definition id); value a
//                Dictionary of item key -> value (text) or Array(lower, upper) for a range; False or
//                Empty cancels. The callback's CallBack_FilterInit runs before, CallBack_ValueChange
//                after each scripted value, CallBack_FilterClick at the confirmation.
//   "refer"      target the reference ("department", "person", "customer", "vendor",
//                "customerclass", "vendorclass", "districtclass", "inventory", "fitemss99",
//                "userdefine", a table given to StrRefInit, a ReferDialog type); value the picked
//                rows: an Array of 1-based row numbers, a code (first column), or a Dictionary
//                column -> value; False or Empty cancels.
//   "glaccount"  an account reference; value the account code; Empty cancels.
//   "summary"    the summary reference; value the summary text; Empty cancels.
//   "columnset"  target the column set's name; value a Dictionary field -> visible (Boolean) or
//                caption (text), or the text "ok" to confirm the set as it is; False cancels.
//   "voucher"    target the function code ("CA0602"); value "*" (save every voucher shown), an
//                Array of voucher numbers (coutno_id) to save, or Empty (close without saving).
// A window nobody scripted is recorded with scripted = false and closes as cancelled.
// What a window tells without asking (the voucher window's saved numbers) is recorded as kind
// "notice", its answer the text in the login's language.
// A window a person answers is drawn (ui::WindowView): a listing's columns under their captions in
// the login's language, its title the thing referred to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/windows.h"
#include "platform/suite/context.h"
#include "platform/ui/interactions.h"

namespace suite {

// Filter definitions known to the stand-in: the items a filter shows before any script. Items
// that no definition names are made on first use. A caption given as "@key" is the text of that
// key in the login's language.
struct FilterItemDef {
  std::string key;
  std::string caption;
  bool single = true;
  std::string value, value2;  // defaults
  // The values the item's list offers; a value given as "@key" is the text of that key in the
  // login's language. An item with a list takes only its values (or none); without one, any text.
  std::vector<std::string> values = {};
  // What the window shows for each value, where it is not the value itself ("@key" as above): a
  // value the module compares as stored is offered by its name in the login's language.
  std::vector<std::string> names = {};
};
// Defines a filter's items for the rest of the process and gives back the definition it replaced
// (none where the filter had none), which RestoreFilter puts back.
std::optional<std::vector<FilterItemDef>> DefineFilter(const std::string& filterId, std::vector<FilterItemDef> items);
void RestoreFilter(const std::string& filterId, std::optional<std::vector<FilterItemDef>> items);

// Script helpers for tests and the portal script.
void QueueFilter(const std::string& filterId,
                 const std::vector<std::pair<std::string, com::Variant>>& values);
void QueueCancel(const std::string& kind, const std::string& target = "");
void QueueRefer(const std::string& target, const com::Variant& pick);
void QueueVoucherSave(const std::string& func, const com::Variant& which = com::Variant("*"));

class Filter : public iface::FilterService {
 public:
  // The context gives the texts of a value list's keys; without one a key shows itself.
  explicit Filter(ContextPtr ctx = nullptr) : ctx_(std::move(ctx)) {}
  void SetCallback(com::ObjectPtr callback) override { callback_ = std::move(callback); }
  bool Show(iface::LoginPtr login, const std::string& definitionId, const std::string& key,
            const std::string& sys, const std::string& defaultValue, int16_t& flag) override;
  std::string Condition() const override { return condition_; }
  std::string FilterId() const override { return id_; }
  iface::FilterItemsPtr Items() override { return items_; }
  std::string ItemValue(const std::string& key) const override;
  void SetItemProperty(const std::string& key, bool& outOfUse) override;
  void SetItemRefer(const std::string& key, std::string& empty, std::string& condition) override;
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

  // The condition of the items as they stand: " and "-joined "K = N'v'", "K >= N'v1'",
  // "K <= N'v2'" terms of the items in use, quotes doubled.
  std::string BuildCondition() const;

 private:
  com::Variant Self();
  ContextPtr ctx_;
  com::ObjectPtr callback_;
  iface::FilterItemsPtr items_ = std::make_shared<iface::FilterItems>();
  std::string id_, condition_;
  // The names the window shows for the values of an item's list, by the item's key (upper case).
  std::map<std::string, std::vector<std::string>> names_;
  // The text of "@key" in the login's language; any other text as it stands.
  std::string Text(const std::string& text) const;
  // The rows an item that refers to a list offers (a cost version, a product), narrowed by the
  // module's condition on its reference.
  void ReferChoices(const iface::FilterItem& item, ui::WindowView::Field& field) const;
};

class Refer : public iface::ReferClient {
 public:
  explicit Refer(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void SetLogin(iface::LoginPtr login) override { login_ = std::move(login); }
  void SetReferDisplayMode(long mode, bool flag) override;
  void SetReferDataType(long& kind) override { kind_ = kind; }
  void SetReferFilterString(const std::string& filter) override { filter_ = filter; }
  void SetReferSearchText(const std::string& text) override { search_ = text; }
  bool StrRefInit(iface::LoginPtr login, bool multi, const std::string& a, const std::string& sql,
                  const std::string& captions, const std::string& table, bool b = true, long c = 3,
                  long d = 1, long e = 1) override;
  bool ItemRefInit(iface::LoginPtr login, bool multi, const std::string& classCode,
                   const std::string& filter) override;
  void Show() override;
  iface::RowCursorPtr recmx() const override { return picked_; }
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

  // The query the window lists ("" before it knows what to list) and the target a script answers.
  std::string Sql() const;
  std::string Target() const;
  // The window as a person sees it: the listed rows under their captions.
  ui::WindowView View(const db::ResultSet& all) const;

 private:
  ContextPtr ctx_;
  iface::LoginPtr login_;
  long kind_ = 0;
  bool multi_ = false;
  std::string filter_, search_, sql_, table_, itemClass_, captions_;
  iface::RowCursorPtr picked_ = std::make_shared<iface::RowCursor>();
};

class ReferDlg : public iface::ReferDialog {
 public:
  explicit ReferDlg(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  bool Show(iface::LoginPtr login, iface::RowCursorPtr& classRows, iface::RowCursorPtr& gridRows,
            std::string& text) override;

 private:
  ContextPtr ctx_;
};

class AccountRefer : public iface::GlAccountRefer {
 public:
  explicit AccountRefer(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void SetGlService(iface::GlServicePtr gl) override { gl_ = std::move(gl); }
  void SetLogin(iface::LoginPtr login) override { login_ = std::move(login); }
  void Prepare() override { prepared_ = true; }
  void SetParams(iface::GlReferParamsPtr params, long& status) override;
  void Run(long& status) override;
  void GetParams(iface::GlReferParamsPtr params, long& status) override;
  long Open(iface::GlReferParamsPtr params) override;
  void Show(long handle) override;
  void Collect(iface::GlReferParamsPtr params, long handle) override;

 private:
  ContextPtr ctx_;
  iface::GlServicePtr gl_;
  iface::LoginPtr login_;
  bool prepared_ = false;
  iface::GlReferParams state_;
};

class AccountReferList : public iface::GlAccountReferList {
 public:
  explicit AccountReferList(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void RefDirect(long kind) override { kind_ = kind; }
  void DRSetAttrib(iface::GlReferParamsPtr params) override;
  void DRReference() override;
  void DRGetAttrib(iface::GlReferParamsPtr params) override;
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  ContextPtr ctx_;
  long kind_ = 0;
  iface::GlReferParams state_;
};

class Summary : public iface::SummaryRefer {
 public:
  // The context lists the summaries the ledger holds; without one the window lists nothing.
  explicit Summary(ContextPtr ctx = nullptr) : ctx_(std::move(ctx)) {}
  void SetLogin(iface::LoginPtr login) override { login_ = std::move(login); }
  void SetGlService(iface::GlServicePtr gl) override { gl_ = std::move(gl); }
  iface::GlServicePtr GlService() const override { return gl_; }
  void SetOption(long option) override { option_ = option; }
  void SetMode(long mode) override { option_ = mode; }
  void SetOptionFlag(bool flag) override { option_ = flag ? 1 : 0; }
  void Show() override;
  void ShowRefer() override { Show(); }
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  ContextPtr ctx_;
  iface::LoginPtr login_;
  iface::GlServicePtr gl_;
  long option_ = 0;
};

class ColumnSets : public iface::ColumnSetService {
 public:
  explicit ColumnSets(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void Init(const std::string& connectionString, const std::string& userId, com::Variant& out) override;
  bool Load(const std::string& name, long a, long b, com::Variant& out) override;
  void ResetToDefaults() override;
  bool ShowDialog() override;
  iface::ColumnSetPtr Columns() override { return set_; }
  void Save() override;

 private:
  iface::ColumnSetPtr Read(const std::string& key);
  ContextPtr ctx_;
  std::string user_, name_;
  iface::ColumnSetPtr set_ = std::make_shared<iface::ColumnSet>();
};

// The text editor: answered from the script queue (kind "texteditor"): a text is the edited text
// and confirms; Cancel, or nothing queued, leaves the parameters as they were.
class TextEditor : public iface::TextEditorDialog {
 public:
  void SetDatabase(std::shared_ptr<db::SuiteDatabase> suiteDb) override { suiteDb_ = std::move(suiteDb); }
  void SetParam(long index, const com::Variant& value) override { params_[index] = value; }
  int16_t Show() override;
  void GetParam(long index, com::Variant& value) override;

 private:
  std::shared_ptr<db::SuiteDatabase> suiteDb_;
  std::map<long, com::Variant> params_;
};

class VoucherWindow : public iface::GlVoucherService {
 public:
  explicit VoucherWindow(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  void SetGlService(iface::GlServicePtr gl) override { gl_ = std::move(gl); }
  void SetLogin(iface::LoginPtr login) override { login_ = std::move(login); }
  void ShowVouchers(const std::string& sys, const std::string& func, long mode,
                    const std::vector<com::Variant>& more = {}) override;

  struct Saved {
    std::string number;  // coutno_id
    std::string sign;
    int period = 0;
    int voucherNo = 0;  // ino_id in the ledger
    bool accepted = false;
  };
  const std::vector<Saved>& SavedVouchers() const { return saved_; }
  // The interface rows a new voucher's save writes at a time: a stretch's interface and ledger
  // pages take a fraction of the store's own cache (a row is a few hundred bytes on each side).
  static constexpr long long kRowsPerStretch = 20000;
  // Fewer rows at a time, so that a test's small voucher spans several stretches.
  void SetRowsPerStretch(long long rows) { rowsPerStretch_ = rows > 0 ? rows : kRowsPerStretch; }

 private:
  // Writes one voucher of the interface table into the ledger and raises Save; false (and
  // nothing kept) when the voucher does not balance, has an entry without the department its
  // account asks for, or the handler refuses it. `why` the reason a voucher was not saved, in the
  // login's language.
  bool SaveNew(const std::string& table, const std::string& number, std::string& note, std::string& why);
  // A text of the login's language, {0} filled with `value`.
  std::string Say(const std::string& key, const std::string& value = "") const;
  bool SaveExisting(const std::string& sys, int period, const std::string& kind,
                    const std::string& number, std::string& note);
  ContextPtr ctx_;
  iface::GlServicePtr gl_;
  iface::LoginPtr login_;
  std::vector<Saved> saved_;
  long long rowsPerStretch_ = kRowsPerStretch;
};

}  // namespace suite
