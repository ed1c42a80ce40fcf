/*
 * Turns the corpus scripts into a list of entries ready to run. Each file, in name order, is split
 * at its ==== lines into texts, and # lines ahead of a text set its flags. The entry being built
 * is handed over by flush, at a separator and at the file's end.
 */
#include "corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace db::tsql::testing {

namespace fs = std::filesystem;

std::vector<CorpusEntry> ReadCorpus() {
  std::vector<CorpusEntry> out;
  fs::path dir = fs::path(MORVANE_SOURCE_DIR) / "tests/platform/db/tsql/corpus";
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".sql") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    std::ifstream in(f);
    std::string line;
    int number = 0;
    CorpusEntry cur;
    auto flush = [&] {
      if (!cur.text.empty()) {
        // texts end without the line break the file adds; inner ones are CR LF as the module sends
        cur.text.pop_back();
        cur.text.pop_back();
        out.push_back(cur);
      }
      cur = CorpusEntry{};
    };
    while (std::getline(in, line)) {
      ++number;
      if (line == "====") {
        flush();
        continue;
      }
      // Only ahead of the first text line is # a header; later it belongs to the SQL, as in a #t
      // table name. A blank line already counts as text.
      if (cur.text.empty() && !line.empty() && line[0] == '#') {
        if (line.rfind("#! translate-only", 0) == 0) cur.translateOnly = true;
        if (line.rfind("#! error ", 0) == 0) cur.error = line.substr(9);
        continue;
      }
      if (cur.text.empty()) {
        cur.file = f.filename().string();
        cur.line = number;
      }
      cur.text += line + "\r\n";
    }
    flush();
  }
  return out;
}

}  // namespace db::tsql::testing
