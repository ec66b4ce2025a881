// Walking the switches of a command line.
#include "ArgumentReader.h"

#include <algorithm>
#include <utility>

namespace kelt::cli {

ArgumentReader::ArgumentReader(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments)) {}

ArgumentReader::ArgumentReader(int argc, char* argv[])
    : m_arguments(argv + std::min(argc, 1), argv + argc) {}

std::string_view
ArgumentReader::FirstOf(std::initializer_list<std::string_view> words) const {
  for (const std::string& argument : m_arguments)
    for (const std::string_view word : words)
      if (argument == word)
        return word;
  return {};
}

bool ArgumentReader::Next() {
  if (!m_error.empty())
    return false;
  if (m_started)
    ++m_at;
  m_started = true;
  return m_at < m_arguments.size();
}

std::string ArgumentReader::Value(bool mayBeEmpty) {
  const std::size_t next = m_at + 1;
  if (next >= m_arguments.size() ||
      (!mayBeEmpty && m_arguments[next].empty()) ||
      m_arguments[next].rfind("--", 0) == 0) {
    Fail(Option() + " needs a value");
    return {};
  }
  m_at = next;
  return m_arguments[m_at];
}

void ArgumentReader::ValueOnce(std::string& into) {
  const std::string option = Option();
  std::string value = Value(false);
  if (!m_error.empty())
    return;
  if (!into.empty()) {
    Fail(option + " is given twice");
    return;
  }
  into = std::move(value);
}

std::string ArgumentReader::ValueOnce(bool& given) {
  const std::string option = Option();
  std::string value = Value();
  if (given)
    Fail(option + " is given twice");
  given = true;
  return value;
}

void ArgumentReader::Unknown() {
  Fail("unknown option '" + Option() + "'");
}

void ArgumentReader::Fail(std::string why) {
  if (m_error.empty())
    m_error = std::move(why);
}

} // namespace kelt::cli
