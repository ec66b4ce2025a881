// The ZPF.PRO line list and its one editing rule.
#include "ProfileLines.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

namespace kelt {

std::string FamilyLine(const std::string& family) {
  return "Family " + family;
}

std::string PartLine(const std::string& device, const std::string& package) {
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
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos)
      end = bytes.size();
    lines.push_back(RTrim(bytes.substr(pos, end - pos)));
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\r')
      ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n')
      ++pos;
  }
  return lines;
}

std::string JoinProfileLines(const ProfileLines& lines) {
  std::string text;
  for (const std::string& line : lines)
    text.append(line).append("\r\n");
  return text;
}

bool ReadProfileLines(const std::string& path, const std::string& openingText,
                      ProfileLines& lines) {
  const std::string bytes = ReadFileBytes(ResolvePath(path));
  if (CheckDosError(openingText))
    return false;
  lines = SplitProfileLines(bytes);
  return true;
}

bool WriteProfileLines(const std::string& path, const ProfileLines& lines,
                       const std::string& creatingText) {
  RewriteFile(ResolvePath(path), JoinProfileLines(lines));
  return !CheckDosError(creatingText);
}

} // namespace kelt
