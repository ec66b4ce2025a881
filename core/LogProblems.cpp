// Counting the problems a log reports.
#include "LogProblems.h"

#include "FileLayer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kelt {

// Scans a log's text for numbers followed by the word error or warning and adds them up, so
// several summaries in one log are summed. The file-level function first checks the size, then
// reads and scans the whole text, giving no value when either the size check or the read fails. A
// readable log without such words gives {0, 0}, which differs from no value.
std::pair<int, int> CountLogProblems(std::string_view text) {
  int errors = 0;
  int warnings = 0;
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A number starts only where no letter or digit precedes it: "x12 errors" counts nothing, and
    // the 2 of "12 errors" is not counted again.
    if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
        (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))))
      continue;
    std::size_t j = i;
    long long value = 0;
    // Capping after each digit keeps a long digit run within int.
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
      value = std::min<long long>(value * 10 + (text[j++] - '0'), 1000000000);
    while (j < text.size() && text[j] == ' ')
      ++j;
    std::string word;
    // Letters end at the bracket, so "2 error(s)" yields "error" and adds 2.
    while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
      word += lower(text[j++]);
    if (word == "error" || word == "errors")
      errors += static_cast<int>(value);
    else if (word == "warning" || word == "warnings")
      warnings += static_cast<int>(value);
  }
  return {errors, warnings};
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
