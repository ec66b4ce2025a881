// How the observer's tests start it and look at what it left.
#include "ObserverRun.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

// Starts the observer as a child process, collects its wait status, and turns what it and the test
// tool left behind into values a test can compare. A test passes the pid from StartObserver to
// WaitObserver, and reads the access list once the observer has ended. The process checks read
// /proc afresh at each call, so their answer holds only for that moment.
extern char** environ;

namespace kelt::test {

std::string ObserverProgram() {
  return KELT_OBSERVE_PROGRAM;
}

std::string ToolProgram(bool staticBuild) {
  return staticBuild ? KELT_OBSERVED_TOOL_STATIC : KELT_OBSERVED_TOOL;
}

pid_t StartObserver(const ObserverStart& start) {
  std::vector<std::string> args{ObserverProgram(), start.outFile};
  args.insert(args.end(), start.command.begin(), start.command.end());
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    env.emplace_back(*e);
  env.insert(env.end(), start.environment.begin(), start.environment.end());
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added, so a relative stderrFile is resolved inside
  // start.directory.
  if (!start.directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, start.directory.c_str());
  if (!start.stderrFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     start.stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child lead a new group numbered by its own pid, which keeps signals to that
  // group away from the test process.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(),
                  envp.data()) != 0)
    pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitObserver(pid_t pid) {
  int status = 0;
  // A signal handled during the wait interrupts it with EINTR, which says nothing about the child,
  // so the wait is repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

char ProcessState(pid_t pid) {
  const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  // "pid (name) S ...": the name may hold blanks and parentheses.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size())
    return 0;
  return stat[close + 2];
}

bool IsDead(pid_t pid) {
  const char state = ProcessState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

std::vector<pid_t> PidsIn(const std::string& file) {
  std::vector<pid_t> pids;
  std::istringstream in(ReadBytes(file));
  pid_t pid = 0;
  // Reading stops at the end or at the first text that is not a number; "12\n34\n" gives 12 and
  // 34, an empty file no pids.
  while (in >> pid)
    pids.push_back(pid);
  return pids;
}

std::optional<AccessList> ReadAccessList(const std::string& file) {
  return DecodeAccessList(ReadBytes(file));
}

std::vector<std::string> AccessLines(const AccessList& list) {
  std::vector<std::string> lines;
  for (const FileAccess& a : list.accesses)
    lines.push_back(std::string(1, static_cast<char>(a.kind)) + " " +
                    a.program + " " + a.path);
  return lines;
}

} // namespace kelt::test
