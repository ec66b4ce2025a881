/*
 * Reads and writes single values of an INI profile, giving the caller a default or a message box
 * instead of an error. Both wrappers first resolve the file name, then test that the file exists,
 * so a missing one is passed over silently. When an existing file fails, the pending DOS error is
 * cleared before the box is shown, so later checks don't report it again.
 */
#include "ProjectIni.h"

#include "ProfileFile.h"
#include "ProjectStatus.h"
#include "core/FileLayer.h"
#include "core/UserPort.h"

#include <filesystem>
#include <system_error>

namespace kelt {
namespace {

// The profile API hands back at most this many characters of a value.
constexpr std::size_t kValueLimit = 49;

std::string ProfileFor(const std::string& file) {
  return file.empty() ? ProgramProfilePath() : file;
}

} // namespace

std::string ProjectIniPath() {
  return JoinPath(ProjectStatus(STATUS_PROJECT), kSettingsFileName);
}

// A program /opt/bin/kelt gives /opt/bin/kelt.INI. If the link can't be read, the bare name is
// relative to the current directory.
std::string ProgramProfilePath() {
  std::error_code ec;
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    return "KELT.INI";
  return (program.parent_path() / (program.stem().string() + ".INI")).string();
}

std::string ReadIni(const std::string& section, const std::string& key,
                    const std::string& defaultValue, int /*length*/,
                    const std::string& file) {
  const std::string path = ProfileFor(file);
  // The default is cut like a stored value: 60 characters come back as 49.
  const std::string fallback = defaultValue.substr(0, kValueLimit);
  if (!Exist(path))
    return fallback;
  const ProfileValue read = ReadProfileValue(path, section, key);
  if (!read.readable) {
    ClearDosError();
    ShowBox("Can't read INI file", Icon::Stop);
    return fallback;
  }
  return read.found ? read.value.substr(0, kValueLimit) : fallback;
}

void WriteIni(const std::string& section, const std::string& key,
              const std::string& value, const std::string& file) {
  const std::string path = ProfileFor(file);
  if (!Exist(path))
    return;
  if (!WriteProfileValue(path, section, key, value)) {
    ClearDosError();
    ShowBox("Can't wirte INI file", Icon::Stop);
  }
}

} // namespace kelt
