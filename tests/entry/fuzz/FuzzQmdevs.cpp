// qmdevs.ptl: the file routine must write exactly the sorted entries that
// the in-memory reader finds, and nothing at all for an empty file.
#include "FuzzSupport.h"

#include "entry/DeviceData.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  const fuzz::Scratch& s = fuzz::Setup();
  std::filesystem::remove(s.sdir / "devfam.dat");
  fuzz::WriteInput(s.sdir / "qmdevs.ptl", data, size);
  const bool built = BuildFamilyPackageFile();
  fuzz::Require(built == (size > 0));
  if (!built) {
    fuzz::Require(!std::filesystem::exists(s.sdir / "devfam.dat"));
    return 0;
  }
  std::vector<std::string> entries =
      FamilyPackageEntries({reinterpret_cast<const char*>(data), size});
  std::sort(entries.begin(), entries.end());
  std::string expected;
  for (const std::string& e : entries)
    expected += e + "\r\n";
  fuzz::Require(fuzz::ReadAll(s.sdir / "devfam.dat") == expected);
  return 0;
}
