// The SQL texts of the voucher query's deletion and reversal, as run.
#pragma once

#include <string>

namespace ca::vodel {

// A ledger row of a voucher being deleted; the numbers as whole-number texts.
struct LedgerRow {
  std::string csign, ino_id, iPeriod, i_id;
};

// The deletion's refusal checks in the window's period range: 0 checked, 1 signed by the
// cashier, 2 the rows whose entry the ledger may have posted.
std::string DeletionCheck(int from, int to, const std::string& kind, const std::string& number, int which);
std::string PostedCheck(const std::string& period, const std::string& signSeq, const std::string& number);
// The key of the text that refuses the deletion by the voucher's rows as stored now (checked,
// signed by the cashier, posted); nullptr when they let it go.
const char* DeletionRefusal(int from, int to, const std::string& kind, const std::string& number);
std::string LedgerRowsQuery(int from, int to, const std::string& kind, const std::string& number);
std::string LedgerLockInsert(const LedgerRow& row, const std::string& computer, const std::string& user);
std::string VoidLedgerRow(const LedgerRow& row);
std::string LedgerLockDelete(const LedgerRow& row, const std::string& computer, const std::string& user);
std::string FreeLines(const std::string& number, int loginPeriod);
// The ledger's hold of a voucher of the module, as the deletion and the reversal read it again
// inside their transactions: a live row posted, and the ledger's own lock of the voucher (a user
// editing it there: cuser, cmachine).
std::string PostedInLedgerQuery(const std::string& kind, const std::string& number);
std::string LedgerLockQuery(const std::string& kind, const std::string& number);
// Why the ledger holds the voucher now ("" when it does not): posted (unless `reversal`, which
// needs it posted), or in use by a user of the ledger.
std::string LedgerHoldNow(const std::string& kind, const std::string& number, bool reversal);
// A reversal voucher by the kind text of its list row.
bool IsReversalKindText(const std::string& kindText);

// The reversal's checks and reads.
std::string KindsOfNumber(const std::string& number);
std::string LinesOfVoucher(const std::string& number);
std::string LedgerRowsOfVoucher(const std::string& number);

}  // namespace ca::vodel
