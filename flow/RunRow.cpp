// Judging recorded runs.
#include "RunRow.h"

#include "StepRules.h"

#include <algorithm>

namespace kelt::flow {
namespace {

// The cut at the first space comes before the search for a slash, so a slash in an argument is not
// taken for the program's: "bin/par a/b.ncd" gives "par".
std::string ProgramWord(const std::string& command) {
  std::string word = command.substr(0, command.find(' '));
  const std::size_t slash = word.find_last_of("/\\");
  return slash == std::string::npos ? word : word.substr(slash + 1);
}

} // namespace

bool RunFailed(const RunRow& run) {
  if (!run.startedOk || run.stopped || run.interrupted)
    return true;
  // The exit code counts only for a run that was waited for and has exited; a tool left running is
  // not judged by it.
  if (run.waited && run.exited && (run.crashed || run.exitCode != 0))
    return true;
  // An exit code of 0 is not enough: a run that counted errors has failed all the same.
  return run.errors > 0;
}

// Tests the causes in the order RunFailed does and names the first. A cause added there needs its
// words here, or JudgeSession would keep a failure with an empty text.
std::string RunFailureText(const RunRow& run, const TimeText& time) {
  const std::string program = ProgramWord(run.command);
  if (!run.startedOk)
    return program + " could not be started at " + time(run.started) +
           (run.startError.empty() ? "" : ": " + run.startError);
  if (run.stopped)
    return program + " was stopped at " + time(run.ended);
  if (run.interrupted)
    return program + " was interrupted (KELT ended while it ran) at " +
           time(run.started);
  // Tested before the exit status, because exitCode holds the signal number here and would pass
  // for a status.
  if (run.waited && run.exited && run.crashed)
    return program + " ended on signal " + std::to_string(run.exitCode) +
           " at " + time(run.ended);
  if (run.waited && run.exited && run.exitCode != 0)
    return program + " ended with exit status " + std::to_string(run.exitCode) +
           " at " + time(run.ended);
  if (run.errors > 0) {
    const std::size_t slash = run.log.find_last_of("/\\");
    const std::string log =
        slash == std::string::npos ? run.log : run.log.substr(slash + 1);
    return log + " reports " + std::to_string(run.errors) + " error(s) of " +
           program + " at " + time(run.ended);
  }
  return {};
}

std::optional<SessionOutcome> JudgeSession(const std::vector<RunRow>& runs,
                                           const TimeText& time) {
  std::optional<SessionOutcome> outcome;
  for (const RunRow& run : runs) {
    if (IsViewerProgram(run.command))
      continue;
    if (!outcome)
      outcome.emplace();
    // The loop goes on after a failure, so the end is the latest of the runs while the failure
    // stays the first one's.
    outcome->ended = std::max(outcome->ended, run.ended);
    if (!outcome->failed && RunFailed(run)) {
      outcome->failed = true;
      outcome->failure = RunFailureText(run, time);
    }
  }
  return outcome;
}

std::string RunResultText(const RunRow& run) {
  if (run.inProgress)
    return "running";
  // Stopped and interrupted come before RunFailed, which counts both as failures and would hide
  // them under "failed".
  if (run.stopped)
    return "stopped";
  if (run.interrupted)
    return "interrupted";
  if (RunFailed(run))
    return "failed";
  return run.waited ? "ok" : "left running";
}

} // namespace kelt::flow
