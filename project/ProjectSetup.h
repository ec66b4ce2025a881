// Project set-up: the fresh settings file and small text helpers.
#pragma once

#include <string>

namespace kelt {

// Writes the five lines of a fresh KELT.INI into the directory; true when the
// file exists afterwards. Failures show the DOS error box.
bool CreateProjectIni(const std::string& projectDirectory);

// Trailing blanks removed; the text before the first "." if there is one.
std::string CutAtFirstDot(const std::string& fileName);

// The value of the digits of the text, everything else dropped; 0 for none.
int DigitsToInt(const std::string& text);

// Text with trailing blanks removed.
std::string RTrim(const std::string& text);

} // namespace kelt
