// The per-project settings file KELT.INI and the two wrappers every module
// reads and writes it through.
#pragma once

#include <string>

namespace kelt {

inline constexpr const char* kSettingsSection = "settings";
inline constexpr const char* kSettingsFileName = "KELT.INI";

// KELT.INI of the current project (STATUS_PROJECT), matched in any case.
std::string ProjectIniPath();
// The profile beside the program, used for an empty file name.
std::string ProgramProfilePath();

// At most 49 characters of a value; the default for a missing file, with no
// box; "Can't read INI file" when the file exists but cannot be read. The
// length argument is kept for callers and, as in the original API, does not
// enlarge the 50-byte buffer.
std::string ReadIni(const std::string& section, const std::string& key,
                    const std::string& defaultValue, int length,
                    const std::string& file);

// Never creates the file; "Can't wirte INI file" when it cannot be written.
void WriteIni(const std::string& section, const std::string& key,
              const std::string& value, const std::string& file);

} // namespace kelt
