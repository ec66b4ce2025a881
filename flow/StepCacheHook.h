// What a result cache does around a cacheable step: before its tools start,
// it may restore the step's products from a store instead of running them;
// after a good run, it may keep them. One process-wide pair of functions,
// installed by the cache at set-up; the update, and every data-making step
// just before its tools start (StepRestore.h), ask for a restore, and the
// content judge hands every good run (from the chart, the command line and
// the update alike) to the publisher. Without one installed, or with the
// cache bypassed (--no-cache), every step runs. A plan may ask, without
// restoring anything, whether a step would be restored.
#pragma once

#include "DeferredFacts.h"
#include "UpdateGraph.h"
#include "record/RunRecord.h"
#include "record/RunRow.h"
#include "record/StepFacts.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

struct StepCacheStart {
  const UpdateNode& node;
  const DesignFiles& design;
  // The step's options, and its inputs as the update graph names them now
  // (read only when the cache asks for them).
  DeferredFacts& planned;
  // The facts of the step's last good run, where the record keeps them.
  const std::optional<StepFacts>& lastGood;
  // Where a plan asks about a step that waits for earlier steps the cache
  // will restore: the files those restores write, by path (size, SHA-256),
  // taken over the disk's. `planned` already holds them. Only asked of a
  // step without a last good run; nullptr: the files as they are.
  const std::map<std::string, FileFacts>* predicted = nullptr;
};

// What a probe found: the words a restore would say, and the files it
// would write (the products and the log, each by path, size and SHA-256).
struct ProbedStep {
  std::string words;
  std::vector<FileFacts> writes;
};

struct RestoredStep {
  // The inputs as they are now (the restored run's, confirmed) and the
  // options; the judge adds the restored outputs.
  StepFacts facts;
  // "restored from the local cache (made 2027-01-03 18:02, 0:41 saved)".
  std::string words;
  // The run the record keeps of the restore: where it came from, the
  // restored log (a path on disk, empty when it has none) and the cached
  // run's counts. The judge adds the session, step, design and times.
  RunRow run;
};

struct StepCacheEnd {
  const UpdateNode& node;
  const DesignFiles& design;
  // The graph's inputs before the run, and the run's facts (observed
  // inputs where its tools were observed).
  const StepFacts& planned;
  const StepFacts& facts;
  std::vector<RunRow> runs;
  RunRecord* record = nullptr;
};

struct StepCacheHooks {
  std::function<std::optional<RestoredStep>(const StepCacheStart&)> restore;
  std::function<void(const StepCacheEnd&)> publish;
  // What a restore would say ("restored from the team cache (...)") and
  // write, where a store holds a record for the step's inputs whose blobs
  // are all present; std::nullopt when the step would run. Nothing is
  // written.
  std::function<std::optional<ProbedStep>(const StepCacheStart&)> probe;
};

// Empty functions take the installed ones out.
void SetStepCacheHooks(StepCacheHooks hooks);
std::optional<RestoredStep> CallRestoreHook(const StepCacheStart& start);
void CallPublishHook(const StepCacheEnd& end);
std::optional<ProbedStep> CallProbeHook(const StepCacheStart& start);

// Told of each restored step once the record holds its run (the Tool Output
// window shows it as the step's output); an empty function takes it out.
using RestoredRunWatcher = std::function<void(const RunRow&)>;
void SetRestoredRunWatcher(RestoredRunWatcher watcher);
void TellRestoredRun(const RunRow& run);

// While bypassed, neither hook is called: every step runs for real and
// nothing is kept.
void SetCacheBypassed(bool bypassed);
bool CacheBypassed();

// Whether a restore would be asked at all: installed and not bypassed.
bool CacheAsksRestore();

// While one lives, the step being run has had the cache asked already (the
// update asks before it runs a step): the step's tools do not ask again.
class CacheAsked {
public:
  CacheAsked();
  ~CacheAsked();
  CacheAsked(const CacheAsked&) = delete;
  CacheAsked& operator=(const CacheAsked&) = delete;

private:
  bool m_outer;
};
bool CacheAskedAlready();

} // namespace kelt::flow
