// Test main for the tests that drive the real program: a private Xvfb (with
// the window manager KELT_E2E_WINDOW_MANAGER names, if any) for the whole
// run, and a GUI application on it for screenshots.
#include "tests/support/XvfbServer.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kelt::test::XvfbServer xvfb;
  std::string error;
  if (xvfb.Start(error)) {
    kelt::test::SetTestDisplay(&xvfb);
  } else if (!kelt::test::XvfbServer::Program().empty()) {
    std::cerr << "Xvfb is installed but did not start: " << error << "\n";
    return 1;
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (kelt::test::TestDisplay() != nullptr)
    qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  kelt::test::SetTestDisplay(nullptr);
  return result;
}
