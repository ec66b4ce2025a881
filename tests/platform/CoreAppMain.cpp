// Test main for the launcher's platform tests: gtest inside a
// QCoreApplication, whose event loop the launcher's waits run.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
