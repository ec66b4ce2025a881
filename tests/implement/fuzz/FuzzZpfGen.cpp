// ZPF.PRO brought up to date for the implementation run, on any profile:
// it always succeeds; the Family, Part and Speed lines and the option lines
// replace the first line holding their key (or are appended, an empty one
// never), every other line is kept in its order, also when it runs again on
// its own result; HTR.PRO is written.
#include "core/FileLayer.h"
#include "implement/QRVW01M.h"
#include "implement/VendorProfiles.h"
#include "project/ProfileLines.h"
#include "project/ProjectStatus.h"
#include "tests/support/FuzzScratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kelt::fuzz::ReadAll;
using kelt::fuzz::Require;

const fs::path& Project() {
  return kelt::fuzz::ScratchDirectory("zpfgen");
}

// The replacement rule, written out again: the first line holding the key.
void Replace(kelt::ProfileLines& lines, const std::string& key,
             const std::string& line) {
  for (std::string& existing : lines) {
    if (existing.find(key) != std::string::npos) {
      existing = line;
      return;
    }
  }
  lines.push_back(line);
}

// What the update must make of a profile's bytes: the managed lines by the
// replacement rule, an empty line only blanking a line that holds its key.
std::string Expected(const std::string& profile, const std::string& family,
                     const kelt::ProfileOptions& options) {
  using namespace kelt;
  ProfileLines lines = SplitProfileLines(profile);
  Replace(lines, kFamilyKey, FamilyLine(family));
  Replace(lines, kPartKey, PartLine("X40", "PQ208"));
  Replace(lines, kSpeedKey, SpeedLine("-3"));
  const std::pair<std::string, std::string> optionLines[] = {
      {"Options HTR", options.HTRLine},
      {"Options QDLPREP", options.QDLPREP},
      {"Options KMODS", options.KMODS},
      {"Options MAP2QBT", "Options MAP2QBT"},
      {"Options QDLMAP", options.QDLMAP},
      {"Options VGN", options.VGN},
  };
  for (const auto& [key, line] : optionLines) {
    const std::string wanted = key; // a binding cannot be captured
    const bool held =
        std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
          return l.find(wanted) != std::string::npos;
        });
    if (line.empty() && !held)
      continue;
    Replace(lines, key, line);
  }
  return JoinProfileLines(lines);
}

constexpr const char* kFamilies[] = {"QF1100", "QF1200", "QF1200A", "QF1400",
                                     "QF1520", "QF1700", "QF1810"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  if (size == 0)
    return 0;
  const std::string family = kFamilies[data[0] % std::size(kFamilies)];
  const std::string profile(reinterpret_cast<const char*>(data + 1), size - 1);
  ProjectStatus(STATUS_PROJECT, Project().string());
  ProjectStatus(STATUS_FAMILY, family);
  ProjectStatus(STATUS_DEVICE, "X40");
  ProjectStatus(STATUS_PACKAGE, "PQ208");
  ProjectStatus(STATUS_SPEED, "-3");
  InitImplementationOptions();
  const fs::path zpf = Project() / "ZPF.PRO";
  {
    std::ofstream out(zpf, std::ios::binary | std::ios::trunc);
    out.write(profile.data(), static_cast<std::streamsize>(profile.size()));
  }
  ClearDosError();
  const ImplementationFiles files{"GUIDE.QBT", ""};
  Require(GenZPFPROFile(files));

  const ProfileOptions options =
      BuildProfileOptions(family, ImplementationOptions(), files);
  const std::string once = ReadAll(zpf);
  Require(once == Expected(profile, family, options));
  Require(ReadAll(Project() / "HTR.PRO") == options.HTR);

  // Again on its own result: the same rule, so nothing is added twice (a
  // further "Options HTR" line may be blanked).
  Require(GenZPFPROFile(files));
  Require(ReadAll(zpf) == Expected(once, family, options));
  return 0;
}
