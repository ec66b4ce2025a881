// KELT.INI through ReadIni and WriteIni: the first line of the input is a
// value, the rest the file. Every read gives at most 49 characters; a
// written design_name reads back cut to 49 characters; the other keys read
// as before the write.
#include "core/FileLayer.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"
#include "tests/support/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kelt::fuzz::Require;

const fs::path& Project() {
  return kelt::fuzz::ScratchDirectory("keltini");
}

// What the reader hands back for a written value: no blanks around it and
// no pair of quotes around it, so the fuzzer writes none.
std::string WritableValue(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\"'");
  if (first == std::string_view::npos)
    return "X";
  const std::size_t last = line.find_last_not_of(" \t\"'");
  return std::string(line.substr(first, last - first + 1));
}

constexpr const char* kOtherKeys[] = {"design_type", "design_part",
                                      "family_type", "FUNCSIM"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find_first_of("\r\n");
  const std::string value =
      WritableValue(input.substr(0, std::min(cut, input.size())));
  const std::string_view file =
      cut == std::string_view::npos ? std::string_view{} : input.substr(cut);

  ProjectStatus(STATUS_PROJECT, Project().string());
  const std::string path = ProjectIniPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  ClearDosError();
  std::string before[std::size(kOtherKeys)];
  for (std::size_t i = 0; i < std::size(kOtherKeys); ++i) {
    before[i] = ReadIni(kSettingsSection, kOtherKeys[i], "-", 100, path);
    Require(before[i].size() <= 49);
  }
  WriteIni(kSettingsSection, "design_name", value, path);
  Require(ReadIni(kSettingsSection, "design_name", "", 100, path) ==
          value.substr(0, 49));
  for (std::size_t i = 0; i < std::size(kOtherKeys); ++i)
    Require(ReadIni(kSettingsSection, kOtherKeys[i], "-", 100, path) ==
            before[i]);
  return 0;
}
