// Lines, counts and new warnings of the Tool Output window.
#include "TOUT01M.h"

#include "FlowMonitor.h"
#include "TimeText.h"

#include "core/FileLayer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace kelt::flow {
namespace {

// True when the line, after leading blanks, begins with the word (any
// case).
bool BeginsWith(std::string_view line, std::string_view word) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  if (line.size() - i < word.size())
    return false;
  for (std::size_t j = 0; j < word.size(); ++j)
    if (std::tolower(static_cast<unsigned char>(line[i + j])) != word[j])
      return false;
  return true;
}

// A summary needs a count: lines without a digit skip the counting.
bool MayHoldSummary(std::string_view line) {
  for (char c : line)
    if (c >= '0' && c <= '9')
      return true;
  return false;
}

} // namespace

LineKind ClassifyLine(std::string_view line) {
  LineKind kind;
  kind.errorLine = BeginsWith(line, "error");
  kind.warningLine = BeginsWith(line, "warning");
  if (MayHoldSummary(line)) {
    const auto [errors, warnings] = CountLogProblems(line);
    // "0 error(s)" counts no error but is a summary all the same.
    const bool zeroSummary = line.find("0 error") != std::string_view::npos ||
                             line.find("0 warning") != std::string_view::npos;
    if (errors > 0 || warnings > 0 || zeroSummary) {
      kind.summary = true;
      kind.summaryErrors = errors;
      kind.summaryWarnings = warnings;
    }
  }
  return kind;
}

void ToolOutputModel::Begin(const std::string& command, bool hasOutput,
                            std::chrono::system_clock::time_point started) {
  *this = ToolOutputModel();
  m_command = command;
  m_hasOutput = hasOutput;
  m_running = true;
  m_started = started;
}

void ToolOutputModel::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const void* end = std::memchr(bytes.data(), '\n', bytes.size());
    if (end == nullptr) {
      m_partial.append(bytes);
      return;
    }
    const std::size_t length =
        static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data());
    if (m_partial.empty()) {
      TakeLine(bytes.substr(0, length));
    } else {
      m_partial.append(bytes.substr(0, length));
      TakeLine(m_partial);
      m_partial.clear();
    }
    bytes.remove_prefix(length + 1);
  }
}

void ToolOutputModel::TakeLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  ++m_lines;
  const LineKind kind = ClassifyLine(line);
  if (kind.summary) {
    m_summarySeen = true;
    m_summaryErrors += kind.summaryErrors;
    m_summaryWarnings += kind.summaryWarnings;
  } else {
    m_errorLines += kind.errorLine ? 1 : 0;
    m_warningLines += kind.warningLine ? 1 : 0;
  }
  if (kind.warningLine && !kind.summary)
    m_warnings.push_back({m_lines, std::string(line)});
  m_pending.emplace_back(line);
  if (m_pending.size() > kShownLines) {
    m_pending.pop_front();
    m_skipped = true;
  }
}

void ToolOutputModel::End(const ExitResult& exit, bool stopped,
                          std::chrono::system_clock::time_point ended) {
  if (!m_partial.empty()) {
    const std::string last = std::move(m_partial);
    m_partial.clear();
    TakeLine(last);
  }
  m_running = false;
  m_exit = exit;
  m_stopped = stopped;
  m_ended = ended;
}

std::vector<std::string> ToolOutputModel::TakeNewLines(bool& skipped) {
  skipped = m_skipped;
  m_skipped = false;
  std::vector<std::string> lines(std::make_move_iterator(m_pending.begin()),
                                 std::make_move_iterator(m_pending.end()));
  m_pending.clear();
  return lines;
}

int ToolOutputModel::Errors() const {
  return m_summarySeen ? m_summaryErrors : m_errorLines;
}

int ToolOutputModel::Warnings() const {
  return m_summarySeen ? m_summaryWarnings : m_warningLines;
}

bool ToolOutputModel::Good() const {
  return !m_running && !m_stopped && m_exit.exited && !m_exit.crashed &&
         m_exit.exitCode == 0 && Errors() == 0;
}

std::string ToolOutputModel::StatusText() const {
  if (m_command.empty())
    return "No tool has run yet.";
  std::string text = m_command + ": started " + LocalTimeText(m_started);
  if (m_running)
    return text + ", running";
  text += ", ended " + LocalTimeText(m_ended);
  if (m_stopped)
    return text + ", stopped";
  if (!m_exit.exited)
    return text;
  if (m_exit.crashed)
    return text + ", signal " + std::to_string(m_exit.exitCode);
  return text + ", exit status " + std::to_string(m_exit.exitCode);
}

std::vector<WarningLine> NewWarnings(const std::vector<WarningLine>& now,
                                     const std::vector<std::string>& lastGood) {
  const std::set<std::string> known(lastGood.begin(), lastGood.end());
  std::vector<WarningLine> fresh;
  for (const WarningLine& warning : now)
    if (known.count(warning.text) == 0)
      fresh.push_back(warning);
  return fresh;
}

std::string LastGoodWarningsPath(const std::string& logPath) {
  const std::size_t slash = logPath.find_last_of("/\\");
  const std::size_t dot = logPath.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? logPath.substr(0, dot) : logPath) + ".wrn";
}

std::vector<std::string> ReadLastGoodWarnings(const std::string& logPath) {
  const std::string path = LastGoodWarningsPath(logPath);
  if (!Exist(path)) {
    ClearDosError();
    return {};
  }
  const std::string text = ReadFileBytes(path);
  const bool unreadable = DosError();
  ClearDosError();
  if (unreadable)
    return {};
  return LinesOf(text, 1, static_cast<std::int64_t>(text.size()) + 1);
}

bool WriteLastGoodWarnings(const std::string& logPath,
                           const std::vector<WarningLine>& warnings) {
  std::string text;
  for (const WarningLine& warning : warnings)
    text += warning.text + "\r\n";
  RewriteFile(LastGoodWarningsPath(logPath), text);
  const bool ok = !DosError();
  ClearDosError();
  return ok;
}

std::vector<std::string> LinesOf(std::string_view text, std::int64_t first,
                                 std::int64_t last) {
  std::vector<std::string> lines;
  std::int64_t number = 1;
  std::size_t at = 0;
  while (at < text.size() && number <= last) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (number >= first)
      lines.emplace_back(line);
    ++number;
    at = end + 1;
  }
  return lines;
}

} // namespace kelt::flow
