// Driving the real program under the test's Xvfb the way a user does:
// windows found by their whole title, keys and clicks through xdotool,
// screenshots, and a fixture that writes the demo installation and starts
// the program on it with the stand-in tools journaling. Every wait has a
// timeout.
#pragma once

#include "shell/MainWindowLayout.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kelt::test {

using namespace std::chrono_literals;

// The text quoted for /bin/sh.
std::string Quote(const std::string& text);
// Runs a shell command and returns its output (and exit status).
std::string Shell(const std::string& command, int* status = nullptr);

// Visible windows whose whole title is `title`.
std::vector<std::string> Windows(const std::string& title);
// Titles of every visible titled window, for failure messages.
std::string AllTitles();
// The window's client area on the screen.
QRect Geometry(const std::string& window);
// The window as on screen, also saved as a test artifact under `name`.
QImage Screenshot(const std::string& window, const std::string& name);
// Focuses the window and types xdotool key names ("alt+f", "Return").
void Keys(const std::string& window, const std::string& keys);
// Clicks the left button at a point of the window's client area.
void Click(const std::string& window, QPoint point);
// The centre of a flow button of the main window in the Large layout, in
// the window's client coordinates.
QPoint FlowButtonCentre(FlowButton button);

// Waits, letting our own events run, until the condition holds.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = 20s);
bool WaitUntilFunction(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout);
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
  return WaitUntilFunction(condition, timeout);
}

// True while the process exists and has not ended.
bool Alive(const QProcess& process);

// A demo installation in a temporary directory and the real program started
// on it, with the stand-ins first on PATH and journaling.
class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override;
  // A failed test leaves the screen as it was in the artifacts.
  void TearDown() override;
  // Starts the program in the test's directory.
  void Start(QProcess& process);
  // Waits until the main window is up, laid out and the splash has gone;
  // with `idle`, also until the start-up checks have prepared the demo
  // project (its ZPF.PRO), so that clicks meet the idle program. Its id.
  // At a scale factor the Large width is that many times as wide.
  std::string MainWindow(bool idle = true, int scale = 1);
  // The demo's sample project.
  std::string Project() const { return dir / "demo/projects/demo"; }

  TempDir dir;
  TempDir journal;
  StandinEnvironment standins{journal.Path()};
  QProcessEnvironment environment;
};

} // namespace kelt::test
