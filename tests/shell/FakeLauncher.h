// A launcher port for the shell's tests: journals every start, answers the
// task list and the program lookup from what the test set up, and "runs" a
// started program until the test's wait returns at once.
#pragma once

#include "shell/LauncherPort.h"

#include <set>
#include <string>
#include <vector>

namespace kelt::test {

struct StartedCommand {
  std::string text;
  WindowStyle style = WindowStyle::Normal;
};

class FakeLauncher final : public LauncherPort {
public:
  FakeLauncher() : m_previous(&Launcher()) { SetLauncherPort(this); }
  ~FakeLauncher() override {
    SetLauncherPort(m_previous == this ? nullptr : m_previous);
  }
  FakeLauncher(const FakeLauncher&) = delete;
  FakeLauncher& operator=(const FakeLauncher&) = delete;

  StartResult Start(const Command& command, WindowStyle style) override {
    if (FindProgram(command.Program()).empty())
      return {false, 0, "not found"};
    started.push_back({command.Text(), style});
    return {true, static_cast<std::int64_t>(started.size()), {}};
  }
  std::string FindProgram(const std::string& word) override {
    std::string key;
    for (char c : word)
      key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (key.size() > 4 && key.substr(key.size() - 4) == ".EXE")
      key.resize(key.size() - 4);
    return installed.count(key) ? "/fake/" + word : std::string();
  }
  bool IsAlive(std::int64_t) override { return false; }
  ExitResult WaitForExit(std::int64_t pid) override {
    waitedFor.push_back(pid);
    return {true, 0, false};
  }
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return tasks; }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  KeysResult SendKeys(const std::string&) override { return {false, "none"}; }
  void WaitForChange(const std::vector<std::int64_t>&) override {}

  // Upper-case program names without ".EXE" that "exist".
  std::set<std::string> installed;
  std::vector<TaskEntry> tasks;
  std::vector<StartedCommand> started;
  std::vector<std::int64_t> waitedFor;

private:
  LauncherPort* m_previous = nullptr;
};

} // namespace kelt::test
