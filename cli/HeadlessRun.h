// A flow step run from the command line without a window:
//   kelt --run STEP [--project DIR] [--design NAME] [--yes|--no]
// or the steps that are out of date, in order:
//   kelt --update [--dry-run] [--download] [--project DIR] [--design NAME]
// The installation and project checks of start-up run as usual (on DIR in
// place of PROJECT.LST's project when given), then the step with the
// project's settings and the remembered or default options. Boxes and
// message lines go to standard error, the tools' output to standard output,
// and the exit status tells the outcome.
#pragma once

#include "core/UserPort.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::flow {

class HeadlessLauncher;

inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitFailed = 1; // the step failed or was stopped
inline constexpr int kExitUsage = 2;  // bad usage, or the step needs a window

struct HeadlessRequest {
  std::string step;             // funcsim, timesim, synth, implement
  std::string project;          // empty: the project PROJECT.LST names
  std::string design;           // empty: the design of the project's settings
  std::optional<Answer> answer; // --yes / --no; none: each box's default
  bool update = false;          // --update: every out-of-date step
  bool dryRun = false;          // --dry-run: only say what would run
  bool download = false;        // --download: the download is a step too
};

struct ParsedRun {
  bool isRun = false; // the arguments ask for a run without windows
  HeadlessRequest request;
  std::string error; // bad usage: why
};

// Reads the arguments after the program name. isRun is false when they hold
// none of --run, --update and its switches (the program then opens its
// window); error is set for bad usage.
ParsedRun ParseRunArguments(const std::vector<std::string>& arguments);

// The steps a run can take, as --run names them.
const std::vector<std::string>& HeadlessStepNames();

// How a step went.
enum class StepOutcome { Succeeded, Failed, NeedsWindow };

// A step's outcome with its reason when it failed (from the step's
// verdict: "snl.log reports 3 errors (/p/snl.log)").
struct StepReport {
  StepOutcome outcome = StepOutcome::Failed;
  std::string reason;
};

// A step's run without windows. The simulation steps are built in; the
// others install theirs at set-up.
using HeadlessStepRunner = std::function<StepReport()>;
void SetHeadlessStep(const std::string& name, HeadlessStepRunner runner);
// Runs the step installed under the name; Failed when there is none.
StepReport RunHeadlessStep(const std::string& name);

// A step asked for something only a window can give (a dialog that must be
// answered): the run ends saying what it was, with status kExitUsage.
void NoteWindowNeeded(const std::string& what);
// What the step needed a window for, empty when nothing.
const std::string& WindowNeeded();
// A "kelt: " line on standard error: one line, valid UTF-8, whatever the
// names in it hold.
void Say(const std::string& text);
// Before each step of a run of several: no window noted.
void ClearStepNotes();
// Writes the bytes to the run's standard output or error. When the reader
// has gone (EPIPE) the stream is written no more and the run is
// interrupted, once, from the event loop.
void ConsoleWrite(std::FILE* stream, std::string_view bytes);

// Ctrl-C, a hang-up, a terminate request or a closed output: stops the
// waited tool and everything it started, as the window's Stop does; with
// nothing to stop (or at a second one while it is being stopped) the run
// ends at once. The step is then reported as stopped.
// atOnce: the tool is killed without the grace time (see main's terminate
// request).
void InterruptRun(bool atOnce = false);

// Runs the request with the console user port and the headless launcher
// installed by the caller; returns the exit status.
int RunHeadless(const HeadlessRequest& request, HeadlessLauncher& launcher);

} // namespace kelt::flow
