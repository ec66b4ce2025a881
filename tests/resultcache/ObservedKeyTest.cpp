// A step whose last good run was observed is looked for first by the key
// of the inputs its tools read, by a restore and by the plan's question
// alike: a hit by it reads none of the update graph's other inputs, which
// may be thousands of sheets. What the tools
// read, and the names they looked for and did not find, still decide: a
// change to one of them misses, by both keys. A sheet the tools never read
// does not, as it does not make the step out of date for the judge.
#include "Checkout.h"

#include "cache/DirectoryStore.h"
#include "flow/StepOptions.h"
#include "resultcache/StepCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace kelt::resultcache {
namespace {

namespace fs = std::filesystem;
using test::Checkout;

const flow::UpdateNode& Implementation() {
  return flow::NodeOf(flow::UpdateStage::Implementation);
}

StepCache OpenLocal(const std::string& directory,
                    std::vector<std::string>* said) {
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
      [said](const std::string& text) { said->push_back(text); });
}

// The facts of a good run whose tools were seen to read HTR.PRO (which
// KELT writes from the options) and SCH/B.1, and to look for SCH/C.1,
// which is missing. The graph's sets name SCH/A.1 as well.
flow::StepFacts ObservedRun(Checkout& c) {
  c.dir.Write("work/proj/HTR.PRO", "placer effort 2\r\n");
  const flow::DesignFiles design = c.Schematic();
  flow::StepFacts facts;
  facts.observed = true;
  facts.options = flow::CurrentOptions(Implementation().options, design);
  facts.startedNs = flow::NowNs() - 41'000'000'000;
  for (const char* name : {"HTR.PRO", "SCH/B.1", "SCH/C.1"}) {
    flow::FileFacts f =
        flow::TakeFacts(c.dir / (std::string("work/proj/") + name), true);
    f.by = "qbuild";
    facts.inputs.push_back(std::move(f));
  }
  facts.endedNs = flow::NowNs();
  facts.outputs.push_back(flow::TakeFacts(
      c.dir.Write("work/proj/B.bit", "made from B.1\r\n"), true));
  return facts;
}

// The graph's inputs as the judge hands them to the cache: read only when
// asked for, which `read` counts.
flow::DeferredFacts Planned(const flow::DesignFiles& design, int& read) {
  return flow::DeferredFacts(
      flow::CurrentOptions(Implementation().options, design), [&read, design] {
        ++read;
        return PlannedInputs(Implementation(), design);
      });
}

struct Edit {
  const char* name;
  const char* what;
  std::function<void(Checkout&)> change;
  bool hit;
};

class ObservedKey : public ::testing::TestWithParam<Edit> {};

TEST_P(ObservedKey, DecidesFirstAndTheGraphsInputsAreReadOnlyOnAMiss) {
  Checkout c;
  const std::string local = c.dir / "local";
  std::vector<std::string> said;
  StepCache cache = OpenLocal(local, &said);
  const flow::DesignFiles design = c.Schematic();
  const flow::StepFacts run = ObservedRun(c);
  // Kept under both keys, as a good run is.
  cache.Publish({Implementation(),
                 design,
                 PlannedInputs(Implementation(), design),
                 run,
                 {},
                 nullptr});
  fs::remove(c.dir / "work/proj/B.bit");
  GetParam().change(c);

  const std::optional<flow::StepFacts> last = run;
  // The plan's question finds what the restore finds, the same way.
  int probed = 0;
  flow::DeferredFacts asked = Planned(design, probed);
  EXPECT_EQ(cache.Probe({Implementation(), design, asked, last}).has_value(),
            GetParam().hit)
      << GetParam().what;
  EXPECT_EQ(probed, GetParam().hit ? 0 : 1) << GetParam().what;

  int read = 0;
  flow::DeferredFacts planned = Planned(design, read);
  const auto restored =
      cache.Restore({Implementation(), design, planned, last});
  EXPECT_EQ(restored.has_value(), GetParam().hit) << GetParam().what;
  EXPECT_EQ(fs::exists(c.dir / "work/proj/B.bit"), GetParam().hit);
  // A hit is decided by the inputs read alone; a miss asks for the graph's
  // key after it, once.
  EXPECT_EQ(read, GetParam().hit ? 0 : 1) << GetParam().what;
  if (restored) {
    EXPECT_EQ(c.dir.Read("work/proj/B.bit"), "made from B.1\r\n");
    EXPECT_TRUE(restored->facts.observed);
  }
  EXPECT_TRUE(said.empty()) << said.front();
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ObservedKey,
    ::testing::Values(
        Edit{"Nothing", "nothing", [](Checkout&) {}, true},
        Edit{"UnreadSheet", "a sheet its tools did not read",
             [](Checkout& c) {
               c.dir.Write("work/proj/SCH/A.1", "-- sheet A\r\nwire a c\r\n");
             },
             true},
        Edit{"NewSheet", "a new sheet nobody looked for",
             [](Checkout& c) {
               c.dir.Write("work/proj/SCH/D.1", "-- sheet D\r\n");
             },
             true},
        Edit{"ReadSheet", "one byte of the sheet its tools read",
             [](Checkout& c) {
               c.dir.Write("work/proj/SCH/B.1", "-- sheet B\r\nsubsheet C\r\n");
             },
             false},
        Edit{"LookedForSheet", "the sheet looked for and missing is there",
             [](Checkout& c) {
               c.dir.Write("work/proj/SCH/C.1", "-- sheet C\r\n");
             },
             false},
        Edit{"ReadSheetGone", "the sheet its tools read is gone",
             [](Checkout& c) { fs::remove(c.dir / "work/proj/SCH/B.1"); },
             false}),
    [](const ::testing::TestParamInfo<Edit>& row) { return row.param.name; });

// The facts a restore keeps become the step's last good run: the next
// restore in the same checkout must find the record by the inputs read
// again, without reading the graph's, the option file KELT wrote included.
TEST(ObservedKey, ARestoredStepIsRestoredAgainByTheInputsRead) {
  Checkout c;
  std::vector<std::string> said;
  StepCache cache = OpenLocal(c.dir / "local", &said);
  const flow::DesignFiles design = c.Schematic();
  const flow::StepFacts run = ObservedRun(c);
  cache.Publish({Implementation(),
                 design,
                 PlannedInputs(Implementation(), design),
                 run,
                 {},
                 nullptr});
  std::optional<flow::StepFacts> last = run;
  for (int time = 0; time < 2; ++time) {
    fs::remove(c.dir / "work/proj/B.bit");
    int read = 0;
    flow::DeferredFacts planned = Planned(design, read);
    auto restored = cache.Restore({Implementation(), design, planned, last});
    ASSERT_TRUE(restored) << time;
    EXPECT_EQ(read, 0) << time;
    last = std::move(restored->facts);
  }
  EXPECT_EQ(cache.Counts().hits, 2);
}

// A record kept under the graph's key only (its run was not observed) is
// still found when the inputs read miss.
TEST(ObservedKey, TheGraphsKeyIsAskedWhenTheInputsReadMiss) {
  Checkout c;
  std::vector<std::string> said;
  StepCache cache = OpenLocal(c.dir / "local", &said);
  const flow::DesignFiles design = c.Schematic();
  const flow::StepFacts observed = ObservedRun(c);
  flow::StepFacts graph = PlannedInputs(Implementation(), design);
  flow::StepFacts run = graph;
  run.outputs = observed.outputs;
  cache.Publish({Implementation(), design, graph, run, {}, nullptr});
  fs::remove(c.dir / "work/proj/B.bit");

  int read = 0;
  flow::DeferredFacts planned = Planned(design, read);
  const std::optional<flow::StepFacts> last = observed;
  EXPECT_TRUE(cache.Restore({Implementation(), design, planned, last}));
  EXPECT_EQ(read, 1);
  EXPECT_EQ(c.dir.Read("work/proj/B.bit"), "made from B.1\r\n");
}

} // namespace
} // namespace kelt::resultcache
