// Test main for end-to-end tests: a private Xvfb for the whole run (none
// while tests are only listed), then gtest inside a QApplication on that
// display, so dialogs, the stand-ins' windows and typed keys all meet on one
// real X server. Without Xvfb the application runs offscreen and the tests
// that need a display skip. --window-manager=NAME (or KELT_E2E_WINDOW_MANAGER)
// runs that window manager on the server for the whole run; --env=NAME=VALUE
// sets a variable of the environment first (the screen's size, Qt's scale),
// where a test's registration cannot give several.
#include "tests/support/Environment.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // --window-manager=NAME: run the tests under that window manager.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string option = "--window-manager=";
    if (arg.rfind(option, 0) == 0)
      kelt::test::SetEnvironment("KELT_E2E_WINDOW_MANAGER",
                                 arg.substr(option.size()).c_str());
    const std::string env = "--env=";
    const std::size_t equals = arg.find('=', env.size());
    if (arg.rfind(env, 0) == 0 && equals != std::string::npos)
      kelt::test::SetEnvironment(
          arg.substr(env.size(), equals - env.size()).c_str(),
          arg.substr(equals + 1).c_str());
  }
  kelt::test::XvfbServer xvfb;
  if (!GTEST_FLAG_GET(list_tests)) {
    std::string error;
    if (xvfb.Start(error)) {
      kelt::test::SetTestDisplay(&xvfb);
    } else if (!kelt::test::XvfbServer::Program().empty()) {
      std::cerr << "Xvfb is installed but did not start: " << error << "\n";
      return 1;
    }
  }
  // The stand-ins inherit the environment: on the display they must show
  // real windows (and find none once a test takes DISPLAY away).
  if (kelt::test::TestDisplay())
    kelt::test::UnsetEnvironment("QT_QPA_PLATFORM");
  else
    kelt::test::SetEnvironment("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  kelt::test::SetTestDisplay(nullptr);
  return result;
}
