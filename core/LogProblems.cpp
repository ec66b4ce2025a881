// Counting the problems a log reports.
#include "LogProblems.h"

#include "FileLayer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kelt {
namespace {

constexpr long long kMaxCount = 1000000000;

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when the line, after leading blanks, begins with the word (any
// case).
bool BeginsWith(std::string_view line, std::size_t start,
                std::string_view word) {
  if (line.size() - start < word.size())
    return false;
  for (std::size_t j = 0; j < word.size(); ++j)
    if (AsciiLower(line[start + j]) != word[j])
      return false;
  return true;
}

// A summary is a count followed by blanks and "error..." or "warning...":
// only a line with a digit followed so is scanned in full. Tool output is
// full of numbers, so this keeps the scan off nearly every line.
bool MayHoldSummary(std::string_view line) {
  const std::size_t size = line.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (!IsDigit(line[i]))
      continue;
    std::size_t j = i + 1;
    while (j < size && IsDigit(line[j]))
      ++j;
    while (j < size && line[j] == ' ')
      ++j;
    if (j < size) {
      const char c = AsciiLower(line[j]);
      if (c == 'e' || c == 'w')
        return true;
    }
    i = j;
  }
  return false;
}

// Every "N error(s)" and "N warning(s)" of the line; a number inside a word
// is no count.
void ScanSummaries(std::string_view line, LogLine& out) {
  long long errors = 0;
  long long warnings = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!IsDigit(line[i]) ||
        (i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1]))))
      continue;
    std::size_t j = i;
    long long value = 0;
    while (j < line.size() && IsDigit(line[j]))
      value = std::min(value * 10 + (line[j++] - '0'), kMaxCount);
    while (j < line.size() && line[j] == ' ')
      ++j;
    std::string word;
    while (j < line.size() &&
           std::isalpha(static_cast<unsigned char>(line[j])) && word.size() < 9)
      word += AsciiLower(line[j++]);
    if (j < line.size() && std::isalpha(static_cast<unsigned char>(line[j])))
      word.clear(); // a longer word ("errorless") is none of the two
    if (word == "error" || word == "errors") {
      out.summary = true;
      errors = std::min(errors + value, kMaxCount);
    } else if (word == "warning" || word == "warnings") {
      out.summary = true;
      warnings = std::min(warnings + value, kMaxCount);
    }
    i = j > i ? j - 1 : i;
  }
  out.summaryErrors = static_cast<int>(errors);
  out.summaryWarnings = static_cast<int>(warnings);
}

} // namespace

LogLine ClassifyLogLine(std::string_view line) {
  LogLine kind;
  // Only a line whose first word starts like one of the two words can be
  // an error or warning line.
  const std::size_t start = line.find_first_not_of(" \t");
  const char first =
      start == std::string_view::npos ? 0 : AsciiLower(line[start]);
  kind.errorLine = first == 'e' && BeginsWith(line, start, "error");
  kind.warningLine = first == 'w' && BeginsWith(line, start, "warning");
  if (MayHoldSummary(line))
    ScanSummaries(line, kind);
  return kind;
}

void LogProblemCounter::Take(const LogLine& line) {
  if (line.summary) {
    m_summarySeen = true;
    m_summaryErrors = std::min(m_summaryErrors + line.summaryErrors, kMaxCount);
    m_summaryWarnings =
        std::min(m_summaryWarnings + line.summaryWarnings, kMaxCount);
  } else {
    m_errorLines += line.errorLine ? 1 : 0;
    m_warningLines += line.warningLine ? 1 : 0;
  }
}

int LogProblemCounter::Errors() const {
  return m_summarySeen ? static_cast<int>(m_summaryErrors) : m_errorLines;
}

int LogProblemCounter::Warnings() const {
  return m_summarySeen ? static_cast<int>(m_summaryWarnings) : m_warningLines;
}

std::pair<int, int> CountLogProblems(std::string_view text) {
  LogProblemCounter counter;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    counter.Take(ClassifyLogLine(line));
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return {counter.Errors(), counter.Warnings()};
}

std::optional<std::pair<int, int>>
CountLogFileProblems(const std::string& path) {
  std::error_code ec;
  const std::string onDisk = ResolvePath(path);
  const auto size = std::filesystem::file_size(onDisk, ec);
  // The error code is tested first, because the size means nothing after a failure.
  if (ec || size > static_cast<std::uintmax_t>(kMaxCountedLog))
    return std::nullopt;
  const std::string text = ReadFileBytes(onDisk);
  const bool unreadable = DosError();
  ClearDosError();
  if (unreadable)
    return std::nullopt;
  return CountLogProblems(text);
}

std::optional<int> CountLogErrors(const std::string& path) {
  const auto counted = CountLogFileProblems(path);
  return counted ? std::optional<int>(counted->first) : std::nullopt;
}

} // namespace kelt
