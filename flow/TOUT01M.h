// Logic of the Tool Output window TOUT01F: the output of the running tool
// cut into lines as it arrives, the error and warning counts, the lines the
// window shows (the newest ones), the warnings that are new since the last
// good run of the same tool, and the one line a program without console
// output gets. Plain C++; the window only mirrors it.
#pragma once

#include "core/LogProblems.h"

#include "core/LauncherPort.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::flow {

// The window keeps this many of the newest lines; older ones are read back
// from the log when a warning that far back is clicked.
inline constexpr std::size_t kShownLines = 2000;

// A line is kept and shown up to this many bytes, with a mark saying how
// long it was: a tool that writes a line of hundreds of megabytes costs no
// more memory or time than one of a few kilobytes. The log keeps it whole.
inline constexpr std::size_t kMaxLineBytes = 4096;

// The part of a line that is kept: its first kMaxLineBytes bytes, ending
// on a whole UTF-8 character, then " [line cut: N bytes]" where N is
// `length`, the line's full length. A line no longer than the limit is
// kept as it is.
std::string CutLine(std::string_view kept, std::uint64_t length);

// Warning lines kept per run for the new-warnings list; a tool that writes
// more is counted in full but compared by its first ones.
inline constexpr std::size_t kMaxWarningLines = 10000;

struct WarningLine {
  std::int64_t line = 0; // 1-based line number in the tool's output
  std::string text;
};

// Lines are counted by the log rule (LogProblems), the one the run record
// and the command line count by.
using LineKind = LogLine;
inline LineKind ClassifyLine(std::string_view line) {
  return ClassifyLogLine(line);
}

class ToolOutputModel {
public:
  // A new run: forgets the last one's output.
  void Begin(const std::string& command, bool hasOutput,
             std::chrono::system_clock::time_point started);
  // Bytes the tool wrote; complete lines are counted and queued for the
  // window.
  void Append(std::string_view bytes);
  // The run ended (Stopped: the user's Stop ended it): the last line
  // without a line end is taken too.
  void End(const ToolResult& end, std::chrono::system_clock::time_point ended);

  // The lines that arrived since the last call, at most kShownLines of them
  // (the newest), and whether older ones were skipped.
  std::vector<std::string> TakeNewLines(bool& skipped);

  int Errors() const;
  int Warnings() const;
  // Lines that begin with "error" / "warning", whatever a summary says.
  int ErrorLineCount() const { return m_counts.ErrorLines(); }
  int WarningLineCount() const { return m_counts.WarningLines(); }
  // "Errors: 2  Warnings: 5"; where the tool's summary and its own lines
  // disagree, both, so that the count never stands unexplained beside the
  // list of warning lines: "... Warnings: 0 (summary; 10000 warning lines)".
  std::string CountsText() const;
  std::int64_t LineCount() const { return m_lines; }
  const std::vector<WarningLine>& WarningLines() const { return m_warnings; }
  bool Running() const { return m_running; }
  // False for a program that writes no console output (a window program).
  bool HasOutput() const { return m_hasOutput; }
  bool Good() const; // ended on its own, exit status 0, no errors
  const std::string& Command() const { return m_command; }
  std::chrono::system_clock::time_point Started() const { return m_started; }
  // "snl cpu.1 > snl.log: running", "...: ended, exit status 0", ...
  std::string StatusText() const;

private:
  // `length` is the whole line's, of which `line` holds the start; the line
  // may end in a carriage return, which is not part of it.
  void TakeLine(std::string_view line, std::uint64_t length,
                bool carriageReturn);

  std::string m_command;
  bool m_hasOutput = false;
  bool m_running = false;
  std::chrono::system_clock::time_point m_started{};
  std::chrono::system_clock::time_point m_ended{};
  ToolResult m_end;
  std::string m_partial;             // a line still being written (its start)
  std::uint64_t m_partialLength = 0; // all of its bytes so far
  char m_partialBack = 0;            // and the last of them
  std::vector<std::string> m_ring;   // the lines not yet taken, oldest first
  std::size_t m_pendingStart = 0;    // from m_pendingStart on
  std::size_t m_pendingCount = 0;
  bool m_skipped = false;
  std::int64_t m_lines = 0;
  LogProblemCounter m_counts;
  std::vector<WarningLine> m_warnings;
};

// What a step's last tool with console output left: kept until the step
// runs such a tool again, whatever is started meanwhile.
struct KeptOutput {
  bool present = false;
  // Whose run it was and when it ended: the design's own rows only show
  // it while it is the newest run of that design's step.
  std::string project;
  std::string design;
  std::chrono::system_clock::time_point ended{};
  std::string command;
  std::string log; // on disk, empty when it was not found
  int errors = 0;
  int warnings = 0;
  std::string counts;             // as the window shows them
  std::vector<WarningLine> fresh; // new since the last good run
  int warningLines = 0;
  bool good = false;
  bool stopped = false;
};

// The warnings of this run that the last good run did not have (compared
// by their text).
std::vector<WarningLine> NewWarnings(const std::vector<WarningLine>& now,
                                     const std::vector<std::string>& lastGood);

// The caption over the new-warnings list: "New warnings since the last good
// run: 3", and where the warning lines were more than were kept, of how
// many they were picked.
std::string NewWarningsText(std::size_t fresh, int warningLines);

// Where the warnings of a tool's last good run are kept when the project
// has no run record: beside its log, with the extension ".wrn" ("snl.log"
// -> "snl.wrn").
std::string LastGoodWarningsPath(const std::string& logPath);
// Reads them (none when the file is missing or unreadable).
std::vector<std::string> ReadLastGoodWarnings(const std::string& logPath);
// Keeps this good run's warnings, written whole or not at all. Returns
// false when the file could not be written.
bool WriteLastGoodWarnings(const std::string& logPath,
                           const std::vector<WarningLine>& warnings);

// Lines first to last (1-based, inclusive) of a text; with `cut`, each as
// CutLine keeps it.
std::vector<std::string> LinesOf(std::string_view text, std::int64_t first,
                                 std::int64_t last, bool cut = false);

} // namespace kelt::flow
