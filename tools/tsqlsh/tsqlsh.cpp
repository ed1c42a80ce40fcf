// tsqlsh: runs T-SQL on a database folder through the same connection, translator and procedure
// registry the module uses.
//   tsqlsh --db DIR [--catalog NAME] [--trace] [FILE]
// Batches are separated by a line holding only GO. Each result set prints as a header line of
// column names and tab-separated rows (NULL for a null), then a blank line; an error prints
// "error: NUMBER: TEXT" and the next batch runs.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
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
    case com::VarType::Date: {
      // days since 1899-12-30
      double serial = v.NumRaw();
      long long days = static_cast<long long>(std::floor(serial)) - 25569;  // to the Unix epoch
      long long secs = std::llround((serial - std::floor(serial)) * 86400.0);
      long long z = days + 719468;
      long long era = (z >= 0 ? z : z - 146096) / 146097;
      long long doe = z - era * 146097;
      long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
      long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
      long long mp = (5 * doy + 2) / 153;
      long long d = doy - (153 * mp + 2) / 5 + 1;
      long long m = mp < 10 ? mp + 3 : mp - 9;
      long long y = yoe + era * 400 + (m <= 2);
      char buf[160];
      if (secs) {
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d, secs / 3600,
                      secs / 60 % 60, secs % 60);
      } else {
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", y, m, d);
      }
      return buf;
    }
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

bool IsGo(const std::string& line) {
  size_t b = line.find_first_not_of(" \t\r");
  size_t e = line.find_last_not_of(" \t\r");
  if (b == std::string::npos) return false;
  std::string w = line.substr(b, e - b + 1);
  return w.size() == 2 && (w[0] == 'G' || w[0] == 'g') && (w[1] == 'O' || w[1] == 'o');
}

int Usage() {
  std::cerr << "usage: tsqlsh --db DIR [--catalog NAME] [--trace] [FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
  while (std::getline(in, line)) {
    if (IsGo(line)) {
      run(batch);
      batch.clear();
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    batch += line + "\r\n";
  }
  run(batch);
  if (trace) db::SetTrace({});
  return failures ? 1 : 0;
}
