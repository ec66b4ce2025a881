// The profile reader and writer on any file: reading never fails on a
// readable file; a written key reads back as written; another key reads the
// same before and after; writing the same value again changes no byte.
#include "core/FileLayer.h"
#include "project/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The scratch file of the run. Its directory is removed at exit by a
// handler registered once the path exists, so it runs before the path is
// destroyed.
const fs::path& File() {
  static const fs::path file = [] {
    const fs::path dir = fs::temp_directory_path() /
                         ("kelt-fuzz-profile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / "TEST.INI";
  }();
  static const bool cleanup = (std::atexit([] {
                                 std::error_code ec;
                                 fs::remove_all(File().parent_path(), ec);
                               }),
                               true);
  (void)cleanup;
  return file;
}

void Require(bool condition) {
  if (!condition)
    __builtin_trap();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
