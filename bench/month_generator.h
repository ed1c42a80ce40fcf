// A generated month for the benchmarks of the costing procedures: a bill of materials ten levels
// deep over 5,000 items (2,000 bought, 3,000 made, each made item with four components, one of them
// from the level just below), its cost version 202601001, 20 cost centres with 5 expense items
// each, 2,000 production cost objects of January with their receipts and 50,000 issue lines, 100
// outsourced objects, purchases, opening stock and sales in inventory accounting.
#pragma once

#include <filesystem>

namespace bench {

struct MonthSize {
  int items = 5000;
  int boughtItems = 2000;
  int levels = 10;  // bought items are level 0
  int costObjects = 2000;
  int issueLines = 50000;
  int centres = 20;
  int outsourced = 100;
  int salesLines = 1000;
};

// Creates `folder` as a server folder without the demo company and fills its account database.
void GenerateMonth(const std::filesystem::path& folder, const std::filesystem::path& dbDir,
                   const MonthSize& size = MonthSize());

}  // namespace bench
