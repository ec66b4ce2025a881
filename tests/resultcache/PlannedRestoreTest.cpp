// The Bring Up to Date plan against a real cache: a step that waits for
// earlier steps the cache will restore is asked with its inputs as those
// restores leave them (the records' products, not the files on disk now),
// and the restores the plan names are exactly those the update then makes.
// A step that waits for one that runs is not named.
#include "Checkout.h"

#include "cache/DirectoryStore.h"
#include "flow/ContentJudge.h"
#include "flow/StepCacheHook.h"
#include "record/RunRecord.h"
#include "resultcache/StepCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace kelt::resultcache {
namespace {

namespace fs = std::filesystem;
using flow::UpdateStage;
using test::Checkout;

constexpr UpdateStage kChain[] = {
    UpdateStage::Netlist, UpdateStage::Implementation, UpdateStage::TimingData};

std::string NoTime(RunClock::time_point) {
  return {};
}

StepCache OpenCache(const std::string& directory) {
  std::vector<std::unique_ptr<cache::ResultStore>> stores;
  stores.push_back(
      std::make_unique<cache::DirectoryStore>(cache::DirectoryStoreConfig{
          directory, cache::StoreKind::Local, true, 0}));
  return StepCache(
      std::move(stores),
      [](const flow::DesignFiles&) {
        return provenance::Device{"QF1200", "QF1204", "3", "84", "QF1204-84-3"};
      },
      [](const std::string&) { return std::optional<std::string>(); },
      [](const std::string&) {});
}

// Each file of the step's products, written with `made` in its bytes.
void MakeProducts(const flow::UpdateNode& node, const flow::DesignFiles& design,
                  const std::string& made) {
  NameResolver names;
  for (flow::FileSet set : node.outputs)
    for (const std::string& path : flow::FilesOf(set, design, names)) {
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary)
          << node.name << " made " << fs::path(path).filename().string()
          << " from " << made << "\r\n";
    }
}

// A good run of the step in the checkout, kept in the cache: its graph's
// inputs as they are, its products made.
void RunAndKeep(const flow::UpdateNode& node, const flow::DesignFiles& design,
                StepCache& cache, const std::string& made) {
  flow::StepFacts planned = PlannedInputs(node, design);
  planned.startedNs = flow::NowNs() - 5'000'000'000;
  MakeProducts(node, design, made);
  flow::StepFacts facts = planned;
  facts.endedNs = flow::NowNs();
  NameResolver names;
  for (flow::FileSet set : node.outputs)
    for (const std::string& path : flow::FilesOf(set, design, names))
      facts.outputs.push_back(flow::TakeFacts(path, true));
  cache.Publish({node, design, planned, facts, {}, nullptr});
}

struct Row {
  const char* what;
  // The implementation's products in the second checkout before the
  // update: none, or bytes from another run.
  const char* staleProducts;
  // The timing data were kept in the cache for the implementation's
  // products of that other run, not for those its record restores.
  bool timingKeptForStale;
  // A sheet of the second checkout differs: its implementation misses.
  bool sheetChanged;
  std::set<std::string> restores;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.what;
}

class APlannedChain : public ::testing::TestWithParam<Row> {
protected:
  void TearDown() override { flow::SetStepCacheHooks({}); }
};

TEST_P(APlannedChain, NamesTheRestoresTheUpdateMakes) {
  const Row& row = GetParam();
  Checkout first;
  const std::string store = first.dir / "store";
  StepCache cache = OpenCache(store);
  const flow::DesignFiles there = first.Schematic();
  for (UpdateStage stage : kChain) {
    if (stage == UpdateStage::TimingData && row.timingKeptForStale)
      MakeProducts(flow::NodeOf(UpdateStage::Implementation), there,
                   "the other run");
    RunAndKeep(flow::NodeOf(stage), there, cache, "the first checkout");
  }

  Checkout second;
  const flow::DesignFiles design = second.Schematic();
  if (row.staleProducts != nullptr)
    MakeProducts(flow::NodeOf(UpdateStage::Implementation), design,
                 row.staleProducts);
  if (row.sheetChanged)
    second.dir.Write("work/proj/SCH/A.1", "-- sheet A\r\nwire a c\r\n");
  int restores = 0;
  flow::SetStepCacheHooks(
      {[&](const flow::StepCacheStart& start) {
         ++restores;
         return cache.Restore(start);
       },
       {},
       [&](const flow::StepCacheStart& start) { return cache.Probe(start); }});
  flow::RunRecord record;
  ASSERT_TRUE(record.Open(second.dir / "work/proj/kelthist.db"))
      << record.Error();
  std::set<std::string> claimed;
  std::set<std::string> outOfDate;
  {
    flow::UpdateJudge judge({design, &record, false}, &NoTime);
    ASSERT_TRUE(judge.ByContent());
    std::vector<flow::PlannedStep> plan = judge.Plan();
    judge.NameRestores(plan);
    for (const flow::PlannedStep& step : plan) {
      if (step.verdict == flow::Verdict::OutOfDate)
        outOfDate.insert(step.node->name);
      if (!step.restore.empty()) {
        claimed.insert(step.node->name);
        EXPECT_NE(step.reason.find("; will be restored from the local cache"),
                  std::string::npos)
            << step.reason;
      }
    }
  }
  EXPECT_EQ(restores, 0) << "the plan restored something";
  EXPECT_EQ(outOfDate,
            (std::set<std::string>{"funcsim", "implement", "timesim"}));
  EXPECT_EQ(claimed, row.restores) << row.what;

  // The update as it goes: each step judged after the ones before it, and
  // restored where the cache holds it; the first that would run ends the
  // comparison (its tools are not here).
  flow::UpdateJudge judge({design, &record, false}, &NoTime);
  std::set<std::string> restored;
  for (UpdateStage stage : kChain) {
    const flow::UpdateNode& node = flow::NodeOf(stage);
    ASSERT_EQ(judge.Judge(node).verdict, flow::Verdict::OutOfDate) << node.name;
    flow::DeferredFacts planned = judge.PlannedWhenAsked(node);
    if (!judge.Restore(node, planned))
      break;
    restored.insert(node.name);
  }
  EXPECT_EQ(restored, claimed) << row.what;
  if (restored.count("implement") != 0) {
    NameResolver names;
    for (const std::string& path :
         flow::FilesOf(flow::FileSet::ImplementationOut, design, names)) {
      EXPECT_NE(test::ReadBytes(path).find("from the first checkout"),
                std::string::npos)
          << path;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, APlannedChain,
    ::testing::Values(
        Row{"a second checkout without products restores the whole chain",
            nullptr,
            false,
            false,
            {"funcsim", "implement", "timesim"}},
        Row{"stale products on disk: the timing data are asked with the "
            "products the implementation's record restores",
            "an older run",
            false,
            false,
            {"funcsim", "implement", "timesim"}},
        Row{"timing data kept for the products on disk, not those restored",
            "the other run",
            true,
            false,
            {"funcsim", "implement"}},
        Row{"the implementation runs: the timing data wait, unnamed, though "
            "the products on disk are those it was kept for",
            "the first checkout",
            false,
            true,
            {}}));

} // namespace
} // namespace kelt::resultcache
