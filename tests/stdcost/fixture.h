// The demo company with what the cost versions and the calculation read: the server data helper,
// the calculation period (January 2026) and the decimals.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/demodb.h"
#include "core/registry.h"
#include "formservice/components/adoconnection.h"
#include "formservice/components/stcostlogic.h"
#include "language_texts.h"
#include "platform/com/error.h"
#include "platform/db/procedures.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/versions/clsunitstcost.h"
#include "support/othersession.h"

namespace stdcost_test {

// A login that records what the function gate was asked ("code:mode"); a code another session
// holds (`heldElsewhere`, with the gate's reason) is refused to an ask or a take, once as many asks
// and takes as `freeBeforeHeld` gives it have passed (the other session takes it meanwhile).
template <class Login = catest::FakeLogin>
class GateLoginOn : public Login {
 public:
  std::vector<std::string> gates;
  std::shared_ptr<com::Error> releaseFailure;  // what a release raises, when set
  std::map<std::string, std::string> heldElsewhere;
  std::map<std::string, int> freeBeforeHeld;
  bool TaskGate(const std::string& code, int mode, int16_t) override {
    gates.push_back(code + ":" + std::to_string(mode));
    if (mode == 0 && releaseFailure) throw *releaseFailure;
    const auto held = heldElsewhere.find(code);
    if (mode == 0 || held == heldElsewhere.end()) return true;
    if (int& free = freeBeforeHeld[code]; free > 0) {
      --free;
      return true;
    }
    lastError = held->second;
    return false;
  }
  std::string LastError() const override { return lastError; }
  std::string lastError;
};
using GateLogin = GateLoginOn<>;

// The calculation service with a hook at each of its progress points.
class HookedStCost : public ca::clsStCost {
 public:
  std::function<void(float)> hook;

 protected:
  void SetProgress(float value) override {
    clsStCost::SetProgress(value);
    if (hook) hook(value);
  }
};

// The roll-up service's private steps, reached as a caller inside the class would.
class OpenUnitStCost : public ca::clsUnitStCost {
 public:
  using clsUnitStCost::CopyBasePrices;
  using clsUnitStCost::GatherParentLLC;
  using clsUnitStCost::GetEffectiveBomId;
  using clsUnitStCost::GetEffectiveRoutingId;
  using clsUnitStCost::GetMaxLowLevelCode;
  using clsUnitStCost::GetParentLLCList;
  using clsUnitStCost::MakeVerChgInfo;
};

// A message box's answers: OK, Yes, No.
constexpr long kOk = 1, kYes = 6, kNo = 7;

// January 2026 as the calculation period, with the demo's decimals.
inline void CalculateJanuary() {
  auto& g = ca::G();
  g.gLoginMonth = "202601";
  g.gCalPeriod = 1;
  g.gCalBeginDate = com::DateSerial(2026, 1, 1);
  g.gCalEndDate = com::DateSerial(2026, 1, 31);
  g.gMoneyDec = 2;
  g.gPriceDec = "4";
  g.gQuanDec = 2;
}

class StdCostDb : public catest::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    UseLanguage("zh-CN");
    auto& g = ca::G();
    g.gServerData = std::make_shared<db::ServerDataHelper>();
    ASSERT_TRUE(g.gServerData->Init(login->connectionString)) << g.gServerData->LastError();
    CalculateJanuary();
    db::ClearProcedureCalls();
  }

  // The texts of a login in `language` ("zh-CN", "zh-TW", "en-US"), boxes recorded as before.
  void UseLanguage(const std::string& language) {
    texts = std::make_shared<LanguageTexts>(language);
    ca::G().gTextService = texts;
  }

  // `step` as another session: the module's connections are its own while it runs (Exec among
  // them), as a second portal's are.
  void Elsewhere(const std::function<void()>& step) { testsupport::Elsewhere(login->connectionString, step); }

  // Rows of a query on the module connection, columns joined by "|", Null as "".
  std::vector<std::string> Rows(const std::string& sql) {
    auto rs = ca::G().gConn->Execute(sql);
    std::vector<std::string> out;
    for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
      std::string line;
      for (long i = 0; i < rs->FieldCount(); ++i) {
        com::Variant v = rs->GetField(i).Value();
        line += (i ? "|" : "") + (v.IsNull() ? std::string() : v.ToString());
      }
      out.push_back(line);
    }
    return out;
  }

  // The findings as "code|item|kind|cost object|department|expense item|memo".
  std::vector<std::string> Findings() {
    return Rows("select iErrorCode, cInvCode, iVouchType, iRealCOID, cDeptID, cAmoid, cMemo "
                "from pl_co_ErrDetails order by AutoId");
  }

  // February as the calculation period after January's calculation, with one of January's cost
  // objects (`object`) in its batch map and January's result marked good.
  void StartFebruaryWith(int object) {
    auto& g = ca::G();
    g.gCalPeriod = 2;
    g.gCalPrevPeriod = 1;
    g.gCalBeginDate = com::DateSerial(2026, 2, 1);
    g.gCalEndDate = com::DateSerial(2026, 2, 28);
    g.gConn->Execute("insert into ca_batchmap (iPeriod, iRealCOID, cDeptID, cMOCode, iMOSubSN, InvCode, cbatch) "
                     "select 2, iRealCOID, cDeptID, cMOCode, iMOSubSN, InvCode, cbatch from ca_batchmap "
                     "where iPeriod = 1 and iRealCOID = " + std::to_string(object));
    g.gConn->Execute("update pl_CO_CalOption set bCalOk = 1 where iPeriod = 1");
  }

  // January, calculated, closed as the month end leaves it, and February taken as its first login
  // and the cost-input tables' "取数" take it, as the calculation period; the id of February's
  // outsourced cost object.
  std::string CloseJanuaryAndTakeFebruary() {
    using V = com::Variant;
    auto& g = ca::G();
    // January closed: the batches that reached their quantity complete in period 1.
    Exec("update ca_pronb set bcompmark = 1, icompperiod = 1, iEndYear = 2026 "
         "where iproductmonth = 1 and ihisqua + icurqua >= iQua");
    Exec("update ca_pronb set ihisqua = ihisqua + icurqua, icurqua = 0 where iproductmonth = 1");
    Exec("update gl_mend set bflag_ca = 1 where iperiod = 1");
    Exec("update gl_mend set bflag_ia = 1 where iperiod = 2");
    // The first login into February.
    ca::Registry();
    auto globals = com::NewDictionary();
    globals->Set(V("$gperiod$"), V::Long(2));
    globals->Set(V("$gsysperiod$"), V::Integer(2));
    globals->Set(V("$gcn$"), ca::WrapConnection(g.gSuiteDb->AdoConnection()));
    com::CallMethod(V(com::CreateObject(ca::kStCostLogicProgId)), "Init", {V(com::ObjectPtr(globals))});
    // The outsourced cost objects of February (CA0115), the castings issued to the contractor
    // (CA0390) and his fee from the order line (CA0391).
    g.gConn->Execute("exec CaP_RefreshCO_OM 1, 2, '2026-02-01', '2026-02-28'");
    const std::string om =
        Scalar("select iRealCOID from pl_CO_OMCOReal where iPeriod = 2 and cOmCode = 'OM2026020001'").ToString();
    Exec("insert into pl_CO_OmBSW (iPeriod, iRealCOID, cInvCode, iOutQua, iPrice, iOutMoney, bAdjust, iRdCode) "
         "values (2, " + om + ", 'M003', 100, 180, 18000, 0, 0)");
    Exec("insert into pl_CO_OmCost (iPeriod, iRealCOID, fRelCost, fStdCost) values (2, " + om + ", 6100, 0)");
    // Assembly's work in process (CA0311): ordered less received to the month's end.
    Exec("insert into ca_enmop (iperiod, cPPID, cBatch, cDeptID, iOnPdtAmo, iFinPdtAmo) values "
         "(2, '5', 'MO2026010002-1', '06', 0, 5), (2, '13', 'MO2026020002-1', '06', 10, 90)");
    g.gLoginMonth = "202602";
    g.gCalPeriod = 2;
    g.gCalPrevPeriod = 1;
    g.gCalBeginDate = com::DateSerial(2026, 2, 1);
    g.gCalEndDate = com::DateSerial(2026, 2, 28);
    return om;
  }

  // Prompts of the message boxes shown so far.
  std::vector<std::string> Prompts() {
    std::vector<std::string> out;
    for (const auto& b : texts->boxes) out.push_back(b.prompt);
    return out;
  }
};

// The calculation dialog's January on the demo company: a login on the month's last day that
// records what the function gate was asked, and the calculation service with its hook.
class CalculationDb : public StdCostDb {
 protected:
  void SetUp() override {
    StdCostDb::SetUp();
    gate = std::make_shared<GateLogin>();
    gate->connectionString = login->connectionString;
    gate->basePath = login->basePath;
    gate->month = 1;
    gate->loginDate = com::DateSerial(2026, 1, 31);
    ca::G().gLogin = gate;
    ca::G().gCalPrevPeriod = 0;
    cost = std::make_shared<HookedStCost>();
    ca::G().gStCost = cost;
    // The opening balances posted, as the calculation's opener requires.
    Exec("update pl_CO_InitPost set isPosted = '1' where Item = 'MO'");
  }

  std::shared_ptr<GateLogin> gate;
  std::shared_ptr<HookedStCost> cost;
};

}  // namespace stdcost_test
