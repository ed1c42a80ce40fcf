// Processes of this computer, for the records that name their holder by process id.
#pragma once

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

}  // namespace com
