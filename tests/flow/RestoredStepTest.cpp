// What the content judge does with a restore, whoever asked for it (the
// update, the chart, the command line): the restore is the step's run in
// the record, a good one, with where it came from and its log; the step is
// up to date by content; its products get their statement from the same
// step end as a made one; the Tool Output window is told. And the plan
// names the steps the cache would restore without restoring anything.
#include "flow/ContentJudge.h"

#include "FlowFixture.h"
#include "flow/StepCacheHook.h"
#include "flow/StepEndHook.h"

#include <map>

namespace kelt::flow::test {
namespace {

const std::string kKey(64, 'e');

RestoredFrom FromTheTeam() {
  return {"team", "2027-01-03T18:02:00Z", "3.0", kKey, 2'472'000};
}

// Hooks that stand in for the cache, taken out again at the end.
class WithCacheHooks : public FlowProject {
protected:
  void TearDown() override {
    SetStepCacheHooks({});
    SetStepEndHook({});
    SetRestoredRunWatcher({});
  }
};

TEST_F(WithCacheHooks, ARestoreIsRecordedAsAGoodRunOfTheStep) {
  File("SCH/top.1", 10, "sheet");
  const std::string log = dir / "snl.log";
  // The cache puts the product (the netlister's report, its log too) back.
  SetStepCacheHooks({[&](const StepCacheStart& start) {
                       File("snl.log", 20,
                            "0 error(s)\r\nWarning: pin P3 unused\r\n");
                       RestoredStep restored;
                       restored.facts = start.planned.Facts();
                       restored.words = "restored from the team cache (...)";
                       restored.run.restored = FromTheTeam();
                       restored.run.log = log;
                       restored.run.errors = 0;
                       restored.run.warnings = 1;
                       return std::optional<RestoredStep>(restored);
                     },
                     {},
                     {}});
  std::vector<StepEnd> ends;
  std::vector<RunRow> ended;
  SetStepEndHook([&](const StepEnd& end) {
    ends.push_back(end);
    ended = end.runs;
  });
  std::vector<RunRow> told;
  SetRestoredRunWatcher([&](const RunRow& run) { told.push_back(run); });

  UpdateJudge judge({design, &record, false}, &TestTime);
  const UpdateNode& netlist = NodeOf(UpdateStage::Netlist);
  DeferredFacts planned = judge.BeforeRunWhenAsked(netlist);
  std::optional<RestoredStep> restored = judge.TryRestore(netlist, planned);
  ASSERT_TRUE(restored);
  ASSERT_TRUE(judge.KeepRestored(netlist, std::move(restored->facts)))
      << record.Error();
  EXPECT_EQ(judge.Judge(netlist).verdict, Verdict::UpToDate)
      << judge.Judge(netlist).reason;

  const std::vector<RunRow> runs = record.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 1u);
  const RunRow& run = runs[0];
  ASSERT_TRUE(run.restored.has_value());
  EXPECT_EQ(*run.restored, FromTheTeam());
  EXPECT_EQ(run.step, ChartStep::FunctionalSimulation);
  EXPECT_EQ(run.design, "top.1");
  EXPECT_EQ(run.log, log);
  EXPECT_EQ(run.warnings, 1);
  EXPECT_EQ(RunResultText(run), "ok");
  EXPECT_NE(run.session, 0);
  EXPECT_EQ(record.LastSession("top.1", ChartStep::FunctionalSimulation).size(),
            1u);
  // The statement's step end: good, with the restore as its run.
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].good);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].id, run.id);
  EXPECT_EQ(ended[0].restored, run.restored);
  // The Tool Output window is told of the same row.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].id, run.id);
  EXPECT_EQ(told[0].log, log);
}

// The plan asks the cache of each out-of-date step that waits for no
// earlier one, and names the restore after the step's own reason; nothing
// is restored and no record is written.
TEST_F(WithCacheHooks, ThePlanNamesTheStepsTheCacheWouldRestore) {
  File("SCH/top.1", 10, "sheet");
  std::map<std::string, int> asked;
  int restores = 0;
  SetStepCacheHooks(
      {[&](const StepCacheStart&) {
         ++restores;
         return std::optional<RestoredStep>();
       },
       {},
       [&](const StepCacheStart& start) {
         ++asked[start.node.name];
         if (std::string(start.node.name) != "implement")
           return std::optional<ProbedStep>();
         return std::optional<ProbedStep>(
             ProbedStep{"restored from the team cache (made 2027-01-03 18:02, "
                        "41:12 saved)",
                        {}});
       }});
  UpdateJudge judge({design, &record, false}, &TestTime);
  std::vector<PlannedStep> plan = judge.Plan();
  const std::vector<PlannedStep> before = plan;
  judge.NameRestores(plan);
  ASSERT_EQ(plan.size(), before.size());
  std::map<std::string, std::string> reasons;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    reasons[plan[i].node->name] = plan[i].reason;
    EXPECT_EQ(plan[i].verdict, before[i].verdict) << plan[i].node->name;
    if (std::string(plan[i].node->name) != "implement") {
      EXPECT_EQ(plan[i].reason, before[i].reason);
      EXPECT_EQ(plan[i].restore, "");
    } else {
      EXPECT_EQ(plan[i].reason,
                before[i].reason +
                    "; will be restored from the team cache (made 2027-01-03 "
                    "18:02, 41:12 saved)");
      EXPECT_EQ(plan[i].restore.rfind("restored from the team cache", 0), 0u);
    }
  }
  // The netlist and the implementation are out of date and wait for none;
  // the timing data wait for the implementation; the download is not
  // asked for.
  EXPECT_EQ(asked,
            (std::map<std::string, int>{{"funcsim", 1}, {"implement", 1}}));
  EXPECT_EQ(reasons.at("implement").rfind("out of date: ", 0), 0u);
  EXPECT_EQ(restores, 0);
  EXPECT_EQ(record.Runs(std::nullopt, "", 10).size(), 0u);
}

} // namespace
} // namespace kelt::flow::test
