// Window programs refused, Notepad passed through, the rest to the real
// launcher.
#include "HeadlessLauncher.h"

#include "Console.h"

#include "core/CapturedRun.h"
#include "core/FileLayer.h"
#include "steps/WindowPrograms.h"

namespace kelt::cli {

using steps::IsNotepad;

bool IsWindowProgram(const std::string& programWord) {
  return steps::IsWindowProgram(programWord);
}

HeadlessLauncher::HeadlessLauncher(LauncherPort& real, std::FILE* out)
    : m_real(real), m_out(out) {}

// Start looks the path up by exact text, so it must be spelled as ResolvePath spells it there.
void HeadlessLauncher::MarkPassedThrough(const std::string& onDisk) {
  m_passed.insert(onDisk);
}

StartResult HeadlessLauncher::Start(const Command& command, WindowStyle style,
                                    Lifetime lifetime) {
  const std::string word = command.Program();
  if (IsNotepad(word)) {
    // The file Notepad would show, on standard output.
    for (const std::string& file : command.Arguments()) {
      const std::string onDisk = ResolvePath(file);
      if (m_passed.count(onDisk) != 0)
        continue;
      const std::string text = ReadFileBytes(onDisk);
      // The error is noted, then cleared: an unreadable file is left out silently and leaves no
      // error behind for later checks.
      const bool unreadable = DosError();
      ClearDosError();
      if (!unreadable)
        ConsoleWrite(m_out, text);
    }
    // No process exists, so each showing gets a fresh negative id (-1, then -2); the methods below
    // tell it from a real process by its sign.
    return {true, --m_lastShown, {}};
  }
  if (IsWindowProgram(word)) {
    // The first program refused keeps its name here; later ones are refused too but don't replace
    // it.
    if (m_windowProgram.empty())
      m_windowProgram = UpperCase(word);
    return {false, 0, UpperCase(word) + " needs a window"};
  }
  return m_real.Start(command, style, lifetime);
}

std::string HeadlessLauncher::FindProgram(const std::string& word) {
  // Notepad counts as found under its own word, since Start never runs it and it need not be
  // installed.
  return IsNotepad(word) ? word : m_real.FindProgram(word);
}

bool HeadlessLauncher::IsAlive(std::int64_t pid) {
  return pid > 0 && m_real.IsAlive(pid);
}

ToolResult HeadlessLauncher::WaitForExit(std::int64_t pid) {
  if (pid < 0)
    return ToolResult::ExitedWith(0);
  return m_real.WaitForExit(pid);
}

void HeadlessLauncher::WaitForChange(const std::vector<std::int64_t>& pids) {
  m_real.WaitForChange(pids);
}

bool HeadlessLauncher::SignalSession(std::int64_t pid, bool kill) {
  return pid > 0 && m_real.SignalSession(pid, kill);
}

bool HeadlessLauncher::WaitSessionEnd(std::int64_t pid,
                                      std::chrono::milliseconds timeout) {
  // Ids of zero or below have no session, so it counts as ended at once, without using up the
  // timeout.
  return pid <= 0 || m_real.WaitSessionEnd(pid, timeout);
}

void HeadlessLauncher::NotifyExit(std::int64_t pid,
                                  std::function<void(const ToolResult&)> done) {
  if (pid > 0)
    m_real.NotifyExit(pid, std::move(done));
}

CapturedRun HeadlessLauncher::RunCaptured(const Command& command,
                                          const std::string& directory) {
  // Goes straight to the real launcher, without the Notepad and window program tests of Start.
  return m_real.RunCaptured(command, directory);
}

} // namespace kelt::cli
