// The suite's windows that ask the user something: the general filter, the reference windows,
// the column-set dialog and the ledger's voucher window. Headless, each takes its answer from the
// toolkit's script queue (ui::Interactions()); a window nobody scripted is recorded as unscripted
// and closed by its cancel button.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/gl.h"
#include "interfaces/login.h"
#include "interfaces/rows.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace db {
class SuiteDatabase;
}

namespace iface {

// ---- the general filter -------------------------------------------------------------------
class FilterItem : public com::Object {
 public:
  std::string ClassName() const override { return "FilterItem"; }
  std::string Key;          // field name of the filter definition ("A.iperiod")
  std::string Caption;
  com::Variant Value;       // the value, or the lower bound of a range
  com::Variant Value2;      // the upper bound of a range
  bool IsSingle = true;     // false: a range item
  bool OutOfUse = false;    // taken out of use by SetItemProperty
  std::string ReferCondition;  // limits the item's reference list (SetItemRefer)
  std::vector<std::string> ValueList;  // the values the item's list offers; empty: free text
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;
};
using FilterItemPtr = std::shared_ptr<FilterItem>;

class FilterItems : public com::Object {
 public:
  std::string ClassName() const override { return "FilterItems"; }
  // The item of a key (without regard to case). A key the filter's definition does not name is
  // made on first use as an empty single item, as the suite's filter holds every item of its
  // definition and the stand-in knows definitions only as far as they were registered; once the
  // items are closed (the definition is known), such a key is error 5, as on the suite's filter.
  FilterItemPtr Item(const std::string& key) const;
  void SetClosed(bool closed) { closed_ = closed; }
  FilterItemPtr Find(const std::string& key) const;  // null when missing
  long Count() const { return static_cast<long>(items_.size()); }
  const std::vector<FilterItemPtr>& All() const { return items_; }
  FilterItemPtr Add(FilterItemPtr item);
  void Clear() { items_.clear(); }
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  mutable std::vector<FilterItemPtr> items_;
  bool closed_ = false;
};
using FilterItemsPtr = std::shared_ptr<FilterItems>;

class FilterService : public com::Object {
 public:
  std::string ClassName() const override { return "FilterService"; }
  // The module's FilterCallback, called late-bound: CallBack_FilterInit(flt),
  // CallBack_ValueChange(sKey, flt), CallBack_FilterClick(flt, Cancel).
  virtual void SetCallback(com::ObjectPtr callback) = 0;
  // Shows the filter given by a definition id, or by key and system; true when confirmed.
  virtual bool Show(LoginPtr login, const std::string& definitionId, const std::string& key,
                    const std::string& sys, const std::string& defaultValue, int16_t& flag) = 0;
  // The confirmed conditions as one SQL condition without a leading "where" or "and".
  virtual std::string Condition() const = 0;
  virtual std::string FilterId() const = 0;
  virtual FilterItemsPtr Items() = 0;
  virtual std::string ItemValue(const std::string& key) const = 0;
  virtual void SetItemProperty(const std::string& key, bool& outOfUse) = 0;
  virtual void SetItemRefer(const std::string& key, std::string& empty, std::string& condition) = 0;
};
using FilterServicePtr = std::shared_ptr<FilterService>;

// ---- reference windows --------------------------------------------------------------------
class ReferClient : public com::Object {
 public:
  std::string ClassName() const override { return "KITOReferClient"; }
  virtual void SetLogin(LoginPtr login) = 0;
  virtual void SetReferDisplayMode(long mode, bool flag) = 0;
  virtual void SetReferDataType(long& kind) = 0;
  virtual void SetReferFilterString(const std::string& filter) = 0;
  // What was typed before the reference was opened: the window lists its rows (within the filter
  // string's conditions) and searches them by that text, code or name, as its search box shows.
  virtual void SetReferSearchText(const std::string& text) = 0;
  // A reference over a SQL text; `table` names what is referred to.
  virtual bool StrRefInit(LoginPtr login, bool multi, const std::string& a, const std::string& sql,
                          const std::string& captions, const std::string& table,
                          bool b = true, long c = 3, long d = 1, long e = 1) = 0;
  // A reference over the items of a project item class, narrowed by a condition.
  virtual bool ItemRefInit(LoginPtr login, bool multi, const std::string& classCode,
                           const std::string& filter) = 0;
  virtual void Show() = 0;
  // The rows the user picked (at EOF when none).
  virtual RowCursorPtr recmx() const = 0;
};
using ReferClientPtr = std::shared_ptr<ReferClient>;

class ReferDialog : public com::Object {
 public:
  std::string ClassName() const override { return "ReferDialog"; }
  std::string ReferType;
  // Searched by code or name in the window's search box; the rows it lists are FilterSql's.
  std::string SearchText;
  std::string FilterSql;
  com::Variant Setting1, Setting2, Setting3, RefSettings;
  // Shows the reference; `gridRows` receives the picked rows, `text` the picked code. False when
  // the user cancelled.
  virtual bool Show(LoginPtr login, RowCursorPtr& classRows, RowCursorPtr& gridRows,
                    std::string& text) = 0;
};
using ReferDialogPtr = std::shared_ptr<ReferDialog>;

// The ledger's account reference window.
class GlAccountRefer : public com::Object {
 public:
  std::string ClassName() const override { return "GlAccountRefer"; }
  virtual void SetGlService(GlServicePtr gl) = 0;
  virtual void SetLogin(LoginPtr login) = 0;
  virtual void Prepare() = 0;
  virtual void SetParams(GlReferParamsPtr params, long& status) = 0;
  virtual void Run(long& status) = 0;  // shows the window (modal)
  virtual void GetParams(GlReferParamsPtr params, long& status) = 0;
  // The same steps under their other names: Open gives a handle, Show runs it, Collect writes back.
  virtual long Open(GlReferParamsPtr params) = 0;
  virtual void Show(long handle) = 0;
  virtual void Collect(GlReferParamsPtr params, long handle) = 0;
};
using GlAccountReferPtr = std::shared_ptr<GlAccountRefer>;

// The ledger's account list reference, created by ProgID and called late-bound.
class GlAccountReferList : public com::Object {
 public:
  std::string ClassName() const override { return "GlAccountReferList"; }
  com::Variant NewZwPub;  // the ledger service
  com::Variant NewLogIn;  // the login
  virtual void RefDirect(long kind) = 0;
  virtual void DRSetAttrib(GlReferParamsPtr params) = 0;
  virtual void DRReference() = 0;  // shows the window (modal)
  virtual void DRGetAttrib(GlReferParamsPtr params) = 0;
};

// The ledger's summary (voucher digest) reference; its choice comes back through the ledger
// service's ReferParams.
class SummaryRefer : public com::Object {
 public:
  std::string ClassName() const override { return "SummaryRefer"; }
  virtual void SetLogin(LoginPtr login) = 0;
  virtual void SetGlService(GlServicePtr gl) = 0;
  virtual GlServicePtr GlService() const = 0;
  virtual void SetOption(long option) = 0;
  virtual void SetMode(long mode) = 0;
  virtual void SetOptionFlag(bool flag) = 0;
  virtual void Show() = 0;
  virtual void ShowRefer() = 0;
};

// ---- column sets ---------------------------------------------------------------------------
class ColumnInfo : public com::Object {
 public:
  std::string ClassName() const override { return "ColumnInfo"; }
  std::string Field;
  long GridCol = 0;  // 0-based
  std::string Caption;
  long Width = 1200;
  long Alignment = 1;
  bool Visible = true;
  bool Enabled = true;
  bool Hidden = false;
};
using ColumnInfoPtr = std::shared_ptr<ColumnInfo>;

class ColumnSet : public com::Object {
 public:
  std::string ClassName() const override { return "ColumnSet"; }
  std::vector<ColumnInfoPtr> Columns;
  long Count() const { return static_cast<long>(Columns.size()); }
  ColumnInfoPtr Item(long index1) const;                 // 1-based; error 5 outside
  ColumnInfoPtr Item(const std::string& field) const;    // by field; null when missing
};
using ColumnSetPtr = std::shared_ptr<ColumnSet>;

class ColumnSetService : public com::Object {
 public:
  std::string ClassName() const override { return "ColumnSetService"; }
  virtual void Init(const std::string& connectionString, const std::string& userId,
                    com::Variant& out) = 0;
  // Loads the column set of a name for the user (the user's own, else the default).
  virtual bool Load(const std::string& name, long a, long b, com::Variant& out) = 0;
  virtual void ResetToDefaults() = 0;
  // The column-set dialog: true when the user confirmed; the changed set is saved for the user.
  virtual bool ShowDialog() = 0;
  virtual ColumnSetPtr Columns() = 0;
  virtual void Save() = 0;
};
using ColumnSetServicePtr = std::shared_ptr<ColumnSetService>;

// ---- the ledger's voucher window ------------------------------------------------------------
class GlVoucherService : public com::Object {
 public:
  std::string ClassName() const override { return "GlVoucherService"; }
  virtual void SetGlService(GlServicePtr gl) = 0;
  virtual void SetLogin(LoginPtr login) = 0;
  // Mode 0 shows the interface table's rows as new vouchers: those of the numbers in `more`, the
  // caller's own (the table is the computer's, shared by its users' windows), or every one when
  // `more` names none; 2 with "CN" the query, 2 or 3 with ("CN", "CA", period, kind, number) one
  // voucher to edit or look at. Returns when the user (the script) is done.
  virtual void ShowVouchers(const std::string& sys, const std::string& func, long mode,
                            const std::vector<com::Variant>& more = {}) = 0;
  // The Save event: the saved voucher's rows (fields coutno_id, csign, ...) and the handler's
  // acceptance.
  std::function<void(RowCursorPtr& rstCurrentVouch, bool& IsSuccess)> OnSave;
};
using GlVoucherServicePtr = std::shared_ptr<GlVoucherService>;

// ---- the suite's text editor dialog -------------------------------------------------------------
// Numbered parameters in and out; parameter 0 is the suite database (SetDatabase), parameter 2
// holds the text edited.
class TextEditorDialog : public com::Object {
 public:
  std::string ClassName() const override { return "TextEditorDialog"; }
  virtual void SetDatabase(std::shared_ptr<db::SuiteDatabase> suiteDb) = 0;
  virtual void SetParam(long index, const com::Variant& value) = 0;
  // Shows the dialog (modal): -1 (True) when the user confirmed, 0 otherwise.
  virtual int16_t Show() = 0;
  virtual void GetParam(long index, com::Variant& value) = 0;
};
using TextEditorDialogPtr = std::shared_ptr<TextEditorDialog>;

}  // namespace iface
