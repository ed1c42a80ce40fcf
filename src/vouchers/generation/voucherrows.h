// The rows of the ledger's voucher interface table made from the marked complete voucher lines of
// a generation run: a debit and a credit row per line, merged by account and auxiliary items on
// request, numbered voucher by voucher. Runs on the caller's connection inside its transaction;
// the work tables stay on the connection (#ZWTable records the lines' vouchers afterwards).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

namespace ca {

// The most line ids one IN list of a statement names.
inline constexpr size_t kIdsPerList = 10001;

struct VoucherRowRun {
  std::string condition;  // "where ..." on pl_CO_CA_SPDf: the lines that give rows
  // Each voucher (its number and label) with the ids of its lines; a line is in one voucher. A
  // month's run names a hundred thousand lines: each is kept as its id alone.
  std::map<std::pair<std::string, std::string>, std::vector<long>> vouchers;
  std::string voucherType;  // csign of every row
  bool merge = false;       // rows of one account and auxiliary items merged (within one coutid)
  bool several = false;     // one voucher per kind: rows numbered voucher by voucher
  int period = 0;
  std::string billDate;     // "yyyy-m-d"
  std::string maker;        // cbill
  std::string year;
  std::string table;        // the interface table's name
};

void BuildVoucherRows(db::Connection& conn, const VoucherRowRun& run);

// The numbers of `run`'s vouchers.
std::vector<std::string> RunVoucherNumbers(const VoucherRowRun& run);
// The condition on interface rows `column` (coutno_id, with its alias) that keeps the rows of the
// vouchers `numbers`, or all rows when none is given: the computer's table holds the vouchers of
// other users' windows as well.
std::string OfVouchers(const std::string& column, const std::vector<std::string>& numbers);

// What a ledger refuses in the module's rows of the interface table `table` (of the vouchers
// `numbers`, all when none is given): an entry on an account kept by department without a
// department. The message names each such entry by the line it was made of (kind, cost object
// and centre, amount, side and account) and says where to give the department; empty when every
// entry has what its account asks for.
std::string EntriesWithoutDepartment(db::Connection& conn, const std::string& table,
                                     const std::vector<std::string>& numbers = {});

// Drops the connection's temporary table `table` ("#name") when it exists.
std::string DropTempTable(const std::string& table);

// The statements, as run (the per-voucher ones for voucher `number`).
std::string LinesTableStatement(const std::string& condition);
std::string RowRules(const VoucherRowRun& run);
std::string MergeStatement(const VoucherRowRun& run);
std::string VoucherTableStatement(const VoucherRowRun& run, const std::string& number);

}  // namespace ca
