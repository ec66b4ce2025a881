// The programs a step run without a dialog does not start: those that only
// run with a window of their own (the suite's applications, the vendor's
// design manager, debugger and cable program), and Notepad, which would only
// show a log the run keeps anyway.
#pragma once

#include <string>

namespace kelt::steps {

// The program word as a module name: no directory, no ".exe", upper case.
std::string ModuleWord(const std::string& programWord);

// True for the programs that only run with a window of their own. Notepad
// is not among them.
bool IsWindowProgram(const std::string& programWord);

bool IsNotepad(const std::string& programWord);

} // namespace kelt::steps
