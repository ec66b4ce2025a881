// Speed grades from devfam.dat for the Speed lists.
#include "SpeedGrades.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "project/PartTable.h"
#include "project/ProjectSetup.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kelt {
namespace {

constexpr std::size_t kDevfamBuffer = 250;
constexpr std::size_t kBlock = std::size_t{1} << 20;

// QF1200A devices live in the QF1200 part list.
std::string TableFamily(std::string_view family) {
  std::string name = UpperCase(RTrim(std::string(family)));
  return name == "QF1200A" ? std::string("QF1200") : name;
}

// The next blank-separated field from pos, or false when none is left.
bool NextField(std::string_view line, std::size_t& pos,
               std::string_view& field) {
  while (pos < line.size() && line[pos] == ' ')
    ++pos;
  if (pos >= line.size())
    return false;
  const std::size_t end = std::min(line.find(' ', pos), line.size());
  field = line.substr(pos, end - pos);
  pos = end;
  return true;
}

// A line's four fields; false when it has fewer.
bool SplitLine(std::string_view line, std::string_view (&fields)[4]) {
  std::size_t pos = 0;
  for (std::string_view& field : fields)
    if (!NextField(line, pos, field))
      return false;
  return true;
}

// Whether the field names the family (already in table form). Compared
// without building a text: this runs for every line.
bool OfFamily(std::string_view field, const std::string& family) {
  return SameLetters(field, family) ||
         (family == "QF1200" && SameLetters(field, "QF1200A"));
}

// Calls take(line) for every line of the file (CR LF, LF or CR alone end a
// line; a line is cut at the buffer) until it returns false. The file is
// read in large blocks and split here, so a big table costs no call per
// line and a huge one no more memory than a block. False when the file
// cannot be read; no box is shown and the error state is cleared.
template <typename Take> bool ScanLines(const std::string& path, Take take) {
  const int number = FreeFile();
  FOpens(path, number);
  if (DosError()) {
    ClearDosError();
    return false;
  }
  std::string line; // an unfinished line carried into the next block
  bool afterCR = false;
  bool ok = true;
  bool going = true;
  while (going) {
    const std::string block = FGet(number, kBlock);
    if (DosError()) {
      ok = false;
      break;
    }
    if (block.empty())
      break;
    std::size_t pos = afterCR && block[0] == '\n' ? 1 : 0;
    afterCR = false;
    while (going && pos < block.size()) {
      const char* start = block.data() + pos;
      const std::size_t left = block.size() - pos;
      const void* lf = std::memchr(start, '\n', left);
      const void* cr = std::memchr(start, '\r', left);
      const char* stop = static_cast<const char*>(lf);
      if (cr != nullptr && (stop == nullptr || cr < lf))
        stop = static_cast<const char*>(cr);
      const std::size_t length =
          stop != nullptr ? static_cast<std::size_t>(stop - start) : left;
      const std::size_t room =
          kDevfamBuffer - std::min(line.size(), kDevfamBuffer);
      line.append(start, std::min(length, room));
      if (stop == nullptr)
        break; // the line goes on in the next block
      going = take(std::string_view(line));
      line.clear();
      pos += length + 1;
      if (*stop == '\r') {
        if (pos < block.size() && block[pos] == '\n')
          ++pos;
        else if (pos == block.size())
          afterCR = true;
      }
    }
  }
  if (ok && going && !line.empty())
    take(std::string_view(line));
  FClose(number);
  ok = ok && !DosError();
  ClearDosError();
  return ok;
}

} // namespace

bool DeviceTableGrades::Read(const std::string& devfamPath,
                             const std::string& family) {
  m_path.clear();
  const std::string wanted = TableFamily(family);
  // Only whether the family is there: the grades are read when asked for.
  bool found = false;
  const bool read = ScanLines(devfamPath, [&](std::string_view line) {
    std::string_view fields[4];
    found = SplitLine(line, fields) && OfFamily(fields[0], wanted);
    return !found;
  });
  if (!read || !found)
    return false;
  m_path = devfamPath;
  m_family = wanted;
  return true;
}

std::vector<std::string> DeviceTableGrades::Of(std::string_view part,
                                               std::string_view package) const {
  std::vector<std::string> grades;
  if (m_path.empty() || part.empty() || package.empty())
    return grades;
  const int number = FreeFile();
  FOpens(m_path, number);
  if (DosError()) {
    ClearDosError();
    return grades;
  }
  // The part is the second field, after a blank: only the lines holding it
  // are split, found by searching whole blocks. Lines are cut at the
  // buffer before they are read.
  std::string needle(" ");
  needle.append(part).push_back(' ');
  const auto takeLine = [&](std::string_view line) {
    std::string_view fields[4];
    line = line.substr(0, kDevfamBuffer);
    if (SplitLine(line, fields) && fields[1] == part && fields[2] == package &&
        OfFamily(fields[0], m_family))
      grades.emplace_back(fields[3]);
  };
  std::string text; // the unfinished last line of the blocks read so far
  for (;;) {
    const std::string block = FGet(number, kBlock);
    if (DosError() || block.empty())
      break;
    text += block;
    const std::size_t complete = text.find_last_of("\r\n");
    if (complete == std::string::npos) {
      // A line without end so far: only its start can be read.
      if (text.size() > kBlock)
        text.resize(kDevfamBuffer);
      continue;
    }
    const std::string_view lines = std::string_view(text).substr(0, complete);
    for (std::size_t hit = lines.find(needle); hit != std::string_view::npos;) {
      const std::size_t before = lines.find_last_of("\r\n", hit);
      const std::size_t start =
          before == std::string_view::npos ? 0 : before + 1;
      const std::size_t end =
          std::min(lines.find_first_of("\r\n", hit), lines.size());
      takeLine(lines.substr(start, end - start));
      hit =
          end < lines.size() ? lines.find(needle, end) : std::string_view::npos;
    }
    text.erase(0, complete + 1);
  }
  if (!DosError())
    takeLine(text);
  FClose(number);
  ClearDosError();
  return grades;
}

bool LoadDeviceTableGrades(const std::string& family) {
  SetSpeedGradeSource({});
  const std::string& directory = DeviceTableDirectory();
  if (directory.empty() || directory == kLookupNotFound)
    return false;
  auto grades = std::make_shared<DeviceTableGrades>();
  if (!grades->Read(ResolvePath(JoinPath(directory, "devfam.dat")), family))
    return false;
  SetSpeedGradeSource(
      [grades](const std::string& part, const std::string& package) {
        return grades->Of(part, package);
      });
  return true;
}

} // namespace kelt
