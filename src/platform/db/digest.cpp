#include "platform/db/digest.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace db {

namespace {

// Each value is folded into its row's hash a word at a time (FNV-1a on 64-bit words: cheap, and
// a step that cannot map two hashes to one); each row's hash is then spread over all its bits.
constexpr uint64_t kPrime = 0x100000001b3ULL;

uint64_t Fold(uint64_t hash, uint64_t word) { return (hash ^ word) * kPrime; }

// The finalizer of splitmix64: every bit of the result depends on every bit of `x`.
uint64_t Spread(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

enum Tag : uint64_t { kNull = 1, kNumber = 2, kText = 3, kBlob = 4 };

uint64_t FoldBytes(uint64_t hash, Tag tag, const unsigned char* p, int n) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (int i = 0; i < n; ++i) h = (h ^ p[i]) * kPrime;
  return Fold(Fold(Fold(hash, tag), h), static_cast<uint64_t>(n));
}

// A text as the collation compares it: without its trailing blanks, ASCII letters folded.
uint64_t FoldText(uint64_t hash, const unsigned char* p, int n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  uint64_t h = 0xcbf29ce484222325ULL;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = p[i] >= 'A' && p[i] <= 'Z' ? static_cast<unsigned char>(p[i] + ('a' - 'A')) : p[i];
    h = (h ^ c) * kPrime;
  }
  return Fold(Fold(Fold(hash, kText), h), static_cast<uint64_t>(n));
}

uint64_t FoldValue(uint64_t hash, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Fold(hash, kNull);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      double d = sqlite3_value_double(v);
      if (d == 0) d = 0;  // -0 is 0
      uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      return Fold(Fold(hash, kNumber), bits);
    }
    case SQLITE_BLOB:
      return FoldBytes(hash, kBlob, static_cast<const unsigned char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default: return FoldText(hash, sqlite3_value_text(v), sqlite3_value_bytes(v));
  }
}

bool Empty(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(v) == 0;
    case SQLITE_FLOAT: return sqlite3_value_double(v) == 0;
    case SQLITE_BLOB: return sqlite3_value_bytes(v) == 0;
    default: {
      const unsigned char* p = sqlite3_value_text(v);
      for (int i = 0, n = sqlite3_value_bytes(v); i < n; ++i)
        if (p[i] != ' ') return false;
      return true;
    }
  }
}

// Two sums of the rows' hashes, each spread its own way, and the count of rows: sums, so that the
// order of the rows does not matter; two, so that the digest has 128 bits.
struct State {
  uint64_t first = 0, second = 0, rows = 0;
};

constexpr uint64_t kSeed = 0x6469676573743a31ULL, kSecond = 0x9e3779b97f4a7c15ULL;

void Step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* state = static_cast<State*>(sqlite3_aggregate_context(ctx, sizeof(State)));
  if (!state) return sqlite3_result_error_nomem(ctx);
  if (argc < 1) return sqlite3_result_error(ctx, "morvane_digest: the count of keys comes first", -1);
  const sqlite3_int64 keys = sqlite3_value_int64(argv[0]);
  if (keys < 0 || keys > argc - 1) return sqlite3_result_error(ctx, "morvane_digest: more keys than values", -1);
  if (keys < argc - 1) {
    bool nothing = true;
    for (int i = 1 + static_cast<int>(keys); i < argc && nothing; ++i) nothing = Empty(argv[i]);
    if (nothing) return;
  }
  uint64_t hash = kSeed;
  for (int i = 1; i < argc; ++i) hash = FoldValue(hash, argv[i]);
  state->first += Spread(hash);
  state->second += Spread(hash ^ kSecond);
  ++state->rows;
}

void Final(sqlite3_context* ctx) {
  const auto* state = static_cast<State*>(sqlite3_aggregate_context(ctx, 0));
  const State none;
  if (!state) state = &none;
  char text[kDigestLength + 1];
  std::snprintf(text, sizeof text, "%016llx%016llx",
                static_cast<unsigned long long>(Spread(state->first ^ state->rows)),
                static_cast<unsigned long long>(Spread(state->second + state->rows)));
  sqlite3_result_text(ctx, text, kDigestLength, SQLITE_TRANSIENT);
}

}  // namespace

void RegisterDigest(sqlite3* db) {
  sqlite3_create_function(db, kDigestFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, &Step, &Final);
}

}  // namespace db
