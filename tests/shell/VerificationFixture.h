// Shared set-up of the verification tests: a fresh temporary installation
// area, the recording user port, a launcher that journals what it starts
// and can play the project manager, and the process-wide state of the
// checks (status table, lists, directories found, report, environment,
// current directory) put back afterwards.
#pragma once

#include "shell/LauncherPort.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelt::test {

// Starts nothing: records each command text and runs the action given for
// its program (e.g. a project manager that edits PROJECT.LST).
class JournalLauncher final : public LauncherPort {
public:
  JournalLauncher();
  ~JournalLauncher() override;
  JournalLauncher(const JournalLauncher&) = delete;
  JournalLauncher& operator=(const JournalLauncher&) = delete;

  std::map<std::string, std::function<void()>> actions; // by program word
  std::vector<std::string> started;                     // command texts

  StartResult Start(const Command& command, WindowStyle style) override;
  std::string FindProgram(const std::string& word) override;
  bool IsAlive(std::int64_t) override { return false; }
  ExitResult WaitForExit(std::int64_t) override { return {true, 0, false}; }
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return {}; }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  KeysResult SendKeys(const std::string&) override { return {true, {}}; }
  void WaitForChange(const std::vector<std::int64_t>&) override {}

private:
  LauncherPort* m_previous;
};

class VerificationTest : public ::testing::Test {
protected:
  VerificationTest();
  ~VerificationTest() override;

  // Sets (or, with nullopt, unsets) a variable until the test ends.
  void SetEnv(const std::string& name, const std::optional<std::string>& value);
  // The box texts shown, in order.
  std::vector<std::string> BoxTexts() const;
  // The report split into its lines (CR LF removed).
  static std::vector<std::string> ReportLinesNow();
  // Writes an executable file (a program on PATH).
  std::string WriteProgram(const std::string& name) const;

  TempDir dir;
  RecordingUserPort user;
  JournalLauncher launcher;

private:
  std::string m_previousDirectory;
  std::map<std::string, std::optional<std::string>> m_savedEnv;
};

} // namespace kelt::test
