// Bytes in use on the heap, for the benches that state what a result holds.
#pragma once

#include <malloc.h>
#include <sqlite3.h>

#include <cstddef>

namespace bench {

inline size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // large blocks are mapped apart from the heap
}

// What the heap gained between two readings, without what SQLite took for itself (its page
// cache and statements) in between: the part a form's own structures hold.
struct HeapGrowth {
  size_t heap = HeapInUse();
  sqlite3_int64 engine = sqlite3_memory_used();
  double OutsideTheEngine() const {
    const double grown = static_cast<double>(HeapInUse()) - static_cast<double>(heap);
    const double engine_grown = static_cast<double>(sqlite3_memory_used() - engine);
    return grown - engine_grown > 0 ? grown - engine_grown : 0;
  }
};

}  // namespace bench
