// The ports the window's update runs its steps through, so that it runs as
// the command line's does and does not stop for every question: boxes take
// their default button (Yes, OK) and are kept for the summary at the end;
// a window program is not started (the step needs a window then) and
// Notepad does not open a log (Tool Output and the pane's Log have it).
// The message line names the step and the tool it starts.
#pragma once

#include "core/LauncherPort.h"
#include "core/UserPort.h"

#include <string>
#include <vector>

namespace kelt::flow {

// Over the window's own user port: the message line, pointer and events
// pass through; boxes are answered and kept.
class UnattendedUser final : public UserPort {
public:
  explicit UnattendedUser(UserPort& real) : m_real(real) {}

  Answer MessageBox(const std::string& text, const std::string& title,
                    Icon icon, Buttons buttons) override;
  void Beep() override {}
  void SetBusy(bool busy) override { m_real.SetBusy(busy); }
  std::string MessageLine() const override { return m_real.MessageLine(); }
  void SetMessageLine(const std::string& text) override {
    m_real.SetMessageLine(text);
  }
  void ProcessEvents() override { m_real.ProcessEvents(); }
  void WaitFor(std::chrono::milliseconds duration) override {
    m_real.WaitFor(duration);
  }
  void RaiseMainWindow() override { m_real.RaiseMainWindow(); }
  void HoldInput(bool hold) override { m_real.HoldInput(hold); }

  // The boxes answered since the last call, "Title: text -> Yes" each.
  std::vector<std::string> TakeAnswered();

private:
  UserPort& m_real;
  std::vector<std::string> m_answered;
};

// Over the window's own launcher.
class UnattendedLauncher final : public LauncherPort {
public:
  explicit UnattendedLauncher(LauncherPort& real) : m_real(real) {}

  // The step the programs started now run for ("Implementation").
  void SetStepTitle(std::string title) { m_step = std::move(title); }
  // The window program the step asked for, empty when none.
  const std::string& WindowProgramAsked() const { return m_windowProgram; }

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
    return {false, "the update types into no window"};
  }
  void WaitForChange(const std::vector<std::int64_t>& pids) override {
    m_real.WaitForChange(pids);
  }
  bool SignalSession(std::int64_t pid, bool kill) override;
  bool WaitSessionEnd(std::int64_t pid,
                      std::chrono::milliseconds timeout) override;
  void StopWaitedAtEnd() override { m_real.StopWaitedAtEnd(); }
  void NotifyExit(std::int64_t pid,
                  std::function<void(const ToolResult&)> done) override;

private:
  LauncherPort& m_real;
  std::string m_step;
  std::string m_windowProgram;
  std::int64_t m_lastShown = 0; // Notepad not opened: negative ids
};

} // namespace kelt::flow
