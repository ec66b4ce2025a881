// What the file-list and directory-list controls of the design-entry and
// browse dialogs show: the files of a directory that match a DOS pattern
// and the directories around a path. Names match without regard to case, as
// on the DOS file system; the names are listed in their on-disk spelling.
#pragma once

#include <string>
#include <vector>

namespace kelt {

// True when the name matches one of the ";"-separated patterns ("*.1",
// "*.VHD;*.ABL", "FOO?.CMD"). "*" and "?" are wildcards, letters match in any
// case, "*.*" and an empty pattern match every name.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);

// The plain files of the directory whose names match the pattern, sorted
// without regard to case; hidden (dot) files are left out, as a file list
// hides them. Sets the file layer's error state: path not found (76) for a
// missing directory, permission denied (70) for an unreadable one; the list
// is then empty.
std::vector<std::string> ListMatchingFiles(const std::string& directory,
                                           const std::string& pattern);

// One line of a directory list: the directories from the root down to the
// current one (open folders), then the current one's sub-directories.
struct DirectoryListEntry {
  std::string path;  // full path, on-disk spelling
  std::string label; // the last component ("/" for the root)
  int depth = 0;     // indentation level
  bool open = false; // the current directory or one above it
};

// The directory list for a directory (resolved in any case). Sets the file
// layer's error state like ListMatchingFiles; the open folders are listed
// even when the sub-directories cannot be read.
std::vector<DirectoryListEntry> ListDirectories(const std::string& directory);

} // namespace kelt
