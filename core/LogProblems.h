// Counting what a tool's log reports. One rule, line by line: where the log
// has "N error(s)" / "N warning(s)" summaries, their counts; where it has
// none, the lines that begin with "error" / "warning". The run record, the
// command line, History, the Tool Output window and a step's verdict all
// count this way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelt {

// Logs larger than this are not counted (a runaway tool's output).
inline constexpr std::int64_t kMaxCountedLog = std::int64_t{64} << 20;

// What one line of a log (without its line end) says.
struct LogLine {
  bool errorLine = false;   // begins with "error" (any case, after blanks)
  bool warningLine = false; // begins with "warning"
  bool summary = false;     // holds a count: "0 error(s)" is one too
  int summaryErrors = 0;
  int summaryWarnings = 0;
};
LogLine ClassifyLogLine(std::string_view line);

// The counts of a log taken line by line.
class LogProblemCounter {
public:
  void Take(const LogLine& line);
  // The summaries' counts once one was seen, else the lines'.
  int Errors() const;
  int Warnings() const;
  int ErrorLines() const { return m_errorLines; }
  int WarningLines() const { return m_warningLines; }
  bool SummarySeen() const { return m_summarySeen; }

private:
  int m_errorLines = 0;
  int m_warningLines = 0;
  bool m_summarySeen = false;
  long long m_summaryErrors = 0;
  long long m_summaryWarnings = 0;
};

// The counts of a whole log text: {errors, warnings}. Lines end at LF, a
// CR before it is no part of the line.
std::pair<int, int> CountLogProblems(std::string_view text);

// CountLogProblems of a log file; std::nullopt when it cannot be read or is
// larger than kMaxCountedLog.
std::optional<std::pair<int, int>>
CountLogFileProblems(const std::string& path);
// The errors the log file reports, likewise.
std::optional<int> CountLogErrors(const std::string& path);

} // namespace kelt
