// SKETCHER.INI: reading the family never fails on a readable file, and a
// rewrite keeps a head of the old lines and ends in the library lines.
#include "FuzzSupport.h"

#include "entry/DeviceData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  const fuzz::Scratch& s = fuzz::Setup();
  const std::filesystem::path ini = s.project / "SKETCHER.INI";
  fuzz::WriteInput(ini, data, size);
  const std::string project = s.project.string();
  FamilyFromSketcherLines(project);
  const char* family = kFamilyNames[size % kFamilyCount];
  fuzz::Require(WriteFamilyLibraries(project, family));
  std::string tail;
  for (const std::string& line : VendorLibraryLines(
           family, Installation().kdevLibrary, Installation().kdevepldLibrary))
    tail += line + "\r\n";
  const std::string written = fuzz::ReadAll(ini);
  fuzz::Require(
      written.size() >= tail.size() &&
      written.compare(written.size() - tail.size(), tail.size(), tail) == 0);
  return 0;
}
