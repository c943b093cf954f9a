// Saves under a failing disk, for the tests of every file written whole.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace savetest {

// Runs `save` in a child process whose files may grow to `limitBytes` at
// most (a write beyond fails with EFBIG; SIGXFSZ is ignored, as a disk
// quota or a full disk would fail the write). Returns 1 when the save
// reported success, 0 when it reported failure, -1 when the child died.
inline int SaveUnderSizeLimit(rlim_t limitBytes, const std::function<bool()>& save) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {limitBytes, limitBytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    ::_exit(save() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  int code = WEXITSTATUS(status);
  return code <= 1 ? code : -1;
}

}  // namespace savetest
