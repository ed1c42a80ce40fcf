#include "platform/db/connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <regex>

#include "platform/com/convert.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/moneyrange.h"
#include "platform/com/process.h"
#include "platform/com/utf8.h"
#include "platform/db/collation.h"
#include "platform/db/digest.h"
#include "platform/db/diagnostics.h"
#include "platform/db/handoff.h"
#include "platform/db/procedures.h"
#include "platform/db/recordset.h"
#include "platform/db/settings.h"
#include "platform/db/types.h"
#include "platform/com/ascii.h"
#include "platform/db/sqltext.h"

namespace db {

namespace fs = std::filesystem;

// Outside the file-local namespace: Connection::CachedStatement holds one.
enum class StatementClass { Read, Write, Other };

namespace {

// ---- fault plan ----

struct FaultState {
  Fault fault;
  std::regex re;
  int seen = 0;
};

std::mutex gFaultMutex;
std::vector<FaultState> gFaults;
std::atomic<int> gFaultCount{0};

// Raises the planned error when `text` (or `alsoKnownAs`, the same statement by another name) is
// the n-th match of a pending fault; a statement counts once whichever name matched.
void CheckFault(const std::string& text, const std::string* alsoKnownAs = nullptr) {
  if (gFaultCount.load(std::memory_order_relaxed) == 0) return;
  Fault fired("");
  bool fire = false;
  {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    for (size_t i = 0; i < gFaults.size(); ++i) {
      FaultState& f = gFaults[i];
      if (!std::regex_search(text, f.re) && !(alsoKnownAs && std::regex_search(*alsoKnownAs, f.re))) continue;
      if (++f.seen == f.fault.nth) {
        fired = f.fault;
        fire = true;
        gFaults.erase(gFaults.begin() + static_cast<long>(i));
        gFaultCount.store(static_cast<int>(gFaults.size()));
        break;
      }
    }
  }
  if (fire && fired.native != 0)
    throw com::Error(fired.number, EngineText(fired.native, sqlite3_errstr(fired.native)), kSource);
  if (fire) throw com::Error(fired.number, fired.description, kSource);
}

// ---- trace ----

std::mutex gTraceMutex;
TraceSink gTrace;
std::atomic<bool> gTraceOn{false};
std::atomic<int> gDefaultBusy{5000};

void Emit(const TraceEvent& e) {
  TraceSink sink;
  {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    sink = gTrace;
  }
  if (sink) sink(e);
}

std::mutex gAccessMutex;
AccessSink gAccess;
// Counts the switches of the access trace; odd while it is on. A connection compares it with the
// one it last saw before each statement.
std::atomic<unsigned> gAccessGeneration{0};

int AuthorizeTraced(void* data, int action, const char* a, const char* b, const char* database, const char* through) {
  AccessEvent e;
  switch (action) {
    case SQLITE_READ: e.access = Access::Read; break;
    case SQLITE_INSERT: e.access = Access::Insert; break;
    case SQLITE_UPDATE: e.access = Access::Update; break;
    case SQLITE_DELETE: e.access = Access::Delete; break;
    default: return SQLITE_OK;
  }
  AccessSink sink;
  {
    std::lock_guard<std::mutex> lock(gAccessMutex);
    sink = gAccess;
  }
  if (!sink) return SQLITE_OK;
  e.catalog = static_cast<const Connection*>(data)->Catalog();
  e.database = database ? database : "";
  e.table = a ? a : "";
  e.column = b && (action == SQLITE_READ || action == SQLITE_UPDATE) ? b : "";
  e.through = through ? through : "";
  if (const std::string* statement = static_cast<const Connection*>(data)->Compiling()) e.statement = *statement;
  sink(e);
  return SQLITE_OK;
}

// The statement a connection compiles or runs (a run may compile it again), for the access trace;
// restored when a nested run returns.
class CompilingScope {
 public:
  CompilingScope(const std::string*& slot, const std::string* statement) : slot_(slot), saved_(slot) {
    slot_ = statement;
  }
  ~CompilingScope() { slot_ = saved_; }
  CompilingScope(const CompilingScope&) = delete;
  CompilingScope& operator=(const CompilingScope&) = delete;

 private:
  const std::string*& slot_;
  const std::string* saved_;
};

// Keeps the module's text of the statement being run, restored when a nested call returns.
class OriginalScope {
 public:
  OriginalScope(std::string& slot, const std::string& text) : slot_(slot), saved_(slot) { slot_ = text; }
  ~OriginalScope() { slot_ = saved_; }

 private:
  std::string& slot_;
  std::string saved_;
};

// The statement's parameter a bind names: as written, else by its name under any of the prefixes
// (a caller may bind ":a" for "@a"); 0 when there is none.
int ParameterIndex(sqlite3_stmt* stmt, const std::string& name) {
  const bool prefixed = name[0] == ':' || name[0] == '@' || name[0] == '$';
  if (prefixed)
    if (int index = sqlite3_bind_parameter_index(stmt, name.c_str())) return index;
  const std::string bare = prefixed ? name.substr(1) : name;
  for (char prefix : {':', '@', '$'})
    if (int index = sqlite3_bind_parameter_index(stmt, (std::string(1, prefix) + bare).c_str())) return index;
  return 0;
}

StatementClass Classify(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && !std::isalpha(static_cast<unsigned char>(sql[i]))) ++i;
  size_t j = i;
  while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
  std::string word = com::AsciiLower(sql.substr(i, j - i));
  if (word == "select" || word == "with" || word == "values") return StatementClass::Read;
  if (word == "insert" || word == "update" || word == "delete" || word == "replace")
    return StatementClass::Write;
  return StatementClass::Other;
}

// CREATE, DROP or ALTER: what the dialect session knows of tables must be read again.
bool ChangesSchema(const std::string& sql) {
  size_t i = sql.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return false;
  auto word = [&](const char* w) {
    size_t n = std::strlen(w);
    if (sql.size() < i + n) return false;
    for (size_t k = 0; k < n; ++k) {
      if (std::toupper(static_cast<unsigned char>(sql[i + k])) != w[k]) return false;
    }
    return true;
  };
  return word("CREATE") || word("DROP") || word("ALTER");
}

bool OnlyBlanks(const char* p) {
  // Whitespace, semicolons and comments only.
  while (*p) {
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') {
      ++p;
    } else if (p[0] == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      if (!end) return true;
      p = end + 2;
    } else {
      return false;
    }
  }
  return true;
}

com::Variant ValueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return com::Variant::Null();
    case SQLITE_INTEGER: return com::Variant(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return com::Variant(sqlite3_value_double(v));
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_value_blob(v));
      com::Variant d;
      if (DecimalBlob(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))), d)) return d;
      [[fallthrough]];
    }
    default: {
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return com::Variant(std::string(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))));
    }
  }
}

void ResultOf(sqlite3_context* ctx, const com::Variant& v) {
  switch (v.Type()) {
    case com::VarType::Empty:
    case com::VarType::Null: sqlite3_result_null(ctx); return;
    case com::VarType::Boolean: sqlite3_result_int(ctx, v.NumRaw() != 0 ? 1 : 0); return;
    case com::VarType::Integer:
    case com::VarType::Long: sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v.NumRaw())); return;
    case com::VarType::Double:
    case com::VarType::Currency: sqlite3_result_double(ctx, v.NumRaw()); return;
    case com::VarType::Date: {
      std::string t = DateText(v.NumRaw());
      sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      return;
    }
    case com::VarType::String:
      sqlite3_result_text(ctx, v.StrRef().data(), static_cast<int>(v.StrRef().size()), SQLITE_TRANSIENT);
      return;
    default: sqlite3_result_error(ctx, "a function returned an object", -1); return;
  }
}

struct FunctionData {
  Connection* connection;
  std::shared_ptr<const internal::FunctionEntry> entry;
};

void CallFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* data = static_cast<FunctionData*>(sqlite3_user_data(ctx));
  std::vector<com::Variant> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(ValueOf(argv[i]));
  try {
    ResultOf(ctx, data->entry->body(*data->connection, args));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// kRowHashAfterFunction(rowid, a, b, …): the row's hash as kRowHashFunction(a, b, …) gives it;
// for the row an update expects (Connection::ExpectRowHash), also the hash of the row the update
// stores.
void RowHashAfterFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* connection = static_cast<Connection*>(sqlite3_user_data(ctx));
  uint64_t before = kRowHashSeed;
  for (int i = 1; i < argc; ++i) before = HashStored(before, argv[i]);
  Connection::RowHashAfter* after = connection->ExpectedRowHash();
  if (after && argc >= 1 && after->replace && after->replace->size() == static_cast<size_t>(argc - 1) &&
      sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == after->rowid) {
    uint64_t hash = kRowHashSeed;
    for (int i = 1; i < argc; ++i) {
      const tsql::StoreValue* value = (*after->replace)[static_cast<size_t>(i - 1)];
      hash = value ? HashStored(hash, *value) : HashStored(hash, argv[i]);
    }
    after->hash = hash & kRowHashBits;
    after->done = true;
  }
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(before & kRowHashBits));
}

// The collation and the functions every statement of the layer may name, on one handle.
void RegisterOwnFunctions(sqlite3* handle, Connection* connection) {
  RegisterCollation(handle);
  RegisterDigest(handle);
  tsql::RegisterRuntime(handle);
  // Not deterministic: it tells the recordset that asked for it the row's hash after its update.
  sqlite3_create_function_v2(handle, kRowHashAfterFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, connection,
                             &RowHashAfterFunction, nullptr, nullptr, nullptr);
}

}  // namespace

// ---- public process-wide settings ----

std::string EngineText(int sqliteCode, const std::string& engineText) {
  // A full disk (or a database at its size limit) is said in the login's language: the user can act on it.
  if ((sqliteCode & 0xff) == SQLITE_FULL)
    return com::Message("Norv.db.full",
                        "The database, or the disk that holds it, is full: nothing more could be written. Free "
                        "space on that disk, then try again.");
  return engineText;
}

void AddFault(const Fault& fault) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gFaults.push_back({fault, std::regex(fault.pattern, std::regex::ECMAScript | std::regex::icase), 0});
  gFaultCount.store(static_cast<int>(gFaults.size()));
}

void ClearFaults() {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gFaults.clear();
  gFaultCount.store(0);
}

int PendingFaults() { return gFaultCount.load(); }

void FailIfPlanned(const std::string& statement) { CheckFault(statement); }

void RequireText(std::string_view text, const std::string& statement) {
  const size_t stray = com::utf8::FirstStray(text);
  if (stray == std::string_view::npos) return;
  // The refused text around its first stray byte, as far as a message can show it.
  auto inside = [&](size_t at) { return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  size_t from = stray > 24 ? stray - 24 : 0, to = std::min(text.size(), stray + 24);
  while (from > 0 && inside(from)) --from;
  while (inside(to)) ++to;
  const std::string near = com::utf8::Shown(text.substr(from, to - from));
  throw com::Error(kErrNotText,
                   com::Message("Norv.db.nottext",
                                "A text to be stored holds bytes that are not UTF-8 text (\"{0}\"); nothing was "
                                "stored. Type the text again.",
                                {near}),
                   kSource, "SQL: " + com::utf8::Shown(statement));
}

void SetTrace(TraceSink sink) {
  std::lock_guard<std::mutex> lock(gTraceMutex);
  gTrace = std::move(sink);
  gTraceOn.store(static_cast<bool>(gTrace));
}

bool TraceEnabled() { return gTraceOn.load(std::memory_order_relaxed); }

void SetAccessTrace(AccessSink sink) {
  std::lock_guard<std::mutex> lock(gAccessMutex);
  const bool on = static_cast<bool>(sink);
  gAccess = std::move(sink);
  const unsigned generation = gAccessGeneration.load();
  if (on != (generation % 2 == 1)) gAccessGeneration.store(generation + 1);
}

void SetDefaultBusyTimeout(int milliseconds) { gDefaultBusy.store(milliseconds); }
int DefaultBusyTimeout() { return gDefaultBusy.load(); }

// ---- connection strings and files ----

ConnectionString ConnectionString::Parse(const std::string& text) {
  ConnectionString cs;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eq = text.find('=', pos);
    if (eq == std::string::npos) break;
    std::string key = com::AsciiLower(com::TrimSpace(text.substr(pos, eq - pos)));
    size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    std::string value;
    size_t next;
    if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
      char q = text[v];
      size_t close = text.find(q, v + 1);
      if (close == std::string::npos) close = text.size();
      value = text.substr(v + 1, close - v - 1);
      next = text.find(';', close);
    } else {
      next = text.find(';', v);
      value = com::TrimSpace(text.substr(v, next == std::string::npos ? std::string::npos : next - v));
    }
    if (key == "data source" || key == "server" || key == "address") cs.folder = value;
    else if (key == "initial catalog" || key == "database") cs.catalog = value;
    else if (key == "user id" || key == "uid") cs.user = value;
    else if (key == "busy timeout") cs.busyTimeoutMs = std::atoi(value.c_str());
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return cs;
}

std::string DatabaseFile(const std::string& folder, const std::string& catalog) {
  fs::path exact = fs::path(folder) / (catalog + ".db");
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact.string();
  std::string want = com::AsciiLower(catalog + ".db");
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (com::AsciiLower(entry.path().filename().string()) == want) return entry.path().string();
  }
  return exact.string();
}

void CreateDatabase(const std::string& folder, const std::string& catalog) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string file = DatabaseFile(folder, catalog);
  sqlite3* h = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::string message = h ? sqlite3_errmsg(h) : "out of memory";
  if (rc == SQLITE_OK) rc = sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && h) message = sqlite3_errmsg(h);
  sqlite3_close_v2(h);
  if (rc != SQLITE_OK) com::Raise(kErrConnect, com::Message("Norv.db.connect.create", "Cannot create database '{0}': {1}", {catalog, message}), kSource);
}

ConnectionPtr OpenConnection(const std::string& connectionString) {
  auto c = std::make_shared<Connection>();
  c->Open(connectionString);
  return c;
}

// ---- row store ----

RowStore::~RowStore() = default;

RowStore::Chunk RowStore::NewChunk(size_t cells) {
  Chunk chunk;
  chunk.values.reset(new Value[cells]);
  chunk.types.reset(new unsigned char[cells]);
  return chunk;
}

size_t RowStore::AddRow() {
  const size_t row = AddRowToFill();
  Chunk& chunk = chunks_[row / kChunkRows];
  const size_t first = (row % kChunkRows) * std::max<size_t>(width_, 1);
  for (size_t i = 0; i < width_; ++i) chunk.values[first + i].number = 0;
  std::memset(chunk.types.get() + first, static_cast<int>(com::VarType::Null), width_);
  return row;
}

size_t RowStore::AddRowToFill() {
  size_t w = std::max<size_t>(width_, 1);
  if (size_ / kChunkRows == chunks_.size()) {
    size_t rows = chunks_.empty() ? kFirstRows : kChunkRows;
    chunks_.push_back(NewChunk(rows * w));
    if (chunks_.size() == 1) firstRows_ = rows;
  } else if (size_ < kChunkRows && size_ == firstRows_) {
    size_t rows = std::min(kChunkRows, firstRows_ * 2);
    Chunk grown = NewChunk(rows * w);
    std::memcpy(static_cast<void*>(grown.values.get()), chunks_[0].values.get(), firstRows_ * w * sizeof(Value));
    std::memcpy(grown.types.get(), chunks_[0].types.get(), firstRows_ * w);
    chunks_[0] = std::move(grown);
    firstRows_ = rows;
  }
  return size_++;
}

const char* RowStore::KeepInNewPlace(std::string_view text) {
  unsigned char length[10];
  size_t lengthBytes = 0;
  for (size_t n = text.size();; n >>= 7) {
    length[lengthBytes++] = static_cast<unsigned char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
    if (n < 0x80) break;
  }
  size_t need = lengthBytes + text.size();
  char* p;
  if (need > kBlock / 4) {
    large_.push_back(std::unique_ptr<char[]>(new char[need]));
    p = large_.back().get();
  } else {
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
      blockSize_ = std::max(blocks_.empty() ? kFirstBlock : std::min(kBlock, blockSize_ * 2), need);
      blocks_.push_back(std::unique_ptr<char[]>(new char[blockSize_]));
      blockUsed_ = 0;
    }
    p = blocks_.back().get() + blockUsed_;
    blockUsed_ += need;
  }
  std::memcpy(p, length, lengthBytes);
  std::memcpy(p + lengthBytes, text.data(), text.size());
  return p;
}

com::Variant RowStore::Get(size_t row, size_t col) const {
  const Value& v = ValueRef(row, col);
  switch (TypeAt(row, col)) {
    case com::VarType::Null: return com::Variant::Null();
    case com::VarType::Boolean: return com::Variant(v.number != 0);
    case com::VarType::Integer: return com::Variant(static_cast<int16_t>(v.number));
    case com::VarType::Long: return com::Variant(static_cast<int>(v.number));
    case com::VarType::Currency: return com::Variant::Currency(v.number);
    case com::VarType::Date: return com::Variant::FromDate(v.number);
    case com::VarType::String: return com::Variant(TextOf(v));
    case com::VarType::Decimal: return com::Variant::FromDigits(TextOf(v));
    default: return com::Variant(v.number);
  }
}

double RowStore::DecimalNumber(const Value& v) { return std::strtod(std::string(TextOf(v)).c_str(), nullptr); }

void RowStore::SetWhole(size_t row, size_t col, long long value) {
  double d = static_cast<double>(value);
  SetNumber(row, col, d >= -2147483648.0 && d <= 2147483647.0 ? com::VarType::Long : com::VarType::Double, d);
}

tsql::StoreValue RowStore::AsStored(size_t row, size_t col, char* buf) const {
  tsql::StoreValue s;
  const Value& v = ValueRef(row, col);
  switch (TypeAt(row, col)) {
    case com::VarType::Null: break;
    case com::VarType::String:
    case com::VarType::Decimal:  // its digits, as a blob was read before it was one
      s.type = tsql::StoreValue::Text;
      s.text = TextOf(v);
      break;
    case com::VarType::Boolean:
      s.type = tsql::StoreValue::Integer;
      s.i = v.number != 0 ? 1 : 0;
      break;
    case com::VarType::Integer:
    case com::VarType::Long:
      s.type = tsql::StoreValue::Integer;
      s.i = static_cast<long long>(v.number);
      break;
    case com::VarType::Currency:
      // A numeric column keeps a whole amount as an integer.
      if (v.number == std::trunc(v.number) && std::fabs(v.number) < 9e15) {
        s.type = tsql::StoreValue::Integer;
        s.i = static_cast<long long>(v.number);
      } else {
        s.type = tsql::StoreValue::Real;
        s.d = v.number;
      }
      break;
    case com::VarType::Date:
      s.type = tsql::StoreValue::Text;
      s.text = std::string_view(buf, FormatDateText(v.number, buf));
      break;
    default:
      s.type = tsql::StoreValue::Real;
      s.d = v.number;
      break;
  }
  return s;
}

bool RowStore::HoldsStored(size_t row, size_t col, const tsql::StoreValue& stored) const {
  char buf[kDateTextMax];
  tsql::StoreValue held = AsStored(row, col, buf);
  if (held.type != stored.type) return false;
  switch (held.type) {
    case tsql::StoreValue::Integer: return held.i == stored.i;
    case tsql::StoreValue::Real: return std::memcmp(&held.d, &stored.d, sizeof held.d) == 0;
    case tsql::StoreValue::Text: return held.text == (stored.owned.empty() ? stored.text : std::string_view(stored.owned));
    default: return true;
  }
}

namespace {

// A date's canonical text (FormatDateText) when every row of a result is checked: a result's
// dates are mostly a few days (a period's), so each serial's text is made once and kept in a
// small table by its bits. Texts longer than a slot (years past 9999) are made each time.
std::string_view DateTextOf(double serial) {
  struct Slot {
    uint64_t bits;
    uint8_t size;  // 0: empty
    char text[23];
  };
  static constexpr size_t kSlots = 1024;  // 2^10: the index is the product's top ten bits
  thread_local Slot slots[kSlots] = {};
  thread_local char wide[kDateTextMax];
  uint64_t bits;
  std::memcpy(&bits, &serial, sizeof bits);
  // The product's top bits: a whole day's serial has its low bits zero, and so has its product's.
  Slot& slot = slots[(bits * 0x9E3779B97F4A7C15ULL) >> 54];
  if (slot.size != 0 && slot.bits == bits) return std::string_view(slot.text, slot.size);
  const size_t size = FormatDateText(serial, wide);
  if (size == 0 || size > sizeof slot.text) return std::string_view(wide, size);
  slot.bits = bits;
  slot.size = static_cast<uint8_t>(size);
  std::memcpy(slot.text, wide, size);
  return std::string_view(slot.text, slot.size);
}

}  // namespace

bool RowStore::HoldsStored(size_t row, size_t col, sqlite3_value* value, int type) const {
  // Every row of a result is checked: the common cells without making their stored forms (as
  // AsStored would make them).
  const Value& v = ValueRef(row, col);
  tsql::StoreValue stored;
  switch (type) {
    case SQLITE_NULL: return TypeAt(row, col) == com::VarType::Null;
    case SQLITE_INTEGER:
      switch (TypeAt(row, col)) {
        case com::VarType::Integer:
        case com::VarType::Long: return sqlite3_value_int64(value) == static_cast<long long>(v.number);
        case com::VarType::Double:
        case com::VarType::Date:
        case com::VarType::String: return false;
        default: break;
      }
      stored.type = tsql::StoreValue::Integer;
      stored.i = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      stored.type = tsql::StoreValue::Real;
      stored.d = sqlite3_value_double(value);
      if (TypeAt(row, col) == com::VarType::Double) return std::memcmp(&stored.d, &v.number, sizeof stored.d) == 0;
      break;
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
      std::string_view text(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(value)));
      switch (TypeAt(row, col)) {
        case com::VarType::String: return text == TextOf(v);
        case com::VarType::Date: return text == DateTextOf(v.number);
        default: return false;  // a number or a Boolean is not stored as a text
      }
    }
    default: return false;  // a blob: a cell holds its bytes as a text
  }
  return HoldsStored(row, col, stored);
}

uint64_t RowStore::HashAsStored(uint64_t hash, size_t row, size_t col) const {
  // The common cells as AsStored gives them, without a stored value made.
  switch (TypeAt(row, col)) {
    case com::VarType::Null: return HashStoredNull(hash);
    case com::VarType::Integer:
    case com::VarType::Long: return HashStoredInteger(hash, static_cast<long long>(ValueRef(row, col).number));
    case com::VarType::Boolean: return HashStoredInteger(hash, ValueRef(row, col).number != 0 ? 1 : 0);
    case com::VarType::Double: return HashStoredReal(hash, ValueRef(row, col).number);
    default: break;
  }
  char buf[kDateTextMax];
  return HashStored(hash, AsStored(row, col, buf));
}

uint64_t RowHashes::Get(size_t row) const {
  if (everyRow_) return row < all_.size() ? all_[row] : kNone;
  auto it = std::lower_bound(few_.begin(), few_.end(), row, [](const auto& e, size_t r) { return e.first < r; });
  return it != few_.end() && it->first == row ? it->second : kNone;
}

void RowHashes::Set(size_t row, uint64_t hash) {
  if (everyRow_) {
    if (row >= all_.size()) {
      if (hash == kNone) return;
      all_.resize(row + 1, kNone);
    }
    all_[row] = hash;
    return;
  }
  if (few_.empty() || few_.back().first < row) {
    // Rows read and rows added come in order.
    if (hash == kNone) return;
    few_.emplace_back(row, hash);
  } else {
    auto it = std::lower_bound(few_.begin(), few_.end(), row, [](const auto& e, size_t r) { return e.first < r; });
    if (it->first == row) {
      if (hash == kNone) few_.erase(it);
      else it->second = hash;
      return;
    }
    if (hash == kNone) return;
    few_.insert(it, {row, hash});
  }
  // A row's pair takes the room of two rows' hashes: past half the rows, one for each is smaller.
  size_t rows = few_.back().first + 1;
  if (few_.size() < kFewAlways || few_.size() * 2 <= rows) return;
  all_.assign(rows, kNone);
  for (const auto& [r, h] : few_) all_[r] = h;
  std::vector<std::pair<size_t, uint64_t>>().swap(few_);
  everyRow_ = true;
}

void RowStore::Set(size_t row, size_t col, const com::Variant& v) {
  switch (v.Type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
      return SetNull(row, col);
    case com::VarType::String:
      return SetText(row, col, v.StrRef());
    case com::VarType::Decimal:
      return CellsOf(row).SetDecimal(col, v.StrRef());
    case com::VarType::Boolean:
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Double:
    case com::VarType::Currency:
    case com::VarType::Date:
      return SetNumber(row, col, v.Type(), v.NumRaw());
    default:
      com::Raise(13, "", kSource);
  }
}

// ---- connection ----

struct Connection::CachedStatement {
  sqlite3_stmt* stmt = nullptr;
  bool inUse = false;
  bool described = false;
  std::vector<ColumnInfo> columns;
  std::vector<ValueKind> kinds;
  std::vector<std::string> schemas;
  StatementClass klass = StatementClass::Other;
  // The parameter each named bind found, by its place in the binds: a statement run in a loop
  // binds the same names in the same order every time.
  std::vector<std::pair<std::string, int>> bindIndexes;
  // Those names are one for each parameter of the statement, each parameter named once.
  bool namesCoverAll = false;
  ~CachedStatement() { sqlite3_finalize(stmt); }
};

Connection::Connection() = default;

Connection::~Connection() {
  if (db_) com::Try([&] { Close(); });
}

tsql::Session& Connection::Session() {
  if (!session_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  return *session_;
}

void Connection::Open(const std::string& connectionString, const std::string& user,
                      const std::string& password, long options) {
  (void)user;
  (void)password;
  (void)options;
  if (db_) com::Raise(kErrObjectOpen, com::Message("Norv.db.3705", "Operation is not allowed when the object is open."), kSource);
  ConnectionString cs = ConnectionString::Parse(connectionString);
  std::error_code ec;
  if (cs.folder.empty() || !fs::is_directory(cs.folder, ec))
    com::Raise(kErrConnect, com::Message("Norv.db.connect.folder", "Server folder '{0}' does not exist or cannot be reached.", {cs.folder}), kSource);
  if (cs.catalog.empty())
    com::Raise(kErrConnect, com::Message("Norv.db.connect.nocatalog", "The connection string names no database (Initial Catalog)."), kSource);
  std::string file = DatabaseFile(cs.folder, cs.catalog);
  bool isTemp = com::AsciiLower(cs.catalog) == "tempdb";
  if (!fs::exists(file, ec)) {
    if (!isTemp)
      com::Raise(kErrConnect, com::Message("Norv.db.connect.login", "Cannot open database \"{0}\" requested by the login. The login failed.", {cs.catalog}), kSource);
    CreateDatabase(cs.folder, cs.catalog);
  }
  connectionString_ = connectionString;
  folder_ = cs.folder;
  catalog_ = cs.catalog;
  busyTimeoutMs_ = cs.busyTimeoutMs >= 0 ? cs.busyTimeoutMs : DefaultBusyTimeout();
  byFile_ = false;
  // The folder check's connection to the file, its schema already read, when it kept one; lent to
  // the suite's stores of the file between this connection's statements, so that they need not
  // read the schema on a connection of their own.
  if (sqlite3* kept = TakeHandle(file)) {
    OpenHandle(file, SQLITE_OPEN_READWRITE, kept);
    LendHandle(file, db_);
    lending_ = true;
    return;
  }
  OpenHandle(file, SQLITE_OPEN_READWRITE);
}

void Connection::OpenFile(const std::string& path, bool create) {
  if (db_) com::Raise(kErrObjectOpen, com::Message("Norv.db.3705", "Operation is not allowed when the object is open."), kSource);
  fs::path p(path);
  connectionString_ = "Data Source=" + path;
  folder_ = p.has_parent_path() ? p.parent_path().string() : ".";
  catalog_ = p.stem().string();
  busyTimeoutMs_ = DefaultBusyTimeout();
  byFile_ = true;
  OpenHandle(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
}

bool AllocatorTunedByCaller() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return (tunables && std::strstr(tunables, "malloc")) || std::getenv("MALLOC_TRIM_THRESHOLD_") ||
         std::getenv("MALLOC_MMAP_THRESHOLD_");
}

const std::string& DialectBuild() {
  static const std::string build = com::BuildIdOf(reinterpret_cast<const void*>(&tsql::RegisterRuntime));
  return build;
}

void KeepFreedResultMemory() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    if (AllocatorTunedByCaller()) return;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // A new process faults its heap in a page of 4 KB at a time, and on this kind of machine each
    // fault costs microseconds: a portal that opens a function and reads the company's pages into
    // SQLite's cache takes thousands of them. The heap's first 512 MB are reserved at once (an
    // address range: only what is touched is memory) and offered to the kernel for huge pages
    // (used where the system allows them on advice), so that it is faulted in 2 MB at a time.
    // A month's vouchers at ten times the demo's lines take about 300 MB: with 64 MB reserved, the
    // rest came 4 KB at a time (53,000 faults against 1,300), where the demo's run stays within
    // the first reservation. The heap grows by the same pad, and keeps that much at its top.
    constexpr size_t kHugeHeap = size_t{512} << 20, kHugePage = 2 << 20;
    mallopt(M_TOP_PAD, kHugeHeap);
    // A block larger than what the heap has left makes it grow by the pad; freed, it stays in the
    // heap (below the trim threshold).
    void* grow = std::malloc(8 << 20);
    const auto from = (reinterpret_cast<std::uintptr_t>(grow) + kHugePage - 1) & ~(kHugePage - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    std::free(grow);
    if (grow && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  });
#endif
}

void Connection::OpenHandle(const std::string& file, int flags, sqlite3* kept) {
  sqlite3* h = kept;
  // A connection is used by one thread at a time (threads open their own): SQLite need not lock
  // it around every call.
  int rc = kept ? SQLITE_OK : sqlite3_open_v2(file.c_str(), &h, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = h ? sqlite3_errmsg(h) : "out of memory";
    sqlite3_close_v2(h);
    com::Raise(kErrConnect, com::Message("Norv.db.connect.open", "Cannot open database \"{0}\": {1}", {catalog_, message}), kSource);
  }
  db_ = h;
  level_ = 0;
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  sqlite3_extended_result_codes(db_, 1);
  // A misspelt "name" must be an error, never a text: no double-quoted string fallback.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  try {
    // Registering the functions costs as much as a short query: a connection that runs no
    // statement (start-up opens several that wait for a later function) is spared it (see Ready).
    // A handle lent to the stores of its file has them from the start: a store runs on it at once.
    if (kept) {
      RegisterOwnFunctions(db_, this);
      SyncFunctions();
    }
    session_ = std::make_unique<tsql::Session>(*this);
    // Reads the file's header only: a file that is no database fails here, at the open, while
    // SQLite's reading of the whole schema waits for the first statement (see Ready).
    Control("PRAGMA schema_version");
    setupPending_ = true;
  } catch (...) {
    Finalize();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    session_.reset();
    throw;
  }
}

// SQLite reads and parses a database's whole schema on a connection's first statement that needs
// it (these pragmas and the attaches all do), once per connection. Start-up opens several
// connections to the account database and uses some of them only later or never, so this waits
// until the connection runs its first statement.
void Connection::Ready() {
  if (!setupPending_) return;
  setupPending_ = false;
  // The setup is the layer's own, not part of the module's text that came first: traces, errors
  // and the fault plan see it as they saw it at the open.
  OriginalScope scope(original_, "");
  struct Pending {
    bool& flag;
    bool saved;
    ~Pending() { flag = saved; }
  } pending{originalPending_, originalPending_};
  originalPending_ = false;
  try {
    if (!lending_) {
      RegisterOwnFunctions(db_, this);
      SyncFunctions();
    }
    for (const char* pragma : kConnectionPragmas) Control(pragma);
    // The system database and tempdb are reached from every account database; attaching them
    // before the first statement keeps their first use inside a transaction possible (SQLite
    // attaches only outside one).
    std::string system = "kitosystem";
    std::error_code ec;
    if (!byFile_ && com::AsciiLower(catalog_) != system && fs::exists(DatabaseFile(folder_, system), ec)) Attach(system);
    if (!byFile_ && com::AsciiLower(catalog_) != "tempdb" && com::AsciiLower(catalog_) != system) Attach("tempdb");
  } catch (...) {
    // Every step may run again: the pragmas set what they set, an attached database is not again.
    setupPending_ = true;
    throw;
  }
}

sqlite3* Connection::Handle() {
  if (db_) Ready();
  return db_;
}

void Connection::Close() {
  if (!db_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  if (lending_) EndLending(db_);
  lending_ = false;
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  level_ = 0;
  session_.reset();
  Finalize();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  attached_.clear();
  setupPending_ = false;
  functionGeneration_ = 0;
  accessGeneration_ = 0;
  functionData_.clear();
}

void Connection::Finalize() {
  lastEntry_ = nullptr;
  cache_.clear();
  ++cacheGeneration_;
}

std::shared_ptr<const TableWriteFacts>& Connection::WriteFacts(const std::string& key) {
  if (factsEpoch_ != schemaEpoch_) {
    writeFacts_.clear();
    factsEpoch_ = schemaEpoch_;
  }
  return writeFacts_[key];
}

std::shared_ptr<const OpenShape>& Connection::OpenShapeFor(const std::string& key) {
  // a run of texts of ever new shapes must not grow it for good
  if (shapesEpoch_ != schemaEpoch_ || (openShapes_.size() >= 1024 && !openShapes_.count(key))) {
    openShapes_.clear();
    shapesEpoch_ = schemaEpoch_;
  }
  return openShapes_[key];
}

void Connection::SetBusyTimeout(int milliseconds) {
  busyTimeoutMs_ = milliseconds;
  if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

void Connection::SyncFunctions() {
  // The access trace goes with the functions: both are the process's, and a statement runs after
  // this and only after it. Setting an authorizer makes SQLite compile each statement again at its
  // next step; one compiled under it runs alike once it is gone.
  if (const unsigned access = gAccessGeneration.load(std::memory_order_relaxed); access != accessGeneration_) {
    sqlite3_set_authorizer(db_, access % 2 == 1 ? &AuthorizeTraced : nullptr, this);
    accessGeneration_ = access;
  }
  unsigned generation = internal::FunctionGeneration();
  if (generation == functionGeneration_) return;
  for (const auto& entry : internal::Functions(&generation)) {
    auto data = std::make_shared<FunctionData>(FunctionData{this, entry});
    sqlite3_create_function_v2(db_, entry->name.c_str(), entry->argc, SQLITE_UTF8, data.get(),
                               &CallFunction, nullptr, nullptr, nullptr);
    functionData_.push_back(data);
  }
  functionGeneration_ = generation;
}

void Connection::Fail(int rc, const std::string& sql, const std::string& message, bool isWrite,
                      bool isRead) {
  int primary = rc & 0xff;
  long number = kErrProvider;
  std::string text;
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
    number = kErrDuplicateKey;
    text = com::Message("Norv.db.3022",
                        "The changes were not made because they would create a duplicate value in "
                        "a unique index or primary key ({0}).",
                        {message});
  } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    const std::vector<std::string> wait{std::to_string(busyTimeoutMs_)};
    if (isWrite && !lockingTable_) {
      number = kErrRecordLocked;
      text = com::Message("Norv.db.3260",
                          "Could not update; the record is currently locked by another session "
                          "(the database stayed locked for {0} ms).",
                          wait);
    } else if (isRead && !lockingTable_) {
      number = kErrTableExclusive;
      text = com::Message("Norv.db.3261",
                          "Could not read; the table is exclusively locked by another session "
                          "(the database stayed locked for {0} ms).",
                          wait);
    } else {
      number = kErrTableInUse;
      text = com::Message("Norv.db.3262",
                          "Could not lock the table; it is currently in use by another session "
                          "(the database stayed locked for {0} ms).",
                          wait);
    }
  } else {
    text = EngineText(rc, message);
  }
  std::string failed = "SQL: " + sql;
  if (!original_.empty() && original_ != sql) failed += "\nOriginal SQL: " + original_;
  lastError_ = ErrorDetail{number, rc, message, sql, original_};
  ++failures_;
  if (TraceEnabled()) {
    TraceEvent e;
    e.database = catalog_;
    e.original = original_;
    e.statement = sql;
    e.errorNumber = number;
    e.error = message;
    Emit(e);
  }
  throw com::Error(number, text, kSource, failed);
}

void Connection::CheckStatementFault(const std::string& statement) {
  if (ownStatement_) return;
  if (originalPending_ && gFaultCount.load(std::memory_order_relaxed) > 0) {
    // The first statement of a module text is also known by that text.
    originalPending_ = false;
    CheckFault(original_ + "\n" + statement, &statement);
  } else {
    originalPending_ = false;
    CheckFault(statement);
  }
}

namespace {

// A statement marked in use while it runs, and reset and free whichever way the run ends. Its
// bindings stay (they may point into a gone run's values): the next run binds every parameter
// again, or clears them first (BindAll, BindFrom).
template <class Entry>
struct StatementInUse {
  Entry* e;
  explicit StatementInUse(Entry* c) : e(c) { e->inUse = true; }
  ~StatementInUse() {
    sqlite3_reset(e->stmt);
    e->inUse = false;
  }
  StatementInUse(const StatementInUse&) = delete;
  StatementInUse& operator=(const StatementInUse&) = delete;
};

}  // namespace

void Connection::Control(const std::string& sql) { RunText(sql, {}, RunOptions{}); }

StatementResult Connection::Run(const std::string& sqliteSql,
                                const std::vector<std::pair<std::string, com::Variant>>& binds) {
  return RunText(sqliteSql, binds, RunOptions{});
}

StatementResult Connection::RunOwn(const std::string& sqliteSql,
                                   const std::vector<std::pair<std::string, com::Variant>>& binds) {
  // A fault planned by the module's text is not spent on this look at the schema, nor does the
  // trace show it as that text; the text's own first statement is still known by the text.
  OriginalScope scope(original_, "");
  struct Restore {
    bool& pending;
    bool& own;
    bool savedPending, savedOwn;
    ~Restore() {
      pending = savedPending;
      own = savedOwn;
    }
  } restore{originalPending_, ownStatement_, originalPending_, ownStatement_};
  originalPending_ = false;
  ownStatement_ = true;
  return RunText(sqliteSql, binds, RunOptions{});
}

StatementResult Connection::RunValues(const std::string& sqliteSql,
                                      const std::vector<std::pair<std::string, com::Variant>>& binds) {
  RunOptions options;
  options.columns = false;
  return RunText(sqliteSql, binds, options);
}

com::Variant Connection::Scalar(const std::string& sqliteSql,
                                const std::vector<std::pair<std::string, com::Variant>>& binds) {
  com::Variant value;
  RunOptions options;
  options.columns = false;
  options.scalar = &value;
  RunText(sqliteSql, binds, options);
  return value;
}

StatementResult Connection::RunAgain(const std::string& sqliteSql,
                                     const std::vector<std::pair<std::string, com::Variant>>& binds, Kept& kept,
                                     bool valuesOnly, com::Variant* scalar) {
  RunOptions options;
  options.columns = !valuesOnly && !scalar;
  options.scalar = scalar;
  options.kept = &kept;
  return RunText(sqliteSql, binds, options);
}

StatementResult Connection::RunBound(const std::string& sqliteSql, const Binder& binder, Kept& kept,
                                     bool valuesOnly) {
  RunOptions options;
  options.columns = !valuesOnly;
  options.kept = &kept;
  options.binder = &binder;
  return RunText(sqliteSql, {}, options);
}

long long Connection::RunWrite(const std::string& sqliteSql, const Binder& binder, Kept& kept) {
  // Run again (a recordset's writes, row after row): RunText's and RunOne's steps for a statement
  // without columns (the checks, the fault plan, the binds, the steps, the errors, the rows
  // changed) and none of a read's, whose code would push the statement's own out of the
  // processor's cache on every row. The first run, a traced one or one whose statement left the
  // cache go the general way.
  if (db_ && !setupPending_ && kept.statement && kept.generation == cacheGeneration_ && !TraceEnabled()) {
    auto* entry = static_cast<CachedStatement*>(const_cast<void*>(kept.statement));
    if (!entry->inUse && sqlite3_column_count(entry->stmt) == 0) {
      SyncFunctions();
      binder.Check(sqliteSql);
      CheckStatementFault(sqliteSql);
      lastCompiled_ = false;
      CompilingScope compiling(compiling_, &sqliteSql);
      StatementInUse<CachedStatement> guard(entry);
      BindFrom(*entry, binder);
      int rc;
      while ((rc = sqlite3_step(entry->stmt)) == SQLITE_ROW) {
      }
      CheckRun(*entry, rc, sqliteSql, sqliteSql);
      return entry->klass == StatementClass::Write ? sqlite3_changes64(db_) : -1;
    }
  }
  return RunBound(sqliteSql, binder, kept, true).rowsAffected;
}

StatementResult Connection::Describe(const std::string& sqliteSql,
                                     const std::vector<std::pair<std::string, com::Variant>>& binds) {
  RunOptions options;
  options.describeOnly = true;
  return RunText(sqliteSql, binds, options);
}

StatementResult Connection::FirstValues(const std::string& sqliteSql,
                                        const std::vector<std::pair<std::string, com::Variant>>& binds) {
  RunOptions options;
  options.firstValues = true;
  return RunText(sqliteSql, binds, options);
}

Connection::QueryResult Connection::Query(const std::string& sqliteSql,
                                          const std::vector<std::pair<std::string, com::Variant>>& binds,
                                          bool keepRaw, bool intoStore, bool withColumns, size_t hashFrom,
                                          const std::string* shownAs) {
  QueryResult q;
  q.intoStore = intoStore;
  q.hashFrom = hashFrom;
  RunOptions options;
  options.keepRaw = keepRaw;
  options.columns = withColumns;
  options.detail = &q;
  options.shownAs = shownAs;
  q.result = RunText(sqliteSql, binds, options);
  return q;
}

bool Connection::Compiles(const std::string& sqliteSql) {
  if (!db_) return false;
  Ready();
  if (cache_.count(sqliteSql)) return true;
  SyncFunctions();
  CompilingScope compiling(compiling_, &sqliteSql);
  auto fresh = std::make_unique<CachedStatement>();
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, sqliteSql.c_str(), static_cast<int>(sqliteSql.size()), &fresh->stmt, &tail);
  if (rc != SQLITE_OK || !fresh->stmt) return false;
  // The statement that compiled is the one that runs next: kept, it is not prepared again. Only a
  // text that is UTF-8 is kept, as a cached statement is not checked again when it runs.
  if (OnlyBlanks(tail) && com::utf8::Valid(sqliteSql)) {
    std::unique_ptr<CachedStatement> unused;
    Keep(sqliteSql, std::move(fresh), &unused);
  }
  return true;
}

StatementResult Connection::RunText(const std::string& sql,
                                    const std::vector<std::pair<std::string, com::Variant>>& binds,
                                    const RunOptions& options) {
  if (!db_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  Ready();
  SyncFunctions();
  // Text enters the store as UTF-8 or not at all. A statement is checked once, where it enters:
  // one in the cache was checked before it was kept. The bound texts are new on each run.
  for (const auto& bind : binds)
    if (const com::Variant& value = bind.second; value.IsString()) RequireText(value.StrRef(), sql);
  if (options.binder) options.binder->Check(sql);
  // A statement run again is where its last run found it, while no statement left the cache since.
  if (Kept* kept = options.kept; kept && kept->statement && kept->generation == cacheGeneration_) {
    auto* entry = static_cast<CachedStatement*>(const_cast<void*>(kept->statement));
    if (!entry->inUse) return RunOne(sql, binds, options, entry);
  }
  // A text run row after row (a command's, a recordset's write) is found again by comparing it.
  CachedStatement* known = nullptr;
  if (lastEntry_ && sql.size() == lastText_.size() && sql == lastText_) {
    known = lastEntry_;
  } else if (auto it = cache_.find(sql); it != cache_.end()) {
    known = it->second.get();
    lastText_ = sql;
    lastEntry_ = known;
  }
  if (known && !known->inUse) {
    if (options.kept) *options.kept = Kept{known, cacheGeneration_};
    return RunOne(sql, binds, options, known);
  }
  RequireText(sql, sql);
  CompilingScope compiling(compiling_, &sql);
  // Not cached (or busy in an outer call). Each statement of the text is prepared once, and the
  // prepared statement is what runs.
  std::string rest = sql;
  StatementResult last;
  bool first = true;
  while (first || !OnlyBlanks(rest.c_str())) {
    auto fresh = std::make_unique<CachedStatement>();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, rest.c_str(), static_cast<int>(rest.size()), &fresh->stmt, &tail);
    if (rc != SQLITE_OK) {
      std::string message = sqlite3_errmsg(db_);
      CheckStatementFault(rest);
      Fail(rc, rest, message, false, false);
    }
    if (!fresh->stmt) break;
    if (first && OnlyBlanks(tail)) return RunOne(sql, binds, options, nullptr, std::move(fresh));
    std::string piece(rest.c_str(), static_cast<size_t>(tail - rest.c_str()));
    std::string after(tail);
    last = RunOne(piece, binds, options, nullptr, std::move(fresh));
    rest = std::move(after);
    first = false;
  }
  return last;
}

Connection::CachedStatement* Connection::Keep(const std::string& sql, std::unique_ptr<CachedStatement> fresh,
                                              std::unique_ptr<CachedStatement>* privateCopy) {
  fresh->klass = Classify(sql);
  CachedStatement* entry = fresh.get();
  auto it = cache_.find(sql);
  // The cached one is in use by an outer call: this private copy runs instead. A statement this
  // long names its rows one by one (a run's ten thousand line ids): it is not run again, and kept
  // its program would hold memory for nothing, so it runs as a private copy too.
  if (it != cache_.end() || sql.size() > kLongestCached) {
    *privateCopy = std::move(fresh);
    return entry;
  }
  if (cache_.size() >= kCachedStatements) {
    lastEntry_ = nullptr;
    for (auto c = cache_.begin(); c != cache_.end();) c = c->second->inUse ? std::next(c) : cache_.erase(c);
    ++cacheGeneration_;
  }
  cache_.emplace(sql, std::move(fresh));
  return entry;
}

namespace {

// A row's hash over the `hashed` columns, as their stored values give it.
uint64_t RowHash(sqlite3_stmt* stmt, const std::vector<int>& hashed) {
  uint64_t h = kRowHashSeed;
  for (int i : hashed) h = HashStored(h, stmt, i);
  return h & kRowHashBits;
}

}  // namespace

Connection::CachedStatement* Connection::StatementFor(const std::string& sql, const std::string& shown,
                                                      CachedStatement* cached,
                                                      std::unique_ptr<CachedStatement>& owned) {
  lastCompiled_ = owned != nullptr;
  if (cached) return cached;
  auto it = cache_.find(sql);
  if (!owned && it != cache_.end() && !it->second->inUse) return it->second.get();
  lastCompiled_ = true;
  if (!owned) {
    owned = std::make_unique<CachedStatement>();
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &owned->stmt, nullptr);
    if (rc != SQLITE_OK) Fail(rc, shown, sqlite3_errmsg(db_), false, false);
    if (!owned->stmt) return nullptr;
  }
  return Keep(sql, std::move(owned), &owned);
}

void Connection::BindAll(CachedStatement& entry, const std::vector<std::pair<std::string, com::Variant>>& binds) {
  sqlite3_stmt* stmt = entry.stmt;
  auto& known = entry.bindIndexes;
  // The names of the last run again, one for each parameter: every value is replaced.
  bool sameNames = entry.namesCoverAll && binds.size() == known.size();
  for (size_t i = 0; sameNames && i < binds.size(); ++i) sameNames = binds[i].first == known[i].first;
  if (sameNames) {
    for (size_t i = 0; i < binds.size(); ++i) BindVariant(stmt, known[i].second, binds[i].second, true);
    return;
  }
  const int count = sqlite3_bind_parameter_count(stmt);
  // The last run's values are replaced one by one when this run binds every parameter by place;
  // otherwise they are cleared first, so that none is left pointing into a gone run's binds.
  bool everyOne = binds.size() == static_cast<size_t>(count);
  for (size_t i = 0; everyOne && i < binds.size(); ++i) everyOne = binds[i].first.empty();
  if (!everyOne) sqlite3_clear_bindings(stmt);
  int positional = 0;
  size_t place = 0;
  bool learnt = false;
  for (const auto& [name, value] : binds) {
    int index = 0;
    if (name.empty()) {
      index = ++positional;
    } else if (place < known.size() && known[place].first == name) {
      index = known[place].second;
    } else {
      index = ParameterIndex(stmt, name);
      if (known.size() <= place) known.resize(place + 1);
      known[place] = {name, index};
      learnt = true;
    }
    ++place;
    // `binds` outlives the statement's run: RunOne clears the bindings first.
    if (index > 0 && index <= count) BindVariant(stmt, index, value, true);
  }
  if (learnt) {
    bool covers = known.size() == binds.size() && binds.size() == static_cast<size_t>(count);
    std::vector<char> seen(static_cast<size_t>(count) + 1, 0);
    for (size_t i = 0; covers && i < known.size(); ++i) {
      const int index = known[i].second;
      covers = !binds[i].first.empty() && index > 0 && index <= count && !seen[static_cast<size_t>(index)];
      if (covers) seen[static_cast<size_t>(index)] = 1;
    }
    entry.namesCoverAll = covers;
  }
}

void Connection::BindFrom(CachedStatement& entry, const Binder& binder) {
  sqlite3_stmt* stmt = entry.stmt;
  const int count = sqlite3_bind_parameter_count(stmt);
  const size_t given = binder.Count();
  // As BindAll: the last run's values stay only where this run binds every parameter again.
  if (given != static_cast<size_t>(count)) sqlite3_clear_bindings(stmt);
  for (int index = 1; index <= count && static_cast<size_t>(index) <= given; ++index) binder.Bind(stmt, index);
}

void Connection::DescribeColumns(CachedStatement& entry) {
  sqlite3_stmt* stmt = entry.stmt;
  const int ncol = sqlite3_column_count(stmt);
  if (ncol == 0 || entry.described) return;
  entry.columns.resize(static_cast<size_t>(ncol));
  entry.kinds.resize(static_cast<size_t>(ncol));
  entry.schemas.resize(static_cast<size_t>(ncol));
  for (int i = 0; i < ncol; ++i) {
    ColumnInfo& c = entry.columns[static_cast<size_t>(i)];
    auto str = [](const char* p) { return std::string(p ? p : ""); };
    c.name = str(sqlite3_column_name(stmt, i));
    c.declType = str(sqlite3_column_decltype(stmt, i));
    c.table = str(sqlite3_column_table_name(stmt, i));
    c.originName = str(sqlite3_column_origin_name(stmt, i));
    entry.schemas[static_cast<size_t>(i)] = str(sqlite3_column_database_name(stmt, i));
    ColumnType t = ColumnTypeOf(c.declType);
    if (c.table.empty()) t = ColumnTypeOf("");  // computed: by value
    c.adoType = t.adoType;
    c.definedSize = t.definedSize;
    entry.kinds[static_cast<size_t>(i)] = t.kind;
  }
  entry.described = true;
}

namespace {
// Below this, a whole number's ten-thousandths (below 2^53) are exact in a double.
constexpr sqlite3_int64 kWholeCurrencyExact = 400000000000LL;

// Each value read once, straight into its cell. A row's hash is kept only when a cell it covers
// does not hold exactly what is stored: the others' is made from the cells. Without hashes (a
// read-only result: every listing) the loop is made without any of their questions.
template <bool kHashes>
int ReadRowsIntoStore(sqlite3_stmt* stmt, const ValueKind* kinds, RowStore& store, RowHashes* hashes,
                      const std::vector<int>& hashed) {
  const int ncol = sqlite3_column_count(stmt);
  StoreCell cell(store, 0);
  std::vector<char> isHashed(kHashes ? static_cast<size_t>(ncol) : 0, 0);
  if constexpr (kHashes)
    for (int i : hashed) isHashed[static_cast<size_t>(i)] = 1;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Every cell of the row is set below (or the read fails and the store goes with it).
    cell.row = store.AddRowToFill();
    RowStore::RowCells cells = store.CellsOf(cell.row);
    bool exact = true;
    uint64_t h = 0;
    for (int i = 0; i < ncol; ++i) {
      cell.col = static_cast<size_t>(i);
      // The common cells (Null, an int, a float, a text into a field of their kind) straight in,
      // as ReadColumnInto would put them: such a cell holds exactly what is stored.
      const ValueKind kind = kinds[cell.col];
      const bool byValue = kind == ValueKind::ByValue;
      // The column looked up once (each sqlite3_column_* call finds it again and takes the
      // database's lock); its storage class as the step left it.
      sqlite3_value* const value = sqlite3_column_value(stmt, i);
      const int type = sqlite3_value_type(value);
      // A money or smallint column's number needs no Variant made on the way where the row keeps
      // no hash of it (a listing's rows): the value ReadColumnInto would put, put straight in.
      const bool unhashed = !kHashes || !isHashed[cell.col] || !exact;
      if (kind == ValueKind::Currency && unhashed && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
        if (type == SQLITE_INTEGER) {
          // A whole amount (as a numeric column keeps one) of this size is its own Currency: its
          // ten-thousandths and their quotient back are exact, so the rounding has nothing to do.
          const sqlite3_int64 n = sqlite3_value_int64(value);
          if (n > -kWholeCurrencyExact && n < kWholeCurrencyExact) {
            cells.SetNumber(cell.col, com::VarType::Currency, static_cast<double>(n));
            continue;
          }
        }
        // An integer's real is SQLite's plain cast of it.
        const double d = sqlite3_value_double(value);
        if (com::FitsCurrency(d)) {
          cells.SetNumber(cell.col, com::VarType::Currency, com::Variant::CurrencyNumber(d));
          continue;
        }
      }
      switch (type) {
        case SQLITE_NULL:
          cells.SetNull(cell.col);
          continue;
        case SQLITE_INTEGER:
          if (kind == ValueKind::Boolean && unhashed) {
            // As ReadColumnInto reads a bit: true (-1) for any number but 0.
            cells.SetNumber(cell.col, com::VarType::Boolean, sqlite3_value_int64(value) != 0 ? -1 : 0);
            continue;
          }
          if (kind == ValueKind::Integer && unhashed) {
            const sqlite3_int64 n = sqlite3_value_int64(value);
            if (n >= -32768 && n <= 32767) {
              cells.SetNumber(cell.col, com::VarType::Integer, static_cast<double>(n));
              continue;
            }
          }
          if (kind == ValueKind::Long || byValue) {
            const sqlite3_int64 n = sqlite3_value_int64(value);
            if (n >= -2147483648LL && n <= 2147483647LL) {
              cells.SetNumber(cell.col, com::VarType::Long, static_cast<double>(n));
              continue;
            }
          }
          break;
        case SQLITE_FLOAT:
          if (kind == ValueKind::Double || byValue) {
            cells.SetNumber(cell.col, com::VarType::Double, sqlite3_value_double(value));
            continue;
          }
          break;
        case SQLITE_TEXT:
          if (kind == ValueKind::String || byValue) {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            cells.SetText(cell.col, std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(value))));
            continue;
          }
          if (kind == ValueKind::Date) {
            // A date column's text, read once: its serial as ReadColumnInto makes it, and (when
            // the row is checked) whether the text is the one the serial writes back
            // (HoldsStored). A text that is no date, or one out of a date's range, goes the
            // general way (kept as a text, or error 6).
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const std::string_view text(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(value)));
            double serial = 0;
            if (!ParseDateText(text, &serial) || !com::detail::SerialInRange(serial)) break;
            cells.SetNumber(cell.col, com::VarType::Date, serial);
            if (kHashes && isHashed[cell.col] && exact && text != DateTextOf(serial)) {
              exact = false;
              h = RowHash(stmt, hashed);
            }
            continue;
          }
          break;
        default:
          break;
      }
      if (unhashed) {
        ReadColumnInto(stmt, i, kinds[cell.col], cell);
        continue;
      }
      // The row is hashed as soon as it needs a hash, before a blob is read: read as a text, a
      // blob reports itself as one.
      if (type == SQLITE_BLOB) h = RowHash(stmt, hashed);
      ReadColumnInto(stmt, i, kinds[cell.col], cell);
      exact = store.HoldsStored(cell.row, cell.col, value, type);
      if (!exact && type != SQLITE_BLOB) h = RowHash(stmt, hashed);
    }
    if constexpr (kHashes)
      if (!exact) hashes->Set(cell.row, h);
  }
  return rc;
}

}  // namespace

int Connection::ReadIntoStore(CachedStatement& entry, RowStore& store, RowHashes* hashes,
                              const std::vector<int>& hashed) {
  // Kept apart from `entry`: a cell's type byte written could be any of its bytes to the compiler.
  const ValueKind* const kinds = entry.kinds.data();
  return hashes ? ReadRowsIntoStore<true>(entry.stmt, kinds, store, hashes, hashed)
                : ReadRowsIntoStore<false>(entry.stmt, kinds, store, hashes, hashed);
}

int Connection::ReadFirstValues(CachedStatement& entry, StatementResult& result) {
  sqlite3_stmt* stmt = entry.stmt;
  const int ncol = sqlite3_column_count(stmt);
  std::vector<com::Variant> first(static_cast<size_t>(ncol), com::Variant::Null());
  std::vector<bool> wanted(static_cast<size_t>(ncol));
  int missing = 0;
  for (int i = 0; i < ncol; ++i) {
    wanted[static_cast<size_t>(i)] = entry.columns[static_cast<size_t>(i)].declType.empty();
    missing += wanted[static_cast<size_t>(i)] ? 1 : 0;
  }
  int rc = SQLITE_DONE;
  while (missing > 0 && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int i = 0; i < ncol; ++i) {
      com::Variant& f = first[static_cast<size_t>(i)];
      if (!wanted[static_cast<size_t>(i)] || !f.IsNull() || sqlite3_column_type(stmt, i) == SQLITE_NULL) continue;
      f = ReadColumn(stmt, i, entry.kinds[static_cast<size_t>(i)]);
      if (!f.IsNull()) --missing;
    }
  }
  if (missing == 0) rc = SQLITE_DONE;  // the rest is not needed
  result.rows.rows.push_back(std::move(first));
  return rc;
}

int Connection::ReadRows(CachedStatement& entry, const RunOptions& options, StatementResult& result,
                         RowHashes* hashes, const std::vector<int>& hashed, size_t& scalarRows) {
  sqlite3_stmt* stmt = entry.stmt;
  const int ncol = sqlite3_column_count(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (options.scalar) {
      if (scalarRows++ == 0 && ncol > 0) {
        // A loop's condition or value is most often an integer: made at once, as ReadColumn makes it.
        const ValueKind kind = entry.kinds[0];
        if ((kind == ValueKind::Long || kind == ValueKind::ByValue) && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
          *options.scalar = com::Variant(static_cast<long long>(sqlite3_column_int64(stmt, 0)));
        else
          *options.scalar = ReadColumn(stmt, 0, kind);
      }
      continue;
    }
    if (hashes) hashes->Set(result.rows.rows.size(), RowHash(stmt, hashed));
    std::vector<com::Variant> row;
    row.reserve(static_cast<size_t>(ncol));
    for (int i = 0; i < ncol; ++i) row.push_back(ReadColumn(stmt, i, entry.kinds[static_cast<size_t>(i)]));
    result.rows.rows.push_back(std::move(row));
  }
  return rc;
}

void Connection::CheckRun(const CachedStatement& entry, int rc, const std::string& sql, const std::string& shown) {
  if (sqlite3_stmt_status(entry.stmt, SQLITE_STMTSTATUS_REPREPARE, 1) > 0) {
    // Compiled again: the schema changed since it was compiled, maybe by another connection.
    lastCompiled_ = true;
    ++schemaEpoch_;
  }
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(db_);
    Fail(sqlite3_extended_errcode(db_), shown, message, entry.klass == StatementClass::Write,
         entry.klass == StatementClass::Read);
  }
  if (entry.klass == StatementClass::Other && ChangesSchema(sql)) {
    ++schemaEpoch_;
    if (session_) session_->SchemaChanged();
  }
}

void Connection::TypeComputedColumns(const CachedStatement& entry, StatementResult& result, const RowStore* store) {
  // Computed columns report the type of their values.
  const size_t count = store ? store->Size() : result.rows.rows.size();
  for (size_t i = 0; i < result.rows.columns.size(); ++i) {
    ColumnInfo& c = result.rows.columns[i];
    if (entry.kinds[i] != ValueKind::ByValue) continue;
    long longest = 0;
    bool typed = false;
    for (size_t r = 0; r < count && store; ++r) {
      // Read from the cells: a Variant only for the first value.
      com::VarType type = store->TypeAt(r, i);
      if (type == com::VarType::Null) continue;
      if (!typed) {
        c.adoType = AdoTypeOfValue(store->Get(r, i));
        typed = true;
      }
      if (type == com::VarType::String) longest = std::max(longest, static_cast<long>(store->TextSize(r, i)));
    }
    for (size_t r = 0; r < count && !store; ++r) {
      const com::Variant& v = result.rows.rows[r][i];
      if (v.IsNull()) continue;
      if (!typed) {
        c.adoType = AdoTypeOfValue(v);
        typed = true;
      }
      if (v.IsString()) longest = std::max(longest, static_cast<long>(v.StrRef().size()));
    }
    switch (c.adoType) {
      case adInteger: c.definedSize = 4; break;
      case adDouble: c.definedSize = 8; break;
      default: c.definedSize = std::max(longest, 1L); break;
    }
  }
}

void Connection::TraceRun(const std::string& shown, sqlite3_stmt* stmt, const RunOptions& options,
                          const StatementResult& result, long long rows, double milliseconds) {
  TraceEvent e;
  e.database = catalog_;
  e.original = original_;
  e.statement = shown;
  if (options.shownAs) {
    e.expanded = shown;
  } else if (char* expanded = sqlite3_expanded_sql(stmt)) {
    e.expanded = expanded;
    sqlite3_free(expanded);
  }
  e.rowsAffected = result.rowsAffected;
  e.rows = rows;
  e.milliseconds = milliseconds;
  Emit(e);
}

StatementResult Connection::RunOne(const std::string& sql,
                                   const std::vector<std::pair<std::string, com::Variant>>& binds,
                                   const RunOptions& options, CachedStatement* cached,
                                   std::unique_ptr<CachedStatement> prepared) {
  const std::string& shown = options.shownAs ? *options.shownAs : sql;
  CheckStatementFault(shown);
  CompilingScope compiling(compiling_, &shown);
  std::unique_ptr<CachedStatement> owned = std::move(prepared);
  CachedStatement* entry = StatementFor(sql, shown, cached, owned);
  if (!entry) return StatementResult{};
  sqlite3_stmt* stmt = entry->stmt;
  // Reset whichever way the run ends, and free for the next run. Its bindings stay (they may point
  // into `binds`, gone after the run): the next run binds every parameter again, or clears them
  // first (BindAll).
  StatementInUse<CachedStatement> guard(entry);
  if (options.binder)
    BindFrom(*entry, *options.binder);
  else
    BindAll(*entry, binds);
  DescribeColumns(*entry);
  const int ncol = sqlite3_column_count(stmt);
  if (options.describeOnly) {
    StatementResult described;
    described.hasRows = ncol > 0;
    if (ncol > 0) described.rows.columns = entry->columns;
    return described;
  }

  const bool tracing = TraceEnabled();
  const auto started = tracing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  StatementResult result;
  if (ncol > 0) {
    result.hasRows = true;
    if (options.columns) result.rows.columns = entry->columns;
  }
  // The columns a row's hash covers, and where the hashes go.
  std::vector<int> hashed;
  RowHashes* hashes = nullptr;
  if (options.detail && options.keepRaw) {
    hashes = &options.detail->hashes;
    for (int i = static_cast<int>(options.detail->hashFrom); i < ncol; ++i)
      if (!entry->columns[static_cast<size_t>(i)].table.empty()) hashed.push_back(i);
  }
  // The rows: into a row store, or each column's first value only, or as rows of values (or the
  // first value alone, for a scalar).
  RowStore* store = nullptr;
  if (options.detail && options.detail->intoStore) {
    options.detail->values = std::make_shared<RowStore>(static_cast<size_t>(ncol));
    store = options.detail->values.get();
  }
  int rc = SQLITE_DONE;
  if (store) rc = ReadIntoStore(*entry, *store, hashes, hashed);
  const bool probe = options.firstValues && ncol > 0;
  if (probe) {
    rc = ReadFirstValues(*entry, result);
    store = nullptr;
  }
  size_t scalarRows = 0;
  if (options.scalar) *options.scalar = com::Variant::Null();
  if (!store && !probe) rc = ReadRows(*entry, options, result, hashes, hashed, scalarRows);
  CheckRun(*entry, rc, sql, shown);

  if (ncol == 0) {
    result.rowsAffected = entry->klass == StatementClass::Write ? sqlite3_changes64(db_) : -1;
  } else if (options.columns) {
    TypeComputedColumns(*entry, result, store);
  }
  if (options.detail) options.detail->schemas = entry->schemas;
  if (tracing) {
    const long long rows = !result.hasRows ? -1
                           : options.scalar ? static_cast<long long>(scalarRows)
                                            : static_cast<long long>(store ? store->Size() : result.rows.rows.size());
    TraceRun(shown, stmt, options, result, rows,
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  return result;
}

RecordsetPtr Connection::Execute(const std::string& sql, long* recordsAffected, long options) {
  std::vector<StatementResult> results;
  bool procedure = options != -1 && (options & 0xFF) == adCmdStoredProc;
  bool noRecords = options != -1 && (options & adExecuteNoRecords);
  if (!procedure && !noRecords && Classify(sql) == StatementClass::Read) {
    // A plain query streams its rows straight into the row store its recordset keeps.
    std::string translated;
    try {
      translated = Session().TranslateQuery(sql);
    } catch (const com::Error&) {
      translated.clear();  // control flow, variables, "select into": run as a batch below
    }
    if (!translated.empty()) {
      if (recordsAffected) *recordsAffected = -1;
      QueryResult q;
      RunBatchStep(sql, [&] { q = Query(translated, {}, false, true); });
      return Recordset::FromStore(std::move(q.result.rows.columns), std::move(q.values));
    }
  }
  if (procedure) {
    std::vector<std::pair<std::string, com::Variant>> none;
    OriginalScope scope(original_, "EXEC " + sql);
    results.push_back(CallProcedure(sql, none));
  } else {
    results = ExecuteBatch(sql);
  }
  if (recordsAffected) {
    *recordsAffected = -1;
    for (const auto& r : results)
      if (r.rowsAffected >= 0) *recordsAffected = static_cast<long>(r.rowsAffected);
  }
  if (noRecords) return nullptr;
  for (auto r = results.rbegin(); r != results.rend(); ++r) {
    if (r->hasRows) return Recordset::FromResult(std::move(r->rows));
  }
  return std::make_shared<Recordset>();
}

std::vector<StatementResult> Connection::ExecuteBatch(const std::string& sql) {
  tsql::Session& session = Session();
  std::vector<StatementResult> results;
  RunBatchStep(sql, [&] { results = session.Execute(sql); });
  return results;
}

void Connection::RunBatchStep(const std::string& sql, const std::function<void()>& run) {
  OriginalScope scope(original_, sql);
  originalPending_ = true;
  unsigned failuresBefore = failures_;
  try {
    run();
  } catch (const com::Error& e) {
    originalPending_ = false;
    // The dialect layer may reword an engine error; the texts that failed go with it always,
    // beside its description.
    std::string failed = e.Sql();
    auto add = [&failed](const std::string& line) { failed += (failed.empty() ? "" : "\n") + line; };
    if (failures_ != failuresBefore && failed.find(lastError_.statement) == std::string::npos)
      add("SQL: " + lastError_.statement);
    if (failed.find(sql) == std::string::npos) add("Original SQL: " + sql);
    if (level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
    throw com::Error(e.Number(), e.Description(), e.Source().empty() ? kSource : e.Source(), failed);
  }
  originalPending_ = false;
  // A batch may end a transaction itself ("commit" in the text).
  if (level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
}

namespace {
// Raises a flag for the scope's lifetime (the statement that takes a lock, not the user's work).
struct FlagWhile {
  bool& flag;
  explicit FlagWhile(bool& f) : flag(f) { flag = true; }
  ~FlagWhile() { flag = false; }
};
}  // namespace

void Connection::LockTable(const std::string& table) {
  const FlagWhile locking(lockingTable_);
  // An empty delete is the one statement that takes the write lock and changes nothing.
  Execute("delete from " + table + " where 1=0", nullptr, adExecuteNoRecords);
}

void Connection::ReleaseCache() {
  if (db_) sqlite3_db_release_memory(db_);
}

std::string Connection::WriteLockStatement() {
  if (writeLockEpoch_ == schemaEpoch_) return writeLockStatement_;
  auto r = Run("SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
               "ORDER BY rowid LIMIT 1",
               {});
  writeLockStatement_ = r.rows.rows.empty()
                            ? std::string()
                            : "DELETE FROM main." + QuoteIdentifier(r.rows.rows[0][0].ToString()) + " WHERE 0";
  writeLockEpoch_ = schemaEpoch_;
  return writeLockStatement_;
}

void Connection::TakeWriteLock(const std::string& statement) {
  const FlagWhile locking(lockingTable_);
  Control(statement);
}

long Connection::BeginTrans(TransactionMode mode) {
  if (!db_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  if (level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
  const bool write = mode == TransactionMode::Write;
  if (level_ == 0) {
    // Found before the transaction starts: reading the schema inside it would be a read first.
    const std::string lock = write ? WriteLockStatement() : std::string();
    Control("BEGIN");
    if (!lock.empty()) {
      try {
        TakeWriteLock(lock);
      } catch (...) {
        com::Try([&] { Control("ROLLBACK"); });
        throw;
      }
    }
  } else {
    const std::string name = "morvane_tran_" + std::to_string(level_ + 1);
    const bool take = write && sqlite3_txn_state(db_, "main") != SQLITE_TXN_WRITE;
    const std::string lock = take ? WriteLockStatement() : std::string();
    Control("SAVEPOINT " + name);
    if (!lock.empty()) {
      try {
        TakeWriteLock(lock);
      } catch (...) {
        com::Try([&] {
          Control("ROLLBACK TO " + name);
          Control("RELEASE " + name);
        });
        throw;
      }
    }
  }
  return ++level_;
}

void Connection::CommitTrans() {
  if (!db_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  if (level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
  if (level_ == 0) com::Raise(kErrNoTransaction, com::Message("Norv.db.notransaction", "No transaction is active."), kSource);
  if (level_ == 1) Control("COMMIT");
  else Control("RELEASE morvane_tran_" + std::to_string(level_));
  --level_;
}

void Connection::RollbackTrans() {
  if (!db_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  if (level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
  if (level_ == 0) com::Raise(kErrNoTransaction, com::Message("Norv.db.notransaction", "No transaction is active."), kSource);
  if (level_ == 1) {
    Control("ROLLBACK");
  } else {
    std::string name = "morvane_tran_" + std::to_string(level_);
    Control("ROLLBACK TO " + name);
    Control("RELEASE " + name);
  }
  --level_;
}

void Connection::Attach(const std::string& database) {
  if (!db_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  Ready();
  std::string key = com::AsciiLower(database);
  if (key == com::AsciiLower(catalog_) || key == "main" || key == "temp") return;
  if (std::find(attached_.begin(), attached_.end(), key) != attached_.end()) return;
  std::string file = DatabaseFile(folder_, database);
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (key != "tempdb")
      com::Raise(kErrProvider, "Database '" + database + "' does not exist. Make sure that the name is entered correctly.", kSource);
    CreateDatabase(folder_, database);
  }
  Control("ATTACH DATABASE " + QuoteLiteral(file) + " AS " + QuoteIdentifier(database));
  attached_.push_back(key);
  Control("PRAGMA " + QuoteIdentifier(database) + ".journal_mode=WAL");
}

StatementResult Connection::CallProcedure(const std::string& name,
                                          std::vector<std::pair<std::string, com::Variant>>& args) {
  return CallProcedure(name, args, nullptr);
}

StatementResult Connection::CallProcedure(const std::string& name,
                                          std::vector<std::pair<std::string, com::Variant>>& args,
                                          com::Variant* returnValue) {
  if (!db_) com::Raise(kErrObjectClosed, com::Message("Norv.db.3704", "Operation is not allowed when the object is closed."), kSource);
  std::string display = internal::NormalizeRoutineName(name);
  std::string callText = "EXEC " + display;
  CheckStatementFault(callText);
  auto entry = internal::FindProcedure(name);
  auto providerError = [&](int native, const std::string& message) {
    lastError_ = ErrorDetail{kErrProvider, native, message, callText, original_};
    throw com::Error(kErrProvider, message, kSource,
                     "SQL: " + callText + (original_.empty() ? "" : "\nOriginal SQL: " + original_));
  };
  if (!entry) {
    // A scalar function of the database reached as "dbo.f(args)": one row, one value.
    for (const auto& f : internal::Functions(nullptr)) {
      if (com::AsciiLower(f->name) != com::AsciiLower(display)) continue;
      if (f->argc >= 0 && static_cast<size_t>(f->argc) != args.size()) continue;
      std::vector<com::Variant> values;
      for (auto& a : args) values.push_back(a.second);
      StatementResult r;
      r.hasRows = true;
      ColumnInfo column;
      column.name = display;
      r.rows.columns.push_back(column);
      r.rows.rows.push_back({f->body(*this, values)});
      r.rows.columns[0].adoType = AdoTypeOfValue(r.rows.rows[0][0]);
      return r;
    }
    providerError(2812, "Could not find stored procedure '" + display + "'.");
  }

  const auto& declared = entry->parameters;
  std::vector<com::Variant> values(declared.size());
  std::vector<bool> supplied(declared.size(), false);
  std::vector<int> argOf(declared.size(), -1);
  size_t position = 0;
  for (size_t a = 0; a < args.size(); ++a) {
    const std::string& argName = args[a].first;
    size_t target = declared.size();
    if (argName.empty()) {
      if (position >= declared.size())
        providerError(8144, "Procedure or function " + entry->name + " has too many arguments specified.");
      target = position++;
    } else {
      std::string want = com::AsciiLower(argName[0] == '@' ? argName.substr(1) : argName);
      for (size_t p = 0; p < declared.size(); ++p) {
        std::string have = com::AsciiLower(declared[p].name[0] == '@' ? declared[p].name.substr(1) : declared[p].name);
        if (have == want) target = p;
      }
      if (target == declared.size())
        providerError(8145, "@" + want + " is not a parameter for procedure " + entry->name + ".");
    }
    values[target] = args[a].second;
    supplied[target] = true;
    argOf[target] = static_cast<int>(a);
  }
  for (size_t p = 0; p < declared.size(); ++p) {
    const ProcedureParameter& d = declared[p];
    if (!supplied[p] || values[p].IsEmpty()) {
      if (!d.defaultValue.IsEmpty()) values[p] = d.defaultValue;
      else if (d.direction == adParamOutput || d.direction == adParamInputOutput) values[p] = com::Variant::Null();
      else if (!supplied[p]) {
        std::string pname = d.name[0] == '@' ? d.name : "@" + d.name;
        providerError(201, "Procedure or function '" + entry->name + "' expects parameter '" + pname + "', which was not supplied.");
      }
    }
    if (!values[p].IsNull() && !values[p].IsEmpty()) values[p] = StoreAsAdoType(d.adoType, values[p]);
  }
  ProcedureCall call{entry->name, {}, catalog_};
  for (size_t p = 0; p < declared.size(); ++p) call.parameters.emplace_back(declared[p].name, values[p]);
  internal::RecordCall(std::move(call));
  if (TraceEnabled()) {
    TraceEvent e;
    e.database = catalog_;
    e.original = original_;
    e.statement = callText;
    Emit(e);
  }

  // A procedure's writes are all or nothing, inside the caller's transaction if there is one.
  static std::atomic<unsigned> counter{0};
  std::string savepoint = "morvane_proc_" + std::to_string(++counter);
  Control("SAVEPOINT " + savepoint);
  ProcedureContext context(*this, declared, values);
  try {
    entry->body(context);
  } catch (...) {
    com::Try([&] {
      Control("ROLLBACK TO " + savepoint);
      Control("RELEASE " + savepoint);
    });
    throw;
  }
  Control("RELEASE " + savepoint);
  for (size_t p = 0; p < declared.size(); ++p) {
    int d = declared[p].direction;
    if (argOf[p] >= 0 && (d == adParamOutput || d == adParamInputOutput))
      args[static_cast<size_t>(argOf[p])].second = values[p];
  }
  if (returnValue) *returnValue = context.ReturnValue();
  return context.Result();
}

void OncePerFile(Connection& conn, const std::string& what, const std::function<void()>& bring) {
  static std::mutex mutex;
  static std::set<std::string> done;
  const std::string key = what + "\n" + conn.Folder() + "/" + conn.Catalog();
  std::lock_guard<std::mutex> lock(mutex);
  if (done.count(key)) return;
  bring();
  if (conn.TransactionLevel() == 0) done.insert(key);
}

void InTransaction(Connection& conn, const std::function<void()>& work, TransactionMode mode) {
  conn.BeginTrans(mode);
  try {
    work();
  } catch (...) {
    com::Try([&] { conn.RollbackTrans(); });
    throw;
  }
  // A commit that fails leaves the transaction open: its work is undone, not left pending.
  try {
    conn.CommitTrans();
  } catch (...) {
    com::Try([&] { conn.RollbackTrans(); });
    throw;
  }
}

}  // namespace db
