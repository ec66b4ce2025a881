// Test main for tests without widgets that wait or start programs: gtest
// inside a QCoreApplication, whose event loop their waits run.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
