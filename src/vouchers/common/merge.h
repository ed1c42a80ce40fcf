// The merge of one side of a voucher line into an interface row already written for the same
// voucher, account and side: the reversing writers add a line's amount to an equal row instead of
// writing a row of its own when the window merges lines of one account.
#pragma once

#include <optional>
#include <string>

namespace db {
class Connection;
}

namespace ca {

struct InterfaceSide {
  bool debit = true;  // false: the credit side
  std::string account, department, item, customer, vendor, person, itemClass;  // "" for Null
  double amount = 0;  // already negated
  std::string voucher;
};

// Looks, among the interface rows of `user` in `period`, for the first row of the voucher, the
// account and the side (the other side's amount 0). When that row's six auxiliary items equal
// the side's, adds the amount to the row's (each rounded to two decimals) and answers the row's
// coutid; otherwise nothing changes and the answer is empty. Only the first such row is looked at.
// Runs on `conn` (inside the caller's transaction, where there is one); failures raise.
std::optional<std::string> MergeIntoInterfaceRow(db::Connection& conn, const std::string& table,
                                                 const std::string& user, int period, const InterfaceSide& side);

}  // namespace ca
