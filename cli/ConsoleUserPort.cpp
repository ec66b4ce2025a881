// Boxes and message lines as lines on standard error.
#include "ConsoleUserPort.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kelt::flow {

std::string ConsoleLines(const std::string& text) {
  std::string out = "kelt: ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r')
      continue;
    out += c;
    if (c == '\n' && i + 1 < text.size())
      out += "kelt: ";
  }
  if (out.back() != '\n')
    out += '\n';
  return out;
}

ConsoleUserPort::ConsoleUserPort(std::optional<Answer> answer, std::FILE* out)
    : m_answer(answer), m_out(out) {}

void ConsoleUserPort::Say(const std::string& text) {
  std::fputs(ConsoleLines(text).c_str(), m_out);
  std::fflush(m_out);
}

Answer ConsoleUserPort::MessageBox(const std::string& text,
                                   const std::string& title, Icon icon,
                                   Buttons buttons) {
  if (icon == Icon::Stop)
    m_failure = true;
  const std::string heading = title.empty() ? std::string() : title + ": ";
  switch (buttons) {
  case Buttons::YesNo: {
    const Answer answer = m_answer.value_or(Answer::Yes);
    Say(heading + text + "\n-> " + (answer == Answer::Yes ? "Yes" : "No"));
    return answer;
  }
  case Buttons::OkCancel: {
    // --no cancels; otherwise OK, the default button.
    const bool cancel = m_answer == Answer::No;
    Say(heading + text + "\n-> " + (cancel ? "Cancel" : "OK"));
    return cancel ? Answer::Cancel : Answer::Ok;
  }
  case Buttons::Ok:
    break;
  }
  Say(heading + text);
  return Answer::Ok;
}

Answer ConsoleUserPort::DetailedMessageBox(const std::string& text,
                                           const std::string& title, Icon icon,
                                           Buttons buttons,
                                           const std::string& details) {
  const Answer answer = MessageBox(text, title, icon, buttons);
  if (!details.empty())
    Say(details);
  return answer;
}

void ConsoleUserPort::SetMessageLine(const std::string& text) {
  // Progress texts come and go; only a changed, non-empty one is worth a
  // line.
  if (text != m_line && !text.empty())
    Say(text);
  m_line = text;
}

void ConsoleUserPort::ProcessEvents() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::processEvents();
}

void ConsoleUserPort::WaitFor(std::chrono::milliseconds duration) {
  if (QCoreApplication::instance() == nullptr)
    return;
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace kelt::flow
