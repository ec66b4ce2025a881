#include "ProfileFile.h"

#include "core/FileLayer.h"
#include "core/TextLines.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kelt {
namespace {

constexpr std::string_view kBlanks = " \t";

// One line of the file with the line end it had, so the lines not
// changed are written back byte for byte.
using Line = TextLine;

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view text) {
  const std::string_view t = Trim(text);
  if (t.empty() || t.front() != '[')
    return std::nullopt;
  // Text after the bracket is ignored, and without a closing bracket the rest of the line is the
  // name: "[ Setup ] x" and "[Setup" both give "Setup".
  const std::size_t close = t.find(']');
  const std::string_view inner =
      close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
  return Trim(inner);
}

// The key of a "key=value" line; comment and other lines have none.
std::optional<std::string_view> KeyName(std::string_view text) {
  const std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';')
    return std::nullopt;
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos)
    return std::nullopt;
  return Trim(t.substr(0, eq));
}

std::string ValueOf(std::string_view text) {
  // The line must contain "=", which holds for lines found by FindKey. One matching pair of quotes
  // is removed after trimming, so blanks inside the quotes survive: Title = " a " yields the a
  // with a blank on either side. The size test keeps a lone quote from counting as a pair.
  std::string_view value = Trim(text.substr(text.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Where a section lies: its header line and one past its last line.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines,
                                       std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!name || !SameLetters(*name, section))
      continue;
    // The section runs to the next header of any name or to the end of the file. A later section
    // with the same name is therefore not searched.
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text))
      ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines,
                                   const SectionSpan& span,
                                   std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto name = KeyName(lines[i].text);
    if (name && SameLetters(*name, key))
      return i;
  }
  return std::nullopt;
}

} // namespace

ProfileValue ReadProfileValue(const std::string& file,
                              const std::string& section,
                              const std::string& key) {
  ProfileValue result;
  const std::string bytes = ReadFileBytes(file);
  // An empty file and a failed read both give empty bytes; the error state tells them apart.
  if (DosError())
    return result;
  result.readable = true;
  const std::vector<Line> lines = SplitLines(bytes);
  const auto span = FindSection(lines, section);
  if (!span)
    return result;
  const auto at = FindKey(lines, *span, key);
  if (!at)
    return result;
  result.found = true;
  result.value = ValueOf(lines[*at].text);
  return result;
}

bool WriteProfileValue(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& value) {
  const std::string bytes = ReadFileBytes(file);
  if (DosError())
    return false;
  // A line break inside the value would split the entry into new lines.
  std::string entry = key + "=" + value.substr(0, value.find_first_of("\r\n"));
  const std::vector<Line> lines = SplitLines(bytes);
  constexpr std::string_view kCrLf = "\r\n";

  std::string out;
  out.reserve(bytes.size() + entry.size() + section.size() + 8);
  auto append = [&out](const Line& line) {
    out.append(line.text);
    out.append(line.end);
  };

  const auto span = FindSection(lines, section);
  if (!span) {
    // An unfinished last line is closed first, as the new header would otherwise run on from it.
    out = bytes;
    if (!lines.empty() && lines.back().end.empty())
      out.append(kCrLf);
    out.append("[" + section + "]").append(kCrLf);
    out.append(entry).append(kCrLf);
  } else if (const auto at = FindKey(lines, *span, key)) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i != *at) {
        append(lines[i]);
        continue;
      }
      out.append(entry);
      // The replaced line keeps its own line end; just a last line without one gains CR LF.
      out.append(lines[i].end.empty() ? kCrLf : lines[i].end);
    }
  } else {
    // A new key goes after the section's last non-blank line.
    std::size_t last = span->header;
    // Starting from the header covers a section without entries. With the header at 0, "a=1" at 1,
    // a blank line at 2 and the next header at 3, last becomes 1, so the new key lands before the
    // blank line that separates the sections.
    for (std::size_t i = span->header + 1; i < span->end; ++i)
      if (!Trim(lines[i].text).empty())
        last = i;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      append(lines[i]);
      if (i != last)
        continue;
      // This occurs when the insertion point is the file's unfinished last line; without the break
      // the entry would be joined to it.
      if (lines[i].end.empty())
        out.append(kCrLf);
      out.append(entry).append(kCrLf);
    }
  }
  RewriteFile(file, out);
  return !DosError();
}

bool RemoveProfileSection(const std::string& file, const std::string& section) {
  const std::string bytes = ReadFileBytes(file);
  if (DosError())
    return false;
  const std::vector<Line> lines = SplitLines(bytes);
  const auto span = FindSection(lines, section);
  if (!span)
    return true;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i < span->header || i >= span->end) {
      out.append(lines[i].text);
      out.append(lines[i].end);
    }
  RewriteFile(file, out);
  return !DosError();
}

} // namespace kelt
