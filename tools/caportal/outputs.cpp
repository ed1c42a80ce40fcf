// The files the session's print, preview and export wrote, for the page to offer. Kept apart from
// web.cpp: the HTTP library's system headers name a `struct iface` that the suite's headers'
// namespace would clash with.
#include "platform/suite/output.h"
#include "web.h"

namespace caportal {

std::vector<OutputFile> OutputFiles() {
  std::vector<OutputFile> out;
  for (const auto& job : suite::PrintJobs())
    out.push_back({job.kind, job.title, job.file, suite::MediaType(job.file)});
  return out;
}

}  // namespace caportal
