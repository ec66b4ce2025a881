// Results of program starts and the verdict a step makes of them.
#include "ToolResult.h"

#include "FileLayer.h"
#include "LogProblems.h"

#include <filesystem>
#include <system_error>

#include <utility>

namespace kelt {

// Builds the results of program runs and turns them into a step's reason for failing. Ended joins
// an exit with its command and start time, and ThroughInterpreter can then reinterpret a shell's
// exit status. Failed and FailureText read the ending first and look at the exit status or signal
// only where it applies. StepVerdict collects failures from results, logs and missing files, and
// keeps the first.
ToolResult ToolResult::NotStarted(std::string command, std::string error) {
  ToolResult result;
  result.ending = Ending::NotStarted;
  result.command = std::move(command);
  result.error = std::move(error);
  result.started = result.ended = RunClock::now();
  return result;
}

ToolResult ToolResult::SkippedByStop(std::string command) {
  return NotStarted(std::move(command), "the step had been stopped");
}

namespace {

// Both times are the same instant; Ended later puts the real start time in.
ToolResult EndedNow(ToolResult::Ending ending) {
  ToolResult result;
  result.ending = ending;
  result.started = result.ended = RunClock::now();
  return result;
}

} // namespace

ToolResult ToolResult::ExitedWith(int status) {
  ToolResult result = EndedNow(Ending::Exited);
  result.exitStatus = status;
  return result;
}

ToolResult ToolResult::SignalledBy(int signal) {
  ToolResult result = EndedNow(Ending::Signalled);
  result.signal = signal;
  return result;
}

ToolResult ToolResult::EndUnknown() {
  return EndedNow(Ending::Ended);
}

ToolResult ToolResult::GivenUp() {
  return EndedNow(Ending::Abandoned);
}

ToolResult ToolResult::Ended(std::string command, ToolResult exit,
                             RunClock::time_point started) {
  // A port that reports nothing it could wait for (a start it does not
  // know) says the end is unknown.
  if (exit.ending == Ending::NotStarted || exit.ending == Ending::LeftRunning ||
      exit.ending == Ending::AlreadyRunning)
    exit.ending = Ending::Ended;
  exit.command = std::move(command);
  exit.error.clear();
  exit.started = started;
  exit.ended = RunClock::now();
  return exit;
}

// Only a plain exit is translated; a result that was stopped, signalled or abandoned passes
// unchanged.
ToolResult ToolResult::ThroughInterpreter(ToolResult batch) {
  if (batch.ending != Ending::Exited)
    return batch;
  // By shell convention 127 means the command was not found and 126 that it could not be executed,
  // so the tool itself never ran.
  if (batch.exitStatus == 127 || batch.exitStatus == 126) {
    batch.ending = Ending::NotStarted;
    batch.error =
        std::string(batch.exitStatus == 127
                        ? "the command interpreter did not find it"
                        : "the command interpreter could not run it") +
        " (exit status " + std::to_string(batch.exitStatus) + ")";
  } else if (batch.exitStatus > 128 && batch.exitStatus < 128 + 65) {
    // Shells report a death by signal as 128 plus its number: 137 becomes signal 9. The range
    // covers signals 1 to 64, so 200 stays an ordinary failing exit status.
    batch.ending = Ending::Signalled;
    batch.signal = batch.exitStatus - 128;
  }
  return batch;
}

bool ToolResult::Failed() const {
  switch (ending) {
  case Ending::NotStarted:
  case Ending::Signalled:
  case Ending::Stopped:
  case Ending::Abandoned:
    return true;
  case Ending::Exited:
    return exitStatus != 0;
  case Ending::Ended:
  case Ending::LeftRunning:
  case Ending::AlreadyRunning:
    // An unknown end or a program still running is no evidence of failure, so it does not fail the
    // step.
    break;
  }
  return false;
}

std::string ToolResult::FailureText() const {
  // The cases mirror Failed: the text is empty exactly when Failed is false, so a new ending must
  // be added to both.
  const std::string program = ProgramWord(command);
  switch (ending) {
  case Ending::NotStarted:
    return program + " could not be started" +
           (error.empty() ? std::string() : ": " + error);
  case Ending::Signalled:
    return program + " ended on signal " + std::to_string(signal);
  case Ending::Stopped:
    return program + " was stopped";
  case Ending::Abandoned:
    return program + " was still running when KELT ended";
  case Ending::Exited:
    if (exitStatus != 0)
      return program + " ended with exit status " + std::to_string(exitStatus);
    break;
  case Ending::Ended:
  case Ending::LeftRunning:
  case Ending::AlreadyRunning:
    break;
  }
  return {};
}

std::string ProgramWord(const std::string& command) {
  // Cutting at the first space comes before the search for a slash, so slashes in arguments do not
  // count: "/opt/bin/snl out/cpu.1" gives "snl".
  std::string word = command.substr(0, command.find(' '));
  const std::size_t slash = word.find_last_of("/\\");
  return slash == std::string::npos ? word : word.substr(slash + 1);
}

const ToolResult& StepVerdict::Take(const ToolResult& result) {
  if (result.Failed())
    Fail(result.FailureText());
  // Hands back the caller's own object, not a copy, so it lives only as long as the argument did.
  return result;
}

namespace {

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's path on disk, with its directory, as a user finds it.
std::string FullPath(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::absolute(ResolvePath(path), ignored)
      .lexically_normal()
      .string();
}

} // namespace

// Fails the step in either case; the count only picks the wording. 1 gives "reports 1 error", 3
// gives "reports 3 errors", and a count of 0 or none at all gives the other sentence.
void StepVerdict::LogReportsErrors(const std::string& logPath) {
  const std::optional<int> errors = CountLogErrors(logPath);
  std::string what;
  if (errors && *errors > 0)
    what = " reports " + std::to_string(*errors) +
           (*errors == 1 ? " error" : " errors");
  else
    what = " does not report \"0 error(s)\"";
  Fail(FileName(logPath) + what + " (" + FullPath(logPath) + ")");
}

void StepVerdict::FileMissing(const std::string& path) {
  Fail(FileName(path) + " was not found (" + FullPath(path) + ")");
}

void StepVerdict::Fail(const std::string& reason) {
  // The first reason stays, and later ones are dropped. An empty m_reason means no failure so far,
  // so an empty reason is replaced by a stock text to keep the failure visible.
  if (m_reason.empty())
    m_reason = reason.empty() ? "it failed" : reason;
}

} // namespace kelt
