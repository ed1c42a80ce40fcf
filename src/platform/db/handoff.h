// SQLite connections handed from one part of the process to the next that opens the same file.
// SQLite reads and parses a database's whole schema once per connection: the folder check that
// has just read a file's schema keeps its connection here, and the first connection or store of
// that file takes it instead of opening (and parsing) again. A data-layer connection that took
// it lends it back to the suite's stores of the file between its own statements.
#pragma once

#include <string>

struct sqlite3;

namespace db {

// Keeps `handle`, open on `file` (read-write, without SQLite's own locking of the handle: whoever
// takes it uses it from one thread at a time; nothing else set), for the next TakeHandle of that
// file. A handle already kept for the file is closed.
void KeepHandle(const std::string& file, sqlite3* handle);
// The handle kept for `file`, which the caller now owns; nullptr when none is kept.
sqlite3* TakeHandle(const std::string& file);
// Closes the handle kept for `file`, if nobody took it.
void CloseKeptHandle(const std::string& file);

// A connection on `file` offers `handle` to the file's stores, on the calling thread only, until
// EndLending. One lender per file: a later offer for the file is ignored.
void LendHandle(const std::string& file, sqlite3* handle);
void EndLending(sqlite3* handle);
// The handle lent for `file` when the caller runs on the lender's thread and the handle is idle:
// no transaction open on it and no statement of it running. A statement run on it then sees what
// one on a connection of its own would see, save the lender's temporary tables. nullptr otherwise.
sqlite3* BorrowHandle(const std::string& file);

}  // namespace db
