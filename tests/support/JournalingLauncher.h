// A launcher port for tests: journals every start (command text, program,
// arguments, style), every key group and every wait, and plays a scripted
// world of tasks and windows. Started programs appear as running tasks with
// a titled window until they are waited for, so single-instance checks and
// waits behave as with real programs.
#pragma once

#include "core/LauncherPort.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelt::test {

struct LaunchRecord {
  std::string
      text; // Command::Text(), the command line as the user would type it
  std::string program;
  std::vector<std::string> arguments;
  WindowStyle style = WindowStyle::Normal;
  std::int64_t pid = 0;
  Lifetime lifetime = Lifetime::Waited;
  std::string directory; // where RunCaptured ran it
};

class JournalingLauncher final : public LauncherPort {
public:
  // Installs itself as the process-wide port; the previous one comes back
  // when it is destroyed.
  JournalingLauncher();
  ~JournalingLauncher() override;
  JournalingLauncher(const JournalingLauncher&) = delete;
  JournalingLauncher& operator=(const JournalingLauncher&) = delete;

  using LauncherPort::Start;
  StartResult Start(const Command& command, WindowStyle style,
                    Lifetime lifetime) override;
  std::string FindProgram(const std::string& word) override;
  bool IsAlive(std::int64_t pid) override;
  ToolResult WaitForExit(std::int64_t pid) override;
  void WaitForStartup(std::int64_t pid,
                      std::chrono::milliseconds timeout) override;
  std::vector<TaskEntry> Tasks() override { return tasks; }
  std::vector<TopLevelWindow> Windows() override { return windows; }
  KeysResult SendKeys(const std::string& group) override;
  void WaitForChange(const std::vector<std::int64_t>& pids) override;
  // Called when End ends the program, with exit status 0.
  void NotifyExit(std::int64_t pid,
                  std::function<void(const ToolResult&)> done) override;
  // Journals the run like a start ("run <text>"), fails like Start, and
  // answers with what onRunCaptured gives: by default exit status 0 and no
  // output.
  CapturedRun RunCaptured(const Command& command,
                          const std::string& directory) override;

  // Adds a running program: a task and, when the title is not empty, its
  // window. Returns its pid.
  std::int64_t AddRunning(const std::string& moduleName,
                          const std::string& title);
  // Ends a program: its task and windows go, and who waits for its exit
  // is told.
  void End(std::int64_t pid);

  // --- the scripted world ---
  std::vector<TaskEntry> tasks;
  std::vector<TopLevelWindow> windows;
  // Program words (any case, ".exe" ignored) FindProgram does not find.
  std::set<std::string> missingPrograms;
  // When set, only these program words (any case, ".exe" ignored) exist:
  // FindProgram finds no other, and Start fails ("not found") for them.
  std::optional<std::set<std::string>> installedPrograms;
  std::string startError; // when not empty, Start fails with it
  std::string keysError;  // when not empty, SendKeys fails with it
  ToolResult exit = ToolResult::ExitedWith(0); // what WaitForExit reports
  bool startedShowWindow = true;
  // Module name of a started program by its lower-case word without ".exe";
  // other words give their own name.
  std::map<std::string, std::string> moduleNames = {{"wavel", "SKTCH450"}};
  // Called for each start, e.g. to write the files the tool would leave.
  std::function<void(const LaunchRecord&)> onStart;
  // The answer of a RunCaptured run.
  std::function<CapturedRun(const LaunchRecord&)> onRunCaptured;
  // Called by WaitForChange; by default the watched programs end.
  std::function<void(const std::vector<std::int64_t>&)> onWaitForChange;

  // --- what happened ---
  std::vector<LaunchRecord> starts;
  std::vector<std::string> keyGroups;
  std::vector<std::int64_t> exitWaits;
  int changeWaits = 0;
  // Everything in order: "start <text>", "run <text>" (RunCaptured),
  // "keys <group>", "wait-exit <n>" (n = index of the start),
  // "wait-startup <n>", "wait-change".
  std::vector<std::string> events;

private:
  int StartIndex(std::int64_t pid) const;
  LauncherPort* m_previous = nullptr;
  std::int64_t m_nextPid = 1000;
  std::map<std::int64_t, std::vector<std::function<void(const ToolResult&)>>>
      m_onExit;
};

} // namespace kelt::test
