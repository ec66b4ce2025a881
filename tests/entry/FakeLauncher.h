// A launcher port for the family tests: records every command started and
// ends each one at once.
#pragma once

#include "shell/LauncherPort.h"

#include <string>
#include <vector>

namespace kelt::test {

// Installs itself as the launcher port when constructed and clears the port when destroyed, so an
// instance must outlive the code that starts commands. Start succeeds without running anything and
// puts the text and style of a command at the same index of their vectors. WaitForExit notes the
// pid and reports exit code 0, and IsAlive answers false, so a caller never waits.
class FakeLauncher final : public LauncherPort {
public:
  FakeLauncher() { SetLauncherPort(this); }
  ~FakeLauncher() override { SetLauncherPort(nullptr); }
  FakeLauncher(const FakeLauncher&) = delete;
  FakeLauncher& operator=(const FakeLauncher&) = delete;

  StartResult Start(const Command& command, WindowStyle style) override {
    started.push_back(command.Text());
    styles.push_back(style);
    // The size is taken after the push, so pids count up from 1.
    return {true, static_cast<std::int64_t>(started.size()), {}};
  }
  std::string FindProgram(const std::string& word) override { return word; }
  bool IsAlive(std::int64_t) override { return false; }
  ExitResult WaitForExit(std::int64_t pid) override {
    waited.push_back(pid);
    return {true, 0, false};
  }
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return {}; }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  KeysResult SendKeys(const std::string&) override {
    return {false, "no keys here"};
  }
  void WaitForChange(const std::vector<std::int64_t>&) override {}

  std::vector<std::string> started;
  std::vector<WindowStyle> styles;
  std::vector<std::int64_t> waited;
};

} // namespace kelt::test
