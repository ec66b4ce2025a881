// The tracing side of kelt-observe: follows the tool and every process and
// thread it starts through their file-call stops, records what each did to
// which file, passes their signals on, and returns when the tool's own
// process has ended. A process without the file-call filter (one that the
// preload library observes) stops only when it forks, runs a program or
// gets a signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <sys/types.h>

#include "AccessSet.h"

namespace kelt::observe {

// What the threads of one process share.
struct Process {
  std::string program; // base name of what it runs, for its accesses
  std::string cwd;     // valid while cwdKnown
  bool cwdKnown = false;
  std::string execName; // what its last exec call asked to run
};

class Tracer {
public:
  // `child` is seized with the observer's options and runs as `first`.
  Tracer(pid_t child, Process first);

  // Serves stops until the child has ended; its wait status.
  int Run();
  const AccessSet& Accesses() const { return m_accesses; }

private:
  void OnStop(pid_t tid, int status);
  void OnNewTask(pid_t tid, int event);
  void OnExecDone(pid_t tid);
  void OnFileCall(pid_t tid, Process& process);
  void OnOpen(pid_t tid, Process& process, int dirfd, std::uint64_t name,
              std::uint64_t flags);
  void OnExec(pid_t tid, Process& process, int dirfd, std::uint64_t name,
              std::uint64_t flags);
  void OnLookUp(pid_t tid, Process& process, int dirfd, std::uint64_t name,
                bool follow);
  void OnWrite(pid_t tid, Process& process, int dirfd, std::uint64_t name);
  void OnMkdir(pid_t tid, Process& process, int dirfd, std::uint64_t name);

  // The absolute, normalised name a call's (dirfd, name) arguments mean,
  // in m_path; false when it cannot be read or means no name.
  bool Resolve(pid_t tid, Process& process, int dirfd, std::uint64_t name,
               bool emptyIsFd = false);
  bool ReadString(pid_t tid, std::uint64_t address, std::string& out);
  bool ReadLink(const std::string& link, std::string& out);
  void Resume(pid_t tid, int signal);

  pid_t m_child;
  std::unordered_map<pid_t, std::shared_ptr<Process>> m_tasks;
  // New tasks whose first stop came before their parent's fork event: held
  // until that event says whose they are.
  std::unordered_set<pid_t> m_unclaimed;
  AccessSet m_accesses;
  // Reused buffers: the stop path allocates nothing once they have grown.
  std::string m_name;
  std::string m_base;
  std::string m_path;
  std::string m_link;
};

} // namespace kelt::observe
