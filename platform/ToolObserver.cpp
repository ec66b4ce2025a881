// The observer program, its list file and the list read back.
#include "ToolObserver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kelt {
namespace {

namespace fs = std::filesystem;

// A directory can pass the X_OK test too, hence the regular-file check first; the error code makes
// a missing path false instead of an exception.
bool Executable(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string ObserverProgram() {
  // A set variable decides alone: if it names no executable, the result is empty and the installed
  // places are not tried. An empty value counts as unset.
  if (const char* set = std::getenv("KELT_OBSERVER"); set && *set)
    return Executable(set) ? std::string(set) : std::string();
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return {};
  // For /usr/bin/kelt this tries /usr/bin/kelt-observe, then /usr/libexec/kelt/kelt-observe.
  for (const fs::path& candidate :
       {self.parent_path() / "kelt-observe",
        self.parent_path().parent_path() / "libexec" / "kelt" / "kelt-observe"})
    if (Executable(candidate))
      return candidate.string();
  return {};
}

std::optional<ObservedStart> UnderObserver(std::vector<std::string> words,
                                           std::string& why) {
  const std::string observer = ObserverProgram();
  if (observer.empty()) {
    why = "kelt-observe is not installed beside kelt";
    return std::nullopt;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string name =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/kelt-observed-XXXXXX";
  // mkstemp creates the file and writes the chosen name over the X's in place, so `name` is the
  // real path from here on.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    why = "no file for the observer's list in " +
          fs::path(name).parent_path().string();
    return std::nullopt;
  }
  ::close(fd);
  ObservedStart start;
  start.listFile = name;
  // The observer comes first, then its list file, then the tool's own command line unchanged.
  start.words = {observer, name};
  start.words.insert(start.words.end(), words.begin(), words.end());
  return start;
}

// Works once per list: the file is removed before decoding, whatever the decoder makes of the
// text. An unreadable file is decoded as empty text.
std::optional<AccessList> TakeAccessList(const std::string& listFile) {
  std::ifstream in(listFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  std::error_code ec;
  fs::remove(listFile, ec);
  return DecodeAccessList(text.str());
}

} // namespace kelt
