#include "platform/db/collation.h"

#include <sqlite3.h>

namespace db {

namespace {

int TrimmedLength(const char* s, int n) {
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int Compare(void*, int aLength, const void* a, int bLength, const void* b) {
  return CollateCompare(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

}  // namespace

int CollateCompare(const char* a, int aLength, const char* b, int bLength) {
  int na = TrimmedLength(a, aLength);
  int nb = TrimmedLength(b, bLength);
  int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
    unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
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
