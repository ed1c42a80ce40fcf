// The module's answer to the suite's general filter dialog: default values per filter id, items
// taken out of use, narrowed reference lists. Stateless; one object serves one dialog. Public
// class of the component, created by ProgID kFilterCallbackProgId as well.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/object.h"

namespace iface {
class FilterService;
class FilterItem;
}

namespace ca {

inline constexpr const char* kFilterCallbackProgId = "Morvane.FilterCallback";

class FilterCallback : public com::Object {
 public:
  std::string ClassName() const override { return "FilterCallback"; }
  // Refuses the confirmation, with a message, while a value cannot be used (FilterValueProblem) or
  // the structured query lacks its product or version.
  void CallBack_FilterClick(iface::FilterService& flt, bool& cancel);
  // Defaults by filter id; each step on its own, failures skipped.
  void CallBack_FilterInit(iface::FilterService& flt);
  void CallBack_ValueChange(std::string& key, iface::FilterService& flt);
  void ApplyValueChange(const std::string& key, iface::FilterService& flt);

  // Late-bound: CallBack_FilterInit(flt), CallBack_ValueChange(sKey, flt),
  // CallBack_FilterClick(flt, Cancel).
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;
};

com::ObjectPtr NewFilterCallback();

// What one item of a filter means for the rows a function lists. The filter window writes its
// own text from the items, naming each by its key; keys that are no column of the rows (a choice
// such as "lines shown", an option of the function) would make that text fail, so the condition is
// always built here from each item's value.
struct FilterField {
  enum Kind {
    kText,    // a column compared with the value (quoted) or between the two values
    kNumber,  // a whole-number column, compared likewise; any other value is refused
    kChoice,  // one of `choices`, each standing for a condition ("" no limit)
    kOption,  // chooses something else of the function: no condition of the rows
  };
  std::string key;
  Kind kind = kText;
  std::string column = {};  // kText, kNumber: the column it limits
  std::vector<std::pair<std::string, std::string>> choices = {};
  bool required = false;  // the function lists by it: a value must be given
  bool single = false;    // one value: a range of two different ends is refused
};

// The meaning of each item of one of the module's filters, by the filter's id (compared without
// regard to case); nullptr for a filter the module does not know.
const std::vector<FilterField>* FilterFieldsOf(const std::string& filterId);

// The first value of a confirmed filter that cannot be used, as a message in the login's language
// that says what to do; "" when every value can.
std::string FilterValueProblem(iface::FilterService& filter);

// The condition (no "where", "" for no limit) that the items of a confirmed filter of the module
// mean, joined by " and "; items whose key contains `skip` (when not empty) are left out. A value
// that cannot be used raises error 5 with the message of FilterValueProblem. A filter the module
// does not know takes each key as a column of the rows.
std::string FilterCondition(iface::FilterService& filter, const std::string& skip = "");

// The where texts of the opening balances' list: strCommon " where 1 = 1" followed by the
// FilterCondition of the filter without the items `skip` names; strSpecial " where 1 = 1", as no
// item of the module's filters is kept apart.
void BuildFilterWhere(iface::FilterService& filter, const std::string& skip, std::string& strSpecial,
                      std::string& strCommon);
// The condition of one item (values quoted, apostrophes doubled), or "".
std::string FilterItemWhere(const iface::FilterItem& item);

// The voucher generation's filter: shows the voucher-line filter and turns its items into a
// condition on pl_CO_CA_SPDf (never empty); sets gFilterCancelled.
std::string GetVoucherTypeFilter();
// The condition of a confirmed voucher-line filter; the login month (two digits) where the filter
// names no period.
std::string VoucherTypeCondition(iface::FilterService& filter, const std::string& month2);

}  // namespace ca
