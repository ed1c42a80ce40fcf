// Processes named by records: whether one has ended, and which run of its id it is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/com/process.h"

namespace {

TEST(ProcessTest, AnEndedProcessAndTheRunOfAnId) {
  const int self = static_cast<int>(::getpid());
  const std::string tag = com::ProcessTag(self);
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(com::ProcessTag(self), tag);  // the same run, asked again
  EXPECT_FALSE(com::ProcessEnded(self));
  EXPECT_FALSE(com::HostName().empty());

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  pid_t child = ::fork();
  if (child == 0) {
    char byte;
    ::close(pipe[1]);
    if (::read(pipe[0], &byte, 1) < 0) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipe[0]);
  const std::string childTag = com::ProcessTag(child);
  // One boot, another process: the boot id is shared, the start time is the child's own.
  EXPECT_FALSE(childTag.empty());
  EXPECT_EQ(childTag.substr(0, childTag.find(' ')), tag.substr(0, tag.find(' ')));
  EXPECT_FALSE(com::ProcessEnded(child));

  // Killed and not reaped (a zombie): ended, though its id still answers.
  ::kill(child, SIGKILL);
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
  EXPECT_TRUE(com::ProcessEnded(child));
  ::waitpid(child, nullptr, 0);
  ::close(pipe[1]);
  EXPECT_TRUE(com::ProcessEnded(child));
  EXPECT_EQ(com::ProcessTag(child), "");
  EXPECT_FALSE(com::ProcessEnded(0));
  EXPECT_EQ(com::ProcessTag(-1), "");
}

// The one rule of every record that names its holder by process: a holder of this computer whose
// process has ended, or whose id now names another run (the id used again), is gone; one of another
// computer, one the record does not name, one of a run that cannot be told, and a living run, hold.
// A record that keeps the host and the run in a form of its own (a hash) is read the same way.
TEST(ProcessTest, WhetherARecordsHolderHasEnded) {
  const int self = static_cast<int>(::getpid());
  const std::string host = com::HostName(), tag = com::ProcessTag(self);
  ASSERT_FALSE(tag.empty());
  const pid_t reaped = ::fork();
  if (reaped == 0) ::_exit(0);
  ::waitpid(reaped, nullptr, 0);
  const pid_t living = ::fork();
  if (living == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string livingTag = com::ProcessTag(living);
  // The same boot, an earlier start: the id's run before this one.
  const std::string earlier = livingTag.substr(0, livingTag.find(' ')) + " 1";
  const struct {
    const char* name;
    com::ProcessRun holder;
    bool ended;
  } cases[] = {
      {"this process", {host, self, tag}, false},
      {"this process's id under another run", {host, self, earlier}, true},
      {"a living process", {host, living, livingTag}, false},
      {"a living process's id under another run", {host, living, earlier}, true},
      {"a living process, its run not kept", {host, living, ""}, false},
      {"a process that ended", {host, reaped, ""}, true},
      {"a process that ended, its run kept", {host, reaped, earlier}, true},
      {"another computer's", {host + "-other", reaped, ""}, false},
      {"no process named", {host, 0, ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(com::ProcessRunEnded(c.holder), c.ended);
    // Kept as hashes: the same answers.
    auto hash = [](const std::string& text) { return std::to_string(std::hash<std::string>{}(text)); };
    const com::ProcessRun kept{hash(c.holder.host), c.holder.pid, c.holder.tag.empty() ? "" : hash(c.holder.tag)};
    EXPECT_EQ(com::ProcessRunEnded(kept, hash), c.ended);
  }
  EXPECT_EQ(com::ThisProcessRun().pid, self);
  EXPECT_EQ(com::ThisProcessRun().tag, tag);
  ::kill(living, SIGKILL);
  ::waitpid(living, nullptr, 0);
}

}  // namespace

TEST(ProcessTest, TheBuildIdOfTheObjectThatHoldsAFunction) {
  // This program's own function and the C library's come from two objects, each with its id.
  const std::string own = com::BuildIdOf(reinterpret_cast<const void*>(&com::BuildIdOf));
  const std::string libc = com::BuildIdOf(reinterpret_cast<const void*>(&::getpid));
  EXPECT_GE(own.size(), 16u);
  EXPECT_EQ(own.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_FALSE(libc.empty());
  EXPECT_NE(own, libc);
  EXPECT_EQ(own, com::BuildIdOf(reinterpret_cast<const void*>(&com::ProcessEnded)));
  // Memory of no loaded object has none.
  const auto heap = std::make_unique<int>(1);
  EXPECT_EQ(com::BuildIdOf(heap.get()), "");
}
