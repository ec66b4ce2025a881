// Reading the stand-ins' inputs.
#include "InputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kelt::standin {
namespace {

namespace fs = std::filesystem;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

// True for a directory too, so one standing where a file is expected goes on to ReadThrough and
// fails there instead of passing as missing.
bool Present(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The whole file through plain reads, so a directory or an unreadable file
// fails here rather than reading as empty.
bool ReadThrough(const fs::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char buffer[65536];
  bool ok = true;
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0)
      break;
    if (got < 0) {
      // A signal interrupted the read before any data came; that is no failure of the file, so the
      // read is tried again.
      if (errno == EINTR)
        continue;
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ok;
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The rest of a line that starts (after blanks) with the keyword, matched
// in any case; false for any other line.
bool AfterKeyword(const std::string& line, const std::string& keyword,
                  std::string& rest) {
  const std::string text = Trimmed(line);
  // The keyword must be given in lower case, as only the line's side is lowered. A bare "subsheet
  // " is trimmed to 8 characters against the keyword's 9, so it never matches.
  if (text.size() <= keyword.size() ||
      Lower(text.substr(0, keyword.size())) != keyword)
    return false;
  rest = Trimmed(text.substr(keyword.size()));
  return !rest.empty();
}

// For stem "cpu", CPU.1 and cpu.12 are sheets; CPU.1A, CPU. and CPU2.1 are not.
bool IsSheetOf(const std::string& name, const std::string& stem) {
  const std::string prefix = Lower(stem) + ".";
  if (name.size() <= prefix.size() || Lower(name).rfind(prefix, 0) != 0)
    return false;
  return std::all_of(name.begin() + static_cast<long>(prefix.size()),
                     name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

fs::path AnyCase(const fs::path& path) {
  fs::path resolved;
  for (const fs::path& part : path) {
    fs::path next = resolved / part;
    std::error_code ec;
    if (!fs::exists(next, ec)) {
      // The first component of a relative path is looked for in the working directory.
      const fs::path dir = resolved.empty() ? fs::path(".") : resolved;
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (Lower(entry.path().filename().string()) == Lower(part.string())) {
          next = resolved / entry.path().filename();
          break;
        }
      }
    }
    resolved = next;
  }
  return resolved;
}

std::string InputFiles::IfPresent(const fs::path& path) {
  const fs::path found = AnyCase(path);
  return Present(found) ? ReadOrFail(found) : std::string();
}

std::string InputFiles::Required(const fs::path& path) {
  const fs::path found = AnyCase(path);
  if (!Present(found)) {
    Fail(path.string());
    return {};
  }
  return ReadOrFail(found);
}

void InputFiles::LookFor(const fs::path& path) {
  if (Present(path))
    ReadOrFail(path);
}

void InputFiles::Read(const fs::path& path) {
  ReadOrFail(path);
}

void InputFiles::Sheets(const std::string& stem) {
  if (stem.empty())
    return;
  std::vector<fs::path> sheets;
  // With the error code, a missing SCH directory gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(AnyCase("SCH"), ec))
    if (IsSheetOf(entry.path().filename().string(), stem))
      sheets.push_back(entry.path());
  // Directory order is unspecified; sorting fixes the order of the reads and which failure is
  // kept. The order is by text, so CPU.10 comes before CPU.2.
  std::sort(sheets.begin(), sheets.end());
  for (const fs::path& sheet : sheets)
    Sheet(sheet);
}

// Goes one level deep: include lines inside an included file are not followed.
std::string InputFiles::OptionFile(const fs::path& path) {
  const std::string text = IfPresent(path);
  std::istringstream lines(text);
  std::string line;
  std::string named;
  while (std::getline(lines, line))
    if (AfterKeyword(line, "include=", named))
      IfPresent(named);
  return text;
}

std::string InputFiles::ReadOrFail(const fs::path& path) {
  std::string bytes;
  if (!ReadThrough(path, bytes)) {
    // Bytes read before the error are dropped, so callers get the whole file or an empty string.
    Fail(path.string());
    return {};
  }
  return bytes;
}

void InputFiles::Sheet(const fs::path& path) {
  // The path is entered before its sub-sheets are followed, which also ends the recursion when
  // sheets name each other in a circle.
  if (!m_sheetsRead.insert(path.lexically_normal()).second)
    return; // a hierarchy that names a sheet twice reads it once
  std::istringstream lines(ReadOrFail(path));
  std::string line;
  std::string named;
  while (std::getline(lines, line)) {
    if (!AfterKeyword(line, "subsheet ", named))
      continue;
    std::vector<fs::path> places;
    if (fs::path(named).is_absolute()) {
      places.push_back(AnyCase(named));
    } else {
      places.push_back(AnyCase(fs::path("SCH") / named));
      if (const char* kdev = std::getenv("KDEV"); kdev && *kdev)
        places.push_back(AnyCase(fs::path(kdev) / "unified" / named));
    }
    // The first place that exists wins, so a project sheet hides a library sheet of the same name.
    const auto found = std::find_if(places.begin(), places.end(), Present);
    if (found == places.end()) {
      // The remaining lines are still followed, so the other sub-sheets are read although the run
      // has failed.
      Fail(named);
      continue;
    }
    Sheet(*found);
  }
}

void InputFiles::Fail(const std::string& path) {
  // Later failures leave the first message in place.
  if (m_failure.empty())
    m_failure = "cannot read " + path;
}

std::string StemOf(const std::string& name) {
  // Without a dot, find gives npos and substr returns the whole name.
  return name.substr(0, name.find('.'));
}

int ReportUnreadable(const std::string& tool, const InputFiles& inputs) {
  std::fprintf(stderr, "%s: %s\n", tool.c_str(), inputs.Failure().c_str());
  return 1;
}

std::vector<std::string> PathList(const std::string& text) {
  std::vector<std::string> paths;
  std::istringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ':'))
    if (!part.empty())
      paths.push_back(part);
  return paths;
}

} // namespace kelt::standin
