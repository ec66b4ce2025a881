// Restoring and publishing a step's result through real directory stores:
// a good run kept in one checkout is restored in another, whole and
// checked; a damaged blob is a miss that leaves no product behind; a
// shared store that is not writable receives nothing; a bypassed cache
// restores nothing.
#include "Checkout.h"

#include "cache/DirectoryStore.h"
#include "core/Sha256.h"
#include "flow/StepCacheHook.h"
#include "resultcache/StepCache.h"
#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>

namespace kelt::resultcache {
namespace {

namespace fs = std::filesystem;
using test::Checkout;

const flow::UpdateNode& Implementation() {
  return flow::NodeOf(flow::UpdateStage::Implementation);
}

struct Stores {
  explicit Stores(const test::TempDir& dir, bool sharedWritable = true)
      : local(dir / "local"), shared(dir / "shared"), writable(sharedWritable) {
  }

  StepCache Open(std::vector<std::string>* said) {
    std::vector<std::unique_ptr<cache::ResultStore>> stores;
    stores.push_back(std::make_unique<cache::DirectoryStore>(
        cache::DirectoryStoreConfig{local, cache::StoreKind::Local, true, 0}));
    stores.push_back(
        std::make_unique<cache::DirectoryStore>(cache::DirectoryStoreConfig{
            shared, cache::StoreKind::SharedDirectory, writable, 0}));
    return StepCache(
        std::move(stores),
        [](const flow::DesignFiles&) {
          return provenance::Device{"QF1200", "QF1204", "3", "84",
                                    "QF1204-84-3"};
        },
        [](const std::string&) { return std::optional<std::string>(); },
        [said](const std::string& text) { said->push_back(text); });
  }

  std::string local, shared;
  bool writable;
};

// A good implementation run in the checkout: its products made, its facts
// (the graph's inputs, not observed) handed to the cache.
// With `log`, the make tool's run wrote that log beside the products (not
// one of them), with two warnings.
void RunAndPublish(Checkout& c, StepCache& cache, const char* log = nullptr) {
  const flow::DesignFiles design = c.Schematic();
  flow::StepFacts planned = PlannedInputs(Implementation(), design);
  planned.startedNs = flow::NowNs() - 41'000'000'000;
  flow::StepFacts facts = planned;
  facts.endedNs = flow::NowNs();
  for (const char* name : {"B.bit", "B.OUT"})
    facts.outputs.push_back(flow::TakeFacts(
        c.dir.Write(std::string("work/proj/") + name,
                    std::string("made from B: ") + name + "\r\n"),
        true));
  std::vector<flow::RunRow> runs;
  if (log != nullptr) {
    flow::RunRow run;
    run.command = "qbuild b";
    run.log = c.dir.Write(std::string("work/proj/") + log,
                          "qbuild: B\r\nWarning: w1\r\nWarning: w2\r\n");
    run.errors = 0;
    run.warnings = 2;
    runs.push_back(run);
  }
  cache.Publish({Implementation(), design, planned, facts, runs, nullptr});
}

std::optional<flow::RestoredStep> Restore(Checkout& c, StepCache& cache) {
  const flow::DesignFiles design = c.Schematic();
  flow::DeferredFacts planned(PlannedInputs(Implementation(), design));
  const std::optional<flow::StepFacts> none;
  return cache.Restore({Implementation(), design, planned, none});
}

int Entries(const std::string& root, const char* area) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(root) / area, ec);
       it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

TEST(StepCache, AGoodRunInOneCheckoutIsRestoredInAnother) {
  Checkout first;
  Stores stores(first.dir);
  std::vector<std::string> said;
  {
    StepCache cache = stores.Open(&said);
    RunAndPublish(first, cache);
  }
  EXPECT_EQ(Entries(stores.shared, "ac"), 1);

  Checkout second;
  StepCache cache = stores.Open(&said);
  const auto restored = Restore(second, cache);
  ASSERT_TRUE(restored) << (said.empty() ? "" : said.front());
  EXPECT_EQ(second.dir.Read("work/proj/B.bit"), "made from B: B.bit\r\n");
  EXPECT_EQ(second.dir.Read("work/proj/B.OUT"), "made from B: B.OUT\r\n");
  EXPECT_FALSE(fs::exists(second.dir / "work/proj/B.bit.kelt-restore"));
  EXPECT_EQ(restored->words.rfind("restored from the local cache (made ", 0),
            0u)
      << restored->words;
  EXPECT_NE(restored->words.find(", 0:41 saved)"), std::string::npos)
      << restored->words;
  // The facts kept are this checkout's inputs.
  ASSERT_FALSE(restored->facts.inputs.empty());
  for (const flow::FileFacts& f : restored->facts.inputs) {
    if (f.path.find("/work/proj/") != std::string::npos) {
      EXPECT_EQ(f.path.rfind(second.dir.Path(), 0), 0u) << f.path;
    }
  }
  EXPECT_EQ(cache.Counts().hits, 1);
  EXPECT_TRUE(said.empty()) << said.front();
}

// The restore's run, as the record keeps it: the store, when and by whom
// the record was made, its key, the time saved, the cached run's counts and
// its log, put back at its place in this checkout.
TEST(StepCache, ARestoreSaysWhereItCameFromAndPutsTheLogBack) {
  Checkout first;
  Stores stores(first.dir);
  std::vector<std::string> said;
  {
    StepCache cache = stores.Open(&said);
    RunAndPublish(first, cache, "qbuild.log");
  }
  Checkout second;
  StepCache cache = stores.Open(&said);
  const auto restored = Restore(second, cache);
  ASSERT_TRUE(restored) << (said.empty() ? "" : said.front());
  const flow::RunRow& run = restored->run;
  ASSERT_TRUE(run.restored.has_value());
  EXPECT_EQ(run.restored->store, "local");
  EXPECT_EQ(run.restored->madeBy, "3.0");
  EXPECT_EQ(run.restored->madeAt.size(), 20u) << run.restored->madeAt;
  EXPECT_TRUE(cache::IsDigestText(run.restored->key)) << run.restored->key;
  EXPECT_NEAR(static_cast<double>(run.restored->savedMs), 41000.0, 1000.0);
  EXPECT_EQ(restored->words, flow::RestoredWords(*run.restored));
  EXPECT_EQ(run.warnings, 2);
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(run.log, second.dir / "work/proj/qbuild.log");
  EXPECT_EQ(second.dir.Read("work/proj/qbuild.log"),
            "qbuild: B\r\nWarning: w1\r\nWarning: w2\r\n");
  EXPECT_FALSE(fs::exists(second.dir / "work/proj/qbuild.log.kelt-restore"));
}

// Asking whether a step would be restored finds what Restore finds and
// changes nothing: no product, no count; a changed sheet finds nothing.
TEST(StepCache, AProbeFindsWhatARestoreWouldWithoutRestoring) {
  Checkout first;
  Stores stores(first.dir);
  std::vector<std::string> said;
  StepCache cache = stores.Open(&said);
  RunAndPublish(first, cache, "qbuild.log");
  Checkout second;
  const flow::DesignFiles design = second.Schematic();
  flow::DeferredFacts planned(PlannedInputs(Implementation(), design));
  const std::optional<flow::StepFacts> none;
  const std::optional<flow::ProbedStep> probed =
      cache.Probe({Implementation(), design, planned, none});
  ASSERT_TRUE(probed) << (said.empty() ? "" : said.front());
  EXPECT_FALSE(fs::exists(second.dir / "work/proj/B.bit"));
  EXPECT_FALSE(fs::exists(second.dir / "work/proj/qbuild.log"));
  EXPECT_EQ(cache.Counts().hits, 0);
  EXPECT_EQ(cache.Counts().misses, 0);
  const auto restored = Restore(second, cache);
  ASSERT_TRUE(restored);
  EXPECT_EQ(probed->words, restored->words);

  Checkout third;
  third.dir.Write("work/proj/SCH/A.1", "-- sheet A\r\nwire a c\r\n");
  const flow::DesignFiles changed = third.Schematic();
  flow::DeferredFacts plannedThere(PlannedInputs(Implementation(), changed));
  EXPECT_FALSE(cache.Probe({Implementation(), changed, plannedThere, none}));
}

TEST(StepCache, AChangedSheetMissesAndRestoresNothing) {
  Checkout first;
  Stores stores(first.dir);
  std::vector<std::string> said;
  StepCache cache = stores.Open(&said);
  RunAndPublish(first, cache);
  Checkout second;
  second.dir.Write("work/proj/SCH/A.1", "-- sheet A\r\nwire a c\r\n");
  EXPECT_FALSE(Restore(second, cache));
  EXPECT_FALSE(fs::exists(second.dir / "work/proj/B.bit"));
  EXPECT_EQ(cache.Counts().misses, 1);
}

// A blob damaged in the local store (and the shared one) is a miss: no
// product is replaced, the damaged local blob is removed, one message.
TEST(StepCache, ADamagedBlobIsAMissThatLeavesNoProduct) {
  for (const bool truncate : {false, true}) {
    Checkout first;
    Stores stores(first.dir);
    std::vector<std::string> said;
    StepCache cache = stores.Open(&said);
    RunAndPublish(first, cache);
    const std::string bit = *FileSha256Hex(first.dir / "work/proj/B.bit");
    for (const std::string& root : {stores.local, stores.shared}) {
      const std::string blob = (fs::path(root) / "cas" / bit).string();
      ASSERT_TRUE(fs::exists(blob)) << blob;
      fs::permissions(blob, fs::perms::owner_read | fs::perms::owner_write);
      if (truncate)
        fs::resize_file(blob, 3);
      else
        first.dir.Write(fs::relative(blob, first.dir.Path()).string(),
                        "made from B: B.bix\r\n");
    }
    Checkout second;
    second.dir.Write("work/proj/B.bit", "the old product\r\n");
    EXPECT_FALSE(Restore(second, cache)) << truncate;
    EXPECT_EQ(second.dir.Read("work/proj/B.bit"), "the old product\r\n");
    EXPECT_FALSE(fs::exists(second.dir / "work/proj/B.OUT"));
    EXPECT_FALSE(fs::exists(second.dir / "work/proj/B.OUT.kelt-restore"));
    EXPECT_FALSE(fs::exists(fs::path(stores.local) / "cas" / bit));
    EXPECT_FALSE(said.empty()) << truncate;
  }
}

// A restore into a project on a disk that fills up half-way: the first
// product fits, the second does not. Nothing is replaced, no part file is
// left, and the step runs.
TEST(StepCache, AFullDiskDuringARestoreLeavesNoHalfWrittenProduct) {
  Checkout first;
  Stores stores(first.dir);
  std::vector<std::string> said;
  StepCache cache = stores.Open(&said);
  const flow::DesignFiles design = first.Schematic();
  flow::StepFacts planned = PlannedInputs(Implementation(), design);
  flow::StepFacts facts = planned;
  const std::string big(96 * 1024, 'b');
  for (const char* name : {"B.bit", "B.OUT"})
    facts.outputs.push_back(flow::TakeFacts(
        first.dir.Write(std::string("work/proj/") + name, name + big), true));
  cache.Publish({Implementation(), design, planned, facts, {}, nullptr});

  test::SmallDisk disk(1024 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "no tmpfs can be mounted here";
  Checkout second;
  const std::string project = disk.Path() + "/proj";
  fs::copy(second.project, project, fs::copy_options::recursive);
  {
    std::ofstream old(project + "/B.bit", std::ios::binary);
    old << "the old product\r\n";
  }
  // Room for one product and a little, not for two.
  struct statvfs room {};
  ASSERT_EQ(statvfs(disk.Path().c_str(), &room), 0);
  const std::int64_t free =
      static_cast<std::int64_t>(room.f_bavail) * room.f_frsize;
  {
    std::ofstream filler(disk.Path() + "/filler", std::ios::binary);
    filler << std::string(static_cast<std::size_t>(free - 140 * 1024), 'f');
  }
  const flow::DesignFiles there{project, "b.1", "SCHEMATIC", "QF1200"};
  flow::DeferredFacts now(PlannedInputs(Implementation(), there));
  const std::optional<flow::StepFacts> none;
  EXPECT_FALSE(cache.Restore({Implementation(), there, now, none}));
  // B.OUT went in, B.bit met the full disk: in each store, once.
  ASSERT_EQ(said.size(), 2u);
  for (const std::string& text : said)
    EXPECT_NE(
        text.find("could not be copied to " + project + "/B.bit.kelt-restore"),
        std::string::npos)
        << text;
  std::ifstream old(project + "/B.bit", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}),
            "the old product\r\n");
  EXPECT_FALSE(fs::exists(project + "/B.OUT"));
  for (const auto& entry : fs::directory_iterator(project))
    EXPECT_EQ(entry.path().string().find(".kelt-restore"), std::string::npos)
        << entry.path();
}

TEST(StepCache, AReadOnlySharedStoreReceivesNothing) {
  Checkout first;
  Stores stores(first.dir, /*sharedWritable=*/false);
  std::vector<std::string> said;
  StepCache cache = stores.Open(&said);
  RunAndPublish(first, cache);
  EXPECT_EQ(Entries(stores.local, "ac"), 1);
  EXPECT_EQ(Entries(stores.shared, "ac"), 0);
}

TEST(StepCacheHook, ABypassedCacheRestoresAndKeepsNothing) {
  int asked = 0;
  flow::SetStepCacheHooks(
      {[&asked](const flow::StepCacheStart&) {
         ++asked;
         return std::optional<flow::RestoredStep>(flow::RestoredStep{});
       },
       [&asked](const flow::StepCacheEnd&) { ++asked; },
       [&asked](const flow::StepCacheStart&) {
         ++asked;
         return std::optional<flow::ProbedStep>(flow::ProbedStep{"words", {}});
       }});
  const flow::DesignFiles design{"/nowhere", "b.1", "SCHEMATIC", "QF1200"};
  const flow::StepFacts facts;
  flow::DeferredFacts planned(facts);
  const std::optional<flow::StepFacts> none;
  flow::SetCacheBypassed(true);
  EXPECT_FALSE(
      flow::CallRestoreHook({Implementation(), design, planned, none}));
  flow::CallPublishHook({Implementation(), design, facts, facts, {}, nullptr});
  EXPECT_FALSE(flow::CallProbeHook({Implementation(), design, planned, none}));
  EXPECT_EQ(asked, 0);
  flow::SetCacheBypassed(false);
  EXPECT_TRUE(flow::CallRestoreHook({Implementation(), design, planned, none}));
  EXPECT_EQ(asked, 1);
  flow::SetStepCacheHooks({});
}

} // namespace
} // namespace kelt::resultcache
