// Running the out-of-date steps of the update graph.
#include "UpdateRun.h"

#include <chrono>

namespace kelt::flow {

// Takes the graph's steps in order, judges each one, and restores or runs those out of date,
// telling the callbacks as it goes. The first step that does not succeed sets haltedBy; the loop
// still visits the later steps, but only to report them. `runStep` must be set, while the other
// callbacks may be empty. SummaryText turns the resulting counts into one line.
UpdateSummary RunUpdate(UpdateJudge& judge, const UpdateActions& actions) {
  const auto start = std::chrono::steady_clock::now();
  UpdateSummary summary;
  // Set by the first step that did not succeed: every later step of the
  // design is blocked by it.
  std::string haltedBy;
  for (const UpdateNode& node : UpdateGraph()) {
    // Judged now: the steps before it have run.
    PlannedStep step = judge.Judge(node);
    // Overrides even an UpToDate verdict, so after a failure such a step is listed as blocked and
    // not counted as up to date.
    if (!haltedBy.empty() && step.verdict != Verdict::NotApplicable &&
        step.verdict != Verdict::NotAsked) {
      step.verdict = Verdict::Blocked;
      step.pending = false;
      step.reason = "blocked: " + haltedBy;
    }
    if (actions.stepJudged)
      actions.stepJudged(step);
    if (step.verdict == Verdict::UpToDate)
      ++summary.upToDate;
    if (step.verdict != Verdict::OutOfDate) {
      summary.final.push_back(step);
      continue;
    }
    // Taken before the tools run and handed to AfterGoodRun only on success; after any other
    // verdict they are dropped.
    StepFacts facts = judge.BeforeRun(node);
    if (const std::optional<RestoredStep> restored =
            judge.Restore(node, facts)) {
      if (actions.stepRestored)
        actions.stepRestored(node, restored->words);
      ++summary.restored;
      step.verdict = Verdict::UpToDate;
      step.reason = "up to date: " + restored->words;
      summary.final.push_back(step);
      continue;
    }
    // The cache has been asked: the step's own tools do not ask again.
    const RunVerdict verdict = [&] {
      // Lives only for this one call, so the mark is gone before the next step asks the cache.
      const CacheAsked asked;
      return actions.runStep(node);
    }();
    if (actions.stepRan)
      actions.stepRan(node, verdict);
    // A step that needs a window was not run, however far it got.
    if (verdict == RunVerdict::NeedsWindow)
      ++summary.leftToTheWindow;
    else
      ++summary.run;
    if (verdict == RunVerdict::Succeeded) {
      judge.AfterGoodRun(node, std::move(facts));
      step.verdict = Verdict::UpToDate;
      step.reason = "up to date";
      summary.final.push_back(step);
      continue;
    }
    judge.AfterFailedRun(node);
    step.verdict = Verdict::OutOfDate;
    step.reason = verdict == RunVerdict::Stopped ? "out of date: stopped"
                  : verdict == RunVerdict::NeedsWindow
                      ? "out of date: needs a window"
                      : "out of date: the run failed";
    summary.final.push_back(step);
    // A stopped run counts as failed too. With one step up to date, the next stopped and a third
    // blocked, the summary has upToDate 1, run 1, failed 1 and stopped true; the blocked step
    // appears only in `final`.
    if (verdict == RunVerdict::NeedsWindow)
      summary.needsWindow = true;
    else
      ++summary.failed;
    summary.stopped = summary.stopped || verdict == RunVerdict::Stopped;
    haltedBy = std::string(node.title) +
               (verdict == RunVerdict::Stopped       ? " was stopped"
                : verdict == RunVerdict::NeedsWindow ? " needs a window"
                                                     : " failed");
  }
  judge.KeepRefreshed();
  // Whole seconds, cut off and not rounded: 41.9 s gives 41.
  summary.elapsed = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::steady_clock::now() - start);
  return summary;
}

std::string SummaryText(const UpdateSummary& summary) {
  auto steps = [](int n) {
    return std::to_string(n) + (n == 1 ? " step" : " steps");
  };
  // Restored and not-run counts appear only when above zero: one run, two up to date and 41
  // seconds give "1 step run, 2 up to date, 0 failed, 41 s".
  std::string text = steps(summary.run) + " run, ";
  if (summary.restored > 0)
    text += std::to_string(summary.restored) + " restored, ";
  text += std::to_string(summary.upToDate) + " up to date, " +
          std::to_string(summary.failed) + " failed, ";
  if (summary.leftToTheWindow > 0)
    text +=
        std::to_string(summary.leftToTheWindow) + " not run (needs a window), ";
  return text + std::to_string(summary.elapsed.count()) + " s";
}

} // namespace kelt::flow
