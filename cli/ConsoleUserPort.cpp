// Boxes and message lines as lines on standard error.
#include "ConsoleUserPort.h"

#include "Console.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kelt::cli {

std::string CommandLineEquivalent(const std::string& text) {
  struct Pointer {
    const char* phrase; // as the box names the button or menu
    const char* equivalent;
  };
  // The order here, not the order in the box's text, decides the order of the commands in the
  // result. Phrases are matched exactly, case included.
  static constexpr Pointer kPointers[] = {
      {"Corvat Implementation button", "kelt --run implement"},
      {"translate command from the Design menu", "kelt --run implement"},
      {"Functional Simulation button", "kelt --run funcsim"},
      {"run functional simulation", "kelt --run funcsim"},
      {"reselect Timing Simulation", "kelt --run timesim"},
      {"Select Part button",
       "design_part=PART in the [settings] of the project's KELT.INI"},
  };
  std::string said;
  for (const Pointer& pointer : kPointers) {
    // Two phrases that lead to the same command name it once. A text with both "Functional
    // Simulation button" and "reselect Timing Simulation" gives "kelt --run funcsim, then kelt
    // --run timesim".
    if (text.find(pointer.phrase) == std::string::npos ||
        said.find(pointer.equivalent) != std::string::npos)
      continue;
    said += said.empty() ? "" : ", then ";
    said += pointer.equivalent;
  }
  return said;
}

ConsoleUserPort::ConsoleUserPort(std::optional<Answer> answer, std::FILE* out)
    : m_answer(answer), m_out(out) {}

void ConsoleUserPort::Say(const std::string& text) {
  ConsoleWrite(m_out, ConsoleLines(text));
}

Answer ConsoleUserPort::MessageBox(const std::string& text,
                                   const std::string& title, Icon /*icon*/,
                                   Buttons buttons) {
  const std::string heading = title.empty() ? std::string() : title + ": ";
  if (const std::string equivalent = CommandLineEquivalent(text);
      !equivalent.empty())
    Say(heading + text + "\n(from the command line: " + equivalent + ")");
  else
    Say(heading + text);
  // The answer is settled without waiting for input and echoed as a "-> " line. A box with only OK
  // leaves nothing to decide and gets no such line.
  switch (buttons) {
  case Buttons::YesNo: {
    const Answer answer = m_answer.value_or(Answer::Yes);
    Say(std::string("-> ") + (answer == Answer::Yes ? "Yes" : "No"));
    return answer;
  }
  case Buttons::OkCancel: {
    // --no cancels; otherwise OK, the default button.
    const bool cancel = m_answer == Answer::No;
    Say(std::string("-> ") + (cancel ? "Cancel" : "OK"));
    return cancel ? Answer::Cancel : Answer::Ok;
  }
  case Buttons::Ok:
    break;
  }
  return Answer::Ok;
}

Answer ConsoleUserPort::DetailedMessageBox(const std::string& text,
                                           const std::string& title, Icon icon,
                                           Buttons buttons,
                                           const std::string& details) {
  // The details are written after the echoed answer and have no influence on it.
  const Answer answer = MessageBox(text, title, icon, buttons);
  if (!details.empty())
    Say(details);
  return answer;
}

void ConsoleUserPort::SetMessageLine(const std::string& text) {
  // Progress texts come and go, and a routine's exit restores (or clears)
  // the line it found: a text written once is not written again, so a
  // restored line does not read as new progress. A message line is one
  // line, whatever its text holds.
  if (!text.empty() && m_said.insert(text).second) {
    std::fputs(("kelt: " + TerminalText(text, false) + "\n").c_str(), m_out);
    std::fflush(m_out);
  }
  // Kept even when nothing was printed, and unconverted, so that a caller can read the line with
  // MessageLine() and later put back exactly the same text.
  m_line = text;
}

void ConsoleUserPort::ProcessEvents() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::processEvents();
}

void ConsoleUserPort::WaitFor(std::chrono::milliseconds duration) {
  if (QCoreApplication::instance() == nullptr)
    return;
  // A nested event loop instead of a sleep, so other events are still handled during the wait. The
  // timer fires only once exec() is running, so quit() is not lost even for a duration of zero.
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace kelt::cli
