// The profile reader and writer on any file: reading never fails on a
// readable file; a written key reads back as written; another key reads the
// same before and after; writing the same value again changes no byte.
#include "core/FileLayer.h"
#include "project/ProfileFile.h"
#include "tests/support/FuzzScratch.h"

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

fs::path File() {
  return kelt::fuzz::ScratchDirectory("profile") / "TEST.INI";
}

// Section and key names the input picks from: the same names in other
// cases, with blanks, and names the files use.
constexpr const char* kSections[] = {"settings", "SETTINGS", "Settings", "x"};
constexpr const char* kKeys[] = {"design_name", "DESIGN_NAME", "design_part",
                                 "FUNCSIM", "k"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  if (size < 2)
    return 0;
  const char* section = kSections[data[0] % std::size(kSections)];
  const char* key = kKeys[data[1] % std::size(kKeys)];
  const char* other = kKeys[(data[1] / 8) % std::size(kKeys)];
  const bool sameKey = SameLetters(key, other);
  const std::string path = File().string();
  {
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2),
              static_cast<std::streamsize>(size - 2));
  }
  ClearDosError();
  const ProfileValue before = ReadProfileValue(path, section, other);
  Require(before.readable);

  const std::string value = "V" + std::to_string(size);
  Require(WriteProfileValue(path, section, key, value));
  const ProfileValue written = ReadProfileValue(path, section, key);
  Require(written.readable && written.found && written.value == value);
  if (!sameKey) {
    const ProfileValue after = ReadProfileValue(path, section, other);
    Require(after.found == before.found && after.value == before.value);
  }
  const std::string once = ReadAll(File());
  Require(WriteProfileValue(path, section, key, value));
  Require(ReadAll(File()) == once);
  return 0;
}
