/*
 * Brings the module from a login to a usable state held in the shared globals of G(). Main runs
 * the steps in order: language, system, later schema, then the checks of login period and start
 * date, and only after those the departments, options, periods and database helper. Each step goes
 * through StartUpStep, which repeats it on error -1, and any error left over ends in Main's
 * handlers as a message and a false result. InitDepts can also be called on its own to refresh the
 * department lists.
 */
#include "host/startup.h"

#include <functional>

#include "common/taskgate.h"
#include "host/deps.h"
#include "host/deptrights.h"
#include "host/hostdb.h"
#include "host/initsys.h"
#include "host/laterschema.h"
#include "interfaces/helpers.h"
#include "platform/com/vb.h"
#include "platform/db/diagnostics.h"
#include "platform/db/suite.h"

namespace ca {

namespace {

ServerDataFactory gServerDataFactory;
// Describes the latest run of Main only: cleared at its start, set when a lock error ends it.
bool gStartUpHeld = false;

// Which company is held, that nothing was changed and what to do, in the login's language.
std::string CompanyHeldText() { return CompanyText("Norv.ca.tekvar.host.companyheld"); }

}  // namespace

bool StartUpHeld() { return gStartUpHeld; }

int16_t OptionOneOrZero(const std::string& name) {
  auto rows = hostdb::Query(CurrentSuiteDb(),
                            "select cvalue from accinformation where csysid like 'ca' and cname = '" +
                                name + "' ");
  if (rows.empty()) return 0;
  const com::Variant& v = rows[0]["cvalue"];
  // Null is settled before the conversion, and counts as the option being on.
  if (v.IsNull()) return 1;
  return v.ToDouble() == 0 ? 0 : 1;
}

int32_t ReadCurPeriod() {
  // One value; a failed query counts as no closed month.
  double closed = 0;
  // The conversion is inside the block too, so a value that raises com::Error also counts as no
  // closed month.
  try {
    auto rows = hostdb::Query(hostdb::AdoConnection(CurrentSuiteDb()),
                              "select max(iperiod) as maxPeriod from gl_mend where bflag_ca=1");
    if (!rows.empty()) {
      // An SQL max over no rows still returns one row holding Null, so a row alone does not prove
      // that a month is closed.
      const com::Variant& v = rows[0].At(0);
      if (!v.IsNull() && !v.IsEmpty() && !(v.IsString() && Trim(v.StrRef()).empty()))
        closed = v.ToDouble();
    }
  } catch (const com::Error&) {
    closed = 0;
  }
  // With month 3 closed the result is 4, with none closed 1, and with month 12 closed 13.
  return 1 + static_cast<int32_t>(closed);
}

// The whole statement runs again after error -1, so what is passed in must be repeatable from its
// beginning.
void StartUpStep(const std::function<void()>& statement) {
  com::Retry(kMinusOneTries, statement, [](const com::Error& e) { return e.Number() == -1; });
}

void SetServerDataFactory(ServerDataFactory factory) { gServerDataFactory = std::move(factory); }

int32_t LanguageIndex(const std::string& code) {
  if (code == "zh-CN") return 0;
  if (code == "zh-TW") return 1;
  return 2;
}

// For 17 May 2024 the text is cut to "2024-05", and joining its parts without the dash gives
// "202405".
std::string LoginMonthOf(const com::Variant& loginDate) {
  std::string ymd = com::Format(loginDate, "yyyy-mm-dd").ToString().substr(0, 7);
  return ymd.substr(0, 4) + ymd.substr(5, 2);
}

bool Main() {
  auto& g = G();
  gStartUpHeld = false;
  try {
    StartUpStep([&] { g.gLanguage = LanguageIndex(CurrentLogin().LanguageCode()); });
    StartUpStep([&] { InitSystem(); });
    // A company made by an earlier release gets what the functions below write to and read.
    StartUpStep([&] { AddLaterAccountSchema(hostdb::AdoConnection(CurrentSuiteDb())); });
    // A login date in no accounting period has just been reported; every period value below would
    // be read from a period that does not exist, so start-up stops here.
    if (g.gLoginPeriod < 1) {
      CurrentLogin().ClearTaskState();
      return false;
    }

    std::string start;
    // The caption means "cost system start date" and is the key of the lookup, so it must stay
    // exactly as stored. An empty answer stops start-up before any department or option is read.
    StartUpStep([&] { start = GetOptionByCaption("CA", "成本系统启用日期"); });
    if (start.empty()) {
      CurrentLogin().ClearTaskState();
      Message(TextOf("Norv.ca.tekvar.mdlmenuctrl.07704"), 64, "");
      return false;
    }

    StartUpStep([&] { InitDepts(); });
    StartUpStep([&] {
      // Zero goes in first so that a failed read does not leave the value of an earlier start-up;
      // gCalDifOnClosed below follows the same pattern.
      g.gICYFTMethod = 0;
      g.gICYFTMethod = OptionOneOrZero("ICYFTMethod");
    });
    StartUpStep([&] {
      g.gCalDifOnClosed = 0;
      g.gCalDifOnClosed = OptionOneOrZero("bCalDifOnClosed");
    });
    // Comes from the closed months, not from the login date, so it can differ from gLoginPeriod.
    StartUpStep([&] { g.gCurPeriod = ReadCurPeriod(); });
    StartUpStep([&] {
      g.gPeriodStartDate = GetPeriodDate(com::Variant(CurrentLogin().LoginMonth()), true);
    });
    StartUpStep([&] {
      g.gPeriodEndDate = GetPeriodDate(com::Variant(CurrentLogin().LoginMonth()), false);
    });
    StartUpStep([&] { ReloadCaOptions(false); });
    StartUpStep([&] { InitDeptRights(); });

    // The helper outlives one start-up: when it already exists, its creation, Init and Status are
    // all skipped.
    if (!g.gServerData) {
      StartUpStep([&] {
        g.gServerData = gServerDataFactory ? gServerDataFactory()
                                           : std::make_shared<db::ServerDataHelper>();
      });
      // A factory that is set may still return nothing, so the result is tested before Init uses
      // it.
      if (!g.gServerData) {
        CurrentLogin().ClearTaskState();
        Message(TextOf("Norv.ca.tekvar.host.nodblibrary"), 64, "");
        return false;
      }
      StartUpStep([&] { CurrentServerData("clsInterface").Init(CurrentLogin().ConnectionString()); });
      bool connected = false;
      StartUpStep([&] { connected = CurrentServerData("clsInterface").Status(); });
      if (!connected) {
        CurrentLogin().ClearTaskState();
        Message(TextOf("Norv.ca.tekvar.host.nodbconnection"), 64, "");
        return false;
      }
    }

    StartUpStep([&] { g.gLoginMonth = LoginMonthOf(CurrentLogin().LoginDate()); });
    if (!g.gGLService) StartUpStep([&] { InitAccountHelper(); });
    return true;
  } catch (const com::Error& e) {
    // The company's database stayed held by another process for the whole of the lock's wait: the
    // first write found it so, and nothing was written. Said as such, not as the engine's error.
    if (db::IsLockNumber(e.Number())) {
      gStartUpHeld = true;
      Message(CompanyHeldText(), 48, "");
      return false;
    }
    Message("Error " + std::to_string(e.Number()) + ": " + e.Description(), 0, "ERROR");
    return false;
  } catch (const std::exception& e) {
    // Exceptions that are not com::Error carry no number of their own, so they are shown under
    // number 5.
    Message(std::string("Error 5: ") + e.what(), 0, "ERROR");
    return false;
  }
}

void InitDepts() {
  auto& g = G();
  // Lists are created once and then cleared, so a repeated call refills the same objects without
  // duplicates.
  for (auto* list : {&g.gDeptsAll, &g.gDeptsProp1, &g.gDeptsProp2}) {
    if (!*list) *list = NewSuite(iface::Services().costCenterList, "CostCenterList");
    (*list)->Clear();
  }
  auto rows = hostdb::Query(
      CurrentSuiteDb(), "Select cDeptID,cDepName,cProperty,bIsWCid From caq_costcenter Order By cDeptID");
  for (const auto& r : rows) {
    std::string id = r["cDeptID"].ToString();
    std::string name = r["cDepName"].ToString();
    std::string prop = r["cProperty"].ToString();
    bool wc = r["bIsWCid"].ToBool();
    // The full list takes every row, while the other two take only properties "1" and "2"; a
    // department with property "3" is in the full list alone.
    Obj(g.gDeptsAll).Add(id, name, prop, wc);
    if (prop == "1") g.gDeptsProp1->Add(id, name, prop, wc);
    if (prop == "2") g.gDeptsProp2->Add(id, name, prop, wc);
  }
}

void LoadStockDigits() {
  auto& g = G();
  std::vector<hostdb::Row> rows;
  // Try reports whether an error occurred, hence the negation. The defaults are set either way, so
  // a failed query leaves "6" and 2.
  bool read = !com::Try([&] {
    rows = hostdb::Query(CurrentConn(),
                         "select cName,isnull(cvalue,'') cvalue from AccInformation where "
                         "csysid='aa' and cname in ('iStrsPriDecDgt','iStrsQuanDecDgt')");
  });
  g.gPriceDec = "6";
  g.gQuanDec = 2;
  if (!read) return;
  for (const auto& r : rows) {
    // Each row has its own Try, so a bad value keeps the default of that setting and the other is
    // still read.
    com::Try([&] {
      std::string name = r["cName"].ToString();
      const com::Variant& v = r["cValue"];
      int16_t n = 0;
      // The price digits are kept as text and the quantity digits as a number, so an accepted 4
      // becomes "4" here but 4 below.
      if (name == "iStrsPriDecDgt" && DigitOptionOf(v, n)) g.gPriceDec = std::to_string(n);
      if (name == "iStrsQuanDecDgt" && DigitOptionOf(v, n)) g.gQuanDec = n;
    });
  }
}

}  // namespace ca
