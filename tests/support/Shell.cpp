// Shell commands for tests.
#include "Shell.h"

#include <cstdio>
#include <sstream>

namespace kelt::test {

// Builds shell command lines and runs them through popen. WriteDemoInstallation combines the other
// two: it quotes the generator call, evaluates its output in a shell and reads the resulting
// variables back as lines.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes the text, adds an escaped quote
  // and reopens: it's becomes 'it'\''s'.
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunShell(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr)
      *status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  const int rc = pclose(pipe);
  // This is the wait status from pclose, not the bare exit code: an exit with 1 arrives as 256.
  if (status != nullptr)
    *status = rc;
  return output;
}

std::vector<std::pair<std::string, std::string>>
WriteDemoInstallation(const std::string& generator,
                      const std::string& directory, std::string& error) {
  // Source the printed snippet in a shell and read back what it set.
  int status = 0;
  const std::string values = RunShell(
      "eval \"$(" + ShellQuote(generator) + " " + ShellQuote(directory) +
          ")\" && printf '%s\\n' \"$SDIR\" \"$KDEV\" \"$KDEVEPLD\" \"$PATH\"",
      &status);
  std::vector<std::pair<std::string, std::string>> set;
  std::istringstream lines(values);
  // Names and lines pair up by position, so this order must match the printf arguments above.
  for (const char* name : {"SDIR", "KDEV", "KDEVEPLD", "PATH"}) {
    std::string line;
    if (status != 0 || !std::getline(lines, line)) {
      error = values;
      return {};
    }
    set.emplace_back(name, line);
  }
  return set;
}

} // namespace kelt::test
