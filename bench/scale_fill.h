// The scale fixture: a generated month (see month_generator.h: 5,000 items, 2,000 production cost
// objects, 100 outsourced ones) whose inventory documents are filled with a given number of lines,
// spread over the twelve months of 2026, with their postings in inventory accounting.
#pragma once

#include <filesystem>

namespace bench {

// Lines per document of the fill: one document in ten lines.
constexpr int kScaleLinesPerDocument = 10;

// How the fill's documents are dated against their ids.
enum class ScaleOrder {
  // As a company enters them: ids follow the dates, each month's documents together (document n of
  // N in month 1 + 12n / N).
  kEntered,
  // Each month's documents scattered over the year's ids: document n in month 1 + (n / 5) % 12.
  kScattered,
};

// "entered" or "scattered", as the bench names a fill.
const char* ScaleOrderName(ScaleOrder order);

// Creates `folder` (replacing it) and fills it with `lines` lines of rdrecords (rounded up to whole
// documents) beside the generated month's own. Documents come in turn as product receipts on the
// production cost objects' order lines, material issues to them, purchase receipts, sales
// dispatches and issues to the outsourcing orders (document n is of kind n % 5); their codes are
// CP, CK, RK, XS and WF followed by the document's number in seven digits. Each month holds a
// twelfth of the documents either way, dated over its first 28 days.
void FillScale(const std::filesystem::path& folder, const std::filesystem::path& dbDir, long lines, ScaleOrder order);

}  // namespace bench
