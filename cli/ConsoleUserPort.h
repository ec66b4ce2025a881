// The user port of a run without windows: every box and message line goes
// to standard error as "kelt: ..." lines, and a question takes the answer
// given on the command line (--yes, --no) or its default button. What it
// writes is valid UTF-8 whatever bytes the texts carry, and a box that
// points at a button or menu also names what does the same from the
// command line.
#pragma once

#include "core/UserPort.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace kelt::cli {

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

private:
  void Say(const std::string& text);

  std::optional<Answer> m_answer;
  std::FILE* m_out;
  std::string m_line;
  std::set<std::string> m_said; // message lines written
};

// For a box that points at a button or menu of the window program, what
// does the same from the command line ("kelt --run implement"); empty when
// the box names none.
std::string CommandLineEquivalent(const std::string& text);

} // namespace kelt::cli
