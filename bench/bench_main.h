// The benches' main: the process set up as the portal sets up its own (the allocator keeps freed
// result memory: db::KeepFreedResultMemory), then the benchmarks; 1 for a flag it does not know.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/db/connection.h"

namespace bench {

inline int RunBenchmarkMain(int argc, char** argv) {
  db::KeepFreedResultMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
