// The one reader of command-line switches, for every form the program takes
// (the window, --run, --update, --explore): it walks the arguments, takes
// the values of the options that have one, and keeps the first bad usage
// as the text the program prints after "kelt: ".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::cli {

class ArgumentReader {
public:
  // The arguments after the program name.
  explicit ArgumentReader(std::vector<std::string> arguments);
  ArgumentReader(int argc, char* argv[]);

  // The first of the words found among the arguments, empty when none is.
  std::string_view FirstOf(std::initializer_list<std::string_view> words) const;
  bool Has(std::initializer_list<std::string_view> words) const {
    return !FirstOf(words).empty();
  }

  // Moves to the next argument; false at the end or once usage went bad.
  bool Next();
  // The argument Next moved to.
  const std::string& Option() const { return m_arguments[m_at]; }

  // The value after the option, taken; "--x needs a value" when there is
  // none or the next word is an option (or empty, unless it may be).
  std::string Value(bool mayBeEmpty = true);
  // Value into `into`, given at most once: "--x is given twice" when it
  // holds one already.
  void ValueOnce(std::string& into);
  // The value of an option that may come once: "--x is given twice" the
  // second time (`given` remembers the first).
  std::string ValueOnce(bool& given);
  // "unknown option '--x'" for the current argument.
  void Unknown();

  // Bad usage; the first one said is kept.
  void Fail(std::string why);
  const std::string& Error() const { return m_error; }

private:
  std::vector<std::string> m_arguments;
  std::size_t m_at = 0;
  bool m_started = false;
  std::string m_error;
};

// The window program's own switches (--debug) among Qt's options, which
// are passed over with their values as Qt reads them (-platform xcb,
// --style=fusion, -reverse): the first bad usage, empty when there is none.
// For a check made before Qt may be started (without a display).
std::string ReadWindowSwitches(const std::vector<std::string>& arguments,
                               bool& debug);

// What a bad usage prints on standard error: its one line and where the
// usage is explained.
std::string UsageErrorText(const std::string& why);

} // namespace kelt::cli
