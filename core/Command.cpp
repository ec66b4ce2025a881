// The command value: keeps the displayed text and the argument words in step.
#include "Command.h"

namespace kelt {

// Builds the exact text and the word list side by side. m_openWord carries over between calls and
// decides whether the next piece extends the last word or starts a new one.
Command::Command(std::string fixedText) {
  Fixed(fixedText);
}

Command& Command::Fixed(const std::string& fixedText) {
  for (char c : fixedText) {
    m_text += c;
    if (c == ' ') {
      m_openWord = false;
    } else if (m_openWord) {
      m_words.back() += c;
    } else {
      m_words.emplace_back(1, c);
      m_openWord = true;
    }
  }
  return *this;
}

Command& Command::Arg(const std::string& value) {
  if (value.empty()) {
    return *this;
  }
  m_text += value;
  // After Fixed("x -l"), Arg("a b") gives the words "x" and "-la b"; the blank inside the value
  // does not split it.
  if (m_openWord) {
    m_words.back() += value;
  } else {
    m_words.push_back(value);
  }
  m_openWord = true;
  return *this;
}

std::string Command::Program() const {
  return m_words.empty() ? std::string() : m_words.front();
}

std::vector<std::string> Command::Arguments() const {
  if (m_words.empty()) {
    return {};
  }
  return {m_words.begin() + 1, m_words.end()};
}

} // namespace kelt
