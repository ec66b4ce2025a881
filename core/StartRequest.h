// One start of a program, described where it is asked for: everything the
// launcher, the run observer and the tool watch need to know about this
// start, in one value given to ToolLaunch, ShellAndWait or WinLaunch2. The
// chart step and session it belongs to are the step's: a RunStepScope
// opens them once for all the starts of one button press.
#pragma once

#include "Command.h"
#include "LauncherPort.h"

#include <string>

namespace kelt {

struct StartRequest {
  Command command{};
  WindowStyle style = WindowStyle::Normal;
  // The keystroke script typed into its window once it shows (Launcher.h);
  // empty: none.
  std::string keys{};
  // Waited for until it ends; false: left running for the designer.
  bool wait = true;
  // ToolLaunch brings the main window back once the program is started
  // (and, when waited for, has ended).
  bool raiseMain = false;
  // What the user sees and the run reports in place of the command's own
  // text: the tool line a batch file runs ("snl cpu.1 > snl.log"), whose
  // end is read as the tool's (ToolResult::ThroughInterpreter). Empty: the
  // command as it stands.
  std::string toolLine{};
  // Where its output goes, for the tool output to follow; empty: it writes
  // none.
  std::string outputFile{};
  // Started only to show the designer what a tool made (Notepad on a log
  // or report): not the step's tool. Its run belongs to no step, the tool
  // output does not follow it and Stop does not end it.
  bool viewer = false;
  // A tool of a step that makes data (a netlister, a synthesis or make
  // tool, the timing run; never a window program): run under the observer,
  // so the step knows which files it really read (TracedRuns.h).
  bool observe = false;

  // The text the user sees and the run reports.
  std::string ShownText() const {
    return toolLine.empty() ? command.Text() : toolLine;
  }
  Lifetime LifetimeOf() const {
    return wait ? Lifetime::Waited : Lifetime::LeftRunning;
  }
};

// How the launcher has the port start a request's program. While the port
// starts it, RequestBeingStarted gives the request, so a port that wraps
// another (the window's update names each tool on the message line) sees
// the start as the user does; nullptr outside such a start.
StartResult StartAsRequested(const StartRequest& request);
const StartRequest* RequestBeingStarted();

} // namespace kelt
