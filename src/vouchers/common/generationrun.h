// A voucher generation run (CA0618) kept in the account database from its transaction until its
// vouchers are saved or given back: the run (its number, user and computer, the process that made
// it, the ledger's interface table of its rows) and each line it took, with the columns the run
// writes as they stood before it and the voucher it gave the line. The ledger's voucher window may
// never return (the portal killed while it is open): whoever next meets such a run gives it back
// as Cancel in the window does, and is told. A run has ended when its process has (as a lock's
// holder has gone), or when it is this process's and no window of it is open any more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vouchers/common/reopen.h"

namespace db {
class Connection;
}

namespace ca {

// Inside the run's transaction: the run, made by this process.
void RecordRun(db::Connection& conn, int32_t run, const std::string& user, const std::string& computer,
               const std::string& interfaceTable);
// Inside it, before the claims: the lines of `ids` (a list of line ids, or a query of them) as they
// stand.
void RecordRunLines(db::Connection& conn, int32_t run, const std::string& ids);
// Inside it, once the lines have their vouchers (#ZWTable of BuildVoucherRows): each line's voucher.
void RecordRunNumbers(db::Connection& conn, int32_t run);

// The ledger's window of `run` open in this process: while the scope lives, the run has not ended.
class RunInWindow {
 public:
  explicit RunInWindow(int32_t run);
  ~RunInWindow();
  RunInWindow(const RunInWindow&) = delete;
  RunInWindow& operator=(const RunInWindow&) = delete;

 private:
  int32_t run_;
};

// The one removal of a run's rows from the ledger's interface table `table`: the rows of the
// vouchers `numbers`.
void RemoveRunInterfaceRows(db::Connection& conn, const std::string& table, const std::vector<std::string>& numbers);

// A run's vouchers: those the ledger holds (saved in its window), as the ledger numbers them
// ("记-0003"), and how many it does not hold.
struct RunVouchers {
  std::vector<std::string> saved;
  long unsaved = 0;
};
RunVouchers VouchersOfRun(db::Connection& conn, int32_t run);
// A voucher as the ledger names it: its type and number, as 记-0003.
std::string LedgerVoucherName(const std::string& sign, long ledgerNo);
// The module's voucher `number` (copernum) by the ledger's name for it; `number` itself while the
// ledger holds no such voucher.
std::string LedgerVoucherName(db::Connection& conn, const std::string& number);

// The statement that marks the lines of the run's voucher `number` built, of the ledger's voucher
// type `sign`, as the save of that voucher in the ledger's window marks them.
std::string BuiltUpdate(const std::string& sign, const std::string& number);

// Gives `run` back in one transaction: the lines of its vouchers the ledger holds are built, where
// the run ended before the window's save marked them; its lines still numbered into a voucher of
// the run that was not saved get back every column the run wrote; its other lines that still carry
// its claim are let go; the interface rows of its vouchers go; the run is no longer kept. The lines
// given back from unsaved vouchers; -1 when the run is not kept (given back meanwhile). `vouchers`,
// when given, gets the run's vouchers as they stood.
long GiveBackRun(db::Connection& conn, int32_t run, RunVouchers* vouchers = nullptr);

// A run given back, as the user is told of it.
struct GivenBackRun {
  int32_t run = 0;
  std::string user, computer;
  long lines = 0;
  RunVouchers vouchers;
};

// Every kept run that has ended is given back, each in its own transaction through `step` (the
// caller's retry of a locked table). The user is told, under `title`, of the runs given back, and
// of a give-back the database refused (it stays for the next one who meets it). The runs given back.
std::vector<GivenBackRun> GiveBackEndedRuns(const StepRunner& step, const std::string& title);
// `run` given back by its own window's end (Cancel, or the vouchers the window did not save); a
// refusal is told under `title`, and the run stays for the next one who meets it. False then.
bool GiveBackOwnRun(int32_t run, const StepRunner& step, const std::string& title);
// The box's text of the runs given back ("" for none).
std::string GivenBackRunsMessage(const std::vector<GivenBackRun>& runs);

// The live run that holds line `id` in a voucher being made: its user and computer and the voucher's
// number; false when no kept run does.
struct RunHolding {
  std::string user, computer, number;
};
bool RunHoldingLine(db::Connection& conn, long id, RunHolding& holding);

}  // namespace ca
