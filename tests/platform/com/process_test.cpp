// Processes named by records: whether one has ended, and which run of its id it is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
