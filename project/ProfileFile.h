// Reading and writing Windows-style profile files ("[section]" lines and
// "key=value" lines) with the semantics the program relies on: section and key
// names match without regard to case, the first match wins, a written key
// replaces its line or is appended at the end of its section, every other
// line is kept byte for byte, new lines end in CR LF, and the file is replaced
// atomically. Values are bytes, never converted.
#pragma once

#include <string>

namespace kelt {

struct ProfileValue {
  bool readable = false; // false: the file could not be read (errno kept)
  bool found = false;    // the section holds the key
  std::string value;     // blanks around it removed, quotes around it too
};

ProfileValue ReadProfileValue(const std::string& file,
                              const std::string& section,
                              const std::string& key);

// Writes key=value into the section, creating the section at the end of the
// file when it is missing. The file must exist. Returns false when it could
// not be read or replaced; the old file is then left whole.
bool WriteProfileValue(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& value);

// Removes the section, its header and every line up to the next section,
// keeping every other line byte for byte. True when the file holds no such
// section (then untouched) or it was removed; false when the file could
// not be read or replaced.
bool RemoveProfileSection(const std::string& file, const std::string& section);

} // namespace kelt
