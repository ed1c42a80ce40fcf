// Processes of this computer, for the records that name their holder by process id.
#pragma once

#include <functional>
#include <string>

namespace com {

// True when process `pid` has ended: it no longer exists, or it is a zombie its parent has not
// reaped yet (which still answers kill(pid, 0) but holds nothing any more).
bool ProcessEnded(int pid);

// This computer's host name ("localhost" when it has none).
std::string HostName();

// Which run of process `pid` this is: the computer's boot id and the process's start time since
// boot. A process id is used again after its process ended (or after a restart), so a record that
// keeps the pid keeps this beside it: another tag for a living pid means another process. ""
// when the process does not exist or the system does not tell.
std::string ProcessTag(int pid);

// A process as a record of what it holds names it: its computer's host name, its id (0: the record
// names none) and which run of that id it is (its ProcessTag; "" where the record does not keep
// it).
struct ProcessRun {
  std::string host;
  int pid = 0;
  std::string tag;
};
// This process (asked again in a child process, whose id differs).
const ProcessRun& ThisProcessRun();
// Whether the holder a record names has ended, so that what it holds is free: a process of this
// computer that no longer runs, or whose id now names another run (a process started since, or
// the computer restarted). One of another computer, one the record does not name, and one whose
// run cannot be told still hold. A record may keep the host and the tag in a form of its own
// (a scratch file's name keeps a hash of each): `kept` turns this computer's host name and a
// living process's tag into that form.
bool ProcessRunEnded(const ProcessRun& holder, const std::function<std::string(const std::string&)>& kept = {});

// The build id the linker gave the loaded program or library that holds `address` (a function of
// it), in hexadecimal: it changes with every build of different code. "" when it has none.
std::string BuildIdOf(const void* address);

}  // namespace com
