// The benches' smoke mode: with MORVANE_BENCH_SMOKE=1 in the environment a bench takes its smallest
// sizes, so that CTest can run every bench once in seconds and a bench that aborts fails there.
#pragma once

#include <cstdlib>
#include <cstring>

namespace bench {

inline bool Smoke() {
  const char* v = std::getenv("MORVANE_BENCH_SMOKE");
  return v && *v && std::strcmp(v, "0") != 0;
}

// MORVANE_BENCH_TIMES=N: a measured run on N times the data (1 without it), for the growth of a
// path at ten times its size.
inline int Times() {
  const char* v = std::getenv("MORVANE_BENCH_TIMES");
  const int n = v ? std::atoi(v) : 1;
  return n > 1 ? n : 1;
}

// `full` (times Times()) in a measured run, `smoke` in a smoke run.
inline int Sized(int full, int smoke) { return Smoke() ? smoke : full * Times(); }

}  // namespace bench
