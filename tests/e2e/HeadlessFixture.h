// The fixture of the end-to-end runs without windows: the demo
// installation with its environment, the stand-ins first on PATH, and the
// real program started with --run, --update or --explore and no display at
// all, through the program driver.
#pragma once

#include "ProgramRun.h"

#include "record/RunRecord.h"
#include "tests/support/Environment.h"
#include "tests/support/Shell.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The demo installation with its environment, also in the test's own (the
// windows a test drives in-process start the program too), the stand-ins
// first on PATH; the program started through the driver (ProgramRun.h).
class HeadlessE2E : public DemoProgramTest {
protected:
  void SetUp() override {
    DemoProgramTest::SetUp();
    if (HasFatalFailure())
      return;
    for (const auto& [name, value] : InstallationSettings()) {
      const char* old = std::getenv(name.c_str());
      m_saved.emplace_back(name, old ? old : "");
      kelt::test::SetEnvironment(name.c_str(), value.c_str());
    }
    standins = std::make_unique<StandinEnvironment>(dir.Path());
    project = Project();
  }
  void TearDown() override {
    EndRuns();
    standins.reset();
    for (const auto& [name, value] : m_saved)
      kelt::test::SetEnvironment(name.c_str(), value.c_str());
    DemoProgramTest::TearDown();
  }

  // Starts the program with the arguments, without any display (or with
  // DISPLAY naming `display`, when given) (with closedOutput, stdout is a
  // pipe nobody reads: its reader is gone before the program writes).
  ProgramRun& Start(const std::vector<std::string>& arguments,
                    bool closedOutput = false,
                    const std::string& display = {}) {
    ProgramStart start;
    start.arguments = arguments;
    start.closedOutput = closedOutput;
    start.display = display;
    start.ignoredSignals = ignoredInProgram;
    return StartProgram(start);
  }
  // Waits for its end and gives what it wrote.
  static Finished Wait(ProgramRun& run) { return run.Result(); }
  // The runs in the project's run record, newest first.
  std::vector<flow::RunRow> RecordedRuns() {
    flow::RunRecord record;
    EXPECT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName))
        << record.Error();
    return record.Runs(std::nullopt, "", 100);
  }
  // Waits until the record's runs satisfy the condition, for 20 s at most.
  // A record that cannot be read yet (not written, or locked by the run
  // writing it) is looked at again.
  bool WaitForRecorded(
      const std::function<bool(const std::vector<flow::RunRow>&)>& holds) {
    return WaitUntil([&] {
      flow::RunRecord record;
      return record.Open(project + "/" + flow::kRunRecordFileName) &&
             holds(record.Runs(std::nullopt, "", 100));
    });
  }
  // Waits for the stubborn netlister and its two children.
  bool StubbornUp() {
    return standins->WaitFor([](const std::vector<StandinRun>& runs) {
      int children = 0;
      bool parent = false;
      for (const StandinRun& run : runs) {
        children += run.forkedChild ? 1 : 0;
        parent = parent || run.stubborn;
      }
      return parent && children == 2;
    });
  }
  Finished Run(const std::vector<std::string>& arguments) {
    return Start(arguments).Result();
  }
  void SetIni(const std::string& key, const std::string& value) {
    // KELT.INI's lines end in CR LF; a new key goes at the end of the one
    // section.
    std::string text = ReadAll(project + "/KELT.INI");
    const std::string line = key + "=";
    const std::size_t at = text.find(line);
    if (at != std::string::npos) {
      const std::size_t end = text.find("\r\n", at);
      text.replace(at, end == std::string::npos ? std::string::npos : end - at,
                   line + value);
    } else {
      if (!text.empty() && text.back() != '\n')
        text += "\r\n";
      text += line + value + "\r\n";
    }
    std::ofstream(project + "/KELT.INI", std::ios::binary) << text;
  }
  // What timing simulation of the demo's COUNTER.1 needs from the earlier
  // steps: the timing data and the functional netlist's mark.
  void TimingReady() {
    std::ofstream(project + "/qdlba.qdl") << "timing\r\n";
    std::ofstream(project + "/COUNTER.QZB") << "translation\r\n";
    SetIni("FUNCSIM", "SNL:COUNTER");
  }

  // Signals the started program finds ignored (by nohup, say).
  std::vector<int> ignoredInProgram;
  std::unique_ptr<StandinEnvironment> standins;
  std::string project;

private:
  std::vector<std::pair<std::string, std::string>> m_saved;
};

} // namespace kelt::test
