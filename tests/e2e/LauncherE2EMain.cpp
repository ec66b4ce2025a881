// Test main for the launcher's end-to-end tests: a private Xvfb for the
// whole run (none while tests are only listed), then gtest inside a
// QCoreApplication whose event loop the launcher's waits run.
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <iostream>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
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
  QCoreApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  kelt::test::SetTestDisplay(nullptr);
  return result;
}
