// The vendor profile ZPF.PRO as a list of lines, and the one rule that design
// entry, the family change and the implementation profile share for editing
// it: the first line containing a key is replaced, else the line is appended.
// Each caller reads and writes the file with its own check texts.
#pragma once

#include "core/ErrorReporting.h"

#include <string>
#include <vector>

namespace kelt {

// The file's lines in order, trailing blanks removed; element 0 is line 1.
using ProfileLines = std::vector<std::string>;

inline constexpr const char* kZpfProFileName = "ZPF.PRO";
// The keys of the three device lines.
inline constexpr const char* kFamilyKey = "Family";
inline constexpr const char* kPartKey = "Part ";
inline constexpr const char* kSpeedKey = "Speed";

// The device lines as written.
std::string FamilyLine(const std::string& family);
std::string PartLine(const std::string& device, const std::string& package);
std::string SpeedLine(const std::string& speed);

// Project directory (STATUS_PROJECT) + "ZPF.PRO", matched in any case.
std::string ProjectZpfProPath();

// Replaces the first line containing key (letters match in the same case)
// with line, or appends line when none does. False only when the search
// reported a DOS error ("CORK01MSearchZPFPRO: Finding " + key).
bool SearchZPFPRO(ProfileLines& lines, const std::string& key,
                  const std::string& line);

// Splits file bytes into profile lines (CR LF, LF or CR ends a line; a last
// line without an end counts; trailing blanks removed). Lines are kept whole,
// whatever their length.
ProfileLines SplitProfileLines(const std::string& bytes);
// The bytes written back: every line followed by CR LF.
std::string JoinProfileLines(const ProfileLines& lines);

// Reads the file into lines; false after a reported DOS error (a missing
// or unreadable file), shown with openingText. Lines are kept whole.
bool ReadProfileLines(const std::string& path, const std::string& openingText,
                      ProfileLines& lines);
// The same, naming the step that failed with its own text.
bool ReadProfileLines(const std::string& path, const ReadCheckTexts& texts,
                      ProfileLines& lines);
// Replaces the file atomically with the lines (each ended by CR LF); false
// after a reported DOS error, shown with creatingText, the old file then
// being whole.
bool WriteProfileLines(const std::string& path, const ProfileLines& lines,
                       const std::string& creatingText);
// The same, naming the step that failed with its own text.
bool WriteProfileLines(const std::string& path, const ProfileLines& lines,
                       const RewriteCheckTexts& texts);

} // namespace kelt
