#include "platform/com/process.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace com {

bool ProcessEnded(int pid) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  // Reaped in the meantime, or no /proc to ask: kill decides.
  if (!std::getline(stat, text)) return kill(pid, 0) != 0 && errno == ESRCH;
  size_t close = text.rfind(')');  // the command name may hold blanks and parentheses
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  char state = text[close + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace com
