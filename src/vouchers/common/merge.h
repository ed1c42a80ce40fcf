// The reversing rows of a posted voucher in the ledger's interface table: one side of a voucher
// line written as a row with the negated amount, or merged into an interface row already written
// for the same voucher, account and side when the window merges lines of one account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/variant.h"

namespace db {
class Connection;
class Recordset;
}  // namespace db

namespace ca {

constexpr const char* kReversalVoucherKind = "冲销凭证";

// One line of a reversal as its rows need it, values as read (Null kept).
struct ReversalLine {
  long id = 0;
  com::Variant cnum, copernum, comments, voucherType, amount, jdFlag;
  com::Variant borEntry, ledEntry;  // the ledger entries the sides were posted as (cbordepart, cleddepart)
  com::Variant bor[7], led[7];  // account, department, item, customer, vendor, person, item class
};

// The current row of a recordset over pl_CO_CA_SPDf.
ReversalLine ReadReversalLine(db::Recordset& lines);

// The departments of the line's entries as the ledger holds them in the original voucher (the
// live entry its side was posted as: the row named by cbordepart / cleddepart, else by "B"/"L" and
// its number): a reversal negates exactly what was posted, no department where the original had
// none. A side the ledger holds no entry of keeps the line's own department.
void TakePostedDepartments(db::Connection& conn, ReversalLine& line);

struct InterfaceSide {
  bool debit = true;  // false: the credit side
  std::string account, department, item, customer, vendor, person, itemClass;  // "" for Null
  double amount = 0;  // already negated
  std::string voucher;
};

// A line's side as the merge compares it: Null items as "", the amount 0 - iamo (0 for Null).
InterfaceSide SideOf(const ReversalLine& line, bool debit);

// Looks, among the interface rows of `user` in `period`, for the first row of the voucher, the
// account and the side (the other side's amount 0). When that row's six auxiliary items equal
// the side's, adds the amount to the row's (each rounded to two decimals) and answers the row's
// coutid; otherwise nothing changes and the answer is empty. Only the first such row is looked at.
// Runs on `conn` (inside the caller's transaction, where there is one); failures raise.
std::optional<std::string> MergeIntoInterfaceRow(db::Connection& conn, const std::string& table,
                                                 const std::string& user, int period, const InterfaceSide& side);

// The next row number of a reversal; past the greatest Long it is the overflow error 6.
int32_t NextRowNumber(int32_t& counter, const char* source);

// The statement that removes the reversal rows of voucher `number` (kind 冲销凭证) from the
// interface table: what an earlier reversal of the voucher left there. Nothing else goes: the
// table is this computer's, and the windows of its other users hold the rows of their vouchers.
std::string ReversalRowsOf(const std::string& table, const std::string& number);
// The condition, " where …", on the interface rows of voucher `number`'s reversal.
std::string ReversalRowsWhere(const std::string& number);

// Writes the debit or the credit row of a line into the interface table, numbered `inid`: under
// the line's voucher number and the kind 冲销凭证, dated on the login day in the login period, by
// the login user, the amount negated (Null stays Null). A Null auxiliary item leaves its column
// to the table's default; the item class is not written.
void AddReversalRow(db::Connection& conn, const std::string& table, const ReversalLine& line, bool debit,
                    int32_t inid);

}  // namespace ca
