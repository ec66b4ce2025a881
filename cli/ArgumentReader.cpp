// Walking the switches of a command line.
#include "ArgumentReader.h"

#include <algorithm>
#include <utility>

namespace kelt::cli {

// Walks a list of arguments with one cursor: Next puts it on a switch, and Value moves it on over
// the word that follows, so the next Next lands past the value. Bad usage goes through Fail, which
// keeps the first text; Next then returns false, so a caller's loop ends by itself and the caller
// reads Error afterwards. ReadWindowSwitches is such a loop. Option indexes unchecked and may be
// called only after a Next that returned true.
ArgumentReader::ArgumentReader(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments)) {}

// With an argc of 0 the range is empty instead of starting past its end.
ArgumentReader::ArgumentReader(int argc, char* argv[])
    : m_arguments(argv + std::min(argc, 1), argv + argc) {}

std::string_view
ArgumentReader::FirstOf(std::initializer_list<std::string_view> words) const {
  // The earliest argument wins, not the earliest word. The cursor stays put, and a word that
  // stands as another option's value matches too.
  for (const std::string& argument : m_arguments)
    for (const std::string_view word : words)
      if (argument == word)
        return word;
  return {};
}

bool ArgumentReader::Next() {
  if (!m_error.empty())
    return false;
  // The first call leaves the cursor at 0, or the first argument would be skipped.
  if (m_started)
    ++m_at;
  m_started = true;
  return m_at < m_arguments.size();
}

std::string ArgumentReader::Value(bool mayBeEmpty) {
  const std::size_t next = m_at + 1;
  // Only a double dash marks an option here, so "-1" is taken as a value. On failure the cursor
  // stays on the option.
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
  // Copied first: once Value has moved the cursor, Option names the value.
  const std::string option = Option();
  std::string value = Value(false);
  if (!m_error.empty())
    return;
  // A filled string is the mark of an earlier use, so empty values are refused above and the
  // caller has to start with an empty one.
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

namespace {

// Qt's own command-line options, by whether a value follows them.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",
                                                    "platformpluginpath",
                                                    "platformtheme",
                                                    "plugin",
                                                    "qwindowgeometry",
                                                    "qwindowicon",
                                                    "qwindowtitle",
                                                    "display",
                                                    "geometry",
                                                    "title",
                                                    "name",
                                                    "style",
                                                    "stylesheet",
                                                    "session",
                                                    "qmljsdebugger",
                                                    "fontengine",
                                                    "visual"};
constexpr std::string_view kQtOptionsAlone[] = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The option's name without its dashes and an "=value", empty when the
// argument is no option.
std::string_view OptionName(std::string_view argument, bool& inlineValue) {
  if (argument.rfind('-', 0) != 0)
    return {};
  // "--style=fusion" gives "style" with an inline value, "-platform" gives "platform" without one.
  argument.remove_prefix(argument.rfind("--", 0) == 0 ? 2 : 1);
  const std::size_t equals = argument.find('=');
  inlineValue = equals != std::string_view::npos;
  return argument.substr(0, equals);
}

template <std::size_t N>
bool Among(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

} // namespace

std::string ReadWindowSwitches(const std::vector<std::string>& arguments,
                               bool& debug) {
  ArgumentReader reader(arguments);
  while (reader.Next()) {
    if (reader.Option() == "--debug") {
      debug = true;
      continue;
    }
    bool inlineValue = false;
    const std::string_view name = OptionName(reader.Option(), inlineValue);
    if (Among(name, kQtOptionsWithValue)) {
      // Only a separate value has to be stepped over; if it is missing, Value fails and the loop
      // ends.
      if (!inlineValue)
        (void)reader.Value();
      continue;
    }
    // "-reverse=1" falls through to Unknown, as does a plain word, whose name is empty.
    if (Among(name, kQtOptionsAlone) && !inlineValue)
      continue;
    reader.Unknown();
  }
  return reader.Error();
}

std::string UsageErrorText(const std::string& why) {
  return "kelt: " + why + "\nkelt: kelt --help tells the usage\n";
}

void ArgumentReader::Fail(std::string why) {
  // An empty text leaves the reader without an error, so a check's result can be passed straight
  // in.
  if (m_error.empty())
    m_error = std::move(why);
}

} // namespace kelt::cli
