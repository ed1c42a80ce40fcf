/*
 * Holds the process's procedures, scalar functions and call log in one registry behind a mutex.
 * Procedures sit in a map under their normalized lower-case name; functions sit in a list, and
 * registering one raises a generation number that tells connections of the change. Lookups hand
 * out shared pointers to const entries, so an entry replaced or unregistered meanwhile stays alive
 * for its holder. ProcedureContext gives a running body its parameters and gathers its result.
 */
#include "platform/db/procedures.h"

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/com/ascii.h"

namespace db {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const internal::ProcedureEntry>> procedures;
  std::vector<std::shared_ptr<const internal::FunctionEntry>> functions;
  unsigned generation = 0;
  std::atomic<unsigned> generationSeen{0};  // `generation`, readable without the lock
  std::vector<ProcedureCall> calls;
};

// Built on first use, so that static initializers in other files can register routines whatever
// order they run in.
Registry& Reg() {
  static Registry r;
  return r;
}

}  // namespace

std::string BareParameterName(const std::string& name) {
  std::string s = !name.empty() && name[0] == '@' ? name.substr(1) : name;
  return com::AsciiLower(s);
}

namespace internal {

// Brackets go first, then outer whitespace, then the prefix, since each step exposes what the next
// one tests: " [dbo].[CaF_IsFirstCal] " becomes "CaF_IsFirstCal". Case is kept; callers lower it
// for matching.
std::string NormalizeRoutineName(const std::string& name) {
  std::string s;
  for (char c : name)
    if (c != '[' && c != ']') s += c;
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
  if (com::AsciiLower(s.substr(0, 4)) == "dbo.") s = s.substr(4);
  return s;
}

std::shared_ptr<const ProcedureEntry> FindProcedure(const std::string& name) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.procedures.find(com::AsciiLower(NormalizeRoutineName(name)));
  return it == r.procedures.end() ? nullptr : it->second;
}

void RecordCall(ProcedureCall call) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.calls.push_back(std::move(call));
}

// Copies the list and reads its generation under one lock, so the number belongs to exactly that
// list.
std::vector<std::shared_ptr<const FunctionEntry>> Functions(unsigned* generation) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (generation) *generation = r.generation;
  return r.functions;
}

// Lets a caller check for new functions without taking the mutex.
unsigned FunctionGeneration() { return Reg().generationSeen.load(std::memory_order_acquire); }

}  // namespace internal

void RegisterProcedure(const std::string& name, std::vector<ProcedureParameter> parameters,
                       ProcedureBody body) {
  auto entry = std::make_shared<internal::ProcedureEntry>();
  entry->name = internal::NormalizeRoutineName(name);
  entry->parameters = std::move(parameters);
  entry->body = std::move(body);
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.procedures[com::AsciiLower(entry->name)] = std::move(entry);
}

void UnregisterProcedure(const std::string& name) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.procedures.erase(com::AsciiLower(internal::NormalizeRoutineName(name)));
}

bool IsProcedureRegistered(const std::string& name) { return internal::FindProcedure(name) != nullptr; }

std::vector<ProcedureCall> ProcedureCalls() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.calls;
}

void ClearProcedureCalls() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.calls.clear();
}

void RegisterFunction(const std::string& name, int argc, ScalarFunction body) {
  auto entry = std::make_shared<internal::FunctionEntry>();
  entry->name = internal::NormalizeRoutineName(name);
  entry->argc = argc;
  entry->body = std::move(body);
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Connections re-register every function when the generation moves, so a replaced body wins.
  for (auto& f : r.functions) {
    // The argument count is part of the identity: the same name with another argc is added as a
    // separate function.
    if (com::AsciiLower(f->name) == com::AsciiLower(entry->name) && f->argc == argc) {
      f = entry;
      r.generationSeen.store(++r.generation, std::memory_order_release);
      return;
    }
  }
  r.functions.push_back(std::move(entry));
  r.generationSeen.store(++r.generation, std::memory_order_release);
}

// Stores references only, so the connection, declarations and values must outlive the context.
ProcedureContext::ProcedureContext(Connection& connection,
                                   const std::vector<ProcedureParameter>& declared,
                                   std::vector<com::Variant>& values)
    : connection_(connection), declared_(declared), values_(values) {}

// The position in declared_ picks the value, so values_ must hold an entry for each declaration,
// in the same order. The reference points into the caller's vector: an assignment by the body
// reaches the caller.
com::Variant& ProcedureContext::Param(const std::string& name) {
  std::string want = BareParameterName(name);
  for (size_t i = 0; i < declared_.size(); ++i)
    if (BareParameterName(declared_[i].name) == want) return values_[i];
  com::Raise(kErrItemNotFound, com::Message("Norv.db.3265.parameter", "Procedure parameter '{0}' does not exist.", {name}), "morvane.db");
}

com::Variant& ProcedureContext::Param(size_t index) {
  if (index >= values_.size())
    com::Raise(kErrItemNotFound, com::Message("Norv.db.3265.parameter", "Procedure parameter '{0}' does not exist.", {std::to_string(index)}), "morvane.db");
  return values_[index];
}

// Of a batch with several results, the earlier ones are dropped; a batch that yields none gives a
// default result.
StatementResult ProcedureContext::Execute(const std::string& tsql) {
  std::vector<StatementResult> results = connection_.ExecuteBatch(tsql);
  if (results.empty()) return StatementResult{};
  return results.back();
}

void ProcedureContext::Select(const std::string& tsql) {
  StatementResult r = Execute(tsql);
  // Set even when the query finds no rows, so an empty result set still counts as one. A later
  // Select or SetResult replaces these rows.
  result_.hasRows = true;
  result_.rows = std::move(r.rows);
}

void ProcedureContext::SetResult(ResultSet rows) {
  result_.hasRows = true;
  result_.rows = std::move(rows);
}

}  // namespace db
