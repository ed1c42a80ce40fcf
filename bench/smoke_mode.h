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

// `full` in a measured run, `smoke` in a smoke run.
inline int Sized(int full, int smoke) { return Smoke() ? smoke : full; }

}  // namespace bench
