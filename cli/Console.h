// What every part of the command-line front end writes with: the exit
// statuses, "kelt: ..." lines on standard error, and the bytes of names and
// logs made fit for a terminal.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace kelt::cli {

inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitFailed = 1; // the step failed or was stopped
inline constexpr int kExitUsage = 2;  // bad usage, or the step needs a window

// A "kelt: " line on standard error: one line, valid UTF-8, whatever the
// names in it hold.
void Say(const std::string& text);

// A message of several lines (a cluster command's own words) on standard
// error: each of its lines a "kelt: " line, ConsoleLines.
void SayLines(const std::string& text);

// Writes the bytes to the run's standard output or error. When the reader
// has gone (EPIPE) the stream is written no more and the action given to
// OnOutputGone runs, once, from the event loop.
void ConsoleWrite(std::FILE* stream, std::string_view bytes);

// What a closed output does to the run (it stops as on Ctrl-C); none set:
// the output is only dropped.
void OnOutputGone(std::function<void()> action);

// "kelt: " before every line of the text, each made TerminalText.
std::string ConsoleLines(const std::string& text);

// Bytes as text for a terminal: valid UTF-8 stays as it is, any other byte
// is taken as Windows-ANSI (the suite's files are) and converted, and
// control characters are shown escaped ("\x1b", "\r"); line breaks are kept
// only when asked, so a name cannot start a line of its own.
std::string TerminalText(std::string_view bytes, bool keepLineBreaks);

} // namespace kelt::cli
