// Composing the end-of-step line.
#include "StepEnd.h"

#include "StepState.h"
#include "record/StepRules.h"

#include "core/ToolResult.h"
#include "core/ToolWatch.h"

#include <algorithm>
#include <cctype>

namespace kelt::flow {
namespace {

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Counted(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Why a run failed, without the time the history adds.
std::string Failure(const RunRow& run) {
  // Reached only for runs RunFailed rejects, after StepEndMessage has dealt with stopped ones. An
  // interrupted run has no words of its own and falls through to the later tests.
  const std::string program = ProgramWord(run.command);
  if (!run.startedOk)
    return program + " could not be started" +
           (run.startError.empty() ? "" : ": " + run.startError);
  if (run.waited && run.exited && run.crashed)
    return program + " ended on signal " + std::to_string(run.exitCode);
  if (run.waited && run.exited && run.exitCode != 0)
    return program + " ended with exit status " + std::to_string(run.exitCode);
  if (run.errors > 0)
    return (run.log.empty() ? program : FileName(run.log)) + " reports " +
           Counted(run.errors, "error");
  // The last " (" is the cut, and only when the text ends with ")": "par failed (/tmp/par.log)"
  // becomes "par failed", while other texts stay whole.
  if (!run.stepFailure.empty()) {
    // Without the full path the runner adds in parentheses.
    const std::size_t open = run.stepFailure.rfind(" (");
    return open != std::string::npos && run.stepFailure.ends_with(')')
               ? run.stepFailure.substr(0, open)
               : run.stepFailure;
  }
  return program + " failed";
}

} // namespace

std::string StepSentenceName(ChartStep step) {
  std::string name = StepTitle(step);
  // Starts at 1 to keep the capital. The cast to unsigned char is needed because tolower is
  // undefined for negative values other than EOF.
  for (std::size_t i = 1; i < name.size(); ++i)
    name[i] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

std::string StepEndMessage(ChartStep step, const std::vector<RunRow>& runs,
                           const std::string& product) {
  // These point into `runs`, which must not change while they are in use.
  std::vector<const RunRow*> own;
  for (const RunRow& run : runs)
    if (!IsViewerProgram(run.command))
      own.push_back(&run);
  // Looks through all runs for a stop before any failure, since RunFailed is also true of a
  // stopped run.
  for (const RunRow* run : own)
    if (run->stopped)
      return StoppedMessage(run->command);
  for (const RunRow* run : own)
    if (RunFailed(*run))
      return StepSentenceName(step) + " failed: " + Failure(*run);
  const bool waited = std::any_of(
      own.begin(), own.end(), [](const RunRow* run) { return run->waited; });
  // Also returns when `own` is empty, which keeps the front() calls below valid.
  if (!waited)
    return {};
  std::string text = StepSentenceName(step) + " done: ";
  if (!product.empty())
    text += product + ", ";
  // A negative count means the run has none. Counts of -1, 2 and 0 give "2 warnings"; if all are
  // negative, the words are left out.
  int warnings = -1;
  for (const RunRow* run : own)
    if (run->warnings >= 0)
      warnings = std::max(warnings, 0) + run->warnings;
  if (warnings >= 0)
    text += Counted(warnings, "warning") + ", ";
  // The time runs from the earliest start to the latest end, gaps included: runs over seconds 0 to
  // 20 and 25 to 41 give 41 seconds, not 36.
  RunClock::time_point first = own.front()->started;
  RunClock::time_point last = own.front()->ended;
  for (const RunRow* run : own) {
    first = std::min(first, run->started);
    last = std::max(last, run->ended);
  }
  // An end recorded before the start is shown as zero, not as a negative time.
  text += DurationText(
      std::max(std::chrono::seconds{0},
               std::chrono::duration_cast<std::chrono::seconds>(last - first)));
  return text;
}

} // namespace kelt::flow
