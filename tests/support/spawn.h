// The portal program started as a user starts it, for the tests that run it whole: in a folder of
// the test, its input from a descriptor (or /dev/null), its output and errors into files of that
// folder named after a tag ("<tag>.out", "<tag>.err").
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace spawn {

// The exit of a child that was to run as another user and could not become one.
inline constexpr int kNoOtherUser = 122;

// Starts `program` with `args` in `dir`; the child's id. The child exits 120 when it cannot enter
// the folder and 121 when the program cannot be run. `otherUser`: a process of root runs the
// program as the user "nobody" (whom permissions stop), or exits kNoOtherUser.
inline pid_t Start(const char* program, const std::filesystem::path& dir, const std::vector<std::string>& args,
                   const std::string& tag, int input = -1, bool otherUser = false) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    dup2(input >= 0 ? input : open("/dev/null", O_RDONLY), 0);
    int out = open((dir / (tag + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((dir / (tag + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (otherUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kNoOtherUser);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(121);
  }
  return pid;
}

// Stops child `pid` and waits until it is stopped, so that nothing it does overlaps what the test
// looks at next. False when it ended instead (its end is then taken).
inline bool Stop(pid_t pid) {
  if (::kill(pid, SIGSTOP) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

// A file's whole text ("" when it cannot be read).
inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace spawn
