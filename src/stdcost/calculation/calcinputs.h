// The cost inputs a month's calculation reads, each known by the function where the user enters
// it. The run records a digest of each function's rows of its period with its results; rows that
// differ since (stored, imported, deleted) make the results stale: the calculation dialog says so
// and the month-end close refuses until the month is calculated again.
#pragma once

#include <string>
#include <vector>

namespace db {
class Connection;
}

namespace ca {

// Inside the run's transaction: the digests of `period`'s inputs as the run leaves them, replacing
// those of an earlier run.
void RecordCalculationInputs(db::Connection& conn, int period);

// The menu codes whose rows of `period` differ from what its calculation recorded, in the order of
// the inputs; none when the period has no recorded calculation.
std::vector<std::string> ChangedCalculationInputs(db::Connection& conn, int period);

// The menu codes as one text: "CA0390, CA0311".
std::string InputFunctionList(const std::vector<std::string>& codes);

}  // namespace ca
