// The settings of the layer's SQLite connections.
#pragma once

namespace db {

// What every connection runs before its first statement (see Connection::Ready); a bench that
// measures the layer against SQLite's own API opens its reference with the same.
inline constexpr const char* kConnectionPragmas[] = {
    "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON",
    // A database server keeps the company's pages in memory; SQLite's default 2 MB cache does not
    // hold even a year's document headers of a large company, so that every lookup of a header
    // becomes a read from the operating system. 256 MB holds the whole company at a million
    // inventory lines; it is a limit, not an allocation: pages are kept only as they are read.
    "PRAGMA cache_size=-262144"};

}  // namespace db
