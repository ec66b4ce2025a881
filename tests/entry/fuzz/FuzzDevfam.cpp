// devfam.dat speed grades for the Speed lists: a file that cannot be taken
// gives no grade for any part; otherwise every grade listed for a part and
// package is a single field of the file, without blanks.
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
  DeviceTableGrades grades;
  const bool taken =
      grades.Read(devfam.string(), data[0] & 1 ? "QF1200A" : "QF1400");
  fuzz::Require(!DosError());
  const char* const parts[][2] = {
      {"X40", "PQ208"}, {"X12", "PK84"}, {"X12L", "TQ100"}};
  for (const auto& part : parts) {
    const std::vector<std::string> listed = grades.Of(part[0], part[1]);
    if (!taken)
      fuzz::Require(listed.empty());
    for (const std::string& speed : listed)
      fuzz::Require(!speed.empty() && speed.find(' ') == std::string::npos &&
                    text.find(speed) != std::string::npos);
  }
  return 0;
}
