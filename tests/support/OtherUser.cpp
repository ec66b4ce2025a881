// Starting a program as another user.
#include "OtherUser.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelt::test {

bool CanRunAsOtherUser() {
  return ::geteuid() == 0;
}

pid_t StartAsOtherUser(const std::string& program,
                       const std::string& argument) {
  // The pipe closes on the exec, so reading its end returns once the child
  // runs the program as the other user (or has given up).
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0)
    return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    if (::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0)
      ::execl(program.c_str(), program.c_str(), argument.c_str(),
              static_cast<char*>(nullptr));
    const char failed = 1;
    (void)!::write(ready[1], &failed, 1);
    ::_exit(127);
  }
  ::close(ready[1]);
  char byte = 0;
  const ssize_t got = pid > 0 ? ::read(ready[0], &byte, 1) : -1;
  ::close(ready[0]);
  if (pid > 0 && got != 0) {
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

} // namespace kelt::test
