// Test main for the design-entry end-to-end tests: a private Xvfb for the
// whole run (none while tests are only listed), then gtest inside a
// QApplication on that display, so the dialog, the stand-in windows and the
// typed keys all meet on one real X server.
#include "tests/support/XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kelt::test::XvfbServer xvfb;
  bool haveDisplay = false;
  if (!GTEST_FLAG_GET(list_tests)) {
    std::string error;
    if (xvfb.Start(error)) {
      kelt::test::SetTestDisplay(&xvfb);
      haveDisplay = true;
    } else if (!kelt::test::XvfbServer::Program().empty()) {
      std::cerr << "Xvfb is installed but did not start: " << error << "\n";
      return 1;
    }
  }
  // Without a display (listing, or no Xvfb) the tests skip; the application
  // still needs a platform.
  setenv("QT_QPA_PLATFORM", haveDisplay ? "xcb" : "offscreen", 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  kelt::test::SetTestDisplay(nullptr);
  return result;
}
