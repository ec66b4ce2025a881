// The processes of this machine as /proc shows them, read in one pass: who
// is whose parent, which session and group each is in, and who runs it. The
// one place that walks /proc; the launcher finds the processes of a start
// (its session, its marked descendants) and the task list here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelt {

struct ProcessEntry {
  std::int64_t pid = 0;
  std::int64_t parent = 0;
  std::int64_t group = 0;
  std::int64_t session = 0;
  char state = 0;         // as the kernel shows it: 'R', 'S', 'Z', ...
  std::string name;       // the process name the kernel keeps (15 characters)
  std::int64_t user = -1; // the user it runs as

  // Not ended: neither a zombie nor dead.
  bool Live() const { return state != 'Z' && state != 'X'; }
};

// Every process, zombies included; one that ends while it is read is left
// out.
std::vector<ProcessEntry> ProcessTable();

// The live processes whose session is the given one.
std::vector<std::int64_t> SessionMembers(std::int64_t session);
// The live processes whose parent is the given one.
std::vector<std::int64_t> ChildrenOf(std::int64_t parent);
// The live processes of the table that descend from `ancestor`: its
// children, their children, and so on.
std::vector<std::int64_t> Descendants(const std::vector<ProcessEntry>& table,
                                      std::int64_t ancestor);

// A file of the process's /proc directory (environ, cmdline), whole; empty
// when the process has gone or the file cannot be read.
std::string ProcFile(std::int64_t pid, const char* name);

} // namespace kelt
