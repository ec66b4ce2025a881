// A user port for tests: answers message boxes from a script and records
// every box (icon, title, text, buttons), beep, pointer change and message.
// WaitingUserPort (end-to-end tests) builds on it.
#pragma once

#include "core/UserPort.h"

#include <deque>
#include <string>
#include <vector>

namespace kelt::test {

struct RecordedBox {
  std::string text;
  std::string title;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  std::string details; // what the user can unfold; empty for a plain box
};

class RecordingUserPort : public UserPort {
public:
  // Installs itself as the process-wide port; the previous one comes back
  // when it is destroyed.
  RecordingUserPort();
  ~RecordingUserPort() override;
  RecordingUserPort(const RecordingUserPort&) = delete;
  RecordingUserPort& operator=(const RecordingUserPort&) = delete;

  // Answers given to the next boxes, in order; without one a box gets its
  // first button (OK or Yes).
  void QueueAnswer(Answer answer) { m_answers.push_back(answer); }

  Answer MessageBox(const std::string& text, const std::string& title,
                    Icon icon, Buttons buttons) override;
  Answer DetailedMessageBox(const std::string& text, const std::string& title,
                            Icon icon, Buttons buttons,
                            const std::string& details) override;
  void Beep() override { ++beeps; }
  void SetBusy(bool busy) override;
  std::string MessageLine() const override { return m_line; }
  void SetMessageLine(const std::string& text) override;
  void ProcessEvents() override { ++eventPasses; }
  void WaitFor(std::chrono::milliseconds duration) override;
  void RaiseMainWindow() override { ++raises; }
  void HoldInput(bool hold) override;

  std::vector<RecordedBox> boxes;
  std::vector<std::string> messageLines; // every text set, in order
  std::vector<bool> busyChanges;
  int beeps = 0;
  int eventPasses = 0;
  int raises = 0;
  std::chrono::milliseconds waited{0};
  bool busy = false;
  std::vector<bool> inputHolds; // every HoldInput, in order
  bool inputHeld = false;

private:
  std::deque<Answer> m_answers;
  std::string m_line;
  UserPort* m_previous = nullptr;
};

} // namespace kelt::test
