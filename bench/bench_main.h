// The benches' main: the process set up as the portal sets up its own (all of malloc's memory
// advised for huge pages: startup::RunWithHugePages; the allocator keeps freed result memory:
// db::KeepFreedResultMemory), then the benchmarks; 1 for a flag it does not know.
//
// Rounds: with MORVANE_BENCH_ROUNDS=N and MORVANE_BENCH_ORDER=name,name,... the named benchmarks run
// one repetition at a time, round after round, each round in the order given and the next in
// reverse; MORVANE_BENCH_ROUNDS_OUT names a file that receives a JSON object a line: the context,
// then each run with its round. A machine whose speed changes for seconds at a time puts a
// benchmark's repetitions, taken one after the other, at other speeds than its reference's; in a
// round the two are taken next to each other, so their ratio within a round holds.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/jsonstring.h"
#include "platform/db/connection.h"
#include "hugepages.h"

namespace bench {

namespace rounds {

inline std::string JsonNumber(double v) {
  std::ostringstream o;
  o << std::setprecision(17) << v;
  return o.str();
}

// The console's report as usual, and each run as a line of the rounds file.
class Reporter : public benchmark::ConsoleReporter {
 public:
  explicit Reporter(std::ofstream& out) : out_(out) {}

  void SetRound(int round) { round_ = round; }

  bool ReportContext(const Context& context) override {
    if (contextDone_) return true;
    contextDone_ = true;
    const std::time_t now = std::time(nullptr);
    char date[40];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S+00:00", std::gmtime(&now));
    std::ostringstream o;
    o << "{\"context\": {\"date\": " << com::JsonString(date) << ", \"num_cpus\": " << context.cpu_info.num_cpus
      << "}}\n";
    out_ << o.str() << std::flush;
    return benchmark::ConsoleReporter::ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::ostringstream o;
      o << "{\"round\": " << round_ << ", \"name\": " << com::JsonString(run.benchmark_name())
        << ", \"run_name\": " << com::JsonString(run.run_name.str()) << ", \"run_type\": \"iteration\""
        << ", \"iterations\": " << run.iterations << ", \"real_time\": " << JsonNumber(run.GetAdjustedRealTime())
        << ", \"cpu_time\": " << JsonNumber(run.GetAdjustedCPUTime()) << ", \"time_unit\": "
        << com::JsonString(benchmark::GetTimeUnitString(run.time_unit));
      if (run.error_occurred)
        o << ", \"error_occurred\": true, \"error_message\": " << com::JsonString(run.error_message);
      for (const auto& [name, counter] : run.counters) o << ", " << com::JsonString(name) << ": " << JsonNumber(counter.value);
      o << "}\n";
      out_ << o.str() << std::flush;
    }
  }

 private:
  std::ofstream& out_;
  int round_ = 0;
  bool contextDone_ = false;
};

// "BM_X/merge:1" matches "BM_X/merge:1" and "BM_X/merge:1/iterations:3/manual_time": how a
// benchmark is run is not what it is.
inline std::string Filter(const std::string& name) {
  return "^" + name + "(/(iterations|repeats|min_time|threads):[0-9.]+|/real_time|/process_time|/manual_time)*$";
}

inline std::vector<std::string> Names(const char* order) {
  std::vector<std::string> names;
  std::istringstream in(order);
  for (std::string n; std::getline(in, n, ',');)
    if (!n.empty()) names.push_back(n);
  return names;
}

// 0 when every round ran every name; 1 for a name no benchmark has, or a file that cannot be written.
inline int Run(int count, const std::vector<std::string>& names, const char* path) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "bench: cannot write %s\n", path);
    return 1;
  }
  Reporter reporter(out);
  for (int round = 0; round < count; ++round) {
    reporter.SetRound(round);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[round % 2 ? names.size() - 1 - i : i];
      if (benchmark::RunSpecifiedBenchmarks(&reporter, Filter(name)) == 0) {
        std::fprintf(stderr, "bench: no benchmark named %s\n", name.c_str());
        return 1;
      }
    }
  }
  return out.good() ? 0 : 1;
}

}  // namespace rounds

inline int RunBenchmarkMain(int argc, char** argv) {
  startup::RunWithHugePages(argv);
  db::KeepFreedResultMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* count = std::getenv("MORVANE_BENCH_ROUNDS");
  const char* order = std::getenv("MORVANE_BENCH_ORDER");
  const char* path = std::getenv("MORVANE_BENCH_ROUNDS_OUT");
  int rc = 0;
  if (count && *count && order && path) {
    rc = rounds::Run(std::atoi(count), rounds::Names(order), path);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return rc;
}

}  // namespace bench
