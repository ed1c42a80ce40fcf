// The run number of the next voucher generation: one more than the greatest run number any voucher
// of the module has carried, on its lines or in the ledger (a voided voucher included), so that a
// number is never given twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace db {
class Connection;
}

namespace ca {

// The run number a voucher number carries, read from its run-number part alone. A number has one
// of the shapes "run", "run_centre", "kind_run" and "kind_run_centre": the run is the first part
// when that is a whole number (a kind's name never is), else the second. A centre's name (which
// may be written in digits, or hold "_" itself) is never read. Nothing for a text of no such shape.
std::optional<int64_t> RunNumberIn(const std::string& voucherNumber);

// 1 + the greatest run number over pl_CO_CA_SPDf.copernum and the module's GL_accvouch.coutno_id;
// 1 when there is none. A number past the range of a run is refused (RefuseRunNumberPastRange).
int32_t NextRunNumber(db::Connection& conn);

// Raises the refusal of a run or group number past 2147483647, in the login's words, before
// anything of the run is written.
[[noreturn]] void RefuseRunNumberPastRange(int64_t greatestGiven);

}  // namespace ca
