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
namespace ui {
class Form;
class Control;
}  // namespace ui

namespace ca {

// The start-up sequence run by SetInitParams; false when it stopped (its message was shown).
bool Main();

// Fills gDeptsAll, gDeptsProp1 and gDeptsProp2 from caq_costcenter. Raises on failure.
void InitDepts();

// gPriceDec and gQuanDec from the inventory settings; defaults "6" and 2.
void LoadStockDigits();

// Fonts by language: "en-us" Tahoma 8 charset 0; else by the system language (SimSun family), 9, 134.
void SetFormFont(ui::Form& form);
void SetControlsFont(ui::Form& form, const std::string& language);
void SetControlFont(ui::Control& control, const std::string& language);

// Two panes one above the other with a splitter and a pager below (twips).
void LayoutPanes(ui::Control& upper, ui::Control& lower, ui::Control& splitter, ui::Control& pager);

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

// The system's default language id (the build is configured for simplified Chinese).
int SystemDefaultLangId();
void SetSystemDefaultLangId(int id);

}  // namespace ca
