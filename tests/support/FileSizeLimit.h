#pragma once
// Runs a step in a child process whose files may grow to a given size at most, so a
// larger write fails there as on a full disk, while the test's own process keeps its
// limits. The step's result comes back as the child's exit code.
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The step's result (0 to 95), 96 when it threw, or -1 when the child did not end by
// itself.
inline int InChildWithFileSizeLimit(rlim_t bytes, const std::function<int()>& step) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails (EFBIG) instead of ending the child
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(97);
    int code = 96;
    try {
      code = step();
    } catch (...) {
    }
    ::_exit(code);
  }
  if (child < 0) return -1;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
