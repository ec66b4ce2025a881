// Programs run as another user of the machine, for the tests of what KELT
// counts as this user's programs. Only root can do so.
#pragma once

#include <sys/types.h>

#include <string>

namespace kelt::test {

// The user id programs are run as ("nobody").
inline constexpr uid_t kOtherUser = 65534;

// Whether this process may run programs as another user.
bool CanRunAsOtherUser();

// Runs the program with one argument as kOtherUser and returns once it is
// executing (its process id), or -1 when it could not be started. The
// caller ends it (kill and waitpid).
pid_t StartAsOtherUser(const std::string& program, const std::string& argument);

} // namespace kelt::test
