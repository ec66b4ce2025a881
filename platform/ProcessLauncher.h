// The launcher port on a POSIX desktop: programs started with posix_spawn
// in a session of their own (they outlive KELT), marked in their
// environment so that what they start is known as theirs even when it
// leaves the session (KELT is the subreaper of them all), reaped through
// process file descriptors whenever the event loop runs, waited for with a
// nested event loop that sleeps until the end; tasks from /proc; windows,
// styles and change events from X11; keys through libxdo.
#pragma once

#include "core/LauncherPort.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace kelt {

class X11Windows;
class XdoKeySender;

class ProcessLauncher final : public LauncherPort {
public:
  ProcessLauncher();
  ~ProcessLauncher() override;
  ProcessLauncher(const ProcessLauncher&) = delete;
  ProcessLauncher& operator=(const ProcessLauncher&) = delete;

  StartResult Start(const Command& command, WindowStyle style) override;
  std::string FindProgram(const std::string& word) override;
  bool IsAlive(std::int64_t pid) override;
  ExitResult WaitForExit(std::int64_t pid) override;
  void WaitForStartup(std::int64_t pid,
                      std::chrono::milliseconds timeout) override;
  std::vector<TaskEntry> Tasks() override;
  std::vector<TopLevelWindow> Windows() override;
  KeysResult SendKeys(const std::string& group) override;
  void WaitForChange(const std::vector<std::int64_t>& pids) override;
  bool SignalSession(std::int64_t pid, bool kill) override;
  bool WaitSessionEnd(std::int64_t pid,
                      std::chrono::milliseconds timeout) override;
  void NotifyExit(std::int64_t pid,
                  std::function<void(const ExitResult&)> done) override;
  // In ProcessCapture.cpp.
  CapturedRun RunCaptured(const Command& command,
                          const std::string& directory) override;

  void SetKeyDelay(std::chrono::microseconds delay);
  // Why there is no window list (no display), empty when there is one.
  std::string DisplayProblem();

private:
  struct Child;
  // What a captured run changes in a start: its directory and where its
  // standard output and error go (standard input is empty).
  struct SpawnSetup {
    std::string directory;
    int output = -1;
    int errors = -1;
  };
  StartResult Spawn(const Command& command, WindowStyle style,
                    const SpawnSetup* setup);
  X11Windows* Display();
  void Reap(Child& child);
  // The live processes of a start: its session, and our descendants that
  // carry its mark.
  std::vector<std::int64_t> Members(std::int64_t pid);
  // Reaps the adopted processes of our programs that have ended.
  void ReapAdopted();

  std::map<std::int64_t, std::unique_ptr<Child>> m_children;
  // Every program started here leads a session of its own, named by its
  // pid: the only sessions a Stop may signal. With the mark of its start.
  std::map<std::int64_t, std::string> m_sessions;
  std::int64_t m_starts = 0;
  // Processes of our programs that KELT may adopt (their parent goes),
  // reaped once they end; with the start they belong to.
  std::map<std::int64_t, std::int64_t> m_adopted;
  std::unique_ptr<X11Windows> m_x11;
  bool m_x11Tried = false;
  std::string m_x11Error;
  std::unique_ptr<XdoKeySender> m_keys;
};

// This user's running processes from /proc (those running with this
// process's effective user), without zombies. The module name is the
// process name the kernel keeps (the base name of the executed file, or the
// name the program gave itself), without its extension.
std::vector<TaskEntry> ProcTasks();

} // namespace kelt
