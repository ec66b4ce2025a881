// Journaling launcher for tests.
#include "JournalingLauncher.h"

#include "core/CapturedRun.h"

#include <algorithm>

namespace kelt::test {
namespace {

// Plays the launcher port without creating processes: a start adds entries to tasks and windows,
// and End takes them out again, called by the waits or by a test. Starts, blocking waits and key
// groups are written to events before their outcome is decided, so refused ones appear there too.
// One pid counter serves Start, RunCaptured and AddRunning, and the pid links a start to its task,
// window and exit callbacks. Program words are compared by Key, which drops the directory, lowers
// ASCII letters and cuts ".exe": "C:\bin\Wavel.EXE" becomes "wavel".
std::string Key(std::string word) {
  const std::size_t slash = word.find_last_of("/\\");
  if (slash != std::string::npos) {
    word = word.substr(slash + 1);
  }
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  // The word is lower-case by now, so ".EXE" goes as well. A word that is nothing but ".exe"
  // stays, which keeps its key from becoming empty.
  if (word.size() > 4 && word.substr(word.size() - 4) == ".exe") {
    word.resize(word.size() - 4);
  }
  return word;
}

} // namespace

// The old port is fetched before SetLauncherPort replaces it. Nested launchers must be destroyed
// in reverse order, or a dead one is put back.
JournalingLauncher::JournalingLauncher() : m_previous(&Launcher()) {
  SetLauncherPort(this);
}

JournalingLauncher::~JournalingLauncher() {
  SetLauncherPort(m_previous == this ? nullptr : m_previous);
}

StartResult JournalingLauncher::Start(const Command& command, WindowStyle style,
                                      Lifetime lifetime) {
  events.push_back("start " + command.Text());
  if (!startError.empty()) {
    return {false, 0, startError};
  }
  // missingPrograms counts here only while installedPrograms is set; RunCaptured asks FindProgram
  // in either case.
  if (installedPrograms && FindProgram(command.Program()).empty()) {
    return {false, 0, "not found"};
  }
  LaunchRecord record{command.Text(),
                      command.Program(),
                      command.Arguments(),
                      style,
                      m_nextPid++,
                      lifetime,
                      {}};
  starts.push_back(record);
  if (startedShowWindow) {
    const std::string key = Key(record.program);
    // With the default map "Wavel.exe" runs as module "SKTCH450", while an unlisted "Foo.exe" runs
    // as "foo". The window title keeps the program word as given.
    const auto it = moduleNames.find(key);
    const std::string module = it != moduleNames.end() ? it->second : key;
    tasks.push_back({record.pid, module});
    windows.push_back({record.pid, record.program});
  }
  // Comes last, so the callback finds the start, task and window in place and may already End the
  // program. It gets the local record, which stays valid if a nested start makes starts grow.
  if (onStart) {
    onStart(record);
  }
  return {true, record.pid, {}};
}

std::string JournalingLauncher::FindProgram(const std::string& word) {
  for (const std::string& missing : missingPrograms) {
    if (Key(missing) == Key(word)) {
      return {};
    }
  }
  if (installedPrograms &&
      std::none_of(installedPrograms->begin(), installedPrograms->end(),
                   [&word](const std::string& installed) {
                     return Key(installed) == Key(word);
                   })) {
    return {};
  }
  return "/stand-in/bin/" + Key(word);
}

bool JournalingLauncher::IsAlive(std::int64_t pid) {
  return std::any_of(tasks.begin(), tasks.end(),
                     [pid](const TaskEntry& t) { return t.pid == pid; });
}

ToolResult JournalingLauncher::WaitForExit(std::int64_t pid) {
  exitWaits.push_back(pid);
  // The second start gives "wait-exit 1"; a pid from AddRunning has no start and gives "wait-exit
  // -1".
  events.push_back("wait-exit " + std::to_string(StartIndex(pid)));
  End(pid);
  return exit;
}

void JournalingLauncher::WaitForStartup(std::int64_t pid,
                                        std::chrono::milliseconds) {
  events.push_back("wait-startup " + std::to_string(StartIndex(pid)));
}

KeysResult JournalingLauncher::SendKeys(const std::string& group) {
  events.push_back("keys " + group);
  if (!keysError.empty()) {
    return {false, keysError};
  }
  keyGroups.push_back(group);
  return {true, {}};
}

void JournalingLauncher::WaitForChange(const std::vector<std::int64_t>& pids) {
  ++changeWaits;
  events.push_back("wait-change");
  if (onWaitForChange) {
    // The handler replaces the default ending, so programs stay alive unless it ends them itself.
    onWaitForChange(pids);
    return;
  }
  for (std::int64_t pid : pids) {
    End(pid);
  }
}

std::int64_t JournalingLauncher::AddRunning(const std::string& moduleName,
                                            const std::string& title) {
  const std::int64_t pid = m_nextPid++;
  tasks.push_back({pid, moduleName});
  if (!title.empty()) {
    windows.push_back({pid, title});
  }
  return pid;
}

void JournalingLauncher::End(std::int64_t pid) {
  std::erase_if(tasks, [pid](const TaskEntry& t) { return t.pid == pid; });
  std::erase_if(windows,
                [pid](const TopLevelWindow& w) { return w.pid == pid; });
  const auto waiting = m_onExit.find(pid);
  if (waiting == m_onExit.end())
    return;
  // The callbacks are moved out and their entry erased before they run, so one that calls End or
  // NotifyExit for the same pid neither repeats them nor changes the vector being walked.
  auto callbacks = std::move(waiting->second);
  m_onExit.erase(waiting);
  for (auto& callback : callbacks)
    callback(ToolResult::ExitedWith(0));
}

void JournalingLauncher::NotifyExit(
    std::int64_t pid, std::function<void(const ToolResult&)> done) {
  m_onExit[pid].push_back(std::move(done));
}

CapturedRun JournalingLauncher::RunCaptured(const Command& command,
                                            const std::string& directory) {
  events.push_back("run " + command.Text());
  if (!startError.empty())
    return {ToolResult::NotStarted(command.Text(), startError), {}, {}};
  if (FindProgram(command.Program()).empty())
    return {ToolResult::NotStarted(command.Text(), "not found"), {}, {}};
  LaunchRecord record{command.Text(),
                      command.Program(),
                      command.Arguments(),
                      WindowStyle::Minimized,
                      m_nextPid++,
                      Lifetime::Waited,
                      directory};
  // The run is over when this returns, so it gets a record but no task or window, and onStart is
  // not called.
  starts.push_back(record);
  if (onRunCaptured)
    return onRunCaptured(record);
  return {ToolResult::Ended(command.Text(), ToolResult::ExitedWith(0),
                            RunClock::now()),
          {},
          {}};
}

int JournalingLauncher::StartIndex(std::int64_t pid) const {
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (starts[i].pid == pid) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

} // namespace kelt::test
