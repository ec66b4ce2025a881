// The synthesis fixture.
#include "SynthesisFixture.h"

#include "core/LauncherPort.h"
#include "core/StartupHooks.h"
#include "synth/SynthesisOptions.h"
#include "tests/support/Environment.h"

#include <cstdlib>

namespace kelt::test {
namespace {

constexpr std::string_view kCommandBox = "DBG:\nCommand line:\n";

bool IsDebugBox(const RecordedBox& box) {
  return box.text.rfind("DBG", 0) == 0 || box.text.rfind("(DBG", 0) == 0;
}

} // namespace

void SynthesisFixture::SetUp() {
  if (const char* display = std::getenv("DISPLAY")) {
    m_display = display;
    kelt::test::UnsetEnvironment("DISPLAY");
  }
  m_cwd = std::filesystem::current_path();
  project = dir.MakeDir("project dir");
  standins = std::make_unique<StandinEnvironment>(dir.Path());
  standins->Set("notepad", "NO_WINDOW", "1");
  SetLauncherPort(&launcher);
  InitSynthesisOptions();
  InitSynthesisAdvancedOptions();
  // Set after the two Init calls, which would otherwise put the default back.
  SynthesisAdvancedOptions().entityName = "top";
  WriteDesign("top", "top");
  SetDebugMessages(true);
}

void SynthesisFixture::TearDown() {
  SetDebugMessages(false);
  SetLauncherPort(nullptr);
  standins.reset();
  // Done while `dir` still exists, since the member is destroyed only after TearDown; the process
  // is then not left inside a removed directory.
  std::filesystem::current_path(m_cwd);
  if (!m_display.empty()) {
    kelt::test::SetEnvironment("DISPLAY", m_display.c_str());
  }
}

void SynthesisFixture::WriteDesign(const std::string& stem,
                                   const std::string& entity) {
  dir.Write("project dir/" + stem + ".vhd",
            "entity " + entity + " is\r\nend " + entity + ";\r\n");
}

std::vector<std::string> SynthesisFixture::StepCommands() const {
  std::vector<std::string> commands;
  for (const RecordedBox& box : user.boxes) {
    if (box.text.rfind(kCommandBox, 0) == 0) {
      const std::string rest = box.text.substr(kCommandBox.size());
      // Cuts off the test part: "snth a\nTest for:\nb" gives "snth a". Without that marker the
      // whole rest is kept.
      commands.push_back(rest.substr(0, rest.find("\nTest for:\n")));
    }
  }
  return commands;
}

std::vector<std::string> SynthesisFixture::ToolRuns() const {
  std::vector<std::string> runs;
  for (const StandinRun& run : standins->Runs()) {
    if (run.tool != "snth" && run.tool != "schgen") {
      continue;
    }
    std::string line = run.tool;
    for (const std::string& arg : run.args) {
      line += " " + arg;
    }
    runs.push_back(line);
  }
  return runs;
}

std::vector<RecordedBox> SynthesisFixture::Boxes() const {
  std::vector<RecordedBox> boxes;
  for (const RecordedBox& box : user.boxes) {
    if (!IsDebugBox(box)) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

std::string SynthesisFixture::ProjectFile(const std::string& name) const {
  return ReadBytes(dir / ("project dir/" + name));
}

} // namespace kelt::test
