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

#include "RunArguments.h"

#include <string>

namespace kelt::cli {

class HeadlessLauncher;
class RunInterruption;

// What an interrupt of a run does (Ctrl-C, a hang-up, a terminate request
// or a closed output): stops the waited tool and everything it started, as
// the window's Stop does; with nothing to stop (or at a second one while it
// is being stopped) the run ends at once.
// atOnce: the tool is killed without the grace time (see main's terminate
// request).
void StopForInterrupt(bool atOnce = false);

// The project and design of a run without windows: the installation and
// project checks of start-up (on `project` in place of PROJECT.LST's when
// given), the module defaults, then the design when one is named.
// kExitSucceeded when the status table holds a verified project and a
// design; otherwise the exit status, after saying why (`what` names the
// step or the exploration that cannot go on).
int OpenHeadlessProject(const std::string& project, const std::string& design,
                        const std::string& what);

// Runs the request with the console user port and the headless launcher
// installed by the caller; returns the exit status. While it runs, an
// interrupt of the record given (the caller's stop signals, a closed
// output) stops the waited tool, and the step is reported as stopped.
int RunHeadless(const HeadlessRequest& request, HeadlessLauncher& launcher,
                RunInterruption& interruption);

} // namespace kelt::cli
