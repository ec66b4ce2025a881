// Test main for the simulation step end to end: a private Xvfb for the whole
// run (none while tests are only listed), then gtest inside a QApplication
// on that display, so the dialog and the stand-ins' windows share it.
#include "tests/support/XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kelt::test::XvfbServer xvfb;
  if (!GTEST_FLAG_GET(list_tests)) {
    std::string error;
    if (xvfb.Start(error)) {
      kelt::test::SetTestDisplay(&xvfb);
      // The stand-ins inherit the environment: they must show real windows.
      unsetenv("QT_QPA_PLATFORM");
    } else if (!kelt::test::XvfbServer::Program().empty()) {
      std::cerr << "Xvfb is installed but did not start: " << error << "\n";
      return 1;
    }
  }
  if (!kelt::test::TestDisplay()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  kelt::test::SetTestDisplay(nullptr);
  return result;
}
