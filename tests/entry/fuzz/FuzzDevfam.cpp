// devfam.dat speed grades of the Speed lists: any file is either refused (and
// then gives no grade at all) or taken, and every grade it gives for a part
// and package is one whole field of the file, without blanks.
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
  const char* const devices[][2] = {
      {"X40", "PQ208"}, {"X12", "PK84"}, {"X12L", "TQ100"}};
  for (const auto& device : devices) {
    const std::vector<std::string> found = grades.Of(device[0], device[1]);
    if (!taken)
      fuzz::Require(found.empty());
    for (const std::string& speed : found)
      fuzz::Require(!speed.empty() && speed.find(' ') == std::string::npos &&
                    text.find(speed) != std::string::npos);
  }
  return 0;
}
