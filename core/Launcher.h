// Starting the suite's and the vendor's programs: WinLaunch2 for suite
// applications (one instance each), ToolLaunch for any program on PATH,
// ShellAndWait for a start-and-wait, and the task queries by module name.
// Each start is described by one StartRequest at its call site and returns
// what became of the program (ToolResult.h): the boxes and waits are as
// before, and a caller that judges the run has the result in hand.
#pragma once

#include "Command.h"
#include "LauncherPort.h"
#include "StartRequest.h"
#include "ToolResult.h"

#include <string>
#include <vector>

namespace kelt {

// nWhichApp values of WinLaunch2; 4 and 5 are not used.
inline constexpr int APP_SCRIBA = 1;
inline constexpr int APP_SIMORA = 2;
inline constexpr int APP_WAVEL = 3;
inline constexpr int APP_NOTEPAD = 6;
inline constexpr int APP_PLANIX = 7;
inline constexpr int APP_SYNTHAR = 8;
inline constexpr int APP_ABELIX = 9;
inline constexpr int APP_LIBRIX = 10;

// A running instance gives AlreadyRunning (nothing started); a waited
// instance ends with its status unknown (Ending::Ended). The request's
// raiseMain is not read.
[[nodiscard]] ToolResult WinLaunch2(int nWhichApp, const StartRequest& request);
// A program not found on PATH gives NotStarted (after its box).
[[nodiscard]] ToolResult ToolLaunch(const StartRequest& request);
// Starts and waits (whatever the request's wait says); a program that
// cannot be started gives NotStarted, no box. Keys and raiseMain are not
// read.
[[nodiscard]] ToolResult ShellAndWait(const StartRequest& request);

// The same for a start with nothing to say beyond these: the step's own
// program, under its own command text.
[[nodiscard]] inline ToolResult WinLaunch2(int nWhichApp,
                                           const Command& command,
                                           WindowStyle style,
                                           const std::string& keys, bool wait) {
  return WinLaunch2(
      nWhichApp,
      {.command = command, .style = style, .keys = keys, .wait = wait});
}
[[nodiscard]] inline ToolResult ToolLaunch(const Command& command,
                                           WindowStyle style,
                                           const std::string& keys, bool wait,
                                           bool raiseMain) {
  return ToolLaunch({.command = command,
                     .style = style,
                     .keys = keys,
                     .wait = wait,
                     .raiseMain = raiseMain});
}
[[nodiscard]] inline ToolResult ShellAndWait(const Command& command,
                                             WindowStyle style) {
  return ShellAndWait({.command = command, .style = style});
}

// Text for a keystroke script, typed as it stands: the characters the
// notation reads as keys, modifiers or the group separator
// (+ ^ % ~ ( ) { } |) are put in braces.
std::string LiteralKeys(const std::string& text);

// The groups of a keystroke script, split at each "|" outside braces (a
// "{|}" types the bar itself), in order.
std::vector<std::string> KeyGroups(const std::string& keys);

// How a task's module name is compared with the one asked for, both
// without trailing blanks and upper-cased: containing it (the rule of the
// suite's module checks) or being it (the single-instance check, which must
// not count "skelter" or "kelt-helper" as KELT).
enum class ModuleMatch { Contains, Whole };

bool IsTaskRunning(const std::string& moduleName);
int CountTasks(const std::string& moduleName,
               ModuleMatch match = ModuleMatch::Contains);

} // namespace kelt
