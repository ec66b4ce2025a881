// The status table: reads, writes, clears, unknown keys and the design-name
// hook.
#include "project/ProjectStatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelt {
namespace {

// Exercises a table of eight status texts reached through one function that reads, writes or
// clears, depending on its second argument. The table and the design-name hook outlive a test, so
// TearDown resets both. The hook goes first, because clearing the design name would otherwise call
// a lambda whose captured vector no longer exists.
class StatusTable : public testing::Test {
protected:
  void TearDown() override {
    SetDesignNameHook({});
    for (int key = 0; key < 8; ++key)
      ProjectStatus(key, STATUS_RESET);
  }
};

TEST_F(StatusTable, ReadWriteAndClearEveryKey) {
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ProjectStatus(key), "");
    EXPECT_EQ(ProjectStatus(key, "QF1400"), "QF1400");
    EXPECT_EQ(ProjectStatus(key, ""), "QF1400") << "an empty value only reads";
    EXPECT_EQ(ProjectStatus(key, STATUS_RESET), "");
    EXPECT_EQ(ProjectStatus(key), "") << "the marker is never stored";
  }
}

TEST_F(StatusTable, EntriesAreIndependent) {
  ProjectStatus(STATUS_FAMILY, "QF1200A");
  ProjectStatus(STATUS_PART, "QF1215PG84-3");
  ProjectStatus(STATUS_FAMILY, STATUS_RESET);
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1215PG84-3");
}

TEST_F(StatusTable, UnknownKeysChangeNothing) {
  ProjectStatus(STATUS_PART, "X");
  // Valid keys run from 0 to 7, so 8 and -1 lie just outside either end.
  for (const int key : {8, -1, 100}) {
    EXPECT_EQ(ProjectStatus(key, "VALUE"), "");
    EXPECT_EQ(ProjectStatus(key), "");
  }
  EXPECT_EQ(ProjectStatus(STATUS_PART), "X");
}

// The hook runs after the value is stored. Writing the same name twice reports it twice, a reset
// reports an empty name, and a plain read or another key reports nothing, which leaves three
// entries.
TEST_F(StatusTable, DesignNameHookSeesEveryWriteButNoRead) {
  std::vector<std::string> seen;
  SetDesignNameHook([&seen](const std::string& name) {
    seen.push_back(name);
    // The hook may look at the table itself.
    EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), name);
  });
  ProjectStatus(STATUS_DESIGN_NAME, "CPU.1");
  ProjectStatus(STATUS_DESIGN_NAME, "CPU.1");
  ProjectStatus(STATUS_DESIGN_NAME);
  ProjectStatus(STATUS_DESIGN_NAME, STATUS_RESET);
  ProjectStatus(STATUS_DESIGN_TYPE, "VHDL");
  EXPECT_EQ(seen, (std::vector<std::string>{"CPU.1", "CPU.1", ""}));
}

} // namespace
} // namespace kelt
