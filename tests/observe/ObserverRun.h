// Running kelt-observe from the tests: on the test tool, in a process group
// of its own (so a test can signal "the session"), with the list it wrote
// read back, and a look at /proc for what is left of the processes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "core/AccessList.h"

namespace kelt::test {

// The observer and the two builds of the test tool, by path.
std::string ObserverProgram();
std::string ToolProgram(bool staticBuild);

struct ObserverStart {
  std::vector<std::string> command; // PROGRAM ARG...
  std::string outFile;
  std::string directory;                // where it starts
  std::vector<std::string> environment; // NAME=VALUE added
  std::string stderrFile;               // empty: the test's own
};

// The observer's pid, also its process group; -1 when it did not start.
pid_t StartObserver(const ObserverStart& start);
// Its wait status.
int WaitObserver(pid_t pid);

// The state letter of a process in /proc ('R', 'S', 't', 'Z', ...), or 0
// when there is no such process any more.
char ProcessState(pid_t pid);
// Neither running nor stopped: gone or a zombie.
bool IsDead(pid_t pid);

// The pids a test tool appended to a file, one a line.
std::vector<pid_t> PidsIn(const std::string& file);

std::optional<AccessList> ReadAccessList(const std::string& file);

// "R prog /path" for each access, as the tables write their expectations.
std::vector<std::string> AccessLines(const AccessList& list);

} // namespace kelt::test
