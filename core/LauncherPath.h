// Finding program files the way the command lines name them: "notepad",
// "kdesk.exe" and "KDEBUG.EXE" all find an installed "kdesk"/"notepad"/...
// in a PATH directory, in any case, with or without ".exe".
#pragma once

#include <string>
#include <vector>

namespace kelt {

// The entries of a search list (PATH, SDIR, ...): split on ";" and, on POSIX,
// also on ":"; empty entries are dropped.
std::vector<std::string> SplitSearchList(const std::string& list);

// The directories of a program search list (PATH): split as above, but an
// empty entry (a leading, trailing or doubled separator) stands for the
// current directory, as the shell takes it. An empty list has none.
std::vector<std::string> SplitProgramPath(const std::string& list);

// The program file a command word names, or empty. A word with a directory
// part is looked up as that path; any other word in each directory of the
// list in turn (SplitProgramPath), never in the current directory unless
// the list names it. In a directory the exact name wins over other spellings; a
// name ending in ".exe" (any case) also finds the name without it and the
// other way round. Only executable regular files count, and batch files
// (".bat"), which run under the command interpreter.
std::string FindOnPath(const std::string& word, const std::string& pathList);
// The same over the process's PATH.
std::string FindOnPath(const std::string& word);

} // namespace kelt
