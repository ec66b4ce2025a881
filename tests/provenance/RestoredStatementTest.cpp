// The statement of products a result cache restored: built like a made
// step's, from the inputs this checkout confirmed, and naming the cache
// record they came from, which reads back; a made step's names none.
#include "provenance/Statement.h"

#include "record/ContentFacts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt::provenance {
namespace {

TEST(RestoredStatement, NamesTheCacheRecordTheProductsCameFrom) {
  test::TempDir dir;
  const flow::DesignFiles design{dir.MakeDir("proj"), "COUNTER.1", "SCHEMATIC",
                                 "QF1200"};
  flow::StepFacts facts;
  facts.inputs.push_back(
      flow::TakeFacts(dir.Write("proj/SCH/COUNTER.1", "sheet\r\n"), true));
  facts.outputs.push_back(
      flow::TakeFacts(dir.Write("proj/COUNTER.bit", "bits\r\n"), true));
  facts.startedNs = flow::NowNs();
  facts.endedNs = facts.startedNs;
  const flow::UpdateNode& node =
      flow::NodeOf(flow::UpdateStage::Implementation);
  const flow::RestoredFrom from{"team", "2027-01-03T18:02:00Z", "3.0",
                                std::string(64, 'e'), 2'472'000};
  for (const bool restored : {true, false}) {
    flow::RunRow run;
    run.id = 7;
    run.command = restored ? "" : "qbuild COUNTER";
    if (restored)
      run.restored = from;
    const flow::StepEnd end{node, design, facts, {run}, {}, true};
    std::string why;
    const std::optional<StatementView> view =
        ViewStatement(BuildStatement(end, Device{}), why);
    ASSERT_TRUE(view) << why;
    EXPECT_EQ(view->invocationId, "kelthist.db#7");
    ASSERT_EQ(view->subjects.size(), 1u);
    EXPECT_EQ(view->subjects[0].name, "COUNTER.bit");
    if (!restored) {
      EXPECT_FALSE(view->restored.has_value());
      continue;
    }
    ASSERT_TRUE(view->restored.has_value());
    EXPECT_EQ(view->restored->store, "team");
    EXPECT_EQ(view->restored->key, from.key);
    EXPECT_EQ(view->restored->madeAt, from.madeAt);
    EXPECT_EQ(view->restored->madeBy, "3.0");
  }
}

} // namespace
} // namespace kelt::provenance
