// The one global state of the module: every value the forms, classes and helpers share instead of
// asking the login or the database again. Start-up fills it; `ResetGlobals()` empties it (tests
// start from there). Module code reads and writes it as `ca::G().gCurPeriod`.
//
// Dates are Variants holding a Date (the zero date before start-up); texts are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace db {
class Connection;
class SuiteDatabase;
class SuiteRecordset;
class ScratchDatabase;
class ServerDataHelper;
}  // namespace db

namespace iface {
class LoginObject;
class TextService;
class GlService;
class CostCenterList;
class DeptRightsList;
class UserDeptRights;
}  // namespace iface

namespace ui {
class Form;
}

namespace ca {

// Single instances of the module's own services and windows, defined by their subsystems.
class clsCAHelper;
class clsUnitStCost;
class clsStCost;
class clsCheckResult;

struct Globals {
  // Host objects, connections and services.
  std::shared_ptr<iface::LoginObject> gLogin;
  com::Variant gBusiness;  // the portal object, Empty when the host gave none
  std::shared_ptr<iface::TextService> gTextService;
  std::shared_ptr<db::Connection> gConn;
  std::shared_ptr<db::Connection> gHoldConn;  // the first gConn, kept once per component
  std::shared_ptr<db::SuiteDatabase> gSuiteDb;
  std::shared_ptr<db::SuiteDatabase> gTempDb;
  std::shared_ptr<db::ScratchDatabase> gScratchDb;
  // Makes gScratchDb at its first use through CurrentScratchDb (start-up sets it).
  std::function<std::shared_ptr<db::ScratchDatabase>()> gScratchMaker;
  std::shared_ptr<db::ServerDataHelper> gServerData;
  std::shared_ptr<iface::GlService> gGLService;
  std::shared_ptr<db::SuiteDatabase> gLoginDb;
  std::shared_ptr<clsCAHelper> gCAHelper;
  std::shared_ptr<clsUnitStCost> gUnitStCost;
  std::shared_ptr<clsStCost> gStCost;
  std::shared_ptr<clsCheckResult> gCheckResult;
  // The run whose checks this session last started ("UnitSTCAL" or "STCAL"): the run the check
  // report lists; "" (none yet) lists every run's findings, each under its run.
  std::string gCheckRun;
  // The voucher generation runs whose ledger window this session has open: not ended while it is.
  std::set<int32_t> gRunsInWindow;

  // Login, periods and dates.
  int32_t gLanguage = 0;  // 0 zh-CN, 1 zh-TW, 2 any other code
  int16_t gLoginPeriod = 0;
  com::Variant gLoginPeriodBegin = com::Variant::FromDate(0);
  com::Variant gLoginPeriodEnd = com::Variant::FromDate(0);
  std::string gLoginMonth;  // "YYYYMM"
  std::string gPeriodStartDate, gPeriodEndDate;  // "YYYY-MM-DD", the login's accounting month
  int32_t gCurPeriod = 0;  // 1 + the last month closed for costing
  std::string gPeriodStartDateMax, gPeriodEndDateMax;  // "YYYY-MM-DD", the current costing period
  int16_t gCalPeriod = 0;
  com::Variant gCalBeginDate = com::Variant::FromDate(0);
  com::Variant gCalEndDate = com::Variant::FromDate(0);
  int16_t gCalPrevPeriod = 0;
  int16_t gCAStartMonth = 0;
  com::Variant gCAStartCache = com::Variant::FromDate(0);

  // Options, digits and formats.
  int16_t gICYFTMethod = 0;
  int16_t gCalDifOnClosed = 0;
  bool gRLOrST = false;
  int16_t gOption = 0;
  bool gAssMode = false;
  int16_t gBatchMode = 0;
  int16_t gMoneyDec = 0;
  int16_t gRateDec = 0;
  std::string gPriceDec;
  int16_t gQuanDec = 0;
  int16_t gAmoResRateDigits = 0;
  int16_t gCurrencyDigits = 0;
  int16_t gQuantityDigits = 0;
  std::string gRatioFormat;
  std::string gMoneyFormat;
  std::string gQuanFormat;
  com::Variant gToolbarStyle;

  // In-use flags of the neighbouring modules.
  bool gGLInUse = false;
  bool gIAInUse = false;
  bool gWAInUse = false;
  bool gFAInUse = false;

  // Collections and lists.
  std::shared_ptr<com::Dictionary> gRunningFuncs;  // codes held through the task gate, key = item
  std::shared_ptr<iface::CostCenterList> gDeptsAll, gDeptsProp1, gDeptsProp2;
  std::shared_ptr<iface::DeptRightsList> gDeptRights;
  std::shared_ptr<iface::UserDeptRights> gDeptRight;

  // Shared working values.
  std::shared_ptr<db::SuiteRecordset> gRst;
  bool gFilterCancelled = false;

  // References to the open single-instance windows.
  std::shared_ptr<ui::Form> gFrmMutiRpt;
  std::shared_ptr<ui::Form> gFrmInvStDif;
  std::shared_ptr<ui::Form> gFrmInvInitDif;

  // The help file the forms' help context ids refer to (the application's HelpFile).
  std::string gHelpFile;
};

// The state of the loaded component.
Globals& G();

// Back to the empty state of a freshly loaded component.
void ResetGlobals();

// The shared services start-up set, each the one way to reach it; error 91 naming `source` before
// start-up set it (or after the component was reset).
iface::LoginObject& CurrentLogin(std::string_view source = "gLogin");
db::Connection& CurrentConn(std::string_view source = "gConn");
db::Connection& CurrentHoldConn(std::string_view source = "gHoldConn");
db::SuiteDatabase& CurrentSuiteDb(std::string_view source = "gSuiteDb");
db::SuiteDatabase& CurrentTempDb(std::string_view source = "gTempDb");
iface::GlService& CurrentLedger(std::string_view source = "gGLService");
iface::TextService& CurrentTextService(std::string_view source = "gTextService");
db::ScratchDatabase& CurrentScratchDb(std::string_view source = "gScratchDb");
db::ServerDataHelper& CurrentServerData(std::string_view source = "gServerData");
com::Dictionary& CurrentRunningFuncs(std::string_view source = "gRunningFuncs");
// The module's own single instances: error 91 naming `source` while none is made (their
// subsystems make them on first use).
clsCAHelper& CurrentCAHelper(std::string_view source = "gCAHelper");
clsStCost& CurrentStCost(std::string_view source = "gStCost");
clsUnitStCost& CurrentUnitStCost(std::string_view source = "gUnitStCost");

// The computer this session works on, as lock rows and the month's records name it: the ledger's
// name for it where the ledger is up, else the machine's own.
std::string SessionComputer();

}  // namespace ca
