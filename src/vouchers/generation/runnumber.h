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

// The run number a voucher number carries: the greatest of its "_"-separated parts that is a whole
// number (the whole text when it has no "_"). Nothing for a text that carries none.
std::optional<int64_t> RunNumberIn(const std::string& voucherNumber);

// 1 + the greatest run number over pl_CO_CA_SPDf.copernum and the module's GL_accvouch.coutno_id;
// 1 when there is none. A number beyond the 32-bit range raises error 6.
int32_t NextRunNumber(db::Connection& conn);

}  // namespace ca
