// Driving the real program's windows on the test display from outside, as a
// user would: finding windows by their whole title, typing keys into them
// (xdotool), and running small shell commands. Waits for windows use
// xdotool's own --sync with a timeout, never a sleep.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

// A text quoted for the POSIX shell.
std::string ShellQuote(const std::string& text);
// Runs a shell command; its standard output, and its status when asked.
std::string RunShell(const std::string& command, int* status = nullptr);

// True when xdotool is installed.
bool HaveXdotool();
// Visible windows whose whole title is the text (no pattern characters).
std::vector<std::string> WindowsTitled(const std::string& title);
// Waits until a visible window has the whole title; its id, empty after the
// timeout.
std::string
WaitForWindow(const std::string& title,
              std::chrono::seconds timeout = std::chrono::seconds(20));
// Waits until a visible window has one of the whole titles; its id and the
// title it has, both empty after the timeout.
std::pair<std::string, std::string>
WaitForAnyWindow(const std::vector<std::string>& titles,
                 std::chrono::seconds timeout = std::chrono::seconds(20));
// Titles of every visible titled window, for failure messages.
std::string VisibleTitles();
// Focuses the window and types the keys ("alt+t", "Down", "space Tab").
void TypeKeys(const std::string& window, const std::string& keys);

// Watches the display for windows being mapped from its construction on,
// so that a window shown in answer to a key sent afterwards cannot be
// missed. Waiting reads the X server's events: no polling.
class WindowMapWatcher {
public:
  WindowMapWatcher();
  ~WindowMapWatcher();
  WindowMapWatcher(const WindowMapWatcher&) = delete;
  WindowMapWatcher& operator=(const WindowMapWatcher&) = delete;

  // The next window of the process mapped without a title (the system's
  // message boxes that have none); empty after the timeout.
  std::string
  WaitForUntitled(long long pid,
                  std::chrono::seconds timeout = std::chrono::seconds(20));

  // Waits until the window is unmapped or destroyed; false after the
  // timeout.
  bool WaitForGone(const std::string& window,
                   std::chrono::seconds timeout = std::chrono::seconds(20));

private:
  // Reads events until one satisfies the test or the time is up.
  template <typename Test> bool Next(std::chrono::seconds timeout, Test test);

  void* m_display = nullptr;
};

} // namespace kelt::test
