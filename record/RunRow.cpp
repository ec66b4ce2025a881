// Judging recorded runs.
#include "RunRow.h"

#include "StepRules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kelt::flow {

// The time saved shows as h:mm:ss from one hour up and as m:ss below that: 3725 seconds gives
// 1:02:05, 65 seconds gives 1:05.
std::string RestoredWords(const RestoredFrom& from) {
  // "2027-01-03T18:02:00Z" shown in this computer's time.
  std::string made = from.madeAt;
  std::tm utc{};
  // A time that does not parse in this form is shown just as it was stored. The trailing Z means
  // UTC, so timegm must do the conversion; mktime would read the fields as local time and shift
  // the result.
  if (strptime(from.madeAt.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc) != nullptr) {
    const std::time_t at = timegm(&utc);
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    made = text;
  }
  // Rounds to the nearest second, with a negative saving counted as 0: 1499 ms gives 1, 1500 ms
  // gives 2.
  const long long seconds =
      (std::max<std::int64_t>(from.savedMs, 0) + 500) / 1000;
  char saved[48];
  if (seconds >= 3600)
    std::snprintf(saved, sizeof saved, "%lld:%02lld:%02lld", seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(saved, sizeof saved, "%lld:%02lld", seconds / 60,
                  seconds % 60);
  return "restored from the " + from.store + " cache (made " + made + ", " +
         saved + " saved)";
}

std::string RunCommandText(const RunRow& run) {
  return run.restored ? RestoredWords(*run.restored) : run.command;
}

// Spreads the single ending over several flags, which ResultOf folds back into one; a new ending
// needs a change in both.
RunRow RowOf(const ToolResult& result) {
  using Ending = ToolResult::Ending;
  RunRow row;
  row.command = result.command;
  row.started = result.started;
  row.ended = result.ended;
  row.startedOk = result.ending != Ending::NotStarted;
  row.startError = result.error;
  // Also true for a tool that never started, so startedOk has to be looked at first.
  row.waited = result.ending != Ending::LeftRunning;
  row.exited = result.ending == Ending::Exited ||
               result.ending == Ending::Signalled ||
               result.ending == Ending::Stopped;
  row.crashed = result.ending == Ending::Signalled;
  // One field holds either the signal or the exit status, and crashed tells which, so it must be
  // set before this line.
  row.exitCode = row.crashed ? result.signal : result.exitStatus;
  row.stopped = result.ending == Ending::Stopped;
  // A wait KELT gave up as it ended is what the record calls interrupted.
  row.interrupted = result.ending == Ending::Abandoned;
  return row;
}

// The flags overlap, so the order of the tests decides. A stopped row also has exited set and
// would read as Exited if stopped were tested later.
ToolResult ResultOf(const RunRow& row) {
  using Ending = ToolResult::Ending;
  ToolResult result;
  result.command = row.command;
  result.started = row.started;
  result.ended = row.ended;
  result.error = row.startError;
  if (!row.startedOk)
    result.ending = Ending::NotStarted;
  else if (row.stopped)
    result.ending = Ending::Stopped;
  else if (row.interrupted && row.waited && !row.exited)
    result.ending = Ending::Abandoned;
  else if (!row.waited)
    result.ending = Ending::LeftRunning;
  else if (!row.exited)
    result.ending = Ending::Ended;
  else if (row.crashed)
    result.ending = Ending::Signalled;
  else
    result.ending = Ending::Exited;
  // Other endings leave both numbers at their defaults, so the exit code of a stopped row is not
  // carried over.
  if (result.ending == Ending::Signalled)
    result.signal = row.exitCode;
  else if (result.ending == Ending::Exited)
    result.exitStatus = row.exitCode;
  return result;
}

bool RunFailed(const RunRow& run) {
  return run.interrupted || ResultOf(run).Failed() || run.errors > 0 ||
         !run.stepFailure.empty();
}

// Tests the same causes as RunFailed, so a cause added there needs a text here. The first that
// applies is reported; a run that did not fail gives an empty text.
std::string RunFailureText(const RunRow& run, const TimeText& time) {
  if (run.interrupted)
    return ProgramWord(run.command) +
           " was interrupted (KELT ended while it ran) at " + time(run.started);
  const ToolResult result = ResultOf(run);
  if (result.Failed()) {
    // A start that failed happened when it was tried; the rest when it ended.
    const bool atStart = result.ending == ToolResult::Ending::NotStarted;
    const std::string text = result.FailureText();
    // Puts the time before the reason: "A: B" becomes "A at T: B".
    const std::size_t colon = atStart ? text.find(": ") : std::string::npos;
    const std::string when = " at " + time(atStart ? run.started : run.ended);
    return colon == std::string::npos
               ? text + when
               : text.substr(0, colon) + when + text.substr(colon);
  }
  if (run.errors > 0) {
    const std::size_t slash = run.log.find_last_of("/\\");
    const std::string log =
        slash == std::string::npos ? run.log : run.log.substr(slash + 1);
    return log + " reports " + std::to_string(run.errors) + " error(s) of " +
           ProgramWord(run.command) + " at " + time(run.ended);
  }
  if (!run.stepFailure.empty())
    return run.stepFailure + " at " + time(run.ended);
  return {};
}

// No outcome when there are no runs or only viewers. Otherwise the span runs from the earliest
// start to the latest end, whatever the order of the runs.
std::optional<SessionOutcome> JudgeSession(const std::vector<RunRow>& runs,
                                           const TimeText& time) {
  std::optional<SessionOutcome> outcome;
  for (const RunRow& run : runs) {
    if (IsViewerProgram(run.command))
      continue;
    if (!outcome) {
      outcome.emplace();
      outcome->started = run.started;
    }
    outcome->started = std::min(outcome->started, run.started);
    outcome->ended = std::max(outcome->ended, run.ended);
    // The first failing run in the given order supplies the text and the stopped flag; later
    // failures change neither.
    if (!outcome->failed && RunFailed(run)) {
      outcome->failed = true;
      outcome->failure = RunFailureText(run, time);
      outcome->stopped = run.stopped;
    }
  }
  return outcome;
}

// Stopped and interrupted come before the general test, since RunFailed is also true for an
// interrupted run and would hide the more exact word.
std::string RunResultText(const RunRow& run) {
  if (run.inProgress)
    return "running";
  if (run.stopped)
    return "stopped";
  if (run.interrupted)
    return "interrupted";
  if (RunFailed(run))
    return "failed";
  return run.waited ? "ok" : "left running";
}

} // namespace kelt::flow
