// The launcher port of a run without windows, over the real one: console
// tools run as usual; a window program is not started (the run notes which
// one was asked for and ends saying so); and a file shown in Notepad is
// written to standard output instead, unless its text has already been
// passed through while the tool wrote it.
#pragma once

#include "core/LauncherPort.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace kelt::cli {

// True for the programs that only run with a window of their own (the
// suite's applications, the vendor's design manager, debugger and cable
// program). Notepad is not among them: its file is passed through.
bool IsWindowProgram(const std::string& programWord);

class HeadlessLauncher final : public LauncherPort {
public:
  explicit HeadlessLauncher(LauncherPort& real, std::FILE* out = stdout);

  using LauncherPort::Start;
  StartResult Start(const Command& command, WindowStyle style,
                    Lifetime lifetime) override;
  std::string FindProgram(const std::string& word) override;
  bool IsAlive(std::int64_t pid) override;
  ToolResult WaitForExit(std::int64_t pid) override;
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return m_real.Tasks(); }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  KeysResult SendKeys(const std::string&) override {
    return {false, "there is no window to type into"};
  }
  void WaitForChange(const std::vector<std::int64_t>& pids) override;
  bool SignalSession(std::int64_t pid, bool kill) override;
  bool WaitSessionEnd(std::int64_t pid,
                      std::chrono::milliseconds timeout) override;
  void NotifyExit(std::int64_t pid,
                  std::function<void(const ToolResult&)> done) override;
  void StopWaitedAtEnd() override { m_real.StopWaitedAtEnd(); }
  // The cluster's commands and other console programs whose output is
  // their answer run as usual.
  CapturedRun RunCaptured(const Command& command,
                          const std::string& directory) override;

  // The window program the run asked for, empty when none.
  const std::string& WindowProgramAsked() const { return m_windowProgram; }
  // A file already passed through whole (its path on disk).
  void MarkPassedThrough(const std::string& onDisk);

private:
  LauncherPort& m_real;
  std::FILE* m_out;
  std::string m_windowProgram;
  std::set<std::string> m_passed;
  std::int64_t m_lastShown = 0; // Notepad stand-ins: negative ids
};

} // namespace kelt::cli
