// One step at a time on a project: the tools write files of fixed names
// there (exebat.bat, the logs), so two KELT processes running steps on one
// project at once would spoil each other's runs. A lock file in the project
// says which process runs a step; it goes when the run ends, however it
// ends. A lock whose owner is provably gone (ended, its number taken by
// another process since, the machine rebooted, or copied here with another
// project) is taken over, and so is one that names no owner once no one can
// be writing it; one that cannot be judged from here (another machine's, a
// directory, a file KELT may not read) is named with the way to free it.
#pragma once

#include "ProjectLockFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelt::flow {

inline constexpr const char* kProjectLockFileName = "kelt.lck";

class ProjectLock {
public:
  // Takes the project's lock when it is free (or stale); otherwise the
  // lock is not held and Holder() says who has it.
  explicit ProjectLock(const std::string& projectDirectory);
  ~ProjectLock();
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  bool Held() const { return m_held; }
  // Waits (the event loop running, no polling) until the lock is free and
  // takes it; returns early, without it, when the program is leaving.
  bool Wait();
  // "process 1234", the one running a step on the project now.
  std::string Holder() const;
  // Where the holder cannot be checked from here: the lock file and what to
  // delete to free it. Empty for an owner that runs here.
  std::string WayOut() const;
  // Why the lock cannot be had at all (the project is read-only, ...);
  // empty when it is only busy.
  const std::string& Problem() const { return m_problem; }
  const std::string& Path() const { return m_path; }

private:
  enum class Busy { Owner, Elsewhere, Directory, Unreadable, Nameless };
  bool Try();
  bool Create();
  // Looks at the lock that is there: true when it may be taken over.
  bool Stale();
  void TakeOver();

  std::string m_directory;
  std::string m_path;
  bool m_held = false;
  std::string m_problem;
  int m_fd = -1; // held open, and flock'ed, while the lock is ours
  std::uint64_t m_device = 0;
  std::uint64_t m_inode = 0;
  // What the last look at a busy lock found.
  Busy m_busy = Busy::Owner;
  std::optional<LockOwner> m_owner;
  std::uint64_t m_seenInode = 0;
  std::int64_t m_namelessUntilNs = 0; // when a nameless lock counts as left
};

// The text a step refused for a busy project shows.
std::string ProjectBusyText(const ProjectLock& lock);
// The line a run without a window says while it waits for the lock.
std::string ProjectWaitText(const ProjectLock& lock);

} // namespace kelt::flow
