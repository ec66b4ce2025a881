// Directory listings for the file and directory lists, over std::filesystem,
// reporting failures through the file layer's DOS error state.
#include "DesignEntryFileList.h"

#include "core/FileLayer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kelt {
namespace fs = std::filesystem;

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Wildcard match of one pattern piece; iterative with backtracking to the
// last "*", so long names cannot blow up.
bool MatchOne(const std::string& name, const std::string& pattern) {
  // starP is the position of the last "*" seen and starN the name index its run currently ends at.
  // On a mismatch the star takes one more character and matching resumes just after it. For
  // "ab.cmd" against "*.CMD", the star takes "a", then "b", and ".cmd" then matches letter by
  // letter. Only the last star is ever retried, so the work is bounded by name length times
  // pattern length.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starP = std::string::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  // The name is used up, so what is left of the pattern may only be stars, which match nothing:
  // "A" fits "A*" but not "A?".
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const auto lexical = std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char x, char y) { return Lower(x) < Lower(y); });
  if (lexical)
    return true;
  // Neither name comes first when case is ignored, so they differ at most in case. Byte order then
  // decides ("A.CMD" before "a.cmd"), which keeps the sorted order the same whatever order the
  // directory yields.
  const auto reverse = std::lexicographical_compare(
      b.begin(), b.end(), a.begin(), a.end(),
      [](char x, char y) { return Lower(x) < Lower(y); });
  return !reverse && a < b;
}

void FailFromError(const std::error_code& ec, const std::string& path) {
  if (ec == std::errc::no_such_file_or_directory ||
      ec == std::errc::not_a_directory)
    SetDosError(DOSERR_PATH_NOT_FOUND);
  else
    SetDosError(DosErrorFromErrno(ec.value(), path));
}

// The resolved directory, or "" with the error state set when it is missing.
std::string OpenableDirectory(const std::string& directory) {
  // Clearing first keeps an error left by an earlier call from being taken for this listing's
  // result.
  ClearDosError();
  const std::string path = ResolvePath(directory);
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec)) {
    SetDosError(DOSERR_PATH_NOT_FOUND);
    return {};
  }
  return path;
}

} // namespace

bool MatchesFilePattern(const std::string& name, const std::string& pattern) {
  std::size_t start = 0;
  bool anyPiece = false;
  // The bound is inclusive and start moves past each separator, so the loop ends once start
  // exceeds the size. "*.VHD; *.ABL" has 12 characters: the pieces end at 5 and 12, and start goes
  // 0, 6, 13. Empty pieces are skipped, so a pattern of just blanks or semicolons matches every
  // name.
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(';', start);
    if (end == std::string::npos)
      end = pattern.size();
    const std::string piece = Trim(pattern.substr(start, end - start));
    start = end + 1;
    if (piece.empty())
      continue;
    anyPiece = true;
    // "*.*" is tested apart because MatchOne would demand a dot and so reject a name like
    // "README".
    if (piece == "*.*" || MatchOne(name, piece))
      return true;
  }
  return !anyPiece;
}

std::vector<std::string> ListMatchingFiles(const std::string& directory,
                                           const std::string& pattern) {
  std::vector<std::string> files;
  const std::string path = OpenableDirectory(directory);
  if (path.empty())
    return files;
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) {
    FailFromError(ec, path);
    return files;
  }
  // On failure increment sets ec and turns the iterator into the end iterator, so the loop stops
  // quietly and ec has to be tested after it.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.')
      continue;
    // The type check has its own error code: an entry whose type cannot be read is skipped, and ec
    // keeps speaking for the iteration alone.
    if (!it->is_regular_file(typeError))
      continue;
    if (MatchesFilePattern(name, pattern))
      files.push_back(name);
  }
  if (ec) {
    FailFromError(ec, path);
    return {};
  }
  std::sort(files.begin(), files.end(), LessIgnoringCase);
  return files;
}

std::vector<DirectoryListEntry> ListDirectories(const std::string& directory) {
  std::vector<DirectoryListEntry> entries;
  const std::string path = OpenableDirectory(directory);
  if (path.empty())
    return entries;
  std::error_code ec;
  fs::path current = fs::absolute(fs::path(path), ec).lexically_normal();
  if (ec) {
    FailFromError(ec, path);
    return entries;
  }
  std::string text = current.string();
  // A normalised path can keep its trailing slash, which would add an empty last component to the
  // walk below. The size test leaves the root "/" intact.
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  current = fs::path(text);

  // For "/home/x" this gives "/" at depth 0, "home" at 1 and "x" at 2. The depth then stands at 3,
  // the level of the sub-directories.
  fs::path walked = current.root_path();
  entries.push_back({walked.string(), walked.string(), 0, true});
  int depth = 1;
  for (const fs::path& part : current.relative_path()) {
    walked /= part;
    entries.push_back({walked.string(), part.string(), depth++, true});
  }

  std::vector<std::string> children;
  fs::directory_iterator it(current, ec);
  if (ec) {
    FailFromError(ec, current.string());
    return entries;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.')
      continue;
    if (it->is_directory(typeError))
      children.push_back(name);
  }
  std::sort(children.begin(), children.end(), LessIgnoringCase);
  for (const std::string& child : children)
    entries.push_back({(current / child).string(), child, depth, false});
  // Children read before the failure stay in the list, whereas ListMatchingFiles drops its partial
  // result.
  if (ec)
    FailFromError(ec, current.string());
  return entries;
}

} // namespace kelt
