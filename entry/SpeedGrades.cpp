// Speed grades from devfam.dat for the part table.
#include "SpeedGrades.h"

#include "DeviceData.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "project/ProjectSetup.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace kelt {
namespace {

constexpr int kDevfamBuffer = 250;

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

std::string Key(std::string_view part, std::string_view package) {
  std::string key(part);
  key.push_back('\n'); // never inside a field
  key.append(package);
  return key;
}

using GradeIndex = std::unordered_map<std::string, std::vector<std::string>>;

// The grades of the family by part and package; false when the file cannot
// be read.
bool ReadGrades(const std::string& path, const std::string& family,
                GradeIndex& grades) {
  const int number = FreeFile();
  FOpens(path, number);
  if (DosError())
    return false;
  bool ok = true;
  while (!FEof(number)) {
    const std::string line = FLInput(number, kDevfamBuffer);
    if (DosError()) {
      ok = false;
      break;
    }
    std::size_t pos = 0;
    std::string_view fields[4];
    bool complete = true;
    for (std::string_view& field : fields)
      complete = complete && NextField(line, pos, field);
    if (complete && TableFamily(fields[0]) == family)
      grades[Key(fields[1], fields[2])].emplace_back(fields[3]);
  }
  FClose(number);
  return ok && !DosError();
}

} // namespace

bool AddSpeedGrades(const std::string& devfamPath, const std::string& family,
                    std::vector<PartEntry>& table) {
  GradeIndex grades;
  const bool read = ReadGrades(devfamPath, TableFamily(family), grades);
  ClearDosError(); // the caller reports; nothing else should see the error
  if (!read)
    return false;
  if (table.empty())
    return true;
  std::vector<PartEntry> graded;
  graded.reserve(table.size());
  bool anyGrade = false;
  for (PartEntry& entry : table) {
    const auto found = entry.speed.empty()
                           ? grades.find(Key(entry.part, entry.package))
                           : grades.end();
    if (found == grades.end()) {
      anyGrade = anyGrade || !entry.speed.empty();
      graded.push_back(std::move(entry));
      continue;
    }
    anyGrade = true;
    for (const std::string& speed : found->second)
      graded.push_back({entry.part, entry.package, speed});
  }
  // Without any grade every entry was kept as it was.
  table = std::move(graded);
  return anyGrade;
}

bool AddDeviceTableSpeedGrades() {
  const std::string& directory = DeviceTableDirectory();
  if (directory.empty() || directory == kLookupNotFound)
    return false;
  return AddSpeedGrades(ResolvePath(JoinPath(directory, "devfam.dat")),
                        DeviceDataFamily(), PartTable());
}

} // namespace kelt
