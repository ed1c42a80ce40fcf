// Voucher templates of the suite, the count of check findings by level, the module's information
// box and a database value as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/output.h"
#include "interfaces/rows.h"
#include "platform/com/variant.h"

namespace db {
class Connection;
}

namespace ca {

// ProgID of the suite's voucher-template server.
inline constexpr const char* kVoucherTemplateProgId = "KITOVoucherServer85.clsVoucherTemplate";
// DEF_ID (mode 0) or DEF_ID_PRN (mode 1) of the bill's row of `vouchers` on gConn; "" without one.
std::string GetVoucherTemplateId(const std::string& cardNumber, int16_t mode);
// The template definition of the bill and template id, for gConn.
iface::RowCursorPtr OpenVoucherTemplate(const std::string& billName, const std::string& templateId);
// Prints (preview false) or previews (true) the voucher control through the template.
void LoadVoucherTemplate(db::Connection& conn, iface::VoucherControl& control,
                         const std::string& billName, const std::string& templateId, bool preview);
// Exports the voucher control's content through the template.
void LoadVoucherTemplateData(db::Connection& conn, iface::VoucherControl& control,
                             const std::string& billName, const std::string& templateId);

// The two runs whose checks share the findings table, as the catalogue's cMenu names them. A
// finding is its run's by its code's catalogue row, so that the roll-up (in one user's hands) and
// the calculation (in another's) neither empty nor count each other's findings.
inline constexpr const char* kRollUpRun = "UnitSTCAL";
inline constexpr const char* kCalculationRun = "STCAL";

// Before `run`'s checks: empties its findings of the latest check (and those of codes the
// catalogue does not know), keeping the other run's and the findings kept with stored results, and
// makes `run` the one this session's check report lists (G().gCheckRun).
void ClearCheckErrors(const std::string& run);
// Inside the transaction of a run that replaces `period`'s results: the findings kept with the
// results before go, and those of the latest check and of the run itself are kept with the new ones.
void KeepCheckFindings(const std::string& run, int period);
// Findings of `run`'s latest check (with what a run since added) by the catalogue's level: errors
// (level 1) and warnings (every other level, added up). An output whose levels have no findings
// keeps the caller's value.
void CountCheckErrors(const std::string& run, int32_t& warnings, int32_t& errors);
// Where the findings are read (the check report's function and menu code), as a sentence that
// follows a message sending the user to the check report.
std::string CheckReportHint();
// The sentence added to a passed check or calculation when the checks found `warnings` (> 0).
std::string CheckWarningsText(int32_t warnings);

// Information box titled with the module's name and eleven blanks.
void ShowInfo(const std::string& text);

// `defaultText` for Null, else the value as text.
std::string NullToDefault(const com::Variant& value, const std::string& defaultText);

}  // namespace ca
