// The program driver's windows (ProgramRun.h starts and reaps the program):
// for the end-to-end tests that use the real program under the test's Xvfb
// the way a user does: windows found by their whole title, keys and clicks
// through xdotool, window maps and unmaps read from the X server,
// screenshots, and a fixture that starts the window program on the demo
// installation with the stand-in tools journaling. Start-up is over when
// the program says so (KELT_READY_FILE). Every wait has a timeout.
#pragma once

#include "ProgramRun.h"

#include "shell/MainWindowLayout.h"
#include "tests/support/Shell.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

using namespace std::chrono_literals;

// Visible windows whose whole title is `title` (no pattern characters).
std::vector<std::string> Windows(const std::string& title);
// Titles of every visible titled window, for failure messages.
std::string AllTitles();
// The window's client area on the screen.
QRect Geometry(const std::string& window);
// The window as on screen, also saved as a test artifact under `name`.
QImage Screenshot(const std::string& window, const std::string& name);
// Focuses the window (through the window manager where one runs) and types
// xdotool key names ("alt+f", "Return", "space Tab").
void Keys(const std::string& window, const std::string& keys);
// Clicks the left button at a point of the window's client area.
void Click(const std::string& window, QPoint point);
// The centre of a flow button of the main window in the Large layout, in
// the window's client coordinates.
QPoint FlowButtonCentre(FlowButton button);

// Waits until a visible window has the whole title; its id, empty after the
// timeout.
std::string WaitForWindow(const std::string& title,
                          std::chrono::milliseconds timeout = 20s);
// Waits until a visible window has one of the whole titles; its id and the
// title it has, both empty after the timeout.
std::pair<std::string, std::string>
WaitForAnyWindow(const std::vector<std::string>& titles,
                 std::chrono::milliseconds timeout = 20s);

// Watches the display for windows being mapped from its construction on,
// so that a window shown in answer to a key sent afterwards cannot be
// missed. Waiting reads the X server's events as they come.
class WindowMapWatcher {
public:
  WindowMapWatcher();
  ~WindowMapWatcher();
  WindowMapWatcher(const WindowMapWatcher&) = delete;
  WindowMapWatcher& operator=(const WindowMapWatcher&) = delete;

  // The next window of the process mapped without a title (the system's
  // message boxes that have none); empty after the timeout.
  std::string WaitForUntitled(long long pid,
                              std::chrono::seconds timeout = 20s);

  // Waits until the window is unmapped or destroyed; false after the
  // timeout.
  bool WaitForGone(const std::string& window,
                   std::chrono::seconds timeout = 20s);

private:
  // Reads events until one satisfies the test or the time is up.
  template <typename Test> bool Next(std::chrono::seconds timeout, Test test);

  void* m_display = nullptr;
};

// The window program on the test's display, on the demo installation
// (ProgramRun.h), with the stand-ins journaling.
class ProgramTest : public DemoProgramTest {
protected:
  void SetUp() override;
  // A failed test leaves the screen as it was in the artifacts.
  void TearDown() override;
  // Starts the program in the test's directory on the test's display.
  ProgramRun& Start();
  // Waits until the program last started says its start-up is over and
  // it meets input as a user's would; false (with a failure) when it ends
  // first or the time is up.
  bool WaitReady(std::chrono::milliseconds timeout = kWaitTimeout);
  // True once the program last started has said its start-up is over.
  bool SaidReady() const;
  // Waits until the main window is up, laid out and the splash has gone;
  // with `idle`, first until start-up is over (WaitReady), so that clicks
  // meet the idle program. Its id.
  // At a scale factor the Large width is that many times as wide.
  std::string MainWindow(bool idle = true, int scale = 1);

  TempDir journal;
  StandinEnvironment standins{journal.Path()};
  // Set for every start, over the installation's environment.
  std::vector<std::pair<std::string, std::string>> environment;

private:
  std::string ReadyFile() const { return journal / "kelt-ready"; }
  void SaveScreen();

  ProgramRun* m_started = nullptr;
};

} // namespace kelt::test
