// Small shell commands for tests: quoting for the POSIX shell, running a
// command line for its output, and the environment of a demo installation
// written by the real generator.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

// A text quoted for the POSIX shell.
std::string ShellQuote(const std::string& text);
// Runs a shell command; its standard output, and its status when asked.
std::string RunShell(const std::string& command, int* status = nullptr);

// Writes a demo installation into `directory` with the generator program
// and returns what its shell snippet sets (SDIR, KDEV, KDEVEPLD, PATH, in
// that order); empty with the generator's output in `error` when it fails.
std::vector<std::pair<std::string, std::string>>
WriteDemoInstallation(const std::string& generator,
                      const std::string& directory, std::string& error);

} // namespace kelt::test
