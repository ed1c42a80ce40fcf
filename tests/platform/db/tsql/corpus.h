// The module's own SQL texts (tests/platform/db/tsql/corpus/*.sql), read entry by entry.
#pragma once

#include <string>
#include <vector>

namespace db::tsql::testing {

struct CorpusEntry {
  std::string file;
  int line = 0;
  std::string text;  // line breaks inside as CR LF, as the module sends them
  bool translateOnly = false;
  std::string error;  // the error text the run must give, "" for none
};

// Every entry of every corpus file, files in name order.
std::vector<CorpusEntry> ReadCorpus();

}  // namespace db::tsql::testing
