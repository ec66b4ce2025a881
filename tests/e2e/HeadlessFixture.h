// The fixture of the runs without windows: a demo installation with its
// environment and the stand-ins first on PATH, and the real program started
// without any display (no DISPLAY, no QT_QPA_PLATFORM), its standard output
// and error kept in files of the test directory.
#pragma once

#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

std::string ReadAll(const std::string& path);

struct Finished {
  int status = -1; // exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

class HeadlessE2E : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program with the arguments, without any display.
  pid_t Start(const std::vector<std::string>& arguments);
  Finished Wait(pid_t pid);
  Finished Run(const std::vector<std::string>& arguments) {
    return Wait(Start(arguments));
  }
  // Sets a key of the project's KELT.INI.
  void SetIni(const std::string& key, const std::string& value);
  // What timing simulation of the demo's COUNTER.1 needs from the earlier
  // steps: the timing data and the functional netlist's mark.
  void TimingReady();

  TempDir dir;
  std::unique_ptr<StandinEnvironment> standins;
  std::string project;

private:
  std::vector<std::pair<std::string, std::string>> m_saved;
};

} // namespace kelt::test
