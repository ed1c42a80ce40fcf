// Option reload, the outsourced-operation option and the tests of other subsystems' state.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace ca {

// Reads options 8601/8602 (gOption), 8503 (gAssMode) and 06 (gBatchMode), creates the helper
// service when missing and hands it the change with the previous mode and costing method.
void ReloadCaOptions(bool changed);

// Derives option 8713 from option 8601 and the start of subsystem "HY", maintaining the
// outsourced-operation cost item; all statements in one transaction.
void SetCountOmOption();

// The subsystem's start row (cID "603") holds a date.
bool IsSysStarted(const std::string& sysId);
bool IsIAByInventory();
// No inventory is valued other than by the planned-price method.
bool IsAllInvPlanPrice();
bool IsIAEstimateByInvoice();
bool HasIASubsidiary(bool allRows);
// The same, telling a failed query (shown, answered false) from the absence of rows.
bool HasIASubsidiary(bool allRows, bool& failed);

// Name of the expense item of a type ("1", "3", "4") and id, or `defaultName` when it does not
// exist. Another type or id raises.
com::Variant GetCostItemName(const std::string& type, const std::string& defaultName, bool anyId,
                             const std::string& id);

}  // namespace ca
