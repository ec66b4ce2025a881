// Test scaffolding for the simulation logic: a project directory made
// current, the status table and KELT.INI filled, a recording user port, and
// a launcher port that journals every start and plays the tools.
//
// Batch files (".bat") really run under /bin/sh; the DOS tools they call are
// small shell scripts in a bin directory put first on PATH, which append
// their arguments (one per line, after a "<tool>:" line) to tools.journal in
// the project and print the text of the variable <TOOL>_OUTPUT. Window
// programs (notepad, vhdl, simprep, simora, wavel, runTsim.bat, ...) are
// played in-process by the functions in `tools`.
#pragma once

#include "core/LauncherPort.h"
#include "simulate/FSIM01M.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kelt::test {

struct StartedCommand {
  std::string text;
  std::string program;
  std::vector<std::string> arguments;
  WindowStyle style = WindowStyle::Normal;
};

class PlayingLauncher final : public LauncherPort {
public:
  PlayingLauncher();
  ~PlayingLauncher() override;
  PlayingLauncher(const PlayingLauncher&) = delete;
  PlayingLauncher& operator=(const PlayingLauncher&) = delete;

  using Tool = std::function<void(const std::vector<std::string>& arguments)>;
  // Keyed by the program's lower-case base name without ".exe".
  std::map<std::string, Tool> tools;
  std::vector<StartedCommand> started;
  std::vector<std::string> keys; // every group sent
  std::vector<TaskEntry> tasks;
  std::vector<TopLevelWindow> windows;
  // How every program started directly ends.
  ToolResult exit = ToolResult::ExitedWith(0);

  // The texts of the started commands, in order.
  std::vector<std::string> Texts() const;

  using LauncherPort::Start;
  StartResult Start(const Command& command, WindowStyle style,
                    Lifetime lifetime) override;
  std::string FindProgram(const std::string& word) override;
  bool IsAlive(std::int64_t) override { return false; }
  ToolResult WaitForExit(std::int64_t) override { return exit; }
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return tasks; }
  std::vector<TopLevelWindow> Windows() override { return windows; }
  KeysResult SendKeys(const std::string& group) override;
  void WaitForChange(const std::vector<std::int64_t>&) override {}

private:
  LauncherPort* m_previous;
};

// A project directory made current, with KELT.INI, the status table set for
// one design, fresh simulation options and the tool scripts on PATH.
class SimulationProject {
public:
  SimulationProject(const std::string& designName,
                    const std::string& designType, const std::string& family,
                    const std::string& designPart);
  ~SimulationProject();
  SimulationProject(const SimulationProject&) = delete;
  SimulationProject& operator=(const SimulationProject&) = delete;

  std::string Ini(const std::string& key) const;
  void SetIni(const std::string& key, const std::string& value) const;
  // What the shell-script tools wrote, line by line.
  std::vector<std::string> ToolJournal() const;
  // Sets the text a shell-script tool prints (e.g. SNL_OUTPUT).
  static void SetToolOutput(const std::string& tool, const std::string& text);

  TempDir dir;
  RecordingUserPort user;
  PlayingLauncher launcher;

private:
  std::string m_previousDirectory;
  std::string m_previousPath;
};

// The part selection dialog as a test plays it: counts how often it was
// shown and runs what the test puts in (e.g. AcceptPartSelection).
class PlayedPartSelection final : public SimulationDialogHost {
public:
  void ShowPartSelection() override {
    ++shown;
    if (onShow) {
      onShow();
    }
  }
  int shown = 0;
  std::function<void()> onShow;
};

} // namespace kelt::test
