// The Flow Status pane's rows.
#include "FlowPaneRows.h"

#include "core/FileLayer.h"

#include <algorithm>

namespace kelt::flow {
namespace {

// The plural is made by adding an "s", so the word passed must be one that forms it that way: 0
// gives "0 errors", 1 gives "1 error", 5 gives "5 warning lines".
std::string Counted(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// True unless the log was written after the run had ended.
bool WrittenBy(const std::string& log, const RunRow& run) {
  // A log without a stamp passes here; MakePaneRow later clears a path that no longer exists. With
  // a run ended at 14:02:11, a stamp of 14:02:12 is still accepted and 14:02:13 is not.
  const std::optional<RunClock::time_point> stamp = FileStamp(log);
  // File stamps may be a second coarser than the clock.
  return !stamp || *stamp <= run.ended + std::chrono::seconds(1);
}

// One stopped run marks the whole session. An empty session gives false, so a failed step without
// recorded runs stays Failed.
bool Stopped(const std::vector<RunRow>& runs) {
  return std::any_of(runs.begin(), runs.end(),
                     [](const RunRow& run) { return run.stopped; });
}

} // namespace

// The steps form a tree, not a line: both Functional Simulation and Implementation hang on Design
// Entry, so neither waits for the other.
std::optional<ChartStep> StepBefore(ChartStep step) {
  switch (step) {
  case ChartStep::FunctionalSimulation:
  case ChartStep::Implementation:
    return ChartStep::DesignEntry;
  case ChartStep::TimingSimulation:
  case ChartStep::Download:
    return ChartStep::Implementation;
  case ChartStep::DesignEntry:
  case ChartStep::None:
    break;
  }
  return std::nullopt;
}

std::string StepReportPath(ChartStep step, const DesignFiles& design) {
  if (step != ChartStep::Implementation || design.designName.empty())
    return {};
  // Cut at the first dot: "COUNTER.SCH" gives COUNTER.OUT. Without a dot, find returns npos and
  // substr keeps the whole name.
  const std::string stem =
      design.designName.substr(0, design.designName.find('.'));
  const std::string path =
      ResolvePath(JoinPath(design.projectDirectory, stem + ".OUT"));
  return Exist(path) ? path : std::string();
}

const char* PaneStateText(PaneState state) {
  switch (state) {
  case PaneState::Done:
    return "Done";
  case PaneState::Failed:
    return "Failed";
  case PaneState::Stopped:
    return "Stopped";
  case PaneState::OutOfDate:
    return "Out of date";
  case PaneState::Running:
    return "Running";
  case PaneState::NotRun:
    return "Not run";
  case PaneState::NotApplicable:
    return "Not applicable";
  case PaneState::Blocked:
    return "Blocked";
  }
  // Reached only by a value outside the enumeration, since each state returns above.
  return "";
}

std::string RebuildWords(const Reproducibility& rebuild,
                         std::optional<std::int64_t> goodRunStartedNs,
                         const std::string& title) {
  // The start time in nanoseconds identifies the run. No good run, or one started at another time,
  // gives an empty text, which MakePaneRow skips when it joins the rebuild words.
  if (!goodRunStartedNs || *goodRunStartedNs != rebuild.runStartedNs)
    return {};
  std::string words = ReproducibilityText(rebuild);
  if (title.empty())
    return words;
  return title + " " + words;
}

// Works in an order that matters: first the state with its overrides, then last run, counts and
// log from the recorded rows, then the kept tool output over those, and last the texts composed
// from the final values.
PaneRow MakePaneRow(const PaneInputs& in, const TimeText& time) {
  PaneRow row;
  row.reason = in.status.reason;
  const std::string title = StepTitle(in.step);
  switch (in.status.state) {
  case StepState::Done:
    row.state = PaneState::Done;
    break;
  case StepState::Failed:
    // StepState has no value for a stop, so it is read from the session's rows.
    row.state =
        Stopped(in.lastSession) ? PaneState::Stopped : PaneState::Failed;
    break;
  case StepState::OutOfDate:
    row.state = PaneState::OutOfDate;
    break;
  case StepState::Running:
    row.state = PaneState::Running;
    break;
  case StepState::NotRun:
    row.state = PaneState::NotRun;
    break;
  case StepState::NotApplicable:
    row.state = PaneState::NotApplicable;
    break;
  }
  const bool waiting =
      row.state == PaneState::NotRun || row.state == PaneState::OutOfDate;
  // Tested before the blocked case, so it wins over it, and it replaces even Done or Failed. A
  // running step is exempt and keeps its state and elapsed time.
  if (!in.applicable && row.state != PaneState::Running) {
    row.state = PaneState::NotApplicable;
    row.reason =
        "not applicable: " + title + " is not used for " +
        (in.design.designName.empty()
             ? std::string("this project")
             : in.design.designName + " (" +
                   (in.design.designType.empty() ? in.design.family
                                                 : in.design.designType) +
                   ")");
  } else if (waiting && in.before &&
             (*in.before == StepState::Failed ||
              *in.before == StepState::NotRun)) {
    const std::optional<ChartStep> before = StepBefore(in.step);
    // Only a step still waiting to run is blocked; one that is Done or Failed keeps its state
    // whatever became of the step before. A step before that is merely out of date or running does
    // not block.
    row.state = PaneState::Blocked;
    row.reason = std::string("blocked: ") +
                 (before ? StepTitle(*before) : "the step before") +
                 (*in.before == StepState::Failed ? " failed" : " has not run");
  }
  row.stateText = PaneStateText(row.state);
  if (row.state == PaneState::Running && in.elapsed) {
    row.stateText += " " + DurationText(*in.elapsed);
    if (in.expected)
      row.stateText += " of about " + DurationText(*in.expected);
  }

  // The last run: the newest session's own tools, viewers left out.
  std::optional<RunClock::time_point> sessionStart;
  // Pointers into in.lastSession, valid because the inputs are not changed during the call.
  std::vector<const RunRow*> own;
  for (const RunRow& run : in.lastSession)
    if (!IsViewerProgram(run.command))
      own.push_back(&run);
  if (!own.empty()) {
    // The length spans the earliest start to the latest end, pauses between tools included: runs
    // of 14:02:00 to 14:02:10 and 14:02:30 to 14:02:41 give 41 seconds, not 21.
    RunClock::time_point first = own.front()->started;
    RunClock::time_point last = own.front()->ended;
    for (const RunRow* run : own) {
      first = std::min(first, run->started);
      last = std::max(last, run->ended);
      // A count of -1 means unknown and is left out, and max lifts the row's own -1 to 0 before
      // the first addition: runs with 2, -1 and 3 errors give 5, while a session of unknown counts
      // stays at -1.
      if (run->errors >= 0)
        row.errors = std::max(row.errors, 0) + run->errors;
      if (run->warnings >= 0)
        row.warnings = std::max(row.warnings, 0) + run->warnings;
      // A log another run has written since (the vendor's batch log is
      // one file for every design) is no longer this run's.
      if (!run->log.empty() && WrittenBy(run->log, *run))
        row.log = run->log;
    }
    // Stays unset when the session is empty or holds only viewers; the kept output is then
    // accepted without comparing times.
    sessionStart = first;
    row.lastRun =
        "Last run " + time(first) + ", " +
        DurationText(std::max(
            std::chrono::seconds{0},
            std::chrono::duration_cast<std::chrono::seconds>(last - first)));
    // A restore took no time worth naming: where it came from is what counts.
    for (const RunRow* run : own)
      if (run->restored)
        row.lastRun =
            "Last run " + time(first) + ", " + RestoredWords(*run->restored);
  }
  // What the Tool Output window counted is what the pane shows, so the two
  // never disagree: while it is of this design's newest session (a run
  // from the command line since, or one of another design, is not).
  const bool keptIsLast = in.kept != nullptr && in.kept->present &&
                          in.kept->design == in.design.designName &&
                          in.kept->project == in.design.projectDirectory &&
                          (!sessionStart || in.kept->ended >= *sessionStart);
  if (keptIsLast) {
    // These replace the sums from the rows rather than adding to them, as the same runs would
    // otherwise count twice.
    row.errors = in.kept->errors;
    row.warnings = in.kept->warnings;
    row.newWarnings = static_cast<int>(in.kept->fresh.size());
    if (!in.kept->log.empty()) {
      RunRow keptRun;
      keptRun.ended = in.kept->ended;
      row.log = WrittenBy(in.kept->log, keptRun) ? in.kept->log : std::string();
    }
  }
  for (const std::string& rebuild : in.rebuilds)
    if (!rebuild.empty())
      row.lastRun += (row.lastRun.empty() ? "" : "; ") + rebuild;
  if (row.errors >= 0 || row.warnings >= 0) {
    // The order is errors, warnings, new: the bracketed line count is attached to the last part
    // before the new ones are added, as in "2 errors, 5 warnings (6 warning lines), 1 new".
    std::vector<std::string> parts;
    if (row.errors >= 0)
      parts.push_back(Counted(row.errors, "error"));
    if (row.warnings >= 0)
      parts.push_back(Counted(row.warnings, "warning"));
    // The tool's summary and its own lines disagree: both, as Tool Output
    // shows them.
    if (keptIsLast && in.kept->warningLines != in.kept->warnings)
      parts.back() +=
          " (" + Counted(in.kept->warningLines, "warning line") + ")";
    if (row.newWarnings >= 0)
      parts.push_back(std::to_string(row.newWarnings) + " new");
    for (std::size_t i = 0; i < parts.size(); ++i)
      row.countsText += (i > 0 ? ", " : "") + parts[i];
  }
  if (!row.log.empty() && !Exist(row.log))
    row.log.clear();
  row.report = StepReportPath(in.step, in.design);
  row.canStop = row.state == PaneState::Running && in.stoppable;

  row.accessibleName = title + ": " + row.stateText;
  row.accessibleDescription = row.reason;
  if (!row.lastRun.empty())
    row.accessibleDescription += ". " + row.lastRun;
  if (!row.countsText.empty())
    row.accessibleDescription += ". " + row.countsText;
  return row;
}

} // namespace kelt::flow
