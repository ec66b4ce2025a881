// A private X server for end-to-end tests: Xvfb on a display number it picks
// itself (-displayfd), without TCP, with DISPLAY pointing at it while it
// runs. Tests skip when Xvfb (or xdotool, for those that type) is not
// installed, and fail instead where every end-to-end test must run.
//
// With KELT_E2E_WINDOW_MANAGER naming a window manager (openbox), that runs
// on the server too, so window styles, focus return and closing from a
// title bar happen as on a desktop; the server is ready once it manages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

namespace kelt::test {

class XvfbServer {
public:
  XvfbServer() = default;
  // Stops the server and restores DISPLAY.
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // The Xvfb program on PATH, empty when it is not installed.
  static std::string Program();
  // Starts the server and sets DISPLAY; false with the reason otherwise.
  bool Start(std::string& error);
  const std::string& Display() const { return m_display; }
  bool Running() const { return m_pid > 0; }

  // The window manager that runs on the server, empty for a bare one.
  const std::string& WindowManager() const { return m_windowManager; }

private:
  bool StartWindowManager(const std::string& name, std::string& error);

  pid_t m_pid = 0;
  pid_t m_wmPid = 0;
  std::string m_windowManager;
  std::string m_display;
  std::string m_oldDisplay;
  bool m_hadDisplay = false;
};

// The server of the test program: started by the test's main, or none.
XvfbServer* TestDisplay();
void SetTestDisplay(XvfbServer* server);

// What of the desktop an end-to-end test needs is missing here ("Xvfb is
// not installed"); empty when all is there. `keys`: xdotool too.
std::string MissingDesktop(bool keys);
// True where every end-to-end test must run (KELT_E2E_REQUIRED=1, as the CI
// run sets): a test that cannot run fails there rather than skip.
bool EndToEndRequired();

} // namespace kelt::test

// In SetUp or a test body: skips the test when the desktop lacks what it
// needs, or fails it where end-to-end tests must run.
#define KELT_E2E_NEEDS_DESKTOP(keys)                                           \
  do {                                                                         \
    if (const std::string missing_ = ::kelt::test::MissingDesktop(keys);       \
        !missing_.empty()) {                                                   \
      if (::kelt::test::EndToEndRequired()) {                                  \
        FAIL() << missing_ << " (KELT_E2E_REQUIRED=1)";                        \
      } else {                                                                 \
        GTEST_SKIP() << missing_;                                              \
      }                                                                        \
    }                                                                          \
  } while (false)
