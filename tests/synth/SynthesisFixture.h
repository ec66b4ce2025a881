// A project directory for synthesis runs with the real launcher and the
// stand-in tools (no display: Notepad runs windowless and ends at once), the
// option records at their defaults with the entity "top", and the boxes
// recorded. Debug mode shows each step's command line in a box, which is how
// the tests read the exact command texts.
#pragma once

#include "core/StartupHooks.h"
#include "platform/ProcessLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelt::test {

// Answers every question with yesNoAnswer and every other box with OK.
class SynthesisUser final : public RecordingUserPort {
public:
  Answer MessageBox(const std::string& text, const std::string& title,
                    Icon icon, Buttons buttons) override {
    RecordingUserPort::MessageBox(text, title, icon, buttons);
    return buttons == Buttons::YesNo ? yesNoAnswer : Answer::Ok;
  }
  Answer yesNoAnswer = Answer::Yes;
};

class SynthesisFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the design's VHDL source declaring the entity.
  void WriteDesign(const std::string& stem, const std::string& entity);
  // The command lines of the steps as the debug boxes showed them.
  std::vector<std::string> StepCommands() const;
  // The runs of snth and schgen as "tool arg arg ...".
  std::vector<std::string> ToolRuns() const;
  // The boxes other than the debug boxes.
  std::vector<RecordedBox> Boxes() const;
  std::string ProjectFile(const std::string& name) const;

  TempDir dir;
  std::string project;
  SynthesisUser user;
  std::unique_ptr<StandinEnvironment> standins;
  ProcessLauncher launcher;

private:
  std::string m_display;
  std::filesystem::path m_cwd;
};

} // namespace kelt::test
