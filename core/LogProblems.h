// Counting what a tool's log reports: the "N error(s)" and "N warning(s)"
// summaries the suite's tools write. The run record, the Tool Output window
// and a step's verdict count the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelt {

// Logs larger than this are not counted (a runaway tool's output).
inline constexpr std::int64_t kMaxCountedLog = std::int64_t{64} << 20;

// Counts "N error(s)" and "N warning(s)" in a log: {errors, warnings}.
std::pair<int, int> CountLogProblems(std::string_view text);

// CountLogProblems of a log file; std::nullopt when it cannot be read or is
// larger than kMaxCountedLog.
std::optional<std::pair<int, int>>
CountLogFileProblems(const std::string& path);
// The errors the log file reports, likewise.
std::optional<int> CountLogErrors(const std::string& path);

} // namespace kelt
