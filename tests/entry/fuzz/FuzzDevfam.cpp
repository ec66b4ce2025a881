// devfam.dat speed grades for the part table: a file that gives no grade
// leaves the table as it was; otherwise every entry keeps its place, part
// and package, and one without a speed becomes one entry per grade the file
// lists for it (each a whole field of the file), or stays when it lists
// none.
#include "FuzzSupport.h"

#include "core/FileLayer.h"
#include "entry/SpeedGrades.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  if (size == 0)
    return 0;
  const fuzz::Scratch& s = fuzz::Setup();
  const std::filesystem::path devfam = s.sdir / "devfam.dat";
  fuzz::WriteInput(devfam, data + 1, size - 1);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<PartEntry> before = {
      {"X40", "PQ208", ""}, {"X12", "PK84", "-4"}, {"X12L", "TQ100", ""}};
  std::vector<PartEntry> table = before;
  const bool graded = AddSpeedGrades(devfam.string(),
                                     data[0] & 1 ? "QF1200A" : "QF1400", table);
  fuzz::Require(!DosError());
  if (!graded) {
    fuzz::Require(table.size() == before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
      fuzz::Require(table[i].part == before[i].part &&
                    table[i].package == before[i].package &&
                    table[i].speed == before[i].speed);
    return 0;
  }
  std::size_t at = 0;
  for (const PartEntry& original : before) {
    std::size_t copies = 0;
    bool blank = false;
    while (at < table.size() && table[at].part == original.part &&
           table[at].package == original.package) {
      const std::string& speed = table[at].speed;
      if (!original.speed.empty())
        fuzz::Require(speed == original.speed);
      else if (speed.empty())
        blank = true; // the file lists no grade for it
      else
        fuzz::Require(speed.find(' ') == std::string::npos &&
                      text.find(speed) != std::string::npos);
      ++copies;
      ++at;
    }
    fuzz::Require(copies >= 1);
    fuzz::Require(!blank || copies == 1);
  }
  fuzz::Require(at == table.size());
  return 0;
}
