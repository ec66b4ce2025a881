// The user port of a run without windows: every box and message line goes
// to standard error as "kelt: ..." lines, and a question takes the answer
// given on the command line (--yes, --no) or its default button.
#pragma once

#include "core/UserPort.h"

#include <cstdio>
#include <optional>

namespace kelt::flow {

class ConsoleUserPort final : public UserPort {
public:
  // answer: what Yes/No questions get (No also cancels an OK/Cancel box);
  // none: the default button, Yes or OK.
  explicit ConsoleUserPort(std::optional<Answer> answer,
                           std::FILE* out = stderr);

  Answer MessageBox(const std::string& text, const std::string& title,
                    Icon icon, Buttons buttons) override;
  Answer DetailedMessageBox(const std::string& text, const std::string& title,
                            Icon icon, Buttons buttons,
                            const std::string& details) override;
  void Beep() override {}
  void SetBusy(bool) override {}
  std::string MessageLine() const override { return m_line; }
  void SetMessageLine(const std::string& text) override;
  void ProcessEvents() override;
  void WaitFor(std::chrono::milliseconds duration) override;
  void RaiseMainWindow() override {}

  // A box with the stop icon was shown: the step reported a failure.
  bool FailureShown() const { return m_failure; }

private:
  void Say(const std::string& text);

  std::optional<Answer> m_answer;
  std::FILE* m_out;
  std::string m_line;
  bool m_failure = false;
};

// "kelt: " before every line of the text.
std::string ConsoleLines(const std::string& text);

} // namespace kelt::flow
