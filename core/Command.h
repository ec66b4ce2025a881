// A command line as a value: the program, its arguments as they are, and the
// exact text the user and the tests see. Built from a fixed part whose words
// are split on blanks and variable parts that stay one argument each, so a
// path with blanks or a name with shell characters is never re-parsed.
#pragma once

#include <string>
#include <vector>

namespace kelt {

class Command {
public:
  Command() = default;
  // A fixed command text such as "kdebug -d " or "scriba ": split on blanks.
  explicit Command(std::string fixedText);

  // Appends a variable part: added to the text as it is, passed as one
  // argument (or joined to the previous word when the text has no blank
  // before it, as in "-l" + value).
  Command& Arg(const std::string& value);
  // Appends more fixed text, split on blanks like the constructor's.
  Command& Fixed(const std::string& fixedText);

  const std::string& Text() const { return m_text; }
  // The program word (first word of the fixed text), empty for an empty
  // command.
  std::string Program() const;
  // The arguments after the program word.
  std::vector<std::string> Arguments() const;
  bool Empty() const { return m_words.empty(); }

  bool operator==(const Command& other) const = default;

private:
  std::string m_text;
  std::vector<std::string> m_words;
  bool m_openWord = false; // the text ends inside a word (no trailing blank)
};

} // namespace kelt
