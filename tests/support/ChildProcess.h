// Programs a test starts (the device shell, Bytrove, the monitor, a private
// X server) die with the test program: a test that crashes or is killed by
// CTest's timeout leaves nothing behind, above all no device shell that
// would make the next test programs on the display skip or fail.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

// The child's pid, or -1. The child runs `program` with `args` (its stdout
// into the host file `stdoutPath`, its stderr appended to `stderrPath`, when
// given), and the kernel kills it when the thread that started it ends.
inline pid_t StartChild(const std::string& program, const std::vector<std::string>& args = {},
                        const std::string& stdoutPath = {}, const std::string& stderrPath = {}) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the test ended before the request took
  if (!stdoutPath.empty()) {
    const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    close(out);
  }
  if (!stderrPath.empty()) {
    const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    close(err);
  }
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace testsupport
