// The module's answer to the suite's general filter dialog: default values per filter id, items
// taken out of use, narrowed reference lists. Stateless; one object serves one dialog. Public
// class of the component, created by ProgID kFilterCallbackProgId as well.
#pragma once

#include <string>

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
  // Reads the id; never refuses the confirmation.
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

// Two where texts (" where 1 = 1" + conditions) from the confirmed items of a filter: items whose
// key contains `skip` are left out, keys in `specialList` (",key,") go to strSpecial without the
// key's first two characters, the others to strCommon.
void BuildFilterWhere(iface::FilterService& filter, const std::string& specialList,
                      const std::string& skip, std::string& strSpecial, std::string& strCommon);
// The condition of one item (values quoted, apostrophes doubled), or "".
std::string FilterItemWhere(const iface::FilterItem& item);

// The voucher generation's filter: shows the voucher-line filter and turns its condition into one
// on pl_CO_CA_SPDf (never empty); sets gFilterCancelled.
std::string GetVoucherTypeFilter();
// The condition rewriting of a confirmed voucher-type filter, with the login month's two digits.
std::string VoucherTypeCondition(std::string condition, const std::string& month2);

}  // namespace ca
