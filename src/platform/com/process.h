// Processes of this computer, for the records that name their holder by process id.
#pragma once

namespace com {

// True when process `pid` has ended: it no longer exists, or it is a zombie its parent has not
// reaped yet (which still answers kill(pid, 0) but holds nothing any more).
bool ProcessEnded(int pid);

}  // namespace com
