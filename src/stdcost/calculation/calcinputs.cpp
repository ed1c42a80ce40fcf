#include "stdcost/calculation/calcinputs.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/recordset.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace ca {

namespace {

// A function's rows the calculation reads: its table and the table's period column.
struct CalculationInput {
  const char* function;
  const char* table;
  const char* period;
};

// The outsourced cost objects (CA0115, also brought up to date from the outsourcing orders), the
// work in process (CA0311, also imported from a workbook), the material sent to contractors
// (CA0390) and the processing fees (CA0391).
constexpr CalculationInput kInputs[] = {
    {"CA0115", "pl_CO_OMCOReal", "iPeriod"},
    {"CA0311", "ca_enmop", "iperiod"},
    {"CA0390", "pl_CO_OmBSW", "iPeriod"},
    {"CA0391", "pl_CO_OmCost", "iPeriod"},
};

// FNV-1a over a row's values, each as its text with a separator no text holds; Null apart.
uint64_t RowHash(db::Recordset& rs) {
  uint64_t h = 1469598103934665603ULL;
  auto add = [&](const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    h = (h ^ 0x1fu) * 1099511628211ULL;
  };
  for (long i = 0; i < rs.FieldCount(); ++i) {
    const com::Variant v = rs.GetField(i).Value();
    add(v.IsNull() ? std::string("\x01") : v.ToString());
  }
  return h;
}

// The period's rows of an input: the sum of their hashes and their count, so that neither the
// order the database returns them in nor a table without a key changes it.
std::string Digest(db::Connection& conn, const CalculationInput& input, int period) {
  auto rs = conn.Execute(std::string("select * from ") + input.table + " where " + input.period + "=" +
                         std::to_string(period));
  uint64_t sum = 0;
  long rows = 0;
  for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
    sum += RowHash(*rs);
    ++rows;
  }
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  char text[40];
  std::snprintf(text, sizeof text, "%016llx:%ld", static_cast<unsigned long long>(sum), rows);
  return text;
}

}  // namespace

void RecordCalculationInputs(db::Connection& conn, int period) {
  const std::string p = std::to_string(period);
  conn.Execute("delete from pl_CO_CalInputs where iPeriod=" + p, nullptr, db::adExecuteNoRecords);
  for (const CalculationInput& input : kInputs)
    conn.Execute("insert into pl_CO_CalInputs (iPeriod,cFunction,cDigest) values (" + p + "," + SqlQuote(input.function) +
                     "," + SqlQuote(Digest(conn, input, period)) + ")",
                 nullptr, db::adExecuteNoRecords);
}

std::vector<std::string> ChangedCalculationInputs(db::Connection& conn, int period) {
  std::map<std::string, std::string> recorded;
  auto rs = conn.Execute("select cFunction,cDigest from pl_CO_CalInputs where iPeriod=" + std::to_string(period));
  for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext())
    recorded[rs->Value("cFunction").ToString()] = rs->Value("cDigest").ToString();
  if (rs && rs->State() == db::adStateOpen) rs->Close();
  std::vector<std::string> changed;
  if (recorded.empty()) return changed;
  for (const CalculationInput& input : kInputs) {
    const auto it = recorded.find(input.function);
    // An input a run before this one did not record stands as read.
    if (it != recorded.end() && it->second != Digest(conn, input, period)) changed.emplace_back(input.function);
  }
  return changed;
}

std::string InputFunctionList(const std::vector<std::string>& codes) {
  std::string out;
  for (const std::string& c : codes) out += (out.empty() ? "" : ", ") + c;
  return out;
}

}  // namespace ca
