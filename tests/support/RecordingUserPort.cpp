// Recording user port for tests.
#include "RecordingUserPort.h"

namespace kelt::test {

// Stands in for the process-wide user port, turning calls into recorded state and scripted
// answers. The constructor takes the current port before installing itself and the destructor puts
// that one back, so nested recorders must be destroyed in reverse order. Busy, input hold and
// message line keep both their latest value and their history.
RecordingUserPort::RecordingUserPort() : m_previous(&User()) {
  SetUserPort(this);
}

RecordingUserPort::~RecordingUserPort() {
  SetUserPort(m_previous == this ? nullptr : m_previous);
}

Answer RecordingUserPort::MessageBox(const std::string& text,
                                     const std::string& title, Icon icon,
                                     Buttons buttons) {
  boxes.push_back({text, title, icon, buttons, {}});
  if (!m_answers.empty()) {
    Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }
  return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

Answer RecordingUserPort::DetailedMessageBox(const std::string& text,
                                             const std::string& title,
                                             Icon icon, Buttons buttons,
                                             const std::string& details) {
  // MessageBox appends the box and picks the answer, so back() is the box that still needs its
  // details.
  const Answer answer = MessageBox(text, title, icon, buttons);
  boxes.back().details = details;
  return answer;
}

void RecordingUserPort::HoldInput(bool hold) {
  inputHeld = hold;
  inputHolds.push_back(hold);
}

void RecordingUserPort::SetBusy(bool isBusy) {
  busy = isBusy;
  busyChanges.push_back(isBusy);
}

void RecordingUserPort::SetMessageLine(const std::string& text) {
  m_line = text;
  messageLines.push_back(text);
}

void RecordingUserPort::WaitFor(std::chrono::milliseconds duration) {
  // Only adds up the time asked for and returns at once.
  waited += duration;
}

} // namespace kelt::test
