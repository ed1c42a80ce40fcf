// What a month's calculation reads, each input known by the function where the user changes it
// (a menu code, or the neighbouring module whose documents it reads). The run records a digest of
// each input's figures with its results; figures that differ since (stored, imported, deleted,
// rolled up, posted) make the results stale: the calculation dialog says so and the month-end
// close refuses until the month is calculated again. The list of what the calculation reads, and
// why each thing it reads is or is not an input, is written once (CalculationReads). The largest
// inputs' tables count their writes (CA_InputWrites): a digest of them is recorded with the counts
// it was taken at, and neither the next run nor the check takes it again while they hold.
#pragma once

#include <string>
#include <vector>

namespace db {
class Connection;
}

namespace ca {

// Inside the run's transaction, after its results: the digests of `period`'s inputs as the run
// leaves them, replacing those of an earlier run. The rows of the inputs are those of the run under
// way: its dates and earlier period as the globals hold them (gCalBeginDate, gCalEndDate,
// gCalPrevPeriod), its version as it stored it (pl_CO_CalOption).
void RecordCalculationInputs(db::Connection& conn, int period);

// The functions whose inputs of `period` differ from what its calculation recorded, in the order
// of the inputs, each once; none when the period has no recorded calculation. An input a run did
// not record (a month calculated before it was known) stands as read.
std::vector<std::string> ChangedCalculationInputs(db::Connection& conn, int period);

// The functions as one text in the login's language: "CA0390, 存货核算".
std::string InputFunctionList(const std::vector<std::string>& codes);

// What the calculation reads, for the test that holds the list to the calculation's reads.
enum class ReadKind {
  Input,   // figures the results are made of: a change makes them stale
  Output,  // the run's own results and work tables (rows of other periods can be inputs)
  State,   // what the run's own guards confirm where it writes (months, vouchers, locks)
  Words,   // names and texts for the user, not figures
  Fixed,   // the module's catalogue and the engine's schema, written by nothing
};
struct CalculationRead {
  ReadKind kind;
  const char* table;
  // An input: the function where it changes, the name of its recorded digest, one table joined to
  // it ("<table> j on <condition>", "" for none; its columns are "j.<column>", the table's own
  // "t.<column>"), the condition that selects the rows the run reads (over :period, :prev,
  // :version, :oldversion, :begin, :end), what a row is for, what it holds, and what the
  // calculation also reads of it that is neither (row ids, links, the columns rows are selected by).
  const char* function = "";
  const char* key = "";
  const char* join = "";
  const char* where = "";
  const char* keys = "";
  const char* figures = "";
  const char* alsoRead = "";
};
const std::vector<CalculationRead>& CalculationReads();

}  // namespace ca
