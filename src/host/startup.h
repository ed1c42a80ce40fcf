// Start-up of the module and the small routines that live beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/variant.h"

namespace db {
class ServerDataHelper;
}

namespace ca {

// The start-up sequence run by SetInitParams; false when it stopped (its message was shown).
bool Main();
// Whether the last start-up stopped because another process held the company's database beyond
// the lock's wait: a start-up that may succeed once the holder lets go.
bool StartUpHeld();

// Fills gDeptsAll, gDeptsProp1 and gDeptsProp2 from caq_costcenter. Raises on failure.
void InitDepts();

// gPriceDec and gQuanDec from the inventory settings; defaults "6" and 2.
void LoadStockDigits();

// Pieces of start-up, for tests.
int32_t LanguageIndex(const std::string& languageCode);
std::string LoginMonthOf(const com::Variant& loginDate);  // "YYYYMM"
// Option cvalue of system "ca": 0 when it equals 0, 1 otherwise (Null included), 0 without a row.
int16_t OptionOneOrZero(const std::string& name);
// 1 + the last month of gl_mend closed for costing (a failed query counts as none).
int32_t ReadCurPeriod();
// One statement of start-up: error -1 runs it again, at most kMinusOneTries times in all; then,
// and for any other error, the error goes on to the caller.
void StartUpStep(const std::function<void()>& statement);
// The bound on repeating a statement that fails with error -1.
inline constexpr int kMinusOneTries = 3;

// Creates the suite's server data helper (start-up's "NorvSrvTrans.IClsCommon"); a factory that
// gives no object makes start-up stop with its message. Tests replace it.
using ServerDataFactory = std::function<std::shared_ptr<db::ServerDataHelper>()>;
void SetServerDataFactory(ServerDataFactory factory);  // empty: the default

}  // namespace ca
