// The warnings of a tool's last good run kept in the run record: read back
// in order, replaced whole by the next good run, apart per log, kept over a
// reopening; a record that is not open keeps none.
#include "record/RunRecord.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt::flow {
namespace {

using Lines = std::vector<std::string>;

TEST(GoodWarnings, KeptPerLogReplacedWholeAndKeptOverReopening) {
  test::TempDir dir;
  const std::string path = dir / kRunRecordFileName;
  {
    RunRecord record;
    EXPECT_FALSE(record.GoodWarnings("/p/snl.log")); // not open
    EXPECT_FALSE(record.KeepGoodWarnings("/p/snl.log", {"Warning: a"}));
    ASSERT_TRUE(record.Open(path)) << record.Error();
    ASSERT_TRUE(record.GoodWarnings("/p/snl.log"));
    EXPECT_TRUE(record.GoodWarnings("/p/snl.log")->empty()); // none yet
    ASSERT_TRUE(
        record.KeepGoodWarnings("/p/snl.log", {"Warning: b", "Warning: a"}));
    ASSERT_TRUE(record.KeepGoodWarnings("/p/quillon1.log", {"Warning: q"}));
    EXPECT_EQ(*record.GoodWarnings("/p/snl.log"),
              (Lines{"Warning: b", "Warning: a"}));
    ASSERT_TRUE(record.KeepGoodWarnings("/p/snl.log", {"Warning: c"}));
    EXPECT_EQ(*record.GoodWarnings("/p/snl.log"), Lines{"Warning: c"});
  }
  RunRecord reopened;
  ASSERT_TRUE(reopened.Open(path)) << reopened.Error();
  EXPECT_EQ(*reopened.GoodWarnings("/p/snl.log"), Lines{"Warning: c"});
  EXPECT_EQ(*reopened.GoodWarnings("/p/quillon1.log"), Lines{"Warning: q"});
}

} // namespace
} // namespace kelt::flow
