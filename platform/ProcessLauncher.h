// The launcher port on a POSIX desktop: programs started with posix_spawn
// in a session of their own, marked in their
// environment so that what they start is known as theirs even when it
// leaves the session (KELT is the subreaper of them all), reaped through
// process file descriptors whenever the event loop runs, waited for with a
// nested event loop that sleeps until the end; tasks from /proc; windows,
// styles and change events from X11; keys through libxdo.
//
// It is also the reaper of what it started: once KELT is being stopped (a
// stop signal, a broken pipe), a program started to be waited for whose
// wait KELT's end cuts short, or that is still running when the launcher
// goes, is stopped with everything it started (terminate, kill after
// kStopGrace) and reaped, so no waited tool outlives KELT or writes on
// after its project's lock is gone. A program left running for the
// designer keeps running, and so does everything when the designer leaves.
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

  using LauncherPort::Start;
  StartResult Start(const Command& command, WindowStyle style,
                    Lifetime lifetime) override;
  std::string FindProgram(const std::string& word) override;
  bool IsAlive(std::int64_t pid) override;
  ToolResult WaitForExit(std::int64_t pid) override;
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
                  std::function<void(const ToolResult&)> done) override;
  void StopWaitedAtEnd() override { m_stopWaitedAtEnd = true; }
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
                    Lifetime lifetime, const SpawnSetup* setup);
  X11Windows* Display();
  // Collects the program's end when it has ended (block: waits for it).
  void Reap(Child& child, bool block = false);
  // The live processes of a start: its session, and our descendants that
  // carry its mark.
  std::vector<std::int64_t> Members(std::int64_t pid);
  // Reaps the adopted processes of our programs that have ended.
  void ReapAdopted();
  // Stops what is left of a start and reaps it, without the event loop
  // (KELT is ending): terminate, then kill after kStopGrace.
  void Reclaim(Child& child);
  // Sleeps (no event loop) until no process of the start is left or the
  // time has passed; true when none is left.
  bool AwaitSessionEnd(std::int64_t pid, std::chrono::milliseconds timeout);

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
  bool m_stopWaitedAtEnd = false;
};

// This user's running processes from /proc (those running with this
// process's effective user), without zombies. The module name is the
// process name the kernel keeps (the base name of the executed file, or the
// name the program gave itself), without its extension.
std::vector<TaskEntry> ProcTasks();

} // namespace kelt
