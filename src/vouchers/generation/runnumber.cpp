/*
 * Finds the next run number from those already stored in pl_CO_CA_SPDf and in the CA vouchers of
 * GL_accvouch. Each stored text is parsed to a number, the greatest is kept and one more is
 * returned. The result is only computed here, not stored.
 */
#include "vouchers/generation/runnumber.h"

#include <limits>

#include "common/texts.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Digits only (blanks around allowed); values past int64 are kept as its maximum so that they
// still count as too great for a run.
std::optional<int64_t> RunNumberWholeNumber(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  int64_t n = 0;
  for (char c : t) {
    // Tested before multiplying, so that n * 10 + 9 cannot overflow.
    if (n > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::numeric_limits<int64_t>::max();
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// The first part wins if it is a number, else the second is tried; later parts are ignored. "12_7"
// gives 12, "AB_34_5" gives 34, "AB" gives nothing.
std::optional<int64_t> RunNumberIn(const std::string& voucherNumber) {
  const auto cut = voucherNumber.find('_');
  if (auto first = RunNumberWholeNumber(voucherNumber.substr(0, cut))) return first;
  if (cut == std::string::npos) return std::nullopt;
  const auto next = voucherNumber.find('_', cut + 1);
  return RunNumberWholeNumber(voucherNumber.substr(cut + 1, next == std::string::npos ? next : next - cut - 1));
}

int32_t NextRunNumber(db::Connection& conn) {
  auto rs = conn.Execute(
      "select distinct copernum as num from pl_CO_CA_SPDf where copernum is not null union "
      "select distinct coutno_id from GL_accvouch where coutsysname = N'CA' and coutno_id is not null");
  // Stays 0 when no stored text holds a number, so numbering starts at 1.
  int64_t greatest = 0;
  for (; rs && !rs->Eof(); rs->MoveNext()) {
    const com::Variant v = rs->Fields(0L).Value();
    if (v.IsNull()) continue;
    if (auto n = RunNumberIn(v.ToString()); n && *n > greatest) greatest = *n;
  }
  // Equality is refused too, since one more must still fit: 2147483646 yields 2147483647, the last
  // number given.
  if (greatest >= std::numeric_limits<int32_t>::max()) RefuseRunNumberPastRange(greatest);
  return static_cast<int32_t>(greatest + 1);
}

void RefuseRunNumberPastRange(int64_t greatestGiven) {
  com::Raise(5,
             GetText("Norv.ca.tekvar.frmvocre.RunNumberFull", com::Variant(std::to_string(greatestGiven)),
                     com::Variant(std::to_string(std::numeric_limits<int32_t>::max()))),
             "frmvocre");
}

}  // namespace ca
