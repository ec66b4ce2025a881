// One step at a time on a project: the tools write files of fixed names
// there (exebat.bat, the logs), so two KELT processes running steps on one
// project at once would spoil each other's runs. A lock file in the project
// says which process runs a step; it goes when the run ends, however it
// ends (a process killed outright leaves a stale file, which the next run
// takes over).
#pragma once

#include <memory>
#include <string>

class QLockFile;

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
  // Why the lock cannot be had at all (the project is read-only, ...);
  // empty when it is only busy.
  const std::string& Problem() const { return m_problem; }

private:
  bool Try();

  std::string m_path;
  std::unique_ptr<QLockFile> m_file;
  bool m_held = false;
  std::string m_problem;
};

// The text a step refused for a busy project shows.
std::string ProjectBusyText(const ProjectLock& lock);

} // namespace kelt::flow
