// tsqlsh: runs T-SQL on a database folder through the same connection, translator and procedure
// registry the module uses.
//   tsqlsh --db DIR [--catalog NAME] [--trace] [FILE]
// Batches are separated by a line holding only GO ("GO n" runs the batch n times; another count is
// an error naming the line). Each result set prints as a header line of column names (an
// unnamed column has an empty name) and tab-separated rows (NULL for a null), then a blank line;
// an error prints "error: NUMBER: TEXT" and the next batch runs.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/types.h"
#include "platform/server/server.h"

namespace {

std::string Format(const com::Variant& v) {
  switch (v.Type()) {
    case com::VarType::Null:
    case com::VarType::Empty:
      return "NULL";
    case com::VarType::String:
      return v.StrRef();
    case com::VarType::Boolean:
      return v.NumRaw() != 0 ? "1" : "0";
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Double:
    case com::VarType::Currency: {
      double d = v.NumRaw();
      char buf[64];
      if (d == std::floor(d) && std::fabs(d) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
      } else {
        std::snprintf(buf, sizeof buf, "%.15g", d);
      }
      return buf;
    }
    case com::VarType::Date:
      // as the layer stores a datetime: with its milliseconds where it has any
      return db::DateText(v.NumRaw());
    default:
      try {
        return v.ToString();
      } catch (const com::Error&) {
        return "?";
      }
  }
}

void Print(const db::StatementResult& r) {
  std::string header;
  for (size_t i = 0; i < r.rows.columns.size(); ++i) header += (i ? "\t" : "") + r.rows.columns[i].name;
  std::cout << header << "\n";
  for (const auto& row : r.rows.rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) line += (i ? "\t" : "") + Format(row[i]);
    std::cout << line << "\n";
  }
  std::cout << "\n";
}

// "GO" alone on a line ends a batch; "GO n" runs it n times, as SQL Server's tools do. Gives 0
// for a line that is no GO, -1 for a GO whose count is not a whole number from 1.
long GoCount(const std::string& line) {
  size_t b = line.find_first_not_of(" \t\r");
  if (b == std::string::npos || line.size() < b + 2) return 0;
  if ((line[b] != 'G' && line[b] != 'g') || (line[b + 1] != 'O' && line[b + 1] != 'o')) return 0;
  size_t e = line.find_last_not_of(" \t\r");
  if (e == b + 1) return 1;
  if (line[b + 2] != ' ' && line[b + 2] != '\t') return 0;  // "GOTO", "go_on": not a separator
  std::string count = line.substr(b + 2, e - b - 1);
  count = count.substr(count.find_first_not_of(" \t"));
  if (count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos) return -1;
  long n = std::stol(count);
  return n >= 1 ? n : -1;
}

int Usage() {
  std::cerr << "usage: tsqlsh --db DIR [--catalog NAME] [--trace] [FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  db::KeepFreedResultMemory();
  std::string dir, catalog = server::kAccountCatalog, file;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--db" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--catalog" && i + 1 < argc) {
      catalog = argv[++i];
    } else if (a == "--trace") {
      trace = true;
    } else if (a == "--help" || a == "-h") {
      return Usage();
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return Usage();
    } else {
      file = a;
    }
  }
  if (dir.empty()) return Usage();

  std::ifstream fileStream;
  if (!file.empty() && file != "-") {
    fileStream.open(file);
    if (!fileStream) {
      std::cerr << "tsqlsh: cannot read " << file << "\n";
      return 2;
    }
  }
  std::istream& in = file.empty() || file == "-" ? std::cin : fileStream;

  db::Connection connection;
  try {
    connection.Open(server::ConnectionString(dir, catalog));
  } catch (const com::Error& e) {
    std::cerr << "tsqlsh: " << e.Number() << ": " << e.Description() << "\n";
    return 1;
  }
  if (trace) {
    db::SetTrace([](const db::TraceEvent& ev) {
      if (!ev.statement.empty()) std::cout << "-- " << ev.statement << "\n";
    });
  }

  int failures = 0;
  auto run = [&](const std::string& batch) {
    if (batch.find_first_not_of(" \t\r\n") == std::string::npos) return;
    try {
      for (const auto& r : connection.ExecuteBatch(batch)) {
        if (r.hasRows) Print(r);
      }
    } catch (const com::Error& e) {
      std::string text = e.Description();
      size_t nl = text.find_first_of("\r\n");
      if (nl != std::string::npos) text = text.substr(0, nl);
      std::cout << "error: " << e.Number() << ": " << text << "\n";
      ++failures;
    }
    std::cout.flush();
  };
  std::string batch, line;
  long lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    long count = GoCount(line);
    if (count < 0) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::cout << "error: " << db::kErrProvider << ": Syntax error at line " << lineNumber << " near command '"
                << line << "': the count of a GO must be a whole number from 1.\n";
      ++failures;
      batch.clear();  // the batch it ends does not run
      continue;
    }
    if (count > 0) {
      for (long k = 0; k < count; ++k) run(batch);
      batch.clear();
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    batch += line + com::kCrLf;
  }
  run(batch);
  if (trace) db::SetTrace({});
  return failures ? 1 : 0;
}
