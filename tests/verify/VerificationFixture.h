// Shared set-up of the verification tests: a fresh temporary installation
// area, the recording user port, the journaling launcher (which can play the
// project manager), and the process-wide state of the
// checks (status table, lists, directories found, report, environment,
// current directory) put back afterwards.
#pragma once

#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelt::test {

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
  // Runs the action whenever the program (its command word) is started,
  // e.g. a project manager that edits PROJECT.LST.
  void OnStartOf(const std::string& program, std::function<void()> action);
  // The command texts started, in order.
  std::vector<std::string> StartedTexts() const;

  TempDir dir;
  RecordingUserPort user;
  JournalingLauncher launcher;

private:
  std::string m_previousDirectory;
  std::map<std::string, std::optional<std::string>> m_savedEnv;
};

} // namespace kelt::test
