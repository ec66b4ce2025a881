// The fixture of the end-to-end tests that drive KELT's windows and steps in
// the test's own process, on the private Xvfb of the test main
// (XvfbTestMain.cpp): the stand-in tools first on PATH and journaling in
// the test's directory (one left running fails the test), the real
// launcher as the launcher port and a user port whose waits really wait,
// all with a project status of their own. Afterwards the ports, the
// project status and the working directory are as they were.
#pragma once

#include "core/LauncherPort.h"
#include "core/UserPort.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitingUserPort.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kelt::test {

class InProcessE2E : public ::testing::Test {
protected:
  // With needsDisplay, a test without a display skips (or fails, where
  // every end-to-end test must run); the others run offscreen then.
  explicit InProcessE2E(bool needsDisplay = true)
      : m_needsDisplay(needsDisplay) {}

  void SetUp() override {
    if (m_needsDisplay)
      KELT_E2E_NEEDS_DESKTOP(false);
    m_cwd = std::filesystem::current_path();
    ResetProjectStatus();
    standins = std::make_unique<StandinEnvironment>(dir.Path());
    launcher = std::make_unique<ProcessLauncher>();
    UsePorts();
  }
  void TearDown() override {
    if (!launcher)
      return;         // skipped before its set-up
    standins.reset(); // kills leftovers, fails the test for them
    SetLauncherPort(nullptr);
    launcher.reset();
    ResetProjectStatus();
    std::filesystem::current_path(m_cwd);
  }

  // The real launcher and the waiting user port become the ports; again
  // after a fixture made recording ones of its own (a CorvatProject).
  void UsePorts() {
    SetLauncherPort(launcher.get());
    SetUserPort(&user);
  }
  // A directory of the test's made the working directory, where the
  // step's tools run (a project's); its path.
  std::string EnterDirectory(const std::string& name) {
    const std::string path = dir.MakeDir(name);
    std::filesystem::current_path(path);
    return path;
  }
  static void ResetProjectStatus() {
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
  }

  TempDir dir;
  WaitingUserPort user;
  std::unique_ptr<StandinEnvironment> standins;
  std::unique_ptr<ProcessLauncher> launcher;

private:
  bool m_needsDisplay;
  std::filesystem::path m_cwd;
};

} // namespace kelt::test
