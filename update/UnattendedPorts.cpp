// Boxes answered with their default button; window programs and Notepad not
// started.
#include "UnattendedPorts.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/RunObserver.h"
#include "steps/WindowPrograms.h"

#include <utility>

namespace kelt::flow {

// Stands between the steps and the window's real ports so that an update needs nobody at the
// screen. Boxes are answered at once and kept as text. The launcher sorts programs by their word:
// Notepad is reported as started under a made-up negative id, window programs are refused and
// remembered, and the rest go to the real launcher. The process calls then settle negative ids
// here.
Answer UnattendedUser::MessageBox(const std::string& text,
                                  const std::string& title, Icon /*icon*/,
                                  Buttons buttons) {
  // The command line's defaults: Yes, and OK rather than Cancel.
  Answer answer = Answer::Ok;
  const char* said = "";
  if (buttons == Buttons::YesNo) {
    answer = Answer::Yes;
    said = " -> Yes";
  } else if (buttons == Buttons::OkCancel) {
    said = " -> OK";
  }
  // A Yes/No box "Overwrite?" titled "Synthesis" is kept as "Synthesis: Overwrite? -> Yes"; a box
  // with only OK gets no suffix.
  m_answered.push_back((title.empty() ? std::string() : title + ": ") + text +
                       said);
  return answer;
}

std::vector<std::string> UnattendedUser::TakeAnswered() {
  // Empties the list as it returns it, so a caller that asks after each step gets only that step's
  // boxes.
  return std::exchange(m_answered, {});
}

StartResult UnattendedLauncher::Start(const Command& command, WindowStyle style,
                                      Lifetime lifetime) {
  const std::string word = command.Program();
  if (steps::IsNotepad(word))
    return {true, --m_lastShown, {}};
  if (steps::IsWindowProgram(word)) {
    // The first name stays. BringUpToDate compares it before and after a step to see whether that
    // step asked for a window.
    if (m_windowProgram.empty())
      m_windowProgram = UpperCase(word);
    return {false, 0, UpperCase(word) + " needs a window"};
  }
  // The tool as the designer knows it: a batch run names its tool line.
  if (!m_step.empty())
    ShowMessage(m_step + ": " +
                (RequestBeingStarted() != nullptr
                     ? RequestBeingStarted()->ShownText()
                     : command.Text()));
  return m_real.Start(command, style, lifetime);
}

std::string UnattendedLauncher::FindProgram(const std::string& word) {
  return steps::IsNotepad(word) ? word : m_real.FindProgram(word);
}

bool UnattendedLauncher::IsAlive(std::int64_t pid) {
  return pid > 0 && m_real.IsAlive(pid);
}

ToolResult UnattendedLauncher::WaitForExit(std::int64_t pid) {
  // A Notepad that was never opened counts as ended with code 0, so a step waiting for it goes on.
  if (pid < 0)
    return ToolResult::ExitedWith(0);
  return m_real.WaitForExit(pid);
}

bool UnattendedLauncher::SignalSession(std::int64_t pid, bool kill) {
  return pid > 0 && m_real.SignalSession(pid, kill);
}

bool UnattendedLauncher::WaitSessionEnd(std::int64_t pid,
                                        std::chrono::milliseconds timeout) {
  // Without a real process there is no session to wait for, so it has ended already.
  return pid <= 0 || m_real.WaitSessionEnd(pid, timeout);
}

void UnattendedLauncher::NotifyExit(
    std::int64_t pid, std::function<void(const ToolResult&)> done) {
  if (pid > 0)
    m_real.NotifyExit(pid, std::move(done));
}

} // namespace kelt::flow
