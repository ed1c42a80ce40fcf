// SQLite connections handed from one part of the process to the next that opens the same file.
// SQLite reads and parses a database's whole schema once per connection: the folder check that
// has just read a file's schema keeps its connection here, and the suite's store of that file
// takes it instead of opening (and parsing) again.
#pragma once

#include <string>

struct sqlite3;

namespace db {

// Keeps `handle`, open on `file` (read-write, SQLite's default threading, nothing else set), for
// the next TakeHandle of that file. A handle already kept for the file is closed.
void KeepHandle(const std::string& file, sqlite3* handle);
// The handle kept for `file`, which the caller now owns; nullptr when none is kept.
sqlite3* TakeHandle(const std::string& file);
// Closes the handle kept for `file`, if nobody took it.
void CloseKeptHandle(const std::string& file);

}  // namespace db
