// Which steps of the update graph must run for the current design, and why,
// judged by content against the facts of each step's last good run in the
// run record; by time stamps when the record cannot keep facts. The plan
// window, the pane, the badges and the update all ask this judge.
#pragma once

#include "StepCacheHook.h"
#include "StepState.h"
#include "UpdateGraph.h"
#include "record/RunRecord.h"
#include "record/StepFacts.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelt::flow {

enum class Verdict {
  UpToDate,
  OutOfDate,
  Blocked,       // a step before it failed or was stopped
  NotApplicable, // not a step of this design's flow
  NotAsked,      // the download, when not asked for
};

struct PlannedStep {
  const UpdateNode* node = nullptr;
  Verdict verdict = Verdict::UpToDate;
  // "out of date: CPU.1 changed (content) after CPU.bit was made",
  // "up to date", "blocked: Implementation failed", ...
  std::string reason;
  // Out of date only because a step before it runs first.
  bool pending = false;
  // What the update will say instead of running it, where the result cache
  // holds its products for its inputs as they are ("restored from the team
  // cache (...)"); empty where it runs. Only NameRestores fills it in.
  std::string restore;
};

// The design, the record (may be nullptr) and whether the download counts.
struct UpdateScope {
  DesignFiles design;
  RunRecord* record = nullptr;
  bool download = false;
};

// Judges steps; hashes read once per file and judge.
class UpdateJudge {
public:
  // `memo`: hashes kept by the caller between judges; else the judge's own.
  UpdateJudge(UpdateScope scope, TimeText time, HashMemo* memo = nullptr);

  // True when facts are compared; false when stamps decide.
  bool ByContent() const { return m_byContent; }
  // The plan for every step of the graph, in order.
  std::vector<PlannedStep> Plan();
  // Asks the result cache, restoring nothing, which out-of-date steps of the
  // plan it would restore, and adds "; will be restored from ..." to their
  // reasons. A step that waits for an earlier one that runs is not asked:
  // its inputs are made first. One that waits only for restores is asked
  // with its inputs as those restores will leave them, where it has no good
  // run here (the update judges it again after them).
  void NameRestores(std::vector<PlannedStep>& plan);
  // One step as things are now; `earlierRun` says whether a step it
  // depends on is out of date and will run first.
  PlannedStep Judge(const UpdateNode& node, bool earlierRun = false);

  // The facts of the step's inputs and options before it runs; the runs
  // its tools are observed in from now on are its own.
  StepFacts BeforeRun(const UpdateNode& node);
  // The same facts, taken without setting up the observing of its tools
  // and leaving the runs observed so far where they are (a chart step asks
  // for a restore between its update steps' tools).
  StepFacts PlannedFacts(const UpdateNode& node);
  // Completes them with the outputs after a good run and keeps them.
  // False when the record did not take them.
  bool AfterGoodRun(const UpdateNode& node, StepFacts facts);
  // BeforeRun's facts, or PlannedFacts', read when first asked for; the
  // options are known at once. A restore by the inputs the step's last
  // run read needs no more.
  DeferredFacts BeforeRunWhenAsked(const UpdateNode& node);
  DeferredFacts PlannedWhenAsked(const UpdateNode& node);
  // The step's products from the result cache instead of a run, where it
  // holds them for the step's inputs as they are (`planned`, which the
  // cache reads only where the inputs its last run read do not decide);
  // std::nullopt runs it.
  std::optional<RestoredStep> TryRestore(const UpdateNode& node,
                                         DeferredFacts& planned);
  // Keeps a restored step's facts with its outputs as they are now, so the
  // step is up to date by content, records the restore as the step's run
  // (from the restore TryRestore made of it), writes its products'
  // statement and tells the Tool Output window. False when the record did
  // not take the facts.
  bool KeepRestored(const UpdateNode& node, StepFacts facts);
  // Both: the step's products from the result cache for its inputs as
  // they are (`planned`, read only where needed), kept as the step's
  // facts; the words that say from where, or std::nullopt when the step
  // must run. What every front end asks.
  std::optional<RestoredStep> Restore(const UpdateNode& node,
                                      DeferredFacts& planned);
  // A failed or stopped run leaves the step without a good run.
  void AfterFailedRun(const UpdateNode& node);
  // Facts that only the hash could confirm are kept with their new stamps,
  // so the next judgement can trust them.
  void KeepRefreshed();

  // The step's main products (its first set of outputs, the configuration
  // data of the implementation): what reasons and the done state name.
  std::vector<std::string> MainProducts(const UpdateNode& node);

  std::uint64_t BytesHashed() const { return m_memo->BytesHashed(); }
  const UpdateScope& Scope() const { return m_scope; }
  std::string TimeOf(std::int64_t ns) const { return m_time(FromNs(ns)); }

private:
  // PlannedFacts with the files `writes` names as it holds them; nullopt
  // where the step's names may find another spelling of one after it is
  // written.
  std::optional<StepFacts>
  PredictedFacts(const UpdateNode& node,
                 const std::map<std::string, FileFacts>& writes);
  PlannedStep ByFacts(const UpdateNode& node, PlannedStep out);
  PlannedStep ByStamps(const UpdateNode& node, PlannedStep out);
  // Whether another step of the design, whose good run ended after the
  // node's, made the file as it is now.
  bool MadeSinceBy(const UpdateNode& node, const StepFacts& facts,
                   const std::string& path);
  std::vector<std::string> Files(std::span<const FileSet> sets);
  // The file as it is; kept until a step runs.
  const FileFacts& Stat(const std::string& path);
  // A step ran: names, listings and stats are taken afresh.
  void Forget();
  // Where the step's tool runs were observed, its inputs are what they
  // read, ran and looked for.
  void TakeObserved(const UpdateNode& node, StepFacts& facts);

  UpdateScope m_scope;
  TimeText m_time;
  bool m_byContent = false;
  HashMemo m_ownMemo;
  HashMemo* m_memo;
  NameResolver m_names;
  std::map<FileSet, std::vector<std::string>> m_listed;
  std::unordered_map<std::string, FileFacts> m_stats;
  // Steps whose facts were confirmed by hash with new stamps.
  std::vector<std::pair<const UpdateNode*, StepFacts>> m_refreshed;
  // The run of each restore TryRestore made, until KeepRestored keeps it.
  std::map<const UpdateNode*, RunRow> m_restoredRuns;
};

// The content rule's word on a chart step (its update steps) where the
// record keeps facts of one of them: out of date with the first
// out-of-date step's reason (one without a recorded good run is out of
// date), or done; std::nullopt where it keeps none (the stamps decide then).
std::optional<StepStatus> ContentStatus(ChartStep step, UpdateJudge& judge);

} // namespace kelt::flow
