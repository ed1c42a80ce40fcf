#include "platform/db/collation.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace db {

namespace {

int TrimmedLength(const char* s, int n) {
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Where the words at a and b first differ, counted in bytes from a (sizeof(Word) when equal).
template <typename Word>
int WordDifference(const char* a, const char* b) {
  Word x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (x == y) return sizeof(Word);
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(x ^ y) / 8;
  else
    return std::countl_zero(x ^ y) / 8;
}

// Where the first n bytes of a and b first differ as bytes (n when they do not), a word at a time.
// Bytes that are the same are the same folded, so the folding compare starts there: sorting and
// grouping codes mostly compares codes that are equal or share a long prefix.
int FirstDifference(const char* a, const char* b, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    if (int d = WordDifference<uint64_t>(a + i, b + i); d < 8) return i + d;
  if (i == n) return n;
  // Fewer than eight bytes left: the last eight (or four) bytes, overlapping those found equal.
  if (n >= 8) return n - 8 + WordDifference<uint64_t>(a + n - 8, b + n - 8);
  if (n >= 4) {
    if (int d = WordDifference<uint32_t>(a, b); d < 4) return d;
    return n - 4 + WordDifference<uint32_t>(a + n - 4, b + n - 4);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

inline int CompareTexts(const char* a, int aLength, const char* b, int bLength) {
  const int na = TrimmedLength(a, aLength);
  const int nb = TrimmedLength(b, bLength);
  const int n = na < nb ? na : nb;
  for (int i = FirstDifference(a, b, n); i < n; ++i) {
    unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
    unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

int Compare(void*, int aLength, const void* a, int bLength, const void* b) {
  return CompareTexts(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

}  // namespace

int CollateCompare(const char* a, int aLength, const char* b, int bLength) {
  return CompareTexts(a, aLength, b, bLength);
}

std::string CollateKey(const char* s, int length) {
  std::string key(s, static_cast<size_t>(TrimmedLength(s, length)));
  for (char& c : key) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
  return key;
}

void RegisterCollation(sqlite3* db) {
  sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, &Compare);
}

}  // namespace db
