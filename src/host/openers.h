// The openers of the menu functions: lock, preconditions, parameters, show.
#pragma once

#include <memory>
#include <string>

#include "portal/filtercallback.h"
#include "vouchers/common/kinds.h"  // the voucher line form's tab of a kind

namespace iface {
class FilterService;
class FilterItem;
}  // namespace iface

namespace ca {

void ShowInvStDif();
void ShowMutiRpt();
void ShowStCostInit();
void ShowVersionManage();
void ShowReport();
void ShowUnitStCost();
void ShowStCost();
void ShowKMSet();
void ShowVoFin(const std::string& copernum);
void ShowVoCre();
void ShowVoDel();
void ShowChOut();
void ShowOff();
// The function gate with the code as received, then the helper service's filter and the form.
void ConfiguredFunction(const std::string& received, const std::string& id, const char* formName);
// The report of a report code by its id, through a report service for this request alone; the
// login comes back by reference and replaces ours, unless the service left nothing there. Without
// a report service in the suite (this system holds none) the entry says so and nothing is opened.
void OpenReport(const std::string& code, const std::string& reportId);
void ShowProperty();
void ShowAmoResRate(const std::string& received);
// The calculation, once the opening balances are posted.
void ShowCalculation();
void ShowHSMethod();

// gCalPrevPeriod from gCalPeriod: 0 in the first calculation period, else gCalPeriod - 1.
// Raises when the first-calculation query fails.
void SetPrevPeriod();

}  // namespace ca
