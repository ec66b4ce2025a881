// The ZPF.PRO line list and its one editing rule.
#include "ProfileLines.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/TextLines.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <cstring>

namespace kelt {

std::string FamilyLine(const std::string& family) {
  return "Family " + family;
}

std::string PartLine(const std::string& device, const std::string& package) {
  // Device and package are joined with no separator, so "AB" and "C" give "Part ABC".
  return "Part " + device + package;
}

std::string SpeedLine(const std::string& speed) {
  return "Speed " + speed;
}

std::string ProjectZpfProPath() {
  return ResolvePath(JoinPath(ProjectStatus(STATUS_PROJECT), kZpfProFileName));
}

bool SearchZPFPRO(ProfileLines& lines, const std::string& key,
                  const std::string& line) {
  // position goes in as the line count and comes back as the index of the line found, or negative
  // when there is none. A found line is replaced whole, not just its value; otherwise the new line
  // goes to the end.
  int position = static_cast<int>(lines.size());
  Find2(lines, 0, position, key);
  if (CheckDosError("CORK01MSearchZPFPRO: Finding " + key))
    return false;
  if (position >= 0)
    lines[static_cast<std::size_t>(position)] = line;
  else
    lines.push_back(line);
  return true;
}

ProfileLines SplitProfileLines(const std::string& bytes) {
  ProfileLines lines;
  // Room for every line at once: a profile of a million lines splits
  // without growing the list.
  std::size_t count = 1;
  for (const char *p = bytes.data(), *end = p + bytes.size();
       (p = static_cast<const char*>(std::memchr(
            p, '\n', static_cast<std::size_t>(end - p)))) != nullptr;
       ++p)
    ++count;
  lines.reserve(count);
  ForEachLine(bytes, LineRule{true, true},
              [&](const TextLine& line) { lines.emplace_back(line.text); });
  return lines;
}

std::string JoinProfileLines(const ProfileLines& lines) {
  // The extra 2 per line is the CR LF appended below. Every line gets one, including the last, so
  // splitting and joining a file can change its line ends and trailing blanks.
  std::size_t size = 0;
  for (const std::string& line : lines)
    size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines)
    text.append(line).append("\r\n");
  return text;
}

bool ReadProfileLines(const std::string& path, const std::string& openingText,
                      ProfileLines& lines) {
  return ReadProfileLines(path, ReadCheckTexts{openingText, openingText},
                          lines);
}

bool ReadProfileLines(const std::string& path, const ReadCheckTexts& texts,
                      ProfileLines& lines) {
  const std::string bytes = ReadFileBytes(ResolvePath(path));
  // On failure the function returns before assigning, so the caller's lines keep their earlier
  // contents.
  if (CheckReadError(texts))
    return false;
  lines = SplitProfileLines(bytes);
  return true;
}

bool WriteProfileLines(const std::string& path, const ProfileLines& lines,
                       const std::string& creatingText) {
  return WriteProfileLines(path, lines,
                           RewriteCheckTexts{creatingText, {}, creatingText});
}

bool WriteProfileLines(const std::string& path, const ProfileLines& lines,
                       const RewriteCheckTexts& texts) {
  // The joined text is kept in a variable because both the rewrite and the error check after it
  // need the same bytes.
  const std::string bytes = JoinProfileLines(lines);
  RewriteFile(ResolvePath(path), bytes);
  return !CheckRewriteError(texts, bytes);
}

} // namespace kelt
