// The start of a bench: the allocator's setting it runs with, so that a benchmark and its reference
// meet the same memory. Kept here, in the benches' own start-up, not in a library they link. The
// portal does not start itself again: it pays for a start-up twice over, and its runs on the
// performance page are no faster with the setting.
#pragma once

#include <unistd.h>

#if defined(__GLIBC__)
#include <sys/auxv.h>
#endif

#include <cstdlib>
#include <string>

#include "platform/db/connection.h"

namespace startup {

// The allocator's setting a program runs with: glibc's malloc asks the kernel for huge pages for all
// the memory it takes, with db::KeepFreedResultMemory's thresholds. Written once, in
// tools/startup/allocator.tunables, which the build and scripts/perfpage read.
inline constexpr const char* kHugePagesTunables = MORVANE_HUGE_PAGES_TUNABLES;

// For a program's main, before anything else: the C library reads its allocator's settings only as
// a program starts, so a process started without kHugePagesTunables starts itself again with them
// (argv unchanged, a GLIBC_TUNABLES of the caller's own kept in front). Without them only the heap's
// first 512 MB are advised for huge pages, and whether a company's pages land there depends on what
// ran before. The program is started again by its own path, not through /proc/self/exe, so that it
// keeps its name (`ps` and `pgrep -x` read the name of the file started). A caller that tunes
// the allocator itself (GLIBC_TUNABLES naming malloc, MALLOC_*_THRESHOLD_) keeps its settings; a
// process that cannot start again runs on.
inline void RunWithHugePages(char** argv) {
#if defined(__GLIBC__)
  // A set-user-id start drops the setting: starting again would not end.
  if (db::AllocatorTunedByCaller() || getauxval(AT_SECURE) || !argv || !argv[0]) return;
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return;
  self.resize(static_cast<size_t>(n));
  const char* own = std::getenv("GLIBC_TUNABLES");
  const std::string before = own ? own : "";
  const std::string value = before.empty() ? std::string(kHugePagesTunables) : before + ":" + kHugePagesTunables;
  if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  // A program replaced or removed since it started ("... (deleted)") is not found: it runs on.
  ::execv(self.c_str(), argv);
  if (own) setenv("GLIBC_TUNABLES", before.c_str(), 1);
  else unsetenv("GLIBC_TUNABLES");
#else
  (void)argv;
#endif
}

}  // namespace startup
