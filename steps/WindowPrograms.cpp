// The window programs by module name.
#include "WindowPrograms.h"

#include "core/FileLayer.h"

#include <array>

namespace kelt::steps {

// Reduces a program word to its bare upper-case module name and compares that with fixed names, so
// neither the directory nor the case of the word matters.
std::string ModuleWord(const std::string& word) {
  const std::size_t slash = word.find_last_of("/\\");
  std::string name = word.substr(slash == std::string::npos ? 0 : slash + 1);
  name = UpperCase(name);
  // For example, "bin/simora.exe" becomes "SIMORA"; a word that is just ".exe" keeps its text
  // instead of becoming empty.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".EXE")
    name.resize(name.size() - 4);
  return name;
}

bool IsWindowProgram(const std::string& programWord) {
  static constexpr std::array kWindowPrograms = {
      "SCRIBA",  "SIMORA", "WAVEL", "PLANIX", "LIBRIX",
      "SYNTHAR", "ABELIX", "KDESK", "KDEBUG", "KCABLE"};
  const std::string name = ModuleWord(programWord);
  for (const char* program : kWindowPrograms)
    if (name == program)
      return true;
  return false;
}

bool IsNotepad(const std::string& programWord) {
  return ModuleWord(programWord) == "NOTEPAD";
}

} // namespace kelt::steps
