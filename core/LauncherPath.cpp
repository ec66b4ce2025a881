// Program lookup on PATH with DOS name rules.
#include "LauncherPath.h"

#include "FileLayer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kelt {
namespace {

// Turns a command word into the path of a program file, in any case and with or without ".exe".
// FindOnPath picks the directories, either the word's own or those of the list in order, and
// FindInDirectory tries the spellings in each, with IsProgramFile deciding what counts. The first
// hit ends the search, and an empty string means nothing was found.
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  // Only the text is lowered, so the suffix must be passed in lower case.
  return text.size() >= suffix.size() &&
         LowerCase(text.substr(text.size() - suffix.size())) == suffix;
}

bool IsProgramFile(const fs::path& path) {
  // With the error code, a missing or unreachable path counts as no program instead of throwing.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    return false;
  }
  return EndsWithNoCase(path.filename().string(), ".bat") ||
         ::access(path.c_str(), X_OK) == 0;
}

// Looks for one of the names in a directory: first as spelled, then in any
// case.
std::string FindInDirectory(const fs::path& directory,
                            const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (IsProgramFile(directory / name)) {
      return (directory / name).string();
    }
  }
  std::vector<std::string> lowered;
  for (const std::string& name : names) {
    lowered.push_back(LowerCase(name));
  }
  std::error_code ec;
  // A directory that is missing or cannot be read sets ec, which ends the loop with nothing found.
  // Entries come in no fixed order, so if several differ only in case, any of them may be
  // returned.
  for (auto it = fs::directory_iterator(directory, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string entry = LowerCase(it->path().filename().string());
    if (std::find(lowered.begin(), lowered.end(), entry) != lowered.end() &&
        IsProgramFile(it->path())) {
      return it->path().string();
    }
  }
  return {};
}

// The spellings a word may have on disk: as given, and with ".exe" taken off
// or put on.
std::vector<std::string> Spellings(const std::string& name) {
  // "KDEBUG.EXE" gives "KDEBUG.EXE" and "KDEBUG"; "kdesk" gives "kdesk" and "kdesk.exe". The given
  // spelling stays first because the exact pass tries them in order.
  if (EndsWithNoCase(name, ".exe")) {
    return {name, name.substr(0, name.size() - 4)};
  }
  return {name, name + ".exe"};
}

} // namespace

std::vector<std::string> SplitSearchList(const std::string& list) {
  std::vector<std::string> entries;
  std::string current;
  for (char c : list) {
    if (c == ';' || c == ':') {
      if (!current.empty()) {
        entries.push_back(current);
      }
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) {
    entries.push_back(current);
  }
  return entries;
}

std::vector<std::string> SplitProgramPath(const std::string& list) {
  std::vector<std::string> entries;
  if (list.empty()) {
    return entries;
  }
  std::string current;
  for (char c : list) {
    if (c == ';' || c == ':') {
      entries.push_back(current.empty() ? "." : current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last entry is added even when empty, so "/bin:" gives "/bin" and ".".
  entries.push_back(current.empty() ? "." : current);
  return entries;
}

std::string FindOnPath(const std::string& word, const std::string& pathList) {
  if (word.empty()) {
    return {};
  }
  std::string native = word;
  std::replace(native.begin(), native.end(), '\\', '/');
  const std::size_t slash = native.rfind('/');
  if (slash != std::string::npos) {
    const std::string name = native.substr(slash + 1);
    if (name.empty()) {
      return {};
    }
    // For "/kdesk" the part before the slash is empty, so the root has to be named explicitly.
    const std::string directory =
        slash == 0 ? std::string("/") : ResolvePath(native.substr(0, slash));
    return FindInDirectory(directory, Spellings(name));
  }
  for (const std::string& directory : SplitProgramPath(pathList)) {
    std::string found = FindInDirectory(directory, Spellings(native));
    if (!found.empty()) {
      return found;
    }
  }
  return {};
}

std::string FindOnPath(const std::string& word) {
  const char* path = std::getenv("PATH");
  // An unset PATH is searched as an empty list, so only words with a directory part can then be
  // found.
  return FindOnPath(word, path ? path : "");
}

} // namespace kelt
