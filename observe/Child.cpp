// The child's steps between fork and the tool's exec. Only calls that are
// safe after fork are made here, and each failure has its own "why".
#include "Child.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "SyscallFilter.h"
#include "observe/preload/AccessLog.h"

namespace kelt::observe {
namespace {

void Send(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    done += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void Exec(const ChildSetup& setup) {
  if (setup.program != nullptr)
    execv(setup.program, setup.command);
  else
    execvp(setup.command[0], setup.command);
  const std::string message = std::string("kelt-observe: ") + setup.command[0] +
                              ": " + std::strerror(errno) + "\n";
  Send(STDERR_FILENO, message);
  _exit(127);
}

[[noreturn]] void ExecUntraced(const ChildSetup& setup,
                               const std::string& why) {
  Send(setup.requestFd, "U" + why);
  Exec(setup);
}

std::string Failed(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

void RunChild(const ChildSetup& setup) {
  for (std::size_t i = 0; i < std::size(kSessionSignals); ++i)
    sigaction(kSessionSignals[i], &setup.sessionActions[i], nullptr);

  // Test hook: behave as where tracing is refused (a container, a ptrace
  // policy), so the untraced way can be tried on any machine.
  const char* refuse = std::getenv("KELT_OBSERVE_REFUSE");
  if (refuse != nullptr && std::strcmp(refuse, "1") == 0) {
    ChildSetup untraced = setup;
    untraced.program = nullptr;
    ExecUntraced(untraced, "ptrace: refused (KELT_OBSERVE_REFUSE=1)");
  }

  Send(setup.requestFd, "S");
  char answer = 'U';
  while (read(setup.answerFd, &answer, 1) < 0 && errno == EINTR) {
  }
  if (answer != 'T') {
    ChildSetup untraced = setup;
    untraced.program = nullptr;
    Exec(untraced); // the parent knows why
  }
  if (setup.preload) {
    for (char* const* e = setup.environment; *e != nullptr; ++e)
      putenv(*e);
    unsetenv(KELT_TRACED_VARIABLE);
    Exec(setup);
  }

  // Only once traced: a filter that returns RET_TRACE without a tracer
  // fails every file call.
  unsetenv(KELT_LOG_VARIABLE);
  const std::string why = PutOnFilter();
  if (!why.empty())
    ExecUntraced(setup, why);
  Exec(setup);
}

std::string PutOnFilter() {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) < 0)
    return Failed("prctl");
  std::vector<sock_filter> filter = FileCallFilter();
  const sock_fprog program{static_cast<unsigned short>(filter.size()),
                           filter.data()};
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) < 0)
    return Failed("seccomp");
  return {};
}

void RunFiltered(const char* path, char** argv) {
  const std::string why = PutOnFilter();
  if (!why.empty())
    Send(STDERR_FILENO, "kelt-observe: " + why + "\n");
  execv(path, argv);
  Send(STDERR_FILENO, std::string("kelt-observe: ") + path + ": " +
                          std::strerror(errno) + "\n");
  _exit(127);
}

} // namespace kelt::observe
