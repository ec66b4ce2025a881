// The launcher's rules over the launcher port: the application table of
// WinLaunch2 with its single-instance check and keystroke scripts, the PATH
// check of ToolLaunch, ShellAndWait, and the task queries by module name.
#include "Launcher.h"

#include "ErrorReporting.h"
#include "FileLayer.h"
#include "RunObserver.h"
#include "ToolWatch.h"
#include "UserPort.h"
#include "WaitState.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

namespace kelt {
namespace {

struct AppRow {
  int nWhichApp;
  const char* title;      // shown in the failure message only
  const char* moduleName; // what identifies a running instance
};

// 4 and 5 are not used: the waveform viewer runs inside the schematic
// editor's program, whose module is SKTCH450.
constexpr AppRow kApps[] = {
    {APP_SCRIBA, "Scriba", "scriba"}, {APP_SIMORA, "Simora", "simora"},
    {APP_WAVEL, "Wavel", "SKTCH450"}, {APP_NOTEPAD, "NotePad", "notepad"},
    {APP_PLANIX, "Planix", "planix"}, {APP_SYNTHAR, "Synthar", "synthar"},
    {APP_ABELIX, "Abelix", "abelix"}, {APP_LIBRIX, "LIBRIX", "librix"},
};

// A started program that must take keys, or whose end is waited for by its
// window, gets this long to show that window; a program that shows none is
// then taken as it is.
constexpr std::chrono::seconds kStartupTimeout{10};

// Event passes ToolLaunch makes before it types keys.
constexpr int kToolLaunchPasses = 101;

std::optional<AppRow> FindApp(int nWhichApp) {
  for (const AppRow& row : kApps) {
    if (row.nWhichApp == nWhichApp) {
      return row;
    }
  }
  return std::nullopt;
}

// Module names compare without trailing blanks and upper-cased.
std::string Normalized(const std::string& name) {
  std::string out = name;
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return UpperCase(out);
}

std::vector<TaskEntry>
MatchingTasks(const std::string& moduleName,
              ModuleMatch match = ModuleMatch::Contains) {
  const std::string wanted = Normalized(moduleName);
  std::vector<TaskEntry> matching;
  for (const TaskEntry& task : Launcher().Tasks()) {
    const std::string name = Normalized(task.moduleName);
    if (match == ModuleMatch::Whole ? name == wanted
                                    : name.find(wanted) != std::string::npos) {
      matching.push_back(task);
    }
  }
  return matching;
}

// Sends every group, each processed before the next; the first failure
// stops the rest and is returned. Empty groups send nothing.
KeysResult SendGroups(const std::string& keys) {
  for (const std::string& group : KeyGroups(keys)) {
    if (group.empty()) {
      continue;
    }
    KeysResult result = Launcher().SendKeys(group);
    if (!result.sent) {
      return result;
    }
  }
  return {true, {}};
}

} // namespace

std::string LiteralKeys(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("+^%~(){}|").find(c) != std::string_view::npos) {
      out += '{';
      out += c;
      out += '}';
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> KeyGroups(const std::string& keys) {
  std::vector<std::string> groups;
  std::string current;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '|') {
      groups.push_back(current);
      current.clear();
      continue;
    }
    if (keys[i] == '{') {
      // A brace runs to the next "}" after its first character, so "{}}"
      // and "{|}" stay whole; an unclosed one is left to the key sender.
      const std::size_t close = keys.find('}', i + 2);
      const std::size_t end =
          close == std::string::npos ? keys.size() : close + 1;
      current.append(keys, i, end - i);
      i = end - 1;
      continue;
    }
    current += keys[i];
  }
  groups.push_back(current);
  return groups;
}

bool IsTaskRunning(const std::string& moduleName) {
  const std::vector<TaskEntry> tasks = MatchingTasks(moduleName);
  if (tasks.empty()) {
    return false;
  }
  const std::vector<TopLevelWindow> windows = Launcher().Windows();
  for (const TaskEntry& task : tasks) {
    for (const TopLevelWindow& window : windows) {
      if (!window.title.empty() && window.pid == task.pid) {
        return true;
      }
    }
  }
  return false;
}

int CountTasks(const std::string& moduleName, ModuleMatch match) {
  return static_cast<int>(MatchingTasks(moduleName, match).size());
}

ToolResult WinLaunch2(int nWhichApp, const StartRequest& request) {
  const std::string& keys = request.keys;
  const bool wait = request.wait;
  if (ProgramEnding() || StepStopped())
    return ToolResult::SkippedByStop(request.ShownText());
  const StepWait waiting;
  User().SetBusy(true);
  const std::optional<AppRow> app = FindApp(nWhichApp);
  if (!app) {
    Assert(false, "Invalid nWhichApp = " + std::to_string(nWhichApp),
           "FMMAINWinLaunch2");
    User().SetBusy(false);
    return ToolResult::NotStarted(
        request.ShownText(), "no application " + std::to_string(nWhichApp));
  }

  std::string problem;
  std::optional<ObservedRun> run;
  ToolResult result;
  std::int64_t startedPid = 0;
  if (!IsTaskRunning(app->moduleName)) {
    // The instance is not one Stop ends (the designer closes it), but one
    // waited for is KELT's until the wait is over.
    const StartResult started = StartAsRequested(request);
    startedPid = started.pid;
    if (!started.started) {
      problem = started.error;
      result = ObservedRun::FailedToStart(request, problem);
    } else {
      run.emplace(request);
      User().ProcessEvents();
      // Only keys and the wait need the program's window: a program nobody
      // types into or waits for is left to come up on its own.
      if (!keys.empty() || wait)
        Launcher().WaitForStartup(started.pid, kStartupTimeout);
      User().ProcessEvents();
      if (!keys.empty() && !ProgramEnding()) {
        User().ProcessEvents();
        WaitSeconds(0, 0, 2);
        const KeysResult typed =
            ProgramEnding() ? KeysResult{true, {}} : SendGroups(keys);
        if (!typed.sent) {
          problem = "The keys could not be typed: " + typed.error;
          result = run->LeftRunning();
        }
      }
    }
  } else {
    // A running instance: nothing started, the keys dropped, the instance
    // left where it is.
    result.ending = ToolResult::Ending::AlreadyRunning;
    result.command = request.ShownText();
    result.started = result.ended = RunClock::now();
  }

  if (!problem.empty()) {
    User().SetBusy(false);
    User().Beep();
    // The message is the fixed one; why it happened goes into the details.
    ShowBox(std::string("There was a problem launching ") + app->title +
                ". Exit KELT, Close all Orvane windows and start KELT again.",
            Icon::Information, Buttons::Ok, "KELT Launch Windows Application",
            problem);
    return result;
  }

  User().SetBusy(false);
  if (wait) {
    // Event driven: each pass sleeps until a matching task ends or the
    // window list changes. Leaving the program ends the wait.
    while (!ProgramEnding() && IsTaskRunning(app->moduleName)) {
      std::vector<std::int64_t> pids;
      for (const TaskEntry& task : MatchingTasks(app->moduleName)) {
        pids.push_back(task.pid);
      }
      Launcher().WaitForChange(pids);
    }
    if (run) {
      // The instance's own exit status is not ours to see; one still there
      // as KELT ends is stopped and reaped by the port's wait.
      result = run->End(ProgramEnding() ? Launcher().WaitForExit(startedPid)
                                        : ToolResult::EndUnknown());
    }
    User().SetBusy(false);
  } else if (run) {
    result = run->LeftRunning(startedPid);
  }
  return result;
}

ToolResult ToolLaunch(const StartRequest& request) {
  const Command& command = request.command;
  if (ProgramEnding() || StepStopped())
    return ToolResult::SkippedByStop(request.ShownText());
  const StepWait waiting;
  // The program file as the messages show it: the first word upper-cased,
  // with ".EXE" unless it carries that already.
  std::string file = UpperCase(command.Program());
  if (file.size() < 4 || file.substr(file.size() - 4) != ".EXE") {
    file += ".EXE";
  }
  if (Launcher().FindProgram(file).empty()) {
    User().Beep();
    ShowBox(file + " was not found.", Icon::Exclamation, Buttons::Ok,
            "Tool Launch");
    return ObservedRun::FailedToStart(
        request, file + " was not found in the PATH directories");
  }

  User().ProcessEvents();
  ToolStart start(request);
  if (!start.Started()) {
    const ToolResult failed =
        ObservedRun::FailedToStart(request, start.Error());
    User().Beep();
    ShowBox(file + " could not be started: " + start.Error(), Icon::Exclamation,
            Buttons::Ok, "Tool Launch");
    return failed;
  }
  ObservedRun run(request);

  if (!request.keys.empty()) {
    for (int pass = 0; pass < kToolLaunchPasses; ++pass) {
      User().ProcessEvents();
    }
    Launcher().WaitForStartup(start.Pid(), kStartupTimeout);
    // A program stopped meanwhile has no window left: the keys would go to
    // whatever has the focus now.
    const KeysResult typed = ProgramEnding() || StepStopped()
                                 ? KeysResult{true, {}}
                                 : SendGroups(request.keys);
    if (!typed.sent) {
      User().Beep();
      ShowBox("The keys for " + file + " could not be typed: " + typed.error,
              Icon::Exclamation, Buttons::Ok, "Tool Launch");
    }
  }

  ToolResult result;
  if (request.wait) {
    start.Announce();
    result = run.End(start.Wait());
  } else {
    result = run.LeftRunning(start.Pid());
  }

  if (request.raiseMain && !ProgramEnding()) {
    User().ProcessEvents();
    User().RaiseMainWindow();
    User().ProcessEvents();
  }
  return result;
}

ToolResult ShellAndWait(const StartRequest& asked) {
  StartRequest request = asked;
  request.wait = true;
  if (ProgramEnding() || StepStopped())
    return ToolResult::SkippedByStop(request.ShownText());
  const StepWait waiting;
  ToolStart start(request);
  if (!start.Started())
    return ObservedRun::FailedToStart(request, start.Error());
  // Telling the observer may pass events (the message line shows that the
  // run record cannot take the run): Stop finds the program already.
  ObservedRun run(request);
  start.Announce();
  return run.End(start.Wait());
}

} // namespace kelt
