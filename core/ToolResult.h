// What became of one start of a program: the value every way KELT starts a
// program gives back (ToolLaunch, WinLaunch2, ShellAndWait, the batch runs
// and the synthesis steps over them). Like a process object that reports
// done() with its result, it says whether the program started (and if not,
// why), how it ended (exit status, signal, the user's Stop), when, and the
// command as the user sees it.
//
// The launcher port's wait gives the same value (without the command and
// the start), so there is one picture of how a program ended from the
// process up to the step.
//
// A step makes its verdict from the results it got and the logs it judged
// (StepVerdict below), never from a flag somewhere else; the run observer
// and the run record take the same values.
#pragma once

#include <chrono>
#include <string>

namespace kelt {

using RunClock = std::chrono::system_clock;

struct ToolResult {
  enum class Ending {
    NotStarted,     // could not be started, or not found: `error` says why
    Exited,         // ended by itself with `exitStatus`
    Signalled,      // ended by the signal `signal`
    Stopped,        // the user's Stop ended it
    Ended,          // waited for until it ended; its status is not ours to
                    // see (a suite application's instance)
    LeftRunning,    // started and not waited for: its end is not known
    AlreadyRunning, // an instance was running: nothing was started
    Abandoned,      // the wait was given up because KELT is ending (when
                    // KELT was stopped, the launcher stopped the program)
  };

  Ending ending = Ending::NotStarted;
  std::string command; // as the user sees it ("snl cpu.1 > snl.log")
  std::string error;   // NotStarted: why
  int exitStatus = 0;  // Exited
  int signal = 0;      // Signalled
  RunClock::time_point started{};
  RunClock::time_point ended{};

  // A program that could not be started.
  static ToolResult NotStarted(std::string command, std::string error);
  // A program not started because the user stopped the step or is leaving.
  static ToolResult SkippedByStop(std::string command);
  // The ends the launcher port reports, without command and start.
  static ToolResult ExitedWith(int status);
  static ToolResult SignalledBy(int signal);
  static ToolResult EndUnknown();
  static ToolResult GivenUp();
  // An end the port reported, under the command as the user sees it and
  // with the time it started.
  static ToolResult Ended(std::string command, ToolResult exit,
                          RunClock::time_point started);

  // The result of a batch file that ran the tool line through the command
  // interpreter, read as the tool's: the interpreter ends with the tool's
  // status, with 127 or 126 when it could not start the tool, and with
  // 128 + n when signal n ended the tool.
  static ToolResult ThroughInterpreter(ToolResult batch);

  // True when the program ran (whatever its end).
  bool Ran() const {
    return ending != Ending::NotStarted && ending != Ending::AlreadyRunning;
  }
  // True when the run went wrong: not started, stopped, given up, a signal
  // or an exit status other than 0. A program whose end is not known did
  // not.
  bool Failed() const;
  // Why it failed, naming the program by its first word: "vhdl ended with
  // exit status 1", "snl could not be started: not found", "snl was
  // stopped", "qbuild ended on signal 9", "qbuild was still running when
  // KELT ended". Empty when it did not fail.
  std::string FailureText() const;
};

// The program word of a command text: its first word without directory.
std::string ProgramWord(const std::string& command);

// A step's verdict: the first thing that went wrong among the programs it
// ran and the logs it judged. A step that ran nothing and judged nothing
// has not failed.
class StepVerdict {
public:
  // Takes a program's result; a failed one becomes the reason unless an
  // earlier failure is. Returns the result for the caller's own use.
  const ToolResult& Take(const ToolResult& result);
  // A log the step judged reports errors: "snl.log reports 3 errors
  // (/p/snl.log)"; the errors are counted in the log.
  void LogReportsErrors(const std::string& logPath);
  // A log or output file the step needed is not there: "snl.log was not
  // found (/p/snl.log)".
  void FileMissing(const std::string& path);
  // Any other reason, in the words of the step.
  void Fail(const std::string& reason);

  bool Failed() const { return !m_reason.empty(); }
  // Why, in one line; empty when the step did not fail.
  const std::string& Reason() const { return m_reason; }

private:
  std::string m_reason;
};

} // namespace kelt
