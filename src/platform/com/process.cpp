/*
 * Tells whether a process still runs, and which run of its id is meant, from kill, /proc and the
 * loaded ELF images. ThisProcessRun packs host, pid and tag into a record; ProcessRunEnded later
 * judges such a record by its host, then by ProcessEnded, then by its tag. Where the system gives
 * no answer, the holder counts as still running. BuildIdOf stands apart and reads the notes of the
 * image around an address.
 */
#include "platform/com/process.h"

#include <elf.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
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
  // The last parenthesis is sought because the name may hold some itself: in "7 (a) b) S 1" the
  // fields begin at S.
  size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return "";
  return text.substr(close + 2);
}

}  // namespace

bool ProcessEnded(int pid) {
  // kill takes zero and negative ids as process groups, so they must not reach it.
  if (pid <= 0) return false;
  // Signal 0 sends nothing and only checks the id. A failure other than ESRCH, such as EPERM,
  // means that the process exists.
  if (kill(pid, 0) != 0) return errno == ESRCH;
  const std::string fields = StatAfterName(pid);
  // Reaped in the meantime, or no /proc to ask: kill decides.
  if (fields.empty()) return kill(pid, 0) != 0 && errno == ESRCH;
  return fields[0] == 'Z' || fields[0] == 'X';
}

std::string HostName() {
  char buf[256] = {0};
  // One byte is held back, so the zeroed last byte ends the name even when it is cut short.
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
  // Each pass overwrites field, leaving the 20th in it; a shorter line puts the stream in a failed
  // state, which the next test catches.
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  if (!fields || field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return "";
  return boot + " " + field;
}

const ProcessRun& ThisProcessRun() {
  static ProcessRun self;
  const int pid = static_cast<int>(::getpid());
  // The pid of 0 in a fresh record makes the first call fill it; after a fork, the parent's pid in
  // the copy does the same.
  if (self.pid != pid) self = ProcessRun{HostName(), pid, ProcessTag(pid)};
  return self;
}

bool ProcessRunEnded(const ProcessRun& holder, const std::function<std::string(const std::string&)>& kept) {
  auto asKept = [&](const std::string& text) { return kept ? kept(text) : text; };
  // A pid means something only on its own host, so a foreign one is settled before the local
  // kernel is asked.
  if (holder.pid <= 0 || holder.host != asKept(HostName())) return false;
  if (ProcessEnded(holder.pid)) return true;
  const std::string now = ProcessTag(holder.pid);
  // now is tested for emptiness before kept converts it, since the converted form of "" need not
  // be empty.
  return !holder.tag.empty() && !now.empty() && asKept(now) != holder.tag;
}

std::string BuildIdOf(const void* address) {
  struct Search {
    uintptr_t address;
    std::string id;
  } search{reinterpret_cast<uintptr_t>(address), {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto& s = *static_cast<Search*>(data);
        bool holds = false;
        for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          holds = ph.p_type == PT_LOAD && s.address >= start && s.address < start + ph.p_memsz;
        }
        // Returning 0 moves on to the next loaded image; any other value ends the iteration.
        if (!holds) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
          const char* end = p + ph.p_memsz;
          // Each note: its header, its name and its descriptor, each padded to four bytes.
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            // Copied rather than cast, so the header may lie at any alignment.
            std::memcpy(&note, p, sizeof note);
            const char* name = p + sizeof note;
            // Rounds up to a multiple of four: a length of 5 takes 8 bytes, a length of 4 stays 4.
            const char* desc = name + ((note.n_namesz + 3) & ~3u);
            // Checked before the name or descriptor is read, so a note running past the segment
            // ends its walk.
            if (desc + note.n_descsz > end) break;
            // The name length of 4 counts the zero byte that ends "GNU".
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              static const char kHex[] = "0123456789abcdef";
              for (unsigned k = 0; k < note.n_descsz; ++k) {
                const auto b = static_cast<unsigned char>(desc[k]);
                s.id += kHex[b >> 4];
                s.id += kHex[b & 15];
              }
              return 1;
            }
            p = desc + ((note.n_descsz + 3) & ~3u);
          }
        }
        return 1;
      },
      &search);
  return search.id;
}

}  // namespace com
