#include "platform/com/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace com {

namespace {

// The fields of /proc/<pid>/stat after the command name (which may hold blanks and parentheses):
// the process's state first. Empty when the process or /proc is not there.
std::string StatAfterName(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return "";
  size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return "";
  return text.substr(close + 2);
}

}  // namespace

bool ProcessEnded(int pid) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0) return errno == ESRCH;
  const std::string fields = StatAfterName(pid);
  // Reaped in the meantime, or no /proc to ask: kill decides.
  if (fields.empty()) return kill(pid, 0) != 0 && errno == ESRCH;
  return fields[0] == 'Z' || fields[0] == 'X';
}

std::string HostName() {
  char buf[256] = {0};
  if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
  return buf;
}

std::string ProcessTag(int pid) {
  if (pid <= 0) return "";
  static const std::string boot = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id;
  }();
  if (boot.empty()) return "";
  // The start time is the 22nd field of the line, the 20th after the name.
  std::istringstream fields(StatAfterName(pid));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  if (!fields || field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return "";
  return boot + " " + field;
}

const ProcessRun& ThisProcessRun() {
  static ProcessRun self;
  const int pid = static_cast<int>(::getpid());
  if (self.pid != pid) self = ProcessRun{HostName(), pid, ProcessTag(pid)};
  return self;
}

bool ProcessRunEnded(const ProcessRun& holder, const std::function<std::string(const std::string&)>& kept) {
  auto asKept = [&](const std::string& text) { return kept ? kept(text) : text; };
  if (holder.pid <= 0 || holder.host != asKept(HostName())) return false;
  if (ProcessEnded(holder.pid)) return true;
  const std::string now = ProcessTag(holder.pid);
  return !holder.tag.empty() && !now.empty() && asKept(now) != holder.tag;
}

}  // namespace com
